/*
 * Reads a library manifest and its entry lists from JSON text and writes them back. Reading is
 * driven by tables: each record struct pairs keys with members and codecs, and the macro lines
 * bind it to a public codec from the header. The manifest's table names the public entry codecs,
 * so nested lists are read through those same bindings. Writing is coded by hand, one function per
 * record, and nothing ties it to the tables, so a new key has to be added in both places.
 * parse_library_manifest adds the checks that belong to a whole text, before and after the record.
 */
#include "model/json/manifest_codec.h"

#include <utility>

#include "base/unicode.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/writer.h"

namespace brendosta::model::json {

namespace {

// An asset's id is a number, while styles, collections and variables have text ids.
struct AssetRecord : RecordCodec<AssetRecord, LibraryAsset> {
    // The order of the entries counts, because a record may also come as a bare array: [7,
    // "Button", false, 3, true] gives id 7, set false, version 3 and published true. Moving an
    // entry changes what such an array means.
    static constexpr FieldDesc kFields[] = {
        field<&LibraryAsset::id, U64Codec>("id", Presence::Required),
        field<&LibraryAsset::name, TextCodec>("name"),
        field<&LibraryAsset::set, BoolCodec>("set"),
        field<&LibraryAsset::version, U64Codec>("version"),
        field<&LibraryAsset::published, BoolCodec>("published"),
    };
    // The name is part of error messages, so changing it changes what callers see.
    static constexpr RecordDesc kRecord{"struct LibraryAsset", kFields};
};

// The type is read as plain text, not as an enum, so an unfamiliar type is not refused at this
// level.
struct StyleEntryRecord : RecordCodec<StyleEntryRecord, LibraryStyle> {
    static constexpr FieldDesc kFields[] = {
        field<&LibraryStyle::id, TextCodec>("id"),
        field<&LibraryStyle::name, TextCodec>("name"),
        field<&LibraryStyle::type, TextCodec>("type"),
        field<&LibraryStyle::version, U64Codec>("version"),
        field<&LibraryStyle::published, BoolCodec>("published"),
    };
    static constexpr RecordDesc kRecord{"struct LibraryStyle", kFields};
};

struct CollectionEntryRecord : RecordCodec<CollectionEntryRecord, LibraryCollection> {
    static constexpr FieldDesc kFields[] = {
        field<&LibraryCollection::id, TextCodec>("id"),
        field<&LibraryCollection::name, TextCodec>("name"),
        field<&LibraryCollection::version, U64Codec>("version"),
        field<&LibraryCollection::published, BoolCodec>("published"),
    };
    static constexpr RecordDesc kRecord{"struct LibraryCollection", kFields};
};

// The collection key has the same text form as a collection's id, but nothing here checks that the
// manifest lists such a collection.
struct VariableEntryRecord : RecordCodec<VariableEntryRecord, LibraryVariable> {
    static constexpr FieldDesc kFields[] = {
        field<&LibraryVariable::id, TextCodec>("id"),
        field<&LibraryVariable::name, TextCodec>("name"),
        field<&LibraryVariable::collection, TextCodec>("collection"),
        field<&LibraryVariable::type, TextCodec>("type"),
        field<&LibraryVariable::version, U64Codec>("version"),
        field<&LibraryVariable::published, BoolCodec>("published"),
    };
    static constexpr RecordDesc kRecord{"struct LibraryVariable", kFields};
};

struct ManifestRecord : RecordCodec<ManifestRecord, LibraryManifest> {
    // A key's position is also the number manifest_field_from_str returns: components is 5 and
    // variables is 8. A key inserted earlier shifts those after it.
    static constexpr FieldDesc kFields[] = {
        field<&LibraryManifest::id, TextCodec>("id"),
        field<&LibraryManifest::name, TextCodec>("name"),
        field<&LibraryManifest::version, U64Codec>("version"),
        field<&LibraryManifest::description, TextCodec>("description"),
        field<&LibraryManifest::time, U64Codec>("time"),
        field<&LibraryManifest::components, ListCodec<LibraryAssetCodec>>("components"),
        field<&LibraryManifest::styles, ListCodec<LibraryStyleCodec>>("styles"),
        field<&LibraryManifest::collections, ListCodec<LibraryCollectionCodec>>("collections"),
        field<&LibraryManifest::variables, ListCodec<LibraryVariableCodec>>("variables"),
    };
    static constexpr RecordDesc kRecord{"struct LibraryManifest", kFields};
};

// Writes the key even when the list is empty, which keeps every manifest key present in the
// output. The callback must write one value into the element it is given.
template <class T, class F>
void write_list(JsonObject& o, std::string_view key, const std::vector<T>& list, F&& one) {
    JsonArray a = o.key(key).array();
    for (const auto& e : list)
        one(a.element(), e);
    // The array has to be closed before the caller adds its next key to the same object.
    a.end();
}

}  // namespace

// These lines stand outside the anonymous namespace because the codecs are declared in the header.
// That declaration is also what lets ManifestRecord name the entry codecs further up.
BRENDOSTA_JSON_CODEC_BY(LibraryManifestCodec, ManifestRecord)
BRENDOSTA_JSON_CODEC_BY(LibraryAssetCodec, AssetRecord)
BRENDOSTA_JSON_CODEC_BY(LibraryStyleCodec, StyleEntryRecord)
BRENDOSTA_JSON_CODEC_BY(LibraryCollectionCodec, CollectionEntryRecord)
BRENDOSTA_JSON_CODEC_BY(LibraryVariableCodec, VariableEntryRecord)

std::optional<std::size_t> manifest_field_from_str(std::string_view key) {
    return ManifestRecord::kRecord.field_index(key);
}

CodecResult<LibraryManifest> parse_library_manifest(std::string_view text) {
    // The reader is made before the UTF-8 check because a failed check needs it to turn a byte
    // count into a position. With 10 valid bytes the count passed is 11, which is the first bad
    // byte.
    TextReader r(text);
    // The bytes come from an archive: texts copied out of them must be UTF-8.
    if (auto bad = base::first_utf8_error(text))
        return CodecFailure(r.error_after(base::utf8_error_message(*bad), bad->valid_up_to + 1));
    auto m = read_library_manifest(r);
    // A failed read is returned as it is, so its message and position are kept.
    if (!m) return m;
    // A good record is still dropped if more text follows: "{} {}" fails here, although the first
    // object alone would be accepted.
    if (auto end = r.finish(); !end) return CodecFailure(std::move(end.error()));
    return m;
}

// Reads from the reader's current position and does not look at what follows the array; checking
// UTF-8 and the end of the text stays with the caller.
CodecResult<std::vector<LibraryAsset>> deserialize_library_asset_list(TextReader& r) {
    return ListCodec<LibraryAssetCodec>::from_text(r);
}
CodecResult<std::vector<LibraryStyle>> deserialize_library_style_list(TextReader& r) {
    return ListCodec<LibraryStyleCodec>::from_text(r);
}
CodecResult<std::vector<LibraryCollection>> deserialize_library_collection_list(TextReader& r) {
    return ListCodec<LibraryCollectionCodec>::from_text(r);
}
CodecResult<std::vector<LibraryVariable>> deserialize_library_variable_list(TextReader& r) {
    return ListCodec<LibraryVariableCodec>::from_text(r);
}

// Writes all keys, defaults included, in the order of AssetRecord's table. The key texts are
// repeated by hand and must match that table, or a written asset would not read back the same.
void serialize_library_asset(JsonWriter& w, const LibraryAsset& a) {
    JsonObject x = w.object();
    x.field("id", a.id);
    x.field("name", a.name);
    x.field("set", a.set);
    x.field("version", a.version);
    x.field("published", a.published);
    x.end();
}

void serialize_library_style(JsonWriter& w, const LibraryStyle& s) {
    JsonObject x = w.object();
    x.field("id", s.id);
    x.field("name", s.name);
    x.field("type", s.type);
    x.field("version", s.version);
    x.field("published", s.published);
    x.end();
}

void serialize_library_collection(JsonWriter& w, const LibraryCollection& c) {
    JsonObject x = w.object();
    x.field("id", c.id);
    x.field("name", c.name);
    x.field("version", c.version);
    x.field("published", c.published);
    x.end();
}

void serialize_library_variable(JsonWriter& w, const LibraryVariable& v) {
    JsonObject x = w.object();
    x.field("id", v.id);
    x.field("name", v.name);
    x.field("collection", v.collection);
    x.field("type", v.type);
    x.field("version", v.version);
    x.field("published", v.published);
    x.end();
}

void serialize_library_manifest(JsonWriter& w, const LibraryManifest& m) {
    JsonObject o = w.object();
    o.field("id", m.id);
    o.field("name", m.name);
    o.field("version", m.version);
    o.field("description", m.description);
    o.field("time", m.time);
    // Each list is paired with the writer of its entry type, which receives the element's writer
    // from write_list.
    write_list(o, "components", m.components, serialize_library_asset);
    write_list(o, "styles", m.styles, serialize_library_style);
    write_list(o, "collections", m.collections, serialize_library_collection);
    write_list(o, "variables", m.variables, serialize_library_variable);
    o.end();
}

std::string library_manifest_to_text(const LibraryManifest& m) {
    std::string out;
    // The writer works on this string, so the string is declared first and outlives it.
    JsonWriter w(out);
    serialize_library_manifest(w, m);
    (void)w.finish();
    return out;
}

}  // namespace brendosta::model::json
