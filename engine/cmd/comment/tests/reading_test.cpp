#include <gtest/gtest.h>

#include "engine/cmd/comment/reading.h"
#include "engine/cmd/comment/tests/comment_fixture.h"
#include "engine/ui_requests.h"

namespace brendosta::engine::testing {
namespace {

std::vector<std::uint64_t> listed_ids(const Json& answer) {
    std::vector<std::uint64_t> out;
    for (const Json& c : answer["comments"])
        out.push_back(c["id"].get<std::uint64_t>());
    return out;
}

// Three threads with distinct times: 1 oldest, 3 newest; 2 on the second page.
struct ListDoc : CommentDoc {
    Session s = session();
    ListDoc() {
        add_comment(s, 150, 150, "Spacing is off", "Ann", Json{{"anchor", true}});
        add_comment(s, 10, 10, "Copy needs work @bo", "Cy", Json{{"page", second}});
        add_comment(s, 900, 900, "Colour", "Bo");
        auto& comments = document_make_mut(s.tabs[0].document).comments;
        for (std::uint64_t id = 1; id <= 3; ++id)
            comments.mutate(id)->message.created = 1000 * id;
    }
};

TEST(CommentJson, CarriesThePinFrameAndReadState) {
    ListDoc d;
    const Json list = run(d.s, "comment.list", Json{{"author", "Bo"}});
    ASSERT_EQ(list["comments"].size(), 2u);
    const Json& c = list["comments"][1];
    EXPECT_EQ(c["id"], 1);
    EXPECT_EQ(c["author"], "Ann");
    EXPECT_EQ(c["text"], "Spacing is off");
    EXPECT_EQ(c["created"], 1000);
    EXPECT_EQ(c["edited"], 0);
    EXPECT_EQ(c["reactions"], Json::array());
    EXPECT_EQ(c["page"], d.page);
    EXPECT_EQ(c["pageName"], "Page 1");
    EXPECT_EQ(c["x"], 150.0);
    EXPECT_EQ(c["y"], 150.0);
    EXPECT_EQ(c["anchor"], d.frame);
    EXPECT_EQ(c["frame"], d.frame);
    EXPECT_EQ(c["frameName"], "Card");
    EXPECT_EQ(c["resolved"], false);
    EXPECT_EQ(c["unread"], true);
    EXPECT_EQ(c["link"], "pelto://comment/1");
    EXPECT_EQ(c["replies"], Json::array());
    EXPECT_TRUE(list["comments"][0]["anchor"].is_null());
    EXPECT_TRUE(list["comments"][0]["frameName"].is_null());
}

TEST(CommentRows, FollowTheIdsAndPassOverMissingOnes) {
    ListDoc d;
    const model::Document& doc = *d.s.tabs[0].document;
    const model::NodeId ids[] = {3, 9, 1, 3};
    const Json rows = comment_rows(doc, ids, "Bo");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], comment_json(doc, *doc.comments.find(3), "Bo"));
    EXPECT_EQ(rows[1]["id"], 1);
    EXPECT_EQ(rows[2]["id"], 3);
}

