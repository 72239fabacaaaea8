/*
 * Runs a command in passes until it has the server answers it asks for. A pass that meets an
 * unanswered request starts it, fails, and is parked in the session under its request id; the
 * delivered answer is added to the list and the command runs again from its start. Because of
 * these repeats, what a handler does before its last request happens once per pass.
 */
#include "engine/live/server_replay.h"

#include <algorithm>

#include "engine/dispatcher.h"

namespace brendosta::engine {

namespace {

std::string_view no_link_text(const ServerRequest& request) {
    if (std::holds_alternative<DirectoryRequest>(request)) return kNoDirectoryLink;
    if (std::holds_alternative<LibraryRequest>(request) || std::holds_alternative<LibraryFetchItem>(request))
        return kNoTeamLibraryLink;
    return kNoPublishingLink;
}

// The index of the tab showing document `id`; the tab count (no tab) when none does.
std::size_t tab_index_of(Session& s, std::uint64_t id) {
    const DocumentTab* tab = tab_by_id(s, id);
    return tab ? static_cast<std::size_t>(tab - s.tabs.data()) : s.tabs.size();
}

DeferredOutcome rerun_pending_command(Session& s, PendingServerCommand pending) {
    const std::optional<std::uint64_t> before = active_tab_id(s);
    // A replay runs in the tab the command began in and then gives the user's tab back; a first run is in
    // the current tab already, and a tab it opens or switches to stays current.
    const bool switched = pending.tab && pending.tab != before;
    if (switched) s.active = tab_index_of(s, *pending.tab);

    ReplayContext context;
    context.answers = std::move(pending.answers);
    // One flag per answer, all clear at the start of a pass, since the pass asks for everything
    // again from the beginning.
    context.used.assign(context.answers.size(), false);
    // A command run from inside a replay (none does today) must not see this one's answers.
    std::optional<ReplayContext> outer = std::exchange(s.replay.context, std::move(context));
    const std::uint64_t outer_request = std::exchange(s.replay.current_request, pending.request_id);

    CommandResult result = execute_command(s, pending.command, pending.params);

    ReplayContext done = std::move(*s.replay.context);
    s.replay.context = std::move(outer);
    s.replay.current_request = outer_request;
    // The tab is looked up again by id because the command may have opened, closed or moved tabs.
    // If the user's tab is gone, the active index stays as the command left it.
    if (switched && before)
        if (const std::size_t i = tab_index_of(s, *before); i < s.tabs.size()) s.active = i;

    if (done.awaiting) {
        pending.answers = std::move(done.answers);
        pending.awaiting = std::move(done.awaiting);
        s.replay.pending.push_back(std::move(pending));
        return Pending{};
    }
    return result;
}

}  // namespace

EngineResult<ServerAnswer> request_from_server(Session& s, ServerRequest request) {
    if (!s.live.link) return fail(Message{std::string(no_link_text(request))});
    if (!s.replay.context) return s.live.link->run_request(std::move(request));
    ReplayContext& c = *s.replay.context;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        // An answer serves one ask per pass. A command that makes the same request twice therefore
        // waits twice, and on the last pass gets the two answers in the order they arrived.
        if (c.used[i] || !(c.answers[i].first == request)) continue;
        c.used[i] = true;
        return c.answers[i].second;
    }
    // One request is under way per pass: a handler that goes on asking after the first wait gets
    // the same failure and starts nothing more.
    if (c.awaiting) return fail(WaitingForServer{});
    // When the link doesn't take the request for its background threads, it runs here and blocks
    // until answered.
    if (!s.live.link->start_request(s.replay.current_request, request))
        return s.live.link->run_request(std::move(request));
    c.awaiting = std::move(request);
    return fail(WaitingForServer{});
}

DeferredOutcome run_deferrable_command(Session& s, std::string_view command, const json::Json& params) {
    // An answer still on its way to a cancelled run finds no pending command with its id, as the
    // new run takes the next number.
    std::erase_if(s.replay.pending, [&](const PendingServerCommand& p) { return p.command == command; });
    PendingServerCommand pending;
    pending.tab = active_tab_id(s);
    pending.command = std::string(command);
    pending.params = params;
    pending.request_id = ++s.replay.request_counter;
    return rerun_pending_command(s, std::move(pending));
}

void deliver_server_answer(Session& s, std::uint64_t request_id, ServerAnswer answer) {
    auto it = std::find_if(s.replay.pending.begin(), s.replay.pending.end(),
                           [&](const PendingServerCommand& p) { return p.request_id == request_id; });
    if (it == s.replay.pending.end()) return;
    PendingServerCommand pending = std::move(*it);
    // Removed before the run, which may push it back under the same id to wait for another answer.
    s.replay.pending.erase(it);
    if (!pending.awaiting) return;
    pending.answers.emplace_back(std::move(*pending.awaiting), std::move(answer));
    pending.awaiting.reset();
    std::string command = pending.command;
    DeferredOutcome outcome = rerun_pending_command(s, std::move(pending));
    if (auto* result = std::get_if<CommandResult>(&outcome))
        s.replay.finished.push_back({std::move(command), std::move(*result)});
}

std::optional<FinishedCommand> take_finished_command(Session& s) {
    if (s.replay.finished.empty()) return std::nullopt;
    FinishedCommand f = std::move(s.replay.finished.front());
    s.replay.finished.pop_front();
    return f;
}

}  // namespace brendosta::engine
