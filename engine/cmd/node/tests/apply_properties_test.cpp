/*
 * Tests how a JSON object of properties is applied to a layer of an in-memory document, together
 * with the value readers behind it. A test builds layers with DocBuilder, passes key/value pairs
 * to apply_node_properties through apply or applied, and then compares the error text or looks the
 * node up again. The document is edited in place, so calls within one test build on each other and
 * their order matters. The last tests also call resize, sizing and transform helpers directly,
 * without going through a property object.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/node/property_language.h"

namespace brendosta::engine::testing {
namespace {

// Applies and gives the error text, "" on success.
std::string apply(DocBuilder& b, NodeId id, const Json& props) {
    // The result converts to true on success. Returning the error text instead of a flag lets a
    // failed comparison with "" print the reason.
    auto r = apply_node_properties("node.set", b.doc, id, props);
    return r ? "" : r.error().text();
}

// Looks the node up anew on every call, so a check made after an edit reads the current state. The
// id must exist in the document, because the result is dereferenced directly.
const model::Node& n(DocBuilder& b, NodeId id) {
    return *model::node_by_id(b.doc, id);
}

// Errors about the parameters carry this prefix with the command name passed in. A missing node is
// reported without it, as the check for node 999 below shows.
constexpr std::string_view kPrefix = "invalid parameters for `node.set`: ";

// With x' = a*x + c*y + e and y' = b*x + d*y + f, a turn of 90 degrees gives x' = y + e and y' =
// -x + f. The centre (50, 25) must map to itself, so e = 50 - 25 = 25 and f = 25 + 50 = 75.
TEST(ApplyProperties, RotationKeepsTheCentreAndSizeComesFirst) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0, 100, 50);
    ASSERT_EQ(apply(b, r, Json{{"rotation", 90}}), "");
    const geom::Affine& m = n(b, r).transform;
    EXPECT_NEAR(m.a, 0, 1e-12);
    EXPECT_NEAR(m.b, -1, 1e-12);
    EXPECT_NEAR(m.c, 1, 1e-12);
    EXPECT_NEAR(m.d, 0, 1e-12);
    EXPECT_NEAR(m.e, 25, 1e-9);
    EXPECT_NEAR(m.f, 75, 1e-9);

    // Width, then rotation about the new centre, then x of the rotated layer.
    NodeId q = b.rect("Q", 0, 0, 100, 50);
    // The keys are written in an order that differs from the order of application. Were the
    // rotation applied before the width, it would turn about (50, 25) and f would not come out as
    // 125. Setting x last replaces only the horizontal offset.
    ASSERT_EQ(apply(b, q, Json{{"x", 10}, {"rotation", 90}, {"width", 200}}), "");
    EXPECT_EQ(n(b, q).width, 200);
    EXPECT_NEAR(n(b, q).transform.e, 10, 1e-9);
    EXPECT_NEAR(n(b, q).transform.f, 125, 1e-9);  // centre (100, 25) kept: 25 + 100
}

// x is measured from the frame, not from the group that directly holds the layer. The group starts
// at 100, so a requested 150 is stored as 150 - 100 = 50 in the rectangle's own transform.
TEST(ApplyProperties, PositionIsInTheFrameWhenGroupsAreBetween) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 500, 500);
    NodeId g = b.add(model::Group{}, "G", 100, 0, 50, 50, f);
    NodeId r = b.rect("R", 0, 0, 10, 10, g);
    ASSERT_EQ(apply(b, r, Json{{"x", 150}}), "");
    EXPECT_NEAR(n(b, r).transform.e, 50, 1e-9);
}

// A frame position has to be converted back through the group's transform. A group scaled to zero
// has no inverse, so the conversion gives no finite offset and the edit must be refused.
TEST(ApplyProperties, NonFiniteGeometryIsRefused) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 500, 500);
    NodeId g = b.add(model::Group{}, "G", 0, 0, 50, 50, f);
    NodeId r = b.rect("R", 0, 0, 10, 10, g);
    b.node(g).transform = geom::Affine{0, 0, 0, 0, 0, 0};  // scaled to nothing
    EXPECT_EQ(apply(b, r, Json{{"x", 5}}),
              std::string(kPrefix) + "\"R\" would get a position or size beyond the number range");
    // A NaN written by a caller that builds its object in memory is no number at all.
    EXPECT_EQ(apply(b, f, Json{{"width", std::numeric_limits<double>::quiet_NaN()}}),
              std::string(kPrefix) + "`width` must be a number");
}

// Valid keys take effect even when the same object holds unknown ones; the error comes afterwards.
// Key names are case sensitive, and the unknown ones are listed in byte order, which puts Opacity
// before foo.
TEST(ApplyProperties, UnknownKeysAreReportedAfterTheKnownOnes) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    const std::string error = apply(b, r, Json{{"foo", 1}, {"Opacity", 1}, {"opacity", 0.5}});
    EXPECT_EQ(error, std::string(kPrefix) + "unknown properties: Opacity, foo (known: " +
                         std::string(known_properties_text()) + ")");
    // Shows that nothing is rolled back here: a caller that wants all or nothing has to work on a
    // copy of the document.
    EXPECT_FLOAT_EQ(n(b, r).opacity, 0.5f);  // the caller's copy is dropped with the error
    // The range members are part of the language, so they are accepted on a layer without text,
    // where they have nothing to act on.
    EXPECT_EQ(apply(b, r, Json{{"start", 0}, {"end", 3}}), "");
    EXPECT_EQ(apply(b, r, Json{{std::string(25, 'a'), 1}}).substr(kPrefix.size(), 20),
              "unknown properties: ");
    // The node is looked up even for an empty object, so a wrong id is an error and not a silent
    // success.
    EXPECT_EQ(apply(b, 999, Json::object()), "no such node 999");
}

TEST(ApplyProperties, TheLanguageKnowsItsKeys) {
    // The 161 keys of the catalogue and the two range members.
    EXPECT_EQ(property_key_count(), 163u);
    // A sample from different families of keys, including the two range members, must resolve to a
    // handler; the count above would not notice one key being swapped for another.
    for (std::string_view k : {"name", "clipsContent", "ratio", "strokeBrush", "gridRowTracks", "layoutGrids",
                               "openTypeFeatures", "start", "end"})
        EXPECT_NE(property_key_handler(k), nullptr) << k;
}

// Pins the exact error wording for values or layers that do not fit, then the limits on polygon
// and star settings. The table runs against one plain rectangle, so several cases fail because of
// the kind of layer and not because of the value.
TEST(ApplyProperties, ValueRules) {
    struct Case {
        Json props;
        std::string error;  // "" for success
    };
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId star = b.add(model::Star{5, 0.5}, "S", 0, 0, 10, 10);
    NodeId poly = b.add(model::Polygon{5}, "P", 0, 0, 10, 10);
    for (const auto& c : {
             // The value is read before the layer kind is checked: background with a valid colour
             // complains about pages, while background with "nope" complains about the colour.
             Case{{{"visible", 1}}, "`visible` must be a boolean"},
             Case{{{"name", true}}, "`name` must be a string"},
             Case{{{"cornerRadius", {1, 2, 3}}}, "cornerRadius: n or [tl,tr,br,bl]"},
             Case{{{"blend", 3}}, "unknown blend mode"},
             Case{{{"fills", nullptr}}, "`fills` must be paints or colours"},
             Case{{{"startCap", "arrow"}}, "unknown stroke cap"},
             Case{{{"pointCount", 4}}, "pointCount applies to polygons and stars"},
             Case{{{"background", "#fff"}}, "background applies to pages"},
             Case{{{"background", "nope"}}, "`background` must be a colour"},
             Case{{{"sizingV", "hug"}}, "Hug needs auto layout or text"},
             Case{{{"sizingH", "fill"}}, "Fill needs an auto layout parent"},
             Case{{{"sizingH", "fill_container"}}, "sizing: fixed|hug|fill"},
             Case{{{"layout", "grid"}}, "auto layout needs a frame"},
             Case{{{"operandOperation", nullptr}}, "not a boolean group or a layer in one"},
             Case{{{"gridColumn", true}}, "`gridColumn` must be a 0-based index, \"auto\" or null"},
             Case{{{"gridAlignV", "stretch"}}, "`gridAlignV`: min|center|max|auto"},
             Case{{{"features", {{"liga", false}}}}, fmt::format("node {} is not text", r)},
             Case{{{"characters", "x"}}, fmt::format("node {} is not text", r)},
             Case{{{"brush", "Dots"}}, std::string(kBrushHint)},
             Case{{{"effects", "shadow"}}, "effects: invalid type: string \"shadow\", expected a sequence"},
             Case{{{"brush", {{"spacing", 2}}}}, std::string(kBrushHint)},
         }) {
        const std::string got = apply(b, r, c.props);
        EXPECT_EQ(got, std::string(kPrefix) + c.error) << c.props.dump();
    }
    // A count above the limit is clamped and not refused: 200 is stored as 120.
    ASSERT_EQ(apply(b, poly, Json{{"pointCount", 200}}), "");
    EXPECT_EQ(std::get<model::Polygon>(n(b, poly).kind).count, 120u);
    // A count of 2.5 ends up as 3 points. A ratio above 1 is taken as a percentage, so 38 becomes
    // 0.38.
    ASSERT_EQ(apply(b, star, Json{{"pointCount", 2.5}, {"ratio", 38}}), "");
    EXPECT_EQ(std::get<model::Star>(n(b, star).kind).count, 3u);
    EXPECT_DOUBLE_EQ(std::get<model::Star>(n(b, star).kind).inner_ratio, 0.38);
}

// Numbers such as 50 are percentages and 0.25 is a fraction, while a string may carry its own
// percent sign. The result is held within 0 to 1: 150 gives 1.5 and is cut to 1, and -3 becomes 0.
TEST(ApplyProperties, OpacityReadsFractionsAndPercentages) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    for (const auto& [value, want] : std::vector<std::pair<Json, float>>{
             {50, 0.5f}, {150, 1.0f}, {"40%", 0.4f}, {-3, 0.0f}, {0.25, 0.25f}}) {
        ASSERT_EQ(apply(b, r, Json{{"opacity", value}}), "");
        EXPECT_FLOAT_EQ(n(b, r).opacity, want) << value.dump();
    }
}

TEST(ApplyProperties, StrokeSettings) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    // Gives the stroke a known uniform weight, which the sides without a weight of their own must
    // take over below.
    b.node(r).stroke->weight = 2;
    ASSERT_EQ(apply(b, r, Json{{"strokeLeftWeight", 4}, {"strokeCap", "ROUND"}, {"miterAngle", 60}}), "");
    // The sides are stored as top, right, bottom, left. Setting only the left one fills the other
    // three from the uniform weight 2.
    EXPECT_EQ(*n(b, r).stroke->sides, (std::array<double, 4>{2, 2, 2, 4}));
    // strokeCap is a shorthand that writes both ends of the line.
    EXPECT_EQ(n(b, r).stroke->cap_start, model::StrokeCap::round);
    EXPECT_EQ(n(b, r).stroke->cap_end, model::StrokeCap::round);
    // The angle is turned into a ratio of miter length to stroke width, 1 / sin(angle / 2). For 60
    // degrees that is 1 / sin(30) = 1 / 0.5 = 2.
    EXPECT_NEAR(n(b, r).stroke->miter_limit, 2, 1e-12);
    // A dash written as a numeric string is read as a number, and an entry that is no number is
    // dropped without an error. Two side values repeat as vertical and horizontal, so {1, 2}
    // becomes {1, 2, 1, 2}.
    ASSERT_EQ(apply(b, r, Json{{"dashes", Json::array({10, "5", "a"})}, {"strokeSides", {1, 2}}}), "");
    EXPECT_EQ(n(b, r).stroke->dashes, (std::vector<double>{10, 5}));
    EXPECT_EQ(*n(b, r).stroke->sides, (std::array<double, 4>{1, 2, 1, 2}));
}

// The given list takes the place of the old one and is not merged into it, so an empty array is
// the way to remove all effects. The layerBlur entry also shows that an effect may be given by its
// type alone.
TEST(ApplyProperties, EffectsReplaceTheList) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    ASSERT_EQ(apply(b, r,
                    Json{{"effects", Json::array({{{"type", "dropShadow"}, {"radius", 9.0}},
                                                  {{"type", "layerBlur"}}})}}),
              "");
    ASSERT_EQ(n(b, r).effects.size(), 2u);
    ASSERT_EQ(apply(b, r, Json{{"effects", Json::array()}}), "");
    EXPECT_TRUE(n(b, r).effects.empty());
}

// Brush members are accepted in camelCase and in snake_case and reach the same field. The scatter
// of 9 is clamped to 4, and spacing, which is not given, must read 1.5.
TEST(ApplyProperties, BrushMembersInEitherSpelling) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    for (std::string_view key : {"sizeJitter", "size_jitter"}) {
        ASSERT_EQ(apply(b, r, Json{{"brush", {{"preset", "ink"}, {std::string(key), 0.5}, {"scatter", 9}}}}),
                  "");
        const model::Brush& brush = *n(b, r).stroke->brush;
        EXPECT_DOUBLE_EQ(brush.size_jitter, 0.5) << key;
        EXPECT_DOUBLE_EQ(brush.scatter, 4);
        EXPECT_DOUBLE_EQ(brush.spacing, 1.5);
    }
    // Null removes the brush but leaves the stroke itself in place.
    ASSERT_EQ(apply(b, r, Json{{"brush", nullptr}}), "");
    EXPECT_FALSE(n(b, r).stroke->brush.has_value());
}

// Follows one frame from no layout through padding, a mode change and grid tracks to the removal
// of the layout. The steps share the frame, so later ones rely on what earlier ones stored.
TEST(ApplyProperties, AutoLayoutOnDemandAndTracks) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    // Padding on a frame without auto layout creates a horizontal one first, with a gap of 0 and a
    // cross gap of 10. The pair {8, 16} expands to {8, 16, 8, 16}.
    ASSERT_EQ(apply(b, f, Json{{"padding", {8, 16}}}), "");
    const model::AutoLayout& l = *n(b, f).layout;
    EXPECT_EQ(l.mode, model::LayoutMode::horizontal);
    EXPECT_EQ(l.gap, 0);
    EXPECT_EQ(l.cross_gap, 10);
    EXPECT_EQ(l.padding, (std::array<double, 4>{8, 16, 8, 16}));
    // Changing the mode of an existing layout must keep its other settings, which is why the
    // padding of 16 is checked again. The enum values are given in upper case to exercise the
    // spelling rules.
    ASSERT_EQ(apply(b, f, Json{{"layout", "VERTICAL"}, {"mainAlign", "SPACE_BETWEEN"}}), "");
    EXPECT_EQ(n(b, f).layout->mode, model::LayoutMode::vertical);
    EXPECT_EQ(n(b, f).layout->padding[1], 16);
    EXPECT_EQ(n(b, f).layout->main_align, model::MainAlign::spaceBetween);

    // The list of tracks also sets the column count, here 4. A plain number is a fixed size in
    // pixels, and "2.5fr" becomes a fill track with the weight 2.5.
    ASSERT_EQ(apply(b, f, Json{{"columnTracks", Json::array({120, "1fr", "auto", "2.5fr"})}}), "");
    EXPECT_EQ(n(b, f).layout->grid_columns, 4u);
    EXPECT_EQ(n(b, f).layout->column_tracks[3], (model::GridTrack{model::Sizing::fill, 2.5}));
    // A track object with fixed sizing but no value has no width to use, so the whole list is
    // refused.
    EXPECT_EQ(apply(b, f, Json{{"columnTracks", Json::array({120, {{"sizing", "fixed"}}})}}),
              std::string(kPrefix) +
                  "tracks: [px | \"120px\" | \"1fr\" | \"auto\" (hug) | {sizing: fixed|hug|fill, value}]");

    // A list longer than the layout allows keeps as many tracks as the count says.
    ASSERT_EQ(apply(b, f, Json{{"rowTracks", Json(std::vector<int>(1500, 10))}}), "");
    EXPECT_EQ(n(b, f).layout->grid_rows, 1000u);
    EXPECT_EQ(n(b, f).layout->row_tracks.size(), 1000u);

    (*b.node(f).bound)["gap"] = "VariableID:1";
    (*b.node(f).bound)["opacity"] = "VariableID:2";
    // Removing the layout also removes the variable bindings of layout settings. The binding of
    // gap goes because its target no longer exists, while the binding of opacity is unrelated and
    // stays.
    ASSERT_EQ(apply(b, f, Json{{"layout", nullptr}}), "");
    EXPECT_FALSE(n(b, f).layout);
    EXPECT_EQ(*n(b, f).bound, (std::map<std::string, std::string>{{"opacity", "VariableID:2"}}));
}

// A parent that hugs its children and a child that fills its parent would each take their size
// from the other. Setting the child to fill therefore turns the parent's sizing on that axis to
// fixed.
TEST(ApplyProperties, FillSizingFixesAHuggingParent) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    NodeId r = b.rect("R", 0, 0, 10, 10, f);
    ASSERT_EQ(apply(b, f, Json{{"layout", "horizontal"}, {"sizingH", "hug"}}), "");
    EXPECT_EQ(n(b, f).child_layout->sizing_h, model::Sizing::hug);
    ASSERT_EQ(apply(b, r, Json{{"sizingH", "Fill Container"}}), "");
    EXPECT_EQ(n(b, r).child_layout->sizing_h, model::Sizing::fill);
    EXPECT_EQ(n(b, f).child_layout->sizing_h, model::Sizing::fixed);
    // An absolutely placed layer is outside the flow and has no free space to fill, so its fill
    // sizing falls back to fixed. The string "yes" is accepted as true here.
    ASSERT_EQ(apply(b, r, Json{{"absolute", "yes"}, {"minWidth", 300}, {"maxWidth", 200}}), "");
    EXPECT_EQ(n(b, r).child_layout->sizing_h, model::Sizing::fixed);
    // The maximum comes first in key order; the larger minimum then raises it.
    EXPECT_EQ(n(b, r).child_layout->min_w, 300);
    EXPECT_EQ(n(b, r).child_layout->max_w, 300);
}

TEST(ApplyProperties, TextKeys) {
    DocBuilder b;
    NodeId t = b.text("T", "abcdefg");
    // A weight picks the nearest named style. The border between Regular at 400 and Medium at 500
    // lies at 450, which itself already counts as Medium.
    ASSERT_EQ(apply(b, t, Json{{"fontWeight", 449.9}}), "");
    EXPECT_EQ(std::get<model::Text>(n(b, t).kind)->style.font_style, "Regular");
    ASSERT_EQ(apply(b, t, Json{{"fontWeight", 450}}), "");
    EXPECT_EQ(std::get<model::Text>(n(b, t).kind)->style.font_style, "Medium");

    // With a range, the style goes into a run covering characters 2 up to but not including 5, and
    // the layer's base style keeps its size of 12.
    ASSERT_EQ(apply(b, t, Json{{"fontSize", 20}, {"start", 2}, {"end", 5}}), "");
    const model::TextData& data = *std::get<model::Text>(n(b, t).kind);
    ASSERT_EQ(data.runs.size(), 1u);
    EXPECT_EQ(data.runs[0].start, 2u);
    EXPECT_EQ(data.runs[0].end, 5u);
    EXPECT_EQ(data.runs[0].style.font_size, 20);
    EXPECT_EQ(data.style.font_size, 12);

    // Both kinds of carriage return become a single newline. A feature set to null is left out of
    // the stored map, whereas false is stored as an explicit "off".
    ASSERT_EQ(
        apply(b, t, Json{{"characters", "a\r\nb\rc"}, {"features", {{"liga", false}, {"kern", nullptr}}}}),
        "");
    EXPECT_EQ(std::get<model::Text>(n(b, t).kind)->characters, "a\nb\nc");
    EXPECT_EQ(std::get<model::Text>(n(b, t).kind)->features, (std::map<std::string, bool>{{"liga", false}}));
    // A layer that follows no main records no override.
    EXPECT_TRUE(n(b, t).overrides->empty());
    // The space before the percent sign makes the value unreadable; the accepted form is "150%".
    EXPECT_EQ(apply(b, t, Json{{"lineHeight", "150 %"}}),
              std::string(kPrefix) + "lineHeight: auto | px | \"150%\"");
    EXPECT_EQ(apply(b, t, Json{{"textDecorationSkipInk", 1}}),
              std::string(kPrefix) + "textDecorationSkipInk must be true or false");
}

// A change is recorded as an override only on a layer with a source, and only for properties that
// count as overrides. The text records characters but not its x position.
TEST(ApplyProperties, OverridesOfLayersInsideInstances) {
    DocBuilder b;
    NodeId outer = b.add(model::Instance{}, "Outer", 0, 0, 100, 100);
    NodeId inner = b.add(model::Instance{}, "Inner", 0, 0, 50, 50, outer);
    NodeId t = b.text("T", "abc", outer);
    b.node(outer).source = 900;
    b.node(inner).source = 901;
    b.node(t).source = 902;
    ASSERT_EQ(apply(b, t, Json{{"characters", "xyz"}, {"x", 3}}), "");
    EXPECT_EQ(*n(b, t).overrides, (std::set<std::string>{"characters"}));
    // The outer instance does not record its exports, but the inner one does, because it lies
    // inside another instance. Opacity is recorded on the outer one as well.
    ASSERT_EQ(apply(b, outer, Json{{"exports", Json::array()}, {"opacity", 1}}), "");
    EXPECT_EQ(*n(b, outer).overrides, (std::set<std::string>{"opacity"}));
    ASSERT_EQ(apply(b, inner, Json{{"exports", Json::array()}}), "");
    EXPECT_EQ(*n(b, inner).overrides, (std::set<std::string>{"exports"}));
}

// Exercises the value readers without a document. They differ in strictness: some drop unusable
// entries, others refuse the whole value.
TEST(PropertyLanguage, Readers) {
    // Underscores, hyphens and spaces all separate words, so the three spellings lead to the same
    // camelCase name.
    EXPECT_EQ(normalize_enum_text(Json("SPACE_BETWEEN")), "spaceBetween");
    EXPECT_EQ(normalize_enum_text(Json("space-between")), "spaceBetween");
    EXPECT_EQ(normalize_enum_text(Json("Space Between")), "spaceBetween");
    EXPECT_EQ(normalize_enum_text(Json("CENTER")), "center");
    // Entries that are no numbers are dropped before the rest are counted. {8, "x", 4} leaves two
    // values and expands like a pair, while three real numbers match no accepted form.
    EXPECT_EQ(four_sides_value(Json::array({8, "x", 4})), (std::array<double, 4>{8, 4, 8, 4}));
    EXPECT_FALSE(four_sides_value(Json::array({1, 2, 3})));
    EXPECT_EQ(four_sides_value(Json("12px")), (std::array<double, 4>{12, 12, 12, 12}));
    EXPECT_EQ(value_text(Json(12)), "12");
    EXPECT_EQ(value_text(Json(1.5)), "1.5");
    EXPECT_FALSE(value_text(Json(true)));
    // The first \r stands alone and the second belongs to \r\n, so together they give two newlines
    // and not three. The Unicode line separator becomes a newline too.
    EXPECT_EQ(normalize_line_breaks("a\r\r\nb\u2028c"), "a\n\nb\nc");
    // The null entry is kept by the reader, so the result has three entries; it is only when
    // features are applied to a text that null ones disappear.
    auto features = font_features_value("x", Json{{"liga", false}, {"kern", nullptr}, {"tnum", 1}});
    ASSERT_TRUE(features);
    EXPECT_EQ(features->size(), 3u);
    EXPECT_EQ(font_features_value("x", Json{{"ligatures", true}}).error().text(),
              "invalid parameters for `x`: `ligatures` is not a 4-character OpenType feature tag");
    // Axis values have a limit on their size, and one beyond it gets the same message as a value
    // that is no number.
    EXPECT_EQ(font_variations_value("x", Json{{"wght", 2'000'000}}).error().text(),
              "invalid parameters for `x`: axis `wght` must be a number or null");
    // Lower stages are applied earlier, which puts width ahead of rotation and position. The
    // lookup is case sensitive, so the unknown spelling "Width" gets stage 1 and not 0.
    EXPECT_EQ(property_apply_stage("width"), 0);
    EXPECT_EQ(property_apply_stage("Width"), 1);
    EXPECT_EQ(property_apply_stage("boundVariables"), 4);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// Same contract as apply above: an empty string means success, anything else is the full error
// text.
std::string applied(DocBuilder& b, NodeId id, const Json& props) {
    auto r = apply_node_properties("node.set", b.doc, id, props);
    return r ? "" : r.error().text();
}

// Covers the lenient and the strict sides of naming, flags, enums and plugin data on one
// rectangle.
TEST(ApplyIdentity, EdgeCases) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    ASSERT_EQ(applied(b, r,
                      Json{{"name", 5},
                           {"blendMode", "COLOR-BURN"},
                           {"isMask", 1},
                           {"overflow", "Horizontal"},
                           {"devStatus", "READYFORDEV"}}),
              "");
    const model::Node& n = *model::node_by_id(b.doc, r);
    EXPECT_EQ(n.name, "5");
    EXPECT_EQ(n.blend, model::BlendMode::colorBurn);
    // The number 1 is accepted for isMask but does not switch the mask on, unlike visible, which
    // refuses a number with an error.
    EXPECT_FALSE(n.is_mask);
    EXPECT_EQ(n.overflow, model::Overflow::horizontal);
    // The spelling has no separators from which camelCase could be rebuilt, so this value has to
    // match regardless of case.
    EXPECT_EQ(n.dev_status, model::DevStatus::readyForDev);
    // Enum text is not trimmed, so the leading space makes "alpha" unknown. Extra words are
    // refused in the same way in the overflow case that follows.
    EXPECT_EQ(applied(b, r, Json{{"maskType", " alpha"}}),
              "invalid parameters for `node.set`: maskType: alpha|vector|luminance");
    EXPECT_EQ(applied(b, r, Json{{"overflow", "horizontal scroll"}}),
              "invalid parameters for `node.set`: overflow: none|horizontal|vertical|both");

    // Plugin data is merged key by key over the calls. Non-string values are stored as text, so
    // true becomes "true"; null deletes the key a; and a value that is not an object changes
    // nothing.
    ASSERT_EQ(applied(b, r, Json{{"pluginData", {{"a", 5}, {"b", "x"}, {"c", true}}}}), "");
    ASSERT_EQ(applied(b, r, Json{{"pluginData", {{"a", nullptr}}}}), "");
    ASSERT_EQ(applied(b, r, Json{{"pluginData", Json::array({1})}}), "");
    EXPECT_EQ(*model::node_by_id(b.doc, r)->plugin_data,
              (std::map<std::string, std::string>{{"b", "x"}, {"c", "true"}}));
}

TEST(ApplyIdentity, BindingAColourSlotMovesTheAlphaIntoTheVariable) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    model::Paint p = model::paint_solid(model::Color{1, 0, 0, 1});
    // The colour's alpha and the paint's opacity get different values, so that the checks can tell
    // which of the two was changed.
    model::paint_get<model::SolidPaint>(p.kind).color.a = 0.5f;
    p.opacity = 0.8f;
    b.node(r).fills = {p};
    // After binding, the variable decides the transparency, so both the paint's opacity and the
    // alpha in the colour have to be 1. Otherwise the old values would dim the variable's colour.
    ASSERT_EQ(applied(b, r, Json{{"boundVariables", {{"fills/0/color", "VariableID:1"}}}}), "");
    const model::Paint& bound = model::node_by_id(b.doc, r)->fills[0];
    EXPECT_FLOAT_EQ(bound.opacity, 1);
    EXPECT_FLOAT_EQ(model::paint_get<model::SolidPaint>(bound.kind).color.a, 1);
    EXPECT_EQ(model::node_by_id(b.doc, r)->bound->at("fills/0/color"), "VariableID:1");

    // Unbinding folds the colour's alpha into the paint's opacity; a key that was not bound changes nothing.
    b.node(r).fills = {p};
    // The binding from the first call still exists although the fills were replaced. Unbinding
    // multiplies the two values, 0.8 * 0.5 = 0.4, and resets the alpha to 1 so the transparency is
    // not counted twice.
    ASSERT_EQ(applied(b, r, Json{{"boundVariables", {{"fills/0/color", nullptr}}}}), "");
    const model::Paint& unbound = model::node_by_id(b.doc, r)->fills[0];
    EXPECT_FLOAT_EQ(unbound.opacity, 0.4f);
    EXPECT_FLOAT_EQ(model::paint_get<model::SolidPaint>(unbound.kind).color.a, 1);
    b.node(r).fills = {p};
    // The key is no longer bound at this point, so the folding must not happen again and the
    // opacity stays at 0.8.
    ASSERT_EQ(applied(b, r, Json{{"boundVariables", {{"fills/0/color", nullptr}}}}), "");
    EXPECT_FLOAT_EQ(model::node_by_id(b.doc, r)->fills[0].opacity, 0.8f);
}

// Shows how a new size spreads to children, to the other dimension and to text settings, depending
// on the kind of layer.
TEST(ApplyGeometry, SizesOfGroupsSectionsAndProportionalLayers) {
    DocBuilder b;
    NodeId g = b.add(model::Group{}, "G", 0, 0, 0, 50);
    NodeId inside = b.rect("In", 0, 10, 10, 20, g);
    // Resizing a group scales its children. The height grows from 50 to 100, so the child's 20
    // becomes 40; the old width of 0 cannot be divided by, so the horizontal ratio is taken as 1.
    ASSERT_EQ(applied(b, g, Json{{"width", 100}, {"height", 100}}), "");
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, inside)->width, 10);  // the old width was nothing: ratio 1
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, inside)->height, 40);

    NodeId sec = b.add(model::Section{}, "S", 0, 0, 100, 100);
    NodeId kept = b.rect("K", 60, 60, 10, 10, sec);
    // A section does not carry its children along, so the child keeps its offset of 60 even though
    // the section is now only 50 wide.
    ASSERT_EQ(applied(b, sec, Json{{"width", 50}}), "");
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, kept)->transform.e, 60);

    NodeId p = b.rect("P", 0, 0, 200, 100);
    b.node(p).constrain_proportions = true;
    // With locked proportions, a width alone also scales the height: 200 to 100 halves 100 to 50.
    // When both are given, as in the next call, the explicit height wins; "h" is accepted for
    // height.
    ASSERT_EQ(applied(b, p, Json{{"width", 100}}), "");
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, p)->height, 50);
    ASSERT_EQ(applied(b, p, Json{{"width", 100}, {"h", 80}}), "");
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, p)->height, 80);
    // A negative size is clamped to 0 and not refused.
    ASSERT_EQ(applied(b, p, Json{{"width", -10}}), "");
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, p)->width, 0);

    NodeId t = b.text("T", "abc");
    // Setting a width on text means that only the height may still follow the content. Setting a
    // height afterwards fixes both dimensions.
    ASSERT_EQ(applied(b, t, Json{{"width", 50}}), "");
    EXPECT_EQ(std::get<model::Text>(model::node_by_id(b.doc, t)->kind)->auto_resize,
              model::TextAutoResize::height);
    ASSERT_EQ(applied(b, t, Json{{"height", 50}}), "");
    EXPECT_EQ(std::get<model::Text>(model::node_by_id(b.doc, t)->kind)->auto_resize,
              model::TextAutoResize::none);
}

TEST(ApplyGeometry, ShapesAndConstraints) {
    DocBuilder b;
    NodeId e = b.add(model::Ellipse{0, 2 * std::numbers::pi, 0}, "E", 0, 0, 10, 10);
    // An inner radius of 100 is read as 100% and capped at 0.99, and a sweep of 720 degrees is
    // capped at one full turn. Only the vertical constraint is given, so the horizontal one must
    // keep its value.
    ASSERT_EQ(
        applied(b, e,
                Json{{"arcInner", 100}, {"arcSweep", 720}, {"constraints", {{"vertical", "TOP_BOTTOM"}}}}),
        "");
    const model::Node& n = *model::node_by_id(b.doc, e);
    EXPECT_DOUBLE_EQ(std::get<model::Ellipse>(n.kind).inner, 0.99);
    EXPECT_DOUBLE_EQ(std::get<model::Ellipse>(n.kind).sweep, 2 * std::numbers::pi);
    EXPECT_EQ(n.constraints.vertical, model::VConstraint::topBottom);
    EXPECT_EQ(n.constraints.horizontal, model::HConstraint::left);
    // The text entry is dropped, which leaves the pair {1, 2} to be repeated over the four
    // corners.
    ASSERT_EQ(applied(b, e, Json{{"cornerRadius", Json::array({1, "a", 2})}}), "");
    EXPECT_EQ(model::node_by_id(b.doc, e)->corners.radii, (std::array<double, 4>{1, 2, 1, 2}));

    NodeId op = b.add(model::BooleanOp{}, "B", 0, 0, 10, 10);
    NodeId operand = b.rect("O", 0, 0, 10, 10, op);
    // A boolean group must have an operation of its own, so null is refused. For an operand null
    // means following the group, which is why it is accepted further down.
    EXPECT_EQ(applied(b, op, Json{{"booleanOperation", nullptr}}),
              "invalid parameters for `node.set`: booleanOperation / operandOperation: "
              "union|subtract|intersect|exclude (null: the group's, for operands)");
    ASSERT_EQ(applied(b, op, Json{{"booleanOperation", "SUBTRACT"}}), "");
    EXPECT_EQ(std::get<model::BooleanOp>(model::node_by_id(b.doc, op)->kind).op, model::BoolOp::subtract);
    ASSERT_EQ(applied(b, operand, Json{{"operandOperation", "Exclude"}}), "");
    EXPECT_EQ(model::node_by_id(b.doc, operand)->bool_op, model::BoolOp::exclude);
    // On an operand, booleanOperation acts on the same setting as operandOperation, so null clears
    // the exclude set before.
    ASSERT_EQ(applied(b, operand, Json{{"booleanOperation", nullptr}}), "");
    EXPECT_FALSE(model::node_by_id(b.doc, operand)->bool_op);
}

// Checks how text settings are stored as compactly as possible: per-paragraph data, runs and
// decoration details exist only while they differ from the common values.
TEST(ApplyText, ListsDecorationsAndRanges) {
    DocBuilder b;
    NodeId t = b.text("T", "one\ntwo\nthree");
    // Reads the text data again on each use, so no reference is held across calls that may replace
    // it.
    auto data = [&]() -> const model::TextData& {
        return *std::get<model::Text>(model::node_by_id(b.doc, t)->kind);
    };
    ASSERT_EQ(applied(b, t, Json{{"listStyle", "bulleted"}}), "");
    EXPECT_EQ(data().list, model::ListStyle::bulleted);
    EXPECT_TRUE(data().paragraphs.empty());
    // Offsets 4 to 5 lie in "two", which starts after "one" and its newline, so only the second
    // paragraph is indented. The level 12 is capped at 8, and the list now holds an entry for all
    // three paragraphs.
    ASSERT_EQ(applied(b, t, Json{{"indentation", 12}, {"start", 4}, {"end", 5}}), "");
    ASSERT_EQ(data().paragraphs.size(), 3u);
    EXPECT_EQ(data().paragraphs[1].indent, 8);
    ASSERT_EQ(applied(b, t, Json{{"indentation", 0}, {"start", 4}, {"end", 5}}), "");
    EXPECT_TRUE(data().paragraphs.empty());  // every paragraph alike again
    EXPECT_EQ(applied(b, t, Json{{"indentation", "x"}}),
              "invalid parameters for `node.set`: indentation: a list level 0-8");

    ASSERT_EQ(applied(b, t, Json{{"textDecorationThickness", "10%"}, {"textDecorationColor", "#00ff00"}}),
              "");
    ASSERT_TRUE(data().style.decoration_look);
    EXPECT_EQ(data().style.decoration_look->thickness, model::LineHeight(model::LineHeightPercent{10}));
    // Decoration offsets have an upper bound, and a value beyond it is refused with the general
    // format message, not clamped.
    EXPECT_EQ(applied(b, t, Json{{"textDecorationOffset", 10000.5}}),
              "invalid parameters for `node.set`: textDecorationOffset: auto | px | \"10%\"");
    ASSERT_EQ(applied(b, t, Json{{"textDecorationThickness", "auto"}, {"textDecorationColor", "Auto"}}), "");
    EXPECT_FALSE(data().style.decoration_look);  // back to every default

    // A negative start is raised to 0, so the range -3 to 2 styles the first two characters.
    ASSERT_EQ(
        applied(b, t, Json{{"letterSpacing", "-2%"}, {"lineHeight", "AUTO"}, {"start", -3}, {"end", 2}}), "");
    ASSERT_EQ(data().runs.size(), 1u);
    EXPECT_EQ(data().runs[0].start, 0u);
    EXPECT_EQ(data().runs[0].end, 2u);
    EXPECT_EQ(data().runs[0].style.letter_spacing, model::LetterSpacing(model::LetterSpacingPercent{-2}));
    // The end lies before the start, which makes the range empty. The call still succeeds but must
    // not add a run.
    ASSERT_EQ(applied(b, t, Json{{"fontSize", 30}, {"start", 5}, {"end", 2}}), "");
    EXPECT_EQ(data().runs.size(), 1u);  // an empty range changes nothing
    EXPECT_EQ(applied(b, t, Json{{"letterSpacing", "auto"}}),
              "invalid parameters for `node.set`: letterSpacing: px | \"2%\"");
    // An axis set to null is not stored, and a fractional line limit is cut to a whole number, so
    // 2.9 gives 2.
    ASSERT_EQ(applied(b, t, Json{{"fontVariations", {{"wdth", 85}, {"wght", nullptr}}}, {"maxLines", 2.9}}),
              "");
    EXPECT_EQ(data().style.variations, (std::map<std::string, double>{{"wdth", 85}}));
    EXPECT_EQ(data().max_lines, 2u);
}

// Covers the limit on the number of width points, the clearing of a profile and the conversion
// back to JSON values.
TEST(ApplyPaints, WidthProfiles) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Json points = Json::array();
    // Builds 70 points in descending order, from t = 0.69 down to 0. The first 64 end at 0.69 -
    // 0.63 = 0.06, so cutting after the sort would instead leave 0 at the front.
    for (int i = 69; i >= 0; --i)
        points.push_back(Json::array({i / 100.0, 1}));
    ASSERT_EQ(applied(b, r, Json{{"widthProfile", points}}), "");
    const auto& profile = *model::node_by_id(b.doc, r)->stroke->width_profile;
    ASSERT_EQ(profile.points.size(), 64u);
    EXPECT_DOUBLE_EQ(profile.points.front().t, 0.06);  // the first 64 given, then sorted
    // An empty list of points removes the profile, even though a preset is named beside it.
    ASSERT_EQ(applied(b, r, Json{{"widthProfile", {{"points", Json::array()}, {"preset", "taper"}}}}), "");
    EXPECT_FALSE(model::node_by_id(b.doc, r)->stroke->width_profile);
    EXPECT_EQ(width_profile_to_value(std::nullopt), Json());
    // The value form gives t and then two widths, here 1 and 3, whose mean is the 2 stored in the
    // point.
    EXPECT_EQ(width_point_to_value(model::WidthPoint{0.5, 2, 0.5}), Json::array({0.5, 1.0, 3.0}));
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// The children's transforms have to be taken before the resize, since the constraints move them
// during it. Putting them back afterwards undoes that movement.
TEST(PropertyLanguage, SectionChildrenStayOnThePageThroughAResize) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId child = b.rect("C", 50, 50, 10, 10, frame);
    b.node(child).constraints.horizontal = model::HConstraint::scale;
    const auto kept = section_children_transforms(b.doc, frame);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(resize_layer(b.doc, frame, 200, 100));
    // The scale constraint doubles the offset with the frame's width: 50 * 200 / 100 = 100.
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, child)->transform.e, 100);  // moved by its constraint
    ASSERT_TRUE(restore_page_transforms(b.doc, kept));
    EXPECT_DOUBLE_EQ(model::node_by_id(b.doc, child)->transform.e, 50);
    // An unknown id gives an empty result when reading transforms, but is an error when restoring
    // them.
    EXPECT_TRUE(section_children_transforms(b.doc, 999).empty());
    EXPECT_EQ(restore_page_transforms(b.doc, {{999, geom::Affine{}}}).error().text(), "no such node 999");
}

// The last argument selects the axis, true for horizontal. Both axes are fixed first to start from
// a known state; hugging vertically then lets the height follow the text, and hugging horizontally
// lets both dimensions follow it.
TEST(PropertyLanguage, HugOnTextFollowsIntoItsAutoResize) {
    DocBuilder b;
    NodeId t = b.text("T", "abc");
    auto resize = [&] { return std::get<model::Text>(model::node_by_id(b.doc, t)->kind)->auto_resize; };
    ASSERT_TRUE(set_layer_sizing("node.set", b.doc, t, model::Sizing::fixed, true));
    ASSERT_TRUE(set_layer_sizing("node.set", b.doc, t, model::Sizing::fixed, false));
    EXPECT_EQ(resize(), model::TextAutoResize::none);
    ASSERT_TRUE(set_layer_sizing("node.set", b.doc, t, model::Sizing::hug, false));
    EXPECT_EQ(resize(), model::TextAutoResize::height);
    ASSERT_TRUE(set_layer_sizing("node.set", b.doc, t, model::Sizing::hug, true));
    EXPECT_EQ(resize(), model::TextAutoResize::widthAndHeight);
    EXPECT_EQ(set_layer_sizing("node.set", b.doc, 999, model::Sizing::fixed, true).error().text(),
              "no such node 999");
}

}  // namespace
}  // namespace brendosta::engine::testing
