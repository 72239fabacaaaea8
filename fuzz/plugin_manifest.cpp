// Plug-in manifests over any bytes: reading never fails without a position, a manifest that reads writes
// back to the same value (text and value tree alike), and a validated manifest validates again to itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/print.h"
#include "plugin/manifest.h"
#include "plugin/validation.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = plugin::deserialize_manifest(text);
    // Refused text does not end the run. Both branches go on to validate_manifest below, so the
    // same bytes also test the validator's refusals.
    if (!read) {
        FUZZ_CHECK(read.error().has_position(), "every manifest error has a position");
    } else {
        // The compact text of the first read is the reference for both rereads. Manifests are
        // compared through their JSON, so a field that manifest_to_json leaves out would differ
        // unnoticed.
        const std::string written = json::json_to_compact_text(plugin::manifest_to_json(*read));
        auto from_value = plugin::manifest_from_json(plugin::manifest_to_json(*read));
        FUZZ_CHECK(from_value.has_value(), "a written manifest reads back from its value");
        FUZZ_CHECK(json::json_to_compact_text(plugin::manifest_to_json(*from_value)) == written,
                   "the value reads as the manifest written");
        auto from_text = plugin::deserialize_manifest(plugin::write_manifest_text(*read));
        FUZZ_CHECK(from_text.has_value(), "the ordered text reads back");
        FUZZ_CHECK(json::json_to_compact_text(plugin::manifest_to_json(*from_text)) == written,
                   "the ordered text reads as the manifest written");
    }
    auto valid = plugin::validate_manifest(text);
    if (!valid) {
        FUZZ_CHECK(!valid.error().empty(), "a refusal says why");
        return 0;
    }
    // The second pass starts from the first pass's output, not from the input text. Validation may
    // therefore change what it was given, but a second pass over its own result must change
    // nothing more.
    const json::Json cleaned = plugin::manifest_to_json(*valid);
    auto again = plugin::validate_manifest_value(cleaned);
    // This check has to stay ahead of the comparison, which dereferences again.
    FUZZ_CHECK(again.has_value(), "a cleaned manifest validates again");
    FUZZ_CHECK(
        json::json_to_compact_text(plugin::manifest_to_json(*again)) == json::json_to_compact_text(cleaned),
        "a cleaned manifest validates to itself");
    return 0;
}
