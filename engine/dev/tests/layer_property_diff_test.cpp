// The per-layer change comparison in the property table's words.

#include <gtest/gtest.h>

#include "engine/dev/layer_property_diff.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Two versions of one document. The members are initialised in order, each from those above it,
// and the copy comes last so that both versions hold the same layers under the same ids.
struct Versions {
    model::Document before = model::new_document("D");
    NodeId page = model::add_page(before, "P");
    NodeId frame = *model::add_new_node(before, page, model::Frame{}, "Frame", 0, 0, 300, 300);
    NodeId box = *model::add_new_node(before, frame, model::Rectangle{}, "Box", 100, 10, 50, 50);
    NodeId other = *model::add_new_node(before, frame, model::Rectangle{}, "Other", 0, 0, 10, 10);
    model::Document after = before;

    // Edits reach only the later version. A test that also changes the earlier one has to copy it
    // over again before editing.
    model::Node& edit(NodeId id) { return *model::node_mut(after, id); }
    std::vector<PropertyChange> diff(NodeId id) const { return layer_property_diff(before, after, id); }
};

// Joins section and text, so one comparison covers the number of changes, their order and their
// wording.
std::vector<std::string> texts(const std::vector<PropertyChange>& changes) {
    std::vector<std::string> out;
    for (const PropertyChange& c : changes)
        out.push_back(c.section + ": " + c.text);
    return out;
}

TEST(LayerPropertyDiff, AMoveIsOneLayoutChange) {
    Versions v;
    // The box was placed at x = 100, and the e component holds that offset, so only its left row
    // differs.
    v.edit(v.box).transform.e = 120;
    const auto changes = v.diff(v.box);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (PropertyChange{"Layout", "left", "100", "120", "left 100 \u2192 120"}));
}

TEST(LayerPropertyDiff, DefaultsOfMissingRows) {
    Versions v;
    // Neither a full opacity nor a zero radius has a row in the property table, so the old side of
    // each change has to be filled in with the default, 100% and 0.
    v.edit(v.box).opacity = 0.5f;
    v.edit(v.box).corners.radii = {8, 8, 8, 8};
    EXPECT_EQ(texts(v.diff(v.box)), (std::vector<std::string>{"Layout: opacity 100% \u2192 50%",
                                                              "Layout: corner radius 0 \u2192 8"}));
}

TEST(LayerPropertyDiff, DevMarksAloneAreNoChange) {
    Versions v;
    v.edit(v.box).dev_status = model::DevStatus::readyForDev;
    v.edit(v.box).extras->dev_note = "checked";
    v.edit(v.box).dev_changed = true;
    EXPECT_TRUE(v.diff(v.box).empty());
    // An id found in neither version gives an empty list rather than a failure.
    EXPECT_TRUE(layer_property_diff(v.before, v.after, 99999).empty());
}

TEST(LayerPropertyDiff, ParentAndOrder) {
    Versions v;
    // Moving Other to index 0 pushes Box from index 0 to index 1. Its order falls from 2 to 1,
    // since order counts from the end of the child list.
    ASSERT_TRUE(model::move_node(v.after, v.other, v.frame, 0));
    EXPECT_EQ(texts(v.diff(v.box)), (std::vector<std::string>{"Layer: order 2 \u2192 1"}));
    Versions moved;
    // With a new parent the order is not reported, and the parent change comes first. Other rows
    // may change as well, so the count is left open.
    ASSERT_TRUE(model::move_node(moved.after, moved.box, moved.page));
    const auto changes = moved.diff(moved.box);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0].text, "parent Frame \u2192 P");
    for (const PropertyChange& c : changes)
        EXPECT_NE(c.property, "order");
}

TEST(LayerPropertyDiff, FillsByPositionAndEffectsByKind) {
    Versions v;
    const model::Paint red{model::SolidPaint{model::Color{1, 0, 0, 1}}};
    const model::Paint blue{model::SolidPaint{model::Color{0, 0, 1, 1}}};
    model::node_mut(v.before, v.box)->fills = {red, blue};
    v.after = v.before;
    // Paints are matched by index, not by content. The red put in the middle therefore reads as a
    // change of fill 2 and a new fill 3, not as one insertion.
    v.edit(v.box).fills = {red, red, blue};
    EXPECT_EQ(texts(v.diff(v.box)), (std::vector<std::string>{"Fills: fill 2 #0000FF \u2192 #FF0000",
                                                              "Fills: fill 3 none \u2192 #0000FF"}));
}

TEST(LayerPropertyDiff, TextExcerptsAndInstanceValues) {
    Versions v;
    model::TextData data;
    data.characters = std::string(100, 'a');
    const NodeId text = *model::add_new_node(v.before, v.frame, model::Text(data), "T", 0, 0, 10, 10);
    model::Instance inst;
    // The change names this property "Label": the part from "#" on is not shown.
    inst.props["Label#1:2"] = model::PropValue(json::Json("Buy"));
    const NodeId instance = *model::add_new_node(v.before, v.frame, inst, "I", 0, 0, 10, 10);
    // Both layers were added to the earlier version after the first copy was made, so the copy has
    // to be renewed.
    v.after = v.before;
    std::get<model::Text>(v.edit(text).kind)->characters = "short";
    // Of the 100 characters 60 are kept, then an ellipsis, all inside the quotation marks.
    const std::string cut = "\u201C" + std::string(60, 'a') + "\u2026\u201D";
    EXPECT_EQ(texts(v.diff(text)),
              (std::vector<std::string>{"Layer: text " + cut + " \u2192 \u201Cshort\u201D"}));
    auto& props = std::get<model::Instance>(v.edit(instance).kind).props;
    // A property without a value on the instance reads as "default", on the old side as well as on
    // the new one.
    props.clear();
    props["Size#3:4"] = model::PropValue(json::Json(2));
    EXPECT_EQ(texts(v.diff(instance)),
              (std::vector<std::string>{"Layer: Label Buy \u2192 default", "Layer: Size default \u2192 2"}));
}

}  // namespace
}  // namespace brendosta::engine
