/*
 * Drives the command runner, the interface requests, the commands answered later and the toast
 * timing on an AppState, without a window. A test builds a state, runs a command or queues
 * requests and drains them, then reads the outcome from the state itself: status, last_error, the
 * panel fields or the session's tabs. The commands of test_registry fail, answer or wait on
 * purpose, and a fake live link holds server requests back so that a test chooses when the answer
 * arrives. The toast tests pass the time in by hand, so nothing waits for a clock.
 */
#include "ui/state/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/live/live_link_fake.h"
#include "engine/live/server_replay.h"
#include "engine/registry.h"
#include "engine/ui_requests.h"
#include "model/document.h"
#include "ui/shell/toasts.h"
#include "ui/state/async_commands.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {
namespace {

// Leaves a queued save and an interface event behind and only then fails, so a test can see that
// the runner serves both even though the command's result is an error.
engine::CommandResult queue_save_then_fail(engine::Session& s, const json::Json&) {
    engine::SaveJob job;
    job.path = "/tmp/never.pelto";
    s.save_jobs.push_back(job);
    engine::emit_ui_event(s, "panel.devMode", json::Json::object());
    return engine::fail(engine::Message{"the disk is full"});
}

// Answers with its own parameters, which keeps the answer distinguishable from the notice: the
// first is returned, the second travels through the session.
engine::CommandResult notice_and_answer(engine::Session& s, const json::Json& params) {
    s.notice = "done elsewhere";
    return params;
}

// Runs twice for one answered request. The first run gets an error from request_from_server and
// passes it on, which parks the command; once the answer is delivered the command runs again and
// reaches the last line.
engine::CommandResult wait_for_server(engine::Session& s, const json::Json&) {
    auto answer = engine::request_from_server(s, engine::DirectoryRequest{"wss://plugins.example/", {}});
    if (!answer) return engine::fail(answer.error());
    return json::Json("answered");
}

const engine::CommandRegistry& test_registry() {
    // Static because test_app stores its address in the session: a local registry would be gone
    // before the first command ran.
    static const engine::CommandRegistry registry({
        {"test.saveThenFail", "Save then fail", "{}", queue_save_then_fail, false},
        {"test.notice", "Notice", "{}", notice_and_answer, false},
        {"plugin.directory.list", "Browse plugin directory", "{}", wait_for_server, false},
        {"file.open", "Open", "{}",
         [](engine::Session& s, const json::Json& p) -> engine::CommandResult {
             model::Document doc = model::new_document("Opened");
             doc.current_page = model::add_page(doc, "Page 1");
             s.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
             // Taken after the push, so it is the new tab's index; the report and the missing
             // fonts check are expected to name this tab's id.
             s.active = s.tabs.size() - 1;
             // The caller chooses the kind of answer: {"summary": true} gives an object with a
             // summary, anything else an empty object, so one command covers both sorts of open.
             return p.value("summary", false) ? json::Json{{"summary", "1 layer"}} : json::Json::object();
         },
         false},
        {"test.fails", "Fails", "{}",
         [](engine::Session&, const json::Json&) -> engine::CommandResult {
             return engine::fail(engine::Message{"nope"});
         },
         false},
    });
    return registry;
}

// A state whose session knows the commands above and whose server requests stay pending. Tests
// that need the engine's own commands, or none, call app_state_new directly.
AppState test_app() {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.session.registry = &test_registry();
    auto link = std::make_shared<engine::FakeLiveLink>();
    link->start_requests = true;  // every server request waits for a later frame
    app.session.live.link = link;
    return app;
}

// The runner must serve interface requests first, then start saves, then report the error. After
// the run all three have happened, so the order is checked from inside the hooks.
TEST(CommandRunner, AFailedCommandStartsItsSavesAndRequestsBeforeTheErrorIsShown) {
    AppState app = test_app();
    std::vector<std::string> order;
    // Called in the middle of the run: the error must not be set yet, while panel.devMode must
    // already have moved the right panel to inspect.
    app.start_saves = [&](AppState& a, bool show_name) {
        order.push_back(show_name ? "saves (name)" : "saves");
        EXPECT_FALSE(a.last_error.has_value());
        EXPECT_EQ(a.right_tab, RightTab::inspect);  // its request was already served
        a.session.save_jobs.clear();
    };
    // Writes to the same list as the save hook, which is what makes the order of the two
    // comparable.
    app.log_warning = [&](const std::string& record) { order.push_back("log " + record); };
    EXPECT_FALSE(run_ui_command(app, "test.saveThenFail", json::Json::object()));
    // Plain "saves" also proves that show_name was false for a save started this way.
    EXPECT_EQ(order, (std::vector<std::string>{"saves", "log test.saveThenFail: the disk is full"}));
    EXPECT_EQ(app.last_error, "the disk is full");
    EXPECT_EQ(app.status.text, "the disk is full");
    EXPECT_EQ(app.status.phase, ToastPhase::fresh);
}

TEST(CommandRunner, TheSessionNoticeBecomesTheStatusAndTheAnswerComesBack) {
    AppState app = test_app();
    auto answer = run_ui_command(app, "test.notice", json::Json{{"x", 1}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (json::Json{{"x", 1}}));
    EXPECT_EQ(app.status.text, "done elsewhere");
    // The runner takes the notice out of the session as it shows it, so it is not left there for
    // the next command.
    EXPECT_FALSE(app.session.notice);
    EXPECT_FALSE(app.last_error);
}

TEST(CommandRunner, OpeningWithASummaryQueuesTheMissingFontsCheck) {
    AppState app = test_app();
    // This open adds a tab but answers without a summary, so it must not queue a check.
    ASSERT_TRUE(run_command_with_report(app, "file.open", json::Json{{"summary", false}}));
    EXPECT_TRUE(app.missing_fonts.empty());
    ASSERT_TRUE(run_command_with_report(app, "file.open", json::Json{{"summary", true}}));
    // Two tabs are open by now, and just the second one's id is listed.
    EXPECT_EQ(app.missing_fonts, std::vector<std::uint64_t>{app.session.tabs.back().id});
    // The open kept its report, tagged with the tab it opened.
    ASSERT_TRUE(app.import_report);
    EXPECT_EQ(app.import_report->second, app.session.tabs.back().id);
    // The parameters hold no path or name to call the report by, so it gets this general one.
    EXPECT_EQ(app.import_report->first.name, "Imported document");
}

// The draft goes only when three things hold together: the command is tool.set, the flag is true
// and the current tool is not comment. The first three calls each break one of them and keep the
// draft; the last meets all three.
TEST(CommandRunner, ToolSetDropsTheCommentDraftUnlessTheToolIsComment) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.comment_draft = CommentDraft{1, 2, "hi"};
    app.session.tools.current = engine::Tool::comment;
    after_tool_set(app, "tool.set", true);
    EXPECT_TRUE(app.comment_draft);
    app.session.tools.current = engine::Tool::pen;
    after_tool_set(app, "tool.set", false);
    EXPECT_TRUE(app.comment_draft);
    after_tool_set(app, "tool.other", true);
    EXPECT_TRUE(app.comment_draft);
    after_tool_set(app, "tool.set", true);
    EXPECT_FALSE(app.comment_draft);
}

// The switch is tied to the change of tab, not to being on it. The first call sees the panel go
// from design to inspect and swaps pen for move; later calls on inspect leave the tool alone, so
// the pen can be picked again there.
TEST(CommandRunner, LeavingTheDesignTabWithThePenSwitchesToMoveOnce) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.session.tools.current = engine::Tool::pen;
    app.right_tab = RightTab::inspect;
    follow_right_tab_tool(app);
    EXPECT_EQ(app.session.tools.current, engine::Tool::move);
    app.session.tools.current = engine::Tool::pen;
    follow_right_tab_tool(app);  // still on inspect: not again
    EXPECT_EQ(app.session.tools.current, engine::Tool::pen);
    app.right_tab = RightTab::design;
    follow_right_tab_tool(app);
    EXPECT_EQ(app.session.tools.current, engine::Tool::pen);
}

