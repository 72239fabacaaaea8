/*
 * Runs imports and opens through the engine and checks the resulting document, undo history,
 * repeat memory and journal. A file can arrive by path, as Base64 data or as shared bytes given
 * beside the parameters, and much of the code follows who holds those shared bytes and for how
 * long. Depending on its content, an import appends pages, places an image layer or builds a frame
 * of layers. The later tests cover opening: SVG data, JSON large enough to be streamed, and a
 * `.fig` file with a library component.
 */
#include <algorithm>
#include <fstream>

#include "base/base64.h"
#include "base/testing/temp_folder.h"
#include "engine/batch.h"
#include "engine/cmd/file/import_command.h"
#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/dispatcher.h"
#include "engine/document_open.h"
#include "engine/save_jobs.h"
#include "format/document_json.h"
#include "format/document_json_entry.h"
#include "format/fig/fig_file.h"
#include "format/fig/map/tests/fig_builder.h"
#include "render/codecs/raster_export.h"

namespace brendosta::engine::testing {
namespace {

TEST(FileImport, NativePagesAreAppendedUnderNewIdsWithInstancesFollowingTheirCopies) {
    Scratch t;
    model::Document other = named("Parts");
    const NodeId page = *other.current_page;
    NodeId main = *model::add_new_node(other, page, model::Component{}, "Button", 0, 0, 40, 20);
    // The instance refers to its component by id, so an import that gives out new ids has to
    // rewrite this reference too.
    model::Instance instance;
    instance.component = main;
    NodeId use = *model::add_new_node(other, page, instance, "Use", 50, 0, 40, 20);
    model::Style style;
    style.id = "S:1";
    style.name = "Theirs";
    other.styles.push_back(style);
    other.touched.clear();
    spill(t.at("parts.pelto"), *native_file_bytes(other, {}, {}));

    model::Document mine = named("Mine", 1);
    // Both documents now have a style with the id `S:1` but different names, to show which one
    // survives the clash.
    model::Style kept = style;
    kept.name = "Mine";
    mine.styles.push_back(kept);
    Session s = session_with_document(mine);
    // Counted in the session's document, before the import adds to it.
    const std::size_t before = s.tabs[0].document->nodes.size();

    Json r = run_ok(s, "file.import", Json{{"path", t.at("parts.pelto")}});
    EXPECT_EQ(r["summary"], (Json{{"name", "Parts"}, {"pages", 1u}, {"layers", 2u}, {"images", 0u}}));
    EXPECT_FALSE(r.contains("warnings"));
    ASSERT_EQ(r["pages"].size(), 1u);
    const model::Document& doc = *s.tabs[0].document;
    EXPECT_EQ(doc.pages.size(), 2u);
    // The page is a node as well: one page and two layers make three, while the summary counts the
    // two layers alone.
    EXPECT_EQ(doc.nodes.size(), before + 3);
    // On equal ids the open document keeps its own style.
    EXPECT_EQ(doc.styles.find("S:1")->name, "Mine");
    auto new_page = model::node_by_id(doc, r["pages"][0].get<NodeId>());
    ASSERT_EQ(new_page->children.size(), 2u);
    auto copy_main = new_page->children[0];
    auto copy_use = model::node_by_id(doc, new_page->children[1]);
    // The ids from the file may already be taken here, so the copies get new ones.
    EXPECT_NE(copy_main, main);
    EXPECT_NE(copy_use->id, use);
    // The copied instance points to the copied component, not to the id it had in the file.
    EXPECT_EQ(std::get<model::Instance>(copy_use->kind).component, copy_main);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Import");
}

TEST(FileImport, AnImageFileBecomesAnImageLayerNamedAfterTheFile) {
    Scratch t;
    render::Pixmap pixels(6, 4);
    spill(t.at("photo.png"), [&] {
        auto png = render::encode_png(pixels);
        return std::string(png->begin(), png->end());
    }());
    Session s = session_with_document(named("Doc"));
    Json r = run_ok(s, "file.import", Json{{"path", t.at("photo.png")}, {"x", 3}, {"y", 4}});
    EXPECT_EQ(r["width"], 6.0);
    EXPECT_EQ(r["height"], 4.0);
    auto layer = model::node_by_id(*s.tabs[0].document, r["id"].get<NodeId>());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name, "photo");
    // `x` and `y` become the translation of the layer's transform.
    EXPECT_EQ(layer->transform.e, 3);
    EXPECT_EQ(layer->transform.f, 4);
}

// The bytes are held by a shared pointer, so tests can compare pointers to tell the same file from
// an equal copy.
FileBytes file_of(std::string_view bytes) {
    return std::make_shared<const model::ImageBytes>(bytes.begin(), bytes.end());
}

std::string png_of(std::uint32_t width, std::uint32_t height) {
    auto encoded = render::encode_png(render::Pixmap(width, height));
    return std::string(encoded->begin(), encoded->end());
}

// At 40 wide against 6 for the PNG, the width of the new layer tells which of two files was read.
const std::string kWideSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20'/></svg>";

bool journalled(const Session& s, std::string_view id) {
    return std::any_of(s.journal.begin(), s.journal.end(),
                       [&](const JournalEntry& e) { return e.command == id; });
}

// A file given beside the parameters stands in for `data` when neither `path` nor `data` is passed; the
// repeat memory keeps it with them, and like Base64 data it is never journalled. A command that names a
// file of its own runs without it.
TEST(FileImport, AGivenFileIsReadWhenNoFileIsNamedAndKeptWithTheRepeat) {
    Scratch t;
    const std::string png = png_of(6, 4);
    spill(t.at("wide.svg"), kWideSvg);
    struct Case {
        const char* name;
        std::string given;
        Json params;
        const char* layer;  // the name of the layer made
        double width;
        bool kept;  // the repeat memory holds the given file, and the import is not journalled
    };
    // The last two cases give one file and name another. With the SVG given and the PNG as data, a
    // width of 6 shows that the data won; with the PNG given and the SVG as path, a width of 40
    // shows that the path won.
    const Case cases[] = {
        {"an image", png, Json{{"name", "photo.png"}, {"x", 3}, {"y", 4}}, "photo", 6, true},
        {"SVG", kWideSvg, Json{{"name", "Logo.svg"}}, "Logo", 40, true},
        {"Base64 data first", kWideSvg, Json{{"data", base::base64_encode(png)}, {"name", "p.png"}}, "p", 6,
         false},
        {"a path first", png, Json{{"path", t.at("wide.svg")}}, "wide", 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that its journal and repeat memory start empty.
        Session s = session_with_document(named("Doc"));
        const FileBytes given = file_of(c.given);
        auto r = execute_command(s, "file.import", Json(c.params), given);
        ASSERT_TRUE(r) << r.error().text();
        auto layer = model::node_by_id(*s.tabs[0].document, (*r)["id"].get<NodeId>());
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->name, c.layer);
        EXPECT_EQ(layer->width, c.width);
        ASSERT_TRUE(s.repeat);
        // The parameters are remembered exactly as passed, with the file held beside them instead
        // of being folded in as Base64.
        EXPECT_EQ(*s.repeat->params, c.params);
        // This compares pointers: the memory has to hold these very bytes, not an equal copy.
        EXPECT_EQ(s.repeat->file == given, c.kept);
        // Base64 data was never journalled either; a path is.
        EXPECT_EQ(journalled(s, "file.import"), c.params.contains("path"));
        // The session's slot is empty once the command has ended, so the next import without a
        // file is refused instead of reading the old one.
        EXPECT_EQ(s.given_file, nullptr);
        EXPECT_EQ(run_error(s, "file.import", Json{{"name", "again.png"}}),
                  "invalid parameters for `file.import`: pass `path` or `data`");
    }
    // A placed image shares the given bytes: no copy of them in the document.
    Session s = session_with_document(named("Doc"));
    const FileBytes given = file_of(png);
    ASSERT_TRUE(execute_command(s, "file.import", Json{{"name", "photo.png"}}, given));
    ASSERT_EQ(s.tabs[0].document->images.size(), 1u);
    // Equal pointers mean that the image in the document and the given file are one block of
    // memory.
    EXPECT_EQ(s.tabs[0].document->images.begin()->bytes.shared(), given);
    // Given to a command that takes no file, it is dropped.
    ASSERT_TRUE(execute_command(s, "page.add", Json{{"name", "Two"}}, given));
    // The new change replaced the import in the repeat memory, and its file went with it.
    EXPECT_EQ(s.repeat->command, "page.add");
    EXPECT_EQ(s.repeat->file, nullptr);
    EXPECT_TRUE(journalled(s, "page.add"));
}

// Repeat imports the same file again; the repeat memory lets go of it once another change replaces it.
TEST(FileImport, RepeatImportsTheGivenFileAgainUntilAnotherChange) {
    Session s = session_with_document(named("Doc"));
    FileBytes given = file_of(kWideSvg);
    ASSERT_TRUE(execute_command(s, "file.import", Json{{"name", "Logo.svg"}, {"x", 0}, {"y", 0}}, given));
    // A weak pointer watches the bytes without keeping them alive. Once the test lets go of its
    // own pointer, whatever still holds them is inside the engine.
    const FileBytes::weak_type watched = given;
    given.reset();
    // No file is passed here, so the bytes have to come from the repeat memory.
    ASSERT_TRUE(execute_command(s, "edit.repeat", Json::object()));
    const model::Document& doc = *s.tabs[0].document;
    const auto page = model::node_by_id(doc, s.tabs[0].page);
    // One layer from the import and one from the repeat.
    ASSERT_EQ(page->children.size(), 2u);
    for (NodeId id : page->children) {
        EXPECT_EQ(model::node_by_id(doc, id)->name, "Logo");
        EXPECT_EQ(model::node_by_id(doc, id)->width, 40);
    }
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Repeat last command");
    EXPECT_FALSE(journalled(s, "file.import"));
    EXPECT_FALSE(watched.expired()) << "the repeat memory holds the file";
    ASSERT_TRUE(execute_command(s, "page.add", Json{{"name", "Two"}}));
    // An SVG is turned into layers and its source isn't kept in the document. A placed image would
    // still hold its bytes at this point.
    EXPECT_TRUE(watched.expired()) << "nothing holds an imported SVG's file after the repeat moved on";
}

// A failing import keeps nothing of its file: the next command, an import sent as JSON among them, never
// reads it, and the repeat memory still holds the change before.
TEST(FileImport, AFailingImportLeavesItsFileToNoLaterCommand) {
    struct Case {
        const char* name;
        Json params;
        std::string error;
    };
    // The two cases fail at different stages: the first on its parameters, the second when the
    // bytes are decoded. The second error names `image.place` because the import hands pictures to
    // that command.
    const Case cases[] = {
        {"parameters refused before the file is read", Json{{"name", "a.json"}, {"variables", 5}},
         "invalid parameters for `file.import`: variables: the local variables JSON (an object, JSON text or "
         "a path)"},
        {"bytes that are no image", Json{{"name", "photo.png"}},
         "invalid parameters for `image.place`: not a valid Pelto file: unsupported image: the image format "
         "could not "
         "be determined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s = session_with_document(named("Doc"));
        // Puts a known change into the repeat memory, so the check below can tell that the failed
        // import didn't replace it.
        ASSERT_TRUE(execute_command(s, "page.add", Json{{"name", "Two"}}));
        FileBytes given = file_of("not an image");
        const FileBytes::weak_type watched = given;
        // The pointer is moved in, so the test holds no reference of its own and expiry shows that
        // the engine dropped the file.
        auto r = execute_command(s, "file.import", Json(c.params), std::move(given));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text(), c.error);
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(s.repeat->command, "page.add");
        EXPECT_EQ(run_error(s, "file.import", Json{{"name", "photo.png"}}),
                  "invalid parameters for `file.import`: pass `path` or `data`");
    }
}

// A batch gives its file to the import step that names no file of its own, and to no other step; the
// repeat memory keeps it with that step, and neither the step nor the batch is journalled.
TEST(FileImport, ABatchGivesItsFileToItsImportStep) {
    Session s = session_with_document(named("Doc"));
    const NodeId first = s.tabs[0].page;
    // The import lands on the new page that the first step adds, and the last step goes back to
    // the first page. That leaves the first page empty until the repeat.
    const Json steps = Json::array({
        Json{{"command", "page.add"}, {"params", {{"name", "Two"}}}},
        Json{{"command", "file.import"}, {"params", {{"name", "Logo.svg"}}}},
        Json{{"command", "page.select"}, {"params", {{"id", json::json_uint(first)}}}},
    });
    const FileBytes given = file_of(kWideSvg);
    auto r = execute_command(s, "command.batch", Json{{"label", "Import"}, {"commands", steps}}, given);
    ASSERT_TRUE(r) << r.error().text();
    // Results come in the order of the steps, so index 1 is the import.
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, (*r)[1]["id"].get<NodeId>())->name, "Logo");
    // The page selection that ran after the import didn't take its place in the repeat memory.
    EXPECT_EQ(s.repeat->command, "file.import");
    EXPECT_EQ(s.repeat->file, given);
    EXPECT_FALSE(journalled(s, "file.import"));
    EXPECT_FALSE(journalled(s, "command.batch"));
    // Leaving out the batch and its import doesn't silence the other steps: this one is journalled
    // by itself.
    EXPECT_TRUE(journalled(s, "page.add"));
    ASSERT_TRUE(execute_command(s, "edit.repeat", Json::object()));
    // The repeat runs just the import, now on the selected first page, so it finds one layer
    // there.
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, first)->children.size(), 1u);

    // With no step to take it, the batch runs without it and is journalled as ever.
    const Json by_path =
        Json::array({Json{{"command", "file.import"}, {"params", {{"path", "/no/such.svg"}}}}});
    // The step reads its own path, which doesn't exist, and so fails. Had it used the given file,
    // it would have succeeded.
    EXPECT_FALSE(execute_command(s, "command.batch", Json{{"commands", by_path}}, given));
    // The answer for a batch depends on its steps: one import without a path or data is enough to
    // take the file.
    EXPECT_FALSE(takes_given_file("command.batch", Json{{"commands", by_path}}));
    EXPECT_TRUE(takes_given_file("command.batch", Json{{"commands", steps}}));
}

