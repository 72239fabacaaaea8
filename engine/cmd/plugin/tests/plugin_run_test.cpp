// Installing plug-ins, running their commands and the panels they keep open, through the dispatcher.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/cmd/plugin/plugin_host.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "engine/live/server_replay.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
using namespace testing;

// Builds one line for the script plug-in, ended by a line break so that steps can be joined with
// `+`. For id 7 and x 30 it gives `must test.setX {"id":7,"x":30}`. The parameters are printed
// from a Json value, which keeps the step valid JSON whatever the id.
std::string set_x_line(NodeId id, int x) {
    return "must test.setX " + json::json_to_compact_text(Json{{"id", id}, {"x", x}}) + "\n";
}

// Reads a layer's horizontal offset straight from a tab's current document, whichever tab is
// active. Neither the tab nor the node is checked, so both must exist. The id taken from the first
// tab serves for the second as well, because both documents are built by `doc_with_rects(2)`.
double x_of(const Session& s, std::size_t tab, NodeId id) {
    return model::node_by_id(*s.tabs[tab].document, id)->transform.e;
}

// Holds a folder on disk for as long as the object lives. The process id in the name keeps test
// programs running side by side apart, and the counter keeps apart the folders made within one
// process. Whatever the test wrote into it goes with it, so paths handed out by `write` and `path`
// must not be used after the object ends.
class TempFolder {
  public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("pelto-plugin-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code `remove_all` reports a failure instead of throwing. An exception
        // leaving a destructor would end the whole test program, while a folder left behind does
        // no harm to the result.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        auto p = path_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned and a command opens the file. Binary mode keeps module bytes
        // as they are.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string path() const { return path_.string(); }

  private:
    // One counter for all objects of the class, so a second folder in the same process gets a new
    // name even when the first still exists.
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// The script writes 30 and then 40 to the first tab, switches, and writes 50 to the second. Three
// writes must end as two undo steps, one in each document, with 30 appearing in neither history.
TEST(PluginRun, ChangesBecomeOneStepPerDocument) {
    Session s = plugin_session(2);
    ASSERT_TRUE(import_script(s));
    const NodeId a = first_child(s);
    // Both states are kept from before the run. The undo step is later compared with them, which
    // fails if the step had been taken between two writes of the script, for example at x = 30.
    const Snapshot before0 = s.tabs[0].document;
    const Snapshot before1 = s.tabs[1].document;
    auto r = run_script(
        s, set_x_line(a, 30) + set_x_line(a, 40) + "must test.activate {\"index\":1}\n" + set_x_line(a, 50));
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(x_of(s, 0, a), 40);
    EXPECT_EQ(x_of(s, 1, a), 50);
    for (std::size_t t : {0u, 1u}) {
        ASSERT_EQ(s.tabs[t].history.undo.size(), 1u) << t;
        // The manifest has a single command, so the step is labelled with the plug-in's name
        // alone; `CommandAndLabel` covers the longer form.
        EXPECT_EQ(s.tabs[t].history.undo.back().label, "Script");
    }
    EXPECT_EQ(s.tabs[0].history.undo.back().document, before0);
    EXPECT_EQ(s.tabs[1].history.undo.back().document, before1);
    EXPECT_EQ(s.active, 1u);  // as the run left it

    // Undoing one leaves the other.
    ASSERT_TRUE(execute_command(s, "edit.undo", Json::object()));
    // The run left the second tab active, so `edit.undo` works there: its x goes from 50 back to 0
    // while the first tab stays at 40.
    EXPECT_EQ(x_of(s, 1, a), 0);
    EXPECT_EQ(x_of(s, 0, a), 40);

    // Nothing changed: no step.
    s.active = 0;
    ASSERT_TRUE(run_script(s, "call test.query {}\n"));
    // The count is still the 1 from the first run. A step added for a run that only queried would
    // make it 2.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
}

// The script changes everything a run can disturb before it fails: two documents, the active tab
// and the number of tabs. Each of these is then compared with what was noted before the run.
TEST(PluginRun, AFailedRunLeavesNoTrace) {
    Session s = plugin_session(2);
    ASSERT_TRUE(import_script(s));
    const NodeId a = first_child(s);
    // A change followed by its undo leaves one redo step in the first tab. An ordinary edit would
    // discard it, so its presence after the failed run shows that the ten writes were taken back
    // together with their effect on the history.
    ASSERT_TRUE(execute_command(s, "test.setX", Json{{"id", a}, {"x", 7}}));
    ASSERT_TRUE(execute_command(s, "edit.undo", Json::object()));
    const Snapshot doc0 = s.tabs[0].document;
    const Snapshot doc1 = s.tabs[1].document;
    const auto selection = s.tabs[0].selection;
    const std::size_t journal = s.journal.size();
    std::string script;
    for (int i = 0; i < 10; ++i)
        script += set_x_line(a, i);
    script += "must test.activate {\"index\":1}\n" + set_x_line(a, 99) + "must test.newTab {}\nfail\n";
    auto r = run_script(s, script);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().text().starts_with("Script: ")) << r.error().text();
    // The tab opened by `test.newTab` must be gone again. This is an ASSERT because the lines
    // below index both tabs.
    ASSERT_EQ(s.tabs.size(), 2u);
    EXPECT_EQ(s.tabs[0].document, doc0);
    EXPECT_EQ(s.tabs[1].document, doc1);
    EXPECT_EQ(s.tabs[0].selection, selection);
    EXPECT_EQ(s.tabs[0].history.undo.size(), 0u);
    EXPECT_EQ(s.tabs[0].history.redo.size(), 1u);  // the redo step survives
    EXPECT_EQ(s.tabs[1].history.undo.size(), 0u);
    EXPECT_EQ(s.active, 0u);
    // None of its calls is left in the journal.
    EXPECT_EQ(s.journal.size(), journal);
    // Still the last run, so runLast repeats it.
    ASSERT_TRUE(s.last_plugin_run);
    EXPECT_EQ(s.last_plugin_run->command, "go");
}

TEST(PluginRun, OutputLogsAndCalls) {
    Session s = plugin_session();
    ASSERT_TRUE(import_script(s));
    struct Case {
        std::string script;
        Json output;
    };
    // Output that parses as JSON is reported as that value, and other output as a plain string:
    // `[1,2]` comes back as an array of two numbers, `done` as the text itself.
    const Case cases[] = {
        {"out [1,2]", Json::array({1u, 2u})},
        {"out done", "done"},
        {"", ""},
        {"sel", Json::array()},  // "[]" and a line break: JSON
    };
    for (const auto& c : cases) {
        auto r = run_script(s, c.script);
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_TRUE(json::json_value_eq((*r)["output"], c.output)) << (*r)["output"].dump();
        EXPECT_EQ((*r)["plugin"], "t.script");
        EXPECT_EQ((*r)["command"], "go");
        EXPECT_TRUE((*r)["panel"].is_null());
    }
    auto r = run_script(s, "log one\nlog two\nnotify hello\n");
    ASSERT_TRUE(r);
    EXPECT_TRUE(json::json_value_eq((*r)["logs"], Json::array({"one", "two"})));
    // Two logs and one notice are three host calls. The bound is a lower one because reading the
    // input takes calls of its own.
    EXPECT_GE((*r)["calls"].get<std::uint64_t>(), 3u);
    // At 10,000 for a host call, the three calls alone cost 30,000; the module's own instructions
    // and the reading of the input come on top, hence strictly more.
    EXPECT_GT((*r)["fuel"].get<std::uint64_t>(), 30000u);
    EXPECT_EQ(s.notice, "hello");

    // The input the plug-in sees: its api, command, resolved params and the selection.
    ASSERT_TRUE(execute_command(s, "test.select", Json{{"ids", Json::array({first_child(s)})}}));
    auto in = run_script(s, "input");
    ASSERT_TRUE(in);
    // What the `input` step writes is JSON, so the report holds it as a parsed value and not as
    // text. `output_lines` prints such a value back to text, which is why the first line can be
    // parsed again here.
    const auto lines = output_lines(*in);
    ASSERT_FALSE(lines.empty());
    auto input = json::json_value_from_text(lines[0]);
    ASSERT_TRUE(input) << lines[0];
    EXPECT_TRUE(json::json_value_eq(*input, Json{{"api", 3u},
                                                 {"command", "go"},
                                                 {"params", Json{{"script", "input"}}},
                                                 {"selection", Json::array({first_child(s)})}}));
}

TEST(PluginRun, FuelBudget) {
    // The budget is held between 1,000 and 1,000,000,000 and loses its fraction: 5 is raised to
    // 1,000, 2e9 is cut to the top, and 5000.9 becomes 5,000. Without a value the run gets the top
    // of the range.
    EXPECT_EQ(plugin_fuel(5), 1000u);
    EXPECT_EQ(plugin_fuel(2e9), 1000000000u);
    EXPECT_EQ(plugin_fuel(5000), 5000u);
    EXPECT_EQ(plugin_fuel(5000.9), 5000u);
    EXPECT_EQ(plugin_fuel(std::nullopt), 1000000000u);
    EXPECT_EQ(plugin_fuel(-1e300), 1000u);

    Session s = plugin_session();
    ASSERT_TRUE(import_script(s));
    // Too little to read the input (two host calls of 10,000 and its bytes) is refused before the run,
    // naming the least that would do; a numeric text is read as its number.
    const std::string input = R"({"api":3,"command":"go","params":{"script":"sel"},"selection":[]})";
    // The input above is 65 bytes long, which makes the least budget 20,065. It has to match what
    // the runs below receive to the byte, so changing their script, or selecting a layer first,
    // changes this number too.
    const std::string least = std::to_string(20000 + input.size());
    // The message repeats the fuel as the caller gave it. For 5 it says `5`, not the 1,000 that
    // the value is raised to, and both cases stay far below the 20,065 needed.
    for (const auto& [fuel, text] : {std::pair{Json(5), "5"}, std::pair{Json("5000"), "5000"}}) {
        auto r = execute_command(
            s, "plugin.run", Json{{"id", "t.script"}, {"fuel", fuel}, {"params", Json{{"script", "sel"}}}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text(), std::string("invalid parameters for `plugin.run`: `fuel` ") + text +
                                        " is too low: a run needs at least " + least + " to read its input");
    }
    // That much is taken, and the run then runs out as any other.
    auto spent = execute_command(
        s, "plugin.run", Json{{"id", "t.script"}, {"fuel", least}, {"params", Json{{"script", "sel"}}}});
    // A budget of exactly 20,065 passes the check made before the run, but it is used up by
    // reading the input, so the failure now comes from the run itself and carries the plug-in's
    // name.
    ASSERT_FALSE(spent);
    EXPECT_EQ(spent.error().text(),
              "Script: the plugin ran out of its instruction budget (an endless loop?)");
    // A text that is not a number does not fail the command; the run still gets enough fuel to
    // finish.
    EXPECT_TRUE(execute_command(s, "plugin.run", Json{{"id", "t.script"}, {"fuel", "lots"}}));
}

// A call is charged for what the command touched: the same ten `select.all` cost more on a page of 1,000
// layers than on one of 10, by at least the records the larger selection reads.
TEST(PluginRun, TheFuelOfACallFollowsTheLayersItTouches) {
    std::string script;
    for (int i = 0; i < 10; ++i)
        script += "call select.all {}\n";
    std::uint64_t fuel[2] = {};
    const std::size_t layers[2] = {10, 1000};
    for (int i = 0; i < 2; ++i) {
        // Each page gets its own session, so nothing selected or spent on the small page can count
        // towards the large one.
        Session s = session_with_document(doc_with_rects(layers[i]));
        ASSERT_TRUE(import_script(s));
        auto r =
            execute_command(s, "plugin.run", Json{{"id", "t.script"}, {"params", Json{{"script", script}}}});
        ASSERT_TRUE(r) << r.error().text();
        fuel[i] = (*r)["fuel"].get<std::uint64_t>();
    }
    // Ten calls that each select 990 layers more (1,000 less 10) touch 9,900 records more. Only
    // this least difference is fixed, so other costs may grow with the page without breaking the
    // test.
    EXPECT_GE(fuel[1] - fuel[0], 10 * 990 * kFuelPerRecordTouched) << fuel[0] << " " << fuel[1];
}

// Where the interface draws between slices, a run still going after the handover is kept in the session
// and goes on a slice a frame; meanwhile no other run or panel event starts, and its end comes as a
// finished `plugin.run`. In the console program (no handover) the same run ends inside the command.
TEST(PluginRun, ALongRunGoesOnBetweenFramesAndEndsAsAFinishedCommand) {
    Session s = plugin_session();
    Json manifest = script_manifest("t.loop");
    // The manifest helper names the script plug-in's module and title; both are replaced here. The
    // name matters for the expected texts, since errors of a run begin with it.
    manifest["main"] = "loop.wasm";
    manifest["name"] = "Loop";
    ASSERT_TRUE(
        execute_command(s, "plugin.import",
                        Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm_fixture("loop"))}}));
    ASSERT_TRUE(import_script(s));
    const Snapshot before = s.tabs[0].document;
    // An endless loop would otherwise spend the full 1,000,000,000. With 30,000,000 it ends
    // sooner, yet the run is still long enough to need further slices after the handover.
    const Json run{{"id", "t.loop"}, {"fuel", 30000000}};

    auto whole = execute_command(s, "plugin.run", run);
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error().text(), "Loop: the plugin ran out of its instruction budget (an endless loop?)");

    // From here on a run that has not ended after its first slice is handed over. The run above
    // was made without this setting, and its error serves as the reference for the sliced one.
    s.plugin_run_handover = std::chrono::milliseconds(0);
    auto started = execute_command(s, "plugin.run", run);
    ASSERT_TRUE(started) << started.error().text();
    // The reply to a handed-over run is no report: it has no output, logs or fuel, only the names
    // and `running`. The actual result has to be fetched later with `take_finished_command`.
    EXPECT_EQ(*started, (Json{{"command", "go"}, {"plugin", "t.loop"}, {"running", true}}));
    ASSERT_TRUE(s.plugin_run);
    // The second run is refused before it starts, so its write to x must not appear in the
    // document; the comparison with `before` further down relies on that.
    auto other = run_script(s, set_x_line(first_child(s), 5));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().text(), "command `plugin.run` is not available right now: Loop is still running");
    int frames = 0;
    // `step_plugin_run` returns true while the run still has work left. The limit on frames makes
    // a run that never ends fail the checks below instead of hanging the test.
    while (step_plugin_run(s, std::chrono::milliseconds(1)) && frames < 100000)
        ++frames;
    EXPECT_GT(frames, 0);
    EXPECT_FALSE(s.plugin_run);
    auto done = take_finished_command(s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->command, "plugin.run");
    ASSERT_FALSE(done->result);
    // Slicing must not change the outcome: the same module with the same fuel ends with the same
    // text as the run that was done in one piece.
    EXPECT_EQ(done->result.error().text(), whole.error().text());
    EXPECT_EQ(s.tabs[0].document, before);
    // With the long run over, the plug-in commands are available again, so the very step refused
    // above is now accepted.
    EXPECT_TRUE(run_script(s, set_x_line(first_child(s), 5)));
}

