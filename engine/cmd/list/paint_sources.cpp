/*
 * Builds paints and strokes from other material and writes them to the target layers. The pattern
 * fill checks its source against every target, packs the settings into a paint and hands over to
 * the shared `fill.set` body, so index, opacity, blend and visibility work as they do there. The
 * brush is written straight into the layer's stroke, and the width profile goes through the
 * general property applier. All three finish reading their own parameters before the document is
 * changed.
 */
#include "engine/cmd/list/paint_sources.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/list/paint_lists.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/node/property_language.h"
#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/params/typed_params.h"
#include "engine/session.h"
#include "model/json/paint_codec.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// A layer may not show a pattern of itself or of a layer inside it.
bool source_inside(const model::Document& doc, NodeId source, NodeId target) {
    if (source == target) return true;
    // Climbs from the source to its ancestors: if the target is among them, the source lies inside
    // the target and the pattern would contain itself.
    for (NodeId up : model::ancestor_ids(doc, source))
        if (up == target) return true;
    return false;
}

CommandResult fill_pattern(Session& s, const json::Json& params) {
    constexpr std::string_view command = "fill.pattern";
    auto source = required_node_id_param(command, params, "source");
    if (!source) return fail(source.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const model::Node* src = doc.nodes.find(*source);
    // A page is a node too, but it can't be tiled, so it gets the same error as an unknown id.
    if (src == nullptr || model::is_kind<model::Page>(src->kind))
        return invalid_params(command, "`source` must be a layer");
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    // All targets are checked before anything is written, so one bad target leaves every layer
    // unchanged.
    for (NodeId id : *targets)
        if (source_inside(doc, *source, id))
            return invalid_params(command, "a layer can't be filled with itself or a layer inside it");

    model::PatternPaint pattern;
    pattern.source = *source;
    auto tile = pattern_tile_param(params);
    if (!tile) return fail(tile.error());
    // The result holds an optional: the outer level is an error, the inner one a parameter that
    // was not given, in which case the pattern keeps its own default. Alignment and spacing below
    // work the same way.
    if (*tile) pattern.tile = **tile;
    auto align = pattern_align_param(params);
    if (!align) return fail(align.error());
    if (*align) pattern.align = **align;
    auto spacing = pattern_spacing_param(params);
    if (!spacing) return fail(spacing.error());
    if (*spacing) pattern.spacing = geom::Vec2{(**spacing)[0], (**spacing)[1]};
    const double scale = number_param(params, "scale").value_or(1);
    // The finite check comes first, as clamping would let a NaN through. A missing scale is 1, and
    // 0 becomes 0.01.
    pattern.scale = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.01, 100.0);

    // Works on a copy of the parameters, in which the built pattern takes the place of any `paint`
    // the caller sent. The other keys, such as `ids` and `index`, pass through unread, and errors
    // raised from here on name `fill.set`.
    json::Json with_paint = params.is_object() ? params : json::Json::object();
    with_paint["paint"] = model::json::paint_to_value(model::Paint{pattern});
    return set_list_paint(s, with_paint, true);
}

CommandResult stroke_brush(Session& s, const json::Json& params) {
    constexpr std::string_view command = "stroke.brush";
    const json::Json* preset = param_value(params, "preset");
    // With a `preset` key the reader gets the whole object, so it can see the settings beside the
    // preset; without one it gets a null value.
    auto brush = brush_property_value(preset != nullptr ? params : json::Json());
    if (!brush) return invalid_params(command, std::string(kBrushHint));
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* node = model::node_mut(doc, id);
        if (node == nullptr) return fail(NoSuchNode{id});
        // Only a real brush gives a bare layer its black stroke; clearing the brush adds none.
        if (*brush && node->strokes.empty())
            node->strokes.push_back(model::Paint{model::SolidPaint{model::Color{0, 0, 0, 1}}});
        node->stroke->brush = *brush;
    }
    return ok_result();
}

// A short form of setting `widthProfile`: the applier reads presets and points.
CommandResult stroke_width_profile(Session& s, const json::Json& params) {
    constexpr std::string_view command = "stroke.widthProfile";
    // Stays null when neither key is given, which the help text describes as the uniform width.
    // When both are given, `preset` wins and `points` is ignored.
    json::Json value;
    if (const json::Json* preset = param_value(params, "preset")) {
        value = *preset;
    } else if (const json::Json* points = param_value(params, "points")) {
        value = *points;
    }
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Built once and reused for every target, since `value` is moved away here.
    const json::Json props{{"widthProfile", std::move(value)}};
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets)
        if (auto r = apply_node_properties(command, doc, id, props); !r) return fail(r.error());
    return ok_result();
}

}  // namespace

std::vector<CommandRecord> paint_source_commands() {
    return {
        {"fill.pattern", "Pattern fill",
         "{source (layer id), ids?, index? (default the top fill), tile? (grid|horizontalHex|verticalHex), "
         "scale? (1 = the source's size), spacing? [x, y], align? (start|center|end), opacity?, blend?, "
         "visible?}  the source "
         "layer tiled; it updates as the source changes",
         fill_pattern, true},
        {"stroke.widthProfile", "Width profile",
         "{ids?, preset? (uniform|wedge|taper|eye|rounded|pinch) | points? [[t (0-1 along each subpath), "
         "scale "
         "(× stroke weight)], ...]} — none = uniform",
         stroke_width_profile, true},
        {"stroke.brush", "Brush",
         "{ids?, preset (taper|ink|ribbon|bristle: stretched along the path; dots|stars|confetti|leaves: "
         "scattered along it | null: plain), spacing? (× weight), sizeJitter? (0-1), rotationJitter? (0-1), "
         "scatter? (0-4 × weight), seed?}  layers without a stroke get a black one",
         stroke_brush, true},
    };
}

}  // namespace brendosta::engine
