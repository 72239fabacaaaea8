/*
 * Runs and ends the engine's text preview for callers that ask again every frame. The memo of the
 * last successful run filters out repeats, while the kept flag, set by each request and cleared by
 * the end-of-frame check, decides whether the preview lives on.
 */
#include "ui/canvas/text_preview.h"

#include "engine/dispatcher.h"

namespace brendosta::ui {
namespace {

std::uint64_t active_revision(const AppState& app) {
    const auto* tab = active_tab(app);
    return tab ? tab->revision : 0;
}

void repaint(AppState& app) {
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

}  // namespace

void preview_text_style(AppState& app, std::string_view command, const json::Json& params) {
    app.preview_kept = true;
    if (app.preview_memo && app.preview_memo->command == command &&
        json::json_value_eq(app.preview_memo->params, params)) {
        if (app.preview_memo->revision == active_revision(app)) return;
        const auto* tab = active_tab(app);
        // A preview snapshot still held on the tab counts as current even though the revision
        // moved.
        if (tab && tab->text_preview) return;
    }
    auto result = engine::execute_command(app.session, "text.preview",
                                          json::Json{{"command", std::string(command)}, {"params", params}});
    // The memo takes the revision after the command has run, so a change made by the preview
    // itself does not count as new.
    if (result)
        app.preview_memo = PreviewMemo{std::string(command), params, active_revision(app)};
    else
        app.preview_memo.reset();
    repaint(app);
}

void end_text_preview(AppState& app) {
    if (!std::exchange(app.preview_memo, std::nullopt)) return;
    (void)engine::execute_command(app.session, "text.endPreview", json::Json::object());
    repaint(app);
}

void end_unkept_text_preview(AppState& app) {
    if (!std::exchange(app.preview_kept, false)) end_text_preview(app);
}

}  // namespace brendosta::ui