// A frame's share of time is kept however slow the commands a module calls: once it is up, the run
// pauses after the call under way, not after the slice's fuel.
TEST(PluginRun, ASliceEndsAfterTheCallThatTookItsTime) {
    Session s = plugin_session();
    Json manifest = script_manifest("t.count");
    manifest["main"] = "count_loop.wasm";
    manifest["name"] = "Counter";
    ASSERT_TRUE(execute_command(
        s, "plugin.import",
        Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm_fixture("count_loop"))}}));
    // No time at all for each slice: one call each.
    s.plugin_run_handover = std::chrono::milliseconds(0);
    // The counter is a global shared by the whole test program, so it is reset right before the
    // run whose calls are counted.
    counted_calls = 0;
    ASSERT_TRUE(execute_command(s, "plugin.run", Json{{"id", "t.count"}}));
    ASSERT_TRUE(s.plugin_run);
    // The command itself runs the first slice. With no time allowed, that slice pauses as soon as
    // its first call returns.
    EXPECT_EQ(counted_calls, 1u);
    // Counting starts at 2 because the command already made call 1. Each step then adds exactly
    // one call, so after the frame numbered 5 there are five.
    for (std::uint64_t frame = 2; frame <= 5; ++frame) {
        EXPECT_TRUE(step_plugin_run(s, std::chrono::milliseconds(0)));
        EXPECT_EQ(counted_calls, frame);
    }
    // With time to spare the slices go on to the budget, which the calls spend as before.
    while (step_plugin_run(s, std::chrono::hours(1))) {
    }
    // No fuel was given, so the budget is 1,000,000,000. At 10,000 a call that allows at most
    // 100,000 calls, and the loop's own instructions take a small part of it. A count well below
    // this would mean that pausing costs fuel or loses some.
    EXPECT_GT(counted_calls, 99000u);
    auto done = take_finished_command(s);
    ASSERT_TRUE(done);
    ASSERT_FALSE(done->result);
    EXPECT_EQ(done->result.error().text(),
              "Counter: the plugin ran out of its instruction budget (an endless loop?)");
}

