/*
 * Checks the functions that keep a node's bindings in step with its paint lists. A binding is an
 * entry in the `bound` map from a property path such as "fills/1/color" to an id, so the path goes
 * stale whenever an item is removed, moved or rewritten. The tests fill the map by hand, edit the
 * list through the function or just before calling it, then compare the whole map, which also
 * catches entries that should have been left alone. Parsing of the paths, lookup of a colour's
 * path and clamping of bound grid numbers are tested on their own.
 */
#include "engine/cmd/list/list_items.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

// Paints made here differ only in red, so one float tells which fill ended up where.
model::Paint solid(float r) {
    return model::Paint{model::SolidPaint{model::Color{r, 0, 0, 1}}};
}

// Fill i gets red i/10, so three fills have reds 0, 0.1 and 0.2 and can be told apart after a
// reorder.
model::Node layer_with_fills(std::size_t n) {
    model::Node node = model::new_node(1, model::Rectangle{}, "R", 10, 10);
    // Makes the count exactly n, whatever fills new_node starts a rectangle with.
    node.fills.clear();
    for (std::size_t i = 0; i < n; ++i)
        node.fills.push_back(solid(static_cast<float>(i) / 10));
    // The binding map is reached through `*node.bound` by the callers, who assign it whole before
    // the code under test runs.
    return node;
}

TEST(ListItemKey, OnlyTheExactGrammarCounts) {
    // The last three fields are compared only when is_key is true, so refused rows leave them at
    // their defaults.
    struct Case {
        std::string_view key;
        bool is_key;
        PaintList list = PaintList::fills;
        std::uint64_t index = 0;
        std::string_view property = "";
    };
    // The short forms "fill", "fills", "fills/0" and "stroke" stand for the colour of item 0, but
    // "strokes", "strokes/0" and "fills/1" are not accepted as short forms. The list name is case
    // sensitive, the index must be bare digits, and the property may not be empty. The twenty
    // nines are above the largest 64-bit value, 18446744073709551615, so that index is refused
    // rather than wrapped.
    const Case cases[] = {
        {"fill", true, PaintList::fills, 0, "color"},
        {"fills", true, PaintList::fills, 0, "color"},
        {"fills/0", true, PaintList::fills, 0, "color"},
        {"stroke", true, PaintList::strokes, 0, "color"},
        {"fills/2/stops/1/color", true, PaintList::fills, 2, "stops/1/color"},
        {"effects/3/offsetX", true, PaintList::effects, 3, "offsetX"},
        {"layoutGrids/1/count", true, PaintList::layoutGrids, 1, "count"},
        {"strokes", false},
        {"strokes/0", false},
        {"fills/1", false},
        {"Fills/0/color", false},
        {"fills//color", false},
        {"fills/0/", false},
        {"fills/+1/color", false},
        {"fills/ 1/color", false},
        {"fills/99999999999999999999/color", false},
        {"width", false},
    };
    for (const Case& c : cases) {
        auto key = list_item_key(c.key);
        // The check is fatal because the lines below dereference the key; a key accepted by
        // mistake would otherwise be compared with meaningless defaults.
        ASSERT_EQ(key.has_value(), c.is_key) << c.key;
        if (!key) continue;
        EXPECT_EQ(key->list, c.list) << c.key;
        EXPECT_EQ(key->index, c.index) << c.key;
        EXPECT_EQ(key->property, c.property) << c.key;
    }
}

// Removing fill 1 must drop "v1" and move "v2" from index 2 to index 1. "strokes/1/color" has the
// same index but belongs to another list, and "Fills/1/color" does not parse as a list item key,
// so both stay as they are.
TEST(RemoveListItem, BindingsFollowTheirItems) {
    model::Node node = layer_with_fills(3);
    *node.bound = {{"fills/0/color", "v0"},
                   {"fills/1/color", "v1"},
                   {"fills/2/color", "v2"},
                   {"strokes/1/color", "s1"},
                   {"Fills/1/color", "odd"}};
    remove_list_item(node, PaintList::fills, 1);
    ASSERT_EQ(node.fills.size(), 2u);
    // Exact comparison works because 2.0f / 10 rounds to the same float as the literal 0.2f.
    EXPECT_EQ(node.fills[1], solid(0.2f));
    const std::map<std::string, std::string> expected = {{"fills/0/color", "v0"},
                                                         {"fills/1/color", "v2"},
                                                         {"strokes/1/color", "s1"},
                                                         {"Fills/1/color", "odd"}};
    EXPECT_EQ(*node.bound, expected);

    // Index 5 is past the end of the two remaining fills, so neither the list nor the map may
    // change.
    remove_list_item(node, PaintList::fills, 5);
    EXPECT_EQ(node.fills.size(), 2u);
    EXPECT_EQ(*node.bound, expected);
}

