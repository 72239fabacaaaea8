/*
 * Plays pointer events into edit_handles_pointer and checks how the canvas handles for gradients,
 * progressive blur, image crop, padding and gaps change the document. HandleDoc holds the app, a
 * fixed canvas and the widget memory, which carries the running drag and the selected stop from
 * one event to the next; CropDoc and LayoutDoc add a prepared layer. A test first builds its layer
 * and points the colour picker or the selection at it, then sends press, move and release. Results
 * are read from the active tab: node values for the edit, undo history for how it was recorded.
 */
#include "ui/canvas/handles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/dispatcher.h"
#include "model/json/paint_codec.h"
#include "model/tree.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

struct HandleDoc {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ui_support::WidgetMemory memory;
    const ScreenRect canvas{0, 0, 1000, 600};

    HandleDoc() {
        // Must come first: tab() indexes the session's tabs, and this command opens the one that
        // the view setup below writes to.
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        engine::ViewState& v = tab().view;
        // With zoom 1 and the centre of the 1000 × 600 view at (500, 300), document and screen
        // coordinates are the same numbers. The tests rely on this when they press at a layer's
        // document position.
        v.zoom = 1;
        v.width = 1000;
        v.height = 600;
        v.center_x = 500;
        v.center_y = 300;
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    // The id must exist in the active document, as the result of find is dereferenced unchecked.
    // Fetch the node again after an edit instead of keeping the reference.
    const model::Node& node(model::NodeId id) { return *tab().document->nodes.find(id); }
    // A failing command marks the test as failed but does not stop it; the caller then gets a
    // default Json.
    json::Json run(std::string_view id, json::Json params) {
        auto r = engine::execute_command(app.session, id, std::move(params));
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().text());
        return r ? *r : json::Json();
    }
    model::NodeId add(std::string_view type, double x, double y, double w, double h,
                      std::optional<model::NodeId> parent = std::nullopt) {
        json::Json p{{"type", std::string(type)}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
        if (parent) p["parent"] = json::json_uint(*parent);
        return run("node.create", std::move(p))["id"].get<model::NodeId>();
    }
    // Overwrites the paint at index 0 through a command. Tests read steps() after such setup, so
    // that only the drag under test is counted.
    void set_fill(model::NodeId id, const model::Paint& paint) {
        run("fill.set", json::Json{{"ids", json::Json::array({json::json_uint(id)})},
                                   {"index", json::json_uint(0)},
                                   {"paint", model::json::paint_to_value(paint)}});
    }
    // A 200 × 100 rectangle at (100, 100) with a two-stop linear gradient from (0, 0.5) to (1, 0.5), edited
    // by the colour picker.
    model::NodeId gradient_layer() {
        const model::NodeId id = add("rectangle", 100, 100, 200, 100);
        model::Gradient g;
        g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
        g.from = {0, 0.5};
        g.to = {1, 0.5};
        // On this 200 × 100 layer the line runs 200 pixels to the right, and the width point lies
        // 50 pixels straight below its start.
        g.width = {0, 1};
        set_fill(id, model::Paint{g});
        // The gradient handles belong to the paint the picker edits, here fill 0 of this layer.
        app.color_picker_target = LayerPaintTarget{{id}, 0, true};
        return id;
    }
    const model::Gradient& gradient(model::NodeId id) {
        // Fill 0 must exist and hold a gradient.
        return model::paint_get<model::Gradient>(node(id).fills.at(0).kind);
    }
    // One pointer event. press and release mark the event in which the button changes, down is its
    // state, and a hover leaves all three false. Mind the order: HandlePointer takes release
    // before down, this function takes it last.
    HandleInput step(float x, float y, bool press, bool down, bool shift = false, bool release = false) {
        return edit_handles_pointer(app, memory, canvas,
                                    HandlePointer{ScreenPoint{x, y}, press, release, down, shift});
    }
    // The release repeats the position of the move, so the value checked afterwards comes from a
    // single move.
    void drag(ScreenPoint from, ScreenPoint to, bool shift = false) {
        step(from.x, from.y, true, true, shift);
        step(to.x, to.y, false, true, shift);
        step(to.x, to.y, false, false, shift, true);
    }
    std::size_t steps() { return tab().history.undo.size(); }
};

TEST(GradientHandles, ThePointsWinAMissIsNotTaken) {
    HandleDoc d;
    const model::NodeId id = d.gradient_layer();
    // An auto-layout frame elsewhere would offer padding bands; the gradient family alone answers.
    d.tab().selection = {id};
    EXPECT_TRUE(d.step(100, 150, false, false).taken);   // the from point
    EXPECT_FALSE(d.step(150, 110, false, false).taken);  // inside the layer, off the line
    // Hovering over a handle takes the pointer but starts no drag.
    EXPECT_FALSE(handle_drag_get(d.memory));
}

// The line becomes (200, 50) pixels. Turned by a right angle that is (-50, 200), or (-0.25, 2) in
// units of the 200 × 100 layer; added to `from` at (0, 0.5) it gives the width point (-0.25, 2.5).
// Working in unit coordinates instead would skew it, as the layer is not square.
TEST(GradientHandles, DraggingToKeepsTheWidthPointSquareInPixels) {
    HandleDoc d;
    const model::NodeId id = d.gradient_layer();
    const std::size_t before = d.steps();
    d.drag({300, 150}, {300, 200});  // `to` to (1, 1)
    const model::Gradient& g = d.gradient(id);
    EXPECT_DOUBLE_EQ(g.to.x, 1);
    EXPECT_DOUBLE_EQ(g.to.y, 1);
    EXPECT_DOUBLE_EQ(g.width.x, -0.25);
    EXPECT_DOUBLE_EQ(g.width.y, 2.5);
    // Press, move and release together make one undo step.
    ASSERT_EQ(d.steps(), before + 1);
    EXPECT_EQ(d.tab().history.undo.back().label, "Edit gradient");
}

TEST(GradientHandles, ClickOnTheLineAddsAStopAndDragsItInOneStep) {
    HandleDoc d;
    const model::NodeId id = d.gradient_layer();
    const std::size_t before = d.steps();
    d.step(150, 150, true, true);  // a quarter along
    ASSERT_EQ(d.gradient(id).stops.size(), 3u);
    // The new stop is appended, not sorted in by position, so the indices of the existing stops
    // stay valid.
    const model::ColorStop added = d.gradient(id).stops[2];
    EXPECT_FLOAT_EQ(added.position, 0.25f);
    // The stop takes the colour the gradient has at that place, so adding it does not change the
    // picture.
    EXPECT_EQ(added.color, model::gradient_color_at(d.gradient(id), 0.25f));
    EXPECT_EQ(d.memory.get<std::size_t>(ui_support::key_id(kSelectedStopId)), 2u);
    // The press that added the stop already holds it: (200 - 100) / 200 = 0.5.
    d.step(200, 150, false, true);
    EXPECT_FLOAT_EQ(d.gradient(id).stops[2].position, 0.5f);
    d.step(200, 150, false, false, false, true);
    // Adding and moving share one gesture, which keeps the label of the addition.
    ASSERT_EQ(d.steps(), before + 1);
    EXPECT_EQ(d.tab().history.undo.back().label, "Add gradient stop");
}

TEST(GradientHandles, DeleteKeepsTwoStopsAndDropsTheSelectedOne) {
    HandleDoc d;
    const model::NodeId id = d.gradient_layer();
    // With two stops left nothing is removed, yet the key counts as handled. Returning false here
    // would pass it on, and the layer itself must survive.
    EXPECT_TRUE(delete_gradient_stop_key(d.app, d.memory));
    EXPECT_EQ(d.gradient(id).stops.size(), 2u);
    EXPECT_TRUE(d.tab().document->nodes.find(id));
    d.step(150, 150, true, true);
    d.step(150, 150, false, false, false, true);
    ASSERT_EQ(d.gradient(id).stops.size(), 3u);
    EXPECT_TRUE(delete_gradient_stop_key(d.app, d.memory));
    EXPECT_EQ(d.gradient(id).stops.size(), 2u);
    // Index 2 went away with the stop, so the selection falls back to the last one left, 1.
    EXPECT_EQ(d.memory.get<std::size_t>(ui_support::key_id(kSelectedStopId)), 1u);
    // A stale selection lets the key through.
    d.step(150, 150, true, true);
    d.step(150, 150, false, false, false, true);
    d.memory.set(ui_support::key_id(kSelectedStopId), std::size_t{7});
    // Index 7 is past the three stops, so nothing is deleted and the key is reported as unhandled.
    EXPECT_FALSE(delete_gradient_stop_key(d.app, d.memory));
    EXPECT_EQ(d.gradient(id).stops.size(), 3u);
}

TEST(GradientHandles, CoincidingEndsGrabStopsWithoutMovingThem) {
    HandleDoc d;
    const model::NodeId id = d.add("rectangle", 100, 100, 200, 100);
    model::Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    g.from = g.to = {0.5, 0.5};
    d.set_fill(id, model::Paint{g});
    d.app.color_picker_target = LayerPaintTarget{{id}, 0, true};
    // Both stops and both points sit at (200, 150): the from point is hit first.
    d.memory.set(ui_support::key_id(kSelectedStopId), std::size_t{0});
    const model::Document* before = d.tab().document.get();
    d.step(210, 150, true, true);  // 10 away: no point, no stop, no line (zero length)
    EXPECT_FALSE(handle_drag_get(d.memory));
    // Comparing the pointers shows that the press did not even replace the document.
    EXPECT_EQ(d.tab().document.get(), before);
    // A segment of length 0.0005 counts as having no direction and gives no projection.
    EXPECT_FALSE(project_on_segment({1, 1}, {1.0005f, 1}, {3, 3}));
    // The raw projection is 20 / 10 = 2; it is clamped to the end of the segment.
    EXPECT_EQ(project_on_segment({0, 0}, {10, 0}, {20, 5}), 1.0);
}

TEST(EditHandles, AnUnseenReleaseEndsTheDragWhenTheButtonIsFoundUp) {
    HandleDoc d;
    d.gradient_layer();
    d.step(100, 150, true, true);
    ASSERT_TRUE(handle_drag_get(d.memory));
    // The drag in the widget memory and the gesture in the tab start together and must end
    // together.
    ASSERT_TRUE(d.tab().gesture);
    // The event that ends the drag is still taken, so it does not reach the canvas as an ordinary
    // hover.
    EXPECT_TRUE(d.step(120, 150, false, false).taken);  // no release event, the button is up
    EXPECT_FALSE(handle_drag_get(d.memory));
    EXPECT_FALSE(d.tab().gesture);
}

TEST(BlurHandles, ANonFiniteEndShowsAtItsDefault) {
    HandleDoc d;
    const model::NodeId id = d.add("rectangle", 100, 100, 200, 100);
    model::LayerBlur blur;
    blur.blur_type = model::BlurType::progressive;
    blur.end = {NAN, NAN};
    // JSON has no NaN, so the effect is written straight into the document instead of through a
    // command.
    model::Node& n = *model::node_mut(engine::document_make_mut(d.tab().document), id);
    n.effects = {model::Effect{blur}};
    d.tab().selection = {id};
    EXPECT_FALSE(active_blur_target(d.app, d.memory));  // its settings are closed
    // The handles show only while the settings of this effect, index 0, are marked open in the
    // widget memory.
    d.memory.set(effect_settings_open_id(0), true);
    const auto t = active_blur_target(d.app, d.memory);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->end, (geom::Point{0.5, 1}));
    EXPECT_EQ(t->start, (geom::Point{0.5, 0}));
    // Dragged from its shown place (200, 200) to (250, 180): stored in unit coordinates.
    d.drag({200, 200}, {250, 180});
    // (250 - 100) / 200 = 0.75 and (180 - 100) / 100 = 0.8. The drag starts from the default that
    // is shown, so no NaN gets into the sum.
    const auto& stored = std::get<model::LayerBlur>(d.node(id).effects[0].kind);
    EXPECT_DOUBLE_EQ(stored.end.x, 0.75);
    EXPECT_DOUBLE_EQ(stored.end.y, 0.8);
    EXPECT_EQ(d.tab().history.undo.back().label, "Edit progressive blur");
}

