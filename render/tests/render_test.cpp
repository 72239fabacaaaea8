#include "render/render.h"

#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "model/node_geometry.h"
#include "model/vector_network.h"
#include "render/draw.h"
#include "render/image_notes.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::Px;
using testing::px;
using testing::solid;

TEST(RenderRegion, ScaleAndSizeRules) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 10, 5, {solid(1, 0, 0)});
    const model::NodeId ids[1] = {r};
    struct Case {
        double scale;
        std::uint32_t w, h;
    };
    for (const Case& c : {Case{0, 10, 5}, Case{-1, 10, 5}, Case{NAN, 10, 5}, Case{INFINITY, 10, 5},
                          Case{100, 640, 320}, Case{2, 20, 10}}) {
        auto p = render_region(d.doc, ids, {0, 0, 10, 5}, c.scale);
        ASSERT_TRUE(p) << c.scale;
        EXPECT_EQ(p->width, c.w) << c.scale;
        EXPECT_EQ(p->height, c.h) << c.scale;
    }
    auto thin = render_region(d.doc, ids, {3, 0, 3, 5}, 1);
    ASSERT_TRUE(thin);
    EXPECT_EQ(thin->width, 1u);
    EXPECT_FALSE(render_region(d.doc, ids, {0, 0, 16385, 1}, 1));
    EXPECT_TRUE(render_region(d.doc, ids, {0, 0, 16384, 1}, 1));
    EXPECT_FALSE(render_region(d.doc, ids, {NAN, 0, 1, 1}, 1));
    auto full = render_region(d.doc, ids, {0, 0, 10, 5}, 1);
    EXPECT_EQ(px(*full, 9, 4), (Px{255, 0, 0, 255}));
}

TEST(RenderPage, BackgroundRules) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1.2f, 0, 0, 1});  // a channel out of range
    const RenderView view{0, 0, 1, 4, 3};
    const Pixmap p = render_page(d.doc, d.page, view, {});
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(px(p, x, y), (Px{0, 0, 0, 255}));
    RenderOptions o;
    o.background = model::Color{0, 0, 1, 1};
    const Pixmap missing = render_page(d.doc, 9999, view, o);
    EXPECT_EQ(px(missing, 2, 2), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(render_page(d.doc, 9999, view, {}), 0, 0), (Px{0, 0, 0, 0}));
}

TEST(RenderPage, DarkBackgroundThreshold) {
    EXPECT_TRUE(is_dark_background({0, 0, 0, 1}));
    EXPECT_FALSE(is_dark_background({1, 1, 1, 1}));
    EXPECT_TRUE(is_dark_background({0.46f, 0.46f, 0.46f, 1}));
    EXPECT_FALSE(is_dark_background({0.47f, 0.47f, 0.47f, 1}));
}

Doc scene_doc() {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    for (int i = 0; i < 30; ++i) {
        const model::NodeId id =
            d.rect(d.page, 17.0 * i, 9.5 * i, 120, 40, {solid(0.1f * (i % 10), 0.3f, 0.9f, 0.8f)});
        d.node(id).corners.radii = {8, 8, 8, 8};
    }
    return d;
}

TEST(RenderScene, BandsAndBytes) {
    Doc d = scene_doc();
    EXPECT_EQ(plan_scene_bands(d.doc, {0, 0, 1, 1000, 300}, 4), (std::vector<SceneBand>{{0, 300}}));
    EXPECT_EQ(plan_scene_bands(d.doc, {0, 0, 1, 1000, 301}, 4),
              (std::vector<SceneBand>{{0, 101}, {101, 101}, {202, 99}}));
    base::ThreadPool pool("test-render", 4);
    const RenderView view{0, 0, 1, 1000, 301};
    EXPECT_EQ(render_scene(d.doc, d.page, view, {}, pool), render_page(d.doc, d.page, view, {}));
}

// A vector layer too large to outline once per band: the bands share one outline of its fill and
// stroke, and give the bytes of the whole drawing.
TEST(RenderScene, BandsShareTheOutlinesOfAHugeVector) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    // A wavy ring of points.
    std::vector<geom::Point> ring;
    const std::size_t count = SceneGeometry::kMinSegments + 100;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = 2 * M_PI * double(i) / double(count);
        const double r = 280 + 12 * std::sin(a * 90);
        ring.push_back({450 + r * std::cos(a) * 1.5, 300 + r * std::sin(a)});
    }
    model::Vector v;
    v.network = model::vector_network_from_points(ring, true);
    const model::NodeId id = d.add(d.page, v, 20, 0, 900, 600, {solid(0.2f, 0.4f, 0.8f, 0.7f)});
    model::Node& n = d.node(id);
    ASSERT_TRUE(SceneGeometry::wants(n));
    n.strokes = {solid(0, 0, 0)};
    n.stroke->weight = 3;
    base::ThreadPool pool("test-huge-vector", 4);
    const RenderView view{0, 0, 1, 1000, 620};
    ASSERT_GT(plan_scene_bands(d.doc, view, 4).size(), 1u);
    const Pixmap whole = render_page(d.doc, d.page, view, {});
    EXPECT_EQ(render_scene(d.doc, d.page, view, {}, pool), whole);
    // Filled inside, stroked on the ring, blank outside.
    EXPECT_EQ(whole.pixel(470, 300)[2], 220);  // 0.8 at 0.7 over white
    EXPECT_LT(whole.pixel(470, 300)[0], 120);
    EXPECT_EQ(whole.pixel(990, 300)[0], 255);
}

