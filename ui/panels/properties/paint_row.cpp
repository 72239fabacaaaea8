/*
 * Builds and sends the edits of one paint in the selected layers' fill or stroke list. Each
 * command names its paint by the same ids and index, and `is_fill` alone picks between the two
 * command families. The colour path only returns a command for the caller to run, while opacity
 * and removal run theirs here. An index is a position in a list, so a removal also has to correct
 * the colour picker, which holds such a position itself.
 */
#include "ui/panels/properties/paint_row.h"

#include <algorithm>
#include <cmath>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/colour.h"

namespace brendosta::ui {
namespace {

json::Json id_list(std::span<const model::NodeId> ids) {
    json::Json a = json::Json::array();
    for (model::NodeId id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

json::Json row_params(const PaintRowContext& row) {
    json::Json p = json::Json::object();
    p["ids"] = id_list(row.ids);
    p["index"] = json::json_uint(row.index);
    return p;
}

}  // namespace

std::string_view paint_set_command(bool is_fill) {
    return is_fill ? "fill.set" : "stroke.set";
}
std::string_view paint_remove_command(bool is_fill) {
    return is_fill ? "fill.remove" : "stroke.remove";
}

std::optional<std::string> paint_color_text(std::string_view typed) {
    // Hex is tried first, so text that would parse both ways is taken as hex. A named colour's
    // 0..255 channels are scaled to 0..1, 51 becoming 0.2.
    if (auto c = model::hex_to_color(typed)) return model::color_to_hex(*c);
    if (auto rgb = model::css_named_color(typed))
        return model::color_to_hex(
            model::Color{(*rgb)[0] / 255.0f, (*rgb)[1] / 255.0f, (*rgb)[2] / 255.0f, 1});
    return std::nullopt;
}

Command paint_set(const PaintRowContext& row, std::string_view key, json::Json value) {
    json::Json p = row_params(row);
    p[std::string(key)] = std::move(value);
    return Command{std::string(paint_set_command(row.is_fill)), std::move(p), CommandMode::ui};
}

std::optional<Command> paint_hex_command(const PaintRowContext& row, std::string_view typed) {
    auto text = paint_color_text(typed);
    if (!text) return std::nullopt;
    return paint_set(row, "color", std::move(*text));
}

json::Json paint_opacity_value(double v) {
    // 45 gives 0.45 and 150 gives 1. Infinite input clamps to an end of the range, so NaN is the
    // one value passed on unclamped.
    return json::json_f64(std::isnan(v) ? v : std::clamp(v / 100, 0.0, 1.0));
}

void paint_opacity_edit(AppState& app, const PaintRowContext& row, const FieldSet& set) {
    const Command c = paint_set(row, "opacity", paint_opacity_value(set.value));
    if (!set.from_drag) {
        run_ui_command(app, c.id, c.params);
        return;
    }
    (void)engine::begin_gesture(app.session, "Opacity");
    (void)engine::execute_command(app.session, c.id, c.params);
    // Frames before the last leave the gesture open, which is what keeps the drag in one step.
    if (set.drag_finished) (void)engine::end_gesture(app.session);
}

void adjust_picker_after_remove(std::optional<ColorPickerTarget>& target, const PaintRowContext& row) {
    // Another layer's paint list is not the one that lost a paint.
    LayerPaintTarget* layers = layer_paint_target(target);
    if (!layers || layers->is_fill != row.is_fill || layers->ids != row.ids) return;
    if (layers->index == row.index)
        target.reset();
    else if (layers->index > row.index)
        --layers->index;
}

void remove_paint(AppState& app, const PaintRowContext& row) {
    // The row still holds the index from before the removal, which the adjustment compares
    // against.
    if (run_ui_command(app, paint_remove_command(row.is_fill), row_params(row)))
        adjust_picker_after_remove(app.color_picker_target, row);
}

std::optional<PaintBinding> paint_binding(const model::Document& doc, const PaintRowContext& row) {
    // Past this check the loop runs at least once, so `variable` is set when it is read below.
    if (row.ids.empty()) return std::nullopt;
    const std::string key =
        std::string(row.is_fill ? "fills/" : "strokes/") + std::to_string(row.index) + "/color";
    std::optional<std::string> variable;
    for (model::NodeId id : row.ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) return std::nullopt;
        const auto it = n->bound->find(key);
        if (it == n->bound->end()) return std::nullopt;
        // The stored texts are compared, so one layer holding a variable's id and another its name
        // count as different.
        if (variable && *variable != it->second) return std::nullopt;
        variable = it->second;
    }
    const model::Variable* v = model::variable_by_id_or_name(doc.variables, *variable);
    if (!v) return std::nullopt;
    return PaintBinding{key, v->name};
}

}  // namespace brendosta::ui
