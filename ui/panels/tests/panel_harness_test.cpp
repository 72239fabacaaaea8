// The panel harness on a small area of its own: an action that renames the selected layer and one that
// drags it, checked, catalogued and replayed as every panel area will be.
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "model/node.h"
#include "ui/panels/panel_cache.h"
#include "ui/panels/ui_step.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_expectations.h"
#include "ui/testing/recording_runner.h"

namespace brendosta::ui {
namespace {

using testing::IsCommand;
using testing::JsonEq;

// Keeps the order of the selection, so the same nodes selected in another order give different
// parameters.
json::Json ids_of(const PanelInput& in) {
    json::Json ids = json::Json::array();
    for (engine::NodeId id : in.tab.selection)
        ids.push_back(json::json_uint(id));
    return ids;
}

// Puts the value beside the ids at the top level, whereas act_rename nests its change under
// "props".
json::Json node_set(const PanelInput& in, std::string_view key, json::Json value) {
    json::Json p = json::Json::object();
    p["ids"] = ids_of(in);
    p[std::string(key)] = std::move(value);
    return p;
}

std::vector<UiStep> act_rename(const PanelInput& in) {
    // With nothing selected there is no step at all, not even the status, so no rename is reported
    // that did not happen.
    if (in.tab.selection.empty()) return {};
    json::Json props = json::Json::object();
    props["name"] = "Card copy";
    json::Json p = json::Json::object();
    p["ids"] = ids_of(in);
    p["props"] = std::move(props);
    return {Command{"node.set", std::move(p), CommandMode::ui}, Status{"Renamed", false}};
}

// A drag over three frames, released on the last.
std::vector<UiStep> act_drag(const PanelInput& in) {
    // The modes have to come in this order: begin opens the gesture, step continues it and end
    // closes it, which lets the engine record one undo step. Each frame sends the x reached so
    // far, not the distance since the last frame.
    return {Command{"node.set", node_set(in, "x", json::json_f64(10)), CommandMode::gesture_begin},
            Command{"node.set", node_set(in, "x", json::json_f64(20)), CommandMode::step},
            Command{"node.set", node_set(in, "x", json::json_f64(30.5)), CommandMode::end}};
}

// Each call builds an equal document in a new snapshot. The checks rely on the node ids being the
// same every time, because the input and the expected steps come from separate calls.
PanelInput demo_input() {
    testing::PanelInputBuilder b("Demo");
    const engine::NodeId card = b.add(model::Frame{}, "Card", 0, 0, 120, 80);
    b.add(model::Rectangle{}, "Bg", 0, 0, 10, 10, card);
    return b.select({card}).build();
}

// Registers itself during static initialisation, under the name the tests below look up. The
// expected steps come from the same functions as the actions, so a mismatch points at the harness
// or at ids that differ between builds.
const testing::PanelCheckRegistration kDemoChecks(
    "harness-demo", {
                        {"rename the selected layer", demo_input, act_rename, act_rename(demo_input())},
                        {"drag the selected layer", demo_input, act_drag, act_drag(demo_input())},
                    });

TEST(PanelHarness, ChecksHoldAreCataloguedAndReplay) {
    testing::expect_checks_hold("harness-demo");
    testing::expect_ids_in_catalogue("harness-demo");
    testing::replay("harness-demo");
}

TEST(PanelHarness, ADragIsOneUndoStep) {
    const PanelInput in = demo_input();
    const auto steps = act_drag(in);
    // Three commands must leave a single undo entry, labelled with the command's title from the
    // registry.
    testing::expect_one_undo_step(in, steps, engine::find_command("node.set")->title);
}

TEST(PanelHarness, ReplayTellsWhatThisBuildLacksAndWhatFailed) {
    engine::Session s = testing::session_for(demo_input());
    json::Json bad = json::Json::object();
    // No node in the demo has this id, so the registered command is found but fails when it runs.
    bad["ids"] = json::Json::array({json::json_uint(999999)});
    bad["x"] = json::json_f64(1);
    const std::vector<UiStep> steps = {Command{"harness.notACommand", json::Json::object(), CommandMode::ui},
                                       Status{"ignored", false}, Command{"node.set", bad, CommandMode::ui}};
    const auto out = testing::replay_steps(s, steps);
    // Three steps give two results, because the status is no command and is passed over. The
    // second result therefore belongs to the third step.
    ASSERT_EQ(out.size(), 2u);
    // An unregistered command is told apart from one that ran and failed, so a replay can treat
    // the two differently.
    EXPECT_FALSE(out[0].registered);
    EXPECT_TRUE(out[1].registered);
    EXPECT_TRUE(out[1].error.has_value());
    EXPECT_EQ(testing::step_command_ids(steps),
              (std::vector<std::string>{"harness.notACommand", "node.set"}));
}

TEST(PanelHarness, StepsCompareParametersAsTheEngineReadsThem) {
    const Command one{"node.set", node_set(demo_input(), "x", json::json_uint(1)), CommandMode::ui};
    const Command one_float{"node.set", node_set(demo_input(), "x", json::json_f64(1)), CommandMode::ui};
    // An unsigned 1 and a float 1 are different parameters, so a step that sends the wrong number
    // type does not pass as equal.
    EXPECT_FALSE(one == one_float);
    EXPECT_THAT(json::json_uint(1), ::testing::Not(JsonEq(json::json_f64(1))));
    EXPECT_THAT(json::json_f64(1), JsonEq(json::json_f64(1)));
    EXPECT_THAT(UiStep(one), IsCommand("node.set", one.params, CommandMode::ui));
    EXPECT_THAT(UiStep(one), ::testing::Not(IsCommand("node.set", one_float.params, CommandMode::ui)));
}

TEST(RecordingRunner, ScriptedAnswersErrorsAndLaterAnswers) {
    testing::RecordingRunner r;
    json::Json created = json::Json::object();
    created["id"] = "S:1";
    // Answers and failures are scripted by command id before the run, as the runner looks them up
    // while it takes the steps.
    r.answer("style.create", created);
    r.fail("style.apply", engine::Message{"no such style"});
    r.run({Command{"style.create", json::Json::object(), CommandMode::ui},
           Command{"style.apply", json::Json::object(), CommandMode::ui},
           Command{"collab.publish", json::Json::object(), CommandMode::async}, Clipboard{"#FF0000"},
           OpenUrl{"https://pelto.app/help"}, UiRequest{"panel.widths", json::Json::object()},
           Status{"Copied", false}});
    // Only the three commands are listed here. The clipboard, link, request and status steps go to
    // records of their own.
    EXPECT_EQ(r.command_ids(), (std::vector<std::string>{"style.create", "style.apply", "collab.publish"}));
    EXPECT_THAT(r.answers->by_command.at("style.create"), JsonEq(created));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].first, "style.apply");
    EXPECT_EQ(r.errors[0].second.text(), "no such style");
    // A failed command leaves an entry in errors and none among the answers.
    EXPECT_EQ(r.answers->by_command.count("style.apply"), 0u);
    // The async command answers only once finished, with the default {"ok": true}.
    EXPECT_EQ(r.pending(), (std::vector<std::size_t>{2}));
    EXPECT_EQ(r.answers->by_command.count("collab.publish"), 0u);
    r.finish_all();
    EXPECT_TRUE(r.pending().empty());
    json::Json ok = json::Json::object();
    ok["ok"] = true;
    EXPECT_THAT(r.answers->by_command.at("collab.publish"), JsonEq(ok));
    EXPECT_EQ(r.clipboard, (std::vector<std::string>{"#FF0000"}));
    EXPECT_EQ(r.urls, (std::vector<std::string>{"https://pelto.app/help"}));
    EXPECT_EQ(r.requests.size(), 1u);
    EXPECT_EQ(r.statuses, (std::vector<Status>{{"Copied", false}}));
    // All seven steps are kept in one list as well, whatever their kind.
    EXPECT_EQ(r.steps.size(), 7u);
    r.run(act_drag(demo_input()));
    // The drag's middle step counts neither as a beginning nor as an end, so one drag gives one of
    // each.
    EXPECT_EQ(r.gestures_begun, 1u);
    EXPECT_EQ(r.gestures_ended, 1u);
    EXPECT_FALSE(r.gesture_open());
}

