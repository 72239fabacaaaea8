#pragma once
// What a paint row of the Fill and Stroke sections sends: the typed colour (hex or a CSS name), the
// opacity typed or scrubbed (one "Opacity" step per drag), visibility, removal with the colour
// picker's target kept on the same paint, and the variable pill's text.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "ui/panels/ui_step.h"
#include "ui/state/app_state.h"
#include "ui/widgets/number_field.h"

namespace brendosta::ui {

struct PaintRowContext {
    std::vector<model::NodeId> ids;
    std::size_t index = 0;
    bool is_fill = true;
};

std::string_view paint_set_command(bool is_fill);
std::string_view paint_remove_command(bool is_fill);

// "#RRGGBB" or "#RRGGBBAA" for typed hex digits or a CSS colour name (opaque); none otherwise.
std::optional<std::string> paint_color_text(std::string_view typed);
std::optional<Command> paint_hex_command(const PaintRowContext& row, std::string_view typed);
// The opacity a field value in percent sends: v / 100 within 0..1 (null when not a number).
json::Json paint_opacity_value(double v);
Command paint_set(const PaintRowContext& row, std::string_view key, json::Json value);
// Typed: through the runner; dragged: on the engine inside an "Opacity" gesture.
void paint_opacity_edit(AppState& app, const PaintRowContext& row, const FieldSet& set);
// The picker's target after the row's paint was removed: closed when it edited that paint, moved down
// when it edited a later one; only when it edits the same layers' same list.
void adjust_picker_after_remove(std::optional<ColorPickerTarget>& target, const PaintRowContext& row);
// Runs the remove and adjusts the picker when it succeeded.
void remove_paint(AppState& app, const PaintRowContext& row);
// A colour that every selected layer binds to the same variable: its binding key and the variable's name.
struct PaintBinding {
    std::string key;
    std::string name;
};
std::optional<PaintBinding> paint_binding(const model::Document& doc, const PaintRowContext& row);

}  // namespace brendosta::ui
