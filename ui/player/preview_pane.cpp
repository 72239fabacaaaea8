/*
 * Plays a prototype in a floating pane over the canvas. The request hooks create or drop the
 * player; the frame function takes it out of AppState, syncs it with the active tab and its
 * selection, draws it through present_view and puts it back unless the pane is to close. The pane
 * places itself until the user moves or resizes it, with the last automatic place and the user's
 * flag kept in the Ui memory. Links, widget clicks and the switch to the full presentation are
 * handled after drawing.
 */
#include "ui/player/preview_pane.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "json/value.h"
#include "ui-support/draw_list_painter.h"
#include "ui/player/player_actions.h"
#include "ui/player/present_view.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

constexpr float kPaneWidth = 320, kPaneHeight = 600;
constexpr float kPaneMinWidth = 220, kPaneMinHeight = 260;
constexpr float kPaneInset = 16;
constexpr double kGamepadPoll = 1.0 / 30;

std::optional<NodeId> start_of(const json::Json& p) {
    const auto it = p.find("start");
    if (it == p.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0) return std::nullopt;
    return it->get<std::uint64_t>();
}

// The comparisons are strict, so rectangles that only touch do not overlap: one that ends at x =
// 100 and one that starts there count as apart.
bool overlaps(const ui_support::Rect& a, const ui_support::Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The interaction editor's window when it was drawn this frame (the right panel draws before the pane).
std::optional<ui_support::Rect> interaction_editor_rect() {
    const ImGuiWindow* w = ImGui::FindWindowByName("proto_editor_area");
    if (w == nullptr || !w->Active) return std::nullopt;
    return ui_support::Rect{w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y};
}

}  // namespace

ui_support::Point preview_pane_origin(const ui_support::Rect& canvas, float width, float height,
                                      const std::optional<ui_support::Rect>& editor) {
    // For a canvas from (240, 40) to (1200, 800) and a pane of 320 by 600 the corner is (864, 56).
    const ui_support::Point corner{canvas.x1 - width - kPaneInset, canvas.y0 + kPaneInset};
    if (!editor || !overlaps({corner.x, corner.y, corner.x + width, corner.y + height}, *editor))
        return corner;
    // With that canvas, an editor whose left edge is at 900 moves the pane to 900 - 16 - 320 =
    // 564. With the edge at 500 the result would be 164, so it is held at 256: staying inside the
    // canvas wins over clearing the editor.
    return {std::max(editor->x0 - kPaneInset - width, canvas.x0 + kPaneInset), corner.y};
}

void install_preview_hooks(AppState& app) {
    app.request_hooks["preview"] = [](AppState& a, const json::Json& p) {
        const engine::DocumentTab* tab = active_tab(a);
        if (!tab) return;
        // A request without a usable `start` still opens the pane, with 0 as the start. An earlier
        // preview is replaced.
        auto player = std::make_shared<PlayerState>(new_player_state(start_of(p).value_or(0)));
        player->tab_id = tab->id;
        player->followed_frame = player->current;
        a.preview_player = std::move(player);
    };
    app.request_hooks["preview.close"] = [](AppState& a, const json::Json&) { a.preview_player.reset(); };
}

