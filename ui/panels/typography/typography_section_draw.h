#pragma once
// The Typography section of the design panel: the text binding row, the font rows (family, style, size
// with presets, line height, letter spacing), paragraph spacing and resizing, alignment with the type
// settings popup, and text on a path. Every change leaves as a command.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

// The compact field with a painted glyph: 0 line height, 1 letter spacing, 2 paragraph spacing.
struct TextValueFieldSpec {
    std::string property;
    ui_support::WidgetId id = 0;
    std::string label;
    int glyph = 0;
};
struct TextValueEdit {
    std::optional<std::pair<double, bool>> scrub;  // the number and whether the scrub finished
    std::optional<std::string> typed;
};
TextValueEdit text_value_field(ui_support::Ui& ui, const TextValueFieldSpec& spec,
                               std::string_view value_text, float width);
// The same with a variable binding: the bound chip when every layer shares one, else the field with the
// "Apply variable" button over it.
TextValueEdit bindable_value_field(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                                   const TextValueFieldSpec& spec, std::string_view value_text, float width,
                                   bool unbindable);

// Whether the type settings window was drawn in the frame before this one: its Escape closes it alone.
bool type_settings_shown();

// One frame of the section for the selection (nothing without text layers).
void typography_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                        std::span<const NodeId> ids);

}  // namespace brendosta::ui
