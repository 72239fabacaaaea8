/*
 * Tests how documents are opened and summed up by `info`, and how `convert` and `render` treat the
 * same files. Some tests build a document in memory, wrap it with `opened` and inspect the JSON
 * from `info_summary` or the text that `info_text` makes from that JSON. Others write a file into
 * a scratch directory and run the whole command, checking exit code, standard output and standard
 * error. The later tests compare the shipped sample files with the sample document in code and
 * take a small .fig file through all three commands.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/fixtures.h"
#include "apps/brendosta-cli/info.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "format/document_json.h"
#include "format/fig/fig_file.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/tests/images_fixture.h"
#include "json/print.h"

namespace brendosta::cli {
namespace {

using model::NodeId;
using testing::run;
using testing::ScratchDir;
using testing::write_text;

// Adds a text layer set in the given font family. `add_new_node` takes no style, so the family is
// written into the layer's text data afterwards through `node_mut`.
NodeId text_layer(model::Document& doc, NodeId parent, std::string family) {
    NodeId id = *model::add_new_node(doc, parent, model::Text{}, "t", 0, 0, 10, 10);
    std::get<model::Text>(model::node_mut(doc, id)->kind)->style.font_family = std::move(family);
    return id;
}

// Wraps a document as if it had been read from a file, with no notes from opening, so the summary
// can be tested without touching the disk.
OpenedFile opened(model::Document doc) {
    OpenedFile f;
    f.document = std::move(doc);
    return f;
}

TEST(CliInfo, FramesAreTheFrameLikeTopLevelLayers) {
    model::Document doc = new_document_with_page("Kinds");
    NodeId page = doc.pages.front();
    (void)model::add_new_node(doc, page, model::Group{}, "g1", 0, 0, 1, 1);
    (void)model::add_new_node(doc, page, model::Group{}, "g2", 0, 0, 1, 1);
    (void)model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 1, 1);
    // The second page holds the frame-like kinds: a section, a component set and an instance. The
    // groups and the rectangle on the first page count as top-level layers but are not listed as
    // frames.
    NodeId other = model::add_page(doc, "Second");
    NodeId section = *model::add_new_node(doc, other, model::Section{}, "S \"quoted\"", 0, 0, 1440, 900);
    (void)model::add_new_node(doc, section, model::Rectangle{}, "inner", 0, 0, 1, 1);
    (void)model::add_new_node(doc, other, model::ComponentSet{}, "Set", 0, 0, 20.5, 10);
    (void)model::add_new_node(doc, other, model::Instance{}, "Inst", 0, 0, 3, 4);
    json::Json s = info_summary("in.pelto", opened(doc));
    EXPECT_EQ(s["pages"][0]["topLevel"], 3);
    EXPECT_EQ(s["pages"][0]["nodes"], 3);
    EXPECT_TRUE(s["pages"][0]["frames"].empty());
    ASSERT_EQ(s["pages"][1]["frames"].size(), 3u);
    // Four nodes against three top-level ones: the rectangle inside the section counts here. The
    // page itself doesn't, though the document's total includes both pages: 3 + 4 + 2 = 9.
    EXPECT_EQ(s["pages"][1]["nodes"], 4);
    EXPECT_EQ(s["nodes"], doc.nodes.size());
    const std::string text = info_text(s);
    // The text form prints a layer's name as it is, inner quotes included, and gives whole sizes
    // one decimal. The JSON form further down escapes the same quotes, as JSON requires.
    const std::string want_tail =
        fmt::format("page {} \"Second\": 4 nodes, 3 top-level\n  {} SECTION \"S \"quoted\"\" 1440.0×900.0\n",
                    other, section);
    EXPECT_NE(text.find(want_tail), std::string::npos) << text;
    EXPECT_NE(text.find(" COMPONENT_SET \"Set\" 20.5×10.0\n"), std::string::npos);
    EXPECT_TRUE(text.starts_with("in.pelto — Kinds (" + std::to_string(doc.nodes.size()) +
                                 " nodes, 0 styles, 0 variables, 0 images)\n"));
    EXPECT_NE(json::json_to_pretty_text(s, "  ").find(R"("name": "S \"quoted\"")"), std::string::npos);
}

TEST(CliInfo, MissingFontsCountTextLayers) {
    model::Document doc = new_document_with_page("Fonts");
    NodeId page = doc.pages.front();
    text_layer(doc, page, "Nowhere Sans 1");
    text_layer(doc, page, "Nowhere Sans 2");
    text_layer(doc, page, "Nowhere Sans 2");
    text_layer(doc, page, "Inter");
    // Layers are grouped by family: one for the first, two for the second. Inter is not reported,
    // so it counts as available. The two counts also cover both wordings below, `1 text layer` and
    // `2 text layers`.
    auto report = missing_fonts_report(doc);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], (std::pair<std::string, std::size_t>{"Nowhere Sans 1", 1}));
    EXPECT_EQ(report[1], (std::pair<std::string, std::size_t>{"Nowhere Sans 2", 2}));
    const std::string text = info_text(info_summary("f", opened(doc)));
    EXPECT_NE(text.find("missing font \"Nowhere Sans 1\": 1 text layer (drawn in a fallback font)\n"),
              std::string::npos);
    EXPECT_NE(text.find("missing font \"Nowhere Sans 2\": 2 text layers (drawn in a fallback font)\n"),
              std::string::npos);
}

TEST(CliInfo, ADocumentWithoutPagesPrintsTheSummaryLineOnly) {
    model::Document doc = new_document_with_page("Bare");
    // Pages and nodes are emptied together, otherwise the old page would still be counted among
    // the nodes.
    doc.pages.clear();
    doc.nodes = {};
    json::Json s = info_summary("x.json", opened(doc));
    // The key holds an empty array rather than null, so a reader of the JSON can loop over it
    // without a special case.
    EXPECT_EQ(s["pages"], json::Json::array());
    EXPECT_EQ(info_text(s), "x.json — Bare (0 nodes, 0 styles, 0 variables, 0 images)\n");
}

TEST(CliInfo, PrintsJsonOrTextFromTheSameSummary) {
    ScratchDir dir;
    // This document has four nodes, its page included, which is the number the text form prints
    // below.
    write_text(dir.file("a.pelto"), *native_document_bytes(testing::small_document()));
    auto json_run = run({"info", dir.file("a.pelto"), "--json"});
    EXPECT_EQ(json_run.code, 0u) << json_run.err;
    EXPECT_EQ(json_run.err, "");
    auto parsed = json::Json::parse(json_run.out);
    EXPECT_EQ(parsed["name"], "Doc");
    EXPECT_EQ(parsed["pages"][0]["frames"][0]["type"], "FRAME");
    // Whole sizes keep their `.0` in the JSON output as well. Parsing would hide that, so the raw
    // text is searched.
    EXPECT_NE(json_run.out.find("\"width\": 1440.0"), std::string::npos);
    auto text_run = run({"info", dir.file("a.pelto")});
    EXPECT_EQ(text_run.code, 0u);
    EXPECT_TRUE(
        text_run.out.starts_with(dir.file("a.pelto") + " — Doc (4 nodes, 0 styles, 0 variables, 0 images)\n"))
        << text_run.out;
    EXPECT_NE(text_run.out.find(" FRAME \"Card\" 1440.0×900.0\n"), std::string::npos);
    // These eight bytes have nothing after them, so opening fails with exit code 1. The message
    // gives the path first and then the reason.
    write_text(dir.file("nope.fig"), "fig-kiwi");
    auto bad = run({"info", dir.file("nope.fig")});
    EXPECT_EQ(bad.code, 1u);
    EXPECT_EQ(bad.err, "error: can't open " + dir.file("nope.fig") +
                           ": not a valid Pelto file: .fig file: canvas.fig has no header\n");
}

// `info` and the engine open one way: a .json file is read as JSON whatever its first byte (it used to
// go to the zip reader: "invalid zip archive"), and a document called "Untitled" takes its file's name.
TEST(CliInfo, OpensThroughTheEnginesPath) {
    ScratchDir dir;
    // The first three are valid JSON but no document object, the fourth puts a UTF-8 byte order
    // mark before an empty array, and the last begins with bytes that aren't valid UTF-8. They
    // must fail in the JSON reader, so the word `zip` may not turn up in the message.
    for (std::string_view text : {"[1, 2]", "42", "null", "\xEF\xBB\xBF[]", "\xFF\xFE{\0"}) {
        write_text(dir.file("odd.json"), text);
        auto r = run({"info", dir.file("odd.json")});
        EXPECT_EQ(r.code, 1u) << text;
        EXPECT_TRUE(r.err.starts_with("error: can't open " + dir.file("odd.json") + ": ")) << r.err;
        EXPECT_EQ(r.err.find("zip"), std::string::npos) << r.err;
    }
    model::Document untitled = testing::small_document();
    // The document name gives way to the file's stem, so `f2.json` opens as `f2`.
    untitled.name = "Untitled";
    write_text(dir.file("f2.json"), format::document_json_text(untitled));
    auto named = run({"info", dir.file("f2.json")});
    EXPECT_EQ(named.code, 0u) << named.err;
    EXPECT_TRUE(named.out.starts_with(dir.file("f2.json") + " — f2 (")) << named.out;
}

// An image past the decode limits is told by info as render and export tell it.
TEST(CliInfo, AnImageTooLargeToDrawIsNoted) {
    model::Document doc = testing::small_document();
    // At 30000×20 the image has just 600,000 pixels, so it is the long side, not the area, that
    // goes over the limit.
    const std::string header = format::testing_images::png(30000, 20);
    doc.images.push_back(model::StoredImage{
        "big-image", std::make_shared<const model::ImageBytes>(header.begin(), header.end()), 30000, 20});
    model::ImagePaint image;
    image.image = "big-image";
    // The page's last layer gets the image as its fill. The paint refers to it by the stored id,
    // and the note uses that same id.
    const NodeId loose = doc.nodes.find(doc.pages.front())->children.back();
    model::node_mut(doc, loose)->fills = {model::Paint{image}};
    doc.touched.clear();
    const std::string note = "image big-image is larger than Pelto can draw (30000×20); it was left out";
    // The whole array is compared, so the image must be told once, although it is both stored and
    // used by a layer.
    const json::Json summary = info_summary("big.pelto", opened(doc));
    EXPECT_EQ(summary["notes"], json::Json::array({note})) << json::json_to_compact_text(summary);
}

// A layer whose parent is missing made `convert` drop it with exit 0 and no word.
TEST(CliInfo, RepairsAreReportedAndTheLayersKept) {
    ScratchDir dir;
    model::Document doc = testing::small_document();
    const model::NodeId page = doc.pages.front();
    // 0 means not found: without a layer called `Loose` the test stops at the check after the loop
    // instead of damaging some other node.
    model::NodeId loose = 0;
    for (model::NodeId id : doc.nodes.find(page)->children)
        if (doc.nodes.find(id)->name == "Loose") loose = id;
    ASSERT_NE(loose, 0u);
    // Both ends of the link are broken: the page no longer lists the layer, and the layer names a
    // parent, 999, that doesn't exist. With the page still listing it, the file would describe a
    // different kind of damage.
    model::erase(doc.nodes.mutate(page)->children, loose);
    doc.nodes.mutate(loose)->parent = 999;
    write_text(dir.file("a.json"), format::document_json_text(doc));
    const std::string note = "note: layer " + std::to_string(loose) +
                             " \"Loose\" had a parent that doesn't exist: it was moved onto page " +
                             std::to_string(page) + " \"Page 1\"\n";

    // The repair is a note on standard error, not a failure, so the exit code stays 0.
    auto info = run({"info", dir.file("a.json")});
    EXPECT_EQ(info.code, 0u);
    EXPECT_NE(info.err.find(note), std::string::npos) << info.err;
    // Input and output are the same path, so the repaired document replaces the damaged one.
    auto converted = run({"convert", dir.file("a.json"), dir.file("a.json")});
    EXPECT_EQ(converted.code, 0u) << converted.err;
    EXPECT_NE(converted.err.find(note), std::string::npos) << converted.err;
    auto back = open_file_for_info(dir.file("a.json"));
    ASSERT_TRUE(back);
    // An equal node count shows that the layer was kept. No notes on reopening shows that the
    // repair itself was saved, so the second open finds nothing to mend.
    EXPECT_EQ(back->document.nodes.size(), doc.nodes.size());
    EXPECT_TRUE(back->notes.empty());
}

}  // namespace
}  // namespace brendosta::cli

namespace brendosta::cli {
namespace {

// The README's first run opens these.
TEST(CliExamples, TheSampleDocumentsOpenAndMatchTheirSource) {
    auto json = open_file_for_info(std::string(PELTO_EXAMPLES) + "/sample.json");
    ASSERT_TRUE(json) << json.error().text();
    auto pelto = open_file_for_info(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(pelto) << pelto.error().text();
    // Both files are compared with each other and the JSON one with the document built in code. A
    // change to `sample_document` therefore fails here until both files are made again.
    EXPECT_TRUE(model::same_saved_content(json->document, pelto->document));
    EXPECT_TRUE(model::same_saved_content(json->document, sample_document()));
}

// Writes examples/sample.json afresh when the sample document changes (run with
// --gtest_also_run_disabled_tests); the .pelto is then made by the program's own convert.
TEST(CliExamples, DISABLED_WriteSampleJson) {
    // The `DISABLED_` prefix keeps an ordinary test run from writing into the examples directory.
    auto text = document_json_text(sample_document());
    ASSERT_TRUE(text) << text.error();
    testing::write_text(std::string(PELTO_EXAMPLES) + "/sample.json", *text + "\n");
}

}  // namespace
}  // namespace brendosta::cli

namespace brendosta::cli {
namespace {

using format::fig::testing::arr;
using format::fig::testing::solid;
using format::fig::testing::str;
using format::fig::testing::vec;

// A page with one red frame, written with our own encoder and container.
std::string small_fig_file() {
    // The first argument is a node's number and the third its parent's, so the chain runs from
    // document 0 through canvas 1 to frame 2. The frame's 40 by 20 size is what the test looks for
    // in the output of `info`.
    format::fig::testing::FigBuilder fig;
    fig.add(0, "DOCUMENT", std::nullopt);
    fig.add(1, "CANVAS", 0, "a", {{"name", str("Cover")}});
    fig.add(2, "FRAME", 1, "a",
            {{"name", str("Card")}, {"size", vec(40, 20)}, {"fillPaints", arr({solid(1, 0, 0)})}});
    return fig.file();
}

TEST(CliInfo, FigFilesOpenConvertAndRender) {
    ScratchDir dir;
    write_text(dir.file("design.fig"), small_fig_file());
    auto info = run({"info", dir.file("design.fig")});
    EXPECT_EQ(info.code, 0u) << info.err;
    EXPECT_NE(info.out.find(" FRAME \"Card\" 40.0×20.0\n"), std::string::npos) << info.out;
    // The same `FRAME` line must appear before and after the conversion, which shows that name,
    // kind and size survive the way from .fig to .pelto.
    auto convert = run({"convert", dir.file("design.fig"), dir.file("design.pelto")});
    EXPECT_EQ(convert.code, 0u) << convert.err;
    auto back = run({"info", dir.file("design.pelto")});
    EXPECT_NE(back.out.find(" FRAME \"Card\" 40.0×20.0\n"), std::string::npos) << back.out;
    // Leaving out the system fonts keeps the run independent of what is installed on the machine.
    auto render = run({"render", dir.file("design.fig"), "-o", dir.file("design.png"), "--no-system-fonts"});
    EXPECT_EQ(render.code, 0u) << render.err;
}

}  // namespace
}  // namespace brendosta::cli
