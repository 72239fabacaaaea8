/*
 * Converts change operations to and from a compact binary form, writes them as JSON, and compares
 * them by value. In the binary form the variant index and the enum values are the codes, so the
 * order of those declarations is part of the format. Writers append to a WireWriter; readers
 * consume a WireReader in exactly the same field order and return an error string on the first bad
 * byte, which each caller passes up. encode_batch and decode_batch handle a whole buffer, while
 * read_batch can sit inside a larger message, as read_accepted does.
 */
#include "collab/change_ops.h"

#include <fmt/format.h>

#include "base/enum_names.h"
#include "base/overloaded.h"
#include "base/unicode.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"

namespace brendosta::collab {

namespace {

// Indexed by the numeric value of NodeProp, so the order must match the enum. Too many names fail
// to compile, but too few would leave empty strings at the end without any error.
constexpr std::array<std::string_view, kNodePropCount> kNodePropFields = {
    "parent",
    "position",
    "name",
    "kind",
    "visible",
    "locked",
    "opacity",
    "blend",
    "transform",
    "width",
    "height",
    "fills",
    "strokes",
    "stroke",
    "effects",
    "corners",
    "constraints",
    "layout",
    "child_layout",
    "clip",
    "is_mask",
    "mask_type",
    "grids",
    "guides",
    "exports",
    "interactions",
    "overflow",
    "scroll_position",
    "styles",
    "bound",
    "var_modes",
    "bool_op",
    "constrain_proportions",
    "source",
    "exposed",
    "dev_status",
    "dev_changed",
    "dev_note",
    "overrides",
    "prop_refs",
    "plugin_data",
    "annotations",
    "code_links",
    "dev_resources",
};
// Indexed by DocProp. The last eight are four list/order pairs, so the field name alone does not
// tell which kind is meant; the DocProp value is needed for that.
constexpr std::array<std::string_view, kDocPropCount> kDocPropFields = {
    "name",      "current_page", "document_colors", "color_profile", "image_presets", "annotation_categories",
    "libraries", "list",         "order",           "list",          "order",         "list",
    "order",     "list",         "order",
};
// Indexed by the variant index of EntryKey, the same number write_entry_key puts on the wire. A
// new kind has to be added here, in numeric_entry and in read_entry_key together.
constexpr std::array<std::string_view, kEntryKindCount> kEntryKindJson = {
    "style", "comment", "collection", "variable", "devSnapshot", "image",
};
// Same indexing as kNodePropFields, so a new property needs a name at the same place in both
// tables. The JSON form uses neither; it takes its names from base::name_of.
constexpr std::array<std::string_view, kNodePropCount> kNodePropMembers = {
    "Parent",         "Position",     "Name",
    "Kind",           "Visible",      "Locked",
    "Opacity",        "Blend",        "Transform",
    "Width",          "Height",       "Fills",
    "Strokes",        "Stroke",       "Effects",
    "Corners",        "Constraints",  "Layout",
    "ChildLayout",    "Clip",         "IsMask",
    "MaskType",       "Grids",        "Guides",
    "Exports",        "Interactions", "Overflow",
    "ScrollPosition", "Styles",       "Bound",
    "VarModes",       "BoolOp",       "ConstrainProportions",
    "Source",         "Exposed",      "DevStatus",
    "DevChanged",     "DevNote",      "Overrides",
    "PropRefs",       "PluginData",   "Annotations",
    "CodeLinks",      "DevResources",
};

// A 64-bit value at 7 bits per byte needs ten bytes: nine carry 63 bits and the tenth carries the
// last one.
constexpr std::size_t kMaxVarintBytes = 10;

tl::unexpected<std::string> wire_fail(std::string text) {
    return tl::unexpected(std::move(text));
}

// Values travel as length-prefixed compact JSON text, so a reader finds the end of a value without
// parsing it.
void write_json(WireWriter& w, const Json& v) {
    w.text(json::json_to_compact_text(v));
}

// Fails in two stages: text() rejects a bad length or invalid UTF-8, then the parser rejects
// malformed JSON and its message is passed on.
tl::expected<Json, std::string> read_json(WireReader& r) {
    auto text = r.text();
    if (!text) return tl::unexpected(std::move(text.error()));
    auto v = json::json_value_from_text(*text);
    if (!v) return wire_fail(fmt::format("bad JSON value: {}", v.error().message));
    return std::move(*v);
}

// Comments and dev snapshots are keyed by number, the others by text.
bool numeric_entry(std::size_t kind) {
    // read_entry_key uses this to choose between a varint and a text, so it must agree with what
    // write_entry_key writes for each alternative.
    return kind == 1 || kind == 4;
}

void write_entry_key(WireWriter& w, const EntryKey& key) {
    // The kind goes first because it decides how the reader takes the rest.
    w.varint(key.index());
    std::visit(base::Overloaded{
                   [&](const StyleEntry& e) { w.text(e.id); },
                   [&](const CommentEntry& e) { w.varint(e.number); },
                   [&](const CollectionEntry& e) { w.text(e.id); },
                   [&](const VariableEntry& e) { w.text(e.id); },
                   [&](const DevSnapshotEntry& e) { w.varint(e.layer); },
                   [&](const ImageEntry& e) { w.text(e.hash); },
               },
               key);
}

tl::expected<EntryKey, std::string> read_entry_key(WireReader& r) {
    auto kind = r.varint();
    if (!kind) return tl::unexpected(std::move(kind.error()));
    // Checked before anything else is read, so the branches below only see kinds 0 to 5.
    if (*kind >= kEntryKindCount) return wire_fail(fmt::format("unknown entry kind {}", *kind));
    if (numeric_entry(*kind)) {
        auto id = r.varint();
        if (!id) return tl::unexpected(std::move(id.error()));
        if (*kind == 1) return EntryKey(CommentEntry{*id});
        return EntryKey(DevSnapshotEntry{*id});
    }
    auto id = r.text();
    if (!id) return tl::unexpected(std::move(id.error()));
    // Kinds 1 and 4 have already returned and larger ones were rejected, so the default case can
    // only be kind 5, an image.
    switch (*kind) {
        case 0:
            return EntryKey(StyleEntry{std::move(*id)});
        case 2:
            return EntryKey(CollectionEntry{std::move(*id)});
        case 3:
            return EntryKey(VariableEntry{std::move(*id)});
        default:
            return EntryKey(ImageEntry{std::move(*id)});
    }
}

template <class E>
tl::expected<E, std::string> read_code(WireReader& r, std::size_t count, std::string_view what) {
    auto v = r.varint();
    if (!v) return tl::unexpected(std::move(v.error()));
    // The check must come before the cast, because the enum value later indexes fixed tables such
    // as kNodePropFields, which do no bounds check of their own.
    if (*v >= count) return wire_fail(fmt::format("unknown {} {}", what, *v));
    return static_cast<E>(*v);
}

// Propagates a failed read out of the enclosing function.
#define BRENDOSTA_WIRE_TRY(var, expr) \
    auto var = (expr);                \
    if (!var) return tl::unexpected(std::move(var.error()))

}  // namespace

std::string_view node_prop_field(NodeProp p) {
    return kNodePropFields[static_cast<std::size_t>(p)];
}
std::string_view doc_prop_field(DocProp p) {
    return kDocPropFields[static_cast<std::size_t>(p)];
}
std::string_view node_prop_member(NodeProp p) {
    return kNodePropMembers[static_cast<std::size_t>(p)];
}
std::string_view entry_kind_name(const EntryKey& key) {
    return kEntryKindJson[key.index()];
}

bool ops_equal(const ChangeOp& a, const ChangeOp& b) {
    // With equal indices, the std::get calls on `b` below cannot throw.
    if (a.index() != b.index()) return false;
    using json::json_value_eq;
    return std::visit(base::Overloaded{
                          [&](const CreateOp& x) {
                              const auto& y = std::get<CreateOp>(b);
                              // The prop counts are compared here too, so the loop below can index
                              // both lists with one counter.
                              if (x.id != y.id || x.parent != y.parent || x.position != y.position ||
                                  !json_value_eq(x.kind, y.kind) || x.props.size() != y.props.size()) {
                                  return false;
                              }
                              // Props are compared in order, so two creates with the same pairs in
                              // a different order are not equal.
                              for (std::size_t i = 0; i < x.props.size(); ++i) {
                                  if (x.props[i].first != y.props[i].first ||
                                      !json_value_eq(x.props[i].second, y.props[i].second)) {
                                      return false;
                                  }
                              }
                              return true;
                          },
                          [&](const SetOp& x) {
                              const auto& y = std::get<SetOp>(b);
                              return x.id == y.id && x.prop == y.prop && json_value_eq(x.value, y.value);
                          },
                          [&](const DeleteOp& x) { return x.id == std::get<DeleteOp>(b).id; },
                          [&](const SetDocOp& x) {
                              const auto& y = std::get<SetDocOp>(b);
                              return x.prop == y.prop && json_value_eq(x.value, y.value);
                          },
                          [&](const PutOp& x) {
                              const auto& y = std::get<PutOp>(b);
                              return x.entry == y.entry && json_value_eq(x.value, y.value);
                          },
                          [&](const RemoveOp& x) { return x.entry == std::get<RemoveOp>(b).entry; },
                      },
                      a);
}

// Order counts: the same operations in another sequence make a different batch.
bool batches_equal(const ChangeBatch& a, const ChangeBatch& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!ops_equal(a[i], b[i])) return false;
    return true;
}

