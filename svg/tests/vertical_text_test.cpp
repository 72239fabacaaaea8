/*
 * Draws small SVG text elements in vertical and sideways writing modes and checks where the glyph
 * outlines land. All tests but the last build an Outlines, which parses the markup, turns the
 * first text element into paths and keeps one bounding box per path in order. The boxes are
 * compared with the start point or with those of a second drawing (above, below, mirrored,
 * shifted), so few expected numbers depend on the font. The last test goes through import_svg
 * instead and looks at the nodes left in the model.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/tree.h"
#include "svg/import_layers.h"

namespace brendosta::svg {
namespace {

// The glyph boxes of the first text element drawn as outlines, in its user space.
struct Outlines {
    // Each instance has a document of its own for the import context, so cases share no state.
    model::Document doc = model::new_document("d");
    std::vector<geom::Rect> boxes;
    // The body is pasted unescaped inside a root svg element, and only direct children of that
    // root are searched. If parsing fails or there is no text element, boxes stays empty, so
    // callers must check its size before indexing.
    explicit Outlines(const std::string& body) {
        auto tree = parse_svg_tree("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>" +
                                   body + "</svg>");
        // A fatal ASSERT cannot be used in a constructor, so the failure is recorded here and the
        // next line leaves by hand.
        EXPECT_TRUE(tree) << (tree ? "" : tree.error());
        if (!tree) return;
        for (const Node& n : tree->root.children) {
            const auto* text = std::get_if<TextNode>(&n.value);
            if (!text) continue;
            SvgImportContext ctx = new_nested_import_context(doc);
            Group g = text_outline_group(ctx, *text);
            // Only paths directly under the group are counted; a path inside a nested group would
            // be left out and show up as a wrong box count.
            for (const Node& c : g.children)
                if (const auto* p = std::get_if<PathNode>(&c.value)) boxes.push_back(p->bounds);
            return;
        }
    }
};

// Slack for edges that may touch the start point exactly and be off by rounding.
constexpr double kEps = 1e-6;

TEST(SvgVerticalTextTest, GlyphsGoDownAColumnTurnedOrUpright) {
    // "l" is tall and thin: turned a quarter it lies wide across the column.
    struct Case {
        // Pasted into the text tag. The rows also fix which property wins: a valid
        // glyph-orientation-vertical beats text-orientation (fourth row), while sideways-rl turns
        // glyphs even when 0 is given. In the last row 1.5708rad is about 90.0002 degrees, not a
        // quarter turn, so that value is passed over and text-orientation='upright' decides.
        const char* attrs;
        bool upright;
    } cases[] = {
        {"writing-mode='tb'", false},
        {"writing-mode='vertical-rl' glyph-orientation-vertical='0'", true},
        {"writing-mode='tb-rl' text-orientation='upright'", true},
        {"writing-mode='vertical-lr' glyph-orientation-vertical='90deg' text-orientation='upright'", false},
        {"writing-mode='tb' text-orientation='sideways'", false},
        {"writing-mode='sideways-rl' glyph-orientation-vertical='0'", false},
        {"writing-mode='tb' glyph-orientation-vertical='1.5708rad' text-orientation='upright'",
         true},  // not exact
    };
    for (const Case& c : cases) {
        Outlines o(std::string("<text x='50' y='20' font-size='40' ") + c.attrs + ">ll</text>");
        ASSERT_EQ(o.boxes.size(), 2u) << c.attrs;
        for (const geom::Rect& b : o.boxes) {
            // Comparing with the flag tests both outcomes: an upright "l" must be taller than
            // wide, a turned one must not be.
            EXPECT_EQ(b.height() > b.width(), c.upright) << c.attrs;
            EXPECT_LT(b.x0, 50) << c.attrs;  // about the column's centre line
            EXPECT_GT(b.x1, 50) << c.attrs;
            EXPECT_GE(b.y0, 20 - kEps) << c.attrs;  // from the start point down
        }
        // y grows downwards, so the second letter's top must lie below the first one's bottom,
        // with no overlap.
        EXPECT_GT(o.boxes[1].y0, o.boxes[0].y1) << c.attrs;
    }
    // The same two letters in a horizontal mode must still advance to the right.
    Outlines horizontal("<text x='50' y='20' font-size='40' writing-mode='lr-tb'>ll</text>");
    ASSERT_EQ(horizontal.boxes.size(), 2u);
    EXPECT_GT(horizontal.boxes[1].x0, horizontal.boxes[0].x1);
}

TEST(SvgVerticalTextTest, HalfTurnsMirrorTheGlyphAboutItsBox) {
    // Each pair is 180 degrees apart. Since -90 is the same turn as 270, the last row is the
    // second one swapped, and also covers a negative angle.
    struct Case {
        const char* quarter;
        const char* mirrored;
    } cases[] = {{"0", "180"}, {"90", "270"}, {"-90", "90"}};
    for (const Case& c : cases) {
        // Returns a value, so it can only use EXPECT; the fallback rectangle keeps a missing box
        // from being indexed.
        auto one = [](const char* turn) {
            Outlines o(std::string("<text x='50' y='20' font-size='40' writing-mode='tb' "
                                   "glyph-orientation-vertical='") +
                       turn + "'>F</text>");
            EXPECT_EQ(o.boxes.size(), 1u) << turn;
            return o.boxes.empty() ? geom::Rect{} : o.boxes[0];
        };
        geom::Rect a = one(c.quarter), b = one(c.mirrored);
        // A half turn about the box centre (50, m): x mirrored about the column, y about m.
        EXPECT_NEAR(a.x0 + b.x1, 100, 1e-6) << c.quarter;
        // If one box spans x 40 to 65, its mirror image about 50 spans 35 to 60, so opposite edges
        // add up to 100 both times.
        EXPECT_NEAR(a.x1 + b.x0, 100, 1e-6) << c.quarter;
        // The centre m is not known, but both sums equal 2m. Boxes from 22 to 50 and from 26 to 54
        // give 76 twice, with m at 38.
        EXPECT_NEAR(a.y0 + b.y1, a.y1 + b.y0, 1e-6) << c.quarter;
        // Two equal boxes centred on the column would pass the sums above, so this makes sure that
        // the turn really moved something.
        EXPECT_GT(std::abs(a.y0 - b.y0) + std::abs(a.x0 - b.x0), 0.5)
            << c.quarter;  // the glyph is not symmetric
    }
}

TEST(SvgVerticalTextTest, SidewaysLeftToRightRunsUpwards) {
    Outlines up("<text x='50' y='100' font-size='40' writing-mode='sideways-lr'>ll</text>");
    ASSERT_EQ(up.boxes.size(), 2u);
    for (const geom::Rect& b : up.boxes) {
        EXPECT_GT(b.width(), b.height());  // turned, whatever the orientation says
        EXPECT_LE(b.y1, 100 + kEps);
    }
    // The second letter's bottom is above the first one's top, the reverse of the downward column.
    EXPECT_LT(up.boxes[1].y1, up.boxes[0].y0);
    // Each glyph is the clockwise column's glyph given a half turn about the start point.
    Outlines down("<text x='50' y='100' font-size='40' writing-mode='sideways-rl'>F</text>");
    Outlines one("<text x='50' y='100' font-size='40' writing-mode='sideways-lr'>F</text>");
    ASSERT_EQ(down.boxes.size(), 1u);
    ASSERT_EQ(one.boxes.size(), 1u);
    // A half turn about (50, 100) takes (x, y) to (100 - x, 200 - y) and swaps opposite edges,
    // hence the sums 100 and 200.
    EXPECT_NEAR(one.boxes[0].x0 + down.boxes[0].x1, 100, 1e-6);
    EXPECT_NEAR(one.boxes[0].y0 + down.boxes[0].y1, 200, 1e-6);
    // The end anchor puts the column's end, its top, at the start point: the whole column moves down.
    Outlines end(
        "<text x='50' y='100' font-size='40' writing-mode='sideways-lr' text-anchor='end'>ll</text>");
    ASSERT_EQ(end.boxes.size(), 2u);
    for (const geom::Rect& b : end.boxes)
        EXPECT_GE(b.y0, 100 - kEps);
    // For a column of length L, the start anchor fills 100 - L to 100 and the end anchor 100 to
    // 100 + L, so every glyph moves by the same L.
    double moved = end.boxes[0].y0 - up.boxes[0].y0;
    EXPECT_GT(moved, 5);  // two advances of a narrow letter
    EXPECT_NEAR(end.boxes[1].y0 - up.boxes[1].y0, moved, 1e-6);
}

TEST(SvgVerticalTextTest, IdeographsStandUprightByThemselves) {
    // Each text drawn by character orientation matches one with every glyph forced upright or turned.
    struct Case {
        const char* text;
        const char* same_as;
    } cases[] = {{"\xE4\xB8\x80\xE6\x9C\xA8", "0"}, {"ab", "90"}, {"\xE3\x81\x82x", ""}};
    for (const Case& c : cases) {
        Outlines by_char(std::string("<text x='50' y='20' font-size='40' writing-mode='tb'>") + c.text +
                         "</text>");
        if (std::string(c.same_as).empty()) {
            // Mixed: the kana upright, the letter turned.
            Outlines up(std::string("<text x='50' y='20' font-size='40' writing-mode='tb' "
                                    "glyph-orientation-vertical='0'>") +
                        c.text + "</text>");
            ASSERT_EQ(by_char.boxes.size(), 2u);
            ASSERT_EQ(up.boxes.size(), 2u);
            // The first glyph matches the forced upright one and the second does not, so
            // orientation is chosen for each character and not once for the element.
            EXPECT_EQ(by_char.boxes[0], up.boxes[0]);
            EXPECT_NE(by_char.boxes[1], up.boxes[1]);
            continue;
        }
        Outlines forced(std::string("<text x='50' y='20' font-size='40' writing-mode='tb' "
                                    "glyph-orientation-vertical='") +
                        c.same_as + "'>" + c.text + "</text>");
        // Drawn with the opposite forced value. If forcing had no effect, both drawings would be
        // equal and one of the two checks below would fail.
        Outlines other(std::string("<text x='50' y='20' font-size='40' writing-mode='tb' "
                                   "glyph-orientation-vertical='") +
                       (std::string(c.same_as) == "0" ? "90" : "0") + "'>" + c.text + "</text>");
        EXPECT_EQ(by_char.boxes, forced.boxes) << c.text;
        EXPECT_NE(by_char.boxes, other.boxes) << c.text;
    }
}

TEST(SvgVerticalTextTest, AnchorsShiftTheColumnAndChunksContinueIt) {
    auto column = [](const std::string& attrs) {
        Outlines o("<text x='50' y='100' font-size='20' writing-mode='tb' " + attrs + ">abc</text>");
        EXPECT_EQ(o.boxes.size(), 3u) << attrs;
        return o.boxes;
    };
    auto start = column("");
    auto middle = column("text-anchor='middle'");
    auto end = column("text-anchor='end'");
    ASSERT_EQ(start.size(), 3u);
    ASSERT_EQ(middle.size(), 3u);
    ASSERT_EQ(end.size(), 3u);
    // The start anchor begins the column at y 100 and the end anchor finishes it there, so the
    // shift between them is the whole length. With a length of 30, middle sits 15 higher than
    // start and end 30 higher.
    double length = start[0].y0 - end[0].y0;
    EXPECT_GT(length, 20);  // three turned letters of size 20
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(start[i].y0 - middle[i].y0, length / 2, 1e-6);
        EXPECT_NEAR(start[i].y0 - end[i].y0, length, 1e-6);
        // Anchoring works along the column only, so x must not change.
        EXPECT_DOUBLE_EQ(start[i].x0, end[i].x0);
    }

    // dy moves the pen at its character and after; a chunk without y carries on down the column.
    Outlines shifted("<text x='50' y='100' font-size='20' writing-mode='tb' dy='0 15'>abc</text>");
    ASSERT_EQ(shifted.boxes.size(), 3u);
    EXPECT_DOUBLE_EQ(shifted.boxes[0].y0, start[0].y0);
    EXPECT_NEAR(shifted.boxes[1].y0, start[1].y0 + 15, 1e-6);
    // The dy list has no entry for the third letter, yet it keeps the 15 because the pen was
    // already moved.
    EXPECT_NEAR(shifted.boxes[2].y0, start[2].y0 + 15, 1e-6);
    Outlines chunks("<text x='50' y='100' font-size='20' writing-mode='tb'>ab<tspan x='90'>c</tspan></text>");
    ASSERT_EQ(chunks.boxes.size(), 3u);
    EXPECT_NEAR(chunks.boxes[2].y0, start[2].y0, 1e-6);
    // The tspan's x moves the column from 50 to 90, which is the 40 added here, while y goes on as
    // if the text were unbroken.
    EXPECT_NEAR(chunks.boxes[2].x0, start[2].x0 + 40, 1e-6);
}

TEST(SvgVerticalTextTest, ImportsAsAGroupOfOutlinesWithTheNote) {
    model::Document doc = model::new_document("d");
    model::NodeId page = model::add_page(doc, "Page 1");
    auto r = import_svg(doc,
                        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                        "<text id='Down' x='50' y='20' writing-mode='tb'>ab</text></svg>",
                        page, 0, 0, "Drawing");
    ASSERT_TRUE(r) << r.error();
    // The whole vector is compared, so the note must appear once, not once per glyph, and no other
    // note may join it.
    EXPECT_EQ(
        r->notes,
        (std::vector<std::string>{"text on a path, vertical or with rotated glyphs came in as outlines"}));
    auto kids = model::node_by_id(doc, r->root_frame)->children;
    ASSERT_EQ(kids.size(), 1u);
    model::NodeRecord group = model::node_by_id(doc, kids[0]);
    // The group takes its name from the element's id.
    EXPECT_EQ(group->name, "Down");
    ASSERT_EQ(group->children.size(), 2u);
    auto a = model::node_by_id(doc, group->children[0]);
    auto b = model::node_by_id(doc, group->children[1]);
    EXPECT_TRUE(std::holds_alternative<model::Vector>(a->kind));
    EXPECT_GT(b->transform.f, a->transform.f);  // the second glyph below the first
}

}  // namespace
}  // namespace brendosta::svg
