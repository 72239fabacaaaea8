#include "engine/reports/layer_report.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/enum_names.h"
#include "engine/dev/dev_resources.h"
#include "engine/instance_rules.h"
#include "engine/reports/report_json.h"
#include "geom/affine.h"
#include "layout/grid_layout.h"
#include "model/json/dev_records_codec.h"
#include "model/json/effect_codec.h"
#include "model/json/export_codec.h"
#include "model/json/flow_codec.h"
#include "model/json/interaction_codec.h"
#include "model/json/layout_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/prop_def_codec.h"
#include "model/json/stroke_codec.h"
#include "model/json/text_codec.h"
#include "model/node_geometry.h"
#include "model/style_runs.h"
#include "model/styles.h"
#include "model/text_format.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

namespace mj = model::json;
using json::Json;

constexpr std::size_t kMaxCamelDepth = 64;
constexpr int kMaxSlotFrames = 16;

// A member with a literal key; its first eight bytes, big-endian, order most keys without a compare of
// the whole text.
struct Member {
    Member() = default;
    Member(std::string_view k, Json v) : prefix(prefix_of(k)), key(k), value(std::move(v)) {}
    static std::uint64_t prefix_of(std::string_view k) {
        std::uint64_t p = 0;
        for (std::size_t i = 0; i < 8; ++i)
            p = p << 8 | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0u);
        return p;
    }
    bool operator<(const Member& o) const { return prefix != o.prefix ? prefix < o.prefix : key < o.key; }
    std::uint64_t prefix = 0;
    std::string_view key;
    Json value;
};

// An object made from members with literal keys in one allocation (with room for `extra` more): sorted
// by key, a later member replacing an earlier one of the same key, as assignment through [] would.
Json object_of(std::span<Member> members, std::size_t extra = 0) {
    // Few members: an insertion sort, stable and without a buffer.
    for (std::size_t i = 1; i < members.size(); ++i) {
        for (std::size_t j = i; j > 0 && members[j] < members[j - 1]; --j)
            std::swap(members[j], members[j - 1]);
    }
    Json out(json::Json::value_t::object);
    out.get_ref<Json::object_t&>().assign_sorted_unique_from(members.size() + extra, [&](auto&& put) {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
            put(std::string(members[i].key), std::move(members[i].value));
        }
    });
    return out;
}

template <std::size_t N>
Json object_of(Member (&&members)[N]) {
    return object_of(std::span<Member>(members, N));
}

// The members of one description as they are found, put in their object at the end.
class Members {
  public:
    void add(std::string_view key, Json value) { items_.emplace_back(key, std::move(value)); }
    // Room is kept for the children's member, added later.
    Json take(std::size_t extra) {
        Json out = object_of(items_, extra);
        items_.clear();
        return out;
    }

  private:
    std::vector<Member> items_;
};

Json rounded(double v) {
    const double r = std::round(v * 100) / 100;
    if (!std::isfinite(r)) return nullptr;
    return json::json_f64(r == 0 ? 0.0 : r);
}

// Object keys at every depth lose their underscores, the next character raised (size_jitter: sizeJitter).
Json camel_keys(const Json& v, std::size_t depth = 0) {
    if (depth > kMaxCamelDepth) return v;
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& e : v)
            out.push_back(camel_keys(e, depth + 1));
        return out;
    }
    if (!v.is_object()) return v;
    Json out = Json::object();
    for (const auto& [key, value] : v.items()) {
        std::string name;
        bool raise = false;
        for (char c : key) {
            if (c == '_') {
                raise = true;
                continue;
            }
            name.push_back(raise && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
            raise = false;
        }
        out[name] = camel_keys(value, depth + 1);
    }
    return out;
}

template <class T, class F>
Json array_of(const std::vector<T>& items, F&& to_value) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(items.size());
    for (const T& item : items)
        out.push_back(to_value(item));
    return out;
}

bool frame_like(const model::NodeKind& kind) {
    return model::is_kind<model::Frame>(kind) || model::is_kind<model::Component>(kind) ||
           model::is_kind<model::ComponentSet>(kind) || model::is_kind<model::Instance>(kind);
}

std::string_view kind_text(const model::NodeKind& kind) {
    static constexpr std::array<std::string_view, 16> kTexts = {
        "PAGE", "FRAME",  "GROUP", "SECTION",           "RECTANGLE", "ELLIPSE",       "POLYGON",  "STAR",
        "LINE", "VECTOR", "TEXT",  "BOOLEAN_OPERATION", "COMPONENT", "COMPONENT_SET", "INSTANCE", "SLICE"};
    return kTexts[kind.index()];
}

