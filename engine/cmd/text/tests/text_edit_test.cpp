/*
 * Drives the in-place text editing commands through a Session and checks the characters, selection
 * and document they leave. A typical test builds a one-layer document with Editing, opens the edit
 * with text.edit.begin, sends inserts, keys, caret moves or preedit text, and reads back
 * text.edit.selection or the layer's own data. The open edit lives in the session between calls,
 * so a step starts from the caret and selection the step before it left. Positions count
 * characters from 0, not UTF-8 bytes.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/text/text_edit_session.h"

namespace brendosta::engine::testing {
namespace {

// The id must name an existing text layer: std::get throws for another kind. The reference points
// into the node record and is no copy, so fetch it again after a command that edits the layer.
const model::TextData& text_data(const Session& s, NodeId id) {
    return *std::get<model::Text>(node(s, id)->kind);
}

// Yields an object with anchor, caret, text and preedit while an edit is open, and JSON null once
// it has ended.
Json selection(Session& s) {
    return run(s, "text.edit.selection");
}

// Members initialise in declaration order, and that order matters here: b must exist before t is
// added to it, and the layer must be in b before s is made from it.
struct Editing {
    DocBuilder b;
    NodeId t;
    Session s;
    explicit Editing(std::string chars) : t(b.text("T", std::move(chars))), s(b.session()) {}
    // Without an argument the caret key is left out altogether, which makes the command select the
    // whole text. With one, it places a bare caret.
    void begin(std::optional<double> caret = {}) {
        Json p{{"id", t}};
        if (caret) p["caret"] = *caret;
        run(s, "text.edit.begin", p);
    }
    std::string chars() const { return text_data(s, t).characters; }
};

// With no caret given, "Hello" is selected from anchor 0 to caret 5. Asking for 99 clamps to the
// length, 5.
TEST(TextEdit, BeginSelectsAllOrPlacesAClampedCaret) {
    Editing e("Hello");
    e.begin();
    Json sel = selection(e.s);
    EXPECT_EQ(sel["anchor"], 0);
    EXPECT_EQ(sel["caret"], 5);
    EXPECT_EQ(sel["text"], "Hello");
    EXPECT_TRUE(sel["preedit"].is_null());
    EXPECT_EQ(e.s.tabs[0].selection, std::vector<NodeId>{e.t});

    // This begins again on the layer already being edited. Anchor and caret coincide, so the
    // earlier selection is gone.
    e.begin(99);
    sel = selection(e.s);
    EXPECT_EQ(sel["anchor"], 5);
    EXPECT_EQ(sel["caret"], 5);
    EXPECT_EQ(sel["text"], "");
}

// The refused begins must not leave an edit open, which the last line shows: an insert then fails
// with "not editing text".
TEST(TextEdit, BeginRefusesOtherLayers) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    expect_error(s, "text.edit.begin", Json::object(),
                 "invalid parameters for `text.edit.begin`: `id` must be a node id");
    expect_error(s, "text.edit.begin", Json{{"id", r}}, fmt::format("{} is not a text layer", r));
    expect_error(s, "text.edit.begin", Json{{"id", 999}}, "no such node 999");
    expect_error(s, "text.edit.insert", Json{{"text", "x"}}, "not editing text");
}

// A negative index goes to 0 and a fraction is cut, not rounded: 2.9 gives 2.
TEST(TextEdit, CaretPositionsAreClampedAndCut) {
    Editing e("Hello");
    e.begin(1);
    run(e.s, "text.edit.caret", Json{{"index", -3}});
    EXPECT_EQ(selection(e.s)["caret"], 0);
    run(e.s, "text.edit.caret", Json{{"index", 2.9}});
    EXPECT_EQ(selection(e.s)["caret"], 2);
    e.begin(1);
    // With extend the anchor stays where begin put it, at 1, and only the caret moves. Characters
    // 1 up to 4 of "Hello" are "ell".
    run(e.s, "text.edit.caret", Json{{"index", 4}, {"extend", true}});
    EXPECT_EQ(selection(e.s)["text"], "ell");
}

struct WordCase {
    std::string text;
    double index;
    std::uint64_t anchor, caret;
};

// An index is a gap between characters, so it can touch two runs. In "foo bar" the word wins over
// the space on both sides: 3 takes "foo" (0 to 3) and 4 takes "bar" (4 to 7).
TEST(TextEdit, SelectWordTakesOneRunOfAKind) {
    const WordCase cases[] = {
        {"foo bar", 3, 0, 3},                // just after a word: that word
        {"foo bar", 4, 4, 7},                // inside the next word
        {"a  b", 2, 1, 3},                   // a run of spaces
        {"\u6f22\u5b57\u6587abc", 1, 0, 3},  // Han apart from Latin letters
        {"foo", 3, 0, 3},                    // at the very end
        {"x!!?y", 2, 1, 4},                  // punctuation together
        {"ab\ncd", 2, 0, 2},                 // a line feed does not join words
    };
    for (const WordCase& c : cases) {
        Editing e(c.text);
        e.begin(0);
        run(e.s, "text.edit.selectWord", Json{{"index", c.index}});
        Json sel = selection(e.s);
        // EXPECT does not stop the loop, so the streamed text and index tell which case failed.
        EXPECT_EQ(sel["anchor"], c.anchor) << c.text << " at " << c.index;
        EXPECT_EQ(sel["caret"], c.caret) << c.text << " at " << c.index;
    }
}

// In "ab\ncd" the line feed is character 2. Index 4 selects 3 to 5, the second line. Index 2 sits
// just before the feed and still belongs to the first line, whose selection leaves the feed out.
TEST(TextEdit, SelectLineStopsAtLineFeeds) {
    Editing e("ab\ncd");
    e.begin(0);
    run(e.s, "text.edit.selectLine", Json{{"index", 4}});
    EXPECT_EQ(selection(e.s)["anchor"], 3);
    EXPECT_EQ(selection(e.s)["caret"], 5);
    run(e.s, "text.edit.selectLine", Json{{"index", 2}});
    EXPECT_EQ(selection(e.s)["anchor"], 0);
    EXPECT_EQ(selection(e.s)["caret"], 2);
}

// A "\r\n" pair becomes one "\n", and so do a lone "\r" and U+2028. Other control characters
// vanish, except the tab, which is kept.
TEST(TextEdit, InsertNormalisesBreaksAndDropsControls) {
    Editing e("");
    e.begin(0);
    run(e.s, "text.edit.insert", Json{{"text", "a\r\nb"}});
    EXPECT_EQ(e.chars(), "a\nb");
    // The caret stands after the "b" just inserted, so this text is appended.
    run(e.s, "text.edit.insert", Json{{"text", "\rc\u2028d\x01\te"}});
    EXPECT_EQ(e.chars(), "a\nb\nc\nd\te");
    // Once filtered, the next insert has nothing left to type, and the document must then equal
    // this snapshot.
    const Snapshot before = e.s.tabs[0].document;
    run(e.s, "text.edit.insert", Json{{"text", "\x02\x03"}});
    EXPECT_EQ(e.s.tabs[0].document, before);
}

// The dash is consumed along with the space: "x\n-" with the caret at 3 becomes "x\n" with the
// caret at 2, and the now empty second paragraph is the bulleted one.
TEST(TextEdit, SpaceAfterADashStartsABulletedItem) {
    Editing e("x\n-");
    e.begin(3);
    run(e.s, "text.edit.insert", Json{{"text", " "}});
    const model::TextData& t = text_data(e.s, e.t);
    EXPECT_EQ(t.characters, "x\n");
    // The empty paragraph after the last line feed has an entry of its own. This is an ASSERT
    // because the next lines index into the vector.
    ASSERT_EQ(t.paragraphs.size(), 2u);
    EXPECT_EQ(t.paragraphs[1].list, model::ListStyle::bulleted);
    EXPECT_EQ(t.paragraphs[0].list, model::ListStyle::none);
    EXPECT_EQ(selection(e.s)["caret"], 2);

    // In a paragraph that is a list item already, the space is typed.
    run(e.s, "text.edit.insert", Json{{"text", "-"}});
    run(e.s, "text.edit.insert", Json{{"text", " "}});
    EXPECT_EQ(e.chars(), "x\n- ");

    // Here the marker's paragraph is the whole text, so the style shows in the layer's own list
    // field, not in a paragraph entry.
    Editing n("1.");
    n.begin(2);
    run(n.s, "text.edit.insert", Json{{"text", " "}});
    EXPECT_EQ(n.chars(), "");
    EXPECT_EQ(text_data(n.s, n.t).list, model::ListStyle::numbered);
}

TEST(TextEdit, KeysMoveByGraphemeWordAndParagraph) {
    Editing e("ab cd\nef");
    e.begin(4);
    run(e.s, "text.edit.key", Json{{"key", "ArrowRight"}});
    EXPECT_EQ(selection(e.s)["caret"], 5);
    run(e.s, "text.edit.key", Json{{"key", "right"}});  // names are exact
    EXPECT_EQ(selection(e.s)["caret"], 5);
    // Alt moves by word: from 5, the end of "cd", back to its start at 3.
    run(e.s, "text.edit.key", Json{{"key", "Left"}, {"alt", true}});
    EXPECT_EQ(selection(e.s)["caret"], 3);
    // Shift keeps the anchor at 3 while the caret runs to the line's end, 5, just before the line
    // feed.
    run(e.s, "text.edit.key", Json{{"key", "End"}, {"shift", true}});
    EXPECT_EQ(selection(e.s)["anchor"], 3);
    EXPECT_EQ(selection(e.s)["caret"], 5);
    run(e.s, "text.edit.key", Json{{"key", "Left"}});  // a selection collapses to its start
    EXPECT_EQ(selection(e.s)["caret"], 3);
    EXPECT_EQ(selection(e.s)["anchor"], 3);
    run(e.s, "text.edit.key", Json{{"key", "Home"}});
    EXPECT_EQ(selection(e.s)["caret"], 0);
    // With cmd, Down goes to the end of the whole text, which is 8 characters long.
    run(e.s, "text.edit.key", Json{{"key", "Down"}, {"cmd", true}});
    EXPECT_EQ(selection(e.s)["caret"], 8);
    run(e.s, "text.edit.key", Json{{"key", "Up"}});
    run(e.s, "text.edit.key", Json{{"key", "Up"}});
    EXPECT_EQ(selection(e.s)["caret"], 0);  // the first line goes to 0

    // A combining accent stays with its letter.
    Editing g("e\u0301x");
    // The letter and U+0301 are two characters but one grapheme, so a single Right passes both and
    // lands on 2.
    g.begin(0);
    run(g.s, "text.edit.key", Json{{"key", "Right"}});
    EXPECT_EQ(selection(g.s)["caret"], 2);
}

// Each key acts on the caret left by the one before. Alt+Backspace at 7 removes "two" and leaves
// the caret at 4; cmd+Backspace then clears back to the line start, 0; the final Delete removes
// the line feed and joins the paragraphs.
TEST(TextEdit, DeletionByKeys) {
    Editing e("one two\nthree");
    e.begin(7);
    run(e.s, "text.edit.key", Json{{"key", "Backspace"}, {"alt", true}});
    EXPECT_EQ(e.chars(), "one \nthree");
    run(e.s, "text.edit.key", Json{{"key", "Delete"}, {"cmd", true}});  // just before a "\n": nothing
    EXPECT_EQ(e.chars(), "one \nthree");
    run(e.s, "text.edit.key", Json{{"key", "Backspace"}, {"cmd", true}});
    EXPECT_EQ(e.chars(), "\nthree");
    run(e.s, "text.edit.key", Json{{"key", "Backspace"}});  // at 0
    EXPECT_EQ(e.chars(), "\nthree");
    run(e.s, "text.edit.key", Json{{"key", "Delete"}});
    EXPECT_EQ(e.chars(), "three");
}

TEST(TextEdit, ListKeysNestAndLeaveItems) {
    Editing e("a\n");
    e.b.doc.touched.clear();
    e.begin(0);
    run(e.s, "text.bulletList");
    // "a\n" holds two paragraphs, so the bullet goes into the first one's entry and the layer-wide
    // style stays none.
    EXPECT_EQ(text_data(e.s, e.t).list, model::ListStyle::none);  // only the caret's paragraph
    // Inside a list item, Tab raises the indent and types no character.
    run(e.s, "text.edit.key", Json{{"key", "Tab"}});
    EXPECT_EQ(text_data(e.s, e.t).paragraphs[0].indent, 1);
    EXPECT_EQ(e.chars(), "a\n");
    EXPECT_EQ(run(e.s, "text.listOutdent"), (Json{{"changed", true}}));
    EXPECT_EQ(text_data(e.s, e.t).paragraphs[0].indent, 0);

    // Enter on an empty item at indent 0 leaves the list and inserts nothing; with cmd it types "\n".
    run(e.s, "text.edit.caret", Json{{"index", 2}});
    run(e.s, "text.bulletList");
    run(e.s, "text.edit.key", Json{{"key", "Enter"}, {"cmd", true}});
    EXPECT_EQ(e.chars(), "a\n\n");
    // The typed line feed moved the caret on, so it is put back on the empty item at 2.
    run(e.s, "text.edit.caret", Json{{"index", 2}});
    run(e.s, "text.edit.key", Json{{"key", "Enter"}});
    EXPECT_EQ(e.chars(), "a\n\n");
    EXPECT_EQ(text_data(e.s, e.t).paragraphs[1].list, model::ListStyle::none);

    // Tab outside any list types a tab; listIndent there changes nothing.
    EXPECT_EQ(run(e.s, "text.listIndent"), (Json{{"changed", false}}));
    run(e.s, "text.edit.key", Json{{"key", "Tab"}});
    EXPECT_EQ(e.chars(), "a\n\t\n");
}

// Composing over a selection removes the selected characters from the document, hence the empty
// string. The preedit text itself is not stored there: it shows in the selection's answer and in
// the separate document that preedit_preview returns.
TEST(TextEdit, PreeditIsFilteredCappedAndReplacesTheSelection) {
    Editing e("Hello");
    e.begin();
    run(e.s, "text.edit.preedit", Json{{"text", "\u3042"}});
    EXPECT_EQ(e.chars(), "");
    Json sel = selection(e.s);
    // With no cursor given, it goes to the end of the preedit, 1 for this single character.
    EXPECT_EQ(sel["preedit"], (Json{{"text", "\u3042"}, {"cursor", 1}}));
    auto preview = preedit_preview(e.s);
    ASSERT_TRUE(preview);
    EXPECT_EQ(std::get<model::Text>(model::node_by_id(preview->document, e.t)->kind)->characters, "\u3042");
    // U+3042 takes three bytes in UTF-8, so an end of 1 shows that characters are counted.
    EXPECT_EQ(preview->end, 1u);

    // The 1500 letters are capped at 1000, and the cursor given, 2, is kept.
    run(e.s, "text.edit.preedit", Json{{"text", std::string(1500, 'x') + "\n"}, {"cursor", 2}});
    EXPECT_EQ(selection(e.s)["preedit"]["text"].get<std::string>().size(), 1000u);
    EXPECT_EQ(selection(e.s)["preedit"]["cursor"], 2);
    // An empty text ends the composition.
    run(e.s, "text.edit.preedit", Json{{"text", ""}});
    EXPECT_TRUE(selection(e.s)["preedit"].is_null());
}

// While the edit is open the undo stack stays empty. Ending it records both inserts as one step,
// so one undo goes from "Hi!?" to "Hi".
TEST(TextEdit, TheWholeEditIsOneUndoStep) {
    Editing e("Hi");
    e.begin(2);
    run(e.s, "text.edit.insert", Json{{"text", "!"}});
    run(e.s, "text.edit.insert", Json{{"text", "?"}});
    EXPECT_TRUE(e.s.tabs[0].history.undo.empty());
    run(e.s, "text.edit.end");
    ASSERT_EQ(e.s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(e.s.tabs[0].history.undo.back().label, "Edit text");
    EXPECT_TRUE(selection(e.s).is_null());
    run(e.s, "edit.undo");
    EXPECT_EQ(e.chars(), "Hi");
}

TEST(TextEdit, ABlankLayerIsDeletedAndAMadeOneLeavesNoStep) {
    Editing e("   ");
    e.begin();
    run(e.s, "text.edit.end");
    EXPECT_FALSE(node(e.s, e.t));

    DocBuilder b;
    Session s = b.session();
    // The layer is added straight to the document, not by a command, so no undo step exists for
    // it. With true as the last argument of begin_text_edit, finishing while it is still empty
    // removes it and records nothing.
    auto made = model::add_new_node(document_make_mut(s.tabs[0].document), b.page,
                                    model::Text(model::TextData{}), "T", 0, 0, 10, 10);
    ASSERT_TRUE(made);
    ASSERT_TRUE(begin_text_edit(s, *made, 0, true));
    ASSERT_TRUE(finish_text_edit(s));
    EXPECT_FALSE(node(s, *made));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
}

// A layer named after its characters (a new one is "Text") takes the first line typed; one renamed by
// hand keeps its name.
TEST(TextEdit, ALayerNamedAfterItsTextFollowsWhatIsTyped) {
    struct Case {
        std::string name, chars, typed, named;
    };
    const Case cases[] = {
        {"Text", "", "Sign in\nwith email", "Sign in"},
        {"Hello", "Hello", "Welcome", "Welcome"},
        {"Title", "Hello", "Welcome", "Title"},
        {"Text", "", "   ", "Text"},
    };
    for (const Case& c : cases) {
        DocBuilder b;
        const NodeId t = b.text(c.name, c.chars);
        Session s = b.session();
        // Beginning without a caret selects everything, so the insert replaces the old characters.
        run(s, "text.edit.begin", Json{{"id", t}});
        run(s, "text.edit.insert", Json{{"text", c.typed}});
        // The name is read with the edit still open, as it follows each insert. The blank case
        // depends on this, since ending the edit deletes a layer of spaces.
        EXPECT_EQ(node(s, t)->name, c.named) << c.name << " typed " << c.typed;
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
