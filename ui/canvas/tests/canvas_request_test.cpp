/*
 * Checks how a view's centre, zoom and canvas size become an image request with an overscan
 * margin, and when an image that already exists makes another request unnecessary. The geometry
 * tests call canvas_request with plain numbers, and the coverage and redundancy tests compare such
 * geometries. The render options test works on one tab and changes its focus and view flags step
 * by step, so its later expectations depend on the state left by the lines before them.
 */
#include "ui/canvas/canvas_request.h"

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::ui {
namespace {

TEST(CanvasRequest, OverscanMarginAndLimit) {
    struct Case {
        float w, h, ppp;
        std::uint32_t max_texture, margin, rw, rh;
    };
    // The margin is an eighth of the shorter side in pixels, 600 / 8 = 75, and is added on both
    // sides: 1000 + 2 * 75 = 1150. At 2 pixels per point the 4000-pixel side would give 500, so
    // the cap of 128 applies. An empty canvas still asks for a 1 by 1 image.
    const Case cases[] = {
        {1000, 600, 1, 16384, 75, 1150, 750},
        {2000, 2000, 2, 16384, 128, 4256, 4256},
        {1000, 600, 1, 1100, 49, 1098, 698},  // the texture limit bounds the margin and the request
        {0, 0, 1, 16384, 0, 1, 1},
    };
    for (const auto& c : cases) {
        CanvasRequest r = canvas_request(0, 0, 1, c.w, c.h, c.ppp, c.max_texture);
        EXPECT_EQ(r.request.margin, c.margin) << c.w;
        EXPECT_EQ(r.request.width, c.rw) << c.w;
        EXPECT_EQ(r.request.height, c.rh) << c.w;
    }
    // At zoom 2 the canvas shows 500 page units, so the left edge is 500 - 250 = 250; the 75-pixel
    // margin is 37.5 page units at that scale.
    CanvasRequest r = canvas_request(500, 300, 2, 1000, 600, 1, 16384);
    EXPECT_DOUBLE_EQ(r.view_x, 250);
    EXPECT_DOUBLE_EQ(r.request.origin_x, 250 - 75 / 2.0);
}

TEST(CanvasRequest, PixelPreviewDrawsAtItsScaleOnItsPixelGrid) {
    // 800 % at 1×: an eighth of the canvas plus 2 pixels, the origin on whole page pixels.
    CanvasRequest one = canvas_request(0.3, 0.7, 8, 1000, 600, 2, 16384, 1);
    // The exact left edge is 0.3 - 62.5 = -62.2, rounded down to -63; the top is 0.7 - 37.5 =
    // -36.8, rounded down to -37.
    EXPECT_DOUBLE_EQ(one.view_x, -63);
    EXPECT_DOUBLE_EQ(one.view_y, -37);
    EXPECT_EQ(one.view_width, 127u);
    EXPECT_EQ(one.view_height, 77u);
    EXPECT_EQ(one.request.scale, 1);
    // An eighth of the 77-pixel height, rounded down; it gives the width 127 + 2 * 9 and the
    // origin -63 - 9.
    EXPECT_EQ(one.request.margin, 9u);
    EXPECT_EQ(one.request.width, 145u);
    EXPECT_DOUBLE_EQ(one.request.origin_x, -72);
    // At 2× the grid has half pixels; a stored 0 counts as 1 and anything above 2 as 2.
    CanvasRequest two = canvas_request(0.3, 0.7, 8, 1000, 600, 2, 16384, 7);
    // Here -62.2 rounds down to the next half, and 125 page units make 250 pixels plus the 2
    // extra.
    EXPECT_DOUBLE_EQ(two.view_x, -62.5);
    EXPECT_EQ(two.view_width, 252u);
    EXPECT_EQ(two.request.scale, 2);
    EXPECT_EQ(canvas_request(0.3, 0.7, 8, 1000, 600, 2, 16384, 0).request,
              canvas_request(0.3, 0.7, 8, 1000, 600, 2, 16384, 1).request);
    // Not zoomed in beyond the scale: the ordinary request.
    EXPECT_EQ(canvas_request(0.3, 0.7, 2, 1000, 600, 2, 16384, 2).request,
              canvas_request(0.3, 0.7, 2, 1000, 600, 2, 16384).request);
    engine::ViewState view;
    view.pixel_preview = true;
    view.zoom = 2;
    view.pixel_scale = 2;
    // A zoom equal to the pixel scale is not enough; it has to exceed it.
    EXPECT_FALSE(pixel_preview_active(view));
    view.pixel_scale = 1;
    EXPECT_TRUE(pixel_preview_active(view));
}

TEST(CanvasRequest, SmallPansStayCovered) {
    // The image spans -75 to 1075 in x. A pan of 10 leaves 65 on the right; a pan of 60 leaves 15,
    // less than 75 / 4 = 18.75.
    CanvasRequest first = canvas_request(500, 300, 1, 1000, 600, 1, 16384);
    EXPECT_TRUE(view_covered(first.request, first));
    EXPECT_TRUE(view_covered(first.request, canvas_request(510, 300, 1, 1000, 600, 1, 16384)));
    // Within a quarter of the overscan of the edge: a new request.
    EXPECT_FALSE(view_covered(first.request, canvas_request(560, 300, 1, 1000, 600, 1, 16384)));
    // The view at zoom 1.5 lies wholly inside the image, but an image of another scale does not
    // cover it.
    EXPECT_FALSE(view_covered(first.request, canvas_request(500, 300, 1.5, 1000, 600, 1, 16384)));
}

TEST(CanvasRequest, RenderOptionsFollowTheTabsViewAndFocus) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "One");
    const model::NodeId other = model::add_page(doc, "Two");
    doc.current_page = page;
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 100, 100);
    const model::NodeId inner = *model::add_new_node(doc, frame, model::Rectangle{}, "R", 0, 0, 10, 10);
    const model::NodeId away = *model::add_new_node(doc, other, model::Rectangle{}, "A", 0, 0, 10, 10);
    engine::DocumentTab tab = engine::new_tab_from_document(doc);
    ASSERT_EQ(tab.page, page);
    tab.selection = {inner, frame};

    render::RenderOptions plain = canvas_render_options(tab, *tab.document);
    render::RenderOptions zoomed_out;
    zoomed_out.lod = true;  // tiny layers approximated
    EXPECT_EQ(plain, zoomed_out);

    tab.focus = inner;  // two levels below the current page
    EXPECT_EQ(canvas_render_options(tab, *tab.document).focus_node, inner);
    tab.focus = away;  // on another page
    EXPECT_FALSE(canvas_render_options(tab, *tab.document).focus_node);
    tab.focus = 424242;  // not in the document
    EXPECT_FALSE(canvas_render_options(tab, *tab.document).focus_node);

    tab.focus.reset();
    tab.view.outlines = tab.view.outlines_hidden = tab.view.outlines_object_bounds = true;
    render::RenderOptions outlined = canvas_render_options(tab, *tab.document);
    EXPECT_TRUE(outlined.outlines && outlined.outline_hidden && outlined.outline_bounds);
    // Two layers are selected, yet the list stays empty until outlines_selection is set; then it
    // keeps the selection's order.
    EXPECT_TRUE(outlined.outline_ids.empty());
    tab.view.outlines_selection = true;
    EXPECT_EQ(canvas_render_options(tab, *tab.document).outline_ids,
              (std::vector<model::NodeId>{inner, frame}));
}

