/*
 * Checks the helpers behind the panels' lists: names and rows for recent files, the preset that
 * fits a set of adjustment values, the folding of small capitals, the child order that puts fixed
 * layers last, and the text of selected layers. The early tests pass plain values in and compare
 * results. The last one builds a document and changes it as it goes, so its expectations depend on
 * the order of its statements.
 */
#include "ui/panels/panel_lists.h"

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::ui {
namespace {

TEST(PanelLists, RecentFileNames) {
    // Only the last extension is cut, and a leading dot does not start one. A path without a
    // usable file name is shown whole, and a byte that is not valid UTF-8 becomes U+FFFD.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/d/plan.v2.pelto", "plan.v2"},
        {"/d/.hidden", ".hidden"},
        {"/d/..", "/d/.."},
        {"..", ".."},
        {"/d/", "/d/"},
        {"plain", "plain"},
        {"/d/bad\xFF.fig", "bad\xEF\xBF\xBD"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(recent_file_display_name(path), shown) << path;
}

TEST(PanelLists, RecentFileRowsCarryWhatTheReaderKnows) {
    const RecentTimes seen{"/d/a.pelto", true, 1700000000, std::nullopt};
    const std::vector<std::string> paths = {"/d/a.pelto", "/d/b.v2.pelto", "/d/a.pelto"};
    // A path the lookup has no answer for still gets its row, with empty facts, and a repeated
    // path keeps a row for each time it is listed.
    const auto rows = recent_file_rows(paths, [&](std::string_view path) -> std::optional<RecentTimes> {
        if (path == "/d/a.pelto") return seen;
        return std::nullopt;
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].path, "/d/a.pelto");
    EXPECT_EQ(rows[0].name, "a");
    EXPECT_EQ(rows[0].facts, seen);
    EXPECT_EQ(rows[1].name, "b.v2");
    EXPECT_FALSE(rows[1].facts);  // not known yet
    EXPECT_EQ(rows[2].facts, seen);
}

TEST(PanelLists, AdjustmentPresetMatchesExactlyAndNeverReset) {
    EXPECT_EQ(matching_adjustment_preset({0, 0.2f, 0.45f, 0, 0, -0.1f, 0.1f}), "Vivid");
    EXPECT_EQ(matching_adjustment_preset({}), std::nullopt);  // the reset preset's values
    // Only the last value differs from Vivid, 0.11 against 0.1, which is enough for no match.
    EXPECT_EQ(matching_adjustment_preset({0, 0.2f, 0.45f, 0, 0, -0.1f, 0.11f}), std::nullopt);
}

TEST(PanelLists, SmallCapitalsFold) {
    EXPECT_EQ(fold_small_capitals("a\u029Cb\u1D00"), "aHb\u1D00");  // ᴀ is not one of the seven
}

TEST(PanelLists, TextOfSelectedLayersAndFixedChildrenLast) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "Page 1");
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 100, 100);
    std::vector<model::NodeId> kids;
    for (const char* name : {"A", "B", "C", "D"})
        kids.push_back(*model::add_new_node(doc, frame, model::Rectangle{}, name, 0, 0, 1, 1));
    for (model::NodeId fixed : {kids[0], kids[2]})
        model::node_mut(doc, fixed)->scroll_position = model::ScrollPosition::fixed;
    auto reordered = fixed_children_last(doc);
    ASSERT_EQ(reordered.size(), 1u);
    EXPECT_EQ(reordered[0].first, frame);
    // Both groups keep their inner order: B and D, then the fixed A and C.
    EXPECT_EQ(reordered[0].second, (std::vector<model::NodeId>{kids[1], kids[3], kids[0], kids[2]}));
    // Once the order is written back, the frame must no longer be reported.
    model::node_mut(doc, frame)->children = reordered[0].second;
    EXPECT_TRUE(fixed_children_last(doc).empty());

    EXPECT_EQ(selected_text_contents(doc, {kids[1]}), std::nullopt);  // a rectangle
    EXPECT_EQ(selected_text_contents(doc, {}), std::vector<std::string>{});
}

}  // namespace
}  // namespace brendosta::ui
