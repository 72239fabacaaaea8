/*
 * Checks how map_fig_document turns the change records and blobs of a FigBuilder into a
 * REST-shaped JSON tree, with notes, a layer count and vector networks beside it. The tests cover
 * how records become a tree (standing change, sibling order, pages, budgets), how instances
 * expand, and how single fields such as paints, text, layout, effects, prototypes and variables
 * are converted. Layers are read by index from page_children, so the position text given to add
 * decides which layer an assertion sees. Where notes are compared, the whole list is: an extra
 * note or another order fails the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/fig/read_fig_file.h"
#include "format/fig/vector_network_blob.h"
#include "format/native_archive.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// The default budget lies far above what these tests build, the large file with its 34000 added
// layers included. Tests of the limits pass a budget of their own.
FigMapResult map(const FigBuilder& b, std::uint64_t budget = 200000) {
    return map_fig_document(b.message(), "Design", budget);
}

// The reference points into r.tree, so the result must be kept in a variable while its layers are
// read. The page index counts mapped pages only; internal pages are not among them.
const json& page_children(const FigMapResult& r, std::size_t page = 0) {
    return r.tree["document"]["children"][page]["children"];
}

// The ids are in session 1, so a layer added as 5 appears as "1:5". Adding 0 or 1 again would be a
// later change of the document or the page, not a new layer.
FigBuilder one_page() {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page 1")}});
    return b;
}

// Four records leave one layer: the second record of 5 replaces the first instead of adding a
// sibling, and the REMOVED phase takes 6 away again.
TEST(FigMap, LastChangeWinsAndRemovalDeletes) {
    FigBuilder b = one_page();
    b.add(5, "RECTANGLE", 1, "a", {{"name", str("first")}});
    b.add(5, "RECTANGLE", 1, "a", {{"name", str("second")}});
    b.add(6, "RECTANGLE", 1, "b");
    b.add(6, "RECTANGLE", 1, "b", {{"phase", en("REMOVED")}});
    const auto r = map(b);
    const json& kids = page_children(r);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0]["name"], "second");
}

// The changes of one id in file order, whatever other ids lie between them: the last decides.
TEST(FigMap, ChangesOfOneIdInterleaved) {
    struct Case {
        std::vector<std::optional<std::string>> names;  // none: a removal
        std::optional<std::string> shown;
    };
    // A removal is not final: in the first case the change after it brings the layer back as "b".
    // A removal of an id that was never added is accepted too and shows nothing.
    const Case cases[] = {
        {{"a", std::nullopt, "b"}, "b"}, {{std::nullopt, "a"}, "a"}, {{"a", "b", std::nullopt}, std::nullopt},
        {{std::nullopt}, std::nullopt},  {{"a", "b", "c"}, "c"},
    };
    for (const Case& c : cases) {
        FigBuilder b = one_page();
        // Counts up from 20, clear of id 7. One such record follows each change of 7, so two
        // changes of 7 are never neighbours in the file.
        std::uint64_t other = 20;
        for (const auto& name : c.names) {
            if (name)
                b.add(7, "RECTANGLE", 1, "m", {{"name", str(*name)}});
            else
                b.add(7, "RECTANGLE", 1, "m", {{"phase", en("REMOVED")}});
            b.add(other++, "RECTANGLE", 1, "z");
        }
        const auto r = map(b);
        std::optional<std::string> shown;
        std::size_t count = 0;
        // Looks for the id instead of an index, because the layer may be missing, and counts the
        // matches so that a duplicate would show.
        for (const json& kid : page_children(r))
            if (kid["id"] == "1:7") {
                shown = kid["name"].get<std::string>();
                ++count;
            }
        EXPECT_EQ(shown, c.shown) << c.names.size();
        EXPECT_LE(count, 1u);
        // One neighbour for each change, plus the layer itself if it stands: "a", "b", removal
        // leaves 3 children, and "a", "b", "c" leaves 4.
        EXPECT_EQ(page_children(r).size(), c.names.size() + (c.shown ? 1 : 0));
    }
}

// "!" sorts before "#" as a byte. Layers 2 and 9 share a position, so the id decides between them,
// and 1:2 comes first although it was added last.
TEST(FigMap, ChildrenByPositionThenId) {
    FigBuilder b = one_page();
    b.add(9, "RECTANGLE", 1, "!");
    b.add(3, "RECTANGLE", 1, "#");
    b.add(2, "RECTANGLE", 1, "!");
    const auto r = map(b);
    std::vector<std::string> ids;
    for (const json& c : page_children(r))
        ids.push_back(c["id"]);
    EXPECT_EQ(ids, (std::vector<std::string>{"1:2", "1:9", "1:3"}));
}

// Siblings in the order of their position texts byte by byte, whether they differ within the first
// eight bytes or past them, are prefixes of one another, end in zero bytes or hold bytes past 0x7f.
TEST(FigMap, ChildrenOrderedAsTheirPositionTexts) {
    using namespace std::string_literals;
    // The literals with the s suffix keep their zero bytes, where a plain literal would end at the
    // first one. "abcdefghia" is there twice, so the order of its two layers rests on their ids.
    const std::vector<std::string> positions = {
        "abcdefgh",   "abcdefghi", "abcdefgh\0"s, "abcdefg", "abcdefgz",      "abcdefghij",
        "abcdefghia", "a",         "a\0"s,        "a\0b"s,   "a\x01",         "\xff",
        "\x7f",       "",          "abcdefghia",  "b",       "abcdefgh\0\0"s, "abcdefgh\x80"};
    FigBuilder b = one_page();
    std::vector<std::pair<std::string, std::string>> expected;  // position, id text
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // 7 and the 18 positions share no factor, so each position gets its own id while the ids
        // run out of step with the list: 100, 107, 114, 103 and so on. All have three digits, so
        // they sort alike as texts and as numbers.
        const std::uint64_t id = 100 + (i * 7) % positions.size();
        b.add(id, "RECTANGLE", 1, positions[i]);
        expected.emplace_back(positions[i], "1:" + std::to_string(id));
    }
    // std::string compares bytes as unsigned and puts a prefix before the longer text, which is
    // the order expected of the mapper. For equal positions the pair falls back to the id text:
    // 1:106 comes before 1:108 for "abcdefghia".
    std::sort(expected.begin(), expected.end());
    const auto r = map(b);
    const json& kids = page_children(r);
    ASSERT_EQ(kids.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(kids[k]["id"], expected[k].second) << k;
}

// A file large enough that its records are indexed in blocks side by side maps the records of a small
// file it begins with exactly as the small file alone: ids whose texts sort unlike their numbers, two
// documents, repeated and removed changes, shared positions and children before their parents.
TEST(FigMap, LargeFileIndexesAsASmallOne) {
    // A lambda, so that the same records can be mapped alone and also form the beginning of the
    // large file.
    auto small = [] {
        FigBuilder b;
        b.add(20, "DOCUMENT", std::nullopt);  // "1:20" comes before "1:3" as a text
        b.add(3, "DOCUMENT", std::nullopt);
        // Belongs to the document that is not chosen. Its name would show up if 1:3 were taken as
        // the root.
        b.add(4, "CANVAS", 3, "a", {{"name", str("wrong")}});
        b.add(1, "CANVAS", 20, "a", {{"name", str("Page 1")}});
        // Its parent, frame 30, comes only with the next but one record, so a parent can't be
        // looked up while records are read in order.
        b.add(100, "RECTANGLE", 30, "b");
        b.add(30, "FRAME", 1, "c");
        b.add(9, "RECTANGLE", 1, "!");
        b.add(13, "RECTANGLE", 1, "#");
        b.add(2, "RECTANGLE", 1, "!");
        b.add(11, "ELLIPSE", 30, "a", {{"name", str("first")}});
        b.add(11, "ELLIPSE", 30, "a", {{"name", str("second")}});
        b.add(12, "RECTANGLE", 30, "a");
        b.add(12, "RECTANGLE", 30, "a", {{"phase", en("REMOVED")}});
        return b;
    };
    FigBuilder large = small();
    // The many layers get a page of their own, so the first page has to stay equal to that of the
    // small file.
    large.add(5, "CANVAS", 20, "z", {{"name", str("Many")}});
    constexpr std::uint64_t kMany = 34000;
    for (std::uint64_t i = 0; i < kMany; ++i) {
        // Ids go in blocks of 100: the first of a block is a frame on the second page and the
        // other 99 are its children. For i = 234 the id is 1234 and the frame 1200.
        const std::uint64_t id = 1000 + i, frame = 1000 + i - i % 100;
        // Positions out of order within a frame; every tenth child shares that of another.
        const std::string position = "p" + std::to_string((i % 100) * 37 % 100 - (i % 10 == 9));
        // Child 9 gets 9 * 37 % 100 - 1 = 32, which is also the position of child 36, since 36 *
        // 37 % 100 = 32. The id text then decides between the two.
        if (i % 100 == 0)
            large.add(id, "FRAME", 5, position);
        else
            large.add(id, "RECTANGLE", frame, position);
    }
    const auto a = map(small());
    const auto b = map(large);
    // Both documents' pages are in the file, but only the two pages of 1:20 may appear.
    ASSERT_EQ(b.tree["document"]["children"].size(), 2u);
    EXPECT_EQ(a.tree["document"]["children"][0], b.tree["document"]["children"][0]);
    EXPECT_EQ(a.tree["document"]["id"], "1:20");
    EXPECT_EQ(a.notes, b.notes);
    // Frames and rectangles count as layers, the added page does not: the difference is exactly
    // kMany.
    EXPECT_EQ(b.layers, a.layers + kMany);
    // The many are ordered as the small file orders its own: by position, then id text.
    const json& frames = page_children(b, 1);
    ASSERT_EQ(frames.size(), kMany / 100);
    std::vector<std::pair<std::string, std::string>> expected;
    // Starts at 1 because number 0 of the block is the frame itself. The position formula repeats
    // the one of the loop that builds the file, so both have to change together.
    for (std::uint64_t i = 1; i < 100; ++i)
        expected.emplace_back("p" + std::to_string(i * 37 % 100 - (i % 10 == 9)),
                              "1:" + std::to_string(1000 + i));
    std::sort(expected.begin(), expected.end());
    // All frames have the position p0, so their id texts order them. 1:1000 is the first, being a
    // prefix of 1:10000 and its like.
    const json& first = frames[0]["children"];
    ASSERT_EQ(first.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(first[k]["id"], expected[k].second) << k;
}

TEST(FigMap, PagesWithoutADocumentComeInIdOrder) {
    FigBuilder b;
    b.add(1, "CANVAS", std::nullopt, "a", {{"name", str("B")}});
    // Pushed by hand because add puts its ids in session 1, and this page needs session 10.
    // Neither page has a parent, and the root gets the id 0:0.
    b.changes.push_back(obj({{"guid", guid(10, 1)}, {"type", en("CANVAS")}, {"name", str("A")}}));
    const auto r = map(b);
    EXPECT_EQ(r.tree["document"]["id"], "0:0");
    EXPECT_EQ(r.tree["document"]["children"][0]["name"], "A");  // "10:1" sorts before "1:1"
}

// The internal page is left out without a note of its own, while the frame beside it is reported
// because it is no page. As nothing is left, the note about missing pages follows.
TEST(FigMap, PageWalkNotes) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"internalOnly", flag(true)}});
    b.add(2, "FRAME", 0, "b");
    const auto r = map(b);
    EXPECT_TRUE(r.tree["document"]["children"].empty());
    EXPECT_EQ(r.notes, (std::vector<std::string>{"document children other than pages were skipped",
                                                 "the file has no pages"}));
}

TEST(FigMap, TypeTable) {
    struct Case {
        std::vector<Entry> fields;
        std::string fig, rest;
        std::optional<std::string> note;
        // A second note that must come after the first. Washi tape needs it, because it becomes a
        // vector and has no geometry here.
        std::optional<std::string> also = std::nullopt;
    };
    // Flags count only as booleans, and isStateGroup goes before resizeToFit. With isStateGroup
    // stored as the number 1 the frame falls through to GROUP, and with resizeToFit stored as 1 it
    // stays a FRAME.
    const std::vector<Case> cases = {
        {{{"isStateGroup", flag(true)}, {"resizeToFit", flag(true)}}, "FRAME", "COMPONENT_SET", {}},
        {{{"isStateGroup", uint(1)}, {"resizeToFit", flag(true)}}, "FRAME", "GROUP", {}},
        {{{"resizeToFit", uint(1)}}, "FRAME", "FRAME", {}},
        {{}, "STICKY", "FRAME", "sticky layers import as frames with their text"},
        {{}, "SHAPE_WITH_TEXT", "FRAME", "shape with text layers import as frames with their text"},
        {{},
         "WASHI_TAPE",
         "VECTOR",
         "washi tape layers import as vectors",
         "vectors without geometry are empty"},
        {{}, "SYMBOL", "COMPONENT", {}},
        {{}, "ROUNDED_RECTANGLE", "RECTANGLE", {}},
        {{}, "SECTION", "SECTION", {}},
    };
    for (const Case& c : cases) {
        FigBuilder b = one_page();
        b.add(5, c.fig, 1, "a", c.fields);
        const auto r = map(b);
        ASSERT_EQ(page_children(r).size(), 1u) << c.fig;
        const json& layer = page_children(r)[0];
        EXPECT_EQ(layer["type"], c.rest) << c.fig;
        // Records the type in the file and not the mapped one: a sticky that becomes a FRAME has
        // false here, while a FRAME that becomes a GROUP or COMPONENT_SET has true.
        EXPECT_EQ(layer["_figSource"]["wireFrame"], c.fig == "FRAME") << c.fig;
        if (c.note && c.also)
            EXPECT_EQ(r.notes, (std::vector<std::string>{*c.note, *c.also})) << c.fig;
        else if (c.note)
            EXPECT_EQ(r.notes, std::vector<std::string>{*c.note}) << c.fig;
        else
            EXPECT_TRUE(r.notes.empty()) << c.fig;
    }
}

TEST(FigMap, VariablesAreNotLayers) {
    FigBuilder b = one_page();
    b.add(5, "VARIABLE", 1, "a");
    b.add(6, "RECTANGLE", 1, "b");
    // The variable sits before the rectangle, so with a budget of one the rectangle appears only
    // if the variable was not charged.
    const auto r = map(b, 1);
    ASSERT_EQ(page_children(r).size(), 1u);  // the variable took nothing of the budget
    EXPECT_EQ(page_children(r)[0]["id"], "1:6");
    EXPECT_TRUE(r.notes.empty());
}

TEST(FigMap, BudgetDepthAndMissingChildren) {
    FigBuilder b = one_page();
    for (std::uint64_t i = 0; i < 5; ++i)
        b.add(10 + i, "RECTANGLE", 1, std::string(1, char('a' + i)));
    // Five layers against a budget of 3: the first three are kept, and the note gives the budget,
    // not the number of layers left out.
    auto r = map(b, 3);
    EXPECT_EQ(page_children(r).size(), 3u);
    EXPECT_EQ(r.notes, std::vector<std::string>{"the file has more than 3 layers; the rest were skipped"});

    FigBuilder deep = one_page();
    // A chain in which each frame is the parent of the next: 10 hangs on the page, 11 on 10, and
    // so on for 260 frames.
    for (std::uint64_t i = 0; i < 260; ++i)
        deep.add(10 + i, "FRAME", i == 0 ? 1 : 9 + i);
    r = map(deep);
    // A pointer, since the walk moves from node to node inside the tree. It is taken only after r
    // was assigned anew, because the assignment replaces the earlier tree.
    const json* layer = &page_children(r)[0];
    int depth = 0;
    // Counts steps and not layers: 256 steps below the top frame mean that 257 of the 260 frames
    // are shown. The deepest one shown has no children member, which ends the loop.
    while (layer->contains("children")) {
        layer = &(*layer)["children"][0];
        ++depth;
    }
    EXPECT_EQ(depth, 256);
    EXPECT_EQ(r.notes, std::vector<std::string>{"layers nested deeper than 256 levels were skipped"});
}

// Layers that map to nothing still cost work: expanding them runs out of the work budget (four times the
// layer budget) long before the layer budget.
TEST(FigMap, WorkBudgetBoundsLayersThatMapToNothing) {
    FigBuilder b = one_page();
    b.add(30, "SYMBOL", 1, "a");
    for (std::uint64_t i = 0; i < 30; ++i)
        b.add(100 + i, "VARIABLE", 30, "a");
    for (std::uint64_t i = 0; i < 5; ++i)
        b.add(40 + i, "INSTANCE", 1, std::string(1, char('b' + i)),
              {{"symbolData", obj({{"symbolID", guid(1, 30)}})}});
    // A budget of 10 layers allows 40 steps of work. The main and its five instances are only 6
    // layers and would fit, but each instance has 30 variables to go through, 150 in all, so some
    // instance must be missing. The note is the same as for too many layers.
    const auto r = map(b, 10);
    EXPECT_LT(page_children(r).size(), 6u);
    EXPECT_EQ(r.notes, std::vector<std::string>{"the file has more than 10 layers; the rest were skipped"});
}

TEST(FigMap, LayerFields) {
    FigBuilder b = one_page();
    b.add(5, "FRAME", 1, "a",
          {{"visible", flag(false)},
           {"opacity", num(0.5f)},
           {"blendMode", en("MULTIPLY")},
           {"size", vec(20, 10)},
           {"transform", translate(5, 5)},
           {"cornerRadius", num(4)},
           {"horizontalConstraint", en("FIXED_MAX")},
           {"verticalConstraint", en("STRETCH")},
           {"frameMaskDisabled", flag(true)},
           {"fillPaints", arr({solid(1, 0, 0)})},
           {"strokeWeight", num(2)},
           {"strokeAlign", en("CENTER")},
           {"miterLimit", num(4)}});
    b.add(6, "FRAME", 1, "b", {{"resizeToFit", flag(true)}, {"transform", translate(10, 20)}});
    // Placed at 5, 5 inside a group that itself lies at 10, 20, which makes 15, 25 seen from the
    // page.
    b.add(7, "RECTANGLE", 6, "a", {{"transform", translate(5, 5)}, {"strokeAlign", en("OFFSET")}});
    const auto r = map(b);
    const json& f = page_children(r)[0];
    EXPECT_EQ(f["visible"], false);
    EXPECT_EQ(f["opacity"], 0.5);
    EXPECT_EQ(f["blendMode"], "MULTIPLY");
    EXPECT_EQ(f["size"], (json{{"x", 20}, {"y", 10}}));
    // Two rows of three numbers, with the translation in the last column.
    EXPECT_EQ(f["relativeTransform"], json::parse("[[1,0,5],[0,1,5]]"));
    EXPECT_EQ(f["cornerRadius"], 4);
    EXPECT_EQ(f["constraints"], (json{{"horizontal", "RIGHT"}, {"vertical", "TOP_BOTTOM"}}));
    // The meaning is turned round: frameMaskDisabled set to true becomes clipsContent false.
    EXPECT_EQ(f["clipsContent"], false);
    EXPECT_EQ(f["strokeAlign"], "CENTER");
    // The miter limit becomes an angle: 2 * asin(1 / 4) is about 28.955 degrees.
    EXPECT_NEAR(f["strokeMiterAngle"].get<double>(), 28.955, 1e-3);
    EXPECT_EQ(f["fills"][0]["color"], (json{{"r", 1}, {"g", 0}, {"b", 0}, {"a", 1}}));
    const json& group = page_children(r)[1];
    EXPECT_EQ(group["type"], "GROUP");
    EXPECT_FALSE(group.contains("clipsContent"));
    // Children of groups are placed against the group's parent.
    EXPECT_EQ(group["children"][0]["relativeTransform"], json::parse("[[1,0,15],[0,1,25]]"));
    // The stroke alignment OFFSET is not carried over: the member is left out and no default takes
    // its place.
    EXPECT_FALSE(group["children"][0].contains("strokeAlign"));
}

TEST(FigMap, Paints) {
    FigBuilder b = one_page();
    // Doubles x. The handles come from the inverse of this transform, so the gradient gets half as
    // wide: its end at x = 1 lands at 0.5, while the y values stay.
    const KiwiValue scale_x = obj({{"m00", num(2)},
                                   {"m01", num(0)},
                                   {"m02", num(0)},
                                   {"m10", num(0)},
                                   {"m11", num(1)},
                                   {"m12", num(0)}});
    b.add(5, "RECTANGLE", 1, "a",
          {{"fillPaints", arr({obj({{"type", en("GRADIENT_LINEAR")},
                                    {"transform", scale_x},
                                    {"stops", arr({obj({{"color", color(1, 0, 0)}, {"position", num(0)}}),
                                                   obj({{"position", num(1)}})})}}),
                               obj({{"type", en("GRADIENT_RADIAL")}}),
                               obj({{"type", en("IMAGE")},
                                    {"image", obj({{"hash", KiwiValue{KiwiBytes{{0x0a, 0xff}}}}})},
                                    {"imageScaleMode", en("TILE")},
                                    {"transform", scale_x}}),
                               obj({{"opacity", num(1)}})})}});
    const auto r = map(b);
    const json& fills = page_children(r)[0]["fills"];
    // Four paints are stored, but the last has no type and is dropped.
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0]["gradientHandlePositions"],
              json::parse(R"([{"x":0,"y":0.5},{"x":0.5,"y":0.5},{"x":0,"y":1}])"));
    // The second stop has no color in the file. It is kept at its place, and no color is made up
    // for it.
    EXPECT_EQ(fills[0]["gradientStops"][1]["color"], nullptr);
    // Without a transform the radial handles run from the centre 0.5, 0.5 to the right edge and to
    // the bottom edge.
    EXPECT_EQ(fills[1]["gradientHandlePositions"],
              json::parse(R"([{"x":0.5,"y":0.5},{"x":1,"y":0.5},{"x":0.5,"y":1}])"));
    // The hash bytes become lowercase hex with two digits each, so the zero of 0x0a has to stay.
    EXPECT_EQ(fills[2]["imageRef"], "0aff");
    EXPECT_EQ(fills[2]["scaleMode"], "TILE");
    // A tiled image loses its transform, although one is stored.
    EXPECT_FALSE(fills[2].contains("imageTransform"));
}

TEST(FigMap, ImageFilters) {
    FigBuilder b = one_page();
    // Puts the type first and then the given members, so the three images differ only in their
    // filters.
    auto image = [](std::vector<Entry> extra) {
        std::vector<Entry> e{{"type", en("IMAGE")}};
        for (auto& x : extra)
            e.push_back(std::move(x));
        return obj(std::move(e));
    };
    b.add(5, "RECTANGLE", 1, "a",
          {{"fillPaints", arr({image({{"paintFilter", obj({{"exposure", num(0.5f)},
                                                           {"vibrance", num(-0.3f)},
                                                           {"detail", num(0)},
                                                           {"vignette", num(0.2f)}})}}),
                               image({{"paintFilter", obj({{"exposure", flag(true)}})}}),
                               image({{"paintFilter", obj({})}, {"filterColorAdjust", obj({})}})})}});
    const auto r = map(b);
    const json& fills = page_children(r)[0]["fills"];
    // vibrance is written as saturation. The expected value is widened from the float, because
    // -0.3f as a double differs from the literal -0.3, while 0.5 is exact in both.
    EXPECT_EQ(fills[0]["filters"], (json{{"exposure", 0.5}, {"saturation", static_cast<double>(-0.3f)}}));
    // An exposure stored as a flag is no number. With its only filter skipped, the paint has no
    // filters member at all.
    EXPECT_FALSE(fills[1].contains("filters"));
    // detail is unsupported as well but is 0, so it goes without a note, unlike vignette with 0.2.
    // The third image is turned down for having both containers, even though both are empty.
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "nonzero unsupported image filter `vignette` was skipped",
                           "malformed image filter `exposure` was skipped",
                           "image filters are ambiguous because both filter containers are present; filter "
                           "conversion was skipped"}));
}

TEST(FigMap, FillStylesAreLinkedAndDefined) {
    FigBuilder b = one_page();
    // The style's record lies on an internal page, which is not mapped as a page but is still
    // searched for styles.
    b.add(2, "CANVAS", 0, "b", {{"internalOnly", flag(true)}});
    b.add(60, "RECTANGLE", 2, "a",
          {{"styleType", en("FILL")}, {"name", str("Blue")}, {"fillPaints", arr({solid(0, 0, 1)})}});
    // The layer's own paint is red and the style's is blue. The check for blue below shows that
    // the paints of the linked style win.
    b.add(5, "RECTANGLE", 1, "a",
          {{"styleIdForFill", obj({{"guid", guid(1, 60)}})}, {"fillPaints", arr({solid(1, 0, 0)})}});
    const auto r = map(b);
    const json& layer = page_children(r)[0];
    EXPECT_EQ(layer["styles"], (json{{"fill", "1:60"}}));
    EXPECT_EQ(layer["fills"][0]["color"]["b"], 1);
    // Keyed by the style's id, with an empty description where the file has none.
    EXPECT_EQ(r.tree["styles"], (json{{"1:60", {{"name", "Blue"}, {"description", ""}}}}));
    ASSERT_EQ(r.tree["styleDefinitions"].size(), 1u);
    EXPECT_EQ(r.tree["styleDefinitions"][0]["styleType"], "FILL");
    EXPECT_EQ(r.tree["styleDefinitions"][0]["name"], "Blue");
}

// Styles, collections and variables are found by the change of an id that stands (the last), and by its
// first `type` entry, wherever the record sits among the others.
TEST(FigMap, StylesAndVariablesComeFromTheStandingChange) {
    FigBuilder b = one_page();
    auto modes = [] { return arr({obj({{"id", guid(1, 79)}, {"name", str("Mode")}})}); };
    // The extra fields go last, after the type that add gives the record. A type among them is
    // therefore the record's second, which is what 72 relies on.
    auto variable = [](std::vector<Entry> more) {
        std::vector<Entry> e{{"variableSetID", obj({{"guid", guid(1, 70)}})},
                             {"variableResolvedType", en("FLOAT")}};
        for (auto& m : more)
            e.push_back(std::move(m));
        return e;
    };
    // 60 stops being a style, 61 becomes one; 62 is a style removed.
    b.add(60, "RECTANGLE", 1, "a", {{"styleType", en("FILL")}, {"name", str("Was")}});
    b.add(61, "RECTANGLE", 1, "b");
    b.add(62, "RECTANGLE", 1, "c", {{"styleType", en("FILL")}, {"name", str("Gone")}});
    b.add(60, "RECTANGLE", 1, "a");
    b.add(61, "RECTANGLE", 1, "b", {{"styleType", en("EFFECT")}, {"name", str("Now")}});
    b.add(62, "RECTANGLE", 1, "c", {{"phase", en("REMOVED")}});
    // 70 becomes a collection; 71 stops being a variable; 72's first type says variable, its second not.
    b.add(70, "FRAME", 1, "d");
    b.add(71, "VARIABLE", 70, "a", variable({{"name", str("Old")}}));
    b.add(72, "VARIABLE", 70, "b", variable({{"name", str("Kept")}, {"type", en("FRAME")}}));
    // The collection's own record comes after the variables that name it, so a variable can't be
    // matched to its collection in file order.
    b.add(70, "VARIABLE_SET", 1, "d", {{"name", str("Numbers")}, {"variableSetModes", modes()}});
    // Still has the collection id and the value type of a variable. Only its type has changed, and
    // that alone takes it out of the variables.
    b.add(71, "FRAME", 70, "a", variable({{"name", str("Old")}}));
    const auto r = map(b);
    // Only 1:61 is left: the last record of 1:60 has no styleType, and 1:62 is removed.
    ASSERT_EQ(r.tree["styleDefinitions"].size(), 1u);
    EXPECT_EQ(r.tree["styleDefinitions"][0]["id"], "1:61");
    EXPECT_EQ(r.tree["styleDefinitions"][0]["styleType"], "EFFECT");
    const json& meta = r.tree["meta"];
    ASSERT_TRUE(meta.is_object());
    EXPECT_EQ(meta["variableCollections"].size(), 1u);
    EXPECT_TRUE(meta["variableCollections"].contains("1:70"));
    ASSERT_EQ(meta["variables"].size(), 1u);
    EXPECT_EQ(meta["variables"]["1:72"]["name"], "Kept");
}

TEST(FigMap, TextWithMixedStyles) {
    FigBuilder b = one_page();
    // The style ids give one entry for each character, where 0 stands for the layer's own style
    // and 7 for the entry of the override table.
    b.add(5, "TEXT", 1, "a",
          {{"fontName", obj({{"family", str("Inter")}, {"style", str("Bold")}})},
           {"fontSize", num(24)},
           {"lineHeight", obj({{"value", num(150)}, {"units", en("PERCENT")}})},
           {"letterSpacing", obj({{"value", num(2)}, {"units", en("PERCENT")}})},
           {"textData",
            obj({{"characters", str("Hi you")},
                 {"characterStyleIDs", arr({uint(0), uint(0), uint(0), uint(7), uint(7), uint(7)})},
                 {"styleOverrideTable", arr({obj({{"styleID", uint(7)}, {"fontSize", num(30)}})})}})}});
    const auto r = map(b);
    const json& t = page_children(r)[0];
    EXPECT_EQ(t["characters"], "Hi you");
    // Letter spacing in percent becomes a length through the font size, 2 / 100 * 24 = 0.48, and
    // the percent is kept beside it. The line height stays a percentage of the font size.
    EXPECT_EQ(t["style"], (json{{"fontFamily", "Inter"},
                                {"fontStyle", "Bold"},
                                {"fontSize", 24},
                                {"lineHeightUnit", "FONT_SIZE_%"},
                                {"lineHeightPercentFontSize", 150},
                                {"_letterSpacingPercent", 2},
                                {"letterSpacing", 2.0 / 100 * 24}}));
    EXPECT_EQ(t["characterStyleOverrides"], json::parse("[0,0,0,7,7,7]"));
    // The table changes from a list into an object keyed by the style id as text, and an entry
    // holds only the fields that the style stores.
    EXPECT_EQ(t["styleOverrideTable"], (json{{"7", {{"fontSize", 30}}}}));
    EXPECT_FALSE(t.contains("lineTypes"));

    FigBuilder lists = one_page();
    // A line without a type becomes NONE just like PLAIN, and a missing start offset becomes 0, so
    // both lists keep one entry for each line.
    lists.add(
        5, "TEXT", 1, "a",
        {{"textData",
          obj({{"characters", str("a\nb\nc")},
               {"lines", arr({obj({}), obj({{"lineType", en("ORDERED_LIST")}, {"listStartOffset", num(3)}}),
                              obj({{"lineType", en("PLAIN")}})})}})}});
    const auto l = map(lists);
    EXPECT_EQ(page_children(l)[0]["lineTypes"], json::parse(R"(["NONE", "ORDERED", "NONE"])"));
    EXPECT_EQ(page_children(l)[0]["listStartOffsets"], json::parse("[0, 3, 0]"));
}

TEST(FigMap, InstancesExpandTheirMainWithOverrides) {
    FigBuilder b = one_page();
    b.add(30, "SYMBOL", 1, "a", {{"name", str("Button")}, {"size", vec(80, 30)}});
    b.add(31, "TEXT", 30, "a", {{"name", str("Label")}, {"textData", obj({{"characters", str("Press")}})}});
    // The path has one step, the id of the text inside the main. The override replaces its
    // characters in the instance.
    b.add(40, "INSTANCE", 1, "b",
          {{"symbolData",
            obj({{"symbolID", guid(1, 30)},
                 {"symbolOverrides", arr({obj({{"guidPath", obj({{"guids", arr({guid(1, 31)})}})},
                                               {"textData", obj({{"characters", str("Go")}})}})})}})}});
    const auto r = map(b);
    const json& inst = page_children(r)[1];
    EXPECT_EQ(inst["componentId"], "1:30");
    ASSERT_EQ(inst["children"].size(), 1u);
    const json& label = inst["children"][0];
    // An expanded layer's id joins the instance's id and that of the main's layer, so copies in
    // two instances of one main stay apart. The plain id of the main's layer is kept as origin.
    EXPECT_EQ(label["id"], "I1:40;1:31");
    EXPECT_EQ(label["characters"], "Go");
    EXPECT_EQ(label["_figSource"]["origin"], "1:31");
    EXPECT_EQ(label["_figSource"]["expanded"], true);
    EXPECT_EQ(r.tree["components"], (json{{"1:30", {{"name", "Button"}, {"description", ""}}}}));
}

// Main 100 × 50, instance 200 × 50: the main's child at x (size 20 × 10) follows its constraint.
TEST(FigMap, InstanceChildrenFollowTheirConstraints) {
    struct Case {
        std::string horizontal;
        float x;
        json transform, size;
    };
    // The instance is 100 wider than its main. SCALE doubles both, x from 10 to 20 and the width
    // from 20 to 40. MAX shifts by the whole 100, from 70 to 170, and CENTER by half of it, to
    // 120. STRETCH adds the 100 to the width, from 20 to 120, and MIN changes nothing.
    const Case cases[] = {
        {"SCALE", 10, json::parse("[[1,0,20],[0,1,5]]"), json{{"x", 40}, {"y", 10}}},
        {"MAX", 70, json::parse("[[1,0,170],[0,1,5]]"), json{{"x", 20}, {"y", 10}}},
        {"CENTER", 70, json::parse("[[1,0,120],[0,1,5]]"), json{{"x", 20}, {"y", 10}}},
        {"STRETCH", 70, json::parse("[[1,0,70],[0,1,5]]"), json{{"x", 120}, {"y", 10}}},
        {"MIN", 70, json::parse("[[1,0,70],[0,1,5]]"), json{{"x", 20}, {"y", 10}}},
    };
    for (const Case& c : cases) {
        FigBuilder b = one_page();
        b.add(30, "SYMBOL", 1, "a", {{"size", vec(100, 50)}});
        // The vertical constraint is MIN and both heights are 50, so y and the height must come
        // out as stored in every case.
        b.add(31, "RECTANGLE", 30, "a",
              {{"size", vec(20, 10)},
               {"transform", translate(c.x, 5)},
               {"horizontalConstraint", en(c.horizontal)},
               {"verticalConstraint", en("MIN")}});
        b.add(40, "INSTANCE", 1, "b",
              {{"size", vec(200, 50)}, {"symbolData", obj({{"symbolID", guid(1, 30)}})}});
        const auto r = map(b);
        const json& child = page_children(r)[1]["children"][0];
        EXPECT_EQ(child["relativeTransform"], c.transform) << c.horizontal;
        EXPECT_EQ(child["size"], c.size) << c.horizontal;
        // The main itself keeps its layer as stored.
        EXPECT_EQ(page_children(r)[0]["children"][0]["size"], (json{{"x", 20}, {"y", 10}}));
    }
}

TEST(FigMap, InstancesOfThemselvesStayEmptyWithANote) {
    FigBuilder b = one_page();
    b.add(30, "SYMBOL", 1, "a");
    // The main holds an instance of itself. Expanding it has to stop with a note, as it would
    // otherwise never end.
    b.add(31, "INSTANCE", 30, "a", {{"symbolData", obj({{"symbolID", guid(1, 30)}})}});
    const auto r = map(b);
    EXPECT_EQ(r.notes, std::vector<std::string>{"instances that contain themselves were left empty"});
}

TEST(FigMap, ComponentPropertiesAndReferences) {
    FigBuilder b = one_page();
    b.add(30, "SYMBOL", 1, "a",
          {{"componentPropDefs",
            arr({obj({{"id", guid(5, 1)},
                      {"name", str("Label")},
                      {"type", en("TEXT")},
                      {"initialValue", obj({{"textValue", obj({{"characters", str("Press")}})}})}}),
                 obj({{"id", guid(5, 2)},
                      {"name", str("Icon")},
                      {"type", en("BOOL")},
                      {"initialValue", obj({{"boolValue", flag(true)}})}})})}});
    // Fixes the session of the definition ids to 5, which has to match the definitions of the main
    // above.
    auto consumes = [](std::string field, std::uint64_t def) {
        return obj(
            {{"entries",
              arr({obj({{"variableField", en(std::move(field))},
                        {"variableData",
                         obj({{"value", obj({{"propRefValue", obj({{"defId", guid(5, def)}})}})}})}})})}});
    };
    b.add(31, "TEXT", 30, "a",
          {{"textData", obj({{"characters", str("Press")}})},
           {"parameterConsumptionMap", consumes("TEXT_DATA", 1)}});
    b.add(32, "RECTANGLE", 30, "b", {{"parameterConsumptionMap", consumes("VISIBLE", 2)}});
    b.add(40, "INSTANCE", 1, "b",
          {{"symbolData", obj({{"symbolID", guid(1, 30)}})},
           {"componentPropAssignments",
            arr({obj({{"defID", guid(5, 1)},
                      {"value", obj({{"textValue", obj({{"characters", str("Go")}})}})}}),
                 obj({{"defID", guid(5, 2)}, {"value", obj({{"boolValue", flag(false)}})}})})}});
    const auto r = map(b);
    const json& main = page_children(r)[0];
    // A property's key is its name, "#" and its id, so two properties with the same name stay
    // apart. BOOL is written as BOOLEAN.
    EXPECT_EQ(main["componentPropertyDefinitions"],
              (json{{"Label#5:1", {{"type", "TEXT"}, {"defaultValue", "Press"}}},
                    {"Icon#5:2", {{"type", "BOOLEAN"}, {"defaultValue", true}}}}));
    // The layer refers to the property by the same key as the definition, and TEXT_DATA is written
    // as characters.
    EXPECT_EQ(main["children"][0]["componentPropertyReferences"], (json{{"characters", "Label#5:1"}}));
    const json& inst = page_children(r)[1];
    EXPECT_EQ(inst["componentProperties"]["Label#5:1"], (json{{"type", "TEXT"}, {"value", "Go"}}));
    // The assigned values reach the copied layers through their bindings: "Go" replaces "Press",
    // and false for 5:2 hides the rectangle.
    EXPECT_EQ(inst["children"][0]["characters"], "Go");
    EXPECT_EQ(inst["children"][1]["visible"], false);
}

TEST(FigMap, VectorNetworksAndOutlines) {
    FigBuilder b = one_page();
    FigVectorNetwork net;
    // A closed triangle in a space of 10 by 10, with one region bounded by its three segments.
    net.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    net.segments = {{0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 2, 0}, {0, 0, 0, 0, 2, 0, 0}};
    net.regions = {{{{0, 1, 2}}, 0, true}};
    const auto blob = b.blob(encode_vector_network_blob(net));
    // Path commands written by hand: 1 is a move and 2 a line, each followed by two floats, and 0
    // closes. They must read back as "M 0 0 L 20 20 Z".
    std::vector<std::uint8_t> cmds{1};
    put_f32(cmds, 0);
    put_f32(cmds, 0);
    cmds.push_back(2);
    put_f32(cmds, 20);
    put_f32(cmds, 20);
    cmds.push_back(0);
    const auto outline = b.blob(cmds);
    b.add(5, "VECTOR", 1, "a",
          {{"size", vec(20, 20)},
           {"vectorData", obj({{"vectorNetworkBlob", uint(blob)}, {"normalizedSize", vec(10, 10)}})},
           {"fillGeometry", arr({obj({{"windingRule", en("ODD")}, {"commandsBlob", uint(outline)}})})}});
    // The blob named here holds path commands, not a network, so reading it fails. The layer has
    // no other geometry to fall back on, which gives the second note as well.
    b.add(6, "VECTOR", 1, "b", {{"vectorData", obj({{"vectorNetworkBlob", uint(outline)}})}});
    b.add(7, "STAR", 1, "c", {{"count", uint(6)}, {"starInnerScale", num(0.5f)}});
    const auto r = map(b);
    const json& v = page_children(r)[0];
    // An index into r.networks, which is returned beside the tree, so the two have to be kept
    // together.
    EXPECT_EQ(v["vectorNetworkRef"], 0);
    EXPECT_EQ(v["fillGeometry"], json::parse(R"([{"path":"M 0 0 L 20 20 Z","windingRule":"EVENODD"}])"));
    ASSERT_EQ(r.networks.size(), 1u);
    ASSERT_TRUE(r.networks[0]);
    EXPECT_EQ(r.networks[0]->vertices[2].x, 20);  // scaled by size / normalized size
    EXPECT_FALSE(page_children(r)[1].contains("vectorNetworkRef"));
    EXPECT_EQ(page_children(r)[2]["pointCount"], 6);
    EXPECT_EQ(r.notes, (std::vector<std::string>{"damaged vector networks import as outlines",
                                                 "vectors without geometry are empty"}));
}

TEST(FigMap, AutoLayout) {
    FigBuilder b = one_page();
    b.add(5, "FRAME", 1, "a", {{"stackMode", en("HORIZONTAL")}});
    // The NaN on the right and the missing bottom padding fall back to the horizontal 12 and the
    // vertical 4. A flag is accepted as a number, so stackSpacing becomes 1, but a number is not
    // accepted as a flag, so bordersTakeSpace has no effect.
    b.add(6, "FRAME", 1, "b",
          {{"stackMode", en("VERTICAL")},
           {"stackHorizontalPadding", num(12)},
           {"stackVerticalPadding", num(4)},
           {"stackPaddingRight", num(std::nanf(""))},
           {"stackPrimaryAlignItems", en("SPACE_EVENLY")},
           {"stackCounterAlignItems", en("BASELINE")},
           {"stackCounterSizing", en("RESIZE_TO_FIT_WITH_IMPLICIT_SIZE")},
           {"stackSpacing", flag(true)},
           {"bordersTakeSpace", uint(1)}});
    b.add(7, "RECTANGLE", 6, "a",
          {{"stackChildPrimaryGrow", num(1)},
           {"stackChildAlignSelf", en("STRETCH")},
           {"minSize", obj({{"value", vec(0, 50)}})}});
    b.add(8, "FRAME", 1, "c", {{"stackMode", en("NONE")}});
    const auto r = map(b);
    const json& h = page_children(r)[0];
    // With nothing but stackMode stored, these members are still written with default values.
    // itemSpacing is not, as checked below.
    for (const char* k :
         {"layoutMode", "paddingLeft", "paddingTop", "paddingRight", "paddingBottom", "primaryAxisAlignItems",
          "counterAxisAlignItems", "primaryAxisSizingMode", "counterAxisSizingMode"})
        EXPECT_TRUE(h.contains(k)) << k;
    EXPECT_EQ(h["primaryAxisSizingMode"], "AUTO");
    EXPECT_EQ(h["counterAxisSizingMode"], "FIXED");
    EXPECT_FALSE(h.contains("itemSpacing"));
    const json& v = page_children(r)[1];
    EXPECT_EQ(v["paddingRight"], 12);
    EXPECT_EQ(v["paddingBottom"], 4);
    // SPACE_EVENLY is written as SPACE_BETWEEN, without a note.
    EXPECT_EQ(v["primaryAxisAlignItems"], "SPACE_BETWEEN");
    EXPECT_EQ(v["counterAxisAlignItems"], "BASELINE");
    EXPECT_EQ(v["counterAxisSizingMode"], "AUTO");
    EXPECT_EQ(v["itemSpacing"], 1);
    EXPECT_FALSE(v.contains("strokesIncludedInLayout"));
    const json& child = v["children"][0];
    EXPECT_EQ(child["layoutGrow"], 1);
    EXPECT_EQ(child["layoutAlign"], "STRETCH");
    // A minimum of 0 counts as none: of the stored 0 by 50 only the height is written.
    EXPECT_EQ(child["minHeight"], 50);
    EXPECT_FALSE(child.contains("minWidth"));
    // The stack mode NONE gives no layout members, as if no mode were stored.
    EXPECT_FALSE(page_children(r)[2].contains("layoutMode"));
}

TEST(FigMap, Effects) {
    FigBuilder b = one_page();
    b.add(5, "RECTANGLE", 1, "a",
          {{"effects",
            arr({obj({{"type", en("GRAIN")}, {"noiseSize", vec(2, 3)}}),
                 obj({{"type", en("FOREGROUND_BLUR")}, {"radius", flag(true)}, {"blurOpType", en("NORMAL")}}),
                 obj({{"type", en("DROP_SHADOW")},
                      {"offset", obj({{"x", num(4)}})},
                      {"visible", uint(1)},
                      {"colorVar", obj({{"value", obj({{"alias", obj({{"guid", guid(1, 9)}})}})},
                                        {"dataType", en("ALIAS")}})}}),
                 obj({{"radius", num(3)}})})}});
    const auto r = map(b);
    // The fourth effect has no type and is dropped. A radius stored as a flag reads as 1. The
    // shadow's offset lacks y and its visible is a number, so neither is written, while the alias
    // of its color stays although no color is stored.
    EXPECT_EQ(page_children(r)[0]["effects"],
              json::parse(R"([{"type": "TEXTURE", "noiseSizeVector": {"x": 2, "y": 3}},
                              {"type": "LAYER_BLUR", "radius": 1},
                              {"type": "DROP_SHADOW", "boundVariables": {"color": {"type": "VARIABLE_ALIAS", "id": "1:9"}}}])"));
}

TEST(FigMap, LayoutGridsAndExportSettings) {
    FigBuilder b = one_page();
    // numSections is a signed integer here and has to be read like an unsigned one.
    b.add(5, "FRAME", 1, "a",
          {{"layoutGrids",
            arr({obj({{"pattern", en("STRIPES")},
                      {"axis", en("Y")},
                      {"numSections", KiwiValue{std::int64_t{12}}}}),
                 obj({{"pattern", en("GRID")}, {"type", en("CENTER")}, {"visible", flag(false)}})})},
           {"exportSettings",
            arr({obj({{"imageType", en("JPEG")},
                      {"suffix", str("-large")},
                      {"constraint", obj({{"type", en("CONTENT_SCALE")}, {"value", num(2)}})}}),
                 obj({{"constraint", obj({{"type", en("CONTENT_HEIGHT")}, {"value", num(512)}})}}),
                 obj({})})}});
    const auto r = map(b);
    const json& f = page_children(r)[0];
    // Stripes along the Y axis become ROWS, and a grid without a type is aligned as STRETCH.
    EXPECT_EQ(f["layoutGrids"], json::parse(R"([{"pattern": "ROWS", "alignment": "STRETCH", "count": 12},
                                                {"pattern": "GRID", "alignment": "CENTER", "visible": false}])"));
    // Missing parts get defaults: the format PNG, an empty suffix and a scale of 1. The empty
    // third entry gets all three.
    EXPECT_EQ(f["exportSettings"], json::parse(R"([
        {"format": "JPEG", "suffix": "-large", "constraint": {"type": "SCALE", "value": 2}},
        {"format": "PNG", "suffix": "", "constraint": {"type": "HEIGHT", "value": 512}},
        {"format": "PNG", "suffix": "", "constraint": {"type": "SCALE", "value": 1}}])"));
}

TEST(FigMap, ConnectorsAsStraightLines) {
    FigBuilder b = one_page();
    b.add(5, "CONNECTOR", 1, "a",
          {{"connectorStart", obj({{"position", vec(10, 40)}})},
           {"connectorEnd", obj({{"position", vec(30, 20)}})},
           {"connectorStartCap", en("ARROW_EQUILATERAL")},
           {"connectorEndCap", en("CIRCLE_FILLED")},
           {"connectorLineStyle", en("ELBOWED")}});
    // Its start names a node that is not in the file, and it has no end, so there is nothing to
    // draw a line between.
    b.add(6, "CONNECTOR", 1, "b", {{"connectorStart", obj({{"endpointNodeID", guid(1, 99)}})}});
    const auto r = map(b);
    const json& line = page_children(r)[0];
    EXPECT_EQ(line["type"], "VECTOR");
    // The two ends span the layer's box: the smaller x, 10, and the smaller y, 20, are its origin,
    // and the distances of 20 and 20 its size.
    EXPECT_EQ(line["relativeTransform"], json::parse("[[1,0,10],[0,1,20]]"));
    EXPECT_EQ(line["size"], (json{{"x", 20}, {"y", 20}}));
    EXPECT_EQ(line["strokeCapStart"], "TRIANGLE_ARROW");
    EXPECT_EQ(line["strokeCapEnd"], "CIRCLE_FILLED");
    ASSERT_EQ(r.networks.size(), 1u);
    // Vertices count from that origin: the start 10, 40 becomes 0, 20 and the end 30, 20 becomes
    // 20, 0.
    EXPECT_EQ(r.networks[0]->vertices[0].position(), (geom::Point{0, 20}));
    EXPECT_EQ(r.networks[0]->vertices[1].position(), (geom::Point{20, 0}));
    EXPECT_FALSE(page_children(r)[1].contains("vectorNetworkRef"));
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "connector layers import as vectors",
                           "elbowed and curved connectors without a saved path import as straight lines",
                           "connectors whose ends can't be placed are empty"}));
}

TEST(FigMap, PrototypeActions) {
    FigBuilder b = one_page();
    // The event is empty unless given, which leaves an interaction without a trigger type.
    auto interaction = [](KiwiArray actions, std::vector<Entry> event = {}) {
        return obj({{"event", obj(std::move(event))}, {"actions", arr(std::move(actions))}});
    };
    b.add(
        5, "FRAME", 1, "a",
        {{"prototypeInteractions",
          arr({interaction({obj({{"transitionNodeID", guid(1, 6)},
                                 {"navigationType", en("SWAP_STATE")},
                                 {"transitionType", en("PUSH_FROM_")},
                                 {"easingType", en("CUSTOM_CUBIC")},
                                 {"easingFunction", arr({num(0.1f), num(0.2f), num(0.3f)})}})},
                           {{"interactionType", en("DRAG")}}),
               interaction({obj({{"connectionType", en("UPDATE_MEDIA_RUNTIME")}}),
                            obj({{"connectionType", en("NONE")}})}),
               obj({{"isDeleted", flag(true)}, {"actions", arr({obj({{"connectionType", en("BACK")}})})}})})},
         {"scrollBehavior", en("FIXED_WHEN_CHILD_OF_SCROLLING_FRAME")},
         {"overlayBackgroundAppearance", uint(3)}});
    const auto r = map(b);
    const json& f = page_children(r)[0];
    // One of three interactions is left. The second loses both its actions, the media one with a
    // note and NONE without, and the third is marked as deleted. The push names no side and gets
    // TOP, a missing duration becomes 300, and an easing with three numbers instead of four keeps
    // its type but no curve.
    EXPECT_EQ(f["interactions"], json::parse(R"([{"trigger": {"type": "ON_DRAG"}, "actions": [
        {"type": "NODE", "destinationId": "1:6", "navigation": "CHANGE_TO",
         "transition": {"type": "PUSH", "direction": "TOP", "duration": 300, "easing": {"type": "CUSTOM_CUBIC_BEZIER"}}}]}])"));
    EXPECT_EQ(f["scrollBehavior"], "FIXED");
    // The appearance is stored as a bare number, which holds no background to read, so the type is
    // NONE and there is no color.
    EXPECT_EQ(f["overlayBackground"], (json{{"type", "NONE"}, {"color", nullptr}}));
    EXPECT_EQ(r.notes, std::vector<std::string>{
                           "update media runtime prototype actions are not imported from .fig files yet"});
}

TEST(FigMap, VariableBindingsAndModes) {
    FigBuilder b = one_page();
    auto bind = [](std::string field, std::uint64_t variable) {
        return obj({{"variableField", en(std::move(field))},
                    {"variableData", obj({{"value", obj({{"alias", obj({{"guid", guid(1, variable)}})}})},
                                          {"dataType", en("ALIAS")}})}});
    };
    b.add(5, "TEXT", 1, "a",
          {{"variableConsumptionMap",
            obj({{"entries", arr({bind("CORNER_RADIUS", 1), bind("RECTANGLE_TOP_LEFT_CORNER_RADIUS", 2),
                                  bind("WIDTH", 3), bind("HEIGHT", 4), bind("BORDER_LEFT_WEIGHT", 5),
                                  bind("FONT_SIZE", 6), bind("FONT_WEIGHT", 7)})}})},
           {"variableModeBySetMap",
            obj({{"entries", arr({obj({{"variableSetID", obj({{"assetRef", obj({{"key", str("lib")}})}})},
                                       {"variableModeID", guid(1, 9)}}),
                                  obj({{"variableSetID", obj({{"guid", guid(1, 8)}})},
                                       {"variableModeID", guid(1, 9)}})})}})}});
    const auto r = map(b);
    const json& t = page_children(r)[0];
    auto a = [](std::string id) { return json{{"type", "VARIABLE_ALIAS"}, {"id", id}}; };
    // CORNER_RADIUS stands for all four corners, but a binding of a single corner wins: the top
    // left gets 1:2 and the other three 1:1. WIDTH and HEIGHT share the one member size, as x and
    // y.
    EXPECT_EQ(t["boundVariables"], (json{{"topLeftRadius", a("1:2")},
                                         {"topRightRadius", a("1:1")},
                                         {"bottomLeftRadius", a("1:1")},
                                         {"bottomRightRadius", a("1:1")},
                                         {"size", {{"x", a("1:3")}, {"y", a("1:4")}}},
                                         {"strokeLeftWeight", a("1:5")}}));
    // A binding of the font size belongs to the text style, not to the layer's own bindings.
    EXPECT_EQ(t["style"]["boundVariables"], (json{{"fontSize", a("1:6")}}));
    // The entry that names its collection by a library key is skipped with a note. The one with a
    // guid is kept, although no record here has the id 1:8.
    EXPECT_EQ(t["explicitVariableModes"], (json{{"1:8", "1:9"}}));
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "variables bound to font weight are not imported from .fig files yet",
                           "variable modes of collections that aren't in the file were skipped"}));
}

}  // namespace
}  // namespace brendosta::format::fig
