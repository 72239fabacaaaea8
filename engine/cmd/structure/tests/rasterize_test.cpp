/*
 * Runs `object.rasterize` on a layer inside a scaled frame and checks that the picture layer
 * replaces it exactly and that size limits hold. The fixture builds the document straight through
 * the model, without the edit fixture, and sends commands to the dispatcher, so a failure arrives
 * as a result to inspect. The doubled frame matters throughout, since picture sizes come from the
 * layer's size on the page and not from its own width and height.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/codecs/image_decode.h"

namespace brendosta::engine {
namespace {

using json::Json;

// The layers below and above the target have no part in the rendering; they let a test see which
// slot the picture takes.
struct Fixture {
    Session s;
    NodeId below = 0, target = 0, above = 0, frame = 0;
    // `target_width` is the width on the page. The parent doubles everything, so half of it is
    // stored on the layer: 100 becomes 50, and the height of 20 becomes 40 on the page.
    explicit Fixture(double target_width = 100) {
        model::Document doc = model::new_document("Doc");
        const NodeId page = model::add_page(doc, "Page 1");
        doc.current_page = page;
        frame = *model::add_new_node(doc, page, model::Frame{}, "Frame", 10, 10, 20000, 500);
        model::node_mut(doc, frame)->transform = geom::Affine{2, 0, 0, 2, 10, 10};  // scaled parent
        below = *model::add_new_node(doc, frame, model::Rectangle{}, "Below", 0, 0, 5, 5);
        target = *model::add_new_node(doc, frame, model::Rectangle{}, "Target", 20, 30, target_width / 2, 20);
        above = *model::add_new_node(doc, frame, model::Rectangle{}, "Above", 0, 0, 5, 5);
        model::node_mut(doc, target)->fills = {model::paint_solid(model::Color{0, 0, 1, 1})};
        doc.touched.clear();
        s = session_with_document(std::move(doc));
    }
    // Looks the document up through the tab at each call, so it gives the current state after a
    // command and not the one built in the constructor.
    const model::Document& doc() const { return *s.tabs[0].document; }
};

TEST(Rasterize, APictureTakesTheLayersPlaceOverItsPaintedBox) {
    Fixture f;
    // Has to be read before the command, which removes the layer. The parent's transform takes
    // 20,30 to 2 × 20 + 10 = 50 and 2 × 30 + 10 = 70, so the box runs from 50,70 to 150,110.
    const geom::Rect box = *model::node_render_bounds(f.doc(), f.target);
    auto r = execute_command(f.s, "object.rasterize", Json{{"ids", {f.target}}});
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_EQ((*r)["ids"].size(), 1u);
    const NodeId made = (*r)["ids"][0].get<NodeId>();
    EXPECT_FALSE(model::contains_node(f.doc(), f.target));
    auto frame = model::node_by_id(f.doc(), f.frame);
    EXPECT_EQ(frame->children, (std::vector<NodeId>{f.below, made, f.above}));
    auto picture = model::node_by_id(f.doc(), made);
    EXPECT_EQ(picture->name, "Target");
    const geom::Rect placed = *model::node_page_bounds(f.doc(), made);
    EXPECT_NEAR(placed.x0, box.x0, 1e-9);
    EXPECT_NEAR(placed.y0, box.y0, 1e-9);
    EXPECT_NEAR(placed.x1, box.x1, 1e-9);
    EXPECT_NEAR(placed.y1, box.y1, 1e-9);
    const auto& image = model::paint_get<model::ImagePaint>(picture->fills.at(0).kind);
    // The fill holds only a key to the image; the encoded bytes lie in the document's image store
    // and are decoded here to count real pixels.
    const model::StoredImage* stored = f.doc().images.find(image.image);
    ASSERT_NE(stored, nullptr);
    auto decoded = render::decode_full_image(*stored->bytes, false);
    ASSERT_TRUE(decoded);
    // 100 × 40 on the page at the default scale 2.
    EXPECT_EQ(decoded->pixmap.width, 200u);
    EXPECT_EQ(decoded->pixmap.height, 80u);
    EXPECT_EQ(selected_ids(f.s), std::vector<NodeId>{made});
}

// Two limits with different outcomes: a side that is too long skips the layer and the command
// still succeeds with an empty list, while too many pixels in total is an error. Both leave the
// layer in the tree.
TEST(Rasterize, OversizedSidesAreSkippedAndLargePicturesRefused) {
    {
        Fixture f(10000);  // 10000 wide on the page: 20000 pixels at scale 2
        auto r = execute_command(f.s, "object.rasterize", Json{{"ids", {f.target}}});
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_TRUE((*r)["ids"].empty());
        EXPECT_TRUE(model::contains_node(f.doc(), f.target));
    }
    {
        // 10000 × 40 page units at scale 1.5: within the sides, past the pixel budget.
        Fixture f(10000);
        // A height of 4000 in the doubled frame is 8000 on the page, which at scale 1.5 gives
        // 15000 × 12000, or 180 million pixels against a budget of 64 million.
        model::node_mut(document_make_mut(f.s.tabs[0].document), f.target)->height = 4000;
        auto r = execute_command(f.s, "object.rasterize", Json{{"ids", {f.target}}, {"scale", 1.5}});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text(),
                  fmt::format("layer {} would be a picture of 15000 × 12000 pixels, more than 64 million: "
                              "rasterize it at a smaller scale",
                              f.target));
        EXPECT_TRUE(model::contains_node(f.doc(), f.target));
    }
}

}  // namespace
}  // namespace brendosta::engine
