/*
 * Draws the application's dialogs and notices for one window and frame, and decides which of them
 * an Escape press closes. A dialog is up while its state in AppState is set: request hooks fill
 * that state, the dialog host finds it on its next pass, draws a body and then runs the command
 * the answer stands for. The host settles Escape first, walks the windows in one fixed order, and
 * draws More info and the in-app file dialog last, above the rest. The queries on open, blocking
 * and dimming windows read the same state, so a new window kind has to be entered in the queries
 * as well as in the drawing switch.
 */
#include "ui/dialogs/host.h"
#include "ui/panels/versions/branch_review_draw.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/cmd/plugin/plugin_run.h"
#include "engine/layers/layer_lists.h"
#include "text/font_queries.h"
#include "ui/canvas/pending_open.h"
#include "ui/dialogs/changed_on_disk.h"
#include "ui/dialogs/credits.h"
#include "ui/dialogs/edit_dialogs.h"
#include "ui/dialogs/missing_fonts.h"
#include "ui/dialogs/notices.h"
#include "ui/dialogs/path_dialog_window.h"
#include "ui/dialogs/preferences.h"
#include "ui/dialogs/tool_windows.h"
#include "ui/dialogs/unsaved_changes.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/color_picker/color_picker_draw.h"
#include "ui/panels/dev/dev_compare_draw.h"
#include "ui/panels/export/export_dialog_draw.h"
#include "ui/panels/live/share_actions.h"
#include "ui/panels/live/share_dialogs_draw.h"
#include "ui/panels/plugins/plugins_draw.h"
#include "ui/panels/variables/variables_window_draw.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/state/ui_requests.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::Point;
using ui_support::Rect;
using ui_support::WidgetId;

// These widths go to the window helpers, which hand each body the width it has to lay out in. The
// notes height is a ceiling: a shorter list takes just the height it needs, a longer one scrolls.
constexpr float kImportReportWidth = 420;
constexpr float kNotesMaxHeight = 260;
constexpr float kAboutWidth = 320;

// While this question is up the host skips its usual Escape handling, so the press is left for the
// question itself, which reads it as Cancel.
bool unsaved_question_up(const AppState& app) {
    return app.close_flow.state == CloseState::asking;
}

// The report's tab went away: the report goes with it.
void drop_orphan_report(AppState& app) {
    // The second half of the pair is the id of the tab the report belongs to. A report without an
    // id is tied to no tab and stays until it is closed.
    if (!app.import_report || !app.import_report->second) return;
    const std::uint64_t doc = *app.import_report->second;
    const bool open = std::any_of(app.session.tabs.begin(), app.session.tabs.end(),
                                  [&](const engine::DocumentTab& t) { return t.id == doc; });
    if (!open) app.import_report.reset();
}

// A dialog's first text field takes the keyboard in the frame the dialog opens.
void focus_when_fresh(ui_support::Ui& ui, bool& fresh, WidgetId field) {
    // The flag works once: it is cleared in the caller's state before the focus request. Without
    // that the field would pull the focus back every frame and no other control could keep it.
    if (!fresh) return;
    fresh = false;
    ui.request_focus(field);
}

// Runs the commands in the order the body gave them. Results are dropped, so a command that fails
// does not keep the later ones from running.
void run_all(AppState& app, const DialogRunner& run, const std::vector<DialogCommand>& commands) {
    for (const DialogCommand& c : commands)
        (void)run(app, c.id, c.params);
}

// The notes under one another, clipped to a scroll area that the wheel moves.
void notes_list(ui_support::Ui& ui, const std::vector<std::string>& notes, float width,
                ui_support::Colour colour) {
    // This id also serves as the parent of the stored scroll offset, so the list keeps its
    // position from one frame to the next.
    const WidgetId id = key_id("import_report_notes");
    std::vector<ui_support::SharedGalley> galleys;
    float total = 0;
    for (const std::string& n : notes) {
        // Wrapping 8 narrower than the list leaves room at the right for the scroll bar, which is
        // 4 wide. The laid-out text is kept, since the total height must be known before anything
        // is placed.
        galleys.push_back(
            ui.text(import_note_text(n), kUiFontSize, ui_support::FontFamily::proportional, width - 8));
        // Each note counts with a gap of 4 below it, the last one too. The drawing loop steps by
        // the same amount, and the two must stay equal or the end of the list could not be
        // scrolled to exactly.
        total += galleys.back()->height + 4;
    }
    const float height = std::min(total, kNotesMaxHeight);
    const Rect area = ui.allocate(width, height);
    const float max_scroll = std::max(0.0f, total - height);
    // Nothing is stored before the first frame, which then starts at the top.
    float scroll = ui.memory().get<float>(child_id(id, "scroll")).value_or(0);
    const ui_support::Response over = ui.interact(id, area, ui_support::Sense::hover, false);
    if (over.hovered && ui.input().wheel_y != 0) scroll -= ui.input().wheel_y * 40;
    // Clamped every frame, not just after a wheel move: a stored offset may come from a longer
    // list. With notes 400 high in the 260 area the offset stays within 0 to 140; a list that fits
    // gives 0.
    scroll = std::clamp(scroll, 0.0f, max_scroll);
    ui.memory().set(child_id(id, "scroll"), scroll);
    // A note half scrolled out still draws at its full height, so the clip is what keeps it inside
    // the area. The pop after the loop must match this push.
    ui.painter().push_clip(area);
    float y = area.y0 - scroll;
    for (const auto& g : galleys) {
        // Notes wholly above or below the area are skipped, but y still moves on for them, so the
        // later ones land in the right place.
        if (y + g->height >= area.y0 && y <= area.y1) ui.painter().galley(g, {area.x0, y}, colour);
        y += g->height + 4;
    }
    ui.painter().pop_clip();
    // Besides hiding the bar for a list that fits, this test keeps the divisions below away from a
    // zero total and a zero scroll range.
    if (max_scroll > 0) {
        // The bar takes the share of the area that the area takes of the list, but at least 24.
        // For notes 520 high in the 260 area it is 260 * 260 / 520 = 130 long; at offset 130 of
        // 260 it starts (260 - 130) * 0.5 = 65 below the top.
        const float bar = std::max(24.0f, height * height / total);
        const float top = area.y0 + (height - bar) * (scroll / max_scroll);
        ui.painter().fill_rect({area.x1 - 4, top, area.x1, top + bar}, ui.tokens()[4], 2);
    }
}

