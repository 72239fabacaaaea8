#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "base/tests/allocation_watch.h"
#include "base/tests/file_size_limit.h"
#include "model/tests/tall_text.h"
#include "model/tree.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

namespace brendosta::cli {
namespace {

using model::NodeId;
using testing::read_text;
using testing::run;
using testing::ScratchDir;
using testing::write_text;

struct Decoded {
    render::ImageFormat format = render::ImageFormat::png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    std::array<int, 4> at(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = rgba.data() + (std::size_t{y} * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Decoded decode_file(const std::string& path) {
    const std::string text = read_text(path);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    auto decoder = render::ImageDecoder::open(bytes);
    EXPECT_TRUE(decoder) << path << ": " << decoder.error();
    if (!decoder) return {};
    auto raster = decoder->decode();
    EXPECT_TRUE(raster) << path << ": " << raster.error();
    if (!raster) return {};
    return {decoder->format(), raster->width, raster->height, render::raster_to_rgba(*raster)};
}

std::uint32_t big_endian_at(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

model::Paint solid(float r, float g, float b) {
    return model::Paint{model::SolidPaint{model::Color{r, g, b, 1}}};
}

// A blue page holding a red square at (0, 0) and a green one at (20, 0), both 10 units wide.
model::Document two_squares(model::ColorProfile profile = model::ColorProfile::srgb) {
    model::Document doc = new_document_with_page("Squares");
    doc.color_profile = profile;
    const NodeId page = doc.pages.front();
    model::Page blue;
    blue.background = model::Color{0, 0, 1, 1};
    model::node_mut(doc, page)->kind = blue;
    auto red = model::add_new_node(doc, page, model::Rectangle{}, "Red", 0, 0, 10, 10);
    auto green = model::add_new_node(doc, page, model::Rectangle{}, "Green", 20, 0, 10, 10);
    model::node_mut(doc, *red)->fills = {solid(1, 0, 0)};
    model::node_mut(doc, *green)->fills = {solid(0, 1, 0)};
    doc.touched.clear();
    return doc;
}

bool near(std::array<int, 4> got, std::array<int, 4> want, int tolerance) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
}

TEST(CliRaster, RenderOfTheSampleWritesAPngOfThePrintedSize) {
    ScratchDir dir;
    const std::string sample = std::string(PELTO_EXAMPLES) + "/sample.pelto";
    auto opened = open_input_document(sample);
    ASSERT_TRUE(opened) << opened.error();
    auto page = choose_page(opened->document, std::nullopt);
    ASSERT_TRUE(page);
    auto size = render_size_for(opened->document, *page, 0.5);
    ASSERT_TRUE(size) << size.error();

    const std::string out = dir.file("x.png");
    auto r = run({"render", sample, "-o", out, "--scale", "0.5"});
    ASSERT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.out, fmt::format("{} ({}×{})\n", out, size->width, size->height));
    const std::string bytes = read_text(out);
    ASSERT_GT(bytes.size(), 45u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian_at(bytes, 16), size->width);
    EXPECT_EQ(big_endian_at(bytes, 20), size->height);
    EXPECT_EQ(bytes.substr(37, 4), "sRGB");  // the profile label right after IHDR
    const Decoded png = decode_file(out);
    EXPECT_EQ(png.format, render::ImageFormat::png);
    EXPECT_EQ(png.width, size->width);
    EXPECT_EQ(png.height, size->height);
    ASSERT_EQ(png.rgba.size(), std::size_t{size->width} * size->height * 4);
    bool painted = false;
    for (std::size_t i = 3; i < png.rgba.size() && !painted; i += 4)
        painted = png.rgba[i] != 0;
    EXPECT_TRUE(painted);
}

TEST(CliRaster, RenderDrawsThePageBackgroundAndContentAtTheScale) {
    ScratchDir dir;
    write_text(dir.file("a.pelto"), *native_document_bytes(two_squares()));
    struct Case {
        std::string name;
        render::ImageFormat format;
        int tolerance;  // JPEG is lossy
    };
    for (const Case& c :
         {Case{"o.png", render::ImageFormat::png, 0}, Case{"o.webp", render::ImageFormat::webp, 0},
          Case{"o.JPEG", render::ImageFormat::jpeg, 12}}) {
        auto r = run({"render", dir.file("a.pelto"), "-o", dir.file(c.name), "--scale", "2"});
        ASSERT_EQ(r.code, 0u) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, dir.file(c.name) + " (60×20)\n");
        const Decoded img = decode_file(dir.file(c.name));
        EXPECT_EQ(img.format, c.format) << c.name;
        ASSERT_EQ(img.width, 60u) << c.name;
        ASSERT_EQ(img.height, 20u) << c.name;
        EXPECT_TRUE(near(img.at(10, 10), {255, 0, 0, 255}, c.tolerance)) << c.name;
        EXPECT_TRUE(near(img.at(50, 10), {0, 255, 0, 255}, c.tolerance)) << c.name;
        EXPECT_TRUE(near(img.at(30, 10), {0, 0, 255, 255}, c.tolerance)) << c.name;  // the page between
    }
}

TEST(CliRaster, ExportWritesTheLayersAloneInTheFormatAsked) {
    ScratchDir dir;
    write_text(dir.file("a.pelto"), *native_document_bytes(two_squares()));
    const std::string a = dir.file("a.pelto");
    // The whole page as one file: the layers over nothing, so the gap is transparent (white in JPEG).
    auto webp = run({"export", a, "-o", dir.file("all.webp")});
    ASSERT_EQ(webp.code, 0u) << webp.err;
    EXPECT_EQ(webp.out, dir.file("all.webp") + "\n");
    const Decoded w = decode_file(dir.file("all.webp"));
    EXPECT_EQ(w.format, render::ImageFormat::webp);
    ASSERT_EQ(w.width, 30u);
    ASSERT_EQ(w.height, 10u);
    EXPECT_EQ(w.at(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(w.at(15, 5), (std::array<int, 4>{0, 0, 0, 0}));

    auto jpg = run({"export", a, "-o", dir.file("all.jpg"), "--scale", "3"});
    ASSERT_EQ(jpg.code, 0u) << jpg.err;
    const Decoded j = decode_file(dir.file("all.jpg"));
    EXPECT_EQ(j.format, render::ImageFormat::jpeg);
    ASSERT_EQ(j.width, 90u);
    ASSERT_EQ(j.height, 30u);
    EXPECT_TRUE(near(j.at(45, 15), {255, 255, 255, 255}, 12));
    EXPECT_TRUE(near(j.at(75, 15), {0, 255, 0, 255}, 12));

    // One layer; a name whose extension says another format than the option is refused, nothing written.
    auto clash = run({"export", a, "-o", dir.file("green.png"), "--node", "Green", "--format", "jpg"});
    EXPECT_EQ(clash.code, 2u);
    EXPECT_TRUE(clash.err.starts_with("error: -o `" + dir.file("green.png") +
                                      "` names a .png file, but --format is jpg\n"))
        << clash.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("green.png")));
    auto node = run({"export", a, "-o", dir.file("green.jpg"), "--node", "Green", "--format", "jpg"});
    ASSERT_EQ(node.code, 0u) << node.err;
    const Decoded g = decode_file(dir.file("green.jpg"));
    EXPECT_EQ(g.format, render::ImageFormat::jpeg);
    EXPECT_EQ(g.width, 10u);
    EXPECT_TRUE(near(g.at(5, 5), {0, 255, 0, 255}, 12));
}

TEST(CliRaster, FolderExportAndConvertWriteDecodableFiles) {
    ScratchDir dir;
    write_text(dir.file("a.pelto"), *native_document_bytes(testing::small_document()));
    auto folder =
        run({"export", dir.file("a.pelto"), "-o", dir.file("out"), "--format", "webp", "--scale", "0.25"});
    ASSERT_EQ(folder.code, 0u) << folder.err;
    EXPECT_EQ(folder.out, dir.file("out/Card.webp") + "\n");  // frames only, the loose rectangle left out
    const Decoded card = decode_file(dir.file("out/Card.webp"));
    EXPECT_EQ(card.width, 360u);
    EXPECT_EQ(card.height, 225u);

    write_text(dir.file("b.pelto"), *native_document_bytes(two_squares()));
    auto convert = run({"convert", dir.file("b.pelto"), dir.file("b.jpg")});
    ASSERT_EQ(convert.code, 0u) << convert.err;
    const Decoded b = decode_file(dir.file("b.jpg"));
    EXPECT_EQ(b.format, render::ImageFormat::jpeg);
    EXPECT_EQ(b.width, 30u);
    EXPECT_EQ(b.height, 10u);
}

TEST(CliRaster, DisplayP3DocumentsAreLabelledSo) {
    const model::Document doc = two_squares(model::ColorProfile::displayP3);
    auto bytes = render_page_bytes(doc, doc.pages.front(), 1, model::ExportFormat::png);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(bytes->substr(37, 4), "cICP");
    EXPECT_NE(bytes->find("iCCP"), std::string::npos);
}

// A WebP side over 16383 pixels is refused before anything is drawn: a 256 × 2 strip at scale 64 would
// be a 16384 × 128 pixmap (8 MiB); no buffer of that size is made, and no file written.
TEST(CliRaster, WebpOverItsSideIsRefusedBeforeDrawing) {
    ScratchDir dir;
    model::Document doc = new_document_with_page("Strip");
    auto strip = model::add_new_node(doc, doc.pages.front(), model::Rectangle{}, "Strip", 0, 0, 256, 2);
    model::node_mut(doc, *strip)->fills = {solid(1, 0, 0)};
    doc.touched.clear();
    write_text(dir.file("a.pelto"), *native_document_bytes(doc));
    for (const char* command : {"render", "export"}) {
        SCOPED_TRACE(command);
        testing::Run r;
        const auto largest = brendosta::testing::largest_allocation_during([&] {
            r = run({command, dir.file("a.pelto"), "-o", dir.file("o.webp"), "--scale", "64"});
        });
        EXPECT_NE(r.code, 0u);
        EXPECT_EQ(r.err, "error: WebP images are at most 16383 pixels per side\n");
        if (largest) EXPECT_LT(*largest, std::size_t{4} << 20);
        EXPECT_FALSE(std::filesystem::exists(dir.file("o.webp")));
    }
}

// The stroke of a long text, too wide with round joins for the outliner's points, is said to be left out
// before the image it is missing from.
TEST(CliRaster, RenderTellsATextStrokeLeftOut) {
    ScratchDir dir;
    model::Document doc = new_document_with_page("Words");
    model::TextData t;
    t.characters = std::string(3000, 'o');
    t.style.font_size = 12;
    auto words = model::add_new_node(doc, doc.pages.front(), model::Text{t}, "Words", 0, 0, 400, 600);
    model::Node& n = *model::node_mut(doc, *words);
    n.fills = {solid(0, 0, 1)};
    n.strokes = {solid(0, 0, 0)};
    n.stroke->weight = 1000;
    n.stroke->join = model::StrokeJoin::round;
    doc.touched.clear();
    write_text(dir.file("w.pelto"), *native_document_bytes(doc));
    auto r = run({"render", dir.file("w.pelto"), "-o", dir.file("w.png"), "--scale", "0.1"});
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_TRUE(r.err.find("the stroke of “Words” has more points than Pelto can draw (") !=
                std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("w.png")));
}

model::Document tall_text() {
    model::Document doc = new_document_with_page("Tall");
    model::testing::add_tall_text(doc, doc.pages.front());
    doc.touched.clear();
    return doc;
}

// A PNG export goes to its file as it is encoded: never the whole file in memory (the largest block is
// far below the file's bound), and the file holds the bytes the whole image encodes to at once.
TEST(CliRaster, APngExportIsWrittenAsItIsEncodedWithTheWholeImagesBytes) {
    ScratchDir dir;
    const model::Document doc = tall_text();
    write_text(dir.file("t.pelto"), *native_document_bytes(doc));
    // The fonts are found and read once a process: not by the export watched.
    ASSERT_EQ(run({"export", dir.file("t.pelto"), "-o", dir.file("t.png")}).code, 0u);
    testing::Run r;
    const auto largest = brendosta::testing::largest_allocation_during([&] {
        r = run({"export", dir.file("t.pelto"), "-o", dir.file("t.png")});
    });
    ASSERT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.out, dir.file("t.png") + "\n");
    // The image is 300 × 9000: its filtered rows alone are 10.8 MB.
    if (largest) EXPECT_LT(*largest, std::size_t{2} << 20);

