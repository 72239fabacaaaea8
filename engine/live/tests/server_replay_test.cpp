/*
 * Checks how a command that needs server answers is stopped at an unanswered request and run again
 * from its start once the answer comes. The fixture gives a session a fake link that records
 * started requests, and a test command asks two servers in turn while a counter notes its runs.
 * Tests start it with run_deferrable_command, feed answers through deliver_server_answer or the
 * link's events, and collect the outcome with take_finished_command. Between those calls they may
 * switch or close tabs to see which state a later run uses.
 */
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/live/live_events.h"
#include "engine/live/live_link_fake.h"
#include "engine/live/server_replay.h"
#include "engine/registry.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Counts entries into ask_two, repeated runs included. It is shared by the whole process, so the
// fixture zeroes it before each test.
int g_runs = 0;

// The command and the expectations both build requests here, so comparing them with == turns on
// the server name alone.
ServerRequest ask(std::string server) {
    return ManageRequest{std::move(server), "file", "", std::nullopt};
}

ServerAnswer answer_from(std::string operator_name) {
    HostInfo info;
    info.operator_name = std::move(operator_name);
    return ManageAnswer{ManageAnswer::Ok{info, std::nullopt}};
}

// Errors pass through unchanged, which lets ask_two stop at the first request that has no answer
// yet.
EngineResult<std::string> operator_of(Session& s, std::string server) {
    auto answer = request_from_server(s, ask(std::move(server)));
    if (!answer) return fail(answer.error());
    return std::get<ManageAnswer>(*answer).outcome->host.operator_name;
}

// Needs the open document, then asks servers `a` and `b`, or `a` twice with `same`.
CommandResult ask_two(Session& s, const Json& params) {
    // Counted before the tab check, so a run that fails for want of a document counts too.
    ++g_runs;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const bool same = params.value("same", false);
    auto first = operator_of(s, "a");
    if (!first) return fail(first.error());
    // With `same` the two requests are equal, so only their order can tell the answers apart.
    auto second = operator_of(s, same ? "a" : "b");
    if (!second) return fail(second.error());
    return Json{{"doc", (*tab)->document->name}, {"answers", Json::array({*first, *second})}};
}

// Sessions keep a plain pointer to this registry, so it is a static that outlives them.
const CommandRegistry& replay_registry() {
    static const CommandRegistry r({{"test.askTwo", "Ask two servers", "{}", ask_two, false}});
    return r;
}

struct Replay : ::testing::Test {
    Session s = testing::test_session();
    std::shared_ptr<FakeLiveLink> link = std::make_shared<FakeLiveLink>();
    void SetUp() override {
        g_runs = 0;
        s.registry = &replay_registry();
        link->start_requests = true;
        s.live.link = link;
    }
};

// Run 1 stops at `a`; "A" starts run 2, which gets past `a` and stops at `b`; "B" starts run 3,
// which gets both answers and finishes.
TEST_F(Replay, TwoAnswersMeanThreeRunsAndOnlyTheLastIsDelivered) {
    EXPECT_TRUE(std::holds_alternative<Pending>(run_deferrable_command(s, "test.askTwo", Json::object())));
    ASSERT_EQ(link->started.size(), 1u);
    EXPECT_EQ(link->started[0].first, 1u);
    EXPECT_EQ(link->started[0].second, ask("a"));

    // Answers arrive as background events.
    link->push(0, event::RequestFinished{1, answer_from("A")});
    // The pushed event takes effect only at this poll, which causes the second run.
    poll_live_link(s);
    EXPECT_FALSE(take_finished_command(s));
    ASSERT_EQ(link->started.size(), 2u);
    // The id is still 1: it belongs to the command's whole replay, not to a single request.
    EXPECT_EQ(link->started[1], (std::pair<std::uint64_t, ServerRequest>{1, ask("b")}));

    deliver_server_answer(s, 1, answer_from("B"));
    EXPECT_EQ(g_runs, 3);
    auto done = take_finished_command(s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->command, "test.askTwo");
    ASSERT_TRUE(done->result);
    EXPECT_EQ((*done->result)["answers"], Json::array({"A", "B"}));
    EXPECT_FALSE(take_finished_command(s));
    // A finished replay leaves neither a waiting entry nor a context behind.
    EXPECT_TRUE(s.replay.pending.empty());
    EXPECT_FALSE(s.replay.context);
}

