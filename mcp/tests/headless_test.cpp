/*
 * Tests the headless back end in process, with no socket and no window. One group goes through a
 * fixture whose registry and services record what they are given, which shows how a method's
 * parameters become render jobs, pointer events or engine commands. The other group uses the
 * default services and checks the effect on the session's document, as the real renderer, canvas
 * and text editor leave it. Both reach the back end through call() or the tools above it, and read
 * or prepare the session directly, so the first tab must exist. The last tests compare two routes
 * to the same answer, text for text.
 */
#include <map>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/base64.h"
#include "engine/new_file.h"
#include "engine/registry.h"
#include "engine/reports/layer_report.h"
#include "json/print.h"
#include "mcp/headless.h"
#include "mcp/prompts.h"
#include "mcp/tests/fake_backend.h"
#include "mcp/tools.h"
#include "model/tree.h"
#include "model/vector_network.h"

namespace brendosta::mcp {
namespace {

using testing::png_header;

// Stands in for every command in the test registry. It returns its parameters under "got", so a
// test can see what the back end passed on, and leaves a UI request behind, so a test can see that
// it gets dropped.
engine::CommandResult record_command(engine::Session& s, const json::Json& p) {
    s.ui_requests.push_back({"dialog", p});
    return json::Json{{"got", p}};
}

// Static because the session keeps a plain pointer to it, which must stay good for as long as any
// back end in these tests. The rows' order and number matter: the catalogue test expects seven and
// reads those at index 2 and 6. Only the nudge is marked undoable.
const engine::CommandRegistry& test_registry() {
    static const engine::CommandRegistry r({
        {"test.echo", "Echo", "{any}", record_command, false},
        {"view.pan", "Pan", "{dx, dy, big}", record_command, false},
        {"transform.nudge", "Nudge", "{dx, dy, big}", record_command, true},
        {"tool.place", "Place", "{}", record_command, false},
        {"text.edit.begin", "Edit text", "{id}", record_command, false},
        {"vector.edit.begin", "Edit vector", "{ids}", record_command, false},
        {"select.children", "Select children", "{}", record_command, false},
    });
    return r;
}

// A back end whose renderer and canvas handler write into the vectors here. Those lambdas hold
// `this`, so the object must stay where it was built. The back end is declared last and so goes
// first, before the vectors its services write to.
struct Headless {
    std::vector<RenderJob> jobs;
    std::vector<CanvasPointerEvent> events;
    std::unique_ptr<HeadlessBackend> backend;