// ---- Wire

void WireWriter::varint(std::uint64_t v) {
    // Writes 7 bits at a time, lowest first, with the high bit set on every byte but the last. 300
    // becomes 0xAC 0x02: the low bits 0x2C with the high bit set, then 300 >> 7 = 2. Zero takes
    // one byte.
    while (v >= 0x80) {
        out_.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out_.push_back(static_cast<char>(v));
}

void WireWriter::text(std::string_view s) {
    // The length counts bytes, not characters. Nothing is checked here, but WireReader::text
    // rejects text that is not valid UTF-8, so callers must pass valid text.
    varint(s.size());
    out_.append(s);
}

// Accepts only the form the writer produces, so each number has exactly one encoding. The input is
// consumed only on success; after an error rest_ still starts at the same byte.
tl::expected<std::uint64_t, std::string> WireReader::varint() {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < kMaxVarintBytes; ++i) {
        if (i >= rest_.size()) return wire_fail("unexpected end of data");
        const auto b = static_cast<std::uint8_t>(rest_[i]);
        // The tenth byte holds the top bit only; a zero last byte after others is an overlong form.
        if (i == kMaxVarintBytes - 1 && b > 1) return wire_fail("varint too large");
        // For 0xAC 0x02 this adds 0x2C = 44, then 2 << 7 = 256, giving 300.
        v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) {
            if (i > 0 && b == 0) return wire_fail("overlong varint");
            rest_.remove_prefix(i + 1);
            return v;
        }
    }
    return wire_fail("varint too large");
}