// Its body; true when "Close" was clicked.
bool import_report_body(ui_support::Ui& ui, const ImportReport& report, float width) {
    // Lays the report out from top to bottom and changes no state. The caller closes the report
    // when this returns true.
    const auto& t = ui.tokens();
    dialog_text(ui, report.name, width, t[5], 12, ui_support::FontFamily::semibold);
    dialog_note(ui, import_report_placement(report), width, t[5]);
    // An empty text means there is nothing to count, and then no blank line is left for it.
    if (const std::string counts = import_report_counts(report); !counts.empty())
        dialog_note(ui, counts, width, t[5]);
    dialog_space(ui, width, 8);
    // The explanation is shown only with notes below it. A report without warnings gets one line
    // instead, so the section is never blank.
    if (!report.warnings.empty()) {
        dialog_text(ui, i18n::tr_or_key("Compatibility notes"), width, t[5], 12,
                    ui_support::FontFamily::semibold);
        dialog_note(
            ui,
            i18n::tr_or_key("Pelto doesn't support every feature of these files yet. The notes list what was "
                            "left out or changed in the imported copy; the original file is unchanged."),
            width, t[6]);
        dialog_space(ui, width, 4);
        notes_list(ui, report.warnings, width, t[5]);
    } else {
        dialog_note(ui, i18n::tr_or_key("No compatibility warnings reported"), width, t[5]);
    }
    if (auto omitted = import_report_omitted(report)) dialog_note(ui, *omitted, width, t[6]);
    dialog_space(ui, width, 12);
    // The button is placed by hand from the right edge of the row, with its width measured from
    // the translated label, so longer translations grow to the left.
    const Rect row = ui.allocate(width, kControlHeight);
    const std::string_view close = i18n::tr_or_key("Close");
    const float w = text_button_width(ui, close);
    return text_button_at(ui, key_id("import_report_close"), {row.x1 - w, row.y0, row.x1, row.y1}, close,
                          true, true)
        .clicked;
}

// The version line depends on two values: without a version it is left out even if a build is
// known, and without a build the parentheses go too.
void about_body(ui_support::Ui& ui, const AppInfo& info, float width) {
    const auto& t = ui.tokens();
    dialog_text(ui, info.name, width, t[5], 16, ui_support::FontFamily::semibold);
    if (!info.version.empty()) {
        const std::string version = info.build.empty()
                                        ? i18n::tr_format("Version {version}", {{"version", info.version}})
                                        : i18n::tr_format("Version {version} ({build})",
                                                          {{"version", info.version}, {"build", info.build}});
        dialog_note(ui, version, width, t[6]);
    }
    dialog_space(ui, width, 8);
    // The box hands over its English texts and gets them back in the current language through this
    // function, as owned strings.
    about_box(ui, info, [](std::string_view english) { return std::string(i18n::tr_or_key(english)); });
}

}  // namespace

// The order of the tests is the order in which repeated presses close the windows: with Find and
// replace open over Preferences, the first press takes Find and replace. The unsaved-changes
// question, the changed-on-disk question and the plugin notice are not listed, because their own
// drawing code reads Escape.
std::optional<EscapeWindow> escape_window(const AppState& app) {
    if (app.command_prompt) return EscapeWindow::command_prompt;
    if (app.color_profile_choice) return EscapeWindow::color_profile;
    if (app.find_replace) return EscapeWindow::find_replace;
    if (app.batch_rename) return EscapeWindow::rename_layers;
    if (app.import_report) return EscapeWindow::import_report;
    if (app.missing_fonts_window) return EscapeWindow::missing_fonts;
    if (app.export_dialog_open) return EscapeWindow::export_dialog;
    if (app.shortcuts_shown) return EscapeWindow::keyboard_shortcuts;
    if (app.preferences_open) return EscapeWindow::preferences;
    if (app.about_open) return EscapeWindow::about;
    // In windows of their own they take the Escape pressed there.
    if (app.variables_window && !tools_in_own_windows(app)) {
        // Showing details needs the document the variable is in. Without an active tab or a loaded
        // document the press goes to the window as a whole.
        const engine::DocumentTab* tab = active_tab(app);
        return tab && tab->document && details_shown(*app.variables_window, *tab->document)
                   ? EscapeWindow::variable_details
                   : EscapeWindow::local_variables;
    }
    return std::nullopt;
}

// True means that something was closed and the caller should consume the key. False leaves the
// press untouched, either because a text field has the first claim on it, because the unsaved
// question is up, or because nothing listed is open.
bool dismiss_dialog_on_escape(AppState& app, bool text_field_focused) {
    if (text_field_focused || unsaved_question_up(app)) return false;
    const auto w = escape_window(app);
    if (!w) return false;
    // One call closes one thing. For the dialogs with an answer, closing just drops their state,
    // so what was typed or chosen is discarded and no command runs.
    switch (*w) {
        case EscapeWindow::command_prompt:
            app.command_prompt.reset();
            break;
        case EscapeWindow::color_profile:
            app.color_profile_choice.reset();
            break;
        case EscapeWindow::find_replace:
            app.find_replace.reset();
            break;
        case EscapeWindow::rename_layers:
            app.batch_rename.reset();
            break;
        case EscapeWindow::import_report:
            app.import_report.reset();
            break;
        case EscapeWindow::missing_fonts:
            app.missing_fonts_window.reset();
            break;
        case EscapeWindow::export_dialog:
            app.export_dialog_open = false;
            break;
        case EscapeWindow::keyboard_shortcuts:
            app.shortcuts_shown = false;
            break;
        case EscapeWindow::preferences:
            app.preferences_open = false;
            break;
        case EscapeWindow::about:
            app.about_open = false;
            break;
        case EscapeWindow::variable_details:
            // This goes back from the details to the list and leaves the window open; the next
            // press then finds the window itself. The access needs no check, because this case is
            // returned only while the window's state is set.
            app.variables_window->details_variable.reset();
            break;
        case EscapeWindow::local_variables:
            close_variables_window(app);
            break;
    }
    return true;
}