double rotation_degrees(const geom::Affine& t) {
    double r = -std::atan2(t.b, t.a) * 57.29577951308232;
    if (std::abs(r) < 1e-9) r = 0;
    if (r <= -180) r += 360;
    return r;
}

Json width_profile_report(const model::WidthProfile& profile) {
    Json points = Json::array();
    points.get_ref<Json::array_t&>().reserve(profile.points.size());
    for (const model::WidthPoint& p : profile.points) {
        if (p.bias == 0) {
            points.push_back(Json::array({json::json_f64(p.t), json::json_f64(p.scale)}));
        } else {
            points.push_back(Json::array({json::json_f64(p.t), json::json_f64((1 - p.bias) * p.scale),
                                          json::json_f64((1 + p.bias) * p.scale)}));
        }
    }
    Json preset = nullptr;
    if (auto number = model::width_profile_preset_of(profile))
        preset = std::string(model::kWidthPresetIds[*number]);
    return object_of({{"points", std::move(points)}, {"preset", std::move(preset)}});
}

Json name_value(std::string_view name) {
    return Json(std::string(name));
}

void stroke_keys(Members& out, const model::Node& node) {
    if (node.strokes.empty()) return;
    const model::StrokeProps& s = *node.stroke;
    out.add("strokes", array_of(node.strokes, paint_report));
    out.add("strokeWeight", json::json_f64(s.weight));
    out.add("strokeAlign", name_value(base::name_of(s.align)));
    if (s.sides) {
        out.add("strokeSides", Json::array({json::json_f64((*s.sides)[0]), json::json_f64((*s.sides)[1]),
                                            json::json_f64((*s.sides)[2]), json::json_f64((*s.sides)[3])}));
    }
    if (!s.dashes.empty()) out.add("dashes", array_of(s.dashes, json::json_f64));
    if (s.join != model::StrokeJoin::miter) {
        out.add("strokeJoin", name_value(base::name_of(s.join)));
    } else if (s.miter_limit != 4) {
        const double limit = std::clamp(std::isnan(s.miter_limit) ? 1.0 : s.miter_limit, 1.0, 100.0);
        out.add("miterAngle", rounded(2 * std::asin(1 / limit) * 180 / 3.14159265358979323846));
    }
    if (s.width_profile && !s.width_profile->points.empty())
        out.add("widthProfile", width_profile_report(*s.width_profile));
    if (s.brush) out.add("brush", camel_keys(mj::brush_to_value(*s.brush)));
}

void corner_keys(Members& out, const model::Node& node) {
    const auto& r = node.corners.radii;
    if (!std::any_of(r.begin(), r.end(), [](double v) { return v > 0; })) return;
    if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) {
        out.add("cornerRadius", json::json_f64(r[0]));
    } else {
        out.add("cornerRadius", array_of(std::vector<double>(r.begin(), r.end()), json::json_f64));
    }
    if (node.corners.smoothing > 0) out.add("cornerSmoothing", json::json_f64(node.corners.smoothing));
}

// Where a layer stands: its parent and the layers above that, nearest last, as the description's walk
// met them. Only when every one of them names the next as its parent (a sound tree) do the chain's
// layers stand for the look-ups of an upward walk; otherwise the walks look the layers up.
struct Place {
    const model::Node* parent = nullptr;
    std::span<const model::Node* const> above;  // ends with the parent
    bool chained = false;
};

// The cells a grid frame gives its children, kept for the frame's next child.
struct GridCache {
    model::NodeId frame = 0;
    std::optional<layout::GridLayout> grid;
    bool held = false;
    const std::optional<layout::GridLayout>& of(const model::Document& doc, model::NodeId id) {
        if (!held || frame != id) {
            grid = layout::compute_grid_layout(doc, id);
            frame = id;
            held = true;
        }
        return grid;
    }
};

