/*
 * Draws the version history panel through ImGui and gathers what the user asked for during the
 * frame into a single action. The header buttons, the new-version form and the list can each set
 * that action, a later one replacing an earlier one. It is carried out after all drawing is done,
 * because the list works from pointers into the session and panel state that the action may
 * change. The form and the row menus are given to the list as callbacks.
 */
#include "ui/panels/versions/version_panel_draw.h"

#include <chrono>

#include <imgui.h>

#include "ui/icons/icons.h"
#include "ui/panels/versions/version_list_draw.h"
#include "ui/state/app_state.h"
#include "ui/widgets/anchored_popup.h"
#include "ui/widgets/child_painting_draw.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::FontFamily;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

// Whole seconds of wall-clock time; a steady clock would not do, as its epoch is not fixed.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Four rows of 11-point text with the field's inset.
constexpr float kDescriptionHeight = 4 * 15 + 10;

}  // namespace

// The row takes the full available width while the field starts 8 points in and is `width` wide,
// so the layout moves down by one control height however narrow the field is.
Response form_name_field(Ui& ui, WidgetId id, std::string& text, std::string_view label, float width) {
    const Rect row = ui.allocate(ui.available_width(), kControlHeight);
    const Rect r{row.x0 + 8, row.y0, row.x0 + 8 + width, row.y1};
    return dialog_text_input(ui, id, text, r, label);
}

// The background and border are painted here around the editor, which gets only the inset
// rectangle. The order matters: fill first, then text, then the outline on top.
Response version_description_field(Ui& ui, WidgetId id, std::string& text, float width) {
    const auto& t = ui.tokens();
    const Rect row = ui.allocate(ui.available_width(), kDescriptionHeight);
    const Rect r{row.x0 + 8, row.y0, row.x0 + 8 + width, row.y1};
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    // The 5-point inset above and below leaves 70 - 10 = 60 points, which is four rows of 15.
    const EditorResponse e = text_editor(ui, id, text, {r.x0 + 8, r.y0 + 5, r.x1 - 8, r.y1 - 5}, 11, true,
                                         tr("Describe what changed"));
    // Focus wins over hover, so only one outline is drawn.
    if (ui.focused() == id)
        ui.painter().stroke_rect(r, kFocusColour, kFieldRadius, 1);
    else if (e.response.hovered)
        ui.painter().stroke_rect(r, t[13], kFieldRadius, 1);
    return e.response;
}

// Draws the fields first, then reads the keys, then draws the buttons, so a button clicked in the
// same frame replaces an action chosen by key. Returns nothing when the frame brought neither
// submit nor cancel.
std::optional<VersionAction> version_form_body(Ui& ui, VersionForm& form, std::string_view submit_label) {
    // An 8-point margin on both sides, with a floor for narrow panels: 200 available gives 184,
    // while 30 gives 40 rather than 14.
    const float width = std::max(ui.available_width() - 16, 40.0f);
    const WidgetId name_id = ui_support::key_id("version_form_name");
    const WidgetId description_id = ui_support::key_id("version_form_description");
    // Focus is noted before the fields are drawn, since a field can give it up while handling this
    // frame's key.
    const bool name_had = ui.focused() == name_id;
    const bool description_had = ui.focused() == description_id;
    // The request is good for one frame; left set, it would pull focus back to the name on each
    // redraw.
    if (form.focus_request) {
        form.focus_request = false;
        ui.request_focus(name_id);
    }
    const std::string_view label = form.mode == 1 ? tr("Branch name") : tr("Title");
    const Response name = form_name_field(ui, name_id, form.name, label, width);
    std::optional<Response> description;
    // Only mode 0 has a description. Otherwise `description` stays empty, which the focus test
    // below has to allow for.
    if (form.mode == 0) {
        ui.allocate(ui.available_width(), 8);
        description = version_description_field(ui, description_id, form.description, width);
    }
    std::optional<VersionAction> action;
    // Asked after the fields are drawn, so that the answer takes in text edited during this frame.
    const bool may = form_may_submit(form);
    // Escape cancels only if one of the fields had focus or has just lost it; otherwise the key is
    // left for other parts of the interface.
    const bool touched =
        name_had || description_had || name.lost_focus || (description && description->lost_focus);
    if (touched && ui.any_key_pressed("Escape")) {
        ui.consume_key("Escape");
        action = VersionAction{VersionActionKind::cancel_form, {}};
    } else if (may) {
        const bool enter = ui.any_key_pressed("Enter");
        const bool ctrl = ui.input().ctrl || ui.input().super;
        // Enter in the name field shows as focus lost in this frame by a field that had it. In the
        // description Enter alone does not submit; it takes Ctrl or the super key as well.
        if ((name.lost_focus && name_had && enter) || (description_had && enter && ctrl))
            action = VersionAction{VersionActionKind::submit_form, {}};
    }
    ui.allocate(ui.available_width(), 8);
    // Buttons laid out from the right: the submit, then Cancel.
    const Rect row = ui.allocate(ui.available_width(), kControlHeight);
    // Both widths are needed before anything is placed. With the right edge at 192, a submit of 50
    // spans 142 to 192 and a Cancel of 60 spans 74 to 134.
    const float submit_w = text_button_width(ui, submit_label),
                cancel_w = text_button_width(ui, tr("Cancel"));
    const float right = row.x0 + 8 + width;
    // `may` is passed to the button and also tested on the click, so a form that may not be
    // submitted yields no action here.
    if (text_button_at(ui, ui_support::key_id("version_form_submit"),
                       {right - submit_w, row.y0, right, row.y1}, submit_label, true, may)
            .clicked &&
        may)
        action = VersionAction{VersionActionKind::submit_form, {}};
    if (text_button_at(ui, ui_support::key_id("version_form_cancel"),
                       {right - submit_w - 8 - cancel_w, row.y0, right - submit_w - 8, row.y1}, tr("Cancel"),
                       false, true)
            .clicked)
        action = VersionAction{VersionActionKind::cancel_form, {}};
    return action;
}

