/*
 * Runs the image commands by name on small built documents and checks the stored filters, the
 * replies and the exact error texts. The cases cover how a preset and single filters combine, how
 * paints are picked by index, and how saved presets are named, limited, replaced and removed.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

model::Paint image_paint() {
    model::Paint p;
    model::ImagePaint image;
    image.image = "abc";
    p.kind = image;
    return p;
}

// Looks only at fills, and the paint at `i` must be an image.
const model::ImageFilters& filters_of(const Session& s, NodeId id, std::size_t i) {
    return model::paint_get<model::ImagePaint>(node(s, id)->fills[i].kind).filters;
}

TEST(ImageAdjust, FiltersApplyOverThePreset) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).fills = {image_paint()};
    Session s = b.session();
    // The preset supplies temperature 0.5 and saturation 0.1, and `filters` then sets the tint
    // alone.
    EXPECT_EQ(run(s, "image.adjust", Json{{"id", r}, {"preset", "warm"}, {"filters", {{"tint", 0.3}}}}),
              (Json{{"changed", 1}}));
    const model::ImageFilters& f = filters_of(s, r, 0);
    EXPECT_FLOAT_EQ(f.temperature, 0.5f);
    EXPECT_FLOAT_EQ(f.tint, 0.3f);
    EXPECT_FLOAT_EQ(f.saturation, 0.1f);

    // The command puts a new paint list in the layer, so the filters are fetched afresh below
    // instead of through `f`. The text "40" is read as a number and clamped to 1.
    run(s, "image.adjust", Json{{"id", r}, {"filters", {{"exposure", "40"}}}});
    EXPECT_FLOAT_EQ(filters_of(s, r, 0).exposure, 1);
    EXPECT_FLOAT_EQ(filters_of(s, r, 0).temperature, 0.5f);  // kept
    expect_error(s, "image.adjust", Json{{"id", r}, {"filters", {{"Exposure", 1}}}},
                 "invalid parameters for `image.adjust`: unknown adjustment `Exposure`");
    expect_error(s, "image.adjust", Json{{"id", r}, {"filters", {{"tint", true}}}},
                 "invalid parameters for `image.adjust`: filters.tint: a number");
    expect_error(s, "image.adjust", Json{{"id", r}},
                 "invalid parameters for `image.adjust`: pass `preset` or `filters`");
}

TEST(ImageAdjust, IndexesAndLayersWithoutImages) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId plain = b.rect("P", 0, 0);
    b.node(r).fills = {model::paint_solid(model::Color{1, 0, 0, 1}), image_paint()};
    Session s = b.session();
    // The plain layer comes first and has no image, yet it is skipped without an error. Index 1 is
    // the second fill, as the solid one counts too.
    run(s, "image.adjust", Json{{"ids", ids({plain, r})}, {"index", 1}, {"preset", "vivid"}});
    EXPECT_FLOAT_EQ(filters_of(s, r, 1).saturation, 0.45f);
    expect_error(s, "image.adjust", Json{{"id", r}, {"index", 0}, {"preset", "vivid"}},
                 "invalid parameters for `image.adjust`: no image paint at that index");
    // A `filters` of 3 is no object, but it is parsed only once an image paint is met, so the
    // missing paints are what gets reported.
    expect_error(s, "image.adjust", Json{{"id", plain}, {"filters", 3}},
                 "invalid parameters for `image.adjust`: the layers have no image paints");
}

TEST(ImagePresets, SavedPresetsComeFirstAndAreCapped) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).fills = {image_paint()};
    Session s = b.session();
    EXPECT_EQ(run(s, "image.savePreset", Json{{"name", "  Vivid "}, {"filters", {{"shadows", 0.5}}}})["name"],
              "Vivid");
    run(s, "image.adjust", Json{{"id", r}, {"preset", "Vivid"}});
    EXPECT_FLOAT_EQ(filters_of(s, r, 0).shadows, 0.5f);
    // Names match by exact case: `vivid` misses the saved `Vivid` and reaches the built-in preset,
    // whose shadows are 0.1.
    run(s, "image.adjust", Json{{"id", r}, {"preset", "vivid"}});
    EXPECT_FLOAT_EQ(filters_of(s, r, 0).shadows, 0.1f);

    // With `Vivid` already saved, 499 more fill the list to its limit of 500.
    for (int i = 1; i < 500; ++i)
        run(s, "image.savePreset", Json{{"name", fmt::format("p{}", i)}, {"filters", Json::object()}});
    expect_error(s, "image.savePreset", Json{{"name", "one more"}, {"filters", Json::object()}},
                 "invalid parameters for `image.savePreset`: a file keeps at most 500 presets");
    run(s, "image.savePreset", Json{{"name", "Vivid"}, {"id", r}});  // replaced in place from the paint
    EXPECT_EQ(doc_of(s).image_presets.front().name, "Vivid");
    Json listed = run(s, "image.presets");
    EXPECT_EQ(listed["builtIn"].size(), 7u);
    EXPECT_EQ(listed["saved"].size(), 500u);
    run(s, "image.deletePreset", Json{{"name", "p1"}});
    expect_error(s, "image.deletePreset", Json{{"name", "p1"}},
                 "invalid parameters for `image.deletePreset`: no preset named `p1`");
    // A session without a tab can't list even the built-in presets.
    Session none;
    expect_error(none, "image.presets", Json::object(), "no open document");
}

}  // namespace
}  // namespace brendosta::engine::testing
