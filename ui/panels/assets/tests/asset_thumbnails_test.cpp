/*
 * Checks the thumbnails of the assets panel from rendering to drawing: the pixels made for a
 * layer, the test for an unchanged subtree, the pass that spreads the renders over frames, and the
 * tiles, drag ghost and gestures that sit on top. The pass tests use a pool that runs by hand, so
 * a render started in one frame is finished by run() and taken in by the next frame. That order of
 * frame, run, frame recurs throughout, and the sizes and counts are stated after the step that
 * makes them true. The last tests draw the whole panel headlessly and read back what was painted
 * or changed in the session.
 */
#include "ui/panels/assets/asset_thumbnails.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/cmd/tool/tool_report.h"
#include "engine/dispatcher.h"
#include "render/tests/fixtures.h"
#include "ui/panels/assets/asset_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using render::testing::Doc;
using render::testing::solid;

// Reads one pixel from tightly packed rows of four bytes: in a picture 20 wide, (10, 10) starts at
// byte (10 * 20 + 10) * 4 = 840. Nothing checks the range, so x and y have to lie within the
// picture.
std::array<std::uint8_t, 4> pixel(const ThumbnailPixels& p, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * p.width + x) * 4;
    return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2], p.rgba[at + 3]};
}

TEST(ThumbnailPixels, SizeFollowsTheLargerSideAndSmallLayersGrowAtMostTwice) {
    Doc d;
    struct Case {
        double w, h;
        float size;
        std::uint32_t px_w, px_h;
    };
    // The scale is the wanted size over the larger side, at most 2. For 50 by 200 at size 64 it is
    // 0.32, which gives 16 by 64.
    const Case cases[] = {
        {10, 10, 100, 20, 20},     // scale 2, not 10
        {400, 200, 100, 100, 50},  // the larger side fills the size
        {50, 200, 64, 16, 64},
    };
    for (const Case& c : cases) {
        const NodeId id = d.rect(d.page, 0, 0, c.w, c.h, {solid(1, 0, 0)});
        const auto p = thumbnail_pixels(d.doc, id, c.size);
        ASSERT_TRUE(p) << c.w << "x" << c.h;
        EXPECT_EQ(p->width, c.px_w) << c.w << "x" << c.h;
        EXPECT_EQ(p->height, c.px_h) << c.w << "x" << c.h;
        EXPECT_EQ(p->rgba.size(), std::size_t{p->width} * p->height * 4);
        // Sampled in the middle, where the fill is solid and the edges cannot blend in.
        EXPECT_EQ(pixel(*p, p->width / 2, p->height / 2), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    }
    // A layer without an area and an id that is not in the document both give no picture, not an
    // empty one.
    EXPECT_FALSE(thumbnail_pixels(d.doc, d.rect(d.page, 5, 5, 0, 0, {solid(1, 0, 0)}), 100));
    EXPECT_FALSE(thumbnail_pixels(d.doc, 9999, 100));
}

TEST(ThumbnailPixels, ASliceShowsItsPagesLayersWithinItsArea) {
    Doc d;
    d.rect(d.page, 0, 0, 50, 100, {solid(0, 0, 1)});
    d.rect(d.page, 50, 0, 50, 100, {solid(0, 1, 0)});
    // The slice covers the right half of the blue and the left half of the green rectangle.
    const NodeId slice = d.add(d.page, model::Slice{}, 25, 0, 50, 100);
    // The slice's larger side is 100, so the scale is 1 and a pixel is a page unit: pixel 10 is
    // page x 35, in the blue rectangle, and pixel 40 is page x 65, in the green one.
    const auto p = thumbnail_pixels(d.doc, slice, 100);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 50u);
    EXPECT_EQ(p->height, 100u);
    EXPECT_EQ(pixel(*p, 10, 50), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*p, 40, 50), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}