void layout_keys(Members& out, const model::Document& doc, const model::Node& node, const model::Node* parent,
                 GridCache& grids) {
    const model::ChildLayout& child = *node.child_layout;
    const bool parent_layout = parent != nullptr && parent->layout.has_value();
    if (node.layout) out.add("layout", camel_keys(mj::auto_layout_to_value(*node.layout)));
    if (node.layout || parent_layout || model::is_kind<model::Text>(node.kind)) {
        out.add("sizing", object_of({{"horizontal", mj::sizing_to_value(child.sizing_h)},
                                     {"vertical", mj::sizing_to_value(child.sizing_v)}}));
    }
    if (child.absolute) out.add("absolute", true);
    if (child.min_w) out.add("minWidth", json::json_f64(*child.min_w));
    if (child.max_w) out.add("maxWidth", json::json_f64(*child.max_w));
    if (child.min_h) out.add("minHeight", json::json_f64(*child.min_h));
    if (child.max_h) out.add("maxHeight", json::json_f64(*child.max_h));
    if (parent_layout && parent->layout->mode == model::LayoutMode::grid) {
        if (const auto& grid = grids.of(doc, parent->id)) {
            for (const layout::GridPlacement& p : grid->placements) {
                if (p.node != node.id) continue;
                auto align = [](const std::optional<model::CellAlign>& a) -> Json {
                    return a ? mj::cell_align_to_value(*a) : Json(nullptr);
                };
                out.add("gridCell",
                        object_of({{"column", json::json_uint(p.column)},
                                   {"row", json::json_uint(p.row)},
                                   {"columnSpan", json::json_uint(std::max<std::size_t>(p.column_span, 1))},
                                   {"rowSpan", json::json_uint(std::max<std::size_t>(p.row_span, 1))},
                                   {"anchored", child.grid_column.has_value() || child.grid_row.has_value()},
                                   {"alignH", align(child.grid_align_h)},
                                   {"alignV", align(child.grid_align_v)}}));
                break;
            }
        }
    }
    if (parent != nullptr && frame_like(parent->kind) && (!parent_layout || child.absolute))
        out.add("constraints", mj::constraints_to_value(node.constraints));
}

std::optional<std::string> slot_name(const model::Document& doc, const model::Node& node,
                                     const Place& place) {
    if (!model::is_kind<model::Frame>(node.kind)) return std::nullopt;
    const model::Node* at = &node;
    std::size_t up = place.above.size();
    for (int level = 0; at != nullptr && level <= kMaxSlotFrames; ++level) {
        if (auto slot = slot_property_of(doc, at->id)) return slot->first;
        if (!at->parent) break;
        at = place.chained && up > 0 ? place.above[--up] : doc.nodes.find(*at->parent);
        if (at == nullptr || !model::is_kind<model::Frame>(at->kind)) break;
    }
    return std::nullopt;
}

void dev_and_wiring_keys(Members& out, const model::Document& doc, const model::Node& node,
                         const Place& place) {
    if (frame_like(node.kind)) out.add("clip", node.clip);
    if (node.dev_status != model::DevStatus::none)
        out.add("devStatus", name_value(base::name_of(node.dev_status)));
    if (node.dev_changed) out.add("devChanged", true);
    if (!node.dev_note.empty()) out.add("devNote", node.dev_note);
    if (const auto* section = std::get_if<model::Section>(&node.kind))
        out.add("sectionContentsHidden", section->contents_hidden);
    if (node.is_mask) {
        out.add("isMask", true);
        out.add("maskType", name_value(base::name_of(node.mask_type)));
    }
    if (!node.grids.empty()) out.add("grids", camel_keys(array_of(node.grids, mj::layout_grid_to_value)));
    if (!node.exports.empty()) out.add("exports", array_of(node.exports, mj::export_setting_to_value));
    if (!node.annotations.empty())
        out.add("annotations", array_of(node.annotations, mj::annotation_to_value));
    if (!node.code_links.empty())
        out.add("codeLinks", camel_keys(array_of(node.code_links, mj::code_link_to_value)));
    // Only a layer's own links and an instance's main's can be listed.
    if (!node.dev_resources.empty() || model::is_kind<model::Instance>(node.kind)) {
        if (Json links = dev_resources_json(doc, node.id); !links.empty())
            out.add("devResources", std::move(links));
    }
    if (!node.interactions.empty()) out.add("interactions", mj::interaction_list_to_value(node.interactions));
    if (const model::StyleRefs& refs = *node.styles; !model::style_refs_is_empty(refs)) {
        auto ref = [](const std::optional<std::string>& id) { return id ? Json(*id) : Json(nullptr); };
        out.add("styles", object_of({{"fill", ref(refs.fill)},
                                     {"stroke", ref(refs.stroke)},
                                     {"effect", ref(refs.effect)},
                                     {"grid", ref(refs.grid)},
                                     {"text", ref(refs.text)}}));
    }
    if (!node.bound->empty()) {
        Json bound = Json::object();
        for (const auto& [key, variable] : *node.bound)
            bound[key] = variable;
        out.add("boundVariables", std::move(bound));
    }
    if (!node.overrides->empty()) {
        Json overrides = Json::array();
        for (const std::string& key : *node.overrides)
            overrides.push_back(key);
        out.add("overrides", std::move(overrides));
    }
    if (auto slot = slot_name(doc, node, place)) out.add("slot", std::move(*slot));
    if (node.bool_op && place.parent != nullptr && model::is_kind<model::BooleanOp>(place.parent->kind))
        out.add("operandOperation", name_value(base::name_of(*node.bool_op)));
}

