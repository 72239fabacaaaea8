/*
 * Turns the changes reported by the panel's number fields into commands. A typed value runs as a
 * single command, while the frames of a drag run inside one gesture that ends with the drag. On
 * the way, shape functions convert panel units such as percents or 1-based cells into model units
 * and clamp them, and the result is wrapped as the parameters of node.set or layout.setTrack.
 * Relative entries such as a multiplication are worked out per layer from its current value.
 * Dashes, brushes and grids are sent whole, so their helpers start from the current value and
 * replace a part of it.
 */
#include "ui/panels/properties/live_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/json/layout_codec.h"
#include "model/node_geometry.h"
#include "ui/canvas/frame_regions.h"
#include "ui/canvas/selection_spacing.h"

namespace brendosta::ui {
namespace {

constexpr std::string_view kEditLabel = "Edit";

json::Json id_list(std::span<const NodeId> ids) {
    json::Json a = json::Json::array();
    for (NodeId id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

// Rounds to two decimals, so 12.3456 becomes 12.35. Used for the values a relative edit starts
// from.
double round2(double v) {
    return std::round(v * 100) / 100;
}

// Null when there is no current tab. The pointer belongs to the tab's document and is not to be
// kept beyond the edit.
const model::Document* active_document(const AppState& app) {
    const auto tab = engine::current_tab(app.session);
    return tab ? (*tab)->document.get() : nullptr;
}

}  // namespace

// For fields that take no relative edit. A set passes through; an added operand is taken as the
// value itself, so an add of 5 sets 5 and is treated as typed, not dragged. Multiplying, dividing
// and no change give none.
std::optional<FieldSet> absolute_change(const FieldChange& change) {
    if (const auto* s = std::get_if<FieldSet>(&change)) return *s;
    if (const auto* r = std::get_if<FieldRelative>(&change); r && r->operation == EntryOperation::add)
        return FieldSet{r->operand, false, false};
    return std::nullopt;
}

json::Json node_set_params(std::span<const NodeId> ids, json::Json props) {
    json::Json p = json::Json::object();
    p["ids"] = id_list(ids);
    p["props"] = std::move(props);
    return p;
}

// With no layers nothing is sent, so callers need not check the selection first.
void node_set_for_ids(AppState& app, std::span<const NodeId> ids, json::Json props) {
    if (ids.empty()) return;
    run_ui_command(app, "node.set", node_set_params(ids, std::move(props)));
}

// The single path for an edit that may come from a drag. begin_gesture is called on each frame of
// the drag, and the gesture stays open until the frame marked drag_finished, so frames before that
// must not end it.
void live_edit_command(AppState& app, std::string_view command, const json::Json& params, const FieldSet& set,
                       std::string_view gesture_label) {
    if (!set.from_drag) {
        run_ui_command(app, command, params);
        return;
    }
    // A refused gesture would make every frame its own step: skip the frames, apply the end once.
    if (!engine::begin_gesture(app.session, gesture_label)) {
        if (set.drag_finished) run_ui_command(app, command, params);
        return;
    }
    (void)engine::execute_command(app.session, command, params);
    // Closing happens after the last frame's command has run, so that the final value belongs to
    // the same gesture.
    if (set.drag_finished) (void)engine::end_gesture(app.session);
}

// Common to the single-property edits: `shape` turns the field's number into the JSON to store. A
// `set` of none means the field did not change in this frame, and nothing is sent.
void live_edit_property(AppState& app, std::span<const NodeId> ids, std::string_view property,
                        const std::optional<FieldSet>& set, const std::function<json::Json(double)>& shape) {
    if (ids.empty() || !set) return;
    json::Json props = json::Json::object();
    props[std::string(property)] = shape(set->value);
    live_edit_command(app, "node.set", node_set_params(ids, std::move(props)), *set);
}

json::Json shaped(double v) {
    return json::json_f64(v);  // non-finite: null
}

// NaN is passed on by this and the following shapes rather than clamped, so that shaped() writes
// it as null.
double shape_non_negative(double v) {
    return std::isnan(v) ? v : std::max(v, 0.0);
}
// Percent to fraction, held within 0 to 1: 45 gives 0.45 and 150 gives 1.
double shape_fraction(double v) {
    return std::isnan(v) ? v : std::clamp(v / 100, 0.0, 1.0);
}
// Percent of a full turn to degrees, with the sign giving the direction: 50 becomes 180 and -100
// becomes -360. Entries beyond 100 either way stop at a full turn.
double shape_arc_sweep(double v) {
    return std::isnan(v) ? v : std::clamp(v, -100.0, 100.0) * 3.6;
}
// Percent to fraction but capped at 0.99, so an entry of 100 does not make the inner radius equal
// to the outer one.
double shape_arc_inner(double v) {
    return std::isnan(v) ? v : std::clamp(v / 100, 0.0, 0.99);
}
// Rounds before clamping, so 4.6 gives 5 points, 2 gives 3 and 500 gives 120.
double shape_point_count(double v) {
    return std::isnan(v) ? v : std::clamp(std::round(v), 3.0, 120.0);
}
// Percent to fraction with a floor of 0.001, so an entry of 0 still leaves a radius above zero.
double shape_inner_radius(double v) {
    return std::isnan(v) ? v : std::clamp(v / 100, 0.001, 1.0);
}
double shape_at_least_one(double v) {
    return std::isnan(v) ? v : std::max(v, 1.0);
}

// Runs the shared count setter on a scratch grid and reads the result back, so its rules live in
// one place. The flag passed tells it whether the alignment is something other than stretch.
std::uint32_t shape_grid_count(double v, model::GridAlign align) {
    model::LayoutGrid g;
    grid_count_setter(g, v, align != model::GridAlign::stretch);
    return g.count;
}

// Defines one editor per shape. `shape` is pasted in as a macro argument and called inside a
// lambda without captures, so it may use no local state, and an inline lambda given here must have
// no commas outside parentheses.
#define BRENDOSTA_SIMPLE_MEMBER(name, shape)                                                    \
    void name(AppState& app, std::span<const NodeId> ids, std::string_view property,            \
              const std::optional<FieldSet>& set) {                                             \
        live_edit_property(app, ids, property, set, [](double v) { return shaped(shape(v)); }); \
    }
BRENDOSTA_SIMPLE_MEMBER(live_edit_number, shape_non_negative)
BRENDOSTA_SIMPLE_MEMBER(live_edit_signed, [](double v) { return v; })
BRENDOSTA_SIMPLE_MEMBER(live_edit_fraction, shape_fraction)
BRENDOSTA_SIMPLE_MEMBER(live_edit_arc_sweep, shape_arc_sweep)
BRENDOSTA_SIMPLE_MEMBER(live_edit_arc_inner, shape_arc_inner)
BRENDOSTA_SIMPLE_MEMBER(live_edit_point_count, shape_point_count)
BRENDOSTA_SIMPLE_MEMBER(live_edit_inner_radius, shape_inner_radius)
BRENDOSTA_SIMPLE_MEMBER(live_edit_value, shape_at_least_one)
#undef BRENDOSTA_SIMPLE_MEMBER

void live_edit_dash(AppState& app, std::span<const NodeId> ids, const std::optional<FieldSet>& set,
                    double current_gap) {
    // The property holds dash and gap as one pair, dash first, so the unedited gap is written back
    // beside the new dash. Only the edited number is clamped here.
    live_edit_property(app, ids, "dashes", set, [&](double v) {
        return json::Json::array({shaped(shape_non_negative(v)), shaped(current_gap)});
    });
}

void live_edit_dash_gap(AppState& app, std::span<const NodeId> ids, const std::optional<FieldSet>& set,
                        double current_dash) {
    // The mirror of the dash edit: the current dash stays in first place and the new gap goes
    // second.
    live_edit_property(app, ids, "dashes", set, [&](double v) {
        return json::Json::array({shaped(current_dash), shaped(shape_non_negative(v))});
    });
}

// Limits a brush to its ranges before it is written. A non-finite number takes the fallback
// instead of the nearest limit: a spacing of 0.02 becomes 0.1, but an infinite one becomes 1.5 and
// not 100.
json::Json brush_json(model::Brush b) {
    const auto in = [](double v, double lo, double hi, double fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    json::Json j = json::Json::object();
    j["preset"] = b.preset;
    j["spacing"] = json::json_f64(in(b.spacing, 0.1, 100, 1.5));
    j["size_jitter"] = json::json_f64(in(b.size_jitter, 0, 1, 0));
    j["rotation_jitter"] = json::json_f64(in(b.rotation_jitter, 0, 1, 0));
    j["scatter"] = json::json_f64(in(b.scatter, 0, 4, 0));
    j["seed"] = json::json_uint(b.seed);
    return j;
}

// Changes one field on a copy of the current brush and sends the whole brush, so the preset, the
// seed and the other fields are kept. Ranges are left to brush_json.
void live_edit_brush(AppState& app, std::span<const NodeId> ids, BrushField field,
                     const std::optional<FieldSet>& set, const model::Brush& current) {
    live_edit_property(app, ids, "brush", set, [&](double v) {
        model::Brush b = current;
        switch (field) {
            case BrushField::spacing:
                b.spacing = v;
                break;
            case BrushField::scatter:
                b.scatter = v;
                break;
            case BrushField::size_jitter:
                // The two jitters are entered as percents and stored as fractions, so 30 becomes
                // 0.3; spacing and scatter are taken as entered.
                b.size_jitter = v / 100;
                break;
            case BrushField::rotation_jitter:
                b.rotation_jitter = v / 100;
                break;
        }
        return brush_json(b);
    });
}

// Indexed by the enum's value, so the names must stay in the order of LayerValue, and a new value
// needs a name here.
std::string_view layer_value_property(LayerValue which) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "cornerRadius", "strokeWeight", "opacity", "x", "y", "rotation", "width", "height"};
    return kNames[static_cast<std::size_t>(which)];
}

// Gives the value in the units of the panel, so that a relative entry counts from the number a
// user would expect: opacity in whole percents, positions within the container, lengths to two
// decimals.
double layer_current_value(const model::Document& doc, const model::Node& n, LayerValue which) {
    switch (which) {
        case LayerValue::corner_radius: {
            const auto& r = n.corners.radii;
            // Four equal corners give their radius. Mixed corners give the largest, so 4, 8, 0 and
            // 0 count as 8.
            if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) return r[0];
            return std::max({r[0], r[1], r[2], r[3], 0.0});
        }
        case LayerValue::stroke_weight:
            return n.stroke->weight;
        case LayerValue::opacity:
            return std::round(static_cast<double>(n.opacity) * 100);
        case LayerValue::x:
            return round2(model::transform_in_container(doc, n.id).e);
        case LayerValue::y:
            return round2(model::transform_in_container(doc, n.id).f);
        case LayerValue::rotation: {
            // The sign is flipped against the matrix angle: a transform with a = 0 and b = 1 reads
            // as -90.
            double deg = -std::atan2(n.transform.b, n.transform.a) * 180 / M_PI;
            // Clears rounding noise and negative zero, so that an unrotated layer reads as plain
            // 0.
            if (std::abs(deg) < 1e-9) deg = 0;
            // Keeps the result above -180 and up to 180, so a half turn reads as 180 whichever
            // sign atan2 gave.
            if (deg <= -180) deg += 360;
            return round2(deg);
        }
        case LayerValue::width:
            return round2(n.width);
        case LayerValue::height:
            return round2(n.height);
    }
    return 0;
}

// Works out each layer's own result, so multiplying widths of 100 and 50 by 2 gives 200 and 100.
// Ids not in the document are left out, and a division by zero gives an empty list, which the
// caller treats as nothing to do.
std::vector<std::pair<NodeId, double>> relative_edit_values(const model::Document& doc,
                                                            std::span<const NodeId> ids, LayerValue which,
                                                            const FieldRelative& rel) {
    std::vector<std::pair<NodeId, double>> out;
    if (rel.operation == EntryOperation::divide && rel.operand == 0) return out;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        const double cur = layer_current_value(doc, *n, which);
        double v = 0;
        switch (rel.operation) {
            case EntryOperation::add:
                v = rel.operand + cur;
                break;
            case EntryOperation::multiply:
                v = rel.operand * cur;
                break;
            case EntryOperation::divide:
                v = cur / rel.operand;
                break;
        }
        // An overflowing result drops just that layer from the edit, and it keeps its old value.
        if (std::isfinite(v)) out.emplace_back(id, v);
    }
    return out;
}

