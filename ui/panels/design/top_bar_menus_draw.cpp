/*
 * Draws the bodies of the top bar's pop-ups and the home search box afresh in each frame, with
 * what was picked flowing back as a return value. The zoom menu works in two steps: zoom_menu_rows
 * turns the app state into plain rows, then zoom_view_menu draws them and runs the command of the
 * one chosen. The other two menus name their commands directly. Only the share body keeps
 * something between frames here, its card's height in the Ui memory.
 */
#include "ui/panels/design/top_bar_menus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <imgui.h>

#include "engine/keys/key_bindings.h"
#include "engine/keys/key_chords.h"
#include "json/value.h"
#include "ui-support/draw_list_painter.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/live/share_popover_draw.h"
#include "ui/panels/live/share_rows_draw.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

// The command id doubles as the key for the shortcut lookup, so an id changed in the tables below
// without its binding silently loses its hint.
std::string hint_for(std::string_view id) {
    const auto chord = engine::shortcut_for(id, true);
    return chord ? engine::format_shortcut(*chord, true) : std::string();
}

struct ZoomEntry {
    std::string_view label, command;
};
// The labels stay English keys here and are translated by zoom_view_menu when drawn. The order of
// the table is the order on screen.
constexpr std::array<ZoomEntry, 7> kZoomEntries = {
    {{i18n::tr_key("Zoom in"), "view.zoomIn"},
     {i18n::tr_key("Zoom out"), "view.zoomOut"},
     {i18n::tr_key("Zoom to fit"), "view.zoomFit"},
     {i18n::tr_key("Zoom to 50%"), "view.zoom50"},
     {i18n::tr_key("Zoom to 100%"), "view.zoom100"},
     {i18n::tr_key("Zoom to 200%"), "view.zoom200"},
     {i18n::tr_key("Zoom to selection"), "view.zoomSelection"}}};

struct ViewEntry {
    std::string_view label, command;
    // A pointer to member lets one loop read a different flag of the tab's view for each row.
    bool engine::ViewState::*field;
};
constexpr std::array<ViewEntry, 5> kViewEntries = {
    {{i18n::tr_key("Pixel grid"), "view.pixelGrid", &engine::ViewState::pixel_grid},
     {i18n::tr_key("Snap to pixel grid"), "view.snapPixel", &engine::ViewState::snap_pixel},
     {i18n::tr_key("Layout grids"), "view.layoutGrids", &engine::ViewState::layout_grids},
     {i18n::tr_key("Rulers"), "view.rulers", &engine::ViewState::rulers},
     {i18n::tr_key("Outlines"), "view.outlines", &engine::ViewState::outlines}}};

}  // namespace

std::vector<ZoomMenuRow> zoom_menu_rows(const AppState& app) {
    std::vector<ZoomMenuRow> rows;
    for (const ZoomEntry& e : kZoomEntries)
        rows.push_back({ZoomMenuRow::Kind::entry, std::string(e.label), hint_for(e.command), false,
                        std::string(e.command), json::Json::object()});
    // This is added before the tab is looked up, so the list has 7 + 1 = 8 rows without a tab and
    // 8 + 2 + 5 = 15 with one.
    rows.push_back({ZoomMenuRow::Kind::separator, {}, {}, false, {}, json::Json::object()});
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return rows;
    const engine::ViewState& v = tab->view;
    for (std::uint8_t scale : {1, 2}) {
        // Both rows read the same flag and scale, so at most one is checked. With the preview on
        // at scale 1, the 1x row sends on = false, while the 2x row sends on = true with scale 2
        // and so switches the scale instead of turning the preview off.
        const bool checked = v.pixel_preview && v.pixel_scale == scale;
        json::Json params = json::Json::object();
        params["on"] = !checked;
        params["scale"] = json::json_uint(scale);
        rows.push_back(
            {ZoomMenuRow::Kind::check,
             std::string(scale == 1 ? i18n::tr_key("Pixel preview 1x") : i18n::tr_key("Pixel preview 2x")),
             {},
             checked,
             "view.pixelPreview",
             std::move(params)});
    }
    for (const ViewEntry& e : kViewEntries)
        rows.push_back({ZoomMenuRow::Kind::check, std::string(e.label), hint_for(e.command), v.*e.field,
                        std::string(e.command), json::Json::object()});
    return rows;
}

