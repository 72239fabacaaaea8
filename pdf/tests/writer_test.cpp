/*
 * Drives the PDF writer directly and looks for exact operators and dictionary entries in what it
 * produces. A typical test starts a page, sets a fill, draws, finishes the page and then takes the
 * bytes from finish(). Page operators are searched in the inflated streams, while object
 * dictionaries are searched in the raw bytes, so a change in the writer's spacing or number format
 * shows up here. The number formatting functions and the rectangle check are also tested without a
 * writer, and the last test embeds a real font.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pdf/tests/pdf_fixtures.h"
#include "pdf/writer/pdf_writer.h"

namespace brendosta::pdf {
namespace {

using testing::count_of;
using testing::inflated_streams;

// One closed subpath, going along x first. A negative side runs the other way: square(100, 100,
// -20) visits (80, 100), (80, 80) and (100, 80).
Path square(float x, float y, float s) {
    Path p;
    p.segs = {{PathSeg::Op::move, {x, y}},
              {PathSeg::Op::line, {x + s, y}},
              {PathSeg::Op::line, {x + s, y + s}},
              {PathSeg::Op::line, {x, y + s}},
              {PathSeg::Op::close, {}}};
    return p;
}

Fill red(float opacity = 1) {
    Fill f;
    f.paint = Color{false, {255, 0, 0, 0}};
    f.opacity = opacity;
    return f;
}

// On failure the test is marked failed and an empty string returned, so the caller's searches run
// on without reading a missing value.
std::string finished(Writer& w) {
    auto bytes = w.finish();
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
    return bytes ? *bytes : std::string();
}

TEST(PdfNumbers, FixedPointWithoutExponent) {
    // At most six decimals, rounded: 1.5e-6 becomes 0.000002 while 1e-7 vanishes. A zero result
    // carries no sign, large values are written in full because PDF has no exponent syntax, and
    // NaN and infinity become 0.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {1e-7, "0"},
        {1.5e-6, "0.000002"},
        {0.1234567, "0.123457"},
        {1e20, "100000000000000000000"},
        {NAN, "0"},
        {INFINITY, "0"},
        {123.000001, "123.000001"},
        {-1e-9, "0"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(format_number(v), text) << v;
}

TEST(PdfWriter, CoordinatesAreTheShortestDecimalOfTheirFloat) {
    // Going through double would show the float's error: 666.123f is really 666.12298583984375,
    // which six decimals would print as 666.122986. The limit of six decimals still holds, as 1/3
    // shows.
    const std::pair<float, const char*> cases[] = {
        {666.123f, "666.123"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {-0.0f, "0"},
        {1e-5f, "0.00001"},
        {1e-7f, "0"},
        {1e8f, "100000000"},
        {1.0f / 3, "0.333333"},
        {NAN, "0"},
        {INFINITY, "0"},
        {123456.78f, "123456.78"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(format_coordinate(v), text) << v;
}

// A rectangle traced from its first corner along x is the rectangle operator; one traced along y first
// (the other direction, which winding and dashes can tell apart) keeps its lines.
TEST(PdfWriter, RectanglesAlongXFirstAreOneOperator) {
    Path vertical_first;
    vertical_first.segs = {{PathSeg::Op::move, {10, 10}},
                           {PathSeg::Op::line, {10, 30}},
                           {PathSeg::Op::line, {40, 30}},
                           {PathSeg::Op::line, {40, 10}},
                           {PathSeg::Op::close, {}}};
    Path two = square(0.5f, 0.25f, 666.123f);
    // The second square has a negative side, so its operator must carry a negative width and
    // height; normalising them would change the starting corner.
    for (const PathSeg& seg : square(100, 100, -20).segs)
        two.segs.push_back(seg);
    Writer w;
    ASSERT_TRUE(w.start_page(1000, 1000, std::nullopt, std::nullopt));
    w.set_fill(red());
    w.draw_path(two);
    w.draw_path(vertical_first);
    ASSERT_TRUE(w.finish_page());
    const std::string content = inflated_streams(finished(w));
    // Two subpaths of one path give two re operators in a row, in their original order.
    EXPECT_NE(content.find("0.5 0.25 666.123 666.123 re\n100 100 -20 -20 re\n"), std::string::npos)
        << content;
    EXPECT_NE(content.find("10 10 m\n10 30 l\n40 30 l\n40 10 l\nh\n"), std::string::npos) << content;
    // A path is rectangles alone exactly when every subpath is written as one.
    Path open = square(0, 0, 5);
    // Dropping the close segment leaves an open outline, which must not count as a rectangle.
    open.segs.pop_back();
    Path with_line = square(0, 0, 5);
    with_line.segs.push_back({PathSeg::Op::move, {1, 1}});
    with_line.segs.push_back({PathSeg::Op::line, {2, 2}});
    // The first cases are one rectangle and two. An empty path and a square of size zero both
    // count as no rectangle, and one stray line after a rectangle is enough to make the answer
    // false.
    const struct {
        Path path;
        bool rectangles;
    } cases[] = {{square(1, 2, 3), true}, {two, true},     {vertical_first, false}, {open, false},
                 {with_line, false},      {Path{}, false}, {square(0, 0, 0), false}};
    for (const auto& c : cases)
        EXPECT_EQ(path_is_rectangles(c.path), c.rectangles) << c.path.segs.size();
}

// Every byte of a device colour reads back as itself, from at most three decimals.
TEST(PdfWriter, ColourComponentsAreShortAndRoundTrip) {
    for (int v = 0; v < 256; ++v) {
        const std::string text = colour_component(static_cast<std::uint8_t>(v));
        EXPECT_LE(text.size(), 5u) << v;
        // An error below 0.5 would already round back to the same byte; three decimals cost at
        // most 0.0005 * 255, about 0.13. For 128 the text 0.502 gives 128.01.
        EXPECT_LT(std::fabs(std::stod(text) * 255 - v), 0.25) << text;
    }
    EXPECT_EQ(colour_component(255), "1");
    EXPECT_EQ(colour_component(51), "0.2");
    EXPECT_EQ(colour_component(128), "0.502");
}

TEST(PdfWriter, SameDocumentSameBytesWithIdAndNoDates) {
    // Each call builds its own writer from nothing, so anything taken from the clock or from
    // memory addresses would make the two results differ.
    auto make = [] {
        Writer w;
        Metadata m;
        // The ü takes the title out of ASCII: it is expected as UTF-16 hex, starting with FEFF, in
        // the /Title entry and as UTF-8 in the XMP metadata.
        m.title = "Plan ü";
        w.set_metadata(m);
        EXPECT_TRUE(w.start_page(100, 50, std::nullopt, std::nullopt));
        w.set_fill(red());
        w.draw_path(square(10, 10, 10));
        EXPECT_TRUE(w.finish_page());
        return finished(w);
    };
    const std::string a = make(), b = make();
    EXPECT_EQ(a, b);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(a.rfind("%PDF-1.7\n", 0), 0u);
    EXPECT_NE(a.find("/ID [<"), std::string::npos);
    EXPECT_NE(a.find("\nxref\n0 "), std::string::npos);
    EXPECT_EQ(a.find("CreationDate"), std::string::npos);
    EXPECT_EQ(a.find("ModDate"), std::string::npos);
    EXPECT_NE(a.find("/Creator (Pelto)"), std::string::npos);
    EXPECT_NE(a.find("/Producer (Pelto)"), std::string::npos);
    EXPECT_NE(a.find("<pdf:Producer>Pelto</pdf:Producer>"), std::string::npos);
    EXPECT_NE(a.find("<xmp:CreatorTool>Pelto</xmp:CreatorTool>"), std::string::npos);
    EXPECT_NE(a.find("Plan ü</rdf:li>"), std::string::npos);
    EXPECT_NE(a.find("/Title <FEFF"), std::string::npos);
    // Page space is y-down.
    EXPECT_NE(inflated_streams(a).find("\n1 0 0 -1 0 50 cm\n"), std::string::npos);
}

TEST(PdfWriter, OpacityOverSeveralFillsIsOneGroupAndOverOneFillItsAlpha) {
    Writer w;
    ASSERT_TRUE(w.start_page(100, 100, std::nullopt, std::nullopt));
    // The squares overlap from x = 30 to 50. Applying 0.5 to each fill separately would make that
    // strip denser, so the opacity has to act on both as one group.
    ASSERT_TRUE(w.push_opacity(0.5f));
    w.set_fill(red());
    w.draw_path(square(10, 10, 40));
    w.draw_path(square(30, 10, 40));
    w.pop();
    ASSERT_TRUE(w.push_opacity(0.5f));
    // 0.5 from the fill times 0.5 from the stack gives the expected 0.25. No second form may
    // appear for it, which is why the form count stays at 1.
    w.set_fill(red(0.5f));
    w.draw_path(square(10, 60, 20));
    w.pop();
    ASSERT_TRUE(w.finish_page());
    const std::string pdf = finished(w);
    // The two overlapping fills: a transparency group painted with /ca 0.5.
    EXPECT_EQ(count_of(pdf, "/Subtype /Form"), 1u);
    EXPECT_NE(pdf.find("/Group << /S /Transparency /I false"), std::string::npos);
    EXPECT_NE(pdf.find("/ca 0.5 /CA 0.5"), std::string::npos);
    // The single fill: its own alpha times the opacity.
    EXPECT_NE(pdf.find("/ca 0.25 /CA 0.25"), std::string::npos);
}

TEST(PdfWriter, SoftMaskGroupAndUnbalancedStacks) {
    Writer w;
    ASSERT_TRUE(w.start_page(100, 100, std::nullopt, std::nullopt));
    // What is drawn up to finish_substream is captured for the mask instead of going to the page.
    ASSERT_TRUE(w.begin_substream());
    w.set_fill(red());
    w.draw_path(square(0, 0, 50));
    auto mask = w.finish_substream();
    ASSERT_TRUE(mask);
    ASSERT_TRUE(w.push_soft_mask(SoftMaskKind::luminosity, *mask));
    w.draw_path(square(10, 10, 50));
    w.pop();
    ASSERT_TRUE(w.finish_page());
    const std::string pdf = finished(w);
    EXPECT_NE(pdf.find("/SMask << /Type /Mask /S /Luminosity /G "), std::string::npos);
    EXPECT_EQ(count_of(pdf, "/Subtype /Form"), 2u);

    // A group left open when the page ends makes finish_page fail, and the failure sticks:
    // finish() then returns an error with a message instead of bytes.
    Writer open;
    ASSERT_TRUE(open.start_page(10, 10, std::nullopt, std::nullopt));
    ASSERT_TRUE(open.push_isolated_group());
    EXPECT_FALSE(open.finish_page());
    auto failed = open.finish();
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
}

TEST(PdfWriter, GradientIsClipAndShadingWithStitchedStopsAndAlphaMask) {
    Writer w;
    ASSERT_TRUE(w.start_page(100, 100, std::nullopt, std::nullopt));
    Gradient g;
    g.x0 = 0, g.y0 = 0, g.x1 = 1, g.y1 = 0;
    // The gradient axis runs from 0 to 1, and the transform stretches it over the 100-wide square.
    g.transform = {100, 0, 0, 100, 0, 0};
    // Two stops share the offset 0.5, which makes a sudden change of colour. Four stops span three
    // intervals, so the stitching function needs two bounds, both 0.5.
    g.stops = {{0, Color{false, {255, 0, 0, 0}}, 1},
               {0.5f, Color{false, {0, 255, 0, 0}}, 1},
               {0.5f, Color{false, {0, 0, 255, 0}}, 0.5f},
               {1, Color{false, {0, 0, 0, 0}}, 1}};
    Fill f;
    f.paint = g;
    w.set_fill(f);
    w.draw_path(square(0, 0, 100));
    ASSERT_TRUE(w.finish_page());
    const std::string pdf = finished(w);
    const std::string content = inflated_streams(pdf);
    EXPECT_NE(content.find("W n\n"), std::string::npos);
    EXPECT_NE(content.find(" sh\n"), std::string::npos);
    EXPECT_NE(pdf.find("/FunctionType 3"), std::string::npos);
    EXPECT_NE(pdf.find("/Bounds [0.5 0.5]"), std::string::npos);  // a hard stop: equal bounds
    // A PDF shading has no alpha of its own. The one stop at alpha 0.5 therefore needs a second,
    // grey shading, used through a luminosity soft mask.
    EXPECT_NE(pdf.find("/ColorSpace /DeviceGray"), std::string::npos);
    EXPECT_NE(pdf.find("/S /Luminosity"), std::string::npos);
}

TEST(PdfWriter, CmykImagesSharedByHashOnlyWhenBytesAgree) {
    Writer w;
    // Four bytes for each of 2 x 2 pixels. Both images are passed with the same hash, 7, so only
    // comparing the bytes can keep them apart.
    const std::vector<std::uint8_t> a(4 * 4, 10), b(4 * 4, 20);
    auto first = w.image_from_cmyk(a, {}, 2, 2, 7);
    auto again = w.image_from_cmyk(a, {}, 2, 2, 7);
    auto collision = w.image_from_cmyk(b, {}, 2, 2, 7);
    ASSERT_TRUE(first && again && collision);
    EXPECT_EQ(first->id, again->id);
    EXPECT_NE(first->id, collision->id);
    // 3 x 2 pixels would need 24 bytes, but there are 16.
    EXPECT_FALSE(w.image_from_cmyk(a, {}, 3, 2, 7));  // wrong size
}

TEST(PdfWriter, LinksOnlyForWebAndMail) {
    Writer w;
    ASSERT_TRUE(w.start_page(100, 100, std::nullopt, std::nullopt));
    const Box r{10, 10, 20, 20};
    for (const char* uri : {"https://example.com/a", "mailto:a@b.c", "javascript:alert(1)",
                            "file:///etc/passwd", "http://", "HTTP://x.y"})
        w.add_link(r, uri);
    ASSERT_TRUE(w.finish_page());
    const std::string pdf = finished(w);
    EXPECT_EQ(count_of(pdf, "/Subtype /Link"), 3u);
    EXPECT_EQ(pdf.find("javascript"), std::string::npos);
    EXPECT_EQ(pdf.find("file:"), std::string::npos);
    // The box holds two corners, not a corner and a size: y from 10 to 20 on a page 100 high
    // becomes 80 to 90.
    EXPECT_NE(pdf.find("/Rect [10 80 20 90]"), std::string::npos);  // flipped to PDF's y-up
}

TEST(PdfWriter, JpegPassesThroughAndPixelsGetAnAlphaMask) {
    Writer w;
    // A minimal baseline frame header is all the writer reads from a JPEG.
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00,
                                            0x03, 0x00, 0x05, 0x03, 0x01, 0x22, 0x00, 0x02,
                                            0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
    auto j = w.image_from_encoded(jpeg);
    ASSERT_TRUE(j);
    // A JPEG frame header stores the height before the width, here 00 03 and then 00 05.
    EXPECT_EQ(j->width, 5u);
    EXPECT_EQ(j->height, 3u);
    // Two pixels, the second with alpha 128; this partly transparent pixel is what calls for the
    // /SMask.
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128};
    auto img = w.image_from_rgba(rgba, 2, 1);
    ASSERT_TRUE(img);
    ASSERT_TRUE(w.start_page(10, 10, std::nullopt, std::nullopt));
    w.draw_image(*j, 5, 3);
    w.draw_image(*img, 2, 1);
    ASSERT_TRUE(w.finish_page());
    const std::string pdf = finished(w);
    EXPECT_NE(pdf.find("/Filter /DCTDecode"), std::string::npos);
    EXPECT_NE(pdf.find("/SMask "), std::string::npos);
    // Three pixels would need 12 bytes, but rgba holds 8.
    EXPECT_FALSE(w.image_from_rgba(rgba, 3, 1));
}

}  // namespace
}  // namespace brendosta::pdf

namespace brendosta::pdf {
namespace {

std::vector<std::uint8_t> inter_bytes() {
    const auto root = std::filesystem::path(PELTO_TEST_DATA).parent_path().parent_path().parent_path();
    // If the font can't be opened the result is an empty vector, which the caller's size assertion
    // turns into a clear failure.
    std::ifstream f(root / "data/fonts/Inter-Regular.ttf", std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(PdfFonts, ClustersThatMapDifferentlyGetActualText) {
    const auto bytes = inter_bytes();
    ASSERT_GT(bytes.size(), 1000u);
    Writer w;
    auto font = w.font_from_bytes(bytes, 0);
    ASSERT_TRUE(font);
    EXPECT_FALSE(w.font_from_bytes(std::span(bytes).first(500), 0));  // cut short: no usable face
    EXPECT_FALSE(w.font_from_bytes(bytes, 3));                        // no such face
    ASSERT_TRUE(w.start_page(200, 50, std::nullopt, std::nullopt));
    Fill f;
    f.paint = Color{false, {0, 0, 0, 0}};
    w.set_fill(f);
    // Glyph 5 first stands for "ab"; later for "c", which its ToUnicode entry can't say. Glyphs 6 and 7
    // share the cluster "d".
    const std::string text = "abcd";
    // The text ranges are half-open byte offsets into "abcd", so 0 to 2 covers "ab".
    const RunGlyph glyphs[] = {{5, 0, 2, 0.5f, 0, 0, 0},
                               {5, 2, 3, 0.5f, 0, 0, 0},
                               {6, 3, 4, 0.5f, 0, 0, 0},
                               {7, 3, 4, 0.5f, 0, 0, 0}};
    w.draw_glyph_run(*font, 20, 10, 30, text, glyphs);
    ASSERT_TRUE(w.finish_page());
    auto pdf = w.finish();
    ASSERT_TRUE(pdf) << pdf.error();
    // The ToUnicode map is a stream too, so this text holds both the page's operators and the map.
    const std::string content = testing::inflated_streams(*pdf);
    // Four glyphs give two spans: one for "c", and a single one around glyphs 6 and 7 so that "d"
    // is not extracted twice. "ab" needs none, as ToUnicode already says it.
    EXPECT_EQ(testing::count_of(content, "/ActualText"), 2u) << content;
    EXPECT_NE(content.find("/ActualText <FEFF0063>"), std::string::npos);  // "c"
    EXPECT_NE(content.find("/ActualText <FEFF0064>"), std::string::npos);  // "d"
    EXPECT_NE(content.find("<0005> <00610062>"), std::string::npos);       // ToUnicode: first use
    // Page space is already y-down, so the text matrix flips y once more; without that the letters
    // would stand on their heads.
    EXPECT_NE(content.find("1 0 0 -1 10 30 Tm"), std::string::npos);       // flipped text matrix
    EXPECT_NE(pdf->find("/CIDToGIDMap /Identity"), std::string::npos);
    EXPECT_NE(pdf->find("/Encoding /Identity-H"), std::string::npos);
    // The plus sign ends the tag that PDF puts before the name of a subset font.
    EXPECT_NE(pdf->find("+Inter-Regular"), std::string::npos);
}

}  // namespace
}  // namespace brendosta::pdf
