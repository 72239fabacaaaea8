#pragma once
// What a panel's actions hand the runner. Panels live in ui/panels/<area>/, three functions per panel:
//   build_<panel>(const PanelInput&) -> Model       pure: rows, labels, values, enabled flags, widget ids
//   draw_<panel>(const Model&, Ui&)  -> Outcome     draws and reports what the user did; never reads the
//   document act_<panel>(…)                   -> std::vector<UiStep>   what the outcome asks for
// The model and action files include no ImGui header (scripts/check-panel-includes.py), so they are
// tested without a window; no panel writes the document or the tab state itself: only the steps below
// reach run_ui_steps.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"

namespace brendosta::ui {

struct AppState;

// How a command runs: through the runner (ui), answered in a later frame (async), with the open report
// and the missing-fonts check (with-report), or as part of a drag that becomes one undo step: the first
// frame opens the gesture, each changed frame is a step, the release (or Escape) ends it.
enum class CommandMode : std::uint8_t { ui, async, with_report, gesture_begin, step, end };
inline constexpr std::array<std::string_view, 6> kCommandModeNames = {
    "ui", "async", "with-report", "gesture-begin", "step", "end"};

// The ids as a JSON array of numbers, as commands take them.
json::Json ids_json(std::span<const std::uint64_t> ids);
// {key: value}: the props of a node.set of one key.
json::Json one_prop(std::string_view key, json::Json value);

struct Command {
    std::string id;
    json::Json params = json::Json::object();
    CommandMode mode = CommandMode::ui;
    // Parameters compare as the engine reads them: 1 and 1.0 differ.
    bool operator==(const Command& o) const {
        return id == o.id && mode == o.mode && json::json_value_eq(params, o.params);
    }
};
// A request the interface carries out itself ("panel.widths", "focus.region", …).
struct UiRequest {
    std::string name;
    json::Json params = json::Json::object();
    bool operator==(const UiRequest& o) const {
        return name == o.name && json::json_value_eq(params, o.params);
    }
};
struct Status {
    std::string text;
    bool error = false;
    bool operator==(const Status&) const = default;
};
struct Clipboard {
    std::string text;
    bool operator==(const Clipboard&) const = default;
};
struct OpenUrl {
    std::string url;
    bool operator==(const OpenUrl&) const = default;
};
// A file dialog whose chosen path goes into `then`'s parameters under `path_key`.
struct FileDialog {
    enum class Kind : std::uint8_t { open, save, folder };
    Kind kind = Kind::open;
    std::string title;
    std::vector<std::string> extensions;  // without dots; empty: any file
    std::string suggested_name;
    Command then;
    std::string path_key = "path";
    bool operator==(const FileDialog&) const = default;
};
using UiStep = std::variant<Command, UiRequest, Status, Clipboard, OpenUrl, FileDialog>;

// The request names the clipboard and file-dialog steps go to (their hosts live in the shell).
inline constexpr std::string_view kClipboardRequest = "clipboard.writeText";
inline constexpr std::string_view kFileDialogRequest = "dialog.file";

json::Json file_dialog_json(const FileDialog& d);

// The last answer of each command a panel ran, for its next build; async answers arrive in a later frame.
struct PanelAnswers {
    std::map<std::string, json::Json, std::less<>> by_command;
};

// Carries the steps out in order. A command that fails is reported by the runner and stops nothing; a
// gesture that cannot begin skips its command.
void run_ui_steps(AppState& app, std::span<const UiStep> steps,
                  const std::shared_ptr<PanelAnswers>& answers = nullptr);

}  // namespace brendosta::ui
