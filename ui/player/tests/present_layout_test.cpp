/*
 * Checks the geometry of a playing prototype: the scale, pan range and screen rectangle that
 * present_layout gives a frame, the device drawn round it, the document it shows, and the helpers
 * device_insets and place_overlay. The layout tests build a LayoutDoc, whose player state carries
 * over from one lay call to the next, so later expectations in a test depend on the calls before
 * them. An edit to the model reaches the layout only after sync_player_document has handed the
 * player a new copy. Changes to the player itself, such as pan, current or now, act at the next
 * layout.
 */
#include "ui/player/present_layout.h"

#include <gtest/gtest.h>

#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::ui {
namespace {

using model::NodeId;

// A page with one frame, and a player started on that frame. The frame's top-left is at page point
// (40, 60), which the origins and the row positions below are counted from. doc is the editable
// model and the player holds a separate copy, so a test that edits doc has to sync again.
struct LayoutDoc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId frame;
    PlayerState p;

    explicit LayoutDoc(double w, double h, const model::PrototypeSettings& s = {}) {
        frame = *model::add_new_node(doc, page, model::Frame{}, "F", 40, 60, w, h);
        // The settings belong to the page and must be in place before the copy for the player is
        // taken below.
        std::get<model::Page>(model::node_mut(doc, page)->kind).prototype = s;
        p = new_player_state(frame);
        sync_player_document(p, std::make_shared<const model::Document>(doc), 0);
    }
    // area is taken by value because present_layout may overwrite the box it is given. A test that
    // wants to see the changed box calls present_layout directly.
    std::optional<PresentLayout> lay(ScaleMode mode, ScreenBox area, float margin = 32) {
        p.scale_mode = mode;
        return present_layout(p, area, margin, false);
    }
};

TEST(PresentLayout, FitModesScaleTheFrame) {
    struct Case {
        double w, h;
        ScaleMode mode;
        ScreenBox area;
        double scale;
        geom::Vec2 pan_range;
    };
    // Fill takes the larger of the two ratios: 400 x 800 in 1000 x 1000 gives max(2.5, 1.25) =
    // 2.5, so the frame is drawn 2000 high and the 1000 that do not fit become the pan range. Fit
    // takes the smaller ratio after the margin of 32 is taken off each side: 1064 x 564 leaves
    // 1000 x 500, which is 0.5 for a 2000 x 1000 frame.
    const Case cases[] = {
        {100, 100, ScaleMode::fit, {0, 0, 1000, 800}, 1.0, {0, 0}},  // fit never enlarges
        {100, 100, ScaleMode::fill, {0, 0, 1000, 800}, 10.0, {0, 200}},
        {100, 100, ScaleMode::fitWidth, {0, 0, 1000, 800}, 10.0, {0, 200}},
        {100, 100, ScaleMode::actual, {0, 0, 1000, 800}, 1.0, {0, 0}},
        {400, 800, ScaleMode::fill, {0, 0, 1000, 1000}, 2.5, {0, 1000}},
        {2000, 1000, ScaleMode::fit, {0, 0, 1064, 564}, 0.5, {0, 0}},
        {10, 10, ScaleMode::fill, {0, 0, 1000, 1000}, 16.0, {0, 0}},     // at most 16
        {400, 800.4, ScaleMode::actual, {0, 0, 464, 864}, 1.0, {0, 0}},  // 0.4 of overflow is none
    };
    for (const Case& c : cases) {
        // A new player for each case, so that no zoom or pan is left over from the one before.
        LayoutDoc d(c.w, c.h);
        const auto layout = d.lay(c.mode, c.area);
        ASSERT_TRUE(layout);
        EXPECT_DOUBLE_EQ(layout->scale, c.scale) << c.w << " " << static_cast<int>(c.mode);
        // The layout also writes its results back into the player: zoom here and pan_range below.
        EXPECT_DOUBLE_EQ(d.p.zoom, c.scale);
        EXPECT_EQ(d.p.pan_range, c.pan_range) << c.w << " " << static_cast<int>(c.mode);
    }
}

