#pragma once
// A stand-in for the runner of ui/app_state: it keeps every step a panel's actions hand over, answers
// commands from a script (an answer or an engine error per run, `{"ok": true}` when the script is
// silent), and holds async commands until the test finishes them, as a server would answer later.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui::testing {

struct RecordedCommand {
    std::string id;
    json::Json params;
    CommandMode mode = CommandMode::ui;
    bool operator==(const RecordedCommand& o) const {
        return id == o.id && mode == o.mode && json::json_value_eq(params, o.params);
    }
};

using ScriptedAnswer = std::variant<json::Json, engine::EngineError>;

class RecordingRunner {
  public:
    // The next run of `id` answers with this (each scripted answer is used once, in order).
    void answer(std::string_view id, json::Json answer);
    void fail(std::string_view id, engine::EngineError error);

    void run(std::span<const UiStep> steps);
    void run(const std::vector<UiStep>& steps) { run(std::span<const UiStep>(steps)); }

    const std::vector<RecordedCommand>& commands() const { return commands_; }
    std::vector<std::string> command_ids() const;

    // Async commands not answered yet, by their index in commands(); finishing one delivers its answer
    // (or records its error) as a later frame would.
    std::vector<std::size_t> pending() const;
    void finish(std::size_t handle);
    void finish_all();

    bool gesture_open() const { return gesture_open_; }

    std::shared_ptr<PanelAnswers> answers = std::make_shared<PanelAnswers>();
    std::vector<std::pair<std::string, engine::EngineError>> errors;  // as the runner would report them
    std::vector<UiStep> steps;                                        // every step, in order
    std::vector<UiRequest> requests;
    std::vector<Status> statuses;
    std::vector<std::string> clipboard;
    std::vector<std::string> urls;
    std::vector<FileDialog> dialogs;
    std::size_t gestures_begun = 0, gestures_ended = 0;

  private:
    ScriptedAnswer take_answer(const std::string& id);
    void deliver(const std::string& id, const ScriptedAnswer& a);

    std::map<std::string, std::deque<ScriptedAnswer>, std::less<>> script_;
    std::vector<RecordedCommand> commands_;
    std::map<std::size_t, ScriptedAnswer> async_;  // waiting, by command index
    bool gesture_open_ = false;
};

}  // namespace brendosta::ui::testing