tl::expected<std::string, std::string> WireReader::text() {
    auto len = varint();
    if (!len) return tl::unexpected(std::move(len.error()));
    // Compared as 64-bit numbers before the cast to size_t, so a huge length cannot be cut down to
    // a small one. The length prefix is already consumed when this fails.
    if (*len > rest_.size()) return wire_fail("text longer than the data left");
    std::string_view s = rest_.substr(0, static_cast<std::size_t>(*len));
    if (!base::is_valid_utf8(s)) return wire_fail("text is not valid UTF-8");
    rest_.remove_prefix(s.size());
    return std::string(s);
}

// Reads one raw byte with no varint rules, so callers must check its range themselves, as read_op
// does for the parent flag.
tl::expected<std::uint8_t, std::string> WireReader::byte() {
    if (rest_.empty()) return wire_fail("unexpected end of data");
    const auto b = static_cast<std::uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
}

tl::expected<std::size_t, std::string> WireReader::count(std::size_t min_element_bytes) {
    auto n = varint();
    if (!n) return tl::unexpected(std::move(n.error()));
    // Bounds the count by what could still fit, so callers can reserve memory from it: with 10
    // bytes left and at least 2 per element, 5 passes and 6 fails. A minimum of 0 turns the check
    // off.
    if (min_element_bytes > 0 && *n > rest_.size() / min_element_bytes)
        return wire_fail("count larger than the data left");
    return static_cast<std::size_t>(*n);
}

void write_op(WireWriter& w, const ChangeOp& op) {
    // The variant index is the operation code, and the cases in read_op repeat these numbers by
    // hand. Reordering the alternatives of ChangeOp would change the format and break that match.
    w.varint(op.index());
    std::visit(base::Overloaded{
                   [&](const CreateOp& x) {
                       w.varint(x.id);
                       write_json(w, x.kind);
                       // The flag byte tells a layer without a parent from one whose parent has
                       // some id, so no id has to be reserved to mean "none".
                       if (x.parent) {
                           w.byte(1);
                           w.varint(*x.parent);
                       } else {
                           w.byte(0);
                       }
                       w.text(x.position);
                       w.varint(x.props.size());
                       for (const auto& [prop, value] : x.props) {
                           // Property codes below 128 take a single byte as a varint.
                           w.varint(static_cast<std::uint8_t>(prop));
                           write_json(w, value);
                       }
                   },
                   [&](const SetOp& x) {
                       w.varint(x.id);
                       w.varint(static_cast<std::uint8_t>(x.prop));
                       write_json(w, x.value);
                   },
                   [&](const DeleteOp& x) { w.varint(x.id); },
                   [&](const SetDocOp& x) {
                       w.varint(static_cast<std::uint8_t>(x.prop));
                       write_json(w, x.value);
                   },
                   [&](const PutOp& x) {
                       write_entry_key(w, x.entry);
                       write_json(w, x.value);
                   },
                   [&](const RemoveOp& x) { write_entry_key(w, x.entry); },
               },
               op);
}