TEST(FileImport, ErrorsOfTheParameters) {
    Session s = session_with_document(named("Doc"));
    EXPECT_EQ(run_error(s, "file.import"), "invalid parameters for `file.import`: pass `path` or `data`");
    // Without a tab, the missing document is reported even though a file was passed.
    Session empty;
    EXPECT_EQ(run_error(empty, "file.import", Json{{"data", "AAAA"}, {"name", "a.pelto"}}),
              "no open document");
}

TEST(FileImport, SvgBecomesAFrameOfLayersCentredWhenAsked) {
    Session s = session_with_document(named("Doc"));
    // A filter with nothing but an offset has no counterpart among the layer effects. The
    // rectangle is still made, and the reply warns that its filter was dropped.
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
        "<filter id='f'><feOffset dx='3'/></filter>"
        "<rect width='10' height='10' filter='url(#f)'/></svg>";
    Json r = run_ok(s, "file.import",
                    Json{{"data", base::base64_encode(svg)},
                         {"name", "Logo.svg"},
                         {"x", 100},
                         {"y", 50},
                         {"center", true}});
    const model::Document& doc = *s.tabs[0].document;
    auto frame = model::node_by_id(doc, r["id"].get<NodeId>());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->name, "Logo");
    // With `center` the point is the middle of the frame: 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40.
    EXPECT_EQ(frame->transform, geom::Affine::translate(80, 40));
    EXPECT_EQ(frame->children.size(), 1u);
    EXPECT_EQ(r["warnings"], Json::array({"filter f isn't a shadow or blur: the layer is drawn without it"}));

    std::string e =
        run_error(s, "file.import", Json{{"data", base::base64_encode("<svg")}, {"name", "b.svg"}});
    // Searching backwards from position 0 tests for a prefix. The text after it is the parser's
    // own detail and isn't pinned down.
    EXPECT_EQ(e.rfind("SVG import failed: ", 0), 0u) << e;
}