TEST(PluginRun, CommandAndLabel) {
    plugin::Manifest m;
    m.name = "Cleanup";
    // Trailing dots and ellipses are dropped from a label in any mixture, so `Sort` followed by a
    // dot, an ellipsis and two more dots is cut back to `Sort`.
    m.commands = {{"tidy", "Tidy\u2026", {}}, {"dots", "Sort.\u2026..", {}}};
    EXPECT_EQ(plugin_undo_label(m, m.commands[0]), "Cleanup: Tidy");
    EXPECT_EQ(plugin_undo_label(m, m.commands[1]), "Cleanup: Sort");
    // With one command left its label adds nothing, so the undo label shrinks to the plug-in's
    // name, although the command still has a label of its own.
    m.commands.resize(1);
    EXPECT_EQ(plugin_undo_label(m, m.commands[0]), "Cleanup");

    Session s = plugin_session();
    Json commands =
        Json::array({Json{{"id", "a"}, {"label", "First…"}}, Json{{"id", "b"}, {"label", "Second"}}});
    ASSERT_TRUE(import_script(s, script_manifest("t.two", "write", commands)));
    auto first = execute_command(s, "plugin.run", Json{{"id", "t.two"}, {"command", ""}});
    ASSERT_TRUE(first) << first.error().text();
    EXPECT_EQ((*first)["command"], "a");
    auto second = execute_command(
        s, "plugin.run",
        Json{{"id", "t.two"}, {"command", "b"}, {"params", Json{{"script", set_x_line(first_child(s), 3)}}}});
    ASSERT_TRUE(second);
    // This plug-in has two commands, so the step's label names the one that ran after the
    // plug-in's name.
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Script: Second");

    struct Case {
        Json params;
        std::string error;
    };
    const Case cases[] = {
        {Json::object(), "invalid parameters for `plugin.run`: `id` required (see plugin.list)"},
        {Json{{"id", "nope"}}, "invalid parameters for `plugin.run`: no plugin `nope` is installed"},
        {Json{{"id", "t.two"}, {"command", "c"}},
         "invalid parameters for `plugin.run`: Script has no command `c`"},
        {Json{{"id", "t.two"}, {"params", 3}}, ""},
    };
    for (const auto& c : cases) {
        auto r = execute_command(s, "plugin.run", c.params);
        ASSERT_FALSE(r) << c.params.dump();
        if (!c.error.empty()) EXPECT_EQ(r.error().text(), c.error);
    }
}

