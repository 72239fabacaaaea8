/*
 * Checks how JSON parameters become colours, paints and paint lists, and how gradient shorthand is
 * expanded. normalize_paint_json edits the Json it is handed, while paint_value returns a typed
 * paint and takes the same shorthand directly. Unreadable colours and lists come back as
 * std::nullopt, with no error text.
 */
#include <gtest/gtest.h>

#include "engine/params/paint_params.h"

namespace brendosta::engine {
namespace {

using json::Json;

TEST(PaintParams, Colours) {
    EXPECT_EQ(color_value(Json::array({255, 0, 0})), (model::Color{1, 0, 0, 1}));
    // Channels are clamped to 0..1, not divided by 255: 2 becomes 1 and -1 becomes 0.
    EXPECT_EQ(color_value(Json::array({2, -1, 0.5, 0.5})), (model::Color{1, 0, 0.5f, 0.5f}));
    // The text entry is dropped and the rest close up, leaving 1, 0, 0 with the default alpha of
    // 1. Were it read as 0, the last entry would give alpha 0.
    EXPECT_EQ(color_value(Json::array({1, "x", 0, 0})), (model::Color{1, 0, 0, 1}));
    EXPECT_EQ(color_value(Json::array({1, 0})), std::nullopt);
    EXPECT_EQ(color_value(Json{{"r", 1}, {"g", 0}, {"b", 0}}), (model::Color{1, 0, 0, 1}));
    EXPECT_EQ(color_value(json::json_uint(3)), std::nullopt);
    EXPECT_EQ(color_value(true), std::nullopt);
}

TEST(PaintParams, ColourTextWithAlphaBecomesOpacity) {
    auto p = paint_value("#ff000080");
    ASSERT_TRUE(p);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(p->kind).color, (model::Color{1, 0, 0, 1}));
    // The alpha byte 0x80 is 128, so the opacity is 128/255, about 0.502. The colour itself stays
    // opaque, so the alpha is not applied twice.
    EXPECT_FLOAT_EQ(p->opacity, 128.0f / 255.0f);
}

TEST(PaintParams, GradientShorthand) {
    Json v = Json::parse(R"({"type":"linearGradient","stops":["#ffffff","#000000","#ff0000"]})");
    normalize_paint_json(v);
    EXPECT_EQ(v["type"], "gradient");
    EXPECT_EQ(v["kind"], "linear");
    EXPECT_EQ(v["from"], Json::parse("[0.5,0.0]"));
    EXPECT_EQ(v["to"], Json::parse("[0.5,1.0]"));
    EXPECT_EQ(v["width"], Json::parse("[-0.5,0.0]"));
    // Stops without positions are spread evenly by index / (count - 1), so the middle one of three
    // lands on 1/2.
    EXPECT_EQ(v["stops"][1]["position"], 0.5);
    EXPECT_EQ(v["stops"][2]["color"]["r"], 1.0);

    Json radial = Json::parse(R"({"type":"radialGradient","kind":"diamond","stops":["#fff"]})");
    normalize_paint_json(radial);
    // An explicit kind wins over the one implied by the type name.
    EXPECT_EQ(radial["kind"], "diamond");
    EXPECT_EQ(radial["from"], Json::parse("[0.5,0.5]"));
    EXPECT_EQ(radial["width"], Json::parse("[1.0,0.5]"));
    // A lone stop sits at 0, a case where dividing by count - 1 would divide by zero.
    EXPECT_EQ(radial["stops"][0]["position"], 0.0);

    auto p = paint_value(Json::parse(R"({"type":"linearGradient","stops":["#ffffff","#000000"]})"));
    ASSERT_TRUE(p);
    auto* g = model::paint_if<model::Gradient>(&p->kind);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, model::GradientKind::linear);
    ASSERT_EQ(g->stops.size(), 2u);
    EXPECT_EQ(g->stops[1].position, 1);
}

// A radial gradient given its centre and end gets its width handle a quarter turn from the end at the
// same distance, not the default one (which here would sit on the end itself).
TEST(PaintParams, RadialWidthHandleFollowsFromAndTo) {
    Json v = Json::parse(R"({"type":"radialGradient","from":[0.5,0.5],"to":[1.0,0.5],"stops":["#fff"]})");
    normalize_paint_json(v);
    ASSERT_TRUE(v["width"].is_array());
    // The step from `from` to `to` is (0.5, 0). Turned to (0, -0.5) and added to `from`, it gives
    // (0.5, 0).
    EXPECT_NEAR(v["width"][0].get<double>(), 0.5, 1e-12);
    EXPECT_NEAR(v["width"][1].get<double>(), 0.0, 1e-12);
    Json given =
        Json::parse(R"({"type":"radialGradient","from":[0.2,0.3],"to":[0.6,0.3],"width":[0.9,0.9]})");
    normalize_paint_json(given);
    EXPECT_EQ(given["width"], Json::parse("[0.9,0.9]"));
}

TEST(PaintParams, ListsReadWholeOrNotAtAll) {
    // One bad entry discards the whole list. An empty list is still a valid result, and a single
    // paint outside an array reads as a list of one.
    EXPECT_EQ(paint_list_value(Json::array({"#ff0000", "not a colour"})), std::nullopt);
    EXPECT_EQ(paint_list_value(Json::array())->size(), 0u);
    EXPECT_EQ(paint_list_value("#00ff00")->size(), 1u);
    auto solid = paint_value(Json::parse(R"({"type":"solid","color":"#0000ff"})"));
    ASSERT_TRUE(solid);
    EXPECT_EQ(model::paint_solid_color(*solid), (model::Color{0, 0, 1, 1}));
}

TEST(PaintParams, DeepShorthandIsLeftAlone) {
    Json v = Json{{"type", "linearGradient"}};
    // Seventeen arrays put the object deeper than the rewrite reaches, so it gains no kind,
    // handles or stops.
    for (int i = 0; i < 17; ++i)
        v = Json::array({v});
    Json copy = v;
    normalize_paint_json(v);
    EXPECT_EQ(v, copy);
}

}  // namespace
}  // namespace brendosta::engine
