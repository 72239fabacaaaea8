/*
 * Checks which outline a layer offers to hit testing, and when it offers none because the layer is
 * selected or holds the selection. A boolean operation's combined outline lets clicks fall through
 * its holes, while withholding that outline makes the operands reachable again. The exclusion test
 * looks upwards from the excluded layers, and the last test measures how far. The fixture runs
 * whole clicks through the page's hit test, with the outline lookup passed in as a callback.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/canvas/pick_outlines.h"
#include "engine/new_file.h"
#include "geom/path_ops.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// A 100 × 100 square with a 20 × 20 square subtracted from its middle, inside a group.
struct HoleFixture {
    model::Document doc = new_file_document(std::string("d"));
    // The ids start at 0 and are filled in by the constructor, parents first, since each new node
    // needs its parent's id.
    NodeId page = doc.pages[0], group = 0, op = 0, big = 0, small = 0, other_op = 0;
    HoleFixture() {
        group = *model::add_new_node(doc, page, model::Group{}, "g", 0, 0, 100, 100);
        op =
            *model::add_new_node(doc, group, model::BooleanOp{model::BoolOp::subtract}, "op", 0, 0, 100, 100);
        // The subtraction takes the later operand out of the earlier one, so big has to be added
        // before small for the hole to appear.
        big = *model::add_new_node(doc, op, model::Rectangle{}, "big", 0, 0, 100, 100);
        small = *model::add_new_node(doc, op, model::Rectangle{}, "small", 40, 40, 20, 20);
        // This operation lies outside the group and holds nothing that gets selected, so its
        // outline should stay available throughout.
        other_op =
            *model::add_new_node(doc, page, model::BooleanOp{model::BoolOp::union_}, "u", 300, 0, 10, 10);
        (void)model::add_new_node(doc, other_op, model::Rectangle{}, "r", 0, 0, 10, 10);
        for (NodeId id : {big, small})
            model::node_mut(doc, id)->fills = {model::paint_solid({0, 0, 0, 1})};
    }
    std::optional<NodeId> click(geom::Point p, std::vector<NodeId> selection) const {
        // The callback captures by reference, which is fine because it is used only during this
        // call. It is asked per node, so one click can use the combined outline for some layers
        // and not for others.
        auto provider = [&](const model::Node& n) {
            return layer_outline_unless_excluded(selection, doc, n.id);
        };
        return model::hit_test_page(doc, page, p, 0, provider);
    }
};

TEST(PickOutlines, PickingExcludesLayersAndTheirAncestors) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "f", 0, 0, 100, 100);
    NodeId inner = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 10, 10);
    NodeId other =
        *model::add_new_node(doc, page, model::Ellipse{0, 6.283185307179586, 0}, "e", 0, 0, 10, 10);
    const std::vector<NodeId> excluded = {inner};
    EXPECT_TRUE(excluded_from_pick(excluded, doc, inner));
    // The frame isn't in the list itself; it is excluded because it contains inner. The page
    // follows for the same reason, while the ellipse is only a relative on another branch.
    EXPECT_TRUE(excluded_from_pick(excluded, doc, frame));
    EXPECT_TRUE(excluded_from_pick(excluded, doc, page));
    EXPECT_FALSE(excluded_from_pick(excluded, doc, other));
    EXPECT_EQ(layer_outline_unless_excluded(excluded, doc, frame), std::nullopt);
    auto outline = layer_outline_unless_excluded(excluded, doc, other);
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->empty());
}

TEST(PickOutlines, BooleanOutlineRejectsClicksInItsHoles) {
    HoleFixture f;
    auto outline = boolean_result_outline(f.doc, f.op);
    ASSERT_TRUE(outline);
    // A winding number of 0 means outside: (50, 50) lies in the hole, which spans 40 to 60 both
    // ways.
    EXPECT_EQ(geom::winding(*outline, {50, 50}), 0);
    EXPECT_NE(geom::winding(*outline, {10, 10}), 0);

    // Not selected: the hole misses the operation and both operands; the rest is not rejected.
    EXPECT_EQ(f.click({50, 50}, {}), std::nullopt);
    // Only a hit is required here; which layer of the nest is returned is left open.
    EXPECT_TRUE(f.click({10, 10}, {}).has_value());
    // Selected, or holding the selection: tested without the combined outline, so the operand in the hole
    // is hit.
    EXPECT_TRUE(f.click({50, 50}, {f.op}).has_value());
    EXPECT_TRUE(f.click({50, 50}, {f.small}).has_value());
    // A selection inside withholds only the operations around it.
    EXPECT_EQ(layer_outline_unless_excluded(std::vector<NodeId>{f.small}, f.doc, f.op), std::nullopt);
    EXPECT_TRUE(layer_outline_unless_excluded(std::vector<NodeId>{f.small}, f.doc, f.other_op).has_value());
    EXPECT_TRUE(layer_outline_unless_excluded(std::vector<NodeId>{}, f.doc, f.op).has_value());
    // An unknown id gives no outline even when nothing is excluded.
    EXPECT_EQ(layer_outline_unless_excluded(std::vector<NodeId>{}, f.doc, 999999), std::nullopt);
}

TEST(PickOutlines, PickExclusionWalksTenThousandAncestors) {
    model::Document doc = new_file_document(std::string("d"));
    std::vector<NodeId> chain = {doc.pages[0]};
    for (int i = 0; i < 10003; ++i)
        chain.push_back(*model::add_new_node(doc, chain.back(), model::Frame{}, "f", 0, 0, 1, 1));
    const std::vector<NodeId> excluded = {chain.back()};
    // The chain has 10,004 entries with the page at index 0, so last is 10003 and each lower index
    // is one parent further up.
    const std::size_t last = chain.size() - 1;
    EXPECT_TRUE(excluded_from_pick(excluded, doc, chain[last]));
    EXPECT_TRUE(excluded_from_pick(excluded, doc, chain[last - 10000]));
    // The walk is bounded: index 3, 10,000 steps up, is still found, but index 2, one step
    // further, is not, although it really is an ancestor.
    EXPECT_FALSE(excluded_from_pick(excluded, doc, chain[last - 10001]));
}

}  // namespace
}  // namespace brendosta::engine
