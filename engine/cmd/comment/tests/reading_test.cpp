/*
 * Checks the commands that read comment threads: listing them, stepping to the next, opening one
 * and zooming to pins. ListDoc sets up a session with three threads at known times; the tests send
 * it commands and compare the JSON answer, the tab's page and view, or the exact error text. At
 * the end the same listing is built in a simpler way, with plain_listing filtering and sorting the
 * threads and plain_row writing each one out. The random test holds comment.list to that result,
 * so a change to the listing rules has to be made in both places.
 */
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "base/unicode.h"
#include "engine/cmd/comment/reading.h"
#include "engine/cmd/comment/tests/comment_fixture.h"
#include "engine/reports/answer_entries.h"
#include "engine/ui_requests.h"
#include "engine/values/element_filters.h"
#include "model/comment_anchors.h"
#include "model/node_geometry.h"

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
        // Threads added within the same second would tie, so their creation times are overwritten:
        // ids 1, 2 and 3 get 1000, 2000 and 3000, and the expected order does not rest on the
        // clock.
        auto& comments = document_make_mut(s.tabs[0].document).comments;
        for (std::uint64_t id = 1; id <= 3; ++id)
            comments.mutate(id)->message.created = 1000 * id;
    }
};

// No `page` is given, so the list covers the tab's current page: thread 3, then the older thread 1
// at index 1. Reading as Bo makes thread 1 unread, since only Ann, who wrote it, has read it.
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
    // The thread is stored relative to its frame, yet the answer gives page coordinates: 150, not
    // the 50 kept in the model.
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
    // Id 9 belongs to no thread and gives no row, while the second 3 gives a second row: four ids,
    // three rows, in the order asked for.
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
    // Each expected list is in answer order. Sorting by page puts 3 and 1 ahead of 2, though 2 is
    // newer than 1. Acting as `BO` keeps only thread 2 for `mine`, through its `@bo` mention; `Bo`
    // also matches the author of thread 3. The query `CARD` finds thread 1 by its frame's name, as
    // its text and author lack the word, and `cy` finds thread 2 by its author.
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

// Even `all` covers only pages that still exist. The thread itself stays in the document, which is
// why opening it names the deleted page instead of saying that there is no comment 2.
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
    // The list is 3, then 1: the current page, newest first. Without an id, a forward step starts
    // at 3 and a backward one at 1; id 99, which is not in the list, acts like no id. Steps past
    // either end stay there. The cases can share one session because both threads are on the first
    // page, so opening them never switches page.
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
    // Opening marks the thread read, which writes to the document; the count is kept to show that
    // this adds no undo step.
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
    // Filter and sort names are accepted in other letter cases, but `Fit` is refused: view names
    // must match exactly.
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
    // The height would allow (800 − 128) / 500 = 1.344, so the width sets the zoom. The last two
    // ids add no pin: the centre stays midway between the first two threads, at (500, 250).
    EXPECT_EQ(run(s, "comment.zoom", Json{{"ids", {1, 2, "3", -1}}}), (Json{{"zoom", 1.072}}));
    EXPECT_DOUBLE_EQ(s.tabs[0].view.center_x, 500);
    EXPECT_DOUBLE_EQ(s.tabs[0].view.center_y, 250);
    expect_error(s, "comment.zoom", Json{{"ids", {3}}},
                 "invalid parameters for `comment.zoom`: `ids` names no comment on this page");
    expect_error(s, "comment.zoom", Json{{"ids", 1}},
                 "invalid parameters for `comment.zoom`: `ids` names no comment on this page");
}

