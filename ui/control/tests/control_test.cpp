/*
 * Exercises control requests by calling `ui_control` directly and by passing them through the
 * queue, which a window's frame, the gap between frames, the background pass for hidden windows or
 * the caller's own thread may serve. `request` builds a request together with the slot its reply
 * lands in, and `reply_of` looks into that slot without waiting, so a test can tell after each
 * step which requests have been answered. FakeToolkit supplies the clock and the windows'
 * visibility and records what it was asked to do. Tests that run commands build their own
 * AppState, since commands change the session.
 */
#include "ui/control/control_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/base64.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/dispatcher.h"
#include "engine/ui_requests.h"
#include "json/print.h"
#include "model/document.h"
#include "model/tree.h"
#include "render/codecs/image_encoders.h"
#include "ui/control/control_pump.h"
#include "ui/state/async_commands.h"

namespace brendosta::ui {
namespace {

// A toolkit without a screen: the test sets `time` and `hidden`, and the recorded calls show what
// the code under test asked for.
class FakeToolkit final : public Toolkit {
  public:
    // In seconds, and moved only by the test, so expiry can be checked at its exact limit.
    double time = 0;
    std::vector<std::uint64_t> repaints;
    std::vector<std::uint64_t> captures;
    // A window missing from this map has unknown visibility, which is a third state beside hidden
    // and visible.
    std::map<std::uint64_t, bool> hidden;
    bool closed = false;
    double now() const override { return time; }
    void repaint(std::uint64_t window) override { repaints.push_back(window); }
    // Does nothing, so a delayed repaint never shows up in `repaints`.
    void repaint_after(std::uint64_t, double) override {}
    std::optional<bool> window_hidden(std::uint64_t window) const override {
        auto it = hidden.find(window);
        if (it == hidden.end()) return std::nullopt;
        return it->second;
    }
    void capture_screenshot(std::uint64_t window) override { captures.push_back(window); }
    void close_main_window() override { closed = true; }
};

// One open file with one page, which is made current by hand before the document moves into the
// session. The session's first tab then holds it, and the main window shows it.
AppState app_with_document(std::string name = "Plan") {
    model::Document doc = model::new_document(std::move(name));
    doc.current_page = model::add_page(doc, "Page 1");
    return app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
}

// The slot is shared with the request, so the test can still read the reply after moving the
// request into the app's queue.
struct Sent {
    ControlRequest request;
    std::shared_ptr<ReplySlot> slot;
};

// Goes through the same parsing as a client's message, which also fills in the slot. Tests with
// several requests pass distinct ids.
Sent request(std::string method, json::Json params = json::Json::object(), json::Json id = 1) {
    Sent s;
    s.request =
        control_request_from_value(json::Json{{"id", id}, {"method", method}, {"params", params}}, s.slot);
    return s;
}

// With a zero wait this never blocks: an empty result means that nothing has answered so far.
std::optional<ControlReply> reply_of(Sent& s) {
    return wait_for_reply(*s.slot, std::chrono::milliseconds(0));
}

// Method names are matched by exact case. A parameter of the wrong type or range counts as
// missing, hence "required" for a command of 5 or an id of -3, while a well-formed number that
// names nothing gets an error quoting it.
TEST(ControlMethods, UnknownMethodsAndRequiredParameters) {
    AppState app = app_with_document();
    EXPECT_EQ(ui_control(app, "", {}).error(), "unknown method ``");
    EXPECT_EQ(ui_control(app, "Engine.Execute", {}).error(), "unknown method `Engine.Execute`");
    EXPECT_EQ(ui_control(app, "engine.execute", json::Json{{"command", 5}}).error(), "`command` required");
    EXPECT_EQ(ui_control(app, "node.get", json::Json{{"id", -3}}).error(), "`id` required");
    EXPECT_EQ(ui_control(app, "window.focus", {}).error(), "`id` required");
    EXPECT_EQ(ui_control(app, "window.focus", json::Json{{"id", 4}}).error(), "no window 4");
    EXPECT_EQ(ui_control(app, "window.new", json::Json{{"index", 9}}).error(), "no open file 9");
}

// A client's plug-in run that outlasts its wait is told it goes on, with an id; asking with the id waits
// for the same run's end, and once it ended answers that end again, never starting another run.
TEST(ControlMethods, APluginRunPastItsWaitGivesAnIdThatWaitsForTheSameRun) {
    // Opened in binary mode because newline translation on some platforms would alter the module's
    // bytes.
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/change_then_loop.wasm", std::ios::binary);
    const std::string wasm{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(wasm.empty());
    AppState app = app_with_document();
    // The `id` here is what `plugin.run` is given below, and `name` is what the messages to the
    // client begin with.
    const json::Json manifest{
        {"api", 1u},         {"commands", json::Json::array({json::Json{{"id", "go"}, {"label", "Go"}}})},
        {"id", "t.spin"},    {"main", "change_then_loop.wasm"},
        {"name", "Spinner"}, {"permissions", json::Json{{"access", "write"}}}};
    ASSERT_TRUE(
        engine::execute_command(app.session, "plugin.import",
                                json::Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm)}}));
    // With no wait at all, the first delivery after the start already finds the run overdue, so
    // the test needs no sleeping.
    app.plugin_run_answer_wait = std::chrono::milliseconds(0);
    const auto execute = [](json::Json params) {
        return request("engine.execute",
                       json::Json{{"command", "plugin.run"}, {"params", std::move(params)}});
    };

    // The fuel bounds the run's instructions, so the loop ends with an error the test can expect
    // rather than going on for ever.
    Sent first = execute(json::Json{{"id", "t.spin"}, {"fuel", 30000000}});
    answer_control_request(app, first.request);
    ASSERT_TRUE(app.session.plugin_run);
    // Starting the run doesn't answer the client; the delivery below does.
    EXPECT_FALSE(reply_of(first));
    deliver_finished_commands(app, nullptr);
    auto told = reply_of(first);
    ASSERT_TRUE(told && told->outcome) << (told ? told->outcome.error() : "no answer");
    EXPECT_EQ((*told->outcome)["running"], true);
    ASSERT_TRUE((*told->outcome)["run"].is_string());
    const std::string id = (*told->outcome)["run"].get<std::string>();
    // The message quotes the exact parameter to send back, so a client can carry on from the text
    // alone.
    EXPECT_EQ((*told->outcome)["message"], "Spinner is still running: `plugin.run` with {\"run\": \"" + id +
                                               "\"} waits for its end without starting it again");