TEST(PanelCache, RebuiltOnlyWhenSnapshotTabRevisionOrSelectionOrderChange) {
    testing::CacheCounter counter;
    PanelCache<std::size_t> cache("demo");
    const PanelInput in = demo_input();
    // The value built does not matter here; only the number of builds is checked.
    const auto build = [&] { return in.tab.selection.size(); };
    cache.get(in, build);
    cache.get(in, build);
    EXPECT_EQ(counter.builds("demo"), 1u);
    EXPECT_EQ(counter.hits("demo"), 1u);
    PanelInput other = in;
    other.tab.revision += 1;
    cache.get(other, build);
    PanelInput reordered = in;
    // Adds a second id so that there is an order to change. The reversal below then differs from
    // this input in the order alone.
    reordered.tab.selection = {in.tab.selection[0], in.tab.selection[0] + 1};
    cache.get(reordered, build);
    std::reverse(reordered.tab.selection.begin(), reordered.tab.selection.end());
    cache.get(reordered, build);
    // An equal document in a new snapshot is another snapshot.
    cache.get(demo_input(), build);
    // One build for the first input, then one each for the revision, the longer selection, its
    // reversal and the new snapshot.
    EXPECT_EQ(counter.builds("demo"), 5u);
}

TEST(RunUiSteps, TheRunnerCarriesOutEveryKindOfStep) {
    std::vector<std::string> opened;
    PlatformServices platform;
    // Copies the url into a string, as a view need not outlive the call.
    platform.open_url = [&](std::string_view url) { opened.emplace_back(url); };
    const PanelInput in = demo_input();
    AppState app = app_state_new(testing::session_for(in), std::move(platform));
    std::vector<std::string> copied;
    // The hooks catch the requests by name, so the test can read what would have gone to the
    // clipboard or opened a dialog.
    app.request_hooks[std::string(kClipboardRequest)] = [&](AppState&, const json::Json& p) {
        copied.push_back(p.at("text").get<std::string>());
    };
    std::vector<json::Json> dialogs;
    app.request_hooks[std::string(kFileDialogRequest)] = [&](AppState&, const json::Json& p) {
        dialogs.push_back(p);
    };
    auto answers = std::make_shared<PanelAnswers>();
    std::vector<UiStep> steps = act_rename(in);
    steps.push_back(Clipboard{"#00875F"});
    steps.push_back(OpenUrl{"https://pelto.app/help"});
    steps.push_back(FileDialog{FileDialog::Kind::save,
                               "Export",
                               {"png"},
                               "Card.png",
                               Command{"file.export", json::Json::object(), CommandMode::ui},
                               "path"});
    run_ui_steps(app, steps, answers);
    const auto& doc = *app.session.tabs[0].document;
    EXPECT_EQ(doc.nodes.find(in.tab.selection[0])->name, "Card copy");
    EXPECT_EQ(app.status.text, "Renamed");
    EXPECT_EQ(answers->by_command.count("node.set"), 1u);
    EXPECT_EQ(copied, (std::vector<std::string>{"#00875F"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://pelto.app/help"}));
    ASSERT_EQ(dialogs.size(), 1u);
    // The export does not run here. It travels inside the dialog request as the command to follow.
    EXPECT_EQ(dialogs[0].at("command").get<std::string>(), "file.export");
    EXPECT_EQ(dialogs[0].at("kind").get<std::string>(), "save");
    // A drag through the runner: one undo step, the gesture closed.
    const std::size_t before = app.session.tabs[0].history.undo.size();
    run_ui_steps(app, act_drag(in));
    EXPECT_EQ(app.session.tabs[0].history.undo.size(), before + 1);
    EXPECT_FALSE(app.session.tabs[0].gesture);
    // A failed command is reported as the runner reports failures.
    json::Json bad = json::Json::object();
    bad["ids"] = json::Json::array({json::json_uint(999999)});
    bad["x"] = json::json_f64(1);
    std::vector<std::string> warnings;
    // Set only now, so the list holds just the warning for the command below.
    app.log_warning = [&](const std::string& w) { warnings.push_back(w); };
    run_ui_steps(app, std::vector<UiStep>{Command{"node.set", bad, CommandMode::ui}});
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(app.last_error.has_value());
}

TEST(PanelInput, FromTheSessionsCurrentTab) {
    const PanelInput in = demo_input();
    engine::Session s = testing::session_for(in);
    engine::TextEditState edit;
    edit.node = in.tab.selection[0];
    edit.caret = 5;
    edit.anchor = 2;
    s.tabs[0].text_edit = edit;
    const PanelInput copy = panel_input_from_session(s);
    // Compares the snapshots themselves: the input shares the tab's document and holds no copy.
    EXPECT_EQ(copy.document, s.tabs[0].document);
    EXPECT_EQ(copy.tab.selection, in.tab.selection);
    // The anchor at 2 and the caret at 5 become the range 2 to 5 on the edited node.
    EXPECT_EQ(copy.tab.text_range, (TextRange{in.tab.selection[0], 2, 5}));
    // A default session gives an input without a document, so callers have to test for one.
    EXPECT_FALSE(panel_input_from_session(engine::Session{}).document);
}

}  // namespace
}  // namespace brendosta::ui