// Asked before the normal dismissal. True means the press belongs to something standing above the
// variables window, so the window must not close on it. It applies only when the variables window
// is the one Escape would reach.
bool variables_escape_elsewhere(AppState& app, ui_support::Ui& ui) {
    const auto w = escape_window(app);
    if (w != EscapeWindow::variable_details && w != EscapeWindow::local_variables) return false;
    if (text_field_focused(ui)) return false;
    // The key is not consumed here: the picker that is up still has to see it in order to close
    // itself.
    if (variable_picker_request_get(ui.memory()) || variable_color_picking(app)) return true;
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || g->OpenPopupStack.empty()) return false;
    // Closes the topmost popup and keeps those below it: with two open, the level passed is 1 and
    // one remains. The second argument gives the focus back to the window under the popup.
    ImGui::ClosePopupToLevel(g->OpenPopupStack.Size - 1, true);
    // The popup was closed here directly, so the press is used up and must not reach the windows
    // drawn later in the frame.
    ui.consume_key("Escape");
    return true;
}

// Sorts the windows into three kinds: a modal one sets both flags, a notice neither, and a working
// window only one, so the work behind it is treated differently from that behind a modal one.
HostWindowKind host_window_kind(HostWindow w) {
    constexpr HostWindowKind modal{true, true}, working{true, false}, notice{false, false};
    // The switch has no default, which lets the compiler warn when a new window is added without a
    // kind. A value outside the list falls through to modal, the strictest answer.
    switch (w) {
        case HostWindow::pending_opens:
        case HostWindow::keyboard_shortcuts:
            return notice;
        case HostWindow::import_report:
        case HostWindow::missing_fonts:
        case HostWindow::local_variables:
        case HostWindow::compare_changes:
        case HostWindow::review_and_merge:
        case HostWindow::plugins:
            return working;
        case HostWindow::about:
        case HostWindow::preferences:
        case HostWindow::find_replace:
        case HostWindow::rename_layers:
        case HostWindow::command_prompt:
        case HostWindow::export_dialog:
        case HostWindow::color_profile:
        case HostWindow::join_live_session:
        case HostWindow::publish_to_server:
        case HostWindow::online_file_windows:
        case HostWindow::unsaved_changes:
        case HostWindow::changed_on_disk:
        case HostWindow::plugin_run:
        case HostWindow::file_dialog:
            return modal;
    }
    return modal;
}

// Tells from the state alone whether a window is up, without drawing anything, so it can be asked
// before or after the host has run. It must agree with what the host draws, since input blocking
// and dimming follow from it.
bool host_window_open(const AppState& app, HostWindow w) {
    switch (w) {
        case HostWindow::pending_opens:
            return !app.pending_opens.empty();
        case HostWindow::import_report:
            return app.import_report.has_value();
        case HostWindow::missing_fonts:
            return app.missing_fonts_window.has_value();
        case HostWindow::about:
            // More info stands on the About box, also the home screen's: it is the About window's kind
            // (in a window of its own it leaves this one alone).
            return app.about_open || (app.more_info_open && !tools_in_own_windows(app));
        case HostWindow::preferences:
            return app.preferences_open;
        // The shortcuts panel is never counted here, although Escape does close it through its own
        // flag. The host's switch draws nothing for it either.
        case HostWindow::keyboard_shortcuts:
            return false;
        case HostWindow::find_replace:
            return app.find_replace.has_value();
        case HostWindow::rename_layers:
            return app.batch_rename.has_value();
        case HostWindow::command_prompt:
            return app.command_prompt.has_value();
        case HostWindow::local_variables:
            // In a window of its own the variables window is not part of this frame, so it must
            // neither block nor dim it.
            return app.variables_window.has_value() && !tools_in_own_windows(app);
        case HostWindow::compare_changes:
            return app.dev.compare.has_value();
        case HostWindow::review_and_merge:
            return app.branch_review.has_value();
        case HostWindow::export_dialog:
            return app.export_dialog_open;
        case HostWindow::color_profile:
            return app.color_profile_choice.has_value();
        case HostWindow::plugins:
            // A plugin form counts by itself, even when the plugin list is closed.
            return app.plugins.window_open || app.plugins.form;
        case HostWindow::join_live_session:
            return app.live_share.join_dialog_text.has_value();
        case HostWindow::publish_to_server:
            // A "File published" notice still waiting for its session is not up yet.
            return static_cast<bool>(app.live_share.publish_dialog);
        case HostWindow::online_file_windows:
            return app.live_share.online_remove_dialog || app.live_share.online_rename_dialog;
        case HostWindow::unsaved_changes:
            // This holds for the whole application, whichever window it is asked for. Which window
            // shows the question is decided when it is drawn.
            return unsaved_question_up(app);
        case HostWindow::changed_on_disk:
            return app.changed_on_disk.has_value();
        case HostWindow::plugin_run:
            return app.session.plugin_run != nullptr;
        case HostWindow::file_dialog:
            return pending_in_app_dialog(app) != nullptr;
    }
    return false;
}

// Notices do not count. With files waiting to open and nothing else up this is false, while the
// query for any host window is true.
bool any_dialog_open(const AppState& app) {
    return std::ranges::any_of(kHostWindowOrder, [&](HostWindow w) {
        return host_window_kind(w).blocks_input && host_window_open(app, w);
    });
}

// Asks about dimming alone, so a working window such as the import report can be open while this
// is false.
bool dialog_dims_frame(const AppState& app) {
    return std::ranges::any_of(kHostWindowOrder, [&](HostWindow w) {
        return host_window_kind(w).dims_frame && host_window_open(app, w);
    });
}

// Takes every kind, notices included, and so is true whenever one of the two narrower queries is.
bool any_host_window_open(const AppState& app) {
    return std::ranges::any_of(kHostWindowOrder, [&](HostWindow w) { return host_window_open(app, w); });
}

