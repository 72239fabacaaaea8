// Line heights, letter spacings and plain enumerations from command parameters: whatever reads writes
// back to a value that reads the same, and the buffered readers agree with the tree readers on names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/params/unit_values.h"
#include "fuzz/fuzz_check.h"
#include "json/buffered.h"
#include "json/text_reader.h"
#include "model/json/text_codec.h"

using namespace brendosta;

// Parses the text as JSON once and offers that value to each reader in turn. Line heights and
// letter spacings are written out and read again, and must come back equal. The value is then
// tried against every plain enumeration, as a bare name, as an object with one key, and in
// buffered form. A value that a reader refuses is no failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;
    auto tree = json::json_value_from_text(text);
    if (!tree) return 0;

    // The comparison is between the two parsed values, not the JSON, so the written form may
    // differ from what was typed.
    if (auto lh = engine::line_height_from_value(*tree)) {
        auto again = engine::line_height_from_value(model::json::line_height_to_value(*lh));
        FUZZ_CHECK(again && *again == *lh, "a line height reads back from its written form");
    }
    if (auto ls = engine::letter_spacing_from_value(*tree)) {
        auto again = engine::letter_spacing_from_value(model::json::letter_spacing_to_value(*ls));
        FUZZ_CHECK(again && *again == *ls, "a letter spacing reads back from its written form");
    }
    // The conversion may fail, so each use of the buffered form below is guarded.
    auto content = json::content_from_json_value(*tree);
    for (std::size_t e = 0; e < engine::kPlainEnumCount; ++e) {
        const auto which = static_cast<engine::PlainEnum>(e);
        const auto& table = engine::plain_enum_table(which);
        if (tree->is_string()) {
            const auto& name = tree->get_ref<const std::string&>();
            auto by_name = engine::unit_variant_from_json(which, name, nullptr);
            // The index must lead back to the very string that was read, which rules out a match
            // that ignores case or accepts a prefix.
            if (by_name)
                FUZZ_CHECK(*by_name < table.size() && table.names[*by_name] == name, "names match exactly");
            if (content) {
                auto buffered = engine::unit_variant_from_content(which, *content);
                // Only acceptance is compared here: both readers take the name or both refuse it.
                FUZZ_CHECK(buffered.has_value() == by_name.has_value(), "both readers know the same names");
            }
        } else if (tree->is_object() && tree->size() == 1) {
            // An enumeration name may also come as the single key of an object. With a known name
            // N, {"N": null} may be accepted, but {"N": 1} must not be.
            const auto first = tree->begin();  // the items() proxy would not outlive this line
            const std::string& key = first.key();
            const json::Json& value = first.value();
            auto v = engine::unit_variant_from_json(which, key, &value);
            if (v) FUZZ_CHECK(value.is_null() && *v < table.size(), "a unit variant takes no content");
        }
        // Runs for values of any kind, so numbers, arrays and larger objects reach the buffered
        // reader too, and an accepted one must still give an index within the table.
        if (content) {
            if (auto b = engine::unit_variant_from_content(which, *content))
                FUZZ_CHECK(*b < table.size(), "in range");
        }
    }
    return 0;
}