TEST(SubtreeUnchanged, SharedRecordsOnlyAndBoundedDepth) {
    Doc d;
    const NodeId a = d.add(d.page, model::Component{}, 0, 0, 100, 100);
    const NodeId inner = d.rect(a, 0, 0, 10, 10);
    const NodeId b = d.add(d.page, model::Component{}, 200, 0, 100, 100);
    d.rect(b, 0, 0, 10, 10);
    // The copy shares its node records with d.doc until one is written, and that sharing is what
    // the function looks at.
    const model::Document before = d.doc;
    d.node(inner).width = 20;  // a private copy of the inner layer only
    // The component's own record is still shared; the changed child alone makes its subtree count
    // as changed, and the sibling component is not affected.
    EXPECT_FALSE(subtree_unchanged(before.nodes, d.doc.nodes, a));
    EXPECT_TRUE(subtree_unchanged(before.nodes, d.doc.nodes, b));
    EXPECT_FALSE(subtree_unchanged(before.nodes, d.doc.nodes, 9999));

    // Equal contents in other records count as changed.
    Doc other;
    const NodeId c = other.add(other.page, model::Component{}, 0, 0, 100, 100);
    const model::Document copy = other.doc;
    // Writes the width it already had. The write still gives the node a record of its own, so the
    // answer is "changed": a needless render is accepted in exchange for not comparing contents.
    other.node(c).width = 100;
    EXPECT_FALSE(subtree_unchanged(copy.nodes, other.doc.nodes, c));

    Doc big;
    const NodeId frame = big.add(big.page, model::Frame{}, 0, 0, 10, 10);
    // With the frame itself this makes one node more than 20,000. The search then gives up and
    // reports a change, even though the node map is compared with itself; a single child is still
    // found unchanged.
    for (int i = 0; i < 20000; ++i)
        big.rect(frame, 0, 0, 1, 1);
    EXPECT_FALSE(subtree_unchanged(big.doc.nodes, big.doc.nodes, frame));  // 20,001 nodes
    EXPECT_TRUE(subtree_unchanged(big.doc.nodes, big.doc.nodes, big.doc.nodes.find(frame)->children.front()));
}

// A pool that runs its tasks only when told, an uploader that hands out numbered textures, and a
// renderer that records what it was asked for.
struct FakePool {
    // Renders that were started but not run yet; a test decides with run() when they finish.
    std::vector<std::function<void()>> tasks;
    std::vector<NodeId> rendered;
    std::vector<float> sizes;
    std::size_t uploads = 0;
    // The callbacks hold the address of this object, so it must not be moved or copied while the
    // pass is in use. The pass itself may be moved out, as the drag test does; its callbacks then
    // still write to this object.
    ThumbnailPass pass{[this](std::function<void()> t) { tasks.push_back(std::move(t)); },
                       [this](const model::Document& doc, NodeId id, float size) {
                           rendered.push_back(id);
                           sizes.push_back(size);
                           return thumbnail_pixels(doc, id, size);
                       },
                       [this](const ThumbnailPixels& p) -> std::optional<ThumbnailTexture> {
                           ++uploads;
                           // The counter is raised first, so the first texture id is 1 and none of
                           // them is null. The ids are compared but never followed as pointers.
                           return ThumbnailTexture{reinterpret_cast<void*>(uploads), p.width, p.height, {}};
                       }};
    void run() {
        // Takes the batch out before running it, so a task queued by a running task waits for the
        // next run().
        auto now = std::move(tasks);
        tasks.clear();
        for (auto& t : now)
            t();
    }
};

// Keys without a library name, which stand for layers of the open document.
std::vector<ThumbnailKey> local_keys(const std::vector<NodeId>& ids) {
    std::vector<ThumbnailKey> out;
    for (NodeId id : ids)
        out.push_back({std::nullopt, id});
    return out;
}

