/*
 * Runs the export commands against small documents and checks what comes out: decoded pixel sizes,
 * leading bytes, warnings, error texts and the files on disk. Many of the tests share a fixture
 * with two rectangles whose bounds make the expected sizes easy to work out. Results without a
 * path carry base64 data, which the helpers decode; results with a path are read back from a
 * scratch folder. Two tests also measure the largest single allocation, to show that no oversized
 * image buffer is made.
 */
#include "engine/cmd/file/export_commands.h"

#include <algorithm>

#include "base/base64.h"
#include "base/tests/allocation_watch.h"
#include "base/tests/file_size_limit.h"
#include "engine/cmd/file/export_plan.h"
#include "engine/cmd/file/tests/file_fixture.h"
#include "model/tests/tall_text.h"
#include "model/vector_network.h"
#include "render/codecs/image_decode.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"

namespace brendosta::engine::testing {
namespace {

// A page with two red rectangles: "A" 10 × 20 at (0, 0) and "B" 30 × 10 at (50, 40).
struct Fixture {
    Session s;
    NodeId a = 0, b = 0;
    Fixture() {
        model::Document doc = named("Doc");
        const NodeId page = *doc.current_page;
        a = *model::add_new_node(doc, page, model::Rectangle{}, "A", 0, 0, 10, 20);
        b = *model::add_new_node(doc, page, model::Rectangle{}, "B", 50, 40, 30, 10);
        for (NodeId id : {a, b})
            model::node_mut(doc, id)->fills = {model::paint_solid(model::Color{1, 0, 0, 1})};
        doc.touched.clear();
        s = session_with_document(std::move(doc));
    }
    // Puts the setting straight into the document, without going through a command; repeated calls
    // for one layer add up in order.
    void add_export(NodeId id, model::ExportSetting setting) {
        model::node_mut(document_make_mut(s.tabs[0].document), id)
            ->extras->exports.push_back(std::move(setting));
    }
};

// Bytes that don't decode give 0 × 0, so a broken image shows up as a size mismatch and the test
// goes on.
std::pair<std::uint32_t, std::uint32_t> decoded_size(std::string_view bytes) {
    auto img = render::decode_full_image(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), false);
    if (!img) return {0, 0};
    return {img->pixmap.width, img->pixmap.height};
}

// Invalid base64 becomes an empty string, which then fails the caller's comparison.
std::string data_of(const Json& r) {
    return base::base64_decode(r["data"].get<std::string>()).value_or("");
}

// The size is the bounds of the layers times the scale. "40w" on the 10 wide A means a scale of 4,
// so 40 × 80, and it wins over the scale of 3 passed beside it. A scale of 0 is raised to 0.01,
// which would leave a fraction of a pixel, and the result is still 1 × 1. With no ids the bounds
// run from A's corner at (0, 0) to B's far corner at (50 + 30, 40 + 10).
TEST(FileExport, AreaAndScaleGiveThePixelSize) {
    struct Case {
        Json params;
        std::pair<std::uint32_t, std::uint32_t> size;
    };
    Fixture f;
    const std::vector<Case> cases = {
        {Json{{"ids", {f.a}}}, {10, 20}},
        {Json{{"ids", {f.a}}, {"scale", 2}}, {20, 40}},
        {Json{{"ids", {f.a}}, {"scale", "2x"}}, {10, 20}},  // not a number: the default
        {Json{{"ids", {f.a}}, {"scale", 0}}, {1, 1}},       // 0.01
        {Json{{"ids", {f.a}}, {"size", "40w"}, {"scale", 3}}, {40, 80}},
        {Json{{"ids", {f.a}}, {"size", "@3"}}, {30, 60}},
        {Json::object(), {80, 50}},  // nothing selected: the whole page's layers
    };
    for (const Case& c : cases) {
        Json r = run_ok(f.s, "file.export", c.params);
        EXPECT_EQ(r["format"], "png") << c.params.dump();
        EXPECT_EQ(decoded_size(data_of(r)), c.size) << c.params.dump();
    }
}

TEST(FileExport, AnImageTooLargeToDrawIsAWarning) {
    Fixture f;
    model::Document& doc = document_make_mut(f.s.tabs[0].document);
    // The record's size is what counts; the bytes are never decoded.
    doc.images.push_back(model::StoredImage{"big-image", nullptr, 30000, 20});
    model::ImagePaint image;
    image.image = "big-image";
    model::node_mut(doc, f.b)->fills = {model::Paint{image}};
    Json r = run_ok(f.s, "file.export", Json{{"ids", {f.a, f.b}}});
    EXPECT_EQ(r["warnings"],
              Json::array({"image big-image is larger than Pelto can draw (30000×20); it was left out"}));
    // Without the oversized image among the exported layers the key is absent altogether, not an
    // empty array.
    EXPECT_FALSE(run_ok(f.s, "file.export", Json{{"ids", {f.a}}}).contains("warnings"));
}

TEST(FileExport, AStrokeWithTooManyPointsIsAWarning) {
    Fixture f;
    model::Document& doc = document_make_mut(f.s.tabs[0].document);
    std::vector<geom::Point> zigzag;
    // The loop includes its end, so there are 40001 points, from x = 0 to 400 in steps of 0.01,
    // with y going between 0 and 3.
    for (int i = 0; i <= 40000; ++i)
        zigzag.push_back({i * 0.01, (i % 2) * 3.0});
    model::Vector v;
    v.network = model::vector_network_from_points(zigzag, false);
    const NodeId zig = *model::add_new_node(doc, *doc.current_page, v, "Zig", 0, 0, 400, 3);
    model::Node& n = *model::node_mut(doc, zig);
    n.strokes = {model::paint_solid(model::Color{0, 0, 0, 1})};
    n.stroke->weight = 1000;
    n.stroke->join = model::StrokeJoin::round;
    // 64,000 round-capped dashes run out of outline points only while they are outlined; the note counts
    // the points of the dashes.
    const NodeId dashes =
        *model::add_new_node(doc, *doc.current_page, model::Line{}, "Dashes", 0, 600, 4000, 0);
    model::Node& d = *model::node_mut(doc, dashes);
    d.strokes = {model::paint_solid(model::Color{0, 0, 0, 1})};
    d.stroke->weight = 1000;
    // One dash and one gap take 0.0625, so the 4000 long line holds 64,000 dashes. At two points
    // each that is the 128000 in the warning.
    d.stroke->dashes = {0.03125, 0.03125};
    d.stroke->cap_start = d.stroke->cap_end = model::StrokeCap::round;
    // A is exported along with the two refused strokes, and the command still succeeds: a stroke
    // left out is a note, not an error. Comparing the whole array also fixes the order of the
    // notes.
    const Json r = run_ok(f.s, "file.export", Json{{"ids", {f.a, zig, dashes}}});
    EXPECT_EQ(r["warnings"],
              Json::array({"the stroke of “Zig” has more points than Pelto can draw (40002); it was left out",
                           "the stroke of “Dashes” has more points than Pelto can draw (128000); it was left "
                           "out"}));
}

TEST(FileExport, PathWritesTheFileAndItsExtensionPicksTheFormat) {
    Scratch t;
    Fixture f;
    struct Case {
        std::string name;
        Json extra;
        std::string format;
        std::string magic;
    };
    // The extension is matched whatever its case, an extension that names no supported format
    // falls back to PNG, and an explicit `format` wins over the extension. In "\x89PNG" the escape
    // ends by itself because P is no hex digit; a signature going on with a letter from A to F
    // would have to be split.
    const std::vector<Case> cases = {
        {"a.JPG", Json::object(), "jpg", "\xFF\xD8\xFF"},
        {"a.webp", Json::object(), "webp", "RIFF"},
        {"a.tiff", Json::object(), "png", "\x89PNG"},
        {"b.webp", Json{{"format", "png"}}, "png", "\x89PNG"},
    };
    for (const Case& c : cases) {
        Json params = c.extra;
        params["ids"] = {f.a};
        params["path"] = t.at(c.name);
        Json r = run_ok(f.s, "file.export", params);
        EXPECT_EQ(r["format"], c.format) << c.name;
        const std::string bytes = slurp(t.at(c.name));
        // With a path, `bytes` is the size of the file written, so it has to agree with what is
        // read back.
        EXPECT_EQ(r["bytes"], bytes.size()) << c.name;
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
        EXPECT_EQ(decoded_size(bytes), (std::pair<std::uint32_t, std::uint32_t>{10, 20})) << c.name;
    }
}

TEST(FileExport, PdfWithPrintSettingsGoesToThePath) {
    Scratch t;
    Fixture f;
    Json r = run_ok(f.s, "file.export",
                    Json{{"ids", {f.a}}, {"path", t.at("x.pdf")}, {"bleed", "3mm"}, {"cropMarks", true}});
    EXPECT_EQ(r["format"], "pdf");
    const std::string bytes = slurp(t.at("x.pdf"));
    EXPECT_EQ(r["bytes"], bytes.size());
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(bytes.rfind("%PDF-1.7", 0), 0u);
    // The search runs over the raw file, so it relies on the page's boxes being written
    // uncompressed.
    EXPECT_NE(bytes.find("/TrimBox"), std::string::npos);
}

TEST(FileExport, RefusalsNameTheCommand) {
    Scratch t;
    Fixture f;
    EXPECT_EQ(run_error(f.s, "file.export", Json{{"ids", {f.a}}, {"format", "gif"}}),
              "invalid parameters for `file.export`: format: png|jpg|svg|pdf|webp");
    // The same unknown id gives different errors by format: the PNG export finds nothing to
    // export, while the PDF export names the node. In the PDF case no file may be left at the
    // path.
    EXPECT_EQ(run_error(f.s, "file.export", Json{{"ids", {9999}}}),
              "command `file.export` is not available right now: nothing to export");
    EXPECT_EQ(run_error(f.s, "file.export", Json{{"ids", {9999}}, {"path", t.at("x.pdf")}}),
              "no such node 9999");
    EXPECT_FALSE(fs::exists(t.at("x.pdf")));
    // Outside the write root nothing is written.
    Scratch other;
    // The guard is installed apart from the session and would stay in force for later tests, so it
    // is taken away below. The check in between is an EXPECT, which goes on after a failure, so
    // the removal is still reached.
    install_access_guard(std::make_shared<AccessGuard>(AccessGuard{{}, {t.dir.string()}}));
    EXPECT_NE(run_error(f.s, "file.export", Json{{"ids", {f.a}}, {"path", other.at("x.png")}}), "");
    install_access_guard(nullptr);
    EXPECT_FALSE(fs::exists(other.at("x.png")));
}

// A WebP side over 16383 pixels is refused before anything is drawn: no pixmap of the output's size is
// ever made. 16384 wide and 164 high would be a 10 MiB pixmap; 16383 wide passes.
TEST(FileExport, WebpOverItsSideIsRefusedBeforeRendering) {
    model::Document doc = named("Doc");
    // 1000 wide: 16384w is a scale of 16.384, within the renderer's largest scale of 64.
    const NodeId strip = *model::add_new_node(doc, *doc.current_page, model::Rectangle{}, "S", 0, 0, 1000, 1);
    model::node_mut(doc, strip)->fills = {model::paint_solid(model::Color{1, 0, 0, 1})};
    doc.touched.clear();
    Session s = session_with_document(std::move(doc));
    std::string error;
    const auto largest = brendosta::testing::largest_allocation_during([&] {
        error = run_error(s, "file.export", Json{{"ids", {strip}}, {"format", "webp"}, {"size", "16384w"}});
    });
    EXPECT_EQ(error, "WebP images are at most 16383 pixels per side");
    if (largest) EXPECT_LT(*largest, std::size_t{4} << 20);
    Json ok = run_ok(s, "file.export", Json{{"ids", {strip}}, {"format", "webp"}, {"size", "16383w"}});
    EXPECT_EQ(ok["format"], "webp");
}

// Shared by the two tests below, which need an image whose encoded file is large enough to be
// written in many pieces.
model::Document tall_text() {
    model::Document doc = named("Tall");
    model::testing::add_tall_text(doc, *doc.current_page);
    doc.touched.clear();
    return doc;
}

// A PNG export to a file goes to it as it is encoded, a strip at a time: neither the image nor the file
// is ever held whole (the largest block is far below the image's bytes), and the file, like the bytes
// answered without a path, holds what the whole image encodes to at once.
TEST(FileExport, APngGoesToItsFileAsItIsEncodedWithTheWholeImagesBytes) {
    Scratch t;
    Session s = session_with_document(tall_text());
    const model::Document& doc = *s.tabs[0].document;
    const std::vector<NodeId> ids = model::node_by_id(doc, *doc.current_page)->children;
    const auto area = export_bounds(doc, ids, model::ExportSetting{});
    // The area is dereferenced below, so the test has to stop here if there is none.
    ASSERT_TRUE(area);
    // The fonts are found and read once a process: not by the exports watched.
    (void)run_ok(s, "file.export", Json{{"path", t.at("warm.png")}});
    for (const double scale : {0.5, 1.0}) {
        auto pixmap = render::render_region(doc, ids, *area, scale);
        ASSERT_TRUE(pixmap);
        // The two heights are 4500 and 9000; both products are exact, so the cast drops nothing.
        ASSERT_EQ(pixmap->height, std::uint32_t(9000 * scale));
        auto whole = render::export_raster(*pixmap, model::ExportFormat::png, false);
        ASSERT_TRUE(whole) << whole.error();
        const std::string expected(whole->begin(), whole->end());
        // Only the encoded bytes are compared from here on, so the reference image is released
        // before the export runs.
        pixmap.reset();

        Json r;
        const auto largest = brendosta::testing::largest_allocation_during([&] {
            r = run_ok(s, "file.export", Json{{"path", t.at("t.png")}, {"scale", scale}});
        });
        // The image is 300 × 9000 at scale 1: its pixels alone are 10.8 MB. At 0.5 they fit the size
        // drawn whole.
        if (largest && scale == 1) EXPECT_LT(*largest, std::size_t{2} << 20);
        const std::string file = slurp(t.at("t.png"));
        // Guards the test itself: a nearly empty image would make the comparison and the memory
        // bound prove little. It also shows that the 64 KiB limit in the next test falls inside
        // the file, not after its end.
        EXPECT_GT(file.size(), std::size_t{100} << 10) << scale;
        // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not the binary
        // contents of both files.
        EXPECT_TRUE(file == expected) << scale << ": " << file.size() << " vs " << expected.size();
        EXPECT_EQ(r["bytes"], file.size());
        // The same export without a path takes the in-memory route and has to give identical
        // bytes.
        EXPECT_TRUE(data_of(run_ok(s, "file.export", Json{{"scale", scale}})) == expected) << scale;
    }
}

// A write that fails part way through the encoding (here the file size limit) stops it: the error names
// the file as a failed write does, the old file stays whole and no staging file is left beside it.
TEST(FileExport, APngWhoseWriteFailsLeavesTheOldFile) {
    Scratch t;
    spill(t.at("t.png"), "old");
    // The callback reports by number: 11 means that the export succeeded despite the limit, 12
    // that the error text was wrong, 0 that all was as expected. The checks on the old file and
    // the folder follow once the limited run is over.
    const int status = brendosta::testing::status_with_file_size_limit(64 << 10, [&] {
        Session s = session_with_document(tall_text());
        auto r = execute_command(s, "file.export", Json{{"path", t.at("t.png")}});
        if (r) return 11;
        // "File too large" is the system's own text for EFBIG, put after the path of the target
        // and not that of a staging file.
        if (r.error().text() != t.at("t.png") + ": File too large") return 12;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(t.at("t.png")), "old");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t.dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"t.png"}));
}