void proto_preview_pane(AppState& app, ui_support::Ui& ui) {
    // The pane holds the player while it draws, so a return before it is put back closes the pane.
    std::shared_ptr<PlayerState> player = std::move(app.preview_player);
    if (!player) return;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || tab->id != player->tab_id) return;  // another tab: the pane closes
    PlayerState& p = *player;
    const double now = ui.now();
    sync_player_document(p, tab->document, now);
    // Follows the first selected layer only, and after the sync, so that the selection is looked
    // up in the current document.
    if (tab->document && !tab->selection.empty())
        preview_follow_selection(p, *tab->document, tab->selection.front(), now);

    // Dear ImGui builds the window's id from the part after ###, so the pane stays the same window
    // when the translated title changes.
    const std::string title = std::string(tr("Prototype preview")) + "###proto_preview_pane";
    // The pane keeps to its own spot until the user moves or resizes it; from then on it stays put.
    const ui_support::WidgetId placed_id = ui_support::key_id("proto_preview_pane_placed");
    const ImGuiWindow* before = ImGui::FindWindowByName(title.c_str());
    const ui_support::WidgetId user_id = ui_support::key_id("proto_preview_pane_user_placed");
    const std::optional<ui_support::Rect> placed = ui.memory().get<ui_support::Rect>(placed_id);
    // A window that is no longer exactly where the last frame recorded it was moved by the user:
    // recorded at x = 864 and found at 850, it counts as placed. So does a window that exists
    // without a record.
    bool user_placed =
        ui.memory().get<bool>(user_id).value_or(false) ||
        (before != nullptr &&
         (!placed || *placed != ui_support::Rect{before->Pos.x, before->Pos.y, before->Pos.x + before->Size.x,
                                                 before->Pos.y + before->Size.y}));
    std::optional<ui_support::Rect> asked;
    if (!user_placed) {
        // Only the very first showing uses the default size; later the window keeps the size it
        // has and just its position is worked out again.
        const ImVec2 size = before ? before->Size : ImVec2(kPaneWidth, kPaneHeight);
        const ui_support::Rect canvas{app.canvas_rect[0], app.canvas_rect[1], app.canvas_rect[2],
                                      app.canvas_rect[3]};
        const ui_support::Point at = preview_pane_origin(canvas, size.x, size.y, interaction_editor_rect());
        ImGui::SetNextWindowPos(ImVec2(at.x, at.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        asked = ui_support::Rect{at.x, at.y, at.x + size.x, at.y + size.y};
    }
    ImGui::SetNextWindowSizeConstraints(ImVec2(kPaneMinWidth, kPaneMinHeight), ImVec2(FLT_MAX, FLT_MAX));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
    PresentAction action = PresentAction::none;
    if (ImGui::Begin(title.c_str(), nullptr, flags)) {
        // Focus in a child window of the pane counts too.
        const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
        // Controllers are read only while they can matter: a prototype that listens and a focused pane.
        if (p.gamepad && focused && app.platform.gamepad_buttons) {
            queue_gamepad_buttons(p, app.platform.gamepad_buttons());
            if (app.toolkit) app.toolkit->request_repaint_after(0, kGamepadPoll);
        }
        auto* painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* outer = painter ? painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        const ui_support::Rect area{at.x, at.y, at.x + size.x, at.y + size.y};
        // A drag or a resize inside this frame's window moved it off where it was asked to be: from now
        // on the user's place holds.
        if (asked && area != *asked) user_placed = true;
        // Once set, the flag stops automatic placing. Until then the real area is recorded, not
        // the one asked for, because the next frame compares the window against it.
        if (user_placed)
            ui.memory().set(user_id, true);
        else
            ui.memory().set(placed_id, area);
        PresentOptions options;
        options.bar_height = 36;
        options.margin = 12;
        options.corner_radius = ImGui::GetStyle().WindowRounding;
        options.compact = true;
        // Keys belong to the prototype only while neither a text edit in the tab nor an input
        // field wants them.
        options.keys_enabled = !tab->text_edit && !ImGui::GetIO().WantTextInput;
        PresentServices services;
        services.images = gl_frame_image_services();
        services.repaint_after = [&app](double seconds) {
            if (app.toolkit) app.toolkit->request_repaint_after(0, seconds);
        };
        action = present_view(p, ui, area, now, options, services);
        // Drawn after the view, so that the border lies on top of the played content.
        ui.painter().stroke_rect(area, ui.tokens()[2], options.corner_radius, 1);
        if (painter) painter->swap_list(outer);
    }
    ImGui::End();
    ImGui::PopStyleVar();

    drain_player_links(p, [&app](const std::string& url) {
        if (app.platform.open_url) app.platform.open_url(url);
    });
    if (const std::optional<std::string> failed = run_widget_clicks(p, app.session))
        set_status_owned(app, *failed);
    if (action == PresentAction::close) return;
    // Copied before the command runs, since it may replace the player. The presentation thus
    // starts at the frame the preview shows now, not at the one it was opened with.
    const NodeId shown = p.current;
    app.preview_player = std::move(player);
    if (action == PresentAction::present)
        run_ui_command(app, "proto.present", json::Json{{"start", json::json_uint(shown)}});
}

}  // namespace brendosta::ui