// A stroke with more points than the outliner takes is left out with a note, told once, and the same note
// is found from the document before drawing; a stroke of the same points that fits says nothing.
TEST(RenderPage, AStrokeWithTooManyPointsIsToldOnce) {
    (void)take_left_out_notes();
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    std::vector<geom::Point> zigzag;
    for (int i = 0; i <= 40000; ++i)
        zigzag.push_back({i * 2.0, (i % 2) * 3.0});
    model::Vector v;
    v.network = model::vector_network_from_points(zigzag, false);
    std::vector<model::NodeId> ids;
    for (const model::StrokeJoin join : {model::StrokeJoin::round, model::StrokeJoin::miter}) {
        const model::NodeId id = d.add(d.page, v, 0, 0, 80000, 3);
        model::Node& n = d.node(id);
        n.name = join == model::StrokeJoin::round ? "Round" : "Miter";
        n.strokes = {solid(0, 0, 0)};
        n.stroke->weight = 1000;
        n.stroke->join = join;
        n.stroke->cap_start = n.stroke->cap_end = model::StrokeCap::none;
        ids.push_back(id);
    }
    const std::vector<std::string> expected{
        "the stroke of “Round” has more points than Pelto can draw (40002); it was left out"};
    EXPECT_EQ(left_out_notes(d.doc, ids), expected);
    const RenderView view{0, 0, 1, 40, 20};
    EXPECT_EQ(render_page(d.doc, d.page, view, {}).pixel(20, 10)[0], 0);
    render_page(d.doc, d.page, view, {});
    EXPECT_EQ(take_left_out_notes(), expected);
    // Only the round one is left out: hiding the miter one leaves the view blank.
    d.node(ids[1]).visible = false;
    EXPECT_EQ(render_page(d.doc, d.page, view, {}).pixel(20, 10)[0], 255);
}

// A dashed line with more dashes than are cut is drawn solid, and says so, from the document and once when
// drawn; the same pattern on a short line is cut into dashes and says nothing.
TEST(RenderPage, DashesTooManyToCutAreDrawnSolidWithANote) {
    (void)take_left_out_notes();
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    model::Vector v;
    const std::vector<geom::Point> long_points{{0, 5}, {20000, 5}};
    v.network = model::vector_network_from_points(long_points, false);
    const model::NodeId id = d.add(d.page, v, 0, 0, 20000, 10);
    model::Vector short_line;
    const std::vector<geom::Point> short_points{{0, 15}, {30, 15}};
    short_line.network = model::vector_network_from_points(short_points, false);
    const model::NodeId fits = d.add(d.page, short_line, 0, 0, 30, 20);
    for (const model::NodeId n : {id, fits}) {
        d.node(n).name = n == id ? "Long" : "Short";
        d.node(n).strokes = {solid(0, 0, 0)};
        d.node(n).stroke->weight = 4;
        d.node(n).stroke->dashes = {0.02, 0.02};
    }
    const std::vector<std::string> expected{
        "the stroke of “Long” has more dashes than Pelto can draw; it was drawn solid"};
    const std::vector<model::NodeId> ids{id, fits};
    EXPECT_EQ(left_out_notes(d.doc, ids), expected);
    const RenderView view{0, 0, 1, 40, 20};
    const auto drawn = render_page(d.doc, d.page, view, {});
    EXPECT_EQ(drawn.pixel(20, 5)[0], 0);  // solid, as the note says
    render_page(d.doc, d.page, view, {});
    EXPECT_EQ(take_left_out_notes(), expected);
}

// The record tells a stroke left out once for each document that draws it (the editor's tabs), though
// their layers share ids and the later ones find the refused outline in the cache; the bands of a render
// on other threads tell it for the caller's document.
TEST(RenderPage, AStrokeLeftOutIsToldOnceForEachDocument) {
    (void)take_left_out_notes();
    Doc d;
    std::vector<geom::Point> zigzag;
    for (int i = 0; i <= 40000; ++i)
        zigzag.push_back({i * 2.0, (i % 2) * 3.0});
    model::Vector v;
    v.network = model::vector_network_from_points(zigzag, false);
    model::Node& n = d.node(d.add(d.page, v, 0, 0, 80000, 3));
    n.name = "Zigzag";
    n.strokes = {solid(0, 0, 0)};
    n.stroke->weight = 1000;
    n.stroke->join = model::StrokeJoin::round;
    const std::string note =
        "the stroke of “Zigzag” has more points than Pelto can draw (40002); it was left out";
    const RenderView view{0, 0, 1, 40, 20};
    base::ThreadPool pool("test-told", 3);
    const RenderView tall{0, 0, 0.0045, 1000, 620};
    ASSERT_GT(plan_scene_bands(d.doc, tall, 3).size(), 1u);
    struct Step {
        std::uint64_t document;
        bool banded;
        std::size_t told;
    };
    for (const Step& s : {Step{1, false, 1}, Step{1, false, 0}, Step{2, false, 1}, Step{1, true, 0},
                          Step{3, true, 1}, Step{2, false, 0}}) {
        const LeftOutScope scope(s.document);
        if (s.banded)
            (void)render_scene(d.doc, d.page, tall, {}, pool);
        else
            (void)render_page(d.doc, d.page, view, {});
        EXPECT_EQ(take_left_out_notes(), std::vector<std::string>(s.told, note))
            << "document " << s.document << (s.banded ? ", banded" : "");
    }
    EXPECT_EQ(left_out_scope(), 0u);
}

// A text layer's stroke goes around its glyphs: past the outliner's points it is left out, and told from
// the document before drawing; a thin one says nothing.
TEST(RenderPage, ATextStrokeWithTooManyPointsIsTold) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    model::TextData t;
    t.characters = std::string(3000, 'o');
    t.style.font_size = 12;
    const model::NodeId id = d.add(d.page, model::Text{t}, 0, 0, 400, 600, {solid(0, 0, 1)});
    model::Node& n = d.node(id);
    n.name = "Words";
    n.strokes = {solid(0, 0, 0)};
    n.stroke->weight = 1000;
    n.stroke->join = model::StrokeJoin::round;
    n.stroke->align = model::StrokeAlign::center;
    const model::NodeId ids[] = {id};
    const std::vector<std::string> notes = left_out_notes(d.doc, ids);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].starts_with("the stroke of “Words” has more points than Pelto can draw ("))
        << notes[0];
    // Left out: the page beside the glyphs stays white.
    const Pixmap p = render_page(d.doc, d.page, {-100, 0, 1, 40, 20}, {});
    EXPECT_EQ(px(p, 20, 10), (Px{255, 255, 255, 255}));
    n.stroke->weight = 1;
    n.stroke->join = model::StrokeJoin::miter;
    EXPECT_TRUE(left_out_notes(d.doc, ids).empty());
}

