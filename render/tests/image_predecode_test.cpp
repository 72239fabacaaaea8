/*
 * Checks that planning finds the image decodes a view needs, and that doing them ahead leaves
 * drawing with nothing to decode. The tests put PNGs and rectangles in a PredecodeDoc, then
 * compare the job list from plan_predecode with the running decode counter. Cache and counter
 * outlive a single test, so hashes are kept distinct and counts are compared as differences.
 */
#include "render/image_predecode.h"

#include <gtest/gtest.h>

#include "render/tests/fixtures.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;

model::Paint image_fill(const std::string& hash) {
    model::ImagePaint p;
    p.image = hash;
    return model::Paint{p};
}

// Images stored under hashes no other test uses: the decoded-image cache is the process's.
struct PredecodeDoc : Doc {
    // The bytes are an 8 × 8 PNG whatever w and h say. Those two are just the size on record, so
    // passing 0, 0 gives an image whose record has no size.
    void store(const std::string& hash, std::uint32_t w = 8, std::uint32_t h = 8) {
        auto bytes = testing::png_rgba8(8, 8, testing::Bytes(8 * 8 * 4, 200));
        doc.images.push_back(
            model::StoredImage{hash, std::make_shared<const model::ImageBytes>(std::move(bytes)), w, h});
    }
};

const RenderView kView{0, 0, 1, 200, 200};

TEST(Predecode, OneImageSharedByTenLayersIsOneJob) {
    PredecodeDoc d;
    d.store("pre-shared");
    for (int i = 0; i < 10; ++i)
        d.rect(d.page, 10.0 * i, 0, 8, 8, {image_fill("pre-shared")});
    EXPECT_EQ(plan_predecode(d.doc, d.page, kView).size(), 1u);
    // A single missing image is left to drawing.
    const std::uint64_t before = image_decode_count();
    EXPECT_EQ(predecode_images(d.doc, d.page, kView), 0u);
    EXPECT_EQ(image_decode_count(), before);
}

TEST(Predecode, LayersAndPaintsThatDrawNothingMakeNoJob) {
    struct Case {
        const char* name;
        void (*change)(model::Node&);
    };
    // The view shows 0 to 200, so moving the layer to x = 500 puts it outside.
    const Case cases[] = {
        {"hidden layer", [](model::Node& n) { n.visible = false; }},
        {"hidden paint", [](model::Node& n) { n.fills[0].visible = false; }},
        {"transparent paint", [](model::Node& n) { n.fills[0].opacity = 0; }},
        {"out of view", [](model::Node& n) { n.transform.e = 500; }},
        {"not stored",
         [](model::Node& n) { model::paint_get<model::ImagePaint>(n.fills[0].kind).image = "pre-none"; }},
    };
    for (const Case& c : cases) {
        PredecodeDoc d;
        d.store("pre-skip");
        const model::NodeId id = d.rect(d.page, 0, 0, 8, 8, {image_fill("pre-skip")});
        // The unchanged layer must give a job first, or the empty plan after the change would
        // prove nothing.
        ASSERT_EQ(plan_predecode(d.doc, d.page, kView).size(), 1u) << c.name;
        c.change(d.node(id));
        EXPECT_TRUE(plan_predecode(d.doc, d.page, kView).empty()) << c.name;
    }
    PredecodeDoc unsized;
    unsized.store("pre-unsized", 0, 0);
    unsized.rect(unsized.page, 0, 0, 8, 8, {image_fill("pre-unsized")});
    EXPECT_TRUE(plan_predecode(unsized.doc, unsized.page, kView).empty());
}

TEST(Predecode, DrawingFindsWhatWasDecoded) {
    PredecodeDoc d;
    d.store("pre-a", 8, 8);
    d.store("pre-b", 8, 8);
    d.rect(d.page, 0, 0, 8, 8, {image_fill("pre-a")});
    d.rect(d.page, 20, 0, 2, 2, {image_fill("pre-b")});  // drawn small
    model::Paint fit = image_fill("pre-b");
    model::paint_get<model::ImagePaint>(fit.kind).scale_mode = model::ImageScaleMode::fit;
    d.node(d.rect(d.page, 40, 0, 8, 8)).fills = {fit};  // the same image with a border
    const auto jobs = plan_predecode(d.doc, d.page, kView);
    ASSERT_EQ(jobs.size(), 3u);
    // 8 pixels drawn on 2 would be level 2, leaving 2 pixels; the floor of 4 stops it at level 1.
    EXPECT_EQ(jobs[1].key.level, 1u);  // a quarter of the size, but at least 4 pixels
    EXPECT_EQ(jobs[2].key.padded, 1u);

    const std::uint64_t before = image_decode_count();
    EXPECT_EQ(predecode_images(d.doc, d.page, kView), 3u);
    EXPECT_TRUE(plan_predecode(d.doc, d.page, kView).empty());
    // Read before drawing, so a decode made by render_scene would show as a difference.
    const std::uint64_t decoded = image_decode_count();
    EXPECT_GE(decoded - before, 2u);  // the bordered variant may be made from the cached one
    // The scene asks for exactly those keys: nothing more is decoded.
    render_scene(d.doc, d.page, kView, {});
    EXPECT_EQ(image_decode_count(), decoded);
}

}  // namespace
}  // namespace brendosta::render