TEST(PluginRun, NoDocumentAndRunLast) {
    // A bare session has no tabs, unlike the one from `plugin_session`, so the registry with the
    // test commands has to be set by hand.
    Session s;
    s.registry = &plugin_test_registry();
    auto none = execute_command(s, "plugins.runLast", Json::object());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(),
              "command `plugins.runLast` is not available right now: no plugin has run yet");
    // Importing needs no open document; only running does.
    ASSERT_TRUE(import_script(s));
    auto r = run_script(s, "out x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "no open document");
    // The refused run still counts as the last one. `plugins.runLast` is therefore available now
    // and fails for the same reason as the run it repeats, instead of saying that no plug-in has
    // run.
    auto again = execute_command(s, "plugins.runLast", Json::object());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "no open document");
    // Removing the plug-in forgets its run.
    ASSERT_TRUE(execute_command(s, "plugin.remove", Json{{"id", "t.script"}}));
    EXPECT_EQ(execute_command(s, "plugins.runLast", Json::object()).error().text(),
              "command `plugins.runLast` is not available right now: no plugin has run yet");
}

TEST(PluginRun, CallsCannotReachFiles) {
    TempFolder dir;
    const std::string file = dir.write("secret.txt", "hidden");
    Session s = plugin_session();
    ASSERT_TRUE(import_script(s));
    // The same command is first called directly. Its success shows that the file and the command
    // work, so the refusal below can only come from being called within a run.
    auto outside = execute_command(s, "test.read", Json{{"path", file}});
    ASSERT_TRUE(outside) << outside.error().text();
    EXPECT_EQ(*outside, "hidden");
    // A step starting with `call` writes the outcome to the output and lets the run go on, so the
    // run succeeds although the call in it was refused. In the line, 1 marks a failed call and the
    // error text follows.
    auto r = run_script(s, "call test.read " + json::json_to_compact_text(Json{{"path", file}}));
    ASSERT_TRUE(r) << r.error().text();
    const auto lines = output_lines(*r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("1 automation path rejected")) << lines[0];
    // The guard must be gone once the run is over. If it stayed, commands called directly in this
    // thread, such as the read above, would be refused too.
    EXPECT_EQ(current_access_guard(), nullptr);
}