namespace {

// Preparing and drawing must use the same id, since the notice's rectangle is looked up by it in
// both places.
WidgetId opening_notice_id() {
    return key_id("pending_open");
}

// What the opening-files notice's first frame would make, made on a frame without it, so that the frame a
// drop shows it in costs what the next ones do. Made again when what it was made for changes.
struct PreparedNotice {
    // These fields are the key of the prepared work: if one differs from the present value, the
    // notice is made again. Whatever else comes to affect the notice's text or layout has to be
    // added here and to the comparison, or an outdated one would count as ready.
    bool opens = false;  // a drop now opens files rather than importing them
    std::string document_name;
    std::string_view language;
    ui_support::Colour text;
    float ppp = 0;
    std::uint64_t galleys = 0;  // the galley cache's generation: new fonts lay everything out anew
};

// Makes the notice's text and window ahead of time and draws nothing visible to the user. In most
// frames the comparison matches and it returns at once.
void prepare_opening_notice(const AppState& app, ui_support::Ui& ui) {
    const engine::DocumentTab* tab = active_tab(app);
    // A drop opens files when there is no tab or the home screen covers it; otherwise it imports
    // into the tab's document. The document's name matters only for an import, so it stays empty
    // for opening and switching tabs on the home screen costs nothing.
    const bool opens = !tab || app.home_shown;
    const std::string_view name = !opens && tab->document ? std::string_view(tab->document->name) : "";
    const auto current = i18n::current_language();
    const std::string_view language = current ? current->code : std::string_view();
    const WidgetId made_id = child_id(opening_notice_id(), "prepared");
    // Asked every frame without the notice: compared in place, nothing copied.
    if (const PreparedNotice* made = ui.memory().find<PreparedNotice>(made_id);
        made && made->opens == opens && made->document_name == name && made->language == language &&
        made->text == ui.tokens()[5] && made->ppp == ui.ppp() && made->galleys == ui.galleys().generation())
        return;
    // The body comes first, then the window around it, with the same position and width the real
    // notice is given. Other values would prepare a layout that is not the one shown.
    prepare_opening_files_body(ui, drop_notice_title(app));
    const Rect r = centered_dialog_rect(ui, opening_notice_id(), kOpeningNoticeWidth);
    prepare_notice_window(ui, opening_notice_id(), {r.x0, r.y0}, kOpeningNoticeWidth);
    // The key is stored after the work is done, so a match means the notice really has been made.
    // The name is copied here because the document may change or go away before the next
    // comparison.
    ui.memory().set(made_id, PreparedNotice{opens, std::string(name), language, ui.tokens()[5], ui.ppp(),
                                            ui.galleys().generation()});
}

}  // namespace

void prepare_host_windows(const AppState& app, ui_support::Ui& ui) {
    // With files waiting, the real notice is drawn instead, and there is nothing to prepare for.
    if (app.pending_opens.empty()) prepare_opening_notice(app, ui);
}

// Used when the host's context brings no runner. The parameters are taken by value and moved on,
// so callers can pass temporaries or keep their own copy.
DialogRunner default_dialog_runner() {
    return [](AppState& app, std::string_view id, json::Json params) {
        return run_ui_command(app, id, std::move(params));
    };
}

namespace {

// The people who made this copy, below the notices.
void credits_below(ui_support::Ui& ui, float width) {
    // Both forms of More info, the one in a window of its own and the one over the frame, pass
    // this function to the notices page, which keeps their credits the same.
    dialog_space(ui, width, 12);
    credits_view(ui, built_in_contributors(), built_in_credit_totals(), width);
    dialog_space(ui, width, 8);
    model_credits_line(ui, width);
}

}  // namespace

// Draws More info into a fixed area and not into a dialog window, so it has to paint its own
// background and title. True means the page asked to be closed; the caller does the closing.
bool more_info_body(ui_support::Ui& ui, const AppInfo& info, Rect area) {
    const auto& t = ui.tokens();
    ui.painter().fill_rect(area, dialog_frame_fill(ui_support::theme_tokens(ui.memory())), 0);
    const auto g = ui.text(i18n::tr_or_key("More info"), 13, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {area.x0 + kDialogMargin, area.y0 + kDialogMargin}, t[5]);
    const float width = std::max(0.0f, area.width() - 2 * kDialogMargin);
    // The window keeps its size: the page takes what the spaces and the "Close" row leave of it.
    const float body = area.height() - 2 * kDialogMargin - kDialogTitleHeight;
    // The general reserve is added back, and what this layout really needs, a gap of 12 and the
    // row of the button, is taken off in its place. An area too small for that gives 0 and not a
    // negative height.
    const float available = std::max(0.0f, body + kNoticesReserved - (12 + kControlHeight));
    ui.move_to({area.x0 + kDialogMargin, area.y0 + kDialogMargin + kDialogTitleHeight});
    // The indent keeps the rows that follow the first one at the margin as well. It is taken back
    // after the body, or what the caller lays out next would be shifted.
    ui.indent(kDialogMargin);
    const bool close = notices_window_body(ui, info, width, available, credits_below);
    ui.indent(-kDialogMargin);
    return close;
}

// Leaves 40 free at the sides and 60 above and below, within fixed limits. A screen of 1280 by 800
// gives 720 by 620 at (280, 90), both upper limits; one of 700 by 500 gives 620 by 380 at (40,
// 60). On very small screens the lower limits win over the free border.
ui_support::Rect more_info_rect(ui_support::Rect screen) {
    const float w = std::clamp(screen.width() - 80, 320.0f, 720.0f);
    const float h = std::clamp(screen.height() - 120, 240.0f, 620.0f);
    // Rounded because half of an odd remainder would put the window's edges and text between whole
    // positions.
    const float x = std::round(screen.x0 + (screen.width() - w) / 2);
    const float y = std::round(screen.y0 + (screen.height() - h) / 2);
    return {x, y, x + w, y + h};
}

