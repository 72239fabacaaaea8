/*
 * Checks that drawing a page by reusing the previous frame gives the same pixels as rendering it
 * from scratch. A small harness keeps one frame between draws, renders the same view in full after
 * each successful draw and compares the two byte by byte, so a test that just draws is already a
 * pixel test. On top of that the tests state how a draw was done (in full, in part or not at all),
 * how many pixels it repainted, and whether the inputs and layer index kept in the frame were
 * reused, updated or copied. The usual order is a priming draw, then an edit or a pan, then the
 * draw under test, because the result depends on what the frame held before. The last part drives
 * the harness with seeded random edits and pans.
 */
#include "render/retained_canvas.h"

#include <cmath>
#include <random>
#include <span>

#include <gtest/gtest.h>

#include "model/tree.h"
#include "render/render.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::solid;
using Snapshot = std::shared_ptr<const model::Document>;

// Copies the document, so edits made to it afterwards leave the snapshot as it was. Each call
// gives a new pointer, even for an unchanged document; tests of an unchanged snapshot must pass
// the same one twice.
Snapshot snap(const model::Document& doc) {
    return std::make_shared<const model::Document>(doc);
}

// A white page with a row of small rectangles.
Doc row_doc() {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    // The layers start 30 apart and are 10 wide, so they cover 20 to 30, 50 to 60 and so on up to
    // 230 to 240. The gaps leave room to count the pixels repainted around one of them.
    for (int i = 0; i < 8; ++i)
        d.rect(d.page, 20 + 30 * i, 20, 10, 10, {solid(0.1f * i, 0.5f, 0.9f)});
    return d;
}

// The frame carries over from draw to draw, while options are read at each draw, so a test may
// change them in between. The page must be set before the first draw.
struct Canvas {
    RetainedFrame frame;
    RenderOptions options;
    model::NodeId page = 0;
    int tolerance = 0;  // per channel
    // Draws through the retained frame and checks the result against a full render. When nothing
    // is returned there is nothing to compare and no failure is recorded, so callers that expect a
    // picture have to assert it themselves.
    std::optional<RetainedResult> draw(const Snapshot& s, const RenderView& v) {
        auto r = render_canvas_retained(frame, s, page, v, options);
        if (r) {
            // The reference uses the view that came back, not the one asked for, as the two can
            // differ: asking for 200 pixels of width returns 201 in the first test.
            const Pixmap full = render_scene(*s, page, r->view, options);
            EXPECT_EQ(r->pixmap->width, full.width);
            EXPECT_EQ(r->pixmap->height, full.height);
            // Counts the bytes that differ by more than the tolerance and remembers the first. The
            // counter is stepped after the tolerance check has passed, so first is set once, at
            // the first mismatch.
            std::size_t off = 0, first = 0;
            for (std::size_t i = 0; i < full.data.size() && i < r->pixmap->data.size(); ++i)
                if (std::abs(int(full.data[i]) - int(r->pixmap->data[i])) > tolerance && off++ == 0)
                    first = i;
            // Turns the byte offset back into a position at four bytes a pixel. With a width of
            // 201, byte 850 is pixel 212, which is column 11 of row 1, channel 2.
            EXPECT_EQ(off, 0u) << "kind " << int(r->kind) << ", first at pixel " << first / 4 % full.width
                               << ", " << first / 4 / full.width << " channel " << first % 4 << ": "
                               << int(r->pixmap->data[first]) << " for " << int(full.data[first]);
        }
        return r;
    }
};

// Follows one snapshot through repeated draws and pans. Each expectation depends on the view drawn
// just before it, so the draws cannot be reordered.
TEST(RetainedCanvas, SameSnapshotAndPans) {
    Doc d = row_doc();
    Canvas c;
    c.page = d.page;
    const Snapshot s = snap(d.doc);
    const RenderView view{0, 0, 1, 200, 100};
    auto first = c.draw(s, view);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, RetainedKind::full);
    EXPECT_EQ(first->view.width, 201u);
    // A copy of the pixels, so that the comparison below is with what the first draw gave and not
    // with a buffer a later draw may have changed.
    const Pixmap before = *first->pixmap;
    auto again = c.draw(s, view);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, RetainedKind::unchanged);
    EXPECT_EQ(again->repainted, 0u);
    EXPECT_EQ(*again->pixmap, before);
    // Without effects the strip is exactly what the pan exposed.
    auto pan = c.draw(s, {5, 0, 1, 200, 100});
    ASSERT_TRUE(pan);
    EXPECT_EQ(pan->kind, RetainedKind::partial);
    // Moving 5 units at scale 1 uncovers 5 columns over the full height of 101 rows: 505 pixels.
    EXPECT_EQ(pan->repainted, 5u * 101);
    // From x = 5 to x = -196 is a shift by the whole width of 201, so no column of the old picture
    // can be kept. The next draw moves 3 rows down from there, which leaves 98 rows to reuse.
    EXPECT_EQ(c.draw(s, {5 - 201, 0, 1, 200, 100})->kind, RetainedKind::full);
    EXPECT_EQ(c.draw(s, {5 - 201, 3, 1, 200, 100})->kind, RetainedKind::partial);
    // Far out the pieces' origins are inexact.
    const double far = std::ldexp(1.0, 41);
    // This draw would be full in any case, since nothing overlaps the view before it. The next
    // one, 5 units on, is the telling one: the same step near the origin was partial.
    EXPECT_EQ(c.draw(s, {far, 0, 1, 200, 100})->kind, RetainedKind::full);
    EXPECT_EQ(c.draw(s, {far + 5, 0, 1, 200, 100})->kind, RetainedKind::full);
    // At 1e16 neighbouring doubles are 2 apart, so single pixels can no longer be placed. The draw
    // gives no result and leaves the frame empty; a scale of zero is refused as well.
    EXPECT_FALSE(c.draw(s, {1e16, 0, 1, 200, 100}));
    EXPECT_TRUE(c.frame.empty());
    EXPECT_FALSE(c.draw(s, {0, 0, 0, 200, 100}));
}

