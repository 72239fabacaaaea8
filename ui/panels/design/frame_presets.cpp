/*
 * Builds the rows of the preset list, keeps its categories' open flags and runs the commands for a
 * chosen preset. The flags live in WidgetMemory under an id made from the category's name, and
 * frame_preset_rows reads them at each call, so a toggle shows in the next list built.
 */
#include "ui/panels/design/frame_presets.h"

#include <cmath>

#include "base/number_text.h"
#include "engine/reports/presets.h"

namespace brendosta::ui {
namespace {

std::string preset_number(double v) {
    // 841.889 gives "841.89" and 842.001 gives "842". A tiny negative rounds to -0, which is
    // replaced by 0.0 to lose its sign.
    const double r = std::round(v * 100) / 100;
    const double whole = std::round(r);
    if (std::abs(r - whole) <= 1e-9) return base::format_positional(whole == 0 ? 0.0 : whole);
    return base::format_positional(r);
}

}  // namespace

ui_support::WidgetId frame_preset_category_id(std::string_view category) {
    return ui_support::keyed_pair("preset_cat", category);
}

bool frame_preset_category_open(const ui_support::WidgetMemory& memory, std::string_view category) {
    // The default counts only until a flag is stored; the first toggle stores its opposite.
    return memory.get<bool>(frame_preset_category_id(category)).value_or(category == "Phone");
}

void toggle_frame_preset_category(ui_support::WidgetMemory& memory, std::string_view category) {
    memory.set(frame_preset_category_id(category), !frame_preset_category_open(memory, category));
}

std::string frame_preset_size_label(double width, double height) {
    return preset_number(width) + "\u00d7" + preset_number(height);
}

std::vector<FramePresetRow> frame_preset_rows(const ui_support::WidgetMemory& memory) {
    std::vector<FramePresetRow> rows;
    bool open = false;
    for (std::size_t i = 0; i < engine::kFramePresets.size(); ++i) {
        const engine::FramePreset& p = engine::kFramePresets[i];
        // Compares with the entry before, so a category's presets must be adjacent in the table: a
        // split category would get two headings.
        if (i == 0 || p.category != engine::kFramePresets[i - 1].category) {
            open = frame_preset_category_open(memory, p.category);
            rows.push_back({true, p.category, 0, open});
        }
        if (open) rows.push_back({false, p.category, i, false});
    }
    return rows;
}

void choose_frame_preset(AppState& app, std::string_view name) {
    (void)run_ui_command(app, "frame.create", json::Json{{"preset", std::string(name)}});
    (void)run_ui_command(app, "tool.set", json::Json{{"tool", "move"}});
    (void)run_ui_command(app, "view.zoomSelection", json::Json::object());
}

}  // namespace brendosta::ui
