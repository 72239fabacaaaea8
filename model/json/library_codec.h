#pragma once
// The document's library record, its dev-mode snapshots and its images in JSON.
//
// Libraries: `enabled` (links), `store` (optional page id), `components`, `styles`, `collections`,
// `variables`; every key may be missing. LibraryLink [id, name, path, version] and ImportedRecord
// [library, key, local, version] take defaults for every key. ImportedComponent needs `library`, `key`
// and `root` (in that order; "struct ImportedComponent with 5 elements"), its `ids` is an object of
// quoted decimal layer ids. DevSnapshot needs `nodes` ("struct DevSnapshot with 1 element"), each a
// whole layer held shared. Each record is an object or the array of its fields in declaration order.
// Only form is checked: a library, page or layer named need not exist.
//
// ImageValue is the value an image entry of a change batch carries: the pixel size and the stored bytes
// in Base64. Image names (content hashes) come from files and peers and may later become archive entry
// names, so they are accepted only as hash texts: 1 to 128 ASCII letters and digits.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/dev_records.h"
#include "model/document.h"
#include "model/json/frame.h"
#include "model/library_records.h"
#include "model/node.h"

namespace brendosta::json {
class JsonWriter;
class JsonObject;
}  // namespace brendosta::json

namespace brendosta::model::json {

struct ImageValue {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string bytes;  // Base64, standard alphabet with padding
    bool operator==(const ImageValue&) const = default;
};

#define BRENDOSTA_LIBRARY_CODEC(Name, Type)                             \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_LIBRARY_CODEC(LibraryLinkCodec, LibraryLink);              // "struct LibraryLink"
BRENDOSTA_LIBRARY_CODEC(ImportedRecordCodec, ImportedRecord);        // "struct ImportedRecord"
BRENDOSTA_LIBRARY_CODEC(ImportedComponentCodec, ImportedComponent);  // "struct ImportedComponent"
BRENDOSTA_LIBRARY_CODEC(LibrariesCodec, Libraries);                  // "struct Libraries"
BRENDOSTA_LIBRARY_CODEC(DevSnapshotCodec, DevSnapshot);              // "struct DevSnapshot"
BRENDOSTA_LIBRARY_CODEC(ImageValueCodec, ImageValue);                // "struct ImageValue"

#undef BRENDOSTA_LIBRARY_CODEC

// --- Value trees -------------------------------------------------------------------------------------

CodecResult<LibraryLink> library_link_from_object(const Json& v);
CodecResult<ImportedRecord> imported_record_from_object(const Json& v);
CodecResult<ImportedComponent> imported_component_from_object(const Json& v);
CodecResult<Libraries> libraries_from_value(const Json& v);
CodecResult<DevSnapshot> dev_snapshot_from_object(const Json& v);
CodecResult<ImageValue> image_value_from_value(const Json& v);

Json library_link_to_value(const LibraryLink& l);
Json imported_record_to_value(const ImportedRecord& r);
// `ids` as an object keyed by the decimal texts of the layer ids.
Json imported_component_to_value(const ImportedComponent& c);
// `store` null when none; `collections` and `variables` left out when empty.
Json libraries_to_value(const Libraries& l);
Json dev_snapshot_to_value(const DevSnapshot& s);
Json image_value_to_value(const ImageValue& i);

// --- Images ------------------------------------------------------------------------------------------

// 1 to 128 bytes, each an ASCII letter or digit.
bool is_image_hash_text(std::string_view name);
// Two lowercase hexadecimal digits per byte, in order.
std::string bytes_to_hex(std::span<const std::uint8_t> bytes);
// The image value of a stored image: its size and its bytes in Base64.
ImageValue image_value_of(const StoredImage& image);
// A stored image under `hash` from an image value: the hash must be a hash text and the bytes valid
// Base64 ("image: ..." errors otherwise).
CodecResult<StoredImage> stored_image_from(std::string hash, const ImageValue& value);

// --- Document text -----------------------------------------------------------------------------------

inline CodecResult<Libraries> deserialize_libraries(TextReader& r) {
    return LibrariesCodec::from_text(r);
}
inline CodecResult<LibraryLink> deserialize_library_link(TextReader& r) {
    return LibraryLinkCodec::from_text(r);
}
inline CodecResult<ImportedComponent> deserialize_imported_component(TextReader& r) {
    return ImportedComponentCodec::from_text(r);
}
inline CodecResult<ImportedRecord> deserialize_imported_record(TextReader& r) {
    return ImportedRecordCodec::from_text(r);
}
inline CodecResult<DevSnapshot> deserialize_dev_snapshot(TextReader& r) {
    return DevSnapshotCodec::from_text(r);
}
// Arrays only ("a sequence").
CodecResult<std::vector<LibraryLink>> deserialize_library_link_list(TextReader& r);
CodecResult<std::vector<ImportedComponent>> deserialize_imported_component_list(TextReader& r);
CodecResult<std::vector<ImportedRecord>> deserialize_imported_record_list(TextReader& r);
CodecResult<std::vector<std::shared_ptr<const Node>>> deserialize_shared_node_list(TextReader& r);
// An object only ("a map") of quoted unsigned layer ids; a repeated key keeps the later value.
CodecResult<std::map<std::uint64_t, NodeId>> deserialize_layer_id_map(TextReader& r);

// Compact text, keys in declaration order. The libraries object leaves out `collections` and
// `variables` when empty; `ids` entries in ascending key order.
void serialize_libraries(::brendosta::json::JsonWriter& w, const Libraries& l);
// The member `key` of the object under way holding the libraries object.
void serialize_libraries(::brendosta::json::JsonObject& o, std::string_view key, const Libraries& l);
// The member `key` of the object under way holding the records as an array.
void write_imported_records(::brendosta::json::JsonObject& o, std::string_view key,
                            const std::vector<ImportedRecord>& records);
void serialize_library_link(::brendosta::json::JsonWriter& w, const LibraryLink& l);
void serialize_imported_component(::brendosta::json::JsonWriter& w, const ImportedComponent& c);
void serialize_imported_record(::brendosta::json::JsonWriter& w, const ImportedRecord& r);
void serialize_dev_snapshot(::brendosta::json::JsonWriter& w, const DevSnapshot& s);

}  // namespace brendosta::model::json