TEST(PluginImport, FromAFolderOrItsManifest) {
    TempFolder dir;
    const std::string manifest = json::json_to_compact_text(script_manifest());
    dir.write("brendosta-plugin.json", manifest);
    dir.write("script.wasm", wasm_fixture("script"));
    Session s = plugin_session();
    // Blanks around the path are dropped, and a folder stands for the manifest inside it. Both
    // forms are reported as the same manifest path.
    for (const std::string& path : {"  " + dir.path() + " ", dir.path() + "/brendosta-plugin.json"}) {
        auto r = execute_command(s, "plugin.import", Json{{"path", path}});
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_EQ((*r)["path"], dir.path() + "/brendosta-plugin.json");
        EXPECT_EQ((*r)["loaded"], true);
    }
    // A plug-in imported from disk leaves no module in the session. The run that follows gets it
    // from the file named by `main`, beside the manifest.
    EXPECT_TRUE(s.plugin_modules.empty());
    ASSERT_TRUE(run_script(s, "out read from its file"));

    // Over the manifest cap, counted in KB; a missing module names its path.
    const std::string big = dir.write("big.json", std::string(262145, ' '));
    // The file has 262,145 bytes, one more than 256 times 1,024, so this is the smallest size that
    // must be refused.
    auto r = execute_command(s, "plugin.import", Json{{"path", big}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), big + ": not a file of at most 256 KB");
    // The manifest stays in the folder, so the import gets as far as looking for the module and
    // fails there.
    std::filesystem::remove(dir.path() + "/script.wasm");
    auto gone = execute_command(s, "plugin.import", Json{{"path", dir.path()}});
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().text().starts_with(dir.path() + "/script.wasm: ")) << gone.error().text();
    // The entry imported earlier now fails to run the same way.
    EXPECT_TRUE(run_script(s, "").error().text().starts_with(dir.path() + "/script.wasm: "));
}

TEST(PluginImport, ReplacesInPlaceAndForgetsModulesOnRestart) {
    Session s = plugin_session();
    ASSERT_TRUE(import_script(s, script_manifest("t.a")));
    ASSERT_TRUE(import_script(s, script_manifest("t.b")));
    // Importing `t.a` a second time replaces the entry with that id where it stands. The list
    // keeps two entries with `t.a` still first; removing and appending would have put it after
    // `t.b`.
    auto again = import_script(s, script_manifest("t.a"));
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["replaced"], true);
    EXPECT_TRUE((*again)["path"].is_null());
    EXPECT_TRUE((*again)["source"].is_null());
    auto list = execute_command(s, "plugin.list", Json::object());
    ASSERT_TRUE(list);
    ASSERT_EQ((*list)["plugins"].size(), 2u);
    EXPECT_EQ((*list)["plugins"][0]["id"], "t.a");
    EXPECT_EQ((*list)["plugins"][0]["loaded"], true);
    EXPECT_TRUE((*list)["last"].is_null());
    EXPECT_TRUE(s.plugins_changed);

    // A new session with the saved list knows the plug-ins but not their modules.
    Session fresh = plugin_session();
    // Only the list is carried over, not `plugin_modules`. These plug-ins came without a manifest
    // file, so there is no path to load the module from again and the run has to ask for a new
    // import.
    fresh.plugins = s.plugins;
    auto listed = execute_command(fresh, "plugin.list", Json::object());
    EXPECT_EQ((*listed)["plugins"][0]["loaded"], false);
    auto run = run_script(fresh, "", "t.a");
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().text(), "Script was imported without a manifest file: import it again");

    struct Case {
        Json params;
        std::string error;
    };
    // The cases also fix the order of the checks. The long text has 22,369,625 characters, one
    // more than a multiple of four, which is not valid base64 either; the expected error is about
    // size, so size is judged before decoding. In the next case, 64 is the character code of `@`.
    const Case cases[] = {
        {Json::object(), "pass `path` (a brendosta-plugin.json or its folder), or `manifest` and `wasm`"},
        {Json{{"manifest", script_manifest()}}, "pass the module as `wasm` (base64) with `manifest`"},
        {Json{{"manifest", script_manifest()}, {"wasm", std::string(22369625, 'A')}},
         "the module is too large"},
        {Json{{"manifest", script_manifest()}, {"wasm", "@@@"}},
         "`wasm`: not valid base64 text: Invalid symbol 64, offset 0."},
        {Json{{"manifest", "{\"id\":\"x\"}"}, {"wasm", ""}}, "manifest: "},
    };
    for (const auto& c : cases) {
        auto r = execute_command(s, "plugin.import", c.params);
        ASSERT_FALSE(r);
        // Only the start of the message is compared, because after `manifest: ` the reader's own
        // wording follows.
        EXPECT_TRUE(r.error().text().starts_with("invalid parameters for `plugin.import`: " + c.error))
            << r.error().text();
    }
    // `AAAA` is valid base64 for three zero bytes, which is not a WebAssembly module. It passes
    // the parameter checks and fails on loading, so the message begins with the plug-in's name and
    // not with the parameters.
    auto bad =
        execute_command(s, "plugin.import", Json{{"manifest", script_manifest("t.c")}, {"wasm", "AAAA"}});
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().text().starts_with("Script: not a valid plugin module: ")) << bad.error().text();
    // None of the refused imports may leave an entry behind: the list still holds just `t.a` and
    // `t.b`.
    EXPECT_EQ(s.plugins.size(), 2u);
}