TEST(PresentLayout, ATallFillStartsAtItsTopCentred) {
    LayoutDoc d(400, 800);
    auto layout = d.lay(ScaleMode::fill, {0, 0, 1000, 1000});
    ASSERT_TRUE(layout);
    // 400 x 800 at 2.5 is 1000 x 2000: the width fills the area exactly and the lower 1000 pixels
    // hang below it.
    EXPECT_EQ(layout->screen_rect, (ScreenBox{0, 0, 1000, 2000}));
    // The frame's own origin (40, 60) on the page lands on screen point (0, 0).
    EXPECT_EQ(layout->frame_mapping(), (PageToScreen{{40, 60}, 0, 0, 2.5}));
    EXPECT_EQ(layout->viewport, (ScreenBox{0, 0, 1000, 1000})) << "without a device, the area";

    // A pan past the end is cut and stored back in the player, so the frame's top moves up by 1000
    // and not by 5000.
    d.p.pan = geom::Vec2{0, 5000};
    layout = d.lay(ScaleMode::fill, {0, 0, 1000, 1000});
    EXPECT_EQ(d.p.pan, (geom::Vec2{0, 1000})) << "cut to the range";
    EXPECT_EQ(layout->screen_rect.y0, -1000);
}

TEST(PresentLayout, ResponsiveWithoutADevice) {
    model::PrototypeSettings s;
    s.responsive = true;
    LayoutDoc d(100, 100, s);
    auto layout = d.lay(ScaleMode::fit, {0, 0, 640.2f, 479.8f});
    EXPECT_EQ(d.p.responsive, (geom::Vec2{640, 480})) << "the area rounded";
    layout = d.lay(ScaleMode::fit, {0, 0, 640, 480});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->scale, 1.0);
    EXPECT_EQ(d.p.responsive, (geom::Vec2{640, 480}));
    // The frame was made 100 wide. It is the player's document that holds the new size, as d.doc
    // is only ever copied from.
    EXPECT_EQ(d.p.document->nodes.find(d.frame)->width, 640);
    EXPECT_EQ(layout->screen_rect, (ScreenBox{0, 0, 640, 480})) << "no margin";
    const auto revision = d.p.revision;
    // 639.8 x 480.3 also rounds to 640 x 480, so the revision must stay the same.
    d.lay(ScaleMode::fit, {0, 0, 639.8, 480.3});
    EXPECT_EQ(d.p.revision, revision) << "the same rounded size rebuilds nothing";
}

TEST(PresentLayout, ADeviceFramesTheScreen) {
    model::PrototypeSettings s;
    s.device = "Desktop";
    s.rotation = model::Orientation::landscape;
    LayoutDoc d(100, 100, s);
    // Kept in a variable because the call replaces it with the device's screen rectangle, which is
    // checked below.
    ScreenBox area{0, 0, 4000, 4000};
    // At actual size one device unit is one pixel, so the screen's width can be compared with the
    // preset's width directly.
    d.p.scale_mode = ScaleMode::actual;
    const auto layout = present_layout(d.p, area, 32, false);
    ASSERT_TRUE(layout);
    ASSERT_TRUE(layout->device);
    EXPECT_FALSE(layout->landscape) << "a desktop does not turn";
    EXPECT_LT(layout->device->height, layout->device->width);
    EXPECT_TRUE(layout->device_body);
    EXPECT_EQ(area, layout->screen_rect) << "the caller goes on with the screen";
    EXPECT_EQ(layout->viewport, layout->screen_rect);
    EXPECT_FLOAT_EQ(layout->screen_rect.x1 - layout->screen_rect.x0,
                    static_cast<float>(layout->device->width));
    // The frame sits centred in the screen.
    EXPECT_FLOAT_EQ(layout->frame_screen_x + 50, (layout->screen_rect.x0 + layout->screen_rect.x1) / 2);

    d.p.device_frame = false;
    // A fresh area, since the first one now holds the screen rectangle.
    ScreenBox again{0, 0, 4000, 4000};
    EXPECT_FALSE(present_layout(d.p, again, 32, false)->device_body);
    EXPECT_TRUE(present_layout(d.p, again, 32, true)->device_body) << "the compact preview always draws it";
}