// Pins down how many pixels an edit repaints. Each draw takes a fresh snapshot, and what differs
// from the snapshot drawn before it decides the area.
TEST(RetainedCanvas, EditsRepaintTheirBounds) {
    Doc d = row_doc();
    const model::NodeId small = d.node(d.page).children[1];  // 50, 20, 10 x 10
    Canvas c;
    c.page = d.page;
    const RenderView view{0, 0, 1, 300, 100};
    c.draw(snap(d.doc), view);
    d.node(small).fills = {solid(1, 0, 0)};
    auto colour = c.draw(snap(d.doc), view);
    EXPECT_EQ(colour->kind, RetainedKind::partial);
    EXPECT_EQ(colour->repainted, 12u * 12);  // the box grown by a pixel each way
    d.node(small).transform.e += 100;        // old and new place: two pieces
    // The old place grows to columns 49 to 61 and the new one to 149 to 161. They do not touch, so
    // the count is 2 x 144 = 288 and not one long strip.
    EXPECT_EQ(c.draw(snap(d.doc), view)->repainted, 2u * 12 * 12);

    // A child of a group with an effect repaints the whole group.
    const model::NodeId group = d.add(d.page, model::Group{}, 0, 50, 100, 40);
    const model::NodeId child = d.rect(group, 0, 0, 10, 10, {solid(0, 0, 0)});
    // Sits in the corner opposite the other child, so the group spans 100 x 40 and its area is
    // clearly larger than that of the child edited below.
    d.rect(group, 90, 30, 10, 10, {solid(0, 0, 0)});
    d.node(group).effects = {model::Effect{model::DropShadow{}}};
    c.draw(snap(d.doc), view);
    d.node(child).fills = {solid(0, 1, 0)};
    auto grouped = c.draw(snap(d.doc), view);
    EXPECT_EQ(grouped->kind, RetainedKind::partial);
    // Works out the expected area from the group's own bounds: rounded outwards, grown by a pixel
    // each way and clipped to the 301 x 101 picture. A left edge at 0 would grow to -1 and is
    // clipped back to 0.
    const geom::Rect b = *node_canvas_bounds(d.doc, group);
    const auto w = std::uint64_t(std::min(301.0, std::ceil(b.x1) + 1) - std::max(0.0, std::floor(b.x0) - 1));
    const auto h = std::uint64_t(std::min(101.0, std::ceil(b.y1) + 1) - std::max(0.0, std::floor(b.y0) - 1));
    EXPECT_EQ(grouped->repainted, w * h);

    // Another page changes nothing here; the shown page itself needs a full render.
    const model::NodeId other = model::add_page(d.doc, "Other");
    const model::NodeId there = d.rect(other, 0, 0, 10, 10, {solid(0, 0, 0)});
    // Takes in the new page and its layer first, so the next snapshot differs from this one by the
    // recoloured layer alone.
    c.draw(snap(d.doc), view);
    d.node(there).fills = {solid(1, 0, 0)};
    EXPECT_EQ(c.draw(snap(d.doc), view)->kind, RetainedKind::unchanged);
    d.node(d.page).kind = testing::page_with({0, 0, 0, 1});
    EXPECT_EQ(c.draw(snap(d.doc), view)->kind, RetainedKind::full);
}

// Gathers changes that could look small but must still lead to a full render. Most are paired with
// a priming draw, so that the kind reported comes from the change and not from an empty frame.
TEST(RetainedCanvas, FullRenderCases) {
    Doc d = row_doc();
    Canvas c;
    c.page = d.page;
    const RenderView view{0, 0, 1, 300, 100};
    c.draw(snap(d.doc), view);

    // More than 4096 changed layers.
    for (int i = 0; i < 5000; ++i)
        d.rect(d.page, 400, 400, 1, 1, {solid(0, 0, 0)});
    // The 5000 added layers lie at 400, 400, outside the 300 x 100 view. It is their number that
    // forces the full render, not the area they cover.
    EXPECT_EQ(c.draw(snap(d.doc), view)->kind, RetainedKind::full);

    // An edited pattern source changes every pattern that shows it.
    const model::NodeId source = d.node(d.page).children[0];
    model::Paint pattern;
    model::PatternPaint tiles;
    tiles.source = source;
    pattern.kind = tiles;
    d.rect(d.page, 100, 50, 40, 40, {pattern});
    // Draws the pattern once, so the next edit touches the source layer and nothing else.
    c.draw(snap(d.doc), view);
    d.node(source).fills = {solid(1, 0, 0)};
    EXPECT_EQ(c.draw(snap(d.doc), view)->kind, RetainedKind::full);

    // A backdrop reach past 1024 pixels of margin.
    const Snapshot plain = snap(d.doc);
    // The same 3 unit pan is tried before and after the blur is added. Being partial here shows
    // that the pan alone does not ask for a full render.
    EXPECT_EQ(c.draw(plain, {3, 0, 1, 300, 100})->kind, RetainedKind::partial);
    model::BackgroundBlur blur;
    blur.radius = 1000;
    d.node(d.node(d.page).children[2]).effects = {model::Effect{blur}};
    const Snapshot blurred = snap(d.doc);
    // Brings the blurred snapshot into the frame at the starting view, which leaves a pure pan of
    // an unchanged document for the next draw.
    c.draw(blurred, view);
    EXPECT_EQ(c.draw(blurred, {3, 0, 1, 300, 100})->kind, RetainedKind::full);

    // Hidden layers drawn as outlines: every frame in full.
    c.options.outlines = true;
    c.options.outline_hidden = true;
    c.draw(plain, view);
    EXPECT_EQ(c.draw(plain, view)->kind, RetainedKind::full);
    c.options.outline_hidden = false;
    c.draw(plain, view);
    EXPECT_EQ(c.draw(plain, view)->kind, RetainedKind::unchanged);
}

// The edited layer covers 30 to 45 and overlaps a corner of the noisy one, which covers 40 to 80.
// The edit must repaint the noisy layer as a whole, not just the overlap.
TEST(RetainedCanvas, GrainIsRepaintedWhole) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    const model::NodeId grain = d.rect(d.page, 40, 40, 40, 40, {solid(0, 0, 1)});
    d.node(grain).effects = {model::Effect{model::Noise{}}};
    const model::NodeId small = d.rect(d.page, 30, 30, 15, 15, {solid(0, 0, 0)});
    Canvas c;
    c.page = d.page;
    const RenderView view{0, 0, 1, 200, 200};
    c.draw(snap(d.doc), view);
    d.node(small).fills = {solid(1, 0, 0)};
    auto r = c.draw(snap(d.doc), view);
    EXPECT_EQ(r->kind, RetainedKind::partial);
    const geom::Rect g = *node_canvas_bounds(d.doc, grain);
    const auto right = std::uint64_t(std::ceil(g.x1) + 1), bottom = std::uint64_t(std::ceil(g.y1) + 1);
    // The edited box grown by a pixel starts at 29, and the area runs on to the far edge of the
    // noisy layer. If its bounds end at 80, right is 81 and the side is 81 - 29 = 52 pixels.
    EXPECT_EQ(r->repainted, (right - 29) * (bottom - 29));
}