void text_keys(Members& out, const model::TextData& text) {
    const model::TextStyle& style = text.style;
    out.add("characters", text.characters);
    out.add("fontFamily", style.font_family);
    out.add("fontStyle", style.font_style);
    out.add("fontSize", json::json_f64(style.font_size));
    if (!style.variations.empty()) {
        Json axes = Json::object();
        for (const auto& [tag, value] : style.variations)
            axes[tag] = json::json_f64(value);
        out.add("fontVariations", std::move(axes));
    }
    out.add("lineHeight", model::format_line_height(style.line_height));
    out.add("letterSpacing", model::format_letter_spacing(style.letter_spacing));
    out.add("textAlign", name_value(base::name_of(text.align_h)));
    out.add("textAutoResize", name_value(base::name_of(text.auto_resize)));
    if (text.path) out.add("textPath", mj::text_path_to_value(*text.path));
    if (style.decoration != model::TextDecoration::none)
        out.add("textDecoration", name_value(base::name_of(style.decoration)));
    if (style.decoration_look) {
        const model::DecorationLook& look = *style.decoration_look;
        out.add("textDecorationStyle", name_value(base::name_of(look.style)));
        out.add("textDecorationThickness", model::format_line_height(look.thickness));
        out.add("textDecorationOffset", model::format_line_height(look.offset));
        out.add("textDecorationSkipInk", look.skip_ink);
        std::string color = "auto";
        if (look.color) color = fmt::format("#{}", model::color_to_hex6(*look.color));
        out.add("textDecorationColor", std::move(color));
    }
    if (!text.paragraphs.empty()) {
        Json types = Json::array();
        Json indents = Json::array();
        Json offsets = Json::array();
        bool any_offset = false;
        for (const model::ParaList& p : text.paragraphs) {
            types.push_back(std::string(base::name_of(p.list)));
            indents.push_back(json::json_uint(p.indent));
            offsets.push_back(json::json_uint(p.start_offset));
            any_offset = any_offset || p.start_offset != 0;
        }
        out.add("lineTypes", std::move(types));
        out.add("lineIndentations", std::move(indents));
        if (any_offset) out.add("listStartOffsets", std::move(offsets));
    } else if (text.list != model::ListStyle::none) {
        out.add("listStyle", name_value(base::name_of(text.list)));
    }
    if (text.list_spacing != 0) out.add("listSpacing", json::json_f64(text.list_spacing));
    if (text.hanging_punctuation) out.add("hangingPunctuation", true);
    if (text.hanging_list) out.add("hangingList", true);
    if (text.leading_trim != model::LeadingTrim::none)
        out.add("leadingTrim", name_value(base::name_of(text.leading_trim)));
    if (!text.runs.empty()) out.add("styledRuns", array_of(text.runs, mj::style_run_to_value));
    Json ranges = Json::array();
    for (const model::TextSpan& span : model::text_style_spans(text)) {
        if (span.style != nullptr && span.style->style_id && span.end > span.start)
            ranges.push_back(
                Json::array({json::json_uint(span.start), json::json_uint(span.end), *span.style->style_id}));
    }
    if (!ranges.empty()) out.add("textStyleRanges", std::move(ranges));
}