// Given A and a hidden B, the bounds are those of A alone, 10 × 20. Given just the hidden B, it is
// exported after all, at 30 × 10.
TEST(FileExport, HiddenLayersCountOnlyWhenNoGivenLayerIsVisible) {
    Fixture f;
    model::node_mut(document_make_mut(f.s.tabs[0].document), f.b)->visible = false;
    EXPECT_EQ(decoded_size(data_of(run_ok(f.s, "file.export", Json{{"ids", {f.a, f.b}}}))),
              (std::pair<std::uint32_t, std::uint32_t>{10, 20}));
    EXPECT_EQ(decoded_size(data_of(run_ok(f.s, "file.export", Json{{"ids", {f.b}}}))),
              (std::pair<std::uint32_t, std::uint32_t>{30, 10}));
}

TEST(FileExport, LayersAtTwiceTheirSize) {
    Fixture f;
    const model::Document& doc = *f.s.tabs[0].document;
    // Listed against their order on the page; the bounds are a union, so the order doesn't change
    // the size.
    const NodeId both[] = {f.b, f.a};
    auto pixmap = render_layers_2x(doc, both);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->width, 160u);  // the area (0, 0)-(80, 50) at scale 2
    EXPECT_EQ(pixmap->height, 100u);
    // A red pixel inside A, a clear one between the two rectangles.
    auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        // Four bytes a pixel, row after row, so the + 3 picks the alpha byte. At scale 2 the pixel
        // (60, 20) is the point (30, 10), which lies right of A and above B and has to stay clear.
        return pixmap->data[(y * pixmap->width + x) * 4 + 3];
    };
    EXPECT_EQ(pixel(5, 5), 255);
    EXPECT_EQ(pixel(60, 20), 0);

    model::node_mut(document_make_mut(f.s.tabs[0].document), f.b)->visible = false;
    auto visible_only = render_layers_2x(*f.s.tabs[0].document, both);
    ASSERT_TRUE(visible_only);
    EXPECT_EQ(std::make_pair(visible_only->width, visible_only->height), std::make_pair(20u, 40u));
    // An empty list of layers gives no image, unlike the command, which takes the whole page when
    // no ids are passed.
    EXPECT_EQ(render_layers_2x(*f.s.tabs[0].document, {}), std::nullopt);
}