// Compares the inputs kept in a frame with ones derived anew from the document. Of each region it
// compares the left and one vertical edge. A fatal failure here ends this helper, not the test
// that called it.
void expect_inputs_of(const RetainedFrame& frame, const model::Document& doc) {
    ASSERT_TRUE(frame.inputs);
    const RetainedInputs fresh = retained_inputs(doc);
    // Has to come before the loop, which indexes both lists by the size of the fresh one.
    ASSERT_EQ(frame.inputs->regions.size(), fresh.regions.size());
    for (std::size_t i = 0; i < fresh.regions.size(); ++i) {
        EXPECT_EQ(frame.inputs->regions[i].x0, fresh.regions[i].x0);
        EXPECT_EQ(frame.inputs->regions[i].y1, fresh.regions[i].y1);
    }
    EXPECT_EQ(frame.inputs->pattern_sources, fresh.pattern_sources);
    EXPECT_EQ(frame.inputs->largest_reach, fresh.largest_reach);
}

// A zoom redraws every pixel, but what was derived from the document does not depend on the scale
// and should be kept. The test then checks that the kept inputs still lead to the right decisions
// for pans and edits.
TEST(RetainedCanvas, ZoomStepsKeepTheSnapshotsInputs) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    const model::NodeId grain = d.rect(d.page, 40, 40, 40, 40, {solid(0, 0, 1)});
    d.node(grain).effects = {model::Effect{model::Noise{}}};
    const model::NodeId source = d.rect(d.page, 10, 10, 8, 8, {solid(1, 0, 0)});
    model::Paint pattern;
    model::PatternPaint tiles;
    tiles.source = source;
    pattern.kind = tiles;
    d.rect(d.page, 100, 20, 50, 50, {pattern});
    model::DropShadow shadow;
    shadow.radius = 6;
    d.node(d.rect(d.page, 20, 120, 30, 30, {solid(0, 1, 0)})).effects = {model::Effect{shadow}};
    Canvas c;
    c.page = d.page;
    const Snapshot s = snap(d.doc);
    ASSERT_TRUE(c.draw(s, {0, 0, 1, 200, 200}));
    // The address is kept rather than a copy, as equal contents would not show whether the inputs
    // were derived again.
    const RetainedInputs* derived = c.frame.inputs.get();
    expect_inputs_of(c.frame, d.doc);
    for (double scale : {1.25, 2.0, 0.5, 1.0}) {
        auto zoomed = c.draw(s, {0, 0, scale, 200, 200});
        ASSERT_TRUE(zoomed);
        EXPECT_EQ(zoomed->kind, RetainedKind::full);
        EXPECT_EQ(c.frame.inputs.get(), derived) << scale;
    }
    // After the zoom the kept inputs still steer the pans and edits as freshly derived ones would.
    EXPECT_EQ(c.draw(s, {4, 3, 1, 200, 200})->kind, RetainedKind::partial);
    d.node(source).fills = {solid(0, 0, 0)};
    const Snapshot edited = snap(d.doc);
    // The view is the one just drawn, so the full render comes from the edit alone: the recoloured
    // layer is the source of the pattern.
    EXPECT_EQ(c.draw(edited, {4, 3, 1, 200, 200})->kind, RetainedKind::full);
    expect_inputs_of(c.frame, d.doc);
    // Zooms first, so the move of the noisy layer below is drawn from inputs that have been
    // through both an edit and a zoom.
    ASSERT_TRUE(c.draw(edited, {4, 3, 1.5, 200, 200}));
    d.node(grain).transform.e += 5;
    EXPECT_EQ(c.draw(snap(d.doc), {4, 3, 1.5, 200, 200})->kind, RetainedKind::partial);
    expect_inputs_of(c.frame, d.doc);
}

// Compares pixels on a page with more layers than kIndexedFullRenderLayers, over zooms, pans, an
// edit and large views.
TEST(RetainedCanvas, ManyLayersDrawnThroughTheIndexEqualAFullRender) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    // The seed is fixed so that a failure can be repeated. The engine's numbers are set by the
    // standard but the distribution's are not, so another standard library may lay the page out
    // differently.
    std::mt19937 rng(5);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<model::NodeId> layers;
    for (std::size_t i = 0; i < kIndexedFullRenderLayers + 100; ++i)
        layers.push_back(d.rect(d.page, pick(-400, 1200), pick(-400, 900), pick(1, 40), pick(1, 40),
                                {solid(pick(0, 9) / 9.0f, 0.4f, 0.7f)}));
    model::DropShadow shadow;
    shadow.radius = 12;
    shadow.offset = {30, 20};
    // From here a few layers are made awkward to look up by their plain box: one paints far from
    // it through its shadow, one is hidden, one is turned and one is 5000 wide.
    d.node(layers[3]).effects = {model::Effect{shadow}};
    d.node(layers[4]).visible = false;
    d.node(layers[5]).transform = d.node(layers[5]).transform * geom::Affine::rotate(0.7);
    d.node(layers[6]).width = 5000;  // over many cells
    // Two small children in opposite corners make a group of 600 x 400 that is empty in the
    // middle, so a view can meet its box and none of its content.
    const model::NodeId group = d.add(d.page, model::Group{}, 50, 50, 600, 400);
    d.rect(group, 0, 0, 20, 20, {solid(0, 0, 0)});
    d.rect(group, 580, 380, 20, 20, {solid(1, 0, 0)});
    Canvas c;
    c.page = d.page;
    c.options.lod = true;
    const Snapshot s = snap(d.doc);
    int full = 0, partial = 0;
    for (const RenderView& v : {RenderView{0, 0, 1, 240, 180}, RenderView{0, 0, 1.5, 240, 180},
                                RenderView{7, -3, 1.5, 240, 180}, RenderView{-200, -100, 0.25, 240, 180},
                                RenderView{-190, -100, 0.25, 240, 180}, RenderView{300, 200, 3, 240, 180}}) {
        auto r = c.draw(s, v);
        ASSERT_TRUE(r);
        full += r->kind == RetainedKind::full;
        partial += r->kind == RetainedKind::partial;
    }
    // Full are the first draw and the changes of scale to 1.5, 0.25 and 3; partial are the two
    // pans that keep the scale of the view before them.
    EXPECT_EQ(full, 4);
    EXPECT_EQ(partial, 2);
    // An edit after an indexed full render updates the index kept with the frame.
    d.node(layers[10]).transform.e = 320;
    d.node(layers[10]).transform.f = 220;
    EXPECT_EQ(c.draw(snap(d.doc), {300, 200, 3, 240, 180})->kind, RetainedKind::partial);
    // Views large enough to be drawn in bands, each band asking the index for its own layers.
    const Snapshot edited = snap(d.doc);
    for (const RenderView& v : {RenderView{-100, -50, 0.75, 900, 700}, RenderView{-100, -50, 0.3, 900, 700},
                                RenderView{-20, 10, 0.3, 900, 700}})
        ASSERT_TRUE(c.draw(edited, v));
}

