#pragma once
// Reading one text as a record from a value tree, from buffered content made of that tree and from the
// text reader, each outcome shown as "ok " + the record written back as compact text, or the error.

#include <string>
#include <string_view>

#include "json/buffered.h"
#include "json/scalars.h"
#include "json/tests/json_toys.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace brendosta::model::json::rows {

using ::brendosta::json::toys::expect_rows;
using ::brendosta::json::toys::Golden;
using ::brendosta::json::toys::Outcomes;

template <auto Write, class T>
std::string shown(const CodecResult<T>& r) {
    if (!r) return r.error().to_string();
    std::string out = "ok ";
    JsonWriter w(out);
    Write(w, *r);
    return out;
}

template <Codec C, auto Write>
Outcomes three(std::string_view text) {
    Outcomes out;
    auto tree = json_value_from_text(text);
    if (!tree) return {"tree: " + tree.error().to_string(), "", ""};
    out.value = shown<Write>(C::from_value(*tree));
    auto content = content_from_json_value(*tree);
    out.buffered = content ? shown<Write>(C::from_buffered(*content)) : content.error().to_string();
    TextReader reader(text);
    auto t = C::from_text(reader);
    if (t) {
        if (auto f = reader.finish(); !f) t = CodecFailure(f.error());
    }
    out.text = shown<Write>(t);
    return out;
}

// Buffered content captured from the text itself (file order, repeated keys kept).
template <Codec C, auto Write>
std::string from_captured(std::string_view text) {
    TextReader reader(text);
    auto content = reader.read_content();
    if (!content) return content.error().to_string();
    return shown<Write>(C::from_buffered(*content));
}

// The record written as compact text.
template <auto Write, class T>
std::string written(const T& record) {
    std::string out;
    JsonWriter w(out);
    Write(w, record);
    return out;
}

}  // namespace brendosta::model::json::rows