// The listing built the plain way: every thread checked with the shared search, a stable sort, and each
// row assembled key by key.
Json plain_row(const model::Document& doc, const model::Comment& t, std::string_view person) {
    auto message = [](const model::Message& m) {
        Json reactions = Json::array();
        for (const model::Reaction& r : m.reactions)
            reactions.push_back(reaction_entry(r));
        Json out = Json::object();
        out["author"] = m.author;
        out["created"] = m.created;
        out["edited"] = m.edited;
        out["reactions"] = reactions;
        out["text"] = m.text;
        return out;
    };
    const model::Node* page = doc.nodes.find(t.page);
    // The thread's own x and y are relative to its anchor when it has one, so they cannot be
    // written out directly.
    const geom::Point pin = model::comment_page_position(doc, t);
    const std::optional<NodeId> frame = model::comment_thread_frame(doc, t);
    Json row = message(t.message);
    row["anchor"] = t.anchor ? Json(*t.anchor) : Json();
    row["frame"] = frame ? Json(*frame) : Json();
    row["frameName"] = frame ? Json(doc.nodes.find(*frame)->name) : Json();
    row["id"] = t.id;
    row["link"] = "pelto://comment/" + std::to_string(t.id);
    row["page"] = t.page;
    row["pageName"] = page ? Json(page->name) : Json();
    row["replies"] = Json::array();
    for (const model::Message& m : t.replies)
        row["replies"].push_back(message(m));
    row["resolved"] = t.resolved;
    row["unread"] = model::thread_is_unread(t, person);
    row["x"] = json::json_f64(pin.x);
    row["y"] = json::json_f64(pin.y);
    return row;
}

Json plain_listing(const model::Document& doc, const CommentListFilter& f, std::optional<NodeId> frame,
                   std::string_view person) {
    const std::string query = f.query ? base::to_lower(base::trim_white_space(*f.query)) : std::string();
    std::vector<const model::Comment*> kept;
    for (const model::Comment& t : doc.comments) {
        // A thread can outlive its page; such threads are dropped before the other filters, even
        // when no page filter is set.
        if (std::find(doc.pages.begin(), doc.pages.end(), t.page) == doc.pages.end()) continue;
        if (f.page && t.page != *f.page) continue;
        if ((f.filter == CommentFilter::open && t.resolved) ||
            (f.filter == CommentFilter::resolved && !t.resolved) ||
            (f.filter == CommentFilter::mine && !model::thread_involves(t, person)) ||
            (f.filter == CommentFilter::unread && !model::thread_is_unread(t, person)))
            continue;
        if (frame && model::comment_thread_frame(doc, t) != frame) continue;
        if (!comment_matches_search(doc, t, query)) continue;
        kept.push_back(&t);
    }
    auto page_index = [&doc](NodeId p) {
        return std::find(doc.pages.begin(), doc.pages.end(), p) - doc.pages.begin();
    };
    // Page order, when asked for, follows the position in `doc.pages`, not the size of the id.
    // Then come the newest threads, with the higher id first on equal times. Repeated ids with
    // equal times compare as equal, and the stable sort leaves those in document order, as the
    // listing must.
    std::stable_sort(kept.begin(), kept.end(), [&](const model::Comment* a, const model::Comment* b) {
        if (f.sort == CommentSort::page && a->page != b->page)
            return page_index(a->page) < page_index(b->page);
        const auto ta = model::thread_latest_time(*a);
        const auto tb = model::thread_latest_time(*b);
        if (ta != tb) return ta > tb;
        return a->id > b->id;
    });
    Json rows = Json::array();
    for (const model::Comment* t : kept)
        rows.push_back(plain_row(doc, *t, person));
    Json out = Json::object();
    out["comments"] = rows;
    return out;
}

