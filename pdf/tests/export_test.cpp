/*
 * Builds small documents in memory, exports them and checks the result as text: dictionary entries
 * are searched in the raw PDF bytes, drawing operators in the inflated streams. The document tests
 * go through run(), which gives back either the file or an error to compare. The backdrop test
 * also calls the walk's function with a hand-made context, where it can set and read the pixel
 * budget. The last tests call the conversion helpers for colours, paths and paints directly,
 * without a document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <tuple>

#include "pdf/pdf_export.h"
#include "pdf/tests/pdf_fixtures.h"
#include "pdf/walk_context.h"

namespace brendosta::pdf {
namespace {

using testing::count_of;
using testing::Doc;
using testing::inflated_streams;
using testing::solid;

tl::expected<std::string, PdfExportError> run(const Doc& d, std::vector<std::vector<model::NodeId>> pages,
                                              const PdfExportOptions& o = {}) {
    return export_pdf(d.doc, pages, o);
}

std::string media_box(const std::string& pdf) {
    std::smatch m;
    if (!std::regex_search(pdf, m, std::regex("/MediaBox \\[([^\\]]*)\\]"))) return "";
    return m[1];
}

// An 8-bit RGB PNG made here: signature, IHDR, one zlib IDAT, IEND.
std::string rgb_png(std::uint32_t w, std::uint32_t h, const std::string& rgb) {
    // The length, big-endian, counts the data alone, while the CRC covers the type and the data.
    // IHDR with its 13 bytes of data is therefore 4 + 4 + 13 + 4 = 25 bytes long.
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((data.size() >> shift) & 0xFF);
        const std::string body = type + data;
        out += body;
        const std::uint32_t crc = libdeflate_crc32(0, body.data(), body.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((crc >> shift) & 0xFF);
        return out;
    };
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
    };
    // Each PNG row starts with a filter byte, here 0 for unfiltered, so a 3 × 2 image is 2 × (1 +
    // 9) = 20 bytes before compression.
    std::string raw;
    for (std::uint32_t y = 0; y < h; ++y)
        raw += '\0' + rgb.substr(std::size_t{y} * w * 3, std::size_t{w} * 3);
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::string z(libdeflate_zlib_compress_bound(c, raw.size()), '\0');
    z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);
    // The explicit lengths keep the zero bytes in the IHDR tail, where a plain C string would end.
    // Its first two bytes are bit depth 8 and colour type 2, RGB.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\0\0\0", 5)) + chunk("IDAT", z) +
           chunk("IEND", "");
}

// An image fill's PNG goes into the PDF from its own decoded rows; a PNG whose data doesn't read, though
// its header does, adds no image.
TEST(PdfExport, ImageFillsComeFromTheFilesOwnRows) {
    const std::string pixels = "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0\x01\x02\x03";
    const std::string whole = rgb_png(3, 2, pixels);
    std::string cut = whole;
    // The signature (8 bytes) and the IHDR chunk (25) put IDAT at 33; its length and type take 8
    // more, so 41 is the first compressed byte. IHDR is untouched and still says 3 × 2.
    cut.erase(41, 6);  // from the IDAT data: its length and CRC no longer match
    for (const auto& [hash, bytes, images] :
         {std::tuple{"pdf-rgb-rows", whole, 1}, {"pdf-cut-rows", cut, 0}}) {
        Doc d;
        d.doc.images.push_back(model::StoredImage{
            hash, std::make_shared<const model::ImageBytes>(bytes.begin(), bytes.end()), 3, 2});
        model::ImagePaint paint;
        paint.image = hash;
        const auto r = d.rect(d.page, 0, 0, 30, 20, {model::Paint{paint}});
        const auto pdf = run(d, {{r}});
        ASSERT_TRUE(pdf) << hash;
        EXPECT_EQ(count_of(*pdf, "/Subtype /Image"), static_cast<std::size_t>(images)) << hash;
        if (images == 0) continue;
        EXPECT_EQ(count_of(*pdf, "/SMask"), 0u);
        // Finding all 18 bytes in one run shows that the rows are stored back to back: a filter
        // byte kept between them would break the match after the ninth byte.
        EXPECT_NE(inflated_streams(*pdf).find(pixels), std::string::npos);
    }
}

TEST(PdfExport, ErrorsNameTheirCase) {
    Doc d;
    const auto r = d.rect(d.page, 0, 0, 10, 10, {solid(0, 0, 0)});
    auto text = [](const tl::expected<std::string, PdfExportError>& r) {
        return r ? std::string("<exported>") : pdf_export_error_text(r.error());
    };
    EXPECT_EQ(text(run(d, {})), "nothing to export");
    EXPECT_EQ(text(run(d, {{}, {}})), "nothing to export");
    EXPECT_EQ(text(run(d, {{r, 42}})), "no such node 42");
    PdfExportOptions marks;
    marks.print.cropMarks = true;
    // Crop marks add 24 a side, so the width grows to 200028 and passes the limit, while the same
    // area without marks exports below. The message names the area asked for, not the size with
    // its margins.
    marks.page_area = geom::Rect{0, 0, 199980, 100};
    EXPECT_EQ(text(run(d, {{r}}, marks)), "a 199980 × 100 page is too large for PDF");
    PdfExportOptions plain;
    plain.page_area = marks.page_area;
    EXPECT_TRUE(run(d, {{r}}, plain));
    EXPECT_EQ(pdf_export_error_text(WriterFailed{"boom"}), "PDF writer: boom");
    EXPECT_EQ(
        pdf_export_error_text(TooDeep{1, 2}),
        "cannot export layer 1: layer 2 exceeds the maximum export depth of 256; select an inner layer or "
        "reduce nesting");
}

TEST(PdfExport, TooDeepTreesNameTheFirstLayerPastTheLimit) {
    Doc d;
    const model::NodeId root = d.add(d.page, model::Frame{}, 0, 0, 10, 10);
    model::NodeId at = root;
    model::NodeId deepest = 0;
    // Each frame becomes the parent of the next, one chain of 258 below root. That passes the
    // limit of 256 by more than one level, so the first layer beyond it and the deepest are
    // different nodes.
    for (int i = 0; i < 258; ++i)
        deepest = at = d.add(at, model::Frame{}, 0, 0, 10, 10);
    auto deep = run(d, {{root}});
    ASSERT_FALSE(deep);
    const auto* e = std::get_if<TooDeep>(&deep.error());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->root, root);
    EXPECT_NE(e->layer, deepest);  // the first one found past the limit, not the last
}

TEST(PdfExport, BleedIsClampedAndMarksAddTheirMargin) {
    Doc d;
    const auto r = d.rect(d.page, 0, 0, 100, 50, {solid(0, 0, 1)});
    struct Case {
        double bleed;
        bool crop, bleed_marks;
        const char* media;
    };
    // The bleed is held to 0..144 and added on each side: 200 gives 100 + 2 × 144 = 388, and NaN
    // counts as 0. Marks add 24 more a side, so bleed 3 with bleed marks gives 100 + 2 × 27 = 154.
    // Bleed marks without a bleed add nothing.
    const Case cases[] = {
        {-5, false, false, "0 0 100 50"},  {200, false, false, "0 0 388 338"},
        {NAN, false, false, "0 0 100 50"}, {0, true, false, "0 0 148 98"},
        {0, false, true, "0 0 100 50"},    {3, false, true, "0 0 154 104"},
        {9, false, false, "0 0 118 68"},
    };
    for (const Case& c : cases) {
        PdfExportOptions o;
        o.print.bleed = c.bleed;
        o.print.cropMarks = c.crop;
        o.print.bleedMarks = c.bleed_marks;
        auto pdf = run(d, {{r}}, o);
        ASSERT_TRUE(pdf) << c.bleed;
        EXPECT_EQ(media_box(*pdf), c.media) << c.bleed << c.crop << c.bleed_marks;
    }
}

TEST(PdfExport, RegistrationMarksInCmykAndBlackOtherwise) {
    Doc d;
    const auto r = d.rect(d.page, 0, 0, 100, 50, {solid(1, 1, 1)});
    PdfExportOptions o;
    o.print.cropMarks = true;
    const std::string rgb = inflated_streams(*run(d, {{r}}, o));
    EXPECT_NE(rgb.find("0 0 0 RG 0.25 w 0 J 0 j 10 M [] 0 d"), std::string::npos) << rgb;
    // The clip and the rectangle are written with re, so each m operator counted here starts a
    // mark, two for each corner.
    EXPECT_EQ(count_of(rgb, " m\n"), 8u);   // eight marks
    EXPECT_EQ(count_of(rgb, " re\n"), 2u);  // the bleed clip and the rectangle
    o.print.cmyk = true;
    const std::string cmyk = inflated_streams(*run(d, {{r}}, o));
    // K sets the stroke colour in CMYK; with all four inks at 1 the marks print on every plate.
    EXPECT_NE(cmyk.find("1 1 1 1 K 0.25 w"), std::string::npos) << cmyk;
}

TEST(PdfExport, WalkGroupsFollowBlendAndOpacity) {
    struct Case {
        model::BlendMode blend;
        std::size_t forms;
        bool multiply;
    };
    // passThrough: the opacity group only; normal: also an isolated group; multiply: a blend group.
    const Case cases[] = {{model::BlendMode::passThrough, 1, false},
                          {model::BlendMode::normal, 2, false},
                          {model::BlendMode::multiply, 2, true}};
    for (const Case& c : cases) {
        Doc d;
        const auto g = d.add(d.page, model::Group{}, 0, 0, 100, 100);
        d.rect(g, 0, 0, 50, 50, {solid(1, 0, 0)});
        d.rect(g, 25, 25, 50, 50, {solid(0, 0, 1)});
        d.node(g).opacity = 0.5f;
        d.node(g).blend = c.blend;
        const std::string pdf = *run(d, {{g}});
        EXPECT_EQ(count_of(pdf, "/Subtype /Form"), c.forms) << int(c.blend);
        EXPECT_EQ(pdf.find("/BM /Multiply") != std::string::npos, c.multiply) << int(c.blend);
    }
}

TEST(PdfExport, BleedFrameFillsPastItsEdgesAsARectangle) {
    Doc d;
    const auto f = d.add(d.page, model::Frame{}, 0, 0, 100, 50, {solid(1, 0, 0)});
    PdfExportOptions o;
    o.print.bleed = 9;
    const std::string content = inflated_streams(*run(d, {{f}}, o));
    // The outline runs from -9 to 109 × 59 in the frame, moved by the page's translate(9, 9): the
    // whole 118 × 68 page.
    EXPECT_NE(content.find("\n0 0 118 68 re\nf"), std::string::npos) << content;
}

TEST(PdfExport, BackdropsPastTheirDrawingWorkAreLeftOut) {
    // Layers stacked over one another, each with a drop shadow and a background blur: every backdrop draws
    // all the layers beneath it again.
    Doc d;
    std::vector<model::NodeId> ids;
    for (int i = 0; i < 8; ++i) {
        const model::NodeId r = d.rect(d.page, i, i, 40, 40, {solid(1, 0, 0)});
        model::BackgroundBlur blur;
        blur.radius = 4;
        // The blur goes last because the unblurred copy below drops it with pop_back and keeps the
        // shadow.
        d.node(r).effects = {model::Effect{model::DropShadow{}}, model::Effect{blur}};
        ids.push_back(r);
    }
    // The export has work for all of them: each backdrop is an image and its soft mask.
    const std::size_t images = count_of(*run(d, {ids}), "/Subtype /Image");
    // The copy keeps its node ids, so ids names the same layers in both documents. Its images are
    // those that don't come from backdrops, and the difference has to be 2 × 8 = 16.
    Doc unblurred = d;
    for (model::NodeId id : ids)
        unblurred.node(id).effects.pop_back();
    EXPECT_EQ(images, count_of(*run(unblurred, {ids}), "/Subtype /Image") + 2 * ids.size());
    const PdfExportOptions options;
    Writer writer;
    // The context points at the document, options and writer, which have to outlive it. Each call
    // starts a new budget, but the writer is shared.
    auto context = [&](std::uint64_t work) {
        PdfWalkContext c;
        c.document = &d.doc;
        c.options = &options;
        c.writer = &writer;
        c.page_layers = ids;
        c.bleed_rect = {-100, -100, 200, 200};
        c.backdrop_work.pixels_left = work;
        return c;
    };
    constexpr std::uint64_t kPlenty = std::uint64_t{1} << 40;
    PdfWalkContext roomy = context(kPlenty);
    std::vector<std::uint64_t> took;
    // The drop in the budget is what a backdrop costs, so the limit set below follows the measured
    // costs instead of fixed numbers.
    for (model::NodeId id : ids) {
        const std::uint64_t before = roomy.backdrop_work.pixels_left;
        ASSERT_TRUE(backdrop_image(roomy, id));
        took.push_back(before - roomy.backdrop_work.pixels_left);
    }
    // Work for three and a pixel short of the fourth: the rest are left out.
    PdfWalkContext c = context(took[0] + took[1] + took[2] + took[3] - 1);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(backdrop_image(c, ids[i])) << i;
    EXPECT_FALSE(c.backdrop_work_warned);
    // After three backdrops took[3] - 1 pixels are left, one too few. The failure marks the budget
    // exhausted, and then even ids[0], drawn before, is refused.
    EXPECT_FALSE(backdrop_image(c, ids[3]));
    EXPECT_TRUE(c.backdrop_work.exhausted);
    EXPECT_TRUE(c.backdrop_work_warned);
    EXPECT_FALSE(backdrop_image(c, ids[0]));
}

TEST(PdfPrimitives, DeviceColoursAndBlendModes) {
    // In CMYK, black goes to the K ink alone and white uses no ink. Red has no K and takes full
    // magenta and yellow, the complement of its channels.
    EXPECT_EQ(device_color({0, 0, 0, 1}, true).v, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(device_color({1, 1, 1, 1}, true).v, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(device_color({1, 0, 0, 1}, true).v, (std::array<std::uint8_t, 4>{0, 255, 255, 0}));
    // In RGB, NaN becomes 0, 2 is clamped to 1, and 0.5 × 255 = 127.5 rounds to 128. The fourth
    // byte stays 0: it doesn't carry the alpha, which is 1 here.
    EXPECT_EQ(device_color({NAN, 2, 0.5f, 1}, false).v, (std::array<std::uint8_t, 4>{0, 255, 128, 0}));
    EXPECT_EQ(pdf_blend_mode(model::BlendMode::multiply), BlendMode::Multiply);
    // PDF has no plus-darker or plus-lighter mode; they are written as Multiply and Screen.
    EXPECT_EQ(pdf_blend_mode(model::BlendMode::plusDarker), BlendMode::Multiply);
    EXPECT_EQ(pdf_blend_mode(model::BlendMode::plusLighter), BlendMode::Screen);
    EXPECT_FALSE(pdf_blend_mode(model::BlendMode::passThrough));
    EXPECT_FALSE(pdf_blend_mode(model::BlendMode::normal));
}

TEST(PdfPrimitives, WriterPathsRefuseHugeCoordinatesAndMergeMoves) {
    // The second move replaces the first, the second close is dropped, and the last line gets its
    // own move to (5, 5). That leaves move, line, close, move, line: five segments.
    geom::Path p;
    p.move_to({0, 0});
    p.move_to({5, 5});
    p.line_to({10, 5});
    p.close();
    p.close();
    p.line_to({5, 10});
    auto w = to_writer_path(p);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->segs.size(), 5u);
    EXPECT_EQ(w->segs[0].p[0], 5);
    EXPECT_EQ(w->segs[2].op, PathSeg::Op::close);
    EXPECT_EQ(w->segs[3].op, PathSeg::Op::move);  // a line after a close starts at the last move
    geom::Path huge;
    huge.move_to({0, 0});
    huge.line_to({1e9, 0});
    EXPECT_FALSE(to_writer_path(huge));
    EXPECT_FALSE(to_writer_path(geom::Path{}));
}

TEST(PdfPrimitives, SolidAlphaAndOpacityMultiply) {
    model::Paint p = solid(1, 0, 0, 0.5f, 0.5f);
    auto fill = paint_to_fill(p, 10, 10, false);
    ASSERT_TRUE(fill);
    EXPECT_FLOAT_EQ(fill->opacity, 0.25f);
    p.visible = false;
    EXPECT_FALSE(paint_to_fill(p, 10, 10, false));
    model::Gradient g;
    g.kind = model::GradientKind::linear;
    g.stops = {{0, {1, 0, 0, 1}}};
    // Both ends of the axis coincide, which leaves no direction to run the colours along, so no
    // fill comes back.
    g.from = {0.5, 0.5};
    g.to = {0.5, 0.5};
    g.width = {0.5, 1};
    EXPECT_FALSE(paint_to_fill(model::Paint{g}, 10, 10, false));  // degenerate
    g.to = {1, 0.5};
    auto one = paint_to_fill(model::Paint{g}, 10, 10, false);
    ASSERT_TRUE(one);
    const auto& grad = std::get<Gradient>(one->paint);
    ASSERT_EQ(grad.stops.size(), 2u);  // one stop gives a flat colour from 0 to 1
    EXPECT_EQ(grad.stops[0].offset, 0);
    EXPECT_EQ(grad.stops[1].offset, 1);
}

}  // namespace
}  // namespace brendosta::pdf