// One index of the snapshot serves every zoom: layers whose strokes, shadows, blurs, text or scaled-up
// transforms reach into the view from outside it are drawn at every scale and drawing option as a plain
// render draws them; an edit then updates the same index.
TEST(RetainedCanvas, ZoomsOfALargePageAskOneIndexAndEqualAPlainRender) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    std::mt19937 rng(17);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<model::NodeId> layers;
    for (std::size_t i = 0; i < kIndexedFullRenderLayers; ++i)
        layers.push_back(d.rect(d.page, pick(-3000, 3000), pick(-3000, 3000), pick(1, 30), pick(1, 30),
                                {solid(pick(0, 9) / 9.0f, 0.4f, 0.7f)}));
    model::TextData text;
    text.characters = "Zoomed text";
    text.style.font_size = 11;
    for (int i = 0; i < 400; ++i) {
        const model::NodeId id = d.rect(d.page, pick(-300, 800), pick(-300, 600), pick(1, 12), pick(1, 12),
                                        {solid(0.1f, pick(0, 9) / 9.0f, 0.2f)});
        model::Node& n = d.node(id);
        // Spreads the layers over seven kinds. Each makes the painted area differ from the plain
        // box in its own way, and the positions scatter them in and around the views drawn below.
        switch (i % 7) {
            case 0:
                n.strokes = {solid(0, 0, 0)};
                n.stroke->weight = pick(4, 30);
                // An outside stroke lies wholly beyond the shape, so a layer at most 12 units wide
                // can paint up to 30 units away from its box.
                n.stroke->align = model::StrokeAlign::outside;
                break;
            case 1: {
                model::DropShadow shadow;
                shadow.radius = pick(0, 20);
                shadow.spread = pick(0, 10);
                shadow.offset = {double(pick(-60, 60)), double(pick(-60, 60))};
                n.effects = {model::Effect{shadow}};
                break;
            }
            case 2: {
                model::LayerBlur blur;
                blur.radius = pick(2, 16);
                n.effects = {model::Effect{blur}};
                break;
            }
            case 3: {
                model::DropShadow shadow;  // under a layer scaled up four times
                shadow.offset = {double(pick(-10, 10)), double(pick(-10, 10))};
                shadow.radius = 4;
                // Multiplying on the right applies the scale before the layer's own move, so its
                // corner stays put while its size grows fourfold.
                n.transform = n.transform * geom::Affine::scale(4, 4);
                n.effects = {model::Effect{shadow}};
                break;
            }
            case 4:
                n.strokes = {solid(0, 0, 0)};
                n.stroke->weight = 0.05;  // far thinner than a pixel at most scales
                break;
            case 5:
                // Adds a text layer next to the rectangle and lists both, text first. The
                // reference n is not used after this add, so it does not matter whether adding a
                // layer moves the others.
                layers.push_back(d.add(d.page, model::Text{text}, pick(-300, 800), pick(-300, 600), 60, 14,
                                       {solid(0, 0, 0)}));
                break;
            default:
                n.transform = n.transform * geom::Affine::rotate(pick(1, 6) * 0.5);
        }
        layers.push_back(id);
    }
    const Snapshot s = snap(d.doc);
    struct Case {
        bool lod, outlines;
    };
    static constexpr std::pair<double, double> kOrigins[] = {{0, 0}, {-40, 120}, {310, 250}};
    // Each combination of options starts with a new canvas, so each one builds an index of its own
    // and must then keep it.
    for (const Case& k : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        Canvas c;
        c.page = d.page;
        c.options.lod = k.lod;
        c.options.outlines = k.outlines;
        c.tolerance = 1;                     // pieces of pans and edits re-round slanted edges
        // A weak pointer leaves the canvas as the owner. A raw address could be given out again
        // after a rebuild and hide it.
        std::weak_ptr<TopLayerIndex> index;  // expires if a new build replaces it
        bool first = true;
        // The index is built at scale 1 and then has to serve scales from 0.05 to 8, so nothing
        // measured at one scale may be kept in it as if it held for all.
        for (double scale : {1.0, 0.05, 0.3, 0.5, 0.75, 2.5, 8.0}) {
            for (const auto& [x, y] : kOrigins) {
                SCOPED_TRACE(::testing::Message() << "scale " << scale << " at " << x << ", " << y);
                auto r = c.draw(s, {x, y, scale, 160, 120});
                ASSERT_TRUE(r);
                if (!c.frame.layers) ADD_FAILURE() << "no index at " << scale;
                // Remembers the index of the first draw alone, since exchange returns true once.
                // If a later draw replaces that index, lock gives null and the next comparison
                // fails.
                if (std::exchange(first, false)) index = c.frame.layers;
                EXPECT_EQ(c.frame.layers, index.lock()) << scale;
            }
        }
        ASSERT_FALSE(index.expired());
        // An edit after the zooms: its frame updates the same index, and the next zoom still uses it.
        model::Document edited = d.doc;
        model::node_mut(edited, layers[2100])->transform.e = 320;
        model::node_mut(edited, layers[2101])->effects.clear();
        const Snapshot e = snap(edited);
        // Repeats the last view of the loop above, so what changes in this draw is the document
        // and not the view.
        ASSERT_TRUE(c.draw(e, {310, 250, 8, 160, 120}));
        ASSERT_TRUE(c.draw(e, {310, 250, 2, 160, 120}));
        EXPECT_EQ(c.frame.layers, index.lock());
        // Edits and pans zoomed out, where level of detail and outlines reach past the layers' boxes.
        for (double scale : {0.05, 0.3}) {
            // On the second pass this draws e again, without the moves of the first pass, while
            // edited has kept them. The change of scale makes this the starting frame for the edit
            // that follows.
            ASSERT_TRUE(c.draw(e, {-40, 120, scale, 160, 120}));
            model::Document moved = edited;
            // The positions are literal, so the list has to reach past 2405. It holds
            // kIndexedFullRenderLayers + 457 entries (400 layers and 57 texts on top), so that
            // constant cannot drop below 1949. Position 2103 moves by 37 x 4 = 148 units, position
            // 2110 by 37.
            for (std::size_t i : {2103u, 2110u, 2117u, 2405u})
                model::node_mut(moved, layers[i])->transform.f += 37 * (i % 5 + 1);
            edited = moved;
            // Joins an edit and a pan in one draw: at scale 0.05 the view moves by 2 and 6 pixels,
            // at 0.3 by 12 and 36.
            const auto r = c.draw(snap(moved), {0, 0, scale, 160, 120});
            ASSERT_TRUE(r);
            EXPECT_EQ(r->kind, RetainedKind::partial) << scale;
        }
        // Names the failing options and stops, as the remaining combinations would mostly repeat
        // the same messages.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "lod " << k.lod << " outlines " << k.outlines;
            return;
        }
    }
}