// Laying out a frame copies no document: the player's own is shown while nothing scrolls, and a scrolled
// one is made again only when the document or an offset changed.
TEST(PresentLayout, TheShownDocumentIsMadeOnlyWhenSomethingChanged) {
    LayoutDoc d(400, 300);
    // The row is 900 high in a frame of 300, which leaves 600 to scroll, so the offsets of 50, 80
    // and 100 used below are all within reach.
    const NodeId row = *model::add_new_node(d.doc, d.frame, model::Rectangle{}, "Row", 0, 0, 400, 900);
    model::node_mut(d.doc, d.frame)->overflow = model::Overflow::vertical;
    sync_player_document(d.p, std::make_shared<const model::Document>(d.doc), 1);
    // The row's top on the page in the document being shown. The row starts at the frame's top, at
    // 60, so the result is 60 minus the scroll offset.
    const auto row_y = [&](const PresentLayout& l) { return model::node_page_bounds(*l.document, row)->y0; };

    auto first = d.lay(ScaleMode::fit, {0, 0, 1000, 1000});
    ASSERT_TRUE(first);
    // This compares pointers and not contents: an equal copy would fail.
    EXPECT_EQ(first->document, d.p.document) << "nothing scrolled: the player's document itself";

    set_player_scroll(d.p, ScrollTarget{d.frame}, 0, 50);
    first = d.lay(ScaleMode::fit, {0, 0, 1000, 1000});
    ASSERT_TRUE(first);
    EXPECT_NE(first->document, d.p.document);
    EXPECT_EQ(row_y(*first), 60 - 50) << "the content moved by the offset";
    EXPECT_EQ(model::node_page_bounds(*d.p.document, row)->y0, 60)
        << "the player's document is left as it was";
    auto again = d.lay(ScaleMode::fit, {0, 0, 1000, 1000});
    EXPECT_EQ(again->document, first->document) << "the same offsets: the same document";

    set_player_scroll(d.p, ScrollTarget{d.frame}, 0, 80);
    again = d.lay(ScaleMode::fit, {0, 0, 1000, 1000});
    EXPECT_NE(again->document, first->document);
    EXPECT_EQ(row_y(*again), 60 - 80);

    // Only the name changes, so a shown document kept on the strength of the offset alone would
    // still carry the old name.
    model::node_mut(d.doc, row)->name = "Renamed";
    sync_player_document(d.p, std::make_shared<const model::Document>(d.doc), 2);
    // The offset is set to 80 again, so that the document is the one thing that differs from the
    // layout before.
    set_player_scroll(d.p, ScrollTarget{d.frame}, 0, 80);
    const auto after_edit = d.lay(ScaleMode::fit, {0, 0, 1000, 1000});
    EXPECT_EQ(after_edit->document->nodes.find(row)->name, "Renamed") << "a new document, the same offset";
    EXPECT_EQ(row_y(*after_edit), 60 - 80);

    // A running scroll-to moves the content with time.
    d.p.scroll_animation = ScrollAnimation{model::Linear{}, {{d.frame, {0, 0}, {0, 100}}}, 0, 1};
    // The animation runs linearly from offset 0 to 100 between times 0 and 1, so time 0.5 gives 50
    // and time 1 the full 100.
    d.p.now = 0.5;
    const auto half = d.lay(ScaleMode::fit, {0, 0, 1000, 1000});
    EXPECT_EQ(row_y(*half), 60 - 50);
    d.p.now = 1;
    EXPECT_EQ(row_y(*d.lay(ScaleMode::fit, {0, 0, 1000, 1000})), 60 - 100);
}

// What the layout keeps from one frame to the next follows a new snapshot and another current frame.
TEST(PresentLayout, FollowsEditsAndNavigation) {
    LayoutDoc d(400, 300);
    const NodeId second = *model::add_new_node(d.doc, d.page, model::Frame{}, "G", 600, 0, 200, 100);
    sync_player_document(d.p, std::make_shared<const model::Document>(d.doc), 1);
    auto layout = d.lay(ScaleMode::actual, {0, 0, 1000, 1000});
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->device);
    EXPECT_EQ(layout->frame_origin, (geom::Vec2{40, 60}));

    // The frame is moved and the page gets a device in the same edit, so both the kept origin and
    // the kept device have to be replaced.
    model::node_mut(d.doc, d.frame)->transform = geom::Affine::translate(100, 50);
    model::PrototypeSettings phone;
    phone.device = "iPhone 17";
    phone.color = "White";
    std::get<model::Page>(model::node_mut(d.doc, d.page)->kind).prototype = phone;
    sync_player_document(d.p, std::make_shared<const model::Document>(d.doc), 2);
    layout = d.lay(ScaleMode::actual, {0, 0, 1000, 1000});
    ASSERT_TRUE(layout);
    ASSERT_TRUE(layout->device);
    EXPECT_EQ(layout->device->name, "iPhone 17");
    ASSERT_TRUE(layout->device_colour);
    EXPECT_EQ(layout->device_colour->name, "White");
    EXPECT_EQ(layout->frame_origin, (geom::Vec2{100, 50}));

    // Changing current is enough: no sync follows, and the layout must still take up the origin of
    // the other frame.
    d.p.current = second;
    layout = d.lay(ScaleMode::actual, {0, 0, 1000, 1000});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->frame_origin, (geom::Vec2{600, 0}));
}