// The mirror of write_op: each case reads its fields in the order they were written. On an error
// the reader may stop in the middle of an operation, so the input cannot be read on from there.
tl::expected<ChangeOp, std::string> read_op(WireReader& r) {
    BRENDOSTA_WIRE_TRY(index, r.varint());
    switch (*index) {
        // BRENDOSTA_WIRE_TRY declares its variable in the surrounding scope. The braces around
        // each case keep these names apart and stop the switch from jumping past their
        // initialisation.
        case 0: {
            CreateOp op;
            BRENDOSTA_WIRE_TRY(id, r.varint());
            op.id = *id;
            BRENDOSTA_WIRE_TRY(kind, read_json(r));
            op.kind = std::move(*kind);
            BRENDOSTA_WIRE_TRY(has_parent, r.byte());
            // Only 0 and 1 are accepted, so the flag has a single encoding for each meaning.
            if (*has_parent > 1) return wire_fail(fmt::format("bad option byte {}", *has_parent));
            if (*has_parent == 1) {
                BRENDOSTA_WIRE_TRY(parent, r.varint());
                op.parent = *parent;
            }
            BRENDOSTA_WIRE_TRY(position, r.text());
            op.position = std::move(*position);
            // A property takes at least two bytes: one for its code and one for the length of its
            // JSON text.
            BRENDOSTA_WIRE_TRY(n, r.count(2));
            for (std::size_t i = 0; i < *n; ++i) {
                BRENDOSTA_WIRE_TRY(prop, read_code<NodeProp>(r, kNodePropCount, "node property"));
                BRENDOSTA_WIRE_TRY(value, read_json(r));
                op.props.emplace_back(*prop, std::move(*value));
            }
            return op;
        }
        case 1: {
            SetOp op;
            BRENDOSTA_WIRE_TRY(id, r.varint());
            op.id = *id;
            BRENDOSTA_WIRE_TRY(prop, read_code<NodeProp>(r, kNodePropCount, "node property"));
            op.prop = *prop;
            BRENDOSTA_WIRE_TRY(value, read_json(r));
            op.value = std::move(*value);
            return op;
        }
        case 2: {
            BRENDOSTA_WIRE_TRY(id, r.varint());
            return DeleteOp{*id};
        }
        case 3: {
            SetDocOp op;
            BRENDOSTA_WIRE_TRY(prop, read_code<DocProp>(r, kDocPropCount, "document property"));
            op.prop = *prop;
            BRENDOSTA_WIRE_TRY(value, read_json(r));
            op.value = std::move(*value);
            return op;
        }
        case 4: {
            PutOp op;
            BRENDOSTA_WIRE_TRY(entry, read_entry_key(r));
            op.entry = std::move(*entry);
            BRENDOSTA_WIRE_TRY(value, read_json(r));
            op.value = std::move(*value);
            return op;
        }
        case 5: {
            BRENDOSTA_WIRE_TRY(entry, read_entry_key(r));
            return RemoveOp{std::move(*entry)};
        }
        // An unknown code has to end the read, since the length of its operation is not known and
        // it cannot be skipped.
        default:
            return wire_fail(fmt::format("unknown change operation {}", *index));
    }
}

void write_batch(WireWriter& w, const ChangeBatch& batch) {
    w.varint(batch.size());
    for (const ChangeOp& op : batch)
        write_op(w, op);
}

tl::expected<ChangeBatch, std::string> read_batch(WireReader& r) {
    // The shortest operation, a delete, is two bytes: its code and a one-byte id. The bound also
    // keeps the reserve below in proportion to the data received.
    BRENDOSTA_WIRE_TRY(n, r.count(2));
    ChangeBatch batch;
    batch.reserve(*n);
    for (std::size_t i = 0; i < *n; ++i) {
        BRENDOSTA_WIRE_TRY(op, read_op(r));
        batch.push_back(std::move(*op));
    }
    return batch;
}

// The batch goes last and carries its own count, so the message needs no overall length.
void write_accepted(WireWriter& w, const Accepted& a) {
    w.varint(a.seq);
    w.varint(a.author);
    w.varint(a.batch_id);
    write_batch(w, a.changes);
}

