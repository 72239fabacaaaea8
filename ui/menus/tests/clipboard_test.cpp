/*
 * Tests what copy and cut put on the clipboard, which command a paste turns into, and where
 * interface commands end up. Tests drive an Editor fixture through dispatch_ui_command or
 * paste_from_clipboard and read its recorded writes, status text and document; the paste rules are
 * also checked as plain data through paste_decision. last_clipboard_text ties copying to pasting:
 * both store the text they handled, and a later paste that finds the same text uses the engine's
 * own copy instead of reading the text. SharedClipboard joins two editors so that they act as two
 * processes.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "engine/cmd/edit/design_clipboard.h"
#include "format/fig/map/tests/fig_builder.h"
#include "model/node_geometry.h"
#include "ui/menus/clipboard_copy.h"
#include "ui/menus/clipboard_paste.h"
#include "ui/menus/interface_dispatch.h"
#include "ui/menus/tests/menus_fixture.h"

namespace brendosta::ui {
namespace {

using testing::Editor;

// Goes through the session's active tab, so at least one tab with a document must be open.
std::size_t page_count(const Editor& e) {
    const engine::DocumentTab& t = e.app.session.tabs[e.app.session.active];
    return t.document->pages.size();
}

TEST(Copy, TwoTextLayersPutTheirCharactersAndTheEngineKeepsTheLayers) {
    Editor e;
    const model::NodeId a = e.text_layer("a"), b = e.text_layer("b");
    e.select({a, b});
    dispatch_ui_command(e.app, "edit.copy");
    ASSERT_EQ(e.clipboard_writes.size(), 1u);
    EXPECT_EQ(e.clipboard_writes[0], "a\nb");
    EXPECT_EQ(e.app.menus.last_clipboard_text, "a\nb");
    // The same clipboard pasted again is recognised as our own: the engine pastes its layers.
    const std::size_t before = e.tab().document->nodes.size();
    dispatch_ui_command(e.app, "edit.paste");
    // Two more nodes show that layers were pasted; read as plain text, "a\nb" would have made a
    // single text layer.
    EXPECT_EQ(e.tab().document->nodes.size(), before + 2);
}

// The SVG on the clipboard and the missing node together prove the order: a cut that removed the
// rectangle first would have had nothing left to export.
TEST(Copy, ARectangleGoesAsSvgAndCutExportsItBeforeRemovingIt) {
    Editor e;
    const model::NodeId r = e.create("rectangle", 0, 0, 40, 30);
    e.select({r});
    dispatch_ui_command(e.app, "edit.cut");
    ASSERT_EQ(e.clipboard_writes.size(), 1u);
    EXPECT_TRUE(e.clipboard_writes[0].starts_with("<svg")) << e.clipboard_writes[0].substr(0, 80);
    EXPECT_EQ(e.tab().document->nodes.find(r), nullptr);
}

TEST(Copy, WithoutADocumentTheMarkerCountsNothing) {
    // The argument false gives an editor with no document open. Copying still writes the marker,
    // whose last number counts the selected layers, here 0.
    Editor e(false);
    dispatch_ui_command(e.app, "edit.copy");
    ASSERT_EQ(e.clipboard_writes.size(), 1u);
    EXPECT_EQ(e.clipboard_writes[0], "pelto://clipboard/0");
}

TEST(Copy, AboveTwoThousandLayersTheMarkerGoesInsteadOfSvg) {
    Editor e;
    const model::NodeId frame = e.create("frame", 0, 0, 100, 100);
    // The frame and its 2,000 children come to 2,001 layers, one past the limit. The expected
    // marker still ends in 1, because it counts the selected frame and not what is inside it. The
    // children form a grid of 50 by 40.
    for (int i = 0; i < 2000; ++i)
        e.create("rectangle", i % 50, i / 50, 1, 1, frame);
    e.select({frame});
    EXPECT_EQ(copy_clipboard_text(e.tab().document.get(), e.tab().selection), "pelto://clipboard/1");
}

TEST(Copy, LinkNamesTheFirstSelectedLayerOrZero) {
    Editor e;
    const model::NodeId r = e.create("rectangle");
    e.select({r});
    dispatch_ui_command(e.app, "edit.copyLink");
    e.select({});
    dispatch_ui_command(e.app, "edit.copyLink");
    // The empty selection writes as well, with id 0, unlike edit.copyAsCss, which then leaves the
    // clipboard alone.
    ASSERT_EQ(e.clipboard_writes.size(), 2u);
    EXPECT_EQ(e.clipboard_writes[0], "pelto://node/" + std::to_string(r));
    EXPECT_EQ(e.clipboard_writes[1], "pelto://node/0");
    // node_link works on bare ids, so no document has to hold a node 42.
    EXPECT_EQ(node_link(std::vector<model::NodeId>{42}), "pelto://node/42");
}

TEST(Copy, AsTextSkipsOtherLayers) {
    Editor e;
    const model::NodeId t = e.text_layer("hello"), r = e.create("rectangle");
    // The rectangle is selected ahead of the text, so taking just the first selected layer would
    // not pass.
    e.select({r, t});
    dispatch_ui_command(e.app, "edit.copyAsText");
    ASSERT_EQ(e.clipboard_writes.size(), 1u);
    EXPECT_EQ(e.clipboard_writes[0], "hello");
    EXPECT_EQ(e.app.status.text, "Copied as text");
}

TEST(Copy, AsPngRefusesAboveAHundredMegapixels) {
    Editor e;
    const model::NodeId big = e.create("rectangle", 0, 0, 6000, 4500);  // 12,000 × 9,000 at scale 2
    e.select({big});
    dispatch_ui_command(e.app, "edit.copyAsPng");
    // 12,000 × 9,000 is 108 million pixels, past the limit of a hundred million. The refusal has
    // to leave no image behind, only the status text.
    EXPECT_FALSE(e.image_written);
    EXPECT_EQ(e.app.status.text, "Too large to copy as PNG");

    const model::NodeId small = e.create("rectangle", 0, 0, 20, 10);
    e.select({small});
    dispatch_ui_command(e.app, "edit.copyAsPng");
    ASSERT_TRUE(e.image_written);
    // The export doubles 20 × 10 to 40 × 20, and at four bytes a pixel that makes 3,200 bytes.
    EXPECT_EQ(e.image_written->width, 40u);
    EXPECT_EQ(e.image_written->height, 20u);
    EXPECT_EQ(e.image_written->rgba.size(), 40u * 20 * 4);
    EXPECT_EQ(e.app.status.text, "Copied as PNG");
}

TEST(Dispatch, DeleteWithThePagesListFocusedDeletesThePage) {
    Editor e;
    ASSERT_TRUE(engine::execute_command(e.app.session, "page.add", json::Json::object()));
    const std::size_t pages = page_count(e);
    // Holds the id of the tab whose pages list has the focus; matching the current tab, it sends
    // the delete to the page instead of the layers.
    e.app.left_panel.pages_focus_tab = e.tab().id;
    dispatch_ui_command(e.app, "edit.delete");
    EXPECT_EQ(page_count(e), pages - 1);

    // With a layer selected the same focus no longer wins: the layer goes, the page count stays,
    // and the focus is cleared so that it cannot catch a later delete.
    const model::NodeId r = e.create("rectangle");
    e.select({r});
    e.app.left_panel.pages_focus_tab = e.tab().id;
    dispatch_ui_command(e.app, "edit.delete");
    EXPECT_EQ(page_count(e), pages - 1);
    EXPECT_EQ(e.tab().document->nodes.find(r), nullptr);
    EXPECT_FALSE(e.app.left_panel.pages_focus_tab);
}

TEST(Dispatch, ExportFramesToPdfWithoutADocumentSuggestsUntitled) {
    Editor e(false);
    std::optional<json::Json> asked;
    // The hook receives the request in place of a file dialog. asked stays empty unless the
    // command gets that far, so it is asserted before its fields are read.
    e.app.request_hooks["file.exportFramesPdf"] = [&](AppState&, const json::Json& p) { asked = p; };
    dispatch_ui_command(e.app, "file.exportFramesPdf");
    ASSERT_TRUE(asked);
    EXPECT_EQ((*asked)["name"], "Untitled.pdf");
    EXPECT_EQ((*asked)["title"], "Export");
    EXPECT_EQ((*asked)["extensions"], json::Json::array({"pdf"}));
}

TEST(Dispatch, OtherIdsRunAsEngineCommands) {
    Editor e(false);
    // The session begins without tabs, so the single tab afterwards can only come from the engine
    // command.
    dispatch_ui_command(e.app, "file.new");
    EXPECT_EQ(e.app.session.tabs.size(), 1u);
    dispatch_ui_command(e.app, "file.openRecent");
    EXPECT_TRUE(e.app.home_shown);
}

// ---- Paste decisions

PasteInput with_text(std::string text) {
    PasteInput in;
    in.text = std::move(text);
    // Fractions on purpose of the checks: they tell a position passed on as it is, as for text and
    // SVG, from a rounded one, as for images.
    in.view_centre = std::pair{10.3, 20.7};
    return in;
}

// Runs paste_decision over a table of inputs, with no editor or document needed. Each case gives
// the exact command and parameters expected, so an extra parameter fails as well as a missing one.
TEST(Paste, DecidesWhatTheClipboardHolds) {
    struct Case {
        const char* name;
        PasteInput in;
        std::string command;
        json::Json params;
    };
    PasteInput own = with_text("<svg xmlns='http://www.w3.org/2000/svg'/>");
    // The remembered text equals the clipboard's, which outranks what the text looks like: though
    // it is SVG, it must lead to edit.paste and not to an import.
    own.last_clipboard_text = own.text;
    // Leaves view_centre unset, so the text is expected at 0, 0.
    PasteInput no_document;
    no_document.text = "hello";
    PasteInput at_point = with_text("<svg xmlns='http://www.w3.org/2000/svg'/>");
    at_point.position = std::pair{5.0, 6.0};
    PasteInput given;
    given.given_text = "typed";
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    const std::vector<Case> cases = {
        {"own copy", own, "edit.paste", json::Json::object()},
        {"comment link", with_text("  pelto://comment/12  "), "comment.open",
         json::Json{{"link", "pelto://comment/12"}}},
        {"15 characters", with_text("pelto://comment"), "text.create",
         json::Json{{"text", "pelto://comment"}, {"x", 10.3}, {"y", 20.7}}},
        {"no document", no_document, "text.create", json::Json{{"text", "hello"}, {"x", 0.0}, {"y", 0.0}}},
        {"svg at the view", with_text(svg), "file.import",
         json::Json{{"data", base::base64_encode(svg)},
                    {"name", "Pasted SVG.svg"},
                    {"x", 10.3},
                    {"y", 20.7},
                    {"center", true}}},
        {"svg at a point", at_point, "file.import",
         json::Json{{"data", base::base64_encode(svg)},
                    {"name", "Pasted SVG.svg"},
                    {"x", 5.0},
                    {"y", 6.0},
                    {"center", false}}},
        {"given text", given, "text.create", json::Json{{"text", "typed"}, {"x", 0.0}, {"y", 0.0}}},
        {"nothing", PasteInput{}, "edit.paste", json::Json::object()},
    };
    for (const Case& c : cases) {
        const PasteAction a = paste_decision(c.in);
        EXPECT_EQ(a.command, c.command) << c.name;
        EXPECT_EQ(a.params, c.params) << c.name << ": " << a.params.dump();
    }
}

TEST(Paste, AnImageIsCentredOnTheView) {
    PasteInput in;
    in.view_centre = std::pair{10.3, 20.7};
    in.image = ClipboardImage{100, 50, std::vector<std::uint8_t>(100 * 50 * 4, 255)};
    const PasteAction a = paste_decision(in);
    EXPECT_EQ(a.command, "file.import");
    // Half the image's size is taken off the centre and the result rounded to whole units: 10.3 -
    // 50 = -39.7 becomes -40, and 20.7 - 25 = -4.3 becomes -4.
    EXPECT_EQ(a.params["x"], -40.0);
    EXPECT_EQ(a.params["y"], -4.0);
    EXPECT_EQ(a.params["name"], "Pasted image.png");
    // The data must be an encoded PNG, not the raw pixels. Should the base64 not decode, value_or
    // gives an empty text and the check fails without reading a missing value.
    EXPECT_TRUE(base::base64_decode(a.params["data"].get<std::string>()).value_or("").starts_with("\x89PNG"));
    // Bytes short of the size: the text rules apply.
    in.image->rgba.resize(10);
    in.text = "x";
    // An image of 100 × 50 needs 20,000 bytes; with 10 it does not count as an image, and the text
    // is used.
    EXPECT_EQ(paste_decision(in).command, "text.create");
}

TEST(Paste, ExplicitPositionsPassUnchangedForImages) {
    PasteInput in;
    in.position = std::pair{3.0, 4.0};
    in.image = ClipboardImage{2, 2, std::vector<std::uint8_t>(16, 0)};
    const PasteAction a = paste_decision(in);
    // Neither centred nor rounded: taking off half of the 2 × 2 image would have given 2 and 3.
    EXPECT_EQ(a.params["x"], 3.0);
    EXPECT_EQ(a.params["y"], 4.0);
}

TEST(Paste, OurOwnCopyPastesTheEngineLayersNotAnSvgImport) {
    Editor e;
    const model::NodeId r = e.create("rectangle", 0, 0, 40, 30);
    e.select({r});
    dispatch_ui_command(e.app, "edit.copy");
    // Coming from elsewhere, this SVG text would be imported as a file. Because the copy
    // remembered it, the paste below takes the engine's layers instead.
    ASSERT_TRUE(e.clipboard_text->starts_with("<svg"));
    const std::size_t before = e.tab().document->nodes.size();
    paste_from_clipboard(e.app, std::nullopt, std::nullopt);
    EXPECT_EQ(e.tab().document->nodes.size(), before + 1);
    EXPECT_TRUE(e.app.import_report == std::nullopt || !e.app.import_report->second);
}

// The system clipboard of two processes of this program, as the host offers it: what one copies the
// other reads whole, layers and text.
struct SharedClipboard {
    ClipboardContents offered;
    // The hooks keep a pointer to this object, so it must stay in place for as long as an
    // installed editor copies or pastes.
    void install(Editor& e) {
        e.app.platform.clipboard_set_layers = [this](std::string_view text, std::string_view layers) {
            // Replaced as a whole, so nothing from an earlier copy stays beside the new text and
            // layers.
            offered = ClipboardContents{};
            offered.text = std::string(text);
            offered.layers = std::string(layers);
        };
        e.app.platform.clipboard_read = [this] {
            // Answers on the first poll, which makes the polled read immediate. The contents are
            // moved out, so one object serves one read; each clipboard_read makes a new one with
            // its own copy of offered.
            struct Ready final : PendingClipboard {
                ClipboardContents c;
                std::optional<ClipboardContents> poll() override { return std::move(c); }
            };
            auto r = std::make_shared<Ready>();
            r->c = offered;
            return std::shared_ptr<PendingClipboard>(std::move(r));
        };
    }
};

const model::Node& node_of(Editor& e, model::NodeId id) {
    const model::Node* n = e.tab().document->nodes.find(id);
    // A missing node is recorded as a failure, and the empty node below is returned in its place,
    // so the test goes on to its other checks without following a null pointer.
    EXPECT_NE(n, nullptr) << id;
    static const model::Node none;
    return n ? *n : none;
}

// A frame inside another, with a rectangle, a main component and its instance, copied in one process and
// pasted in another: the same tree at its size, the instance of the pasted main, nothing of the frame
// around it; pasted again, the same text is the second process's own clipboard.
TEST(Paste, LayersCopiedInAnotherProcessArriveWithTheirTree) {
    Editor a, b;
    SharedClipboard system;
    system.install(a);
    system.install(b);
    const model::NodeId outer = a.create("frame", 100, 100, 500, 500);
    const model::NodeId card = a.create("frame", 20, 30, 300, 200, outer);
    a.create("rectangle", 5, 5, 40, 30, card);
    const model::NodeId badge = a.create("frame", 60, 5, 40, 20, card);
    ASSERT_TRUE(engine::execute_command(a.app.session, "component.create",
                                        json::Json{{"ids", json::Json::array({json::json_uint(badge)})}}));
    ASSERT_TRUE(engine::execute_command(
        a.app.session, "instance.create",
        json::Json{
            {"component", json::json_uint(badge)}, {"parent", json::json_uint(card)}, {"x", 60}, {"y", 60}}));
    // Selects the inner frame only, so outer must not arrive in the other process.
    a.select({card});
    dispatch_ui_command(a.app, "edit.copy");
    ASSERT_TRUE(system.offered.text && system.offered.text->starts_with("<svg"));
    ASSERT_TRUE(system.offered.layers);
    EXPECT_TRUE(clipboard_from_pelto_layers(*system.offered.layers));

    const std::size_t empty = b.tab().document->nodes.size();
    paste_from_clipboard(b.app, std::nullopt, std::nullopt);
    const model::Node& page = node_of(b, b.tab().page);
    ASSERT_EQ(page.children.size(), 1u);
    const model::Node& pasted = node_of(b, page.children[0]);
    EXPECT_TRUE(model::is_kind<model::Frame>(pasted.kind));
    // The children keep their order: rectangle, main component, instance. The checks below go by
    // these positions.
    ASSERT_EQ(pasted.children.size(), 3u);
    EXPECT_TRUE(model::is_kind<model::Rectangle>(node_of(b, pasted.children[0]).kind));
    const model::Node& main = node_of(b, pasted.children[1]);
    EXPECT_TRUE(model::is_kind<model::Component>(main.kind));
    const model::Node& instance = node_of(b, pasted.children[2]);
    ASSERT_TRUE(model::is_kind<model::Instance>(instance.kind));
    // Compared with the id the main has in b, because the id it had in a means nothing in this
    // document.
    EXPECT_EQ(std::get<model::Instance>(instance.kind).component, main.id);
    const std::optional<geom::Rect> size = model::node_page_bounds(*b.tab().document, pasted.id);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->x1 - size->x0, 300);
    EXPECT_EQ(size->y1 - size->y0, 200);
    EXPECT_EQ(b.app.menus.last_clipboard_text, system.offered.text);
    const std::size_t once = b.tab().document->nodes.size();
    // The four are the card, the rectangle, the main component and the instance. The second paste
    // must add the same number again, whichever way it gets its layers.
    EXPECT_EQ(once - empty, 4u);
    paste_from_clipboard(b.app, std::nullopt, std::nullopt);
    EXPECT_EQ(b.tab().document->nodes.size(), once + 4);

    // The copying process's own paste is its engine's copy, not read back from the layers; text that is
    // no such layers is refused.
    const std::size_t before = a.tab().document->nodes.size();
    paste_from_clipboard(a.app, std::nullopt, std::nullopt);
    EXPECT_GT(a.tab().document->nodes.size(), before);
    // source_tab still names a's own tab, which shows that the paste used the engine's copy made
    // there.
    EXPECT_EQ(a.app.session.clipboard.source_tab, a.tab().id);
    // The refused texts are an empty one, an object without the fields, an array, a document that
    // is not valid base64, and a version other than 1.
    for (const char* text : {"", "{}", "[1]", R"({"pelto":"layers","version":1,"roots":[2],"document":"@@"})",
                             R"({"pelto":"layers","version":2,"roots":[2],"document":""})"})
        EXPECT_FALSE(clipboard_from_pelto_layers(text)) << text;
}

// Layers copied from the other app: a frame, and with `stray` a child of the document that is no page (one
// note), with `detached` also an instance whose main stayed behind (a second note).
std::string copied_html(bool stray, bool detached) {
    namespace fig = format::fig::testing;
    // Each add gives a node's number, its type and its parent: page 1 hangs under document 0 and
    // frame 10 under page 1. Rectangle 30 has the document itself as its parent, which is what
    // makes it stray.
    fig::FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", fig::str("One")}});
    b.add(10, "FRAME", 1, "a", {{"name", fig::str("Card")}, {"size", fig::vec(200, 100)}});
    if (stray) b.add(30, "RECTANGLE", 0, "c", {{"name", fig::str("Loose")}});
    if (detached) {
        // The main, number 40, sits on a page marked internalOnly while its instance is on the
        // ordinary page; guid(1, 40) in symbolData is what links the instance to it.
        b.add(2, "CANVAS", 0, "b", {{"internalOnly", fig::flag(true)}});
        b.add(40, "SYMBOL", 2, "a", {{"name", fig::str("Chip")}, {"size", fig::vec(20, 20)}});
        b.add(41, "INSTANCE", 1, "b",
              {{"name", fig::str("Chip")},
               {"size", fig::vec(20, 20)},
               {"symbolData", fig::obj({{"symbolID", fig::guid(1, 40)}})}});
    }
    // The binary file travels as base64 between the engine's two markers, wrapped in an HTML
    // comment inside an attribute of an empty span.
    return "<span data-buffer=\"<!--" + std::string(engine::kClipboardOpenMarker) +
           base::base64_encode(b.file()) + std::string(engine::kClipboardCloseMarker) + "-->\"></span>";
}

TEST(Paste, DesignLayersNoteWhatWasLeftOutInTheNoticesPluralOrSingular) {
    // The cases cover no note, one and two, since the wording changes between "1 kind … was" and
    // "2 kinds … were"; with nothing left out the status stays empty.
    const struct {
        bool stray, detached;
        std::string notice;
    } cases[] = {
        {false, false, ""},
        {true, false, "Pasted design layers; 1 kind of content was left out"},
        {true, true, "Pasted design layers; 2 kinds of content were left out"},
    };
    for (const auto& c : cases) {
        Editor e;
        e.clipboard_html = copied_html(c.stray, c.detached);
        e.clipboard_text = "from the other app";
        const std::size_t before = e.tab().document->nodes.size();
        paste_from_clipboard(e.app, std::nullopt, std::nullopt);
        EXPECT_GT(e.tab().document->nodes.size(), before) << c.notice;
        EXPECT_EQ(e.app.status.text, c.notice);
        // The clipboard's text is remembered as handled, so a second paste is not taken as a text layer.
        EXPECT_EQ(e.app.menus.last_clipboard_text, "from the other app");
    }
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(Copy, AsCssWritesTheFirstLayersCode) {
    testing::Editor e;
    const model::NodeId r = e.create("rectangle", 0, 0, 40, 30);
    // Opacity is the one property set by hand; the #D9D9D9 expected below is the fill a new
    // rectangle already has.
    ASSERT_TRUE(engine::execute_command(e.app.session, "node.set",
                                        json::Json{{"id", json::json_uint(r)}, {"opacity", 0.5}}));
    e.select({r});
    dispatch_ui_command(e.app, "edit.copyAsCss");
    ASSERT_EQ(e.clipboard_writes.size(), 1u);
    // The layer's CSS as the Inspect tab shows it.
    EXPECT_EQ(e.clipboard_writes[0],
              "/* Rectangle */\nwidth: 40px;\nheight: 30px;\nopacity: 0.5;\nbackground: #D9D9D9;\n");
    EXPECT_EQ(e.app.status.text, "Copied as CSS");
    e.select({});
    dispatch_ui_command(e.app, "edit.copyAsCss");
    // With nothing selected the command writes nothing, so the count stays at the one write from
    // before.
    EXPECT_EQ(e.clipboard_writes.size(), 1u);
}

}  // namespace
}  // namespace brendosta::ui