// The way back from panel units to the model's. Position and rotation may be negative; the sizes,
// radius and stroke weight that fall to the default stop at 0.
json::Json shape_layer_value(LayerValue which, double v) {
    switch (which) {
        case LayerValue::opacity:
            return shaped(shape_fraction(v));
        case LayerValue::x:
        case LayerValue::y:
        case LayerValue::rotation:
            return shaped(v);
        default:
            return shaped(shape_non_negative(v));
    }
}

// A relative change may give each layer a different value, so it needs a command per layer; an
// absolute one sends the same value to the whole list in one command.
void live_edit_layer_value(AppState& app, std::span<const NodeId> ids, LayerValue which,
                           const FieldChange& change) {
    const std::string_view property = layer_value_property(which);
    if (const auto* rel = std::get_if<FieldRelative>(&change)) {
        const model::Document* doc = active_document(app);
        if (!doc) return;
        // The results are computed before the first command runs, so changing one layer cannot
        // shift the value another one starts from.
        const auto targets = relative_edit_values(*doc, ids, which, *rel);
        if (targets.empty()) return;
        // The gesture joins the commands of the loop into one step. If it is refused, no layer is
        // changed.
        if (!engine::begin_gesture(app.session, kEditLabel)) return;
        for (const auto& [id, v] : targets) {
            json::Json props = json::Json::object();
            props[std::string(property)] = shape_layer_value(which, v);
            const NodeId one[] = {id};
            // A failure is reported and the loop carries on, so the other layers still get their
            // values and the gesture is always ended below.
            if (auto r =
                    engine::execute_command(app.session, "node.set", node_set_params(one, std::move(props)));
                !r)
                report_command_error(app, "node.set", r.error());
        }
        (void)engine::end_gesture(app.session);
        return;
    }
    if (const auto* set = std::get_if<FieldSet>(&change))
        live_edit_property(app, ids, property, *set,
                           [which](double v) { return shape_layer_value(which, v); });
}

