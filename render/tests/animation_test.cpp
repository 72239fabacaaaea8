/*
 * Checks how GIF bytes become timed frames and which frame a given moment shows. The helpers build
 * one-pixel GIFs from lists of delays and wrap them as stored images. The tests decode these,
 * sample them at chosen times, apply filters and a colour conversion, and ask a document for the
 * combined animation state of its layers. Delays go in as hundredths of a second, while the
 * animation calls take and return seconds.
 */
#include "render/codecs/animation.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/tree.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Bytes;

const std::vector<std::array<std::uint8_t, 3>> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

Bytes gif_with_delays(const std::vector<int>& hundredths) {
    std::vector<testing::GifFrameSpec> frames;
    for (std::size_t i = 0; i < hundredths.size(); ++i) {
        // Palette index 1 + i % 3 cycles through red, green and blue and skips the black entry, so
        // neighbouring frames differ in colour.
        frames.push_back({0, 0, 1, 1, {static_cast<std::uint8_t>(1 + i % 3)}, hundredths[i], 1, -1});
    }
    return testing::make_gif(1, 1, kPalette, frames);
}

model::StoredImage record_of(std::string id, Bytes bytes) {
    return model::StoredImage{std::move(id), std::make_shared<const model::ImageBytes>(std::move(bytes)), 1,
                              1};
}

TEST(Animation, FrameDurationsAndTimes) {
    // Stored delays of 0, 10 and 50 ms.
    const model::StoredImage rec = record_of("anim-delays", gif_with_delays({0, 1, 5}));
    auto frames = decode_gif_frames(*rec.bytes);
    ASSERT_TRUE(frames.has_value());
    ASSERT_EQ(frames->size(), 3u);
    // Delays of 0 and 1 hundredth both play as 0.1 s, while 5 hundredths stays 0.05 s; the end
    // times are therefore 0.1, 0.2 and 0.25.
    EXPECT_DOUBLE_EQ((*frames)[0].duration, 0.1);
    EXPECT_DOUBLE_EQ((*frames)[1].duration, 0.1);
    EXPECT_DOUBLE_EQ((*frames)[2].duration, 0.05);

    auto anim = decode_animation(rec.id, &rec, {}, false);
    ASSERT_TRUE(anim);
    EXPECT_NEAR(anim->end_times.back(), 0.25, 1e-12);
    auto at = [&](double t) { return animated_image_frame(rec.id, &rec, {}, false, t); };
    EXPECT_EQ(at(0.12), anim->frames[1]);
    EXPECT_EQ(at(0.1), anim->frames[1]);  // at an end time the next frame shows
    EXPECT_EQ(at(0.22), anim->frames[2]);
    EXPECT_FALSE(at(0.26));  // the first frame again: the still path draws it
    EXPECT_FALSE(at(0));
    EXPECT_FALSE(at(std::nan("")));
    EXPECT_FALSE(at(INFINITY));
    EXPECT_EQ(anim->frames[1]->data, (std::vector<std::uint8_t>{0, 255, 0, 255}));
}

TEST(Animation, CapsAndStillImages) {
    const model::StoredImage many = record_of("anim-600", gif_with_delays(std::vector<int>(600, 2)));
    auto anim = decode_animation(many.id, &many, {}, false);
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->frames.size(), 500u);

    // A single frame does not count as an animation, so both calls give none even for a time past
    // its delay.
    const model::StoredImage still = record_of("anim-still", gif_with_delays({5}));
    EXPECT_FALSE(decode_animation(still.id, &still, {}, false));
    EXPECT_FALSE(animated_image_frame(still.id, &still, {}, false, 1.0));
    EXPECT_FALSE(decode_gif_frames(Bytes{0x89, 'P', 'N', 'G'}));

    // 4096² keeps at most two canvases (128 MiB); 2^26 pixels is not animated at all.
    Bytes huge = gif_with_delays({1, 1, 1});
    // Bytes 6 to 9 of a GIF hold the screen's width and height, low byte first: 0x00 0x20 reads as
    // 0x2000 = 8192.
    huge[6] = 0x00;  // logical screen 8192 × 8192
    huge[7] = 0x20;
    huge[8] = 0x00;
    huge[9] = 0x20;
    EXPECT_FALSE(decode_gif_frames(huge));
}

TEST(Animation, FiltersAndProfileApplyToEveryFrame) {
    const model::StoredImage rec = record_of("anim-filters", gif_with_delays({1, 1}));
    model::ImageFilters f;
    // Contrast -1 flattens any colour to mid grey, so the red frame and the green one must come
    // out alike; filtering the first frame alone would leave the second green.
    f.contrast = -1;
    auto anim = decode_animation(rec.id, &rec, f, false);
    ASSERT_TRUE(anim);
    for (const SharedPixmap& p : anim->frames)
        EXPECT_EQ(p->data, (std::vector<std::uint8_t>{128, 128, 128, 255}));
    auto wide = decode_animation(rec.id, &rec, {}, true);
    ASSERT_TRUE(wide);
    EXPECT_LT(wide->frames[0]->data[0], 255);  // sRGB red inside Display P3
}

TEST(Animation, Status) {
    model::Document doc = model::new_document("anim");
    model::normalize_loaded_document(doc);  // gives it its first page
    ASSERT_EQ(doc.pages.size(), 1u);
    const model::NodeId page = doc.pages[0];
    doc.images.push_back(record_of("status-a", gif_with_delays({10, 20, 30})));
    doc.images.push_back(record_of("status-b", gif_with_delays({10, 10})));
    auto add = [&](const std::string& hash, bool visible) {
        auto id = model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 10, 10);
        EXPECT_TRUE(id.has_value());
        model::Node* n = model::node_mut(doc, *id);
        model::ImagePaint image;
        image.image = hash;
        n->fills.push_back(model::Paint{image});
        n->visible = visible;
        return *id;
    };
    const model::NodeId a = add("status-a", true);
    AnimationStatus s = animation_status(doc, a, 0);
    EXPECT_TRUE(s.any_animated);
    EXPECT_EQ(s.signature, 1u);
    EXPECT_DOUBLE_EQ(s.next_change, 0.1);

    add("status-b", true);
    add("status-b", false);  // hidden: not counted
    // At 0.35 s: a shows frame 2 (ends 0.6), b frame 1 (ends 0.2 → 0.35 mod 0.2 = 0.15).
    s = animation_status(doc, page, 0.35);
    EXPECT_TRUE(s.any_animated);
    // Each visible animated image folds in as signature * 31 + frame index + 1: a gives 3, then b
    // gives 3 * 31 + 2. The next change is the nearer of 0.6 - 0.35 = 0.25 and 0.2 - 0.15 = 0.05.
    EXPECT_EQ(s.signature, 2u + 31u * 3u);
    EXPECT_NEAR(s.next_change, 0.05, 1e-9);

    EXPECT_FALSE(animation_status(model::new_document("empty"), 1, 0).any_animated);
}

}  // namespace
}  // namespace brendosta::render