// A count of 0 leaves the status untouched, phase included. 5 and 1 cover both wordings, since
// "them" has to become "it" along with the noun.
TEST(CommandRunner, RecoveryNoticeOnlyWhenSomethingWasRecovered) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    show_recovery_notice(app, 0);
    EXPECT_EQ(app.status.phase, ToastPhase::none);
    show_recovery_notice(app, 5);
    EXPECT_EQ(app.status.text,
              "Recovered 5 unsaved files after the app quit unexpectedly: save them to keep them");
    show_recovery_notice(app, 1);
    EXPECT_EQ(app.status.text,
              "Recovered 1 unsaved file after the app quit unexpectedly: save it to keep it");
}

// ---- Interface requests

void drain(AppState& app, std::vector<std::pair<std::string, json::Json>> requests) {
    // All requests are queued before the single drain, so a test's list is handled as one batch,
    // in the order given.
    for (auto& [name, params] : requests)
        engine::emit_ui_event(app.session, name, std::move(params));
    drain_ui_requests(app);
}

// A side given as a number is held within limits and the other side keeps its width: left 100
// becomes 200 and right stays 300. When neither side is a usable number both go back to 240, so a
// text or NaN for left resets right as well.
TEST(UiRequests, PanelWidths) {
    struct Case {
        json::Json params;
        double left, right;
    };
    const std::vector<Case> cases = {
        {json::Json{{"left", 100}}, 200, 300},
        {json::Json::object(), 240, 240},
        {json::Json{{"right", 1000}}, 260, 480},
        {json::Json{{"right", 250.5}, {"left", 300}}, 300, 250.5},
        {json::Json{{"left", "300"}}, 240, 240},  // a text is no number
        {json::Json{{"left", json::json_f64(std::nan(""))}}, 240, 240},
    };
    for (const Case& c : cases) {
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        // Both start values differ from 240, 200 and 480, so a kept width can't be mistaken for a
        // reset or a limited one.
        app.left_width = 260;
        app.right_width = 300;
        drain(app, {{"panel.widths", c.params}});
        EXPECT_EQ(app.left_width, c.left) << c.params.dump();
        EXPECT_EQ(app.right_width, c.right) << c.params.dump();
    }
}

