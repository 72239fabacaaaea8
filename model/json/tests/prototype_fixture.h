#pragma once
// Reading prototype records from the three sources, each result shown as the compact text its writer
// makes ("ok {...}") or as the error's text, for the golden tables of the prototype codec tests.

#include <string>
#include <string_view>

#include "json/buffered.h"
#include "json/tests/json_toys.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace brendosta::model::json::testing {

template <class T, class Write>
std::string shown(const CodecResult<T>& r, Write&& write) {
    if (!r) return r.error().to_string();
    std::string out = "ok ";
    JsonWriter w(out);
    write(w, *r);
    return out;
}

// The text read as a value tree, as buffered content made of that tree, and by the text reader (which
// must then be at the end of the text).
template <Codec C, class Write>
toys::Outcomes read_three(std::string_view text, Write&& write) {
    auto tree = json_value_from_text(text);
    if (!tree) return {"tree: " + tree.error().to_string(), "", ""};
    toys::Outcomes out;
    out.value = shown(C::from_value(*tree), write);
    auto content = content_from_json_value(*tree);
    out.buffered = content ? shown(C::from_buffered(*content), write) : content.error().to_string();
    TextReader reader(text);
    auto t = C::from_text(reader);
    if (t) {
        if (auto f = reader.finish(); !f) t = CodecFailure(f.error());
    }
    out.text = shown(t, write);
    return out;
}

// The compact text of a value.
template <class T, class Write>
std::string text_of(const T& v, Write&& write) {
    std::string out;
    JsonWriter w(out);
    write(w, v);
    return out;
}

}  // namespace brendosta::model::json::testing