struct CropDoc : HandleDoc {
    model::NodeId id = 0;
    // A 100 × 50 layer at (100, 100) with a 100 × 100 image in crop mode, no stored crop.
    CropDoc() {
        id = add("rectangle", 100, 100, 100, 50);
        // Taken after add, since a command can replace the tab's document.
        model::Document& doc = engine::document_make_mut(tab().document);
        model::StoredImage image;
        image.id = "img";
        image.width = 100;
        image.height = 100;
        // The paint refers to the image by id, and the covering rectangle is worked out from the
        // size stored here.
        doc.images.push_back(image);
        model::ImagePaint p;
        p.image = "img";
        p.scale_mode = model::ImageScaleMode::crop;
        model::node_mut(doc, id)->fills = {model::Paint{p}};
        app.color_picker_target = LayerPaintTarget{{id}, 0, true};
    }
    // Empty until a crop has been stored.
    std::optional<geom::Affine> crop() {
        return model::paint_get<model::ImagePaint>(node(id).fills[0].kind).crop;
    }
};

TEST(CropHandles, WithoutAStoredCropTheCoveringImageIsShownAndTheFirstDragStoresOne) {
    CropDoc d;
    const auto t = active_crop_target(d.app);
    ASSERT_TRUE(t);
    // The image covers the width: 100 wide, 100 tall, centred on the 50-tall layer.
    EXPECT_DOUBLE_EQ(t->rect.x0, 0);
    EXPECT_DOUBLE_EQ(t->rect.x1, 1);
    // The rectangle is in layer units: 100 pixels are two layer heights, so half a height sticks
    // out above and below.
    EXPECT_DOUBLE_EQ(t->rect.y0, -0.5);
    EXPECT_DOUBLE_EQ(t->rect.y1, 1.5);
    // Asking for the target only computes the shown rectangle; it stores nothing.
    EXPECT_FALSE(d.crop());
    d.drag({150, 125}, {160, 125});  // inside: a move by 0.1
    ASSERT_TRUE(d.crop());
    EXPECT_DOUBLE_EQ(d.crop()->a, 1);
    // The crop maps layer coordinates to image coordinates, so moving the image right by 0.1 gives
    // an offset of -0.1.
    EXPECT_NEAR(d.crop()->e, -0.1, 1e-12);
    EXPECT_EQ(d.tab().history.undo.back().label, "Crop image");
}

