/*
 * Checks what CSS `filter` functions become, at two levels. The first two tests import a small SVG
 * into a new document through Imported, then look at the effects of the resulting layer and at the
 * import notes. The last one stops at the parsed tree and reads the colour matrices there.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/document.h"
#include "model/effect.h"
#include "model/tree.h"
#include "svg/import_layers.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;

// Puts the filter list on a `<g>` under a blue root and keeps the layer made from that group.
// `layer` stays null when the import fails or the frame has no child, so tests assert it before
// use. The list lands in a double-quoted attribute and can't hold double quotes itself.
struct Imported {
    Document doc = new_document("d");
    std::vector<std::string> notes;
    NodeRecord layer;
    explicit Imported(const std::string& filter) {
        NodeId page = add_page(doc, "Page 1");
        auto r =
            import_svg(doc,
                       "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' color='blue'><g "
                       "style=\"filter: " +
                           filter + "\"><rect width='10' height='10'/></g></svg>",
                       page, 0, 0, "Drawing");
        EXPECT_TRUE(r) << (r ? "" : r.error());
        if (!r) return;
        notes = r->notes;
        auto c = node_by_id(doc, r->root_frame)->children;
        EXPECT_EQ(c.size(), 1u) << filter;
        if (!c.empty()) layer = node_by_id(doc, c[0]);
    }
};

TEST(SvgCssFilterTest, BlurAndDropShadowBecomeEffects) {
    Imported blur("blur(3px)");
    ASSERT_TRUE(blur.layer);
    ASSERT_EQ(blur.layer->effects.size(), 1u);
    // The effect's radius is twice the CSS length: 3px gives 6, here and for the shadow below.
    EXPECT_NEAR(std::get<LayerBlur>(blur.layer->effects[0].kind).radius, 6, 1e-9);

    Imported shadow("drop-shadow(2px 4px 3px)");
    ASSERT_TRUE(shadow.layer);
    ASSERT_EQ(shadow.layer->effects.size(), 1u);
    const auto& drop = std::get<DropShadow>(shadow.layer->effects[0].kind);
    EXPECT_NEAR(drop.offset.x, 2, 1e-9);
    EXPECT_NEAR(drop.offset.y, 4, 1e-9);
    EXPECT_NEAR(drop.radius, 6, 1e-9);
    EXPECT_EQ(drop.color, (model::Color{0, 0, 1, 1}));  // currentColor

    // The colour may come before the lengths, and the shadow's blur length may be left out.
    Imported both("blur(1px) drop-shadow(rgb(255, 0, 0) 1px 1px)");
    ASSERT_TRUE(both.layer);
    EXPECT_EQ(both.layer->effects.size(), 2u);
}

TEST(SvgCssFilterTest, OtherFunctionsAreNotedAndBadListsIgnored) {
    Imported grey("grayscale(100%)");
    ASSERT_TRUE(grey.layer);
    EXPECT_TRUE(grey.layer->effects.empty());
    EXPECT_EQ(grey.notes,
              std::vector<std::string>{
                  "filter grayscale(100%) isn't a shadow or blur: the layer is drawn without it"});

    // One bad function drops the whole list, as sepia(x) does with the valid blur(2px) before it.
    // Unlike grayscale above, an invalid list leaves no note.
    for (const char* bad : {"blur(3px", "blur(-1px)", "blur(1px 2px)", "hue-rotate(90)", "frobnicate(2)",
                            "drop-shadow(1px)", "blur(2px) sepia(x)"}) {
        Imported im(bad);
        ASSERT_TRUE(im.layer) << bad;
        EXPECT_TRUE(im.layer->effects.empty()) << bad;
        EXPECT_TRUE(im.notes.empty()) << bad;
    }
}

TEST(SvgCssFilterTest, ColourFunctionsBuildTheirMatrices) {
    auto tree = parse_svg_tree(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g style='filter: invert(25%) "
        "hue-rotate(0.5turn)'><rect width='5' height='5'/></g></svg>");
    ASSERT_TRUE(tree) << tree.error();
    ASSERT_EQ(tree->root.children.size(), 1u);
    const auto& g = std::get<Group>(tree->root.children[0].value);
    ASSERT_EQ(g.filters.size(), 2u);
    const auto& inv = std::get<FeColorMatrix>(g.filters[0]->primitives[0].kind);
    ASSERT_EQ(inv.values.size(), 20u);
    // invert(25%) scales a channel by 1 - 2 × 0.25 = 0.5 and adds 0.25. Rows hold five values, so
    // index 4 is the red row's offset and 18 (3 × 5 + 3) is alpha's own factor, which stays 1.
    EXPECT_DOUBLE_EQ(inv.values[0], 0.5);
    EXPECT_DOUBLE_EQ(inv.values[4], 0.25);
    EXPECT_DOUBLE_EQ(inv.values[18], 1);
    const auto& hue = std::get<FeColorMatrix>(g.filters[1]->primitives[0].kind);
    EXPECT_EQ(hue.kind, FeColorMatrix::Kind::hue_rotate);
    // The angle is kept in degrees: 0.5 × 360 = 180.
    EXPECT_DOUBLE_EQ(hue.values.at(0), 180);
}

}  // namespace
}  // namespace brendosta::svg