    const std::vector<NodeId> ids = doc.nodes.find(doc.pages.front())->children;
    auto painted = render::painted_layers(doc, ids);
    ASSERT_TRUE(painted);
    auto pixmap = render::render_region(doc, painted->ids, painted->area, 1);
    ASSERT_TRUE(pixmap);
    ASSERT_EQ(pixmap->height, 9000u);
    auto whole = render::export_raster(*pixmap, model::ExportFormat::png, false);
    ASSERT_TRUE(whole) << whole.error();
    const std::string file = read_text(dir.file("t.png"));
    EXPECT_GT(file.size(), std::size_t{300} << 10);
    EXPECT_TRUE(file == std::string(whole->begin(), whole->end())) << file.size() << " vs " << whole->size();
}

// A PNG render is drawn a strip at a time and goes to its file as it is encoded: neither the page's image
// nor the file is ever held whole, and the file holds the bytes the whole page, drawn in one pass and
// encoded at once, gives.
TEST(CliRaster, APngRenderIsDrawnInStripsWithTheWholePagesBytes) {
    ScratchDir dir;
    model::Document doc = tall_text();
    std::get<model::Page>(model::node_mut(doc, doc.pages.front())->kind).background =
        model::Color{0.95f, 0.9f, 0.8f, 1};
    doc.touched.clear();
    write_text(dir.file("t.pelto"), *native_document_bytes(doc));
    ASSERT_EQ(run({"render", dir.file("t.pelto"), "-o", dir.file("t.png")}).code, 0u);
    testing::Run r;
    const auto largest = brendosta::testing::largest_allocation_during([&] {
        r = run({"render", dir.file("t.pelto"), "-o", dir.file("t.png")});
    });
    ASSERT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.out, dir.file("t.png") + " (300×9000)\n");
    // The page's image is 300 × 9000: 10.8 MB. (A strip drawn first on its thread lays out more lines
    // than it keeps, and the rasteriser's list of their cells may pass 2 MiB.)
    if (largest) EXPECT_LT(*largest, std::size_t{4} << 20);