// The grids are stored as one list, so changing a field means sending the list again with one grid
// edited. The edit works on a copy and leaves `grids` alone; with an index past the end the list
// goes out unchanged.
json::Json grids_edit_args(std::span<const NodeId> ids, const std::vector<model::LayoutGrid>& grids,
                           std::size_t index, const std::function<void(model::LayoutGrid&)>& edit) {
    json::Json list = json::Json::array();
    for (std::size_t i = 0; i < grids.size(); ++i) {
        model::LayoutGrid g = grids[i];
        if (i == index) edit(g);
        list.push_back(model::json::layout_grid_to_value(g));
    }
    json::Json props = json::Json::object();
    props["grids"] = std::move(list);
    return node_set_params(ids, std::move(props));
}

void live_edit_grid_field(AppState& app, std::span<const NodeId> ids,
                          const std::vector<model::LayoutGrid>& grids, std::size_t index,
                          const std::optional<FieldSet>& set,
                          const std::function<void(model::LayoutGrid&, double)>& change) {
    if (ids.empty() || !set) return;
    const double v = set->value;
    live_edit_command(app, "node.set",
                      grids_edit_args(ids, grids, index, [&](model::LayoutGrid& g) { change(g, v); }), *set);
}

void live_edit_grid_count(AppState& app, std::span<const NodeId> ids,
                          const std::vector<model::LayoutGrid>& grids, std::size_t index,
                          const std::optional<FieldSet>& set) {
    // The limits on the count depend on the alignment of the very grid being edited, so it is
    // shaped inside the callback, where that grid is known.
    live_edit_grid_field(app, ids, grids, index, set,
                         [](model::LayoutGrid& g, double v) { g.count = shape_grid_count(v, g.align); });
}

