// Widgets drawn by the script plug-in: inserting, clicking, listing, and clicks in a detached copy.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/plugin/plugin_host.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "engine/cmd/widget/widget_layers.h"
#include "engine/cmd/widget/widget_module.h"
#include "engine/plugins/widget_targets.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;
using namespace testing;

// A 120 × 41 button with the target "ok" inside a frame of that size, state {"n":0}; a click redraws it
// wider with state {"n":1} and a second target.
const std::string kFirst =
    R"(N widget {"root":{"type":"frame","width":120,"height":41,"fill":"#ffffff","children":[)"
    R"({"type":"rectangle","name":"Button","target":"ok","x":10,"y":5,"width":50,"height":20},)"
    R"({"type":"text","text":"Hi","x":70,"y":5}]},"state":{"n":0}})";
// Follows kFirst in the scripts that hold both: an insert draws the N line and a click the E line.
// The width differs from the first drawing while the height doesn't, so a test can tell which one
// is on the page.
const std::string kClicked =
    R"(E widget {"root":{"type":"frame","width":200,"height":41,"children":[)"
    R"({"type":"rectangle","target":"ok","width":50,"height":20},)"
    R"({"type":"ellipse","target":"cancel","x":60,"width":20,"height":20}]},"state":{"n":1}})";

// The view centre of 500, 300 is what the expected positions in the insert tests are worked out
// from. The script is stored as a plugin setting, in JSON text, so a test can swap it between
// commands. The checks are EXPECT because ASSERT can't be used in a function that returns a value.
Session widget_session(std::string script, bool widget = true) {
    Session s = plugin_session();
    s.tabs[0].view.center_x = 500;
    s.tabs[0].view.center_y = 300;
    Json m = script_manifest("t.widget");
    m["widget"] = widget;
    EXPECT_TRUE(import_script(s, m));
    EXPECT_TRUE(put_plugin_setting(s, "t.widget", "script", json::json_to_compact_text(Json(script))));
    return s;
}

// The id must exist, since the lookup is dereferenced unchecked. The reference points into the
// present document, so fetch the node again after a command that changes it.
const model::Node& node(const Session& s, NodeId id) {
    return *model::node_by_id(*s.tabs[s.active].document, id);
}

TEST(WidgetInsert, CentredDrawnAndOneUndoStep) {
    Session s = widget_session("input\n" + kFirst + "\n" + kClicked);
    // Kept to compare with the document after the undo at the end.
    const Snapshot before = s.tabs[0].document;
    auto r = execute_command(s, "widget.insert", Json{{"plugin", "t.widget"}});
    ASSERT_TRUE(r) << r.error().text();
    const NodeId id = (*r)["id"].get<NodeId>();
    const model::Node& w = node(s, id);
    EXPECT_EQ(w.width, 120);
    EXPECT_EQ(w.height, 41);
    // Half the width left of the view centre: 500 - 60.
    EXPECT_EQ(w.transform.e, 440);
    EXPECT_EQ(w.transform.f, 280);  // round(300 - 20.5)
    EXPECT_TRUE(w.strokes.empty());
    ASSERT_EQ(w.children.size(), 2u);
    EXPECT_EQ(node(s, w.children[0]).name, "Button");
    // The script gives this text layer no name, so it gets a default one, while the rectangle
    // above keeps the name from the script.
    EXPECT_EQ(node(s, w.children[1]).name, "Text");
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{id});
    EXPECT_TRUE(json::json_value_eq((*r)["state"], Json{{"n", 0u}}));
    EXPECT_TRUE(json::json_value_eq((*r)["targets"], Json::array({"ok"})));
    EXPECT_EQ((*r)["plugin"], "t.widget");

    // The first drawing's input, byte for byte.
    const auto lines = output_lines(*r);
    ASSERT_FALSE(lines.empty());
    // The widget's id is already in the input, so the layer exists before the script first runs.
    // The event is null because nothing was clicked, and the state is still an empty object.
    EXPECT_EQ(lines[0],
              "{\"api\":3,\"command\":\"widget\",\"params\":{},\"selection\":[],\"widget\":{\"event\":null,"
              "\"id\":" +
                  std::to_string(id) + ",\"state\":{}}}");

    // Inserting the frame and drawing into it must share one history entry; otherwise the single
    // undo below would leave an empty frame behind.
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Script");
    ASSERT_TRUE(execute_command(s, "edit.undo", Json::object()));
    EXPECT_EQ(s.tabs[0].document, before);
}

