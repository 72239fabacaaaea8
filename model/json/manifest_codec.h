#pragma once
// The manifest of a published library (`library/manifest.json`) in JSON: LibraryManifest and its entries
// LibraryAsset, LibraryStyle, LibraryCollection and LibraryVariable. Each is an object or the array of
// its fields in declaration order; every field has a default except an asset's `id` ("missing field",
// and "struct LibraryAsset with 5 elements" for an empty array). No field takes null. Only form is
// checked: an empty id or a zero version is the package reader's concern.
//
// The archive reader and the document reader both read the manifest through the same record readers,
// so the two give the same records and the same positioned messages.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/library_records.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_MANIFEST_CODEC(Name, Type)                            \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_MANIFEST_CODEC(LibraryManifestCodec, LibraryManifest);      // "struct LibraryManifest"
BRENDOSTA_MANIFEST_CODEC(LibraryAssetCodec, LibraryAsset);            // "struct LibraryAsset"
BRENDOSTA_MANIFEST_CODEC(LibraryStyleCodec, LibraryStyle);            // "struct LibraryStyle"
BRENDOSTA_MANIFEST_CODEC(LibraryCollectionCodec, LibraryCollection);  // "struct LibraryCollection"
BRENDOSTA_MANIFEST_CODEC(LibraryVariableCodec, LibraryVariable);      // "struct LibraryVariable"

#undef BRENDOSTA_MANIFEST_CODEC

// The whole text of a manifest: one record, then only white space ("trailing characters" otherwise).
// Errors carry their line and column; to_string() gives "{message} at line {} column {}".
CodecResult<LibraryManifest> parse_library_manifest(std::string_view text);

// Which of the nine manifest keys `key` is (0 `id` ... 8 `variables`), none for a key that is skipped.
std::optional<std::size_t> manifest_field_from_str(std::string_view key);

// One record at the reader's position, the reader left after it.
inline CodecResult<LibraryManifest> read_library_manifest(TextReader& r) {
    return LibraryManifestCodec::from_text(r);
}
inline CodecResult<LibraryAsset> read_library_asset(TextReader& r) {
    return LibraryAssetCodec::from_text(r);
}
inline CodecResult<LibraryStyle> read_library_style(TextReader& r) {
    return LibraryStyleCodec::from_text(r);
}
inline CodecResult<LibraryCollection> read_library_collection(TextReader& r) {
    return LibraryCollectionCodec::from_text(r);
}
inline CodecResult<LibraryVariable> read_library_variable(TextReader& r) {
    return LibraryVariableCodec::from_text(r);
}
// The document reader's names for the same readers.
inline CodecResult<LibraryManifest> deserialize_library_manifest(TextReader& r) {
    return read_library_manifest(r);
}
inline CodecResult<LibraryAsset> deserialize_library_asset(TextReader& r) {
    return read_library_asset(r);
}
inline CodecResult<LibraryStyle> deserialize_library_style(TextReader& r) {
    return read_library_style(r);
}
inline CodecResult<LibraryCollection> deserialize_library_collection(TextReader& r) {
    return read_library_collection(r);
}
inline CodecResult<LibraryVariable> deserialize_library_variable(TextReader& r) {
    return read_library_variable(r);
}
// Arrays only ("a sequence").
CodecResult<std::vector<LibraryAsset>> deserialize_library_asset_list(TextReader& r);
CodecResult<std::vector<LibraryStyle>> deserialize_library_style_list(TextReader& r);
CodecResult<std::vector<LibraryCollection>> deserialize_library_collection_list(TextReader& r);
CodecResult<std::vector<LibraryVariable>> deserialize_library_variable_list(TextReader& r);

// Compact text with every key present, in declaration order.
void serialize_library_manifest(::brendosta::json::JsonWriter& w, const LibraryManifest& m);
void serialize_library_asset(::brendosta::json::JsonWriter& w, const LibraryAsset& a);
void serialize_library_style(::brendosta::json::JsonWriter& w, const LibraryStyle& s);
void serialize_library_collection(::brendosta::json::JsonWriter& w, const LibraryCollection& c);
void serialize_library_variable(::brendosta::json::JsonWriter& w, const LibraryVariable& v);
std::string library_manifest_to_text(const LibraryManifest& m);

}  // namespace brendosta::model::json