    Headless() {
        engine::Session s = new_headless_session();
        // Set before the session is moved into the back end.
        s.registry = &test_registry();
        // Starts from the default services and replaces four of them; the shortcut lookup and the
        // rest stay real unless a test swaps them.
        HeadlessServices services = default_headless_services();
        services.render_png = [this](const model::Document&, const RenderJob& job) -> Outcome<std::string> {
            jobs.push_back(job);
            // A region is answered with a header of its own size, so the size in a reply can be
            // traced to the job. Layer renders get a fixed 7 × 5, as their size is not known here.
            if (auto* r = std::get_if<RegionRender>(&job)) return png_header(r->width, r->height);
            return png_header(7, 5);
        };
        // Records and reports success without touching the session, so no gesture through this
        // fixture selects or draws anything.
        services.handle_canvas_event = [this](engine::Session&,
                                              const CanvasPointerEvent& e) -> engine::EngineResult<void> {
            events.push_back(e);
            return {};
        };
        services.parse_key = [](std::string_view key) -> std::optional<std::string> {
            // The one key that counts as unknown; every other text is passed on unchanged as the
            // key's name.
            if (key == "???") return std::nullopt;
            return std::string(key);
        };
        // False says that no tool mode took the key, so it goes on to the arrow and shortcut
        // handling under test.
        services.tool_mode_key = [](engine::Session&, std::string_view, bool, bool,
                                    bool) -> engine::EngineResult<bool> { return false; };
        backend = std::make_unique<HeadlessBackend>(std::move(s), std::move(services));
    }
    Outcome<Json> call(std::string_view method, const Json& params) { return backend->call(method, params); }
    // Adds to the tab's document directly, not through a command, and returns the new id.
    // Coordinates are those of the page.
    model::NodeId add_rect(double x, double y, double w, double h) {
        auto& tab = backend->session().tabs.front();
        model::Document& doc = engine::document_make_mut(tab.document);
        return *model::add_new_node(doc, tab.page, model::Rectangle{}, "R", x, y, w, h);
    }
};

// Missing `params` reach the command as an empty object, while a missing `command` is refused. The
// UI request that record_command leaves must be gone after the call, as there is no window to show
// it.
TEST(McpHeadless, EngineExecuteRunsTheCommandAndDropsUiRequests) {
    Headless h;
    EXPECT_EQ(*h.call("engine.execute", Json{{"command", "test.echo"}}), (Json{{"got", Json::object()}}));
    EXPECT_TRUE(h.backend->session().ui_requests.empty());
    EXPECT_EQ(h.call("engine.execute", Json{{"params", Json::object()}}).error(), "`command` required");
    EXPECT_EQ(h.call("ui.nothing", Json::object()).error(), "unknown method `ui.nothing`");
    // Quitting only answers ok, and can be repeated: the back end goes on working afterwards.
    EXPECT_EQ(*h.call("app.quit", Json::object()), (Json{{"ok", true}}));
    EXPECT_EQ(*h.call("app.quit", Json::object()), (Json{{"ok", true}}));
    EXPECT_EQ(h.backend->describe(), "headless (in-process engine session; no window)");
}

TEST(McpHeadless, TheCatalogueListsTheRegistry) {
    Headless h;
    Json c = *h.call("engine.commands", Json::object());
    // One entry for each row of test_registry(), in the same order.
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[2], (Json{{"id", "transform.nudge"},
                          {"label", "Nudge"},
                          {"menu", nullptr},
                          {"params", "{dx, dy, big}"},
                          {"shortcut", nullptr},
                          {"undoable", true}}));
    // The menu path is the first menu row's, submenu included; the registry's own title stays the label.
    EXPECT_EQ(c[6]["id"], "select.children");
    // The id appears in the menus under another wording, which is why menu and label differ here.
    EXPECT_EQ(c[6]["menu"], "Object/Select layer");
    EXPECT_EQ(c[6]["label"], "Select children");
}

// Runs on the engine's own registry.
TEST(McpHeadless, CommandsOfTheEngineCarryTheirMenuAndShortcut) {
    HeadlessBackend backend;
    Json c = *backend.call("engine.commands", Json::object());
    std::map<std::string, Json> by_id;
    for (const Json& e : c)
        by_id.emplace(e["id"].get<std::string>(), e);
    // emplace() drops a repeated id, so equal sizes also prove that no id is listed twice.
    EXPECT_EQ(by_id.size(), engine::all_commands().size());
    struct Case {
        std::string_view id;
        Json menu;
        Json shortcut;
    };
    // Covers a top-level row with a shortcut, rows in a submenu with and without one, and a
    // command that is in no menu, for which both fields are null and not left out.
    const Case cases[] = {
        {"file.new", "File", "Cmd+N"},
        {"view.zoomIn", "View", "Cmd+="},
        {"select.sameFill", "Edit/Select all with same", nullptr},
        {"bool.union", "Object/Boolean groups", "Alt+Shift+U"},
        {"node.set", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(by_id.count(std::string(k.id))) << k.id;
        const Json& e = by_id.at(std::string(k.id));
        EXPECT_EQ(e["menu"], k.menu) << k.id;
        EXPECT_EQ(e["shortcut"], k.shortcut) << k.id;
    }
    // The tool's listing shows the menu in brackets after the label.
    const ToolResult listed = call_tool(backend, "list_commands", Json{{"filter", "view.zoomin"}});
    ASSERT_FALSE(listed.is_error);
    const std::string text = listed.content.at(0)["text"].get<std::string>();
    // The filter was given in lower case and still finds `view.zoomIn`. The line feeds at both
    // ends pin the whole line, so nothing may stand before the id or after the parameter text.
    EXPECT_NE(text.find("\nview.zoomIn \u2014 Zoom in [View] (Cmd+=) {}\n"), std::string::npos) << text;
}

// The two rectangles touch: together they cover 110 × 50 page units, which the page render below
// relies on.
TEST(McpHeadless, RenderScalesAreBounded) {
    Headless h;
    const auto a = h.add_rect(0, 0, 100, 50);
    const auto b = h.add_rect(100, 0, 10, 10);
    struct Case {
        Json params;
        double scale;
        std::vector<model::NodeId> ids;
    };
    // Ids may be numbers or numeric strings, and `true` and "x" are skipped. A scale that is
    // missing, zero or negative becomes 1, and 100 is cut to 64.
    const Case cases[] = {
        {Json{{"ids", Json::array({std::to_string(a), b, true, "x"})}}, 1, {a, b}},
        {Json{{"scale", 0}, {"ids", Json::array({a})}}, 1, {a}},
        {Json{{"scale", -3}, {"ids", Json::array({a})}}, 1, {a}},
        {Json{{"scale", 100}, {"ids", Json::array({a})}}, 64, {a}},
    };
    for (const auto& c : cases) {
        h.jobs.clear();
        ASSERT_TRUE(h.call("ui.render", c.params)) << c.params;
        // Usable ids give a LayersRender; std::get throws if the back end chose the other kind of
        // job.
        auto& job = std::get<LayersRender>(h.jobs.at(0));
        EXPECT_EQ(job.scale, c.scale) << c.params;
        EXPECT_EQ(job.ids, c.ids);
    }
    h.jobs.clear();
    // The only id is unusable, so the whole page is rendered as a region: 110 × 50 at scale 2
    // gives 220 × 100.
    Json page = *h.call("ui.render", Json{{"ids", Json::array({"x"})}, {"scale", 2}});
    auto& region = std::get<RegionRender>(h.jobs.at(0));
    EXPECT_EQ(region.width, 220u);
    EXPECT_EQ(region.height, 100u);
    EXPECT_EQ(page["width"], 220);
    EXPECT_EQ(page["format"], "png");
    // The reply carries the renderer's bytes in Base64, unchanged.
    EXPECT_EQ(*base::base64_decode(page["data"].get<std::string>()), png_header(220, 100));
    // A number that names no layer is an error, unlike an entry that is no id at all, which is
    // skipped.
    EXPECT_EQ(h.call("ui.render", Json{{"ids", Json::array({999})}}).error(), "no such node 999");
}

// A render needs content, while a screenshot falls back to a default area. The expected numbers
// fit an area of 800 × 600 with a margin of 32 on each side: 864 × 664 from (-32, -32). Scaled to
// a width of 1600 the factor is 1600 / 864, about 1.852, and the height is 664 × 1.852 = 1229.6,
// which becomes 1230.
TEST(McpHeadless, AnEmptyPageRendersNothingButCapturesItsDefaultRegion) {
    Headless h;
    EXPECT_EQ(h.call("ui.render", Json::object()).error(), "the current page is empty: nothing to render");
    Json shot = *h.call("ui.screenshot", Json::object());
    EXPECT_EQ(shot["width"], 1600);
    EXPECT_EQ(shot["height"], 1230);
    auto& region = std::get<RegionRender>(h.jobs.at(0));
    EXPECT_EQ(region.origin, (geom::Point{-32, -32}));
    EXPECT_DOUBLE_EQ(region.scale, 1600.0 / 864.0);
}

TEST(McpHeadless, TheFrontWindowCaptureIsAPng) {
    HeadlessBackend b;
    auto png = b.capture_front_window();
    ASSERT_TRUE(png) << png.error();
    // 24 bytes hold the signature (8), the first chunk's length and type (8), and its width and
    // height (8).
    ASSERT_GT(png->size(), 24u);
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Uses the real renderer. The red fill gives the layer something to paint; 30 × 20 page units at
// scale 2 make 60 × 40 pixels. A job without layers has no painted area and fails instead of
// giving an empty image.
TEST(McpHeadless, LayersRenderToAPngOfTheirPaintedArea) {
    model::Document doc = engine::new_file_document(std::string("d"));
    auto id = model::add_new_node(doc, doc.pages[0], model::Rectangle{}, "r", 10, 10, 30, 20);
    ASSERT_TRUE(id);
    model::node_mut(doc, *id)->fills.push_back(model::Paint{model::SolidPaint{model::Color{1, 0, 0, 1}}});
    auto png = render_job_png(doc, LayersRender{{*id}, 2});
    ASSERT_TRUE(png) << png.error();
    // IHDR width and height, big-endian, at bytes 16..23.
    auto be32 = [&](std::size_t at) {
        // Each char goes through an unsigned byte first; a signed char of 0x80 or more would
        // otherwise spread ones over the higher bits.
        return (std::uint32_t(std::uint8_t((*png)[at])) << 24) |
               (std::uint32_t(std::uint8_t((*png)[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t((*png)[at + 2])) << 8) |
               std::uint32_t(std::uint8_t((*png)[at + 3]));
    };
    EXPECT_EQ(be32(16), 60u);
    EXPECT_EQ(be32(20), 40u);
    EXPECT_EQ(render_job_png(doc, LayersRender{{}, 1}).error(),
              "nothing to render: the layers paint nothing");
}

// Screen positions are turned into page positions through the view. At zoom 2 a view of 800 × 600
// shows 400 × 300 page units, so with its centre at (100, 50) the screen's corner (0, 0) lies at
// 100 - 200 = -100 and 50 - 150 = -100. `scaled_x` is the page position times the zoom: -200.
TEST(McpHeadless, PointerGesturesBecomeCanvasEvents) {
    Headless h;
    auto& view = h.backend->session().tabs.front().view;
    view.center_x = 100;
    view.center_y = 50;
    view.zoom = 2;
    view.width = 800;
    view.height = 600;
    // Without a `kind` the gesture is a click, which is a press and a release.
    ASSERT_TRUE(h.call("ui.pointer", Json{{"sx", 0}, {"sy", 0}}));
    ASSERT_EQ(h.events.size(), 2u);
    EXPECT_EQ(h.events[0].phase, PointerPhase::down);
    EXPECT_EQ(h.events[1].phase, PointerPhase::up);
    EXPECT_EQ(h.events[0].page_x, -100);
    EXPECT_EQ(h.events[0].page_y, -100);
    EXPECT_EQ(h.events[0].scaled_x, -200);

    // Zero steps are raised to one, so a drag has at least one move, and that one lands on `to`. A
    // pressure of 5 is cut to 1.
    h.events.clear();
    Json r = *h.call("ui.pointer", Json{{"kind", "drag"},
                                        {"x", 0},
                                        {"y", 0},
                                        {"to", Json::array({10, 20})},
                                        {"steps", 0},
                                        {"pressure", 0.2},
                                        {"pressureTo", 5}});
    ASSERT_EQ(h.events.size(), 3u);  // down, one move at `to`, up
    EXPECT_EQ(h.events[1].page_x, 10);
    EXPECT_EQ(h.events[1].pressure, 1.0f);
    EXPECT_TRUE(h.events[2].pressure_present);
    // The reply describes the session after the gesture; the recording handler left it as it was.
    EXPECT_EQ(r, (Json{{"selection", Json::array()}, {"textEdit", nullptr}, {"tool", "move"}}));

    h.events.clear();
    ASSERT_TRUE(
        h.call("ui.pointer",
               Json{{"kind", "drag"}, {"x", 0}, {"y", 0}, {"to", Json::array({1, 1})}, {"steps", 1000}}));
    // 1000 steps are cut to 200; with the press and the release that makes 202 events.
    EXPECT_EQ(h.events.size(), 202u);
    // No pressure was passed, and the event says so instead of giving a made-up value as real.
    EXPECT_FALSE(h.events[5].pressure_present);

    h.events.clear();
    EXPECT_EQ(
        h.call("ui.pointer", Json{{"kind", "drag"}, {"x", 0}, {"y", 0}, {"to", Json::array({10})}}).error(),
        "bad `to`: expected [x, y]");
    // An array of the wrong length and a value that is no array get different messages. Kinds are
    // matched with their case, so `Click` is unknown.
    EXPECT_EQ(
        h.call("ui.pointer", Json{{"kind", "drag"}, {"x", 0}, {"y", 0}, {"to", Json::object()}}).error(),
        "drag needs `to: [x, y]`");
    EXPECT_EQ(h.call("ui.pointer", Json{{"kind", "Click"}, {"x", 0}, {"y", 0}}).error(),
              "unknown pointer kind `Click` (down|move|up|click|double|hover|drag)");
    // The parameters are checked before the first event goes out, so a refused gesture leaves no
    // press without its release.
    EXPECT_TRUE(h.events.empty());
    // `dblclick` is taken as another name for `double`.
    ASSERT_TRUE(h.call("ui.pointer", Json{{"kind", "dblclick"}, {"x", 0}, {"y", 0}}));
    EXPECT_EQ(h.events.back().phase, PointerPhase::double_click);

    // Screen positions need a tab's view to be converted. With an index past the last tab there is
    // none, so sx and sy count as not given.
    h.backend->session().active = 5;  // no document open
    EXPECT_EQ(h.call("ui.pointer", Json{{"sx", 1}, {"sy", 1}}).error(),
              "pass x, y (page coordinates) or sx, sy (screen)");
}

// Arrows pan the view while nothing is selected and nudge the layers once something is. Either way
// the key becomes a unit step, with y growing downwards, so ArrowUp is (0, -1); shift sets `big`
// and leaves the size of the step to the command.
TEST(McpHeadless, ArrowKeysNudgeOrPan) {
    Headless h;
    Json pan = *h.call("ui.key", Json{{"key", "ArrowRight"}, {"shift", true}});
    EXPECT_EQ(pan, (Json{{"got", {{"big", true}, {"dx", 1}, {"dy", 0}}}}));
    const auto r = h.add_rect(0, 0, 5, 5);
    engine::set_selection(h.backend->session(), {r});
    EXPECT_EQ(*h.call("ui.key", Json{{"key", "ArrowUp"}}),
              (Json{{"got", {{"big", false}, {"dx", 0}, {"dy", -1}}}}));
    // Two different failures: the first key cannot be parsed, the second parses but has no
    // shortcut.
    EXPECT_EQ(h.call("ui.key", Json{{"key", "???"}}).error(), "unknown key `???`");
    EXPECT_EQ(h.call("ui.key", Json{{"key", "5"}}).error(), "no shortcut for `5` with these modifiers");
    EXPECT_EQ(h.call("ui.key", Json::object()).error(), "`key` required");
    // Typing needs an open text edit, and the message lists the ways to start one.
    EXPECT_EQ(h.call("ui.type", Json{{"text", "x"}}).error(),
              "not editing text: double-click a text layer, press Enter on it, or run text.edit.begin {id}");
}

// A malformed id and a number that names nothing get separate messages. A fresh session still
// gives a full UI report, with null for the message it does not have.
TEST(McpHeadless, ReportsAreHonestAboutWhatIsMissing) {
    HeadlessBackend b;
    EXPECT_EQ(b.call("node.get", Json{{"id", "x"}}).error(), "`id` required (a node id)");
    EXPECT_EQ(b.call("node.get", Json{{"id", 424242}}).error(), "no such node 424242");
    Json ui = *b.call("ui.inspect", Json::object());
    EXPECT_EQ(ui["backend"], "headless");
    EXPECT_EQ(ui["status"]["document"], "Untitled");
    EXPECT_EQ(ui["view"]["zoom"], 1.0);
    EXPECT_TRUE(ui["message"].is_null());
}

TEST(McpHeadless, EnterAndEscapeTakeTheEditorsSteps) {
    Headless h;
    int escapes = 0;
    // A reference to the services in use, so replacing them after construction works.
    auto& services = h.backend->services();
    // Both chords map to one fixed command whatever the state. What Enter really does then has to
    // come from the back end's own choice by tool and selection.
    services.command_for_key_chord = [](KeyContext, const KeyChord& c) -> std::optional<std::string> {
        if (c.key == "Enter") return std::string("select.children");
        if (c.key == "Escape") return std::string("select.none");
        return std::nullopt;
    };
    // Counts the calls in place of the real Escape handling.
    services.escape_key_step = [&](engine::Session&) -> engine::EngineResult<void> {
        ++escapes;
        return {};
    };
    auto& session = h.backend->session();
    // Presses Enter and returns the command that ran, read from the journal. The reply names the
    // shortcut's command, `select.children`, in each case, so it cannot tell the cases apart.
    auto enter = [&] {
        Json r = *h.call("ui.key", Json{{"key", "Enter"}});
        EXPECT_EQ(r["command"], "select.children");
        auto& journal = session.journal;
        return journal.empty() ? std::string() : journal.back().command;
    };
    session.tools.current = engine::Tool::rectangle;
    // A drawing tool comes before the selection: Enter places a shape.
    EXPECT_EQ(enter(), "tool.place");
    // Back to the move tool, as the cases below are decided by what is selected.
    session.tools.current = engine::Tool::move;

    auto& tab = session.tabs.front();
    model::Document& doc = engine::document_make_mut(tab.document);
    const auto text = *model::add_new_node(doc, tab.page, model::Text{}, "T", 0, 0, 10, 10);
    const auto frame = *model::add_new_node(doc, tab.page, model::Frame{}, "F", 0, 0, 10, 10);
    const auto a = h.add_rect(0, 0, 1, 1), b = h.add_rect(2, 2, 1, 1);
    // One text layer opens for typing, two rectangles open for point editing, and a frame falls
    // through to the shortcut's own command.
    engine::set_selection(session, {text});
    EXPECT_EQ(enter(), "text.edit.begin");
    engine::set_selection(session, {a, b});
    EXPECT_EQ(enter(), "vector.edit.begin");
    engine::set_selection(session, {frame});
    EXPECT_EQ(enter(), "select.children");

    // `select.none` is not in the test registry, so it could not run as a command; the key is
    // handled by escape_key_step, and the reply still names it.
    EXPECT_EQ(*h.call("ui.key", Json{{"key", "Escape"}}),
              (Json{{"command", "select.none"}, {"tool", "move"}}));
    EXPECT_EQ(escapes, 1);
}

// The real text editor behind ui.type and ui.key, and the real document report.
TEST(McpHeadless, TypingReachesTheTextEditorAndTheReportShowsIt) {
    // Default session and services, with nothing recorded or replaced.
    HeadlessBackend backend(new_headless_session(), default_headless_services());
    auto& tab = backend.session().tabs.front();
    const auto text = *model::add_new_node(engine::document_make_mut(tab.document), tab.page, model::Text{},
                                           "T", 0, 0, 100, 20);
    ASSERT_TRUE(backend.call("engine.execute", Json{{"command", "text.edit.begin"},
                                                    {"params", Json{{"id", json::json_uint(text)}}}}));
    ASSERT_TRUE(backend.call("ui.type", Json{{"text", "Hello world"}}));
    // Ctrl+Backspace deletes the word before the caret.
    EXPECT_EQ(*backend.call("ui.key", Json{{"key", "Backspace"}, {"ctrl", true}}),
              (Json{{"ok", true}, {"textEdit", true}}));
    const auto* data = std::get_if<model::Text>(&model::node_by_id(*tab.document, text)->kind);
    ASSERT_NE(data, nullptr);
    // Only "world" is deleted; the space before it stays.
    EXPECT_EQ((*data)->characters, "Hello ");

    // Depth 1 reaches the page's direct children. The report must also show that the text edit is
    // still open.
    Json report = *backend.call("document.inspect", Json{{"depth", 1}});
    EXPECT_EQ(report["currentPage"], json::json_uint(tab.page));
    EXPECT_EQ(report["textEdit"]["id"], json::json_uint(text));
    ASSERT_EQ(report["pages"][0]["children"].size(), 1u);
    EXPECT_EQ(report["pages"][0]["children"][0]["id"], json::json_uint(text));
}

// A view of 800 × 600 at zoom 1 centred on the origin, and a drag with the rectangle tool from (10, 10)
// to (60, 30).
void drag_a_rectangle(HeadlessBackend& backend) {
    // The ASSERT macros return from this helper only, which is why it returns void and its callers
    // wrap it in ASSERT_NO_FATAL_FAILURE. The tool is chosen first, since the drag is interpreted
    // by the current tool.
    ASSERT_TRUE(backend.call("engine.execute", Json{{"command", "tool.rectangle"}}));
    auto& view = backend.session().tabs.front().view;
    view.center_x = 0;
    view.center_y = 0;
    view.zoom = 1;
    view.width = 800;
    view.height = 600;
    ASSERT_TRUE(backend.call(
        "ui.pointer",
        Json{{"kind", "drag"}, {"x", 10}, {"y", 10}, {"to", Json::array({60, 30})}, {"steps", 4}}));
}

// The real canvas handler behind ui.pointer: a drag with the rectangle tool draws a rectangle.
TEST(McpHeadless, PointerDragsReachTheCanvasTools) {
    HeadlessBackend backend(new_headless_session(), default_headless_services());
    ASSERT_NO_FATAL_FAILURE(drag_a_rectangle(backend));
    const auto& tab = backend.session().tabs.front();
    // The new rectangle is left selected, which gives the test its id.
    ASSERT_EQ(tab.selection.size(), 1u);
    const model::NodeRecord n = model::node_by_id(*tab.document, tab.selection[0]);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->name, "Rectangle");
    // From x 10 to 60 and from y 10 to 30, with no rounding or snapping.
    EXPECT_DOUBLE_EQ(n->width, 50);
    EXPECT_DOUBLE_EQ(n->height, 20);
    // The press, four moves and the release together make one undo step.
    EXPECT_EQ(tab.history.undo.size(), 1u);
}

// A double-click is one: on the selected rectangle it opens its points for editing, which a press
// would not.
TEST(McpHeadless, ADoubleClickReachesTheCanvasAsADoubleClick) {
    HeadlessBackend backend(new_headless_session(), default_headless_services());
    ASSERT_NO_FATAL_FAILURE(drag_a_rectangle(backend));
    ASSERT_EQ(backend.session().tabs.front().selection.size(), 1u);
    // Chosen explicitly so that the double-click is handled by the move tool.
    ASSERT_TRUE(backend.call("engine.execute", Json{{"command", "tool.move"}}));
    // (35, 20) is the middle of the rectangle that spans 10 to 60 and 10 to 30.
    ASSERT_TRUE(backend.call("ui.pointer", Json{{"kind", "double"}, {"x", 35}, {"y", 20}}));
    EXPECT_TRUE(backend.session().tabs.front().vector_edit.has_value());
}

// The other back ends' way to an exported file: `file.export` through `call`, its Base64 decoded.
struct ThroughCall final : ControlBackend {
    // Held by reference, so the wrapped back end must outlive this one. Only the functions below
    // are passed on; for anything else the class has the behaviour of ControlBackend, and that is
    // what puts an export on the Base64 route.
    ControlBackend& inner;
    explicit ThroughCall(ControlBackend& b) : inner(b) {}
    Outcome<Json> call(std::string_view method, const Json& params) override {
        return inner.call(method, params);
    }
    bool can_capture_window() const override { return false; }
    std::string describe() const override { return "through call"; }
    Outcome<std::string> render_layers(std::span<const std::uint64_t> ids, double scale) override {
        return inner.render_layers(ids, scale);
    }
    Outcome<std::string> capture_front_window() override { return inner.capture_front_window(); }
};

// The engine hands the file over as bytes; the tool's answer is the one the Base64 reply gave.
TEST(McpHeadless, AnExportHandedOverAsBytesAnswersAsThroughBase64) {
    // Both routes work on the same session, so the selection and the document are the same for
    // each pair of exports.
    HeadlessBackend backend(new_headless_session(), default_headless_services());
    ASSERT_NO_FATAL_FAILURE(drag_a_rectangle(backend));
    ThroughCall through(backend);
    for (std::string_view format : {"png", "jpg", "webp", "svg", "pdf", "fig"}) {
        const Json args{{"format", std::string(format)}, {"scale", 2}};
        const Json handed = tool_result_to_json(call_tool(backend, "export", args));
        const Json decoded = tool_result_to_json(call_tool(through, "export", args));
        // The message is cut to 300 characters, as a failed result could carry a whole file.
        EXPECT_FALSE(handed["isError"].get<bool>()) << handed.dump().substr(0, 300);
        EXPECT_EQ(json::json_to_compact_text(handed), json::json_to_compact_text(decoded)) << format;
    }
    // The command's own answer is unchanged for every other caller.
    auto answer =
        backend.call("engine.execute", Json{{"command", "file.export"}, {"params", {{"format", "pdf"}}}});
    ASSERT_TRUE(answer);
    // A direct caller of `file.export` still finds the file in the reply's `data`.
    EXPECT_TRUE(answer->contains("data"));
    // An empty id list is compared as well: whatever the tool answers, it must not depend on the
    // route.
    const Json nothing{{"ids", Json::array()}};
    EXPECT_EQ(json::json_to_compact_text(tool_result_to_json(call_tool(backend, "export", nothing))),
              json::json_to_compact_text(tool_result_to_json(call_tool(through, "export", nothing))));
}

// Every layer of a page with nesting, paints, strokes, text, a vector, a hidden and an empty layer, at
// several depths: the tool and the resource answer with the text the printed tree gave, byte for byte.
TEST(McpHeadless, LayerReportsAnswerAsTheirPrintedTreesDid) {
    HeadlessBackend b;
    engine::DocumentTab& tab = b.session().tabs.front();
    model::Document& doc = engine::document_make_mut(tab.document);
    // The quotes, the tab and the accented letter in the name must come out escaped the same way
    // in both printings.
    const model::NodeId frame =
        *model::add_new_node(doc, tab.page, model::Frame{}, "Card \"A\"\t\u00e9", 10, 20, 300, 200);
    model::node_mut(doc, frame)->fills = {model::paint_solid(model::Color{0.2f, 0.4f, 0.6f, 0.5f})};
    const model::NodeId row = *model::add_new_node(doc, frame, model::Frame{}, "Row", 0, 0, 280, 40);
    // Gives the reports a layer with an auto layout, next to the plain frames.
    model::node_mut(doc, row)->layout = model::AutoLayout{};
    const model::NodeId rect = *model::add_new_node(doc, row, model::Rectangle{}, "R", 0, 0, 40.5, 40);
    model::node_mut(doc, rect)->strokes = {model::paint_solid(model::Color{1, 0, 0, 1})};
    model::node_mut(doc, rect)->opacity = 0.25f;
    model::TextData text;
    text.characters = "Hello \u2014 \"world\"\n";
    (void)model::add_new_node(doc, row, model::Text(std::move(text)), "T", 50, 0, 100, 20);
    const geom::Point pts[] = {{0, 0}, {10, 0.125}, {0, 10}};
    (void)model::add_new_node(doc, frame, model::Vector{model::vector_network_from_points(pts, true)}, "V", 5,
                              60, 10, 10);
    const model::NodeId hidden = *model::add_new_node(doc, tab.page, model::Ellipse{}, "E", -5, -5, 3, 3);
    model::node_mut(doc, hidden)->visible = false;
    (void)model::add_new_node(doc, tab.page, model::Frame{}, "Empty", 400, 0, 0, 0);

    // Read through a const reference once the tree is complete.
    const model::Document& now = *tab.document;
    // Collects the page and all its descendants level by level. The list grows while it is walked,
    // so the outer loop goes by index; push_back would invalidate an iterator.
    std::vector<model::NodeId> ids{tab.page};
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (model::NodeId c : now.nodes.find(ids[i])->children)
            ids.push_back(c);
    // The page, the card, the row, the rectangle, the text, the vector, the ellipse and the empty
    // frame.
    ASSERT_EQ(ids.size(), 8u);
    for (model::NodeId id : ids) {
        // The deepest layers are three levels below the page, so 64 means the whole tree and 0 the
        // layer without its descendants.
        for (std::uint32_t depth : {0u, 1u, 2u, 64u}) {
            const Json asked{{"depth", json::json_uint(depth)}, {"id", json::json_uint(id)}};
            const std::string was = json::json_to_pretty_text(engine::node_report(now, id, depth), "  ");
            ToolResult r = call_tool(b, "get_node", asked);
            ASSERT_FALSE(r.is_error) << id;
            EXPECT_EQ(r.content.at(0)["text"].get<std::string>(), was) << id << " at depth " << depth;
            // The text route must match the printed tree in compact form too, not only in the
            // indented form the tool gives.
            EXPECT_EQ(*b.call_text("node.get", asked),
                      json::json_to_compact_text(*b.call("node.get", asked)));
        }
        // The address has no depth in it; the resource reports two levels, hence the fixed 2
        // below.
        const ResourceOutcome read = read_resource(b, fmt::format("pelto://node/{}", id));
        ASSERT_TRUE(std::holds_alternative<ResourceText>(read)) << id;
        EXPECT_EQ(std::get<ResourceText>(read).text,
                  json::json_to_pretty_text(engine::node_report(now, id, 2), "  "));
    }
    // A malformed id and an unknown one fail with the same message on both routes.
    for (const Json& asked : {Json{{"id", "x"}}, Json{{"id", 424242}}})
        EXPECT_EQ(b.call_text("node.get", asked).error(), b.call("node.get", asked).error());
    // For a missing layer the resource has an outcome of its own, while the tool gives the error
    // message as its text.
    EXPECT_TRUE(std::holds_alternative<ResourceNotFound>(read_resource(b, "pelto://node/424242")));
    EXPECT_EQ(call_tool(b, "get_node", Json{{"id", 424242}}).content.at(0)["text"], "no such node 424242");
}

}  // namespace
}  // namespace brendosta::mcp
