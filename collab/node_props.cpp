/*
 * Compares two nodes, exports one node and updates one node, a single property at a time, with a
 * switch over NodeProp in each of the three operations. The exporting switch turns a field into
 * Json through a model/json function or a small helper, and the updating switch parses such a
 * value with the matching codec and assigns the result to the field. The three switches have to
 * stay in step: a property added to one needs a case in the others, with the same JSON shape on
 * both sides. Parent and position are listed in each switch but carry no value here. Failures come
 * back as results that name the property, and a failed parse leaves the node as it was.
 */
#include "collab/node_props.h"

#include <cmath>

#include <fmt/format.h>

#include "json/containers.h"
#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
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

namespace brendosta::collab {

namespace mj = model::json;
using model::Node;

namespace {

using TextToText = std::map<std::string, std::string>;
using TextToTextCodec = mj::TextMapCodec<mj::TextCodec, TextToText>;

// JSON has no notation for NaN or infinity, so a non-finite number becomes null.
Json number_or_null(double v) {
    return std::isfinite(v) ? json::json_f64(v) : Json();
}

// Starting from Json::object() makes an empty map come out as an empty object and not as null.
Json text_map_value(const TextToText& m) {
    Json out = Json::object();
    // std::map iterates in key order, so equal maps are walked in the same sequence whatever order
    // they were filled in.
    for (const auto& [k, v] : m)
        out[k] = v;
    return out;
}

// Runs `one` on the elements in list order. An empty list gives an empty array, not null, which
// keeps it distinct from an absent value such as a missing layout.
template <class T, class F>
Json list_value(const std::vector<T>& list, F&& one) {
    Json out = Json::array();
    for (const auto& e : list)
        out.push_back(one(e));
    return out;
}

// Order counts: the same elements in another sequence are a difference. Unequal lengths settle the
// answer before elements are compared.
template <class T>
bool lists_differ(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() != b.size() || !(a == b);
}

// Reads `value` with codec C into `dest`; a failure names the field.
template <class C, class D>
tl::expected<void, std::string> read_into(D& dest, const Json& value, NodeProp prop) {
    // The value is parsed completely into a temporary before `dest` is touched, so a bad value
    // cannot leave a half-written field.
    auto r = C::from_value(value);
    if (!r) return tl::unexpected(fmt::format("{}: {}", node_prop_field(prop), r.error().to_string()));
    // D is deduced from the node field, so the codec's result only has to be assignable to it.
    // Whatever the field held before is replaced, not merged.
    dest = std::move(*r);
    return {};
}

}  // namespace

// Indexes both vectors without a bounds check, so n must not exceed the size of either one. With n
// equal to 0 the answer is true.
bool paint_lists_equal(const std::vector<model::Paint>& a, const std::vector<model::Paint>& b,
                       std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// Compares a prefix only: {"x", "y"} and {"x", "z"} are equal for n = 1 and unequal for n = 2. As
// with the paint lists, n must fit within both vectors.
bool text_lists_equal(const std::vector<std::string>& a, const std::vector<std::string>& b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool stroke_props_equal(const model::StrokeProps& a, const model::StrokeProps& b) {
    return a == b;
}
bool brushes_equal(const model::Brush& a, const model::Brush& b) {
    return a == b;
}
bool auto_layouts_equal(const model::AutoLayout& a, const model::AutoLayout& b) {
    return a == b;
}
bool child_layouts_equal(const model::ChildLayout& a, const model::ChildLayout& b) {
    return a == b;
}
bool text_styles_equal_all(const model::TextStyle& a, const model::TextStyle& b) {
    return a == b;
}

// Works by value, not by identity: fields held behind a pointer-like member are dereferenced, so
// two nodes holding separate but equal contents do not differ. The cases that dereference without
// a presence test need that member to be set on both nodes.
bool node_prop_differs(NodeProp prop, const Node& a, const Node& b) {
    switch (prop) {
        // A node that moved to another parent or another place among its siblings still reports no
        // difference here; callers have to detect moves by other means.
        case NodeProp::parent:
        case NodeProp::position:
            return false;
        case NodeProp::name:
            return a.name != b.name;
        case NodeProp::kind:
            // Comparing the variant index first settles the case of two different kinds without
            // looking at their contents.
            return a.kind.index() != b.kind.index() || !(a.kind == b.kind);
        case NodeProp::visible:
            return a.visible != b.visible;
        case NodeProp::locked:
            return a.locked != b.locked;
        case NodeProp::opacity:
            // A NaN opacity differs even from itself, so a node holding one reports a difference
            // against its own copy. The same goes for a NaN width or height below.
            return !(a.opacity == b.opacity);
        case NodeProp::blend:
            return a.blend != b.blend;
        case NodeProp::transform:
            return !(a.transform == b.transform);
        case NodeProp::width:
            return !(a.width == b.width);
        case NodeProp::height:
            return !(a.height == b.height);
        case NodeProp::fills:
            // The length test has to come first because the count passed on is that of a. With
            // three fills in a and two in b, the loop would otherwise read b[2] past the end.
            return a.fills.size() != b.fills.size() || !paint_lists_equal(a.fills, b.fills, a.fills.size());
        case NodeProp::strokes:
            return a.strokes.size() != b.strokes.size() ||
                   !paint_lists_equal(a.strokes, b.strokes, a.strokes.size());
        case NodeProp::stroke:
            return !stroke_props_equal(*a.stroke, *b.stroke);
        case NodeProp::effects:
            return lists_differ(a.effects, b.effects);
        case NodeProp::corners:
            return !(a.corners == b.corners);
        case NodeProp::constraints:
            return !(a.constraints == b.constraints);
        case NodeProp::layout:
            // Once this line has passed, both layouts are present or both are absent, so testing
            // a.layout alone on the next line is enough before dereferencing the two. Two absent
            // layouts count as equal.
            if (static_cast<bool>(a.layout) != static_cast<bool>(b.layout)) return true;
            return a.layout && !auto_layouts_equal(*a.layout, *b.layout);
        case NodeProp::childLayout:
            return !child_layouts_equal(*a.child_layout, *b.child_layout);
        case NodeProp::clip:
            return a.clip != b.clip;
        case NodeProp::isMask:
            return a.is_mask != b.is_mask;
        case NodeProp::maskType:
            return a.mask_type != b.mask_type;
        case NodeProp::grids:
            // Lists such as grids, guides and exports are read through accessor methods here,
            // while the setter writes them through n.extras.
            return lists_differ(a.grids(), b.grids());
        case NodeProp::guides:
            return lists_differ(a.guides(), b.guides());
        case NodeProp::exports:
            return lists_differ(a.exports(), b.exports());
        case NodeProp::interactions:
            return lists_differ(a.interactions.items(), b.interactions.items());
        case NodeProp::overflow:
            return a.overflow != b.overflow;
        case NodeProp::scrollPosition:
            return a.scroll_position != b.scroll_position;
        case NodeProp::styles:
            return !(*a.styles == *b.styles);
        case NodeProp::bound:
            return *a.bound != *b.bound;
        case NodeProp::varModes:
            return *a.var_modes != *b.var_modes;
        case NodeProp::boolOp:
            return a.bool_op != b.bool_op;
        case NodeProp::constrainProportions:
            return a.constrain_proportions != b.constrain_proportions;
        case NodeProp::source:
            return a.source != b.source;
        case NodeProp::exposed:
            return a.exposed != b.exposed;
        case NodeProp::devStatus:
            return a.dev_status != b.dev_status;
        case NodeProp::devChanged:
            return a.dev_changed != b.dev_changed;
        case NodeProp::devNote:
            return a.dev_note() != b.dev_note();
        case NodeProp::overrides:
            // Both sides are ordered sets, so the order in which overrides were added has no
            // influence on the result.
            return *a.overrides != *b.overrides;
        case NodeProp::propRefs:
            return *a.prop_refs != *b.prop_refs;
        case NodeProp::pluginData:
            return *a.plugin_data != *b.plugin_data;
        case NodeProp::annotations:
            return lists_differ(a.annotations(), b.annotations());
        case NodeProp::codeLinks:
            return lists_differ(a.code_links(), b.code_links());
        case NodeProp::devResources:
            return lists_differ(a.dev_resources(), b.dev_resources());
    }
    // Reached by a value that matches no case, such as one cast from a raw number. A property
    // added to the enum without a case above would end up here too, and its changes would go
    // unnoticed.
    return false;
}

// Gives the JSON form that set_node_prop_from_value takes for the same property. Null is a regular
// result for an absent layout, boolOp or source and for a non-finite number, so failures travel in
// the CollabResult and not as null.
CollabResult<Json> node_prop_value(NodeProp prop, const Node& n) {
    switch (prop) {
        case NodeProp::parent:
        case NodeProp::position:
            // This text uses the member name from node_prop_member, whereas a failed read in
            // read_into is labelled with node_prop_field.
            return collab_fail(fmt::format("{} is not a field", node_prop_member(prop)));
        case NodeProp::name:
            return Json(n.name);
        case NodeProp::kind:
            return mj::node_kind_to_value(n.kind);
        case NodeProp::visible:
            return Json(n.visible);
        case NodeProp::locked:
            return Json(n.locked);
        case NodeProp::opacity:
            // Opacity has its own finite test because number_or_null takes a double: a float of
            // 0.1 would arrive there widened to about 0.10000000149.
            return std::isfinite(n.opacity) ? json::json_f32(n.opacity) : Json();
        case NodeProp::blend:
            return Json(std::string(base::name_of(n.blend)));
        case NodeProp::transform: {
            const auto& t = n.transform;
            // The array has six slots in the fixed order a to f. A non-finite entry becomes null
            // in its own slot, so if c is infinite the third element is null and the others keep
            // their positions.
            return Json::array({number_or_null(t.a), number_or_null(t.b), number_or_null(t.c),
                                number_or_null(t.d), number_or_null(t.e), number_or_null(t.f)});
        }
        case NodeProp::width:
            return number_or_null(n.width);
        case NodeProp::height:
            return number_or_null(n.height);
        case NodeProp::fills:
            return list_value(n.fills, mj::paint_to_value);
        case NodeProp::strokes:
            return list_value(n.strokes, mj::paint_to_value);
        case NodeProp::stroke:
            return mj::stroke_props_to_value(*n.stroke);
        case NodeProp::effects:
            return list_value(n.effects, mj::effect_to_value);
        case NodeProp::corners:
            return mj::corners_to_value(n.corners);
        case NodeProp::constraints:
            return mj::constraints_to_value(n.constraints);
        case NodeProp::layout:
            // The presence test guards the dereference, and absence is written as null. The setter
            // reads this property through OptCodec.
            return n.layout ? mj::auto_layout_to_value(*n.layout) : Json();
        case NodeProp::childLayout:
            return mj::child_layout_to_value(*n.child_layout);
        case NodeProp::clip:
            return Json(n.clip);
        case NodeProp::isMask:
            return Json(n.is_mask);
        case NodeProp::maskType:
            return mj::mask_type_to_value(n.mask_type);
        case NodeProp::grids:
            return list_value(n.grids(), mj::layout_grid_to_value);
        case NodeProp::guides:
            return list_value(n.guides(), mj::guide_to_value);
        case NodeProp::exports:
            return list_value(n.exports(), mj::export_setting_to_value);
        case NodeProp::interactions:
            return mj::interaction_list_to_value(n.interactions);
        case NodeProp::overflow:
            return mj::overflow_to_value(n.overflow);
        case NodeProp::scrollPosition:
            return mj::scroll_position_to_value(n.scroll_position);
        case NodeProp::styles:
            return mj::style_refs_to_value(*n.styles);
        case NodeProp::bound:
            return text_map_value(*n.bound);
        case NodeProp::varModes:
            return text_map_value(*n.var_modes);
        case NodeProp::boolOp:
            // Written as the enumerator's name and not its number, in line with the name table the
            // setter uses. The presence test must come before the dereference.
            return n.bool_op ? Json(std::string(base::name_of(*n.bool_op))) : Json();
        case NodeProp::constrainProportions:
            return Json(n.constrain_proportions);
        case NodeProp::source:
            // This tests whether a source is present, not whether it is nonzero: a source of 0 is
            // still written as a number, and only a missing one becomes null.
            return n.source ? json::json_uint(*n.source) : Json();
        case NodeProp::exposed:
            return Json(n.exposed);
        case NodeProp::devStatus:
            return mj::dev_status_to_value(n.dev_status);
        case NodeProp::devChanged:
            return Json(n.dev_changed);
        case NodeProp::devNote:
            return Json(n.dev_note());
        case NodeProp::overrides: {
            // Declared as an array from the start so that a node without overrides yields an empty
            // array and not null.
            Json out = Json::array();
            for (const auto& s : *n.overrides)  // a std::set: ascending already
                out.push_back(s);
            return out;
        }
        case NodeProp::propRefs:
            return text_map_value(*n.prop_refs);
        case NodeProp::pluginData:
            return text_map_value(*n.plugin_data);
        case NodeProp::annotations:
            return list_value(n.annotations(), mj::annotation_to_value);
        case NodeProp::codeLinks:
            return list_value(n.code_links(), mj::code_link_to_value);
        case NodeProp::devResources:
            return list_value(n.dev_resources(), mj::dev_resource_to_value);
    }
    // An unknown code is an error and not null, since the caller could not tell null from an
    // absent optional property.
    return collab_fail(fmt::format("unknown node property {}", static_cast<unsigned>(prop)));
}

// Each case pairs a field with the codec for its JSON form, and read_into assigns only after a
// successful parse. On an error the node therefore keeps its old value and the caller can report
// the text as it is.
tl::expected<void, std::string> set_node_prop_from_value(Node& n, NodeProp prop, const Json& v) {
    using namespace mj;
    switch (prop) {
        case NodeProp::parent:
        case NodeProp::position:
            return tl::unexpected(fmt::format("{} is not a field", node_prop_member(prop)));
        case NodeProp::name:
            return read_into<TextCodec>(n.name, v, prop);
        case NodeProp::kind:
            return read_into<NodeKindCodec>(n.kind, v, prop);
        case NodeProp::visible:
            return read_into<BoolCodec>(n.visible, v, prop);
        case NodeProp::locked:
            return read_into<BoolCodec>(n.locked, v, prop);
        case NodeProp::opacity:
            return read_into<F32Codec>(n.opacity, v, prop);
        case NodeProp::blend:
            // The table passed to the codec supplies the names accepted for the enum;
            // node_prop_value writes the name of the value through base::name_of.
            return read_into<UnitEnumCodec<model::BlendMode, kBlendModeTable>>(n.blend, v, prop);
        case NodeProp::transform:
            return read_into<AffineCodec>(n.transform, v, prop);
        case NodeProp::width:
            return read_into<F64Codec>(n.width, v, prop);
        case NodeProp::height:
            return read_into<F64Codec>(n.height, v, prop);
        case NodeProp::fills:
            // The list is replaced as a whole or not at all. An error anywhere in the value leaves
            // the old fills in place, and a shorter list drops the extra ones.
            return read_into<ListCodec<PaintCodec>>(n.fills, v, prop);
        case NodeProp::strokes:
            return read_into<ListCodec<PaintCodec>>(n.strokes, v, prop);
        case NodeProp::stroke:
            return read_into<StrokePropsCodec>(n.stroke, v, prop);
        case NodeProp::effects:
            return read_into<ListCodec<EffectCodec>>(n.effects, v, prop);
        case NodeProp::corners:
            return read_into<CornersCodec>(n.corners, v, prop);
        case NodeProp::constraints:
            return read_into<ConstraintsCodec>(n.constraints, v, prop);
        case NodeProp::layout: {
            // The value is read into a local optional first, so a failure returns before n.layout
            // changes. Assigning the optional as a whole carries absence across as well as a
            // value.
            std::optional<model::AutoLayout> layout;
            if (auto r = read_into<OptCodec<AutoLayoutCodec>>(layout, v, prop); !r) return r;
            n.layout = layout;
            return {};
        }
        case NodeProp::childLayout:
            return read_into<ChildLayoutCodec>(n.child_layout, v, prop);
        case NodeProp::clip:
            return read_into<BoolCodec>(n.clip, v, prop);
        case NodeProp::isMask:
            return read_into<BoolCodec>(n.is_mask, v, prop);
        case NodeProp::maskType:
            return read_into<MaskTypeCodec>(n.mask_type, v, prop);
        case NodeProp::grids:
            // Writes directly to the member in n.extras that the grids() accessor reads for the
            // other two switches. Guides, exports, devNote, annotations, codeLinks and
            // devResources follow the same pattern.
            return read_into<ListCodec<LayoutGridCodec>>(n.extras->grids, v, prop);
        case NodeProp::guides:
            return read_into<ListCodec<GuideCodec>>(n.extras->guides, v, prop);
        case NodeProp::exports:
            return read_into<ListCodec<ExportSettingCodec>>(n.extras->exports, v, prop);
        case NodeProp::interactions:
            return read_into<InteractionListCodec>(n.interactions, v, prop);
        case NodeProp::overflow:
            return read_into<OverflowCodec>(n.overflow, v, prop);
        case NodeProp::scrollPosition:
            return read_into<ScrollPositionCodec>(n.scroll_position, v, prop);
        case NodeProp::styles:
            return read_into<StyleRefsCodec>(n.styles, v, prop);
        case NodeProp::bound:
            // Assignment replaces the whole map, so keys missing from the value disappear. Setting
            // {"x": "1"} over {"x": "0", "y": "2"} leaves x alone. To change one entry, a caller
            // has to send the others along.
            return read_into<TextToTextCodec>(n.bound, v, prop);
        case NodeProp::varModes:
            return read_into<TextToTextCodec>(n.var_modes, v, prop);
        case NodeProp::boolOp:
            return read_into<OptCodec<UnitEnumCodec<model::BoolOp, kBoolOpTable>>>(n.bool_op, v, prop);
        case NodeProp::constrainProportions:
            return read_into<BoolCodec>(n.constrain_proportions, v, prop);
        case NodeProp::source:
            return read_into<OptCodec<U64Codec>>(n.source, v, prop);
        case NodeProp::exposed:
            return read_into<BoolCodec>(n.exposed, v, prop);
        case NodeProp::devStatus:
            return read_into<DevStatusCodec>(n.dev_status, v, prop);
        case NodeProp::devChanged:
            return read_into<BoolCodec>(n.dev_changed, v, prop);
        case NodeProp::devNote:
            return read_into<TextCodec>(n.extras->dev_note, v, prop);
        case NodeProp::overrides:
            // The target is a std::set, so the order of the incoming array is not kept;
            // node_prop_value later writes the entries in ascending order.
            return read_into<TextSetCodecOf<std::set<std::string>>>(n.overrides, v, prop);
        case NodeProp::propRefs:
            return read_into<TextToTextCodec>(n.prop_refs, v, prop);
        case NodeProp::pluginData:
            return read_into<TextToTextCodec>(n.plugin_data, v, prop);
        case NodeProp::annotations:
            return read_into<ListCodec<AnnotationCodec>>(n.extras->annotations, v, prop);
        case NodeProp::codeLinks:
            return read_into<ListCodec<CodeLinkCodec>>(n.extras->code_links, v, prop);
        case NodeProp::devResources:
            return read_into<ListCodec<DevResourceCodec>>(n.extras->dev_resources, v, prop);
    }
    // Nothing in the node has been changed at this point, so an unknown code is reported without
    // side effects.
    return tl::unexpected(fmt::format("unknown node property {}", static_cast<unsigned>(prop)));
}

}  // namespace brendosta::collab