void live_edit_grid_opacity(AppState& app, std::span<const NodeId> ids,
                            const std::vector<model::LayoutGrid>& grids, std::size_t index,
                            const std::optional<FieldSet>& set) {
    live_edit_grid_field(app, ids, grids, index, set, grid_percent_setter);
}

// These setters write plain numbers into the grid, so NaN has to be replaced here: the size falls
// back to its minimum of 1, the gutter and the offset to 0.
void grid_size_field(model::LayoutGrid& g, double v) {
    g.size = std::isnan(v) ? 1 : std::max(v, 1.0);
}
void grid_gutter_field(model::LayoutGrid& g, double v) {
    g.gutter = std::isnan(v) ? 0 : std::max(v, 0.0);
}
void grid_offset_field(model::LayoutGrid& g, double v) {
    g.offset = std::isnan(v) ? 0 : std::max(v, 0.0);
}

// Index and field joined by slashes, for example "layoutGrids/2/gutter" for the third grid.
std::string grid_binding_key(std::size_t index, std::string_view field) {
    return "layoutGrids/" + std::to_string(index) + "/" + std::string(field);
}

namespace {

// The fields count cells from 1 and the model from 0, so column 3 and row 1 are stored as 2 and 0.
// An entry of 0 would give -1 and is held at 0. Both coordinates are sent together even when just
// one was edited.
void grid_cell(AppState& app, NodeId child, double column, double row, const FieldSet& set) {
    json::Json props = json::Json::object();
    props["gridColumn"] = shaped(shape_non_negative(column - 1));
    props["gridRow"] = shaped(shape_non_negative(row - 1));
    const NodeId one[] = {child};
    live_edit_command(app, "node.set", node_set_params(one, std::move(props)), set);
}

}  // namespace