TEST(FileOpen, SvgDataOpensAsANewDocument) {
    Session s;
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><circle r='5'/></svg>";
    run_ok(s, "file.open", Json{{"data", base::base64_encode(svg)}, {"name", "dot.svg"}});
    ASSERT_EQ(s.tabs.size(), 1u);
    const model::Document& doc = *s.tabs[0].document;
    // The document takes the file's name without its ending.
    EXPECT_EQ(doc.name, "dot");
    auto page = model::node_by_id(doc, doc.pages.front());
    ASSERT_EQ(page->children.size(), 1u);
    // The page holds one frame, and the circle is the layer inside it.
    EXPECT_EQ(model::node_by_id(doc, page->children[0])->children.size(), 1u);
}

// A .json file large enough to be read in pieces opens as its whole text does; one that is a REST API
// file JSON beside a node map is still imported as one.
TEST(FileOpen, ALargeJsonFileReadInPiecesOpensAsItsWholeText) {
    model::Document doc = model::new_document("Large");
    const model::NodeId page = model::add_page(doc, "Page 1");
    std::string text;
    // Layers are added 20000 at a time until the text passes the streaming threshold by 1024
    // bytes. The text is empty at first, so at least one round runs, and the costly writing
    // happens once per round instead of once per layer.
    for (std::size_t layers = 20000; text.size() < format::kStreamedEntryBytes + 1024; layers += 20000) {
        // The page is looked up again on each turn, and its child count includes earlier rounds,
        // so a new round carries on where the last one stopped.
        while (model::node_by_id(doc, page)->children.size() < layers) {
            const model::NodeId id = model::take_new_id(doc);
            ASSERT_TRUE(
                model::insert_node(doc, model::new_node(id, model::Rectangle{}, "Card", 10, 20), page));
        }
        text = format::document_json_indented_text(doc);
    }
    base::testing::TempFolder folder;
    const std::string path = (folder / "large.json").string();
    const std::string rest_path = (folder / "rest.json").string();
    std::ofstream(path, std::ios::binary) << text;
    // Dropping the opening brace of the native text joins its keys to the new `document` key in a
    // single object, so the file looks like both formats at once.
    const std::string rest = "{\"document\": {\"type\": \"DOCUMENT\", \"children\": []}, " + text.substr(1);
    std::ofstream(rest_path, std::ios::binary) << rest;

    // open_path goes through the file on disk while open_bytes gets the complete text. Both are
    // given the same path, so the names they derive can be compared.
    auto streamed = open_path(path);
    auto whole = open_bytes(text, path);
    ASSERT_TRUE(streamed && whole);
    EXPECT_FALSE(streamed->imported);
    EXPECT_EQ(streamed->document.name, whole->document.name);
    EXPECT_EQ(streamed->notes, whole->notes);
    EXPECT_TRUE(model::same_saved_content(streamed->document, whole->document));
    // Comparing with the source as well rules out that both readers lose the same thing.
    EXPECT_TRUE(model::same_saved_content(streamed->document, doc));

    auto rest_streamed = open_path(rest_path);
    auto rest_whole = open_bytes(rest, rest_path);
    ASSERT_TRUE(rest_streamed && rest_whole);
    EXPECT_TRUE(rest_whole->imported);
    // The reader that works in pieces has to reach the same decision about the format as the one
    // that sees the whole text.
    EXPECT_TRUE(rest_streamed->imported);
    EXPECT_TRUE(model::same_saved_content(rest_streamed->document, rest_whole->document));
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

using format::fig::testing::arr;
using format::fig::testing::flag;
using format::fig::testing::guid;
using format::fig::testing::obj;
using format::fig::testing::str;

// A page with an instance of a component that lives on an internal page, its layer renamed by an
// override; written with our own encoder.
std::string fig_with_library_instance() {
    // The first number is a node's own id and the third argument its parent: 31 lies in symbol 30,
    // which lies on page 2. References elsewhere use the same ids, as in guid(1, 30).
    format::fig::testing::FigBuilder fig;
    fig.add(0, "DOCUMENT", std::nullopt);
    fig.add(1, "CANVAS", 0, "a", {{"name", str("Screens")}});
    fig.add(2, "CANVAS", 0, "a", {{"internalOnly", flag(true)}});
    fig.add(30, "SYMBOL", 2, "a", {{"name", str("Chip")}});
    fig.add(31, "RECTANGLE", 30, "a", {{"name", str("Body")}});
    // The path leads to node 31, so the instance shows `Body` under the name `Face` while the
    // component keeps the original.
    const auto face = obj({{"guidPath", obj({{"guids", arr({guid(1, 31)})}})}, {"name", str("Face")}});
    fig.add(40, "INSTANCE", 1, "a",
            {{"symbolData", obj({{"symbolID", guid(1, 30)}, {"symbolOverrides", arr({face})}})}});
    return fig.file();
}

TEST(FileImport, FigFilesBringTheirPagesAndLibraryComponents) {
    {
        // Opened, the override shows and is marked so that synchronisation keeps it.
        auto opened = open_bytes(fig_with_library_instance(), "lib.fig");
        ASSERT_TRUE(opened);
        std::size_t mirrors = 0;
        // A node with a source that isn't an instance itself is a layer copied from a component.
        // There is one here, the copy of `Body`.
        for (const auto& [id, node] : opened->document.nodes)
            if (node.source && !std::holds_alternative<model::Instance>(node.kind)) {
                ++mirrors;
                EXPECT_EQ(node.name, "Face");
                EXPECT_TRUE(node.overrides->contains("name"));
            }
        EXPECT_EQ(mirrors, 1u);
    }
    Scratch t;
    spill(t.at("lib.fig"), fig_with_library_instance());
    Session s = session_with_document(named("Mine", 1));
    Json r = run_ok(s, "file.import", Json{{"path", t.at("lib.fig")}});
    // An import of this kind reports an empty list when there is nothing to warn about, whereas
    // the native import above leaves the key out.
    EXPECT_EQ(r["warnings"], Json::array());
    // The internal page isn't listed among the imported pages; its component is found through the
    // instance instead.
    ASSERT_EQ(r["pages"].size(), 1u);
    const model::Document& doc = *s.tabs[0].document;
    auto page = model::node_by_id(doc, r["pages"][0].get<NodeId>());
    EXPECT_EQ(page->name, "Screens");
    ASSERT_EQ(page->children.size(), 1u);
    auto use = model::node_by_id(doc, page->children[0]);
    const NodeId main = std::get<model::Instance>(use->kind).component;
    // The component's internal page became part of this document's library page, out of the user's
    // own pages.
    EXPECT_TRUE(model::in_library_components_page(doc, main));
    EXPECT_EQ(model::node_by_id(doc, main)->name, "Chip");
    ASSERT_EQ(use->children.size(), 1u);
    auto face = model::node_by_id(doc, use->children[0]);
    // The source is an id in this document, so the link between the copy and its original was
    // carried over along with the new ids.
    EXPECT_EQ(model::node_by_id(doc, *face->source)->name, "Body");
    // The override survives the copy and the synchronisation after it.
    EXPECT_EQ(face->name, "Face");
    EXPECT_TRUE(face->overrides->contains("name"));
}

}  // namespace
}  // namespace brendosta::engine::testing
