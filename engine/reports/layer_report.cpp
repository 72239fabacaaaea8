#include "engine/reports/layer_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/enum_names.h"
#include "engine/dev/dev_resources.h"
#include "engine/instance_rules.h"
#include "engine/reports/report_json.h"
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
    return Json{{"points", std::move(points)}, {"preset", std::move(preset)}};
}

void stroke_keys(Json& out, const model::Node& node) {
    if (node.strokes.empty()) return;
    const model::StrokeProps& s = *node.stroke;
    out["strokes"] = array_of(node.strokes, paint_report);
    out["strokeWeight"] = json::json_f64(s.weight);
    out["strokeAlign"] = std::string(base::name_of(s.align));
    if (s.sides) {
        out["strokeSides"] = Json::array({json::json_f64((*s.sides)[0]), json::json_f64((*s.sides)[1]),
                                          json::json_f64((*s.sides)[2]), json::json_f64((*s.sides)[3])});
    }
    if (!s.dashes.empty()) out["dashes"] = array_of(s.dashes, json::json_f64);
    if (s.join != model::StrokeJoin::miter) {
        out["strokeJoin"] = std::string(base::name_of(s.join));
    } else if (s.miter_limit != 4) {
        const double limit = std::clamp(std::isnan(s.miter_limit) ? 1.0 : s.miter_limit, 1.0, 100.0);
        out["miterAngle"] = rounded(2 * std::asin(1 / limit) * 180 / 3.14159265358979323846);
    }
    if (s.width_profile && !s.width_profile->points.empty())
        out["widthProfile"] = width_profile_report(*s.width_profile);
    if (s.brush) out["brush"] = camel_keys(mj::brush_to_value(*s.brush));
}

void corner_keys(Json& out, const model::Node& node) {
    const auto& r = node.corners.radii;
    if (!std::any_of(r.begin(), r.end(), [](double v) { return v > 0; })) return;
    if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) {
        out["cornerRadius"] = json::json_f64(r[0]);
    } else {
        out["cornerRadius"] = array_of(std::vector<double>(r.begin(), r.end()), json::json_f64);
    }
    if (node.corners.smoothing > 0) out["cornerSmoothing"] = json::json_f64(node.corners.smoothing);
}

void layout_keys(Json& out, const model::Document& doc, const model::Node& node, const model::Node* parent) {
    const model::ChildLayout& child = *node.child_layout;
    const bool parent_layout = parent != nullptr && parent->layout.has_value();
    if (node.layout) out["layout"] = camel_keys(mj::auto_layout_to_value(*node.layout));
    if (node.layout || parent_layout || model::is_kind<model::Text>(node.kind)) {
        out["sizing"] = Json{{"horizontal", mj::sizing_to_value(child.sizing_h)},
                             {"vertical", mj::sizing_to_value(child.sizing_v)}};
    }
    if (child.absolute) out["absolute"] = true;
    if (child.min_w) out["minWidth"] = json::json_f64(*child.min_w);
    if (child.max_w) out["maxWidth"] = json::json_f64(*child.max_w);
    if (child.min_h) out["minHeight"] = json::json_f64(*child.min_h);
    if (child.max_h) out["maxHeight"] = json::json_f64(*child.max_h);
    if (parent_layout && parent->layout->mode == model::LayoutMode::grid) {
        if (auto grid = layout::compute_grid_layout(doc, parent->id)) {
            for (const layout::GridPlacement& p : grid->placements) {
                if (p.node != node.id) continue;
                auto align = [](const std::optional<model::CellAlign>& a) -> Json {
                    return a ? mj::cell_align_to_value(*a) : Json(nullptr);
                };
                out["gridCell"] =
                    Json{{"column", json::json_uint(p.column)},
                         {"row", json::json_uint(p.row)},
                         {"columnSpan", json::json_uint(std::max<std::size_t>(p.column_span, 1))},
                         {"rowSpan", json::json_uint(std::max<std::size_t>(p.row_span, 1))},
                         {"anchored", child.grid_column.has_value() || child.grid_row.has_value()},
                         {"alignH", align(child.grid_align_h)},
                         {"alignV", align(child.grid_align_v)}};
                break;
            }
        }
    }
    if (parent != nullptr && frame_like(parent->kind) && (!parent_layout || child.absolute))
        out["constraints"] = mj::constraints_to_value(node.constraints);
}