// A wide stroke of a dense zigzag stacks about 10⁵ overlapping edges over each pixel column: the sums of
// their coverage once overflowed. The stroke covers its band and leaves the page outside it.
TEST(RenderPage, TensOfThousandsOfOverlappingEdgesCoverOnce) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    std::vector<geom::Point> zigzag;
    for (int i = 0; i <= 40000; ++i)
        zigzag.push_back({i * 0.01, (i % 2) * 3.0});
    model::Vector v;
    v.network = model::vector_network_from_points(zigzag, false);
    const model::NodeId id = d.add(d.page, v, 600, 600, 400, 3);
    model::Node& n = d.node(id);
    n.strokes = {solid(0, 0, 0)};
    n.stroke->weight = 1000;
    n.stroke->join = model::StrokeJoin::miter;
    n.stroke->cap_start = n.stroke->cap_end = model::StrokeCap::none;
    n.stroke->align = model::StrokeAlign::center;
    // The whole stroke, and a close view of its middle.
    struct Case {
        RenderView view;
        std::uint32_t inside_x, inside_y;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> outside;
    };
    const Case cases[] = {
        {{0, 0, 1, 1600, 1200}, 800, 601, {{800, 590}, {800, 615}, {50, 601}, {1550, 601}}},
        {{780, 591.5, 4, 200, 80}, 100, 40, {{100, 0}, {100, 79}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.scale);
        const Pixmap p = render_page(d.doc, d.page, c.view, {});
        EXPECT_EQ(px(p, c.inside_x, c.inside_y), (Px{0, 0, 0, 255}));
        for (const auto& [x, y] : c.outside)
            EXPECT_EQ(px(p, x, y), (Px{255, 255, 255, 255})) << x << ", " << y;
    }
}

