/*
 * Tests `edit.findReplace`, which searches text layers, and layer names on request, and replaces
 * what it finds. Each test builds a document with `DocBuilder`, turns it into a session, runs the
 * command and then reads the reply, the layers and the tab's selection. Within a test the runs
 * share one session, so a later call sees the text and selection that earlier ones left behind.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/find_replace.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/style_runs.h"

namespace brendosta::engine::testing {
namespace {

const model::TextData& text_of(const Session& s, NodeId id) {
    return *std::get<model::Text>(node(s, id)->kind);
}

TEST(FindReplace, ReplacesOnceInOnePass) {
    DocBuilder b;
    NodeId banana = b.text("T", "banana");
    NodeId lines = b.text("L", "one two");
    Session s = b.session();
    // The search ignores case, and replaced text is not searched again: each of the three a's in
    // "banana" becomes "aa" once, giving b-aa-n-aa-n-aa.
    EXPECT_EQ(run(s, "edit.findReplace", Json{{"find", "A"}, {"replace", "aa"}}), (Json{{"matches", ids({banana})}}));
    EXPECT_EQ(text_of(s, banana).characters, "baanaanaa");
    // Line endings in the replacement are normalised: "\r\n" becomes one line feed and the lone
    // "\r" a second.
    run(s, "edit.findReplace", Json{{"find", " "}, {"replace", "\r\n\r"}});
    EXPECT_EQ(text_of(s, lines).characters, "one\n\ntwo");
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{lines});
}

TEST(FindReplace, NamesOnlyOnRequestAndSelection) {
    DocBuilder b;
    NodeId hello = b.text("Greeting", "Hello World");
    NodeId named = b.frame("HELLO", 0, 0, 10, 10);
    NodeId other = b.rect("x", 0, 0);
    Session s = b.session();
    EXPECT_EQ(run(s, "edit.findReplace", Json{{"find", "hello"}}), (Json{{"matches", ids({hello})}}));
    EXPECT_EQ(run(s, "edit.findReplace", Json{{"find", "hello"}, {"layerNames", true}}),
              (Json{{"matches", ids({hello, named})}}));
    set_selection(s, {other});
    // The selection holds only `other`, yet both matches change, so the search is not limited to
    // it. With `select` false the selection also stays as it was.
    run(s, "edit.findReplace", Json{{"find", "hello"}, {"replace", "bye"}, {"layerNames", true}, {"select", false}});
    EXPECT_EQ(node(s, named)->name, "bye");
    EXPECT_EQ(text_of(s, hello).characters, "bye World");
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{other});
    // A search without matches still sets the selection, here to nothing.
    EXPECT_EQ(run(s, "edit.findReplace", Json{{"find", "zzz"}}), (Json{{"matches", Json::array()}}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
}

TEST(FindReplace, ParameterErrors) {
    Session s = DocBuilder().session();
    expect_error(s, "edit.findReplace", Json{{"find", ""}},
                 "invalid parameters for `edit.findReplace`: `find` is empty");
    expect_error(s, "edit.findReplace", Json::object(),
                 "invalid parameters for `edit.findReplace`: `find` must be a string");
}

TEST(FindReplace, StyleRunsKeepTheirCharacters) {
    DocBuilder b;
    NodeId t = b.text("T", "ab XY cd XY");
    model::StyleRun run_style;
    // The range is half open: X is at 3, Y at 4, and 5 is the space after them.
    run_style.start = 3;
    run_style.end = 5;  // "XY"
    run_style.style = model::default_text_style();
    run_style.style.font_size = 40;
    (*std::get<model::Text>(b.node(t).kind)).runs = {run_style};
    Session s = b.session();
    // Replacing 2 characters with 10 shifts all later text by 8, so the run moves from 3..5 to
    // 11..13 and still covers the first "XY".
    run(s, "edit.findReplace", Json{{"find", "ab"}, {"replace", "long text "}});
    const auto& text = text_of(s, t);
    EXPECT_EQ(text.characters, "long text  XY cd XY");
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].start, 11u);
    EXPECT_EQ(text.runs[0].end, 13u);
}

TEST(FindReplace, CaseFoldingAndGrowthCap) {
    DocBuilder b;
    NodeId t = b.text("T", "\xC3\xA9t\xC3\xA9");  // "été"
    NodeId many = b.text("M", std::string(20000, 'a'));
    Session s = b.session();
    // Case folding reaches beyond ASCII: the capital letter finds both small ones.
    run(s, "edit.findReplace", Json{{"find", "\xC3\x89"}, {"replace", "E"}});  // "É"
    EXPECT_EQ(text_of(s, t).characters, "EtE");
    // At most 10,000 replacements in one layer, and the growth is capped.
    run(s, "edit.findReplace", Json{{"find", "a"}, {"replace", "bb"}});
    const std::string& after = text_of(s, many).characters;
    // 10,000 of the 20,000 letters become two each and 10,000 stay single: 20,000 + 10,000 =
    // 30,000.
    EXPECT_EQ(after.size(), 30000u);
    EXPECT_EQ(after.substr(0, 4), "bbbb");
    EXPECT_EQ(after.substr(after.size() - 4), "aaaa");
    run(s, "edit.findReplace", Json{{"find", "a"}, {"replace", std::string(1000, 'c')}});
    // Each replacement adds 1000 - 1 = 999 characters. The division rounds down, so a replacement
    // that would pass the cap is not made.
    const std::size_t hits = kMaxTextGrowthChars / 999;
    EXPECT_EQ(text_of(s, many).characters.size(), 30000u + hits * 999u);
}

}  // namespace
}  // namespace brendosta::engine::testing
