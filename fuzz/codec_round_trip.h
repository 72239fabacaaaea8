#pragma once
// The round trip every codec fuzz target checks: a value that was read writes as text that reads back
// and writes the same bytes again, and a value read from text also reads back from its written tree.

#include <string>

#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "json/writer.h"
#include "model/json/frame.h"

namespace brendosta::model::json::fuzz {

template <class C, auto Write, auto ToValue>
void check_round_trip(const typename C::Value& v, bool from_text) {
    std::string text;
    JsonWriter w(text);
    Write(w, v);
    TextReader reader(text);
    auto back = C::from_text(reader);
    FUZZ_CHECK(back.has_value(), "written text reads back");
    FUZZ_CHECK(reader.finish().has_value(), "written text is one value");
    std::string again;
    JsonWriter w2(again);
    Write(w2, *back);
    FUZZ_CHECK(again == text, "written text writes the same bytes again");
    // Text refuses numbers beyond a field's range, so what it read is finite and keeps through a tree.
    if (from_text) {
        auto from_tree = C::from_value(ToValue(v));
        FUZZ_CHECK(from_tree.has_value(), "written tree reads back");
        FUZZ_CHECK(*from_tree == v, "written tree reads as the value written");
    }
}

}  // namespace brendosta::model::json::fuzz