void kind_keys(Members& out, const model::Document& doc, const model::Node& node) {
    if (const auto* page = std::get_if<model::Page>(&node.kind)) {
        out.add("background", model::color_to_hex(page->background));
        if (!page->flows.empty()) out.add("flows", mj::flow_list_to_value(page->flows));
    } else if (const auto* e = std::get_if<model::Ellipse>(&node.kind)) {
        if (std::abs(e->sweep) < 6.283185306179586 || e->inner > 0) {
            out.add("arc", object_of({{"start", json::json_f64(e->start * 180 / 3.14159265358979323846)},
                                      {"sweep", json::json_f64(e->sweep * 180 / 3.14159265358979323846)},
                                      {"inner", json::json_f64(e->inner)}}));
        }
    } else if (const auto* polygon = std::get_if<model::Polygon>(&node.kind)) {
        out.add("pointCount", json::json_uint(polygon->count));
    } else if (const auto* star = std::get_if<model::Star>(&node.kind)) {
        out.add("pointCount", json::json_uint(star->count));
        out.add("innerRadius", json::json_f64(star->inner_ratio));
    } else if (const auto* vector = std::get_if<model::Vector>(&node.kind)) {
        out.add("vertices", json::json_uint(vector->network.vertices.size()));
        out.add("segments", json::json_uint(vector->network.segments.size()));
    } else if (const auto* text = std::get_if<model::Text>(&node.kind)) {
        text_keys(out, **text);
    } else if (const auto* boolean = std::get_if<model::BooleanOp>(&node.kind)) {
        out.add("booleanOperation", name_value(base::name_of(boolean->op)));
    } else if (const auto* component = std::get_if<model::Component>(&node.kind)) {
        if (!component->description.empty()) out.add("description", component->description);
        if (!component->props.empty())
            out.add("componentPropertyDefinitions", mj::prop_defs_to_value(component->props));
    } else if (const auto* instance = std::get_if<model::Instance>(&node.kind)) {
        out.add("mainComponent", json::json_uint(instance->component));
        const model::Node* main = doc.nodes.find(instance->component);
        out.add("mainComponentName", main != nullptr ? Json(main->name) : Json(nullptr));
        if (!instance->props.empty()) {
            Json values = Json::object();
            for (const auto& [name, value] : instance->props)
                values[name] = value.get();
            out.add("componentProperties", std::move(values));
        }
    }
}

// The upward walks of the model's geometry, over the chain where it holds.
geom::Affine in_container(const model::Document& doc, const model::Node& node, const Place& place) {
    if (!place.chained) return model::transform_in_container(doc, node.id);
    geom::Affine result = node.transform;
    const model::Node* n = &node;
    std::size_t up = place.above.size();
    for (std::size_t steps = 0; steps < model::kMaxUpSteps && n->parent && up > 0; ++steps) {
        const model::Node* p = place.above[--up];
        if (!model::is_group_like(p->kind)) break;
        result = p->transform * result;
        n = p;
    }
    return result;
}

geom::Affine to_page(const model::Document& doc, const model::Node& node, const Place& place) {
    if (!place.chained) return model::node_transform_to_page(doc, node.id);
    geom::Affine result;
    std::size_t budget = model::kMaxAncestors;
    const model::Node* n = &node;
    std::size_t up = place.above.size();
    while (n != nullptr) {
        if (model::is_kind<model::Page>(n->kind)) break;
        result = n->transform * result;
        if (--budget == 0) break;
        n = n->parent && up > 0 ? place.above[--up] : nullptr;
    }
    return result;
}

void layer_keys(Members& out, const model::Document& doc, const model::Node& node, const Place& place,
                GridCache& grids) {
    const geom::Affine local = in_container(doc, node, place);
    out.add("x", rounded(local.e));
    out.add("y", rounded(local.f));
    out.add("width", rounded(node.width));
    out.add("height", rounded(node.height));
    if (const double r = rotation_degrees(node.transform); std::abs(r) > 1e-6)
        out.add("rotation", rounded(r));
    const geom::Rect box =
        geom::transform_rect_bounds(geom::Rect{0, 0, node.width, node.height}, to_page(doc, node, place));
    out.add("absoluteBounds", object_of({{"x", rounded(box.x0)},
                                         {"y", rounded(box.y0)},
                                         {"width", rounded(box.x1 - box.x0)},
                                         {"height", rounded(box.y1 - box.y0)}}));
    if (!node.visible) out.add("visible", false);
    if (node.locked) out.add("locked", true);
    if (node.opacity < 1) out.add("opacity", json::json_f32(node.opacity));
    if (node.blend != model::BlendMode::passThrough && node.blend != model::BlendMode::normal)
        out.add("blend", name_value(blend_mode_name(node.blend)));
    if (!node.fills.empty()) out.add("fills", array_of(node.fills, paint_report));
    stroke_keys(out, node);
    if (!node.effects.empty()) out.add("effects", camel_keys(array_of(node.effects, mj::effect_to_value)));
    corner_keys(out, node);
    layout_keys(out, doc, node, place.parent, grids);
    dev_and_wiring_keys(out, doc, node, place);
}

}  // namespace