TEST(CropHandles, CornersKeepProportionsUnlessShiftAndNeverCross) {
    CropDoc d;
    // The bottom-right corner is at screen (200, 175); the anchor top-left at (100, 75).
    d.step(200, 175, true, true);
    d.step(300, 175, false, true);  // twice the width: the height follows
    // Read before the release: the document already follows each move of the drag.
    auto r = active_crop_target(d.app)->rect;
    EXPECT_NEAR(r.x1 - r.x0, 2, 1e-9);
    // The width grows from 1 to 2, so the height doubles from 2 to 4 although the pointer stayed
    // at y 175.
    EXPECT_NEAR(r.y1 - r.y0, 4, 1e-9);
    d.step(200, 175, false, false, false, true);

    // With Shift only the dragged axis follows, and a corner past the opposite one changes nothing.
    CropDoc s;
    s.step(200, 175, true, true, true);
    s.step(300, 175, false, true, true);
    r = active_crop_target(s.app)->rect;
    EXPECT_NEAR(r.x1 - r.x0, 2, 1e-9);
    EXPECT_NEAR(r.y1 - r.y0, 2, 1e-9);
    // x 50 lies left of the anchor at 100, which would make the width negative; the last valid
    // rectangle stays.
    s.step(50, 175, false, true, true);
    r = active_crop_target(s.app)->rect;
    EXPECT_NEAR(r.x1 - r.x0, 2, 1e-9);
    s.step(50, 175, false, false, true, true);
}

