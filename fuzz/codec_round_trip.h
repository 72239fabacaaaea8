#pragma once
// The checks every codec fuzz target makes: a value that was read writes as text that reads back and
// writes the same bytes again, and a value read from text also reads back from its written tree; each
// reader (text, content captured from the text, a value tree, content made of the tree) is tried.

#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/buffered.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/frame.h"

namespace brendosta::model::json::fuzz {

struct RoundTrip {
    // What was written reads as the very value, not only as the same bytes (records without NaN).
    bool same_value = false;
    // Content captured from the text reads exactly what the text reads (repeated keys kept as written).
    bool captured_agrees = false;
};

template <class C, auto Write, auto ToValue, RoundTrip kHow = RoundTrip{}>
void check_round_trip(const typename C::Value& v, bool from_text) {
    std::string text;
    JsonWriter w(text);
    Write(w, v);
    TextReader reader(text);
    auto back = C::from_text(reader);
    FUZZ_CHECK(back.has_value(), "written text reads back");
    FUZZ_CHECK(reader.finish().has_value(), "written text is one value");
    if constexpr (kHow.same_value) FUZZ_CHECK(*back == v, "written text reads as the value written");
    std::string again;
    JsonWriter w2(again);
    Write(w2, *back);
    FUZZ_CHECK(again == text, "written text writes the same bytes again");
    // Text refuses numbers beyond a field's range, so what it read is finite and keeps through a tree.
    if (from_text || kHow.same_value) {
        auto from_tree = C::from_value(ToValue(v));
        FUZZ_CHECK(from_tree.has_value(), "written tree reads back");
        FUZZ_CHECK(*from_tree == v, "written tree reads as the value written");
    }
}

template <class C, auto Write, auto ToValue, RoundTrip kHow = RoundTrip{}>
void read_every_way(std::string_view text) {
    TextReader reader(text);
    auto from_text = C::from_text(reader);
    const bool text_ok = from_text && reader.finish();
    if (text_ok) check_round_trip<C, Write, ToValue, kHow>(*from_text, true);
    TextReader capture(text);
    if (auto content = capture.read_content(); content && capture.finish()) {
        auto from_captured = C::from_buffered(*content);
        if constexpr (kHow.captured_agrees) {
            FUZZ_CHECK(from_captured.has_value() == text_ok, "captured content and text agree");
            if (from_captured)
                FUZZ_CHECK(*from_captured == *from_text, "captured content reads the same value");
        } else if (from_captured) {
            check_round_trip<C, Write, ToValue, kHow>(*from_captured, false);
        }
    }
    auto tree = json_value_from_text(text);
    if (!tree) return;
    if (auto from_tree = C::from_value(*tree)) check_round_trip<C, Write, ToValue, kHow>(*from_tree, false);
    if (auto content = content_from_json_value(*tree)) {
        if (auto from_content = C::from_buffered(*content))
            check_round_trip<C, Write, ToValue, kHow>(*from_content, false);
    }
}

}  // namespace brendosta::model::json::fuzz
