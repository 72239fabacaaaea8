// Drawing a description into layers: rows that look alike share their properties, and a redraw leaves
// nothing of the layers it replaces.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cmd/plugin/plugin_host.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "engine/cmd/widget/widget_layers.h"
#include "engine/plugins/widget_targets.h"
#include "json/print.h"
#include "model/document.h"
#include "model/tree.h"
#include "plugin/validation.h"

namespace brendosta::engine {
namespace {

using json::Json;
using namespace testing;

// Neighbours of one type that differ in one property each, so that a property handed on from the node
// before shows as a wrong layer.
const std::string kRows = R"({"root":{"type":"frame","children":[
  {"type":"text","text":"a","color":"#111111"},
  {"type":"text","text":"b","color":"#222222"},
  {"type":"text","text":"c","color":"#222222","size":20},
  {"type":"text","text":"d","color":"#222222","size":20,"bold":true},
  {"type":"text","text":"e","color":"#222222","size":20,"bold":true,"width":50},
  {"type":"text","text":"f","opacity":0.5},
  {"type":"rectangle","fill":"#ff0000"},
  {"type":"rectangle","fill":"#00ff00"},
  {"type":"rectangle","fill":"#00ff00","stroke":"#000000"},
  {"type":"rectangle","fill":"#00ff00","stroke":"#000000","strokeWeight":3},
  {"type":"rectangle","fill":"#00ff00","stroke":"#000000","strokeWeight":3,"radius":4},
  {"type":"rectangle","fill":"#00ff00","stroke":"#000000","strokeWeight":3,"radius":4,"opacity":0.25},
  {"type":"ellipse"},
  {"type":"ellipse","fill":"#0000ff"},
  {"type":"frame","layout":"vertical"},
  {"type":"frame","layout":"horizontal"},
  {"type":"frame","layout":"horizontal","gap":4},
  {"type":"frame","layout":"horizontal","gap":4,"padding":2},
  {"type":"frame","layout":"horizontal","gap":4,"padding":2,"align":"max"},
  {"type":"frame","layout":"horizontal","gap":4,"padding":2,"align":"max","justify":"center"},
  {"type":"frame","layout":"horizontal","gap":4,"padding":2,"align":"max","justify":"center","width":80},
  {"type":"frame","layout":"horizontal","gap":4,"padding":2,"align":"max","justify":"center","width":80,
   "height":30,"children":[{"type":"text","text":"in"},{"type":"text","text":"side","color":"#333333"}]},
  {"type":"frame"},
  {"type":"text","text":"g","color":"#111111"}
]}})";

// A document with the id of the one frame the tests draw under. `frame` is 0 until `empty_frame`
// has made the layer.
struct Drawn {
    model::Document doc;
    NodeId frame = 0;
};

// Each call builds a fresh document by the same steps, so two results start out alike and differ
// only in what a test then draws into them. The results of adding a node are dereferenced
// unchecked, here and in the tests below.
Drawn empty_frame() {
    Drawn d{model::new_document("T")};
    const NodeId page = model::add_page(d.doc, "Page");
    d.frame = *model::add_new_node(d.doc, page, model::Frame{}, "W", 0, 0, 100, 100);
    return d;
}

// `create_widget_layer` starts each call with an empty `PropertiesMemo`. Drawing row by row
// therefore gives the reference, while one call for all rows lets the memo hand properties from
// one row to the next of its type.
TEST(WidgetLayers, AlikeRowsDrawAsEachAlone) {
    auto render = plugin::validate_widget_render(kRows);
    ASSERT_TRUE(render) << render.error();
    // All rows in one drawing, and each row drawn by a call of its own: the same layers, ids included.
    Drawn together = empty_frame();
    Drawn alone = empty_frame();
    for (const auto& row : render->root.children)
        ASSERT_TRUE(create_widget_layer(alone.doc, alone.frame, row));
    // The wrapper only gathers the rows under a single call. Its other fields keep their defaults,
    // and the layer drawn for it is left out of the comparison.
    plugin::WidgetNode wrapper;
    wrapper.children = render->root.children;
    ASSERT_TRUE(create_widget_layer(together.doc, together.frame, wrapper));
    const model::NodeRecord outer = model::node_by_id(together.doc, together.frame);
    ASSERT_EQ(outer->children.size(), 1u);
    // The rows sit one level deeper here: frame, wrapper layer, rows, against frame, rows in
    // `alone`.
    const NodeId middle = outer->children[0];
    const model::NodeRecord expected_parent = model::node_by_id(alone.doc, alone.frame);
    const model::NodeRecord drawn_parent = model::node_by_id(together.doc, middle);
    ASSERT_EQ(drawn_parent->children.size(), expected_parent->children.size());
    for (std::size_t i = 0; i < drawn_parent->children.size(); ++i) {
        // Both lists are in pre-order, so place `k` means the same layer of the row in each. Row
        // 21, the frame holding "in" and "side", lists three layers, and the other rows list one.
        const std::vector<NodeId> want = model::node_and_descendants(alone.doc, expected_parent->children[i]);
        const std::vector<NodeId> got = model::node_and_descendants(together.doc, drawn_parent->children[i]);
        // Stops the test on a mismatch, because the loop below indexes `want` by the length of
        // `got`.
        ASSERT_EQ(got.size(), want.size()) << "row " << i;
        for (std::size_t k = 0; k < got.size(); ++k) {
            // Copies, since the links are overwritten before comparing and the documents must stay
            // as drawn.
            model::Node a = *model::node_by_id(together.doc, got[k]);
            model::Node b = *model::node_by_id(alone.doc, want[k]);
            // The wrapper adds a level and one id ahead of every row.
            a.id = b.id;
            a.parent = b.parent;
            a.children = b.children;
            EXPECT_EQ(a, b) << "row " << i << ", layer " << k;
        }
    }
}