std::optional<std::string> slot_name(const model::Document& doc, const model::Node& node) {
    if (!model::is_kind<model::Frame>(node.kind)) return std::nullopt;
    const model::Node* at = &node;
    for (int level = 0; at != nullptr && level <= kMaxSlotFrames; ++level) {
        if (auto slot = slot_property_of(doc, at->id)) return slot->first;
        if (!at->parent) break;
        at = doc.nodes.find(*at->parent);
        if (at == nullptr || !model::is_kind<model::Frame>(at->kind)) break;
    }
    return std::nullopt;
}

void dev_and_wiring_keys(Json& out, const model::Document& doc, const model::Node& node,
                         const model::Node* parent) {
    if (frame_like(node.kind)) out["clip"] = node.clip;
    if (node.dev_status != model::DevStatus::none)
        out["devStatus"] = std::string(base::name_of(node.dev_status));
    if (node.dev_changed) out["devChanged"] = true;
    if (!node.dev_note.empty()) out["devNote"] = node.dev_note;
    if (const auto* section = std::get_if<model::Section>(&node.kind))
        out["sectionContentsHidden"] = section->contents_hidden;
    if (node.is_mask) {
        out["isMask"] = true;
        out["maskType"] = std::string(base::name_of(node.mask_type));
    }
    if (!node.grids.empty()) out["grids"] = camel_keys(array_of(node.grids, mj::layout_grid_to_value));
    if (!node.exports.empty()) out["exports"] = array_of(node.exports, mj::export_setting_to_value);
    if (!node.annotations.empty()) out["annotations"] = array_of(node.annotations, mj::annotation_to_value);
    if (!node.code_links.empty())
        out["codeLinks"] = camel_keys(array_of(node.code_links, mj::code_link_to_value));
    if (Json links = dev_resources_json(doc, node.id); !links.empty()) out["devResources"] = std::move(links);
    if (!node.interactions.empty()) out["interactions"] = mj::interaction_list_to_value(node.interactions);
    if (const model::StyleRefs& refs = *node.styles; !model::style_refs_is_empty(refs)) {
        auto ref = [](const std::optional<std::string>& id) { return id ? Json(*id) : Json(nullptr); };
        out["styles"] = Json{{"fill", ref(refs.fill)},
                             {"stroke", ref(refs.stroke)},
                             {"effect", ref(refs.effect)},
                             {"grid", ref(refs.grid)},
                             {"text", ref(refs.text)}};
    }
    if (!node.bound->empty()) {
        Json bound = Json::object();
        for (const auto& [key, variable] : *node.bound)
            bound[key] = variable;
        out["boundVariables"] = std::move(bound);
    }
    if (!node.overrides->empty()) {
        Json overrides = Json::array();
        for (const std::string& key : *node.overrides)
            overrides.push_back(key);
        out["overrides"] = std::move(overrides);
    }
    if (auto slot = slot_name(doc, node)) out["slot"] = *slot;
    if (node.bool_op && parent != nullptr && model::is_kind<model::BooleanOp>(parent->kind))
        out["operandOperation"] = std::string(base::name_of(*node.bool_op));
}

