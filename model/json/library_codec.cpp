/*
 * Turns library records, dev snapshots and image values into JSON and back. For reading, a static
 * field table describes each record, and the codecs bound to those tables serve value trees,
 * buffered content and text alike. Writing does not use the tables: separate functions spell out
 * the keys for value trees and for compact text, so a new field must be added to the table and to
 * the writers as well. Another group of functions converts images between raw stored bytes and
 * Base64 text, and checks their names on the way in.
 */
#include "model/json/library_codec.h"

#include <utility>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/number_text.h"
#include "json/containers.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/node_codec.h"

namespace brendosta::model::json {

namespace {

// A layer of a snapshot, held shared.
struct SharedNodeCodec {
    using Value = std::shared_ptr<const Node>;
    // The readers let NodeCodec build a plain Node and only then wrap it, so holding layers shared
    // changes neither the accepted input nor the errors.
    static CodecResult<Value> from_value(const Json& v) { return share(NodeCodec::from_value(v)); }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return share(NodeCodec::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) { return share(NodeCodec::from_text(r)); }

  private:
    // A failed read hands its error on before the node is touched, as dereferencing n is valid
    // only after that check. The node is moved, not copied, into a const allocation, so holders of
    // the pointer cannot change a layer under one another.
    static CodecResult<Value> share(CodecResult<Node>&& n) {
        if (!n) return CodecFailure(std::move(n.error()));
        return Value(std::make_shared<const Node>(std::move(*n)));
    }
};
using SharedNodeListCodec = ListCodec<SharedNodeCodec>;
using LayerIdMapCodec = IdMapCodec<U64Codec>;

// Entries must stay in declaration order, since the array form goes by position: ["a", "Icons",
// "lib", 3] reads as id, name, path, version.
struct LinkRecord : RecordCodec<LinkRecord, LibraryLink> {
    static constexpr FieldDesc kFields[] = {
        field<&LibraryLink::id, TextCodec>("id"),
        field<&LibraryLink::name, TextCodec>("name"),
        field<&LibraryLink::path, TextCodec>("path"),
        field<&LibraryLink::version, U64Codec>("version"),
    };
    static constexpr RecordDesc kRecord{"struct LibraryLink", kFields};
};

// One table serves styles, collections and variables. Here `key` is text, whereas the `key` of an
// ImportedComponent is a number.
struct ImportedRecordRecord : RecordCodec<ImportedRecordRecord, ImportedRecord> {
    static constexpr FieldDesc kFields[] = {
        field<&ImportedRecord::library, TextCodec>("library"),
        field<&ImportedRecord::key, TextCodec>("key"),
        field<&ImportedRecord::local, TextCodec>("local"),
        field<&ImportedRecord::version, U64Codec>("version"),
    };
    static constexpr RecordDesc kRecord{"struct ImportedRecord", kFields};
};

// Without `library`, `key` or `root` the read fails; a missing `version` or `ids` takes its
// default.
struct ComponentRecord : RecordCodec<ComponentRecord, ImportedComponent> {
    static constexpr FieldDesc kFields[] = {
        field<&ImportedComponent::library, TextCodec>("library", Presence::Required),
        field<&ImportedComponent::key, U64Codec>("key", Presence::Required),
        field<&ImportedComponent::root, U64Codec>("root", Presence::Required),
        field<&ImportedComponent::version, U64Codec>("version"),
        field<&ImportedComponent::ids, LayerIdMapCodec>("ids"),
    };
    static constexpr RecordDesc kRecord{"struct ImportedComponent", kFields};
};

// No field is required, and the writers rely on that: they omit empty `collections` and
// `variables`, and the missing key reads back as an empty list. The element codecs named here are
// the public ones, only declared at this point and bound to their tables further down.
struct LibrariesRecord : RecordCodec<LibrariesRecord, Libraries> {
    static constexpr FieldDesc kFields[] = {
        field<&Libraries::enabled, ListCodec<LibraryLinkCodec>>("enabled"),
        field<&Libraries::store, OptCodec<U64Codec>>("store"),
        field<&Libraries::components, ListCodec<ImportedComponentCodec>>("components"),
        field<&Libraries::styles, ListCodec<ImportedRecordCodec>>("styles"),
        field<&Libraries::collections, ListCodec<ImportedRecordCodec>>("collections"),
        field<&Libraries::variables, ListCodec<ImportedRecordCodec>>("variables"),
    };
    static constexpr RecordDesc kRecord{"struct Libraries", kFields};
};

// An empty object is refused, while one with an empty `nodes` array is a valid snapshot without
// layers.
struct SnapshotRecord : RecordCodec<SnapshotRecord, DevSnapshot> {
    static constexpr FieldDesc kFields[] = {
        field<&DevSnapshot::nodes, SharedNodeListCodec>("nodes", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct DevSnapshot", kFields};
};

// `bytes` is read as plain text, so an image value with malformed Base64 still reads here; the
// error comes from stored_image_from, which does the decoding.
struct ImageRecord : RecordCodec<ImageRecord, ImageValue> {
    static constexpr FieldDesc kFields[] = {
        field<&ImageValue::width, U32Codec>("width", Presence::Required),
        field<&ImageValue::height, U32Codec>("height", Presence::Required),
        field<&ImageValue::bytes, TextCodec>("bytes", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct ImageValue", kFields};
};

template <class T, class F>
Json list_value(const std::vector<T>& list, F&& one) {
    // Starting from an explicit array makes an empty list come out as [].
    Json out = Json::array();
    for (const auto& e : list)
        out.push_back(one(e));
    return out;
}

void write_records(JsonWriter& w, const std::vector<ImportedRecord>& records) {
    JsonArray a = w.array();
    for (const auto& r : records)
        serialize_imported_record(a.element(), r);
    a.end();
}

}  // namespace

// These bindings come after the tables they name, and outside the unnamed namespace because the
// codecs are declared in the header's namespace.
BRENDOSTA_JSON_CODEC_BY(LibraryLinkCodec, LinkRecord)
BRENDOSTA_JSON_CODEC_BY(ImportedRecordCodec, ImportedRecordRecord)
BRENDOSTA_JSON_CODEC_BY(ImportedComponentCodec, ComponentRecord)
BRENDOSTA_JSON_CODEC_BY(LibrariesCodec, LibrariesRecord)
BRENDOSTA_JSON_CODEC_BY(DevSnapshotCodec, SnapshotRecord)
BRENDOSTA_JSON_CODEC_BY(ImageValueCodec, ImageRecord)

CodecResult<LibraryLink> library_link_from_object(const Json& v) {
    return LibraryLinkCodec::from_value(v);
}
CodecResult<ImportedRecord> imported_record_from_object(const Json& v) {
    return ImportedRecordCodec::from_value(v);
}
CodecResult<ImportedComponent> imported_component_from_object(const Json& v) {
    return ImportedComponentCodec::from_value(v);
}
CodecResult<Libraries> libraries_from_value(const Json& v) {
    return LibrariesCodec::from_value(v);
}
CodecResult<DevSnapshot> dev_snapshot_from_object(const Json& v) {
    return DevSnapshotCodec::from_value(v);
}
CodecResult<ImageValue> image_value_from_value(const Json& v) {
    return ImageValueCodec::from_value(v);
}

CodecResult<std::vector<LibraryLink>> deserialize_library_link_list(TextReader& r) {
    return ListCodec<LibraryLinkCodec>::from_text(r);
}
CodecResult<std::vector<ImportedComponent>> deserialize_imported_component_list(TextReader& r) {
    return ListCodec<ImportedComponentCodec>::from_text(r);
}
CodecResult<std::vector<ImportedRecord>> deserialize_imported_record_list(TextReader& r) {
    return ListCodec<ImportedRecordCodec>::from_text(r);
}
CodecResult<std::vector<std::shared_ptr<const Node>>> deserialize_shared_node_list(TextReader& r) {
    return SharedNodeListCodec::from_text(r);
}
CodecResult<std::map<std::uint64_t, NodeId>> deserialize_layer_id_map(TextReader& r) {
    return LayerIdMapCodec::from_text(r);
}

// --- Images ------------------------------------------------------------------------------------------

bool is_image_hash_text(std::string_view name) {
    // 128 bytes pass and 129 fail.
    if (name.empty() || name.size() > 128) return false;
    for (char c : name) {
        // Plain ranges keep the answer independent of the locale, and a non-ASCII byte, negative
        // where char is signed, falls outside them. So "a1B2" passes, while "../a1" fails at its
        // first character.
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok) return false;
    }
    return true;
}

std::string bytes_to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first: 0x2F gives index 2 and then 15, written "2f". As b is unsigned, both
        // indexes stay within 0 to 15.
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

ImageValue image_value_of(const StoredImage& image) {
    ImageValue out;
    out.width = image.width;
    out.height = image.height;
    // With no bytes held, the text stays empty and the size is still carried over.
    if (image.bytes) {
        const auto& b = *image.bytes;
        // The view takes an explicit length, so a zero byte inside the image does not end it.
        // Three bytes become four characters, and four bytes become eight with padding.
        out.bytes = base::base64_encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    return out;
}

CodecResult<StoredImage> stored_image_from(std::string hash, const ImageValue& value) {
    // The name is checked before decoding, so a bad name is the error reported even if the bytes
    // are bad too. The check and its message also have to precede the move of `hash` below.
    if (!is_image_hash_text(hash)) {
        return json_error_custom(fmt::format(
            "image: {} is not a hash text (1 to 128 ASCII letters and digits)", quote_for_display(hash)));
    }
    auto bytes = base::base64_decode(value.bytes);
    if (!bytes) return json_error_custom("image: invalid Base64");
    StoredImage out;
    out.id = std::move(hash);
    // The decoded bytes are copied into a new shared, const buffer, so the stored image does not
    // depend on the lifetime of `value`.
    out.bytes = std::make_shared<const ImageBytes>(bytes->begin(), bytes->end());
    out.width = value.width;
    out.height = value.height;
    return out;
}

// --- Value-tree writers ------------------------------------------------------------------------------

Json library_link_to_value(const LibraryLink& l) {
    Json out = Json::object();
    out["id"] = l.id;
    out["name"] = l.name;
    out["path"] = l.path;
    out["version"] = json_uint(l.version);
    return out;
}

Json imported_record_to_value(const ImportedRecord& r) {
    Json out = Json::object();
    out["library"] = r.library;
    out["key"] = r.key;
    out["local"] = r.local;
    out["version"] = json_uint(r.version);
    return out;
}

Json imported_component_to_value(const ImportedComponent& c) {
    Json out = Json::object();
    out["library"] = c.library;
    out["key"] = json_uint(c.key);
    out["root"] = json_uint(c.root);
    out["version"] = json_uint(c.version);
    Json ids = Json::object();
    // Object keys are texts, so an entry from 7 to 19 becomes "7": 19, with only the target id
    // left as a number.
    for (const auto& [from, to] : c.ids)
        ids[base::format_uint(from)] = json_uint(to);
    out["ids"] = std::move(ids);
    return out;
}

Json libraries_to_value(const Libraries& l) {
    Json out = Json::object();
    out["enabled"] = list_value(l.enabled, library_link_to_value);
    // An absent store is still written, as null, unlike the two lists below that are dropped when
    // empty.
    out["store"] = l.store ? json_uint(*l.store) : Json(nullptr);
    out["components"] = list_value(l.components, imported_component_to_value);
    out["styles"] = list_value(l.styles, imported_record_to_value);
    // An empty record therefore has just four keys: `enabled`, `store`, `components` and `styles`.
    // serialize_libraries makes the same omissions, and the two must change together.
    if (!l.collections.empty()) out["collections"] = list_value(l.collections, imported_record_to_value);
    if (!l.variables.empty()) out["variables"] = list_value(l.variables, imported_record_to_value);
    return out;
}

Json dev_snapshot_to_value(const DevSnapshot& s) {
    Json nodes = Json::array();
    for (const auto& n : s.nodes) {
        // Null pointers are passed over, so positions in the array can differ from those in
        // s.nodes: a layer, a null and a layer give two elements.
        if (n) nodes.push_back(node_to_value(*n));
    }
    Json out = Json::object();
    out["nodes"] = std::move(nodes);
    return out;
}

Json image_value_to_value(const ImageValue& i) {
    Json out = Json::object();
    out["width"] = json_uint(i.width);
    out["height"] = json_uint(i.height);
    // The text is already Base64 and goes out unchanged.
    out["bytes"] = i.bytes;
    return out;
}

// --- Compact text ------------------------------------------------------------------------------------

void serialize_library_link(JsonWriter& w, const LibraryLink& l) {
    JsonObject o = w.object();
    o.field("id", l.id);
    o.field("name", l.name);
    o.field("path", l.path);
    o.field("version", l.version);
    o.end();
}

void serialize_imported_record(JsonWriter& w, const ImportedRecord& r) {
    JsonObject o = w.object();
    o.field("library", r.library);
    o.field("key", r.key);
    o.field("local", r.local);
    o.field("version", r.version);
    o.end();
}

void serialize_imported_component(JsonWriter& w, const ImportedComponent& c) {
    JsonObject o = w.object();
    o.field("library", c.library);
    o.field("key", c.key);
    o.field("root", c.root);
    o.field("version", c.version);
    // The nested object is written through the same output as `o`, so it must be ended before `o`
    // is.
    JsonObject ids = o.key("ids").object();
    // The map iterates by numeric id, so 9 comes before 10, where sorting the keys as text would
    // put "10" first.
    for (const auto& [from, to] : c.ids)
        ids.key_id(from).value(to);
    ids.end();
    o.end();
}

// `o` stays open afterwards, so the caller can add more members and has to end it.
void write_imported_records(JsonObject& o, std::string_view key, const std::vector<ImportedRecord>& records) {
    write_records(o.key(key), records);
}

void serialize_libraries(JsonWriter& w, const Libraries& l) {
    JsonObject o = w.object();
    JsonArray enabled = o.key("enabled").array();
    for (const auto& link : l.enabled)
        serialize_library_link(enabled.element(), link);
    // Ending the array comes before the next key, or `store` would land inside the list.
    enabled.end();
    o.field("store", l.store);
    JsonArray components = o.key("components").array();
    for (const auto& c : l.components)
        serialize_imported_component(components.element(), c);
    components.end();
    write_imported_records(o, "styles", l.styles);
    if (!l.collections.empty()) write_imported_records(o, "collections", l.collections);
    if (!l.variables.empty()) write_imported_records(o, "variables", l.variables);
    o.end();
}

void serialize_libraries(JsonObject& o, std::string_view key, const Libraries& l) {
    // The key is written first, and the other overload then fills in its value; ending `o` is left
    // to the caller.
    serialize_libraries(o.key(key), l);
}

void serialize_dev_snapshot(JsonWriter& w, const DevSnapshot& s) {
    JsonObject o = w.object();
    JsonArray nodes = o.key("nodes").array();
    for (const auto& n : s.nodes) {
        // An element is begun only for a layer that exists, so a skipped null leaves no empty
        // place in the array.
        if (n) serialize_node(nodes.element(), *n);
    }
    nodes.end();
    o.end();
}

}  // namespace brendosta::model::json