// Long edges crossing the bands' borders, as the strokes and fills of a star give, are rasterised whole in
// every band: the bands give the bytes of the whole drawing, at any scale and offset.
TEST(RenderScene, LongEdgesAcrossBandsGiveTheWholeBytes) {
    struct Case {
        const char* name;
        double weight;  // 0: filled
        double scale, y;
    };
    const Case cases[] = {
        {"thin stroke", 1, 1, 0},
        {"wide stroke", 60, 1, 0},
        {"stroke, scaled and offset", 20, 0.73, 37.25},
        {"filled", 0, 1.3, -11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
        std::vector<geom::Point> star;
        for (int i = 0; i < 7; ++i) {
            const double a = 2 * M_PI * double(i * 3 % 7) / 7.0;
            star.push_back({500 + 450 * std::cos(a), 400 + 380 * std::sin(a)});
        }
        model::Vector v;
        v.network = model::vector_network_from_points(star, true);
        const model::NodeId id = d.add(d.page, v, 0, 0, 1000, 800, {});
        model::Node& n = d.node(id);
        if (c.weight > 0) {
            n.strokes = {solid(0.1f, 0.2f, 0.7f, 0.9f)};
            n.stroke->weight = c.weight;
            n.stroke->align = model::StrokeAlign::center;
        } else {
            n.fills = {solid(0.6f, 0.1f, 0.2f, 0.8f)};
        }
        base::ThreadPool pool("test-long-edges", 4);
        const RenderView view{0, c.y, c.scale, 1000, 800};
        ASSERT_GT(plan_scene_bands(d.doc, view, 4).size(), 1u);
        EXPECT_EQ(render_scene(d.doc, d.page, view, {}, pool), render_page(d.doc, d.page, view, {}));
    }
}

// A long stroke outline of a layer that is not a vector (a large ellipse's) is put in the rasteriser's
// form once for all bands, made again only for another outline, and the bands give the whole bytes.
TEST(RenderScene, BandsShareALongStrokeOutline) {
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    model::Ellipse e;
    e.sweep = 2 * M_PI;
    const model::NodeId id = d.add(d.page, e, 4000, 2000, 2e5, 1.25e5, {solid(0.9f, 0.5f, 0.1f)});
    model::Node& n = d.node(id);
    n.strokes = {solid(0, 0.2f, 0.5f, 0.8f)};
    n.stroke->weight = 3000;
    n.stroke->align = model::StrokeAlign::center;
    const auto source = model::node_shape_path(n);
    ASSERT_TRUE(source);
    const SharedPath outline = node_stroke_outline(n, *source, true);
    ASSERT_GE(outline->els.size(), SceneGeometry::kMinSegments);
    SceneGeometry shared;
    const auto first = shared.stroke_raster(id, outline);
    ASSERT_TRUE(first->path);
    EXPECT_EQ(shared.stroke_raster(id, outline), first);
    const auto other = std::make_shared<const geom::Path>(*outline);
    EXPECT_NE(shared.stroke_raster(id, other), first);
    base::ThreadPool pool("test-long-stroke", 4);
    const RenderView view{0, 0, 0.0045, 1000, 620};
    ASSERT_GT(plan_scene_bands(d.doc, view, 4).size(), 1u);
    const Pixmap whole = render_page(d.doc, d.page, view, {});
    EXPECT_EQ(render_scene(d.doc, d.page, view, {}, pool), whole);
    EXPECT_LT(whole.pixel(18, 290)[0], 100);   // the stroke on the left end
    EXPECT_GT(whole.pixel(450, 290)[0], 200);  // the fill inside
}

// A text of many bands of lines drawn in bands of the output: each band of the output fills only the
// lines near it, and the bytes are those of the whole page drawn at once, scaled, offset and with a
// decoration that runs through every line.
TEST(RenderScene, ALongTextInBandsGivesTheWholeBytes) {
    struct Case {
        const char* name;
        RenderView view;
        bool underline;
    } cases[] = {
        {"plain", {0, 0, 1, 420, 1400}, false},
        {"scaled and offset", {-3.5, 11.25, 1.7, 700, 1500}, false},
        {"underlined", {0, 200, 1, 420, 900}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
        model::TextData t;
        for (int i = 0; i < 700; ++i)
            t.characters += "Lorem ipsum dolor sit amet. ";
        t.style.font_size = 11;
        if (c.underline) t.style.decoration = model::TextDecoration::underline;
        d.add(d.page, model::Text{t}, 0, 0, 400, 1400, {solid(0.1f, 0.1f, 0.2f)});
        base::ThreadPool pool("test-long-text", 4);
        ASSERT_GT(plan_scene_bands(d.doc, c.view, 4).size(), 1u);
        const Pixmap whole = render_page(d.doc, d.page, c.view, {});
        EXPECT_EQ(render_scene(d.doc, d.page, c.view, {}, pool), whole);
    }
}

// An image drawn a strip of rows at a time is the whole image's bytes at every strip height: strips that
// cut glyphs, curves on half sub-pixels and gradients; layers a strip cannot draw exactly (a shadow or
// blur reaching across strip edges, an isolated group) draw the whole image once.
TEST(RegionRows, EveryStripHeightGivesTheWholeImage) {
    auto effect = [](model::EffectKind kind) {
        model::Effect e;
        e.kind = std::move(kind);
        return e;
    };
    model::Paint gradient;
    gradient.kind = model::Gradient{
        model::GradientKind::linear, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}}, {0, 0}, {1, 1}, {0, 1}};
    model::Paint darker = solid(0.2f, 0.6f, 0.3f, 0.8f);
    darker.blend = model::BlendMode::plusDarker;
    struct Case {
        const char* name;
        double scale;
        std::function<void(Doc&)> build;
        bool in_strips;
    };
    auto long_text = [](Doc& d, double y, float size, std::optional<model::NodeId> parent = {}) {
        model::TextData t;
        for (int i = 0; i < 14; ++i)
            t.characters += "Lorem ipsum dolor sit amet, quis nostrud. ";
        t.style.font_size = size;
        t.style.decoration = model::TextDecoration::underline;
        return d.add(parent.value_or(d.page), model::Text{t}, 0.3, y, 310, 140, {solid(0.1f, 0.1f, 0.2f)});
    };
    const Case cases[] = {
        {"long text", 1, [&](Doc& d) { long_text(d, 0.25, 13); }, true},
        {"text scaled, shapes on half sub-pixels", 1.7,
         [&](Doc& d) {
             long_text(d, 10.125, 9);
             d.add(d.page, model::Ellipse{}, 20.5, 30.125, 200.25, 133.375, {gradient});
             const model::NodeId faint =
                 d.add(d.page, model::Ellipse{}, 100.25, 0.5, 80, 130.5, {solid(0, 1, 0)});
             d.node(faint).opacity = 0.6f;  // folded into its one paint
             const model::NodeId r = d.rect(d.page, -4.5, 40.0625, 330, 7.5, {darker});
             d.node(r).transform = geom::Affine::rotate(0.3) * d.node(r).transform;
             const model::NodeId s = d.rect(d.page, 60, 90.5, 120, 100.75, {solid(0, 0, 0, 0.4f, 0.5f)});
             d.node(s).strokes = {solid(1, 0, 0)};
             d.node(s).stroke->weight = 3.5;
         },
         true},
        {"drop shadow across strips", 1,
         [&](Doc& d) {
             long_text(d, 0, 11);
             const model::NodeId r = d.rect(d.page, 40, 100, 100, 100, {solid(0, 0.5f, 1)});
             d.node(r).effects.push_back(
                 effect(model::DropShadow{{.color = {0, 0, 0, 1}, .offset = {0, 30}, .radius = 12}}));
         },
         false},
        {"blurred group", 1,
         [&](Doc& d) {
             const model::NodeId g = d.add(d.page, model::Group{}, 0, 0, 300, 500);
             long_text(d, 0, 12, g);
             d.node(g).effects.push_back(effect(model::LayerBlur{{.radius = 6}}));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        c.build(d);
        const std::vector<model::NodeId> ids = d.node(d.page).children;
        const auto painted = painted_layers(d.doc, ids);
        ASSERT_TRUE(painted);
        const auto whole = render_region(d.doc, painted->ids, painted->area, c.scale);
        ASSERT_TRUE(whole);
        for (const std::uint32_t strip : {1u, 7u, 13u, 64u, 97u, whole->height - 1}) {
            SCOPED_TRACE(strip);
            auto rows = RegionRows::make(d.doc, painted->ids, painted->area, c.scale, strip);
            ASSERT_TRUE(rows);
            ASSERT_EQ(rows->width(), whole->width);
            ASSERT_EQ(rows->height(), whole->height);
            EXPECT_EQ(rows->in_strips(), c.in_strips);
            std::uint32_t differing = 0;
            for (std::uint32_t y = 0; y < whole->height; ++y)
                if (std::memcmp(rows->row(y), whole->row(y), whole->stride()) != 0) ++differing;
            EXPECT_EQ(differing, 0u);
        }
    }
}

// A text of several bands of lines drawn in strips: a strip makes only the lines whose ink it has seen
// reach it, and the glyphs cut by its edges give the whole image's bytes, at scales that put the edges at
// every place in a line, with two sizes of type and a decoration through every line.
TEST(RegionRows, ALongTextsStripsGiveTheWholeImage) {
    Doc d;
    model::TextData t;
    for (int i = 0; i < 120; ++i)
        t.characters += "Lorem ipsum dolor sit amet, quis nostrud. ";
    t.style.font_size = 11;
    t.style.decoration = model::TextDecoration::underline;
    model::StyleRun large{t.characters.size() / 3, t.characters.size() / 2, t.style};
    large.style.font_size = 23;
    t.runs.push_back(large);
    t.auto_resize = model::TextAutoResize::none;  // wrapped at the box's width
    d.add(d.page, model::Text{t}, 0.3, 0.25, 330, 1300, {solid(0.1f, 0.1f, 0.2f)});
    const std::vector<model::NodeId> ids = d.node(d.page).children;
    const auto painted = painted_layers(d.doc, ids);
    ASSERT_TRUE(painted);
    for (const double scale : {0.45, 1.0, 2.3}) {
        SCOPED_TRACE(scale);
        const auto whole = render_region(d.doc, painted->ids, painted->area, scale);
        ASSERT_TRUE(whole);
        for (const std::uint32_t strip : {13u, 97u}) {
            SCOPED_TRACE(strip);
            auto rows = RegionRows::make(d.doc, painted->ids, painted->area, scale, strip);
            ASSERT_TRUE(rows);
            ASSERT_EQ(rows->height(), whole->height);
            EXPECT_TRUE(rows->in_strips());
            std::uint32_t differing = 0, inked = 0;
            for (std::uint32_t y = 0; y < whole->height; ++y) {
                if (std::memcmp(rows->row(y), whole->row(y), whole->stride()) != 0) ++differing;
                for (std::uint32_t x = 0; x < whole->width; ++x)
                    if (whole->pixel(x, y)[3] != 0) {
                        ++inked;
                        break;
                    }
            }
            EXPECT_EQ(differing, 0u);
            EXPECT_GT(inked, whole->height / 3);
        }
    }
}

// A page drawn a strip at a time is the whole page's image drawn in one pass, its background and every
// layer: a long text at scales whose strip edges cut its lines, and a vector of many segments whose
// outline the strips share. A shadow, which a window cannot draw exactly, and a small page are drawn
// whole, by render_scene.
TEST(RegionRows, APagesStripsGiveItsWholeImage) {
    struct Case {
        const char* name;
        RenderView view;
        bool shadow;
        bool in_strips;
        bool vector = false;
    };
    const Case cases[] = {
        {"long text", {0, 0, 1, 600, 4000}, false, true},
        {"scaled and offset", {-3.5, 11.25, 1.3, 600, 5200}, false, true},
        {"a vector of many segments", {0, 0, 1, 600, 4000}, false, true, true},
        {"with a shadow", {0, 0, 1, 600, 4000}, true, false},
        {"small", {0, 0, 0.2, 120, 800}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        d.node(d.page).kind = testing::page_with({0.95f, 0.9f, 0.8f, 1});
        model::TextData t;
        for (int i = 0; i < 600; ++i)
            t.characters += "Lorem ipsum dolor sit amet. ";
        t.style.font_size = 11;
        t.auto_resize = model::TextAutoResize::none;
        d.add(d.page, model::Text{t}, 0, 0, 400, 4000, {solid(0.1f, 0.1f, 0.2f)});
        if (c.vector) {
            std::vector<geom::Point> zigzag;
            for (int i = 0; i < 5000; ++i)
                zigzag.push_back({300 + (i % 2 ? 250.0 : 20.0) + 10 * std::sin(i * 0.01), 3900.0 * i / 4999});
            model::Vector v;
            v.network = model::vector_network_from_points(zigzag, true);
            d.add(d.page, v, 0, 0, 600, 3900, {solid(0.7f, 0.2f, 0.1f, 0.6f)});
        }
        if (c.shadow) {
            const model::NodeId r = d.rect(d.page, 40, 100, 100, 900, {solid(0, 0.5f, 1, 0.5f)});
            model::Effect e;
            e.kind = model::DropShadow{{.color = {0, 0, 0, 1}, .offset = {0, 30}, .radius = 12}};
            d.node(r).effects.push_back(e);
        }
        // A page drawn whole is render_scene's, as before strips; the strips are the one pass's image.
        const Pixmap whole =
            c.in_strips ? render_page(d.doc, d.page, c.view, {}) : render_scene(d.doc, d.page, c.view, {});
        RegionRows rows = RegionRows::page(d.doc, d.page, c.view);
        ASSERT_EQ(rows.width(), whole.width);
        ASSERT_EQ(rows.height(), whole.height);
        EXPECT_EQ(rows.in_strips(), c.in_strips);
        std::uint32_t differing = 0;
        for (std::uint32_t y = 0; y < whole.height; ++y)
            if (std::memcmp(rows.row(y), whole.row(y), whole.stride()) != 0) ++differing;
        EXPECT_EQ(differing, 0u);
    }
}

// The renderer's own strip height: an image whose whole pixmap is small is drawn at once (strips would
// each draw again the text lines around them); a large one in strips, the whole image's size at any scale.
TEST(RegionRows, OnlyALargeImageIsDrawnInStrips) {
    struct Case {
        double width, height, scale;
        bool in_strips;
    };
    const Case cases[] = {{300, 200, 1, false},  {1000, 2000, 1, false}, {1000, 2200, 1, true},
                          {1000, 1100, 2, true}, {780, 12000, 1, true},  {780, 12000, 0.25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        Doc d;
        d.rect(d.page, 0, 0, c.width, c.height, {solid(0.2f, 0.4f, 0.6f)});
        const std::vector<model::NodeId> ids = d.node(d.page).children;
        const auto painted = painted_layers(d.doc, ids);
        ASSERT_TRUE(painted);
        const auto rows = RegionRows::make(d.doc, painted->ids, painted->area, c.scale);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->in_strips(), c.in_strips);
        EXPECT_EQ(rows->height(), std::uint32_t(std::lround(c.height * c.scale)));
    }
}

TEST(RenderScene, HugeViewsAreClampedBeforeBanding) {
    Doc d;
    const auto bands = plan_scene_bands(d.doc, {0, 0, 1, 1000, 4'000'000'000u}, 16);
    std::uint32_t rows = 0;
    for (const auto& b : bands) {
        EXPECT_LE(b.rows, 1024u);
        rows += b.rows;
    }
    EXPECT_EQ(bands.size(), 16u);
    EXPECT_EQ(rows, 16384u);
}

TEST(RenderScene, EffectMarginsKeepBytesEqual) {
    Doc d = scene_doc();
    model::Effect blur;
    blur.kind = model::BackgroundBlur{};
    d.node(d.node(d.page).children[3]).effects.push_back(blur);
    base::ThreadPool pool("test-margin", 3);
    const RenderView view{0, 0, 1, 1000, 400};
    EXPECT_EQ(render_scene(d.doc, d.page, view, {}, pool), render_page(d.doc, d.page, view, {}));
}

// A view as wide as the largest layer pixmap still gets the effects that reach in from past its sides: a
// blurred band wider than the view stays solid at both ends, and the shadows of layers just outside it
// fall inside. Its first and last columns are those of narrow views at the same places. Such layers are
// drawn in tiles, the seam between the last two within the last columns: a tile that reads its backdrop
// (the layer's own or one inside it) reads it as one pixmap would, not as the tile before it left it.
TEST(RenderPage, EffectsReachPastTheSidesOfTheWidestView) {
    constexpr std::uint32_t kWide = 16384, kNarrow = 400, kRows = 24;
    // A narrow view's backdrop ends at its inner side: the columns compared keep clear of that.
    constexpr std::uint32_t kCompared = 280;
    auto effect = [](model::EffectKind kind) {
        model::Effect e;
        e.kind = std::move(kind);
        return e;
    };
    const model::Effect blur = effect(model::LayerBlur{{.radius = 20}});
    const model::Effect backdrop = effect(model::BackgroundBlur{{.radius = 12}});
    model::Glass lens;
    lens.depth = 10;
    const model::Effect glass = effect(lens);
    const model::Effect shadow_right =
        effect(model::DropShadow{{.color = {0, 0, 0, 1}, .offset = {150, 0}, .radius = 6}});
    const model::Effect shadow_left =
        effect(model::DropShadow{{.color = {0, 0, 0, 1}, .offset = {-150, 0}, .radius = 6}});
    struct Case {
        const char* name;
        double x0, x1;  // of the layer
        std::vector<model::Effect> effects;
        int column;                     // one that must be drawn dark in the wide view; -1 for none
        bool in_blurred_group = false;  // the layer inside a blurred group as wide
    };
    const double wide = kWide;
    const Case cases[] = {
        {"blurred band", -3000, wide + 3000, {blur}, 0},
        {"shadow from the left", -200, -10, {shadow_right}, 60},
        {"shadow from the right", wide + 10, wide + 200, {shadow_left}, int(kWide) - 60},
        {"blurred band over a blurred backdrop", -3000, wide + 3000, {blur, backdrop}, -1},
        {"glass band", -3000, wide + 3000, {blur, glass}, -1},
        {"shadowed band over a blurred backdrop", -3000, wide + 3000, {shadow_right, blur, backdrop}, -1},
        {"shadow over a blurred backdrop from the left", -200, -10, {backdrop, shadow_right}, 60},
        {"shadow over a blurred backdrop from the right",
         wide + 10,
         wide + 200,
         {shadow_left, backdrop},
         int(kWide) - 60},
        {"blurred backdrop in a blurred group", -3000, wide + 3000, {backdrop}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
        // Stripes for the backdrop to blur, on both sides of the seam.
        for (int k = 0; k < 4; ++k) {
            d.rect(d.page, 30 + 60 * k, -10, 20, 2 * kRows + 20, {solid(0, 0, 0)});
            d.rect(d.page, kWide - 250 + 60 * k, -10, 20, 2 * kRows + 20, {solid(0, 0, 0)});
        }
        model::NodeId parent = d.page;
        if (c.in_blurred_group) {
            parent = d.add(d.page, model::Frame{}, c.x0, -100, c.x1 - c.x0, 2 * kRows + 200);
            d.node(parent).effects = {blur};
        }
        const double left = c.in_blurred_group ? 0 : c.x0, top = c.in_blurred_group ? 0 : -100;
        // See-through where the backdrop is to show, opaque where a shadow must be dark.
        const float alpha = c.column >= 0 ? 1 : 0.5f;
        const model::NodeId id =
            d.rect(parent, left, top, c.x1 - c.x0, 2 * kRows + 200, {solid(0, 0, 1, 1, alpha)});
        d.node(id).effects = c.effects;
        const Pixmap wide_view = render_page(d.doc, d.page, {0, 0, 1, kWide, kRows}, {});
        if (c.column >= 0) EXPECT_LT(wide_view.pixel(std::uint32_t(c.column), kRows / 2)[0], 20);
        for (const double at : {0.0, double(kWide - kNarrow)}) {
            const Pixmap narrow = render_page(d.doc, d.page, {at, 0, 1, kNarrow, kRows}, {});
            const std::uint32_t from = at == 0 ? 0 : kNarrow - kCompared;
            int differing = -1;
            for (std::uint32_t y = 0; y < kRows && differing < 0; ++y)
                if (std::memcmp(narrow.pixel(from, y), wide_view.pixel(std::uint32_t(at) + from, y),
                                kCompared * 4) != 0)
                    differing = int(y);
            EXPECT_EQ(differing, -1) << "from " << at;
        }
    }
}

TEST(DrawNode, OpacityFoldsIntoOneFillAndIsolatesTwo) {
    Doc d;
    const model::NodeId one = d.rect(d.page, 0, 0, 4, 4, {solid(1, 0, 0, 1, 0.8f)});
    d.node(one).opacity = 0.5f;
    const model::NodeId two = d.rect(d.page, 10, 0, 4, 4, {solid(1, 0, 0), solid(1, 0, 0)});
    d.node(two).opacity = 0.5f;
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 16, 4}, {});
    EXPECT_EQ(px(p, 1, 1), (Px{102, 0, 0, 102}));
    // Drawn one by one at half opacity the two fills would reach alpha 0.75; as a layer they stay at 0.5.
    EXPECT_EQ(px(p, 11, 1), (Px{128, 0, 0, 128}));
}

TEST(DrawNode, PlusDarkerFillBurnsTheFillBelowWithinItsShape) {
    Doc d;
    model::Paint burn = solid(0.6f, 0.6f, 0.6f);
    burn.blend = model::BlendMode::plusDarker;
    d.rect(d.page, 0, 0, 4, 600, {solid(0.6f, 0.6f, 0.6f), burn});  // taller than one strip
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 6, 600}, {});
    EXPECT_EQ(px(p, 1, 10), (Px{51, 51, 51, 255}));
    EXPECT_EQ(px(p, 1, 590), (Px{51, 51, 51, 255}));
    EXPECT_EQ(px(p, 5, 300), (Px{0, 0, 0, 0}));
}

TEST(DrawNode, InsideStrokeIsAnEvenOddRing) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 10, 10);
    model::Node& n = d.node(r);
    n.strokes = {solid(0, 0, 0)};
    n.stroke->weight = 2;
    n.stroke->align = model::StrokeAlign::inside;
    const auto geometry = node_stroke_geometry(d.doc, n);
    ASSERT_TRUE(geometry);
    EXPECT_TRUE(geometry->second);
    const std::size_t cached = stroke_outline_cache_size();
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 12, 12}, {});
    EXPECT_EQ(stroke_outline_cache_size(), cached);  // the ring is not cached
    EXPECT_EQ(px(p, 0, 5), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(p, 1, 5), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(p, 2, 5), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 5, 5), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 7, 5), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 8, 8), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(p, 10, 5), (Px{0, 0, 0, 0}));
}