TEST(ThumbnailPass, EightStartedAFrameOverThreeFramesAndUnrenderableLayersAreNotRetried) {
    Doc d;
    std::vector<NodeId> ids;
    // Nineteen layers that can be rendered and one without an area make 20 requests, which split
    // into 8, 8 and 4.
    for (int i = 0; i < 19; ++i)
        ids.push_back(d.rect(d.page, 20.0 * i, 0, 10, 10, {solid(1, 0, 0)}));
    const NodeId empty = d.rect(d.page, 0, 50, 0, 0);
    ids.push_back(empty);
    const auto doc = std::make_shared<const model::Document>(d.doc);
    const ThumbnailSources sources{{std::nullopt, doc}};
    const auto requests = local_keys(ids);

    FakePool f;
    std::vector<std::size_t> started, entries;
    std::vector<bool> more;
    for (int frame = 0; frame < 4; ++frame) {
        // The same requests are passed in each frame, as a panel does while it shows the same
        // tiles; the pass itself has to know which ones are running or done.
        const auto r = f.pass.frame(sources, requests, 64, 1.0 + frame);
        started.push_back(r.started);
        more.push_back(r.more);
        // Read before the run, so it counts the results of earlier frames: 0, then 8, 16 and 20.
        // The layer without an area is counted too, as its entry records that there is nothing to
        // show.
        entries.push_back(f.pass.size());
        f.run();
    }
    EXPECT_EQ(started, (std::vector<std::size_t>{8, 8, 4, 0}));
    EXPECT_EQ(more, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(entries, (std::vector<std::size_t>{0, 8, 16, 20}));
    EXPECT_EQ(f.rendered.size(), 20u);
    EXPECT_EQ(f.sizes.front(), 64);
    // The 0 × 0 layer holds an entry without a texture and is not rendered again.
    EXPECT_EQ(f.pass.find({std::nullopt, empty}), nullptr);
    EXPECT_EQ(f.pass.frame(sources, requests, 64, 6).started, 0u);
    // One fewer than the renders, because the layer without an area gave no pixels to upload.
    EXPECT_EQ(f.uploads, 19u);
    ASSERT_NE(f.pass.find({std::nullopt, ids[0]}), nullptr);
    // The layer is 10 wide and is enlarged at most twice, so the texture is 20 wide although 64
    // was asked for.
    EXPECT_EQ(f.pass.find({std::nullopt, ids[0]})->width, 20u);
    // A key from a source that is not there is skipped.
    EXPECT_EQ(f.pass.frame(sources, {{std::string("L"), ids[0]}}, 64, 9).started, 0u);
}

TEST(ThumbnailPass, ASetRendersItsDefaultVariant) {
    Doc d;
    const NodeId set = d.add(d.page, model::ComponentSet{}, 0, 0, 200, 100);
    d.add(set, model::Component{}, 100, 0, 50, 50, {solid(0, 1, 0)});
    const NodeId first = d.add(set, model::Component{}, 0, 0, 50, 50, {solid(1, 0, 0)});
    const NodeId lone = d.add(d.page, model::ComponentSet{}, 300, 0, 40, 40, {solid(0, 0, 1)});
    FakePool f;
    f.pass.frame({{std::nullopt, std::make_shared<const model::Document>(d.doc)}}, local_keys({set, lone}),
                 64, 1);
    f.run();
    // The keys name the two sets, but the first is rendered through its variant at the origin. The
    // set without variants is rendered itself.
    EXPECT_EQ(f.rendered, (std::vector<NodeId>{first, lone}));
}

TEST(ThumbnailPass, EditedLayersLoseTheirThumbnailsAtMostEveryFourTenthsOfASecond) {
    Doc d;
    const NodeId a = d.add(d.page, model::Component{}, 0, 0, 40, 40, {solid(1, 0, 0)});
    const NodeId inner = d.rect(a, 0, 0, 10, 10, {solid(0, 0, 1)});
    const NodeId b = d.add(d.page, model::Component{}, 100, 0, 40, 40, {solid(0, 1, 0)});
    const auto requests = local_keys({a, b});
    FakePool f;
    const auto v1 = std::make_shared<const model::Document>(d.doc);
    f.pass.frame({{std::nullopt, v1}}, requests, 64, 1.0);
    f.run();
    // Asks for nothing new; the frame is needed to take in the two results from the run before.
    f.pass.frame({{std::nullopt, v1}}, {}, 64, 1.1);
    ASSERT_EQ(f.pass.size(), 2u);

    // Changes a child of the first component only, so its thumbnail has to go while the second
    // component's stays.
    d.node(inner).width = 30;
    const auto v2 = std::make_shared<const model::Document>(d.doc);
    // The first check of a new cache runs; a change soon after waits and asks for a repaint.
    auto r = f.pass.frame({{std::nullopt, v2}}, {}, 64, 1.2);
    EXPECT_FALSE(r.repaint_after);
    EXPECT_EQ(f.pass.find({std::nullopt, a}), nullptr);
    EXPECT_NE(f.pass.find({std::nullopt, b}), nullptr);

    d.node(b).width = 50;
    const auto v3 = std::make_shared<const model::Document>(d.doc);
    r = f.pass.frame({{std::nullopt, v3}}, {}, 64, 1.3);
    ASSERT_TRUE(r.repaint_after);
    // The last check ran at 1.2 and the next may run at 1.6, so at 1.3 there are 0.3 seconds left.
    // The repaint is asked for so that the check happens even if no input arrives.
    EXPECT_NEAR(*r.repaint_after, 0.3, 1e-9);
    EXPECT_NE(f.pass.find({std::nullopt, b}), nullptr);  // kept while the document keeps changing
    r = f.pass.frame({{std::nullopt, v3}}, {}, 64, 1.6);
    EXPECT_FALSE(r.repaint_after);
    // At 1.6 the delayed check runs and finds the edit made before 1.3, so the change was put off
    // and not lost.
    EXPECT_EQ(f.pass.find({std::nullopt, b}), nullptr);
}

TEST(ThumbnailPass, ALibraryThatChangedDropsAllItsThumbnailsAndStaleRendersAreThrownAway) {
    Doc lib, local;
    const NodeId l1 = lib.add(lib.page, model::Component{}, 0, 0, 40, 40, {solid(1, 0, 0)});
    const NodeId l2 = lib.add(lib.page, model::Component{}, 50, 0, 40, 40, {solid(1, 0, 0)});
    const NodeId mine = local.add(local.page, model::Component{}, 0, 0, 40, 40, {solid(1, 0, 0)});
    const auto doc = std::make_shared<const model::Document>(local.doc);
    const auto lib1 = std::make_shared<const model::Document>(lib.doc);
    // Two keys from the library and one from the open document, to show that a change of one
    // source leaves the other alone.
    const std::vector<ThumbnailKey> requests{{"L", l1}, {"L", l2}, {std::nullopt, mine}};
    FakePool f;
    f.pass.frame({{std::nullopt, doc}, {"L", lib1}}, requests, 64, 1);
    f.run();
    f.pass.frame({{std::nullopt, doc}, {"L", lib1}}, {}, 64, 2);
    EXPECT_EQ(f.pass.size(), 3u);

    // Another copy of the package: every entry of that library goes, the document's stays.
    const auto lib2 = std::make_shared<const model::Document>(lib.doc);
    f.pass.frame({{std::nullopt, doc}, {"L", lib2}}, requests, 64, 3);
    EXPECT_EQ(f.pass.size(), 1u);
    EXPECT_NE(f.pass.find({std::nullopt, mine}), nullptr);
    // The same frame that dropped the entries started their renders again from the new package.
    // The document's own layer still has its entry and is not among them.
    EXPECT_EQ(f.pass.running(), 2u);

    // The package changes again before those renders come back: their results are dropped and the
    // keys rendered anew from the newest package.
    const auto lib3 = std::make_shared<const model::Document>(lib.doc);
    // Finishes the renders of the second package just before the third arrives, so their results
    // are already out of date when the next frame looks at them.
    f.run();
    const auto r = f.pass.frame({{std::nullopt, doc}, {"L", lib3}}, requests, 64, 4);
    EXPECT_EQ(r.uploaded, 0u);
    EXPECT_EQ(r.started, 2u);
    f.run();
    EXPECT_EQ(f.pass.frame({{std::nullopt, doc}, {"L", lib3}}, requests, 64, 5).uploaded, 2u);
    EXPECT_EQ(f.pass.size(), 3u);
}

TEST(AssetGridDrawn, ATileWithAThumbnailDrawsItInPlaceOfTheIcon) {
    struct Case {
        float tex_w, tex_h, ppp;
        ui_support::Rect expected;  // in a 130-point square at the origin
    };
    // In the first case the margins leave 130 - 28 = 102 points, so the picture is halved to 102
    // by 51 and starts at (130 - 51) / 2 = 39.5. In the last, 80 pixels at two a point cover 40
    // points, from 45 to 85.
    const Case cases[] = {
        {204, 102, 1, {14, 39.5f, 116, 90.5f}},  // 14 points of margin
        {50, 20, 1, {40, 55, 90, 75}},           // never enlarged
        {80, 80, 2, {45, 45, 85, 85}},           // a texture pixel a screen pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(tile_thumbnail_rect({0, 0, 130, 130}, c.tex_w, c.tex_h, c.ppp), c.expected) << c.tex_w;

    Doc d;
    const NodeId a = d.add(d.page, model::Component{}, 0, 0, 40, 40, {solid(1, 0, 0)});
    const NodeId b = d.add(d.page, model::Component{}, 100, 0, 40, 40, {solid(0, 1, 0)});
    FakePool f;
    // Asks for the first component alone, so the second tile has no thumbnail and has to fall back
    // to its icon.
    f.pass.frame({{std::nullopt, std::make_shared<const model::Document>(d.doc)}}, local_keys({a}), 64, 1);
    f.run();
    // A new document object, but with the same node records, so the open document's entry survives
    // and its texture can be looked up.
    f.pass.frame({{std::nullopt, std::make_shared<const model::Document>(d.doc)}}, {}, 64, 2);
    ASSERT_NE(f.pass.find({std::nullopt, a}), nullptr);

    AssetFolder folder{"/", "", {{"A", "A", a, false, false}, {"B", "B", b, false, false}}};
    testing::HeadlessUi ui(300, 400);
    std::vector<ThumbnailKey> requests;
    std::optional<AssetTileAction> action;
    std::vector<const ImDrawCmd*> images;
    std::vector<ImDrawCmd> cmds;
    ui.frame([&](ui_support::Ui& u) {
        asset_component_grid(u, {0, 0, 300, 400}, 300, std::nullopt, {folder}, false, {}, requests, action,
                             &f.pass);
        const ImDrawList* list = ImGui::GetWindowDrawList();
        // Copied inside the frame, because the draw list is reused once the frame is over.
        cmds.assign(list->CmdBuffer.begin(), list->CmdBuffer.end());
    });
    const void* texture = f.pass.find({std::nullopt, a})->id;
    EXPECT_TRUE(
        std::any_of(cmds.begin(), cmds.end(), [&](const ImDrawCmd& c) { return c.TextureId == texture; }));
    // The tile without a thumbnail paints the component icon, the one with a thumbnail does not: the
    // accent colour appears in one tile only.
    std::size_t accent_tiles[2] = {0, 0};
    for (const ui_support::PaintShape& s : ui.painter.shapes()) {
        // Takes filled shapes and lines in the icon's colour and leaves out outlined rectangles,
        // which are not counted as part of an icon.
        if (s.colour != ui_support::Colour{151, 71, 255, 255} ||
            s.kind == ui_support::PaintShape::Kind::stroke_rect)
            continue;
        // A path is placed by its first point and any other shape by its rectangle. The first tile
        // ends at 16 + 130 = 146, so what starts left of that belongs to it.
        const float x = s.points.empty() ? s.rect.x0 : s.points.front().x;
        ++accent_tiles[x < 16 + 130 ? 0 : 1];
    }
    EXPECT_EQ(accent_tiles[0], 0u);
    EXPECT_GT(accent_tiles[1], 0u);
}

TEST(AssetGridDrawn, TheDragGhostShowsTheThumbnailTintedAndAtMost56PointsWide) {
    testing::PanelInputBuilder b;
    const NodeId wide = b.add(model::Component{}, "Wide", 0, 0, 200, 100);
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    testing::HeadlessUi h(800, 600);
    FakePool f;
    *h.memory.shared<ThumbnailPass>(ui_support::key_id("asset_thumbnails")) = std::move(f.pass);
    // The panel looks its pass up under this same id, so it works with the fake pool's callbacks,
    // and the test can read the textures it ends up with.
    const auto pass = h.memory.shared<ThumbnailPass>(ui_support::key_id("asset_thumbnails"));
    std::vector<ImDrawCmd> cmds;
    std::vector<ImDrawVert> verts;
    const auto frame = [&] {
        h.frame([&](ui_support::Ui& ui) {
            assets_panel(app, ui, {0, 0, 280, 600});
            // The ghost goes to the foreground list and not to the window's, so that is the list
            // to copy, again while the frame is open.
            const ImDrawList* top = ImGui::GetForegroundDrawList();
            cmds.assign(top->CmdBuffer.begin(), top->CmdBuffer.end());
            verts.assign(top->VtxBuffer.begin(), top->VtxBuffer.end());
        });
    };
    // The panel asks for the thumbnail, the pool renders it and a later frame uploads it; three
    // rounds give each step its frame.
    for (int i = 0; i < 3; ++i) {
        frame();
        f.run();
    }
    const ThumbnailTexture* thumb = pass->find({std::nullopt, wide});
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->width, 2 * thumb->height);

    // A press on the tile, then a move of more than 3 points with the button held.
    h.move(40, 110);
    h.button(true);
    // The press needs a frame of its own while the pointer is on the tile; otherwise the drag
    // would seem to start over the canvas.
    frame();
    h.move(400, 300);
    frame();
    frame();
    // Over the canvas, outside the panel: drawn on the top layer, where no panel clips it.
    const auto ghost =
        std::find_if(cmds.begin(), cmds.end(), [&](const ImDrawCmd& c) { return c.TextureId == thumb->id; });
    ASSERT_NE(ghost, cmds.end());
    // The clip has to span the ghost's whole width around the pointer, 372 to 428, or part of it
    // would be cut off.
    EXPECT_LE(ghost->ClipRect.x, 400 - 28);
    EXPECT_GE(ghost->ClipRect.z, 400 + 28);
    // The ghost's image is the one quad of the top layer in the 85 % tint: 56 wide, 28 high, centred on
    // the pointer.
    std::vector<ImVec2> corners;
    // 85 % of 255 is 216.75, which rounds to 217 in all four channels. The tint tells the image's
    // corners from the other vertices in the list.
    for (const ImDrawVert& v : verts)
        if (v.col == IM_COL32(217, 217, 217, 217)) corners.push_back(v.pos);
    ASSERT_EQ(corners.size(), 4u);
    // Starts from an inverted box, so the first corner sets all four sides.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const ImVec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    // The width is held at 56 and the height follows the texture's 2 to 1 shape, which gives 28.
    EXPECT_FLOAT_EQ(x1 - x0, 56);
    EXPECT_FLOAT_EQ(y1 - y0, 28);
    EXPECT_FLOAT_EQ((x0 + x1) / 2, 400);
    EXPECT_FLOAT_EQ((y0 + y1) / 2, 300);
    h.button(false);
    frame();
}

// With Alt held over an instance, a component dragged from the panel marks that instance as the swap
// target in the tab's tool state (where the canvas and the tool report read it); moving off it or
// releasing clears it.
TEST(AssetGridDrawn, AnAltDragOverAnInstanceMarksItAsTheSwapTarget) {
    testing::PanelInputBuilder b;
    const NodeId main = b.add(model::Component{}, "Main", 0, 0, 100, 100);
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    // The component is 100 by 100, so its instance covers page x 300 to 400 and y 200 to 300.
    const auto made = engine::execute_command(app.session, "instance.create",
                                              json::Json{{"component", main}, {"x", 300}, {"y", 200}});
    ASSERT_TRUE(made);
    const NodeId inst = (*made)["id"].get<NodeId>();
    // The canvas right of the 280-point panel; screen (400, 300) is page (350, 250), inside the instance.
    app.canvas_rect = {280, 0, 800, 600};
    engine::ViewState& view = (*engine::current_tab(app.session))->view;
    view.zoom = 1;
    view.width = 520;
    view.height = 600;
    view.center_x = 490;
    view.center_y = 250;
    testing::HeadlessUi h(800, 600);
    const auto frame = [&] { h.frame([&](ui_support::Ui& ui) { assets_panel(app, ui, {0, 0, 280, 600}); }); };
    // Reads the target the way the tool report gives it, so the test covers both the state and
    // what is reported from it.
    const auto reported = [&] { return engine::canvas_tool_report(app.session)["overlay"]["swap_target"]; };
    frame();
    h.move(40, 110);
    h.button(true);
    frame();
    h.move(400, 300);
    frame();
    EXPECT_FALSE(app.session.tools.overlay.swap_target) << "no Alt, no swap";
    // Presses Alt without moving the pointer: the target has to follow the key as well as the
    // movement.
    h.set_modifiers(false, true);
    frame();
    EXPECT_EQ(app.session.tools.overlay.swap_target, inst);
    EXPECT_EQ(reported(), json::json_uint(inst));
    // Page (650, 450), well outside the instance, with Alt still held.
    h.move(700, 500);
    frame();
    EXPECT_FALSE(app.session.tools.overlay.swap_target);
    // Goes back onto the instance so that the release below has a target to clear; without this
    // the last check would prove nothing.
    h.move(400, 300);
    frame();
    ASSERT_EQ(app.session.tools.overlay.swap_target, inst);
    h.button(false);
    frame();
    EXPECT_FALSE(app.session.tools.overlay.swap_target);
    // The report gives null when there is no target, rather than the last id or 0.
    EXPECT_TRUE(reported().is_null());
}

// A finger held on a local tile is its secondary click: the tile's menu opens and nothing is placed; a
// tap places the component.
TEST(AssetGridDrawn, ALongTouchOnATileOpensItsMenuAndATapPlacesIt) {
    struct Case {
        std::string_view what;
        int held_frames;  // 60 a second
        bool menu;
    };
    // Six frames are 0.1 seconds and 36 are 0.6, and the loop below adds one more, so the long
    // touch is surely past its 0.6 seconds.
    for (const Case& c : {Case{"a tap", 6, false}, Case{"held 0.6 s", 36, true}}) {
        // Each case gets its own document, session and interface, so a menu or instance from one
        // cannot show up in the other.
        testing::PanelInputBuilder b;
        b.add(model::Component{}, "Wide", 0, 0, 200, 100);
        AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
        testing::HeadlessUi h(800, 600);
        const auto frame = [&] {
            h.frame([&](ui_support::Ui& ui) { assets_panel(app, ui, {0, 0, 280, 600}); });
        };
        frame();
        frame();
        // Taken after two idle frames, so what is added to the journal later comes from the touch.
        const std::size_t ran = app.session.journal.size();
        h.move(40, 110);
        h.touch(true);
        for (int i = 0; i <= c.held_frames; ++i)
            frame();
        h.touch(false);
        // The tap's command and the menu may need some frames after the finger is lifted before
        // they show.
        for (int i = 0; i < 3; ++i)
            frame();
        // The menu is recognised by the text of one of its items among the painted shapes.
        const bool menu = std::any_of(h.painter.shapes().begin(), h.painter.shapes().end(),
                                      [](const ui_support::PaintShape& s) {
                                          return s.text.find("Hide when publishing") != std::string::npos;
                                      });
        EXPECT_EQ(menu, c.menu) << c.what;
        // A tap adds exactly one journal entry, the placement; a long touch adds none, so lifting
        // the finger after the menu opened does not count as a tap.
        EXPECT_EQ(app.session.journal.size(), ran + (c.menu ? 0 : 1)) << c.what << ": placed on a tap only";
    }
}

}  // namespace
}  // namespace brendosta::ui
