// The libraries record, imported components, dev snapshots, image values and the preview's layer map
// over any text, through document text, a value tree and buffered content. Whatever reads, the text
// writer writes back in a form that reads again and writes the same bytes, and a record read from text
// survives a value tree unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/codec_round_trip.h"
#include "fuzz/fuzz_check.h"
#include "json/buffered.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/library_codec.h"
#include "model/json/preview_codec.h"

namespace brendosta::model::json::fuzz {
namespace {

void write_libraries(JsonWriter& w, const Libraries& l) {
    serialize_libraries(w, l);
}
void write_image(JsonWriter& w, const ImageValue& i) {
    w.free_value(image_value_to_value(i));
}

void preview(std::string_view text) {
    TextReader reader(text);
    auto map = deserialize_preview_node_map(reader);
    if (!map) {
        FUZZ_CHECK(map.error().has_position(), "a preview error has a position");
        return;
    }
    for (const auto& [key, node] : *map) {
        if (!node.background) continue;
        FUZZ_CHECK(!node.background->is_null(), "a null background is none");
        std::string written;
        JsonWriter w(written);
        w.free_value(*node.background);
        FUZZ_CHECK(json_value_from_text(written).has_value(), "a kept background writes as JSON");
    }
}

}  // namespace
}  // namespace brendosta::model::json::fuzz

using namespace brendosta::model::json;
using namespace brendosta::model::json::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reader, the rest is the text.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!brendosta::base::is_valid_utf8(text)) return 0;
    switch (data[0] % 5) {
        case 0:
            read_every_way<LibrariesCodec, write_libraries, libraries_to_value>(text);
            break;
        case 1:
            read_every_way<ImportedComponentCodec, serialize_imported_component, imported_component_to_value>(
                text);
            break;
        case 2:
            read_every_way<DevSnapshotCodec, serialize_dev_snapshot, dev_snapshot_to_value>(text);
            break;
        case 3:
            read_every_way<ImageValueCodec, write_image, image_value_to_value>(text);
            break;
        default:
            preview(text);
            break;
    }
    return 0;
}