// The loop runs on after a hit so that the remaining items are still drawn in that frame. The id
// is copied into the action, which therefore does not depend on the caller's view.
std::optional<VersionAction> version_menu(Ui& ui, std::string_view version_id) {
    std::optional<VersionAction> chosen;
    for (const auto& [label, kind] : ::brendosta::ui::version_menu())
        if (menu_item(ui, ui_support::keyed_pair("version_menu", label), label))
            chosen = VersionAction{kind, std::string(version_id)};
    return chosen;
}

// Works like version_menu, but the rows offered depend on whether the branch is active or
// archived.
std::optional<VersionAction> branch_menu(Ui& ui, std::string_view branch_id, bool active) {
    std::optional<VersionAction> chosen;
    const engine::BranchState state = active ? engine::BranchState::active : engine::BranchState::archived;
    for (const auto& [label, kind] : ::brendosta::ui::branch_menu(state))
        if (menu_item(ui, ui_support::keyed_pair("branch_menu", label), label))
            chosen = VersionAction{kind, std::string(branch_id)};
    return chosen;
}

void version_history_panel(AppState& app, Ui& ui, Rect area) {
    const auto& t = ui.tokens();
    std::optional<VersionPanelAction> action;
    // Layout starts from ImGui's cursor, so it is moved to the panel's corner before the first
    // allocation.
    ImGui::SetCursorScreenPos(ImVec2(area.x0, area.y0));
    const Rect head = ui.allocate(area.width(), 48);
    const float cy = (head.y0 + head.y1) / 2;
    const auto title = ui.text(tr("Version history"), 13, FontFamily::semibold);
    ui.painter().galley(title, {head.x0 + 16, cy - title->height / 2}, t[5]);
    const Rect close{head.x1 - 12 - 24, cy - 12, head.x1 - 12, cy + 12};
    if (icon_button(ui, ui_support::key_id("version_history_close"), close, Icon::Close,
                    tr("Close version history")))
        action = VersionPanelAction{VersionPanelActionKind::close_panel, {}};
    // Placed leftwards from the close button with a gap of 4: with the right edge at 300, close
    // spans 264 to 288 and this one 236 to 260.
    const Rect save{close.x0 - 4 - 24, cy - 12, close.x0 - 4, cy + 12};
    // Painted before the button so that the highlight lies behind the icon.
    if (new_version_form_open(app.version_form)) ui.painter().fill_rect(save, t[18], kFieldRadius);
    const std::string tooltip = save_version_tooltip();
    if (icon_button(ui, ui_support::key_id("version_history_save"), save, Icon::Plus, tooltip))
        action = VersionPanelAction{VersionPanelActionKind::toggle_new_version_form, {}};
    ui.painter().line({head.x0, head.y1 - 0.5f}, {head.x1, head.y1 - 0.5f}, t[3], 1);

    // Holds `app` by reference; the list's copy is called within this function, while that
    // reference is still valid.
    const auto form_action = [&](Ui& u) -> std::optional<VersionAction> {
        return version_form_body(u, app.version_form, tr("Save"));
    };
    if (new_version_form_open(app.version_form)) {
        ui.allocate(area.width(), 12);
        if (auto a = form_action(ui)) action = panel_action_of(*a);
        ui.allocate(area.width(), 12);
        section_divider(ui);
    }
    const engine::DocumentTab* tab = active_tab(app);
    if (tab) {
        // A branch tab lists its own versions but the branches of the tab it came from. If that
        // tab is not found in the session, the tab's own branches are used.
        const engine::DocumentTab* branches = tab;
        if (tab->branch_of)
            if (const engine::DocumentTab* m = engine::tab_by_id(app.session, tab->branch_of->tab))
                branches = m;
        VersionBodyItems items;
        items.branches = &branches->branches;
        items.versions = &tab->versions;
        items.open_groups = &app.version_panel.expanded_autosave_groups;
        if (tab->preview) items.previewed = tab->preview->version;
        items.now = unix_now();
        items.form = &app.version_form;
        items.pending_delete = app.version_panel.pending_version_delete;
        items.draw_form = form_action;
        items.version_menu = [](Ui& u, std::string_view id) { return version_menu(u, id); };
        items.branch_menu = [](Ui& u, std::string_view id, bool active) {
            return branch_menu(u, id, active);
        };
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The list gets what is left of the panel. The floor also keeps the height positive, since
        // ImGui reads zero or a negative child height as a request to fill the remaining space.
        const float height = std::max(area.y1 - at.y, 40.0f);
        ImGui::BeginChild(
            static_cast<ImGuiID>(ui_support::imgui_id(ui_support::key_id("version_history_list"))),
            ImVec2(area.width(), height), false, ImGuiWindowFlags_NoBackground);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        {
            // The inner braces end this object's life before the style is popped and the child
            // closed.
            const ChildListPainting painting(ui);
            if (auto a = version_panel_body(ui, items)) action = panel_action_of(*a);
        }
        ImGui::PopStyleVar();
        // ImGui requires EndChild whatever BeginChild returned.
        ImGui::EndChild();
    }
    if (action) act_version_panel(app, *action);
}

}  // namespace brendosta::ui