tl::expected<Accepted, std::string> read_accepted(WireReader& r) {
    Accepted a;
    BRENDOSTA_WIRE_TRY(seq, r.varint());
    a.seq = *seq;
    BRENDOSTA_WIRE_TRY(author, r.varint());
    // The wire number may have 64 bits but the field has 32; without this check the cast would
    // turn a larger number into some other client's id.
    if (*author > 0xFFFFFFFFu) return wire_fail("author is not a 32-bit client id");
    a.author = static_cast<std::uint32_t>(*author);
    BRENDOSTA_WIRE_TRY(batch_id, r.varint());
    a.batch_id = *batch_id;
    BRENDOSTA_WIRE_TRY(changes, read_batch(r));
    a.changes = std::move(*changes);
    return a;
}

// Gives the bare batch with no header or version, the exact input decode_batch expects.
std::string encode_batch(const ChangeBatch& batch) {
    WireWriter w;
    write_batch(w, batch);
    return std::move(w.bytes());
}

tl::expected<ChangeBatch, std::string> decode_batch(std::string_view bytes) {
    WireReader r(bytes);
    BRENDOSTA_WIRE_TRY(batch, read_batch(r));
    // A full buffer must hold one batch and nothing more. read_batch does not check this, because
    // in read_accepted and similar uses the reader may have more to give.
    if (!r.at_end()) return wire_fail(fmt::format("{} trailing bytes", r.left()));
    return std::move(*batch);
}

#undef BRENDOSTA_WIRE_TRY

// ---- JSON form

Json entry_key_to_json(const EntryKey& key) {
    // Gives an object with one member whose name is the kind, such as {"comment": 7} or {"style":
    // "a"}. Number-keyed kinds give a number, the others a string.
    Json o = Json::object();
    const std::string name(entry_kind_name(key));
    std::visit(base::Overloaded{
                   [&](const StyleEntry& e) { o[name] = e.id; },
                   [&](const CommentEntry& e) { o[name] = json::json_uint(e.number); },
                   [&](const CollectionEntry& e) { o[name] = e.id; },
                   [&](const VariableEntry& e) { o[name] = e.id; },
                   [&](const DevSnapshotEntry& e) { o[name] = json::json_uint(e.layer); },
                   [&](const ImageEntry& e) { o[name] = e.hash; },
               },
               key);
    return o;
}

Json op_to_json(const ChangeOp& op) {
    Json body = Json::object();
    // Every branch of the visit sets this before it is used as the member name at the end, so a
    // new operation needs its own branch and name.
    const char* name = "";
    std::visit(base::Overloaded{
                   [&](const CreateOp& x) {
                       name = "create";
                       body["id"] = json::json_uint(x.id);
                       body["kind"] = x.kind;
                       // The member is written even without a parent, as a default-constructed
                       // Json, so the shape of a create does not vary.
                       body["parent"] = x.parent ? json::json_uint(*x.parent) : Json();
                       body["position"] = x.position;
                       // Props become an array of [name, value] pairs, not an object, which keeps
                       // their order and any repeated property.
                       Json props = Json::array();
                       for (const auto& [prop, value] : x.props)
                           props.push_back(Json::array({std::string(base::name_of(prop)), value}));
                       body["props"] = std::move(props);
                   },
                   [&](const SetOp& x) {
                       name = "set";
                       body["id"] = json::json_uint(x.id);
                       body["prop"] = std::string(base::name_of(x.prop));
                       body["value"] = x.value;
                   },
                   [&](const DeleteOp& x) {
                       name = "delete";
                       body["id"] = json::json_uint(x.id);
                   },
                   [&](const SetDocOp& x) {
                       name = "setDoc";
                       body["prop"] = std::string(base::name_of(x.prop));
                       body["value"] = x.value;
                   },
                   [&](const PutOp& x) {
                       name = "put";
                       body["entry"] = entry_key_to_json(x.entry);
                       body["value"] = x.value;
                   },
                   [&](const RemoveOp& x) {
                       name = "remove";
                       body["entry"] = entry_key_to_json(x.entry);
                   },
               },
               op);
    Json o = Json::object();
    // The operation is wrapped under its name, for example {"delete": {"id": 5}}, so a reader can
    // tell its type from the single member.
    o[name] = std::move(body);
    return o;
}

Json batch_to_json(const ChangeBatch& batch) {
    // An empty batch gives an empty array, and the operations keep their order.
    Json out = Json::array();
    for (const ChangeOp& op : batch)
        out.push_back(op_to_json(op));
    return out;
}

}  // namespace brendosta::collab
