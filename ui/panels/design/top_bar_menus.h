#pragma once
// The bodies of the top bar's pop-ups (Share, Present, zoom), each held by an anchored pop-up below its
// control. A body draws menu rows; a chosen entry runs its command and asks the pop-up to close.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_type.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"
#include "ui/widgets/anchored_popup.h"

namespace brendosta::ui {

// One row of the zoom menu as it would be drawn: a separator, an entry or a check entry.
struct ZoomMenuRow {
    enum class Kind { entry, check, separator };
    Kind kind = Kind::entry;
    std::string label;  // English
    std::string hint;   // the binding's text, empty without one
    bool checked = false;
    std::string command;
    json::Json params = json::Json::object();
    bool operator==(const ZoomMenuRow&) const = default;
};
// Seven zoom entries, a separator, and the view toggles only while a document tab is active.
std::vector<ZoomMenuRow> zoom_menu_rows(const AppState& app);

// Each returns whether an entry was chosen (the pop-up closes).
bool share_popup_body(ui_support::Ui& ui, AppState& app);
bool present_menu(ui_support::Ui& ui, AppState& app, std::string_view present_hint, bool preview_open);
bool zoom_view_menu(ui_support::Ui& ui, AppState& app);

// The home screen's search box in `rect`; Escape while it has the focus, or in the frame it loses it,
// empties the query.
ui_support::Response home_search_field(ui_support::Ui& ui, ui_support::Rect rect, std::string& query);

}  // namespace brendosta::ui