// Three settings on two layers have to give three files, in the order of layers and then of
// settings. The default setting gives "A.png" and a scale of 2 adds "@2x" to the name.
TEST(FileExportLayers, WritesEveryPlannedFileIntoTheFolder) {
    Scratch t;
    Fixture f;
    model::ExportSetting twice;
    twice.size = model::ExportScale{2};
    f.add_export(f.a, {});
    f.add_export(f.a, twice);
    model::ExportSetting jpg;
    jpg.format = model::ExportFormat::jpg;
    f.add_export(f.b, jpg);
    // A slash in a layer's name makes a subfolder, while ".." is dropped, so the file lands at
    // "icons/B.jpg" inside the chosen folder.
    model::node_mut(document_make_mut(f.s.tabs[0].document), f.b)->name = "icons/../B";

    install_access_guard(std::make_shared<AccessGuard>(AccessGuard{{}, {t.dir.string()}}));
    Json r = run_ok(f.s, "file.exportLayers", Json{{"dir", t.dir.string()}});
    // Taken away before the ASSERT, which would leave the test at once and keep the guard
    // installed.
    install_access_guard(nullptr);
    ASSERT_EQ(r["files"].size(), 3u);
    EXPECT_EQ(r["skipped"], 0u);
    const std::vector<std::pair<std::string, std::pair<std::uint32_t, std::uint32_t>>> want = {
        {"A.png", {10, 20}}, {"A@2x.png", {20, 40}}, {"icons/B.jpg", {30, 10}}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Json& e = r["files"][i];
        EXPECT_EQ(e["name"], want[i].first);
        EXPECT_EQ(e["path"], t.at(want[i].first));
        EXPECT_FALSE(e.contains("data"));
        const std::string bytes = slurp(t.at(want[i].first));
        EXPECT_EQ(e["bytes"], bytes.size());
        EXPECT_EQ(decoded_size(bytes), want[i].second) << want[i].first;
    }
}