// Each step is limited to 4 either way before it is added, but the sum is not: 9 gives 4, while 3
// and 3 give 6. A missing step, a float and an integer beyond the signed 64-bit range (2^63 is the
// first) count as 1.
TEST(UiRequests, FocusRegionSteps) {
    struct Case {
        std::vector<json::Json> steps;
        std::int32_t moved;
    };
    const std::vector<Case> cases = {
        {{json::Json{{"step", 9}}}, 4},
        {{json::Json{{"step", -9}}}, -4},
        {{json::Json{{"step", 3}}, json::Json{{"step", 3}}}, 6},
        {{json::Json::object()}, 1},
        {{json::Json{{"step", 2.0}}}, 1},  // a float counts as 1
        {{json::Json{{"step", std::uint64_t{1} << 63}}}, 1},
    };
    for (const Case& c : cases) {
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        std::vector<std::pair<std::string, json::Json>> requests;
        for (const auto& s : c.steps)
            requests.emplace_back("focus.region", s);
        drain(app, requests);
        EXPECT_EQ(app.focus_move, FocusMove(FocusByRegions{c.moved}));
    }
}

TEST(UiRequests, NamesMatchExactlyAndTogglesFlip) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // The two panel.devMode requests cancel out, which leaves design. "Home" with a capital
    // matches no request, so the home screen stays hidden, and the request after it is still
    // served.
    drain(app, {{"panel.devMode", {}}, {"panel.devMode", {}}, {"Home", {}}, {"palette.actions", {}}});
    EXPECT_EQ(app.right_tab, RightTab::design);
    EXPECT_FALSE(app.home_shown);
    EXPECT_TRUE(app.palette_open);
    // A name that matches nothing is answered with false, and a difference in case is enough for
    // that.
    EXPECT_FALSE(run_ui_request(app, "panel.DEVMODE", {}));
    drain(app, {{"home.templates", {}}, {"panel.assets", {}}});
    // Asking for a section of the home screen also shows it, and the panel.assets request that
    // follows does not hide it again.
    EXPECT_TRUE(app.home_shown);
    EXPECT_EQ(app.home_section, HomeSection::templates);
    EXPECT_EQ(app.left_tab, LeftTab::assets);
}