// Zoomed out with level of detail, plain leaves are drawn from the index's notes of them rather than from
// the document: every kind of leaf, noted or not, gives the pixels of a plain render, and edits keep the
// notes with the layers.
TEST(RetainedCanvas, PlainLeavesDrawnFromTheIndexEqualAPlainRender) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    std::mt19937 rng(23);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<model::NodeId> layers;
    model::Paint gradient;
    gradient.kind = model::Gradient{
        model::GradientKind::linear, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}}, {0, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < kIndexedFullRenderLayers + 500; ++i) {
        const double x = pick(-2000, 2000), y = pick(-2000, 2000), w = pick(1, 40), h = pick(1, 40);
        const model::Paint fill = solid(pick(0, 9) / 9.0f, 0.4f, pick(0, 9) / 9.0f);
        model::NodeId id = 0;
        // The last digit of i picks the kind. This switch chooses the shape and the next one
        // changes the rectangles, leaving those with digit 0 as they are.
        switch (i % 10) {
            case 1:
                id = d.add(d.page, model::Ellipse{}, x, y, w, h, {fill});
                break;
            case 2:
                id = d.add(d.page, model::Star{}, x, y, w, h, {fill});
                break;
            default:
                id = d.rect(d.page, x, y, w, h, {fill});
        }
        model::Node& n = d.node(id);
        switch (i % 10) {
            case 3:
                n.corners.radii = {3, 3, 3, 3};
                break;
            case 4:
                n.fills = {gradient};
                break;
            case 5:
                n.opacity = 0.5f;
                break;
            case 6:
                n.fills.push_back(solid(0, 0, 0, 0.3f));  // two fills: drawn from the document
                break;
            case 7:
                n.transform = n.transform * geom::Affine::rotate(0.4);
                break;
            case 8:
                n.fills[0].blend = model::BlendMode::multiply;
                break;
            case 9:
                n.strokes = {solid(0, 0, 0)};
                n.stroke->weight = 2;  // drawn from the document
                break;
        }
        layers.push_back(id);
    }
    Canvas c;
    c.page = d.page;
    c.options.lod = true;
    const Snapshot s = snap(d.doc);
    // All scales are 0.5 or less, so the leaves are drawn small enough for their notes to be of
    // use.
    for (double scale : {0.05, 0.12, 0.3, 0.5})
        for (const auto& [x, y] : {std::pair{-900.0, -700.0}, std::pair{-37.5, 12.25}}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " at " << x << ", " << y);
            ASSERT_TRUE(c.draw(s, {x, y, scale, 320, 240}));
        }
    ASSERT_TRUE(c.frame.layers);
    const auto& leaves = c.frame.layers->leaves;
    // The notes run parallel to the ids, with an empty entry for a layer that cannot be drawn from
    // a note. The counts below rely on this.
    ASSERT_EQ(leaves.size(), c.frame.layers->ids.size());
    const auto noted =
        std::count_if(leaves.begin(), leaves.end(), [](const auto& l) { return l.has_value(); });
    std::ptrdiff_t plain = 0;  // all but the layers with two fills or a stroke
    // Each turn of the loop above listed exactly one id, so the position in layers gives back the
    // kind.
    for (std::size_t i = 0; i < layers.size(); ++i)
        plain += i % 10 != 6 && i % 10 != 9;
    EXPECT_EQ(noted, plain);
    // A recoloured and a moved leaf repaint in pieces from the updated notes; an added layer relists them.
    model::Document edited = d.doc;
    // Positions 20 and 30 are plain rectangles, which have notes, so both edits have to reach the
    // notes as well as the document.
    model::node_mut(edited, layers[20])->fills = {solid(0, 1, 0)};
    model::node_mut(edited, layers[30])->transform.e = -40;
    auto r = c.draw(snap(edited), {-37.5, 12.25, 0.5, 320, 240});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, RetainedKind::partial);
    // Layers were added to the page in this order, so position 20 means the same layer in both
    // lists. The new green of 1 shows that the note was refreshed.
    EXPECT_EQ(c.frame.layers->leaves[20]->colour.g, 1.0f);
    ASSERT_TRUE(model::add_new_node(edited, d.page, model::Rectangle{}, "r", 10, 10, 30, 30));
    ASSERT_TRUE(c.draw(snap(edited), {-37.5, 12.25, 0.5, 320, 240}));
    EXPECT_EQ(c.frame.layers->leaves.size(), layers.size() + 1);
}