TEST(FileExportLayers, InlineFilesSkippedLayersAndRefusals) {
    Fixture f;
    EXPECT_EQ(run_error(f.s, "file.exportLayers"),
              "command `file.exportLayers` is not available right now: no export settings (add one with "
              "export.add)");
    f.add_export(f.b, {});
    // One of three ids has an export setting. A, which has none, and the unknown 4242 both count
    // as skipped, and neither makes the command fail.
    Json r = run_ok(f.s, "file.exportLayers", Json{{"ids", {f.a, f.b, 4242}}});
    ASSERT_EQ(r["files"].size(), 1u);
    EXPECT_EQ(r["skipped"], 2u);
    EXPECT_EQ(r["files"][0]["id"], f.b);
    EXPECT_EQ(decoded_size(data_of(r["files"][0])), (std::pair<std::uint32_t, std::uint32_t>{30, 10}));
    EXPECT_EQ(run_error(f.s, "file.exportLayers", Json{{"cmyk", "maybe"}}),
              "invalid parameters for `file.exportLayers`: cmyk: true or false");
    model::ExportSetting svg;
    svg.format = model::ExportFormat::svg;
    f.add_export(f.a, svg);
    Json svg_files = run_ok(f.s, "file.exportLayers", Json{{"ids", {f.a}}});
    ASSERT_EQ(svg_files["files"].size(), 1u);
    EXPECT_EQ(svg_files["files"][0]["name"], "A.svg");
    // SVG text comes back as base64 like the images do, and its root has to carry A's size of 10 ×
    // 20.
    EXPECT_EQ(data_of(svg_files["files"][0]).rfind("<svg width=\"10\" height=\"20\"", 0), 0u);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

TEST(FileExportFramesPdf, OnePagePerVisibleFrameIncludingSections) {
    Scratch t;
    model::Document doc = named("Doc");
    const NodeId page = *doc.current_page;
    const NodeId rect = *model::add_new_node(doc, page, model::Rectangle{}, "R", 0, 0, 10, 10);
    // The document is copied here, not moved, because the frames are added to it further down.
    Session only_rects = session_with_document(doc);
    EXPECT_EQ(run_error(only_rects, "file.exportFramesPdf", Json::object()),
              "command `file.exportFramesPdf` is not available right now: the page has no visible frames");
    const NodeId one = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 100, 100, 50);
    const NodeId hidden = *model::add_new_node(doc, page, model::Frame{}, "H", 200, 100, 100, 50);
    model::node_mut(doc, hidden)->visible = false;
    const NodeId section = *model::add_new_node(doc, page, model::Section{}, "S", 0, 300, 400, 300);
    (void)*model::add_new_node(doc, section, model::Frame{}, "In", 10, 10, 60, 40);
    Session s = session_with_document(std::move(doc));
    Json r = run_ok(s, "file.exportFramesPdf", Json{{"path", t.at("f.pdf")}, {"cropMarks", true}});
    // The two pages are the frame "A" and the frame inside the section. The hidden frame is left
    // out, and the section itself makes no page.
    EXPECT_EQ(r["pages"], 2u);
    EXPECT_FALSE(r.contains("format"));
    const std::string bytes = slurp(t.at("f.pdf"));
    EXPECT_EQ(r["bytes"], bytes.size());
    EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
    // `page` accepts true as well as an id, but the id of a frame is refused below. Without a path
    // the result names its format, which the one written to a file doesn't.
    Json inline_result = run_ok(s, "file.exportFramesPdf", Json{{"page", true}});
    EXPECT_EQ(inline_result["format"], "pdf");
    EXPECT_EQ(run_error(s, "file.exportFramesPdf", Json{{"page", one}}),
              "invalid parameters for `file.exportFramesPdf`: `page` is not a page");
    (void)rect;
}

}  // namespace
}  // namespace brendosta::engine::testing
