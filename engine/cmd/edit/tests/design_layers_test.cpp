/*
 * Builds small .fig files in memory, wraps them as base64 or clipboard HTML, and pastes them with
 * edit.pasteDesignLayers. The fixture first copies a rectangle, so that the clipboard has known
 * content: a refused paste must leave it there, while a successful one puts the decoded document
 * in its place. The tests cover the refusals, the position and parent of the pasted layers, undo,
 * the reader's warnings and instances that arrive without their main component.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "engine/cmd/edit/design_clipboard.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "format/fig/map/tests/fig_builder.h"

namespace brendosta::engine::testing {
namespace {

namespace fig = format::fig::testing;

constexpr std::string_view kId = "edit.pasteDesignLayers";
// Held as std::string because the tests join the markers with `+`, which does not take a string
// and a string_view together.
const std::string kOpen(kClipboardOpenMarker);
const std::string kClose(kClipboardCloseMarker);

// Two pages: a card (a frame at 100,50 of 200×100 with a rectangle inside) and a dot on the second.
// With `stray`, the document also holds a child that is no page, which the reader notes and skips.
std::string copied_layers(bool stray = false) {
    // The calls give a node's number, its type and its parent's number: 10 hangs under page 1, 11
    // under frame 10, and 20 under page 2.
    fig::FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", fig::str("One")}});
    b.add(2, "CANVAS", 0, "b", {{"name", fig::str("Two")}});
    b.add(10, "FRAME", 1, "a",
          {{"name", fig::str("Card")}, {"size", fig::vec(200, 100)}, {"transform", fig::translate(100, 50)}});
    b.add(11, "RECTANGLE", 10, "a",
          {{"name", fig::str("Body")}, {"size", fig::vec(20, 20)}, {"transform", fig::translate(10, 10)}});
    b.add(20, "ELLIPSE", 2, "a",
          {{"name", fig::str("Dot")}, {"size", fig::vec(10, 10)}, {"transform", fig::translate(400, 300)}});
    if (stray) b.add(30, "RECTANGLE", 0, "c", {{"name", fig::str("Loose")}});
    return b.file();
}

// A readable file with a page but no layers. It passes every check on the input and fails only
// because there is nothing to paste.
std::string empty_pages() {
    fig::FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", fig::str("One")}});
    return b.file();
}

// Base64 broken into lines of 60 with CRLF and a blank, as clipboard HTML carries it.
std::string broken_lines(std::string_view bytes, bool padded = true) {
    // Without padding the trailing `=` signs are cut off, which the decoder must accept as well.
    std::string text = base::base64_encode(bytes);
    if (!padded)
        while (!text.empty() && text.back() == '=')
            text.pop_back();
    std::string out;
    // Every line, the last one included, gets CRLF and a blank: 130 characters give lines of 60,
    // 60 and 10. `substr` stops at the end by itself, so the short last line needs no special
    // case.
    for (std::size_t at = 0; at < text.size(); at += 60)
        out += text.substr(at, 60) + "\r\n ";
    return out;
}

// Surrounds the real block with misleading markers: a closing one before it and a second complete
// block after it. A reader that took the first closing marker it met, or the last block, would
// fail.
std::string html_of(std::string_view bytes) {
    return "<meta charset=\"utf-8\"><span data-meta=\"" + kClose + "\"></span><span data-buffer=\"<!--" +
           kOpen + broken_lines(bytes) + kClose + "-->\"></span><span>" + kOpen + "QUJD" + kClose + "</span>";
}

// Looks the names up in the order of the answered ids, so comparing the result checks that order
// too. Each id must exist in the active document.
std::vector<std::string> names(const Session& s, const Json& ids) {
    std::vector<std::string> out;
    for (const Json& id : ids)
        out.push_back(node(s, id.get<NodeId>())->name);
    return out;
}

// The order of the members matters: `keep` has to be in the builder before `s` is made from it.
// SetUp then copies that rectangle, so every test starts with a filled clipboard.
struct Pasting : ::testing::Test {
    DocBuilder b;
    NodeId keep = b.rect("Keep", 0, 0);
    Session s = b.session();
    void SetUp() override { run(s, "edit.copy", Json{{"ids", ids({keep})}}); }
    // The clipboard still holds the copied rectangle.
    void expect_clipboard_kept() {
        // An ASSERT leaves only this helper, not the calling test, but it does keep the next line
        // from reading an empty list.
        ASSERT_EQ(s.clipboard.items.size(), 1u);
        EXPECT_EQ(s.clipboard.items[0].root, keep);
        // The tab must still hold the snapshot that was current at the copy, so this covers the
        // document as well as the clipboard.
        EXPECT_EQ(s.clipboard.source, s.tabs[0].document);
    }
};

TEST_F(Pasting, RefusedInputsLeaveDocumentAndClipboard) {
    const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    const std::string marked = kOpen + base::base64_encode(copied_layers());
    struct Case {
        Json params;
        std::string error;
    };
    // The messages follow the stages of the command: nothing usable passed, then content that
    // cannot be decoded or is not design layers, then a readable file that turns out empty. Only
    // the last is reported as not available right now rather than as invalid parameters.
    const Case cases[] = {
        {Json::object(), "invalid parameters for `edit.pasteDesignLayers`: pass `html` or `data`"},
        {Json{{"html", Json::array()}},
         "invalid parameters for `edit.pasteDesignLayers`: pass `html` or `data`"},
        {Json{{"html", "<p>no layers</p>"}},
         "invalid parameters for `edit.pasteDesignLayers`: the HTML holds no copied design layers"},
        // An opening marker with its closing one only before it.
        {Json{{"html", kClose + marked}},
         "invalid parameters for `edit.pasteDesignLayers`: the HTML holds no copied design layers"},
        {Json{{"html", kOpen + "Zm!n" + kClose}},
         "invalid parameters for `edit.pasteDesignLayers`: the HTML holds no copied design layers"},
        {Json{{"html", kOpen + base::base64_encode(png) + kClose}},
         "invalid parameters for `edit.pasteDesignLayers`: the HTML holds no copied design layers"},
        // A useless `html` decides even beside good data.
        {Json{{"html", "nothing"}, {"data", base::base64_encode(copied_layers())}},
         "invalid parameters for `edit.pasteDesignLayers`: the HTML holds no copied design layers"},
        {Json{{"data", "Zm!n"}},
         "invalid parameters for `edit.pasteDesignLayers`: `data` is not base64 of at most 256 MB"},
        {Json{{"data", "Z"}},
         "invalid parameters for `edit.pasteDesignLayers`: `data` is not base64 of at most 256 MB"},
        {Json{{"data", base::base64_encode(png)}},
         "invalid parameters for `edit.pasteDesignLayers`: the data is not copied design layers"},
        {Json{{"data", 1234}},
         "invalid parameters for `edit.pasteDesignLayers`: the data is not copied design layers"},
        {Json{{"data", base::base64_encode(empty_pages())}},
         "command `edit.pasteDesignLayers` is not available right now: the copied layers came in empty"},
    };
    // All cases share one session, so a refusal that changed anything would also upset the cases
    // after it. Checking the clipboard each time ties the damage to the case that did it.
    for (const Case& c : cases) {
        // Names the case by its first 80 characters, since the parameters can hold a whole file in
        // base64.
        SCOPED_TRACE(c.params.dump().substr(0, 80));
        expect_error(s, kId, c.params, c.error);
        expect_clipboard_kept();
    }
}

TEST_F(Pasting, ReaderErrorsComeThroughAndKeepTheClipboard) {
    std::string broken = copied_layers();
    // Half a file still decodes as base64 and begins like a real one, so it passes the checks on
    // the input and fails inside the reader.
    broken.resize(broken.size() / 2);
    const Json params{{"data", base::base64_encode(broken)}};
    expect_error(s, kId, params, "not a valid Pelto file: .fig file: truncated chunk");
    // `expect_error` compares the text only, so the command is run once more to check the kind of
    // the error.
    EXPECT_TRUE(execute_command(s, kId, params).error().is<Message>());
    expect_clipboard_kept();
}

TEST_F(Pasting, TopLevelLayersOfEveryPageAtThePointAsOneStep) {
    // The snapshot and the undo depth before the paste: two layers from two pages must add a
    // single step, and undoing must lead back to this snapshot.
    const Snapshot before = s.tabs[0].document;
    const std::size_t undo = s.tabs[0].history.undo.size();
    Json r = run(s, kId, Json{{"html", html_of(copied_layers())}, {"x", 1000}, {"y", 2000}});
    ASSERT_TRUE(r.contains("ids"));
    EXPECT_FALSE(r.contains("warnings")) << r.dump();
    ASSERT_EQ(names(s, r["ids"]), (std::vector<std::string>{"Card", "Dot"}));
    const NodeId card = r["ids"][0], dot = r["ids"][1];
    // The union of the copies' bounds starts at the point; each keeps its place within it.
    EXPECT_EQ(page_x(s, card), 1000);
    EXPECT_EQ(page_y(s, card), 2000);
    // The copied bounds start at the card's 100,50, so everything shifts by 900,1950 to reach
    // 1000,2000. The dot goes from 400,300 to 1300,2250.
    EXPECT_EQ(page_x(s, dot), 1300);
    EXPECT_EQ(page_y(s, dot), 2250);
    ASSERT_EQ(children(s, card).size(), 1u);
    EXPECT_EQ(node(s, children(s, card)[0])->name, "Body");
    EXPECT_EQ(s.tabs[0].selection, (std::vector<NodeId>{card, dot}));
    EXPECT_EQ(s.tabs[0].history.undo.size(), undo + 1);
    // After a success the clipboard's source is the decoded document, no longer the tab's, and
    // that is what the plain paste below draws on.
    ASSERT_TRUE(s.clipboard.source);
    EXPECT_EQ(s.clipboard.source->name, "Pasted layers");
    EXPECT_EQ(s.clipboard.source_tab, 0u);

    // A plain paste brings the same layers again, as new layers.
    Json again = run(s, "edit.paste", Json{{"x", 0}, {"y", 0}});
    EXPECT_EQ(names(s, again["ids"]), (std::vector<std::string>{"Card", "Dot"}));
    EXPECT_NE(again["ids"][0], r["ids"][0]);

    // Two undos for two pastes, the design layers and the plain paste after them.
    run(s, "edit.undo");
    run(s, "edit.undo");
    EXPECT_EQ(s.tabs[0].document, before);
}

TEST_F(Pasting, DataPaddedOrNotAndTheReadersNotes) {
    for (bool padded : {true, false}) {
        SCOPED_TRACE(padded);
        // The stray child is in the file both times, so its warning has to come back with each
        // paste, while the two real layers arrive regardless.
        Json r = run(s, kId, Json{{"data", broken_lines(copied_layers(true), padded)}});
        EXPECT_EQ(names(s, r["ids"]), (std::vector<std::string>{"Card", "Dot"}));
        EXPECT_EQ(r["warnings"], (Json::array({"document children other than pages were skipped"})));
    }
}

TEST_F(Pasting, IntoTheSelectedFrameAndAPassedParent) {
    NodeId box = b.frame("Box", 5000, 5000, 1000, 1000);
    NodeId other = b.frame("Other", -3000, 0, 1000, 1000);
    // The frames were added after the fixture had made its session, so a new one is made from the
    // builder. The clipboard filled in SetUp goes away with the old session.
    s = b.session();
    set_selection(s, {box});
    Json r = run(s, kId, Json{{"data", base::base64_encode(copied_layers())}});
    for (const Json& id : r["ids"])
        EXPECT_EQ(node(s, id.get<NodeId>())->parent, box);
    // No selection is set for this one: the passed parent decides where the layers go.
    r = run(s, kId, Json{{"data", base::base64_encode(copied_layers())}, {"parent", other}});
    for (const Json& id : r["ids"])
        EXPECT_EQ(node(s, id.get<NodeId>())->parent, other);
}

// An instance whose main component stayed behind in the other app's internal page: pasted as a frame
// with its layers; the paste's own warning follows the reader's notes.
TEST_F(Pasting, InstancesWithoutTheirMainAreDetached) {
    fig::FigBuilder f;
    f.add(0, "DOCUMENT", std::nullopt);
    f.add(1, "CANVAS", 0, "a", {{"name", fig::str("One")}});
    f.add(2, "CANVAS", 0, "b", {{"internalOnly", fig::flag(true)}});
    f.add(30, "SYMBOL", 2, "a", {{"name", fig::str("Chip")}, {"size", fig::vec(20, 20)}});
    f.add(31, "RECTANGLE", 30, "a", {{"name", fig::str("Body")}, {"size", fig::vec(20, 20)}});
    // The instance has no children of its own and only refers to symbol 30. The "Body" found at
    // the end must therefore come from the main's layers.
    f.add(40, "INSTANCE", 1, "a",
          {{"name", fig::str("Chip")},
           {"size", fig::vec(20, 20)},
           {"symbolData", fig::obj({{"symbolID", fig::guid(1, 30)}})}});
    // A document child that is no page makes the reader add its note, so that the order of the two
    // warnings can be checked.
    f.add(50, "RECTANGLE", 0, "c");
    Json r = run(s, kId, Json{{"data", base::base64_encode(f.file())}});
    EXPECT_EQ(r["warnings"],
              (Json::array({"document children other than pages were skipped",
                            "1 pasted instance was detached: its main component is in the document it was "
                            "copied from"})));
    // One id only: the symbol on the internal page serves as the source of the layers and is not
    // pasted itself.
    ASSERT_EQ(r["ids"].size(), 1u);
    const NodeId chip = r["ids"][0];
    EXPECT_TRUE(model::is_kind<model::Frame>(node(s, chip)->kind));
    ASSERT_EQ(children(s, chip).size(), 1u);
    EXPECT_EQ(node(s, children(s, chip)[0])->name, "Body");
}

}  // namespace
}  // namespace brendosta::engine::testing
