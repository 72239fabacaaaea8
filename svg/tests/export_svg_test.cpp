/*
 * Checks the SVG export, both through complete documents and through single steps called on a
 * writer. A complete export goes through the fixture and is searched for pieces of expected
 * markup. The direct tests set up a writer by hand: it collects the body and the definitions,
 * hands out ids from one counter shared by every kind of definition, and keeps the budgets for
 * raster pixels and backdrop work. Order therefore matters within a test, since ids and spent
 * budget carry over from one call to the next. Many cases pin down when a feature is written as
 * native SVG, as an outline, as an embedded image, or is left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include <fmt/format.h>

#include "render/codecs/raster_export.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"
#include "svg/tests/export_fixture.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;
using testing::count_of;
using testing::ExportDoc;

// The end of the root element's opening tag. Whatever follows it in the output is the first thing
// drawn, which lets tests pin the first group exactly.
constexpr std::string_view kHead = "xmlns=\"http://www.w3.org/2000/svg\">";

TEST(SvgExport, OneRectangleIsOneGroupWithOnePath) {
    ExportDoc d;
    // The layer lies at 10, 20 on the page, yet its matrix has no offset: the canvas starts at the
    // layer's own corner.
    const NodeId r = d.red_rect(10, 20, 100, 50);
    EXPECT_EQ(d.svg({r}),
              "<svg width=\"100\" height=\"50\" viewBox=\"0 0 100 50\" fill=\"none\" "
              "xmlns=\"http://www.w3.org/2000/svg\"><g><path transform=\"matrix(1 0 0 1 0 0)\" "
              "d=\"M0 0L100 0L100 50L0 50Z\" fill=\"#FF0000\"/></g></svg>\n");
}

TEST(SvgExport, CanvasRectangleFromOptionsOrBounds) {
    ExportDoc d;
    const NodeId a = d.red_rect(0, 0, 10, 10);
    const NodeId b = d.red_rect(30, 40, 10, 10);
    // Searching backwards from position 0 can only hit at the very start, so a result of 0 means
    // the text begins with this string. The canvas spans both layers, from 0, 0 to 40, 50.
    EXPECT_EQ(d.svg({a, b}).rfind("<svg width=\"40\" height=\"50\" viewBox=\"0 0 40 50\"", 0), 0u);
    SvgExportOptions given;
    given.bounds = geom::Rect{5, 5, 3, 25};  // x1 below x0: width 0, still written
    const std::string text = d.svg({a}, given);
    EXPECT_EQ(text.rfind("<svg width=\"0\" height=\"20\" viewBox=\"0 0 0 20\"", 0), 0u);
    // Content is shifted by the negated corner of the given bounds, here 5, 5, even though the
    // width has collapsed to 0.
    EXPECT_NE(text.find("matrix(1 0 0 1 -5 -5)"), std::string::npos);
    given.bounds = geom::Rect{std::nan(""), 0, 1, 1};  // ignored
    EXPECT_EQ(d.svg({a}, given).rfind("<svg width=\"10\" height=\"10\"", 0), 0u);
    // The definitions element is left out altogether when no layer needed one.
    EXPECT_EQ(d.svg({a}).find("<defs>"), std::string::npos);
}

TEST(SvgExport, FailuresAreNothingToExportAndTooDeep) {
    ExportDoc d;
    // An id that is not in the document is no layer at all, so there is nothing to write and the
    // export reports an error instead of an empty drawing.
    auto nothing = export_svg(d.doc, std::vector<NodeId>{9999}, {});
    ASSERT_FALSE(nothing);
    EXPECT_EQ(svg_export_error_text(nothing.error()), "nothing to export");

    // Builds the given number of nested frames with a red rectangle in the innermost one and
    // returns the outermost frame and the rectangle. The loop starts at 1 because the first frame
    // already counts, so the rectangle lies exactly that many levels below the top.
    auto chain = [&](int levels, bool hide_leaf) {
        NodeId top = d.add(Frame{}, 0, 0, 10, 10);
        NodeId at = top;
        for (int i = 1; i < levels; ++i)
            at = d.add(Frame{}, 0, 0, 10, 10, at);
        const NodeId leaf = d.red_rect(0, 0, 5, 5, at);
        d.at(leaf).visible = !hide_leaf;
        return std::pair{top, leaf};
    };
    const auto [ok, ok_leaf] = chain(256, false);
    const std::string text = d.svg({ok});
    EXPECT_NE(text.find("fill=\"#FF0000\""), std::string::npos);  // the leaf 256 levels down is written
    // One level more puts the rectangle at depth 257. The whole export is refused, and the message
    // names both the selected layer and the one that lies too deep.
    const auto [deep, leaf] = chain(257, false);
    auto refused = export_svg(d.doc, std::vector<NodeId>{deep}, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(
        svg_export_error_text(refused.error()),
        fmt::format("cannot export layer {}: layer {} exceeds the maximum export depth of 256; select an "
                    "inner layer or reduce nesting",
                    deep, leaf));
    // The same depth passes once the rectangle is hidden: hidden layers are not descended into,
    // and the deepest visible frame is at level 256.
    const auto [hidden, hidden_leaf] = chain(257, true);
    EXPECT_TRUE(export_svg(d.doc, std::vector<NodeId>{hidden}, {}));
    (void)ok_leaf;
    (void)hidden_leaf;
}

TEST(SvgExport, OpacityBlendAndIsolation) {
    struct Case {
        float opacity;
        BlendMode blend;
        bool child;
        std::string group;
    };
    // An opacity of 0.9995 counts as opaque and writes no attribute, while 0.998 does. A normal
    // blend mode isolates the children from what is behind the group, so it is written only when
    // there is a child; pass-through writes nothing.
    const Case cases[] = {
        {0.9995f, BlendMode::passThrough, false, "<g>"},
        {0.998f, BlendMode::passThrough, false, "<g opacity=\"0.998\">"},
        {1, BlendMode::multiply, true, "<g style=\"mix-blend-mode:multiply\">"},
        {1, BlendMode::normal, true, "<g style=\"isolation:isolate\">"},
        {1, BlendMode::normal, false, "<g>"},
    };
    for (const Case& c : cases) {
        ExportDoc d;
        const NodeId g = d.add(Frame{}, 0, 0, 20, 20);
        d.at(g).opacity = c.opacity;
        d.at(g).blend = c.blend;
        if (c.child) d.red_rect(0, 0, 5, 5, g);
        const std::string text = d.svg({g});
        // Compares the text right after the root tag at the full length of the expected group tag,
        // including its closing bracket, so an extra attribute also fails.
        EXPECT_EQ(text.substr(text.find(kHead) + kHead.size(), c.group.size()), c.group) << text;
    }
}

TEST(SvgExport, LayerIdsAreUniqueAndNeverDefinitionIds) {
    ExportDoc d;
    std::vector<NodeId> ids;
    // Each name tests one rule: a repeated name gets a number, blanks and tabs become underscores,
    // and an empty name falls back to "layer". "clip1" has the form of a definition id and gets an
    // underscore at the end, so no reference can hit the layer by mistake.
    for (const char* name : {"Card", "Card", "   ", "", "clip1", "a\tb"}) {
        ids.push_back(d.red_rect(0, 0, 5, 5));
        d.at(ids.back()).name = name;
    }
    SvgExportOptions with_ids;
    with_ids.id_attribute = true;
    const std::string text = d.svg(ids, with_ids);
    for (const char* want : {"<g id=\"Card\">", "<g id=\"Card_2\">", "<g id=\"___\">", "<g id=\"layer\">",
                             "<g id=\"clip1_\">", "<g id=\"a_b\">"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Very long names are cut to 200 characters.
    EXPECT_EQ(layer_id_base(std::string(300, 'x')), std::string(200, 'x'));
}

TEST(SvgExport, PlainContainersPushTheirClipDown) {
    ExportDoc d;
    const NodeId outer = d.add(Frame{}, 0, 0, 100, 100);
    d.at(outer).clip = true;
    const NodeId inner = d.add(Frame{}, 10, 10, 50, 50, outer);
    d.at(inner).clip = true;
    // Without fills neither frame draws anything itself, so all that is left of them is their
    // clip.
    d.at(inner).fills.clear();
    d.at(d.at(outer).id).fills.clear();
    d.red_rect(0, 0, 80, 80, inner);
    const std::string text = d.svg({outer});
    // The inner frame is plain: its own clipPath carries the outer clip, and it has no clip-path itself.
    EXPECT_NE(text.find("<clipPath id=\"clip1\"><path d=\"M0 0L100 0L100 100L0 100Z\"/></clipPath>"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("<clipPath id=\"clip2\" clip-path=\"url(#clip1)\"><path d=\"M10 10L60 10L60 60L10 60Z\"/>"),
        std::string::npos)
        << text;
    // The content refers to the second clip alone. That clip is itself clipped by the first, so
    // the red rectangle of 80 by 80 is cut to the overlap of both frames.
    EXPECT_NE(text.find("<g clip-path=\"url(#clip2)\"><path"), std::string::npos) << text;
    // With an opacity the inner frame carries the outer clip itself and its clipPath carries none.
    d.at(inner).opacity = 0.5f;
    // The opacity forces a group for the inner frame, and the outer clip moves onto that group.
    // The inner definition must then drop its reference, or the outer clip would be applied twice.
    const std::string half = d.svg({outer});
    EXPECT_NE(half.find("<g opacity=\"0.5\" clip-path=\"url(#clip1)\">"), std::string::npos) << half;
    EXPECT_NE(half.find("<clipPath id=\"clip2\"><path"), std::string::npos) << half;
}

TEST(SvgExport, MasksAreWrittenOnlyInsideTheirDefinition) {
    for (MaskType type : {MaskType::alpha, MaskType::luminance, MaskType::vector}) {
        ExportDoc d;
        const NodeId g = d.add(Group{}, 0, 0, 100, 100);
        // The sweep is a full turn, 2π, so the mask is a whole ellipse. It is added before the red
        // rectangle, which puts it beneath the layer it masks.
        const NodeId mask = d.add(Ellipse{0, 6.283185307179586, 0}, 0, 0, 50, 50, g);
        d.at(mask).is_mask = true;
        d.at(mask).mask_type = type;
        d.at(mask).fills = {paint_solid({0, 0, 1, 1})};
        d.red_rect(0, 0, 100, 100, g);
        const std::string text = d.svg({g});
        const std::size_t defs = text.find("<defs>");
        ASSERT_NE(defs, std::string::npos) << text;
        // The definitions come after the drawing, so the text before them is what gets painted.
        // The mask's blue must not show up there, or the mask would be drawn as a layer too.
        const std::string body = text.substr(0, defs);
        EXPECT_EQ(body.find("#0000FF"), std::string::npos) << text;
        if (type == MaskType::vector) {
            EXPECT_NE(body.find("<g clip-path=\"url(#clip1)\">"), std::string::npos) << text;
            EXPECT_NE(text.find("<clipPath id=\"clip1\"><path transform="), std::string::npos) << text;
        } else {
            EXPECT_NE(body.find("<g mask=\"url(#mask1)\">"), std::string::npos) << text;
            // Luminance is what SVG assumes for a mask, so only an alpha mask needs the style.
            const std::string style = type == MaskType::alpha ? " style=\"mask-type:alpha\"" : "";
            EXPECT_NE(text.find("<mask id=\"mask1\" maskUnits=\"userSpaceOnUse\"" + style + "><g><path"),
                      std::string::npos)
                << text;
        }
    }
}

TEST(SvgExport, ReverseStackingWritesTheLastChildFirst) {
    ExportDoc d;
    const NodeId f = d.add(Frame{}, 0, 0, 100, 100);
    const NodeId a = d.red_rect(0, 0, 10, 10, f);
    const NodeId b = d.red_rect(20, 0, 10, 10, f);
    d.at(b).fills = {paint_solid({0, 1, 0, 1})};
    (void)a;
    // Normally the later child is written later and covers the earlier one. With the stacking
    // reversed, the green second child has to come before the red first child.
    AutoLayout layout;
    layout.reverse_z = true;
    d.at(f).layout = layout;
    const std::string text = d.svg({f});
    EXPECT_LT(text.find("#00FF00"), text.find("#FF0000")) << text;
}

// The end points are fractions of the painted box: the axis runs from the middle of the left edge
// to the middle of the right edge. In a box of 200 by 100 that is from 0, 50 to 200, 50.
Paint gradient_paint(GradientKind kind, std::vector<ColorStop> stops, float opacity) {
    Gradient g;
    g.kind = kind;
    g.stops = std::move(stops);
    g.from = {0, 0.5};
    g.to = {1, 0.5};
    g.width = {0, 1};
    Paint p{g};
    p.opacity = opacity;
    return p;
}

TEST(SvgExport, PaintAttributes) {
    ExportDoc d;
    SvgWriter w;
    w.document = &d.doc;
    auto solid = [](Color c, float opacity, BlendMode blend) {
        Paint p = paint_solid(c);
        p.opacity = opacity;
        p.blend = blend;
        return p;
    };
    EXPECT_EQ(paint_attributes(w, solid({1, 0, 0, 1}, 0.5f, BlendMode::normal), 10, 10),
              "fill=\"#FF0000\" fill-opacity=\"0.5\"");
    // An opacity this close to 1 is left out, and a pass-through blend gives no style.
    EXPECT_EQ(paint_attributes(w, solid({1, 0, 0, 1}, 0.9995f, BlendMode::passThrough), 10, 10),
              "fill=\"#FF0000\"");
    EXPECT_EQ(paint_attributes(w, solid({0, 0, 1, 1}, 1, BlendMode::multiply), 10, 10),
              "fill=\"#0000FF\" style=\"mix-blend-mode:multiply\"");
    Paint hidden = solid({0, 0, 1, 1}, 1, BlendMode::normal);
    hidden.visible = false;
    EXPECT_EQ(paint_attributes(w, hidden, 10, 10), std::nullopt);
    EXPECT_EQ(paint_attributes(w, solid({0, 0, 1, 1}, 0, BlendMode::normal), 10, 10), std::nullopt);
    // Paints that draw nothing must not use up an id, since the ids expected further down count on
    // from here.
    EXPECT_EQ(w.next_id, 0u);

    // A gradient without stops still gets one black stop, so the reference never points at an
    // empty gradient.
    EXPECT_EQ(paint_attributes(w, gradient_paint(GradientKind::linear, {}, 1), 200, 100),
              "fill=\"url(#paint1)\"");
    EXPECT_EQ(w.defs,
              "<linearGradient id=\"paint1\" x1=\"0\" y1=\"50\" x2=\"200\" y2=\"50\" "
              "gradientUnits=\"userSpaceOnUse\">"
              "<stop offset=\"0\" stop-color=\"#000000\"/></linearGradient>");
    // Definitions pile up in the writer and are cleared here to compare the next one alone. The
    // counter is not reset, so the next id is paint2. An angular gradient is written as a radial
    // one: its matrix maps the unit circle to 200 along the axis and 50 across it, centred on 0,
    // 50. The paint's opacity is multiplied into the stops, 0.5 × 1 = 0.5 and 0.5 × 0.5 = 0.25, so
    // the fill has no opacity attribute.
    w.defs.clear();
    EXPECT_EQ(paint_attributes(
                  w, gradient_paint(GradientKind::angular, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}}, 0.5f),
                  200, 100),
              "fill=\"url(#paint2)\"");
    EXPECT_EQ(w.defs,
              "<radialGradient id=\"paint2\" cx=\"0\" cy=\"0\" r=\"1\" gradientUnits=\"userSpaceOnUse\" "
              "gradientTransform=\"matrix(200 0 0 50 0 50)\"><stop offset=\"0\" stop-color=\"#FF0000\" "
              "stop-opacity=\"0.5\"/><stop offset=\"1\" stop-color=\"#0000FF\" "
              "stop-opacity=\"0.25\"/></radialGradient>");
}

std::string png_of(std::uint32_t w, std::uint32_t h) {
    render::Pixmap p(w, h);
    // Pixels take four bytes each. Setting the first and the last makes every pixel opaque red.
    for (std::size_t i = 0; i < p.data.size(); i += 4)
        p.data[i] = p.data[i + 3] = 255;
    auto png = render::encode_png(p);
    return std::string(png->begin(), png->end());
}

TEST(SvgExport, ImageFillsEmbedTheStoredBytes) {
    ExportDoc d;
    const std::string png = png_of(100, 10);
    d.doc.images.push_back(
        StoredImage{"img", std::make_shared<const ImageBytes>(png.begin(), png.end()), 100, 10});
    // Three bytes that are no readable image, although the entry claims a size of 4 by 4. This is
    // the case where the fill has to be given up after the image was found.
    d.doc.images.push_back(
        StoredImage{"junk", std::make_shared<const ImageBytes>(ImageBytes{1, 2, 3}), 4, 4});
    SvgWriter w;
    w.document = &d.doc;
    ImagePaint fit;
    fit.image = "img";
    fit.scale_mode = ImageScaleMode::fit;
    // The image already has the width of the box, so it keeps its size and is centred in the
    // height: (1000 - 10) / 2 = 495. The tile's height is 1000 + 2 × 10 = 1020. Pattern and image
    // draw from the same counter, hence pattern1 and image2.
    EXPECT_EQ(paint_attributes(w, Paint{fit}, 100, 1000), "fill=\"url(#pattern1)\"");
    // The tile reaches one image past the 1000-unit box on each side, so the image shows once.
    EXPECT_NE(
        w.defs.find("<pattern id=\"pattern1\" patternUnits=\"userSpaceOnUse\" width=\"400\" height=\"1020\" "
                    "patternTransform=\"matrix(1 0 0 1 0 495)\"><image id=\"image2\" width=\"100\" "
                    "height=\"10\" href=\"data:image/png;base64," +
                    base64_text(std::string_view(png)) + "\"/></pattern>"),
        std::string::npos)
        << w.defs.substr(0, 300);
    ImagePaint tile = fit;
    tile.scale_mode = ImageScaleMode::tile;
    Paint faded{tile};
    faded.opacity = 0.5f;
    // An image's opacity goes on the fill, unlike a gradient's, which goes into its stops. When
    // tiling, the pattern is just the image's own size, so it repeats.
    EXPECT_EQ(paint_attributes(w, faded, 100, 1000), "fill=\"url(#pattern3)\" fill-opacity=\"0.5\"");
    EXPECT_NE(w.defs.find("id=\"pattern3\" patternUnits=\"userSpaceOnUse\" width=\"100\" height=\"10\""),
              std::string::npos);
    ImagePaint junk;
    junk.image = "junk";
    EXPECT_EQ(paint_attributes(w, Paint{junk}, 10, 10), std::nullopt);
    EXPECT_EQ(w.next_id, 6u);  // both ids were taken before the bytes were looked at
    junk.image = "missing";
    // An image id that is not stored is noticed before any id is taken, so the counter stays at 6.
    EXPECT_EQ(paint_attributes(w, Paint{junk}, 10, 10), std::nullopt);
    EXPECT_EQ(w.next_id, 6u);
}

TEST(SvgExport, PatternFillsWriteTheirSourceAndStopNesting) {
    ExportDoc d;
    const NodeId source = d.red_rect(500, 500, 10, 10);
    const NodeId target = d.add(Rectangle{}, 0, 0, 100, 100);
    PatternPaint pp;
    pp.source = source;
    d.at(target).fills = {Paint{pp}};
    // The source lies far off at 500, 500 and is not exported itself. Inside the tile it is moved
    // to the origin, and the tile takes its size of 10 by 10.
    const std::string text = d.svg({target});
    EXPECT_NE(text.find("<pattern id=\"pattern1\" patternUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\" "
                        "patternTransform=\"translate(0 0)\"><g><path transform=\"matrix(1 0 0 1 0 0)\""),
              std::string::npos)
        << text;
    // A pattern reaching itself ends after two levels with an empty tile.
    PatternPaint self_paint;
    self_paint.source = source;
    d.at(source).fills = {Paint{self_paint}};
    const std::string self = d.svg({source});
    // One pattern for the layer's own fill, one for the fill inside that tile, and a third that
    // stays empty and ends the recursion.
    EXPECT_EQ(count_of(self, "<pattern "), 3u) << self;
    EXPECT_NE(self.find("patternTransform=\"translate(0 0)\"></pattern>"), std::string::npos) << self;
}

TEST(SvgExport, StrokesAsSvgStrokesOrOutlines) {
    struct Case {
        StrokeAlign align;
        double weight;
        double radius;
        std::vector<double> dashes;
        double miter;
        std::string want;  // a piece of the stroke element; empty: outlined
    };
    // A side-aligned stroke is written as a centred stroke on a path moved by half its width.
    // Outside with weight 10 moves the top edge to -5, and inside turns the rectangle into 5 to 95
    // by 5 to 45. That fails for an inner corner of radius 4, smaller than the shift of 5, and for
    // weight 60, whose shift of 30 is more than half the height of 50; both are outlined. Dashes
    // are kept only when centred. A miter limit below 1 is raised to 1, and 4 is omitted as the
    // SVG default.
    const Case cases[] = {
        {StrokeAlign::outside, 10, 8, {}, 4, "d=\"M8 -5L92 -5C"},
        {StrokeAlign::inside, 10, 4, {}, 4, ""},
        {StrokeAlign::inside,
         10,
         0,
         {},
         4,
         "d=\"M5 5L95 5L95 45L5 45Z\" fill=\"none\" stroke=\"#0000FF\" stroke-width=\"10\"/>"},
        {StrokeAlign::inside, 60, 0, {}, 4, ""},
        {StrokeAlign::center, 2, 0, {10, 5}, 4, "stroke-width=\"2\" stroke-dasharray=\"10 5\"/>"},
        {StrokeAlign::outside, 2, 0, {10, 5}, 4, ""},
        {StrokeAlign::center, 2, 0, {}, 0.5, "stroke-width=\"2\" stroke-miterlimit=\"1\"/>"},
        {StrokeAlign::center, 2, 0, {}, 10, "stroke-width=\"2\" stroke-miterlimit=\"10\"/>"},
    };
    for (const Case& c : cases) {
        ExportDoc d;
        const NodeId r = d.red_rect(0, 0, 100, 50);
        Node& n = d.at(r);
        n.strokes = {paint_solid({0, 0, 1, 1})};
        n.stroke->weight = c.weight;
        n.stroke->align = c.align;
        n.stroke->dashes = c.dashes;
        n.stroke->miter_limit = c.miter;
        n.corners.radii = {c.radius, c.radius, c.radius, c.radius};
        const std::string text = d.svg({r});
        // An outlined stroke has no stroke attributes at all; the blue has to appear as the fill
        // of a path.
        if (c.want.empty()) {
            EXPECT_EQ(text.find("stroke-width"), std::string::npos) << text;
            EXPECT_NE(text.find("fill=\"#0000FF\""), std::string::npos) << text;  // the outline is filled
        } else {
            EXPECT_NE(text.find(c.want), std::string::npos) << c.want << "\n" << text;
        }
    }
}

TEST(SvgExport, StrokeCapsPaintsAndRefusals) {
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 100, 50);
    Node& n = d.at(r);
    Paint hidden = paint_solid({0, 1, 0, 1});
    hidden.visible = false;
    Paint half = paint_solid({0, 0, 1, 1});
    half.opacity = 0.5f;
    // Three paints, one of them hidden, so two paths are expected. Each visible paint gets a
    // stroke element of its own, with its own opacity.
    n.strokes = {half, hidden, paint_solid({1, 1, 0, 1})};
    n.stroke->align = StrokeAlign::center;
    n.stroke->cap_start = StrokeCap::round;
    SvgWriter w;
    w.document = &d.doc;
    const std::string text = stroke_paths_markup(w, d.at(r), {}).value_or("");
    EXPECT_EQ(count_of(text, "<path "), 2u);
    EXPECT_NE(
        text.find("stroke=\"#0000FF\" stroke-opacity=\"0.5\" stroke-width=\"1\" stroke-linecap=\"round\""),
        std::string::npos)
        << text;
    // An arrow head has no counterpart among SVG line caps, so the function returns nothing rather
    // than a stroke without its arrow.
    d.at(r).stroke->cap_end = StrokeCap::triangleArrow;
    EXPECT_EQ(stroke_paths_markup(w, d.at(r), {}), std::nullopt);
    d.at(r).stroke->cap_end = StrokeCap::none;
    // Different widths on the four sides cannot be said with a single stroke width, so this is
    // refused as well.
    d.at(r).stroke->sides = std::array<double, 4>{1, 2, 1, 2};
    EXPECT_EQ(stroke_paths_markup(w, d.at(r), {}), std::nullopt);
    // The outside alignment that works for a rectangle above is refused for a star, while the same
    // star with a centred stroke is accepted.
    const NodeId star = d.add(Star{5, 0.5}, 0, 0, 50, 50);
    d.at(star).strokes = {paint_solid({0, 0, 1, 1})};
    d.at(star).stroke->align = StrokeAlign::outside;
    EXPECT_EQ(stroke_paths_markup(w, d.at(star), {}), std::nullopt);
    d.at(star).stroke->align = StrokeAlign::center;
    EXPECT_TRUE(stroke_paths_markup(w, d.at(star), {}));
}

// Offset and colour keep the defaults of the shadow type; the expected markup below shows them as
// a drop of 4 units and an alpha of 0.25.
Effect drop(double spread, double radius = 8, bool show_behind = false) {
    DropShadow s;
    s.radius = radius;
    s.spread = spread;
    s.show_behind = show_behind;
    return Effect{s};
}

TEST(SvgExport, EffectFilters) {
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 100, 50);
    // The radius of 8 becomes a deviation of 4. The shadow is not to show behind the layer, so
    // after offset, blur and recolouring it is cut by the layer's cover, and only then merged
    // beneath the layer's own picture.
    d.at(r).effects = {drop(0)};
    const std::string one = d.svg({r});
    EXPECT_NE(one.find("<g filter=\"url(#filter1)\">"), std::string::npos) << one;
    EXPECT_NE(
        one.find(
            "result=\"cover\"/><feOffset in=\"SourceAlpha\" dx=\"0\" dy=\"4\"/><feGaussianBlur "
            "stdDeviation=\"4\"/><feColorMatrix type=\"matrix\" values=\"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
            "0 0 0.25 0\" result=\"s0\"/><feComposite in=\"s0\" in2=\"cover\" operator=\"out\" "
            "result=\"s0\"/><feMerge><feMergeNode in=\"s0\"/><feMergeNode "
            "in=\"SourceGraphic\"/></feMerge></filter>"),
        std::string::npos)
        << one;

    // A group has no silhouette: its spread shadows stay in the filter.
    const NodeId g = d.add(Group{}, 0, 0, 100, 50);
    d.red_rect(0, 0, 100, 50, g);
    LayerBlur blur;
    blur.radius = 20000;
    // Results are numbered in the order of the effects. Spread 4 dilates by 4 and spread -4 erodes
    // by 4, both before offset and blur. The blurred picture takes the place of the original as
    // the last node of the merge, on top of both shadows, and the hidden fourth effect adds
    // nothing.
    d.at(g).effects = {drop(4, 8, true), drop(-4), Effect{blur}, drop(0, 1, false)};
    d.at(g).effects[3].visible = false;
    const std::string text = d.svg({g});
    EXPECT_NE(text.find("<feMorphology in=\"SourceAlpha\" operator=\"dilate\" radius=\"4\" result=\"s0m\"/>"
                        "<feOffset in=\"s0m\" dx=\"0\" dy=\"4\"/><feGaussianBlur stdDeviation=\"4\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("operator=\"erode\" radius=\"4\" result=\"s1m\"/>"), std::string::npos);
    EXPECT_NE(text.find("<feGaussianBlur in=\"SourceGraphic\" stdDeviation=\"5000\" result=\"blur\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("<feMerge><feMergeNode in=\"s0\"/><feMergeNode in=\"s1\"/><feMergeNode "
                        "in=\"blur\"/></feMerge>"),
              std::string::npos)
        << text;
    EXPECT_EQ(count_of(text, "<feMorphology"), 2u);

    // Only effects a filter cannot express: no filter and no id.
    const NodeId plain = d.red_rect(0, 0, 10, 10);
    // An inner shadow is not written by the filter and the drop shadow is hidden, so no filter is
    // left to make. The check on the counter makes sure that no id is taken for it.
    d.at(plain).effects = {Effect{InnerShadow{}}, drop(0)};
    d.at(plain).effects[1].visible = false;
    SvgWriter w;
    w.document = &d.doc;
    EXPECT_EQ(effects_filter(w, d.at(plain), {}, false), std::nullopt);
    EXPECT_EQ(w.next_id, 0u);
    d.at(plain).effects = {drop(2), drop(0)};
    EXPECT_TRUE(effects_filter(w, d.at(plain), {}, false));
    const std::string defs = w.defs;
    EXPECT_EQ(count_of(defs, "<feMorphology"), 1u);
    w.defs.clear();
    // With the last argument true, shadows with a spread are left to be drawn as shapes, so only
    // the shadow without one stays: no morphology step and a single offset.
    EXPECT_TRUE(effects_filter(w, d.at(plain), {}, true));
    EXPECT_EQ(count_of(w.defs, "<feMorphology"), 0u);
    EXPECT_EQ(count_of(w.defs, "<feOffset"), 1u);
}

TEST(SvgExport, FilterRegionGrowsWithTheScale) {
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 10, 10);
    d.at(r).effects = {drop(0, 8, true)};
    // Uses a new writer for each matrix, so the first width in the definitions is the filter's
    // own. The 7 skips the characters of the search text up to the number.
    auto region_width = [&](const geom::Affine& m) {
        SvgWriter w;
        w.document = &d.doc;
        (void)effects_filter(w, d.at(r), m, false);
        const std::size_t at = w.defs.find("width=\"");
        return std::stod(w.defs.substr(at + 7));
    };
    const double one = region_width({});
    const double two = region_width(geom::Affine::scale(2, 2));
    EXPECT_GT(one, 10);
    // The region is measured after the layer's matrix is applied, blur margin included, so
    // doubling the scale doubles all of it.
    EXPECT_NEAR(two, 2 * one, 1e-2);
}

TEST(SvgExport, SpreadShadowsAreShapesBeforeTheLayer) {
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 100, 50);
    // The spread of 4 is drawn as a stroke of 8, half of which lies outside the shape. On the left
    // the canvas leaves 4 for the spread and 1.5 × 8 = 12 for the blur, 16 in all; at the top the
    // drop of 4 takes some of that back, leaving 12.
    d.at(r).effects = {drop(4, 8, true)};
    const std::string grow = d.svg({r});
    // Drawn under the layer as the silhouette grown by a same-coloured outline; the layer gets no filter.
    // The canvas holds the shadow, so the layer sits at (16, 12) and its shadow 4 lower.
    EXPECT_EQ(
        grow.find("<g opacity=\"0.25\"><g filter=\"url(#filter1)\"><path transform=\"matrix(1 0 0 1 16 16)\" "
                  "d=\"M0 0L100 0L100 50L0 50Z\" fill=\"#000000\"/><path transform=\"matrix(1 0 0 1 16 16)\" "
                  "d=\"M0 0L100 0L100 50L0 50Z\" fill=\"none\" stroke=\"#000000\" stroke-width=\"8\""),
        grow.find(kHead) + kHead.size())
        << grow;
    EXPECT_NE(grow.find("</g></g><g><path transform=\"matrix(1 0 0 1 16 12)\""), std::string::npos) << grow;
    // A negative spread cannot be drawn by adding an outline. The silhouette is masked with a
    // black stroke of 4 along its edge instead, which takes 2 off on the inside. As this shadow
    // must not show behind the layer, the filter ends by cutting out the cover.
    d.at(r).effects = {drop(-2, 8, false)};
    const std::string shrink = d.svg({r});
    EXPECT_NE(shrink.find("<g mask=\"url(#mask"), std::string::npos) << shrink;
    EXPECT_NE(shrink.find("stroke=\"black\" stroke-width=\"4\""), std::string::npos) << shrink;
    EXPECT_NE(shrink.find("in2=\"cover\" operator=\"out\"/></filter>"), std::string::npos) << shrink;
}

TEST(SvgExport, InnerShadowsAreMaskedRectangles) {
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 100, 50);
    // The expected numbers follow from these values. The region grows by 2 + 1.5 × 4 + 4 × 3 + 2 =
    // 22 on each side, so it starts at -22 and measures 144 by 94. The hole is the shape moved by
    // 2, 2 and reduced by a black stroke of 2 × 3 = 6.
    InnerShadow s;
    s.spread = 3;
    s.radius = 4;
    s.offset = {2, 2};
    d.at(r).effects = {Effect{s}};
    const std::string text = d.svg({r});
    EXPECT_NE(text.find("<clipPath id=\"clip1\"><path transform=\"matrix(1 0 0 1 0 0)\" d=\"M0 0L100 0L100 "
                        "50L0 50Z\"/></clipPath>"),
              std::string::npos)
        << text;
    // The hole shrinks by the spread through a mask of its own inside the first mask.
    EXPECT_NE(
        text.find(
            "<mask id=\"mask2\" maskUnits=\"userSpaceOnUse\" x=\"1\" y=\"1\" width=\"102\" height=\"52\">"
            "<path transform=\"matrix(1 0 0 1 2 2)\" d=\"M0 0L100 0L100 50L0 50Z\" fill=\"white\"/>"
            "<path transform=\"matrix(1 0 0 1 2 2)\" d=\"M0 0L100 0L100 50L0 50Z\" fill=\"none\" "
            "stroke=\"black\" stroke-width=\"6\""),
        std::string::npos)
        << text;
    // The region grows by the offset, 1.5 × the radius, 4 × the spread and 2.
    EXPECT_NE(text.find("<mask id=\"mask3\" maskUnits=\"userSpaceOnUse\" x=\"-22\" y=\"-22\" width=\"144\" "
                        "height=\"94\"><rect x=\"-22\" y=\"-22\" width=\"144\" height=\"94\" fill=\"white\"/>"
                        "<g mask=\"url(#mask2)\">"),
              std::string::npos)
        << text;
    // The order of nesting matters: the masked rectangle is blurred by the filter first and
    // clipped to the shape last. Clipping any earlier would let the blur run over the edge of the
    // layer.
    EXPECT_NE(text.find("<g clip-path=\"url(#clip1)\"><g opacity=\"0.25\" filter=\"url(#filter4)\"><g "
                        "mask=\"url(#mask3)\"><rect x=\"-22\" y=\"-22\" width=\"144\" height=\"94\" "
                        "fill=\"#000000\"/></g></g></g>"),
              std::string::npos)
        << text;
}

TEST(SvgExport, RastersAreDroppedWhenEmptyOrOverBudget) {
    ExportDoc d;
    SvgWriter w;
    w.document = &d.doc;
    // The third value is the scale: the pixels were made at 2 per unit, so the element's matrix
    // shrinks them by 1 / 2 = 0.5.
    const RasterPlacement place{0, 0, 2, 4, 4};
    render::Pixmap clear(4, 4);
    EXPECT_EQ(raster_image_element(w, clear, place, ""), std::nullopt);
    render::Pixmap dot(4, 4);
    // Sets the alpha byte of the first pixel only. One pixel that is not transparent is enough for
    // the raster to be written.
    dot.data[3] = 255;
    const auto image = raster_image_element(w, dot, place, " x=\"1\"");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rfind("<image transform=\"matrix(0.5 0 0 0.5 0 0)\" width=\"4\" height=\"4\" x=\"1\" "
                           "href=\"data:image/png;base64,",
                           0),
              0u);
    // 16 rasters of 4096 × 4096 fill the budget; later ones are refused.
    int kept = 0;
    for (int i = 0; i < 20; ++i)
        kept += w.take_raster_budget(4096ull * 4096);
    EXPECT_EQ(kept, 16);
    EXPECT_TRUE(w.raster_budget_warned);
    // The accepted rasters used up the budget exactly, so not even a single pixel fits any more.
    EXPECT_FALSE(w.take_raster_budget(1));
}

TEST(SvgExport, RastersPastTheBudgetAreLeftOut) {
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 10, 10);
    // A texture cannot be written as SVG, which forces the layer to be rasterised and to draw on
    // the pixel budget.
    d.at(r).effects = {Effect{Texture{}}};
    SvgWriter w;
    w.document = &d.doc;
    w.export_ids = {r};
    write_svg_node(w, r, {}, 0);
    EXPECT_NE(w.body.find("<image "), std::string::npos);
    EXPECT_FALSE(w.raster_budget_warned);
    // Nearly spent: the layer's raster no longer fits and the layer is written as its plain shape.
    w.body.clear();
    // Leaves 1000 pixels, fewer than this layer's raster takes.
    w.raster_pixels = kRasterBudgetPixels - 1000;
    write_svg_node(w, r, {}, 0);
    EXPECT_EQ(w.body.find("<image "), std::string::npos) << w.body;
    EXPECT_NE(w.body.find("<path "), std::string::npos) << w.body;
    EXPECT_TRUE(w.raster_budget_warned);
    // A refused raster must not be charged, so the count stays where it was set.
    EXPECT_EQ(w.raster_pixels, kRasterBudgetPixels - 1000);
}

TEST(SvgExport, BackdropsPastTheirDrawingWorkAreLeftOut) {
    // Layers stacked over one another, each with a drop shadow and a background blur: every backdrop draws
    // all the layers beneath it again.
    ExportDoc d;
    std::vector<NodeId> ids;
    for (int i = 0; i < 12; ++i) {
        // Each layer is shifted by one unit, so all twelve overlap and every one has all earlier
        // ones beneath it.
        const NodeId r = d.red_rect(i, i, 40, 40);
        BackgroundBlur blur;
        blur.radius = 4;
        d.at(r).effects = {Effect{DropShadow{}}, Effect{blur}};
        ids.push_back(r);
    }
    // The large rectangle is created last but listed first among the exported layers. It gives
    // even the first blurred layer something to blur, so each of the twelve gets an image.
    std::vector<NodeId> roots{d.red_rect(-20, -20, 90, 90)};
    roots.insert(roots.end(), ids.begin(), ids.end());
    EXPECT_EQ(count_of(d.svg(roots), "<image "), ids.size());
    SvgExportOptions no_work;
    // With no work allowed at all, not one backdrop is drawn.
    no_work.backdrop_work = 0;
    EXPECT_EQ(count_of(d.svg(roots, no_work), "<image "), 0u);
    auto writer = [&](std::uint64_t work) {
        SvgWriter w;
        w.document = &d.doc;
        w.export_ids = roots;
        w.backdrop_work.pixels_left = work;
        return w;
    };
    constexpr std::uint64_t kPlenty = std::uint64_t{1} << 40;
    SvgWriter roomy = writer(kPlenty);
    std::vector<std::string> images;
    std::vector<std::uint64_t> took;
    for (NodeId id : ids) {
        // The cost of a backdrop is the drop in remaining work around the call. It must rise from
        // layer to layer, because each has one more layer beneath it to draw again.
        const std::uint64_t before = roomy.backdrop_work.pixels_left;
        auto image = backdrop_image_element(roomy, id, false, 1);
        ASSERT_TRUE(image);
        images.push_back(*image);
        took.push_back(before - roomy.backdrop_work.pixels_left);
        if (took.size() > 1) EXPECT_GT(took.back(), took[took.size() - 2]);
    }
    // Work for five and a pixel short of the sixth: the rest are left out, with no raster pixels taken
    // for them, and their layers are written without.
    SvgWriter w = writer(took[0] + took[1] + took[2] + took[3] + took[4] + took[5] - 1);
    // The first five have to come out identical to those made with ample work: a limit that is not
    // yet reached must not change the result.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(backdrop_image_element(w, ids[i], false, 1), images[i]) << i;
    EXPECT_FALSE(w.backdrop_work_warned);
    EXPECT_EQ(backdrop_image_element(w, ids[5], false, 1), std::nullopt);
    EXPECT_TRUE(w.backdrop_work.exhausted);
    EXPECT_TRUE(w.backdrop_work_warned);
    const std::uint64_t raster = w.raster_pixels;
    // The first layer would be the cheapest of all, but once the work has run out it stays that
    // way, so it is refused too.
    EXPECT_EQ(backdrop_image_element(w, ids[0], false, 1), std::nullopt);
    // Writing a whole layer after that still succeeds. It only loses its backdrop, and the raster
    // count compared at the end shows that no pixels were charged.
    write_svg_node(w, ids[6], {}, 0);
    EXPECT_EQ(w.body.find("<image "), std::string::npos) << w.body;
    EXPECT_NE(w.body.find("<path "), std::string::npos) << w.body;
    EXPECT_EQ(w.raster_pixels, raster);
}

TEST(SvgExport, ARasterisedLayersEffectsCountWithTheDrawingWork) {
    // A layer blur and a texture make the layer a raster image; their work is counted like a backdrop's.
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 400, 300);
    LayerBlur blur;
    blur.radius = 30;
    Texture texture;
    texture.radius = 4;
    d.at(r).effects = {Effect{blur}, Effect{texture}};
    EXPECT_EQ(count_of(d.svg({r}), "<image "), 1u);
    // 1000 is far below the 400 × 300 = 120000 pixels that the layer covers even at single scale,
    // so its raster is given up.
    SvgExportOptions little;
    little.backdrop_work = 1000;
    const std::string cut = d.svg({r}, little);
    EXPECT_EQ(count_of(cut, "<image "), 0u) << cut;
    EXPECT_NE(cut.find("<path "), std::string::npos) << cut;  // the plain shape instead
}

TEST(SvgExport, RasterScaleKeepsTheLongerSideAt4096) {
    // At the usual scale of 2 the longer side would be 6000 pixels. It is reduced to 4096 / 3000,
    // about 1.365, which makes the width 4096 and the height 1365.3, rounded up to 1366 so the
    // last row is not cut off. A small rectangle keeps the scale of 2.
    const geom::Rect wide{0, 0, 3000, 1000};
    const double s = raster_scale_for(wide);
    EXPECT_DOUBLE_EQ(s, 8192.0 / 6000);
    auto p = raster_placement(wide, s);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 4096u);
    EXPECT_EQ(p->height, 1366u);
    EXPECT_DOUBLE_EQ(raster_scale_for({0, 0, 100, 50}), 2);
}

TEST(SvgExport, EffectsSvgCannotSayBecomeImages) {
    ExportDoc d;
    const NodeId r = d.red_rect(0, 0, 40, 20);
    d.at(r).effects = {Effect{Texture{}}};
    const std::string textured = d.svg({r});
    EXPECT_NE(textured.find("<g><image transform="), std::string::npos) << textured.substr(0, 400);
    // The texture changes the shape itself, so the image replaces the path and no path may be left
    // beside it.
    EXPECT_EQ(textured.find("<path"), std::string::npos);

    Noise noise;
    noise.density = 1;
    noise.color = {0, 0, 0, 1};
    // Noise lies over the layer, so here the path stays and the image is added. The pixelated
    // style keeps a viewer from smoothing the grains.
    d.at(r).effects = {Effect{noise}};
    const std::string noisy = d.svg({r});
    EXPECT_NE(noisy.find("<g style=\"isolation:isolate\"><path"), std::string::npos) << noisy.substr(0, 300);
    EXPECT_NE(noisy.find("style=\"image-rendering:pixelated\" href=\"data:image/png;base64,"),
              std::string::npos);

    // The backdrop of a background blur: what the other exported layers paint below.
    const NodeId below = d.red_rect(0, 0, 40, 20);
    const NodeId glass = d.add(Rectangle{}, 0, 0, 40, 20);
    d.at(glass).fills = {paint_solid({1, 1, 1, 0.2f})};
    BackgroundBlur bb;
    bb.radius = 4;
    d.at(glass).effects = {Effect{bb}};
    // The other rectangle is on the page beneath this one, but it is not in the exported list and
    // so does not count as backdrop.
    const std::string alone = d.svg({glass});
    EXPECT_EQ(alone.find("<image"), std::string::npos) << alone;  // nothing exported below it
    const std::string both = d.svg({below, glass});
    EXPECT_NE(both.find("<g><image transform="), std::string::npos) << both.substr(0, 600);
}

TEST(SvgExport, LiveTextKeepsCharactersAndFontAttributes) {
    ExportDoc d;
    TextData td;
    // Covers three rules at once: the angle bracket must be escaped, the line feed starts a new
    // span, and the control character at the end has to disappear because XML does not allow it.
    td.characters = "a<b\nsecond\x01";
    td.style.font_size = 20;
    // The spacing is relative to the font size, so 10 percent of 20 is written as 2. The weight
    // axis of 650.4 is rounded to 650, and the upper case is applied to the characters themselves.
    td.style.letter_spacing = LetterSpacingPercent{10};
    td.style.variations = {{"wght", 650.4}};
    td.style.text_case = TextCase::upper;
    const NodeId t = d.add(Text{td}, 0, 0, 200, 100);
    d.at(t).fills = {paint_solid({0, 0, 0, 1})};
    SvgExportOptions live;
    live.outline_text = false;
    const std::string text = d.svg({t}, live);
    EXPECT_NE(text.find("font-family=\"Inter\" font-size=\"20\" font-weight=\"650\" letter-spacing=\"2\" "
                        "fill=\"#000000\" xml:space=\"preserve\"><tspan"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(">A&lt;B</tspan><tspan"), std::string::npos) << text;
    EXPECT_NE(text.find(">SECOND</tspan></text>"), std::string::npos) << text;
    // Outlined by default: glyph paths, no text element.
    const std::string outlined = d.svg({t});
    // The same layer is exported again with default options, where text turns into shapes and
    // needs no font in the viewer.
    EXPECT_EQ(outlined.find("<text"), std::string::npos);
    EXPECT_NE(outlined.find("fill=\"#000000\"/>"), std::string::npos);
    // Text on a path is outlined even when live text is asked for.
    std::get<Text>(d.at(t).kind)->path = TextPath{"M0 0L200 0", 0, false};
    EXPECT_EQ(d.svg({t}, live).find("<text"), std::string::npos);
}

TEST(SvgExport, LiveTextSpansPerFilledRun) {
    ExportDoc d;
    TextData td;
    td.characters = "one red word";
    TextStyle red = td.style;
    red.fills = std::vector<Paint>{paint_solid({1, 0, 0, 1})};
    // The run covers the characters from 4 up to but not including 7, the word "red". That splits
    // the line into three spans: "one ", "red" and " word".
    td.runs = {StyleRun{4, 7, red}};
    const NodeId t = d.add(Text{td}, 0, 0, 400, 100);
    d.at(t).fills = {paint_solid({0, 0, 0, 1})};
    SvgExportOptions live;
    live.outline_text = false;
    const std::string text = d.svg({t}, live);
    EXPECT_EQ(count_of(text, "<tspan"), 3u) << text;
    EXPECT_NE(text.find(" fill=\"#FF0000\">red</tspan>"), std::string::npos) << text;
}

}  // namespace
}  // namespace brendosta::svg

namespace brendosta::svg {
namespace {

using namespace brendosta::model;
using testing::count_of;
using testing::ExportDoc;

// Calls the text step directly, without the export around it, and turns a refusal into an empty
// string, so that the searches in the tests fail instead of dereferencing nothing.
std::string live_text(ExportDoc& d, NodeId t) {
    SvgWriter w;
    w.document = &d.doc;
    return text_markup(w, d.at(t), {}).value_or("");
}

TEST(SvgExportText, WeightItalicSpacingAndPlacement) {
    struct Case {
        std::string style;
        std::map<std::string, double> variations;
        LetterSpacing spacing;
        std::string want;
    };
    // The weight comes from the style name, 600 for "Semi Bold", unless a weight axis is set; that
    // one wins and is limited to 1000. The fill follows the weight directly in the first two rows,
    // which shows that zero spacing and upright style write no attribute.
    const Case cases[] = {
        {"Semi Bold", {}, LetterSpacingPercent{0}, "font-weight=\"600\" fill="},
        {"Regular", {{"wght", 1500}}, LetterSpacingPixels{0}, "font-weight=\"1000\" fill="},
        {"Bold Italic",
         {},
         LetterSpacingPixels{1.5},
         "font-weight=\"700\" font-style=\"italic\" letter-spacing=\"1.5\""},
    };
    for (const Case& c : cases) {
        ExportDoc d;
        TextData td;
        td.characters = "abc";
        td.style.font_style = c.style;
        td.style.variations = c.variations;
        td.style.letter_spacing = c.spacing;
        const NodeId t = d.add(Text{td}, 0, 0, 100, 40);
        const std::string text = live_text(d, t);
        EXPECT_NE(text.find(c.want), std::string::npos) << c.want << "\n" << text;
    }
    // A fixed box aligned to the bottom moves the text down by what the layout leaves free.
    ExportDoc d;
    TextData td;
    td.characters = "abc";
    td.auto_resize = TextAutoResize::none;
    td.align_v = TextAlignV::bottom;
    const NodeId t = d.add(Text{td}, 0, 0, 100, 100);
    const std::string text = live_text(d, t);
    const std::size_t at = text.find("matrix(1 0 0 1 0 ");
    ASSERT_NE(at, std::string::npos) << text;
    // The 17 is the length of the matched matrix text, so the parse starts at the vertical offset.
    // It has to lie between 60 and 100, as a single line of text fills only a small part of the
    // box of 100.
    const double moved = std::stod(text.substr(at + 17));
    EXPECT_GT(moved, 60);
    EXPECT_LT(moved, 100);
    // No layer fill that can be written: the text element says fill none.
    d.at(t).fills.clear();
    EXPECT_NE(live_text(d, t).find(" fill=\"none\" xml:space"), std::string::npos);
}

TEST(SvgExportText, RunsWithFillsSplitOnlyLeftToRightLines) {
    ExportDoc d;
    TextData td;
    td.characters = "one red word";
    TextStyle hidden = td.style;
    Paint invisible = paint_solid({1, 0, 0, 1});
    invisible.visible = false;
    hidden.fills = std::vector<Paint>{invisible};
    // The run's only fill is invisible. Its span must say "none" outright, since without a fill of
    // its own it would inherit the black of the layer.
    td.runs = {StyleRun{4, 7, hidden}};
    const NodeId t = d.add(Text{td}, 0, 0, 400, 100);
    const std::string text = live_text(d, t);
    EXPECT_NE(text.find(" fill=\"none\">red</tspan>"), std::string::npos) << text;
    // The same line read right to left is one span without fills of its own.
    std::get<Text>(d.at(t).kind)->characters = "\u05D0\u05D1 \u05D2\u05D3\u05D4 \u05D5";
    const std::string rtl = live_text(d, t);
    EXPECT_EQ(count_of(rtl, "<tspan"), 1u) << rtl;
}

TEST(SvgExportPaint, PatternsOfLayersWithEffectsAreImages) {
    ExportDoc d;
    const NodeId source = d.red_rect(500, 500, 10, 10);
    // The shadow keeps the tile from being written as plain shapes, so it becomes an image. The
    // tile still measures 10 by 10, the source's own box without the shadow, and the image is
    // stretched to fit it exactly.
    d.at(source).effects = {Effect{DropShadow{}}};
    PatternPaint pp;
    pp.source = source;
    SvgWriter w;
    w.document = &d.doc;
    EXPECT_EQ(paint_attributes(w, Paint{pp}, 100, 100), "fill=\"url(#pattern1)\"");
    EXPECT_NE(
        w.defs.find("width=\"10\" height=\"10\" patternTransform=\"translate(0 0)\"><image width=\"10\" "
                    "height=\"10\" preserveAspectRatio=\"none\" href=\"data:image/png;base64,"),
        std::string::npos)
        << w.defs.substr(0, 300);
}

}  // namespace
}  // namespace brendosta::svg