// A second canvas of the same snapshot (the preview at a quarter of the scale) starts from what the first
// worked out: it draws through the same index and inputs, at every scale as a plain render, and an edit
// drawn by one copies the index rather than changing the other's.
TEST(RetainedCanvas, AFrameSharingASnapshotDrawsThroughItsIndexAndAnEditCopiesIt) {
    // An empty frame has nothing to share, and sharing it must give an empty frame again.
    EXPECT_TRUE(sharing_snapshot(RetainedFrame{}).empty());
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    std::mt19937 rng(31);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<model::NodeId> layers;
    for (std::size_t i = 0; i < kIndexedFullRenderLayers + 300; ++i)
        layers.push_back(d.rect(d.page, pick(-1500, 1500), pick(-1200, 1200), pick(1, 30), pick(1, 30),
                                {solid(pick(0, 9) / 9.0f, 0.4f, 0.7f)}));
    model::DropShadow shadow;
    shadow.radius = 8;
    shadow.offset = {12, 9};
    d.node(layers[7]).effects = {model::Effect{shadow}};
    d.node(layers[8]).strokes = {solid(0, 0, 0)};
    d.node(layers[8]).stroke->weight = 6;
    const Snapshot s = snap(d.doc);
    Canvas refined, preview;
    refined.page = preview.page = d.page;
    refined.options.lod = preview.options.lod = true;
    ASSERT_TRUE(refined.draw(s, {-300, -200, 0.6, 320, 240}));
    // Held by the frames only, as the canvas holds them: an edit then copies only a shared index.
    const TopLayerIndex* index = refined.frame.layers.get();
    ASSERT_TRUE(index);
    // Hands over the index and the inputs but not the pixels, as the preview draws another size
    // and scale. From here the index has two owners.
    preview.frame = sharing_snapshot(refined.frame);
    EXPECT_EQ(preview.frame.layers.get(), index);
    EXPECT_EQ(preview.frame.inputs, refined.frame.inputs);
    EXPECT_FALSE(preview.frame.pixmap.valid());
    // A first draw, a change of scale and size, and a pan of 10 units, which is 1.5 pixels at this
    // scale.
    for (const RenderView& v : {RenderView{-1600, -1300, 0.1, 320, 240}, RenderView{-700, -500, 0.15, 80, 60},
                                RenderView{-690, -500, 0.15, 80, 60}}) {
        SCOPED_TRACE(::testing::Message() << "preview at " << v.scale << ", " << v.x);
        ASSERT_TRUE(preview.draw(s, v));
        EXPECT_EQ(preview.frame.layers.get(), index);
    }
    // The preview noted the plain leaves, zoomed out, in the shared index; the refined canvas draws from
    // them.
    EXPECT_EQ(index->leaves.size(), index->ids.size());
    // The harness compares these pixels with a full render too, so notes made by the preview at
    // other scales must be right for this canvas.
    ASSERT_TRUE(refined.draw(s, {-800, -600, 0.3, 320, 240}));
    EXPECT_EQ(refined.frame.layers.get(), index);
    // An edit drawn by the preview gives it an index of its own; the refined canvas's still shows the old
    // snapshot as it was, then takes the edit.
    model::Document edited = d.doc;
    model::node_mut(edited, layers[20])->fills = {solid(0, 1, 0)};
    model::node_mut(edited, layers[30])->transform.e = -650;
    model::node_mut(edited, layers[7])->transform.f = -480;
    const Snapshot e = snap(edited);
    auto r = preview.draw(e, {-690, -500, 0.15, 80, 60});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, RetainedKind::partial);
    // With two owners the update may not happen in place: the preview moves to a copy and the
    // other canvas keeps its pointer.
    EXPECT_NE(preview.frame.layers.get(), index);
    EXPECT_EQ(refined.frame.layers.get(), index);
    // Draws the old snapshot once more after the preview has taken the edit. Had the shared index
    // been changed, these pixels would differ from a full render of the old document.
    ASSERT_TRUE(refined.draw(s, {-790, -600, 0.3, 320, 240}));
    r = refined.draw(e, {-790, -600, 0.3, 320, 240});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, RetainedKind::partial);
    EXPECT_EQ(refined.frame.layers.get(), index);  // no longer shared: updated where it is
}

TEST(ShiftPixels, MovesRowsBothWays) {
    Pixmap p(3, 3);
    // Numbers the pixels 0 to 8 row by row in their first channel, so a value tells where a pixel
    // came from.
    for (std::uint32_t i = 0; i < 9; ++i)
        p.data[i * 4] = std::uint8_t(i);
    Pixmap q = p;
    ASSERT_TRUE(shift_pixels(q, 1, 1));
    // A shift by 1, 1 fills each pixel from the one a column right and a row down: 0, 0 takes the
    // value of 1, 1, which is 1 x 3 + 1 = 4.
    EXPECT_EQ(q.pixel(0, 0)[0], 4);
    EXPECT_EQ(q.pixel(1, 1)[0], 8);
    EXPECT_EQ(q.pixel(2, 2)[0], 8);  // no source: kept
    q = p;
    ASSERT_TRUE(shift_pixels(q, -1, -2));
    // With negative shifts the source lies up and to the left: 1, 2 takes the pixel at 0, 0 and 2,
    // 2 the one at 1, 0. Rows have to be moved in an order that does not overwrite a source still
    // needed.
    EXPECT_EQ(q.pixel(1, 2)[0], 0);
    EXPECT_EQ(q.pixel(2, 2)[0], 1);
    // A shift by the whole width or height leaves nothing to keep and is refused.
    EXPECT_FALSE(shift_pixels(q, 3, 0));
    EXPECT_FALSE(shift_pixels(q, 0, -3));
}

// Gives two edges of each box in index order as plain pairs, which can be compared and printed
// where the boxes themselves are compared only in part.
std::vector<std::pair<double, double>> box_corners(const TopLayerIndex& x) {
    std::vector<std::pair<double, double>> out;
    for (const auto& b : x.boxes)
        out.push_back({b.x0, b.y1});
    return out;
}