TEST(WidgetInsert, PositionRules) {
    struct Case {
        Json x, y;
        double want_x, want_y;
    };
    // With one usable coordinate, the other falls back to the view centre itself: x 30 alone gives
    // y 300, not 280. Only when neither is usable is the frame centred by its size, giving 440,
    // 280. A number with a unit such as "12px" is read as 12, while a far too large number and
    // plain words count as not given.
    const Case cases[] = {
        {Json(30), Json(), 30, 300},
        {Json("12px"), Json(7), 12, 7},
        {Json(10000000), Json(), 440, 280},
        {Json("far"), Json(), 440, 280},
    };
    for (const auto& c : cases) {
        Session s = widget_session(kFirst);
        Json p{{"plugin", "t.widget"}};
        // Null in a case means that the parameter is left out, not sent as null.
        if (!c.x.is_null()) p["x"] = c.x;
        if (!c.y.is_null()) p["y"] = c.y;
        auto r = execute_command(s, "widget.insert", p);
        ASSERT_TRUE(r) << r.error().text();
        const model::Node& w = node(s, (*r)["id"].get<NodeId>());
        EXPECT_EQ(w.transform.e, c.want_x) << p.dump();
        EXPECT_EQ(w.transform.f, c.want_y) << p.dump();
    }
}

TEST(WidgetInsert, FailuresLeaveNothing) {
    struct Case {
        std::string script;
        bool widget;
        std::string error;
    };
    // Each case fails at a different stage: a plugin that isn't a widget, a run that draws
    // nothing, a script that deletes its own widget, a drawing with bad image data, and a script
    // that fails after it has already created a layer. The last one shows that the script's own
    // edits are dropped too, not only the widget frame.
    const Case cases[] = {
        {kFirst, false, "invalid parameters for `widget.insert`: Script doesn't draw a widget"},
        {"log nothing drawn", true, "invalid parameters for `widget.insert`: Script drew no widget"},
        {"must test.deleteWidgets {}\n" + kFirst, true,
         "invalid parameters for `widget.render`: the widget was removed while its plugin ran"},
        {R"(widget {"root":{"type":"frame","children":[{"type":"image","data":"@@"}]}})", true,
         "invalid parameters for `widget.render`: an image's `data`: not valid base64 text"},
        {"must test.create {}\nout \nfail", true, "Script: the plugin failed (status 1)"},
    };
    for (const auto& c : cases) {
        Session s = widget_session(c.script, c.widget);
        const Snapshot before = s.tabs[0].document;
        auto r = execute_command(s, "widget.insert", Json{{"plugin", "t.widget"}});
        ASSERT_FALSE(r) << c.script;
        EXPECT_EQ(r.error().text(), c.error);
        // The document and the history are both checked, since an edit taken back could still
        // leave an undo entry.
        EXPECT_EQ(s.tabs[0].document, before) << c.script;
        EXPECT_EQ(s.tabs[0].history.undo.size(), 0u);
    }
    // The widget itself works here, so the two errors below come from the `plugin` parameter
    // alone.
    Session s = widget_session(kFirst);
    EXPECT_EQ(
        execute_command(s, "widget.insert", Json::object()).error().text(),
        "invalid parameters for `widget.insert`: `plugin` required (a widget plugin's id; see plugin.list)");
    EXPECT_EQ(execute_command(s, "widget.insert", Json{{"plugin", "nope"}}).error().text(),
              "invalid parameters for `widget.insert`: no plugin `nope` is installed");
}

