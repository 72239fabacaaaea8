/*
 * Tests the JSON report of a session: its pages down to a given depth, and the editor state around
 * them. The last argument of inspect_report decides whether pages other than the current one are
 * opened up as well. Sessions are built from a DocBuilder, driven with commands where history is
 * needed, and otherwise set directly through their first tab.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/registry.h"
#include "engine/reports/document_report.h"

namespace brendosta::engine::testing {
namespace {

TEST(DocumentReport, NoTabIsTheDocumentsFormAlone) {
    Session none;
    EXPECT_EQ(inspect_report(none, 8, true), (Json{{"documents", json::json_uint(0)}}));
}

TEST(DocumentReport, PagesToTheirDepthAndTheEditorState) {
    DocBuilder b;
    const NodeId frame = b.frame("f", 0, 0, 100, 100);
    b.rect("inner", 0, 0, 10, 10, frame);
    const NodeId second = model::add_page(b.doc, "Page 2");
    b.rect("other", 0, 0, 10, 10, second);
    b.rect("third", 0, 0, 10, 10, model::add_page(b.doc, "Page 3"));
    Session s = b.session();
    // 25 renames and one undo leave 24 steps to undo and one to redo. The report lists the newest
    // 20 undo titles but gives redo as a number.
    for (int i = 0; i < 25; ++i)
        run(s, "node.set", Json{{"id", frame}, {"props", Json{{"name", "f" + std::to_string(i)}}}});
    run(s, "edit.undo");
    s.tabs[0].selection = {frame};

    const Json r = inspect_report(s, 8, false);
    EXPECT_EQ(r["name"], "Doc");
    EXPECT_EQ(r["path"], nullptr);
    EXPECT_EQ(r["dirty"], true);
    EXPECT_EQ(r["currentPage"], json::json_uint(b.page));
    EXPECT_EQ(r["selection"], Json::array({json::json_uint(frame)}));
    ASSERT_EQ(r["pages"].size(), 3u);
    EXPECT_TRUE(r["pages"][0].contains("children"));
    EXPECT_EQ(r["pages"][0]["children"][0]["children"][0]["name"], "inner");
    // Pages other than the current one show how many children they have, without describing them.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_FALSE(r["pages"][i].contains("children")) << i;
        EXPECT_TRUE(r["pages"][i].contains("childCount")) << i;
    }
    EXPECT_EQ(r["colorProfile"], "srgb");
    EXPECT_EQ(r["textEdit"], nullptr);
    EXPECT_EQ(r["images"], json::json_uint(0));
    const std::string title(find_command("node.set")->title);
    ASSERT_EQ(r["history"]["undo"].size(), 20u);
    EXPECT_EQ(r["history"]["undo"][0], title);
    EXPECT_EQ(r["history"]["redo"], json::json_uint(1));

    EXPECT_TRUE(inspect_report(s, 8, true)["pages"][1].contains("children"));
    // Depth 0 stops at the pages themselves, even when all of them are asked for.
    const Json flat = inspect_report(s, 0, true);
    for (const Json& page : flat["pages"])
        EXPECT_FALSE(page.contains("children"));
}

TEST(DocumentReport, TextEditShowsTheCompositionOnlyWhileItLasts) {
    DocBuilder b;
    const NodeId text = b.text("t", "Hello");
    Session s = b.session();
    // The caret is at 2 and the anchor at 1; the values differ so that a swap would show.
    s.tabs[0].text_edit = TextEditState{text, 2, 1, true, TextPreedit{"ka", 1}};
    EXPECT_EQ(inspect_report(s, 1, false)["textEdit"],
              (Json{{"id", json::json_uint(text)},
                    {"caret", json::json_uint(2)},
                    {"anchor", json::json_uint(1)},
                    {"created", true},
                    {"preedit", Json{{"text", "ka"}, {"cursor", json::json_uint(1)}}}}));
    // Once the composition ends its key is left out, not written as null.
    s.tabs[0].text_edit->preedit.reset();
    EXPECT_FALSE(inspect_report(s, 1, false)["textEdit"].contains("preedit"));
}

}  // namespace
}  // namespace brendosta::engine::testing