// Checks lookups directly, without drawing. Rectangles are given in pixels at the scale passed,
// here 2, so a layer at 100 is found around 200.
TEST(TopLayerIndex, PicksTheLayersThatReachARectangleInPageOrder) {
    Doc d;
    const model::NodeId a = d.rect(d.page, 0, 0, 10, 10, {solid(1, 0, 0)});
    const model::NodeId far = d.rect(d.page, 2000, 0, 10, 10, {solid(0, 1, 0)});
    model::DropShadow shadow;  // drawn at x 1800
    shadow.offset = {-200, 0};
    d.node(far).effects = {model::Effect{shadow}};
    const model::NodeId hidden = d.rect(d.page, 0, 0, 10, 10, {solid(0, 0, 1)});
    d.node(hidden).visible = false;
    const model::NodeId turned = d.rect(d.page, 100, 100, 100, 10, {solid(0, 0, 0)});
    // A quarter turn about 100, 100 makes the 100 x 10 layer cover 90 to 100 by 100 to 200.
    d.node(turned).transform = geom::Affine::translate(100, 100) * geom::Affine::rotate(1.5707963267948966);
    const model::NodeId line = d.add(d.page, model::Line{}, 20, 40, 50, 0);  // no area, never culled

    const auto x = build_top_layer_index(d.doc, d.page, {});
    ASSERT_TRUE(x);
    using Ids = std::vector<model::NodeId>;
    // Both a and the hidden layer lie in this corner; the hidden one is left out.
    EXPECT_EQ(top_layers_meeting(*x, 2, 0, 0, 30, 30), (Ids{a, line}));
    EXPECT_EQ(top_layers_meeting(*x, 2, 3600, 0, 3640, 20), (Ids{far, line}));  // the shadow, at scale 2
    EXPECT_EQ(top_layers_meeting(*x, 2, 4000, 0, 4020, 20), (Ids{far, line}));
    // These pixels are 85 to 95 by 100 to 200 on the page. The unturned box would begin at pixel
    // 200 and be missed, so this finds the layer by its turned bounds.
    EXPECT_EQ(top_layers_meeting(*x, 2, 170, 200, 190, 400), (Ids{turned, line}));
    EXPECT_EQ(top_layers_meeting(*x, 2, 1200, 0, 1300, 30), (Ids{line}));

    // Updated from the ids an edit changed, the index equals a fresh build, also when the page's layers
    // are listed anew.
    d.node(a).transform.e = 800;
    d.node(far).effects.clear();
    const model::NodeId inner = d.add(d.page, model::Group{}, 0, 0, 10, 10);
    const model::NodeId deep = d.rect(inner, 0, 0, 5, 5, {solid(1, 1, 0)});
    // Built after the edits above and before the next one, so it is out of date by the move of the
    // nested layer alone.
    const auto before = build_top_layer_index(d.doc, d.page, {});
    d.node(deep).transform.f = 300;
    const auto fresh = build_top_layer_index(d.doc, d.page, {});
    TopLayerIndex moved = *before;
    // Names just the nested layer. The update has to find the top layer that holds it and refresh
    // that one's box.
    ASSERT_TRUE(update_top_layer_index(moved, d.doc, {deep}));
    EXPECT_EQ(box_corners(moved), box_corners(*fresh));
    EXPECT_EQ(top_layers_meeting(moved, 2, 0, 590, 20, 620), (Ids{line, inner}));
    EXPECT_EQ(top_layers_meeting(moved, 2, 0, 590, 20, 620), top_layers_meeting(*fresh, 2, 0, 590, 20, 620));
    ASSERT_TRUE(model::reorder_in_parent(d.doc, a, 2));
    d.node(turned).transform.e += 1000;
    ASSERT_TRUE(model::delete_node(d.doc, hidden));
    const model::NodeId added = d.rect(d.page, 0, 600, 10, 10, {solid(0, 1, 1)});
    // The page is among the ids because its list of children changed. The deleted layer is named
    // too, so an update must cope with an id the document no longer has.
    ASSERT_TRUE(update_top_layer_index(moved, d.doc, {d.page, a, turned, hidden, added}));
    const auto relisted = build_top_layer_index(d.doc, d.page, {});
    EXPECT_EQ(moved.ids, relisted->ids);
    EXPECT_EQ(box_corners(moved), box_corners(*relisted));
    EXPECT_EQ(top_layers_meeting(moved, 2, 0, 1190, 40, 1230), (Ids{line, added}));
    // Windows of 400 x 400 pixels around the start and the places the layers moved to: a now
    // begins at pixel 1600, the turned layer near 2180 and the nested one at 600 down.
    for (const auto& [x0, y0] : {std::pair{0.0, 0.0}, {1600.0, 0.0}, {2000.0, 200.0}, {-20.0, 590.0}})
        EXPECT_EQ(top_layers_meeting(moved, 2, x0, y0, x0 + 400, y0 + 400),
                  top_layers_meeting(*relisted, 2, x0, y0, x0 + 400, y0 + 400));
}