TEST(DrawNode, CentreStrokesShareOneCacheEntry) {
    Doc d;
    for (double x : {0.0, 20.0}) {
        model::Node& n = d.node(d.rect(d.page, x, 0, 10, 10));
        n.strokes = {solid(0, 0, 0)};
        n.stroke->weight = 3;
        n.stroke->align = model::StrokeAlign::center;
        n.stroke->dashes = {2, 1};
    }
    clear_stroke_outline_cache();
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 40, 12}, {});
    EXPECT_EQ(stroke_outline_cache_size(), 1u);
    EXPECT_EQ(px(p, 0, 0)[3], 255);
    EXPECT_EQ(px(p, 20, 0)[3], 255);
}

TEST(DrawNode, DepthLimitAndExclusion) {
    Doc d;
    auto chain = [&](int levels, double x) {
        model::NodeId parent = d.page;
        model::NodeId top = 0;
        for (int i = 0; i < levels; ++i) {
            parent = d.add(parent, model::Group{}, 0, 0, 40, 4);
            if (i == 0) top = parent;
        }
        d.rect(parent, x, 0, 4, 4, {solid(0, 0, 1)});
        return top;
    };
    chain(256, 0);   // the rectangle sits at depth 256: drawn
    chain(257, 10);  // at depth 257: not drawn
    const model::NodeId excluded = chain(1, 20);
    RenderOptions o;
    o.excluded_ids = {excluded};
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 30, 4}, o);
    EXPECT_EQ(px(p, 1, 1), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(p, 11, 1), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 21, 1), (Px{0, 0, 0, 0}));
}