// The widget is inserted with the first drawing, its script is swapped for the second, and a click
// on "go" makes it draw again. Both drawings hold a target of that name.
TEST(WidgetLayers, RedrawLeavesNoOldLayer) {
    // Each drawing nests rows two deep; the second has fewer rows than the first.
    const std::string first =
        R"(N widget {"root":{"type":"frame","children":[)"
        R"({"type":"frame","children":[{"type":"frame","children":[{"type":"text","text":"deep"}]}]},)"
        R"({"type":"rectangle","target":"go"},{"type":"frame","children":[{"type":"ellipse"}]}]}})";
    const std::string second = R"(E widget {"root":{"type":"frame","children":[)"
                               R"({"type":"frame","children":[{"type":"rectangle","target":"go"}]}]}})";
    Session s = plugin_session();
    Json m = script_manifest("t.widget");
    m["widget"] = true;
    ASSERT_TRUE(import_script(s, m));
    // The setting takes JSON text, so the script goes in as an encoded JSON string.
    ASSERT_TRUE(put_plugin_setting(s, "t.widget", "script", json::json_to_compact_text(Json(first))));
    auto ins = execute_command(s, "widget.insert", Json{{"plugin", "t.widget"}});
    ASSERT_TRUE(ins) << ins.error().text();
    const NodeId id = (*ins)["id"].get<NodeId>();
    const std::vector<NodeId> old = model::node_and_descendants(*s.tabs[0].document, id);
    // The widget itself, three layers in the first row, the rectangle, and two in the last row: 1
    // + 3 + 1 + 2.
    ASSERT_EQ(old.size(), 7u);
    ASSERT_TRUE(put_plugin_setting(s, "t.widget", "script", json::json_to_compact_text(Json(second))));
    auto r = execute_command(s, "widget.click", Json{{"id", id}, {"target", "go"}});
    ASSERT_TRUE(r) << r.error().text();
    // Fetched again after the click: `run_widget` keeps the earlier snapshot and edits through
    // `document_make_mut`, so a reference taken before could still show the old layers.
    const model::Document& doc = *s.tabs[0].document;
    // Starts at 1 because `old[0]` is the widget's own frame, which a redraw keeps. The check also
    // fails if a new layer takes over an old layer's id.
    for (std::size_t i = 1; i < old.size(); ++i)
        EXPECT_FALSE(doc.nodes.contains(old[i])) << "layer " << old[i] << " outlived the redraw";
    // The widget, its one row and the rectangle in it.
    EXPECT_EQ(model::node_and_descendants(doc, id).size(), 3u);
    // One undo brings every old layer back.
    ASSERT_TRUE(execute_command(s, "edit.undo", Json::object()));
    EXPECT_EQ(model::node_and_descendants(*s.tabs[0].document, id), old);
}

TEST(WidgetLayers, TargetsListedInLayerOrderOnce) {
    Drawn d = empty_frame();
    // Adds a layer under `parent` and records `target` where `widget_targets` looks for it. An
    // empty target writes no key, so that layer is walked but not listed.
    auto add = [&](NodeId parent, model::NodeKind kind, std::string target) {
        const NodeId id = *model::add_new_node(d.doc, parent, std::move(kind), "L", 0, 0, 10, 10);
        if (!target.empty()) {
            model::Node* n = model::node_mut(d.doc, id);
            auto data = *n->plugin_data;
            data[std::string(kWidgetTargetKey)] = target;
            n->plugin_data = std::move(data);
        }
        return id;
    };
    // Rows made out of order, so that child order and id order differ.
    const NodeId inner = add(d.frame, model::Frame{}, "");
    const NodeId first = add(d.frame, model::Rectangle{}, "b");
    // Puts "b" ahead of `inner`. Without the move the walk would enter `inner` first and the list
    // would be a, b, c.
    ASSERT_TRUE(model::move_node(d.doc, first, d.frame, 0));
    add(inner, model::Rectangle{}, "a");
    add(inner, model::Rectangle{}, "b");
    add(d.frame, model::Rectangle{}, "c");
    // The walk meets b, then a and b inside `inner`, then c; the second b is dropped because its
    // text was already seen.
    EXPECT_EQ(widget_targets(d.doc, d.frame), (std::vector<std::string>{"b", "a", "c"}));
    // The walk starts at the layer given, so from `inner` the b outside it is not met and the one
    // inside counts as the first.
    EXPECT_EQ(widget_targets(d.doc, inner), (std::vector<std::string>{"a", "b"}));
    for (const char* t : {"a", "b", "c"})
        EXPECT_TRUE(widget_has_target(d.doc, d.frame, t)) << t;
    EXPECT_FALSE(widget_has_target(d.doc, d.frame, "d"));
    // "c" hangs beside `inner`, not below it.
    EXPECT_FALSE(widget_has_target(d.doc, inner, "c"));
}

}  // namespace
}  // namespace brendosta::engine
