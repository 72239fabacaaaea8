#pragma once
// The Inspect tab: for the first selected layer its name, its dev status and dev resources, the colour
// format, its property groups as rows whose values copy with a click, the component playground, the code
// for it in a chosen language and its code connection; without a selection the layers marked for
// developers. The three choices live in the toolkit's memory for the whole process (every document
// shares them).

#include <functional>
#include <optional>
#include <string>

#include "engine/dev/code_languages.h"
#include "engine/dev/inspect_reports.h"
#include "engine/dev/inspect_texts.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/copy_rows.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The stored choices, read each frame; a missing or out-of-range one reads as Hex, CSS, px.
struct InspectChoices {
    engine::ColorFormat color_format = engine::ColorFormat::hex;
    engine::CodeLanguage language = engine::CodeLanguage::Css;
    bool rem_chosen = false;
    // The unit counts only for CSS, HTML + CSS, React and Leptos.
    bool unit_shown() const { return static_cast<int>(language) <= 3; }
    bool rem() const { return rem_chosen && unit_shown(); }
};
InspectChoices inspect_choices(const ui_support::WidgetMemory& memory);

void inspect_panel(AppState& app, ui_support::Ui& ui);

// `label_column`: the labels' width across the table (0: this section's own).
void property_group_view(AppState& app, ui_support::Ui& ui, const engine::InspectSection& group,
                         float label_column = 0);

}  // namespace brendosta::ui
