/*
 * Lets another client's command run beside a plug-in run and takes it back afterwards if it
 * changed the session: the constructor captures the state, refusal_before is asked ahead of the
 * command and refusal once it has run.
 */
#include "engine/cmd/plugin/outside_edits.h"

#include <fmt/format.h>

#include "engine/cmd/plugin/plugin_run.h"

namespace brendosta::engine {

OutsideEditCheck::OutsideEditCheck(Session& s) : s_(s) {
    if (!s.plugin_run) return;
    plugin_ = plugin_run_name(*s.plugin_run);
    undo_.reserve(s.tabs.size());
    for (const DocumentTab& t : s.tabs)
        undo_.emplace_back(t.id, t.history.undo);
    frame_.emplace(s);
}

namespace {

EngineError still_running(std::string_view id, std::string_view plugin) {
    return EngineError(Unavailable{std::string(id), fmt::format("{} is still running", plugin)});
}

}  // namespace

std::optional<EngineError> OutsideEditCheck::refusal_before(std::string_view id) const {
    if (!frame_ || (id != "file.save" && id != "file.saveAs")) return std::nullopt;
    return still_running(id, plugin_);
}

std::optional<EngineError> OutsideEditCheck::refusal(std::string_view id) {
    if (!frame_ || !frame_->changed()) return std::nullopt;
    frame_->drop_ui_requests();
    frame_->roll_back();
    frame_.reset();
    // This follows the roll-back, so that tabs are looked up in the restored session. The steps
    // are moved out, so a check serves one refusal.
    for (auto& [tab, undo] : undo_)
        if (DocumentTab* t = tab_by_id(s_, tab)) t->history.undo = std::move(undo);
    return still_running(id, plugin_);
}

}  // namespace brendosta::engine