TEST(MoveListItem, BindingsFollowBothWays) {
    model::Node node = layer_with_fills(3);
    *node.bound = {{"fills/0/color", "a"}, {"fills/1/color", "b"}, {"fills/2/opacity", "c"}};
    // The target is the item's final index: reds 0, 0.1, 0.2 become 0.1, 0.2, 0. Item 0 goes to 2,
    // while items 1 and 2 each step down by one, and the property after the index travels
    // unchanged.
    move_list_item_in(node, PaintList::fills, 0, 2);
    EXPECT_EQ(node.fills, (std::vector{solid(0.1f), solid(0.2f), solid(0)}));
    EXPECT_EQ(*node.bound, (std::map<std::string, std::string>{
                               {"fills/2/color", "a"}, {"fills/0/color", "b"}, {"fills/1/opacity", "c"}}));

    // The reverse move shifts the other two items up by one, so it must restore both the list and
    // the map exactly.
    move_list_item_in(node, PaintList::fills, 2, 0);
    EXPECT_EQ(node.fills, (std::vector{solid(0), solid(0.1f), solid(0.2f)}));
    EXPECT_EQ(*node.bound, (std::map<std::string, std::string>{
                               {"fills/0/color", "a"}, {"fills/1/color", "b"}, {"fills/2/opacity", "c"}}));
}

TEST(MoveListItem, ShortFormMovesOnlyWithFillZero) {
    model::Node node = layer_with_fills(3);
    *node.bound = {{"fill", "a"}};
    // Moving fill 1 to 2 leaves fill 0 in place, so the short key keeps its spelling.
    move_list_item_in(node, PaintList::fills, 1, 2);
    EXPECT_EQ(*node.bound, (std::map<std::string, std::string>{{"fill", "a"}}));
    // Now fill 0 itself moves. The short form can name no item but 0, so the key has to be written
    // out in full as "fills/2/color".
    move_list_item_in(node, PaintList::fills, 0, 2);
    EXPECT_EQ(*node.bound, (std::map<std::string, std::string>{{"fills/2/color", "a"}}));
}

// Stop i sits at i/4, so three stops lie at 0, 0.25 and 0.5. Opacity belongs to the paint, not to
// the gradient, and is set separately.
model::Paint gradient(std::vector<float> stop_reds, float opacity = 1) {
    model::Gradient g;
    for (std::size_t i = 0; i < stop_reds.size(); ++i)
        g.stops.push_back(model::ColorStop{static_cast<float>(i) / 4, model::Color{stop_reds[i], 0, 0, 1}});
    model::Paint p{g};
    p.opacity = opacity;
    return p;
}

TEST(ReconcilePaintBindings, StopTakenOutMovesTheStopsAbove) {
    model::Node node = layer_with_fills(0);
    const model::Paint before = gradient({0.1f, 0.2f, 0.3f});
    model::Gradient after = model::paint_get<model::Gradient>(before.kind);
    after.stops.erase(after.stops.begin() + 1);
    // The node already holds the edited paint when reconciling starts; the old one is handed over
    // as `before`, and the two are compared to find what changed.
    node.fills = {model::Paint{after}};
    *node.bound = {{"fills/0/stops/0/color", "s0"},
                   {"fills/0/stops/1/color", "s1"},
                   {"fills/0/stops/2/color", "s2"},
                   {"fills/0/opacity", "op"}};
    reconcile_paint_bindings(node, true, 0, before);
    // The stop with red 0.2 is gone, so "s1" goes with it and "s2" follows its stop from index 2
    // to 1. The opacity did not change and keeps its binding.
    EXPECT_EQ(*node.bound, (std::map<std::string, std::string>{{"fills/0/stops/0/color", "s0"},
                                                               {"fills/0/stops/1/color", "s2"},
                                                               {"fills/0/opacity", "op"}}));
}