TEST(CommentList, FiltersSortsAndSearches) {
    ListDoc d;
    run(d.s, "comment.resolve", Json{{"id", 3}});
    struct Case {
        Json params;
        std::vector<std::uint64_t> ids;
    };
    const std::vector<Case> cases = {
        {Json{{"page", "all"}}, {3, 2, 1}},
        {Json{{"page", "all"}, {"sort", " PAGE "}}, {3, 1, 2}},
        {Json::object(), {3, 1}},
        {Json{{"page", d.second}}, {2}},
        {Json{{"filter", "resolved"}}, {3}},
        {Json{{"resolved", false}}, {1}},
        {Json{{"page", "all"}, {"filter", "  UNREAD "}, {"author", "Ann"}}, {3, 2}},
        // Authors match exactly, mentions in any ASCII letter case.
        {Json{{"page", "all"}, {"filter", "mine"}, {"author", "BO"}}, {2}},
        {Json{{"page", "all"}, {"filter", "mine"}, {"author", "Bo"}}, {3, 2}},
        {Json{{"page", "all"}, {"query", "  CARD "}}, {1}},
        {Json{{"page", "all"}, {"query", "cy"}}, {2}},
        {Json{{"page", "all"}, {"frame", d.frame}}, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed_ids(run(d.s, "comment.list", c.params)), c.ids) << c.params.dump();
    expect_error(
        d.s, "comment.list", Json{{"filter", "new"}},
        "invalid parameters for `comment.list`: `filter` must be all, open, resolved, mine or unread");
    expect_error(d.s, "comment.list", Json{{"sort", "time"}},
                 "invalid parameters for `comment.list`: `sort` must be date or page");
}

TEST(CommentList, ThreadsOnDeletedPagesNeverAppear) {
    ListDoc d;
    run(d.s, "page.delete", Json{{"id", d.second}});
    EXPECT_EQ(listed_ids(run(d.s, "comment.list", Json{{"page", "all"}})),
              (std::vector<std::uint64_t>{3, 1}));
    expect_error(d.s, "comment.open", Json{{"id", 2}},
                 "invalid parameters for `comment.open`: comment 2 is on a deleted page");
}

TEST(CommentNext, StepsThroughTheListAndStopsAtItsEnds) {
    ListDoc d;
    struct Case {
        Json params;
        std::uint64_t opened;
    };
    const std::vector<Case> cases = {
        {Json::object(), 3},
        {Json{{"dir", -1}}, 1},
        {Json{{"id", 3}}, 1},
        {Json{{"id", 1}, {"dir", 1}}, 1},
        {Json{{"id", 1}, {"dir", -1}}, 3},
        {Json{{"id", 3}, {"dir", -5}}, 3},
        {Json{{"id", 99}, {"dir", -1}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(d.s, "comment.next", c.params)["id"], c.opened) << c.params.dump();
    expect_error(d.s, "comment.next", Json{{"filter", "resolved"}},
                 "invalid parameters for `comment.next`: no comments in the list");
}

TEST(CommentOpen, SwitchesPageCentresMarksReadAndAsksTheInterface) {
    ListDoc d;
    take_ui_requests(d.s);
    const std::size_t undo = d.s.tabs[0].history.undo.size();
    const Json opened =
        run(d.s, "comment.open", Json{{"link", "pelto://comment/2"}, {"view", "center"}, {"author", "Ann"}});
    EXPECT_EQ(opened["id"], 2);
    EXPECT_EQ(opened["unread"], false);
    const DocumentTab& t = d.s.tabs[0];
    EXPECT_EQ(t.page, d.second);
    EXPECT_DOUBLE_EQ(t.view.center_x, 10);
    EXPECT_DOUBLE_EQ(t.view.center_y, 10);
    EXPECT_EQ(thread(d.s, 2).read_by, (std::vector<std::string>{"Cy", "Ann"}));
    EXPECT_EQ(t.history.undo.size(), undo);
    const auto requests = take_ui_requests(d.s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "comment.open");
    EXPECT_EQ(requests[0].params, (Json{{"id", 2}}));
    expect_error(d.s, "comment.open", Json{{"id", 1}, {"view", "Fit"}},
                 "invalid parameters for `comment.open`: `view` must be fit, center or keep");
}

TEST(CommentOpen, FitZoomsToTheFrameAndThePin) {
    ListDoc d;
    d.s.tabs[0].view.zoom = 3;
    run(d.s, "comment.open", Json{{"id", 1}});
    const ViewState& v = d.s.tabs[0].view;
    // The frame (100..500, 100..400) holds the pin: fitted, at most 1.
    EXPECT_DOUBLE_EQ(v.zoom, 1);
    EXPECT_DOUBLE_EQ(v.center_x, 300);
    EXPECT_DOUBLE_EQ(v.center_y, 250);
    // No frame: at least 1, centred on the pin.
    d.s.tabs[0].view.zoom = 0.5;
    run(d.s, "comment.open", Json{{"id", 3}});
    EXPECT_DOUBLE_EQ(v.zoom, 1);
    EXPECT_DOUBLE_EQ(v.center_x, 900);
    d.s.tabs[0].view.zoom = 4;
    run(d.s, "comment.open", Json{{"id", 3}, {"view", "keep"}});
    EXPECT_DOUBLE_EQ(v.zoom, 4);
}

TEST(CommentZoom, DoublesForOnePinAndFitsSeveral) {
    CommentDoc d;
    Session s = d.session();
    add_comment(s, 0, 0, "a");
    add_comment(s, 1000, 500, "b");
    add_comment(s, 5, 5, "elsewhere", "Ann", Json{{"page", d.second}});
    s.tabs[0].view.zoom = 1;
    EXPECT_EQ(run(s, "comment.zoom", Json{{"ids", {1}}}), (Json{{"zoom", 2.0}}));
    EXPECT_DOUBLE_EQ(s.tabs[0].view.center_x, 0);
    // 1000 × 500 apart in a 1200 × 800 view: (1200 − 128) / 1000, and no doubling that would lose a pin.
    s.tabs[0].view.zoom = 1;
    EXPECT_EQ(run(s, "comment.zoom", Json{{"ids", {1, 2, "3", -1}}}), (Json{{"zoom", 1.072}}));
    EXPECT_DOUBLE_EQ(s.tabs[0].view.center_x, 500);
    EXPECT_DOUBLE_EQ(s.tabs[0].view.center_y, 250);
    expect_error(s, "comment.zoom", Json{{"ids", {3}}},
                 "invalid parameters for `comment.zoom`: `ids` names no comment on this page");
    expect_error(s, "comment.zoom", Json{{"ids", 1}},
                 "invalid parameters for `comment.zoom`: `ids` names no comment on this page");
}

}  // namespace
}  // namespace brendosta::engine::testing