TEST(CanvasRequest, APreviewNeverReplacesARefinedImageOfTheSameArea) {
    const RequestGeometry pending{10, 20, 2, 400, 300, 0};
    const ShownImage refined{pending, 7, 3, false};
    struct Case {
        std::optional<ShownImage> shown;
        std::uint64_t tab;
        model::NodeId page;
        std::optional<RequestGeometry> pending;
        bool redundant;
    };
    // At scale 2 the pending 400 by 300 pixels span 10 to 210 by 20 to 170 in page units, which
    // this area contains.
    ShownImage wider = refined;
    wider.area = {0, 0, 2, 1000, 1000, 0};
    ShownImage shifted = refined;
    shifted.area.origin_x += 1;  // two pixels short on the left
    ShownImage preview = refined;
    preview.preview = true;
    RequestGeometry zoomed = pending;
    zoomed.scale = 4;
    RequestGeometry nearly = pending;
    nearly.origin_x -= 1e-7;  // within the tolerance
    const std::vector<Case> cases = {
        {refined, 7, 3, pending, true},       {wider, 7, 3, pending, true},
        {refined, 7, 3, nearly, true},        {shifted, 7, 3, pending, false},
        {preview, 7, 3, pending, false},      {refined, 7, 3, zoomed, false},
        {refined, 8, 3, pending, false},      {refined, 7, 4, pending, false},
        {refined, 7, 3, std::nullopt, false}, {std::nullopt, 7, 3, pending, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(preview_redundant(c.shown, c.tab, c.page, c.pending), c.redundant) << i;
    }
}

}  // namespace
}  // namespace brendosta::ui
