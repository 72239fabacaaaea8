#include "engine/canvas/point_transforms.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

void expect_near(geom::Point a, geom::Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(PointTransforms, ExplicitTargetsMeanLayers) {
    struct Case {
        const char* params;
        bool layers;
    };
    const Case cases[] = {
        {R"({"ids":[5]})", true},  {R"({"id":5})", true}, {R"({"ids":[]})", true}, {R"({"ids":null})", false},
        {R"({"id":null})", false}, {R"({})", false},      {R"([1,2])", false},     {R"(null)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(params_name_target_layers(json::Json::parse(c.params)), c.layers) << c.params;
}

// A layer rotated by 90 degrees and scaled by 2, its points' box starting at (10, 20) of the layer.
const geom::Affine kLayer{0, 2, -2, 0, 100, 50};
geom::Affine box_frame(double x0, double y0) {
    return kLayer * geom::Affine::translate(x0, y0);
}

TEST(PointTransforms, FlipMirrorsAlongTheLayersOwnAxis) {
    // Two vertices at the same height in layer units: (10, 20) and (40, 20).
    const geom::Affine frame = box_frame(10, 20);
    const geom::Point p = kLayer.apply(geom::Point{10, 20});
    const geom::Point q = kLayer.apply(geom::Point{40, 20});
    const geom::Affine h = flip_points_transform(frame, 30, 0, true);
    expect_near(h.apply(p), q);
    expect_near(h.apply(q), p);
    // Height 0: a vertical flip leaves them where they are.
    EXPECT_EQ(flip_points_transform(frame, 30, 0, false), geom::Affine::identity());
    EXPECT_EQ(flip_points_transform(frame, 1e-10, 5, true), geom::Affine::identity());
}

TEST(PointTransforms, VerticalFlipInLayerUnits) {
    const geom::Affine frame = box_frame(0, 0);
    const geom::Affine v = flip_points_transform(frame, 10, 8, false);
    // (3, 1) in layer units goes to (3, 7).
    const geom::Point got = affine_inverse(kLayer).apply(v.apply(kLayer.apply(geom::Point{3, 1})));
    expect_near(got, {3, 7});
}

TEST(PointTransforms, RotationTurnsAboutTheBoxCentreOnTheCanvas) {
    const geom::Affine frame = box_frame(10, 20);
    // A lone vertex (zero box) stays in place.
    const geom::Point lone = kLayer.apply(geom::Point{10, 20});
    expect_near(rotate_points_transform(frame, 0, 0, 90).apply(lone), lone);
    // The box centre is fixed and a corner moves a quarter turn about it.
    const geom::Affine r = rotate_points_transform(frame, 30, 10, 180);
    const geom::Point centre = kLayer.apply(geom::Point{25, 25});
    expect_near(r.apply(centre), centre);
    const geom::Point corner = kLayer.apply(geom::Point{10, 20});
    const geom::Point opposite = kLayer.apply(geom::Point{40, 30});
    expect_near(r.apply(corner), opposite);
}

TEST(PointTransforms, InvertTransformUndoesIt) {
    geom::Affine m{2, 1, -1, 3, 10, -4};
    geom::Affine inv = affine_inverse(m);
    geom::Point p{3.5, -2};
    geom::Point back = inv.apply(m.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    geom::Affine singular = affine_inverse({1, 2, 2, 4, 0, 0});
    EXPECT_FALSE(std::isfinite(singular.a));
}

}  // namespace
}  // namespace brendosta::engine