// Ids are checked and turned into numbers before the hook runs, so a hook never has to parse the
// text form.
TEST(UiRequests, SubsystemHooksGetValidatedIds) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    std::vector<json::Json> presented;
    app.request_hooks["present"] = [&](AppState&, const json::Json& p) { presented.push_back(p); };
    app.home_shown = true;
    drain(app, {{"present", json::Json{{"start", "12:34"}}},
                {"present", json::Json{{"start", "not an id"}}},
                {"present", json::Json{{"start", -1}}},
                {"present", json::Json{{"start", 7}}}});
    // Four requests went in. The text that is no id and the negative number were dropped before
    // reaching the hook.
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[1], (json::Json{{"start", 7}}));
    // Presenting leaves the home screen, which was shown when the requests were queued.
    EXPECT_FALSE(app.home_shown);
    // The text form and the number name the same layer.
    auto id = model::parse_node_id("12:34");
    ASSERT_TRUE(id);
    EXPECT_EQ(presented[0]["start"].get<std::uint64_t>(), *id);
}

TEST(UiRequests, SelectionBoxAroundTheSelectionOrTheCanvasCentre) {
    model::Document doc = model::new_document("D");
    doc.current_page = model::add_page(doc, "Page 1");
    AppState app = app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
    engine::DocumentTab& tab = app.session.tabs[0];
    tab.view.zoom = 2;
    tab.view.center_x = 500;
    tab.view.center_y = 300;
    drain(app, {{"selectArea", {}}});
    ASSERT_TRUE(app.selection_box);
    // Nothing is selected, so the box is centred on the view at (500, 300). At zoom 2 it measures
    // 100 by 75: 500 ± 50 and 300 ± 37.5.
    EXPECT_EQ(*app.selection_box, (geom::Rect{450, 262.5, 550, 337.5}));
    EXPECT_EQ(
        app.status.text,
        "Selection box: arrows move it, Shift+arrows or Ctrl+arrows size it, Enter selects, Escape cancels");
    // This state keeps the session's own registry, so node.create is the engine's command, and the
    // new rectangle is the selection afterwards.
    auto made = run_ui_command(
        app, "node.create",
        json::Json{{"type", "rectangle"}, {"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}});
    ASSERT_TRUE(made);
    app.session.tabs[0].view.zoom = 2;
    drain(app, {{"selectArea", {}}});
    // The rectangle spans 10…40 by 20…60, and at zoom 2 the box stands 4 outside it on each side.
    EXPECT_EQ(*app.selection_box, (geom::Rect{6, 16, 44, 64}));
}

// No tab has index 3, so there is nothing to ask about: the hook is skipped and the message goes
// to the status line instead.
TEST(UiRequests, UnsavedDialogForNoTabShowsItsMessage) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    bool asked = false;
    app.request_hooks["dialog.unsaved"] = [&](AppState&, const json::Json&) { asked = true; };
    drain(app, {{"dialog.unsaved", json::Json{{"index", 3}}}});
    EXPECT_FALSE(asked);
    EXPECT_EQ(app.status.text, "This file has unsaved changes");
}

// ---- Commands answered later

TEST(AsyncCommands, OnlyTheNewestRunOfACommandIsAnswered) {
    AppState app = test_app();
    std::vector<std::string> called;
    // The name is copied into the returned function because that function outlives this call; the
    // list is shared by reference so both completions write to one place.
    auto completion = [&](std::string who) {
        return [&called, who](AppState&, Toolkit*, const json::Json& answer) {
            called.push_back(who + " " + answer.dump());
        };
    };
    run_command_async(app, nullptr, "plugin.directory.list", {}, completion("first"));
    run_command_async(app, nullptr, "plugin.directory.list", {}, completion("second"));
    // Entries are kept one to a command id, so the second run replaced the first and its
    // completion is dropped without being called.
    ASSERT_EQ(app.pending_commands.size(), 1u);
    deliver_finished_command(app, nullptr, "plugin.directory.list", json::Json(3));
    deliver_finished_command(app, nullptr, "plugin.directory.list", json::Json(4));  // nobody waits
    EXPECT_EQ(called, (std::vector<std::string>{"second 3"}));
    EXPECT_TRUE(app.pending_commands.empty());
}

TEST(AsyncCommands, TheServersAnswerRunsTheCommandAgainAndReachesItsCompletion) {
    AppState app = test_app();
    std::vector<std::string> called;
    run_command_async(app, nullptr, "plugin.directory.list", {},
                      [&](AppState&, Toolkit*, const json::Json& a) { called.push_back(a.dump()); });
    // The server has not answered yet, so this frame finds nothing to deliver and the entry keeps
    // waiting.
    deliver_finished_commands(app, nullptr);
    EXPECT_TRUE(called.empty());
    ASSERT_EQ(app.session.replay.pending.size(), 1u);
    // The answer is matched by the request's id, which the engine gave it. The completion is
    // reached by the delivery after this, not by the answer itself.
    engine::deliver_server_answer(app.session, app.session.replay.pending[0].request_id,
                                  engine::DirectoryAnswer{collab::DirectoryReply{}});
    deliver_finished_commands(app, nullptr);
    EXPECT_EQ(called, (std::vector<std::string>{"\"answered\""}));
    EXPECT_TRUE(app.pending_commands.empty());
}

TEST(AsyncCommands, CancelledRunsAreNeverAnswered) {
    AppState app = test_app();
    std::vector<std::string> cancelled;
    // Replaces the engine's own forgetting with a record of the ids, so this test covers the
    // interface's side alone; the next test uses the real one.
    app.cancel_parked = [&](engine::Session&, std::string_view id) { cancelled.emplace_back(id); };
    int calls = 0;
    run_command_async(app, nullptr, "plugin.directory.list", {},
                      [&](AppState&, Toolkit*, const json::Json&) { ++calls; });
    cancel_async_command(app, "plugin.directory.list");
    deliver_finished_command(app, nullptr, "plugin.directory.list", json::Json(1));
    EXPECT_EQ(calls, 0);
    // Checks the last id only, so the hook may also have been called earlier, for instance as the
    // run started.
    EXPECT_EQ(cancelled.back(), "plugin.directory.list");
}

TEST(AsyncCommands, CancellingForgetsTheEnginesParkedRunSoALateAnswerFindsNobody) {
    AppState app = test_app();
    int calls = 0;
    run_command_async(app, nullptr, "plugin.directory.list", {},
                      [&](AppState&, Toolkit*, const json::Json&) { ++calls; });
    ASSERT_EQ(app.session.replay.pending.size(), 1u);
    // Copied before the cancel, which empties the pending list the id is read from.
    const std::uint64_t request = app.session.replay.pending[0].request_id;
    cancel_async_command(app, "plugin.directory.list");
    EXPECT_TRUE(app.session.replay.pending.empty());
    EXPECT_TRUE(app.pending_commands.empty());
    // The answer comes for a request nobody remembers. It must neither run the command again nor
    // show an error.
    engine::deliver_server_answer(app.session, request, engine::DirectoryAnswer{collab::DirectoryReply{}});
    deliver_finished_commands(app, nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(app.last_error.has_value());
}

TEST(AsyncCommands, AnswersNowOrReportsAFailedFirstRun) {
    AppState app = test_app();
    int calls = 0;
    run_command_async(app, nullptr, "test.notice", json::Json{{"n", 1}},
                      [&](AppState&, Toolkit*, const json::Json& a) { calls += a["n"].get<int>(); });
    // The command answered in its first run, so the completion was called before run_command_async
    // returned and no entry was left waiting.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(app.pending_commands.empty());
    run_command_async(app, nullptr, "test.fails", {},
                      [&](AppState&, Toolkit*, const json::Json&) { ++calls; });
    // A failed first run goes to the error line; its completion is not called and the count stays
    // at 1.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(app.pending_commands.empty());
    EXPECT_EQ(app.last_error, "nope");

    // A deferred error reaches the status line even without a waiting entry.
    app.last_error.reset();
    deliver_finished_command(app, nullptr, "other", engine::fail(engine::Message{"late failure"}));
    EXPECT_EQ(app.last_error, "late failure");
}

// ---- Toasts

TEST(Toasts, TimedFromTheSecondDrawnFrame) {
    StatusMessage status{"Saved", ToastPhase::fresh, 0};
    // The first drawn frame only shows the text and asks for another at once. Timing from here
    // would let a slow frame eat into the toast's 3 seconds.
    ToastFrame f = advance_toast(status, 100, 800);  // first drawn frame, long after it was set
    EXPECT_TRUE(f.repaint_now);
    EXPECT_EQ(f.text, "Saved");
    f = advance_toast(status, 101, 800);  // timing starts here
    EXPECT_EQ(status.phase, ToastPhase::timing);
    EXPECT_EQ(f.repaint_after, 3.0);
    // Timing began at 101, so the toast ends at 104 and 0.5 s are left at 103.5.
    f = advance_toast(status, 103.5, 800);
    ASSERT_TRUE(f.text);
    EXPECT_DOUBLE_EQ(*f.repaint_after, 0.5);
    // The end is exclusive: at exactly 3 s the text is gone and the status is cleared for the next
    // message.
    f = advance_toast(status, 104, 800);  // 3 s after timing began
    EXPECT_FALSE(f.text);
    EXPECT_EQ(status.phase, ToastPhase::none);
    EXPECT_TRUE(status.text.empty());
}

// "one" began timing at 1 and would end at 4. "two" is first drawn at 3.5 and timed from 3.6, so
// it lasts until 6.6 and is still there at 6.5.
TEST(Toasts, ANewMessageRestartsTheCycle) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    set_status(app, "one");
    advance_toast(app.status, 0, 800);
    advance_toast(app.status, 1, 800);
    set_status(app, "two");
    EXPECT_EQ(app.status.phase, ToastPhase::fresh);
    advance_toast(app.status, 3.5, 800);
    advance_toast(app.status, 3.6, 800);
    ToastFrame f = advance_toast(app.status, 6.5, 800);
    EXPECT_EQ(f.text, "two");
}

// The width less 64, held within 120…480: 300 gives 236, 150 would give 86 and is raised to 120,
// 2000 is cut to 480.
TEST(Toasts, WrapWidth) {
    EXPECT_EQ(toast_wrap_width(150), 120);
    EXPECT_EQ(toast_wrap_width(300), 236);
    EXPECT_EQ(toast_wrap_width(2000), 480);
}

}  // namespace
}  // namespace brendosta::ui
