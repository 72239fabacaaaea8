/*
 * Feeds small REST JSON documents to import_rest_api_json and checks how vector outlines, stroke
 * settings, corner radii and import notes come out in the model. The tests are table-driven: a
 * case supplies a few JSON keys, a fresh layer is built around them, page_of wraps it into a
 * document, and only_layer picks the imported node back out. Nothing is carried from one case to
 * the next. The result is asserted before it is dereferenced, so a failed import ends the test
 * there instead of reading an empty result.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "format/rest/tests/rest_trees.h"
#include "model/json/original_codec.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using testing::layer;
using testing::page_of;

// The colour is fixed at opaque red, so a paint that comes out in another colour must have another
// source.
json solid(bool visible) {
    return {{"type", "SOLID"}, {"visible", visible}, {"color", {{"r", 1}, {"g", 0}, {"b", 0}, {"a", 1}}}};
}

// One-entry geometry list; the winding rule can be set apart so that a test can tell two outlines
// on one layer from each other.
json outline(std::string path, std::string winding = "NONZERO") {
    return json::array({{{"path", std::move(path)}, {"windingRule", std::move(winding)}}});
}

// Needs at least one page with at least one child, as neither lookup is checked. The reference
// points into the document, so the import result must outlive it.
const model::Node& only_layer(const model::Document& doc) {
    const model::Node* page = doc.nodes.find(doc.pages.front());
    return *doc.nodes.find(page->children.front());
}

// Matches the whole note, so a changed wording fails the tests that look for it.
bool has_note(const std::vector<std::string>& notes, std::string_view note) {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

TEST(RestGeometry, TheStrokeOutlineIsUsedForAStrokeOnlyVectorOrWhenTheFillOneIsMissing) {
    struct Case {
        const char* what;
        bool fill_visible;
        bool fill_geometry_reads;
        bool from_stroke;
    };
    const Case cases[] = {
        {"a visible stroke and no visible fill", false, true, true},
        {"a visible fill", true, true, false},
        {"an unreadable fill outline", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json v = layer("VECTOR", "1:1");
        v["size"] = {{"x", 10}, {"y", 10}};
        // An invisible fill leaves the list non-empty, so the first case shows that visibility
        // decides, not the presence of a paint.
        v["fills"] = json::array({solid(c.fill_visible)});
        v["strokes"] = json::array({solid(true)});
        v["strokeWeight"] = 2;
        v["styles"] = {{"stroke", "S:1"}};
        // The two outlines differ in both corner count and winding: a nonzero triangle for the
        // fill, an even-odd square for the stroke. Either value then tells which was imported. "M0
        // 0 L" has no coordinates after its last command, which makes it unreadable.
        v["fillGeometry"] = outline(c.fill_geometry_reads ? "M0 0 L10 0 L10 10 Z" : "M0 0 L");
        v["strokeGeometry"] = outline("M0 0 L10 0 L10 10 L0 10 Z", "EVENODD");
        auto r = import_rest_api_json(page_of(json::array({v})), nullptr, {});
        ASSERT_TRUE(r);
        const model::Node& n = only_layer(r->document);
        const auto* vector = std::get_if<model::Vector>(&n.kind);
        ASSERT_NE(vector, nullptr);
        ASSERT_FALSE(vector->network.regions.empty());
        EXPECT_EQ(vector->network.regions.front().winding,
                  c.from_stroke ? model::WindingRule::evenOdd : model::WindingRule::nonZero);
        EXPECT_EQ(vector->network.vertices.size(), c.from_stroke ? 4u : 3u);
        // A stroke outline already has the stroke's thickness in it, so its paints move to the
        // fills; left in the strokes too, they would be drawn around the outline again.
        EXPECT_EQ(n.strokes.empty(), c.from_stroke);
        // One paint in every case: the stroke's paint takes the place of the layer's own fill,
        // visible or not, and is not added to it.
        EXPECT_EQ(n.fills.size(), 1u);
        // The stroke style follows the paints it named.
        EXPECT_EQ(n.styles->fill.has_value(), c.from_stroke);
        EXPECT_EQ(n.styles->stroke.has_value(), !c.from_stroke);
    }
}

TEST(RestGeometry, AnOutlinedStrokeRecordRestoresTheShapeInsteadOfTheSwap) {
    model::json::Original star;
    star.kind = model::Star{6, 0.4};
    // Green paint and a weight of 5 differ from the layer's red and 2, so the checks below can
    // tell the record's values from the layer's.
    star.strokes = {model::paint_solid({0, 1, 0, 1})};
    star.stroke.weight = 5;
    // Out-of-range brush numbers and profile points in falling order, to see them clamped and
    // sorted on the way back: 0, 9, -2, 9 become 0.1, 1, 0, 4, while 7 stays.
    star.stroke.brush = model::Brush{"dots", 0, 9, -2, 9, 7};
    star.stroke.width_profile = model::WidthProfile{{{0.9, 1, 0.5}, {0.1, 2, -0.5}}};
    // Copies the star and changes just the kind, so the kind alone explains why this record is
    // refused.
    model::json::Original text = star;
    text.kind = model::Text{model::TextData{}};
    struct Case {
        const char* what;
        json record;
        bool restored;
    };
    const Case cases[] = {
        {"a star", model::json::original_to_value(star), true},
        {"a text layer is not a shape", model::json::original_to_value(text), false},
        {"a record that does not read", json{{"kind", 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json v = layer("VECTOR", "1:1");
        v["size"] = {{"x", 10}, {"y", 10}};
        // Without fills, the layer meets the condition for using the stroke outline, which is what
        // a refused record falls back to.
        v["fills"] = json::array();
        v["strokes"] = json::array({solid(true)});
        v["strokeWeight"] = 2;
        v["styles"] = {{"stroke", "S:1"}};
        v["strokeGeometry"] = outline("M0 0 L10 0 L10 10 L0 10 Z");
        v["outlinedStroke"] = c.record;
        auto r = import_rest_api_json(page_of(json::array({v})), nullptr, {});
        ASSERT_TRUE(r);
        const model::Node& n = only_layer(r->document);
        // Holds for refused records too: they are passed over without a note.
        EXPECT_TRUE(r->notes.empty());
        if (!c.restored) {
            // The outline stands, drawn by the stroke's paints as its fill.
            EXPECT_TRUE(std::holds_alternative<model::Vector>(n.kind));
            EXPECT_EQ(n.fills.size(), 1u);
            EXPECT_TRUE(n.strokes.empty());
            EXPECT_TRUE(n.styles->fill.has_value());
            continue;
        }
        EXPECT_EQ(n.kind, star.kind);
        EXPECT_TRUE(n.fills.empty());
        EXPECT_EQ(n.strokes, star.strokes);
        EXPECT_EQ(n.stroke->weight, 5);
        EXPECT_EQ(n.stroke->brush, (model::Brush{"dots", 0.1, 1, 0, 4, 7}));
        EXPECT_EQ(n.stroke->width_profile, (model::WidthProfile{{{0.1, 2, -0.5}, {0.9, 1, 0.5}}}));
        // The style id comes from the layer's JSON and stays on the stroke, since the paints were
        // not moved to the fill.
        EXPECT_EQ(n.styles->stroke, "S:1");
        EXPECT_FALSE(n.styles->fill.has_value());
    }
}

TEST(RestStrokes, SidesCapsDashesWidthProfileAndMiter) {
    const model::StrokeProps plain;
    struct Case {
        const char* what;
        json keys;
        model::StrokeProps expected;
    };
    // Expected values start from the defaults and change only what a case names. As whole
    // StrokeProps are compared, a side effect on another field fails too.
    auto with = [&](auto change) {
        model::StrokeProps s = plain;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"a missing side takes the weight",
         {{"strokeWeight", 3}, {"individualStrokeWeights", {{"top", 1}}}},
         with([](auto& s) {
             s.weight = 3;
             // Top comes first in the array, so the given 1 lands there and the weight 3 fills the
             // other sides.
             s.sides = std::array<double, 4>{1, 3, 3, 3};
         })},
        {"sides that are no object all take the weight",
         {{"strokeWeight", 3}, {"individualStrokeWeights", nullptr}},
         with([](auto& s) {
             s.weight = 3;
             s.sides = std::array<double, 4>{3, 3, 3, 3};
         })},
        {"an unknown cap is none",
         {{"strokeCap", "ROUND"}, {"strokeCapEnd", "ARROW_EQUILATERAL"}},
         with([](auto& s) { s.cap_start = model::StrokeCap::round; })},
        {"filled triangles are arrows", {{"strokeCap", "TRIANGLE_FILLED"}}, with([](auto& s) {
             // strokeCap alone sets both ends; in the case above, strokeCapEnd overrides the end,
             // and its unknown name does not fall back to ROUND.
             s.cap_start = s.cap_end = model::StrokeCap::triangleArrow;
         })},
        {"dashes of zeros", {{"strokeDashes", {0, 0}}}, plain},
        {"dashes that are no list", {{"strokeDashes", "4 2"}}, plain},
        {"dashes clamped, others dropped", {{"strokeDashes", {4, -2, "x", 2}}}, with([](auto& s) {
             // -2 is clamped to 0 and keeps its place, while the string is removed.
             s.dashes = {4, 0, 2};
         })},
        {"a width profile sorted by position",
         {{"strokeWidthProfile", json::array({{1, 2}, {0, 4, 0.5}, "x"})}},
         with([](auto& s) {
             // A point without a third number gets 0 there, and the entry that is no list is
             // dropped.
             s.width_profile = model::WidthProfile{{{0, 4, 0.5}, {1, 2, 0}}};
         })},
        {"width profile points clamped",
         {{"strokeWidthProfile", json::array({{0.5, 5000, 9}})}},
         with([](auto& s) {
             s.width_profile = model::WidthProfile{{{0.5, 1000, 1}}};
         })},
        {"a miter angle of 90 degrees", {{"strokeMiterAngle", 90}}, with([](auto& s) {
             // The limit is 1 / sin(angle / 2), about 1.414 for 90 degrees. Angles of 0, 180 and
             // below 0 keep the default limit in the last cases.
             s.miter_limit = 1 / std::sin(std::numbers::pi / 4);
         })},
        // The angles of limits of 4 and 10, as the map of a `.fig` writes them: the limits come back whole.
        {"the angle of the default limit",
         {{"strokeMiterAngle", 2 * std::asin(1 / 4.0) * 57.29577951308232}},
         plain},
        {"the angle of a limit of 10",
         {{"strokeMiterAngle", 2 * std::asin(1 / 10.0) * 57.29577951308232}},
         with([](auto& s) { s.miter_limit = 10; })},
        {"a miter angle of 0", {{"strokeMiterAngle", 0}}, plain},
        {"a miter angle of 180", {{"strokeMiterAngle", 180}}, plain},
        {"a miter angle of -30", {{"strokeMiterAngle", -30}}, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json v = layer("RECTANGLE", "1:1");
        v["size"] = {{"x", 10}, {"y", 10}};
        v.update(c.keys);
        auto r = import_rest_api_json(page_of(json::array({v})), nullptr, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(*only_layer(r->document).stroke, c.expected);
    }
}

TEST(RestCorners, FourFiniteRadiiReplaceTheCornerRadius) {
    // Entries that are not numbers are dropped before counting, so the first list still yields
    // four radii. With three or five numbers the list is ignored and cornerRadius, 5, applies to
    // every corner. Radii are clamped to 0 through 1e6.
    const std::pair<json, std::array<double, 4>> cases[] = {
        {json::array({1, 2, "x", 3, 4}), {1, 2, 3, 4}},
        {json::array({1, 2, 3}), {5, 5, 5, 5}},
        {json::array({1, 2, 3, 4, 5}), {5, 5, 5, 5}},
        {json::array({-1, 2e6, 3, 4}), {0, 1e6, 3, 4}},
    };
    for (const auto& [radii, expected] : cases) {
        json v = layer("RECTANGLE", "1:1");
        v["cornerRadius"] = 5;
        v["rectangleCornerRadii"] = radii;
        auto r = import_rest_api_json(page_of(json::array({v})), nullptr, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(only_layer(r->document).corners.radii, expected) << radii.dump();
    }
}

TEST(RestGeometry, OversizedAndOverlongPathsAreSkippedWithTheirNotes) {
    struct Case {
        std::string path;
        const char* note;
    };
    // The first path is short but has a coordinate of 20 million; the second has a single number
    // of 4 MiB of digits, so its length is the trouble. The notes differ accordingly.
    const Case cases[] = {
        {"M0 0 L20000000 0 L0 10 Z", "invalid or oversized vector path data was skipped"},
        {"M0 0 L" + std::string(4 * 1024 * 1024, '1'), "very long vector paths were skipped"},
    };
    for (const Case& c : cases) {
        json v = layer("VECTOR", "1:1");
        // The layer is given no stroke outline here, so nothing replaces the skipped path and the
        // note about empty vectors must appear as well.
        v["fills"] = json::array({solid(true)});
        v["fillGeometry"] = outline(c.path);
        auto r = import_rest_api_json(page_of(json::array({v})), nullptr, {});
        ASSERT_TRUE(r);
        EXPECT_TRUE(has_note(r->notes, c.note)) << c.note;
        EXPECT_TRUE(has_note(
            r->notes, "vectors without geometry are empty (export the file JSON with geometry=paths)"));
    }
}

}  // namespace
}  // namespace brendosta::format::rest
