/*
 * Holds the panel checks in one program-wide map by area name and replays their command steps on
 * an engine session. Test files add to the map while they load, and the tests read it later. A
 * replay goes on after a failed command, so the caller gets the outcome of the later commands too,
 * not just the first error.
 */
#include "ui/testing/panel_checks.h"

#include <map>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/registry.h"

namespace brendosta::ui::testing {
namespace {

// Built on the first call, so registrations that run during the start-up of other files find it
// ready in whatever order they come.
std::map<std::string, std::vector<PanelCheck>, std::less<>>& areas() {
    static std::map<std::string, std::vector<PanelCheck>, std::less<>> a;
    return a;
}

}  // namespace

void register_panel_checks(std::string_view area, std::vector<PanelCheck> checks) {
    auto& list = areas()[std::string(area)];
    for (PanelCheck& c : checks)
        list.push_back(std::move(c));
}

const std::vector<PanelCheck>& panel_checks(std::string_view area) {
    static const std::vector<PanelCheck> none;
    const auto it = areas().find(area);
    return it == areas().end() ? none : it->second;
}

std::vector<std::string> step_command_ids(std::span<const UiStep> steps) {
    std::vector<std::string> out;
    for (const UiStep& step : steps) {
        if (const auto* c = std::get_if<Command>(&step); c && !c->id.empty()) out.push_back(c->id);
        if (const auto* d = std::get_if<FileDialog>(&step); d && !d->then.id.empty())
            out.push_back(d->then.id);
    }
    return out;
}

std::vector<ReplayedCommand> replay_steps(engine::Session& s, std::span<const UiStep> steps) {
    std::vector<ReplayedCommand> out;
    for (const UiStep& step : steps) {
        const auto* c = std::get_if<Command>(&step);
        if (!c) continue;
        ReplayedCommand r{c->id, true, std::nullopt};
        const engine::CommandRecord* rec = c->id.empty() ? nullptr : engine::find_command(s, c->id);
        // Tested before the gesture part, so an unregistered id changes neither the gesture nor
        // the document.
        if (!c->id.empty() && !rec) {
            r.registered = false;
            out.push_back(std::move(r));
            continue;
        }
        if (c->mode == CommandMode::gesture_begin) {
            if (auto begun = engine::begin_gesture(s, rec ? rec->title : std::string_view(c->id)); !begun) {
                r.error = begun.error();
                out.push_back(std::move(r));
                continue;
            }
        }
        if (!c->id.empty()) {
            auto result = engine::execute_command(s, c->id, c->params);
            if (!result) r.error = result.error();
        }
        if (c->mode == CommandMode::end) {
            // Runs even after a failed command, whose own error is kept over this one.
            if (auto ended = engine::end_gesture(s); !ended && !r.error) r.error = ended.error();
        }
        // A step without an id, which just opens or ends a gesture, is reported only if that
        // failed.
        if (!c->id.empty() || r.error) out.push_back(std::move(r));
    }
    return out;
}

}  // namespace brendosta::ui::testing
