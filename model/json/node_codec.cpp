/*
 * Converts one node between JSON and the Node struct. A single table drives reading, while two
 * functions write by hand: node_to_value builds a Json tree and serialize_node goes straight to a
 * writer. Keys outside the table are kept while reading and given to the kind codec, so the fields
 * of a node's kind lie flat beside the common ones. Both writers leave out most keys that hold
 * their default, so the table, the defaults and both writers have to change together. Some lists
 * live in an extras record that a node may lack, and a page's guides are moved from there into its
 * body once the kind is known.
 */
#include "model/json/node_codec.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json/containers.h"
#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/dev_records_codec.h"
#include "model/json/effect_codec.h"
#include "model/json/enums.h"
#include "model/json/export_codec.h"
#include "model/json/interaction_codec.h"
#include "model/json/layout_codec.h"
#include "model/json/node_kind_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/stroke_codec.h"
#include "model/json/style_codec.h"

namespace brendosta::model::json {

namespace {

using TextToText = std::map<std::string, std::string>;
using TextToTextCodec = TextMapCodec<TextCodec, TextToText>;
using NodeIdCodec = U64Codec;
using OptNodeIdCodec = OptCodec<U64Codec>;

// The six coefficients a, b, c, d, e, f in stored order ("an array of length 6").
struct TransformCodec {
    using Value = geom::Affine;
    static CodecResult<Value> from_value(const Json& v) { return affine(NumberArrayCodec<6>::from_value(v)); }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return affine(NumberArrayCodec<6>::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) { return affine(NumberArrayCodec<6>::from_text(r)); }
    // Reads into a local array first, so a false return leaves the caller's transform untouched.
    static bool read_in_place(TextReader& r, Value& out) {
        std::array<double, 6> k{};
        if (!read_plain_numbers(r, k)) return false;
        out = geom::Affine{k[0], k[1], k[2], k[3], k[4], k[5]};
        return true;
    }

  private:
    // Shared last step of the three readers. A failure keeps the error of the number array;
    // otherwise the numbers map by position, so [1, 0, 0, 1, 20, 30] gives e = 20 and f = 30.
    static CodecResult<Value> affine(CodecResult<std::array<double, 6>>&& c) {
        if (!c) return CodecFailure(std::move(c.error()));
        const auto& k = *c;
        return geom::Affine{k[0], k[1], k[2], k[3], k[4], k[5]};
    }
};

// A layer's auto layout: null is none.
using OptAutoLayoutCodec = OptCodec<AutoLayoutCodec>;

// Child ids are read as a list of ids, then kept in the node's shared child list.
struct ChildListCodec {
    using Value = ChildList;
    static CodecResult<Value> from_value(const Json& v) {
        return wrap(ListCodec<NodeIdCodec>::from_value(v));
    }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return wrap(ListCodec<NodeIdCodec>::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) { return wrap(ListCodec<NodeIdCodec>::from_text(r)); }

