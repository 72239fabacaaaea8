/*
 * Sorts a panel's steps into lists by type and plays the engine's part with scripted answers. A
 * run logs each step, then takes the next answer for a command's id and either delivers it at once
 * or, for an async command, parks it under the command's index until the test finishes it. Both
 * paths end in the same delivery, which feeds the answers map or the error list.
 */
#include "ui/testing/recording_runner.h"

namespace brendosta::ui::testing {

void RecordingRunner::answer(std::string_view id, json::Json a) {
    script_[std::string(id)].push_back(std::move(a));
}

void RecordingRunner::fail(std::string_view id, engine::EngineError error) {
    script_[std::string(id)].push_back(std::move(error));
}

ScriptedAnswer RecordingRunner::take_answer(const std::string& id) {
    auto it = script_.find(id);
    if (it == script_.end() || it->second.empty()) {
        json::Json ok = json::Json::object();
        ok["ok"] = true;
        return ok;
    }
    ScriptedAnswer a = std::move(it->second.front());
    it->second.pop_front();
    return a;
}

// A new answer replaces the previous one for the same id, while errors pile up; an error leaves an
// earlier answer in place.
void RecordingRunner::deliver(const std::string& id, const ScriptedAnswer& a) {
    if (const auto* e = std::get_if<engine::EngineError>(&a))
        errors.emplace_back(id, *e);
    else
        answers->by_command.insert_or_assign(id, std::get<json::Json>(a));
}

void RecordingRunner::run(std::span<const UiStep> in) {
    for (const UiStep& step : in) {
        steps.push_back(step);
        if (const auto* c = std::get_if<Command>(&step)) {
            if (c->mode == CommandMode::gesture_begin) {
                gesture_open_ = true;
                ++gestures_begun;
            }
            if (!c->id.empty()) {
                commands_.push_back({c->id, c->params, c->mode});
                ScriptedAnswer a = take_answer(c->id);
                // The answer was taken above, at run time, so the script is used up in the order
                // the commands ran even if they are finished in another order.
                if (c->mode == CommandMode::async)
                    async_.emplace(commands_.size() - 1, std::move(a));
                else
                    deliver(c->id, a);
            }
            // Comes after the command's own answer; an end with no open gesture is not counted.
            if (c->mode == CommandMode::end && gesture_open_) {
                gesture_open_ = false;
                ++gestures_ended;
            }
        } else if (const auto* r = std::get_if<UiRequest>(&step)) {
            requests.push_back(*r);
        } else if (const auto* s = std::get_if<Status>(&step)) {
            statuses.push_back(*s);
        } else if (const auto* cb = std::get_if<Clipboard>(&step)) {
            clipboard.push_back(cb->text);
        } else if (const auto* u = std::get_if<OpenUrl>(&step)) {
            urls.push_back(u->url);
        } else if (const auto* d = std::get_if<FileDialog>(&step)) {
            dialogs.push_back(*d);
        }
    }
}

std::vector<std::string> RecordingRunner::command_ids() const {
    std::vector<std::string> out;
    for (const RecordedCommand& c : commands_)
        out.push_back(c.id);
    return out;
}

std::vector<std::size_t> RecordingRunner::pending() const {
    std::vector<std::size_t> out;
    for (const auto& [k, v] : async_)
        out.push_back(k);
    return out;
}

void RecordingRunner::finish(std::size_t handle) {
    auto it = async_.find(handle);
    if (it == async_.end()) return;
    // Taken out and erased before the delivery, so a handle is answered once and finishing it
    // again does nothing.
    const ScriptedAnswer a = std::move(it->second);
    async_.erase(it);
    deliver(commands_[handle].id, a);
}

void RecordingRunner::finish_all() {
    while (!async_.empty())
        finish(async_.begin()->first);
}

}  // namespace brendosta::ui::testing