TEST(ReconcilePaintBindings, OnlyChangedValuesLoseTheirBindings) {
    model::Node node = layer_with_fills(1);
    *node.bound = {{"fills/0/color", "c"}, {"fills/0/opacity", "o"}, {"strokes/0/color", "s"}};
    // This has to be a copy taken before the edit; a reference would see the new opacity and show
    // no difference.
    const model::Paint before = node.fills[0];
    node.fills[0].opacity = 0.5f;
    reconcile_paint_bindings(node, true, 0, before);
    EXPECT_EQ(*node.bound,
              (std::map<std::string, std::string>{{"fills/0/color", "c"}, {"strokes/0/color", "s"}}));

    // A solid paint replaced by a gradient: the colour binding and any stop binding go.
    (*node.bound)["fills/0/stops/0/color"] = "g";
    // The paint now has opacity 0.5, and the gradient is given the same value, so the change under
    // test is the kind of paint.
    const model::Paint solid_before = node.fills[0];
    node.fills[0] = gradient({0.5f, 0.6f}, 0.5f);
    reconcile_paint_bindings(node, true, 0, solid_before);
    EXPECT_EQ(*node.bound, (std::map<std::string, std::string>{{"strokes/0/color", "s"}}));
}

TEST(GridBindings, NumbersAreHeldToTheirRanges) {
    // Each row names the property and number to apply, then the four values the grid must hold
    // afterwards.
    struct Case {
        std::string_view property;
        double value;
        double size, gutter, offset;
        std::uint32_t count;
    };
    // A default grid supplies the expected value of each field that a row should leave alone.
    const model::LayoutGrid base;
    // Count is rounded, so 2.5 gives 3, and held to 1 to 1000. Size and gutter stop at 0, while
    // offset may be negative. NaN, infinity and a property that is not a grid number leave the
    // grid unchanged.
    const Case cases[] = {
        {"count", 0, base.size, base.gutter, base.offset, 1},
        {"count", -3, base.size, base.gutter, base.offset, 1},
        {"count", 2.5, base.size, base.gutter, base.offset, 3},
        {"count", 5000, base.size, base.gutter, base.offset, 1000},
        {"size", -4, 0, base.gutter, base.offset, base.count},
        {"gutter", -4, base.size, 0, base.offset, base.count},
        {"offset", -4, base.size, base.gutter, -4, base.count},
        {"size", std::nan(""), base.size, base.gutter, base.offset, base.count},
        {"count", INFINITY, base.size, base.gutter, base.offset, base.count},
        {"color", 3, base.size, base.gutter, base.offset, base.count},
    };
    for (const Case& c : cases) {
        // A fresh grid for each row keeps one row's value from hiding a fault in the next.
        std::vector<model::LayoutGrid> grids(1);
        apply_grid_binding_value(grids, 0, c.property, c.value);
        EXPECT_EQ(grids[0].size, c.size) << c.property << " " << c.value;
        EXPECT_EQ(grids[0].gutter, c.gutter) << c.property << " " << c.value;
        EXPECT_EQ(grids[0].offset, c.offset) << c.property << " " << c.value;
        EXPECT_EQ(grids[0].count, c.count) << c.property << " " << c.value;
    }
    // Index 0 does not exist in an empty list; the call must return without adding a grid.
    std::vector<model::LayoutGrid> none;
    apply_grid_binding_value(none, 0, "size", 3);
    EXPECT_TRUE(none.empty());
}

TEST(FindColorBindingKey, ShortFormsCount) {
    model::Node node = layer_with_fills(2);
    *node.bound = {{"fill", "a"}, {"fills/1/opacity", "b"}, {"fills/1/color", "c"}};
    // The key comes back as it is spelled in the map, so a caller can use it to look up or erase
    // the entry.
    EXPECT_EQ(find_color_binding_key(node, true, 0), "fill");
    // The opacity binding on the same fill must not be taken for a colour binding.
    EXPECT_EQ(find_color_binding_key(node, true, 1), "fills/1/color");
    // Passing false asks about strokes, and no stroke is bound here.
    EXPECT_EQ(find_color_binding_key(node, false, 0), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