    const auto view = render_view_for(doc, doc.pages.front(), 1);
    ASSERT_TRUE(view);
    const render::Pixmap pixmap = render::render_page(doc, doc.pages.front(), *view, {});
    ASSERT_EQ(pixmap.height, 9000u);
    auto whole = render::export_raster(pixmap, model::ExportFormat::png, false);
    ASSERT_TRUE(whole) << whole.error();
    const std::string file = read_text(dir.file("t.png"));
    EXPECT_TRUE(file == std::string(whole->begin(), whole->end())) << file.size() << " vs " << whole->size();
}

// A write that fails part way through the encoding (here the file size limit) stops it: the error names
// the file, the old file stays whole and no staging file is left beside it.
TEST(CliRaster, APngExportWhoseWriteFailsLeavesTheOldFile) {
    ScratchDir dir;
    write_text(dir.file("t.pelto"), *native_document_bytes(tall_text()));
    write_text(dir.file("t.png"), "old");
    const int status = brendosta::testing::status_with_file_size_limit(64 << 10, [&] {
        auto r = run({"export", dir.file("t.pelto"), "-o", dir.file("t.png")});
        if (r.code != 1) return 11;
        if (r.err != "error: " + dir.file("t.png") + ": File too large\n") return 12;
        if (!r.out.empty()) return 13;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text(dir.file("t.png")), "old");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"t.pelto", "t.png"}));
}

TEST(CliRaster, EmptyPagesAndVectorFormatsFail) {
    ScratchDir dir;
    write_text(dir.file("e.pelto"), *native_document_bytes(new_document_with_page("Empty")));
    const std::string e = dir.file("e.pelto");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"render", e, "-o", dir.file("e.png")}, "error: the page is empty: nothing to render\n"},
        {{"convert", e, dir.file("e.webp")}, "error: the page is empty: nothing to render\n"},
        {{"export", e, "-o", dir.file("e.jpg")}, "error: nothing to export\n"},
        {{"export", e, "-o", dir.file("folder")}, "error: the page is empty: nothing to export\n"},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.code, 1u);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    for (const char* name : {"e.png", "e.webp", "e.jpg", "folder"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;

    const model::Document doc = two_squares();
    render::Pixmap pixmap(2, 2);
    EXPECT_EQ(raster_bytes(pixmap, doc, model::ExportFormat::pdf).error(), "PDF is not a pixel format");
    EXPECT_EQ(raster_bytes(pixmap, doc, model::ExportFormat::svg).error(), "SVG is not a pixel format");
}

}  // namespace
}  // namespace brendosta::cli