  private:
    // All three readers end here, so a child list is built the same way from each source. Repeated
    // ids are not looked for, and whether an id names an existing node is not checked.
    static CodecResult<Value> wrap(CodecResult<std::vector<NodeId>>&& ids) {
        if (!ids) return CodecFailure(std::move(ids.error()));
        return ChildList(*ids);
    }
};

// A field of the layer's extras, read by codec C: an empty value leaves a layer without extras
// without a record.
template <auto Member, class T>
CodecResult<void> store_extra(void* out, CodecResult<T>&& v) {
    // Returning before set_extra means a failed read neither changes the extras nor creates them.
    if (!v) return CodecFailure(std::move(v.error()));
    // The table passes the target untyped, and the cast is not checked: these fields may only be
    // used in a table whose record is a Node.
    set_extra(*static_cast<Node*>(out), Member, std::move(*v));
    return {};
}
// Builds the descriptor by hand because the member belongs to NodeExtras rather than to Node, so a
// plain store through a Node member would not reach it. Such a field is never required: a missing
// key is no error.
template <auto Member, Codec C>
constexpr FieldDesc extras_field(std::string_view key) {
    // The lambdas capture nothing, since the member and the codec are template arguments; that
    // lets them sit in a constexpr table.
    return FieldDesc{
        key,
        Presence::Defaulted,
        {},
        [](void* out, const Json& v) { return store_extra<Member>(out, C::from_value(v)); },
        [](void* out, const BufferedValue& v) { return store_extra<Member>(out, C::from_buffered(v)); },
        [](void* out, TextReader& r) { return store_extra<Member>(out, C::from_text(r)); },
        key_probe(key),
        key_probe(key, 8),
    };
}

struct NodeRecord : RecordCodec<NodeRecord, Node> {
    // Four keys are required: id, name, width and height. The order fixes the numbers
    // node_field_from_str returns, so children is 3. The three extras lists in the middle and
    // those at the end differ from their neighbours only in where the value is stored.
    static constexpr FieldDesc kFields[] = {
        field<&Node::id, NodeIdCodec>("id", Presence::Required),
        field<&Node::name, TextCodec>("name", Presence::Required),
        field<&Node::parent, OptNodeIdCodec>("parent"),
        field<&Node::children, ChildListCodec>("children"),
        field<&Node::visible, BoolCodec>("visible"),
        field<&Node::locked, BoolCodec>("locked"),
        field<&Node::opacity, F32Codec>("opacity"),
        field<&Node::blend, UnitEnumCodec<BlendMode, kBlendModeTable>>("blend"),
        field<&Node::transform, TransformCodec>("transform"),
        field<&Node::width, F64Codec>("width", Presence::Required),
        field<&Node::height, F64Codec>("height", Presence::Required),
        field<&Node::fills, ListCodec<PaintCodec>>("fills"),
        field<&Node::strokes, ListCodec<PaintCodec>>("strokes"),
        field<&Node::stroke, StrokePropsCodec>("stroke"),
        field<&Node::effects, ListCodec<EffectCodec>>("effects"),
        field<&Node::corners, CornersCodec>("corners"),
        field<&Node::constraints, ConstraintsCodec>("constraints"),
        field<&Node::layout, OptAutoLayoutCodec>("layout"),
        field<&Node::child_layout, ChildLayoutCodec>("child_layout"),
        field<&Node::clip, BoolCodec>("clip"),
        field<&Node::is_mask, BoolCodec>("is_mask"),
        field<&Node::mask_type, UnitEnumCodec<MaskType, kMaskTypeTable>>("mask_type"),
        extras_field<&NodeExtras::grids, ListCodec<LayoutGridCodec>>("grids"),
        extras_field<&NodeExtras::guides, ListCodec<GuideCodec>>("guides"),
        extras_field<&NodeExtras::exports, ListCodec<ExportSettingCodec>>("exports"),
        field<&Node::interactions, InteractionListCodec>("interactions"),
        field<&Node::overflow, UnitEnumCodec<Overflow, kOverflowTable>>("overflow"),
        field<&Node::scroll_position, UnitEnumCodec<ScrollPosition, kScrollPositionTable>>("scroll_position"),
        field<&Node::styles, StyleRefsCodec>("styles"),
        field<&Node::bound, TextToTextCodec>("bound"),
        field<&Node::var_modes, TextToTextCodec>("var_modes"),
        field<&Node::bool_op, OptCodec<UnitEnumCodec<BoolOp, kBoolOpTable>>>("bool_op"),
        field<&Node::constrain_proportions, BoolCodec>("constrain_proportions"),
        field<&Node::source, OptNodeIdCodec>("source"),
        field<&Node::exposed, BoolCodec>("exposed"),
        field<&Node::dev_status, UnitEnumCodec<DevStatus, kDevStatusTable>>("dev_status"),
        field<&Node::dev_changed, BoolCodec>("dev_changed"),
        extras_field<&NodeExtras::dev_note, TextCodec>("dev_note"),
        field<&Node::overrides, TextSetCodecOf<std::set<std::string>>>("overrides"),
        field<&Node::prop_refs, TextToTextCodec>("prop_refs"),
        field<&Node::plugin_data, TextToTextCodec>("plugin_data"),
        extras_field<&NodeExtras::annotations, ListCodec<AnnotationCodec>>("annotations"),
        extras_field<&NodeExtras::code_links, ListCodec<CodeLinkCodec>>("code_links"),
        extras_field<&NodeExtras::dev_resources, ListCodec<DevResourceCodec>>("dev_resources"),
    };
    // Keeping other keys is what makes the flat kind work: they are collected and passed to
    // read_flattened instead of being dropped.
    static constexpr RecordDesc kRecord{"struct Node", kFields, OtherKeys::Keep};