TEST(DrawNode, BadNumbersDrawNothing) {
    Doc d;
    d.node(d.rect(d.page, 0, 0, 4, 4, {solid(1, 0, 0)})).opacity = NAN;
    d.node(d.rect(d.page, 0, 0, 4, 4, {solid(0, 1, 0)})).transform.a = NAN;
    d.node(d.rect(d.page, 0, 0, 4, 4, {solid(0, 0, 1)})).transform.e = INFINITY;
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 4, 4}, {});
    EXPECT_EQ(px(p, 1, 1), (Px{0, 0, 0, 0}));
}

TEST(DrawNode, PixelBudgetRefusesLayersWithoutPartialPixels) {
    Doc d;
    const model::NodeId layered = d.rect(d.page, 0, 0, 8, 8, {solid(1, 0, 0), solid(0, 1, 0)});
    d.node(layered).opacity = 0.5f;
    const model::NodeId plain = d.rect(d.page, 8, 0, 8, 8, {solid(0, 0, 1)});
    DrawCaches caches;
    PixelBudget budget;
    budget.limit = 8 * 8 * 4 - 1;  // one byte short of the layer pixmap
    DrawContext c;
    c.document = &d.doc;
    c.caches = &caches;
    c.budget = &budget;
    Pixmap p(16, 8);
    draw_node_by_id(c, p, layered, {}, 0);
    draw_node_by_id(c, p, layered, {}, 0);
    draw_node_by_id(c, p, plain, {}, 0);
    EXPECT_EQ(px(p, 1, 1), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 9, 1), (Px{0, 0, 255, 255}));
    EXPECT_EQ(budget.refused, 2u);
    EXPECT_EQ(budget.used, 0u);
    budget.limit = kDefaultPassPixelBytes;
    draw_node_by_id(c, p, layered, {}, 0);
    EXPECT_EQ(px(p, 1, 1), (Px{0, 128, 0, 128}));
}