TEST(WidgetClick, RedrawsWithStateAndTarget) {
    Session s = widget_session(kFirst + "\n" + kClicked);
    auto ins = execute_command(s, "widget.insert", Json{{"plugin", "t.widget"}});
    ASSERT_TRUE(ins);
    const NodeId id = (*ins)["id"].get<NodeId>();
    // A layer inside the widget, taken before the click while the first drawing is still in place.
    // Clicking it must act on the widget around it, so the answer below carries the widget's id
    // and not this one.
    const NodeId inner = node(s, id).children[0];
    // The new script writes its input to the output, which lets the test read what the click sent.
    ASSERT_TRUE(
        put_plugin_setting(s, "t.widget", "script", json::json_to_compact_text(Json("input\n" + kClicked))));
    auto r = execute_command(s, "widget.click", Json{{"id", inner}, {"target", "ok"}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)["id"], id);
    EXPECT_TRUE(json::json_value_eq((*r)["state"], Json{{"n", 1u}}));
    EXPECT_TRUE(json::json_value_eq((*r)["targets"], Json::array({"ok", "cancel"})));
    EXPECT_EQ(node(s, id).width, 200);
    EXPECT_EQ(node(s, id).transform.e, 440);  // the frame keeps its place
    auto input = json::json_value_from_text(output_lines(*r).at(0));
    ASSERT_TRUE(input);
    // The event names the clicked target, and the state is the one from before the click, {"n":0};
    // the new state appears only in the answer.
    EXPECT_TRUE(json::json_value_eq(
        (*input)["widget"], Json{{"event", Json{{"target", "ok"}}}, {"id", id}, {"state", Json{{"n", 0u}}}}));
    // One entry for the insert and one for the click.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 2u);

    // A click the plug-in answers without drawing changes nothing.
    ASSERT_TRUE(put_plugin_setting(s, "t.widget", "script", json::json_to_compact_text(Json("log no"))));
    const Snapshot kept = s.tabs[0].document;
    ASSERT_TRUE(execute_command(s, "widget.click", Json{{"id", id}, {"target", "cancel"}}));
    EXPECT_EQ(s.tabs[0].document, kept);

    struct Case {
        Json params;
        std::string error;
    };
    const NodeId page = s.tabs[0].page;
    // The page is an existing node outside any widget, so it gets a different error from a missing
    // id. The last case lists both targets of the second drawing, which the click without a
    // drawing has left in place.
    const Case cases[] = {
        {Json{{"target", "ok"}}, "`id` required (a widget, or a layer in one)"},
        {Json{{"id", id}}, "`target` required (see widget.list)"},
        {Json{{"id", page}, {"target", "ok"}}, fmt::format("{} isn't a widget or inside one", page)},
        {Json{{"id", id}, {"target", "nope"}}, "the widget has no `nope` to click (it has: ok, cancel)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(execute_command(s, "widget.click", c.params).error().text(),
                  "invalid parameters for `widget.click`: " + c.error);
}

// The targets a click answers with are those a walk of the redrawn frame finds: the frame's own first,
// then the layers' in pre-order and child order, each once; with an instance in the document as well.
TEST(WidgetClick, TargetsAsAWalkFindsThem) {
    // "a" is used twice and must be listed once, at its first place. The last rectangle repeats
    // "own", which the test also gives to the frame, so it adds nothing, and neither does the
    // rectangle without a target. That leaves own, a, b, c, d.
    const std::string nested =
        R"(E widget {"root":{"type":"frame","children":[{"type":"rectangle","target":"a"},)"
        R"({"type":"frame","target":"b","children":[{"type":"rectangle","target":"c"},)"
        R"({"type":"text","text":"x","target":"a"}]},{"type":"ellipse","target":"d"},)"
        R"({"type":"rectangle"},{"type":"rectangle","target":"own"}]}})";
    for (bool instance : {false, true}) {
        SCOPED_TRACE(instance);
        Session s = widget_session(kFirst + "\n" + nested);
        auto ins = execute_command(s, "widget.insert", Json{{"plugin", "t.widget"}});
        ASSERT_TRUE(ins);
        const NodeId id = (*ins)["id"].get<NodeId>();
        {
            // The document is edited directly, outside any command. The frame's target is set
            // before the click and has to survive the redraw to come first in the answer.
            model::Document& doc = document_make_mut(s.tabs[0].document);
            model::Node* w = model::node_mut(doc, id);
            // The plugin data is copied, extended and put back whole, so the entries that make the
            // frame a widget are kept.
            auto data = *w->plugin_data;
            data[std::string(kWidgetTargetKey)] = "own";
            w->plugin_data = std::move(data);
            if (instance) {
                // A component and an instance of it, placed on the page beside the widget, give
                // the document's component index an entry.
                const NodeId main =
                    *model::add_new_node(doc, s.tabs[0].page, model::Component{}, "Main", 0, 0, 5, 5);
                ASSERT_TRUE(
                    model::add_new_node(doc, s.tabs[0].page, model::Instance{main, {}}, "Copy", 9, 0, 5, 5));
            }
        }
        auto r = execute_command(s, "widget.click", Json{{"id", id}, {"target", "ok"}});
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_TRUE(json::json_value_eq((*r)["targets"], Json::array({"own", "a", "b", "c", "d"})));
        // Confirms that the two rounds really differ: the index is empty exactly when no instance
        // was added.
        EXPECT_EQ(s.tabs[0].document->component_index.by_main.empty(), !instance);
        // The answer is also held against widget_targets, so the click's list can't drift from
        // what a separate walk of the document finds.
        Json walked = Json::array();
        for (const auto& t : widget_targets(*s.tabs[0].document, id))
            walked.push_back(t);
        EXPECT_TRUE(json::json_value_eq((*r)["targets"], walked));
    }
}

TEST(WidgetList, Summaries) {
    Session s = widget_session(kFirst);
    // With a tab open but no widgets, the command succeeds with an empty list; the session without
    // tabs at the end gets an error instead.
    auto empty = execute_command(s, "widget.list", Json::object());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(json::json_value_eq(*empty, Json{{"widgets", Json::array()}}));
    auto ins = execute_command(s, "widget.insert", Json{{"plugin", "t.widget"}});
    ASSERT_TRUE(ins);
    auto list = execute_command(s, "widget.list", Json::object());
    ASSERT_TRUE(list);
    // The drawing gives its root frame no name, yet the widget is listed as "Script", the same
    // word the undo label and the plugin's failure message use.
    EXPECT_TRUE(
        json::json_value_eq(*list, Json{{"widgets", Json::array({Json{{"id", (*ins)["id"]},
                                                                      {"name", "Script"},
                                                                      {"page", s.tabs[0].page},
                                                                      {"plugin", "t.widget"},
                                                                      {"state", Json{{"n", 0u}}},
                                                                      {"targets", Json::array({"ok"})}}})}}));
    Session none;
    EXPECT_EQ(execute_command(none, "widget.list", Json::object()).error().text(), "no open document");
}

TEST(WidgetState, OnlyASmallObject) {
    model::Document doc = doc_with_rects(1);
    const NodeId id = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "w", 0, 0, 10, 10);
    // Writes the state text straight into the plugin data, so the test can store text that no
    // drawing has produced.
    auto set_state = [&](std::string text) {
        model::Node* n = model::node_mut(doc, id);
        auto data = *n->plugin_data;
        data["brendosta.widget"] = "p";
        data["brendosta.widget.state"] = std::move(text);
        n->plugin_data = std::move(data);
    };
    // Valid JSON, but an array: anything other than an object reads as an empty state.
    set_state("[1,2]");
    EXPECT_TRUE(json::json_value_eq(widget_state(doc, id), Json::object()));
    // The text around the x's takes 8 characters, six before and two after, so this state is
    // exactly 16384 long and is still read.
    set_state("{\"a\":\"" + std::string(16384 - 8, 'x') + "\"}");
    EXPECT_EQ(widget_state(doc, id)["a"].get<std::string>().size(), 16384u - 8);
    // One character more, 16385 in all, and the whole state is ignored rather than cut short.
    set_state("{\"a\":\"" + std::string(16384 - 7, 'x') + "\"}");
    EXPECT_TRUE(json::json_value_eq(widget_state(doc, id), Json::object()));
}