    // Asked again by its id: the same run, which the client waits for.
    const engine::PluginRunInProgress* running = app.session.plugin_run.get();
    Sent again = execute(json::Json{{"id", "t.spin"}, {"run", id}});
    // Unlike the first request, this one gets no "still running" answer at once; it stays open
    // until the run has ended.
    answer_control_request(app, again.request);
    EXPECT_EQ(app.session.plugin_run.get(), running);
    EXPECT_FALSE(reply_of(again));
    // Runs slice by slice until the step reports that nothing is left to do, as successive frames
    // would.
    while (engine::step_plugin_run(app.session, engine::kPluginSliceEachFrame)) {
    }
    deliver_finished_commands(app, nullptr);
    const std::string spent = "Spinner: the plugin ran out of its instruction budget (an endless loop?)";
    auto ended = reply_of(again);
    ASSERT_TRUE(ended);
    // The run's failure goes to the request that waited for it; the first request already had its
    // answer.
    EXPECT_EQ(ended->outcome, ControlOutcome(tl::unexpected(spent)));

    // After its end the id answers that end, and starts nothing; one never given is told so.
    Sent late = execute(json::Json{{"id", "t.spin"}, {"run", id}});
    // Answered at once, without a delivery pass in between: the end is kept under the run's id,
    // and no run is started to find it.
    answer_control_request(app, late.request);
    EXPECT_FALSE(app.session.plugin_run);
    auto kept = reply_of(late);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->outcome, ControlOutcome(tl::unexpected(spent)));
    // An id of the right shape that was not handed out must be refused, not taken as a wish to
    // start the plug-in.
    Sent unknown = execute(json::Json{{"id", "t.spin"}, {"run", "0-1"}});
    answer_control_request(app, unknown.request);
    EXPECT_FALSE(app.session.plugin_run);
    auto refused = reply_of(unknown);
    ASSERT_TRUE(refused);
    EXPECT_EQ(
        refused->outcome,
        ControlOutcome(tl::unexpected(std::string("no plug-in run `0-1` is going on or has ended lately (the "
                                                  "editor keeps the ends of the last 16)"))));
}

