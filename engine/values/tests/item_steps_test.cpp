/*
 * Checks helpers around editing lists of paints and effects. The PathRenames tests follow a
 * property path such as fills/2/color when an item or gradient stop is removed or moved; the
 * others cover the CSS text of a shadow, which override keys are kept, and the order of string
 * maps.
 */
#include <gtest/gtest.h>

#include "engine/values/item_steps.h"
#include "engine/values/path_renames.h"
#include "engine/values/record_order.h"

namespace brendosta::engine {
namespace {

// Flattens two levels of optional: no rename gives "(untouched)", a rename without a target gives
// nullopt, and otherwise the new path comes back. Comparing with nullopt therefore proves that the
// path was dropped, not merely left alone.
std::optional<std::string> renamed(const std::optional<PathRename>& r) {
    return r ? r->to : std::optional<std::string>("(untouched)");
}

TEST(PathRenames, AfterRemove) {
    // Fill 1 of three removed.
    EXPECT_EQ(rename_path_after_remove("fills/0/color", PaintList::fills, 1), std::nullopt);
    // The path belonged to the removed fill, so there is a rename but its target is empty.
    EXPECT_EQ(rename_path_after_remove("fills/1/color", PaintList::fills, 1),
              (PathRename{"fills/1/color", std::nullopt}));
    // Index 2 lies above the removed 1 and drops to 1.
    EXPECT_EQ(rename_path_after_remove("fills/2/color", PaintList::fills, 1),
              (PathRename{"fills/2/color", "fills/1/color"}));
    EXPECT_EQ(rename_path_after_remove("strokes/2/color", PaintList::fills, 1), std::nullopt);
    EXPECT_EQ(rename_path_after_remove("opacity", PaintList::fills, 0), std::nullopt);
    // Only the fill index shifts, from 2 to 1; the stop index further along stays 1.
    EXPECT_EQ(rename_path_after_remove("fills/2/stops/1/color", PaintList::fills, 0),
              (PathRename{"fills/2/stops/1/color", "fills/1/stops/1/color"}));
}

TEST(PathRenames, AfterMove) {
    // Fill 0 moved to 2 in a list of three.
    EXPECT_EQ(renamed(rename_path_after_move("fills/0/color", PaintList::fills, 0, 2)), "fills/2/color");
    // Items between the two places slide one step to close the gap: after 0 to 2, index 1 becomes
    // 0 and 2 becomes 1.
    EXPECT_EQ(renamed(rename_path_after_move("fills/1/color", PaintList::fills, 0, 2)), "fills/0/color");
    EXPECT_EQ(renamed(rename_path_after_move("fills/2/color", PaintList::fills, 0, 2)), "fills/1/color");
    // And back: 2 to 0.
    EXPECT_EQ(renamed(rename_path_after_move("fills/2/color", PaintList::fills, 2, 0)), "fills/0/color");
    EXPECT_EQ(renamed(rename_path_after_move("fills/0/color", PaintList::fills, 2, 0)), "fills/1/color");
    // Index 3 lies outside the moved span of 0 to 1, so its path needs no rename.
    EXPECT_EQ(rename_path_after_move("effects/3/radius", PaintList::effects, 0, 1), std::nullopt);
    EXPECT_EQ(rename_path_after_move("opacity", PaintList::fills, 0, 1), std::nullopt);
}

TEST(PathRenames, StopRemoved) {
    EXPECT_EQ(rename_stop_path_after_remove("fills/1/stops/0/color", PaintList::fills, 1, 1), std::nullopt);
    EXPECT_EQ(renamed(rename_stop_path_after_remove("fills/1/stops/1/color", PaintList::fills, 1, 1)),
              std::nullopt);
    EXPECT_EQ(renamed(rename_stop_path_after_remove("fills/1/stops/3/color", PaintList::fills, 1, 1)),
              "fills/1/stops/2/color");
    // Without a stop index the path is dropped rather than shifted, even for stop 3.
    EXPECT_EQ(
        renamed(rename_stop_path_after_remove("fills/1/stops/3/color", PaintList::fills, 1, std::nullopt)),
        std::nullopt);
    // Stops of another fill, and paths of fill 1 that name no stop, are left alone.
    EXPECT_EQ(rename_stop_path_after_remove("fills/0/stops/3/color", PaintList::fills, 1, 1), std::nullopt);
    EXPECT_EQ(rename_stop_path_after_remove("fills/1/color", PaintList::fills, 1, 1), std::nullopt);
}

TEST(ItemSteps, CssBoxShadow) {
    model::InnerShadow inner;
    inner.offset = {2, 4};
    inner.radius = 8;
    inner.spread = 0;
    inner.color = {0, 0, 0, 1};
    EXPECT_EQ(css_box_shadow(model::Effect{inner}), "inset 2px 4px 8px 0px #000000");
    model::DropShadow drop;
    drop.offset = {1.125, -3};
    drop.radius = std::numeric_limits<double>::infinity();
    drop.spread = 2.5;
    drop.color = {1, 0, 0, 0.5f};
    // Lengths are rounded to two decimals, so 1.125 becomes 1.13, and whole numbers lose their
    // fraction. The infinite radius is written as 0px, which keeps the text valid CSS.
    EXPECT_EQ(css_box_shadow(model::Effect{drop}),
              "1.13px -3px 0px 2.5px " + model::color_to_css(drop.color));
    EXPECT_EQ(css_box_shadow(model::Effect{model::LayerBlur{}}), std::nullopt);
}

TEST(ItemSteps, PushedOverrideKeys) {
    // These keys are refused even though the two numbers differ, the case in which "name" is kept
    // below.
    for (const char* never : {"size", "slot", "props", "resizing", "position", "component"})
        EXPECT_FALSE(keep_pushed_override_key(never, 1, 2)) << never;
    EXPECT_TRUE(keep_pushed_override_key("fills", 1, 1));
    EXPECT_TRUE(keep_pushed_override_key("name", 1, 2));
    EXPECT_FALSE(keep_pushed_override_key("name", 1, 1));
}

TEST(RecordOrder, VariantMaps) {
    using M = std::map<std::string, std::string>;
    EXPECT_TRUE(string_map_cmp(M{{"Size", "L"}}, M{{"Size", "M"}}) < 0);
    EXPECT_TRUE(string_map_cmp(M{{"Size", "M"}}, M{{"Size", "M"}, {"State", "On"}}) < 0);
    EXPECT_TRUE(string_map_cmp(M{{"A", "x"}}, M{{"A", "x"}, {"B", "y"}}) < 0);
    // The first differing entry decides before length does: "y" is above "x", so the shorter map
    // sorts last. Length counts only when one map is the start of the other.
    EXPECT_TRUE(string_map_cmp(M{{"A", "y"}}, M{{"A", "x"}, {"B", "y"}}) > 0);
    EXPECT_TRUE(string_map_cmp(M{{"A", "x"}}, M{{"A", "x"}}) == 0);
    EXPECT_TRUE(string_map_cmp(M{{"A", "x"}}, M{{"A", "\xc3\xa9"}}) < 0);  // bytes order as unsigned
    EXPECT_TRUE(string_map_cmp(M{}, M{}) == 0);
}

}  // namespace
}  // namespace brendosta::engine