namespace {

constexpr float kPluginRunWidth = 320;
// A run shorter than this ends without a notice; the window takes no input meanwhile all the same.
constexpr auto kPluginRunNoticeAfter = std::chrono::milliseconds(500);

// "Running {plugin}…" and Cancel, which ends the run where it stands and puts back what it changed.
void plugin_run_notice(AppState& app, ui_support::Ui& ui) {
    // The run itself lives in the session; this only shows it and passes on a cancel. No run means
    // no notice.
    const engine::PluginRunInProgress* run = app.session.plugin_run.get();
    if (!run) return;
    // Cleared before the wait below is checked, so while the notice is still held back no button
    // area from an earlier run remains. It is set again when the button is drawn.
    app.plugin_run_cancel = {};
    if (std::chrono::steady_clock::now() - engine::plugin_run_started(*run) < kPluginRunNoticeAfter) return;
    const std::string& name = engine::plugin_run_name(*run);
    const std::string text = i18n::tr_format("Running {plugin}\u2026", {{"plugin", name}});
    bool cancel = false;
    // The body runs inside this call, so the cancel flag and the button's area are set by the time
    // it returns.
    const bool open = centered_dialog_window(
        ui, key_id("plugin_run_window"), name, kPluginRunWidth, [&](ui_support::Ui& u, float width) {
            width = std::min(u.available_width(), width);
            const auto g = u.text(text, 12, ui_support::FontFamily::proportional, width);
            const Rect r = u.allocate(width, g->height);
            u.painter().galley(g, {r.x0, r.y0}, u.tokens()[5]);
            u.allocate(width, 12);
            const Rect row = u.allocate(width, kControlHeight);
            const std::string label(i18n::tr_or_key("Cancel"));
            const Rect at{row.x1 - text_button_width(u, label), row.y0, row.x1, row.y1};
            // Records where the button was drawn this frame, in the same coordinates as its
            // clickable area, so it can be found from the application state while the run goes on.
            app.plugin_run_cancel = {at.x0, at.y0, at.x1, at.y1};
            cancel =
                text_button_at(u, ui_support::child_id(key_id("plugin_run"), "cancel"), at, label, true, true)
                    .clicked;
        });
    // The title bar's close and Escape are Cancel too.
    if (cancel || !open || ui.key_pressed("Escape")) {
        // Done after the window has been drawn, because the name and the run are read up to that
        // point. The button's area goes with the notice.
        engine::cancel_plugin_run(app.session);
        app.plugin_run_cancel = {};
    }
}

}  // namespace

