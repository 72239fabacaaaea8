// PDF export checked by the installed PDF tools: structure (qpdf), page size, metadata and boxes
// (pdfinfo, qpdf --json), pixels (pdftoppm), fonts and text (pdffonts, pdftotext), images (pdfimages).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "pdf/pdf_export.h"
#include "pdf/tests/oracle/oracle.h"
#include "pdf/tests/pdf_fixtures.h"
#include "pdf/writer/pdf_writer.h"
#include "render/render.h"

namespace brendosta::pdf {
namespace {

using testing::Doc;
using testing::run_tool;
using testing::solid;

// Puts all the ids on one page. A failure is recorded without ending the test, since ASSERT needs
// a function returning void, and the caller goes on with an empty string.
std::string export_ids(const Doc& d, std::vector<model::NodeId> ids, PdfExportOptions options = {}) {
    const std::vector<std::vector<model::NodeId>> pages{std::move(ids)};
    auto bytes = export_pdf(d.doc, pages, options);
    EXPECT_TRUE(bytes) << (bytes ? "" : pdf_export_error_text(bytes.error()));
    return bytes ? *bytes : std::string();
}

// Without qpdf this returns quietly, so the rest of the calling test still runs. With it, both the
// exit status and the closing message have to be right.
void expect_qpdf_clean(const std::string& pdf) {
    const auto qpdf = testing::find_tool("qpdf");
    if (!qpdf) return;
    const auto r = run_tool(*qpdf, {"--check", "{pdf}"}, pdf);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("No syntax or stream encoding errors found"), std::string::npos) << r.out;
}

// The value of a "Key:   value" line of pdfinfo, spaces trimmed.
std::string info_field(const std::string& info, const std::string& key) {
    const std::size_t at = info.find(key + ":");
    if (at == std::string::npos) return "<absent>";
    std::size_t s = at + key.size() + 1;
    // A last line without a newline leaves e at npos, and substr then takes the rest of the text.
    // Only spaces before the value are dropped; runs inside it stay, as the box values below show.
    const std::size_t e = info.find('\n', s);
    while (s < e && info[s] == ' ')
        ++s;
    return info.substr(s, e - s);
}

// At the default 72 dpi a pixel is one point, so tests can use page coordinates as pixel
// positions. Given no output name, pdftoppm writes the PPM to standard output.
std::optional<testing::Ppm> raster(const std::string& pdf, int dpi = 72) {
    const auto tool = testing::find_tool("pdftoppm");
    if (!tool) return std::nullopt;
    const auto r = run_tool(*tool, {"-r", std::to_string(dpi), "{pdf}"}, pdf);
    return testing::parse_ppm(r.out);
}

// The PDF drawn by mutool, as a PPM; none when mutool is not installed.
std::optional<testing::Ppm> mutool_raster(const std::string& pdf) {
    const auto tool = testing::find_tool("mutool");
    if (!tool) return std::nullopt;
    // The image is written to standard output, where it is read back, and 72 dpi matches the
    // default of raster(), so both renderers give the same size.
    const auto r =
        run_tool(*tool, {"draw", "-q", "-r", "72", "-F", "ppm", "-o", "/dev/stdout", "{pdf}"}, pdf);
    return testing::parse_ppm(r.out);
}

// Solid shapes under transforms that only move or scale them: a backdrop, rectangles moved by halves
// and quarters, scaled and flipped rectangles, a clipped frame holding a moved child; beside them a
// stroked square (its stroke's outline is no rectangle), an ellipse and a faded rounded rectangle,
// whose curves keep their own space, and a rotated rectangle and a gradient, which need theirs.
Doc plain_shapes() {
    Doc d;
    d.rect(d.page, 0, 0, 200, 120, {solid(1, 1, 1)});
    // The fractions put the edges inside pixels, so a small difference in placement shows up as a
    // different antialiased value.
    d.rect(d.page, 10.5, 20.25, 40, 30, {solid(0.9f, 0.1f, 0.1f)});
    const auto stroked = d.rect(d.page, 60, 10, 30, 30, {solid(0.2f, 0.6f, 0.2f)});
    d.node(stroked).strokes = {solid(0, 0, 0.5f)};
    d.node(stroked).stroke->weight = 3;
    d.node(stroked).stroke->align = model::StrokeAlign::center;
    d.add(d.page, model::Ellipse{0, 2 * std::numbers::pi, 0}, 100.75, 10, 40, 20, {solid(0.1f, 0.3f, 0.9f)});
    const auto scaled = d.rect(d.page, 0, 0, 10, 10, {solid(0.5f, 0.5f, 0)});
    // Maps x to 2.5x + 150 and y to 0.75y + 12: the 10 × 10 square becomes 25 × 7.5 at (150, 12).
    d.node(scaled).transform = {2.5, 0, 0, 0.75, 150, 12};
    const auto flipped = d.rect(d.page, 0, 0, 20, 12, {solid(0, 0.5f, 0.5f)});
    // x becomes 190.5 - x, so the rectangle covers 170.5 to 190.5 with left and right swapped.
    d.node(flipped).transform = {-1, 0, 0, 1, 190.5, 40};
    const auto frame = d.add(d.page, model::Frame{}, 5, 60, 80, 50, {solid(0.9f, 0.9f, 0.7f)});
    d.node(frame).clip = true;
    // Spans 60.25 to 100.25 across and 30 to 60 down inside an 80 × 50 frame, so the clip cuts it
    // on the right and at the bottom.
    d.rect(frame, 60.25, 30, 40, 30, {solid(0.6f, 0, 0.6f)});
    const auto faded = d.rect(d.page, 90, 60, 40, 30, {solid(0.1f, 0.1f, 0.1f)});
    d.node(faded).opacity = 0.5f;
    d.node(faded).corners.radii = {6, 6, 6, 6};
    const auto turned = d.rect(d.page, 0, 0, 20, 10, {solid(0.8f, 0.4f, 0)});
    // A pure rotation, since 0.8² + 0.6² = 1: lengths stay the same, but the sides no longer
    // follow the axes, so a plain re can't draw it.
    d.node(turned).transform = {0.8, 0.6, -0.6, 0.8, 160, 70};
    model::Gradient g;
    g.kind = model::GradientKind::linear;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    g.from = {0, 0.5};
    g.to = {1, 0.5};
    g.width = {0, 1};
    d.rect(d.page, 140, 95, 50, 20, {model::Paint{g}});
    return d;
}

std::string read_data(const std::string& name) {
    // A file that can't be opened reads as an empty string, so the caller has to check for that.
    std::ifstream f(std::string(PELTO_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The same drawing, pixel for pixel, as the export that wrapped every shape in its transform, in fewer
// bytes: the rectangles are placed where the transform puts them; the page, the stroke's outline, the
// ellipse, the rounded rectangle, the rotated rectangle and the gradient (its clip's space and the
// shading's) still set one.
TEST(OraclePdf, RectanglesThatOnlyMoveOrScaleDrawAsUnderTheirTransforms) {
    PELTO_REQUIRE_TOOL(tool, "pdftoppm");
    Doc d = plain_shapes();
    const std::string pdf = export_ids(d, d.node(d.page).children);
    const std::string before = read_data("plain_shapes_under_transforms.pdf");
    ASSERT_FALSE(before.empty());
    expect_qpdf_clean(pdf);
    expect_qpdf_clean(before);
    EXPECT_LT(pdf.size(), before.size());
    // Five things set one transform each and the gradient sets two, which makes seven.
    EXPECT_EQ(testing::count_of(testing::inflated_streams(pdf), " cm\n"), 7u);
    // At 300 dpi a point covers about 4.2 pixels, so offsets too small to show at 72 dpi can be
    // seen.
    for (const int dpi : {72, 300}) {
        const auto now = raster(pdf, dpi), old = raster(before, dpi);
        ASSERT_TRUE(now && old);
        // The sizes have to agree first, because the loop below indexes both buffers by the length
        // of one.
        ASSERT_EQ(now->width, old->width);
        ASSERT_EQ(now->height, old->height);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < now->rgb.size(); ++i)
            differ += now->rgb[i] != old->rgb[i];
        EXPECT_EQ(differ, 0u) << dpi << " dpi";
    }
}

TEST(OraclePdf, OnePageIsCleanWithSizeAndMetadata) {
    PELTO_REQUIRE_TOOL(pdfinfo, "pdfinfo");
    Doc d;
    const auto r = d.rect(d.page, 0, 0, 100, 50, {solid(0, 0, 1)});
    PdfExportOptions o;
    o.title = "Plan";
    const std::string pdf = export_ids(d, {r}, o);
    expect_qpdf_clean(pdf);
    const auto info = run_tool(*pdfinfo, {"{pdf}"}, pdf);
    EXPECT_EQ(info_field(info.out, "Page size"), "100 x 50 pts");
    EXPECT_EQ(info_field(info.out, "Creator"), "Pelto");
    EXPECT_EQ(info_field(info.out, "Producer"), "Pelto");
    EXPECT_EQ(info_field(info.out, "Title"), "Plan");
    // A creation date would make two exports of the same document differ.
    EXPECT_EQ(info_field(info.out, "CreationDate"), "<absent>");
    EXPECT_EQ(info_field(info.out, "PDF version"), "1.7");
}

TEST(OraclePdf, BoxesOnlyWhenBleedOrMarksAskForThem) {
    PELTO_REQUIRE_TOOL(pdfinfo, "pdfinfo");
    Doc d;
    const auto r = d.rect(d.page, 0, 0, 100, 50, {solid(0, 0, 1)});
    PdfExportOptions o;
    o.print.bleed = 9;
    const std::string pdf = export_ids(d, {r}, o);
    expect_qpdf_clean(pdf);
    const auto info = run_tool(*pdfinfo, {"-box", "{pdf}"}, pdf);
    EXPECT_EQ(info_field(info.out, "Page size"), "118 x 68 pts");
    // On the 118 × 68 page the trim box starts 9 in from each edge and ends at 100 + 9 = 109 and
    // 50 + 9 = 59. The wide gaps are pdfinfo's column padding.
    EXPECT_EQ(info_field(info.out, "TrimBox"), "9.00     9.00   109.00    59.00");
    EXPECT_EQ(info_field(info.out, "BleedBox"), "0.00     0.00   118.00    68.00");

    const auto qpdf = testing::find_tool("qpdf");
    if (!qpdf) return;
    // pdfinfo prints every box and fills in defaults for those the file lacks, so it can't show
    // that one is missing. The JSON dump holds only the keys that are there.
    const std::string plain = export_ids(d, {r});
    const auto json = run_tool(*qpdf, {"--json", "{pdf}"}, plain);
    EXPECT_EQ(json.out.find("/TrimBox"), std::string::npos);
    EXPECT_EQ(json.out.find("/BleedBox"), std::string::npos);
    // Guards the two searches above, which would also pass on empty output.
    EXPECT_NE(json.out.find("/MediaBox"), std::string::npos);
}

TEST(OraclePdf, RectangleLandsWherePageSpaceSays) {
    PELTO_REQUIRE_TOOL(tool, "pdftoppm");
    Doc d;
    // A white page-sized backdrop so the trim area is 0..100 on both axes.
    d.rect(d.page, 0, 0, 100, 100, {solid(1, 1, 1)});
    d.rect(d.page, 10, 10, 10, 10, {solid(0, 0, 0)});
    auto& page = d.node(d.page);
    const std::string pdf = export_ids(d, page.children);
    expect_qpdf_clean(pdf);
    auto img = raster(pdf);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 100);
    // Page y runs down while PDF y runs up. The square lies 10 to 20 from the top, so (15, 15) is
    // inside it, and (15, 85) is where it would land without the flip.
    EXPECT_LT(img->at(15, 15)[0], 20);
    EXPECT_GT(img->at(15, 85)[0], 235);
}

TEST(OraclePdf, OpacityGroupCompositesOverlapOnce) {
    PELTO_REQUIRE_TOOL(tool, "pdftoppm");
    Doc d;
    d.rect(d.page, 0, 0, 100, 60, {solid(1, 1, 1)});
    const auto g = d.add(d.page, model::Group{}, 0, 0, 100, 60);
    // Opaque squares in a half-transparent group: one group, so the overlap is no darker.
    d.rect(g, 10, 10, 40, 40, {solid(1, 0, 0)});
    d.rect(g, 30, 10, 40, 40, {solid(1, 0, 0)});
    d.node(g).opacity = 0.5f;
    const std::string pdf = export_ids(d, d.node(d.page).children);
    expect_qpdf_clean(pdf);
    auto img = raster(pdf);
    ASSERT_TRUE(img);
    // The squares span x 10 to 50 and 30 to 70, so x 40 lies in both and x 20 in the first only.
    // Faded as one group, both points have a green of about 128; faded one by one, the overlap
    // would drop to about 64.
    const auto overlap = img->at(40, 30), single = img->at(20, 30);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(overlap[c], single[c], 3) << c;
    EXPECT_LT(single[1], 245);  // something was drawn
}

TEST(OraclePdf, TilingPatternUsesTheTransformAtUse) {
    PELTO_REQUIRE_TOOL(tool, "pdftoppm");
    // A tile of 10 × 10 with its left half black, drawn under translate(37, 0): the black columns
    // start at 37, 47, 57, … whatever the page's own transform is.
    Writer w;
    ASSERT_TRUE(w.start_page(100, 20, std::nullopt, std::nullopt));
    // Drawing from here to finish_substream goes into the tile instead of onto the page.
    ASSERT_TRUE(w.begin_substream());
    Path half;
    half.segs = {{PathSeg::Op::move, {0, 0}},
                 {PathSeg::Op::line, {5, 0}},
                 {PathSeg::Op::line, {5, 10}},
                 {PathSeg::Op::line, {0, 10}},
                 {PathSeg::Op::close, {}}};
    Fill black;
    black.paint = Color{false, {0, 0, 0, 0}};
    w.set_fill(black);
    w.draw_path(half);
    auto tile = w.finish_substream();
    ASSERT_TRUE(tile);
    // PDF anchors a pattern to the page's starting space, not to the transform in force when it is
    // painted, so the writer has to add that transform itself. The pattern is therefore made while
    // the translation is pushed.
    ASSERT_TRUE(w.push_transform({1, 0, 0, 1, 37, 0}));
    auto pattern = w.tiling_pattern(*tile, {}, 10, 10);
    ASSERT_TRUE(pattern);
    Fill tiled;
    tiled.paint = *pattern;
    w.set_fill(tiled);
    Path all;
    all.segs = {{PathSeg::Op::move, {0, 0}},
                {PathSeg::Op::line, {60, 0}},
                {PathSeg::Op::line, {60, 20}},
                {PathSeg::Op::line, {0, 20}},
                {PathSeg::Op::close, {}}};
    w.draw_path(all);
    w.pop();
    ASSERT_TRUE(w.finish_page());
    auto pdf = w.finish();
    ASSERT_TRUE(pdf) << pdf.error();
    expect_qpdf_clean(*pdf);
    auto img = raster(*pdf);
    ASSERT_TRUE(img);
    // Black covers 37 to 42 and white 42 to 47, repeating every 10. A tile anchored at the page
    // origin would be white at 39 and black at 44. The pixel at 35 lies outside the filled area,
    // which starts at 37.
    for (int x : {39, 49, 59, 69})
        EXPECT_LT(img->at(x, 5)[0], 40) << x;
    for (int x : {44, 54, 64})
        EXPECT_GT(img->at(x, 5)[0], 215) << x;
    EXPECT_GT(img->at(35, 5)[0], 215);
}

TEST(OraclePdf, TextIsEmbeddedSubsetWithUnicode) {
    PELTO_REQUIRE_TOOL(pdffonts, "pdffonts");
    Doc d;
    model::TextData t;
    t.characters = "Hello, wörld";
    t.style.font_size = 24;
    const auto id = d.add(d.page, model::Text{t}, 0, 0, 300, 40, {solid(0, 0, 0)});
    const std::string pdf = export_ids(d, {id});
    expect_qpdf_clean(pdf);
    const auto fonts = run_tool(*pdffonts, {"{pdf}"}, pdf);
    // name, type, encoding, emb, sub, uni
    std::vector<std::string> rows;
    std::size_t at = 0;
    // The first two lines are the heading and its rule. If the output doesn't end in a newline,
    // the last row is still taken before the npos check ends the loop.
    for (int line = 0; at < fonts.out.size(); ++line) {
        const std::size_t end = fonts.out.find('\n', at);
        if (line >= 2 && end != at) rows.push_back(fonts.out.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    ASSERT_EQ(rows.size(), 1u) << fonts.out;
    const std::string& row = rows.front();
    ASSERT_GT(row.size(), 7u);
    // A subset font's name starts with six capitals and a plus, as in ABCDEF+Inter-Regular. The
    // size check above makes these indexes valid.
    EXPECT_EQ(row[6], '+');
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(row[i] >= 'A' && row[i] <= 'Z') << row;
    EXPECT_NE(row.find("Inter-Regular"), std::string::npos) << row;
    EXPECT_NE(row.find("CID TrueType"), std::string::npos) << row;
    // With Identity-H the text is stored as glyph codes, not characters, so extracting it depends
    // on the Unicode map that the last yes below reports.
    EXPECT_NE(row.find("Identity-H"), std::string::npos) << row;
    EXPECT_NE(row.find("yes yes yes"), std::string::npos) << row;

    const auto pdftotext = testing::find_tool("pdftotext");
    if (!pdftotext) return;
    const auto text = run_tool(*pdftotext, {"{pdf}", "-"}, pdf);
    EXPECT_NE(text.out.find("Hello, wörld"), std::string::npos) << text.out;
}

TEST(OraclePdf, LigatureExtractsAsItsLetters) {
    PELTO_REQUIRE_TOOL(pdftotext, "pdftotext");
    Doc d;
    model::TextData t;
    // A font may draw f and i as one glyph; its entry in the Unicode map then has to name both
    // letters for the text to come out unchanged.
    t.characters = "fi fine";
    t.style.font_size = 30;
    const auto id = d.add(d.page, model::Text{t}, 0, 0, 300, 50, {solid(0, 0, 0)});
    const std::string pdf = export_ids(d, {id});
    expect_qpdf_clean(pdf);
    const auto text = run_tool(*pdftotext, {"{pdf}", "-"}, pdf);
    EXPECT_NE(text.out.find("fi fine"), std::string::npos) << text.out;
}

TEST(OraclePdf, CmykExportWritesCmykImagesAndMarks) {
    PELTO_REQUIRE_TOOL(pdfimages, "pdfimages");
    Doc d;
    const auto r = d.rect(d.page, 0, 0, 60, 40, {solid(0.2f, 0.4f, 0.8f)});
    model::Gradient g;
    // PDF has no angular shading type, so this fill is written as an image, which gives pdfimages
    // something to list.
    g.kind = model::GradientKind::angular;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    g.from = {0.5, 0.5};
    g.to = {1, 0.5};
    g.width = {0.5, 1};
    d.node(r).fills.push_back(model::Paint{g});
    PdfExportOptions o;
    o.print.cmyk = true;
    o.print.cropMarks = true;
    o.print.bleed = 3;
    o.print.bleedMarks = true;
    const std::string pdf = export_ids(d, {r}, o);
    expect_qpdf_clean(pdf);
    const auto list = run_tool(*pdfimages, {"-list", "{pdf}"}, pdf);
    EXPECT_NE(list.out.find("cmyk"), std::string::npos) << list.out;
    // On its own this would pass with no image at all; the check before it rules that out. The
    // spaces tie the match to the colour column.
    EXPECT_EQ(list.out.find(" rgb "), std::string::npos) << list.out;
}

// Gradients whose stops share offsets, stop short of the ends or come out of order: the PDF drawn by
// each installed renderer matches the PNG render along the whole axis, hard edges included.
TEST(OraclePdf, GradientStopsDrawAsInThePngExport) {
    PELTO_REQUIRE_TOOL(poppler, "pdftoppm");
    const model::Color red{1, 0, 0, 1}, yellow{1, 1, 0, 1}, green{0, 0.5f, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        const char* what;
        model::GradientKind kind;
        std::vector<model::ColorStop> stops;
        float start = 0;  // where the axis starts across the box: before it the first stop's colour pads
    } cases[] = {
        {"two stops at 0.7", model::GradientKind::linear, {{0, red}, {0.7f, yellow}, {0.7f, green}}},
        {"two stops at 0", model::GradientKind::linear, {{0, yellow}, {0, green}}},
        {"two stops at 1", model::GradientKind::linear, {{0, red}, {1, yellow}, {1, green}}},
        {"first and last stops inside", model::GradientKind::linear, {{0.25f, red}, {0.6f, blue}}},
        {"out of order", model::GradientKind::linear, {{1, blue}, {0.5f, green}, {0, red}, {0.5f, green}}},
        {"radial with a hard ring", model::GradientKind::radial, {{0, red}, {0.5f, yellow}, {0.5f, blue}}},
        {"stops sharing the start pad with the first",
         model::GradientKind::linear,
         {{0, {0, 0, 0, 1}}, {0, {0.5f, 0.5f, 0.5f, 1}}, {0.9f, {0.83f, 0.83f, 0.83f, 1}}, {1, {1, 1, 1, 1}}},
         0.2f},
    };
    for (const Case& c : cases) {
        Doc d;
        const auto r = d.rect(d.page, 0, 0, 200, 40);
        model::Gradient g;
        g.kind = c.kind;
        g.stops = c.stops;
        if (c.kind == model::GradientKind::linear) {
            g.from = {c.start, 0.5}, g.to = {1, 0.5}, g.width = {c.start, 1};
        } else {
            // The centre is the middle of the left edge and the radius reaches the right one, so
            // on the sampled middle row offset 0.5 falls at x 100, as it would on a linear axis.
            g.from = {0, 0.5}, g.to = {1, 0.5}, g.width = {0, 1.5};
        }
        d.node(r).fills = {model::Paint{g}};
        const std::string pdf = export_ids(d, {r});
        render::Pixmap png(200, 40);
        const model::NodeId ids[] = {r};
        // Scale 1 gives one pixel per document unit, the same as the 72 dpi rasters, so equal x
        // means equal position.
        render::render_into_pixmap(d.doc, ids, render::RenderView{0, 0, 1, 200, 40}, png);
        std::vector<std::pair<std::string, testing::Ppm>> drawn;
        if (auto p = raster(pdf)) drawn.emplace_back("pdftoppm", *p);
        if (auto m = mutool_raster(pdf)) drawn.emplace_back("mutool", *m);
        // Each renderer takes part only if it is installed; with neither, the test fails here
        // instead of passing with nothing compared.
        ASSERT_FALSE(drawn.empty()) << c.what;
        for (const auto& [tool, img] : drawn) {
            ASSERT_EQ(img.width, 200) << tool << " " << c.what;
            // Away from the edges themselves, where antialiasing may differ by a pixel.
            for (int x = 3; x < 197; x += 4) {
                // Row 20 is the middle of the 40-pixel height. Samples every 4 pixels from 3 fall
                // on both sides of a hard edge: 0.7 × 200 = 140 lies between 139 and 143.
                const std::uint8_t* want = png.pixel(static_cast<std::uint32_t>(x), 20);
                const auto got = img.at(x, 20);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[k], want[k], 40)
                        << tool << " " << c.what << " at x " << x << " channel " << k;
            }
        }
    }
}

}  // namespace
}  // namespace brendosta::pdf