struct LayoutDoc : HandleDoc {
    model::NodeId frame = 0;
    // A 300 × 100 horizontal auto-layout frame at (100, 100), selected.
    explicit LayoutDoc(json::Json props = json::Json::object(), int children = 2) {
        frame = add("frame", 100, 100, 300, 100);
        json::Json p{{"layoutMode", "horizontal"}};
        // Copied over the defaults, so a test can add properties or replace layoutMode before the
        // single node.set.
        for (auto it = props.begin(); it != props.end(); ++it)
            p[it.key()] = it.value();
        run("node.set", json::Json{{"ids", json::Json::array({json::json_uint(frame)})}, {"props", p}});
        for (int i = 0; i < children; ++i)
            add("rectangle", 0, 0, 40, 40, frame);
        // Padding and gap handles follow the selection, not the colour picker.
        tab().selection = {frame};
    }
    // The frame must have auto layout, as the optional is dereferenced unchecked.
    const model::AutoLayout& layout() { return *node(frame).layout; }
};

TEST(PaddingHandles, ZeroPaddingKeepsABandAndZoomScalesTheDrag) {
    LayoutDoc d(json::Json{{"paddingTop", 0}, {"paddingLeft", 20}});
    const auto h = layout_handles(d.app, d.canvas);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->paddings.size(), 4u);
    // Paddings are indexed top, right, bottom, left. The top one is 0 but keeps a band 4 points
    // high, so there is something to grab.
    EXPECT_EQ(h->paddings[0].rect, (ui_support::Rect{100, 100, 400, 104}));
    // Outwards stays 0.
    d.drag({250, 102}, {250, 90});
    // Moving 12 points up would give -12; the value stops at 0.
    EXPECT_EQ(d.layout().padding[0], 0);
    // At 200 % a 10-point move is 5 units; with Shift the right side follows.
    d.tab().view.zoom = 2;
    // Centred on the frame, which then covers x 200 to 800 and stays within the canvas.
    d.tab().view.center_x = 250;
    d.tab().view.center_y = 150;
    // The bands are in screen points, so they must be asked for again after the view changes.
    const auto z = layout_handles(d.app, d.canvas);
    const ui_support::Rect left = z->paddings[3].rect;
    const float mx = (left.x0 + left.x1) / 2, my = (left.y0 + left.y1) / 2;
    d.drag({mx, my}, {mx + 10, my}, true);
    EXPECT_EQ(d.layout().padding[3], 25);
    EXPECT_EQ(d.layout().padding[1], 25);
    EXPECT_EQ(d.tab().history.undo.back().label, "Padding");
}