// The second start gets id 2 and replaces the entry of id 1. The late answer to id 1 must not
// cause a run, so the count stays at one per start.
TEST_F(Replay, RunningAgainCancelsTheOlderRunAndItsLateAnswer) {
    (void)run_deferrable_command(s, "test.askTwo", Json::object());
    (void)run_deferrable_command(s, "test.askTwo", Json::object());
    ASSERT_EQ(s.replay.pending.size(), 1u);
    EXPECT_EQ(s.replay.pending[0].request_id, 2u);
    deliver_server_answer(s, 1, answer_from("late"));
    EXPECT_FALSE(take_finished_command(s));
    EXPECT_EQ(g_runs, 2);
    ASSERT_EQ(s.replay.pending.size(), 1u);
    EXPECT_EQ(s.replay.pending[0].request_id, 2u);
}

TEST_F(Replay, EqualRequestsInOneRunTakeTheirAnswersInOrder) {
    (void)run_deferrable_command(s, "test.askTwo", Json{{"same", true}});
    deliver_server_answer(s, 1, answer_from("first"));
    // One answer is on hand for two equal asks: the second waits again.
    EXPECT_FALSE(take_finished_command(s));
    ASSERT_EQ(link->started.size(), 2u);
    EXPECT_EQ(link->started[1].second, ask("a"));
    deliver_server_answer(s, 1, answer_from("second"));
    auto done = take_finished_command(s);
    ASSERT_TRUE(done && done->result);
    EXPECT_EQ((*done->result)["answers"], Json::array({"first", "second"}));
}

// The tab is fixed when the command starts. The switch comes while the command waits, yet "First"
// is reported and the user's active tab is still 1 afterwards.
TEST_F(Replay, TheReplayRunsOnItsOwnTabAndTheActiveTabStays) {
    s.tabs[0].document = std::make_shared<const model::Document>(model::new_document("First"));
    s.tabs.push_back(new_tab_from_document(model::new_document("Second")));
    (void)run_deferrable_command(s, "test.askTwo", Json::object());
    s.active = 1;
    deliver_server_answer(s, 1, answer_from("A"));
    deliver_server_answer(s, 1, answer_from("B"));
    auto done = take_finished_command(s);
    ASSERT_TRUE(done && done->result);
    EXPECT_EQ((*done->result)["doc"], "First");
    EXPECT_EQ(s.active, 1u);
}

// One answer is enough to finish: the second run fails at current_tab, before it asks anything.
TEST_F(Replay, AClosedTabFinishesWithTheNoDocumentError) {
    (void)run_deferrable_command(s, "test.askTwo", Json::object());
    s.tabs.clear();
    s.active = 0;
    deliver_server_answer(s, 1, answer_from("A"));
    auto done = take_finished_command(s);
    ASSERT_TRUE(done);
    ASSERT_FALSE(done->result);
    // Running the command directly in the session, now without tabs, supplies the expected error
    // text.
    EXPECT_EQ(done->result.error().text(), execute_command(s, "test.askTwo", Json::object()).error().text());
    EXPECT_TRUE(done->result.error().is<NoOpenDocument>());
}

// execute_command gets its answers at once even while the link would start requests.
// run_deferrable_command does so once start_requests is off, and then returns a result in place of
// Pending.
TEST_F(Replay, WithoutAReplayOrABackgroundThreadTheRequestRunsAtOnce) {
    link->answer = [](const ServerRequest& r) {
        return answer_from(std::get<ManageRequest>(r).server == "a" ? "now-a" : "now-b");
    };
    auto direct = execute_command(s, "test.askTwo", Json::object());
    ASSERT_TRUE(direct);
    EXPECT_EQ((*direct)["answers"], Json::array({"now-a", "now-b"}));
    link->start_requests = false;
    auto outcome = run_deferrable_command(s, "test.askTwo", Json::object());
    auto* result = std::get_if<CommandResult>(&outcome);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((**result)["answers"], Json::array({"now-a", "now-b"}));
    EXPECT_TRUE(link->started.empty());
    // Two direct runs with two requests each make four.
    EXPECT_EQ(link->ran.size(), 4u);
}

TEST(ServerRequests, WithoutALinkEachKindSaysWhatItNeeds) {
    Session s;
    const std::pair<ServerRequest, std::string_view> cases[] = {
        {DirectoryRequest{},
         "plugin directories on a server need the desktop app, brendosta-cli or the MCP server"},
        {LibraryRequest{}, "team libraries on a server need the desktop app or the MCP server"},
        {LibraryFetchItem{}, "team libraries on a server need the desktop app or the MCP server"},
        {ShareRequest{}, "publishing to a server needs the desktop app or the MCP server"},
        {ManageRequest{}, "publishing to a server needs the desktop app or the MCP server"},
    };
    // The variant index in the failure message tells which kind of request went wrong.
    for (const auto& [request, text] : cases)
        EXPECT_EQ(request_from_server(s, request).error().text(), text) << request.index();
}

}  // namespace
}  // namespace brendosta::engine