TEST(RenderIntoPixmap, WorkCountsWhatThePassDrawsAndStopsItAtTheLimit) {
    Doc d;
    // Three squares side by side; the middle one is isolated, so it makes a layer pixmap as well.
    const model::NodeId a = d.rect(d.page, 0, 0, 8, 8, {solid(1, 0, 0)});
    const model::NodeId b = d.rect(d.page, 8, 0, 8, 8, {solid(0, 1, 0), solid(0, 0, 1)});
    d.node(b).opacity = 0.5f;
    const model::NodeId c = d.rect(d.page, 16, 0, 8, 8, {solid(0, 0, 1)});
    const model::NodeId ids[3] = {a, b, c};
    const RenderView view{0, 0, 1, 24, 8};
    Pixmap plain(24, 8);
    render_into_pixmap(d.doc, ids, view, plain);
    constexpr std::uint64_t kSquare = 8 * 8 * 4;
    struct Case {
        std::uint64_t limit, used;
        int drawn;  // squares drawn, from the left
    };
    for (const Case& k :
         {Case{UINT64_MAX, 4 * kSquare, 3}, Case{4 * kSquare, 4 * kSquare, 3},
          Case{4 * kSquare - 1, 3 * kSquare, 2}, Case{2 * kSquare, 2 * kSquare, 1}, Case{0, 0, 0}}) {
        PassWork work{k.limit};
        Pixmap p(24, 8);
        render_into_pixmap(d.doc, ids, view, p, work);
        EXPECT_EQ(work.used, k.used) << k.limit;
        EXPECT_EQ(work.cut, k.drawn < 3) << k.limit;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(px(p, 8 * i + 4, 4), i < k.drawn ? px(plain, 8 * i + 4, 4) : (Px{0, 0, 0, 0}))
                << k.limit << " square " << i;
    }
}

TEST(DrawNode, WideViewsKeepTheirFarSideUnderEffectMargins) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 16000, 2, {solid(1, 0, 0)});
    model::Effect shadow;
    shadow.kind = model::DropShadow{};
    model::Node& n = d.node(r);
    n.effects.push_back(shadow);
    n.effects.back().visible = true;
    std::get<model::DropShadow>(n.effects.back().kind).radius = 2000;
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 16000, 2}, {});
    EXPECT_EQ(px(p, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(p, 15999, 1), (Px{255, 0, 0, 255}));
}

TEST(DrawNode, CullingSkipsWhatLiesOutsideTheView) {
    Doc d;
    d.rect(d.page, 100, 100, 10, 10, {solid(1, 0, 0)});
    DrawCaches caches;
    PixelBudget budget;
    DrawContext c;
    c.document = &d.doc;
    c.caches = &caches;
    c.budget = &budget;
    Pixmap p(8, 8);
    const model::NodeId id = d.node(d.page).children[0];
    draw_node_by_id(c, p, id, {}, 0);
    EXPECT_EQ(px(p, 7, 7), (Px{0, 0, 0, 0}));
    draw_node_by_id(c, p, id, geom::Affine::translate(-100, -100), 0);
    EXPECT_EQ(px(p, 7, 7), (Px{255, 0, 0, 255}));
}