TEST(GapHandles, SpreadItemsStartFromTheShownGapAndSwitchToMin) {
    LayoutDoc d(json::Json{{"mainAlign", "spaceBetween"}, {"padding", 10}}, 3);
    const auto h = layout_handles(d.app, d.canvas);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->gaps.size(), 2u);
    // 300 wide, paddings 10, three 40-wide items: 160 / 2 = 80 between them.
    EXPECT_DOUBLE_EQ(h->gaps[0].value, 80);
    const ui_support::Rect g = h->gaps[0].rect;
    const float mx = (g.x0 + g.x1) / 2, my = (g.y0 + g.y1) / 2;
    // The drag starts from the shown 80, not from the stored gap: 80 - 10 = 70.
    d.drag({mx, my}, {mx - 10, my});
    EXPECT_EQ(d.layout().gap, 70);
    // A spread row works out its own spacing, so the new gap can only take effect once the
    // alignment is min.
    EXPECT_EQ(d.layout().main_align, model::MainAlign::min);
    EXPECT_EQ(d.tab().history.undo.back().label, "Gap");
}

TEST(GapHandles, WrappedLinesGetCrossGapBands) {
    // Three lines of two 40-wide items in a 100-wide wrapping row.
    HandleDoc d;
    // A third 40-wide item would need 120 of the 100 available, hence two in each line.
    const model::NodeId frame = d.add("frame", 100, 100, 100, 300);
    d.run("node.set", json::Json{{"ids", json::Json::array({json::json_uint(frame)})},
                                 {"props", {{"layoutMode", "horizontal"}, {"wrap", true}, {"padding", 0}}}});
    for (int i = 0; i < 6; ++i)
        d.add("rectangle", 0, 0, 40, 40, frame);
    d.tab().selection = {frame};
    const auto h = layout_handles(d.app, d.canvas);
    ASSERT_TRUE(h);
    std::size_t cross = 0;
    for (const GapBand& b : h->gaps)
        if (b.key == "crossGap") {
            ++cross;
            // The lines stack downwards, so the bands between them are the vertical kind.
            EXPECT_TRUE(b.vertical);
        }
    EXPECT_EQ(cross, 2u);
}

TEST(PaddingHandles, ARotatedFrameHasNone) {
    LayoutDoc d;
    EXPECT_TRUE(layout_handles(d.app, d.canvas));
    d.run("node.set",
          json::Json{{"ids", json::Json::array({json::json_uint(d.frame)})}, {"props", {{"rotation", 1}}}});
    // The bands are upright rectangles, which could not follow the edges of a turned frame.
    EXPECT_FALSE(layout_handles(d.app, d.canvas));
}

}  // namespace
}  // namespace brendosta::ui
