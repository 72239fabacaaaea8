/*
 * Creates layers from JSON parameters and supplies the table of creation commands. node_create
 * does the work: it checks type and parent, settles size and kind, opens the document for writing,
 * builds the node, inserts it, applies `props` and sets the selection. The shape, text and vector
 * shorthands and frame_create only rewrite a copy of the parameters and pass it on, so a change to
 * node_create reaches all of them. Swapping orientation goes through the registered resize command
 * instead, and the image handler comes from image_place.
 */
#include "engine/cmd/create/node_create.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/cmd/create/image_place.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/layers/layer_defaults.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/reports/presets.h"
#include "engine/session.h"
#include "engine/values/text_cutting.h"
#include "geom/path_ops.h"
#include "geom/svg_path.h"
#include "model/colour.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "model/vector_network.h"
#include "text/layout_cache.h"

namespace brendosta::engine {
namespace {

// The shorthands end in node_create too, so its errors carry this name whichever command was
// called.
constexpr std::string_view kCommand = "node.create";
// Extents up to this count as none, which keeps rounding noise in a flat path from being used as a
// divisor.
constexpr double kNoExtent = 1e-9;

// The types a caller can ask for, which are finer than the model's kinds: a line and an arrow are
// both a model Line and differ in name and end cap.
enum class LayerType : std::uint8_t {
    rectangle,
    ellipse,
    polygon,
    star,
    line,
    arrow,
    vector,
    text,
    frame,
    group,
    section,
    component,
    slice
};

// Ignores ASCII case and accepts several names for one type, so `Circle` and `oval` both give an
// ellipse. An unknown name gives nothing, which node_create turns into an error.
std::optional<LayerType> layer_type(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::pair<std::string_view, LayerType> kNames[] = {
        {"rect", LayerType::rectangle},      {"rectangle", LayerType::rectangle},
        {"oval", LayerType::ellipse},        {"circle", LayerType::ellipse},
        {"ellipse", LayerType::ellipse},     {"polygon", LayerType::polygon},
        {"triangle", LayerType::polygon},    {"star", LayerType::star},
        {"line", LayerType::line},           {"arrow", LayerType::arrow},
        {"path", LayerType::vector},         {"vector", LayerType::vector},
        {"text", LayerType::text},           {"frame", LayerType::frame},
        {"group", LayerType::group},         {"section", LayerType::section},
        {"component", LayerType::component}, {"slice", LayerType::slice},
    };
    for (const auto& [text, type] : kNames)
        if (text == lower) return type;
    return std::nullopt;
}

// Gives the starting geometry of a type; `props` may change it once the layer is inserted. A
// polygon starts with 3 points, which is why `triangle` can be an alias for it.
model::NodeKind kind_of(LayerType type) {
    switch (type) {
        case LayerType::rectangle:
            return model::Rectangle{};
        case LayerType::ellipse:
            return model::Ellipse{0, 2 * std::numbers::pi, 0};
        case LayerType::polygon:
            return model::Polygon{3};
        case LayerType::star:
            return model::Star{5, 0.38};
        case LayerType::line:
        case LayerType::arrow:
            return model::Line{};
        case LayerType::vector:
            return model::Vector{};
        case LayerType::text:
            return model::Text(model::TextData{});
        case LayerType::frame:
            return model::Frame{};
        case LayerType::group:
            return model::Group{};
        // node_create builds sections with new_section_node, so there this value is not used for
        // the layer.
        case LayerType::section:
            return model::Section{};
        case LayerType::component:
            return model::Component{};
        case LayerType::slice:
            return model::Slice{};
    }
    return model::Rectangle{};
}

// The default layer name when the caller gives none. Types accepted by numbered() get a number
// added to it, and text layers are named after their characters instead.
std::string_view base_name(LayerType type) {
    switch (type) {
        case LayerType::rectangle:
            return "Rectangle";
        case LayerType::ellipse:
            return "Ellipse";
        case LayerType::polygon:
            return "Polygon";
        case LayerType::star:
            return "Star";
        case LayerType::line:
            return "Line";
        case LayerType::arrow:
            return "Arrow";
        case LayerType::vector:
            return "Vector";
        case LayerType::text:
            return "Text";
        case LayerType::frame:
            return "Frame";
        case LayerType::group:
            return "Group";
        case LayerType::section:
            return "Section";
        case LayerType::component:
            return "Component";
        case LayerType::slice:
            return "Slice";
    }
    return "Layer";
}

// Types whose default name is made by next_numbered_name; the others take the base name unchanged.
bool numbered(LayerType type) {
    return type == LayerType::frame || type == LayerType::group || type == LayerType::section ||
           type == LayerType::component;
}

// CR LF, then a lone CR, U+2028 and U+2029 become LF.
std::string normalize_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the LF of a CR LF pair, so that `a\r\nb` gives one break and not two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text.compare(i, 3, "\u2028") == 0 || text.compare(i, 3, "\u2029") == 0) {
            out += '\n';
            // Both separators take three bytes in UTF-8: two are skipped here and the loop's own
            // step skips the third.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Scale factors that give a source of extents w0 × h0 the asked `width` and `height`; one given keeps
// the proportion.
EngineResult<std::pair<double, double>> size_factors(const json::Json& params, double w0, double h0,
                                                     std::string_view source) {
    // Works out one axis. An empty result means that the size was not asked for, which must stay
    // distinct from a factor of 1 so that the other axis can fill it in below.
    auto factor = [&](std::string_view key, double extent,
                      std::string_view axis) -> EngineResult<std::optional<double>> {
        auto asked = number_param(params, key);
        if (!asked) return std::optional<double>();
        // A flat axis can't be scaled to a size. Asking for 0 agrees with what is there and gives
        // factor 1: a horizontal line accepts `height` 0 but refuses `height` 20.
        if (extent <= kNoExtent) {
            if (*asked != 0)
                return invalid_params(kCommand,
                                      fmt::format("`{}` can't size {} with no {} extent", key, source, axis));
            return std::optional<double>(1.0);
        }
        const double f = *asked / extent;
        // Written as a negated comparison so that NaN is refused as well. The finite check catches
        // a quotient that overflows.
        if (!(*asked > 0) || !std::isfinite(f))
            return invalid_params(
                kCommand,
                fmt::format("`{}` must be a positive, finite size: 0 or less would flatten {}", key, source));
        return std::optional<double>(f);
    };
    auto fx = factor("width", w0, "horizontal");
    if (!fx) return fail(fx.error());
    auto fy = factor("height", h0, "vertical");
    if (!fy) return fail(fy.error());
    // A single given size sets both factors: a 200 × 100 source with `width` 50 gets 0.25 on each
    // axis and ends as 50 × 25.
    if (*fx && !*fy) *fy = *fx;
    if (*fy && !*fx) *fx = *fy;
    return std::pair{fx->value_or(1.0), fy->value_or(1.0)};
}

// Vector geometry moved so that its box starts at the origin. `offset` keeps where the box's
// top-left was in the caller's coordinates, and node_create adds it to x and y so the drawing
// stays where its numbers put it.
struct VectorShape {
    model::VectorNetwork network;
    double width = 0;
    double height = 0;
    geom::Point offset;
};

// Both extents must be missing: a straight horizontal or vertical line has one and still counts as
// drawable.
bool draws_nothing(const geom::Rect& box) {
    return box.x1 - box.x0 <= kNoExtent && box.y1 - box.y0 <= kNoExtent;
}

// Builds the geometry from `path` or, without one, from `points`. With neither, the result is an
// empty optional and not an error, and node_create goes on with an empty vector of the asked size.
EngineResult<std::optional<VectorShape>> vector_shape(const json::Json& params) {
    if (auto data = text_param(params, "path")) {
        constexpr std::string_view nothing = "`path` draws nothing: a vector needs a visible line or area";
        auto path = geom::parse_svg_path(*data);
        if (!path) return invalid_params(kCommand, "`path` is not valid SVG path data");
        auto box = geom::bounding_box(*path);
        if (!box || draws_nothing(*box)) return invalid_params(kCommand, std::string(nothing));
        const double w0 = box->x1 - box->x0;
        const double h0 = box->y1 - box->y0;
        // Moves the box to the origin before any scaling, since scaling about the origin would
        // otherwise shift the top-left corner too.
        geom::apply_affine(*path, geom::Affine::translate(-box->x0, -box->y0));
        auto f = size_factors(params, w0, h0, "a path");
        if (!f) return fail(f.error());
        if (*f != std::pair{1.0, 1.0}) geom::apply_affine(*path, geom::Affine::scale(f->first, f->second));
        // The offset stays unscaled. A path spanning x from 10 to 60 with `width` 100 has extent
        // 50 and factor 2, so it ends 100 wide with its left edge still at 10.
        VectorShape shape{
            model::path_to_vector_network(*path), f->first * w0, f->second * h0, {box->x0, box->y0}};
        // A path can have a box and still yield no segments, so this is checked again after the
        // conversion.
        if (shape.network.segments.empty()) return invalid_params(kCommand, std::string(nothing));
        // Only an explicit false removes the filled areas; with the key absent they stay. The
        // segments are kept either way.
        if (bool_param(params, "closed") == false) shape.network.regions.clear();
        return std::optional<VectorShape>(std::move(shape));
    }
    const json::Json* points = param_value(params, "points");
    // A value that is not an array is treated like a missing one.
    if (!points || !points->is_array()) return std::optional<VectorShape>();
    std::vector<geom::Point> kept;
    // Entries that are not at least two numbers are skipped without an error, and numbers past the
    // second are ignored. The count is checked only on what remains.
    for (const json::Json& p : *points)
        if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
            kept.push_back({p[0].get<double>(), p[1].get<double>()});
    if (kept.size() < 2) return invalid_params(kCommand, "`points` needs at least two [x, y] pairs");
    // Starts from the first point, not from an empty box at the origin, which would pull (0, 0)
    // into the bounds.
    geom::Rect box{kept[0].x, kept[0].y, kept[0].x, kept[0].y};
    for (const geom::Point& p : kept)
        box = box.union_with(p);
    // Far-apart coordinates can overflow the difference to infinity, so the extents are tested and
    // not just the points.
    if (!std::isfinite(box.x1 - box.x0) || !std::isfinite(box.y1 - box.y0) || draws_nothing(box))
        return invalid_params(kCommand, "`points` draws nothing: a vector needs a visible line or area");
    const double w0 = box.x1 - box.x0;
    const double h0 = box.y1 - box.y0;
    auto f = size_factors(params, w0, h0, "a point set");
    if (!f) return fail(f.error());
    // Shifts to the origin first, then scales, matching the path branch.
    for (geom::Point& p : kept)
        p = {(p.x - box.x0) * f->first, (p.y - box.y0) * f->second};
    // Points stay open unless `closed` is true, whereas a path keeps the areas it has unless
    // `closed` is false.
    const bool closed = bool_param(params, "closed").value_or(false);
    return std::optional<VectorShape>(VectorShape{
        model::vector_network_from_points(kept, closed), f->first * w0, f->second * h0, {box.x0, box.y0}});
}

// Tests only whether a key is there, so even a null fill counts as the caller's choice and keeps
// the automatic text colour away.
bool names_a_fill(const json::Json* props) {
    if (!props || !props->is_object()) return false;
    return props->contains("fill") || props->contains("fills") || props->contains("fillStyle");
}

// The colour behind a new layer under `parent`: a page's background, else the first ancestor whose
// topmost visible fill is a solid colour that is at least half opaque.
std::optional<model::Color> backdrop_color(const model::Document& doc, NodeId parent) {
    // The parent itself comes first, as its own fill is the nearest thing behind the new layer.
    std::vector<NodeId> chain = {parent};
    for (NodeId a : model::ancestor_ids(doc, parent))
        chain.push_back(a);
    for (NodeId id : chain) {
        auto n = model::node_by_id(doc, id);
        if (!n) return std::nullopt;
        if (auto* page = std::get_if<model::Page>(&n->kind)) return page->background;
        // Fills are stored bottom to top, so the topmost visible one is found from the end.
        for (auto it = n->fills.rbegin(); it != n->fills.rend(); ++it) {
            if (!it->visible) continue;
            auto* solid = model::paint_if<model::SolidPaint>(&it->kind);
            // Paint opacity and colour alpha multiply: 0.8 × 0.6 = 0.48 falls short, and the
            // search goes on with the next ancestor.
            if (solid && std::clamp(it->opacity * solid->color.a, 0.0f, 1.0f) >= 0.5f) return solid->color;
            // Ends the search in this node after its topmost visible fill, even if that is a
            // gradient or too faint; fills beneath it are not considered.
            break;
        }
    }
    return std::nullopt;
}

bool can_hold_layers(const model::NodeKind& kind) {
    return model::is_container(kind);
}

// Type, parent, vector data and sizes are settled before the document is opened for writing, so
// those refusals leave it unchanged. The order after that matters too: a text layer is measured
// before it is inserted, and `props` need the layer to be in the document.
CommandResult node_create(Session& s, const json::Json& params) {
    auto type_text = text_param(params, "type");
    if (!type_text) return invalid_params(kCommand, "`type` is required");
    auto type = layer_type(*type_text);
    if (!type) return invalid_params(kCommand, fmt::format("unknown type `{}`", *type_text));
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;

    auto parent_param = optional_node_id_param(kCommand, params, "parent");
    if (!parent_param) return fail(parent_param.error());
    const NodeId parent = parent_param->value_or(t.page);
    auto parent_node = model::node_by_id(*t.document, parent);
    if (!parent_node) return fail(NoSuchNode{parent});
    if (!can_hold_layers(parent_node->kind))
        return invalid_params(kCommand, fmt::format("{} can't contain layers", parent));
    // Other containers, such as frames, pass the general test above but may not hold sections.
    if (*type == LayerType::section && !model::is_kind<model::Page>(parent_node->kind) &&
        !model::is_kind<model::Section>(parent_node->kind))
        return invalid_params(kCommand, "sections go on the page or in other sections");
    // x and y count in the nearest frame, section, component, instance or page: groups don't count.
    const geom::Affine container = model::is_group_like(parent_node->kind)
                                       ? model::transform_in_container(*t.document, parent)
                                       : geom::Affine::identity();
    const double x = number_param_or(params, "x", 0);
    const double y = number_param_or(params, "y", 0);

    double width = 100;
    double height = 100;
    // Default sizes differ by type. A line or arrow has only a length, so a given `height` is
    // ignored for it.
    switch (*type) {
        case LayerType::line:
        case LayerType::arrow:
            width = number_param_or(params, "width", 100);
            height = 0;
            break;
        case LayerType::text:
            // Zero stands for no given width, and a width above zero switches the text to wrapping
            // further down.
            width = number_param_or(params, "width", 0);
            height = number_param_or(params, "height", 0);
            break;
        case LayerType::section:
            width = number_param_or(params, "width", 400);
            height = number_param_or(params, "height", 300);
            break;
        default:
            width = number_param_or(params, "width", 100);
            height = number_param_or(params, "height", 100);
            break;
    }

    model::NodeKind kind = kind_of(*type);
    geom::Point offset;
    if (*type == LayerType::vector) {
        auto shape = vector_shape(params);
        if (!shape) return fail(shape.error());
        // The shape's size replaces the one read above, because it already takes `width`, `height`
        // and the kept proportion into account. Without a shape the plain values stand.
        if (*shape) {
            std::get<model::Vector>(kind).network = std::move((*shape)->network);
            width = (*shape)->width;
            height = (*shape)->height;
            offset = (*shape)->offset;
        }
    }
    std::string characters;
    if (*type == LayerType::text) {
        // `text` wins over `characters` when both are given.
        auto given = text_param(params, "text");
        if (!given) given = text_param(params, "characters");
        characters = normalize_line_breaks(given.value_or(""));
        auto& data = *std::get<model::Text>(kind);
        data.characters = characters;
        // A given width is held fixed and the text wraps in it, leaving only the height to follow
        // the content.
        if (width > 0) data.auto_resize = model::TextAutoResize::height;
    }

    // Opened for writing only now, and needed from here on for the numbered name and the new id.
    model::Document& doc = document_make_mut(t.document);
    std::string name;
    // A given name wins. Otherwise text is named after its characters, the container types get the
    // next number, and the rest take their base name.
    if (auto given = text_param(params, "name"))
        name = std::move(*given);
    else if (*type == LayerType::text)
        name = text_layer_name(characters);
    else if (numbered(*type))
        name = model::next_numbered_name(doc, base_name(*type));
    else
        name = std::string(base_name(*type));

    const json::Json* props = param_value(params, "props");
    const NodeId id = model::take_new_id(doc);
    model::Node node = *type == LayerType::section
                           ? new_section_node(id, std::move(name), width, height)
                           : model::new_node(id, std::move(kind), std::move(name), width, height);
    // White is chosen only if the caller named no fill in `props` and the colour behind calls for
    // light text. If no backdrop colour is found, the default fill stays.
    if (*type == LayerType::text && s.dark_ui != 2 && !names_a_fill(props)) {
        if (auto back = backdrop_color(doc, parent); back && model::prefers_light_text(*back))
            node.fills = {model::paint_solid(model::Color{1, 1, 1, 1})};
    }
    // Turns container coordinates into the parent's own. In a group that lies at (50, 20), a layer
    // asked for at (70, 30) gets the local position (20, 10). For other parents the container
    // transform is the identity and nothing changes.
    node.transform = container.inverse() * geom::Affine::translate(x + offset.x, y + offset.y);
    // The end cap is what sets an arrow apart from a line. This relies on new_node having given
    // the line a stroke.
    if (*type == LayerType::arrow) node.stroke->cap_end = model::StrokeCap::lineArrow;
    if (*type == LayerType::text) {
        // The measured size replaces the asked one. Characters and resize mode must be set by now,
        // since the measuring reads them from the node.
        if (auto measured = text::measure_text_node(node)) {
            node.width = measured->width;
            node.height = measured->height;
        }
    }

    auto index = optional_count_param(kCommand, params, "index");
    if (!index) return fail(index.error());
    // Left empty when no index was given, which leaves the position to insert_node.
    std::optional<std::size_t> at;
    if (*index) at = static_cast<std::size_t>(**index);
    if (auto in = from_doc(model::insert_node(doc, std::move(node), parent, at)); !in)
        return fail(in.error());
    // Works by id on the inserted layer, hence after insert_node. A `props` value that is not an
    // object is ignored.
    if (props && props->is_object())
        if (auto applied = apply_node_properties(kCommand, doc, id, *props); !applied)
            return fail(applied.error());
    // An absent `select` is not equal to false, so selecting is the default and only an explicit
    // false keeps the old selection.
    if (bool_param(params, "select") != false) set_selection(s, {id});
    return json::Json{{"id", id}};
}

// The shorthands: `node.create` with the type fixed, whatever `type` the caller gave.
template <const char* Type>
CommandResult create_typed_layer(Session& s, const json::Json& params) {
    // Only an object can take the `type` key; anything else goes on as it is.
    if (!params.is_object()) return node_create(s, params);
    json::Json copy = params;
    copy["type"] = Type;
    return node_create(s, copy);
}
// Named arrays are needed because a string literal can't be a template argument for a `const
// char*` parameter.
constexpr char kRectangle[] = "rectangle";
constexpr char kEllipse[] = "ellipse";
constexpr char kPolygon[] = "polygon";
constexpr char kStar[] = "star";
constexpr char kLine[] = "line";
constexpr char kArrow[] = "arrow";
constexpr char kText[] = "text";
constexpr char kVector[] = "vector";

// Completes the parameters from a preset, if one is named, and passes them to node_create. What
// the caller gave takes precedence over the preset's size and name.
CommandResult frame_create(Session& s, const json::Json& params) {
    json::Json copy = params;
    auto preset_name = text_param(params, "preset");
    if (preset_name) {
        const FramePreset* preset = nullptr;
        for (const FramePreset& p : kFramePresets) {
            // Equal lengths are required before the loop below, which indexes both names with one
            // counter.
            if (p.name.size() != preset_name->size()) continue;
            bool same = true;
            for (std::size_t i = 0; same && i < p.name.size(); ++i) {
                auto lower = [](char c) {
                    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                };
                same = lower(p.name[i]) == lower((*preset_name)[i]);
            }
            if (same) {
                preset = &p;
                break;
            }
        }
        if (!preset) return invalid_params("frame.create", fmt::format("unknown preset `{}`", *preset_name));
        if (copy.is_object()) {
            // Tests for the key and not for a usable value, so even a null `width` keeps the
            // preset's width out.
            if (!copy.contains("width")) copy["width"] = preset->width;
            if (!copy.contains("height")) copy["height"] = preset->height;
            if (!copy.contains("name")) copy["name"] = std::string(preset->name);
        }
        // Automatic placing needs x, y and `parent` all to be absent; any one of them means that
        // the caller decides the position.
        if (!number_param(params, "x") && !number_param(params, "y") && !node_id_param(params, "parent")) {
            auto tab = current_tab(s);
            if (!tab) return fail(tab.error());
            const DocumentTab& t = **tab;
            const model::Document& doc = *t.document;
            std::optional<geom::Rect> rightmost;
            if (auto page = model::node_by_id(doc, t.page)) {
                for (NodeId child : page->children) {
                    auto b = model::node_page_bounds(doc, child);
                    // Children without usable bounds are skipped, as an infinite edge would give
                    // the new frame no valid position.
                    if (!b || !std::isfinite(b->x1) || !std::isfinite(b->y0)) continue;
                    // On equal right edges the later child wins, and its top edge sets the new
                    // frame's y.
                    if (!rightmost || b->x1 >= rightmost->x1) rightmost = b;
                }
            }
            double px = 0;
            double py = 0;
            if (rightmost) {
                // Leaves a gap of 100 and lines up the tops: a rightmost layer ending at x 500
                // with its top at 40 puts the frame at (600, 40).
                px = rightmost->x1 + 100;
                py = rightmost->y0;
            } else {
                // With nothing on the page to line up with, the preset's area is centred in the
                // current view.
                px = t.view.center_x - preset->width / 2;
                py = t.view.center_y - preset->height / 2;
            }
            if (copy.is_object()) {
                // Rounded so that the frame lands on whole units even when the view centre or a
                // neighbour's edge is fractional.
                copy["x"] = std::round(px);
                copy["y"] = std::round(py);
            }
        }
    }
    // Overwrites any `type` the caller passed.
    if (copy.is_object()) copy["type"] = "frame";
    return node_create(s, copy);
}

CommandResult frame_presets(Session&, const json::Json&) {
    return frame_presets_to_json();
}

// Width and height trade places through the resize command, top-left fixed.
CommandResult frame_swap_orientation(Session& s, const json::Json& params) {
    auto targets = target_ids_param("frame.swapOrientation", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Sizes are read for all targets before the first resize, because resizing one layer can
    // change another target, such as a child of a resized frame. Ids without a node are left out.
    std::vector<std::tuple<NodeId, double, double>> sizes;
    for (NodeId id : *targets)
        if (auto n = model::node_by_id(*(*tab)->document, id)) sizes.emplace_back(id, n->width, n->height);
    // Looked up in the session's command table, so the swap follows the same rules as an ordinary
    // resize.
    const CommandRecord* resize = find_command(s, "transform.resize");
    if (!resize) return fail(UnknownCommand{"transform.resize"});
    // Sizes that JSON can't hold as numbers are passed as null.
    auto size_value = [](double v) { return std::isfinite(v) ? json::Json(v) : json::Json(); };
    for (const auto& [id, w, h] : sizes) {
        // The values are crossed on purpose: a 300 × 200 layer is resized to width 200 and height
        // 300.
        json::Json step{
            {"height", size_value(w)}, {"ids", json::Json::array({id})}, {"width", size_value(h)}};
        // The first refusal ends the loop, and its error becomes the reply.
        if (auto r = resize->handler(s, step); !r) return fail(r.error());
    }
    return json::Json{{"ok", true}};
}

}  // namespace

// Each record holds the name, title, parameter help, handler and a flag. The flag is false only
// for frame.presets, the one handler here that uses neither the session nor its parameters. The
// help text is written by hand, so a parameter added to node_create has to be added to the
// shorthands' entries as well.
std::vector<CommandRecord> node_create_commands() {
    return {
        {"node.create", "Create layer",
         "{type: rectangle|ellipse|polygon|star|line|arrow|vector|text|frame|section|component|slice, x?, y? "
         "(relative to the parent frame; groups don't count), width?, height?, parent? (id; default: the "
         "page), index?, name?, text? (for text), path? (SVG path data for vector), props? {node.set keys}, "
         "select? (default true), characters? (same as text), points? [[x,y],..] (for vector, in place of "
         "path), closed?}",
         node_create, true},
        {"frame.create", "Create frame",
         "{preset? (name from FRAME_PRESETS), x?, y?, width?, height?, parent?, name?, props?, index?, "
         "select?} (a preset "
         "without x/y lands to the right of the page's frames)",
         frame_create, true},
        {"shape.rectangle", "Rectangle", "{x, y, width, height, parent?, props?, index?, name?, select?}",
         create_typed_layer<kRectangle>, true},
        {"shape.ellipse", "Ellipse", "{x, y, width, height, parent?, props?, index?, name?, select?}",
         create_typed_layer<kEllipse>, true},
        {"shape.polygon", "Polygon",
         "{x, y, width, height, parent?, props? {pointCount}, index?, name?, select?}",
         create_typed_layer<kPolygon>, true},
        {"shape.star", "Star",
         "{x, y, width, height, parent?, props? {pointCount, innerRadius}, index?, name?, select?}",
         create_typed_layer<kStar>, true},
        {"shape.line", "Line", "{x, y, width (length), parent?, props? {rotation}, index?, name?, select?}",
         create_typed_layer<kLine>, true},
        {"shape.arrow", "Arrow", "{x, y, width (length), parent?, props?, index?, name?, select?}",
         create_typed_layer<kArrow>, true},
        {"text.create", "Text",
         "{text, x, y, parent?, width? (fixed width wraps), props? (fontSize, fontFamily, …), characters? "
         "(same as text), height?, index?, name?, select?}",
         create_typed_layer<kText>, true},
        {"vector.create", "Vector",
         "{path (SVG path data) | points [[x,y],..], closed?, x?, y?, width?, height? (scale the path; one "
         "keeps its proportion), parent?, props?, index?, name?, select?}",
         create_typed_layer<kVector>, true},
        {"image.place", "Place image",
         "{data (base64) | path, x?, y?, width?, height?, parent?, mode? (fill|fit|crop|tile), name?} → {id, "
         "image, "
         "width, height, imageProfile (its embedded colour profile; null: taken as sRGB)}",
         image_place, true},
        {"frame.swapOrientation", "Swap orientation",
         "{ids?} (portrait ⇄ landscape: width and height trade places)", frame_swap_orientation, true},
        {"frame.presets", "List frame presets", "{}", frame_presets, false},
    };
}

}  // namespace brendosta::engine