void text_keys(Json& out, const model::TextData& text) {
    const model::TextStyle& style = text.style;
    out["characters"] = text.characters;
    out["fontFamily"] = style.font_family;
    out["fontStyle"] = style.font_style;
    out["fontSize"] = json::json_f64(style.font_size);
    if (!style.variations.empty()) {
        Json axes = Json::object();
        for (const auto& [tag, value] : style.variations)
            axes[tag] = json::json_f64(value);
        out["fontVariations"] = std::move(axes);
    }
    out["lineHeight"] = model::format_line_height(style.line_height);
    out["letterSpacing"] = model::format_letter_spacing(style.letter_spacing);
    out["textAlign"] = std::string(base::name_of(text.align_h));
    out["textAutoResize"] = std::string(base::name_of(text.auto_resize));
    if (text.path) out["textPath"] = mj::text_path_to_value(*text.path);
    if (style.decoration != model::TextDecoration::none)
        out["textDecoration"] = std::string(base::name_of(style.decoration));
    if (style.decoration_look) {
        const model::DecorationLook& look = *style.decoration_look;
        out["textDecorationStyle"] = std::string(base::name_of(look.style));
        out["textDecorationThickness"] = model::format_line_height(look.thickness);
        out["textDecorationOffset"] = model::format_line_height(look.offset);
        out["textDecorationSkipInk"] = look.skip_ink;
        std::string color = "auto";
        if (look.color) color = fmt::format("#{}", model::color_to_hex6(*look.color));
        out["textDecorationColor"] = std::move(color);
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
        out["lineTypes"] = std::move(types);
        out["lineIndentations"] = std::move(indents);
        if (any_offset) out["listStartOffsets"] = std::move(offsets);
    } else if (text.list != model::ListStyle::none) {
        out["listStyle"] = std::string(base::name_of(text.list));
    }
    if (text.list_spacing != 0) out["listSpacing"] = json::json_f64(text.list_spacing);
    if (text.hanging_punctuation) out["hangingPunctuation"] = true;
    if (text.hanging_list) out["hangingList"] = true;
    if (text.leading_trim != model::LeadingTrim::none)
        out["leadingTrim"] = std::string(base::name_of(text.leading_trim));
    if (!text.runs.empty()) out["styledRuns"] = array_of(text.runs, mj::style_run_to_value);
    Json ranges = Json::array();
    for (const model::TextSpan& span : model::text_style_spans(text)) {
        if (span.style != nullptr && span.style->style_id && span.end > span.start)
            ranges.push_back(
                Json::array({json::json_uint(span.start), json::json_uint(span.end), *span.style->style_id}));
    }
    if (!ranges.empty()) out["textStyleRanges"] = std::move(ranges);
}

void kind_keys(Json& out, const model::Document& doc, const model::Node& node) {
    if (const auto* page = std::get_if<model::Page>(&node.kind)) {
        out["background"] = model::color_to_hex(page->background);
        if (!page->flows.empty()) out["flows"] = mj::flow_list_to_value(page->flows);
    } else if (const auto* e = std::get_if<model::Ellipse>(&node.kind)) {
        if (std::abs(e->sweep) < 6.283185306179586 || e->inner > 0) {
            out["arc"] = Json{{"start", json::json_f64(e->start * 180 / 3.14159265358979323846)},
                              {"sweep", json::json_f64(e->sweep * 180 / 3.14159265358979323846)},
                              {"inner", json::json_f64(e->inner)}};
        }
    } else if (const auto* polygon = std::get_if<model::Polygon>(&node.kind)) {
        out["pointCount"] = json::json_uint(polygon->count);
    } else if (const auto* star = std::get_if<model::Star>(&node.kind)) {
        out["pointCount"] = json::json_uint(star->count);
        out["innerRadius"] = json::json_f64(star->inner_ratio);
    } else if (const auto* vector = std::get_if<model::Vector>(&node.kind)) {
        out["vertices"] = json::json_uint(vector->network.vertices.size());
        out["segments"] = json::json_uint(vector->network.segments.size());
    } else if (const auto* text = std::get_if<model::Text>(&node.kind)) {
        text_keys(out, **text);
    } else if (const auto* boolean = std::get_if<model::BooleanOp>(&node.kind)) {
        out["booleanOperation"] = std::string(base::name_of(boolean->op));
    } else if (const auto* component = std::get_if<model::Component>(&node.kind)) {
        if (!component->description.empty()) out["description"] = component->description;
        if (!component->props.empty())
            out["componentPropertyDefinitions"] = mj::prop_defs_to_value(component->props);
    } else if (const auto* instance = std::get_if<model::Instance>(&node.kind)) {
        out["mainComponent"] = json::json_uint(instance->component);
        const model::Node* main = doc.nodes.find(instance->component);
        out["mainComponentName"] = main != nullptr ? Json(main->name) : Json(nullptr);
        if (!instance->props.empty()) {
            Json values = Json::object();
            for (const auto& [name, value] : instance->props)
                values[name] = value.get();
            out["componentProperties"] = std::move(values);
        }
    }
}