TEST(PluginPanels, ShowEventAndClose) {
    Session s = plugin_session();
    ASSERT_TRUE(import_script(s));
    const std::string panel =
        R"({"title":"Tools","controls":[{"name":"go","type":"button"},{"name":"size","type":"number"},)"
        R"({"name":"hint","type":"note","label":"Hi"}]})";
    // One script serves both kinds of run: the `N` line acts when the command is run and the `E`
    // line when a panel event runs it. The events below pass no script, so it has to come from the
    // parameters kept with the open panel.
    auto shown = run_script(s, "N ui " + panel + "\nE input\n");
    ASSERT_TRUE(shown) << shown.error().text();
    ASSERT_TRUE((*shown)["panel"].is_object());
    EXPECT_EQ((*shown)["panel"]["title"], "Tools");
    ASSERT_EQ(s.plugin_panels.size(), 1u);

    // The control is of type number, so the text `12` is turned into the number 12 before the
    // plug-in sees it. The new value shows up in the event, in the values passed along and in the
    // panel of the report.
    auto ev =
        execute_command(s, "plugin.event", Json{{"id", "t.script"}, {"control", "size"}, {"value", "12"}});
    ASSERT_TRUE(ev) << ev.error().text();
    auto input = json::json_value_from_text(output_lines(*ev).at(0));
    ASSERT_TRUE(input);
    EXPECT_TRUE(json::json_value_eq((*input)["event"], Json{{"control", "size"}, {"value", 12.0}}));
    EXPECT_TRUE(json::json_value_eq((*input)["values"]["size"], Json(12.0)));
    EXPECT_TRUE(json::json_value_eq((*ev)["panel"]["values"]["size"], Json(12.0)));

    // A button holds no value, so the 5 sent with it is dropped and the plug-in sees null.
    auto button =
        execute_command(s, "plugin.event", Json{{"id", "t.script"}, {"control", "go"}, {"value", 5}});
    ASSERT_TRUE(button);
    input = json::json_value_from_text(output_lines(*button).at(0));
    EXPECT_TRUE((*input)["event"]["value"].is_null());

    struct Case {
        Json params;
        std::string error;
    };
    // Null counts as missing, but other values that are not text are read as their text: the id 5
    // is looked up as `5` and the control true as `true`. A note such as `hint` is part of the
    // panel yet cannot send events.
    const Case cases[] = {
        {Json{{"control", "go"}}, "`id` required (the plugin whose panel is open)"},
        {Json{{"id", nullptr}, {"control", "go"}}, "`id` required (the plugin whose panel is open)"},
        {Json::array({"t.script", "go"}), "`id` required (the plugin whose panel is open)"},
        {Json{{"id", "t.script"}, {"control", nullptr}}, "`control` required (a control's name)"},
        {Json{{"id", "t.script"}}, "`control` required (a control's name)"},
        {Json{{"id", "t.other"}, {"control", "go"}}, "`t.other` has no panel open"},
        {Json{{"id", "t.script"}, {"control", "hint"}}, "the panel has no control `hint`"},
        {Json{{"id", 5}, {"control", "go"}}, "`5` has no panel open"},
        {Json{{"id", "t.script"}, {"control", true}}, "the panel has no control `true`"},
        {Json{{"id", "t.script"}, {"control", 2.5}}, "the panel has no control `2.5`"},
    };
    for (const auto& c : cases) {
        auto r = execute_command(s, "plugin.event", c.params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text(), "invalid parameters for `plugin.event`: " + c.error);
    }
    auto ui = execute_command(s, "plugin.ui", Json::object());
    ASSERT_TRUE(ui);
    EXPECT_EQ((*ui)["plugin"], "t.script");
    // Closing succeeds whether or not a panel is open; `closed` tells which it was, so a second
    // close gives false and no error.
    EXPECT_TRUE(json::json_value_eq(*execute_command(s, "plugin.close", Json{{"id", "t.script"}}),
                                    Json{{"closed", true}}));
    EXPECT_TRUE(json::json_value_eq(*execute_command(s, "plugin.close", Json{{"id", "t.script"}}),
                                    Json{{"closed", false}}));
    EXPECT_TRUE(execute_command(s, "plugin.ui", Json::object())->is_null());
}

// A panel's event runs with the other panels left where they are: a run that fails by its own report
// keeps its panel in place with the new value, one that breaks a limit closes that panel alone.
TEST(PluginPanels, EventsKeepThePanelOrder) {
    Session s = plugin_session();
    const std::string panel = R"({"title":"T","controls":[{"name":"size","type":"number"}]})";
    const std::string too_long(9000, 'x');
    // Three plug-ins with the same panel differ in how their event ends: `t.a` succeeds, `t.b`
    // reports a failure, and `t.c` writes a log line of 9,000 characters, which is over the limit.
    const std::pair<std::string, std::string> plugins[] = {
        {"t.a", "N ui " + panel + "\nE input\n"},
        {"t.b", "N ui " + panel + "\nE fail\n"},
        {"t.c", "N ui " + panel + "\nE log " + too_long + "\n"},
    };
    for (const auto& [id, script] : plugins) {
        ASSERT_TRUE(import_script(s, script_manifest(id)));
        auto shown = run_script(s, script, id);
        ASSERT_TRUE(shown) << shown.error().text();
    }
    auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& p : s.plugin_panels)
            out.push_back(p.manifest.id);
        return out;
    };
    auto event = [&](const std::string& id, double size) {
        return execute_command(s, "plugin.event",
                               Json{{"id", id}, {"control", "size"}, {"value", json::json_f64(size)}});
    };
    const std::vector<std::string> all = {"t.a", "t.b", "t.c"};
    ASSERT_EQ(ids(), all);

    auto a = event("t.a", 3);
    ASSERT_TRUE(a) << a.error().text();
    EXPECT_EQ((*a)["plugin"], "t.a");
    EXPECT_EQ((*a)["command"], "go");
    EXPECT_TRUE(json::json_value_eq((*a)["panel"]["values"]["size"], json::json_f64(3)));
    EXPECT_EQ(ids(), all);

    auto b = event("t.b", 4);
    ASSERT_FALSE(b);
    ASSERT_EQ(ids(), all);
    // The value entered by the user is not taken back with the failed run: `t.b` is still second
    // and now holds 4.
    EXPECT_TRUE(json::json_value_eq(s.plugin_panels[1].values.at("size"), json::json_f64(4)));

    auto c = event("t.c", 5);
    ASSERT_FALSE(c);
    ASSERT_EQ(ids(), (std::vector<std::string>{"t.a", "t.b"}));

    a = event("t.a", 6);
    ASSERT_TRUE(a) << a.error().text();
    EXPECT_TRUE(json::json_value_eq(s.plugin_panels[0].values.at("size"), json::json_f64(6)));
    // Another event for `t.a` changes its own panel only; the 4 kept from the failed run of `t.b`
    // must still be there.
    EXPECT_TRUE(json::json_value_eq(s.plugin_panels[1].values.at("size"), json::json_f64(4)));
}