TEST(WidgetDetached, ClickChangesOnlyTheCopy) {
    Session s = widget_session(kFirst + "\n" + kClicked);
    auto ins = execute_command(s, "widget.insert", Json{{"plugin", "t.widget"}});
    ASSERT_TRUE(ins);
    const NodeId id = (*ins)["id"].get<NodeId>();
    // The detached click works from this document and returns its own copy, so the session's tab
    // must still hold the same document afterwards and its history must not grow.
    const Snapshot shown = s.tabs[0].document;
    const std::size_t undo = s.tabs[0].history.undo.size();
    auto copy = click_widget_detached(s, *shown, id, "ok");
    ASSERT_TRUE(copy) << copy.error().text();
    EXPECT_EQ(model::node_by_id(*copy, id)->width, 200);
    // The copy carries the new state as well as the new drawing, so a further click could go on
    // from it.
    EXPECT_TRUE(json::json_value_eq(widget_state(*copy, id), Json{{"n", 1u}}));
    EXPECT_EQ(s.tabs[0].document, shown);
    EXPECT_EQ(s.tabs[0].history.undo.size(), undo);
    // The document still holds the widget, but this session has no such plugin. The script comes
    // from the session passed in, not from the document, so the click is refused.
    Session gone = plugin_session();
    auto r = click_widget_detached(gone, *shown, id, "ok");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "invalid parameters for `widget.click`: no plugin `t.widget` is installed");
}

}  // namespace
}  // namespace brendosta::engine
