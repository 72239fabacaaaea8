/*
 * Draws the export dialog and carries out what is picked in it. Each call while the dialog is open
 * rebuilds the model from the active tab, so the window follows changes of selection and page.
 * Drawing only records a choice; act_export_dialog and its steps run after the window call has
 * returned. The print options live in the app state and are copied out before drawing and back
 * after it, which keeps them from one frame to the next.
 */
#include "ui/panels/export/export_dialog_draw.h"

#include "ui/files/file_actions.h"
#include "ui/files/file_dialog_results.h"
#include "ui/panels/export/export_dialog.h"
#include "ui/panels/export/export_options_draw.h"
#include "ui/widgets/dialog_pieces.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/dialog_window.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;

namespace {

void heading(Ui& ui, std::string_view text, float width) {
    dialog_text(ui, text, width, ui.tokens()[5], 12, ui_support::FontFamily::semibold);
}

// Takes 21 units of height: 10 above the line, 1 for the line and 10 below.
void separator(Ui& ui, float width) {
    dialog_space(ui, width, 10);
    const Rect r = ui.allocate(width, 1);
    ui.painter().fill_rect(r, ui.tokens()[3], 0);
    dialog_space(ui, width, 10);
}

// Returns what was clicked in this frame, or nothing. Should two rows report a click at once, the
// one drawn later wins. Edits to the print options are written straight into print.
std::optional<ExportChoice> body(Ui& ui, const ExportDialogModel& m, model::PrintSettings& print,
                                 float width) {
    std::optional<ExportChoice> choice;
    const auto weak = ui.tokens()[6];
    // With no planned files the whole section is left out, so the own-settings choice can't be
    // made.
    if (m.plan_items > 0) {
        heading(ui, tr("With the layers' export settings"), width);
        for (const std::string& name : m.names)
            dialog_text(ui, name, width, weak, 12);
        if (m.more) dialog_text(ui, *m.more, width, weak, 12);
        dialog_space(ui, width, 6);
        if (text_button(ui, key_id("export_dialog_own"), m.own_button, true, true).clicked)
            choice = ExportOwnSettings{};
        separator(ui, width);
    }
    heading(ui, m.one_file_heading, width);
    dialog_space(ui, width, 4);
    // The same i keys the row and becomes the choice, which ties a click to the matching entry of
    // m.fixed.
    for (std::size_t i = 0; i < m.fixed.size(); ++i)
        if (option_row(ui, keyed_number("export_dialog_fixed", i), ui.tokens()[5], ui.tokens()[10],
                       m.fixed[i].label))
            choice = ExportFixedChoice{i};
    dialog_space(ui, width, 6);
    heading(ui, tr("PDF print options"), width);
    // The options are drawn below the fixed rows, yet a change made here still reaches a row
    // clicked in the same frame, because the choice is acted on after body returns.
    if (auto changed = pdf_print_options(ui, print, width)) print = *changed;
    separator(ui, width);
    heading(ui, tr("The whole file"), width);
    dialog_space(ui, width, 4);
    if (option_row(ui, key_id("export_dialog_fig"), ui.tokens()[5], ui.tokens()[10],
                   tr(".fig (experimental)")))
        choice = ExportFigChoice{};
    dialog_note(ui, tr("Other apps may not open every .fig file exported here."), width, weak);
    return choice;
}

}  // namespace

void export_dialog_window(AppState& app, Ui& ui) {
    if (!app.export_dialog_open) return;
    const engine::DocumentTab* tab = active_tab(app);
    // A tab may have no document; doc is then null and the model is still built.
    const model::Document* doc = tab && tab->document ? tab->document.get() : nullptr;
    const ExportDialogModel m =
        build_export_dialog(doc, tab ? tab->selection : std::vector<NodeId>{}, tab ? tab->page : 0);
    model::PrintSettings print = app.export_print_options;
    std::optional<ExportChoice> choice;
    // The lambda writes to locals by reference, so choice and print hold this frame's result once
    // the call returns.
    const bool open =
        centered_dialog_window(ui, key_id("export_dialog_window"), tr("Export"), kExportDialogWidth,
                               [&](Ui& u, float width) { choice = body(u, m, print, width); });
    // Stored before the early return below, so an edit is kept in frames where nothing is chosen.
    app.export_print_options = print;
    if (!open) app.export_dialog_open = false;
    if (!choice) return;
    // Uses the local print, which already has this frame's edits.
    ExportDialogAction a = act_export_dialog(doc, m, *choice, print);
    if (a.close) app.export_dialog_open = false;
    if (!a.steps.empty()) run_ui_steps(app, a.steps);
    // A document named "Poster" suggests "Poster.fig". The callback captures nothing and is given
    // the app state as an argument, so it holds no reference to this function's locals.
    if (a.fig)
        request_file_dialog(app, DialogKind::save, tr("Export"), m.document_name + ".fig", {"fig"}, true,
                            [](AppState& b, std::vector<std::string> paths) {
                                // An empty answer is passed on as nullopt; otherwise just the
                                // first path counts.
                                on_fig_export_path(b, paths.empty()
                                                          ? std::nullopt
                                                          : std::optional<std::string>(paths.front()));
                            });
}

}  // namespace brendosta::ui
