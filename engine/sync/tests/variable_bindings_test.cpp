/*
 * Checks how an edit to a bound property releases its variable. Property values are read as text,
 * so two states of a layer can be compared. Bound layers are snapshotted before an edit and
 * compared with the document afterwards, and a scalar binding whose property text changed is
 * removed. The last test takes the same path through a session's gesture and undo wrapper instead
 * of calling the steps itself.
 */
#include <gtest/gtest.h>

#include "engine/canvas/tool_edits.h"
#include "engine/history.h"
#include "engine/sync/variable_bindings.h"
#include "engine/tests/variable_fixture.h"

namespace brendosta::engine {
namespace {

using testing::VarDoc;

TEST(NodePropertyText, TellsPropertiesApartAndGivesNoneWhereTheLayerHasNone) {
    VarDoc d;
    NodeId rect = d.add(model::Rectangle{});
    NodeId ellipse = d.add(model::Ellipse{0, 1, 0});
    model::TextData data;
    data.characters = "hi";
    NodeId text = d.add(model::Text{data});
    const model::Node& r = d.node(rect);
    // Keys must fit the layer's kind and match in case: "Width" gives nothing even though a
    // rectangle has a width.
    EXPECT_FALSE(node_property_text(r, "characters"));
    EXPECT_FALSE(node_property_text(r, "arcSweep"));
    EXPECT_FALSE(node_property_text(r, "Width"));
    EXPECT_TRUE(node_property_text(d.node(ellipse), "arcSweep"));
    EXPECT_EQ(node_property_text(d.node(text), "characters"), "hi");

    model::Node frame = r;
    // A gap of 0 must read differently from having no layout at all, or adding a layout with no
    // gap would pass for no edit.
    const auto no_layout = node_property_text(frame, "gap");
    frame.layout = model::AutoLayout{};
    frame.layout->gap = 0;
    EXPECT_NE(node_property_text(frame, "gap"), no_layout);

    model::Node t = d.node(text);
    auto& td = *std::get<model::Text>(t.kind);
    const auto sizes = node_property_text(t, "fontSize");
    model::TextStyle run = td.style;
    // The run repeats the layer's own style, yet the text must still change: runs count by being
    // there, not only by their size.
    td.runs.push_back({0, 1, run});
    const auto with_equal_run = node_property_text(t, "fontSize");
    td.runs.back().style.font_size = 99;
    EXPECT_NE(node_property_text(t, "fontSize"), with_equal_run);
    EXPECT_NE(sizes, with_equal_run);

    td.style.line_height = model::LineHeightPixels{12};
    const auto px = node_property_text(t, "lineHeight");
    // The number stays 12 and only the unit changes, so the text has to carry the unit too.
    td.style.line_height = model::LineHeightPercent{12};
    EXPECT_NE(node_property_text(t, "lineHeight"), px);
}

TEST(UnbindEditedProperties, DropsOnlyScalarBindingsTheEditChanged) {
    VarDoc d;
    NodeId r = d.add(model::Rectangle{});
    for (const char* key : {"width", "height", "fills/0/color", "opacity"})
        d.bind(r, key, "VariableID:2");
    const NodeId ids[] = {r, 777};
    const auto before = bound_layer_snapshots(d.doc, ids);
    // Two ids give one snapshot, as 777 names no layer here and is passed over.
    ASSERT_EQ(before.size(), 1u);

    model::Node* n = model::node_mut(d.doc, r);
    n->width = 99;
    // The colour changes but its binding stays, since a paint slot key is not a scalar property.
    n->fills = {testing::solid(testing::kRed)};
    n->opacity = 1;                                        // the same text as before
    n->bound->insert_or_assign("height", "VariableID:1");  // the edit rebinds it: stays
    unbind_edited_properties(d.doc, before);
    EXPECT_EQ(*d.node(r).bound, (std::map<std::string, std::string>{
                                    {"fills/0/color", "VariableID:2"},
                                    {"height", "VariableID:1"},
                                    {"opacity", "VariableID:2"},
                                }));
}

TEST(UnbindEditedProperties, TheGestureWrapperDropsTheBindingOfADraggedProperty) {
    Session s = session_with_document(VarDoc().doc);
    VarDoc helper;
    helper.doc = *s.tabs[0].document;
    NodeId r = helper.add(model::Rectangle{});
    helper.bind(r, "width", "VariableID:2");
    helper.bind(r, "height", "VariableID:2");
    s.tabs[0].document = make_snapshot(helper.doc);
    s.tabs[0].selection = {r};
    ASSERT_TRUE(begin_gesture(s, "Resize"));
    auto widen = [r](model::Document& doc) -> EngineResult<json::Json> {
        model::node_mut(doc, r)->width = 80;
        return json::Json::object();
    };
    // The edit itself never touches bindings, so the loss of "width" can only come from the
    // wrapper, while the gesture is still open.
    ASSERT_TRUE(edit_with_undo(s, widen));
    const model::Node& now = *model::node_by_id(*s.tabs[0].document, r);
    EXPECT_EQ(now.width, 80);
    EXPECT_EQ(*now.bound, (std::map<std::string, std::string>{{"height", "VariableID:2"}}));
}

}  // namespace
}  // namespace brendosta::engine
