/*
 * Checks when a frame's picture is rendered again and how far its scale is limited. Fake services
 * count the renders and record repaint requests, so cache hits show up as a count that does not
 * rise.
 */
#include "ui/player/frame_images.h"

#include <gtest/gtest.h>

#include "model/tree.h"
#include "ui/player/player_state.h"

namespace brendosta::ui {
namespace {

// The returned services capture `this`, so the object must outlive them and must not be moved.
struct Counting {
    int renders = 0;
    std::vector<double> scales;
    std::optional<AnimatedPicture> picture;
    std::vector<double> repaints;
    FrameImageServices services() {
        FrameImageServices s;
        s.render = [this](const model::Document&, model::NodeId, const geom::Rect&, double scale, double) {
            ++renders;
            scales.push_back(scale);
            return std::optional<render::Pixmap>(render::Pixmap(2, 2));
        };
        s.upload = [](const std::string&, const render::Pixmap&, const model::Document&) {
            return std::make_shared<const int>(1);
        };
        s.animated = [this](const model::Document&, model::NodeId, double) { return picture; };
        s.repaint_after = [this](double seconds) { repaints.push_back(seconds); };
        return s;
    }
};

TEST(FrameImages, RenderedOncePerRevisionScaleAndPicture) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 100, 100);
    PlayerState p = new_player_state(frame);
    Counting c;
    const FrameImageServices s = c.services();
    ASSERT_TRUE(player_frame_image(p, s, doc, frame, 1, 0));
    ASSERT_TRUE(player_frame_image(p, s, doc, frame, 1, 0));
    EXPECT_EQ(c.renders, 1);
    ++p.revision;
    player_frame_image(p, s, doc, frame, 1, 0);
    EXPECT_EQ(c.renders, 2) << "a new revision renders again";
    player_frame_image(p, s, doc, frame, 2, 0);
    // Going to scale 2 displaced the picture at scale 1, so coming back renders once more.
    player_frame_image(p, s, doc, frame, 1, 0);
    EXPECT_EQ(c.renders, 4) << "an entry remembers one scale";
    c.picture = AnimatedPicture{7, 0.1};
    // The new animated picture forces one render and the second call reuses it, yet both calls ask
    // for a repaint so the animation keeps going.
    player_frame_image(p, s, doc, frame, 1, 0);
    player_frame_image(p, s, doc, frame, 1, 0);
    EXPECT_EQ(c.renders, 5);
    EXPECT_EQ(c.repaints.size(), 2u);
    EXPECT_FALSE(player_frame_image(p, s, doc, 9999, 1, 0));
}

TEST(FrameImages, LargeFramesAreLimitedToSixteenMegapixels) {
    // The limit is 4096 * 4096 pixels, so a side of 10000 points gets 4096 / 10000 = 0.4096.
    EXPECT_NEAR(player_render_scale(16384, geom::Rect{0, 0, 10000, 10000}, 2), 0.4096, 1e-12);
    // Here the texture side is the tighter limit: 2048 usable pixels out of 2050.
    EXPECT_NEAR(player_render_scale(2050, geom::Rect{0, 0, 10000, 10000}, 2), 0.2048, 1e-12);
    EXPECT_EQ(player_render_scale(16384, geom::Rect{0, 0, 100, 100}, 2), 2);
}

}  // namespace
}  // namespace brendosta::ui