bool share_popup_body(Ui& ui, AppState& app) {
    // The live-session block sits on a card of the panel colour inside the dark menu frame, so its
    // texts keep the panel's colours; the card takes the height the block had last frame.
    const WidgetId card_height = ui_support::key_id("share_live_card_height");
    // The background must be painted before the texts that lie on it, when their height isn't
    // known yet. The first frame has no stored height and uses 200.
    const float height = ui.memory().get<float>(card_height).value_or(200);
    const ui_support::Point top = ui.layout_cursor();
    const float width = std::max(ui.available_width(), 288.0f);
    ui.painter().fill_rect({top.x, top.y, top.x + width, top.y + height}, ui.tokens()[1], 6);
    constexpr float kCardPadding = 12;
    ui.move_to({top.x + kCardPadding, top.y + kCardPadding});
    ui.indent(kCardPadding);
    bool close = false;
    {
        // The column object lives only inside these braces, so it is destroyed before the indent
        // is undone and the height is measured.
        const LiveColumn column(ui, width - 2 * kCardPadding);
        (void)ui.allocate(width - 2 * kCardPadding, 0);
        close = live_status_section(app, ui);
    }
    ui.indent(-kCardPadding);
    // The cursor already includes the top padding, so only the bottom padding is added: a cursor
    // left 162 below the top gives 174.
    const float used = ui.layout_cursor().y - top.y + kCardPadding;
    // A difference of half a unit or less isn't stored, which keeps tiny rounding changes from
    // altering the card.
    if (std::abs(used - height) > 0.5f) ui.memory().set(card_height, used);
    // The next rows start below the measured height, not the painted one, so they don't overlap
    // the block in a frame where it grew.
    ui.move_to({top.x, top.y + used});
    (void)ui.allocate(width, 4);
    if (close) return true;
    menu_separator(ui);
    if (menu_item(ui, ui_support::key_id("share_export"), tr("Export…"))) {
        // A missing hook and an empty one are both passed over, as calling an empty std::function
        // throws. The pop-up closes in either case.
        const auto hook = app.request_hooks.find("dialog.export");
        if (hook != app.request_hooks.end() && hook->second) hook->second(app, json::Json::object());
        return true;
    }
    return false;
}

bool present_menu(Ui& ui, AppState& app, std::string_view present_hint, bool preview_open) {
    if (menu_item(ui, ui_support::key_id("present_present"), tr("Present"), present_hint)) {
        run_ui_command(app, "proto.present", json::Json::object());
        return true;
    }
    // The flag is tested first, so the short circuit keeps the row from being drawn at all.
    // Exactly one of the two preview rows is offered in a frame.
    if (!preview_open && menu_item(ui, ui_support::key_id("present_preview"), tr("Preview"))) {
        run_ui_command(app, "proto.preview", json::Json::object());
        return true;
    }
    if (preview_open && menu_item(ui, ui_support::key_id("present_close"), tr("Close preview"))) {
        run_ui_command(app, "proto.closePreview", json::Json::object());
        return true;
    }
    return false;
}

bool zoom_view_menu(Ui& ui, AppState& app) {
    const std::vector<ZoomMenuRow> rows = zoom_menu_rows(app);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ZoomMenuRow& r = rows[i];
        // The id comes from the row's position. The view toggles are at the end, so the zoom
        // entries keep their ids when a tab opens or closes.
        const WidgetId id = ui_support::keyed_number("zoom_menu", i);
        bool chosen = false;
        switch (r.kind) {
            case ZoomMenuRow::Kind::separator:
                menu_separator(ui);
                break;
            case ZoomMenuRow::Kind::entry:
                chosen = menu_item(ui, id, tr(r.label), r.hint);
                break;
            case ZoomMenuRow::Kind::check:
                chosen = menu_check_item(ui, id, r.checked, tr(r.label), r.hint);
                break;
        }
        if (chosen) {
            // The rows are a local copy, so the command and its parameters stay valid even if
            // running it changes the app state.
            run_ui_command(app, r.command, r.params);
            return true;
        }
    }
    return false;
}

ui_support::Response home_search_field(Ui& ui, Rect rect, std::string& query) {
    ImGui::SetCursorScreenPos(ImVec2(rect.x0, rect.y0));
    const std::string_view hint = tr("Search files and templates");
    const ui_support::Response r =
        search_box(ui, ui_support::key_id("home_file_search"), query, rect.width(), hint);
    AccessNode node;
    node.role = AccessRole::text_field;
    node.name = std::string(hint);
    node.value = query;
    node.bounds = r.rect;
    record_node(ui.memory(), r.id, std::move(node));
    // An input may give up the focus on the very Escape press that should empty it, so the frame
    // of the loss counts too. The accessibility node above already took its copy of the text, and
    // shows the empty query from the next frame.
    if ((r.has_focus || r.lost_focus) && ui.any_key_pressed("Escape")) query.clear();
    return r;
}

}  // namespace brendosta::ui