// The report written member by member into its block reads, prints and looks up as the same value built
// as a tree, with a panel of every kind of member and without one.
TEST(PluginPanels, RunReportIsTheValueTree) {
    Session s = plugin_session();
    // The panel gets no title of its own, so the report is expected to show the manifest's name,
    // `Pan`, in its place.
    OpenPanel panel;
    panel.manifest.id = "t.p";
    panel.manifest.name = "Pan";
    panel.command = "go";
    plugin::Param size{.name = "size", .label = "Size", .type = plugin::ParamKind::number};
    size.default_value = json::json_f64(3.5);
    size.min = 1;
    size.max = 10;
    plugin::Param mode{.name = "mode", .type = plugin::ParamKind::select};
    mode.options = {"a", "b"};
    // The three controls cover the optional members: `size` has a label, a default and a range,
    // `mode` has options, and the button has none of these. Members that are not set must be left
    // out of the report, not written as null.
    panel.controls = {size, mode, plugin::Param{.name = "go", .type = plugin::ParamKind::button}};
    panel.values = {{"mode", Json("a")}, {"size", json::json_f64(4.5)}};
    plugin::RunOutput out;
    out.logs = {"one", "two"};
    out.output = "[1,2]";
    out.calls = 3;
    out.fuel_used = 1234;

    const Json controls = Json::array({
        Json{{"default", json::json_f64(3.5)},
             {"label", "Size"},
             {"max", json::json_f64(10)},
             {"min", json::json_f64(1)},
             {"name", "size"},
             {"type", "number"}},
        Json{{"name", "mode"}, {"options", Json::array({"a", "b"})}, {"type", "select"}},
        Json{{"name", "go"}, {"type", "button"}},
    });
    // Members are listed here from the last name to the first. Comparing the printed texts
    // therefore also checks that the report keeps the order in which a Json object prints its
    // members.
    const Json panel_tree{{"values", Json{{"size", json::json_f64(4.5)}, {"mode", "a"}}},
                          {"title", "Pan"},
                          {"plugin", "t.p"},
                          {"controls", controls},
                          {"command", "go"}};
    auto tree = [&](const Json& shown) {
        return Json{{"plugin", "t.p"},
                    {"panel", shown},
                    {"output", Json::array({json::json_uint(1), json::json_uint(2)})},
                    {"logs", Json::array({"one", "two"})},
                    {"fuel", json::json_uint(1234)},
                    {"command", "go"},
                    {"calls", json::json_uint(3)}};
    };
    for (bool open : {true, false}) {
        // The report looks up the panel in the session by plug-in id. Emptying the list first
        // gives one pass with the panel open and one where `panel` must be null.
        s.plugin_panels.clear();
        if (open) s.plugin_panels.push_back(panel);
        const Json report = plugin_run_result_json(s, "t.p", "go", out);
        const Json expected = tree(open ? panel_tree : Json());
        // The text comparison catches a difference in order or number format, and the value
        // comparison one in structure. The lookups by key below check that a block written
        // directly can also be searched like a built object.
        EXPECT_EQ(json::json_to_compact_text(report), json::json_to_compact_text(expected));
        EXPECT_TRUE(json::json_value_eq(report, expected));
        for (const char* key : {"calls", "command", "fuel", "logs", "output", "panel", "plugin"})
            EXPECT_TRUE(report.contains(key)) << key;
        if (!open) continue;
        EXPECT_EQ(report["panel"]["values"]["size"], json::json_f64(4.5));
        EXPECT_EQ(report["panel"]["title"], "Pan");
        EXPECT_EQ(json::json_to_compact_text(panel_json(panel)), json::json_to_compact_text(panel_tree));
    }
}