json::Json paint_report(const model::Paint& paint) {
    const auto* solid = std::get_if<model::SolidPaint>(&paint.kind);
    if (solid == nullptr) return mj::paint_to_value(paint);
    Member members[5] = {{"color", model::color_to_hex(solid->color)}, {"type", "solid"}};
    std::size_t n = 2;
    if (paint.opacity < 1) members[n++] = {"opacity", json::json_f32(paint.opacity)};
    if (paint.blend != model::BlendMode::normal)
        members[n++] = {"blend", name_value(blend_mode_name(paint.blend))};
    if (!paint.visible) members[n++] = {"visible", false};
    return object_of(std::span<Member>(members, n));
}

namespace {

// Describes layers one after another, keeping what their walk has found out.
class Describer {
  public:
    explicit Describer(const model::Document& doc) : doc_(doc) {}

    // The layer's own keys, without its children; room is kept for them.
    Json own(const model::Node& node, const Place& place) {
        members_.add("id", json::json_uint(node.id));
        members_.add("name", node.name);
        members_.add("type", name_value(kind_text(node.kind)));
        if (!model::is_kind<model::Page>(node.kind)) layer_keys(members_, doc_, node, place, grids_);
        if (!node.plugin_data->empty()) {
            Json data = Json::object();
            for (const auto& [key, value] : *node.plugin_data)
                data[key] = value;
            members_.add("pluginData", std::move(data));
        }
        kind_keys(members_, doc_, node);
        return members_.take(node.children.empty() ? 0 : 1);
    }

  private:
    const model::Document& doc_;
    Members members_;
    GridCache grids_;
};

// A layer whose children are described in turn, and how far the description still goes.
struct PendingReport {
    Json out;
    const model::Node* node = nullptr;
    std::uint32_t depth = 0;
    std::size_t next = 0;
    bool chained = false;  // the chain above it, and it, name their parents in turn
    Json children;         // made once the layer's children are described
};

Json array_with_room(std::size_t n) {
    Json out(Json::value_t::array);
    out.get_ref<Json::array_t&>().reserve(n);
    return out;
}

}  // namespace

json::Json node_report(const model::Document& doc, model::NodeId id, std::uint32_t depth) {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return nullptr;
    // Trees run deeper than any client reads; the walk keeps its own stack, so no depth can exhaust ours.
    depth = std::min(depth, kMaxNodeReportDepth);
    // The layers above the root as its parent links give them, up to its page: the chain of every
    // layer below it goes on from there.
    std::vector<const model::Node*> above;
    for (const model::Node* at = node; at->parent && above.size() < model::kMaxAncestors;) {
        at = doc.nodes.find(*at->parent);
        if (at == nullptr) break;
        above.push_back(at);
        if (model::is_kind<model::Page>(at->kind)) break;
    }
    std::reverse(above.begin(), above.end());
    Describer describe(doc);
    // A layer whose children are only counted is finished at once.
    auto leaf = [](PendingReport& p) {
        if (p.node->children.empty()) return true;
        if (p.depth > 0) return false;
        p.out.get_ref<Json::object_t&>().try_emplace("childCount", json::json_uint(p.node->children.size()));
        return true;
    };
    std::vector<PendingReport> stack;
    const Place root_place{above.empty() ? nullptr : above.back(), above, true};
    stack.push_back({describe.own(*node, root_place), node, depth, 0, true});
    if (leaf(stack.back())) return std::move(stack.back().out);
    stack.back().children = array_with_room(node->children.size());
    above.push_back(node);
    while (true) {
        PendingReport& top = stack.back();
        if (top.next < top.node->children.size()) {
            const model::Node* child = doc.nodes.find(top.node->children[top.next++]);
            if (child == nullptr) {
                top.children.push_back(nullptr);
                continue;
            }
            const bool chained = top.chained && child->parent == top.node->id;
            const model::Node* parent =
                chained ? top.node : (child->parent ? doc.nodes.find(*child->parent) : nullptr);
            PendingReport next{describe.own(*child, {parent, above, chained}), child, top.depth - 1, 0,
                               chained};
            if (leaf(next)) {
                top.children.push_back(std::move(next.out));
                continue;
            }
            next.children = array_with_room(child->children.size());
            stack.push_back(std::move(next));
            above.push_back(child);
            continue;
        }
        PendingReport done = std::move(top);
        stack.pop_back();
        above.pop_back();
        done.out.get_ref<Json::object_t&>().try_emplace("children", std::move(done.children));
        if (stack.empty()) return std::move(done.out);
        stack.back().children.push_back(std::move(done.out));
    }
}

}  // namespace brendosta::engine