TEST(DeviceInsets, BodyThickness) {
    auto preset = [](const char* name) {
        model::PrototypeSettings s;
        s.device = name;
        return model::frame_preset_by_name(s);
    };
    EXPECT_EQ(device_insets(std::nullopt, 390, 844, false), DeviceInsets{});
    const DeviceInsets phone = device_insets(preset("iPhone 16 Pro"), 390, 844, false);
    EXPECT_FLOAT_EQ(phone.side, 26.4f);
    EXPECT_FLOAT_EQ(phone.top, 23.4f);
    EXPECT_FLOAT_EQ(phone.bottom, 23.4f);
    // Turned on its side, the phone's two thicknesses change places: the 26.4 of the sides is now
    // at the top and the 23.4 of the ends at the sides.
    const DeviceInsets turned = device_insets(preset("iPhone 16 Pro"), 844, 390, true);
    EXPECT_FLOAT_EQ(turned.side, 23.4f);
    EXPECT_FLOAT_EQ(turned.top, 26.4f);
    const DeviceInsets desk = device_insets(preset("Desktop"), 1000, 600, false);
    EXPECT_FLOAT_EQ(desk.side, 20);
    EXPECT_FLOAT_EQ(desk.bottom, 80 + 20 + 6);
    EXPECT_FLOAT_EQ(device_insets(preset("iPad mini"), 100, 160, false).top, 8) << "at least 8";
}

TEST(PlaceOverlay, ByPositionKind) {
    LayoutDoc d(100, 50);
    const ScreenBox view{100, 100, 300, 200};
    PlayerOverlay o;
    o.frame = d.frame;
    struct Case {
        model::OverlayPosition position;
        float x, y;
    };
    using P = model::OverlayPosition;
    // At zoom 3 the overlay is 300 x 150, larger than the view.
    for (const Case& c :
         {Case{P::center, 50, 75}, Case{P::topLeft, 100, 100}, Case{P::topCenter, 50, 100},
          Case{P::bottomRight, 0, 50}, Case{P::bottomLeft, 100, 50}, Case{P::manual, 50, 75}}) {
        // The view is 200 x 100, so center gives x = 100 + (200 - 300) / 2 = 50 and y = 100 + (100
        // - 150) / 2 = 75. bottomRight lines up the far edges: 300 - 300 = 0 and 200 - 150 = 50.
        // An overlay larger than the view is not pushed back into it. Manual without an opener is
        // placed like center.
        o.position = c.position;
        const auto placed = place_overlay(d.doc, 3, view, o);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->screen_rect, (ScreenBox{c.x, c.y, c.x + 300, c.y + 150}))
            << static_cast<int>(c.position);
        EXPECT_EQ(placed->page_origin, (geom::Vec2{40, 60}));
    }
    o.position = P::manual;
    o.opener = ScreenBox{5, 6, 25, 16};
    EXPECT_EQ(place_overlay(d.doc, 2, view, o)->screen_rect.y0, 16) << "right under the trigger";
    // The offset is in page units and counts from the opener's top-left, not from its lower edge:
    // at zoom 2 that is 5 + 2 * 10 = 25 and 6 + 2 * 20 = 46.
    o.offset = geom::Vec2{10, 20};
    const auto manual = place_overlay(d.doc, 2, view, o);
    EXPECT_EQ(manual->screen_x, 25);
    EXPECT_EQ(manual->screen_y, 46);
    // A frame that is not in the document gives no placement.
    o.frame = 9999;
    EXPECT_FALSE(place_overlay(d.doc, 2, view, o));
}

}  // namespace
}  // namespace brendosta::ui