void live_edit_grid_row(AppState& app, NodeId child, double current_column,
                        const std::optional<FieldSet>& set) {
    if (set) grid_cell(app, child, current_column, set->value, *set);
}

void live_edit_grid_column(AppState& app, NodeId child, double current_row,
                           const std::optional<FieldSet>& set) {
    if (set) grid_cell(app, child, set->value, current_row, *set);
}

// The alignment is set to "auto" in the same command as the gap, so the two change together, on
// each frame of a drag as well.
void live_edit_cross_gap(AppState& app, std::span<const NodeId> ids, const std::optional<FieldSet>& set) {
    if (ids.empty() || !set) return;
    json::Json props = json::Json::object();
    props["crossGap"] = shaped(shape_non_negative(set->value));
    props["contentAlign"] = "auto";
    live_edit_command(app, "node.set", node_set_params(ids, std::move(props)), *set);
}

// A track needs a number, so NaN counts as 0, as does a negative entry; -5 gives 0.
json::Json track_value(bool fill, double v) {
    json::Json t = json::Json::object();
    t["sizing"] = fill ? "fill" : "fixed";
    t["value"] = shaped(std::isnan(v) ? 0.0 : std::max(v, 0.0));  // infinite: null
    return t;
}

// `params` arrives by value with whatever names the track already in it; the sizing and value are
// added or overwritten before it is sent.
void live_edit_track(AppState& app, json::Json params, bool fill, const std::optional<FieldSet>& set) {
    if (!set) return;
    const json::Json t = track_value(fill, set->value);
    params["sizing"] = t["sizing"];
    params["value"] = t["value"];
    live_edit_command(app, "layout.setTrack", params, *set);
}

}  // namespace brendosta::ui