TEST(DrawChildren, ClippingFrameHidesOverhang) {
    Doc d;
    const model::NodeId f = d.add(d.page, model::Frame{}, 2, 2, 4, 4, {});
    d.node(f).clip = true;
    d.rect(f, -2, -2, 8, 8, {solid(0, 1, 0)});
    const model::NodeId g = d.add(d.page, model::Frame{}, 10, 2, 4, 4, {});
    d.node(g).clip = false;
    d.rect(g, -2, -2, 8, 8, {solid(0, 1, 0)});
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 20, 10}, {});
    EXPECT_EQ(px(p, 1, 1), (Px{0, 0, 0, 0}));
    EXPECT_EQ(px(p, 3, 3), (Px{0, 255, 0, 255}));
    EXPECT_EQ(px(p, 9, 1), (Px{0, 255, 0, 255}));
}

TEST(DrawChildren, AlphaAndLuminanceMasks) {
    struct Case {
        model::MaskType type;
        model::Color mask_colour;
        float mask_opacity;
        std::uint8_t inside_alpha;
    };
    for (const Case& c : {Case{model::MaskType::alpha, {1, 0, 0, 1}, 0.5f, 128},
                          Case{model::MaskType::luminance, {1, 1, 1, 1}, 1, 255},
                          Case{model::MaskType::luminance, {0, 0, 0, 1}, 1, 0},
                          Case{model::MaskType::vector, {1, 0, 0, 0.2f}, 1, 255}}) {
        Doc d;
        const model::NodeId g = d.add(d.page, model::Group{}, 0, 0, 10, 10);
        const model::NodeId m = d.rect(
            g, 0, 0, 5, 10, {solid(c.mask_colour.r, c.mask_colour.g, c.mask_colour.b, c.mask_colour.a)});
        d.node(m).is_mask = true;
        d.node(m).mask_type = c.type;
        d.node(m).opacity = c.mask_opacity;
        d.rect(g, 0, 0, 10, 10, {solid(0, 0, 1)});
        const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 10, 10}, {});
        EXPECT_NEAR(px(p, 2, 5)[3], c.inside_alpha, 1) << int(c.type);
        EXPECT_EQ(px(p, 7, 5)[3], 0) << int(c.type);
    }
}

TEST(DrawChildren, HiddenMaskMasksNothing) {
    Doc d;
    const model::NodeId g = d.add(d.page, model::Group{}, 0, 0, 10, 10);
    const model::NodeId m = d.rect(g, 0, 0, 5, 10, {solid(1, 0, 0)});
    d.node(m).is_mask = true;
    d.node(m).visible = false;
    d.rect(g, 0, 0, 10, 10, {solid(0, 0, 1)});
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 10, 10}, {});
    EXPECT_EQ(px(p, 2, 5), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(p, 7, 5), (Px{0, 0, 255, 255}));
}

TEST(OutlineView, HairlinesInkByBackground) {
    Doc d;
    d.node(d.page).kind = testing::page_with({0, 0, 0, 1});
    d.rect(d.page, 2, 2, 6, 6, {solid(1, 0, 0)});
    RenderOptions o;
    o.outlines = true;
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 10, 10}, o);
    EXPECT_GT(px(p, 2, 5)[0], 100);              // white hairline on the dark page
    EXPECT_EQ(px(p, 5, 5), (Px{0, 0, 0, 255}));  // no paints inside
}

TEST(OutlineView, ListedLayersAreOutlinedWithTheirSubtree) {
    Doc d;
    const model::NodeId g = d.add(d.page, model::Group{}, 0, 0, 20, 10);
    d.rect(g, 0.5, 0.5, 7, 7, {solid(1, 0, 0)});  // hairlines then cover whole pixels
    d.rect(d.page, 10, 0, 8, 8, {solid(1, 0, 0)});
    RenderOptions o;
    o.outline_ids = {g};
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 20, 10}, o);
    EXPECT_EQ(px(p, 4, 4), (Px{0, 0, 0, 0}));       // the child's fill is not painted
    EXPECT_EQ(px(p, 0, 4)[3], 255);                 // its outline is, in black on a light page
    EXPECT_EQ(px(p, 14, 4), (Px{255, 0, 0, 255}));  // an unlisted layer keeps its paint
}

TEST(RasterizeNode, DrawsTheLayerAlone) {
    Doc d;
    d.rect(d.page, 0, 0, 10, 10, {solid(0, 0, 1)});
    const model::NodeId m = d.rect(d.page, 0, 0, 5, 5, {solid(1, 0, 0)});
    d.node(m).is_mask = true;
    d.node(m).opacity = 0.5f;
    auto mask_pixels = rasterize_node(d.doc, m, {0, 0, 1, 10, 10}, true);
    ASSERT_TRUE(mask_pixels);
    EXPECT_EQ(px(*mask_pixels, 1, 1), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(*mask_pixels, 7, 7), (Px{0, 0, 0, 0}));
    auto faded = rasterize_node(d.doc, m, {0, 0, 1, 10, 10}, false);
    EXPECT_EQ(px(*faded, 1, 1), (Px{128, 0, 0, 128}));
    EXPECT_FALSE(rasterize_node(d.doc, 4242, {0, 0, 1, 10, 10}, false));
    // The document is not changed.
    EXPECT_TRUE(model::node_by_id(d.doc, m)->is_mask);
}

TEST(Bounds, EffectsGrowByThePlacementScale) {
    Doc d;
    const model::NodeId f = d.add(d.page, model::Frame{}, 0, 0, 100, 100, {});
    d.node(f).transform = geom::Affine::scale(2, 2);
    const model::NodeId r = d.rect(f, 0, 0, 10, 10, {solid(1, 0, 0)});
    model::Effect blur;
    blur.kind = model::LayerBlur{};  // radius 4: outset 8
    d.node(r).effects.push_back(blur);
    const auto plain = model::node_render_bounds(d.doc, r);
    const auto grown = node_bounds_with_effects(d.doc, r);
    ASSERT_TRUE(plain && grown);
    EXPECT_DOUBLE_EQ(grown->x0, plain->x0 - 16);
    EXPECT_DOUBLE_EQ(grown->x1, plain->x1 + 16);
    EXPECT_FALSE(node_bounds_with_effects(d.doc, 777));
    EXPECT_FALSE(render_node_image(d.doc, 777, 1));
}

}  // namespace
}  // namespace brendosta::render