    // Builds the kind from the keys the table did not claim, using up the map. If that fails, the
    // node's kind is left as it was.
    static CodecResult<void> read_flattened(Node& n, BufferedValue::Map&& kept) {
        auto kind = NodeKindCodec::from_kept(std::move(kept));
        if (!kind) return CodecFailure(std::move(kind.error()));
        n.kind = std::move(*kind);
        // Has to come after the assignment, because it looks at the kind just stored.
        kind_read(n);
        return {};
    }
    static FlatKind flat_kind() { return NodeKindCodec::flat_kind(); }
    // Gives the kind's place as an untyped address. Code that fills the kind through it needs
    // kind_read afterwards, or a page's guides stay in the extras.
    static void* kind_of(Node& n) { return &n.kind; }
    // The table claims the guides key before the kind is known, so guides always land in the
    // extras first. For a page they are moved into its body here; other kinds keep them where they
    // are.
    static void kind_read(Node& n) {
        // A page's `guides` is its body's list.
        if (auto* page = std::get_if<Page>(&n.kind)) {
            // With no guides there may be no extras record at all, so this branch does not touch
            // it.
            if (n.guides().empty()) {
                page->guides.clear();
            } else {
                // Guides that are not empty can only come from an existing extras record, so it
                // can be followed without a test.
                page->guides = std::move(n.extras->guides);
                // A moved-from list has no promised content; clearing it makes the comparison
                // below reliable.
                n.extras->guides.clear();
                // A page whose only extra was its guides ends up without a record, like a node
                // that never had one. If it also has grids, the record stays.
                if (n.extras == NodeExtras{}) n.extras.reset();
            }
        }
    }
};

// std::map is walked in key order, so equal maps add their entries in the same order.
Json text_map_to_value(const TextToText& m) {
    Json out = Json::object();
    for (const auto& [k, v] : m)
        out[k] = v;
    return out;
}

// An empty list would give an empty array, but the callers here test for that first and leave the
// key out.
template <class List, class F>
Json list_to_value(const List& list, F&& one) {
    Json out = Json::array();
    for (const auto& e : list)
        out.push_back(one(e));
    return out;
}

// The comparison is exact, so 0.999 is still written. Both writers ask this one function and
// therefore agree on when the key is left out.
bool default_opacity(float opacity) {
    return opacity == 1.0f;
}

}  // namespace

// Gives the position in the node table, and none for a key that belongs to the node's kind, since
// those are not in it.
std::optional<std::size_t> node_field_from_str(std::string_view key) {
    return NodeRecord::kRecord.field_index(key);
}

// The public functions only forward, which keeps the field table private to this source file.
CodecResult<Node> NodeCodec::from_value(const Json& v) {
    return NodeRecord::from_value(v);
}
CodecResult<Node> NodeCodec::from_buffered(const BufferedValue& v) {
    return NodeRecord::from_buffered(v);
}
CodecResult<Node> NodeCodec::from_text(TextReader& r) {
    return NodeRecord::from_text(r);
}
Node NodeCodec::initial() {
    return NodeRecord::initial();
}
// Fills a node the caller owns and reports only success or the error.
CodecResult<void> NodeCodec::from_text_into(TextReader& r, Node& out) {
    return NodeRecord::from_text_into(r, out);
}

// A key is left out when its value is what a reader would assume without it. Each test below
// therefore mirrors a default in Node: visible is written only when false, locked only when true.
// If a default changes, its test here and in serialize_node must change too, or nodes read back
// differently.
Json node_to_value(const Node& n) {
    Json o = Json::object();
    o["id"] = json_uint(n.id);
    o["name"] = n.name;
    // The kind's keys go into the same object as the common ones, so a kind must not use a common
    // key for something else.
    node_kind_into_object(o, n.kind);
    const bool page = is_kind<Page>(n.kind);
    if (page) {
        // Appends to whatever the kind step put under guides, so it has to follow that step. Two
        // guides there and one still on the node give a list of three.
        for (const auto& g : n.guides())
            o["guides"].push_back(guide_to_value(g));
    }
    if (n.parent) o["parent"] = json_uint(*n.parent);
    if (!n.children.empty()) o["children"] = list_to_value(n.children, json_uint);
    if (!n.visible) o["visible"] = false;
    if (n.locked) o["locked"] = true;
    if (!default_opacity(n.opacity)) o["opacity"] = json_f32(n.opacity);
    if (n.blend != BlendMode::passThrough) o["blend"] = std::string(base::name_of(n.blend));
    // One differing coefficient is enough to write all six, as the reader takes only a full array:
    // a shift of 20 gives [1, 0, 0, 1, 20, 0].
    if (!(n.transform == geom::Affine::identity())) {
        const auto& t = n.transform;
        o["transform"] = Json::array(
            {json_f64(t.a), json_f64(t.b), json_f64(t.c), json_f64(t.d), json_f64(t.e), json_f64(t.f)});
    }
    // Width and height are written even when zero, because the table requires both keys.
    o["width"] = json_f64(n.width);
    o["height"] = json_f64(n.height);
    if (!n.fills.empty()) o["fills"] = list_to_value(n.fills, paint_to_value);
    if (!n.strokes.empty()) o["strokes"] = list_to_value(n.strokes, paint_to_value);
    // The star compares the stroke record itself, not the handle to it, so a separate record that
    // equals the default is left out as well. There is no null test: the handle must point at a
    // record. The same holds for child_layout, styles and the maps below.
    if (!(*n.stroke == StrokeProps{})) o["stroke"] = stroke_props_to_value(*n.stroke);
    if (!n.effects.empty()) o["effects"] = list_to_value(n.effects, effect_to_value);
    if (!(n.corners == Corners{})) o["corners"] = corners_to_value(n.corners);
    if (!(n.constraints == Constraints{})) o["constraints"] = constraints_to_value(n.constraints);
    if (n.layout) o["layout"] = auto_layout_to_value(*n.layout);
    if (!(*n.child_layout == ChildLayout{})) o["child_layout"] = child_layout_to_value(*n.child_layout);
    if (n.clip) o["clip"] = true;
    if (n.is_mask) o["is_mask"] = true;
    if (n.mask_type != MaskType::alpha) o["mask_type"] = mask_type_to_value(n.mask_type);
    if (!n.grids().empty()) o["grids"] = list_to_value(n.grids(), layout_grid_to_value);
    // Pages are excluded because their guides are already in the object, and this assignment would
    // replace that combined list.
    if (!page && !n.guides().empty()) o["guides"] = guides_to_value(n.guides());
    if (!n.exports().empty()) o["exports"] = list_to_value(n.exports(), export_setting_to_value);
    if (!n.interactions.empty()) o["interactions"] = interaction_list_to_value(n.interactions);
    if (n.overflow != Overflow::none) o["overflow"] = overflow_to_value(n.overflow);
    if (n.scroll_position != ScrollPosition::scrolls)
        o["scroll_position"] = scroll_position_to_value(n.scroll_position);
    if (!(*n.styles == StyleRefs{})) o["styles"] = style_refs_to_value(*n.styles);
    if (!n.bound->empty()) o["bound"] = text_map_to_value(*n.bound);
    if (!n.var_modes->empty()) o["var_modes"] = text_map_to_value(*n.var_modes);
    if (n.bool_op) o["bool_op"] = std::string(base::name_of(*n.bool_op));
    if (n.constrain_proportions) o["constrain_proportions"] = true;
    if (n.source) o["source"] = json_uint(*n.source);
    if (n.exposed) o["exposed"] = true;
    if (n.dev_status != DevStatus::none) o["dev_status"] = dev_status_to_value(n.dev_status);
    if (n.dev_changed) o["dev_changed"] = true;
    if (!n.dev_note().empty()) o["dev_note"] = n.dev_note();
    // The set yields its texts sorted and without repeats, so the order in which overrides were
    // added does not show in the output.
    if (!n.overrides->empty()) {
        Json set = Json::array();
        for (const auto& s : *n.overrides)
            set.push_back(s);
        o["overrides"] = std::move(set);
    }
    if (!n.prop_refs->empty()) o["prop_refs"] = text_map_to_value(*n.prop_refs);
    if (!n.plugin_data->empty()) o["plugin_data"] = text_map_to_value(*n.plugin_data);
    if (!n.annotations().empty()) o["annotations"] = list_to_value(n.annotations(), annotation_to_value);
    if (!n.code_links().empty()) o["code_links"] = list_to_value(n.code_links(), code_link_to_value);
    if (!n.dev_resources().empty())
        o["dev_resources"] = list_to_value(n.dev_resources(), dev_resource_to_value);
    return o;
}

namespace {

template <class T, class F>
void write_list(JsonObject& o, std::string_view key, const std::vector<T>& list, F&& one) {
    JsonArray a = o.key(key).array();
    for (const auto& e : list)
        one(a.element(), e);
    a.end();
}

// The inner object must be ended before the outer one takes its next key.
void write_text_map(JsonObject& o, std::string_view key, const TextToText& m) {
    JsonObject inner = o.key(key).object();
    for (const auto& [k, v] : m)
        inner.field(k, v);
    inner.end();
}

}  // namespace

// Streams the node under the same omission rules as node_to_value, so a change to one usually
// belongs in the other. They part on numbers that are not finite, for which fallbacks are passed
// explicitly here.
void serialize_node(JsonWriter& w, const Node& n) {
    JsonObject o = w.object();
    o.field("id", n.id);
    o.field("name", n.name);
    const bool page = is_kind<Page>(n.kind);
    // A streamed array cannot be extended once it is closed, as node_to_value does with its tree.
    // A page's remaining guides are therefore passed along while the kind is written; other kinds
    // get an empty span and write theirs further down.
    serialize_node_kind(o, n.kind, page ? std::span<const Guide>(n.guides()) : std::span<const Guide>());
    if (n.parent) o.field("parent", *n.parent);
    if (!n.children.empty()) o.key("children").list(n.children);
    if (!n.visible) o.field("visible", false);
    if (n.locked) o.field("locked", true);
    // An opacity that is not finite is written as the default, which the default's rule leaves out: what
    // is written then writes the same again.
    if (const float opacity = std::isfinite(n.opacity) ? n.opacity : 1.0f; !default_opacity(opacity))
        o.field("opacity", opacity, 1.0f);
    if (n.blend != BlendMode::passThrough) o.field("blend", n.blend);
    // The test looks at the raw coefficients. A transform whose only fault is an infinite e still
    // passes it and is written as the full identity array.
    if (!(n.transform == geom::Affine::identity())) {
        const auto& t = n.transform;
        // A coefficient that is not finite falls back to the identity's.
        const double c[] = {t.a, t.b, t.c, t.d, t.e, t.f};
        // Listed in the same order as the array above, so each coefficient has its own fallback: a
        // NaN in d becomes 1, a NaN in e becomes 0.
        constexpr double identity[] = {1, 0, 0, 1, 0, 0};
        JsonArray a = o.key("transform").array();
        for (int i = 0; i < 6; ++i)
            a.value(c[i], identity[i]);
        a.end();
    }
    // The last argument stands in for a size that is not finite. The key cannot be left out
    // instead, since reading requires it.
    o.field("width", n.width, 0.0);
    o.field("height", n.height, 0.0);
    if (!n.fills.empty()) write_list(o, "fills", n.fills, write_paint);
    if (!n.strokes.empty()) write_list(o, "strokes", n.strokes, write_paint);
    // key() gives the place for one value, and the nested function must write exactly that value
    // before the next key is added.
    if (!(*n.stroke == StrokeProps{})) serialize_stroke_props(o.key("stroke"), *n.stroke);
    if (!n.effects.empty()) write_list(o, "effects", n.effects, write_effect);
    if (!(n.corners == Corners{})) serialize_corners(o.key("corners"), n.corners);
    if (!(n.constraints == Constraints{})) serialize_constraints(o.key("constraints"), n.constraints);
    if (n.layout) serialize_auto_layout(o.key("layout"), *n.layout);
    if (!(*n.child_layout == ChildLayout{})) serialize_child_layout(o.key("child_layout"), *n.child_layout);
    if (n.clip) o.field("clip", true);
    if (n.is_mask) o.field("is_mask", true);
    if (n.mask_type != MaskType::alpha) o.field("mask_type", n.mask_type);
    if (!n.grids().empty()) write_list(o, "grids", n.grids(), serialize_layout_grid);
    // For a page this would write a second guides key into the same object, since the kind step
    // has already received them.
    if (!page && !n.guides().empty()) write_list(o, "guides", n.guides(), serialize_guide);
    if (!n.exports().empty()) write_list(o, "exports", n.exports(), serialize_export_setting);
    if (!n.interactions.empty()) serialize_interaction_list(o.key("interactions"), n.interactions);
    if (n.overflow != Overflow::none) o.field("overflow", n.overflow);
    if (n.scroll_position != ScrollPosition::scrolls) o.field("scroll_position", n.scroll_position);
    if (!(*n.styles == StyleRefs{})) serialize_style_refs(o.key("styles"), *n.styles);
    if (!n.bound->empty()) write_text_map(o, "bound", *n.bound);
    if (!n.var_modes->empty()) write_text_map(o, "var_modes", *n.var_modes);
    if (n.bool_op) o.field("bool_op", *n.bool_op);
    if (n.constrain_proportions) o.field("constrain_proportions", true);
    if (n.source) o.field("source", *n.source);
    if (n.exposed) o.field("exposed", true);
    if (n.dev_status != DevStatus::none) o.field("dev_status", n.dev_status);
    if (n.dev_changed) o.field("dev_changed", true);
    // The accessors for extras are used without asking whether the record exists; a node without
    // one shows up here as empty values.
    if (!n.dev_note().empty()) o.field("dev_note", n.dev_note());
    // The list is written from the set directly, which keeps the sorted order that node_to_value
    // also gives.
    if (!n.overrides->empty()) o.key("overrides").list(*n.overrides);
    if (!n.prop_refs->empty()) write_text_map(o, "prop_refs", *n.prop_refs);
    if (!n.plugin_data->empty()) write_text_map(o, "plugin_data", *n.plugin_data);
    if (!n.annotations().empty()) write_list(o, "annotations", n.annotations(), serialize_annotation);
    if (!n.code_links().empty()) write_list(o, "code_links", n.code_links(), serialize_code_link);
    if (!n.dev_resources().empty()) write_list(o, "dev_resources", n.dev_resources(), serialize_dev_resource);
    // Closes the object opened at the top, after the kind's keys and the common keys have both
    // gone into it.
    o.end();
}

}  // namespace brendosta::model::json
