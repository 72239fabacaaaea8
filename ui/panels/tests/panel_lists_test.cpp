#include "ui/panels/panel_lists.h"

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::ui {
namespace {

TEST(PanelLists, RecentFileNames) {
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
    EXPECT_EQ(matching_adjustment_preset({0, 0.2f, 0.45f, 0, 0, -0.1f, 0.11f}), std::nullopt);
}

TEST(PanelLists, PeopleColours) {
    auto rows = person_rows({{"Ann", 3, "#FF8000"}, {"Bo", 4, "orange-ish"}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].color, (std::array<std::uint8_t, 4>{0xFF, 0x80, 0x00, 0xFF}));
    EXPECT_EQ(rows[1].color, kDefaultPersonColor);
    EXPECT_EQ(rows[1].client, 4u);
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
    EXPECT_EQ(reordered[0].second, (std::vector<model::NodeId>{kids[1], kids[3], kids[0], kids[2]}));
    model::node_mut(doc, frame)->children = reordered[0].second;
    EXPECT_TRUE(fixed_children_last(doc).empty());

    EXPECT_EQ(selected_text_contents(doc, {kids[1]}), std::nullopt);  // a rectangle
    EXPECT_EQ(selected_text_contents(doc, {}), std::vector<std::string>{});
}

TEST(PanelLists, ServerRowsRememberedStatesAndTheWaker) {
    const std::map<std::string, std::optional<int>, std::less<>> servers = {
        {"wss://b.example/?key=1", std::nullopt}, {"ws://a.example:8080/", 7}};
    const std::vector<ServerRow> rows = server_rows(servers);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "a.example:8080");  // in key order: "ws:" before "wss"
    EXPECT_TRUE(rows[0].present);
    EXPECT_EQ(rows[1].label, "b.example");
    EXPECT_FALSE(rows[1].present);

    const auto states = remembered_row_states(4, [](std::size_t i) -> std::optional<std::uint8_t> {
        if (i == 1) return 0;
        if (i == 3) return 1;
        return std::nullopt;
    });
    EXPECT_EQ(states, (std::vector<std::uint8_t>{2, 0, 2, 1}));

    int repaints = 0;
    auto repaint = std::make_shared<const std::function<void()>>([&] { ++repaints; });
    RepaintWaker waker(repaint);
    RepaintWaker copy = waker;
    copy.wake();
    std::move(copy).wake_and_release();
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(repaint.use_count(), 2);  // the copy let go, the first waker still holds it
    std::move(waker).wake_and_release();
    EXPECT_EQ(repaint.use_count(), 1);
}

}  // namespace
}  // namespace brendosta::ui