TEST(CommentList, RandomListingsAsThePlainListing) {
    // The fixed seed gives the same documents on each run, so a failure can be repeated. Draws
    // inside the braced lists below happen left to right; moved into ordinary function arguments,
    // their order could differ between compilers.
    std::mt19937 random(58);
    auto pick = [&random](const auto& pool) { return pool[random() % std::size(pool)]; };
    // Texts outside ASCII among them: the Kelvin sign lower-cases to "k", "\u00C4" to "\u00E4".
    const std::vector<std::string> texts = {"Check the SPACING here",
                                            "looks good",
                                            "\xE2\x84\xAA"
                                            "ey point",
                                            "\xC3\x84rger mit dem Abstand",
                                            "@bo spacing?",
                                            "",
                                            "Card copy",
                                            "spac",
                                            "caf\xC3\xA9 in the header"};
    // The fourth name's literal is split because `d` and `a` are hex digits and would otherwise be
    // read as part of the escape before them.
    const std::vector<std::string> people = {"Ann", "Bo", "Cy",
                                             "\xC3\x84"
                                             "da",
                                             "KEY"};
    const std::vector<std::string> queries = {"",        "spacing",  " SPAC ",       "k",
                                              "key",     "\xC3\xA4", "\xC3\x84RGER", "card",
                                              "frame b", "ann",      "zzz",          "\xC3\xA9 in"};
    for (int round = 0; round < 40; ++round) {
        CommentDoc d;
        // The qualified call is needed because CommentDoc's `frame` member, a node id, hides the
        // builder's function of that name.
        const NodeId framed = d.DocBuilder::frame("Frame B", 600, 0, 300, 300);
        const NodeId inner = d.rect("Inner", 10, 10, 20, 20, framed);
        // 999 stands for a page the document does not have, and 4242 below for an anchor to a
        // missing node.
        const std::vector<NodeId> pages = {d.page, d.second, 999};
        const std::vector<std::optional<NodeId>> anchors = {std::nullopt, std::nullopt, d.button, inner,
                                                            4242};
        const std::size_t count = 1 + random() % 60;
        for (std::size_t i = 0; i < count; ++i) {
            model::Comment c;
            // Repeated ids now and then: the list keeps them in its order.
            c.id = random() % 8 == 0 && i > 0 ? 100 + random() % i : 100 + i;
            c.page = pick(pages);
            c.x = static_cast<double>(random() % 1000);
            c.y = static_cast<double>(random() % 500);
            c.anchor = pick(anchors);
            // Times from 0 to 5 across up to 60 threads make ties common. Replies draw from 0 to 7
            // and can be later than the opening message.
            c.message = {pick(people), pick(texts), random() % 6, random() % 3, {}};
            if (random() % 5 == 0) c.message.reactions.push_back({"+1", {pick(people)}});
            for (std::size_t r = random() % 3; r > 0; --r)
                c.replies.push_back({pick(people), pick(texts), random() % 8, 0, {}});
            c.resolved = random() % 3 == 0;
            if (random() % 2 == 0) c.read_by = std::vector<std::string>{pick(people)};
            d.doc.comments.push_back(std::move(c));
        }
        Session s = d.session();
        for (int q = 0; q < 12; ++q) {
            Json params = Json::object();
            CommentListFilter f;
            const int page = static_cast<int>(random() % 3);
            if (page == 0) {
                params["page"] = "all";
            } else {
                f.page = page == 1 ? d.page : d.second;
                // Leaving `page` out is tried only for the first page, where the tab starts: the
                // command must fall back to it, while the plain listing is told the page outright.
                if (page == 2 || random() % 2 == 0) params["page"] = *f.page;
            }
            const std::vector<std::pair<const char*, CommentFilter>> filters = {
                {"all", CommentFilter::all},
                {"open", CommentFilter::open},
                {"resolved", CommentFilter::resolved},
                {"mine", CommentFilter::mine},
                {"unread", CommentFilter::unread}};
            const auto [filter_name, filter] = pick(filters);
            params["filter"] = filter_name;
            f.filter = filter;
            if (random() % 2 == 0) {
                params["sort"] = "page";
                f.sort = CommentSort::page;
            }
            const std::string query = pick(queries);
            if (!query.empty()) {
                params["query"] = query;
                f.query = query;
            }
            std::optional<NodeId> frame;
            // The inner assignment sets the expected filter and the parameter from one draw, so
            // the two cannot disagree.
            if (random() % 5 == 0) params["frame"] = *(frame = random() % 2 ? d.frame : framed);
            const std::string person = pick(people);
            params["author"] = person;
            // Comparing the dumped text makes the way numbers are written count too: as JSON
            // values, 1 and 1.0 would be equal. The 40 rounds of 12 queries give 480 comparisons.
            EXPECT_EQ(run(s, "comment.list", params).dump(),
                      plain_listing(*s.tabs[0].document, f, frame, person).dump())
                << round << " " << params.dump();
        }
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