// Random edits and pans: the retained pixels always equal a full render of the same view.
void random_session(std::uint32_t seed, double scale, std::uint32_t w, std::uint32_t h, int steps,
                    bool curves = false, bool effects = false, bool slanted = false) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The order in which arguments are evaluated is left to the compiler, so a seed names one
    // session per build, not the same one everywhere.
    auto colour = [&] {
        return solid(pick(0, 8) / 8.0f, pick(0, 8) / 8.0f, pick(0, 8) / 8.0f, pick(4, 8) / 8.0f);
    };
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    std::vector<model::NodeId> layers;
    auto add = [&](model::NodeId parent) {
        const model::NodeId id =
            d.rect(parent, pick(-20, 600), pick(-20, 400), pick(1, 80), pick(1, 60), {colour()});
        // The number is drawn only with curves on, so the flag also changes every later choice of
        // the session for the same seed.
        if (curves && pick(0, 3) == 0) d.node(id).corners.radii = {4, 4, 4, 4};
        layers.push_back(id);
    };
    // Half opacity and clipping make the parents matter: their children cannot be repainted as if
    // they lay directly on the page.
    const model::NodeId group = d.add(d.page, model::Group{}, 100, 80, 200, 100);
    d.node(group).opacity = 0.5f;
    const model::NodeId frame = d.add(d.page, model::Frame{}, 300, 150, 120, 90, {colour()});
    d.node(frame).clip = true;
    model::Paint gradient;
    gradient.kind = model::Gradient{
        model::GradientKind::linear, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 12; ++i)
        add(d.page);
    for (int i = 0; i < 4; ++i)
        add(group), add(frame);
    d.node(layers[0]).fills = {gradient};
    model::TextData text;
    text.characters = "Retained text";
    text.style.font_size = 14;
    if (curves) layers.push_back(d.add(d.page, model::Text{text}, 40, 200, 100, 20, {solid(0, 0, 0)}));

    Canvas c;
    c.page = d.page;
    c.options.lod = true;
    // A straight slanted edge longer than the rasteriser's clip margin is still clipped short of its end
    // in a piece, and re-rounded there; curves and text are flattened into pieces shorter than that.
    c.tolerance = slanted ? 1 : 0;
    // The failure state belongs to the whole test and stays set. If an earlier session has failed,
    // this one runs to its end instead of stopping at its first step.
    const bool failed_before = ::testing::Test::HasFailure();
    double x = 0, y = 0;
    int partial = 0;
    for (int step = 0; step < steps; ++step) {
        // Several values do nothing unless their flag is on, and deleting and reordering also
        // depend on a second roll. Steps without an edit are wanted: they test pure pans and
        // unchanged documents.
        const int what = pick(0, 11);
        const model::NodeId id = layers[std::size_t(pick(0, int(layers.size()) - 1))];
        // Deleted layers stay in the list, so the chosen id may be gone; the empty branch then
        // skips the edit while the pan and the draw still happen.
        if (!model::contains_node(d.doc, id)) {
        } else if (what == 0) {
            d.node(id).fills = {colour()};
        } else if (what == 1) {
            d.node(id).transform.e += pick(-30, 30);
            d.node(id).transform.f += pick(-30, 30);
        } else if (what == 2) {
            d.node(id).width = pick(1, 90);
        } else if (what == 3) {
            d.node(id).visible = !d.node(id).visible;
        } else if (what == 4 && pick(0, 3) == 0) {
            (void)model::delete_node(d.doc, id);
        } else if (what == 5) {
            add(pick(0, 1) ? group : frame);
        } else if (what == 6) {
            d.node(group).opacity = pick(1, 8) / 8.0f;
        } else if (what == 10 && slanted) {
            d.node(id).transform = d.node(id).transform * geom::Affine::rotate(pick(-3, 3) * 0.25);
        } else if (what == 11 && pick(0, 1) == 0) {
            // The new layer goes on the page and to the end of the list, from where it is moved to
            // one of the first nine places, below layers already drawn.
            add(d.page);
            (void)model::reorder_in_parent(d.doc, layers.back(), std::size_t(pick(0, 8)));
        } else if (what == 7 && effects) {
            model::DropShadow shadow;
            shadow.offset = {double(pick(-4, 4)), double(pick(-4, 4))};
            shadow.radius = pick(0, 8);
            // Works as a switch: a layer without effects gets the shadow, one with effects loses
            // them, whatever kind they were. The two branches below do the same with noise and
            // blur.
            auto& fx = d.node(pick(0, 1) ? group : id).effects;
            fx =
                fx.empty() ? std::vector<model::Effect>{model::Effect{shadow}} : std::vector<model::Effect>{};
        } else if (what == 9 && effects) {
            auto& fx = d.node(id).effects;
            fx = fx.empty() ? std::vector<model::Effect>{model::Effect{model::Noise{}}}
                            : std::vector<model::Effect>{};
        } else if (what == 8 && effects) {
            model::BackgroundBlur blur;
            blur.radius = pick(2, 12);
            auto& fx = d.node(id).effects;
            fx = fx.empty() ? std::vector<model::Effect>{model::Effect{blur}} : std::vector<model::Effect>{};
        }
        if (pick(0, 2) != 0) {
            // Two steps in three pan. One pan in sixteen may go up to 400 pixels, enough to leave
            // the old picture behind; dividing by the scale turns pixels into page units, so 40
            // pixels at scale 2 are 20 units.
            const int big = pick(0, 15) == 0 ? 400 : 40;
            x += pick(-big, big) / scale;
            y += pick(-big, big) / scale;
        }
        const Snapshot s = snap(d.doc);
        auto r = c.draw(s, {x, y, scale, w, h});
        ASSERT_TRUE(r);
        if (::testing::Test::HasFailure() && !failed_before) {
            ADD_FAILURE() << "seed " << seed << " step " << step;
            return;
        }
        // Counts partial and unchanged draws alike.
        partial += r->kind != RetainedKind::full;
    }
    // Guards against a session that passes because it rendered everything in full. Of 80 steps, at
    // least 27 must have reused the frame.
    EXPECT_GT(partial, steps / 3) << "seed " << seed;
}

TEST(RetainedCanvas, RandomEditsAndPansEqualAFullRender) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed)
        random_session(seed, 1, 240, 180, 80);
    // The same size of picture at half and double scale, so layer edges and pans meet the pixel
    // grid differently.
    random_session(7, 0.5, 240, 180, 60);
    random_session(8, 2, 240, 180, 60);
    random_session(9, 1, 700, 500, 25);  // drawn in bands
}

TEST(RetainedCanvas, RandomEditsWithShadowsAndBackdropBlursEqualAFullRender) {
    // Effects without curves: shadows, noise and backdrop blurs come and go, so edits must repaint
    // beyond the boxes of the layers.
    for (std::uint32_t seed = 11; seed <= 13; ++seed)
        random_session(seed, 1, 240, 180, 60, false, true);
}

TEST(RetainedCanvas, RandomEditsOfCurvesAndTextEqualAFullRender) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed)
        random_session(seed, 1, 240, 180, 60, true);
    // At scale 2.5 a pan of one pixel is 0.4 units, which binary cannot hold exactly, so rounding
    // adds up over the session.
    random_session(4, 2.5, 240, 180, 40, true);
}

// Turns on curves, effects and rotation together. It is the one random test that allows a
// difference of 1 per channel, because of the slanted edges.
TEST(RetainedCanvas, RandomRotationsStayWithinAByte) {
    for (std::uint32_t seed = 21; seed <= 22; ++seed)
        random_session(seed, 1, 240, 180, 60, true, true, true);
}

}  // namespace
}  // namespace brendosta::render