TEST(ControlMethods, WindowNewAndFocusAtTheirBounds) {
    struct Case {
        std::string method;
        json::Json params;
        std::optional<std::string> error;  // none: succeeds
    };
    // Each bound is tried from both sides. With one tab, index 0 is the last valid one; window 0
    // is the main window, which exists without a record in `app.windows`.
    const std::vector<Case> cases = {
        {"window.new", json::Json{{"index", 1}}, "no open file 1"},  // one past the last tab
        {"window.new", json::Json{{"index", 0}}, std::nullopt},
        {"window.focus", json::Json{{"id", 9}}, "no window 9"},
        {"window.focus", json::Json{{"id", 0}}, std::nullopt},
    };
    for (const Case& c : cases) {
        AppState app = app_with_document();
        // A focus that none of the cases asks for, so that a change to 0 or 1 is visible.
        app.focused_window = 7;
        const auto r = ui_control(app, c.method, c.params);
        // Holds for success as well: a new window takes over the tab instead of copying it.
        EXPECT_EQ(app.session.tabs.size(), 1u) << c.params.dump();
        if (c.error) {
            ASSERT_FALSE(r) << c.params.dump();
            EXPECT_EQ(r.error(), *c.error);
            EXPECT_TRUE(app.window_requests.empty());
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        if (c.method == "window.new") {
            // The tab moves to the new window, which takes the focus.
            EXPECT_EQ(*r, (json::Json{{"window", json::json_uint(1)}}));
            EXPECT_EQ(app.focused_window, 1u);
            ASSERT_EQ(app.windows.size(), 1u);
            EXPECT_EQ(app.windows[0].documents, std::vector<std::uint64_t>{app.session.tabs[0].id});
            continue;
        }
        // Focusing sets the state at once and also leaves a request behind, for the interface to
        // bring the window forward.
        EXPECT_EQ(*r, (json::Json{{"focused", json::json_uint(0)}}));
        EXPECT_EQ(app.focused_window, 0u);
        ASSERT_EQ(app.window_requests.size(), 1u);
        EXPECT_EQ(app.window_requests[0].name, "window.focus");
    }
}

TEST(ControlMethods, EngineExecuteDropsDialogsAndServesTheOtherRequests) {
    AppState app = app_with_document();
    // Static because the session keeps only a pointer to the registry. The command emits two
    // interface requests, one that would open a modal dialog and one that switches a panel, and
    // echoes its parameters.
    static const engine::CommandRegistry registry({
        {"test.asks", "Asks", "{}",
         [](engine::Session& s, const json::Json& p) -> engine::CommandResult {
             engine::emit_ui_event(s, "dialog.about", {});
             engine::emit_ui_event(s, "panel.prototype", {});
             return json::Json{{"params", p}};
         },
         false},
    });
    app.session.registry = &registry;
    bool dialog = false;
    // The flag is set only if the dialog's request is served, which must not happen for a control
    // client.
    app.request_hooks["dialog.about"] = [&](AppState&, const json::Json&) { dialog = true; };
    auto r = ui_control(app, "engine.execute", json::Json{{"command", "test.asks"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["params"], json::Json::object());  // no params: an empty object
    EXPECT_FALSE(dialog);
    EXPECT_EQ(app.right_tab, RightTab::prototype);
    // An explicit null is passed on as null; only a missing `params` is replaced by an empty
    // object.
    r = ui_control(app, "engine.execute", json::Json{{"command", "test.asks"}, {"params", nullptr}});
    ASSERT_TRUE(r);
    EXPECT_TRUE((*r)["params"].is_null());
    // The error text is the engine's own, passed through unchanged.
    EXPECT_EQ(ui_control(app, "engine.execute", json::Json{{"command", "no.such"}}).error(),
              engine::EngineError(engine::UnknownCommand{"no.such"}).text());
}

TEST(ControlMethods, NodeGetTakesTheTextFormOfAnId) {
    AppState app = app_with_document();
    const model::NodeId page = *app.session.tabs[0].document->current_page;
    auto by_number = ui_control(app, "node.get", json::Json{{"id", json::json_uint(page)}});
    // The text form is "0:" and the number, so page 1 is "0:1". Both spellings must give the same
    // report.
    auto by_text = ui_control(app, "node.get", json::Json{{"id", "0:" + std::to_string(page)}});
    ASSERT_TRUE(by_number && by_text);
    EXPECT_EQ(*by_number, *by_text);
    EXPECT_EQ((*by_number)["name"], "Page 1");
    // Without a document the request is refused before the id matters.
    AppState empty = app_state_new(engine::Session{}, PlatformServices{});
    EXPECT_EQ(ui_control(empty, "node.get", json::Json{{"id", 1}}).error(), "no open document");
}

TEST(ControlMethods, QuitRefusesUnsavedDocumentsUnlessForced) {
    AppState app = app_with_document("Plan");
    FakeToolkit toolkit;
    app.toolkit = &toolkit;
    app.session.tabs[0].saved = nullptr;  // never saved: unsaved changes
    ASSERT_TRUE(engine::has_unsaved_changes(app.session.tabs[0]));
    auto refused = ui_control(app, "app.quit", {});
    ASSERT_FALSE(refused);
    // The refusal names the files concerned, and the two checks after it show that nothing has
    // been set in motion: the window stays open and `quitting` unset.
    EXPECT_TRUE(refused.error().starts_with("unsaved changes in Plan: save or close them first"));
    EXPECT_FALSE(toolkit.closed);
    EXPECT_FALSE(app.quitting);
    auto forced = ui_control(app, "app.quit", json::Json{{"force", true}});
    ASSERT_TRUE(forced);
    // Forcing still lists the unsaved files in the answer, so the client learns what it left
    // behind.
    EXPECT_EQ(*forced, (json::Json{{"ok", true}, {"recoveryKept", true}, {"unsaved", {"Plan"}}}));
    EXPECT_TRUE(toolkit.closed);
    EXPECT_TRUE(app.quitting);
}

// Without files the window has the application's title and a null `active`. An unsaved file gets a
// bullet after its name in `title` alone; `active` and `files` keep the plain name, so a client
// can compare them.
TEST(ControlMethods, WindowEntries) {
    AppState empty = app_state_new(engine::Session{}, PlatformServices{});
    EXPECT_EQ(window_entry_json(empty, 0), (json::Json{{"active", nullptr},
                                                       {"files", json::Json::array()},
                                                       {"focused", true},
                                                       {"id", 0},
                                                       {"main", true},
                                                       {"title", "Pelto"}}));
    AppState app = app_with_document("Plan");
    app.session.tabs[0].saved = nullptr;
    json::Json entry = window_entry_json(app, 0);
    EXPECT_EQ(entry["title"], "Plan \u2022");
    EXPECT_EQ(entry["active"], "Plan");
    EXPECT_EQ(entry["files"], json::Json::array({"Plan"}));
}

TEST(ControlMethods, ScreenshotPixelsComeOutStraight) {
    // The pixels come in with their colour multiplied by alpha and must go out divided by it: 64 *
    // 255 / 128 is 127.5, rounded to 128. The second pixel has alpha 0, where no division is
    // possible, so its bytes stay 9, 8, 7.
    ScreenshotImage image{0, 2, 1, {64, 0, 0, 128, 9, 8, 7, 0}};
    auto r = screenshot_result(image, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["format"], "png");
    EXPECT_EQ((*r)["width"], 2);
    auto png = base::base64_decode((*r)["data"].get<std::string>());
    ASSERT_TRUE(png);
    // The reference encoding of the converted pixels.
    const std::vector<std::uint8_t> straight = {128, 0, 0, 128, 9, 8, 7, 0};
    auto expected = render::encode_png_rgba(straight, 2, 1, std::nullopt);
    ASSERT_TRUE(expected);
    EXPECT_EQ(*png, std::string(expected->begin(), expected->end()));

    // A 2 by 2 image needs 16 bytes, and 15 is one short.
    ScreenshotImage short_buffer{0, 2, 2, std::vector<std::uint8_t>(15)};
    EXPECT_EQ(screenshot_result(short_buffer, std::nullopt).error(), "bad screenshot buffer");
    // The byte count of this size exceeds 64 bits; the image must be refused without its size
    // being trusted or allocated.
    ScreenshotImage huge{0, 0xFFFFFFFF, 0xFFFFFFFF, {}};
    EXPECT_EQ(screenshot_result(huge, std::nullopt).error(), "bad screenshot buffer");
}

TEST(ControlMethods, ScreenshotPathMustLieInAWriteRoot) {
    const auto root = std::filesystem::temp_directory_path() / "pelto_ui_shot_root";
    std::filesystem::create_directories(root);
    // The first list holds the read roots and stays empty; the second makes `root` the one place
    // that may be written to.
    auto guard = engine::parse_automation_roots_args({}, {root.string()});
    ASSERT_TRUE(guard);
    ScreenshotImage image{0, 1, 1, {1, 2, 3, 255}};
    const auto outside = std::filesystem::temp_directory_path() / "pelto_ui_shot_outside.png";
    // Clears what an earlier run may have left, or the check that no file was made could fail for
    // the wrong reason.
    std::filesystem::remove(outside);
    auto shared = std::make_shared<const engine::AccessGuard>(*guard);
    // The guard holds for the duration of the call and reaches `screenshot_result` through its
    // surroundings, not as an argument.
    auto refused =
        engine::with_access_guard(shared, [&] { return screenshot_result(image, outside.string()); });
    EXPECT_FALSE(refused);
    // The path is judged before the file is opened, so a refusal leaves not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(outside));
    const auto inside = (root / "shot.png").string();
    auto written = engine::with_access_guard(shared, [&] { return screenshot_result(image, inside); });
    ASSERT_TRUE(written) << written.error();
    // When a path is given, the answer names the file written.
    EXPECT_EQ((*written)["path"], inside);
    EXPECT_TRUE(std::filesystem::exists(inside));
    std::filesystem::remove_all(root);
}

TEST(ControlMethods, CatalogueEntries) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    auto list = ui_control(app, "engine.commands", {});
    ASSERT_TRUE(list && list->is_array());
    // Keyed by id so that the checks don't depend on the catalogue's order; `at` throws, and so
    // fails the test, when a command is missing.
    std::map<std::string, json::Json> by_id;
    for (const auto& e : *list)
        by_id.emplace(e["id"].get<std::string>(), e);
    EXPECT_EQ(by_id.at("view.fullscreen")["shortcut"], "F11");
    EXPECT_EQ(by_id.at("tool.move")["shortcut"], "V");
    EXPECT_EQ(by_id.at("node.get")["undoable"], false);
    EXPECT_EQ(by_id.at("node.get")["label"], "Get layer");
    // The menu path of the command's first menu row; the registered title stays the label.
    EXPECT_EQ(by_id.at("file.new")["menu"], "File");
    EXPECT_EQ(by_id.at("select.sameFill")["menu"], "Edit/Select all with same");
    EXPECT_EQ(by_id.at("select.sameFill")["label"], "Select same fill");
    // A command with no menu row says so with null instead of leaving the key out.
    EXPECT_EQ(by_id.at("node.get")["menu"], nullptr);
}

TEST(ControlMethods, KeysNudgeOrAreRefused) {
    AppState app = app_with_document();
    auto made = ui_control(
        app, "engine.execute",
        json::Json{{"command", "node.create"},
                   {"params", {{"type", "rectangle"}, {"x", 50}, {"y", 50}, {"width", 10}, {"height", 10}}}});
    ASSERT_TRUE(made) << made.error();
    // Creating a layer selects it, so the key below has something to move.
    const model::NodeId id = app.session.tabs[0].selection.at(0);
    // Reads the position back through `node.get`, as a client would see it.
    auto y_of = [&] {
        auto r = ui_control(app, "node.get", json::Json{{"id", json::json_uint(id)}});
        return (*r)["y"].get<double>();
    };
    const double before = y_of();
    auto moved = ui_control(app, "ui.key", json::Json{{"key", "ArrowUp"}, {"shift", true}});
    ASSERT_TRUE(moved) << moved.error();
    // Shift picks the large nudge, and up means a smaller y.
    EXPECT_EQ(y_of(), before - app.session.prefs.nudge_big);
    // Unknown keys and missing parameters are told apart: the first error quotes the name, the
    // others name the parameter.
    EXPECT_EQ(ui_control(app, "ui.key", json::Json{{"key", "NoSuchKey"}}).error(), "unknown key `NoSuchKey`");
    EXPECT_EQ(ui_control(app, "ui.key", json::Json::object()).error(), "`key` required");
    EXPECT_EQ(ui_control(app, "ui.type", json::Json{{"text", 3}}).error(), "`text` required");
}

TEST(ControlMethods, ADigitKeySetsTheSelectionsOpacity) {
    AppState app = app_with_document();
    // A digit is a shortcut only while something is selected; otherwise it is refused like any
    // other key without a use.
    EXPECT_EQ(ui_control(app, "ui.key", json::Json{{"key", "5"}}).error(),
              "no shortcut `5`");  // nothing selected
    ASSERT_TRUE(ui_control(
        app, "engine.execute",
        json::Json{{"command", "node.create"},
                   {"params", {{"type", "rectangle"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}}}));
    const engine::NodeId id = app.session.tabs[0].selection.at(0);
    auto digit = ui_control(app, "ui.key", json::Json{{"key", "5"}});
    ASSERT_TRUE(digit) << digit.error();
    EXPECT_EQ(*digit, (json::Json{{"opacity", true}}));
    // The digit counts tenths: 5 gives an opacity of 0.5.
    EXPECT_FLOAT_EQ(app.session.tabs[0].document->nodes.find(id)->opacity, 0.5f);
    // With a modifier held the digit is no opacity.
    auto held = ui_control(app, "ui.key", json::Json{{"key", "7"}, {"alt", true}});
    // Whether alt and 7 do something else or are refused is left open; what counts is that the
    // answer doesn't speak of opacity and the value stays at 0.5.
    EXPECT_TRUE(!held || !held->contains("opacity"));
    EXPECT_FLOAT_EQ(app.session.tabs[0].document->nodes.find(id)->opacity, 0.5f);
}

TEST(ControlMethods, PointerDragDrawsWithTheRectangleTool) {
    AppState app = app_with_document();
    ASSERT_TRUE(ui_control(app, "engine.execute",
                           json::Json{{"command", "tool.set"}, {"params", {{"tool", "rectangle"}}}}));
    // The corners (10, 10) and (110, 60) span 100 by 50. Zero steps between them must still give a
    // complete drag with its press and release.
    auto r = ui_control(app, "ui.pointer",
                        json::Json{{"kind", "drag"}, {"x", 10}, {"y", 10}, {"to", {110, 60}}, {"steps", 0}});
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ((*r)["selection"].size(), 1u);
    auto node = ui_control(app, "node.get", json::Json{{"id", (*r)["selection"][0]}});
    ASSERT_TRUE(node);
    EXPECT_EQ((*node)["width"], 100.0);
    EXPECT_EQ((*node)["height"], 50.0);
    // The errors below come one for each missing or malformed part: no position, no end point, an
    // end point that isn't two numbers, an unknown kind.
    EXPECT_EQ(ui_control(app, "ui.pointer", json::Json::object()).error(),
              "pass x, y (page) or sx, sy (screen)");
    EXPECT_EQ(ui_control(app, "ui.pointer", json::Json{{"x", 1}, {"y", 1}, {"kind", "drag"}}).error(),
              "drag needs `to: [x, y]`");
    EXPECT_EQ(
        ui_control(app, "ui.pointer", json::Json{{"x", 1}, {"y", 1}, {"kind", "drag"}, {"to", {1, "a"}}})
            .error(),
        "bad `to`");
    EXPECT_EQ(ui_control(app, "ui.pointer", json::Json{{"x", 1}, {"y", 1}, {"kind", "tap"}}).error(),
              "unknown pointer kind `tap`");
}

// Returns null JSON after a recorded failure, so the calling test goes on and fails at its own
// checks instead of reading a missing result.
json::Json made_id(AppState& app, const json::Json& params) {
    auto r = ui_control(app, "engine.execute", json::Json{{"command", "node.create"}, {"params", params}});
    EXPECT_TRUE(r) << r.error();
    return r ? (*r)["id"] : json::Json();
}

// The parameters of a square whose corner lies at x, y.
json::Json rectangle_at(double x, double y, double side) {
    return json::Json{{"type", "rectangle"}, {"x", x}, {"y", y}, {"width", side}, {"height", side}};
}

TEST(ControlMethods, PointerWindowPointsCountFromTheCanvasOrigin) {
    AppState app = app_with_document();
    const json::Json id = made_id(app, rectangle_at(0, 0, 100));
    // The view is centred on page (0, 0) at zoom 2, and its size, 904 by 860, matches the canvas
    // rectangle set below: 1200 - 296 and 900 - 40.
    ASSERT_TRUE(
        ui_control(app, "engine.execute",
                   json::Json{{"command", "view.set"},
                              {"params", {{"zoom", 2}, {"cx", 0}, {"cy", 0}, {"vw", 904}, {"vh", 860}}}}));
    // Creating the rectangle selected it; the selection is cleared so that only the click can
    // bring it back.
    ASSERT_TRUE(ui_control(app, "engine.execute", json::Json{{"command", "select.none"}}));
    // The canvas past a 296-point left side and a 40-point tab bar; page (50, 50) shows at (848, 570).
    app.canvas_rect = {296, 40, 1200, 900};
    // The canvas centre lies at (296 + 452, 40 + 430) = (748, 470) in the window. Page (50, 50) is
    // 100 points further each way at zoom 2. Were the canvas origin left out, the click would land
    // elsewhere on the page.
    auto r = ui_control(app, "ui.pointer", json::Json{{"sx", 848}, {"sy", 570}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["selection"], json::Json::array({id}));
    // Left of the canvas origin lies the page left of the rectangle.
    r = ui_control(app, "ui.pointer", json::Json{{"sx", 296 + 2 * 226 - 20}, {"sy", 570}});
    // This x is 296 + 452 - 20 = 728, 20 points left of the centre, so page x is -10 and the click
    // falls beside the rectangle and deselects it.
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["selection"], json::Json::array());
}

TEST(ControlMethods, PointerDoubleClickEntersAGroup) {
    AppState app = app_with_document();
    const json::Json a = made_id(app, rectangle_at(0, 0, 100));
    const json::Json b = made_id(app, rectangle_at(200, 0, 100));
    auto grouped =
        ui_control(app, "engine.execute",
                   json::Json{{"command", "object.group"}, {"params", {{"ids", json::Json::array({a, b})}}}});
    ASSERT_TRUE(grouped) << grouped.error();
    // The same point is clicked twice in different ways: a single click takes the outermost layer
    // there, the double click goes one level in and takes the rectangle itself.
    auto r = ui_control(app, "ui.pointer", json::Json{{"x", 50}, {"y", 50}});
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ((*r)["selection"].size(), 1u);
    EXPECT_NE((*r)["selection"][0], a);  // the group
    r = ui_control(app, "ui.pointer", json::Json{{"x", 50}, {"y", 50}, {"kind", "double"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["selection"], json::Json::array({a}));
}

TEST(ControlMethods, EngineExecuteOfACommandWaitingForAServerAnswersAtOnce) {
    AppState app = app_with_document();
    int runs = 0;
    // Takes the place of the app's own route for commands that may have to wait, so the test
    // decides the outcome and counts how often it is tried.
    app.deferrable = [&](engine::Session&, std::string_view, const json::Json&) -> DeferrableOutcome {
        ++runs;
        return AnswerLater{};
    };
    auto r = ui_control(app, "engine.execute",
                        json::Json{{"command", "library.add"}, {"params", {{"path", "ws://127.0.0.1:9/"}}}});
    // The request isn't held open for the server: the client gets an error that says why, and the
    // command carries on as a pending one.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "waiting for the server");
    EXPECT_EQ(runs, 1);
    // Its answer is awaited as a panel's is, once however often it is asked.
    ASSERT_FALSE(
        ui_control(app, "engine.execute",
                   json::Json{{"command", "library.add"}, {"params", {{"path", "ws://127.0.0.1:9/"}}}}));
    // The second, identical request joins the first instead of adding another entry.
    ASSERT_EQ(app.pending_commands.size(), 1u);
    EXPECT_EQ(app.pending_commands[0].id, "library.add");
    // Answers and errors that come at once are the command's own.
    app.deferrable = [](engine::Session&, std::string_view id, const json::Json&) -> DeferrableOutcome {
        if (id == "a.fails") return engine::EngineError(engine::Message{"no"});
        return json::Json{{"done", true}};
    };
    // When the route gives a result or an error straight away, the client receives exactly that,
    // and nothing about waiting.
    EXPECT_EQ(ui_control(app, "engine.execute", json::Json{{"command", "a.fails"}}).error(), "no");
    EXPECT_EQ(*ui_control(app, "engine.execute", json::Json{{"command", "a.works"}}),
              (json::Json{{"done", true}}));
}

TEST(ControlMethods, MenuInvokeAnswersOkWithTheLastError) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // With no file open there is nothing to undo, so the command fails. A menu choice is still
    // answered with `ok`, as the menu did take it, and the failure is found in `lastError`.
    auto r = ui_control(app, "ui.menu.invoke", json::Json{{"id", "edit.undo"}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["ok"], true);
    ASSERT_TRUE((*r)["lastError"].is_string());
    EXPECT_EQ((*r)["lastError"], *app.last_error);
    EXPECT_EQ(ui_control(app, "ui.menu.invoke", json::Json::object()).error(), "`id` required");
}

TEST(ControlMethods, MenuInvokeTakesTheMenusRoute) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    int asked = 0;
    // The hook catches the request that opens the dialog, and a null `lastError` confirms that the
    // command itself didn't run and fail.
    app.request_hooks["collab.join"] = [&](AppState&, const json::Json&) { ++asked; };
    auto r = ui_control(app, "ui.menu.invoke", json::Json{{"id", "collab.join"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(asked, 1) << "the menu opens its dialog instead of running the command without a code";
    EXPECT_TRUE((*r)["lastError"].is_null()) << r->dump();
}

TEST(ControlMethods, InspectReportsThePanelsAndErrors) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // State is set directly on the app so that the report can be checked against known values;
    // with no file open, `tabs` must be an empty array and not null.
    set_error_status(app, "it broke");
    app.right_tab = RightTab::inspect;
    auto r = ui_control(app, "ui.inspect", {});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["lastError"], "it broke");
    EXPECT_EQ((*r)["rightTab"], "Inspect");
    EXPECT_EQ((*r)["tabs"], json::Json::array());
    EXPECT_EQ((*r)["textPreview"], false);
    EXPECT_EQ((*r)["panels"], (json::Json{{"left", 240.0}, {"leftCollapsed", false}, {"right", 240.0}}));
    EXPECT_EQ((*r)["canvas"]["quality"], "preview");  // no image yet
    // The first and last keys together pin the sorted order of the answer at both ends, beyond
    // what the checks by name show.
    EXPECT_EQ(r->begin().key(), "annotationFilter");
    EXPECT_EQ((--r->end()).key(), "windows");
}

// ---- The pump

TEST(ControlPump, RequestsAreServedInTheFrameOfTheirWindow) {
    AppState app = app_with_document();
    // Adds a second window beside the main one, which has id 0 and no record of its own.
    app.windows.push_back(WindowRecord{.id = 1});
    FakeToolkit toolkit;
    ScreenshotQueue shots;
    // Three targets: an existing other window, -1, which is no window id and so falls to the main
    // window, and a number that no window has.
    Sent for_one = request("window.list", json::Json{{"window", 1}});
    Sent fallback = request("window.list", json::Json{{"window", -1}}, 2);
    Sent gone = request("window.list", json::Json{{"window", 5}}, 3);
    app.control_requests.push_back(std::move(for_one.request));
    app.control_requests.push_back(std::move(fallback.request));
    app.control_requests.push_back(std::move(gone.request));
    // `current_window` is still 0, so this is the main window's frame. A request for another
    // window is left in the queue, and one for a window that doesn't exist is refused now, since
    // no frame would ever come for it.
    control_request_pump(app, toolkit, shots, {});
    EXPECT_FALSE(reply_of(for_one));
    ASSERT_TRUE(reply_of(fallback));
    auto missing = reply_of(gone);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->outcome.error(), "no window 5");
    EXPECT_EQ(app.control_requests.size(), 1u);
    // The other window may be idle, so it is asked for a repaint; without that its request could
    // wait without end.
    EXPECT_NE(std::find(toolkit.repaints.begin(), toolkit.repaints.end(), 1u), toolkit.repaints.end());

    // Now the pump runs as the other window's frame and takes the request left over.
    app.current_window = 1;
    control_request_pump(app, toolkit, shots, {});
    auto served = reply_of(for_one);
    ASSERT_TRUE(served && served->outcome);
    EXPECT_EQ(served->id, 1);
}

// A layer report served to a client is written as text: the same line as its tree's, at every depth, for
// a missing layer and for a refused request.
TEST(ControlPump, LayerReportsAreWrittenAsTheirTreesText) {
    model::Document doc = model::new_document("Plan");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Card", 10, 20, 100, 50);
    // The quotes in the names make the written text depend on correct escaping.
    for (int i = 0; i < 3; ++i)
        (void)model::add_new_node(doc, frame, model::Rectangle{}, "Dot \"" + std::to_string(i) + "\"", i, 0,
                                  4, 4);
    AppState app = app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
    FakeToolkit toolkit;
    ScreenshotQueue shots;
    // The whole page deeply, a layer by its text id with the default depth, the same layer without
    // its children, a layer that doesn't exist, and an id that is refused.
    const json::Json asks[] = {json::Json{{"id", json::json_uint(page)}, {"depth", 64}},
                               json::Json{{"id", "0:" + std::to_string(frame)}},
                               json::Json{{"id", json::json_uint(frame)}, {"depth", 0}},
                               json::Json{{"id", 999999}}, json::Json{{"id", -1}}};
    for (const json::Json& params : asks) {
        // A string as the request's id, which the reply text must carry back in quotes.
        Sent sent = request("node.get", params, "r");
        app.control_requests.push_back(std::move(sent.request));
        control_request_pump(app, toolkit, shots, {});
        auto reply = reply_of(sent);
        ASSERT_TRUE(reply) << params.dump();
        // Only successful reports come as ready text; errors travel in `outcome` alone.
        EXPECT_EQ(reply->written.has_value(), reply->outcome.has_value()) << params.dump();
        // The right side builds the report as a JSON tree and prints it, so any difference in key
        // order, numbers or escaping shows up.
        EXPECT_EQ(control_reply_text(*reply),
                  control_reply_text("r", run_control_request(app, "node.get", params)))
            << params.dump();
    }
}

TEST(ControlPump, BetweenFramesAnswersInOrderUpToTheFirstRequestThatNeedsAFrame) {
    AppState app = app_with_document();
    app.windows.push_back(WindowRecord{.id = 1});
    FakeToolkit toolkit;
    const json::Json view{{"command", "view.get"}};
    Sent query = request("engine.execute", view, 1);
    Sent list = request("window.list", json::Json::object(), 2);
    Sent inspect = request("ui.inspect", json::Json::object(), 3);
    Sent after = request("engine.execute", view, 4);
    for (Sent* s : {&query, &list, &inspect, &after})
        app.control_requests.push_back(std::move(s->request));
    // True says that a request is left which needs a frame. The last query could be answered here
    // too, but it stays behind `ui.inspect`, so that replies keep the order of the requests.
    EXPECT_TRUE(control_between_frames(app, toolkit));
    auto answered = reply_of(query);
    ASSERT_TRUE(answered && answered->outcome);
    // The same answer as in a frame.
    EXPECT_EQ(*answered->outcome, *run_control_request(app, "engine.execute", view));
    EXPECT_TRUE(reply_of(list));
    EXPECT_FALSE(reply_of(inspect));
    EXPECT_FALSE(reply_of(after));
    ASSERT_EQ(app.control_requests.size(), 2u);
    EXPECT_EQ(app.control_requests[0].method, "ui.inspect");

    // A request for another window waits for that window's frame, and so does every one behind it.
    app.control_requests.clear();
    Sent other = request("engine.execute", json::Json{{"command", "view.get"}, {"window", 1}}, 5);
    Sent behind = request("engine.execute", view, 6);
    app.control_requests.push_back(std::move(other.request));
    app.control_requests.push_back(std::move(behind.request));
    // The first request names window 1 while window 0 is current, so the pass stops at once and
    // answers neither.
    EXPECT_TRUE(control_between_frames(app, toolkit));
    EXPECT_FALSE(reply_of(behind));
    app.control_requests.clear();
    // With an empty queue there is nothing to wait for, so no frame is needed.
    EXPECT_FALSE(control_between_frames(app, toolkit));
}

// A document of one page holding one rectangle, id 2.
AppState app_with_rectangle() {
    model::Document doc = model::new_document("Plan");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    // The tables below write this id as a literal 2, so it is checked here, where a change would
    // be easiest to understand.
    EXPECT_EQ(*model::add_new_node(doc, page, model::Rectangle{}, "R", 0, 0, 10, 10), 2u);
    return app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
}

TEST(ControlPump, RequestsThatReadOrEditTheDocumentAreAnsweredOffTheInterfaceThreadAsBetweenFrames) {
    const json::Json no_params = json::Json::object();
    using enum LentAnswer;
    // `here` is the kind of answer expected from the calling thread: a read, an edit, or none,
    // which leaves the request to the interface thread.
    struct Case {
        std::string method;
        json::Json params;
        LentAnswer here;
    };
    // Errors count as answers: a missing layer 999 is still reported as a read or an edit, because
    // the kind follows from the command and not from its success.
    const Case cases[] = {
        {"engine.execute", {{"command", "view.get"}}, read},
        {"engine.execute", {{"command", "page.list"}}, read},
        {"engine.execute", {{"command", "doc.list"}}, read},
        {"engine.execute", {{"command", "node.get"}, {"params", {{"id", 999}}}}, read},
        {"engine.commands", no_params, read},
        {"document.inspect", {{"depth", 2}}, read},
        {"node.get", {{"id", 999}}, read},
        // The commands a plug-in may run: the document, its selection and the view.
        {"engine.execute", {{"command", "node.set"}, {"params", {{"ids", {2}}, {"opacity", 0.5}}}}, edit},
        {"engine.execute", {{"command", "node.set"}, {"params", {{"ids", {999}}, {"opacity", 0.5}}}}, edit},
        {"engine.execute", {{"command", "select.all"}}, edit},
        {"engine.execute", {{"command", "view.zoomIn"}}, edit},
        // The history, the tool, the files and tabs reach the session alone too.
        {"engine.execute", {{"command", "edit.undo"}}, edit},
        {"engine.execute", {{"command", "edit.redo"}}, edit},
        {"engine.execute", {{"command", "tool.set"}, {"params", {{"tool", "pen"}}}}, edit},
        {"engine.execute", {{"command", "tool.rectangle"}}, edit},
        {"engine.execute", {{"command", "file.save"}}, edit},
        {"engine.execute", {{"command", "file.new"}}, edit},
        {"engine.execute", {{"command", "file.moveTab"}, {"params", {{"from", 0}, {"to", 0}}}}, edit},
        // The clipboard, connections, plug-ins and the interface's own commands are the interface
        // thread's.
        {"engine.execute", {{"command", "edit.copy"}}, none},
        {"engine.execute", {{"command", "collab.host"}}, none},
        {"engine.execute", {{"command", "plugin.run"}, {"params", {{"id", "x"}}}}, none},
        {"engine.execute", {{"command", "no.such"}}, none},
        {"engine.execute", {{"command", 5}}, none},
        {"engine.execute", no_params, none},
        {"engine.execute", {{"command", "view.get"}, {"window", 1}}, none},
        {"engine.execute", {{"command", "node.set"}, {"params", {{"ids", {2}}}}, {"window", 1}}, none},
        {"window.list", no_params, none},
        {"ui.inspect", no_params, none},
        {"ui.screenshot", no_params, none},
    };
    // Each case runs on two equal apps, one answering on the calling thread and one between
    // frames. Replies and the state left behind must agree, so a command that moves between the
    // groups must behave the same in both places.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + json::json_to_compact_text(c.params));
        AppState here = app_with_rectangle(), between = app_with_rectangle();
        // Window 1 exists in both apps, so the cases naming it are declined because it isn't the
        // current window, not because it is unknown.
        for (AppState* app : {&here, &between})
            app->windows.push_back(WindowRecord{.id = 1});
        FakeToolkit here_toolkit, between_toolkit;
        here.toolkit = &here_toolkit;
        between.toolkit = &between_toolkit;
        Sent a = request(c.method, c.params), b = request(c.method, c.params);
        EXPECT_EQ(answer_control_request_here(here, a.request), c.here);
        // The toolkit belongs to the interface thread: the call must leave the app's pointer as it
        // found it and must not ask for a repaint.
        EXPECT_EQ(here.toolkit, &here_toolkit);
        EXPECT_TRUE(here_toolkit.repaints.empty());
        auto answered = reply_of(a);
        if (c.here == none) {
            EXPECT_FALSE(answered);
            // A declined request must not have been half carried out, so the revision still equals
            // that of the untouched twin.
            EXPECT_EQ(here.session.tabs[0].revision, between.session.tabs[0].revision);
            continue;
        }
        ASSERT_TRUE(answered);
        between.control_requests.push_back(std::move(b.request));
        // False here means that the queue was emptied, so the twin has its reply ready to compare.
        EXPECT_FALSE(control_between_frames(between, between_toolkit));
        auto expected = reply_of(b);
        ASSERT_TRUE(expected);
        EXPECT_EQ(control_reply_text(answered->id, answered->outcome),
                  control_reply_text(expected->id, expected->outcome));
        // The reply alone wouldn't reveal a missed side effect, so the revision, tabs, tool,
        // journal and view are compared as well.
        EXPECT_EQ(here.session.tabs[0].revision, between.session.tabs[0].revision);
        EXPECT_EQ(here.session.tabs.size(), between.session.tabs.size());
        EXPECT_EQ(here.session.tools.current, between.session.tools.current);
        EXPECT_EQ(here.session.journal.size(), between.session.journal.size());
        const json::Json view{{"command", "view.get"}};
        EXPECT_EQ(*run_control_request(here, "engine.execute", view),
                  *run_control_request(between, "engine.execute", view));
    }

    // Not without a window, nor ahead of a request already waiting.
    AppState app = app_with_document();
    Sent query = request("engine.execute", json::Json{{"command", "view.get"}});
    // No toolkit is set on this app so far, so the request is declined.
    EXPECT_EQ(answer_control_request_here(app, query.request), none);
    FakeToolkit toolkit;
    app.toolkit = &toolkit;
    Sent waiting = request("ui.inspect");
    app.control_requests.push_back(std::move(waiting.request));
    // Answering now would overtake the `ui.inspect` ahead of it. The same request is tried again
    // below, as a declined one stays unanswered and can be used further.
    EXPECT_EQ(answer_control_request_here(app, query.request), none);
    EXPECT_FALSE(reply_of(query));
    app.control_requests.clear();
    EXPECT_EQ(answer_control_request_here(app, query.request), read);
}

// What an edit answered off the interface thread asks of the interface (a panel here) is the interface
// thread's to serve, before any later request: nothing else is answered off that thread until it has.
TEST(ControlPump, AnEditAnsweredOffTheInterfaceThreadLeavesTheInterfaceItsRequestsBeforeTheNextOne) {
    AppState app = app_with_document();
    // The registry replaces the built-in commands for this session and is static because only its
    // address is kept. The write use on the first command and the read use on the second decide
    // which kind of answer each one gets.
    static const engine::CommandRegistry registry({
        {"test.asks", "Asks", "{}",
         [](engine::Session& s, const json::Json&) -> engine::CommandResult {
             engine::emit_ui_event(s, "dialog.about", {});
             engine::emit_ui_event(s, "panel.prototype", {});
             return json::Json{{"asked", true}};
         },
         true, engine::PluginUse::write},
        {"view.get", "View", "{}",
         [](engine::Session&, const json::Json&) -> engine::CommandResult {
             return json::Json{{"v", 1}};
         },
         false, engine::PluginUse::read},
    });
    app.session.registry = &registry;
    bool dialog = false;
    app.request_hooks["dialog.about"] = [&](AppState&, const json::Json&) { dialog = true; };
    FakeToolkit toolkit;
    app.toolkit = &toolkit;
    Sent edit = request("engine.execute", json::Json{{"command", "test.asks"}}, 1);
    // The client has its reply at once, although the two interface requests made by the command
    // are still waiting; the unchanged right panel below shows that.
    ASSERT_EQ(answer_control_request_here(app, edit.request), LentAnswer::edit);
    auto answered = reply_of(edit);
    ASSERT_TRUE(answered && answered->outcome);
    EXPECT_EQ(*answered->outcome, (json::Json{{"asked", true}}));
    EXPECT_NE(app.right_tab, RightTab::prototype);

    Sent read = request("engine.execute", json::Json{{"command", "view.get"}}, 2);
    // A plain read would normally be answered here. It is declined because a client that asked
    // after the edit must see the interface with the edit's requests already served.
    EXPECT_EQ(answer_control_request_here(app, read.request), LentAnswer::none);
    EXPECT_FALSE(reply_of(read));
    app.control_requests.push_back(std::move(read.request));
    // On the interface thread the waiting panel request is served first, then the read, and
    // nothing is left over.
    EXPECT_FALSE(control_between_frames(app, toolkit));
    EXPECT_TRUE(reply_of(read));
    EXPECT_EQ(app.right_tab, RightTab::prototype);
    EXPECT_FALSE(dialog);  // a control client never gets a modal dialog

    Sent again = request("engine.execute", json::Json{{"command", "view.get"}}, 3);
    // With those requests gone, reads are answered on the calling thread again.
    EXPECT_EQ(answer_control_request_here(app, again.request), LentAnswer::read);
}

TEST(ControlPump, OneImageAnswersEveryScreenshotOfItsWindow) {
    AppState app = app_with_document();
    FakeToolkit toolkit;
    ScreenshotQueue shots;
    Sent a = request("ui.screenshot"), b = request("ui.screenshot", json::Json::object(), 2);
    app.control_requests.push_back(std::move(a.request));
    app.control_requests.push_back(std::move(b.request));
    // The first pass only asks for the image, once for each request, and moves both into the list
    // of pending screenshots; the picture arrives with a later pass.
    control_request_pump(app, toolkit, shots, {});
    EXPECT_EQ(toolkit.captures.size(), 2u);
    EXPECT_EQ(shots.pending.size(), 2u);
    EXPECT_FALSE(reply_of(a));
    const ScreenshotImage image{0, 1, 1, {0, 0, 0, 255}};
    // A single image of window 0 settles both entries. Had it served just the first, the other
    // client would wait for a second picture.
    control_request_pump(app, toolkit, shots, std::span(&image, 1));
    auto ra = reply_of(a), rb = reply_of(b);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ((*ra->outcome)["width"], 1);
    EXPECT_EQ((*rb->outcome)["format"], "png");
    EXPECT_TRUE(shots.pending.empty());
}

TEST(ControlPump, ScreenshotsExpireAfterSixtySeconds) {
    AppState app = app_with_document();
    FakeToolkit toolkit;
    ScreenshotQueue shots;
    Sent a = request("ui.screenshot");
    app.control_requests.push_back(std::move(a.request));
    // The waiting time counts from this pass, at 10 seconds.
    toolkit.time = 10;
    control_request_pump(app, toolkit, shots, {});
    // After 59.9 seconds the request is still open; at 70 exactly 60 have passed, and the limit
    // itself already counts as expired.
    toolkit.time = 69.9;
    control_request_pump(app, toolkit, shots, {});
    EXPECT_FALSE(reply_of(a));
    toolkit.time = 70;
    control_request_pump(app, toolkit, shots, {});
    auto r = reply_of(a);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome.error(), kNoScreenshotText);
}

TEST(ControlPump, HiddenWindowsServeWhatNeedsNoScreen) {
    AppState app = app_with_document();
    FakeToolkit toolkit;
    // The main window is hidden, so no frame of it can be relied on to serve these requests.
    toolkit.hidden[0] = true;
    Sent shot = request("ui.screenshot");
    Sent list = request("window.list", json::Json::object(), 2);
    Sent abandoned = request("window.list", json::Json::object(), 3);
    // Marks the request as one whose client no longer waits; it must leave the queue too, which
    // the check for an empty queue covers.
    abandoned.request.cancelled->store(true);
    app.control_requests.push_back(std::move(shot.request));
    app.control_requests.push_back(std::move(list.request));
    app.control_requests.push_back(std::move(abandoned.request));
    // What needs a picture of the window is refused with a hint at what works instead, and the
    // rest is served here.
    control_background_pass(app, toolkit);
    auto refused = reply_of(shot);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->outcome.error(),
              "window 0 is minimised or hidden: `ui.screenshot` needs it on screen (`ui.render` draws the "
              "document without it)");
    auto served = reply_of(list);
    ASSERT_TRUE(served && served->outcome);
    EXPECT_TRUE(app.control_requests.empty());

    // Visible or unknown: left for the window's frame.
    toolkit.hidden.clear();
    Sent later = request("window.list");
    app.control_requests.push_back(std::move(later.request));
    control_background_pass(app, toolkit);
    EXPECT_FALSE(reply_of(later));
    EXPECT_EQ(app.control_requests.size(), 1u);
}

// A file opened by a request that ran in a secondary window is that window's, in its frame and in the
// background pass of a hidden one; the main window's files stay its own.
TEST(ControlPump, AFileOpenedByARequestInAnotherWindowIsThatWindows) {
    AppState app = app_with_document();
    // The main window's file, remembered to show at the end that it didn't move to another window.
    const std::uint64_t first = app.session.tabs[0].id;
    app.windows.push_back(WindowRecord{.id = 1, .viewport = 5});
    FakeToolkit toolkit;
    ScreenshotQueue shots;
    const json::Json new_file{{"command", "file.new"}, {"window", 1}};
    Sent in_frame = request("engine.execute", new_file, 1);
    app.control_requests.push_back(std::move(in_frame.request));
    // Requests of window 1 are served in its own frame, so the new file opens while that window is
    // current.
    app.current_window = 1;
    control_request_pump(app, toolkit, shots, {});
    const auto framed = reply_of(in_frame);
    ASSERT_TRUE(framed && framed->outcome);
    ASSERT_EQ(app.session.tabs.size(), 2u);
    // `windows[0]` is the record of window 1; the main window has none, and its files are those
    // that no record lists.
    EXPECT_EQ(app.windows[0].documents, (std::vector<std::uint64_t>{app.session.tabs[1].id}));

    // The current window is set back to the main one, so the background pass has to take the owner
    // from the request and not from whatever window is current.
    app.current_window = 0;
    toolkit.hidden[1] = true;
    Sent hidden = request("engine.execute", new_file, 2);
    app.control_requests.push_back(std::move(hidden.request));
    control_background_pass(app, toolkit);
    const auto served = reply_of(hidden);
    ASSERT_TRUE(served && served->outcome);
    // The new file is added after the earlier one, so the record keeps the order of opening.
    ASSERT_EQ(app.session.tabs.size(), 3u);
    EXPECT_EQ(app.windows[0].documents,
              (std::vector<std::uint64_t>{app.session.tabs[1].id, app.session.tabs[2].id}));

    // Run in the main window, a new file joins no record.
    Sent main = request("engine.execute", json::Json{{"command", "file.new"}}, 3);
    app.control_requests.push_back(std::move(main.request));
    control_request_pump(app, toolkit, shots, {});
    // A fourth tab exists, but the record still lists two files: the main window owns a file by
    // its absence from the records.
    ASSERT_EQ(app.session.tabs.size(), 4u);
    EXPECT_EQ(app.windows[0].documents.size(), 2u);
    EXPECT_EQ(std::count(app.windows[0].documents.begin(), app.windows[0].documents.end(), first), 0);

    // Answered off the interface thread while that window is the current one, it is that window's too.
    app.current_window = 1;
    // Set only now, because answering off the interface thread requires a toolkit; the earlier
    // steps were handed theirs as an argument.
    app.toolkit = &toolkit;
    Sent lent = request("engine.execute", new_file, 4);
    // The request names window 1 while that window is current, so it may be answered here and
    // isn't declined as one for another window.
    ASSERT_EQ(answer_control_request_here(app, lent.request), LentAnswer::edit);
    ASSERT_TRUE(reply_of(lent));
    ASSERT_EQ(app.session.tabs.size(), 5u);
    EXPECT_EQ(app.windows[0].documents.size(), 3u);
    EXPECT_EQ(app.windows[0].documents.back(), app.session.tabs[4].id);
}

}  // namespace
}  // namespace brendosta::ui
