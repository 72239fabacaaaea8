/*
 * Checks the SVG text that the export commands produce for a layer, and the exact messages they
 * fail with. A test builds a document, opens it in a session and sends a command with the layer
 * ids as JSON. Without a path the export is read from the result's `data`, which is base64; with a
 * path it is read back from disk.
 */
#include <fmt/format.h>

#include "base/base64.h"
#include "engine/cmd/file/tests/file_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Data that is not valid base64 becomes an empty string, so the comparison in the test fails
// instead of an empty optional being read.
std::string decoded(const Json& r) {
    return base::base64_decode(r["data"].get<std::string>()).value_or("");
}

struct SvgFixture {
    Session s;
    NodeId rect = 0;
    NodeId page = 0;
    model::Document doc = named("Doc");
    SvgFixture() {
        page = *doc.current_page;
        rect = *model::add_new_node(doc, page, model::Rectangle{}, "R", 10, 20, 100, 50);
        model::node_mut(doc, rect)->fills = {model::paint_solid(model::Color{1, 0, 0, 1})};
    }
    // Changes to `doc` belong before this call, since the session is built from the document as it
    // stands here.
    void open() {
        doc.touched.clear();
        s = session_with_document(doc);
    }
};

// The rectangle sits at (10, 20) on its page, yet the view box starts at 0 0 and the matrix has no
// offset: the layer's own position is left out. The closing newline is part of the comparison.
constexpr std::string_view kRedRect =
    "<svg width=\"100\" height=\"50\" viewBox=\"0 0 100 50\" fill=\"none\" "
    "xmlns=\"http://www.w3.org/2000/svg\">"
    "<g><path transform=\"matrix(1 0 0 1 0 0)\" d=\"M0 0L100 0L100 50L0 50Z\" fill=\"#FF0000\"/></g></svg>\n";

TEST(FileExportSvg, ExportsTheLayerAsSvgText) {
    Scratch t;
    SvgFixture f;
    f.open();
    EXPECT_EQ(decoded(run_ok(f.s, "file.export", Json{{"ids", {f.rect}}, {"format", "svg"}})), kRedRect);
    // exportSvg writes SVG whatever format it is given.
    Json r = run_ok(f.s, "file.exportSvg", Json{{"ids", {f.rect}}, {"format", "png"}});
    EXPECT_EQ(r["format"], "svg");
    EXPECT_EQ(decoded(r), kRedRect);
    // A path ending in .svg picks the format.
    Json written = run_ok(f.s, "file.export", Json{{"ids", {f.rect}}, {"path", t.at("r.svg")}});
    EXPECT_EQ(written["format"], "svg");
    EXPECT_EQ(slurp(t.at("r.svg")), kRedRect);
}

TEST(FileExportSvg, SettingFlagsReachTheWriter) {
    SvgFixture f;
    model::node_mut(f.doc, f.rect)->name = "clip1";
    f.open();
    const std::string text =
        decoded(run_ok(f.s, "file.exportSvg", Json{{"ids", {f.rect}}, {"svgIdAttribute", true}}));
    EXPECT_NE(text.find("<g id=\"clip1_\">"), std::string::npos) << text;
}

// A chain of groups `levels` deep under the page, the deepest holding a rectangle.
std::pair<NodeId, NodeId> deep_chain(model::Document& doc, NodeId page, int levels) {
    // With `levels` = 3 the chain is F0 > F1 > F2 > leaf, so the leaf lies three steps below the
    // returned top.
    NodeId top = *model::add_new_node(doc, page, model::Frame{}, "F0", 0, 0, 10, 10);
    NodeId at = top;
    for (int i = 1; i < levels; ++i)
        at = *model::add_new_node(doc, at, model::Frame{}, "F" + std::to_string(i), 0, 0, 10, 10);
    NodeId leaf = *model::add_new_node(doc, at, model::Rectangle{}, "leaf", 0, 0, 5, 5);
    return {top, leaf};
}

TEST(FileExportSvg, DepthLimitHoldsForEveryFormat) {
    model::Document doc = named("Doc");
    const NodeId page = *doc.current_page;
    const auto [ok_top, ok_leaf] = deep_chain(doc, page, 256);  // the leaf is 256 levels below
    // One frame more puts this leaf 257 levels down, just past the limit.
    const auto [deep_top, deep_leaf] = deep_chain(doc, page, 257);
    Session s = session_with_document(std::move(doc));
    (void)ok_leaf;
    EXPECT_EQ(run_ok(s, "file.export", Json{{"ids", {ok_top}}, {"format", "svg"}})["format"], "svg");
    // The message names two layers: the one asked for and the one that lies too deep.
    const std::string message = fmt::format(
        "cannot export layer {}: layer {} exceeds the maximum export depth of 256; select an inner layer or "
        "reduce nesting",
        deep_top, deep_leaf);
    for (const char* format : {"svg", "pdf", "png"})
        EXPECT_EQ(run_error(s, "file.export", Json{{"ids", {deep_top}}, {"format", format}}), message)
            << format;
}

TEST(FileExportSvg, MissingLayersAreNothingToExport) {
    SvgFixture f;
    f.open();
    // The message names `file.export` although `file.exportSvg` was run.
    EXPECT_EQ(run_error(f.s, "file.exportSvg", Json{{"ids", {9999}}}),
              "command `file.export` is not available right now: nothing to export");
}

}  // namespace
}  // namespace brendosta::engine::testing