void layer_keys(Json& out, const model::Document& doc, const model::Node& node) {
    const model::Node* parent = node.parent ? doc.nodes.find(*node.parent) : nullptr;
    const geom::Affine local = model::transform_in_container(doc, node.id);
    out["x"] = rounded(local.e);
    out["y"] = rounded(local.f);
    out["width"] = rounded(node.width);
    out["height"] = rounded(node.height);
    if (const double r = rotation_degrees(node.transform); std::abs(r) > 1e-6) out["rotation"] = rounded(r);
    if (auto box = model::node_page_bounds(doc, node.id)) {
        out["absoluteBounds"] = Json{{"x", rounded(box->x0)},
                                     {"y", rounded(box->y0)},
                                     {"width", rounded(box->x1 - box->x0)},
                                     {"height", rounded(box->y1 - box->y0)}};
    }
    if (!node.visible) out["visible"] = false;
    if (node.locked) out["locked"] = true;
    if (node.opacity < 1) out["opacity"] = json::json_f32(node.opacity);
    if (node.blend != model::BlendMode::passThrough && node.blend != model::BlendMode::normal)
        out["blend"] = std::string(blend_mode_name(node.blend));
    if (!node.fills.empty()) out["fills"] = array_of(node.fills, paint_report);
    stroke_keys(out, node);
    if (!node.effects.empty()) out["effects"] = camel_keys(array_of(node.effects, mj::effect_to_value));
    corner_keys(out, node);
    layout_keys(out, doc, node, parent);
    dev_and_wiring_keys(out, doc, node, parent);
}

}  // namespace

json::Json paint_report(const model::Paint& paint) {
    const auto* solid = std::get_if<model::SolidPaint>(&paint.kind);
    if (solid == nullptr) return mj::paint_to_value(paint);
    Json out{{"type", "solid"}, {"color", model::color_to_hex(solid->color)}};
    if (paint.opacity < 1) out["opacity"] = json::json_f32(paint.opacity);
    if (paint.blend != model::BlendMode::normal) out["blend"] = std::string(blend_mode_name(paint.blend));
    if (!paint.visible) out["visible"] = false;
    return out;
}

namespace {

// The layer's own keys, without its children.
Json own_report(const model::Document& doc, const model::Node& node) {
    Json out{
        {"id", json::json_uint(node.id)}, {"name", node.name}, {"type", std::string(kind_text(node.kind))}};
    if (!model::is_kind<model::Page>(node.kind)) layer_keys(out, doc, node);
    if (!node.plugin_data->empty()) {
        Json data = Json::object();
        for (const auto& [key, value] : *node.plugin_data)
            data[key] = value;
        out["pluginData"] = std::move(data);
    }
    kind_keys(out, doc, node);
    return out;
}

// A layer whose children are described in turn, and how far the description still goes.
struct PendingReport {
    Json out;
    const model::Node* node = nullptr;
    std::uint32_t depth = 0;
    std::size_t next = 0;
    Json children = Json::array();
};

}  // namespace

json::Json node_report(const model::Document& doc, model::NodeId id, std::uint32_t depth) {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return nullptr;
    // Trees run deeper than any client reads; the walk keeps its own stack, so no depth can exhaust ours.
    depth = std::min(depth, kMaxNodeReportDepth);
    // A layer whose children are only counted is finished at once.
    auto leaf = [](PendingReport& p) {
        if (p.node->children.empty()) return true;
        if (p.depth > 0) return false;
        p.out["childCount"] = json::json_uint(p.node->children.size());
        return true;
    };
    std::vector<PendingReport> stack;
    stack.push_back({own_report(doc, *node), node, depth});
    if (leaf(stack.back())) return std::move(stack.back().out);
    while (true) {
        PendingReport& top = stack.back();
        if (top.next < top.node->children.size()) {
            const model::Node* child = doc.nodes.find(top.node->children[top.next++]);
            if (child == nullptr) {
                top.children.push_back(nullptr);
                continue;
            }
            PendingReport next{own_report(doc, *child), child, top.depth - 1};
            if (leaf(next)) {
                top.children.push_back(std::move(next.out));
                continue;
            }
            stack.push_back(std::move(next));
            continue;
        }
        PendingReport done = std::move(top);
        stack.pop_back();
        done.out["children"] = std::move(done.children);
        if (stack.empty()) return std::move(done.out);
        stack.back().children.push_back(std::move(done.out));
    }
}

}  // namespace brendosta::engine