void dialog_host(AppState& app, ui_support::Ui& frame_ui, const DialogHostContext& context) {
    // Both functions in the context are optional: an empty one is replaced by the application's
    // own command runner or font check.
    const DialogRunner run = context.run ? context.run : default_dialog_runner();
    const std::function<bool()> fonts_indexed =
        context.fonts_indexed ? context.fonts_indexed : [] { return text::system_fonts_ready(); };
    // The file dialog drawn here stands above every other window: they are drawn under it without the
    // frame's input, and it takes Escape itself.
    static const ui_support::FrameInput kNoInput{};
    // Read once before anything is drawn, so all windows of this frame get the same treatment even
    // if a command opens a file dialog halfway through.
    const bool file_dialog_up = pending_in_app_dialog(app) != nullptr;
    // Shares the painter, the text cache and the memory with the real one and differs only in its
    // input. The windows below therefore keep their look and stored state but see no clicks, wheel
    // or keys.
    ui_support::Ui quiet(frame_ui.painter(), frame_ui.galleys(), frame_ui.memory(), frame_ui.tokens(),
                         kNoInput, frame_ui.ppp(), frame_ui.now());
    ui_support::Ui& ui = file_dialog_up ? quiet : frame_ui;
    // Read through the chosen input: with a file dialog up it is false, and the whole chain below
    // is passed over, leaving the key to that dialog.
    bool escape = ui.any_key_pressed("Escape");
    // One press closes one window, before the windows draw: the one first in the Escape order.
    // In a field bound to a dialog's state, Escape first leaves the field; the next one closes the dialog.
    if (escape && !unsaved_question_up(app) && ui.focused()) {
        // These names must match the ids the dialog bodies give their fields. A field missing here
        // keeps its dialog open on Escape, because the dismissal below refuses while a text field
        // has the focus, but it is not left by this code.
        for (const char* field :
             {"find_replace_find", "find_replace_with", "rename_match", "rename_to", "menu_input_link"})
            if (*ui.focused() == key_id(field)) {
                ui.surrender_focus(*ui.focused());
                ui.consume_key("Escape");
                break;
            }
    }
    // Read again because leaving a field may just have consumed the press. With the old value the
    // same press would go on to close the dialog as well.
    escape = ui.any_key_pressed("Escape");
    const bool dropdown_open = take_open_dropdown(ui.memory());
    // An empty branch on purpose: it ends the chain before a dialog can be dismissed and does not
    // consume the key, so the drop-down can still act on it.
    if (escape && dropdown_open) {
        // The open drop-down closes on this press; its dialog stays.
    } else if (escape && !unsaved_question_up(app) && !tools_in_own_windows(app) &&
               (app.more_info_open || more_info_requested(ui.memory()))) {
        // The flag and the request in the interface memory must be cleared together. If the
        // request stayed, the check after the window loop would open More info again in this same
        // frame.
        app.more_info_open = false;
        ui.memory().set(more_info_open_id(), false);
        ui.consume_key("Escape");
    } else if (escape && !unsaved_question_up(app) && variables_escape_elsewhere(app, ui)) {
        // The variables window's pickers and menus stand above it: they take this press.
    } else if (escape && !unsaved_question_up(app) && dismiss_dialog_on_escape(app, text_field_focused(ui))) {
        // Consumed so that windows drawn later in this frame, some of which read Escape as Cancel,
        // do not answer to the press that has just closed another one.
        ui.consume_key("Escape");
    }
    // Comes before the loop, so a report whose tab has been closed is not drawn for one more
    // frame.
    drop_orphan_report(app);
    const engine::DocumentTab* tab = active_tab(app);
    for (HostWindow w : kHostWindowOrder) {
        // A slot replaces the built-in window entirely, its state handling included: none of the
        // code in the switch runs for it.
        if (const WindowSlot& slot = context.slots[static_cast<std::size_t>(w)]) {
            slot(app, ui);
            continue;
        }
        switch (w) {
            case HostWindow::pending_opens: {
                // Gets two functions: one runs the command for a file, the other draws the notice
                // while files are waiting. Which of them is called in a frame is decided there.
                process_pending_opens(
                    app, ui.now(),
                    [&](AppState& a, std::string_view id, json::Json params, engine::FileBytes file) {
                        // A dropped file's bytes go with its command, which a dialog runner cannot carry.
                        if (file) return run_ui_command(a, id, std::move(params), std::move(file));
                        return run(a, id, std::move(params));
                    },
                    [&](const std::string& title) {
                        const WidgetId id = opening_notice_id();
                        const Rect r = centered_dialog_rect(ui, id, kOpeningNoticeWidth);
                        notice_window(ui, id, {r.x0, r.y0}, kOpeningNoticeWidth,
                                      [&](ui_support::Ui& u, float) {
                                          opening_files_body(u, title, app.pending_opens, u.tokens()[6]);
                                      });
                    });
                // The last file may have been handled in the call above. Preparing straight away
                // has the notice ready for the next drop.
                if (app.pending_opens.empty()) prepare_opening_notice(app, ui);
                break;
            }
            case HostWindow::import_report: {
                if (!app.import_report) break;
                // The body draws from a copy and the state is reset only after the window has
                // returned. The dialogs below follow the same pattern: copy, draw, write back or
                // reset, then act.
                const ImportReport report = app.import_report->first;
                bool close = false;
                const bool open = centered_dialog_window(
                    ui, key_id("import_report_window"), i18n::tr_or_key("Import report"), kImportReportWidth,
                    [&](ui_support::Ui& u, float width) { close = import_report_body(u, report, width); });
                if (!open || close) app.import_report.reset();
                break;
            }
            case HostWindow::missing_fonts: {
                // Called even with no window up, as it moves the missing-fonts state along; the
                // check that follows must come after it to see the result.
                advance_missing_fonts(app, fonts_indexed());
                if (!app.missing_fonts_window) break;
                const MissingFontsWindow window = *app.missing_fonts_window;
                bool close = false;
                const bool open = centered_dialog_window(
                    ui, key_id("missing_fonts_window"), i18n::tr_or_key("Missing fonts"), kMissingFontsWidth,
                    [&](ui_support::Ui& u, float width) { close = missing_fonts_body(u, window, width); });
                if (!open || close) app.missing_fonts_window.reset();
                break;
            }
            case HostWindow::about: {
                // More info also counts as the About window when asked whether it is open, but the
                // box itself is drawn only for its own flag.
                if (!app.about_open) break;
                const bool open = centered_dialog_window(
                    ui, key_id("about_window"), i18n::tr_or_key("About Pelto"), kAboutWidth,
                    [&](ui_support::Ui& u, float width) { about_body(u, context.info, width); });
                if (!open) app.about_open = false;
                if (more_info_requested(ui.memory())) app.more_info_open = true;
                break;
            }
            case HostWindow::preferences: {
                if (!app.preferences_open) break;
                // Taken before drawing, so all controls show one consistent set of values. The
                // commands they give run only once the window is complete.
                const PreferencesView view = preferences_view(app);
                std::vector<DialogCommand> commands;
                const bool open = centered_dialog_window(
                    ui, key_id("preferences_window"), i18n::tr_or_key("Preferences"), kPreferencesWidth,
                    [&](ui_support::Ui& u, float width) { commands = preferences_body(u, view, width); });
                run_all(app, run, commands);
                // What was drawn still shows the values from before the commands. Without another
                // frame the change would stay unseen until the next input.
                if (!commands.empty() && app.toolkit) app.toolkit->request_repaint(app.current_window);
                if (!open) app.preferences_open = false;
                break;
            }
            case HostWindow::find_replace: {
                if (!app.find_replace) break;
                // Must come before the copy below. It clears the flag in the stored state; a copy
                // taken earlier would still carry it and put it back when written, and the field
                // would grab the focus every frame.
                focus_when_fresh(ui, app.find_replace->fresh, key_id("find_replace_find"));
                FindReplaceState state = *app.find_replace;
                std::optional<FindAction> action;
                const bool open = centered_dialog_window(
                    ui, key_id("find_replace_window"), i18n::tr_or_key("Find and replace"), kFindReplaceWidth,
                    [&](ui_support::Ui& u, float width) { action = find_replace_body(u, state, width); });
                // Closing wins: an action given in the same frame is dropped together with the
                // typed text.
                if (!open) {
                    app.find_replace.reset();
                    break;
                }
                // The edited text is stored before the command runs, and the dialog stays open
                // afterwards for the next search.
                app.find_replace = state;
                // Three steps can each end this quietly: no button was used, the find text is
                // empty and gives no command, or the command returned no result. The status line
                // changes only when all three succeed.
                if (action)
                    if (auto command = find_replace_command(state, *action))
                        if (auto result = run(app, command->id, command->params))
                            set_status_owned(app, matches_status(*result));
                break;
            }
            case HostWindow::rename_layers: {
                if (!app.batch_rename) break;
                // As in Find and replace, the flag has to be cleared before the state is copied.
                focus_when_fresh(ui, app.batch_rename->fresh, key_id("rename_to"));
                BatchRenameState state = *app.batch_rename;
                // Worked out from the text as it stood before this frame's typing, so a new
                // character shows in the preview one frame later. The command itself uses the
                // edited text. Without a document the preview gets a null pointer.
                const RenamePreview preview = rename_preview(state, tab ? tab->document.get() : nullptr);
                std::optional<RenameAnswer> answer;
                const bool open = centered_dialog_window(
                    ui, key_id("rename_layers_window"), i18n::tr_or_key("Rename layers"), kRenameWidth,
                    [&](ui_support::Ui& u, float width) {
                        answer = batch_rename_body(u, state, preview, width);
                    });
                app.batch_rename = state;
                if (answer == RenameAnswer::rename) {
                    const DialogCommand c = batch_rename_command(state);
                    (void)run(app, c.id, c.params);
                }
                // The dialog closes after Rename whatever the command answered.
                if (!open || answer) app.batch_rename.reset();
                break;
            }
            case HostWindow::command_prompt: {
                if (!app.command_prompt) break;
                // Of the three prompts only the link prompt asks for the focus here. The flag is
                // cleared through a pointer into the stored state, before the copy is taken.
                if (auto* link = std::get_if<CreateLinkPrompt>(&*app.command_prompt))
                    focus_when_fresh(ui, link->fresh, key_id("menu_input_link"));
                CommandPrompt prompt = *app.command_prompt;
                std::vector<PageChoice> pages;
                // Gathered anew each frame, so the list follows pages being added, renamed or
                // removed while the prompt is open. Without a document it stays empty.
                if (tab && tab->document) pages = move_to_page_choices(*tab->document, tab->page);
                std::optional<DialogCommand> answer;
                const bool open =
                    centered_dialog_window(ui, key_id("command_prompt_window"), command_prompt_title(prompt),
                                           kCommandPromptWidth, [&](ui_support::Ui& u, float width) {
                                               answer = command_prompt_body(u, prompt, pages, width);
                                           });
                app.command_prompt = prompt;
                if (answer) (void)run(app, answer->id, answer->params);
                // The prompt closes on an answer whatever the command returned; there is no second
                // try with the same text.
                if (!open || answer) app.command_prompt.reset();
                break;
            }
            case HostWindow::compare_changes:
                dev_compare_window(app, ui);
                break;
            case HostWindow::review_and_merge:
                branch_review_window(app, ui);
                break;
            case HostWindow::export_dialog:
                export_dialog_window(app, ui);
                break;
            case HostWindow::color_profile: {
                if (!app.color_profile_choice) break;
                ColorProfile choice = *app.color_profile_choice;
                // The document's present profile is passed beside the choice so the body can tell
                // the two apart. Without a document sRGB stands in for it.
                const ColorProfile current =
                    tab && tab->document ? dialog_profile(tab->document->color_profile) : ColorProfile::srgb;
                // Has three states: empty means no answer yet, true keeps the appearance by
                // converting the colors, false keeps the values.
                std::optional<bool> convert;
                const bool open = centered_dialog_window(
                    ui, key_id("color_profile_window"), i18n::tr_or_key("Color profile"), kColorProfileWidth,
                    [&](ui_support::Ui& u, float width) {
                        convert = color_profile_body(u, choice, current, width);
                    });
                app.color_profile_choice = choice;
                // Tests whether there is an answer, not whether it is true: Keep values is an
                // answer of false and must run its command and close the dialog too.
                if (convert) {
                    const DialogCommand c = color_profile_command(choice, *convert);
                    (void)run(app, c.id, c.params);
                }
                if (!open || convert) app.color_profile_choice.reset();
                break;
            }
            case HostWindow::unsaved_changes: {
                // The question is about one document, and the host runs for each window. Only the
                // window that shows the document asks, so it does not appear several times over.
                if (!unsaved_question_up(app) ||
                    window_showing(app, app.close_flow.asked) != app.current_window)
                    break;
                const WidgetId id = key_id("unsaved_changes_window");
                // The buttons report their answers from inside the body, which is why nothing is
                // returned here. Only closing the window and Escape are turned into an answer
                // below.
                const bool open = centered_dialog_window(
                    ui, id, i18n::tr_or_key("Unsaved changes"), kUnsavedDialogWidth,
                    [&](ui_support::Ui& u, float) { show_unsaved_changes_dialog(app, u, false); });
                // The title bar's close is Cancel; Escape too, and no other window takes it meanwhile.
                if ((!open || ui.key_pressed("Escape")) && app.close_flow.answer)
                    app.close_flow.answer(app, UnsavedChoice::cancel);
                break;
            }
            case HostWindow::changed_on_disk: {
                if (!app.changed_on_disk) break;
                // The body may change the prompt while drawing, so it works on a copy that is put
                // back afterwards.
                ChangedOnDiskPrompt prompt = *app.changed_on_disk;
                std::optional<ChangedOnDiskChoice> choice;
                const bool open = centered_dialog_window(
                    ui, key_id("changed_on_disk_window"), i18n::tr_or_key("File changed on disk"),
                    kChangedOnDiskWidth,
                    [&](ui_support::Ui& u, float width) { choice = changed_on_disk_body(u, prompt, width); });
                // The close button and Escape leave the file alone, as Cancel does.
                if (!open || ui.key_pressed("Escape")) choice = ChangedOnDiskChoice::cancel;
                // Put back before the choice is applied, because applying it works on the
                // application state and has to find the prompt as last edited.
                app.changed_on_disk = std::move(prompt);
                if (choice) apply_changed_on_disk_choice(app, *choice);
                break;
            }
            case HostWindow::plugin_run:
                plugin_run_notice(app, ui);
                break;
            case HostWindow::local_variables:
                // With the tools in windows of their own, drawing it here would show the same
                // window twice.
                if (!tools_in_own_windows(app)) show_variables_window(app, ui);
                break;
            case HostWindow::join_live_session:
                join_live_session_dialog(app, ui);
                break;
            case HostWindow::publish_to_server:
                publish_to_server_dialog(app, ui);
                break;
            case HostWindow::online_file_windows:
                online_file_dialogs(app, ui);
                break;
            case HostWindow::plugins:
                show_plugin_windows(app, ui);
                break;
            case HostWindow::file_dialog:  // drawn last, over More info too
            // The keyboard shortcuts end up here as well: without a slot the host has nothing to
            // draw for them.
            default:
                break;
        }
    }
    // The About box's "More info", over the About window.
    if (more_info_requested(ui.memory())) app.more_info_open = true;
    // Drawn after the loop so that it stands above the windows drawn there.
    if (app.more_info_open && !tools_in_own_windows(app)) {
        const Rect r = more_info_rect(ui.screen());
        const WidgetId id = key_id("more_info_window");
        // The page may use what the margins and the title leave of the rectangle. On a screen of
        // 1280 by 800 that is 620 less both.
        const float available = r.height() - 2 * kDialogMargin - kDialogTitleHeight;
        bool close = false;
        // Its height is what the page leaves: centred as drawn, inside the clamped rectangle.
        const Rect at = centered_dialog_rect(ui, id, r.width() - 2 * kDialogMargin);
        // A short page is centred by its drawn height, which puts it lower than the full rectangle
        // would be. The larger of the two tops keeps it from starting above that rectangle.
        const bool open =
            styled_window(ui, id, i18n::tr_or_key("More info"), {r.x0, std::max(r.y0, at.y0)},
                          r.width() - 2 * kDialogMargin, [&](ui_support::Ui& u, float width) {
                              close = notices_window_body(u, context.info, width, available, credits_below);
                          });
        // The flag is tested again because code run while the window was drawn may have cleared
        // it. Leaving it out would turn the window back on.
        const bool keep = open && !close && app.more_info_open;
        app.more_info_open = keep;
        // The request in the memory follows the flag. If it stayed set after closing, the next
        // frame would take it for a new request.
        ui.memory().set(more_info_open_id(), keep);
    }
    // Asked again and not taken from the start of the frame, since a command run in the loop may
    // have opened the file dialog only now.
    if (PathDialog* d = pending_in_app_dialog(app)) {
        // Over another dialog it dims that one too.
        const bool over_another = (app.more_info_open && !tools_in_own_windows(app)) ||
                                  std::ranges::any_of(kHostWindowOrder, [&](HostWindow w) {
                                      // The file dialog itself is left out: it is a dimming window
                                      // and is open at this point, so with it the test would
                                      // always be true.
                                      return w != HostWindow::file_dialog && host_window_kind(w).dims_frame &&
                                             host_window_open(app, w);
                                  });
        // A thin black layer, 60 of 255 or about a quarter, painted after the other windows and
        // before the file dialog. It covers the whole screen, the dialogs below included.
        if (over_another) frame_ui.painter().fill_rect(frame_ui.screen(), {0, 0, 0, 60}, 0);
        // Gets the frame's real input, unlike the windows drawn under it.
        path_dialog_window(frame_ui, *d);
        // The answer is handed over in the next frame: it follows at once.
        if (d->answer && app.toolkit) app.toolkit->request_repaint(app.current_window);
    }
}

