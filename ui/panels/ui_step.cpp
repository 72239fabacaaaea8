/*
 * Carries out the steps a panel's actions return, dispatching on each step's type. Commands go to
 * a runner chosen by their mode, while requests, clipboard writes and file dialogs share one route
 * that tries the interface's own requests before the shell's hooks. Command answers land in a
 * shared map under the command's id, where the panel finds them at its next build. A drag spans
 * several calls: the session holds the open gesture between its begin, step and end commands.
 */
#include "ui/panels/ui_step.h"

#include "engine/history.h"
#include "engine/registry.h"
#include "ui/state/app_state.h"
#include "ui/state/async_commands.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {

json::Json ids_json(std::span<const std::uint64_t> ids) {
    json::Json a = json::Json::array();
    for (std::uint64_t id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

json::Json one_prop(std::string_view key, json::Json value) {
    json::Json p = json::Json::object();
    p[std::string(key)] = std::move(value);
    return p;
}
namespace {

// The undo step of a drag is labelled like the command's own step would be.
std::string gesture_label(const engine::Session& s, std::string_view id) {
    // An id the registry does not know becomes the label itself.
    if (const engine::CommandRecord* rec = engine::find_command(s, id)) return std::string(rec->title);
    return std::string(id);
}

// Without an answer the map is left alone, so the command's earlier answer stays; a new one
// replaces it.
void keep(const std::shared_ptr<PanelAnswers>& answers, const std::string& id,
          const std::optional<json::Json>& answer) {
    if (answers && answer) answers->by_command.insert_or_assign(id, *answer);
}

void run_command(AppState& app, const Command& c, const std::shared_ptr<PanelAnswers>& answers) {
    switch (c.mode) {
        case CommandMode::ui:
        // A step runs like a plain command; the gesture already open in the session is what makes
        // it part of the drag.
        case CommandMode::step:
            keep(answers, c.id, run_ui_command(app, c.id, c.params));
            return;
        case CommandMode::with_report:
            keep(answers, c.id, run_command_with_report(app, c.id, c.params));
            return;
        case CommandMode::async:
            // The callback can run after this call has returned, so it owns copies of the id and
            // the shared pointer instead of referring to the step.
            run_command_async(app, app.toolkit, c.id, c.params,
                              [answers, id = c.id](AppState&, Toolkit*, const json::Json& answer) {
                                  if (answers) answers->by_command.insert_or_assign(id, answer);
                              });
            return;
        case CommandMode::gesture_begin: {
            const std::string label = gesture_label(app.session, c.id);
            // The gesture must be open before the command runs, or the drag's first change would
            // fall outside its undo step.
            if (auto begun = engine::begin_gesture(app.session, label); !begun) {
                report_command_error(app, c.id, begun.error());
                return;
            }
            keep(answers, c.id, run_ui_command(app, c.id, c.params));
            return;
        }
        case CommandMode::end:
            // An empty id only closes the gesture. Otherwise the last command runs first, while
            // the gesture is still open, and the gesture is ended whatever that command answered.
            if (!c.id.empty()) keep(answers, c.id, run_ui_command(app, c.id, c.params));
            if (auto ended = engine::end_gesture(app.session); !ended)
                report_command_error(app, c.id, ended.error());
            return;
    }
}

void run_request(AppState& app, std::string_view name, const json::Json& params) {
    if (run_ui_request(app, name, params)) return;
    // Requests the table does not know are the shell's hooks (clipboard, dialogs).
    const auto it = app.request_hooks.find(name);
    // A name with no hook, or with an empty one, does nothing; calling an empty std::function
    // would throw.
    if (it != app.request_hooks.end() && it->second) it->second(app, params);
}

}  // namespace

json::Json file_dialog_json(const FileDialog& d) {
    // Indexed by the enum's value, so the order must match FileDialog::Kind: folder is 2 and gives
    // "folder".
    static constexpr std::array<std::string_view, 3> kKinds = {"open", "save", "folder"};
    // Made as an array up front, so a dialog for any file sends [] and not null.
    json::Json ext = json::Json::array();
    for (const std::string& e : d.extensions)
        ext.push_back(e);
    json::Json j = json::Json::object();
    j["kind"] = std::string(kKinds[static_cast<std::size_t>(d.kind)]);
    j["title"] = d.title;
    j["extensions"] = std::move(ext);
    j["suggestedName"] = d.suggested_name;
    j["command"] = d.then.id;
    j["params"] = d.then.params;
    j["pathKey"] = d.path_key;
    return j;
}

void run_ui_steps(AppState& app, std::span<const UiStep> steps,
                  const std::shared_ptr<PanelAnswers>& answers) {
    for (const UiStep& step : steps) {
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<T, Command>) {
                    run_command(app, s, answers);
                } else if constexpr (std::is_same_v<T, UiRequest>) {
                    run_request(app, s.name, s.params);
                } else if constexpr (std::is_same_v<T, Status>) {
                    if (s.error)
                        set_error_status(app, s.text);
                    else
                        set_status(app, s.text);
                } else if constexpr (std::is_same_v<T, Clipboard>) {
                    json::Json p = json::Json::object();
                    p["text"] = s.text;
                    run_request(app, kClipboardRequest, p);
                } else if constexpr (std::is_same_v<T, OpenUrl>) {
                    if (app.platform.open_url) app.platform.open_url(s.url);
                } else {
                    // What remains is FileDialog. A type added to UiStep needs its own branch
                    // above, or it ends up here and must convert to a FileDialog to compile.
                    run_request(app, kFileDialogRequest, file_dialog_json(s));
                }
            },
            step);
    }
}

}  // namespace brendosta::ui