// The run input written out directly reads as the same text as the value tree printed.
TEST(PluginPanels, RunInputTextIsThePrintedValue) {
    using Values = std::map<std::string, Json, std::less<>>;
    // The selection, event, parameters and values feed both the writer under test and the expected
    // tree. An absent event or values must leave the member out, while an empty set of values must
    // still give `"values":{}`. With `open` false there is no active document.
    struct Case {
        std::vector<NodeId> selection;
        std::optional<std::pair<std::string, Json>> event;
        Json params;
        std::optional<Values> values;
        bool open = true;
    };
    // 18446744073709551615 is the largest 64-bit id and must be printed in full, neither negative
    // nor rounded. The texts hold quotes, backslashes, line breaks, control characters and
    // accented letters, since an error in escaping would show there first.
    const Case cases[] = {
        {{}, std::nullopt, Json::object(), std::nullopt},
        {{3, 18446744073709551615u},
         std::nullopt,
         Json{{"b", Json::array({1, -2, 0.5})}, {"a", "\"q\"\n"}},
         std::nullopt},
        {{7},
         std::pair<std::string, Json>{"size", Json(12.5)},
         Json{{"z", Json{{"deep", Json::array()}}}},
         Values{{"size", Json(12.5)}, {"b", Json("\u00e9\u0001")}, {"a", Json()}}},
        {{}, std::pair<std::string, Json>{"go \"x\"", Json()}, Json::object(), Values{}},
        {{5},
         std::pair<std::string, Json>{"t", Json("a\"b\\\u00e9\n")},
         Json{{"k", Json::object()}},
         Values{{"e", Json::object()}, {"t", Json("a\"b\\\u00e9\n")}, {"u", Json::array()}}},
        // Plain texts only, written without the printer; then one value that is no text.
        {{3, 18446744073709551615u},
         std::pair<std::string, Json>{"go", Json("x\u00e9\x7f")},
         Json::object(),
         Values{{"a", Json("x")}, {"b", Json("")}, {"c d", Json("\u00e9")}}},
        {{},
         std::pair<std::string, Json>{"go", Json("back\\slash")},
         Json::object(),
         Values{{"a", Json("x")}}},
        {{9}, std::pair<std::string, Json>{"go", Json()}, Json::object(), Values{{"a", Json("x")}}},
        {{4},
         std::pair<std::string, Json>{"go", Json("x")},
         Json::object(),
         Values{{"a", Json("x")}, {"b", Json(true)}}},
        {{1, 2},
         std::pair<std::string, Json>{"go", Json("x")},
         Json::object(),
         Values{{"a", Json("y")}},
         false},
        {{1, 2},
         std::pair<std::string, Json>{"c", Json{{"k", Json::array({true, nullptr})}}},
         Json::object(),
         Values{{"c", Json{{"k", Json::array({true, nullptr})}}}},
         false},
    };
    for (const auto& c : cases) {
        Session s = plugin_session();
        s.tabs[0].selection = c.selection;
        // An index one past the last tab means that no document is active. The first tab keeps its
        // selection, yet the input must show an empty one.
        if (!c.open) s.active = s.tabs.size();
        Json selection = Json::array();
        if (c.open)
            for (NodeId id : c.selection)
                selection.push_back(json::json_uint(id));
        Json want{
            {"api", json::json_uint(3)}, {"command", "go"}, {"params", c.params}, {"selection", selection}};
        if (c.event) want["event"] = Json{{"control", c.event->first}, {"value", c.event->second}};
        if (c.values) {
            Json values = Json::object();
            for (const auto& [k, v] : *c.values)
                values[k] = v;
            want["values"] = values;
        }
        std::optional<RunEvent> event;
        if (c.event) event.emplace(RunEvent{c.event->first, c.event->second});
        // The texts are compared character by character, so the order of members and the escaping
        // must match the printer's. Fuel is charged by the bytes of this input, which makes its
        // exact length matter too.
        EXPECT_EQ(plugin_run_input(s, 3, "go", event ? &*event : nullptr, c.params,
                                   c.values ? &*c.values : nullptr),
                  json::json_to_compact_text(want));
    }
}

TEST(PluginManage, QueuesTheWindowAndLists) {
    Session s = plugin_session();
    ASSERT_TRUE(import_script(s));
    auto list = execute_command(s, "plugin.list", Json::object());
    auto manage = execute_command(s, "plugins.manage", Json::object());
    ASSERT_TRUE(manage);
    // Opening the window answers with the same list as `plugin.list`, so a caller without a window
    // still gets the content; the window itself is only queued as a request.
    EXPECT_TRUE(json::json_value_eq(*manage, *list));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].name, "dialog.plugins");
}

TEST(PluginSettings, ThroughARunAndRemoval) {
    Session s = plugin_session();
    ASSERT_TRUE(import_script(s));
    // A setting is stored as JSON text. The bare word `hello` is no JSON and is refused, the
    // quoted one is stored, and the last two steps read a key that exists and one that does not.
    auto r = run_script(s, "set k hello\nset k \"hello\"\nget k\nget missing\n");
    ASSERT_TRUE(r) << r.error().text();
    const auto lines = output_lines(*r);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("1 a setting must be JSON: ")) << lines[0];
    // Each output line is a status, a blank and the reply, so `substr(2)` leaves the reply of the
    // first step. The successful `set` returns 0 and writes no reply.
    EXPECT_EQ(lines[1], "0 " + lines[0].substr(2));  // the reply is left as it was
    EXPECT_EQ(lines[2], "0 \"hello\"");
    EXPECT_EQ(lines[3], "1 ");
    // A failed run keeps the settings it stored.
    ASSERT_FALSE(run_script(s, "set n 1\nfail"));
    // Settings lie outside what a failed run takes back, unlike the documents, tabs and journal
    // checked in `AFailedRunLeavesNoTrace`.
    EXPECT_EQ(get_plugin_setting(s, "t.script", "n"), "1");
    ASSERT_TRUE(execute_command(s, "plugin.remove", Json{{"id", "t.script"}}));
    // Removal drops all settings stored under the plug-in's id, so importing the same id again
    // starts without them.
    EXPECT_FALSE(s.plugin_settings.contains("t.script"));
}

}  // namespace
}  // namespace brendosta::engine