// Connects request names to dialogs. The hooks here only set state and draw nothing; the window
// appears when the host next runs. Installing them again simply replaces the earlier ones.
void install_dialog_requests(AppState& app) {
    // The menu's Join and Publish open their dialogs; no engine command runs.
    app.request_hooks["collab.join"] = [](AppState& a, const json::Json&) { open_join_dialog(a, ""); };
    app.request_hooks["collab.publish"] = [](AppState& a, const json::Json&) { open_publish_dialog(a); };
    app.request_hooks["dialog.about"] = [](AppState& a, const json::Json&) { a.about_open = true; };
    // Has to be registered before the two menu entries below, which copy it. They keep their copy,
    // so replacing this hook later does not change them.
    app.request_hooks["dialog.export"] = [](AppState& a, const json::Json&) { a.export_dialog_open = true; };
    // The menu's Export… and Export selection as SVG… open the same dialog.
    app.request_hooks["file.export"] = app.request_hooks["dialog.export"];
    app.request_hooks["file.exportSvg"] = app.request_hooks["dialog.export"];
    app.request_hooks["dialog.plugins"] = [](AppState& a, const json::Json&) {
        a.plugins.window_open = true;
    };
    app.request_hooks["dialog.preferences"] = [](AppState& a, const json::Json&) {
        a.preferences_open = true;
    };
    app.request_hooks["dialog.colorProfile"] = [](AppState& a, const json::Json&) {
        // The dialog starts from the document's own profile, so without a document there is
        // nothing to choose and it does not open.
        const engine::DocumentTab* tab = active_tab(a);
        if (!tab || !tab->document) return;
        a.color_profile_choice = dialog_profile(tab->document->color_profile);
    };
    app.request_hooks["dialog.missingFonts"] = [](AppState& a, const json::Json&) {
        // The window can be asked for before the system fonts have been read. The present state is
        // passed along, and the host keeps reporting it every frame.
        open_missing_fonts_window(a, text::system_fonts_ready());
    };
    app.request_hooks["edit.findReplace"] = [](AppState& a, const json::Json& p) {
        // Both texts are optional in the request. Parameters that are not an object, and entries
        // that are not strings, are passed over and leave the field at its default.
        FindReplaceState s;
        if (p.is_object()) {
            if (auto it = p.find("find"); it != p.end() && it->is_string()) s.find = it->get<std::string>();
            if (auto it = p.find("replace"); it != p.end() && it->is_string())
                s.replace = it->get<std::string>();
        }
        // A dialog that is already open keeps what the user has typed; the texts of the new
        // request are then dropped.
        if (!a.find_replace) a.find_replace = std::move(s);
    };
    // One function serves both rename requests. Layers named in the request come before the
    // selection, and the selection is used only when no list of ids was given at all.
    const auto open_rename = [](AppState& a, const json::Json& p) {
        BatchRenameState s;
        if (p.is_object() && p.contains("ids") && p["ids"].is_array()) {
            // Entries that are no node ids are skipped and the rest are still renamed. A list that
            // is empty, or becomes so here, does not fall back to the selection.
            for (const json::Json& id : p["ids"])
                if (auto n = request_node_id(id)) s.ids.push_back(*n);
        } else if (const engine::DocumentTab* tab = active_tab(a)) {
            s.ids = tab->selection;
        }
        // Numbering follows the layers as the panel lists them, whatever order the ids came in.
        const engine::DocumentTab* tab = active_tab(a);
        // Nothing to rename means no dialog; one that is already open stays as it is.
        if (!tab || !tab->document || s.ids.empty()) return;
        s.ids = engine::sort_by_document_order(*tab->document, s.ids);
        // Unlike Find and replace, a new request replaces an open rename dialog, because the
        // layers it works on may be others.
        a.batch_rename = std::move(s);
    };
    app.request_hooks["object.batchRename"] = open_rename;
    app.request_hooks["layers.batchRename"] = open_rename;
    // The link, offset and page prompts share one state that holds a single prompt, so opening one
    // replaces another that is still up, along with what was typed in it.
    app.request_hooks["text.link"] = [](AppState& a, const json::Json&) {
        a.command_prompt = CreateLinkPrompt{};
    };
    app.request_hooks["vector.offset"] = [](AppState& a, const json::Json&) {
        a.command_prompt = OffsetPathPrompt{};
    };
    app.request_hooks["object.moveToPage"] = [](AppState& a, const json::Json&) {
        a.command_prompt = MoveToPagePrompt{};
    };
}

}  // namespace brendosta::ui
