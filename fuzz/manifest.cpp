// The published library manifest over any bytes: the archive's entry (the whole text) and the document
// reader's entry (a reader positioned at the value) give the same record or the same positioned text,
// and a manifest that reads is written back in a form that reads as the same record and bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "model/json/manifest_codec.h"

using namespace brendosta::model::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto whole = parse_library_manifest(text);

    if (brendosta::base::is_valid_utf8(text)) {
        TextReader reader(text);
        auto positioned = deserialize_library_manifest(reader);
        if (positioned) {
            if (auto end = reader.finish(); !end) positioned = CodecFailure(end.error());
        }
        FUZZ_CHECK(whole.has_value() == positioned.has_value(), "both entries accept the same texts");
        if (whole) {
            FUZZ_CHECK(*whole == *positioned, "both entries read the same record");
        } else {
            FUZZ_CHECK(whole.error() == positioned.error(), "both entries give the same positioned text");
        }
    }
    if (!whole) {
        FUZZ_CHECK(whole.error().has_position(), "every manifest error has a position");
        return 0;
    }
    const std::string written = library_manifest_to_text(*whole);
    auto back = parse_library_manifest(written);
    FUZZ_CHECK(back.has_value(), "a written manifest reads back");
    FUZZ_CHECK(*back == *whole, "a written manifest reads as the record written");
    FUZZ_CHECK(library_manifest_to_text(*back) == written, "a written manifest writes the same bytes again");
    return 0;
}
