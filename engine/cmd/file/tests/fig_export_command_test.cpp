/*
 * Runs each command that can write a `.fig` file on one shared session, then reads the written
 * bytes back. The fixture document holds one layer with a ruler guide, so every run has something
 * to warn about. The tab's path and unsaved state are read before the first command and compared
 * after the last, so a change made by any of the four would show.
 */
#include "base/base64.h"
#include "engine/cmd/file/tests/file_fixture.h"
#include "format/fig/fig_file.h"
#include "format/fig/read_fig_file.h"

namespace brendosta::engine::testing {
namespace {

Session session_with_card() {
    model::Document doc = named("Doc");
    const NodeId page = *doc.current_page;
    const NodeId card = *model::add_new_node(doc, page, model::Rectangle{}, "Card", 5, 6, 30, 10);
    // The guide has no place in the written file and is what triggers the expected warning.
    model::node_mut(doc, card)->extras->guides.push_back({});
    doc.touched.clear();
    return session_with_document(std::move(doc));
}

TEST(FileExportFig, ExportAndSaveAsWriteACopyWithWarnings) {
    Scratch t;
    Session s = session_with_card();
    const std::optional<std::string> path_before = s.tabs[0].path;
    const bool unsaved_before = has_unsaved_changes(s.tabs[0]);
    struct Case {
        std::string command;
        Json params;
    };
    // The first case gives no path and gets its bytes back as Base64. The others take the format
    // from the `.fig` ending of their path.
    const std::vector<Case> cases = {
        {"file.export", Json{{"format", "fig"}}},
        {"file.export", Json{{"path", t.at("a.fig")}}},
        {"file.saveAs", Json{{"path", t.at("b.fig")}}},
        {"file.save", Json{{"path", t.at("c.fig")}}},
    };
    for (const Case& c : cases) {
        Json r = run_ok(s, c.command, c.params);
        EXPECT_EQ(r["format"], "fig") << c.command;
        EXPECT_EQ(r["warnings"], Json::array({"ruler guides were left out: \u201CCard\u201D"})) << c.command;
        // Data that fails to decode becomes an empty string, which then fails the read below
        // instead of throwing here.
        const std::string bytes = c.params.contains("path")
                                      ? slurp(c.params["path"].get<std::string>())
                                      : base::base64_decode(r["data"].get<std::string>()).value_or("");
        if (c.params.contains("path")) {
            // With a path, `bytes` in the reply is the size of the file, not its content.
            EXPECT_EQ(r["bytes"], bytes.size());
        }
        auto back = format::fig::read_fig_file(bytes, "copy");
        ASSERT_TRUE(back) << c.command;
        const auto& doc = back->document;
        // These stop the test at once, because the next lines index into the lists.
        ASSERT_EQ(doc.pages.size(), 1u);
        ASSERT_EQ(doc.nodes.find(doc.pages[0])->children.size(), 1u);
        EXPECT_EQ(doc.nodes.find(doc.nodes.find(doc.pages[0])->children[0])->name, "Card");
    }
    EXPECT_EQ(s.tabs[0].path, path_before);  // a copy: the tab keeps its own file and state
    EXPECT_EQ(has_unsaved_changes(s.tabs[0]), unsaved_before);
}

}  // namespace
}  // namespace brendosta::engine::testing
