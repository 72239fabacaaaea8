// One `.fig` layer as a REST-form node object: type, common members, layer fields, paints and style
// links, text, vector geometry, instance expansion with overrides, component properties.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "base/gcc_warnings.h"
#include "base/hash.h"
#include "base/unicode.h"
#include "format/fig/fig_file.h"
#include "format/fig/fig_override_fields.h"
#include "format/fig/map/fig_map_context.h"
#include "format/fig/map/fig_plain_bytes.h"
#include "format/fig/map/fig_text_path.h"
#include "format/fig/vector_network_blob.h"
#include "format/import_note_texts.h"
#include "format/rest/rest_layers.h"
#include "format/rest/vector_network_json.h"
#include "json/text_reader.h"

namespace brendosta::format::fig {

using json = brendosta::json::Json;
using model::json::KiwiArray;

namespace {

// map_fig_node turns away a depth above this, so a layer at depth 256 is still mapped and its
// children aren't. component_index stops its own walk at the same depth, and a connector at
// exactly this depth gets no label children, since they would lie one level below the limit.
constexpr int kMaxFigDepth = 256;
// Bounds the walks through ctx.prop_parents in resolve_prop_def and resolve_def_alias. Parent
// links come from the file and may form a ring; without a bound such a ring would keep the loop
// running forever.
constexpr std::size_t kMaxChainSteps = 256;

std::optional<std::string_view> stack_text(const LayerStack& s, std::string_view f) {
    return fig_text(stack_field(s, f));
}
std::optional<bool> stack_bool(const LayerStack& s, std::string_view f) {
    return fig_bool(stack_field(s, f));
}
std::optional<double> stack_number(const LayerStack& s, std::string_view f) {
    return fig_number(stack_field(s, f));
}

// Turns a type constant into words for notes and names, such as SHAPE_WITH_TEXT into "shape with
// text". The arithmetic handles just A to Z, so the result doesn't depend on the locale and other
// bytes pass through unchanged.
std::string lower_spaced(std::string_view type) {
    std::string out;
    for (char c : type)
        out += c == '_' ? ' ' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// --- Paints ------------------------------------------------------------------------------------------

json alias_ref(const std::string& id) {
    return json{{"type", "VARIABLE_ALIAS"}, {"id", id}};
}

// Adds `filters` to an image paint. The file has two possible containers for them: with both
// present, or with `filterColorAdjust` alone, nothing is converted and a note says so. A missing
// `paintFilter` is the normal case of an unfiltered image and stays silent.
void map_image_filters(FigMapContext& ctx, const KiwiValue& paint, json& out) {
    const KiwiValue* legacy = kiwi_field(paint, "filterColorAdjust");
    const KiwiValue* current = kiwi_field(paint, "paintFilter");
    if (legacy && current) {
        note(ctx,
             "image filters are ambiguous because both filter containers are present; filter conversion was "
             "skipped");
        return;
    }
    if (legacy) {
        note(ctx, std::string(interface_text(
                      "legacy image filter container is unsupported; filter conversion was skipped")));
        return;
    }
    if (!current) return;
    const auto* entries = std::get_if<model::json::KiwiObject>(&current->v);
    if (!entries) {
        note(ctx, std::string(interface_text("malformed image paintFilter container was skipped")));
        return;
    }
    // Pairs of the file's member name and the output's. They agree except for `vibrance`, which is
    // written as `saturation`. A filter added here is converted by the first loop and at the same
    // time no longer reported as unsupported by the second.
    static constexpr std::pair<std::string_view, std::string_view> kKnown[] = {
        {"exposure", "exposure"},       {"contrast", "contrast"}, {"vibrance", "saturation"},
        {"temperature", "temperature"}, {"tint", "tint"},         {"highlights", "highlights"},
        {"shadows", "shadows"}};
    // A boolean is turned away before fig_number sees it, so a `true` in place of an amount is
    // reported as malformed and can't become a filter value.
    auto plain_number = [](const KiwiValue& v) -> std::optional<double> {
        if (std::holds_alternative<bool>(v.v)) return std::nullopt;
        return fig_number(&v);
    };
    json filters = json::object();
    for (const auto& [file_name, key] : kKnown) {
        const KiwiValue* v = kiwi_field(*current, file_name);
        if (!v) continue;
        if (auto n = plain_number(*v))
            filters[std::string(key)] = *n;
        else
            note(ctx, fmt::format(kNoteMalformedImageFilter, fmt::arg("filter", file_name)));
    }
    // The second pass looks for entries outside the table. One with value 0 has no effect on the
    // picture, so it is dropped without a note. Any other number is reported as unsupported and a
    // non-number as malformed. Names come from the file, so they are cut before they enter a note.
    for (const auto& entry : *entries) {
        bool known = false;
        for (const auto& [file_name, key] : kKnown)
            known = known || entry.name == file_name;
        if (known) continue;
        auto n = plain_number(entry.value);
        if (n && *n == 0) continue;
        const std::string name = rest::cut_200(entry.name);
        note(ctx, n ? fmt::format(kNoteUnsupportedImageFilter, fmt::arg("filter", name))
                    : fmt::format("malformed unsupported image filter `{}` was skipped", name));
    }
    if (!filters.empty()) out["filters"] = std::move(filters);
}

// One paint of the file as a REST-form paint. Without an object or a `type` there is no paint at
// all. A type that none of the branches below handles still gives an object with its type,
// opacity, visibility and blend mode, so the position of the paint in the list is kept.
std::optional<json> map_fig_paint(FigMapContext& ctx, const KiwiValue& paint) {
    if (!fig_is_object(&paint)) return std::nullopt;
    auto type = fig_text(kiwi_field(paint, "type"));
    if (!type) return std::nullopt;
    json out = json::object();
    out["type"] = std::string(*type);
    // The import reads a paint without opacity as opaque and one without `visible` as shown.
    if (auto o = fig_number(kiwi_field(paint, "opacity")); o && !(ctx.for_import && *o == 1))
        out["opacity"] = *o;
    if (auto v = fig_bool(kiwi_field(paint, "visible")); v && !(ctx.for_import && *v)) out["visible"] = *v;
    if (auto b = fig_text(kiwi_field(paint, "blendMode"))) out["blendMode"] = std::string(*b);
    // Read once for all kinds of paint, but used just by gradients and by stretched images. An
    // unreadable transform is the same as a missing one.
    const KiwiValue* transform_value = kiwi_field(paint, "transform");
    auto transform = transform_value ? read_fig_transform(*transform_value) : std::nullopt;
    if (*type == "SOLID") {
        if (const KiwiValue* c = kiwi_field(paint, "color")) {
            // For the import the colour is built member by member, with `a` left out when it is 1.
            // The plain reader in read_plain_members makes the same assumptions of 0 for a missing
            // r, g or b and 1 for a missing alpha, so a change here has to be made there too.
            if (ctx.for_import) {
                // A colour without alpha reads as opaque.
                auto channel = [&](std::string_view k, double dflt) {
                    return fig_number_field(*c, k).value_or(dflt);
                };
                json color = fig_object("r", channel("r", 0), "g", channel("g", 0), "b", channel("b", 0));
                if (const double a = channel("a", 1); a != 1) color["a"] = a;
                out["color"] = std::move(color);
            } else {
                out["color"] = read_fig_color(c);
            }
        }
        if (const KiwiValue* var = kiwi_field(paint, "colorVar"))
            if (auto id = model::json::read_fig_variable_alias(*var))
                out["boundVariables"] = {{"color", alias_ref(*id)}};
    } else if (type->size() >= 9 && type->starts_with("GRADIENT_")) {
        // Stays the identity when the transform is missing or its determinant is within 1e-12 of
        // zero. Inverting such a matrix would divide by almost nothing and throw the handles far
        // away.
        geom::Affine inv;
        if (transform && std::abs(transform->determinant()) > 1e-12) inv = transform->inverse();
        // The transform leads from the layer's unit square into gradient space, so its inverse
        // brings the three fixed handle points back. A linear gradient runs from (0, 0.5) to (1,
        // 0.5), the others start at the centre (0.5, 0.5). With a transform that doubles x, the
        // second handle (1, 0.5) lands at (0.5, 0.5).
        const double s = *type == "GRADIENT_LINEAR" ? 0 : 0.5;
        json handles = json::array();
        for (geom::Point p : {geom::Point{s, 0.5}, geom::Point{1, 0.5}, geom::Point{s, 1}}) {
            const geom::Point q = inv.apply(p);
            // JSON has no infinity or NaN, so a coordinate that overflowed is written as null and
            // the other coordinate is kept.
            handles.push_back(json{{"x", std::isfinite(q.x) ? json(q.x) : json(nullptr)},
                                   {"y", std::isfinite(q.y) ? json(q.y) : json(nullptr)}});
        }
        out["gradientHandlePositions"] = std::move(handles);
        static const KiwiArray kNone;
        const KiwiArray* stops = fig_array(kiwi_field(paint, "stops"));
        const KiwiArray* vars = fig_array(kiwi_field(paint, "stopsVar"));
        json list = json::array();
        // `stops` and `stopsVar` are matched by index. A shorter `stopsVar` leaves the later stops
        // without a binding, and a missing `stops` list ends the loop at once, which gives an
        // empty `gradientStops` array.
        for (std::size_t i = 0; stops && i < stops->size(); ++i) {
            const KiwiValue& stop = (*stops)[i];
            json o = json::object();
            o["position"] = fig_number(kiwi_field(stop, "position")).value_or(0);
            const KiwiValue* c = kiwi_field(stop, "color");
            o["color"] = c ? read_fig_color(c) : json(nullptr);
            if (vars && i < vars->size())
                if (const KiwiValue* var = kiwi_field((*vars)[i], "colorVar"))
                    if (auto id = model::json::read_fig_variable_alias(*var))
                        o["boundVariables"] = {{"color", alias_ref(*id)}};
            list.push_back(std::move(o));
        }
        (void)kNone;
        out["gradientStops"] = std::move(list);
    } else if (*type == "IMAGE") {
        // The reference is the image's hash in lower-case hex, so bytes 0A FF become "0aff".
        // Without hash bytes it stays empty and the paint is still written as an image.
        std::string ref;
        if (const KiwiValue* image = kiwi_field(paint, "image"))
            if (const KiwiValue* hash = kiwi_field(*image, "hash"))
                if (const auto* b = std::get_if<model::json::KiwiBytes>(&hash->v))
                    ref = base::hex_lower(
                        std::string_view(reinterpret_cast<const char*>(b->bytes.data()), b->bytes.size()));
        out["imageRef"] = ref;
        // Tells the rest of the mapping that at least one image paint was met. It is set even when
        // the reference is empty.
        ctx.names_images = true;
        const std::string mode(fig_text(kiwi_field(paint, "imageScaleMode")).value_or("FILL"));
        out["scaleMode"] = mode;
        if (transform && mode == "STRETCH") out["imageTransform"] = fig_transform_json(*transform);
        if (auto s = fig_number(kiwi_field(paint, "scale"))) out["scalingFactor"] = *s;
        if (auto r = fig_number(kiwi_field(paint, "rotation"))) out["rotation"] = *r;
        map_image_filters(ctx, paint, out);
    }
    return out;
}

// Gives an array in every case, empty for a missing list, so `fills` and `strokes` are present on
// each object map_paints_and_strokes fills in. Paints that map_fig_paint refuses are left out and
// the others keep their order.
json collect_fig_paints(FigMapContext& ctx, const KiwiValue* list) {
    json out = json::array();
    if (const KiwiArray* paints = fig_array(list))
        for (const KiwiValue& p : *paints)
            if (auto m = map_fig_paint(ctx, p)) out.push_back(std::move(*m));
    return out;
}

// The node's own paints when one of them is bound to a variable.
bool paints_bound(const KiwiValue* list) {
    const KiwiArray* paints = fig_array(list);
    if (!paints) return false;
    // A paint counts as bound through its own `colorVar` or through that of any gradient stop, but
    // only when the alias can be read. list_for uses the answer to let such a list win over a
    // linked style.
    for (const KiwiValue& p : *paints) {
        if (const KiwiValue* var = kiwi_field(p, "colorVar");
            var && model::json::read_fig_variable_alias(*var))
            return true;
        if (const KiwiArray* stops = fig_array(kiwi_field(p, "stopsVar")))
            for (const KiwiValue& s : *stops)
                if (const KiwiValue* var = kiwi_field(s, "colorVar");
                    var && model::json::read_fig_variable_alias(*var))
                    return true;
    }
    return false;
}

// The style node a link names, entered in the style table; none for dangling links.
const KiwiValue* resolve_fig_style(FigMapContext& ctx, const LayerStack& stack, std::string_view wrapper,
                                   std::string_view direct, std::string_view slot, json& styles) {
    // The link must lead to a node of the file that has a `styleType`; a link to an ordinary layer
    // is treated like a dangling one. On success the caller's `styles` gets the key under `slot`,
    // and the caller reads the actual values from the returned node.
    auto key = read_fig_style_ref(stack, wrapper, direct);
    if (!key) return nullptr;
    const KiwiValue* found = ctx.nodes.find(*key);
    if (found == nullptr || !fig_text(kiwi_field(*found, "styleType"))) return nullptr;
    styles[std::string(slot)] = *key;
    // The style's name and description are entered once per key, by the first layer that links to
    // it. `styleDescription` wins whenever it is present, even if it isn't text; `description` is
    // tried only when it is absent.
    if (!ctx.styles.contains(*key)) {
        const KiwiValue& node = *found;
        std::string description;
        if (const KiwiValue* d = kiwi_field(node, "styleDescription"))
            description = std::string(fig_text(d).value_or(""));
        else
            description = std::string(fig_text(kiwi_field(node, "description")).value_or(""));
        ctx.styles[*key] = json{{"name", std::string(fig_text(kiwi_field(node, "name")).value_or("Style"))},
                                {"description", description}};
    }
    return found;
}

// Collects variable bindings as pairs of source member and output name. An alias that can't be
// read is left out, and callers write `boundVariables` only when the result has an entry.
json fig_alias_pairs(const KiwiValue& object,
                     std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    json out = json::object();
    for (const auto& [source, name] : pairs)
        if (const KiwiValue* v = kiwi_field(object, source))
            if (auto id = model::json::read_fig_variable_alias(*v)) out[std::string(name)] = alias_ref(*id);
    return out;
}

std::optional<json> map_fig_effect(const KiwiValue& effect) {
    if (!fig_is_object(&effect)) return std::nullopt;
    auto type = fig_text(kiwi_field(effect, "type"));
    if (!type) return std::nullopt;
    json out = json::object();
    // Two effect types have other names in the output: GRAIN becomes TEXTURE and FOREGROUND_BLUR
    // becomes LAYER_BLUR. Any other type passes through as it stands.
    out["type"] = *type == "GRAIN"             ? std::string("TEXTURE")
                  : *type == "FOREGROUND_BLUR" ? std::string("LAYER_BLUR")
                                               : std::string(*type);
    for (const char* f : {"radius", "spread", "startRadius", "density", "opacity"})
        if (auto n = fig_number(kiwi_field(effect, f))) out[f] = *n;
    for (const char* f : {"visible", "showShadowBehindNode", "clipToShape"})
        if (auto b = fig_bool(kiwi_field(effect, f))) out[f] = *b;
    for (const char* f : {"blendMode", "noiseType"})
        if (auto t = fig_text(kiwi_field(effect, f))) out[f] = std::string(*t);
    for (const char* f : {"color", "secondaryColor"})
        if (const KiwiValue* c = kiwi_field(effect, f)) out[f] = read_fig_color(c);
    // A point is written only when both of its coordinates are numbers, because half a point has
    // no meaning to a reader. `noiseSize` is the one whose output name differs.
    for (const auto& [f, key] :
         {std::pair{"offset", "offset"}, std::pair{"startOffset", "startOffset"},
          std::pair{"endOffset", "endOffset"}, std::pair{"noiseSize", "noiseSizeVector"}}) {
        const KiwiValue* v = kiwi_field(effect, f);
        if (!fig_is_object(v)) continue;
        auto x = fig_number_field(*v, "x"), y = fig_number_field(*v, "y");
        if (x && y) out[key] = json{{"x", *x}, {"y", *y}};
    }
    if (fig_text(kiwi_field(effect, "blurOpType")) == "PROGRESSIVE") out["blurType"] = "PROGRESSIVE";
    json bound = fig_alias_pairs(effect, {{"colorVar", "color"},
                                          {"radiusVar", "radius"},
                                          {"spreadVar", "spread"},
                                          {"xVar", "offsetX"},
                                          {"yVar", "offsetY"},
                                          {"startRadiusVar", "startRadius"}});
    if (!bound.empty()) out["boundVariables"] = std::move(bound);
    return out;
}

json map_fig_layout_grid(const KiwiValue& grid) {
    json out = json::object();
    auto axis = fig_text(kiwi_field(grid, "axis"));
    // GRID is told by the pattern; for the rest the axis decides. Y gives ROWS and anything else,
    // a missing axis included, gives COLUMNS.
    out["pattern"] = fig_text(kiwi_field(grid, "pattern")) == "GRID" ? "GRID"
                     : axis == "Y"                                   ? "ROWS"
                                                                     : "COLUMNS";
    out["alignment"] = std::string(fig_text(kiwi_field(grid, "type")).value_or("STRETCH"));
    for (const auto& [f, key] : {std::pair{"sectionSize", "sectionSize"}, std::pair{"numSections", "count"},
                                 std::pair{"gutterSize", "gutterSize"}, std::pair{"offset", "offset"}})
        if (auto n = fig_number(kiwi_field(grid, f))) out[key] = *n;
    if (const KiwiValue* c = kiwi_field(grid, "color")) out["color"] = read_fig_color(c);
    if (auto v = fig_bool(kiwi_field(grid, "visible"))) out["visible"] = *v;
    json bound = fig_alias_pairs(grid, {{"numSectionsVar", "count"},
                                        {"offsetVar", "offset"},
                                        {"sectionSizeVar", "sectionSize"},
                                        {"gutterSizeVar", "gutterSize"}});
    if (!bound.empty()) out["boundVariables"] = std::move(bound);
    return out;
}

json map_fig_export_setting(const KiwiValue& preset) {
    json out = json::object();
    out["format"] = std::string(fig_text(kiwi_field(preset, "imageType")).value_or("PNG"));
    out["suffix"] = std::string(fig_text(kiwi_field(preset, "suffix")).value_or(""));
    const KiwiValue* constraint = kiwi_field(preset, "constraint");
    // Without a constraint object the export is at scale 1. CONTENT_WIDTH with 320 becomes WIDTH
    // 320 and CONTENT_HEIGHT becomes HEIGHT. An unknown constraint type is read as SCALE but keeps
    // its value.
    std::string type = "SCALE";
    double value = 1;
    if (fig_is_object(constraint)) {
        auto t = fig_text(kiwi_field(*constraint, "type"));
        if (t == "CONTENT_WIDTH") type = "WIDTH";
        if (t == "CONTENT_HEIGHT") type = "HEIGHT";
        value = fig_number_field(*constraint, "value").value_or(1);
    }
    out["constraint"] = json{{"type", type}, {"value", value}};
    return out;
}

json finite_or_null(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

// [position, width, offset]: the widths either side of the path as one width and the share it leans by.
std::optional<json> map_fig_width_point(const KiwiValue& point) {
    if (!fig_is_object(&point)) return std::nullopt;
    const KiwiValue* position = kiwi_field(point, "position");
    const KiwiValue* ascent = kiwi_field(point, "ascent");
    const KiwiValue* descent = kiwi_field(point, "descent");
    // All three numbers are needed; a point lacking one is dropped by the caller, which keeps the
    // other points of the profile.
    auto t = position ? kiwi_number(*position) : std::nullopt;
    auto up = ascent ? kiwi_number(*ascent) : std::nullopt;
    auto down = descent ? kiwi_number(*descent) : std::nullopt;
    if (!t || !up || !down) return std::nullopt;
    // Negative widths count as zero. That keeps the total width at or above zero and the offset
    // below within -1 to 1.
    const double a = std::max(*up, 0.0), d = std::max(*down, 0.0);
    const double width = a + d;
    // An ascent of 3 and a descent of 1 give width 4 and offset (1 - 3) / 4 = -0.5. Equal sides
    // give 0 and a stroke on one side only gives -1 or 1. A width of 0 gets offset 0, since the
    // division would have no result.
    const double offset = width > 0 ? (d - a) / width : 0.0;
    return json::array({finite_or_null(*t), finite_or_null(width), finite_or_null(offset)});
}

void map_paints_and_strokes(FigMapContext& ctx, json& obj, const LayerStack& stack, std::string_view type) {
    json styles;  // null until a style link comes
    // Picks the list that paints a layer. The style is resolved before the bound check, so its
    // link is recorded in `styles` even when the layer's own variable-bound paints win.
    auto list_for = [&](std::string_view field, std::string_view wrapper, std::string_view direct,
                        std::string_view slot) -> const KiwiValue* {
        const KiwiValue* own = stack_field(stack, field);
        const KiwiValue* style = resolve_fig_style(ctx, stack, wrapper, direct, slot, styles);
        if (paints_bound(own)) return own;
        // A linked style replaces the layer's own list completely. If the style node has no list
        // to offer, the result is null and the layer ends with an empty paint array; it doesn't
        // fall back to its own paints.
        if (style) {
            // A paint style keeps one list; a style node without a stroke list lends its fills to strokes.
            const KiwiValue* list = kiwi_field(*style, field);
            if (!list && field == "strokePaints") list = kiwi_field(*style, "fillPaints");
            return list;
        }
        return own;
    };
    obj["fills"] =
        collect_fig_paints(ctx, list_for("fillPaints", "styleIdForFill", "inheritFillStyleID", "fill"));
    obj["strokes"] = collect_fig_paints(
        ctx, list_for("strokePaints", "styleIdForStrokeFill", "inheritFillStyleIDForStroke", "stroke"));
    // Effects and layout grids follow a simpler rule than paints: once a style resolves, its list
    // is used and the layer's own is ignored, with no exception for variable bindings.
    const KiwiValue* effect_style =
        resolve_fig_style(ctx, stack, "styleIdForEffect", "inheritEffectStyleID", "effect", styles);
    const KiwiArray* effects =
        fig_array(effect_style ? kiwi_field(*effect_style, "effects") : stack_field(stack, "effects"));
    if (effects && !effects->empty()) {
        json list = json::array();
        for (const KiwiValue& e : *effects)
            if (auto m = map_fig_effect(e)) list.push_back(std::move(*m));
        obj["effects"] = std::move(list);
    }
    const KiwiValue* grid_style =
        resolve_fig_style(ctx, stack, "styleIdForGrid", "inheritGridStyleID", "grid", styles);
    const KiwiArray* grids =
        fig_array(grid_style ? kiwi_field(*grid_style, "layoutGrids") : stack_field(stack, "layoutGrids"));
    if (grids && !grids->empty()) {
        json list = json::array();
        for (const KiwiValue& g : *grids)
            list.push_back(map_fig_layout_grid(g));
        obj["layoutGrids"] = std::move(list);
    }
    // For a text style only the link is recorded here. The font values themselves are read from
    // the layer by fig_text_style.
    if (type == "TEXT") resolve_fig_style(ctx, stack, "styleIdForText", "inheritTextStyleID", "text", styles);
    if (!styles.empty()) obj["styles"] = std::move(styles);

    copy_fig_number(obj, stack, "strokeWeight", "strokeWeight");
    // OFFSET has no counterpart in the output, so the member is left out and the reader's default
    // applies. read_plain_members skips it in the same way.
    if (auto a = stack_text(stack, "strokeAlign"); a && *a != "OFFSET") obj["strokeAlign"] = std::string(*a);
    copy_fig_string(obj, stack, "strokeJoin", "strokeJoin");
    if (auto cap = stack_text(stack, "strokeCap"))
        obj["strokeCap"] = *cap == "ARROW_EQUILATERAL" ? std::string("TRIANGLE_ARROW")
                           : *cap == "ARROW_LINES"     ? std::string("LINE_ARROW")
                                                       : std::string(*cap);
    // What our own export kept in the plug-in data to be put back: the stroke it replaced by its
    // outline, and whether a nested instance is exposed. Only the first entry of each key is read.
    if (const KiwiArray* data = fig_array(stack_field(stack, "pluginData"))) {
        // Each flag is set by the first entry with its key, whether or not its value can be used.
        // If the first `stroke` value doesn't parse as JSON, a second `stroke` entry is not tried.
        bool stroke_read = false, exposed_read = false;
        for (const KiwiValue& e : *data) {
            if (!fig_is_object(&e) || fig_text(kiwi_field(e, "pluginID")) != "pelto") continue;
            const auto key = fig_text(kiwi_field(e, "key"));
            const auto text = fig_text(kiwi_field(e, "value"));
            // The key test stands before std::exchange on purpose: && stops at a false left side,
            // so an entry with another key doesn't use up the flag.
            if (key == "stroke" && !std::exchange(stroke_read, true)) {
                if (text)
                    if (auto value = brendosta::json::json_value_from_text(*text))
                        obj["outlinedStroke"] = std::move(*value);
            } else if (key == "exposed" && !std::exchange(exposed_read, true)) {
                if (text == "true" && type == "INSTANCE") obj["exposedInstance"] = true;
            }
        }
    }
    if (const KiwiArray* points = fig_array(stack_field(stack, "variableWidthPoints"))) {
        json list = json::array();
        for (const KiwiValue& p : *points)
            if (auto point = map_fig_width_point(p)) list.push_back(std::move(*point));
        // An empty profile or dash list is left out, so a later `contains` test on the object
        // means there is a real one. map_fig_vector_network relies on that for its note about
        // point joins.
        if (!list.empty()) obj["strokeWidthProfile"] = std::move(list);
    }
    if (const KiwiArray* dashes = fig_array(stack_field(stack, "dashPattern"))) {
        json list = json::array();
        for (const KiwiValue& d : *dashes)
            if (auto n = fig_number(&d)) list.push_back(*n);
        if (!list.empty()) obj["strokeDashes"] = std::move(list);
    }
    // A miter limit is 1 / sin(angle / 2), so the angle is twice the arcsine of 1 / limit, here
    // turned into degrees. A limit of 2 gives 60 degrees and a limit of 4 about 28.96. Limits
    // below 1 would leave the domain of asin, and a limit of 1 or less writes no angle.
    if (auto limit = stack_number(stack, "miterLimit"); limit && *limit > 1)
        obj["strokeMiterAngle"] = 2 * std::asin(1 / *limit) * 57.29577951308232;
    // Once the sides are independent all four are written, and a side missing from the file counts
    // as 0, not as the common `strokeWeight`.
    if (stack_bool(stack, "borderStrokeWeightsIndependent") == true)
        obj["individualStrokeWeights"] =
            json{{"top", stack_number(stack, "borderTopWeight").value_or(0)},
                 {"right", stack_number(stack, "borderRightWeight").value_or(0)},
                 {"bottom", stack_number(stack, "borderBottomWeight").value_or(0)},
                 {"left", stack_number(stack, "borderLeftWeight").value_or(0)}};
}

std::string_view constraint_name(const LayerStack& stack, std::string_view field, std::string_view min_side,
                                 std::string_view max_side, std::string_view both) {
    return model::json::fig_constraint_name(stack, field, min_side, max_side, both);
}

// Leaves the object untouched unless the mode is one of the three known ones. map_fig_node may
// call it a second time for an instance, with the main's record under the instance's own, and the
// second call then writes the same members over again.
void map_fig_auto_layout(json& obj, const LayerStack& stack) {
    auto mode = stack_text(stack, "stackMode");
    if (mode != "GRID" && mode != "VERTICAL" && mode != "HORIZONTAL") return;
    const bool grid = mode == "GRID";
    obj["layoutMode"] = std::string(*mode);
    copy_fig_number(obj, stack, "stackSpacing", "itemSpacing");
    copy_fig_number(obj, stack, "stackCounterSpacing", "counterAxisSpacing");
    if (stack_text(stack, "stackWrap") == "WRAP") obj["layoutWrap"] = "WRAP";
    if (stack_text(stack, "stackCounterAlignContent") == "SPACE_BETWEEN")
        obj["counterAxisAlignContent"] = "SPACE_BETWEEN";
    const double left = stack_number(stack, "stackHorizontalPadding").value_or(0);
    const double top = stack_number(stack, "stackVerticalPadding").value_or(0);
    obj["paddingLeft"] = left;
    obj["paddingTop"] = top;
    // The two general paddings stand for left and top, and also for the opposite side when that
    // has no value of its own. A horizontal padding of 16 without `stackPaddingRight` gives 16 on
    // both sides.
    obj["paddingRight"] = stack_number(stack, "stackPaddingRight").value_or(left);
    obj["paddingBottom"] = stack_number(stack, "stackPaddingBottom").value_or(top);
    // The second member name is a fallback for a missing first one. A present but unknown
    // `stackPrimaryAlignItems` doesn't lead to it; it ends at MIN.
    auto primary = stack_text(stack, "stackPrimaryAlignItems");
    if (!primary) primary = stack_text(stack, "stackJustify");
    // Two of the names cross over: the file's SPACE_EVENLY is SPACE_BETWEEN in the output, and the
    // file's SPACE_EVENLY_CSS is the output's SPACE_EVENLY. Passing the names through unchanged
    // would therefore give a different layout.
    obj["primaryAxisAlignItems"] = primary == "MAX"                ? "MAX"
                                   : primary == "CENTER"           ? "CENTER"
                                   : primary == "SPACE_AROUND"     ? "SPACE_AROUND"
                                   : primary == "SPACE_EVENLY"     ? "SPACE_BETWEEN"
                                   : primary == "SPACE_BETWEEN"    ? "SPACE_BETWEEN"
                                   : primary == "SPACE_EVENLY_CSS" ? "SPACE_EVENLY"
                                                                   : "MIN";
    auto counter = stack_text(stack, "stackCounterAlignItems");
    if (!counter) counter = stack_text(stack, "stackAlign");
    obj["counterAxisAlignItems"] = counter == "MAX"        ? "MAX"
                                   : counter == "CENTER"   ? "CENTER"
                                   : counter == "BASELINE" ? "BASELINE"
                                                           : "MIN";
    // What a missing size mode means depends on the axis. The primary axis of a horizontal or
    // vertical layout is AUTO then, while a grid's primary axis and every counter axis are FIXED.
    // A present value is AUTO when it starts with RESIZE_TO_FIT and FIXED otherwise.
    auto sizing = [&](std::string_view field, bool absent_auto) {
        const KiwiValue* v = stack_field(stack, field);
        if (!v) return absent_auto ? "AUTO" : "FIXED";
        auto t = fig_text(v);
        return t && t->starts_with("RESIZE_TO_FIT") ? "AUTO" : "FIXED";
    };
    obj["primaryAxisSizingMode"] = sizing("stackPrimarySizing", !grid);
    obj["counterAxisSizingMode"] = sizing("stackCounterSizing", false);
    if (auto b = stack_bool(stack, "bordersTakeSpace")) obj["strokesIncludedInLayout"] = *b;
    if (auto b = stack_bool(stack, "stackReverseZIndex")) obj["itemReverseZIndex"] = *b;
    if (!grid) return;
    copy_fig_number(obj, stack, "gridColumnGap", "gridColumnGap");
    copy_fig_number(obj, stack, "gridRowGap", "gridRowGap");
    // The counts come from the ordered track ids, the same lists that map_fig_grid_track_sizing
    // and the child anchors in map_fig_layer_fields use, so counts, sizes and anchor indexes
    // agree.
    obj["gridColumnCount"] = read_fig_ordered_ids(stack, "gridColumns").size();
    obj["gridRowCount"] = read_fig_ordered_ids(stack, "gridRows").size();
}

// --- Grid tracks -------------------------------------------------------------------------------------

constexpr std::size_t kMaxGridTracks = 1000;

// Builds one track of the three sizings `fixed`, `fill` and `hug`. A value that isn't finite is
// written as null.
json grid_track(std::string_view sizing, double value) {
    return json{{"sizing", std::string(sizing)},
                {"value", std::isfinite(value) ? json(value) : json(nullptr)}};
}

// The sizes of one axis's tracks in position order; none when the axis has no usable sizing list.
std::optional<json> map_fig_grid_track_sizing(FigMapContext& ctx, const LayerStack& stack,
                                              std::string_view tracks_field, std::string_view sizing_field) {
    if (stack.empty()) return std::nullopt;
    const KiwiValue* list = stack_field(stack, tracks_field);
    const KiwiArray* list_entries = fig_is_object(list) ? fig_array(kiwi_field(*list, "entries")) : nullptr;
    // The length of the track list is checked before its ids are read and put in order, so an
    // oversized list costs no sorting or set building. It is reported even when the axis has no
    // sizing list.
    const bool too_many_tracks = list_entries && list_entries->size() > kMaxGridTracks;
    const std::string too_many =
        "grid track list exceeds 1000 entries; the tracks use the default equal sizing";
    const KiwiValue* sizing = stack_field(stack, sizing_field);
    const KiwiArray* entries = fig_is_object(sizing) ? fig_array(kiwi_field(*sizing, "entries")) : nullptr;
    if (!entries || too_many_tracks) {
        if (too_many_tracks) note(ctx, too_many);
        return std::nullopt;
    }
    // An empty sizing list is an ordinary grid with equal tracks and gives no note, unlike the two
    // limits around it.
    if (entries->empty()) return std::nullopt;
    if (entries->size() > kMaxGridTracks) {
        note(ctx,
             std::string(interface_text(
                 "grid track sizing list exceeds 1000 entries; the tracks use the default equal sizing")));
        return std::nullopt;
    }
    // The ids of the track list set both the order and the number of the result. Sizing entries
    // are only looked up by id, so their own order doesn't matter, and an entry whose id isn't
    // among the tracks is reported and ignored.
    const std::vector<std::string> ids = read_fig_ordered_ids(stack, tracks_field);
    const std::set<std::string, std::less<>> known(ids.begin(), ids.end());
    std::map<std::string, const KiwiValue*, std::less<>> by_id;  // nullptr: more than one entry
    for (const KiwiValue& e : *entries) {
        const KiwiValue* id_value = fig_is_object(&e) ? kiwi_field(e, "id") : nullptr;
        auto id = id_value ? read_fig_guid(*id_value) : std::nullopt;
        if (!id || !known.contains(*id)) {
            note(ctx, std::string(interface_text("stale or invalid grid track sizing entries were ignored")));
            continue;
        }
        // An id met twice keeps its place in the map but loses its entry. With two different sizes
        // for one track neither is preferred, and the loop below gives that track the equal size.
        auto [at, fresh] = by_id.emplace(*id, &e);
        if (!fresh) {
            at->second = nullptr;
            note(ctx, std::string(interface_text("duplicate grid track sizing entries use equal tracks")));
        }
    }
    json out = json::array();
    for (const std::string& id : ids) {
        // A track without a usable entry becomes `fill` 1, so the output has one element for each
        // track and stays aligned with the track indexes.
        auto found = by_id.find(id);
        if (found == by_id.end() || !found->second) {
            out.push_back(grid_track("fill", 1));
            continue;
        }
        std::optional<json> track;
        const KiwiValue* size = kiwi_field(*found->second, "trackSize");
        const KiwiValue* lo = fig_is_object(size) ? kiwi_field(*size, "minSizing") : nullptr;
        const KiwiValue* hi = fig_is_object(size) ? kiwi_field(*size, "maxSizing") : nullptr;
        auto lo_type = fig_is_object(lo) ? fig_text(kiwi_field(*lo, "type")) : std::nullopt;
        auto hi_type = fig_is_object(hi) ? fig_text(kiwi_field(*hi, "type")) : std::nullopt;
        // The file gives a minimum and a maximum; the output has one size, so both must be of the
        // same type. FIXED 120 to 120 becomes `fixed` 120, while FIXED 100 to 200 falls through to
        // the note and `fill` 1. FIXED may be 0, FLEX must be above 0, both at most 1000000, and
        // HUG needs no value.
        if (lo_type && hi_type && *lo_type == *hi_type) {
            auto v = fig_number_field(*lo, "value"), w = fig_number_field(*hi, "value");
            const bool same = v && w && *v == *w && *v <= 1000000;
            if (*lo_type == "FIXED" && same && *v >= 0) track = grid_track("fixed", *v);
            if (*lo_type == "FLEX" && same && *v > 0) track = grid_track("fill", *v);
            if (*lo_type == "HUG") track = grid_track("hug", 0);
        }
        if (!track) {
            note(ctx,
                 std::string(interface_text(
                     "grid track sizing is unsupported or malformed; affected tracks use equal sizing")));
            track = grid_track("fill", 1);
        }
        out.push_back(std::move(*track));
    }
    return out;
}

// An axis without a usable list leaves its member out, which stands for equal tracks. The result
// may thus be an empty object, but map_fig_node still stores it for a grid layer.
json collect_fig_grid_tracks(FigMapContext& ctx, const LayerStack& stack) {
    json out = json::object();
    if (auto c = map_fig_grid_track_sizing(ctx, stack, "gridColumns", "gridColumnsSizing"))
        out["columnTracks"] = std::move(*c);
    if (auto r = map_fig_grid_track_sizing(ctx, stack, "gridRows", "gridRowsSizing"))
        out["rowTracks"] = std::move(*r);
    return out;
}

// Milliseconds from seconds, halves away from zero; null when not finite.
json fig_millis(double seconds) {
    const double ms = std::round(seconds * 1000);
    return std::isfinite(ms) ? json(ms) : json(nullptr);
}

// Conditional actions open at most this many levels deep.
constexpr int kMaxFigActionDepth = 15;

// Turns one action into its REST form, or gives none when it has nothing to do or can't be
// expressed. `depth` counts the conditionals around the action; map_fig_interactions starts at 0
// and only the CONDITIONAL branch raises it.
std::optional<json> map_prototype_action(FigMapContext& ctx, const KiwiValue& action, int depth) {
    if (!fig_is_object(&action)) return std::nullopt;
    // An action without a connection type is taken for a link to another layer, so it still needs
    // a readable destination further down to be kept.
    const std::string kind(fig_text(kiwi_field(action, "connectionType")).value_or("INTERNAL_NODE"));
    if (kind == "URL") {
        auto url = fig_text(kiwi_field(action, "connectionURL"));
        if (!url) return std::nullopt;
        return json{{"type", "URL"}, {"url", std::string(*url)}};
    }
    if (kind == "BACK" || kind == "CLOSE") return json{{"type", kind}};
    if (kind == "NONE") return std::nullopt;
    if (kind == "SET_VARIABLE_MODE") {
        auto collection = read_fig_guid_field(kiwi_field(action, "targetVariableSetID"));
        const KiwiValue* mode = kiwi_field(action, "targetVariableModeID");
        auto mode_id = mode ? read_fig_guid(*mode) : std::nullopt;
        // Unreadable ids are written as null instead of dropping the action, so that the reader
        // can see an action was there. SET_VARIABLE does the same with its variable.
        return json{{"type", "SET_VARIABLE_MODE"},
                    {"variableCollectionId", collection ? json(*collection) : json(nullptr)},
                    {"variableModeId", mode_id ? json(*mode_id) : json(nullptr)}};
    }
    if (kind == "SET_VARIABLE") {
        std::optional<std::string> variable;
        if (const KiwiValue* target = kiwi_field(action, "targetVariable"); fig_is_object(target))
            variable = read_fig_ref(kiwi_field(*target, "id"));
        // The variable may be named in two places. `targetVariable.id` is tried first and
        // `targetVariableID` only when that gives nothing.
        if (!variable)
            if (const KiwiValue* id = kiwi_field(action, "targetVariableID")) variable = read_fig_guid(*id);
        json out = json{{"type", "SET_VARIABLE"}, {"variableId", variable ? json(*variable) : json(nullptr)}};
        if (const KiwiValue* data = kiwi_field(action, "targetVariableData"))
            if (auto value = map_fig_variable_value(*data, 0)) out["variableValue"] = std::move(*value);
        return out;
    }
    // A conditional nested deeper than the limit doesn't match here and reaches the check for
    // unknown kinds below, where it is reported and dropped. The recursion therefore ends on any
    // input.
    if (kind == "CONDITIONAL" && depth <= kMaxFigActionDepth) {
        json blocks = json::array();
        if (const KiwiArray* list = fig_array(kiwi_field(action, "conditionalActions")))
            for (const KiwiValue& element : *list) {
                // A block is pushed for every element of the list, even one that is no object or
                // whose actions were all dropped, so the order and number of the blocks match the
                // file.
                json block = json{{"actions", json::array()}};
                if (const KiwiArray* actions =
                        fig_is_object(&element) ? fig_array(kiwi_field(element, "actions")) : nullptr)
                    for (const KiwiValue& a : *actions)
                        if (auto m = map_prototype_action(ctx, a, depth + 1))
                            block["actions"].push_back(std::move(*m));
                // A condition that can't be mapped becomes an empty object. Leaving it out would
                // make the block look as if it had no condition at all.
                if (const KiwiValue* condition =
                        fig_is_object(&element) ? kiwi_field(element, "condition") : nullptr)
                    block["condition"] = map_fig_variable_value(*condition, 0).value_or(json::object());
                blocks.push_back(std::move(block));
            }
        return json{{"type", "CONDITIONAL"}, {"conditionalBlocks", std::move(blocks)}};
    }
    if (kind != "INTERNAL_NODE") {
        note(ctx, fmt::format(kNotePrototypeActionsLater, fmt::arg("kind", lower_spaced(kind))));
        return std::nullopt;
    }
    const KiwiValue* dest = kiwi_field(action, "transitionNodeID");
    auto dest_id = dest ? read_fig_guid(*dest) : std::nullopt;
    // A link without a destination has nowhere to lead and is dropped without a note; the caller
    // then drops the whole interaction if no other action is left.
    if (!dest_id) return std::nullopt;
    json out = json::object();
    out["type"] = "NODE";
    out["destinationId"] = *dest_id;
    const std::string nav(fig_text(kiwi_field(action, "navigationType")).value_or("NAVIGATE"));
    out["navigation"] = nav == "SWAP_STATE" ? std::string("CHANGE_TO") : nav;
    if (auto t = fig_text(kiwi_field(action, "transitionType"))) {
        struct Form {
            std::string_view prefix, type;
            bool opposite;
        };
        // Directional transitions are recognised by prefix, with the side as the rest of the name.
        // The flag says that the file names the side a layer comes from while the output names the
        // way it moves.
        static constexpr Form kForms[] = {{"SLIDE_FROM_", "SLIDE_IN", true},
                                          {"PUSH_FROM_", "PUSH", true},
                                          {"MOVE_FROM_", "MOVE_IN", true},
                                          {"SLIDE_OUT_TO_", "SLIDE_OUT", false},
                                          {"MOVE_OUT_TO_", "MOVE_OUT", false}};
        json transition = json::object();
        if (*t == "DISSOLVE" || *t == "FADE") transition["type"] = "DISSOLVE";
        if (*t == "SMART_ANIMATE" || *t == "MAGIC_MOVE") transition["type"] = "SMART_ANIMATE";
        if (*t == "SCROLL_ANIMATE") transition["type"] = "SCROLL_ANIMATE";
        for (const Form& f : kForms)
            if (!transition.contains("type") && t->starts_with(f.prefix)) {
                const std::string_view side = t->substr(f.prefix.size());
                // An unknown side becomes TOP and is not turned round. For the known ones
                // SLIDE_FROM_LEFT gives SLIDE_IN with direction RIGHT, while SLIDE_OUT_TO_LEFT
                // gives SLIDE_OUT with direction LEFT.
                std::string dir = side == "LEFT" || side == "RIGHT" || side == "TOP" || side == "BOTTOM"
                                      ? std::string(side)
                                      : "TOP";
                if (f.opposite && (side == "LEFT" || side == "RIGHT" || side == "TOP" || side == "BOTTOM"))
                    dir = side == "LEFT"    ? "RIGHT"
                          : side == "RIGHT" ? "LEFT"
                          : side == "TOP"   ? "BOTTOM"
                                            : "TOP";
                transition["type"] = std::string(f.type);
                transition["direction"] = dir;
            }
        // A transition of an unknown type is left out together with its duration and easing, while
        // the link itself stays. A known one without a duration lasts 300 milliseconds.
        if (transition.contains("type")) {
            auto duration = fig_number(kiwi_field(action, "transitionDuration"));
            transition["duration"] = duration ? fig_millis(*duration) : json(300);
            const std::string easing(fig_text(kiwi_field(action, "easingType")).value_or(""));
            static constexpr std::pair<std::string_view, std::string_view> kEasings[] = {
                {"LINEAR", "LINEAR"},
                {"EASE_IN", "EASE_IN"},
                {"IN_CUBIC", "EASE_IN"},
                {"INOUT_CUBIC", "EASE_IN_AND_OUT"},
                {"IN_BACK_CUBIC", "EASE_IN_BACK"},
                {"OUT_BACK_CUBIC", "EASE_OUT_BACK"},
                {"INOUT_BACK_CUBIC", "EASE_IN_AND_OUT_BACK"},
                {"GENTLE_SPRING", "GENTLE"},
                {"CUSTOM_CUBIC", "CUSTOM_CUBIC_BEZIER"}};
            // The fallback for a missing easing and for any name outside the table. The table thus
            // needs no row for names that mean EASE_OUT.
            std::string name = "EASE_OUT";
            for (const auto& [fig, rest] : kEasings)
                if (fig == easing) name = rest;
            json e = json{{"type", name}};
            if (name == "CUSTOM_CUBIC_BEZIER")
                if (const KiwiArray* f = fig_array(kiwi_field(action, "easingFunction"))) {
                    std::vector<double> n;
                    for (const KiwiValue& v : *f)
                        if (auto x = fig_number(&v)) n.push_back(*x);
                    // The curve needs four numbers, taken as x1, y1, x2 and y2; further ones are
                    // ignored. With fewer, the easing keeps its custom type but has no control
                    // points.
                    if (n.size() >= 4)
                        e["easingFunctionCubicBezier"] =
                            json{{"x1", n[0]}, {"y1", n[1]}, {"x2", n[2]}, {"y2", n[3]}};
                }
            transition["easing"] = std::move(e);
            out["transition"] = std::move(transition);
        }
    }
    if (auto keep = fig_bool(kiwi_field(action, "transitionPreserveScroll")))
        out["preserveScrollPosition"] = *keep;
    if (const KiwiValue* pos = kiwi_field(action, "overlayRelativePosition")) {
        auto x = fig_is_object(pos) ? fig_number_field(*pos, "x") : std::nullopt;
        auto y = fig_is_object(pos) ? fig_number_field(*pos, "y") : std::nullopt;
        out["overlayRelativePosition"] =
            json{{"x", x ? json(*x) : json(nullptr)}, {"y", y ? json(*y) : json(nullptr)}};
    }
    return out;
}

// Writes `interactions` when at least one is left. Dropped are those marked deleted and those for
// which map_prototype_action gave no action, because a trigger that does nothing is of no use to a
// reader.
void map_fig_interactions(FigMapContext& ctx, json& obj, const LayerStack& stack) {
    const KiwiArray* list = fig_array(stack_field(stack, "prototypeInteractions"));
    if (!list) return;
    json out = json::array();
    for (const KiwiValue& interaction : *list) {
        if (fig_bool(kiwi_field(interaction, "isDeleted")) == true) continue;
        const KiwiValue* event = kiwi_field(interaction, "event");
        // A click is assumed when the event or its type is missing. Three trigger names are
        // translated and the others pass through unchanged.
        std::string type = "ON_CLICK";
        if (fig_is_object(event))
            if (auto t = fig_text(kiwi_field(*event, "interactionType")))
                type = *t == "DRAG"        ? "ON_DRAG"
                       : *t == "MOUSE_IN"  ? "MOUSE_ENTER"
                       : *t == "MOUSE_OUT" ? "MOUSE_LEAVE"
                                           : std::string(*t);
        json trigger = json{{"type", type}};
        if (fig_is_object(event)) {
            if (auto t = fig_number(kiwi_field(*event, "transitionTimeout")))
                trigger["timeout"] = fig_millis(*t);
            // Once a key trigger is present `keyCodes` is written even when empty, so the reader
            // can tell a key event from other events. Any device whose name contains KEYBOARD is
            // reported as plain KEYBOARD.
            if (const KiwiValue* key = kiwi_field(*event, "keyTrigger")) {
                json codes = json::array();
                if (const KiwiArray* list_codes =
                        fig_is_object(key) ? fig_array(kiwi_field(*key, "keyCodes")) : nullptr)
                    for (const KiwiValue& c : *list_codes)
                        if (auto n = fig_number(&c)) codes.push_back(*n);
                trigger["keyCodes"] = std::move(codes);
                if (auto device =
                        fig_is_object(key) ? fig_text(kiwi_field(*key, "triggerDevice")) : std::nullopt)
                    trigger["device"] = device->find("KEYBOARD") != std::string_view::npos
                                            ? std::string("KEYBOARD")
                                            : std::string(*device);
            }
        }
        json actions = json::array();
        if (const KiwiArray* list_actions = fig_array(kiwi_field(interaction, "actions")))
            for (const KiwiValue& a : *list_actions)
                if (auto m = map_prototype_action(ctx, a, 0)) actions.push_back(std::move(*m));
        if (actions.empty()) continue;
        out.push_back(json{{"trigger", std::move(trigger)}, {"actions", std::move(actions)}});
    }
    if (!out.empty()) obj["interactions"] = std::move(out);
}

// Writes the members that all layer types share. `type` is the type in the output, not the file's.
// `parent` is null for layers without a parent in this walk and for connector parts.
// map_fig_plain_layer bypasses this function, so read_plain_members has to give the same results
// for the members it knows.
void map_fig_layer_fields(FigMapContext& ctx, json& obj, const LayerStack& stack, std::string_view type,
                          const geom::Affine& placement, const LayerContext* parent,
                          const LayerContext& here) {
    if (auto v = stack_bool(stack, "visible")) obj["visible"] = *v;
    if (auto v = stack_bool(stack, "locked")) obj["locked"] = *v;
    if (auto v = stack_bool(stack, "mask")) obj["isMask"] = *v;
    if (auto m = stack_text(stack, "maskType"))
        obj["maskType"] = *m == "OUTLINE" ? std::string("VECTOR") : std::string(*m);
    copy_fig_number(obj, stack, "opacity", "opacity");
    if (auto b = stack_text(stack, "blendMode"); b && *b != "UNSET") obj["blendMode"] = std::string(*b);
    geom::Affine t;
    // layer_geometry has worked out a size and transform when an enclosing instance is resized.
    // Those then replace the stored ones; otherwise both are read from the stack, and a missing
    // transform counts as the identity.
    if (here.geometry) {
        obj["size"] = fig_object("x", here.size.x, "y", here.size.y);
        t = here.transform;
    } else {
        if (const KiwiValue* size = stack_field(stack, "size"))
            if (auto s = read_fig_vector(*size)) obj["size"] = fig_object("x", s->x, "y", s->y);
        if (const KiwiValue* tv = stack_field(stack, "transform"))
            if (auto r = read_fig_transform(*tv)) t = *r;
    }
    // `placement` is the identity except below groups and boolean operations, whose transform it
    // carries. Multiplying from the left puts the layer into the coordinates of the nearest
    // ancestor that has its own.
    obj["relativeTransform"] = fig_transform_json(placement * t);
    map_paints_and_strokes(ctx, obj, stack, type);
    copy_fig_number(obj, stack, "cornerRadius", "cornerRadius");
    copy_fig_number(obj, stack, "cornerSmoothing", "cornerSmoothing");
    if (stack_bool(stack, "rectangleCornerRadiiIndependent") == true)
        obj["rectangleCornerRadii"] =
            json::array({stack_number(stack, "rectangleTopLeftCornerRadius").value_or(0),
                         stack_number(stack, "rectangleTopRightCornerRadius").value_or(0),
                         stack_number(stack, "rectangleBottomRightCornerRadius").value_or(0),
                         stack_number(stack, "rectangleBottomLeftCornerRadius").value_or(0)});
    const std::string_view horizontal =
        constraint_name(stack, "horizontalConstraint", "LEFT", "RIGHT", "LEFT_RIGHT");
    const std::string_view vertical =
        constraint_name(stack, "verticalConstraint", "TOP", "BOTTOM", "TOP_BOTTOM");
    // The import reads no constraints as left and top.
    if (!ctx.for_import || horizontal != "LEFT" || vertical != "TOP")
        obj["constraints"] =
            fig_object("horizontal", std::string(horizontal), "vertical", std::string(vertical));
    if (type == "FRAME" || type == "SECTION" || type == "INSTANCE" || type == "COMPONENT" ||
        type == "COMPONENT_SET") {
        // The file stores the opposite: `frameMaskDisabled`. A container without that member clips
        // its content. GROUP isn't in the list, so a group gets neither this member nor an auto
        // layout.
        auto disabled = stack_bool(stack, "frameMaskDisabled");
        obj["clipsContent"] = disabled ? !*disabled : true;
        map_fig_auto_layout(obj, stack);
    }
    copy_fig_number(obj, stack, "stackChildPrimaryGrow", "layoutGrow");
    if (stack_text(stack, "stackChildAlignSelf") == "STRETCH") obj["layoutAlign"] = "STRETCH";
    if (stack_text(stack, "stackPositioning") == "ABSOLUTE") obj["layoutPositioning"] = "ABSOLUTE";
    for (const auto& [field, w, h] :
         {std::tuple{"minSize", "minWidth", "minHeight"}, std::tuple{"maxSize", "maxWidth", "maxHeight"}}) {
        const KiwiValue* limit = stack_field(stack, field);
        const KiwiValue* value = fig_is_object(limit) ? kiwi_field(*limit, "value") : nullptr;
        if (!fig_is_object(value)) continue;
        // A limit of 0 or less and one of 1e9 or more both stand for no limit and are left out, so
        // a `minSize` with x 200 and y 0 writes `minWidth` alone.
        for (const auto& [axis, key] : {std::pair{"x", w}, std::pair{"y", h}})
            if (auto v = fig_number_field(*value, axis); v && *v > 0 && *v < 1e9) obj[key] = *v;
    }
    // Grid placement has a meaning only inside a grid, so the parent's stack is asked for its
    // mode. For an instance's children that is the stack with the main's record put under it,
    // which is how a grid set on the main is seen here.
    if (parent && stack_text(parent->stack, "stackMode") == "GRID") {
        for (const auto& [anchor, tracks, key] :
             {std::tuple{"gridColumnAnchor", "gridColumns", "gridColumnAnchorIndex"},
              std::tuple{"gridRowAnchor", "gridRows", "gridRowAnchorIndex"}}) {
            auto id = stack_field(stack, anchor) ? read_fig_guid(*stack_field(stack, anchor)) : std::nullopt;
            if (!id) continue;
            // The anchor is the id of a track, while the output wants its index. With parent
            // columns A, B, C an anchor of C becomes 2. An id that isn't among the parent's tracks
            // writes nothing.
            const auto ids = read_fig_ordered_ids(parent->stack, tracks);
            if (auto at = std::find(ids.begin(), ids.end(), *id); at != ids.end())
                obj[key] = static_cast<std::uint64_t>(at - ids.begin());
        }
        copy_fig_number(obj, stack, "gridColumnSpan", "gridColumnSpan");
        copy_fig_number(obj, stack, "gridRowSpan", "gridRowSpan");
        for (const char* key : {"gridChildHorizontalAlign", "gridChildVerticalAlign"})
            if (auto a = stack_text(stack, key)) obj[key] = std::string(*a);
    }
    if (const KiwiArray* exports = fig_array(stack_field(stack, "exportSettings"));
        exports && !exports->empty()) {
        json list = json::array();
        for (const KiwiValue& e : *exports)
            list.push_back(map_fig_export_setting(e));
        obj["exportSettings"] = std::move(list);
    }
    if (auto s = stack_bool(stack, "sectionContentsHidden")) obj["sectionContentsHidden"] = *s;
    map_fig_interactions(ctx, obj, stack);
    // Names outside these three, and scroll behaviours outside the two below, are not written, so
    // the reader's own defaults apply to them.
    if (auto d = stack_text(stack, "scrollDirection")) {
        if (*d == "BOTH") obj["overflowDirection"] = "HORIZONTAL_AND_VERTICAL_SCROLLING";
        if (*d == "VERTICAL") obj["overflowDirection"] = "VERTICAL_SCROLLING";
        if (*d == "HORIZONTAL") obj["overflowDirection"] = "HORIZONTAL_SCROLLING";
    }
    if (auto b = stack_text(stack, "scrollBehavior")) {
        if (*b == "STICKY_SCROLLS") obj["scrollBehavior"] = "STICKY_SCROLLS";
        if (*b == "FIXED_WHEN_CHILD_OF_SCROLLING_FRAME") obj["scrollBehavior"] = "FIXED";
    }
    copy_fig_string(obj, stack, "overlayPositionType", "overlayPositionType");
    copy_fig_string(obj, stack, "overlayBackgroundInteraction", "overlayBackgroundInteraction");
    if (const KiwiValue* bg = stack_field(stack, "overlayBackgroundAppearance")) {
        auto type = fig_is_object(bg) ? fig_text(kiwi_field(*bg, "backgroundType")) : std::nullopt;
        const KiwiValue* c = fig_is_object(bg) ? kiwi_field(*bg, "backgroundColor") : nullptr;
        obj["overlayBackground"] = json{{"type", std::string(type.value_or("NONE"))},
                                        {"color", c ? read_fig_color(c) : json(nullptr)}};
    }
    // Comes last so that the bindings are added to an object whose other members are already
    // there. map_fig_text runs later still and keeps the bindings found under `style`.
    map_fig_variable_bindings(ctx, obj, stack);
}

// --- Text --------------------------------------------------------------------------------------------

// Toward zero to an unsigned 64-bit integer: negative gives 0, beyond the range the largest.
std::uint64_t saturating_u64(double x) {
    // The comparison is written this way round so that NaN also gives 0. Converting a negative,
    // too large or NaN double to an unsigned integer is undefined in C++, and the two early
    // returns keep such values away from the cast.
    if (!(x > 0)) return 0;
    if (x >= 18446744073709551615.0) return 18446744073709551615ull;
    return static_cast<std::uint64_t>(x);
}

// Paragraph fields: each walks down the stack past values it cannot use.
void map_fig_text_paragraph_fields(json& style, const LayerStack& stack) {
    // Searches from the end of the stack, where the strongest override stands, down to the layer's
    // own record. A value of the wrong type is passed over, so a broken override lets the value
    // beneath it show.
    auto walk = [&](std::string_view field, auto usable) {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (const KiwiValue* v = *it ? kiwi_field(**it, field) : nullptr)
                if (usable(*v)) return v;
        return static_cast<const KiwiValue*>(nullptr);
    };
    if (const KiwiValue* v = walk("listSpacing", [](const KiwiValue& x) {
            return !std::holds_alternative<bool>(x.v) && fig_number(&x).has_value();
        }))
        style["listSpacing"] = *fig_number(v);
    for (const char* field : {"hangingList", "hangingPunctuation"})
        if (const KiwiValue* v =
                walk(field, [](const KiwiValue& x) { return std::holds_alternative<bool>(x.v); }))
            style[field] = std::get<bool>(v->v);
    if (const KiwiValue* v = walk("leadingTrim", [](const KiwiValue& x) {
            auto t = fig_text(&x);
            return t == "CAP_HEIGHT" || t == "NONE";
        }))
        style["leadingTrim"] = std::string(*fig_text(v));
}

// The style members of a text. It serves the whole layer with its full stack, and each range of a
// style run with a stack of just that entry; in the second case `default_size` carries the layer's
// font size.
json fig_text_style(const LayerStack& stack, std::optional<double> default_size = std::nullopt) {
    json style = json::object();
    if (const KiwiValue* font = stack_field(stack, "fontName"); fig_is_object(font)) {
        auto text = [&](std::string_view f) {
            // An empty family, style or PostScript name is treated as absent, so the reader falls
            // back to its default instead of looking for a font without a name.
            auto t = fig_text(kiwi_field(*font, f));
            return t && !t->empty() ? t : std::nullopt;
        };
        if (auto f = text("family")) style["fontFamily"] = std::string(*f);
        if (auto f = text("style")) style["fontStyle"] = rest::canonical_font_style_name(*f);
        if (auto f = text("postscript")) style["fontPostScriptName"] = std::string(*f);
    }
    copy_fig_number(style, stack, "fontSize", "fontSize");
    copy_fig_number(style, stack, "paragraphSpacing", "paragraphSpacing");
    copy_fig_number(style, stack, "paragraphIndent", "paragraphIndent");
    map_fig_text_paragraph_fields(style, stack);
    copy_fig_string(style, stack, "textCase", "textCase");
    copy_fig_string(style, stack, "textDecoration", "textDecoration");
    if (auto skip = stack_bool(stack, "textDecorationSkipInk")) style["textDecorationSkipInk"] = *skip;
    copy_fig_string(style, stack, "leadingTrim", "leadingTrim");
    // The size that relative letter spacing is measured against: the stack's own, then the
    // caller's default, then 12. A range that changes only its letter spacing thus uses the size
    // of its layer.
    const double font_size = stack_number(stack, "fontSize").value_or(default_size.value_or(12));
    auto number_or_null = [](double v) { return std::isfinite(v) ? json(v) : json(nullptr); };
    if (const KiwiValue* ls = stack_field(stack, "letterSpacing")) {
        double spacing = 0;
        // An empty object means no extra spacing and gives 0. With a font size of 20, a value of 5
        // in PERCENT gives 1 pixel, 5 in PIXELS stays 5, and any other unit is a factor of the
        // size, so 0.05 gives 1 as well.
        if (const auto* o = std::get_if<model::json::KiwiObject>(&ls->v); o && !o->empty()) {
            const double v = fig_number_field(*ls, "value").value_or(0);
            auto units = fig_text(kiwi_field(*ls, "units"));
            if (units == "PERCENT") {
                // The percentage is kept beside the pixel value, because once it is multiplied by
                // a font size the relation to that size is lost.
                style["_letterSpacingPercent"] = v;
                spacing = v / 100 * font_size;
            } else if (units == "PIXELS") {
                spacing = v;
            } else {
                spacing = v * font_size;
            }
        }
        style["letterSpacing"] = number_or_null(spacing);
    }
    if (const KiwiValue* lh = stack_field(stack, "lineHeight")) {
        const bool object = fig_is_object(lh);
        const double v = object ? fig_number_field(*lh, "value").value_or(100) : 100;
        auto units = object ? fig_text(kiwi_field(*lh, "units")) : std::nullopt;
        // 100 percent stands for the font's natural line height, tested with a small tolerance for
        // rounding in the file. Any other percentage is relative to the font size, and a value
        // without a known unit is a factor: 1.5 becomes 150.
        if (units == "PERCENT" && std::abs(v - 100) < 0.000001) {
            style["lineHeightUnit"] = "INTRINSIC_%";
        } else if (units == "PERCENT") {
            style["lineHeightUnit"] = "FONT_SIZE_%";
            style["lineHeightPercentFontSize"] = v;
        } else if (units == "PIXELS") {
            style["lineHeightUnit"] = "PIXELS";
            style["lineHeightPx"] = v;
        } else {
            style["lineHeightUnit"] = "FONT_SIZE_%";
            style["lineHeightPercentFontSize"] = number_or_null(v * 100);
        }
    }
    copy_fig_string(style, stack, "textAlignHorizontal", "textAlignHorizontal");
    copy_fig_string(style, stack, "textAlignVertical", "textAlignVertical");
    // Ending truncation replaces the resize mode, but only when a resize mode is present.
    // read_fig_plain_text keeps to the same condition.
    if (auto r = stack_text(stack, "textAutoResize"))
        style["textAutoResize"] =
            stack_text(stack, "textTruncation") == "ENDING" ? std::string("TRUNCATE") : std::string(*r);
    copy_fig_number(style, stack, "maxLines", "maxLines");
    if (const KiwiValue* link = stack_field(stack, "hyperlink"); fig_is_object(link))
        if (auto url = fig_text(kiwi_field(*link, "url")))
            style["hyperlink"] = json{{"type", "URL"}, {"url", std::string(*url)}};
    return style;
}

void map_fig_text_lines(json& obj, const KiwiValue& data);
void map_fig_style_runs(FigMapContext& ctx, json& obj, const LayerStack& stack, const KiwiValue& data);

// `characters` is written even for a text without any. The style comes next, then lines and style
// runs, which exist only when `textData` is an object. map_fig_prop_refs may later replace the
// characters, so it has to run after this.
void map_fig_text(FigMapContext& ctx, json& obj, const LayerStack& stack) {
    auto chars = fig_text_characters(stack);
    obj["characters"] = chars ? std::string(*chars) : std::string();
    json style = fig_text_style(stack);
    // Bindings stored under `style` before this call are carried over, since the assignment that
    // follows replaces the whole object.
    if (auto bound = obj.find("style"); bound != obj.end() && bound->contains("boundVariables"))
        style["boundVariables"] = (*bound)["boundVariables"];
    obj["style"] = std::move(style);
    const KiwiValue* data = stack_field(stack, "textData");
    if (!fig_is_object(data)) return;
    map_fig_text_lines(obj, *data);
    map_fig_style_runs(ctx, obj, stack, *data);
}

// A line's nesting below the outermost level: a list's first level is the format's level 1.
static std::uint64_t fig_line_nesting(const KiwiValue& line, bool listed) {
    // The raw level is cut to a whole number from 0 to 255. A list line of level 1 gives 0 and one
    // of level 3 gives 2, while a line outside a list keeps its level. A missing or non-finite
    // level counts as 0.
    auto n = fig_number(kiwi_field(line, "indentationLevel"));
    const double level = n && std::isfinite(*n) ? std::clamp(std::trunc(*n), 0.0, 255.0) : 0;
    return static_cast<std::uint64_t>(listed && level > 0 ? level - 1 : level);
}

// `lineTypes`, `lineIndentations` and `listStartOffsets` of a text's lines, each when one line needs it.
void map_fig_text_lines(json& obj, const KiwiValue& data) {
    // The three arrays grow together, one element per line, so an index means the same line in
    // each. Flags gathered on the way decide which of them are written.
    if (const KiwiArray* lines = fig_array(kiwi_field(data, "lines"))) {
        json types = json::array(), offsets = json::array(), indents = json::array();
        bool listed = false, offset = false, nested = false;
        for (const KiwiValue& line : *lines) {
            auto t = fig_text(kiwi_field(line, "lineType"));
            const char* type = t == "UNORDERED_LIST" ? "UNORDERED" : t == "ORDERED_LIST" ? "ORDERED" : "NONE";
            listed = listed || std::string_view(type) != "NONE";
            types.push_back(type);
            auto n = fig_number(kiwi_field(line, "listStartOffset"));
            // The offset is cut to a whole number that fits 32 bits, the width the import stores
            // it in.
            const auto v = static_cast<std::uint64_t>(n ? std::clamp(std::trunc(*n), 0.0, 4294967295.0) : 0);
            offset = offset || v != 0;
            offsets.push_back(v);
            const std::uint64_t level = fig_line_nesting(line, std::string_view(type) != "NONE");
            nested = nested || level != 0;
            indents.push_back(level);
        }
        // Indentations are written only together with list types; a text without any list line
        // keeps neither. Start offsets depend on their own flag alone.
        if (listed) obj["lineTypes"] = std::move(types);
        if (listed && nested) obj["lineIndentations"] = std::move(indents);
        if (offset) obj["listStartOffsets"] = std::move(offsets);
    }
}

}  // namespace

// Answers whether map_fig_style_runs would write anything, using the same rule: at least one
// character has a style id that isn't 0 after conversion.
bool fig_text_has_runs(const KiwiValue& data) {
    const KiwiArray* ids = fig_array(kiwi_field(data, "characterStyleIDs"));
    for (std::size_t i = 0; ids && i < ids->size(); ++i)
        if (auto n = fig_number(&(*ids)[i]); n && saturating_u64(*n) != 0) return true;
    return false;
}

namespace {

// `characterStyleOverrides` and `styleOverrideTable` of a text's style runs, when a character has one.
void map_fig_style_runs(FigMapContext& ctx, json& obj, const LayerStack& stack, const KiwiValue& data) {
    // `characterStyleIDs` holds a style id per character and `styleOverrideTable` the settings of
    // each id. Id 0 stands for the layer's own style, so a list of zeros carries nothing.
    const KiwiArray* ids = fig_array(kiwi_field(data, "characterStyleIDs"));
    const KiwiArray* table = fig_array(kiwi_field(data, "styleOverrideTable"));
    json id_list = json::array();
    bool any = false;
    for (std::size_t i = 0; ids && i < ids->size(); ++i)
        if (auto n = fig_number(&(*ids)[i])) {
            const std::uint64_t v = saturating_u64(*n);
            any = any || v != 0;
            id_list.push_back(v);
        }
    // Nothing is written for a text without runs, not even empty members, so a caller with an
    // empty object of its own can test whether any runs came.
    if (!any) return;
    // Ranges convert their units at the layer's own font size.
    const auto layer_size = stack_number(stack, "fontSize");
    json styles = json::object();
    if (table)
        for (const KiwiValue& entry : *table) {
            auto sid = fig_is_object(&entry) ? fig_number(kiwi_field(entry, "styleID")) : std::nullopt;
            if (!sid) continue;
            // The entry is read as a one-record stack. Only what the range itself sets ends up in
            // its style; nothing is filled in from the layer.
            const LayerStack one{&entry};
            json s = fig_text_style(one, layer_size);
            if (const KiwiValue* fills = kiwi_field(entry, "fillPaints"))
                s["fills"] = collect_fig_paints(ctx, fills);
            // The text style of the range: a style of the file, or none (the empty GUID).
            if (const KiwiValue* ref = kiwi_field(entry, "styleIdForText")) {
                json linked = json::object();
                const KiwiValue* g = fig_is_object(ref) ? kiwi_field(*ref, "guid") : nullptr;
                if (auto id = g ? read_fig_guid(*g) : std::nullopt; id && *id == model::json::kEmptyFigGuid)
                    s["_figTextStyle"] = nullptr;
                else if (resolve_fig_style(ctx, one, "styleIdForText", "inheritTextStyleID", "text", linked))
                    s["_figTextStyle"] = linked["text"];
            }
            // Both the keys here and the ids above go through saturating_u64, so a key and the id
            // that refers to it still match when either is out of range. A later entry with the
            // same id replaces the earlier one.
            styles[std::to_string(saturating_u64(*sid))] = std::move(s);
        }
    obj["characterStyleOverrides"] = std::move(id_list);
    obj["styleOverrideTable"] = std::move(styles);
}

// --- Vector geometry ---------------------------------------------------------------------------------

void map_fig_geometry(FigMapContext& ctx, json& obj, const LayerStack& stack, std::string_view field) {
    // Reads the saved outlines of `fillGeometry` or `strokeGeometry`. Each path names a block of
    // drawing commands by its index in ctx.blobs. The member is written only if a path survives,
    // and map_fig_vector_geometry takes its absence as no outline.
    const KiwiArray* paths = fig_array(stack_field(stack, field));
    if (!paths || paths->empty()) return;
    json list = json::array();
    for (const KiwiValue& p : *paths) {
        auto blob = fig_number(kiwi_field(p, "commandsBlob"));
        if (!blob || *blob < 0 || *blob >= double(ctx.blobs.size())) continue;
        auto data = fig_commands_to_path_data(ctx.blobs[static_cast<std::size_t>(*blob)]);
        // A block that doesn't decode is reported, while one that decodes to nothing is dropped in
        // silence: it draws nothing, so nothing is lost.
        if (!data) {
            note(ctx, std::string(interface_text("damaged vector geometry was skipped")));
            continue;
        }
        if (data->empty()) continue;
        // The file's ODD is the even-odd rule; any other value, a missing one included, is read as
        // the non-zero rule.
        const bool odd = fig_text(kiwi_field(p, "windingRule")) == "ODD";
        list.push_back(json{{"path", std::move(*data)}, {"windingRule", odd ? "EVENODD" : "NONZERO"}});
    }
    if (!list.empty()) obj[std::string(field)] = std::move(list);
}

std::string stroke_cap_name(std::string_view c);

using StyleTable = FigStyleTable;

// The vector data's per-item style settings by style id; a later entry of an id wins.
StyleTable vector_style_table(const KiwiValue& data) {
    // The table holds pointers to entries inside `data`, so it must not be used after that value
    // is gone.
    StyleTable out;
    if (const KiwiArray* list = fig_array(kiwi_field(data, "styleOverrideTable")))
        for (const KiwiValue& e : *list)
            if (auto id = fig_is_object(&e) ? fig_number_field(e, "styleID") : std::nullopt)
                out[saturating_u64(*id)] = &e;
    return out;
}

// Id 0 means that no settings were given, so it is answered before the look-up even if the table
// has an entry 0. A null for another id means the file refers to settings it doesn't contain.
const KiwiValue* style_entry(const StyleTable& table, std::uint32_t id) {
    if (id == 0) return nullptr;
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

// Gives no value both for a missing join and for an unknown name. The caller that reports unknown
// joins therefore checks first that the member is present.
std::optional<model::StrokeJoin> join_of(std::optional<std::string_view> t) {
    if (t == "MITER") return model::StrokeJoin::miter;
    if (t == "BEVEL") return model::StrokeJoin::bevel;
    if (t == "ROUND") return model::StrokeJoin::round;
    return std::nullopt;
}

void map_fig_vector_network(FigMapContext& ctx, json& obj, const LayerStack& stack,
                            std::string_view fig_type);

// Maps the geometry and then reports a vector that ended with neither network nor outline. A
// connector is left out of that note, because map_fig_connector_line can still draw a line for it
// later.
void map_fig_vector_geometry(FigMapContext& ctx, json& obj, const LayerStack& stack,
                             std::string_view fig_type) {
    map_fig_vector_network(ctx, obj, stack, fig_type);
    if (fig_type != "VECTOR" || obj.contains("vectorNetworkRef") || obj.contains("fillGeometry") ||
        obj.contains("strokeGeometry") || stack_text(stack, "type") == "CONNECTOR")
        return;
    note(ctx, std::string(interface_text("vectors without geometry are empty")));
}

// Caps of the path's open ends set on their vertices.
void map_open_end_caps(json& obj, const LayerStack& stack, const FigVectorNetwork& net,
                       const StyleTable& table) {
    // Counts how many segment ends meet at each vertex. On the path 0-1-2 the counts are 1, 2, 1,
    // so vertices 0 and 2 are open ends. A segment that returns to its own start counts twice
    // there and leaves no open end.
    std::vector<std::uint32_t> ends(net.vertices.size(), 0);
    // Segment ends that point past the vertex list are skipped, so the counting stays within the
    // array and the indexing of net.vertices below is valid as well.
    for (const FigSegment& seg : net.segments)
        for (std::uint32_t v : {seg.start, seg.end})
            if (v < ends.size()) ++ends[v];
    std::vector<std::size_t> open;
    for (std::size_t v = 0; v < ends.size(); ++v)
        if (ends[v] == 1) open.push_back(v);
    if (open.empty()) return;
    auto own_cap = [&](std::size_t v) -> std::optional<std::string_view> {
        const KiwiValue* e = style_entry(table, net.vertices[v].style_id);
        return e ? fig_text(kiwi_field(*e, "strokeCap")) : std::nullopt;
    };
    // The start is the open end with the lowest vertex index and the cap end the one with the
    // highest; open ends between them are not looked at. With a single open end both are that same
    // vertex.
    auto first = own_cap(open.front()), last = own_cap(open.back());
    // When neither end has a cap of its own, the layer's `strokeCap` already says everything. When
    // just one has, the other is filled with the layer's cap, or NONE, so both members are written
    // together.
    if (!first && !last) return;
    const std::string layer_cap(stack_text(stack, "strokeCap").value_or("NONE"));
    obj["strokeCapStart"] = stroke_cap_name(first ? *first : std::string_view(layer_cap));
    obj["strokeCapEnd"] = stroke_cap_name(last ? *last : std::string_view(layer_cap));
}

// A line keeps the caps of its two ends as those of its network's two points.
void map_fig_line_caps(FigMapContext& ctx, json& obj, const LayerStack& stack) {
    const KiwiValue* data = stack_field(stack, "vectorData");
    if (!fig_is_object(data)) return;
    // Each failure here simply leaves the line with the cap of its layer. No note is given, since
    // the line itself is still drawn.
    auto blob = fig_number(kiwi_field(*data, "vectorNetworkBlob"));
    if (!blob || *blob < 0 || *blob >= double(ctx.blobs.size())) return;
    auto net = decode_vector_network_blob(ctx.blobs[static_cast<std::size_t>(*blob)]);
    if (!net) return;
    map_open_end_caps(obj, stack, *net, vector_style_table(*data));
}

// Writes the saved outlines first and then tries to give a vector its editable network. Each early
// return leaves those outlines as the result, so a damaged or unusable network costs the editing
// points but not the picture.
void map_fig_vector_network(FigMapContext& ctx, json& obj, const LayerStack& stack,
                            std::string_view fig_type) {
    map_fig_geometry(ctx, obj, stack, "fillGeometry");
    map_fig_geometry(ctx, obj, stack, "strokeGeometry");
    // Other shapes that come through here, stars and regular polygons, are described by their
    // point count and inner radius and need no network.
    if (fig_type != "VECTOR") {
        copy_fig_number(obj, stack, "count", "pointCount");
        copy_fig_number(obj, stack, "starInnerScale", "innerRadius");
        return;
    }
    const KiwiValue* data = stack_field(stack, "vectorData");
    if (!fig_is_object(data)) return;
    auto blob = fig_number(kiwi_field(*data, "vectorNetworkBlob"));
    if (!blob || *blob < 0 || *blob >= double(ctx.blobs.size())) return;
    auto net = decode_vector_network_blob(ctx.blobs[static_cast<std::size_t>(*blob)]);
    if (!net) {
        note(ctx, std::string(interface_text("damaged vector networks import as outlines")));
        return;
    }
    const StyleTable table = vector_style_table(*data);
    bool styled_segment = false, missing_segment = false;
    // The conditional picks which of the two flags the assignment sets: the segment's settings
    // exist but aren't used, or the file lacks them. Flags are used so that each note is given
    // once per vector and not once per segment.
    for (const FigSegment& seg : net->segments)
        if (seg.style_id != 0) (table.contains(seg.style_id) ? styled_segment : missing_segment) = true;
    if (styled_segment)
        note(
            ctx,
            "style settings of some vector segments aren't supported; those segments use the layer's stroke");
    if (missing_segment)
        note(ctx,
             "some vector segments refer to style settings missing from the file; they use the layer's "
             "stroke");
    if (net->segments.empty()) return;
    // A paint counts as visible unless it has `visible` set to false, since a paint without that
    // member is shown.
    bool visible_fill = false;
    if (const json* fills = obj.contains("fills") ? &obj["fills"] : nullptr; fills && fills->is_array())
        for (const json& f : *fills)
            visible_fill = visible_fill || !(f.is_object() && f.contains("visible") && f["visible"] == false);
    // Without regions the network has no area to fill, although the layer shows a fill. The saved
    // outline is kept alone in that case, because the network would lose the filled area.
    if (visible_fill && net->regions.empty() && obj.contains("fillGeometry")) return;
    model::json::MappingContext mc{stack, std::nullopt};
    // The scale between the size the network was drawn at and the layer's size, one per axis. It
    // goes into the stored vertices and segments and so has to be part of the cache key below.
    const double sx = model::json::fig_normalized_scale(mc, *data, 'x');
    const double sy = model::json::fig_normalized_scale(mc, *data, 'y');
    const auto layer_join = join_of(stack_text(stack, "strokeJoin")).value_or(model::StrokeJoin::miter);
    bool missing_point = false, unknown_join = false, own_join = false;
    // Checks the settings of the single points before converting them. A point without settings is
    // skipped, and the flags separate three cases: settings missing from the file, a join name
    // that isn't known, and a join that differs from the layer's.
    for (const FigVertex& v : net->vertices) {
        if (v.style_id == 0) continue;
        const KiwiValue* e = style_entry(table, v.style_id);
        if (!e) {
            missing_point = true;
            continue;
        }
        if (const KiwiValue* j = kiwi_field(*e, "strokeJoin")) {
            auto join = join_of(fig_text(j));
            unknown_join = unknown_join || !join;
            own_join = own_join || (join && *join != layer_join);
        }
    }
    // Fill paints of single regions aren't carried over; the note tells the user that the layer's
    // fill is used. Only regions whose settings are present and hold `fillPaints` are reported.
    for (const FigRegion& r : net->regions)
        if (const KiwiValue* e = style_entry(table, r.style_id); e && kiwi_field(*e, "fillPaints"))
            note(ctx, std::string(interface_text(
                          "filled areas of a vector with their own fill use the layer's fill")));
    if (missing_point)
        note(ctx,
             "some vector points refer to point settings missing from the file; they use the layer's joins "
             "and "
             "plain corners");
    if (unknown_join)
        note(ctx, std::string(interface_text("vector points with unknown stroke joins use the layer join")));
    if (own_join && (obj.contains("strokeDashes") || obj.contains("strokeWidthProfile")))
        note(
            ctx,
            "point stroke joins were preserved; dashed or variable-width strokes render with the layer join");
    map_open_end_caps(obj, stack, *net, table);
    // Copies of one component vector at one size share one network.
    const FigNetworkKey key{static_cast<std::uint64_t>(*blob), std::bit_cast<std::uint64_t>(sx),
                            std::bit_cast<std::uint64_t>(sy), data};
    // The key combines the blob index, the exact bits of both scales and the address of the vector
    // data. The address is needed because two layers may share a blob and still have different
    // point settings. Comparing bits avoids the special rules of floating-point equality.
    auto cached = ctx.network_cache.find(key);
    if (cached == ctx.network_cache.end()) {
        const json form = {{"vertices", vertices_to_json(net->vertices, sx, sy, table)},
                           {"segments", read_vector_segment_fields(net->segments, sx, sy)},
                           {"regions", regions_to_json(net->regions)}};
        // The new network is appended and the cache remembers its index. Indexes stay valid while
        // the list grows, which is why the object below refers to the network by number.
        ctx.networks.push_back(rest::read_vector_network_json(form));
        cached = ctx.network_cache.emplace(key, ctx.networks.size() - 1).first;
    }
    obj["vectorNetworkRef"] = cached->second;
}

// --- Instances and component properties --------------------------------------------------------------

std::string join_path(const std::vector<std::string>& path, std::string_view key) {
    // Joins the path with semicolons, so the path 1:2, 3:4 and the key 5:6 give "1:2;3:4;5:6".
    // With an empty key the result ends in a semicolon, which map_fig_instance uses as a prefix
    // for everything below an instance.
    std::string out;
    for (const std::string& p : path) {
        out += p;
        out += ';';
    }
    out += key;
    return out;
}

// The path of an override in the same form join_path writes, so the two can be compared as
// strings. One unreadable id makes the whole path unusable, because a path with an element missing
// would name a different layer.
std::optional<std::string> guid_path_text(const KiwiValue& record) {
    const KiwiValue* path = kiwi_field(record, "guidPath");
    const KiwiArray* guids = path ? fig_array(kiwi_field(*path, "guids")) : nullptr;
    if (!guids || guids->empty()) return std::nullopt;
    std::string out;
    for (const KiwiValue& g : *guids) {
        auto id = read_fig_guid(g);
        if (!id) return std::nullopt;
        if (!out.empty()) out += ';';
        out += *id;
    }
    return out;
}

// The definition a property id resolves to through its inherited parents.
std::optional<std::string> resolve_prop_def(const FigMapContext& ctx, std::string id) {
    // Stops at the first id that has a definition, the given one included. If the parents run out
    // before that, there is none. resolve_def_alias differs in going on to the very last parent
    // and needing no definition.
    for (std::size_t i = 0; i <= kMaxChainSteps; ++i) {
        if (ctx.prop_defs.contains(id)) return id;
        auto it = ctx.prop_parents.find(id);
        if (it == ctx.prop_parents.end()) return std::nullopt;
        id = it->second;
    }
    return std::nullopt;
}

std::string rest_prop_type(std::string_view fig) {
    if (fig == "BOOL") return "BOOLEAN";
    return std::string(fig);
}

// Lists the properties a component or component set declares. Type and output key come from
// ctx.prop_defs, which must hold the id; the default comes from this record. A default that can't
// be read is left out and the property is still listed.
void map_fig_component_props(FigMapContext& ctx, json& obj, const LayerStack& stack) {
    const KiwiArray* defs = fig_array(stack_field(stack, "componentPropDefs"));
    if (!defs) return;
    json out = json::object();
    for (const KiwiValue& def : *defs) {
        // A property the user deleted stays in the list, marked.
        if (fig_bool(kiwi_field(def, "isDeleted")) == true) continue;
        const KiwiValue* id_value = kiwi_field(def, "id");
        auto id = id_value ? read_fig_guid(*id_value) : std::nullopt;
        auto it = id ? ctx.prop_defs.find(*id) : ctx.prop_defs.end();
        if (it == ctx.prop_defs.end()) continue;
        json d = json::object();
        d["type"] = rest_prop_type(it->second.type);
        const KiwiValue* initial = kiwi_field(def, "initialValue");
        if (it->second.type == "BOOL") {
            if (auto b = initial ? fig_bool(kiwi_field(*initial, "boolValue")) : std::nullopt)
                d["defaultValue"] = *b;
        } else if (it->second.type == "TEXT") {
            const KiwiValue* t = initial ? kiwi_field(*initial, "textValue") : nullptr;
            if (auto c = t ? fig_text(kiwi_field(*t, "characters")) : std::nullopt)
                d["defaultValue"] = std::string(*c);
        } else if (it->second.type == "INSTANCE_SWAP") {
            const KiwiValue* g = initial ? kiwi_field(*initial, "guidValue") : nullptr;
            if (auto ref = read_fig_ref(g)) d["defaultValue"] = *ref;
        }
        out[it->second.key] = std::move(d);
    }
    if (!out.empty()) obj["componentPropertyDefinitions"] = std::move(out);
}

// A text property's value is the text the layer shows: its characters, and its style runs and lines
// when it carries them. The layer's own runs and lines stay only while its characters do.
void apply_text_property(FigMapContext& ctx, json& obj, const LayerStack& stack, const KiwiValue& value,
                         std::string_view chars) {
    // Compares against what the object holds now, so map_fig_text must have run before. An
    // assignment that repeats the same characters and has no runs keeps the runs of the layer.
    const bool changed = obj.value("characters", std::string()) != chars;
    const bool runs = kiwi_field(value, "characterStyleIDs") != nullptr;
    const bool lines = kiwi_field(value, "lines") != nullptr;
    if (changed || runs) {
        obj.erase("characterStyleOverrides");
        obj.erase("styleOverrideTable");
    }
    if (changed || lines) {
        obj.erase("lineTypes");
        obj.erase("lineIndentations");
        obj.erase("listStartOffsets");
    }
    obj["characters"] = std::string(chars);
    // Lines and runs belong to text layers; any other layer takes the characters alone. The stack
    // is still passed on because ranges without a size need the font size of the layer.
    if (obj.value("type", std::string()) != "TEXT") return;
    if (lines) map_fig_text_lines(obj, value);
    if (runs) map_fig_style_runs(ctx, obj, stack, value);
}

// Does two things: it records which members of the layer are driven by a property, and inside an
// instance it puts the assigned value into the object. The second writes over `visible` and
// `characters`, so map_fig_node calls this after the layer's own members and text are in place.
void map_fig_prop_refs(FigMapContext& ctx, json& obj, const LayerStack& stack,
                       const InstanceContext* instance) {
    const KiwiValue* map = stack_field(stack, "parameterConsumptionMap");
    const KiwiArray* entries = fig_is_object(map) ? fig_array(kiwi_field(*map, "entries")) : nullptr;
    if (!entries || entries->empty()) return;
    json refs = json::object();
    for (const KiwiValue& e : *entries) {
        auto field = fig_text(kiwi_field(e, "variableField"));
        // Fields other than these four have no counterpart and are passed over. `mainComponent`
        // gets only its reference here; the swap itself is done in map_fig_instance, which has to
        // know the main before it expands it.
        std::string rest_field = field == "VISIBLE"                ? "visible"
                                 : field == "TEXT_DATA"            ? "characters"
                                 : field == "SLOT_CONTENT_ID"      ? "slot"
                                 : field == "OVERRIDDEN_SYMBOL_ID" ? "mainComponent"
                                                                   : "";
        if (rest_field.empty()) continue;
        const KiwiValue* data = kiwi_field(e, "variableData");
        const KiwiValue* value = data ? kiwi_field(*data, "value") : nullptr;
        const KiwiValue* ref = value ? kiwi_field(*value, "propRefValue") : nullptr;
        const KiwiValue* def = ref ? kiwi_field(*ref, "defId") : nullptr;
        auto def_id = def ? read_fig_guid(*def) : std::nullopt;
        if (!def_id) continue;
        auto root = resolve_prop_def(ctx, *def_id);
        // Inside an instance the slot reference is left out, since the slot there shows chosen
        // content. The other references are written with the output key of the definition.
        if (root && !(rest_field == "slot" && instance)) refs[rest_field] = ctx.prop_defs.at(*root).key;
        if (!instance || !root) continue;
        auto assigned = instance->assignments.find(*root);
        if (assigned == instance->assignments.end()) continue;
        const KiwiValue& v = *assigned->second;
        if (rest_field == "visible") {
            if (auto b = fig_bool(kiwi_field(v, "boolValue"))) obj["visible"] = *b;
        } else if (rest_field == "characters") {
            const KiwiValue* t = kiwi_field(v, "textValue");
            if (!t) t = kiwi_field(v, "textDataValue");
            if (auto c = fig_is_object(t) ? fig_text(kiwi_field(*t, "characters")) : std::nullopt)
                apply_text_property(ctx, obj, stack, *t, *c);
        }
    }
    if (!refs.empty()) obj["componentPropertyReferences"] = std::move(refs);
}

// The root of a property definition: its inherited parents followed to the end.
std::string resolve_def_alias(const FigMapContext& ctx, std::string id) {
    // Walks to the last parent whether or not a definition is known. Assignments and slots of an
    // instance are stored under this root, so a nested property that inherits from an outer one
    // finds the same entry.
    for (std::size_t i = 0; i <= kMaxChainSteps; ++i) {
        auto it = ctx.prop_parents.find(id);
        if (it == ctx.prop_parents.end()) break;
        id = it->second;
    }
    return id;
}

}  // namespace

// The component an instance-swap value names.
std::optional<std::string> fig_swap_target(const KiwiValue& value) {
    // Tries `guidValue` first and the id inside `symbolIdValue` second. An unreadable first form
    // doesn't end the search.
    if (!fig_is_object(&value)) return std::nullopt;
    if (const KiwiValue* g = kiwi_field(value, "guidValue"))
        if (auto id = read_fig_guid(*g)) return id;
    const KiwiValue* symbol = kiwi_field(value, "symbolIdValue");
    const KiwiValue* g = fig_is_object(symbol) ? kiwi_field(*symbol, "guid") : nullptr;
    return g ? read_fig_guid(*g) : std::nullopt;
}

// An assignment's value: its own `value` unless that is an empty object, else that of its `varValue`.
const KiwiValue* assignment_value(const KiwiValue& a) {
    const KiwiValue* v = kiwi_field(a, "value");
    const auto* o = v ? std::get_if<model::json::KiwiObject>(&v->v) : nullptr;
    if (v && !(o && o->empty())) return v;
    const KiwiValue* var = kiwi_field(a, "varValue");
    return fig_is_object(var) ? kiwi_field(*var, "value") : nullptr;
}

namespace {

std::optional<geom::Vec2> own_size(const KiwiValue& node);
std::optional<geom::Vec2> effective_size(const LayerContext& layer);

// Builds, for a main component, the set of its layer ids and a map from override keys to those
// ids. map_fig_instance needs both to turn the paths of overrides into ids. The result is shared,
// so it lives on with the caller even when it isn't kept in the cache.
std::shared_ptr<const ComponentIndex> component_index(FigMapContext& ctx, const std::string& main) {
    if (auto it = ctx.component_indexes.find(main); it != ctx.component_indexes.end()) return it->second;
    auto index = std::make_shared<ComponentIndex>();
    std::set<std::string, std::less<>> visited;
    // The walk keeps its own list of pending layers instead of calling itself, so deep nesting
    // doesn't use up the call stack.
    std::vector<std::pair<std::string, int>> todo;
    auto push_children = [&](std::string_view parent, int depth) {
        const auto& keys = fig_child_keys(ctx, parent);
        for (const std::string& k : keys)
            todo.emplace_back(k, depth);
    };
    push_children(main, 1);
    while (!todo.empty()) {
        auto [key, depth] = std::move(todo.back());
        todo.pop_back();
        // On either limit the walk ends and the index covers what was met so far. A layer that
        // isn't in it keeps its override path element as the file wrote it.
        if (depth > kMaxFigDepth || visited.size() >= ctx.layer_budget) break;
        if (!visited.insert(key).second) continue;
        const KiwiValue* node = ctx.nodes.find(key);
        if (node == nullptr) continue;
        index->descendants.insert(key);
        if (const KiwiValue* k = kiwi_field(*node, "overrideKey"))
            if (auto id = read_fig_guid(*k)) {
                // An override key used by two different layers is left in the map without a layer.
                // remap_path_element then keeps the element unchanged instead of choosing one of
                // the two.
                auto [at, fresh] = index->keys.emplace(*id, key);
                if (!fresh && at->second != key) at->second.reset();
            }
        // Layers under a nested instance aren't part of this main. They are addressed by the later
        // elements of a path, which the nested instance's own expansion resolves with the index of
        // its main.
        if (fig_text(kiwi_field(*node, "type")) != "INSTANCE") push_children(key, depth + 1);
    }
    const std::uint64_t size = index->descendants.size() + index->keys.size();
    const std::uint64_t room =
        ctx.index_budget_used > ctx.layer_budget ? 0 : ctx.layer_budget - ctx.index_budget_used;
    // Indexes are cached while their combined size fits the layer budget. One that doesn't fit is
    // still returned but will be built again for the next instance, which trades time for a bound
    // on memory.
    if (size <= room) {
        ctx.component_indexes.emplace(main, index);
        ctx.index_budget_used += size;
    }
    return index;
}

// A path element naming a layer of the main by its override key becomes that layer's id.
std::string remap_path_element(const ComponentIndex& index, std::string_view element) {
    // An element that already is a layer id of the main is taken as it stands, even if it also
    // occurs as an override key.
    if (index.descendants.contains(element)) return std::string(element);
    auto it = index.keys.find(element);
    return it != index.keys.end() && it->second ? *it->second : std::string(element);
}

// The expansion an instance shows, or none (no main component, or the main is being expanded already).
std::optional<InstanceContext> map_fig_instance(FigMapContext& ctx, json& obj, const LayerContext& here,
                                                std::string_view key, const InstanceContext* outer,
                                                const std::string& out_id) {
    // Chooses the main, writes the instance's properties, and builds the context its children are
    // mapped in: path, overrides, assignments and slots. It doesn't visit the children itself;
    // map_fig_node does so with the result.
    const LayerStack& stack = here.stack;
    // `overriddenSymbolID` is the swap made on this instance and wins over the original
    // `symbolID`. A swap through a property of the enclosing instance wins over both, but only if
    // its value names a component.
    std::optional<std::string> main = read_fig_ref(stack_field(stack, "overriddenSymbolID"));
    const KiwiValue* symbol = stack_field(stack, "symbolData");
    if (!main && fig_is_object(symbol)) main = read_fig_ref(kiwi_field(*symbol, "symbolID"));
    // Inside an expansion an instance-swap property of the enclosing instance may choose the main.
    if (outer)
        if (auto def = fig_consumed_prop_def(stack, "OVERRIDDEN_SYMBOL_ID"))
            if (auto a = outer->assignments.find(resolve_def_alias(ctx, *def)); a != outer->assignments.end())
                if (auto swapped = fig_swap_target(*a->second)) main = swapped;
    if (!main) {
        note(ctx,
             std::string(interface_text("instances without a main component were imported as empty frames")));
        return std::nullopt;
    }
    // Written before the checks that may end the expansion, so an instance whose main is missing
    // or repeats itself still says which component it refers to.
    obj["componentId"] = *main;

    const KiwiArray* assigned = fig_array(stack_field(stack, "componentPropAssignments"));
    json props = json::object();
    json bound = json::object();
    for (std::size_t i = 0; assigned && i < assigned->size(); ++i) {
        const KiwiValue& a = (*assigned)[i];
        const KiwiValue* def = kiwi_field(a, "defID");
        auto id = def ? read_fig_guid(*def) : std::nullopt;
        auto root = id ? resolve_prop_def(ctx, *id) : std::nullopt;
        const KiwiValue* value = assignment_value(a);
        // An assignment counts only if its property leads to a known definition and it has a
        // value. The type comes from the definition, not from the assignment.
        if (!root || !value) continue;
        const PropDefInfo& info = ctx.prop_defs.at(*root);
        json p;
        if (info.type == "BOOL") {
            if (auto b = fig_bool(kiwi_field(*value, "boolValue")))
                p = json{{"type", "BOOLEAN"}, {"value", *b}};
        } else if (info.type == "TEXT") {
            const KiwiValue* t = kiwi_field(*value, "textValue");
            if (!t) t = kiwi_field(*value, "textDataValue");
            if (auto c = fig_is_object(t) ? fig_text(kiwi_field(*t, "characters")) : std::nullopt)
                p = json{{"type", "TEXT"}, {"value", std::string(*c)}};
        } else if (info.type == "INSTANCE_SWAP") {
            if (auto g = fig_swap_target(*value)) p = json{{"type", "INSTANCE_SWAP"}, {"value", *g}};
        }
        // Still null when the value didn't have the form its type asks for, or when the type has
        // no output here, as with SLOT. Such properties are left out.
        if (p.is_null()) continue;
        props[info.key] = std::move(p);
        // A value bound to a variable keeps its binding.
        if (const KiwiValue* var = kiwi_field(a, "varValue"))
            if (auto alias = model::json::read_fig_variable_alias(*var)) bound[info.key] = alias_ref(*alias);
    }
    if (!props.empty()) obj["componentProperties"] = std::move(props);
    if (!bound.empty()) {
        // The layer may already have bindings of other members, which must stay. The object is
        // made anew only when there is none or it isn't an object.
        if (!obj.contains("boundVariables") || !obj["boundVariables"].is_object())
            obj["boundVariables"] = json::object();
        obj["boundVariables"]["componentProperties"] = std::move(bound);
    }

    if (!ctx.nodes.contains(*main)) {
        note(ctx,
             std::string(interface_text("instances of components that aren't in the file show no layers")));
        return std::nullopt;
    }
    // `chain` holds the mains being expanded around this instance. Meeting one of them again means
    // a component that contains itself, and without this stop the expansion would go on to the
    // depth limit, multiplying layers on the way.
    if (outer && outer->chain.contains(*main)) {
        note(ctx, std::string(interface_text("instances that contain themselves were left empty")));
        return std::nullopt;
    }
    InstanceContext ic;
    ic.main = *main;
    // A nested instance starts from copies of the outer context, because its siblings must not see
    // what is added here. `root` stays the id of the outermost instance and `path` grows by one
    // key per nesting level.
    if (outer) {
        ic.root = outer->root;
        ic.path = outer->path;
        ic.path.push_back(std::string(key));
        ic.chain = outer->chain;
        ic.assignments = outer->assignments;
        ic.slots = outer->slots;
    } else {
        ic.root = out_id;
    }
    ic.chain.insert(*main);
    // The prefix ends with a semicolon, so in the sorted map all entries below this instance stand
    // in one run starting at lower_bound. "2:3;" matches "2:3;4:5" but not "2:30;4:5", which a
    // prefix without the semicolon would take in too.
    const std::string prefix = ic.path.empty() ? std::string() : join_path(ic.path, "");
    const auto index = component_index(ctx, *main);
    // Only the enclosing entries below this instance can reach its layers.
    if (outer)
        for (auto it = outer->overrides.lower_bound(prefix);
             it != outer->overrides.end() && it->first.starts_with(prefix); ++it) {
            // Only the first element after the prefix names a layer of this main and is remapped
            // now. The rest of the path belongs to instances further in and is remapped when they
            // are expanded. Without a further semicolon, find gives npos and std::min turns it
            // into the full length.
            const std::string_view rest = std::string_view(it->first).substr(prefix.size());
            const std::size_t cut = std::min(rest.find(';'), rest.size());
            const std::string path =
                prefix + remap_path_element(*index, rest.substr(0, cut)) + std::string(rest.substr(cut));
            // Two different spellings of a path, one by layer id and one by override key, can end
            // at the same key here. Their references are appended to one list and put in order by
            // the sort below.
            auto& refs = ic.overrides[path];
            refs.insert(refs.end(), it->second.begin(), it->second.end());
        }
    // The number of instances around this one, 0 for the outermost. It ranks the overrides: the
    // smaller the depth, the stronger the reference.
    const std::uint64_t depth = outer ? outer->chain.size() : 0;
    std::uint64_t order = 0;
    std::set<std::string_view> own_groups;
    // Files one override record of this instance under the full path of its target. A record aimed
    // at the main itself concerns the instance as a whole: it isn't filed, and for an outermost
    // instance the names of its fields are collected as override groups.
    auto add_own = [&](const KiwiValue& o, OverrideRef::Kind kind) {
        // The counter moves on for skipped records too, so the order numbers follow the file.
        // Symbol overrides are added before derived data and therefore stay below it within one
        // instance.
        const std::uint64_t at = order++;
        auto path = guid_path_text(o);
        if (path && *path == *main && kind == OverrideRef::Kind::symbol && !outer && fig_is_object(&o))
            // The instance's own fields: what it overrides of its main.
            for (const auto& field : std::get<model::json::KiwiObject>(o.v))
                if (auto group = fig_override_group(field.name)) own_groups.insert(*group);
        if (!path || *path == *main) return;
        const std::size_t cut = std::min(path->find(';'), path->size());
        const std::string remapped =
            remap_path_element(*index, std::string_view(*path).substr(0, cut)) + path->substr(cut);
        ic.overrides[prefix + remapped].push_back({&o, depth, at, kind});
    };
    if (fig_is_object(symbol))
        if (const KiwiArray* list = fig_array(kiwi_field(*symbol, "symbolOverrides")))
            for (const KiwiValue& o : *list)
                add_own(o, OverrideRef::Kind::symbol);
    // Marks are added only to a source object that is already there; map_fig_node creates it for
    // instances before this call. Existing marks are replaced by the groups found here.
    if (auto source = obj.find("_figSource");
        !own_groups.empty() && source != obj.end() && source->is_object()) {
        json groups = json::array();
        for (std::string_view g : own_groups)
            groups.push_back(std::string(g));
        (*source)["overrides"] = std::move(groups);
    }
    if (const KiwiArray* derived = fig_array(stack_field(stack, "derivedSymbolData"))) {
        // Data the file derived for this instance at its stored size is stale once an enclosing
        // instance gives it another.
        bool resized = false;
        if (outer) {
            // Compares the size in the layer's own record with the size it has in this expansion.
            // The tolerance grows with the numbers: for sizes around 2000 it is 0.002, for sizes
            // below 1 it is 0.000001. A size known on one side only counts as a change.
            auto stored = own_size(*stack.front());
            auto now = effective_size(here);
            auto differ = [](double a, double b) {
                return std::abs(a - b) > std::max({1.0, std::abs(a), std::abs(b)}) * 0.000001;
            };
            resized = stored.has_value() != now.has_value() ||
                      (stored && (differ(stored->x, now->x) || differ(stored->y, now->y)));
        }
        for (const KiwiValue& o : *derived)
            add_own(o, resized ? OverrideRef::Kind::derived_stale : OverrideRef::Kind::derived);
    }
    // Puts the deepest instance first and the outermost last, and keeps file order within one
    // instance. Records are later stacked in this order with the last on top, so an outer instance
    // overrides an inner one.
    for (auto& [path, refs] : ic.overrides)
        std::stable_sort(refs.begin(), refs.end(), [](const OverrideRef& a, const OverrideRef& b) {
            return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
        });

    // Property values in effect: the enclosing instances' win.
    for (std::size_t i = 0; assigned && i < assigned->size(); ++i) {
        const KiwiValue& a = (*assigned)[i];
        const KiwiValue* def = kiwi_field(a, "defID");
        auto id = def ? read_fig_guid(*def) : std::nullopt;
        if (!id) continue;
        const std::string root = resolve_def_alias(ctx, *id);
        // emplace doesn't replace an existing entry. The map was filled from the outer context
        // above, so a value given further out stays in effect over this one.
        if (const KiwiValue* value = assignment_value(a)) ic.assignments.emplace(root, value);
        auto found = resolve_prop_def(ctx, *id);
        if (!found || ctx.prop_defs.at(*found).type != "SLOT") continue;
        // For slots the content must be named in `varValue` in a fixed form. Each way of failing
        // has a note of its own and leaves the slot showing what the main has.
        const KiwiValue* var = kiwi_field(a, "varValue");
        const KiwiValue* value = fig_is_object(var) ? kiwi_field(*var, "value") : nullptr;
        const KiwiValue* content = fig_is_object(value) ? kiwi_field(*value, "slotContentIdValue") : nullptr;
        const KiwiValue* guid = fig_is_object(content) ? kiwi_field(*content, "guid") : nullptr;
        auto target = guid ? read_fig_guid(*guid) : std::nullopt;
        if (!fig_is_object(var) || fig_text(kiwi_field(*var, "dataType")) != "SLOT_CONTENT_ID" || !target) {
            note(ctx, std::string(interface_text("malformed slot content assignment was skipped")));
            continue;
        }
        if (*target == model::json::kEmptyFigGuid) {
            note(ctx, std::string(interface_text(
                          "slot content assignment uses the empty GUID sentinel and was skipped")));
            continue;
        }
        const KiwiValue* node = ctx.nodes.find(*target);
        if (node == nullptr || model::json::fig_is_not_slot_content(*node)) {
            note(ctx, std::string(interface_text(
                          "slot content assignment target is missing or is not slot content")));
            continue;
        }
        ic.slots.emplace(root, *target);
    }
    return ic;
}

// Enters a component in the table the output lists them in. The first registration of an id stays,
// so mapping a component a second time doesn't change it. `symbolDescription` is preferred over
// `description`.
void register_component(FigMapContext& ctx, const std::string& out_id, const LayerStack& stack, bool set) {
    json meta = json::object();
    meta["name"] = std::string(stack_text(stack, "name").value_or(""));
    std::string description(
        stack_text(stack, "symbolDescription").value_or(stack_text(stack, "description").value_or("")));
    meta["description"] = description;
    json& target = set ? ctx.component_sets : ctx.components;
    if (!target.contains(out_id)) target[out_id] = std::move(meta);
}

// --- Geometry inside instances -------------------------------------------------------------------------

std::optional<geom::Vec2> own_size(const KiwiValue& node) {
    // The size in the node's own record, without overrides. Comparing it with effective_size tells
    // whether a layer was resized.
    const KiwiValue* s = kiwi_field(node, "size");
    return s ? read_fig_vector(*s) : std::nullopt;
}

std::optional<geom::Vec2> effective_size(const LayerContext& layer) {
    if (layer.geometry) return layer.size;
    const KiwiValue* s = stack_field(layer.stack, "size");
    return s ? read_fig_vector(*s) : std::nullopt;
}

// The span [lo, hi] of a parent grown from `from` to `to` along one axis, by the child's constraint.
std::pair<double, double> constraint_span(std::optional<std::string_view> c, double lo, double hi,
                                          double from, double to) {
    // With a parent growing from 100 to 200 and a child from 10 to 30, MAX gives 110 to 130,
    // CENTER 60 to 80, STRETCH 10 to 130 and SCALE 20 to 60. Any other constraint keeps the near
    // edge and the size. SCALE with a parent of almost no width also stays put, since it would
    // divide by zero.
    const double d = to - from;
    if (c == "MAX" || c == "FIXED_MAX") return {lo + d, hi + d};
    if (c == "CENTER") return {lo + d / 2, hi + d / 2};
    if (c == "STRETCH") return {lo, hi + d};
    if (c == "SCALE" && from > 1e-9) return {lo * to / from, hi * to / from};
    return {lo, hi};
}

// Decides where a layer lies when an instance around it has another size than its main. If nothing
// needs working out, `geometry` stays unset and the readers take size and transform from the
// stack. Otherwise `size` and `transform` are filled in and `geometry` tells them to use those.
LayerContext layer_geometry(LayerStack records, const std::vector<OverrideRef>* refs,
                            const LayerContext* parent, const Resize& resize) {
    LayerContext out{std::move(records)};
    const LayerStack& stack = out.stack;
    using Kind = OverrideRef::Kind;
    auto holds = [](const OverrideRef& r, std::string_view field) {
        return fig_is_object(r.layer) && kiwi_field(*r.layer, field) != nullptr;
    };
    // Looks only at references that hold a size or transform. `derived` means the file already
    // worked out the layout for this very size; `stale` means it did so for a size that no longer
    // applies.
    bool derived = false, stale = false;
    if (refs)
        for (const OverrideRef& r : *refs)
            if (holds(r, "size") || holds(r, "transform")) {
                derived = derived || r.kind == Kind::derived;
                stale = stale || r.kind == Kind::derived_stale;
            }
    // The value of the topmost reference holding the field; stale derived data never counts.
    auto topmost = [&](std::string_view field) -> const KiwiValue* {
        if (!refs) return nullptr;
        for (auto it = refs->rbegin(); it != refs->rend(); ++it)
            if (it->kind != Kind::derived_stale && holds(*it, field)) return kiwi_field(*it->layer, field);
        return nullptr;
    };
    const KiwiValue& node = *stack.front();
    auto size = own_size(node);
    bool auto_child = false;
    // A parent with auto layout places its children itself, so constraints don't move them, except
    // for a child that is positioned absolutely.
    if (parent) {
        auto mode = stack_text(parent->stack, "stackMode");
        auto_child = (mode == "GRID" || mode == "VERTICAL" || mode == "HORIZONTAL") &&
                     stack_text(stack, "stackPositioning") != "ABSOLUTE";
    }
    if (resize.kind == Resize::Kind::none || !size || auto_child || derived) {
        // Without stale data the stack gives the right answer as it is. With it, a plain look-up
        // would find the outdated value, so size and transform are picked here from the topmost
        // usable reference and then from the node itself.
        if (!stale) return out;
        std::optional<geom::Vec2> s;
        if (const KiwiValue* v = topmost("size")) s = read_fig_vector(*v);
        if (!s) s = size;
        if (!s) return out;
        geom::Affine t;
        if (const KiwiValue* v = topmost("transform"); v && read_fig_transform(*v))
            t = *read_fig_transform(*v);
        else if (const KiwiValue* own = kiwi_field(node, "transform"); own && read_fig_transform(*own))
            t = *read_fig_transform(*own);
        out.size = *s;
        out.transform = t;
        out.geometry = true;
        return out;
    }
    geom::Affine t;
    if (const KiwiValue* tv = kiwi_field(node, "transform"))
        if (auto r = read_fig_transform(*tv)) t = *r;
    const double w = size->x, h = size->y;
    // Constraints act on the box a layer covers in its parent, which for a rotated layer differs
    // from its width and height. The four corners are therefore transformed and their extremes
    // taken.
    double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
    for (geom::Point p : {geom::Point{0, 0}, geom::Point{w, 0}, geom::Point{w, h}, geom::Point{0, h}}) {
        const geom::Point q = t.apply(p);
        min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
        min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
    }
    double kx = 1, ky = 1;
    geom::Point target;
    const bool scale = resize.kind == Resize::Kind::scale;
    // When a group scales its content, the centre of the box moves by the factors. For constraints
    // the near corner of the new span is the target instead, and the factors follow from new and
    // old span. A box of almost no extent keeps factor 1, and a negative result is raised to 0.
    if (scale) {
        target = {(min_x + max_x) / 2 * resize.sx, (min_y + max_y) / 2 * resize.sy};
        kx = resize.sx;
        ky = resize.sy;
    } else {
        auto [nx0, nx1] =
            constraint_span(stack_text(stack, "horizontalConstraint"), min_x, max_x, resize.w0, resize.w1);
        auto [ny0, ny1] =
            constraint_span(stack_text(stack, "verticalConstraint"), min_y, max_y, resize.h0, resize.h1);
        if (max_x - min_x > 1e-9) kx = std::max((nx1 - nx0) / (max_x - min_x), 0.0);
        if (max_y - min_y > 1e-9) ky = std::max((ny1 - ny0) / (max_y - min_y), 0.0);
        target = {nx0, ny0};
    }
    // How much one side of the layer changes in length when the parent's axes are stretched by ka
    // and kb. An unrotated width has direction (1, 0) and follows ka alone; turned by 90 degrees
    // it is (0, 1) and follows kb. A direction without length takes the fallback.
    auto factor = [](double a, double b, double ka, double kb, double fallback) {
        const double base = std::hypot(a, b);
        if (base <= 1e-12) return fallback;
        const double q = std::hypot(a * ka, b * kb) / base;
        return std::isfinite(q) ? q : fallback;
    };
    const double rx = factor(t.a, t.b, kx, ky, kx);
    const double ry = factor(t.c, t.d, kx, ky, ky);
    out.size = {w * rx, h * ry};
    // The new size is put through the matrix without its translation to see where the box falls.
    // Shifting by target minus that reference point brings the corner, or the centre when scaling,
    // to where it belongs, and the rotation is kept.
    geom::Affine linear{t.a, t.b, t.c, t.d, 0, 0};
    double rmin_x = 1e300, rmin_y = 1e300, rmax_x = -1e300, rmax_y = -1e300;
    for (geom::Point p : {geom::Point{0, 0}, geom::Point{out.size.x, 0}, geom::Point{out.size.x, out.size.y},
                          geom::Point{0, out.size.y}}) {
        const geom::Point q = linear.apply(p);
        rmin_x = std::min(rmin_x, q.x), rmax_x = std::max(rmax_x, q.x);
        rmin_y = std::min(rmin_y, q.y), rmax_y = std::max(rmax_y, q.y);
    }
    const geom::Point ref =
        scale ? geom::Point{(rmin_x + rmax_x) / 2, (rmin_y + rmax_y) / 2} : geom::Point{rmin_x, rmin_y};
    out.transform = {t.a, t.b, t.c, t.d, target.x - ref.x, target.y - ref.y};
    // Overrides of the instance win.
    if (const KiwiValue* s = topmost("size"))
        if (auto v = read_fig_vector(*s)) out.size = *v;
    if (const KiwiValue* tv = topmost("transform"))
        if (auto r = read_fig_transform(*tv)) out.transform = *r;
    // From here on map_fig_layer_fields, effective_size and the placement of group children use
    // the values in this context and no longer those of the stack.
    out.geometry = true;
    return out;
}

// Tells the children how this layer changed against its own record. Groups and boolean operations
// pass on factors, as their content scales with them; other layers pass both sizes, so that each
// child can apply its constraints.
Resize children_resize(const KiwiValue* node, const LayerContext& here, std::string_view type) {
    auto old_size = own_size(*node);
    auto new_size = effective_size(here);
    if (!old_size || !new_size) return {};
    if (type == "GROUP" || type == "BOOLEAN_OPERATION") {
        // A side of almost no length can't give a factor, so 1 is used and the content keeps its
        // extent on that axis.
        const double sx = old_size->x > 1e-9 ? new_size->x / old_size->x : 1;
        const double sy = old_size->y > 1e-9 ? new_size->y / old_size->y : 1;
        if (std::abs(sx - 1) > 1e-9 || std::abs(sy - 1) > 1e-9) return {Resize::Kind::scale, sx, sy};
        return {};
    }
    // A change below 1e-9 is rounding, not a resize. Leaving such layers alone keeps their stored
    // geometry exact.
    if (std::abs(old_size->x - new_size->x) > 1e-9 || std::abs(old_size->y - new_size->y) > 1e-9)
        return {Resize::Kind::constraints, 1, 1, old_size->x, old_size->y, new_size->x, new_size->y};
    return {};
}

// A connector without saved geometry as one straight segment between its placed ends.
void map_fig_connector_line(FigMapContext& ctx, json& obj, const LayerStack& stack,
                            const geom::Affine& placement) {
    auto cap = [](std::string_view c) {
        return c == "ARROW_EQUILATERAL" ? std::string("TRIANGLE_ARROW")
               : c == "ARROW_LINES"     ? std::string("LINE_ARROW")
                                        : std::string(c);
    };
    if (auto c = stack_text(stack, "connectorStartCap")) obj["strokeCapStart"] = cap(*c);
    if (auto c = stack_text(stack, "connectorEndCap")) obj["strokeCapEnd"] = cap(*c);
    if (fig_text_characters(stack)) note(ctx, std::string(interface_text("connector labels were skipped")));
    // The caps above apply to saved geometry too, so they are set first. A connector that already
    // has a path or network keeps it, and only one without is given the straight line.
    for (const char* k : {"vectorNetwork", "vectorNetworkRef", "fillGeometry", "strokeGeometry"})
        if (obj.contains(k)) return;
    std::optional<std::string> parent;
    if (const KiwiValue* index = stack_field(stack, "parentIndex"); fig_is_object(index))
        if (const KiwiValue* g = kiwi_field(*index, "guid")) parent = read_fig_guid(*g);
    const std::optional<std::string_view> parent_id =
        parent ? std::optional<std::string_view>(*parent) : std::nullopt;
    const model::json::FigLayerFinder layers = [&ctx](std::string_view id) { return ctx.nodes.find(id); };
    // An end may be attached to another layer, so finding its position can need layers of the
    // whole file and the connector's parent. Without both ends there is no line to draw.
    auto start = model::json::fig_connector_endpoint(stack, layers, parent_id, "connectorStart");
    auto end = model::json::fig_connector_endpoint(stack, layers, parent_id, "connectorEnd");
    if (!start || !end) {
        note(ctx, std::string(model::json::kEmptyConnectorWarning));
        return;
    }
    if (auto style = stack_text(stack, "connectorLineStyle"); style && *style != "STRAIGHT")
        note(ctx, std::string(interface_text(
                      "elbowed and curved connectors without a saved path import as straight lines")));
    // The layer's origin is the upper left of the two ends and the points are relative to it. A
    // line from (10, 40) to (50, 20) gets the origin (10, 20), the size 40 by 20 and the points
    // (0, 20) and (40, 0), so its direction isn't lost.
    const double x0 = std::min(start->x, end->x), y0 = std::min(start->y, end->y);
    obj["relativeTransform"] = fig_transform_json(placement * geom::Affine::translate(x0, y0));
    obj["size"] = json{{"x", std::abs(start->x - end->x)}, {"y", std::abs(start->y - end->y)}};
    model::VectorNetwork line;
    line.vertices = {model::new_vertex({start->x - x0, start->y - y0}),
                     model::new_vertex({end->x - x0, end->y - y0})};
    line.segments = {model::Segment{0, 1, {}, {}}};
    // Points that aren't finite or lie beyond 1e7 give no network, which keeps unusable
    // coordinates out of ctx.networks.
    for (const auto& v : line.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::abs(v.x) > 1e7 || std::abs(v.y) > 1e7) return;
    // The index is taken before the push, when the size of the list equals the place the line is
    // about to get.
    obj["vectorNetworkRef"] = ctx.networks.size();
    ctx.networks.push_back(std::move(line));
}

// The outline of a shape with text as a vector child that takes the frame's paints; none for square
// shapes or when the saved geometry does not convert (the frame keeps its paints).
std::optional<json> make_fig_shape_child(FigMapContext& ctx, json& frame, const LayerStack& stack,
                                         std::string_view fig_type, const std::string& id) {
    // The child counts as a layer of its own, so none is made once the budget is used up. Square
    // and rounded shapes are left out because the frame itself can draw them.
    if (fig_type != "SHAPE_WITH_TEXT" || ctx.layers >= ctx.layer_budget) return std::nullopt;
    const std::string shape(stack_text(stack, "shapeWithTextType").value_or("SQUARE"));
    if (shape == "SQUARE" || shape == "ROUNDED_RECTANGLE") return std::nullopt;
    auto saved = [&](std::string_view field) {
        const KiwiArray* list = fig_array(stack_field(stack, field));
        return list && !list->empty();
    };
    // Checked before anything is moved out of the frame, so the common case without saved geometry
    // leaves the frame untouched.
    if (!saved("fillGeometry") && !saved("strokeGeometry")) return std::nullopt;
    json child = json{{"id", id + ";shape"}, {"type", "VECTOR"}, {"name", lower_spaced(shape)}};
    for (const char* key : {"size", "strokeWeight", "strokeAlign", "strokeJoin", "strokeDashes"})
        if (auto it = frame.find(key); it != frame.end()) child[key] = *it;
    // The paints are moved and the frame is left with empty lists; otherwise frame and outline
    // would both be painted. This comes before the geometry, because map_fig_vector_network looks
    // at the fills of the object it is given.
    for (const char* key : {"fills", "strokes"}) {
        auto it = frame.find(key);
        child[key] = it != frame.end() ? std::move(*it) : json::array();
        frame[key] = json::array();
    }
    child["relativeTransform"] = fig_transform_json(geom::Affine{});
    map_fig_vector_geometry(ctx, child, stack, "VECTOR");
    if (child.contains("fillGeometry") || child.contains("strokeGeometry")) {
        ++ctx.layers;
        return child;
    }
    // The outline didn't convert, so the paints go back to the frame, which would otherwise be
    // left without any.
    for (const char* key : {"fills", "strokes"})
        frame[key] = std::move(child[key]);
    return std::nullopt;
}

// The slot content layer an enclosing instance chose for a slot frame of its main.
// The text a sticky or a shape carries, as a text layer inset from the frame's edges by S = min(16,
// ¼ of the shorter side): centred both ways (a sticky's starts at the top left), never resizing.
std::optional<json> make_fig_text_child(FigMapContext& ctx, const json& frame, const LayerContext& here,
                                        const std::string& frame_id, bool sticky) {
    const LayerStack& stack = here.stack;
    auto chars = fig_text_characters(stack);
    if (!chars || ctx.layers >= ctx.layer_budget) return std::nullopt;
    ++ctx.layers;
    // A frame without a numeric size counts as 0 by 0. The text box then has no inset and the
    // smallest size of 1 by 1.
    double w = 0, h = 0;
    if (auto s = frame.find("size"); s != frame.end() && s->is_object()) {
        if (auto x = s->find("x"); x != s->end() && x->is_number()) w = x->get<double>();
        if (auto y = s->find("y"); y != s->end() && y->is_number()) h = y->get<double>();
    }
    // A frame of 200 by 40 has the inset 0.25 * 40 = 10 and a text box of 180 by 20. From a
    // shorter side of 64 on the inset stays at 16.
    const double inset = std::min(16.0, std::max(0.0, 0.25 * std::min(w, h)));
    json text = json::object();
    text["id"] = frame_id + ";text";
    text["type"] = "TEXT";
    // substr counts bytes, so base::byte_offset supplies the place to cut; cutting at byte 40
    // could split a character that takes several bytes.
    text["name"] = std::string(chars->substr(0, base::byte_offset(*chars, 40)));
    text["size"] = json{{"x", std::max(w - 2 * inset, 1.0)}, {"y", std::max(h - 2 * inset, 1.0)}};
    text["relativeTransform"] = fig_transform_json(geom::Affine::translate(inset, inset));
    text["fills"] =
        json::array({json{{"type", "SOLID"}, {"color", {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 1}}}}});
    map_fig_text(ctx, text, stack);
    // Taken only after map_fig_text, which replaces `style` as a whole. The alignments then fill
    // in what the file left open, while the resize mode is overwritten in any case, so the text
    // keeps the box worked out above.
    json& style = text["style"];
    if (!style.contains("textAlignHorizontal")) style["textAlignHorizontal"] = sticky ? "LEFT" : "CENTER";
    if (!style.contains("textAlignVertical")) style["textAlignVertical"] = sticky ? "TOP" : "CENTER";
    style["textAutoResize"] = "NONE";
    return text;
}

std::optional<std::string> slot_content_of(const FigMapContext& ctx, std::string_view fig_type,
                                           const LayerStack& stack, const InstanceContext* instance) {
    // Only a frame inside an instance can be a slot that was filled. The property it consumes is
    // followed to its root, the form in which map_fig_instance stored the chosen content.
    if (fig_type != "FRAME" || !instance) return std::nullopt;
    auto def = fig_consumed_prop_def(stack, "SLOT_CONTENT_ID");
    if (!def) return std::nullopt;
    auto it = instance->slots.find(resolve_def_alias(ctx, *def));
    if (it == instance->slots.end()) return std::nullopt;
    return it->second;
}

// --- Connectors as snapshots -------------------------------------------------------------------------

std::string stroke_cap_name(std::string_view c) {
    // The same translation of arrow caps as in map_paints_and_strokes, for the start and end caps
    // of connectors and vector paths. Other names pass through.
    return c == "ARROW_EQUILATERAL" ? std::string("TRIANGLE_ARROW")
           : c == "ARROW_LINES"     ? std::string("LINE_ARROW")
                                    : std::string(c);
}

// Asks whether at least one path of the object really decodes to something. A list alone doesn't
// prove that, as its paths may be empty or point outside ctx.blobs.
bool fig_has_path_geometry(const FigMapContext& ctx, const KiwiValue& object) {
    for (const char* field : {"fillGeometry", "strokeGeometry"})
        if (const KiwiArray* paths = fig_array(kiwi_field(object, field)))
            for (const KiwiValue& p : *paths) {
                auto blob = fig_is_object(&p) ? fig_number_field(p, "commandsBlob") : std::nullopt;
                if (!blob) continue;
                const double index = std::max(std::trunc(*blob), 0.0);
                if (index >= double(ctx.blobs.size())) continue;
                auto data = fig_commands_to_path_data(ctx.blobs[static_cast<std::size_t>(index)]);
                if (data && !data->empty()) return true;
            }
    return false;
}

// A connector whose drawn copy the file keeps: it imports as that copy.
bool is_snapshot_connector(const FigMapContext& ctx, const LayerStack& stack) {
    // All conditions must hold before the stored copy is trusted to replace the connector: this
    // exact kind and version, a line part with a readable transform and size, something to draw,
    // and the style data that goes with it. Otherwise map_fig_connector_line handles the
    // connector.
    if (stack_text(stack, "connectorType") != "MANUAL" || stack_number(stack, "connectorVersion") != 1.0 ||
        stack_text(stack, "connectorLineStyle") != "STRAIGHT")
        return false;
    const KiwiValue* derived = stack_field(stack, "derivedImmutableFrameData");
    if (!fig_is_object(derived) || fig_number_field(*derived, "version") != 1.0) return false;
    const KiwiValue* line = fig_generated_override(stack, "derivedImmutableFrameData", 0);
    if (!line) return false;
    const KiwiValue* t = kiwi_field(*line, "transform");
    if (!t || !read_fig_transform(*t) || !read_fig_size(kiwi_field(*line, "size"))) return false;
    // Either a saved outline or a network with at least one segment is enough. The network is
    // decoded only when there is no outline.
    bool geometry = fig_has_path_geometry(ctx, *line);
    if (!geometry)
        if (const KiwiValue* data = kiwi_field(*line, "vectorData"); fig_is_object(data))
            if (auto blob = fig_number_field(*data, "vectorNetworkBlob")) {
                const double index = std::max(std::trunc(*blob), 0.0);
                if (index < double(ctx.blobs.size())) {
                    auto net = decode_vector_network_blob(ctx.blobs[static_cast<std::size_t>(index)]);
                    geometry = net && !net->segments.empty();
                }
            }
    return geometry && fig_generated_override(stack, "nodeGenerationData", 0);
}

// Builds the line of a connector from two generated records, one with its geometry and one with
// its look. With `child` set it becomes a layer inside a frame with an id and name of its own;
// without, it stands for the connector itself and takes its id.
std::optional<json> make_connector_vector(FigMapContext& ctx, const LayerStack& stack, const std::string& id,
                                          const geom::Affine& placement, bool child) {
    const KiwiValue* derived = fig_generated_override(stack, "derivedImmutableFrameData", 0);
    const KiwiValue* generated = fig_generated_override(stack, "nodeGenerationData", 0);
    if (!derived || !generated) return std::nullopt;
    json v = json::object();
    v["id"] = child ? id + ";vector" : id;
    if (auto name = stack_text(stack, "name"))
        v["name"] = child ? std::string(*name) + " vector" : std::string(*name);
    v["type"] = "VECTOR";
    // The look is second in the stack and so lies above the geometry where both set a member. No
    // geometry was worked out for this context, so size and transform come from these records.
    const LayerContext part{{derived, generated}};
    map_fig_layer_fields(ctx, v, part.stack, "VECTOR", placement, nullptr, part);
    map_fig_vector_geometry(ctx, v, part.stack, "VECTOR");
    // The caps belong to the connector, not to its generated parts, so they are set last and
    // replace those found while mapping the geometry.
    if (auto c = stack_text(stack, "connectorStartCap")) v["strokeCapStart"] = stroke_cap_name(*c);
    if (auto c = stack_text(stack, "connectorEndCap")) v["strokeCapEnd"] = stroke_cap_name(*c);
    return v;
}

constexpr std::string_view kNoConnectorVector =
    interface_text("connector snapshot vector data is missing; connector was left empty");

// Used when the connector has no label, or no room for one: the object itself takes on the look of
// the line and needs no child. map_fig_node has already filled the object, and the members copied
// here replace what came from the connector's own record.
void apply_connector_snapshot(FigMapContext& ctx, json& obj, const LayerStack& stack, const std::string& id,
                              const geom::Affine& placement) {
    geom::Affine t;
    if (const KiwiValue* tv = stack_field(stack, "transform"))
        if (auto r = read_fig_transform(*tv)) t = *r;
    // The line is placed relative to the connector, so the connector's transform is put between
    // the outer placement and the line's own.
    auto vector = make_connector_vector(ctx, stack, id, placement * t, false);
    if (!vector) {
        note(ctx, std::string(kNoConnectorVector));
        return;
    }
    for (const char* key : {"size", "relativeTransform", "fills", "strokes", "strokeWeight", "strokeAlign",
                            "strokeJoin", "strokeDashes", "strokeCap", "strokeCapStart", "strokeCapEnd",
                            "styles", "fillGeometry", "strokeGeometry", "vectorNetwork"})
        if (auto it = vector->find(key); it != vector->end()) obj[key] = *it;
    // Visibility is passed on in one direction: a hidden line hides the layer, but a visible line
    // doesn't show a connector that is hidden itself.
    if (auto v = vector->find("visible"); v != vector->end() && *v == false) obj["visible"] = false;
    if (auto o = vector->find("opacity"); o != vector->end() && o->is_number()) {
        auto own = obj.find("opacity");
        const double factor = own != obj.end() && own->is_number() ? own->get<double>() : 1.0;
        // One layer now stands for two that were nested, so their opacities multiply: 0.5 on the
        // connector and 0.5 on the line give 0.25.
        const double product = o->get<double>() * factor;
        obj["opacity"] = std::isfinite(product) ? json(product) : json(nullptr);
    }
    // A label gets here only because map_fig_node found no room for children. If the layer budget
    // still has space the reason was the depth, and the note says which of the two it was.
    if (fig_text_characters(stack))
        note(ctx, fmt::format("connector label was skipped: {} prevents nested snapshot children",
                              ctx.layers < ctx.layer_budget ? "depth limit" : "node budget"));
}

// The children of a labelled connector in list order: the line, the background of the label, its
// text. In the generated data these are the parts 0, 2 and 1. The line comes first and stays even
// when the label has to be skipped for one of the reasons below.
json make_connector_children(FigMapContext& ctx, const LayerStack& stack, const std::string& id) {
    json list = json::array();
    if (ctx.layers >= ctx.layer_budget) {
        note(ctx, fmt::format(kNoteConnectorChildrenBudget, fmt::arg("count", ctx.layer_budget)));
        return list;
    }
    auto vector = make_connector_vector(ctx, stack, id, geom::Affine{}, true);
    if (!vector) {
        note(ctx, std::string(kNoConnectorVector));
        return list;
    }
    list.push_back(std::move(*vector));
    ++ctx.layers;
    auto skipped = [&](std::string_view why) {
        note(ctx, fmt::format("connector label was skipped: {}", why));
    };
    // Whether the connector has a label text and whether the file kept usable bounds for one are
    // asked separately. A note is given only when one of them shows that a label was expected.
    const bool labelled = fig_text_characters(stack).has_value();
    const KiwiValue* text = fig_generated_override(stack, "derivedImmutableFrameData", 1);
    if (!text) {
        if (labelled) skipped("derived text bounds are missing");
        return list;
    }
    auto text_size = read_fig_size(kiwi_field(*text, "size"));
    const bool sized = text_size && text_size->x > 0 && text_size->y > 0;
    const KiwiValue* background = fig_generated_override(stack, "derivedImmutableFrameData", 2);
    if (!background) {
        if (labelled || sized) skipped("derived background bounds are missing");
        return list;
    }
    const KiwiValue* style = fig_generated_override(stack, "nodeGenerationData", 1);
    if (!style) {
        if (sized) skipped("text style data is missing");
        return list;
    }
    // Bounds and text come from the derived record, the style from the other, which lies on top.
    // The same pair is later passed to map_fig_layer_fields and map_fig_text as if it were a
    // layer's stack.
    const LayerStack label{text, style};
    const KiwiValue* data = stack_field(label, "textData");
    const auto* data_object = data ? std::get_if<model::json::KiwiObject>(&data->v) : nullptr;
    auto chars =
        data_object && !data_object->empty() ? fig_text(kiwi_field(*data, "characters")) : std::nullopt;
    // A label of nothing but white space shows nothing, so the result is the line alone and no
    // note is needed.
    if (!chars || rest::trim_whitespace(*chars).empty()) return list;
    auto transform_of = [](const KiwiValue& part) -> std::optional<geom::Affine> {
        const KiwiValue* t = kiwi_field(part, "transform");
        return t ? read_fig_transform(*t) : std::nullopt;
    };
    auto tt = transform_of(*text);
    // The comma operator gives the note first and then returns the list built so far. All checks
    // on transforms and sizes come before the first label layer is added, so the list never ends
    // with a background whose text turned out to be unusable.
    if (!tt) return skipped("text transform is invalid"), list;
    auto tb = transform_of(*background);
    if (!tb) return skipped("background transform is invalid"), list;
    if (!text_size) return skipped("text bounds are invalid"), list;
    auto back_size = read_fig_size(kiwi_field(*background, "size"));
    if (!back_size) return skipped("background bounds are invalid"), list;
    // The text's transform is relative to the background, while both become children of the same
    // frame. Multiplying the two brings the text into the frame's coordinates, and a product that
    // overflowed is turned away.
    const geom::Affine tl = *tb * *tt;
    for (double n : {tl.a, tl.b, tl.c, tl.d, tl.e, tl.f})
        if (!std::isfinite(n)) return skipped("composed text transform is invalid"), list;
    auto size_json = [](geom::Vec2 s) {
        return json{{"x", std::isfinite(s.x) ? json(s.x) : json(nullptr)},
                    {"y", std::isfinite(s.y) ? json(s.y) : json(nullptr)}};
    };

    // A background without style data is skipped with a note and the text is still added. One
    // without any paint is skipped silently, because it would be invisible.
    if (const KiwiValue* look = fig_generated_override(stack, "nodeGenerationData", 2); !look) {
        note(ctx,
             std::string(interface_text("connector label background was skipped: style data is missing")));
    } else {
        const LayerContext back{{background, look}};
        const KiwiArray* paints = fig_array(stack_field(back.stack, "fillPaints"));
        if (!paints || paints->empty()) {
        } else if (ctx.layers >= ctx.layer_budget) {
            note(ctx, fmt::format(kNoteConnectorBackgroundBudget, fmt::arg("count", ctx.layer_budget)));
        } else {
            json r = json{{"id", id + ";label-background"},
                          {"type", "RECTANGLE"},
                          {"name", "connector label background"}};
            map_fig_layer_fields(ctx, r, back.stack, "RECTANGLE", geom::Affine{}, nullptr, back);
            // Replaces what map_fig_layer_fields wrote with the values checked above, so the size
            // and place used are the ones that passed.
            r["size"] = size_json(*back_size);
            r["relativeTransform"] = fig_transform_json(*tb);
            r["clipsContent"] = false;
            list.push_back(std::move(r));
            ++ctx.layers;
        }
    }
    // Asked again, because the line and the background have each used up one layer since the first
    // check.
    if (ctx.layers >= ctx.layer_budget) {
        note(ctx,
             fmt::format("the file has more than {} layers; connector label was skipped", ctx.layer_budget));
        return list;
    }
    json t = json{{"id", id + ";label-text"}, {"type", "TEXT"}, {"name", std::string(*chars)}};
    t["size"] = size_json(*text_size);
    const LayerContext label_context{label};
    map_fig_layer_fields(ctx, t, label, "TEXT", geom::Affine{}, nullptr, label_context);
    // map_fig_layer_fields wrote the transform relative to the background; the composed one takes
    // its place.
    t["relativeTransform"] = fig_transform_json(tl);
    map_fig_text(ctx, t, label);
    list.push_back(std::move(t));
    ++ctx.layers;
    return list;
}

// One rule for a layer type without a counterpart in the output: the type it becomes and the note
// that tells the user.
struct TypeRow {
    std::string_view fig;
    std::string_view rest;
    std::string_view as;  // the note, its {type} the layer type; empty for no note
};
// Types not listed keep their name. A row that leads to FRAME also switches on the shape and text
// children in map_fig_node, so adding such a row changes more than the type name. The last three
// rows are plain renames and carry no note.
constexpr TypeRow kTypeRows[] = {
    {"TABLE", "FRAME", kNoteImportAsFrames},
    {"STAMP", "FRAME", kNoteImportAsFrames},
    {"MEDIA", "FRAME", kNoteImportAsFrames},
    {"SLIDE", "FRAME", kNoteImportAsFrames},
    {"STICKY", "FRAME", kNoteImportAsFrames},
    {"WIDGET", "FRAME", kNoteImportAsFrames},
    {"MODULE", "FRAME", kNoteImportAsFrames},
    {"SLIDE_ROW", "FRAME", kNoteImportAsFrames},
    {"CODE_BLOCK", "FRAME", kNoteImportAsFrames},
    {"TABLE_CELL", "FRAME", kNoteImportAsFrames},
    {"SLIDE_GRID", "FRAME", kNoteImportAsFrames},
    {"SHAPE_WITH_TEXT", "FRAME", kNoteImportAsFrames},
    {"INTERACTIVE_SLIDE_ELEMENT", "FRAME", kNoteImportAsFrames},
    {"HIGHLIGHT", "VECTOR", kNoteImportAsVectors},
    {"WASHI_TAPE", "VECTOR", kNoteImportAsVectors},
    {"CONNECTOR", "VECTOR", kNoteImportAsVectors},
    {"TEXT_PATH", "TEXT", ""},
    {"SYMBOL", "COMPONENT", ""},
    {"ROUNDED_RECTANGLE", "RECTANGLE", ""},
};

// The plain reader asks the same questions of a decoded value (a `const KiwiValue*`) and of a value in
// the message's bytes (FigByteValue): these answer them for a decoded one.
bool fig_holds_str(const KiwiValue* v) {
    return v && std::holds_alternative<model::json::KiwiStr>(v->v);
}
// Visits the entries in file order and says whether the value was an object. Callers need that
// answer to tell an empty object from something else. The callback gets pointers into the record,
// which are valid as long as the record is.
template <class F>
bool fig_entries(const KiwiValue* v, F&& each) {
    const auto* o = v ? std::get_if<model::json::KiwiObject>(&v->v) : nullptr;
    if (!o) return false;
    for (const model::json::KiwiField& f : *o)
        each(f.name, &f.value);
    return true;
}
template <class F>
bool fig_items(const KiwiValue* v, F&& each) {
    const KiwiArray* items = fig_array(v);
    if (!items) return false;
    for (const KiwiValue& item : *items)
        each(&item);
    return true;
}

// The first entry of the name; none for no object.
template <class V>
V plain_field(const V& v, model::json::KiwiName name) {
    // Relies on an empty V being false in a test, which holds for a null pointer and is expected
    // of FigByteValue. The test also makes the first entry win when a name occurs twice.
    V out{};
    fig_entries(v, [&](model::json::KiwiName n, const V& value) {
        if (!out && n == name) out = value;
    });
    return out;
}
// Whether the value is an object.
template <class V>
bool plain_is_object(const V& v) {
    return fig_is_object(v);
}

// The first entry of each name in one pass, as kiwi_field finds them one by one.
template <class V, std::size_t N>
std::array<V, N> first_entries(const V& v, const model::json::KiwiName (&names)[N]) {
    // The result has the order of `names`, not that of the object, and a name that doesn't occur
    // leaves an empty V. Going over the entries once matters for values read from bytes, where
    // each search would have to step over the entries again.
    std::array<V, N> out{};
    fig_entries(v, [&](model::json::KiwiName name, const V& value) {
        for (std::size_t i = 0; i < N; ++i)
            if (name == names[i]) {
                if (!out[i]) out[i] = value;
                break;
            }
    });
    return out;
}

// read_fig_transform and read_fig_vector, each in one pass over the object.
template <class V>
std::optional<geom::Affine> plain_transform(const V& v) {
    static const model::json::KiwiName kNames[] = {"m00", "m01", "m02", "m10", "m11", "m12"};
    const auto at = first_entries(v, kNames);
    double m[6];
    // All six numbers are needed. One missing member means no transform, and the caller then keeps
    // the identity.
    for (int i = 0; i < 6; ++i) {
        auto x = fig_number(at[i]);
        if (!x) return std::nullopt;
        m[i] = *x;
    }
    // The members were read row by row, but Affine takes its numbers by column: m00 and m10 for
    // the x axis, m01 and m11 for the y axis, then m02 and m12 for the shift.
    return geom::Affine{m[0], m[3], m[1], m[4], m[2], m[5]};
}
template <class V>
std::optional<geom::Vec2> plain_vector(const V& v) {
    static const model::json::KiwiName kNames[] = {"x", "y"};
    const auto at = first_entries(v, kNames);
    auto x = fig_number(at[0]), y = fig_number(at[1]);
    if (!x || !y) return std::nullopt;
    return geom::Vec2{*x, *y};
}

// The style name a text of a plain record takes for its font's style, as map_rest_text reads it of the
// object; null for none. The last few are kept on each thread: a file's texts share a few styles, and the
// name is made anew of a dozen others each time.
const std::string* plain_font_style(std::string_view given) {
    // The style is optional so that a name leading to no style is remembered as well and isn't
    // worked out again.
    struct Known {
        std::string given;
        std::optional<std::string> style;
    };
    constexpr std::size_t kKept = 8;
    thread_local std::array<Known, kKept> known;
    thread_local std::size_t filled = 0, next = 0;
    for (std::size_t i = 0; i < filled; ++i)
        if (known[i].given == given) return known[i].style ? &*known[i].style : nullptr;
    // Replaces the oldest of the eight slots in turn. The returned pointer leads into a slot, so a
    // caller has to copy the name before further look-ups can reuse it; read_fig_plain_text does
    // so at once.
    Known& k = known[next];
    next = (next + 1) % kKept;
    // While the slots fill up for the first time this follows `next`. When `next` comes back to 0
    // all eight are in use, and std::max keeps the count there from then on.
    filled = std::max(filled, next == 0 ? kKept : next);
    k.given = std::string(given);
    k.style.reset();
    // The name is made canonical, cut and made canonical again, because the longer way does the
    // same: fig_text_style writes the canonical name and the import cuts and converts what it
    // reads.
    if (const std::string name = rest::canonical_font_style_name(given); !name.empty())
        k.style = rest::canonical_font_style_name(rest::cut_200(name));
    return k.style ? &*k.style : nullptr;
}

// The members of a text record read_fig_plain_text reads, in this order (the first entry of each name).
enum TextMember {
    // The order is shared with `text_names` in plain_names: the number a name gets there is its
    // place in that list, and it is used as an index by this enum. A member added here has to be
    // added at the same place there.
    font_name,
    font_size,
    line_height,
    letter_spacing,
    text_case,
    text_decoration,
    skip_ink,
    hyperlink,
    align_horizontal,
    align_vertical,
    auto_resize,
    truncation,
    paragraph_spacing,
    paragraph_indent,
    max_lines,
    text_data,
    kTextMembers
};
template <class V>
using TextMembers = std::array<V, kTextMembers>;

// Of a line whose first `indentationLevel` is `level`.
template <class V>
std::uint64_t plain_line_nesting(const V& level_value, bool listed) {
    // Counterpart of fig_line_nesting for a value that was already looked up. The two have to keep
    // giving the same level.
    auto n = fig_number(level_value);
    const double level = n && std::isfinite(*n) ? std::clamp(std::trunc(*n), 0.0, 255.0) : 0;
    return static_cast<std::uint64_t>(listed && level > 0 ? level - 1 : level);
}

// The text of a plain text record: what map_fig_text writes of it into the REST-form object, read as
// map_rest_text reads that object, but for the cut of long characters and the style runs (the import
// makes both), and the layer sizing its auto resize gives.
template <class V>
rest::PlainText read_fig_plain_text(const TextMembers<V>& at) {
    using model::json::KiwiName;
    static const KiwiName kUrl("url");
    static const KiwiName kDataNames[] = {"characters", "lines"};
    static const KiwiName kFontNames[] = {"family", "style"};
    static const KiwiName kNumberNames[] = {"value", "units"};
    static const KiwiName kLineNames[] = {"lineType", "listStartOffset", "indentationLevel"};
    // The object holds no non-finite number: the import reads those as absent.
    auto finite = [](std::optional<double> n) { return n && std::isfinite(*n) ? n : std::nullopt; };
    // Fills in only what the record sets; everything else keeps the defaults of the model. The
    // limits used below are those of the import, so a text read this way and one read through its
    // REST form come out alike.
    rest::PlainText out;
    model::TextData& text = *out.data;
    model::TextStyle& style = text.style;
    // As fig_text_characters: a plain record has no generated sublayer to take them from.
    const auto data = first_entries(at[text_data], kDataNames);
    // Characters of only white space count as none, so the text stays empty.
    if (auto chars = fig_text(data[0]); chars && !rest::trim_whitespace(*chars).empty())
        text.characters = std::string(*chars);
    if (const V& font = at[font_name]; plain_is_object(font)) {
        const auto members = first_entries(font, kFontNames);
        auto named = [&](const V& f) {
            auto t = fig_text(f);
            return t && !t->empty() ? t : std::nullopt;
        };
        if (auto f = named(members[0])) style.font_family = rest::cut_200(*f);
        if (auto f = named(members[1]))
            if (const std::string* name = plain_font_style(*f)) style.font_style = *name;
    }
    const auto own_size = fig_number(at[font_size]);
    // The size stored is kept between 1 and 10000, while relative letter spacing further down uses
    // the number of the file without that limit.
    if (auto size = finite(own_size)) style.font_size = std::clamp(*size, 1.0, 10000.0);
    // Same cases as in fig_text_style: 100 percent is the automatic height, another percentage is
    // relative to the font size, PIXELS is absolute, and any other unit is a factor, so 1.5
    // becomes 150 percent. A value that isn't finite leaves the default.
    if (const V& lh = at[line_height]) {
        const bool object = plain_is_object(lh);
        const auto members = first_entries(lh, kNumberNames);
        const double v = object ? fig_number(members[0]).value_or(100) : 100;
        auto units = object ? fig_text(members[1]) : std::nullopt;
        if (units == "PERCENT" && std::abs(v - 100) < 0.000001)
            style.line_height = model::LineHeightAuto{};
        else if (units == "PERCENT" || units != "PIXELS") {
            const double percent = units == "PERCENT" ? v : v * 100;
            if (std::isfinite(percent))
                style.line_height = model::LineHeightPercent{std::clamp(percent, 0.0, 1e5)};
        } else if (std::isfinite(v)) {
            style.line_height = model::LineHeightPixels{std::clamp(v, 0.0, 1e5)};
        }
    }
    if (auto skip = fig_bool(at[skip_ink])) rest::apply_rest_skip_ink(*skip, style);
    if (const V& ls = at[letter_spacing]) {
        const double font_size = own_size.value_or(12);
        double spacing = 0;
        std::optional<double> percent;
        bool any = false;
        std::array<V, 2> members{};
        // The entries are visited here directly, and not through first_entries, because it also
        // matters whether there are any: an empty object means a spacing of 0 pixels, as in
        // fig_text_style.
        fig_entries(ls, [&](KiwiName name, const V& value) {
            any = true;
            for (std::size_t i = 0; i < 2; ++i)
                if (name == kNumberNames[i]) {
                    if (!members[i]) members[i] = value;
                    break;
                }
        });
        if (any) {
            const double v = fig_number(members[0]).value_or(0);
            auto units = fig_text(members[1]);
            if (units == "PERCENT") {
                percent = v;
                spacing = v / 100 * font_size;
            } else if (units == "PIXELS") {
                spacing = v;
            } else {
                spacing = v * font_size;
            }
        }
        // A percentage is kept as one, so the spacing goes on following the font size. The pixel
        // value is used for the other units, or when the percentage isn't finite.
        if (percent && std::isfinite(*percent))
            style.letter_spacing = model::LetterSpacingPercent{std::clamp(*percent, -1e4, 1e4)};
        else if (std::isfinite(spacing))
            style.letter_spacing = model::LetterSpacingPixels{std::clamp(spacing, -1e4, 1e4)};
    }
    if (auto d = fig_text(at[text_decoration])) rest::apply_rest_decoration(*d, style);
    if (auto c = fig_text(at[text_case])) rest::apply_rest_text_case(*c, style);
    if (const V& link = at[hyperlink]; plain_is_object(link))
        if (auto url = fig_text(plain_field(link, kUrl)); url && !rest::trim_whitespace(*url).empty())
            style.link = std::string(url->substr(0, 4096));
    // The object's `textAutoResize` is TRUNCATE when the text is truncated.
    std::optional<std::string_view> resize = fig_text(at[auto_resize]);
    // Follows fig_text_style: truncation replaces the resize mode only where there is one. Since
    // the name is then TRUNCATE, neither of the two hug flags below is set.
    if (resize && fig_text(at[truncation]) == "ENDING") resize = "TRUNCATE";
    const auto h = fig_text(at[align_horizontal]), v = fig_text(at[align_vertical]);
    rest::apply_rest_text_layout(h ? &*h : nullptr, v ? &*v : nullptr, resize ? &*resize : nullptr, text);
    if (resize == "HEIGHT") out.hug_height = true;
    if (resize == "WIDTH_AND_HEIGHT") out.hug_width = out.hug_height = true;
    if (auto p = finite(fig_number(at[paragraph_spacing]))) text.paragraph_spacing = std::clamp(*p, 0.0, 1e5);
    if (auto p = finite(fig_number(at[paragraph_indent]))) text.paragraph_indent = std::clamp(*p, 0.0, 1e5);
    // Values below 1 would mean no lines at all and are ignored, so the text has no limit then.
    // Larger ones are cut to a whole number of at most 100000.
    if (auto m = finite(fig_number(at[max_lines])); m && *m >= 1)
        text.max_lines = static_cast<std::uint32_t>(std::min(std::trunc(*m), 100000.0));
    // As map_fig_text_lines writes `lineTypes` and `listStartOffsets`, and map_rest_text reads them.
    if (const V& lines = data[1]) {
        bool listed = false, offset = false;
        // A first pass over the lines finds out whether there is a list at all and whether any
        // line has a start offset. Without a list no paragraphs are written, so plain texts keep
        // an empty list.
        const bool is_list = fig_items(lines, [&](const V& line) {
            const auto members = first_entries(line, kLineNames);
            auto t = fig_text(members[0]);
            listed = listed || t == "UNORDERED_LIST" || t == "ORDERED_LIST";
            auto n = fig_number(members[1]);
            const auto v = static_cast<std::uint64_t>(n ? std::clamp(std::trunc(*n), 0.0, 4294967295.0) : 0);
            offset = offset || v != 0;
        });
        std::size_t i = 0;
        if (is_list && listed)
            fig_items(lines, [&](const V& line) {
                // Lines after the first 100000 are passed over. The return leaves just the
                // callback, so the visit itself goes on to the end.
                if (i++ >= 100000) return;
                const auto members = first_entries(line, kLineNames);
                auto t = fig_text(members[0]);
                model::ParaList p;
                p.list = t == "ORDERED_LIST"     ? model::ListStyle::numbered
                         : t == "UNORDERED_LIST" ? model::ListStyle::bulleted
                                                 : model::ListStyle::none;
                // The nesting is at most 255, so it fits the eight bits. A line that is in no list
                // keeps its level unreduced, like in map_fig_text_lines.
                p.indent = static_cast<std::uint8_t>(
                    plain_line_nesting(members[2], p.list != model::ListStyle::none));
                if (offset) {
                    auto n = fig_number(members[1]);
                    const auto v =
                        static_cast<std::uint64_t>(n ? std::clamp(std::trunc(*n), 0.0, 4294967295.0) : 0);
                    p.start_offset = static_cast<std::uint32_t>(
                        std::trunc(std::clamp(static_cast<double>(v), 0.0, 4294967295.0)));
                }
                text.paragraphs.push_back(p);
            });
    }
    return out;
}

}  // namespace

namespace {

// Interned names to small numbers: open addressing on the names' addresses, which never move.
class PlainNameTable {
  public:
    // Two numbers outside the range of real places: kNone for a name the table doesn't have, and
    // kText for a text member that is known but whose value isn't needed.
    static constexpr std::uint8_t kNone = 0xFF, kText = 0xFE;
    // The first number given a name stays.
    void put(model::json::KiwiName name, std::uint8_t value) {
        // Starts at the slot of the name and steps on, wrapping at the end, until it meets the
        // name or a free slot. Names are interned, so comparing addresses is enough. The loop has
        // no other end and relies on the table having free slots.
        for (std::size_t s = slot(name);; s = (s + 1) & (kSlots - 1)) {
            if (names_[s] == name.data()) return;
            if (names_[s] == nullptr) {
                names_[s] = name.data();
                values_[s] = value;
                return;
            }
        }
    }
    std::uint8_t find(model::json::KiwiName name) const {
        for (std::size_t s = slot(name);; s = (s + 1) & (kSlots - 1)) {
            if (names_[s] == name.data()) return values_[s];
            if (names_[s] == nullptr) return kNone;
        }
    }

  private:
    static constexpr std::size_t kSlots = 256;  // far more than the names put, so probes stay short
    static std::size_t slot(model::json::KiwiName name) {
        // Multiplies the id by a large odd constant and takes the top 8 of 64 bits, which spreads
        // neighbouring ids over the 256 slots. The mask keeps the result in range if the number of
        // slots is made smaller; a larger table would also need a smaller shift.
        return static_cast<std::size_t>((name.id() * 0x9E3779B97F4A7C15ull) >> 56) & (kSlots - 1);
    }
    std::array<const char*, kSlots> names_{};
    std::array<std::uint8_t, kSlots> values_{};
};

// Places of the members in PlainMembers::at. The order has to match kNames in plain_names one by
// one, since the number given to a name there is used as an index here.
enum Member {
    guid,
    type,
    parent_index,
    phase,
    name,
    size,
    transform,
    fills,
    visible,
    locked,
    opacity,
    mask_disabled,
    blend_mode,
    stroke_paints,
    stroke_weight,
    stroke_align,
    stroke_join,
    stroke_cap,
    miter_limit,
    corner_radius,
    horizontal,
    vertical,
    fill_geometry,
    arc_data,
    kMembers
};
// The table's numbers of the text members read_fig_plain_text reads come from here on.
constexpr std::uint8_t kFirstText = 64;
// Keeps three ranges apart in one byte: members from 0, the sixteen text members from 64, and the
// two special numbers at the top. Adding members until the ranges touch stops the build here
// instead of mixing them up at run time.
static_assert(kMembers < kFirstText && kFirstText + kTextMembers < PlainNameTable::kText);

// Each member's place by its interned name, one probe or two where a record has dozens of entries.
const PlainNameTable& plain_names() {
    using model::json::KiwiName;
    // The members after frameMaskDisabled are those our own export writes of every such layer.
    static const PlainNameTable kTable = [] {
        // Being in this list means that a record may have the member and still be taken as a plain
        // layer. A name may be added only if read_plain_members handles it or ignoring it changes
        // nothing; otherwise its value would be lost without a word.
        static const KiwiName kNames[kMembers] = {"guid",
                                                  "type",
                                                  "parentIndex",
                                                  "phase",
                                                  "name",
                                                  "size",
                                                  "transform",
                                                  "fillPaints",
                                                  "visible",
                                                  "locked",
                                                  "opacity",
                                                  "frameMaskDisabled",
                                                  "blendMode",
                                                  "strokePaints",
                                                  "strokeWeight",
                                                  "strokeAlign",
                                                  "strokeJoin",
                                                  "strokeCap",
                                                  "miterLimit",
                                                  "cornerRadius",
                                                  "horizontalConstraint",
                                                  "verticalConstraint",
                                                  "fillGeometry",
                                                  "arcData"};
        // The members of texts: those read_fig_plain_text reads, and those only the other tool's layout
        // uses.
        std::vector<KiwiName> text_names{"fontName",
                                         "fontSize",
                                         "lineHeight",
                                         "letterSpacing",
                                         "textCase",
                                         "textDecoration",
                                         "textDecorationSkipInk",
                                         "hyperlink",
                                         "textAlignHorizontal",
                                         "textAlignVertical",
                                         "textAutoResize",
                                         "textTruncation",
                                         "paragraphSpacing",
                                         "paragraphIndent",
                                         "maxLines",
                                         "textData"};
        // The names from kFigTextLayoutMembers come after the sixteen that are read, so they get
        // the number kText. If one of them were among the first as well, its earlier number would
        // stay, because put keeps the first.
        text_names.insert(text_names.end(), std::begin(kFigTextLayoutMembers),
                          std::end(kFigTextLayoutMembers));
        PlainNameTable t;
        for (int i = 0; i < kMembers; ++i)
            t.put(kNames[i], static_cast<std::uint8_t>(i));
        for (std::size_t j = 0; j < text_names.size(); ++j)
            t.put(text_names[j],
                  j < kTextMembers ? static_cast<std::uint8_t>(kFirstText + j) : PlainNameTable::kText);
        return t;
    }();
    return kTable;
}

// The members of a record by the table: false at the first the plain reader does not know.
template <class V>
struct PlainMembers {
    std::array<V, kMembers> at{};
    TextMembers<V> text_at{};
    bool text_members = false;
    // The entry, the first of each name kept; false for one the plain reader does not know.
    bool put(model::json::KiwiName name, const V& value) { return put(plain_names().find(name), value); }
    // Text members are noted and filed apart from the others. A record may have them only if it is
    // a text, but the type can come later in the record, so the check is left to
    // read_plain_members.
    bool put(std::uint8_t i, const V& value) {
        if (i == PlainNameTable::kNone) return false;
        if (i >= kFirstText) {
            text_members = true;
            if (i != PlainNameTable::kText && !text_at[i - kFirstText]) text_at[i - kFirstText] = value;
            return true;
        }
        // An empty place is the sign that the name hasn't come yet, so a repeated member doesn't
        // replace the first, as with a look-up by name in the decoded record.
        if (!at[i]) at[i] = value;
        return true;
    }
};

// As fig_constraint_name of the record, whose first entry of the member is `v`.
template <class V>
std::string_view plain_constraint(const V& v, std::string_view min_side, std::string_view max_side,
                                  std::string_view both_sides) {
    return model::json::fig_constraint_of(fig_text(v), min_side, max_side, both_sides);
}

// As read_fig_plain_layer, but for the fills' place in the list; false as soon as the record does not
// qualify, with `read` and `solids` part written.
template <class V>
bool read_plain_members(const PlainMembers<V>& members, rest::PlainLayer& read,
                        std::vector<rest::PlainSolid>& solids) {
    using model::json::KiwiName;
    // The common part of both plain readers: the members were collected from a decoded record or
    // straight from the bytes. Any doubt ends in false, and the layer then goes the longer way
    // through map_fig_node.
    const auto& at = members.at;
    const auto fig_type = fig_text(at[type]);
    if (!fig_type) return false;
    if (*fig_type == "FRAME")
        read.kind = rest::PlainKind::frame;
    else if (*fig_type == "RECTANGLE" || *fig_type == "ROUNDED_RECTANGLE")
        read.kind = rest::PlainKind::rectangle;
    else if (*fig_type == "ELLIPSE")
        read.kind = rest::PlainKind::ellipse;
    else if (*fig_type == "TEXT")
        read.kind = rest::PlainKind::text;
    else
        return false;
    // Text members on a frame or shape are something this reader has no place for, so such a
    // record isn't plain.
    if (members.text_members && read.kind != rest::PlainKind::text) return false;
    // The first entry of each name in `names`; false when the value is no object or has other names.
    auto read_only = [](const V& v, std::span<const KiwiName> names, std::span<V> out) {
        // Unlike first_entries this also reports names outside the list. A paint or colour with an
        // extra member, such as a variable binding, thereby disqualifies the whole layer.
        bool others = false;
        if (!fig_entries(v, [&](KiwiName name, const V& value) {
                const auto i =
                    static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
                if (i == names.size())
                    others = true;
                else if (!out[i])
                    out[i] = value;
            }))
            return false;
        return !others;
    };
    enum PaintMember { paint_type, paint_color, paint_opacity, paint_visible, paint_blend, kPaintMembers };
    static const KiwiName kPaintNames[kPaintMembers] = {"type", "color", "opacity", "visible", "blendMode"};
    static const KiwiName kChannels[] = {"r", "g", "b", "a"};
    // As map_fig_paint writes a solid paint for the import.
    bool paints_ok = true;
    // Every paint has to be solid. The visit can't be stopped from within the callback, so after
    // the first unsuitable paint the rest are skipped by the flag. What was already added to
    // `solids` is taken out again by the callers.
    fig_items(at[fills], [&](const V& p) {
        if (!paints_ok) return;
        std::array<V, kPaintMembers> pm{};
        std::array<V, 4> ch{};
        if (!read_only(p, kPaintNames, pm) || fig_text(pm[paint_type]) != "SOLID" ||
            (pm[paint_color] && !read_only(pm[paint_color], kChannels, ch))) {
            paints_ok = false;
            return;
        }
        rest::PlainSolid& solid = solids.emplace_back();
        if (pm[paint_color]) {
            solid.has_color = true;
            solid.r = fig_number(ch[0]).value_or(0);
            solid.g = fig_number(ch[1]).value_or(0);
            solid.b = fig_number(ch[2]).value_or(0);
            solid.a = fig_number(ch[3]).value_or(1);
        }
        // Opacity 1 and `visible` true are the defaults of the import and are not recorded, in
        // line with what map_fig_paint leaves out.
        if (auto o = fig_number(pm[paint_opacity]); o && *o != 1) solid.opacity = *o;
        if (fig_bool(pm[paint_visible]) == false) solid.hidden = true;
        if (auto b = fig_text(pm[paint_blend])) solid.blend = std::string(*b);
    });
    if (!paints_ok) return false;
    if (at[transform])
        if (auto r = plain_transform(at[transform])) read.relative = *r;
    if (auto n = fig_text(at[name])) read.name = std::string(*n);
    read.visible = fig_bool(at[visible]);
    read.locked = fig_bool(at[locked]);
    read.opacity = fig_number(at[opacity]);
    if (at[size]) read.size = plain_vector(at[size]);
    if (read.kind == rest::PlainKind::frame) {
        // Same rule as in map_fig_layer_fields: a frame clips unless the file says that its mask
        // is disabled.
        const auto disabled = fig_bool(at[mask_disabled]);
        read.clips = disabled ? !*disabled : true;
    }
    // The texts the import reads of these must outlive the message (names do, strings of it do not).
    for (const V* v : {&at[blend_mode], &at[stroke_align], &at[stroke_join], &at[stroke_cap]})
        if (fig_holds_str(*v)) return false;
    // An empty stroke list alone: the layer has no strokes either way. Path geometry is read only of
    // vectors, so these kinds leave it out.
    if (at[stroke_paints]) {
        bool any = false;
        if (!fig_items(at[stroke_paints], [&](const V&) { any = true; }) || any) return false;
    }
    // As map_fig_layer_fields and map_paints_and_strokes write these members into the object.
    rest::PlainExtras& x = read.extras;
    if (auto b = fig_text(at[blend_mode]); b && *b != "UNSET") x.blend = *b;
    x.stroke_weight = fig_number(at[stroke_weight]);
    if (auto a = fig_text(at[stroke_align]); a && *a != "OFFSET") x.stroke_align = *a;
    x.stroke_join = fig_text(at[stroke_join]);
    if (auto cap = fig_text(at[stroke_cap]))
        x.stroke_cap = *cap == "ARROW_EQUILATERAL" ? std::string_view("TRIANGLE_ARROW")
                       : *cap == "ARROW_LINES"     ? std::string_view("LINE_ARROW")
                                                   : *cap;
    // The same conversion from miter limit to degrees as in map_paints_and_strokes; a limit of 2
    // gives 60 degrees in both.
    if (auto limit = fig_number(at[miter_limit]); limit && *limit > 1)
        x.miter_angle = 2 * std::asin(1 / *limit) * 57.29577951308232;
    x.corner_radius = fig_number(at[corner_radius]);
    const std::string_view h = plain_constraint(at[horizontal], "LEFT", "RIGHT", "LEFT_RIGHT");
    const std::string_view v = plain_constraint(at[vertical], "TOP", "BOTTOM", "TOP_BOTTOM");
    // Left and top together are what the import assumes, so the pair is left empty then. If one of
    // them differs both are set, because the object form also writes them as a pair.
    if (h != "LEFT" || v != "TOP") {
        x.horizontal = h;
        x.vertical = v;
    }
    if (read.kind == rest::PlainKind::ellipse && at[arc_data]) {
        // Set as soon as the member is present, even if it isn't an object, because map_fig_node
        // also writes an `arcData` object in that case, only an empty one.
        x.arc = true;
        if (plain_is_object(at[arc_data])) {
            static const KiwiName kArcNames[] = {"startingAngle", "endingAngle", "innerRadius"};
            const auto arc = first_entries(at[arc_data], kArcNames);
            x.arc_start = fig_number(arc[0]);
            x.arc_end = fig_number(arc[1]);
            x.arc_inner = fig_number(arc[2]);
        }
    }
    if (read.kind == rest::PlainKind::text)
        read.text = std::make_unique<rest::PlainText>(read_fig_plain_text(members.text_at));
    return true;
}

// The reader for a decoded record. It gives up at the first member the table doesn't know, before
// any value is looked at.
bool read_plain_values(const KiwiValue& record, rest::PlainLayer& read,
                       std::vector<rest::PlainSolid>& solids) {
    const auto* object = std::get_if<model::json::KiwiObject>(&record.v);
    if (!object) return false;
    PlainMembers<const KiwiValue*> members;
    for (const model::json::KiwiField& f : *object)
        if (!members.put(f.name, &f.value)) return false;
    return read_plain_members(members, read, solids);
}

}  // namespace

// Works on a layer of its own and moves it to `out` at the end, so `out` stays as it was when the
// record doesn't qualify.
bool read_fig_plain_layer(const KiwiValue& record, rest::PlainLayer& out,
                          std::vector<rest::PlainSolid>& solids) {
    rest::PlainLayer read;
    if (!read_fig_plain_layer_in_place(record, read, solids)) return false;
    out = std::move(read);
    return true;
}

bool read_fig_plain_layer_in_place(const KiwiValue& record, rest::PlainLayer& fresh,
                                   std::vector<rest::PlainSolid>& solids) {
    // `solids` is shared by all plain layers, and each layer owns a stretch of it given by
    // first_fill and fill_count. The size at the start is both the beginning of this layer's
    // stretch and the point to go back to on failure.
    const std::size_t first = solids.size();
    if (!read_plain_values(record, fresh, solids)) {
        solids.erase(solids.begin() + static_cast<std::ptrdiff_t>(first), solids.end());
        fresh = rest::PlainLayer{};
        return false;
    }
    fresh.first_fill = first;
    fresh.fill_count = solids.size() - first;
    return true;
}

// Works out once, for each field of the record's message definition, what read_fig_plain_bytes has
// to do with it, so that no names are searched while the bytes are read. If the definition is out
// of range or no message, `members` stays empty and the reader declines every record.
FigPlainBytesPlan::FigPlainBytesPlan(const KiwiSchema& schema, std::uint32_t definition,
                                     const std::vector<std::vector<std::uint8_t>>* left_out) {
    if (definition >= schema.definitions.size()) return;
    const KiwiDefinition& def = schema.definitions[definition];
    if (def.kind != DefinitionKind::Message) return;
    this->definition = definition;
    members.resize(def.fields.size());
    static const model::json::KiwiName kStandIn[] = {"guid", "type", "parentIndex", "phase"};
    static const model::json::KiwiName kTextStandIn[] = {"fontSize", "textData"};
    for (std::size_t f = 0; f < def.fields.size(); ++f) {
        Member& m = members[f];
        const KiwiField& field = def.fields[f];
        // The outer and inner lists may be shorter than the schema, so both indexes are checked
        // first. A field beyond them isn't left out.
        m.left = left_out && definition < left_out->size() && f < (*left_out)[definition].size() &&
                 (*left_out)[definition][f];
        m.slot = plain_names().find(field.name);
        m.stand_in = std::find(std::begin(kStandIn), std::end(kStandIn), field.name) != std::end(kStandIn)
                         ? StandIn::always
                     : std::find(std::begin(kTextStandIn), std::end(kTextStandIn), field.name) !=
                             std::end(kTextStandIn)
                         ? StandIn::text
                         : StandIn::no;
    }
}

std::optional<std::size_t> read_fig_plain_bytes(const FigPlainBytesPlan& plan, FigBytes& in,
                                                std::size_t offset, rest::PlainLayer& fresh,
                                                std::vector<rest::PlainSolid>& solids, KiwiValue& stand_in,
                                                std::pmr::memory_resource* arena) {
    using model::json::KiwiName;
    if (plan.members.empty() || in.schema == nullptr) return std::nullopt;
    const KiwiDefinition& def = in.schema->definitions[plan.definition];
    PlainMembers<FigByteValue> members;
    // The entries the stand-in keeps, in order (a record repeats a member rarely, and then few times):
    // their fields and places, in plain numbers written whole (a struct written in parts and read back
    // whole stalls the loads).
    std::array<std::uint32_t, 16> kept_field, kept_pos;
    std::size_t kept_count = 0;
    std::size_t pos = offset;
    // The record is a value of depth 0, as the decode gives the items of the message's list.
    constexpr int kDepth = 0;
    for (;;) {
        std::uint32_t number = 0;
        // A record is a row of field numbers, each followed by its value, and ends with the number
        // 0. An unknown number ends the attempt, since without the field's type there is no
        // telling how long its value is.
        if (!fig_bytes_detail::u32(in.bytes, pos, number)) return std::nullopt;
        if (number == 0) break;
        auto f = def.field_by_value(number);
        if (!f || !def.fields[*f].type) return std::nullopt;
        const KiwiField& field = def.fields[*f];
        const FigPlainBytesPlan::Member& m = plan.members[*f];
        // Only notes where the value starts; it is decoded when somebody asks for it. Stepping
        // over it gives the start of the next field and at the same time finds data that is cut
        // short.
        const FigByteValue value{&in, *field.type, field.is_array, pos, kDepth + 1};
        const std::size_t end = skip_fig_bytes(in, *field.type, field.is_array, pos, kDepth + 1);
        if (end == kFigBytesFail) return std::nullopt;
        pos = end;
        if (m.left) continue;
        if (!members.put(m.slot, value)) return std::nullopt;
        if (m.stand_in != FigPlainBytesPlan::StandIn::no) {
            // There is room for sixteen kept entries. A record that repeats its members more often
            // than that goes the ordinary way.
            if (kept_count == kept_field.size()) return std::nullopt;
            kept_field[kept_count] = *f;
            kept_pos[kept_count++] = static_cast<std::uint32_t>(value.pos);
        }
    }
    // Up to here nothing was written to `fresh` or `solids`, so the returns above need no cleaning
    // up. From here on every failure goes through give_up, which takes back both.
    const std::size_t first = solids.size();
    auto give_up = [&]() -> std::optional<std::size_t> {
        solids.erase(solids.begin() + static_cast<std::ptrdiff_t>(first), solids.end());
        fresh = rest::PlainLayer{};
        return std::nullopt;
    };
    // Values are decoded while read_plain_members asks for them, so damage inside one may show
    // only now, in in.failed, and a result of true isn't enough by itself.
    if (!read_plain_members(members, fresh, solids) || in.failed) return give_up();
    fresh.first_fill = first;
    fresh.fill_count = solids.size() - first;
    // The stand-in, as FigPlainReader::keep cuts it from the decoded record.
    static const KiwiName kTextData("textData"), kStyleIds("characterStyleIDs"),
        kOverrides("styleOverrideTable");
    const bool text = fresh.kind == rest::PlainKind::text;
    std::size_t count = 0;
    auto text_only = [&](std::size_t i) {
        return plan.members[kept_field[i]].stand_in == FigPlainBytesPlan::StandIn::text;
    };
    // Counts first, so that the object can be made in the arena with the right number of entries.
    // The condition matches the one that skips entries in the loop below.
    for (std::size_t i = 0; i < kept_count; ++i)
        count += !text_only(i) || text;
    model::json::KiwiObject object(arena, count);
    for (std::size_t i = 0; i < kept_count; ++i) {
        if (text_only(i) && !text) continue;
        const KiwiField& field = def.fields[kept_field[i]];
        const FigByteValue value{&in, *field.type, field.is_array, kept_pos[i], kDepth + 1};
        model::json::KiwiField& e = object.emplace_back();
        e.name = field.name;
        bool ok = true;
        // From a text's data only the style ids and their table are kept. Characters and lines are
        // already in the layer, and keeping them would store long texts twice.
        if (field.name == kTextData && plain_is_object(value)) {
            std::size_t n = 0;
            fig_entries(value, [&](KiwiName name, const FigByteValue&) {
                n += name == kStyleIds || name == kOverrides;
            });
            model::json::KiwiObject data(arena, n);
            fig_entries(value, [&](KiwiName name, const FigByteValue& v) {
                if (name != kStyleIds && name != kOverrides) return;
                model::json::KiwiField& d = data.emplace_back();
                d.name = name;
                ok = ok && build_fig_value(v, d.value, arena);
            });
            e.value.v = std::move(data);
        } else {
            ok = build_fig_value(value, e.value, arena);
        }
        if (!ok || in.failed) return give_up();
    }
    stand_in.v = std::move(object);
    return pos;
}

namespace {

using PlainRead = FigMapContext::PlainRead;

// What the index read of a node change as a plain layer; null for a record that is none.
PlainRead* plain_state_of(FigMapContext& ctx, const KiwiValue* record) {
    // The place of a record among the node changes is also its place in ctx.plain_read. The caller
    // uses the returned pointer to work the index out again, so it has to point into that list.
    const auto i = fig_record_place(ctx.plain_records, ctx.plain_read.size(), record);
    return i ? &ctx.plain_read[*i] : nullptr;
}

// Takes layer `index`, read by the index from `record`, into the tree. Its id and transform are
// written with the others' once the tree is walked: its key is the text of its guid, as every key of a
// child list is.
void take_plain_read(FigMapContext& ctx, std::size_t index, const KiwiValue& record,
                     const geom::Affine& placement) {
    // The mark keeps the same stored layer from being put into the tree twice. If its record is
    // placed again, map_fig_plain_layer sees `taken` and reads a fresh copy.
    ctx.plain_read[index] = PlainRead::taken;
    ++ctx.layers;
    ++ctx.plain_layers;
    ctx.plain.name(index);
    static constexpr geom::Affine kIdentity{};
    // Most layers have no extra placement, so only the others are noted, as pairs of layer and
    // index into ctx.placements. Siblings come one after the other with the same placement, and
    // comparing with the last one stored is enough to share it among them.
    if (std::memcmp(&placement, &kIdentity, sizeof placement) != 0) {
        if (ctx.placements.empty() || std::memcmp(&ctx.placements.back(), &placement, sizeof placement) != 0)
            ctx.placements.push_back(placement);
        ctx.placed_apart.emplace_back(index, ctx.placements.size() - 1);
    }
    // Runs are made only for layers marked as having some. They are read now and not by the index,
    // because paints and linked styles are recorded in the context on the way.
    if (index < ctx.plain_runs.size() && ctx.plain_runs[index])
        if (const KiwiValue* data = kiwi_field(record, "textData"); fig_is_object(data)) {
            json runs = json::object();
            map_fig_style_runs(ctx, runs, LayerStack{&record}, *data);
            if (!runs.empty()) ctx.plain[index].text->runs = std::move(runs);
        }
}

// A layer the import takes as values (rest::PlainLayer): a frame, rectangle or ellipse outside any
// instance whose record has only the members read_fig_plain_layer knows, and whose paints are solid with
// only theirs. The values are what its REST-form object would hold. Its index in `plain`; none, with
// nothing changed, when it does not qualify.
std::optional<std::size_t> map_fig_plain_layer(FigMapContext& ctx, std::string_view key,
                                               const KiwiValue& record, const geom::Affine& placement,
                                               int depth) {
    // Read by the index when the record is one of the node changes; read here when it is not, or when
    // its layer was taken already (a record placed again).
    PlainRead* state = plain_state_of(ctx, &record);
    // The index has already found that this record isn't plain, so it isn't examined a second
    // time.
    if (state && *state == PlainRead::none) return std::nullopt;
    std::size_t index = 0;
    if (state && *state == PlainRead::read) {
        // The state lies in ctx.plain_read, and its distance from the beginning is the index of
        // the layer in ctx.plain.
        index = static_cast<std::size_t>(state - ctx.plain_read.data());
        take_plain_read(ctx, index, record, placement);
    } else {
        rest::PlainLayer read;
        if (!read_fig_plain_layer(*ctx.nodes.whole(&record), read, ctx.plain.solids)) return std::nullopt;
        index = ctx.plain.add(std::move(read));
        ++ctx.layers;
        ++ctx.plain_layers;
        ctx.plain.name(index);
        rest::PlainLayer& plain = ctx.plain[index];
        // A layer read here gets its id and final transform at once, unlike one read by the index,
        // whose id and transform are written after the walk.
        plain.id = std::string(key);
        plain.relative = placement * plain.relative;
        // As map_fig_text writes the style runs, which the import reads as it reads the object's.
        // A text's stand-in keeps what its runs are read from.
        if (plain.kind == rest::PlainKind::text)
            if (const KiwiValue* data = kiwi_field(record, "textData"); fig_is_object(data)) {
                json runs = json::object();
                map_fig_style_runs(ctx, runs, LayerStack{&record}, *data);
                if (!runs.empty()) plain.text->runs = std::move(runs);
            }
    }
    // Gives the keys of the children and, at the same positions, their records, so map_fig_node
    // can be handed the record and needn't look it up.
    const FigMapContext::ChildList& list = fig_children(ctx, key, record);
    const auto& keys = list.keys;
    if (keys.empty()) return index;
    // Children read only the auto layout members of their parent, which no plain layer has: the
    // record's stand-in serves as well as the whole record.
    const LayerContext here{LayerStack{&record}};
    // Stays null for a layer whose children are all skipped. The array is made at the first child,
    // with room for all of them.
    json children;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // A layer the index read is placed without a look at its record.
        if (k + 3 < keys.size())
            if (const PlainRead* ahead = plain_state_of(ctx, list.nodes[k + 3]);
                !ahead || *ahead != PlainRead::read)
                prefetch_fig_record(list.nodes[k + 3], list.nodes[k + 2]);
        if (auto c = map_fig_node(ctx, keys[k], nullptr, geom::Affine{}, &here, {}, depth + 1, nullptr,
                                  list.nodes[k])) {
            if (children.is_null()) {
                children = json::array();
                children.get_ref<json::array_t&>().reserve(keys.size());
            }
            children.push_back(std::move(*c));
        }
    }
    // The layer is looked up again by its index and not through a reference kept from before,
    // because mapping the children may have added layers to ctx.plain.
    ctx.plain[index].children = std::move(children);
    return index;
}

}  // namespace

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
std::optional<json> map_fig_node(FigMapContext& ctx, std::string_view key, const InstanceContext* instance,
                                 const geom::Affine& placement, const LayerContext* parent,
                                 const Resize& resize, int depth,
                                 const std::set<std::string, std::less<>>* filter, const KiwiValue* record) {
    // Maps one layer and, through itself, everything below it. A layer that is filtered out, too
    // deep, over the budget or without a record gives none, and the caller just leaves it out.
    // Filtering comes first, so layers that weren't asked for cause no notes and use none of the
    // budget.
    if (filter && !filter->contains(key)) return std::nullopt;
    if (depth > kMaxFigDepth) {
        note_unnamed(ctx, fmt::format(kNoteNestedTooDeep, fmt::arg("levels", kMaxFigDepth)));
        return std::nullopt;
    }
    // There are two budgets: `layers` counts what was produced and `work` every record looked at.
    // The second bounds the time spent on a file whose records mostly lead to nothing.
    if (ctx.layers >= ctx.layer_budget || ctx.work >= ctx.work_budget) {
        note_unnamed(
            ctx, fmt::format("the file has more than {} layers; the rest were skipped", ctx.layer_budget));
        return std::nullopt;
    }
    ++ctx.work;
    // A caller that already has the record passes it in and saves the search.
    const KiwiValue* found = record ? record : ctx.nodes.find_as_decoded(key);
    if (found == nullptr) {
        note_unnamed(
            ctx, std::string(interface_text("layers whose records are missing from the file were skipped")));
        return std::nullopt;
    }
    // On the short way the result is a number, the layer's index in ctx.plain, in place of an
    // object. Lists of children can therefore mix numbers and objects. Layers inside an instance
    // or under a filter go the long way, as overrides and filters don't apply to plain layers.
    if (ctx.direct && !instance && !filter)
        if (auto index = map_fig_plain_layer(ctx, key, *found, placement, depth)) return json(*index);
    // Read whole from here on.
    found = ctx.nodes.whole(found);
    // The layer's own record is the bottom of the stack. Overrides are pushed on top in the order
    // map_fig_instance sorted them, so those of the outermost instance come last and win.
    LayerStack records{found};
    const std::vector<OverrideRef>* refs = nullptr;
    if (instance)
        if (auto o = instance->overrides.find(join_path(instance->path, key));
            o != instance->overrides.end()) {
            refs = &o->second;
            for (const OverrideRef& r : *refs)
                records.push_back(r.layer);
        }
    // Inside an instance the same layer of the main may appear many times, so its id is made from
    // the instance and the path. Layer 4:5 in instance 9:1 becomes "I9:1;4:5", and inside a nested
    // instance 2:3 it becomes "I9:1;2:3;4:5".
    const std::string out_id =
        instance ? "I" + instance->root + ";" + join_path(instance->path, key) : std::string(key);

    // The layer context holds the one copy of the stack, so look-ups through either use its table.
    const LayerContext here = layer_geometry(std::move(records), refs, parent, resize);
    const LayerStack& stack = here.stack;
    const model::json::StackFieldIndex stack_index(stack);

    const std::string fig_type(stack_text(stack, "type").value_or(""));
    // Variables and their sets are records of the file but not layers. They return before the
    // layer count is raised.
    if (fig_type == "VARIABLE" || fig_type == "VARIABLE_SET") return std::nullopt;
    std::string type = fig_type;
    bool shape_with_text = false;
    for (const TypeRow& row : kTypeRows)
        if (row.fig == fig_type) {
            // The type changes only for the output; `fig_type` keeps the file's name, which later
            // steps still need to recognise connectors, stickies and text on a path.
            type = row.rest;
            shape_with_text = row.rest == "FRAME";
            if (!row.as.empty())
                note(ctx, fmt::format(fmt::runtime(row.as), fmt::arg("type", lower_spaced(row.fig))));
        }
    bool snapshot = false, labelled = false;
    if (fig_type == "CONNECTOR" && is_snapshot_connector(ctx, stack)) {
        snapshot = true;
        // A label needs layers of its own below this one. That takes a depth that can go one
        // further and room in the budget after this layer is counted. Otherwise the connector
        // stays a vector and apply_connector_snapshot reports the label.
        labelled = fig_text_characters(stack) && depth != kMaxFigDepth && ctx.layers + 1 < ctx.layer_budget;
        if (labelled) type = "FRAME";
    }
    // The file stores component sets and groups as frames with a flag. The first flag wins if both
    // are set.
    if (fig_type == "FRAME") {
        if (stack_bool(stack, "isStateGroup") == true)
            type = "COMPONENT_SET";
        else if (stack_bool(stack, "resizeToFit") == true)
            type = "GROUP";
    }
    // Counted here, after the returns for non-layers and before the children, so that a parent is
    // part of the total its children are checked against.
    ++ctx.layers;

    json obj = json::object();
    obj["id"] = out_id;
    obj["type"] = type;
    // True when an instance's own override sets the size. Sizes that the file merely derived for
    // the instance don't count, as nobody chose them.
    const bool size_override = refs && std::any_of(refs->begin(), refs->end(), [](const OverrideRef& r) {
                                   return r.kind == OverrideRef::Kind::symbol && fig_is_object(r.layer) &&
                                          kiwi_field(*r.layer, "size");
                               });
    // What the instance's overrides (not its derived data) change is what it marks as its own.
    json overridden = json::array();
    if (refs) {
        // A set is used because several fields belong to one group and several overrides may touch
        // the same field; each group is named once and in a fixed order.
        std::set<std::string_view> groups;
        for (const OverrideRef& r : *refs)
            if (r.kind == OverrideRef::Kind::symbol && fig_is_object(r.layer))
                for (const auto& field : std::get<model::json::KiwiObject>(r.layer->v))
                    if (auto group = fig_override_group(field.name)) groups.insert(*group);
        for (std::string_view g : groups)
            overridden.push_back(std::string(g));
    }
    if (ctx.for_import) {
        // The import reads the origin, slot flag and override marks of expanded layers only, and the
        // grid tracks of grid layers here (where present, the object stands for tracks of the REST
        // form's text): grid tracks below make it, and an instance may take its main's grid later.
        if (instance) {
            json source = json::object();
            source["origin"] = std::string(key);
            source["expanded"] = true;
            if (instance->slot_content) source["slotContent"] = true;
            if (size_override) source["sizeOverride"] = true;
            if (!overridden.empty()) source["overrides"] = std::move(overridden);
            obj["_figSource"] = std::move(source);
        } else if (fig_type == "INSTANCE") {
            obj["_figSource"] = json::object();
        }
    } else {
        obj["_figSource"] =
            fig_object("origin", std::string(key), "expanded", instance != nullptr, "wireFrame",
                       fig_type == "FRAME", "wireInstance", fig_type == "INSTANCE", "slotContent",
                       instance ? instance->slot_content : false, "sizeOverride", size_override);
        if (!overridden.empty()) obj["_figSource"]["overrides"] = std::move(overridden);
    }
    copy_fig_string(obj, stack, "name", "name");
    // Notes from here on name this layer (its children name themselves).
    struct Naming {
        // The previous key and name are put back by the destructor, whichever return is taken. A
        // parent's later notes would otherwise carry the name of its last child.
        FigMapContext& ctx;
        std::string_view key, name;
        ~Naming() {
            ctx.current_key = key;
            ctx.current_name = name;
        }
    } const restore{ctx, ctx.current_key, ctx.current_name};
    // Held in a local of its own, since ctx.current_name refers to it while this layer and its
    // children are mapped.
    const std::string layer_name = obj.value("name", std::string());
    ctx.current_key = out_id;
    ctx.current_name = layer_name;
    map_fig_layer_fields(ctx, obj, stack, type, placement, parent, here);
    // Tests the layout mode in the object, which map_fig_auto_layout has just set, and not the
    // file's member. For layers outside instances this may also be what creates `_figSource` in
    // the import.
    if (obj.value("layoutMode", "") == "GRID")
        obj["_figSource"]["gridTracks"] = collect_fig_grid_tracks(ctx, stack);

    if (type == "TEXT") {
        map_fig_text(ctx, obj, stack);
        if (fig_type == "TEXT_PATH") map_fig_text_path(ctx, obj, stack);
    } else if (type == "VECTOR" || type == "STAR" || type == "REGULAR_POLYGON") {
        map_fig_vector_geometry(ctx, obj, stack, type);
    } else if (type == "LINE") {
        map_fig_line_caps(ctx, obj, stack);
    } else if (type == "ELLIPSE") {
        if (const KiwiValue* arc = stack_field(stack, "arcData")) {
            // Written even if empty once the member is there, so the reader sees an arc with
            // default angles instead of none.
            json a = json::object();
            if (fig_is_object(arc))
                for (std::string_view f : {"startingAngle", "endingAngle", "innerRadius"})
                    if (auto n = fig_number_field(*arc, f)) a[std::string(f)] = *n;
            obj["arcData"] = std::move(a);
        }
    } else if (type == "BOOLEAN_OPERATION") {
        if (auto op = stack_text(stack, "booleanOperation"))
            obj["booleanOperation"] = *op == "XOR" ? std::string("EXCLUDE") : std::string(*op);
    }
    // Three ways to finish a connector: the stored copy without a label becomes the layer itself,
    // the stored copy with a label becomes a frame around separate children, and one without a
    // stored copy gets a straight line.
    if (snapshot && !labelled) {
        apply_connector_snapshot(ctx, obj, stack, out_id, placement);
    } else if (labelled) {
        // The frame of a labelled connector is just a container. Its line and label are children
        // with their own paints, so paints and stroke members are removed here and the frame
        // doesn't clip them.
        obj["fills"] = json::array();
        obj["strokes"] = json::array();
        for (const char* key :
             {"styles", "strokeWeight", "strokeAlign", "strokeJoin", "strokeDashes", "strokeCap"})
            obj.erase(key);
        obj["clipsContent"] = false;
    } else if (fig_type == "CONNECTOR") {
        map_fig_connector_line(ctx, obj, stack, placement);
    }
    if (type == "COMPONENT" || type == "COMPONENT_SET") {
        map_fig_component_props(ctx, obj, stack);
        register_component(ctx, out_id, stack, type == "COMPONENT_SET");
    }
    // Must follow the text and layer members above, because an assigned property replaces
    // `visible` and `characters` in the finished object.
    map_fig_prop_refs(ctx, obj, stack, instance);

    // Groups and boolean operations have no coordinates of their own in the output, so their
    // transform is handed down. A child at (5, 5) in a group at (10, 20) ends at (15, 25), and
    // nested groups multiply up. For other types it stays the identity.
    geom::Affine child_placement;
    if (type == "GROUP" || type == "BOOLEAN_OPERATION") {
        geom::Affine t;
        if (here.geometry)
            t = here.transform;
        else if (const KiwiValue* tv = stack_field(stack, "transform"))
            if (auto r = read_fig_transform(*tv)) t = *r;
        child_placement = placement * t;
    }
    // Null until a child comes (most layers have none); pushing onto null makes the array.
    json children = labelled ? make_connector_children(ctx, stack, out_id) : json();
    if (type == "INSTANCE") {
        if (auto ic = map_fig_instance(ctx, obj, here, key, instance, out_id)) {
            // The main's auto layout applies when the instance does not set its own.
            LayerContext inner = here;
            // Children take grid and layout facts from the parent's stack. The main's record is
            // put at the bottom of a copy, so the instance's own values still win, and the layout
            // members are written once more from the combined stack.
            if (!stack_field(stack, "stackMode"))
                if (const KiwiValue* main = &ctx.nodes.at(ic->main); kiwi_field(*main, "stackMode")) {
                    inner.stack.insert(inner.stack.begin(), main);
                    map_fig_auto_layout(obj, inner.stack);
                }
            // Children follow their constraints when the instance is sized unlike its main.
            Resize follow;
            // The sizes compared are that of the main's record and the one this instance has after
            // all overrides. A missing size on either side means no resizing.
            const KiwiValue* main_node = &ctx.nodes.at(ic->main);
            auto old_size = kiwi_field(*main_node, "size") ? read_fig_vector(*kiwi_field(*main_node, "size"))
                                                           : std::nullopt;
            auto new_size = effective_size(here);
            if (old_size && new_size &&
                (std::abs(old_size->x - new_size->x) > 1e-9 || std::abs(old_size->y - new_size->y) > 1e-9))
                follow = {
                    Resize::Kind::constraints, 1, 1, old_size->x, old_size->y, new_size->x, new_size->y};
            // The children are those of the main and not of the instance. They are mapped with the
            // new context, which supplies their ids, overrides and property values, and with the
            // identity as placement because an instance has its own coordinates.
            const auto& keys = fig_child_keys(ctx, ic->main);
            for (const std::string& child : keys)
                if (auto c =
                        map_fig_node(ctx, child, &*ic, geom::Affine{}, &inner, follow, depth + 1, nullptr))
                    children.push_back(std::move(*c));
            // The note is limited to the surprising case: the instance has layers of its own in
            // the file while its main has none. An empty main with an empty instance is silent.
            if (keys.empty() && !fig_child_keys(ctx, key).empty())
                note(ctx,
                     std::string(interface_text("instances whose main component has no layers show none")));
        }
    } else if (auto slot = slot_content_of(ctx, fig_type, stack, instance)) {
        // The frame shows the content chosen by the enclosing instance, and its own children from
        // the main are not mapped. The context is copied to mark those layers as slot content
        // without marking the layers that follow the slot.
        obj["_figSource"]["slotOverride"] = true;
        InstanceContext content = *instance;
        content.slot_content = true;
        for (const std::string& child : fig_child_keys(ctx, *slot))
            if (auto c = map_fig_node(ctx, child, &content, child_placement, &here, {}, depth + 1, filter))
                children.push_back(std::move(*c));
    } else {
        // Inside an instance the children have to follow a change of this layer's size; outside
        // every layer has its stored geometry and nothing needs adjusting.
        const Resize follow = instance ? children_resize(found, here, type) : Resize{};
        const auto& keys = fig_child_keys(ctx, key);
        if (!keys.empty()) {
            // Children made for a labelled connector may already be in the list, so it is extended
            // and not replaced.
            if (children.is_null()) children = json::array();
            children.get_ref<json::array_t&>().reserve(children.size() + keys.size());
        }
        for (const std::string& child : keys)
            if (auto c =
                    map_fig_node(ctx, child, instance, child_placement, &here, follow, depth + 1, filter))
                children.push_back(std::move(*c));
    }
    // The outline goes before the frame's own children and the text after them. In list order the
    // text thus follows the shape it is written on.
    if (shape_with_text)
        if (auto shape = make_fig_shape_child(ctx, obj, stack, fig_type, out_id)) {
            if (children.is_null()) children = json::array();
            children.insert(children.begin(), std::move(*shape));
        }
    if (shape_with_text)
        if (auto text = make_fig_text_child(ctx, obj, here, out_id, fig_type == "STICKY")) {
            if (children.is_null()) children = json::array();
            children.push_back(std::move(*text));
        }
    // An empty array and a list that was never made are treated alike: the object gets no
    // `children` member.
    if (!children.empty()) obj["children"] = std::move(children);
    return obj;
}
PELTO_GCC12_END

}  // namespace brendosta::format::fig
