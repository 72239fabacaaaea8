// The comments interface: the shared state and helpers, the text box's mentions, the panel's rows and
// filter menu, the thread card's actions (run for real on the engine), the pins and clusters, the card
// placement, Escape, the new-comment draft, presentation pins and arrow-key stepping.
#include <gtest/gtest.h>

#include <cmath>

#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/ui_requests.h"
#include "model/document.h"
#include "model/tree.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/atspi_bridge.h"
#include "ui/a11y/atspi_snapshot.h"
#include "ui/control/control_methods.h"
#include "ui/panels/comments/comment_overlays.h"
#include "ui/panels/comments/comment_pins.h"
#include "ui/panels/comments/comment_pins_draw.h"
#include "ui/panels/comments/comment_state.h"
#include "ui/panels/comments/comment_text.h"
#include "ui/panels/comments/comments_panel.h"
#include "ui/panels/comments/comments_panel_draw.h"
#include "ui/panels/comments/pin_clusters.h"
#include "ui/panels/comments/thread_card.h"
#include "ui/panels/comments/thread_card_draw.h"
#include "ui/shell/key_dispatch.h"
#include "ui/state/app_state.h"
#include "ui/state/ui_requests.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_checks.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using engine::CommentFilter;
using model::Comment;

constexpr std::uint64_t kNow = 1'700'000'000;

Comment thread(std::uint64_t id, engine::NodeId page, std::string author, std::string text,
               std::uint64_t created, double x = 0, double y = 0) {
    Comment c;
    c.id = id;
    c.page = page;
    c.x = x;
    c.y = y;
    c.message = model::Message{std::move(author), std::move(text), created, 0, {}};
    return c;
}

model::Message reply(std::string author, std::string text, std::uint64_t created) {
    return model::Message{std::move(author), std::move(text), created, 0, {}};
}

// A document with two pages; the first is current.
struct Doc {
    model::Document doc = model::new_document("Review");
    engine::NodeId p1 = 0, p2 = 0;
    Doc() {
        p1 = model::add_page(doc, "Page 1");
        p2 = model::add_page(doc, "Page 2");
        doc.current_page = p1;
    }
    Doc& add(Comment c) {
        doc.comments.push_back(std::move(c));
        return *this;
    }
};

AppState app_with(model::Document doc) {
    AppState app = app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
    app.canvas_rect = {0, 0, 1200, 800};
    engine::ViewState& v = active_tab(app)->view;
    v.center_x = 0;
    v.center_y = 0;
    v.zoom = 1;
    return app;
}

const Comment* find(const AppState& app, std::uint64_t id) {
    return active_tab(app)->document->comments.find(id);
}

// ---- State and helpers

TEST(CommentHelpers, RelativeTimes) {
    struct Case {
        std::uint64_t age;
        std::string_view short_text, long_text;
    };
    const Case cases[] = {
        {59, "now", "Just now"},       {60, "1m", "1 minute ago"},       {3599, "59m", "59 minutes ago"},
        {3600, "1h", "1 hour ago"},    {86'400, "1d", "Yesterday"},      {172'800, "2d", "2 days ago"},
        {604'800, "1w", "1 week ago"}, {2'592'000, "4w", "1 month ago"}, {31'536'000, "52w", "1 year ago"},
        {0, "now", "Just now"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(short_relative_time(kNow - c.age, kNow), c.short_text) << c.age;
        EXPECT_EQ(format_relative_time(kNow - c.age, kNow), c.long_text) << c.age;
    }
    EXPECT_EQ(short_relative_time(kNow + 1, kNow), "");
    EXPECT_EQ(format_relative_time(kNow + 1, kNow), "");
    EXPECT_EQ(short_relative_time(0, kNow), "");
    EXPECT_EQ(format_relative_time(0, kNow), "");
}

TEST(CommentHelpers, AuthorColourIsTheNameHash) {
    EXPECT_EQ(author_color(""), (ui_support::Colour{0xE8, 0x3E, 0x8C, 255}));
    // 5381 × 33 = 177573, XOR 'a' (97): low bits 101 ^ 001 = 100, the fifth colour.
    EXPECT_EQ(author_color("a"), (ui_support::Colour{0xD9, 0x73, 0x0D, 255}));
    EXPECT_EQ(author_color("Ann Lee"), author_color("Ann Lee"));
}

TEST(CommentHelpers, ReferenceArgumentsNameAMessage) {
    EXPECT_EQ(comment_ref_args(7, 0), (json::Json{{"id", 7}}));
    EXPECT_EQ(comment_ref_args(7, 3), (json::Json{{"id", 7}, {"reply", 2}}));
    EXPECT_NE(comment_reply_id(5), comment_reply_id(6));
}

TEST(CommentHelpers, UserNameIsTrimmedOrYou) {
    engine::Session s;
    s.prefs.user_name = "  Mia ";
    EXPECT_EQ(comment_user_name(s), "Mia");
    s.prefs.user_name = " \t";
    EXPECT_EQ(comment_user_name(s), "You");
}

TEST(CommentDraftRecord, OpeningKeepsTheReplyOnlyForTheSameThread) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    comment_draft_begin(app, 5);
    app.comments.reply_text = "half";
    app.comments.edit = MessageEdit{5, 0, "x"};
    app.comments.mentions.candidates = {"Ann"};
    app.comments.mentions.box = 9;
    app.comment_draft = CommentDraft{1, 2, "new"};
    comment_draft_begin(app, 5);
    EXPECT_EQ(app.comments.reply_text, "half");
    EXPECT_FALSE(app.comments.edit);
    EXPECT_FALSE(app.comments.mentions.shown());
    EXPECT_FALSE(app.comment_draft);
    comment_draft_begin(app, 6);
    EXPECT_EQ(app.comments.reply_text, "");
    // A reset keeps the reply, but reopening after it starts empty.
    app.comments.reply_text = "again";
    comment_draft_reset(app);
    EXPECT_FALSE(app.comments.open_thread);
    EXPECT_EQ(app.comments.reply_text, "again");
    comment_draft_begin(app, 6);
    EXPECT_EQ(app.comments.reply_text, "");
}

TEST(CommentDraftRecord, PinRecordReadsUnreadAndOwnByteForByte) {
    Comment c = thread(1, 1, "You", "hi", 10);
    EXPECT_FALSE(comment_pin_record(c, "You", 0, 0).unread);
    EXPECT_TRUE(comment_pin_record(c, "You", 0, 0).mine);
    EXPECT_FALSE(comment_pin_record(c, "you", 0, 0).mine);
    c.read_by = std::vector<std::string>{"Ann"};
    EXPECT_TRUE(comment_pin_record(c, "You", 0, 0).unread);
    c.read_by->push_back("You");
    EXPECT_FALSE(comment_pin_record(c, "You", 0, 0).unread);
}

TEST(CommentDraftRecord, StartingADraftClosesTheThread) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    comment_draft_begin(app, 3);
    start_comment_draft_at(app, 4, 5);
    EXPECT_FALSE(app.comments.open_thread);
    ASSERT_TRUE(app.comment_draft);
    EXPECT_EQ(app.comment_draft->x, 4);
    EXPECT_EQ(app.comment_draft->text, "");
}

// ---- Mentions

TEST(CommentMentions, QueryBeforeTheCursor) {
    struct Case {
        std::string text;
        std::size_t cursor;
        std::optional<std::pair<std::size_t, std::size_t>> want;
    };
    const std::string forty(40, 'a'), forty_one(41, 'a');
    const Case cases[] = {
        {"a@b", 3, std::nullopt},  // inside a word, as in an address
        {"@ab", 3, std::pair<std::size_t, std::size_t>{0, 3}},
        {"hi @ab", 6, std::pair<std::size_t, std::size_t>{3, 6}},
        {"(@ab", 4, std::pair<std::size_t, std::size_t>{1, 4}},
        {"@", 1, std::pair<std::size_t, std::size_t>{0, 1}},
        {"@ab ", 4, std::nullopt},   // white space before the cursor
        {"@a\nb", 4, std::nullopt},  // a line break in it
        {"@" + forty, 41, std::pair<std::size_t, std::size_t>{0, 41}},
        {"@" + forty_one, 42, std::nullopt},
        {"@ab", 99, std::pair<std::size_t, std::size_t>{0, 3}},       // past the end is the end
        {"@\xC3\xA9", 2, std::pair<std::size_t, std::size_t>{0, 1}},  // inside "é": back to its start
        {"\xC3\xA9@x", 4, std::nullopt},                              // a letter before the '@'
        {"no at", 5, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mention_query_at(c.text, c.cursor), c.want) << c.text << " @" << c.cursor;
}

TEST(CommentMentions, CandidatesMatchNameOrWordStartsButNeverTheUser) {
    const std::vector<std::string> people = {"Anna", "Dana", "Bob Andersen", "You", "andy", "Zoë an"};
    EXPECT_EQ(mention_candidates(people, "an", "You"),
              (std::vector<std::string>{"Anna", "Bob Andersen", "andy", "Zoë an"}));
    EXPECT_EQ(mention_candidates(people, "AN", "Anna"),
              (std::vector<std::string>{"Bob Andersen", "andy", "Zoë an"}));
    EXPECT_TRUE(mention_candidates(people, "yo", "You").empty());
    const std::vector<std::string> seven = {"A1", "A2", "A3", "A4", "A5", "A6", "A7"};
    EXPECT_EQ(mention_candidates(seven, "a", "You").size(), 6u);
}

TEST(CommentMentions, InsertingANameKeepsCharactersWhole) {
    std::string text = "h\xC3\xA9llo @an!";
    // "héllo " is 7 bytes and 6 characters; the query "@an" is bytes 7-10.
    EXPECT_EQ(insert_mention(text, 7, 10, "Anna"), 12u);
    EXPECT_EQ(text, "h\xC3\xA9llo @Anna !");
    // An offset inside "é" moves back to its start.
    std::string t2 = "h\xC3\xA9x";
    EXPECT_EQ(insert_mention(t2, 2, 3, "B"), 4u);  // "h" + "@B "
    EXPECT_EQ(t2, "h@B x");
    EXPECT_TRUE(base::is_valid_utf8(t2));
    // End before start: unchanged, the cursor at the end.
    std::string t3 = "ab\xC3\xA9";
    EXPECT_EQ(insert_mention(t3, 2, 1, "B"), 3u);
    EXPECT_EQ(t3, "ab\xC3\xA9");
}

TEST(CommentMentions, ListKeysEscapeAndReopening) {
    const std::vector<std::string> people = {"Ann", "Anton", "Andy"};
    const ui_support::WidgetId box = 11;
    MentionState m;
    std::string text = "hi @an";
    update_mentions(m, box, text, text.size(), true, people, "You");
    ASSERT_TRUE(m.shown_in(box));
    EXPECT_EQ(m.candidates.size(), 3u);
    // Up from the first goes to the last.
    std::vector<BoxKey> keys = {BoxKey::up};
    comment_box_keys(m, box, text, keys);
    EXPECT_EQ(m.highlighted, 2u);
    EXPECT_TRUE(keys.empty());
    // The highlight carries over while typing after the same '@', limited to the list.
    text = "hi @ant";
    update_mentions(m, box, text, text.size(), true, people, "You");
    EXPECT_EQ(m.candidates, (std::vector<std::string>{"Anton"}));
    EXPECT_EQ(m.highlighted, 0u);
    // Enter with the list inserts the name and does not submit.
    keys = {BoxKey::enter};
    const BoxKeysResult r = comment_box_keys(m, box, text, keys);
    EXPECT_FALSE(r.enter);
    EXPECT_EQ(text, "hi @Anton ");
    EXPECT_EQ(r.cursor_chars, 10u);
    update_mentions(m, box, text, text.size(), true, people, "You");
    EXPECT_FALSE(m.shown());
    // Enter with no list submits.
    keys = {BoxKey::enter};
    EXPECT_TRUE(comment_box_keys(m, box, text, keys).enter);
    // Escape closes the list; letters after that '@' don't reopen it, a new '@' does.
    text = "@a";
    update_mentions(m, box, text, 2, true, people, "You");
    ASSERT_TRUE(m.shown());
    keys = {BoxKey::escape};
    comment_box_keys(m, box, text, keys);
    EXPECT_FALSE(m.shown());
    text = "@an";
    update_mentions(m, box, text, 3, true, people, "You");
    EXPECT_FALSE(m.shown());
    // A second Escape is left for the card.
    keys = {BoxKey::escape};
    comment_box_keys(m, box, text, keys);
    EXPECT_EQ(keys.size(), 1u);
    text = "@an @a";
    update_mentions(m, box, text, text.size(), true, people, "You");
    EXPECT_TRUE(m.shown());
    // Another box's list is not this one's, and losing the focus empties it.
    update_mentions(m, box, text, std::nullopt, false, people, "You");
    EXPECT_FALSE(m.shown());
}

TEST(CommentMentions, PostingNeedsTextOtherThanSpace) {
    EXPECT_FALSE(comment_text_posts("  \n\t ", true));
    EXPECT_FALSE(comment_text_posts("hi", false));
    EXPECT_TRUE(comment_text_posts(" hi ", true));
}

TEST(CommentMentions, MentionRangesCountCharactersOfKnownNames) {
    const std::vector<std::string> names{"Ann", "Ann Lee", "You"};
    const std::pair<std::string_view, std::vector<std::pair<unsigned, unsigned>>> cases[] = {
        {"@Ann hi", {{0, 4}}},
        {"hi @ann lee!", {{3, 11}}},  // another case, the longer name
        {"mail a@Ann", {}},           // after a letter
        {"@Annette", {}},             // the name goes on
        {"\u00E9 @Ann", {{2, 6}}},    // characters, not bytes
        {"@You and @Ann", {{0, 4}, {9, 13}}},
    };
    for (const auto& [text, ranges] : cases)
        EXPECT_EQ(mention_char_ranges(text, names), ranges) << text;
}

// ---- The panel

TEST(CommentsPanel, RowHeightsFollowTheBodyLines) {
    const std::pair<std::size_t, float> cases[] = {{0, 68}, {1, 68}, {2, 84}, {3, 100}, {5, 100}};
    for (const auto& [lines, height] : cases)
        EXPECT_EQ(comment_row_height(lines), height) << lines;
}

TEST(CommentsPanel, SortByPageGivesOneHeaderPerPageInPageOrder) {
    Doc d;
    d.add(thread(1, d.p2, "Ann", "on two", kNow - 10))
        .add(thread(2, d.p1, "Bob", "on one", kNow - 20))
        .add(thread(3, d.p1, "Cy", "on one too", kNow - 5));
    const CommentsPanelModel m =
        build_comments_panel(d.doc, d.p1, {CommentFilter::all, true, ""}, "You", 2, kNow);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.row(0).id, 3u);
    EXPECT_EQ(m.row(0).page_header, "Page 1");
    EXPECT_EQ(m.row(1).id, 2u);
    EXPECT_FALSE(m.row(1).page_header);
    EXPECT_TRUE(m.row(1).open);
    EXPECT_EQ(m.row(2).page_header, "Page 2");
    // By date the newest activity comes first, and another page's name shows in the meta line.
    const CommentsPanelModel by_date =
        build_comments_panel(d.doc, d.p1, {CommentFilter::all, false, ""}, "You", {}, kNow);
    EXPECT_EQ(by_date.row(0).id, 3u);
    EXPECT_EQ(by_date.row(1).id, 1u);
    EXPECT_EQ(by_date.row(1).meta, "Page 2");
    EXPECT_EQ(by_date.row(1).time, "now");
}

TEST(CommentsPanel, DeletedPagesAndEmptyStates) {
    Doc d;
    d.add(thread(1, 999, "Ann", "gone", kNow - 10));
    CommentsPanelModel m =
        build_comments_panel(d.doc, d.p1, {CommentFilter::all, false, ""}, "You", {}, kNow);
    EXPECT_TRUE(m.threads.empty());
    ASSERT_TRUE(m.empty);
    EXPECT_EQ(m.empty->first, "No comments yet");
    EXPECT_EQ(m.empty->second, "Click anywhere on the canvas to leave one.");
    d.add(thread(2, d.p1, "Ann", "here", kNow - 10));
    m = build_comments_panel(d.doc, d.p1, {CommentFilter::all, false, "zebra"}, "You", {}, kNow);
    ASSERT_TRUE(m.empty);
    EXPECT_EQ(m.empty->first, "No matching comments");
    EXPECT_EQ(m.empty->second, "Try another search or filter.");
    m = build_comments_panel(d.doc, d.p1, {CommentFilter::resolved, false, ""}, "You", {}, kNow);
    EXPECT_EQ(m.empty->first, "No matching comments");
    m = build_comments_panel(d.doc, d.p1, {CommentFilter::all, false, "HER"}, "You", {}, kNow);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.row(0).id, 2u);
}

TEST(CommentsPanel, NoticeUnreadDotsAndMetaLine) {
    Doc d;
    Comment plain = thread(1, d.p1, "Ann", "plain", kNow - 100);
    Comment unread = thread(2, d.p1, "Ann", "unread", kNow - 200);
    unread.read_by = std::vector<std::string>{"Ann"};
    unread.replies = {reply("Bob", "a", kNow - 150), reply("Ann", "b", kNow - 120)};
    Comment resolved = thread(3, d.p1, "Ann", "done", kNow - 300);
    resolved.resolved = true;
    d.add(plain).add(unread).add(resolved);
    CommentsPanelModel m =
        build_comments_panel(d.doc, d.p1, {CommentFilter::open, false, ""}, "You", {}, kNow);
    EXPECT_FALSE(m.filter_highlighted);
    EXPECT_FALSE(m.notice);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.row(0).id, 1u);
    EXPECT_FALSE(m.row(0).unread);
    EXPECT_EQ(m.row(0).meta, "");  // no replies, no frame, this page, open
    EXPECT_TRUE(m.row(1).unread);
    EXPECT_EQ(m.row(1).meta, "2 replies");
    EXPECT_EQ(m.row(1).time, "2m");  // the latest reply's age
    m = build_comments_panel(d.doc, d.p1, {CommentFilter::unread, false, ""}, "You", {}, kNow);
    ASSERT_EQ(m.size(), 1u);  // a thread that tracks no readers is never unread
    EXPECT_EQ(m.row(0).id, 2u);
    EXPECT_TRUE(m.filter_highlighted);
    EXPECT_EQ(m.notice, "Unread");
    m = build_comments_panel(d.doc, d.p1, {CommentFilter::resolved, false, ""}, "You", {}, kNow);
    EXPECT_EQ(m.notice, "Resolved");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.row(0).meta, "Resolved");
    m = build_comments_panel(d.doc, d.p1, {CommentFilter::all, false, ""}, "You", {}, kNow);
    EXPECT_EQ(m.notice, "All comments");
}

TEST(CommentsPanel, TheFrameNameLeadsTheMetaLine) {
    testing::PanelInputBuilder b;
    const engine::NodeId frame = b.add(model::Frame{}, "Card", 0, 0, 100, 100);
    Comment c = thread(1, b.page(), "Ann", "x", kNow - 5, 10, 10);
    c.anchor = frame;
    c.resolved = true;
    b.document().comments.push_back(c);
    const CommentsPanelModel m =
        build_comments_panel(b.document(), b.page(), {CommentFilter::all, false, ""}, "You", {}, kNow);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.row(0).meta, "Card · Resolved");
}

TEST(CommentsPanel, ShowOpenAndTheFilterMenu) {
    InterfaceSettings s;
    s.comment_filter = "all";
    std::vector<FilterMenuRow> rows =
        comments_filter_menu_rows(comment_filter_setting(s), comment_sort_by_page(s));
    std::vector<std::string_view> checked;
    for (const FilterMenuRow& r : rows)
        if (r.checked) checked.push_back(r.label);
    EXPECT_EQ(checked, (std::vector<std::string_view>{"All comments", "Sort by date"}));
    EXPECT_EQ(rows[0].label_key, "Open|comments");
    // Mark all as read runs one command and changes no setting.
    const FilterMenuRow& mark = rows.back();
    EXPECT_EQ(mark.label, "Mark all as read");
    EXPECT_FALSE(mark.checkable);
    const std::vector<UiStep> steps = act_comments_filter_menu(s, mark);
    EXPECT_EQ(steps, (std::vector<UiStep>{Command{"comment.markRead", json::Json::object()}}));
    EXPECT_EQ(s.comment_filter, "all");
    EXPECT_EQ(s.comment_sort, "date");
    // Choosing "Only your threads" then sort by page.
    act_comments_filter_menu(s, rows[2]);
    act_comments_filter_menu(s, rows[6]);
    EXPECT_EQ(s.comment_filter, "mine");
    EXPECT_EQ(s.comment_sort, "page");
    rows = comments_filter_menu_rows(comment_filter_setting(s), comment_sort_by_page(s));
    checked.clear();
    for (const FilterMenuRow& r : rows)
        if (r.checked) checked.push_back(r.label);
    EXPECT_EQ(checked, (std::vector<std::string_view>{"Only your threads", "Sort by page"}));
}

TEST(CommentsPanel, ARowClickOpensTheThreadCentred) {
    EXPECT_EQ(act_open_comment(4),
              (std::vector<UiStep>{Command{"comment.open", json::Json{{"id", 4}, {"view", "center"}}}}));
    // The step replays on the engine: the UI request opens the thread in the window's state.
    Doc d;
    d.add(thread(4, d.p1, "Ann", "x", kNow, 50, 60));
    AppState app = app_with(d.doc);
    run_ui_steps(app, act_open_comment(4));
    EXPECT_EQ(app.comments.open_thread, 4u);
}

// ---- The thread card

TEST(CommentCard, HeaderMenusAndMessageActions) {
    const ResolveToggle open = resolve_toggle(3, false);
    EXPECT_FALSE(open.selected);
    EXPECT_EQ(open.tooltip, "Resolve");
    const ResolveToggle done = resolve_toggle(3, true);
    EXPECT_TRUE(done.selected);
    EXPECT_EQ(done.tooltip, "Unresolve");
    EXPECT_EQ(done.click,
              ThreadAction(RunCommand{"comment.resolve", json::Json{{"id", 3}, {"resolved", false}}}));

    auto labels = [](const std::vector<CardMenuEntry>& entries) {
        std::vector<std::string_view> out;
        for (const CardMenuEntry& e : entries)
            out.push_back(e.label);
        return out;
    };
    EXPECT_EQ(labels(thread_menu_entries(3, true, "You", "You")),
              (std::vector<std::string_view>{"Mark as unread", "Copy link", "Mark as unresolved",
                                             "Delete thread"}));
    EXPECT_EQ(labels(thread_menu_entries(3, false, "you", "You")),
              (std::vector<std::string_view>{"Mark as unread", "Copy link", "Mark as resolved"}));
    EXPECT_EQ(thread_menu_entries(3, true, "You", "You")[2].action,
              ThreadAction(RunCommand{"comment.resolve", json::Json{{"id", 3}, {"resolved", false}}}));

    const model::Message mine = reply("You", "second reply", 1);
    EXPECT_TRUE(message_has_more(mine, "You"));
    EXPECT_FALSE(message_has_more(mine, "Ann"));
    const std::vector<CardMenuEntry> first = message_menu_entries(3, 0, mine);
    EXPECT_EQ(first[1].label, "Delete thread");
    EXPECT_EQ(first[1].action, ThreadAction(RunCommand{"comment.delete", json::Json{{"id", 3}}}));
    const std::vector<CardMenuEntry> third = message_menu_entries(3, 2, mine);
    EXPECT_EQ(third[1].label, "Delete");
    EXPECT_EQ(third[1].action,
              ThreadAction(RunCommand{"comment.delete", json::Json{{"id", 3}, {"reply", 1}}}));
    EXPECT_EQ(third[0].action, ThreadAction(EditMessage{2, "second reply"}));
}

TEST(CommentCard, ReactionsAgesAndSubmissions) {
    model::Message m = reply("Ann", "x", kNow - 120);
    EXPECT_TRUE(reaction_chips(m, "You").empty());
    m.reactions = {{"\U0001F44D", {"you", "Ann"}}, {"\u2705", {"You"}}};
    const std::vector<ReactionChip> chips = reaction_chips(m, "You");
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_FALSE(chips[0].mine);  // another case is another name
    EXPECT_EQ(chips[0].count, "2");
    EXPECT_EQ(chips[0].tooltip, "you, Ann");
    EXPECT_TRUE(chips[1].mine);
    const auto picker = reaction_picker(m, "You");
    EXPECT_FALSE(picker[0].mine);
    EXPECT_TRUE(picker[7].mine);
    EXPECT_EQ(react_action(3, 2, "\U0001F44D"),
              ThreadAction(
                  RunCommand{"comment.react", json::Json{{"id", 3}, {"reply", 1}, {"emoji", "\U0001F44D"}}}));
    EXPECT_EQ(react_action(3, 0, "\u2705"),
              ThreadAction(RunCommand{"comment.react", json::Json{{"id", 3}, {"emoji", "\u2705"}}}));

    EXPECT_EQ(message_age_text(m, kNow), "2m");
    m.edited = kNow - 5;
    EXPECT_EQ(message_age_text(m, kNow), "2m · edited");

    EXPECT_FALSE(reply_action(3, "   \n"));
    EXPECT_EQ(reply_action(3, "  hi  "),
              ThreadAction(RunCommand{"comment.reply", json::Json{{"id", 3}, {"text", "hi"}}}));
    EXPECT_EQ(edit_action(3, 0, "same"),
              ThreadAction(RunCommand{"comment.edit", json::Json{{"id", 3}, {"text", "same"}}}));
}

// A thread of the user's with two replies of theirs and one of Ann's; Ann's thread beside it.
AppState card_app() {
    Doc d;
    Comment mine = thread(1, d.p1, "You", "first", kNow - 50, 100, 100);
    mine.replies = {reply("You", "r0", kNow - 40), reply("Ann", "r1", kNow - 30),
                    reply("You", "r2", kNow - 20)};
    mine.read_by = std::vector<std::string>{"Ann"};
    d.add(mine).add(thread(2, d.p1, "Ann", "other", kNow - 10, 300, 300));
    AppState app = app_with(d.doc);
    comment_draft_begin(app, 1);
    return app;
}

TEST(CommentCard, ActionsRunForRealAndKeepOrCloseTheCard) {
    AppState app = card_app();
    // Reacting twice with the same emoji removes the reaction again.
    apply_thread_action(app, 1, react_action(1, 2, "\U0001F525"));
    ASSERT_EQ(find(app, 1)->replies[1].reactions.size(), 1u);
    apply_thread_action(app, 1, react_action(1, 2, "\U0001F525"));
    EXPECT_TRUE(find(app, 1)->replies[1].reactions.empty());
    // An unchanged edit still runs comment.edit, and ends the edit.
    apply_thread_action(app, 1, EditMessage{3, "r2"});
    ASSERT_TRUE(app.comments.edit);
    EXPECT_EQ(app.comments.edit->index, 3u);
    apply_thread_action(app, 1, edit_action(1, 3, "r2"));
    EXPECT_FALSE(app.comments.edit);
    // A reply empties the box; a failed one keeps its text.
    app.comments.reply_text = "  thanks ";
    apply_thread_action(app, 1, *reply_action(1, app.comments.reply_text));
    EXPECT_EQ(app.comments.reply_text, "");
    EXPECT_EQ(find(app, 1)->replies.back().text, "thanks");
    app.comments.reply_text = "lost?";
    apply_thread_action(app, 1, *reply_action(99, app.comments.reply_text));
    EXPECT_EQ(app.comments.reply_text, "lost?");
    // Deleting a reply keeps the card; deleting the thread closes it.
    apply_thread_action(app, 1, message_menu_entries(1, 1, find(app, 1)->replies[0])[1].action);
    EXPECT_EQ(app.comments.open_thread, 1u);
    EXPECT_EQ(find(app, 1)->replies.front().text, "r1");
    apply_thread_action(app, 1, message_menu_entries(1, 0, find(app, 1)->message)[1].action);
    EXPECT_EQ(find(app, 1), nullptr);
    EXPECT_FALSE(app.comments.open_thread);
}

TEST(CommentCard, MarkUnreadCopyLinkAndClose) {
    AppState app = card_app();
    std::vector<std::string> clipboard;
    app.platform.clipboard_set_text = [&](std::string_view t) { clipboard.emplace_back(t); };
    apply_thread_action(app, 2, CopyLink{});
    EXPECT_EQ(clipboard, (std::vector<std::string>{"pelto://comment/2"}));
    EXPECT_EQ(app.status.text, "Link copied");
    comment_draft_begin(app, 2);
    apply_thread_action(app, 2, MarkUnread{});
    EXPECT_FALSE(app.comments.open_thread);
    EXPECT_TRUE(model::thread_is_unread(*find(app, 2), "You"));
    comment_draft_begin(app, 2);
    apply_thread_action(app, 2, CloseCard{});
    EXPECT_FALSE(app.comments.open_thread);
}

// ---- Popup, Escape and the draft

TEST(CommentPopup, CardPlacementBesideThePin) {
    struct Case {
        float px, py, top, bottom;
        geom::Point want;
    };
    const Case cases[] = {
        {100, 300, 0, 800, {136, 272}},  // room on the right
        {900, 300, 0, 800, {592, 272}},  // 100 from the right edge: on the left
        {100, 10, 0, 800, {136, 8}},     // at the top: top + 8
        {100, 790, 0, 800, {136, 600}},  // near the bottom: 200 above it
        {100, 50, 0, 100, {136, 8}},     // a short canvas: the top wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(card_position(c.px, c.py, 0, c.top, 1000, c.bottom), c.want) << c.px << "," << c.py;
}

TEST(CommentPopup, OpeningAnUnreadThreadMarksItReadOnceButNotInAVersion) {
    AppState app = card_app();
    EXPECT_TRUE(mark_open_thread_read(app, *find(app, 1)));
    EXPECT_FALSE(model::thread_is_unread(*find(app, 1), "You"));
    EXPECT_FALSE(mark_open_thread_read(app, *find(app, 1)));

    AppState earlier = card_app();
    active_tab(earlier)->preview = engine::VersionPreview{};
    EXPECT_FALSE(mark_open_thread_read(earlier, *find(earlier, 1)));
    EXPECT_TRUE(model::thread_is_unread(*find(earlier, 1), "You"));
}

TEST(CommentPopup, EscapeCancelsTheEditThenCloses) {
    AppState app = card_app();
    app.comments.edit = MessageEdit{1, 0, "first"};
    EXPECT_TRUE(comment_escape_applies(app));
    EXPECT_FALSE(comment_escape(app));
    EXPECT_FALSE(app.comments.edit);
    EXPECT_EQ(app.comments.open_thread, 1u);
    EXPECT_TRUE(comment_escape(app));
    EXPECT_FALSE(app.comments.open_thread);
    EXPECT_FALSE(comment_escape_applies(app));
    // With the suggestion list open, Escape is the list's.
    comment_draft_begin(app, 1);
    app.comments.mentions.candidates = {"Ann"};
    app.comments.mentions.box = comment_reply_id(1);
    EXPECT_FALSE(comment_escape_applies(app));
}

TEST(CommentPopup, StaleEditsAreDropped) {
    AppState app = card_app();
    app.comments.edit = MessageEdit{1, 4, "no such reply"};
    drop_stale_edit(app, *find(app, 1));
    EXPECT_FALSE(app.comments.edit);
    app.comments.edit = MessageEdit{1, 3, "r2"};
    drop_stale_edit(app, *find(app, 1));
    EXPECT_TRUE(app.comments.edit);
    drop_stale_edit(app, *find(app, 2));
    EXPECT_FALSE(app.comments.edit);
}

TEST(CommentDraft, SubmittingAddsOpensAndDropsTheDraft) {
    AppState app = card_app();
    app.session.tools.current = engine::Tool::comment;
    app.comment_draft = CommentDraft{40, 50, " \n  "};
    EXPECT_FALSE(submit_comment_draft(app));
    EXPECT_TRUE(app.comment_draft);
    // A second click with the tool moves the draft and empties it.
    drain_ui_requests(app);
    engine::emit_ui_event(app.session, "comment.new", json::Json{{"x", 70}, {"y", 80}});
    drain_ui_requests(app);
    ASSERT_TRUE(app.comment_draft);
    EXPECT_EQ(app.comment_draft->x, 70);
    EXPECT_EQ(app.comment_draft->text, "");
    EXPECT_FALSE(app.comments.open_thread);
    app.comment_draft->text = "  new one ";
    EXPECT_TRUE(submit_comment_draft(app));
    EXPECT_FALSE(app.comment_draft);
    ASSERT_TRUE(app.comments.open_thread);
    const Comment* added = find(app, *app.comments.open_thread);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->message.text, "new one");
    // The draft point maps onto the canvas: view centre 0,0 at zoom 1 in a 1200 × 800 canvas.
    app.comment_draft = CommentDraft{10, 20, ""};
    EXPECT_EQ(draft_screen_point(app), (geom::Point{610, 420}));
    EXPECT_TRUE(comment_escape(app));
    EXPECT_FALSE(app.comment_draft);
}

// ---- Pins

// Each cluster's point indexes, clusters in creation order.
std::vector<std::vector<std::size_t>> cluster_lists(const Clustering& c) {
    std::vector<std::vector<std::size_t>> out(c.clusters.size());
    for (std::size_t i = 0; i < c.of.size(); ++i)
        out[c.of[i]].push_back(i);
    return out;
}

TEST(CommentPins, ClusteringIsGreedyByTheRunningMean) {
    struct Case {
        std::vector<geom::Point> points;
        std::vector<std::vector<std::size_t>> want;
    };
    const Case cases[] = {
        {{{0, 0}, {23, 0}}, {{0, 1}}},
        {{{0, 0}, {24, 0}}, {{0}, {1}}},
        {{{0, 0}, {20, 0}, {40, 0}}, {{0, 1}, {2}}},  // C is 30 from the mean of A and B
        {{{0, 0}, {20, 0}, {33, 0}}, {{0, 1, 2}}},    // 23 from it
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cluster_lists(cluster_greedily(c.points, kClusterDistance)), c.want);
}

// The clusters the plain greedy pass makes, comparing each point with every cluster.
std::vector<std::vector<std::size_t>> greedy_clusters(const std::vector<geom::Point>& points, double d) {
    std::vector<std::vector<std::size_t>> out;
    std::vector<geom::Point> sums;
    for (std::size_t i = 0; i < points.size(); ++i) {
        bool joined = false;
        for (std::size_t k = 0; k < out.size() && !joined; ++k) {
            const double n = static_cast<double>(out[k].size());
            if (std::hypot(sums[k].x / n - points[i].x, sums[k].y / n - points[i].y) < d) {
                out[k].push_back(i);
                sums[k].x += points[i].x;
                sums[k].y += points[i].y;
                joined = true;
            }
        }
        if (!joined) {
            out.push_back({i});
            sums.push_back(points[i]);
        }
    }
    return out;
}

// The groups by the plain pass: clusters and pins alone in the order the clusters start, a cluster at
// the mean of its pins' anchors, then the open and the dragged pin apart.
PinGroups plain_groups(const std::vector<PinInfo>& pins, std::optional<std::uint64_t> open,
                       const PinDrag& drag) {
    std::vector<std::size_t> rest, kept;
    std::vector<geom::Point> centres;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (pins[i].id == open || (drag.phase != PinDragPhase::none && drag.thread == pins[i].id)) {
            kept.push_back(i);
            continue;
        }
        rest.push_back(i);
        centres.push_back({pins[i].x + kPinSize / 2.0, pins[i].y - kPinSize / 2.0});
    }
    PinGroups out;
    for (const std::vector<std::size_t>& cluster : greedy_clusters(centres, kClusterDistance)) {
        if (cluster.size() == 1) {
            out.groups.emplace_back(pins[rest[cluster[0]]]);
            continue;
        }
        const std::size_t first = out.members.size();
        double x = 0, y = 0;
        for (const std::size_t j : cluster) {
            out.members.push_back(pins[rest[j]].id);
            x += pins[rest[j]].x;
            y += pins[rest[j]].y;
        }
        const double n = static_cast<double>(cluster.size());
        out.groups.emplace_back(
            PinCluster{cluster.size(), static_cast<float>(x / n), static_cast<float>(y / n), first});
    }
    for (const std::size_t i : kept)
        out.groups.emplace_back(pins[i]);
    return out;
}

TEST(CommentPins, ClusteringByCellsMatchesThePlainPass) {
    // Dense pins whose cluster centres cross cell edges as they grow, with negative coordinates; then
    // the same pins in groups a million points apart (a deep zoom), which no flat grid covers.
    std::vector<std::vector<geom::Point>> sets;
    for (const double spread : {0.0, 1e6}) {
        std::vector<geom::Point>& points = sets.emplace_back();
        std::uint32_t seed = 12345;
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1103515245u + 12345u;
            const double x = static_cast<double>((seed >> 8) % 3000) / 10.0 - 150;
            seed = seed * 1103515245u + 12345u;
            const double y = static_cast<double>((seed >> 8) % 3000) / 10.0 - 150;
            const double group = static_cast<double>(i % 7) - 3;
            points.push_back({x + group * spread, y - group * spread * 0.5});
        }
    }
    // Pins a little more than the distance apart on a triangular lattice, each starting a cluster, so
    // that many centres share a cell; then pins between them pull centres across the crowded cells.
    std::vector<geom::Point>& lattice = sets.emplace_back();
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
            lattice.push_back({col * 24.01 + (row % 2) * 12.005, row * 20.8});
    for (int i = 0; i < 300; ++i)
        lattice.push_back({(i * 37 % 280) + 0.5, (i * 53 % 230) + 0.25});
    // Pins so far out that rounding eats a cell's width: a crowd on one point, whose sums overflow, and
    // a spread one a little closer in.
    std::vector<geom::Point>& crowd = sets.emplace_back();
    for (int i = 0; i < 40; ++i)
        crowd.push_back({1.7e308, -1e20});
    std::vector<geom::Point>& far = sets.emplace_back();
    for (int i = 0; i < 200; ++i)
        far.push_back({1e15 + i * 37 % 300, -1e15 - i * 53 % 200});
    for (std::size_t i = 0; i < sets.size(); ++i)
        EXPECT_EQ(cluster_lists(cluster_greedily(sets[i], kClusterDistance)),
                  greedy_clusters(sets[i], kClusterDistance))
            << i;
}

TEST(CommentPins, ClusteringAgainMatchesTheWholePassAfterEachChange) {
    // Dense pins, then a run of changes each made from the pass before it, as frames keep them: a pin
    // moved, added or removed, or several moved, in one part of the order: the later two thirds, just
    // past the first quarter, the very end or the very front (where every later index shifts), for one
    // run all in a small square, among the pins earlier changes brought. Each pass
    // again must be the whole pass's, a cluster it keeps must have the same points as before, and such
    // changes must not need the whole pass. A copy of the clustering kept aside shares its grids: made
    // again from that copy too, the pass must be the same.
    struct Part {
        std::uint32_t seed;
        std::size_t from_num, from_den, span_per_mille;  // changes fall from size·num/den, in a span
        std::size_t min_kept;
        std::uint32_t area = 300;  // the side of the square the pins changed land in, about the middle
    };
    const Part parts[] = {{4242, 1, 3, 667, 180},
                          {99, 1, 4, 50, 180},
                          {31, 49, 50, 20, 180},
                          {555, 0, 1, 20, 150},
                          {808, 0, 1, 500, 150, 60}};
    for (const Part& part : parts) {
        std::uint32_t seed = part.seed;
        const auto next = [&](std::uint32_t m) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % m;
        };
        const auto somewhere = [&](std::uint32_t area) {
            const double side = area;
            return geom::Point{150 - side / 2 + static_cast<double>(next(area * 10)) / 10.0,
                               150 - side / 2 + static_cast<double>(next(area * 10)) / 10.0};
        };
        std::vector<geom::Point> points;
        for (int i = 0; i < 600; ++i)
            points.push_back(somewhere(300));
        Clustering last = cluster_greedily(points, kClusterDistance);
        std::size_t kept = 0;
        for (int step = 0; step < 200; ++step) {
            std::vector<geom::Point> after = points;
            std::vector<std::int32_t> was(points.size());
            for (std::size_t i = 0; i < was.size(); ++i)
                was[i] = static_cast<std::int32_t>(i);
            const auto where = [&] {
                const std::size_t span = std::max<std::size_t>(points.size() * part.span_per_mille / 1000, 1);
                return points.size() * part.from_num / part.from_den + next(static_cast<std::uint32_t>(span));
            };
            const std::size_t at = where();
            switch (next(4)) {
                case 0:
                    after[at] = somewhere(part.area);
                    was[at] = -1;
                    break;
                case 1:
                    after.insert(after.begin() + static_cast<std::ptrdiff_t>(at), somewhere(part.area));
                    was.insert(was.begin() + static_cast<std::ptrdiff_t>(at), -1);
                    break;
                case 2:
                    after.erase(after.begin() + static_cast<std::ptrdiff_t>(at));
                    was.erase(was.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    for (int k = 0; k < 3; ++k) {
                        const std::size_t i = where();
                        after[i] = k == 0 ? after[at] : somewhere(part.area);  // one onto another's point
                        was[i] = -1;
                    }
                    break;
            }
            const Clustering whole = cluster_greedily(after, kClusterDistance);
            Clustering aside = step % 5 == 0 ? last : Clustering{};
            Clustering again;
            if (cluster_again(points, last, after, was, kClusterDistance, again)) {
                ++kept;
                ASSERT_EQ(again.of, whole.of) << part.seed << " " << step;
                ASSERT_EQ(again.clusters.size(), whole.clusters.size());
                for (std::size_t k = 0; k < whole.clusters.size(); ++k) {
                    const ClusterCentre &a = again.clusters[k], &b = whole.clusters[k];
                    ASSERT_TRUE(a.n == b.n && a.first == b.first && a.cx == b.cx && a.cy == b.cy)
                        << part.seed << " " << step << " " << k;
                }
                Clustering from_aside;
                if (!aside.of.empty() &&
                    cluster_again(points, aside, after, was, kClusterDistance, from_aside))
                    ASSERT_EQ(from_aside.of, whole.of) << part.seed << " " << step;
                ASSERT_EQ(again.kept_from.size(), again.clusters.size());
                for (std::size_t k = 0; k < again.clusters.size(); ++k) {
                    if (again.kept_from[k] == kNoCluster) continue;
                    std::vector<std::int32_t> now, before;
                    for (std::size_t i = 0; i < after.size(); ++i)
                        if (again.of[i] == k) now.push_back(was[i]);
                    for (std::size_t j = 0; j < points.size(); ++j)
                        if (last.of[j] == again.kept_from[k]) before.push_back(static_cast<std::int32_t>(j));
                    ASSERT_EQ(now, before) << part.seed << " " << step << " " << k;
                }
                last = std::move(again);
            } else {
                last = whole;
            }
            points = std::move(after);
        }
        EXPECT_GT(kept, part.min_kept) << part.seed;
    }
}

TEST(CommentPins, KeptClustersMatchThePlainPassThroughPansZoomsAndEdits) {
    // Pins on a lattice of the cluster distance, so that many box centres lie exactly the distance apart
    // and the rounding of a pan decides whether they merge; then frames that pan by odd fractions, zoom,
    // open a thread, drag a pin, change the filter, move, resolve or answer a comment, add or delete a
    // thread anywhere in the pins' order, move a few pins at once or one of the oldest (once, or to and fro
    // for a few frames), jump the view far away and back, or edit the layers:
    // some pins hang from a rectangle inside a frame or from a rectangle alone, and edits move those layers,
    // change them without moving them or add others. Every frame, twice, must give what the plain pass gives
    // for it.
    std::uint32_t seed = 777;
    const auto next = [&](std::uint32_t m) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % m;
    };
    std::size_t clustered = 0;
    for (int round = 0; round < 6; ++round) {
        Doc d;
        const model::NodeId frame = *model::add_new_node(d.doc, d.p1, model::Frame{}, "F", 30, 20, 200, 100);
        const model::NodeId inner =
            *model::add_new_node(d.doc, frame, model::Rectangle{}, "R", 10, 10, 50, 50);
        const model::NodeId alone =
            *model::add_new_node(d.doc, d.p1, model::Rectangle{}, "S", -40, 60, 30, 30);
        const std::array<model::NodeId, 3> layers = {frame, inner, alone};
        constexpr std::uint64_t kThreads = 300;
        for (std::uint64_t id = 1; id <= kThreads; ++id) {
            Comment c = thread(id, next(8) == 0 ? d.p2 : d.p1, next(3) == 0 ? "You" : "Ann", "t",
                               kNow - next(100'000), next(40) * 6.0 - 90, next(30) * 8.0 - 60);
            c.resolved = next(4) == 0;
            if (c.page == d.p1 && next(4) == 0) {
                c.anchor = next(2) ? inner : alone;
                c.x = next(5) * 6.0;
                c.y = next(5) * 8.0;
            }
            d.add(std::move(c));
        }
        AppState app = app_with(d.doc);
        app.session.tools.current = engine::Tool::comment;
        app.settings.comment_filter = round % 2 ? "all" : "open";
        constexpr std::array<double, 5> kZooms = {1, 0.5, 2, 0.75, 1.5};
        PinGroups last;
        std::uint64_t next_id = kThreads + 1;
        // Edits of the threads straight in the document, as a peer's change arrives.
        const auto edit_threads = [&](const auto& edit) {
            engine::DocumentTab& tab = *active_tab(app);
            model::Document doc = *tab.document;
            edit(doc);
            tab.document = std::make_shared<const model::Document>(std::move(doc));
        };
        const auto some_thread = [&](const model::Document& doc) {
            std::vector<std::uint64_t> ids;
            for (const Comment& c : doc.comments)
                ids.push_back(c.id);
            return ids.empty() ? 0 : ids[next(static_cast<std::uint32_t>(ids.size()))];
        };
        for (int frame = 0; frame < 160; ++frame) {
            engine::ViewState& v = active_tab(app)->view;
            const auto layer_set = [&](model::NodeId id, json::Json props) {
                ASSERT_TRUE(run_ui_command(app, "node.set",
                                           json::Json{{"ids", ids_json(std::vector<model::NodeId>{id})},
                                                      {"props", std::move(props)}}));
            };
            switch (next(20)) {
                case 0:
                    v.zoom = kZooms[next(5)];
                    break;
                case 1:
                    app.comments.open_thread =
                        next(2) ? std::optional<std::uint64_t>(next(kThreads) + 1) : std::nullopt;
                    break;
                case 2: {
                    PinDrag& drag = app.comments.pin_drag;
                    drag.thread = next(kThreads) + 1;
                    drag.phase = next(2) ? PinDragPhase::moving : PinDragPhase::none;
                    drag.x = static_cast<float>(next(1200));
                    drag.y = static_cast<float>(next(800));
                    break;
                }
                case 3:
                    app.settings.comment_filter = next(2) ? "all" : "open";
                    break;
                case 4:
                    run_ui_command(app, "comment.move",
                                   json::Json{{"id", json::json_uint(next(kThreads) + 1)},
                                              {"x", json::json_f64(next(40) * 6.0)},
                                              {"y", json::json_f64(next(30) * 8.0)}});
                    break;
                case 5:
                    app.canvas_rect[0] = static_cast<float>(next(50)) / 10.0f;
                    break;
                case 6:  // an anchor or its frame moves, by steps of the lattice or by fractions
                    layer_set(layers[next(3)],
                              json::Json{{"x", json::json_f64(next(20) * 6.0 - 60 + next(2) * 0.3)},
                                         {"y", json::json_f64(next(20) * 8.0 - 80)}});
                    break;
                case 7:  // edits that touch no comment and move no anchor
                    if (next(2))
                        layer_set(layers[next(3)], json::Json{{"opacity", json::json_f64(next(10) / 10.0)}});
                    else
                        ASSERT_TRUE(run_ui_command(
                            app, "node.create",
                            json::Json{
                                {"type", "rectangle"}, {"x", 5}, {"y", 5}, {"width", 10}, {"height", 10}}));
                    break;
                case 8: {  // a pin shown alone changes its look, in place or under a filter that drops it
                    std::uint64_t id = next(kThreads) + 1;
                    for (const PinGroup& g : last.groups)
                        if (const PinInfo* p = std::get_if<PinInfo>(&g); p && next(3) == 0) id = p->id;
                    if (!find(app, id)) break;  // deleted by an earlier frame
                    if (next(2))
                        ASSERT_TRUE(run_ui_command(
                            app, "comment.resolve",
                            json::Json{{"id", json::json_uint(id)}, {"resolved", !find(app, id)->resolved}}));
                    else
                        ASSERT_TRUE(
                            run_ui_command(app, "comment.markRead",
                                           json::Json{{"id", json::json_uint(id)}, {"read", next(2) == 0}}));
                    break;
                }
                case 9: {  // a reply: the thread's latest activity, so the pins' order, changes
                    const std::uint64_t id = next(kThreads) + 1;
                    if (!find(app, id)) break;  // deleted by an earlier frame
                    ASSERT_TRUE(run_ui_command(app, "comment.reply",
                                               json::Json{{"id", json::json_uint(id)}, {"text", "ok"}}));
                    break;
                }
                case 10:  // a thread from another person, its time among the others'
                    edit_threads([&](model::Document& doc) {
                        doc.comments.push_back(thread(next_id++, d.p1, "Ann", "new", kNow - next(100'000),
                                                      next(40) * 6.0 - 90, next(30) * 8.0 - 60));
                    });
                    break;
                case 11:
                    edit_threads([&](model::Document& doc) { doc.comments.erase(some_thread(doc)); });
                    break;
                case 12:  // a few pins moved at once, one of them onto another's point
                    edit_threads([&](model::Document& doc) {
                        const std::uint64_t onto = some_thread(doc);
                        for (int k = 0; k < 3; ++k)
                            if (Comment* c = doc.comments.mutate(some_thread(doc))) {
                                c->anchor.reset();
                                c->x = k == 0 ? doc.comments.find(onto)->x : next(40) * 6.0 - 90;
                                c->y = k == 0 ? doc.comments.find(onto)->y : next(30) * 8.0 - 60;
                            }
                    });
                    break;
                case 13: {  // one of the oldest pins moves: the first ones the greedy pass places
                    const std::vector<PinInfo> pins = visible_comment_pins(app);
                    if (pins.empty()) break;
                    const std::uint64_t id = pins[std::min<std::size_t>(next(3), pins.size() - 1)].id;
                    const std::uint64_t onto = pins[next(static_cast<std::uint32_t>(pins.size()))].id;
                    const bool lattice = next(2) == 0;
                    edit_threads([&](model::Document& doc) {
                        Comment* c = doc.comments.mutate(id);
                        const Comment* other = doc.comments.find(onto);
                        c->anchor.reset();
                        c->x = lattice || !other ? next(40) * 6.0 - 90 : other->x;
                        c->y = lattice || !other ? next(30) * 8.0 - 60 : other->y;
                    });
                    break;
                }
                case 14: {  // the oldest pin steps to and fro, each frame checked: for long enough that the
                            // runs of the clusters it leaves outweigh the pins
                    for (int k = 0; k < 24; ++k) {
                        const std::vector<PinInfo> pins = visible_comment_pins(app);
                        if (pins.empty()) break;
                        const std::uint64_t id = pins.front().id;
                        edit_threads([&](model::Document& doc) {
                            Comment* c = doc.comments.mutate(id);
                            c->anchor.reset();
                            c->x += k % 2 ? -6.0 : 6.0;
                        });
                        ASSERT_EQ(comment_pins(app),
                                  plain_groups(visible_comment_pins(app), app.comments.open_thread,
                                               app.comments.pin_drag))
                            << round << " " << frame << " " << k;
                    }
                    break;
                }
                case 15:  // so far that the pins' screen points round to one
                    v.center_x = std::fabs(v.center_x) > 1e10 ? 0.0 : 1e20;
                    v.center_y = v.center_x;
                    break;
                default:
                    v.center_x += (static_cast<double>(next(2001)) - 1000) / 10.0 + 0.3;
                    v.center_y += (static_cast<double>(next(2001)) - 1000) / 7.0;
                    break;
            }
            const PinGroups groups = comment_pins(app);
            ASSERT_EQ(groups, plain_groups(visible_comment_pins(app), app.comments.open_thread,
                                           app.comments.pin_drag))
                << round << " " << frame;
            ASSERT_EQ(comment_pins(app), groups) << round << " " << frame;
            last = groups;
            clustered +=
                static_cast<std::size_t>(std::count_if(groups.groups.begin(), groups.groups.end(),
                                                       [](const PinGroup& g) { return g.index() == 1; }));
        }
    }
    EXPECT_GT(clustered, 1000u);
}

TEST(CommentPins, ClusterBoxesWidenWithTheCount) {
    PinCluster c;
    c.count = 12;
    c.x = 100;
    c.y = 100;
    const PinBox b = pin_box(c);
    EXPECT_EQ(b.x1 - b.x0, 35);
    EXPECT_EQ(b.y0, 72);
    c.count = 9;
    EXPECT_EQ(pin_box(c).x1 - pin_box(c).x0, 28);
}

TEST(CommentPins, TheOpenThreadIsNeverClusteredAndComesLast) {
    Doc d;
    for (std::uint64_t id = 1; id <= 3; ++id)
        d.add(thread(id, d.p1, "Ann", "t", kNow - 30 + id, static_cast<double>(id - 1), 0));
    AppState app = app_with(d.doc);
    app.session.tools.current = engine::Tool::comment;
    app.comments.open_thread = 2;
    const PinGroups groups = comment_pins(app);
    ASSERT_EQ(groups.groups.size(), 2u);
    const PinCluster* c = std::get_if<PinCluster>(&groups.groups[0]);
    ASSERT_NE(c, nullptr);
    const std::span<const std::uint64_t> ids = groups.ids(*c);
    EXPECT_EQ(std::vector<std::uint64_t>(ids.begin(), ids.end()), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(c->x, 601);  // the mean of page x 0 and 2, shown 600 to the right
    ASSERT_TRUE(std::holds_alternative<PinInfo>(groups.groups[1]));
    EXPECT_EQ(std::get<PinInfo>(groups.groups[1]).id, 2u);
}

TEST(CommentPins, EachClusterListsItsOwnThreadsInPinOrder) {
    // Crowded pins make many clusters of many sizes and a few pins alone; the threads' ids run down so
    // that they differ from the pins' indexes. Each group must be the plain pass's cluster: its threads,
    // its count and the mean of its anchors; the pin kept apart comes last.
    Doc d;
    std::uint32_t seed = 2024;
    for (std::uint64_t i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double x = static_cast<double>((seed >> 8) % 4000) / 10.0;
        seed = seed * 1103515245u + 12345u;
        const double y = static_cast<double>((seed >> 8) % 3000) / 10.0;
        d.add(thread(10'000 - 3 * i, d.p1, "Ann", "t", kNow - 1000 + i, x, y));
    }
    AppState app = app_with(d.doc);
    app.session.tools.current = engine::Tool::comment;
    const std::uint64_t open = 10'000 - 3 * 123;
    app.comments.open_thread = open;
    const std::vector<PinInfo> pins = visible_comment_pins(app);
    ASSERT_EQ(pins.size(), 400u);
    std::vector<std::size_t> rest;
    std::vector<geom::Point> centres;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (pins[i].id == open) continue;
        rest.push_back(i);
        centres.push_back({pins[i].x + kPinSize / 2.0, pins[i].y - kPinSize / 2.0});
    }
    const std::vector<std::vector<std::size_t>> plain = greedy_clusters(centres, kClusterDistance);
    const PinGroups groups = comment_pins(app);
    ASSERT_EQ(groups.groups.size(), plain.size() + 1);
    std::size_t clusters = 0, alone = 0;
    for (std::size_t k = 0; k < plain.size(); ++k) {
        if (plain[k].size() == 1) {
            ++alone;
            ASSERT_TRUE(std::holds_alternative<PinInfo>(groups.groups[k])) << k;
            EXPECT_EQ(std::get<PinInfo>(groups.groups[k]), pins[rest[plain[k][0]]]) << k;
            continue;
        }
        ++clusters;
        const PinCluster* c = std::get_if<PinCluster>(&groups.groups[k]);
        ASSERT_NE(c, nullptr) << k;
        std::vector<std::uint64_t> ids;
        double x = 0, y = 0;
        for (const std::size_t j : plain[k]) {
            ids.push_back(pins[rest[j]].id);
            x += pins[rest[j]].x;
            y += pins[rest[j]].y;
        }
        const std::span<const std::uint64_t> listed = groups.ids(*c);
        EXPECT_EQ(std::vector<std::uint64_t>(listed.begin(), listed.end()), ids) << k;
        EXPECT_EQ(c->count, ids.size()) << k;
        EXPECT_EQ(c->x, static_cast<float>(x / static_cast<double>(ids.size()))) << k;
        EXPECT_EQ(c->y, static_cast<float>(y / static_cast<double>(ids.size()))) << k;
    }
    EXPECT_GT(clusters, 30u);
    EXPECT_GT(alone, 3u);
    EXPECT_EQ(std::get<PinInfo>(groups.groups.back()).id, open);
}

// Threads at page points on the first page; the canvas shows page (x, y) at (x + 600, y + 400).
AppState pins_app() {
    Doc d;
    Comment mine = thread(1, d.p1, "You", "mine", kNow - 30, 0, 0);
    Comment theirs = thread(2, d.p1, "Ann", "theirs", kNow - 20, 200, 0);
    Comment resolved = thread(3, d.p1, "Ann", "done", kNow - 10, 400, 0);
    resolved.resolved = true;
    d.add(mine).add(theirs).add(resolved).add(thread(4, d.p2, "Ann", "elsewhere", kNow, 0, 0));
    AppState app = app_with(d.doc);
    app.settings.comment_filter = "open";
    return app;
}

TEST(CommentPins, VisiblePinsFollowTheFilterButKeepTheOpenThread) {
    AppState app = pins_app();
    active_tab(app)->view.comments = false;
    EXPECT_FALSE(comment_pins_shown(app));
    app.session.tools.current = engine::Tool::comment;
    EXPECT_TRUE(comment_pins_shown(app));
    std::vector<PinInfo> pins = visible_comment_pins(app);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].id, 1u);  // oldest activity first
    EXPECT_EQ(pins[0].x, 600);
    EXPECT_EQ(pins[0].y, 400);
    EXPECT_TRUE(pins[0].mine);
    comment_draft_begin(app, 3);  // filtered out, open all the same, and last
    pins = visible_comment_pins(app);
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[2].id, 3u);
    EXPECT_TRUE(pins[2].resolved);
}

TEST(CommentPins, PressDragAndReleaseOnPins) {
    AppState app = pins_app();
    app.session.tools.current = engine::Tool::comment;
    // Another person's pin: dragging doesn't move it; the release opens the thread.
    const float ax = 800 + 14, ay = 400 - 14;
    EXPECT_TRUE(comment_pin_pointer(app, {ax, ay, true, true}).taken);
    EXPECT_EQ(comment_pin_pointer(app, {ax + 30, ay, false, true}).cursor, PinCursor::pointing_hand);
    comment_pin_pointer(app, {ax + 30, ay, false, false});
    EXPECT_EQ(app.comments.open_thread, 2u);
    EXPECT_EQ(find(app, 2)->x, 200);
    // Clicking it again closes it.
    comment_pin_pointer(app, {ax, ay, true, true});
    comment_pin_pointer(app, {ax, ay, false, false});
    EXPECT_FALSE(app.comments.open_thread);
    // One's own pin moved 3 points is a click; moved further it is a move.
    const float mx = 600 + 14, my = 400 - 14;
    comment_pin_pointer(app, {mx, my, true, true});
    comment_pin_pointer(app, {mx + 3, my, false, true});
    comment_pin_pointer(app, {mx + 3, my, false, false});
    EXPECT_EQ(app.comments.open_thread, 1u);
    EXPECT_EQ(find(app, 1)->x, 0);
    comment_pin_pointer(app, {mx, my, true, true});
    EXPECT_EQ(comment_pin_pointer(app, {mx + 50, my + 10, false, true}).cursor, PinCursor::grabbing);
    // While dragged, the pin is drawn at the drag's point.
    EXPECT_EQ(visible_comment_pins(app).back().x, 650);
    comment_pin_pointer(app, {mx + 50, my + 10, false, false});
    EXPECT_EQ(find(app, 1)->x, 50);
    EXPECT_EQ(find(app, 1)->y, 10);
    EXPECT_EQ(app.comments.pin_drag.phase, PinDragPhase::none);
    // Empty canvas closes the open thread; with the Comment tool the click goes on to the tool.
    ASSERT_TRUE(app.comments.open_thread);
    EXPECT_FALSE(comment_pin_pointer(app, {100, 700, true, true}).taken);
    EXPECT_FALSE(app.comments.open_thread);
}

TEST(CommentPins, NoPinsTakeThePointerWhenNoneShow) {
    AppState app = pins_app();
    active_tab(app)->view.comments = false;
    EXPECT_FALSE(comment_pin_pointer(app, {614, 386, true, true}).taken);
    EXPECT_FALSE(app.comments.open_thread);
    // An open thread shows every pin.
    comment_draft_begin(app, 3);
    EXPECT_TRUE(comment_pin_pointer(app, {614, 386, true, true}).taken);
}

TEST(CommentPins, ACloseClusterZoomsOntoItsThreads) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "a", kNow - 2, 0, 0)).add(thread(2, d.p1, "Bob", "b", kNow - 1, 10, 0));
    AppState app = app_with(d.doc);
    app.session.tools.current = engine::Tool::comment;
    ASSERT_EQ(comment_pins(app).groups.size(), 1u);
    const double zoom = active_tab(app)->view.zoom;
    EXPECT_EQ(comment_pin_pointer(app, {610, 390, true, true}).cursor, PinCursor::zoom_in);
    EXPECT_NE(active_tab(app)->view.zoom, zoom);
}

TEST(CommentPins, ADraftShowsThePinsWhileCommentsAreOff) {
    AppState app = pins_app();
    active_tab(app)->view.comments = false;
    auto avatars = [&] {
        ui_support::RecordingPainter painter;
        paint_comment_pins(app, {painter, nullptr, 1}, std::nullopt);
        std::size_t n = 0;
        for (const ui_support::PaintShape* s : painter.of_kind(ui_support::PaintShape::Kind::circle))
            n += s->radius == 11;
        return n;
    };
    EXPECT_EQ(avatars(), 0u);
    start_comment_draft_at(app, 100, 100);
    ASSERT_TRUE(app.comment_draft);
    EXPECT_EQ(app.session.tools.current, engine::Tool::move);
    EXPECT_EQ(avatars(), 2u);  // the open threads of the page
    EXPECT_TRUE(comment_pin_pointer(app, {614, 386, true, true}).taken);
}

// ---- Presentation

TEST(CommentPresent, OnlyThePresentedFramesThreadsInItsVisiblePart) {
    testing::PanelInputBuilder b;
    const engine::NodeId frame = b.add(model::Frame{}, "Screen", 100, 100, 200, 200);
    const engine::NodeId other = b.add(model::Frame{}, "Other", 400, 100, 200, 200);
    auto pinned = [&](std::uint64_t id, engine::NodeId anchor, double x, double y) {
        Comment c = thread(id, b.page(), "Ann", "x", kNow - id, x, y);
        c.anchor = anchor;
        b.document().comments.push_back(c);
    };
    pinned(1, frame, 10, 10);
    pinned(2, frame, 10, 10);    // the same point: a second pin, no cluster
    pinned(3, frame, 150, 150);  // outside the visible part
    pinned(4, other, 10, 10);
    AppState app = app_with(b.document());
    const PresentPlacement at{20, 30, 2, 0, 0, 100, 100};
    std::vector<PinInfo> pins = present_comment_pins(app, frame, at);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].id, 2u);
    EXPECT_EQ(pins[0].x, 40);
    EXPECT_EQ(pins[0].y, 50);
    EXPECT_EQ(pins[1].id, 1u);
    // Clicking a pin twice opens and closes its card.
    present_pin_clicked(app, 1);
    EXPECT_EQ(present_card_pin(app, pins)->id, 1u);
    present_pin_clicked(app, 1);
    EXPECT_FALSE(app.comments.open_thread);
    // A draft from before presenting is dropped; the toggle off closes the card.
    app.comment_draft = CommentDraft{1, 1, "x"};
    EXPECT_FALSE(present_card_pin(app, pins));
    EXPECT_FALSE(app.comment_draft);
    present_pin_clicked(app, 2);
    present_comments_off(app);
    EXPECT_FALSE(app.comments.open_thread);
    // An open thread of another frame has no pin here and closes.
    comment_draft_begin(app, 4);
    pins = present_comment_pins(app, frame, at);
    EXPECT_FALSE(present_card_pin(app, pins));
    EXPECT_FALSE(app.comments.open_thread);
}

// ---- Arrow keys

AppState stepping_app() {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "apple", kNow - 30))
        .add(thread(2, d.p1, "Bob", "banana", kNow - 20))
        .add(thread(3, d.p2, "Cy", "apricot", kNow - 10));
    AppState app = app_with(d.doc);
    app.session.tools.current = engine::Tool::comment;
    return app;
}

TEST(CommentKeys, StepsThroughThePanelsListWithoutWrapping) {
    AppState app = stepping_app();
    ASSERT_TRUE(run_comment_next(app, 1));
    EXPECT_EQ(app.comments.open_thread, 3u);  // newest first
    EXPECT_TRUE(app.comments.scroll_to_open);
    EXPECT_EQ(app.comments.focus_reply_at, 0u);
    run_comment_next(app, 1);
    run_comment_next(app, 1);
    run_comment_next(app, 1);
    EXPECT_EQ(app.comments.open_thread, 1u);
    comment_draft_reset(app);
    run_comment_next(app, -1);
    EXPECT_EQ(app.comments.open_thread, 1u);  // Up with none open: the last
    // With a search only the matching threads.
    comment_draft_reset(app);
    app.settings.comment_search = "ap";
    run_comment_next(app, 1);
    EXPECT_EQ(app.comments.open_thread, 3u);
    run_comment_next(app, 1);
    EXPECT_EQ(app.comments.open_thread, 1u);
    // Nowhere to go: no answer, and no error on the status line.
    app.settings.comment_search = "zebra";
    app.status = {};
    EXPECT_FALSE(run_comment_next(app, 1));
    EXPECT_EQ(app.status.text, "");
}

TEST(CommentKeys, UiKeyStepsWithTheCommentTool) {
    AppState app = stepping_app();
    const ControlOutcome down = ui_control(app, "ui.key", json::Json{{"key", "ArrowDown"}});
    ASSERT_TRUE(down);
    ASSERT_TRUE(down->contains("comment"));
    EXPECT_EQ((*down)["comment"]["id"], 3);
    EXPECT_EQ(app.comments.open_thread, 3u);
    app.settings.comment_search = "zebra";
    const ControlOutcome none = ui_control(app, "ui.key", json::Json{{"key", "Down"}});
    ASSERT_TRUE(none);
    EXPECT_TRUE((*none)["comment"].is_null());
}

TEST(CommentKeys, UiKeyStepsEvenWithALayerSelected) {
    testing::PanelInputBuilder b;
    const engine::NodeId rect = b.add(model::Rectangle{}, "Box", 10, 10, 50, 50);
    b.document().comments.push_back(thread(1, b.page(), "Ann", "x", kNow - 5));
    AppState app = app_with(b.document());
    active_tab(app)->selection = {rect};
    app.session.tools.current = engine::Tool::comment;
    const ControlOutcome down = ui_control(app, "ui.key", json::Json{{"key", "Down"}});
    ASSERT_TRUE(down);
    EXPECT_EQ((*down)["comment"]["id"], 1);
    EXPECT_EQ(active_tab(app)->document->nodes.find(rect)->transform.f, 10);  // not nudged
}

TEST(CommentKeys, TheCanvasLeavesArrowsAndEscapeToTheComments) {
    testing::PanelInputBuilder b;
    const engine::NodeId rect = b.add(model::Rectangle{}, "Box", 10, 10, 50, 50);
    b.document().comments.push_back(thread(1, b.page(), "Ann", "x", kNow - 5));
    AppState app = app_with(b.document());
    active_tab(app)->selection = {rect};
    app.session.tools.current = engine::Tool::comment;
    comment_draft_begin(app, 1);
    auto press = [&](std::string key) {
        KeyboardEvent e;
        e.key = key;
        e.physical = key;
        key_dispatch(app, std::span(&e, 1), 0, false);
    };
    press("Down");
    EXPECT_EQ(active_tab(app)->document->nodes.find(rect)->transform.f, 10);
    press("Escape");
    EXPECT_EQ(app.session.tools.current, engine::Tool::comment);
    EXPECT_EQ(active_tab(app)->selection, std::vector<engine::NodeId>{rect});
    // With nothing of the comments showing, Escape is the canvas's again.
    comment_draft_reset(app);
    press("Escape");
    EXPECT_EQ(app.session.tools.current, engine::Tool::move);
}

TEST(CommentKeys, WhenTheArrowsStep) {
    AppState app = stepping_app();
    EXPECT_TRUE(comment_arrows_apply(app, std::nullopt));
    EXPECT_FALSE(comment_arrows_apply(app, ui_support::key_id("comment_search")));
    comment_draft_begin(app, 2);
    EXPECT_TRUE(comment_arrows_apply(app, comment_reply_id(2)));
    app.comments.reply_text = "typed";
    EXPECT_FALSE(comment_arrows_apply(app, comment_reply_id(2)));
    app.comments.reply_text.clear();
    app.comments.edit = MessageEdit{2, 0, "x"};
    EXPECT_FALSE(comment_arrows_apply(app, std::nullopt));
    app.comments.edit.reset();
    app.comments.mentions.candidates = {"Ann"};
    app.comments.mentions.box = comment_reply_id(2);
    EXPECT_FALSE(comment_arrows_apply(app, std::nullopt));
    app.comments.mentions.clear();
    app.comment_draft = CommentDraft{};
    EXPECT_FALSE(comment_arrows_apply(app, std::nullopt));
    app.comment_draft.reset();
    app.session.tools.current = engine::Tool::move;
    EXPECT_FALSE(comment_arrows_apply(app, std::nullopt));
}

// ---- Drawn

using ui_support::PaintShape;

struct PanelRig {
    AppState app;
    testing::HeadlessUi h{300, 700};
    explicit PanelRig(model::Document doc) : app(app_with(std::move(doc))) {
        app.session.tools.current = engine::Tool::comment;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { comments_panel(app, ui); });
    }
    std::vector<const PaintShape*> texts(std::string_view text) const {
        std::vector<const PaintShape*> out;
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) out.push_back(s);
        return out;
    }
};

TEST(CommentsPanelDrawn, RowsShowAndAClickOpensTheThread) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "first", kNow - 100)).add(thread(2, d.p1, "Bob", "second", kNow - 50));
    PanelRig rig(d.doc);
    rig.frames();
    EXPECT_FALSE(rig.texts("Comments").empty());
    ASSERT_EQ(rig.texts("first").size(), 1u);
    EXPECT_TRUE(rig.texts("Open").empty());  // no notice at the resting filter
    const ui_support::Rect r = rig.texts("first").front()->rect;
    rig.h.click(r.x0 + 2, (r.y0 + r.y1) / 2);
    rig.frames(3);
    EXPECT_EQ(rig.app.comments.open_thread, 1u);
    // Another filter shows its notice, and "Show open" goes back to Open.
    rig.app.settings.comment_filter = "resolved";
    rig.frames();
    EXPECT_FALSE(rig.texts("No matching comments").empty());
    ASSERT_EQ(rig.texts("Show open").size(), 1u);
    const ui_support::Rect link = rig.texts("Show open").front()->rect;
    rig.h.click((link.x0 + link.x1) / 2, (link.y0 + link.y1) / 2);
    rig.frames(3);
    EXPECT_EQ(rig.app.settings.comment_filter, "open");
    EXPECT_TRUE(rig.texts("Show open").empty());
}

TEST(CommentsPanelDrawn, ASearchOfSpacesIsKeptAsTypedAndHidesNothing) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "first", kNow - 100)).add(thread(2, d.p1, "Bob", "second", kNow - 50));
    PanelRig rig(d.doc);
    rig.frames();
    ASSERT_FALSE(rig.texts("Search comments").empty());
    const ui_support::Rect r = rig.texts("Search comments").front()->rect;
    rig.h.click(r.x0 + 4, (r.y0 + r.y1) / 2);
    rig.frames(3);
    rig.h.type("   ");
    rig.frames(2);
    rig.h.key("Enter");
    rig.frames(2);
    EXPECT_EQ(rig.app.settings.comment_search, "   ");
    EXPECT_EQ(rig.texts("first").size(), 1u);
    EXPECT_EQ(rig.texts("second").size(), 1u);
    EXPECT_TRUE(rig.texts("No matching comments").empty());
}

TEST(CommentsPanelDrawn, TheAccessTreeNamesTheControlsAndOpensARow) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "first", kNow - 100)).add(thread(2, d.p1, "Bob", "second", kNow - 50));
    PanelRig rig(d.doc);
    set_access_tree_active(rig.h.memory, true);
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            rig.h.frame([&](ui_support::Ui& ui) {
                start_access_frame(ui.memory());
                start_accessibility_frame(ui.memory());
                comments_panel(rig.app, ui);
            });
    };
    const auto node = [&](std::string_view label) -> const TreeNode* {
        for (const auto& [id, n] : frame_access_tree(rig.h.memory).nodes)
            if (n.label == label) return &n;
        return nullptr;
    };
    frames(1);
    const TreeNode* filter = node("Filter and sort");
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->role, TreeRole::button);
    EXPECT_EQ(filter->selected, false);  // Open is the resting filter
    EXPECT_EQ(filter->toggled, Toggled::off);
    // The search field names itself, empty or holding a search, and while it is typed in.
    const auto search = [&]() -> const AccessNode* {
        for (const auto& [id, n] : accessibility_frame(rig.h.memory).nodes)
            if (n.role == AccessRole::text_field) return &n;
        return nullptr;
    };
    ASSERT_TRUE(search());
    EXPECT_EQ(search()->name, "Search comments");
    EXPECT_EQ(search()->value, "");
    rig.app.settings.comment_search = "fir";
    frames(1);
    ASSERT_TRUE(search());
    EXPECT_EQ(search()->name, "Search comments");
    EXPECT_EQ(search()->value, "fir");
    const ui_support::Rect field = search()->bounds;
    rig.h.click(field.x0 + 4, (field.y0 + field.y1) / 2);
    frames(3);
    rig.h.type("first");  // over the whole text, which a click selects
    frames(2);
    ASSERT_TRUE(search());
    EXPECT_EQ(search()->name, "Search comments");
    EXPECT_EQ(search()->value, "first");
    rig.h.key("Enter");
    frames(2);
    EXPECT_EQ(rig.app.settings.comment_search, "first");
    rig.app.settings.comment_search.clear();
    // Every filter but Open, All comments among them, reports the button selected.
    for (const char* f : {"all", "resolved", "mine", "unread"}) {
        rig.app.settings.comment_filter = f;
        frames(1);
        ASSERT_TRUE(node("Filter and sort")) << f;
        EXPECT_EQ(node("Filter and sort")->selected, true) << f;
        EXPECT_EQ(node("Filter and sort")->toggled, Toggled::on) << f;
    }
    rig.app.settings.comment_filter = "open";
    frames(1);
    EXPECT_EQ(node("Filter and sort")->selected, false);
    // A client's action on a row is a click at its centre: it opens that thread, and the other row's
    // action opens the other.
    for (const auto& [label, id] : {std::pair{"Ann: first", 1u}, std::pair{"Bob: second", 2u}}) {
        const TreeNode* row = node(label);
        ASSERT_TRUE(row) << label;
        EXPECT_EQ(row->role, TreeRole::button);
        for (ui_support::InputEvent& e : click_events(row->bounds))
            rig.h.queue.push(std::move(e));
        frames(3);
        EXPECT_EQ(rig.app.comments.open_thread, id) << label;
    }
}

TEST(CommentsPanelDrawn, MarkAllAsReadFromTheMenuKeepsFilterSortAndRows) {
    Doc d;
    Comment a = thread(1, d.p1, "Ann", "first", kNow - 100);
    a.read_by = std::vector<std::string>{"Ann"};
    Comment b = thread(2, d.p1, "Bob", "second", kNow - 50);
    b.read_by = std::vector<std::string>{"Bob"};
    d.add(a).add(b);
    PanelRig rig(d.doc);
    rig.app.settings.comment_filter = "all";
    rig.frames();
    const auto dots = [&] {
        std::size_t n = 0;
        for (const PaintShape* s : rig.h.painter.of_kind(PaintShape::Kind::circle))
            n += s->radius == 3.5f;
        return n;
    };
    EXPECT_EQ(dots(), 2u);
    // The filter button sits at the header's right end, 8 from the edge.
    const ui_support::Rect title = rig.texts("Comments").front()->rect;
    rig.h.click(300 - 8 - 12, (title.y0 + title.y1) / 2);
    rig.frames(3);
    ASSERT_EQ(rig.texts("Mark all as read").size(), 1u);
    const ui_support::Rect item = rig.texts("Mark all as read").front()->rect;
    rig.h.click(item.x0 + 2, (item.y0 + item.y1) / 2);
    rig.frames(3);
    EXPECT_TRUE(rig.texts("Mark all as read").empty());  // the menu closed
    EXPECT_EQ(dots(), 0u);
    EXPECT_EQ(rig.texts("first").size(), 1u);
    EXPECT_EQ(rig.texts("second").size(), 1u);
    EXPECT_EQ(rig.app.settings.comment_filter, "all");
    EXPECT_EQ(rig.app.settings.comment_sort, "date");
    EXPECT_FALSE(model::thread_is_unread(*find(rig.app, 1), "You"));
}

TEST(CommentsPanelDrawn, OnlyRowsOnScreenDrawButEveryRowKeepsItsHeight) {
    Doc d;
    for (std::uint64_t i = 1; i <= 60; ++i)
        d.add(thread(i, d.p1, "You", i % 4 == 0 ? "a\nb\nc\nd" : "body " + std::to_string(i), kNow - i));
    PanelRig rig(d.doc);
    float end = 0;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            rig.h.frame([&](ui_support::Ui& ui) {
                comments_panel(rig.app, ui);
                end = ui.layout_cursor().y;
            });
    };
    frames(1);
    // Newest first: thread 1 at the top, thread 59 far below the 700-point window.
    EXPECT_EQ(rig.texts("body 1").size(), 1u);
    EXPECT_TRUE(rig.texts("body 59").empty());
    EXPECT_LT(rig.texts("You").size(), 12u);  // only the rows shown draw their authors
    // Every row takes its height, shown or not: 45 rows of one line, 15 of three.
    const float first_top = rig.texts("body 1").front()->rect.y0 - 38;
    EXPECT_NEAR(end - first_top, 45 * 68 + 15 * 100, 0.5f);
    // An edit far below the window makes that row taller at once.
    ASSERT_TRUE(run_ui_command(rig.app, "comment.edit", json::Json{{"id", 57}, {"text", "x\ny\nz"}}));
    frames(1);
    EXPECT_NEAR(end - first_top, 45 * 68 + 15 * 100 + 32, 0.5f);
    // Scrolled to an open thread below, that row draws, centred, and the top rows no longer do.
    rig.app.comments.open_thread = 50;
    rig.app.comments.scroll_to_open = true;
    frames(3);
    EXPECT_TRUE(rig.texts("body 1").empty());
    ASSERT_EQ(rig.texts("body 50").size(), 1u);
    const ui_support::Rect body = rig.texts("body 50").front()->rect;
    EXPECT_NEAR(body.y0 - 38 + 34, 350, 2);  // a row of 68 centred in the window
}

TEST(CommentsPanelDrawn, RowsOutOfViewAreListedToClientsAndOpenTheirThread) {
    Doc d;
    for (std::uint64_t i = 1; i <= 60; ++i)
        d.add(thread(i, d.p1, "Ann", "body " + std::to_string(i), kNow - i));
    PanelRig rig(d.doc);
    set_access_tree_active(rig.h.memory, true);
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            rig.h.frame([&](ui_support::Ui& ui) {
                start_access_frame(ui.memory());
                start_accessibility_frame(ui.memory());
                comments_panel(rig.app, ui);
            });
    };
    const auto row = [&](std::uint64_t id) -> std::pair<ui_support::WidgetId, const TreeNode*> {
        for (const auto& [wid, n] : frame_access_tree(rig.h.memory).nodes)
            if (n.label == "Ann: body " + std::to_string(id)) return {wid, &n};
        return {0, nullptr};
    };
    frames(1);
    // Every row is listed, in the list's order, whether it is drawn or not; those out of view say so,
    // and are not showing to a client.
    std::vector<ui_support::WidgetId> rows;
    for (ui_support::WidgetId id : frame_access_tree(rig.h.memory).order)
        if (frame_access_tree(rig.h.memory).nodes.at(id).label.starts_with("Ann: ")) rows.push_back(id);
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows.front(), row(1).first);
    EXPECT_EQ(rows.back(), row(60).first);
    ASSERT_TRUE(row(1).second && row(59).second);
    EXPECT_FALSE(row(1).second->clipped);
    EXPECT_TRUE(row(59).second->clipped);
    EXPECT_GT(row(59).second->bounds.y0, 700);
    EXPECT_TRUE(rig.texts("body 59").empty());
    const platform::AtspiTree published =
        atspi_snapshot(frame_access_tree(rig.h.memory), "w", std::nullopt, 1);
    for (const platform::AtspiNode& n : published.nodes) {
        if (n.name == "Ann: body 1") EXPECT_TRUE(platform::has_state(n, platform::AtspiState::showing));
        if (n.name == "Ann: body 59") {
            EXPECT_FALSE(platform::has_state(n, platform::AtspiState::showing));
            EXPECT_TRUE(platform::has_state(n, platform::AtspiState::visible));
            EXPECT_TRUE(n.actionable);
        }
    }
    // A client's action on a row out of view opens its thread, and the row comes into view; then one
    // on a row in view (a click at its centre) opens that one.
    const std::uint64_t far[] = {row(59).first};
    queue_client_actions(rig.app, rig.h.memory, far);
    for (ui_support::InputEvent& e : rig.app.pending_input)
        rig.h.queue.push(std::move(e));
    rig.app.pending_input.clear();
    frames(3);
    EXPECT_EQ(rig.app.comments.open_thread, 59u);
    EXPECT_EQ(rig.texts("body 59").size(), 1u);
    ASSERT_TRUE(row(59).second);
    EXPECT_FALSE(row(59).second->clipped);
    const std::uint64_t near[] = {row(55).first};
    ASSERT_TRUE(row(55).second);
    ASSERT_FALSE(row(55).second->clipped);
    queue_client_actions(rig.app, rig.h.memory, near);
    EXPECT_FALSE(rig.app.pending_input.empty());  // a click, not an activation by id
    for (ui_support::InputEvent& e : rig.app.pending_input)
        rig.h.queue.push(std::move(e));
    rig.app.pending_input.clear();
    frames(3);
    EXPECT_EQ(rig.app.comments.open_thread, 55u);
}

TEST(CommentPinsDrawn, BadgesChecksAndClusterCounts) {
    ui_support::RecordingPainter painter;
    const CommentPaint p{painter, nullptr, 1};
    PinInfo pin;
    pin.author = "Ann";
    pin.x = 10;
    pin.y = 50;
    pin.unread = true;
    pin.resolved = true;
    paint_comment_pin(p, pin_box(pin), pin, false);
    std::vector<float> radii;
    for (const PaintShape* s : painter.of_kind(PaintShape::Kind::circle))
        radii.push_back(s->radius);
    EXPECT_NE(std::find(radii.begin(), radii.end(), 4.5f), radii.end());  // the unread badge
    const auto circles = painter.of_kind(PaintShape::Kind::circle);
    const auto avatar =
        std::find_if(circles.begin(), circles.end(), [](const PaintShape* s) { return s->radius == 11; });
    ASSERT_NE(avatar, circles.end());
    EXPECT_EQ((*avatar)->colour, (ui_support::Colour{0x96, 0x96, 0x96, 255}));  // resolved: grey
    bool check = false;
    for (const PaintShape* s : painter.of_kind(PaintShape::Kind::polyline))
        check = check || (!s->closed && s->colour == kCommentAccent);
    EXPECT_TRUE(check);
    // The bubble's square corner sits on the comment's point.
    const std::vector<ui_support::Point> outline = pin_bubble_points(pin_box(pin));
    EXPECT_EQ(outline.back(), (ui_support::Point{10, 50}));
}

struct CardRig {
    AppState app;
    testing::HeadlessUi h{800, 600};
    explicit CardRig(model::Document doc) : app(app_with(std::move(doc))) {
        app.canvas_rect = {0, 0, 800, 600};
        app.session.tools.current = engine::Tool::comment;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { comment_overlays(app, ui); });
    }
    bool shows(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) return true;
        return false;
    }
};

TEST(CommentCardDrawn, TheReplyBoxSuggestsInsertsAndPosts) {
    Doc d;
    d.add(thread(1, d.p1, "Ann Lee", "Tighter?", kNow - 60))
        .add(thread(2, d.p1, "Andy", "Sure", kNow - 30, 500, 500));
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.app.comments.focus_reply_at = 0;
    rig.frames(2);
    EXPECT_TRUE(rig.shows("Comment"));
    EXPECT_TRUE(rig.shows("Tighter?"));
    rig.h.type("ok @an");
    rig.frames(2);
    EXPECT_EQ(rig.app.comments.reply_text, "ok @an");
    EXPECT_EQ(rig.app.comments.mentions.candidates, (std::vector<std::string>{"Andy", "Ann Lee"}));
    EXPECT_TRUE(rig.shows("Ann Lee"));
    // Down, then Enter inserts the second name and posts nothing.
    rig.h.key("Down");
    rig.frames(2);
    rig.h.key("Enter");
    rig.frames(2);
    EXPECT_EQ(rig.app.comments.reply_text, "ok @Ann Lee ");
    EXPECT_TRUE(find(rig.app, 1)->replies.empty());
    // Enter with no list posts the reply and empties the box.
    rig.h.key("Enter");
    rig.frames(2);
    ASSERT_EQ(find(rig.app, 1)->replies.size(), 1u);
    EXPECT_EQ(find(rig.app, 1)->replies[0].text, "ok @Ann Lee");
    EXPECT_EQ(rig.app.comments.reply_text, "");
    // Escape closes the card.
    rig.h.key("Escape");
    rig.frames(2);
    EXPECT_FALSE(rig.app.comments.open_thread);
}

// The drawn shapes of a card, found by kind and place.
const PaintShape* galley_of(const CardRig& rig, std::string_view text) {
    for (const auto* s : rig.h.painter.of_kind(PaintShape::Kind::galley))
        if (s->text == text) return s;
    return nullptr;
}

std::optional<ui_support::Rect> fill_of(const CardRig& rig, float radius, float width) {
    for (const auto* s : rig.h.painter.of_kind(PaintShape::Kind::fill_rect))
        if (s->radius == radius && (width == 0 || std::abs(s->rect.width() - width) < 0.5f)) return s->rect;
    return std::nullopt;
}

// Shapes painted with a point or their centre inside `r` (clips aside).
std::size_t shapes_in(const CardRig& rig, ui_support::Rect r) {
    std::size_t n = 0;
    for (const PaintShape& s : rig.h.painter.shapes()) {
        if (s.kind == PaintShape::Kind::push_clip || s.kind == PaintShape::Kind::pop_clip) continue;
        bool in = r.contains({(s.rect.x0 + s.rect.x1) / 2, (s.rect.y0 + s.rect.y1) / 2});
        for (const ui_support::Point& p : s.points)
            in = in || r.contains(p);
        n += in;
    }
    return n;
}

// The avatars of the card's messages (radius 12, at the left, unlike the send button), top to bottom.
std::vector<ui_support::Point> avatar_centres(const CardRig& rig) {
    std::vector<ui_support::Point> out;
    for (const auto* s : rig.h.painter.of_kind(PaintShape::Kind::circle))
        if (s->radius == 12 && !s->points.empty() && s->width == 0) out.push_back(s->points.front());
    if (out.empty()) return out;
    const float left = std::min_element(out.begin(), out.end(), [](auto a, auto b) { return a.x < b.x; })->x;
    std::erase_if(out, [&](ui_support::Point p) { return p.x != left; });
    return out;
}

TEST(CommentCardDrawn, MentionsOfPeopleAreSemiboldInTheAccent) {
    const std::string text = "hi @ann lee, and a@Ann Lee, @You";
    Doc d;
    d.add(thread(1, d.p1, "Bob", text, kNow - 60)).add(thread(2, d.p1, "Ann Lee", "x", kNow - 30, 500, 500));
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.frames(2);
    const PaintShape* body = galley_of(rig, text);
    ASSERT_NE(body, nullptr);
    const std::vector<ui_support::GalleySpan> spans{{3, 11, kCommentAccent}, {28, 32, kCommentAccent}};
    EXPECT_EQ(body->galley->key.spans, spans);  // not the one after a letter
    std::size_t tinted = 0;
    for (const ui_support::GalleyGlyph& g : body->galley->glyphs) {
        if (!g.tinted) continue;
        ++tinted;
        EXPECT_TRUE((g.cluster_start >= 3 && g.cluster_start < 11) || g.cluster_start >= 28)
            << g.cluster_start;
    }
    EXPECT_EQ(tinted, 8u + 4u);
    for (const text::LayoutGlyph& g : body->galley->layout->glyphs) {
        const bool mention = (g.cluster_start >= 3 && g.cluster_start < 11) || g.cluster_start >= 28;
        EXPECT_EQ(body->galley->layout->styles.at(g.style).font_style, mention ? "SemiBold" : "Regular");
    }
}

TEST(CommentCardDrawn, ALongThreadScrollsInsideTheCanvas) {
    Doc d;
    Comment c = thread(1, d.p1, "Ann", "first", kNow - 1000);
    for (int i = 0; i < 30; ++i)
        c.replies.push_back(reply("Bob", "reply " + std::to_string(i), kNow - 900 + i));
    d.add(c);
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.frames(3);
    const std::optional<ui_support::Rect> card = fill_of(rig, 12, 0);
    ASSERT_TRUE(card);
    EXPECT_GE(card->y0, 8);
    EXPECT_LE(card->y1, 600 - 8);
    // The messages sit in a view 320 high; the last reply lies below it and the reply box under it.
    std::optional<ui_support::Rect> view;
    for (const auto* s : rig.h.painter.of_kind(PaintShape::Kind::push_clip))
        if (s->rect.height() == 320) view = s->rect;
    ASSERT_TRUE(view);
    ASSERT_NE(galley_of(rig, "reply 29"), nullptr);
    EXPECT_GT(galley_of(rig, "reply 29")->rect.y0, view->y1);
    const std::optional<ui_support::Rect> box = fill_of(rig, 6, 276);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->y0, view->y1, 0.5f);
    // The wheel over the messages scrolls to the end and no further; the card stays where it was.
    rig.h.move((view->x0 + view->x1) / 2, (view->y0 + view->y1) / 2);
    ui_support::InputEvent wheel;
    wheel.kind = ui_support::InputEvent::Kind::wheel;
    wheel.y = -100;
    rig.h.queue.push(wheel);
    rig.frames(3);
    const ui_support::Rect last = galley_of(rig, "reply 29")->rect;
    EXPECT_LE(last.y1, view->y1);
    EXPECT_GT(last.y0, view->y1 - 60);
    EXPECT_LT(galley_of(rig, "first")->rect.y1, view->y0);
    EXPECT_EQ(fill_of(rig, 12, 0), card);
}

TEST(CommentCardDrawn, TheThumbDragsTheMessages) {
    Doc d;
    Comment c = thread(1, d.p1, "Ann", "first", kNow - 1000);
    for (int i = 0; i < 30; ++i)
        c.replies.push_back(reply("Bob", "reply " + std::to_string(i), kNow - 900 + i));
    d.add(c);
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.frames(3);
    std::optional<ui_support::Rect> view;
    for (const auto* s : rig.h.painter.of_kind(PaintShape::Kind::push_clip))
        if (s->rect.height() == 320) view = s->rect;
    ASSERT_TRUE(view);
    const auto thumb = [&] { return fill_of(rig, 2, 4); };
    const std::optional<ui_support::Rect> card = fill_of(rig, 12, 0);
    ASSERT_TRUE(thumb());
    const ui_support::Rect start = *thumb();
    EXPECT_NEAR(start.y0, view->y0, 0.5f);
    EXPECT_NEAR(start.x1, view->x1, 0.5f);
    const float first_top = galley_of(rig, "first")->rect.y0;
    // Grabbed at its middle and pulled 40 down, the thumb follows the pointer and the messages move
    // further, by as much as the thumb's travel stands for.
    const float x = start.x1 - 2, grab = (start.y0 + start.y1) / 2;
    rig.h.move(x, grab);
    rig.frames(1);
    rig.h.button(true);
    rig.frames(1);
    rig.h.move(x, grab + 40);
    rig.frames(2);
    ASSERT_TRUE(thumb());
    EXPECT_NEAR(thumb()->y0, start.y0 + 40, 0.5f);
    EXPECT_LT(galley_of(rig, "first")->rect.y0, first_top - 40);
    // Past the end of the track: the last reply at the bottom of the view, the thumb at its end.
    rig.h.move(x, view->y1 + 100);
    rig.frames(2);
    EXPECT_NEAR(thumb()->y1, view->y1, 0.5f);
    ASSERT_NE(galley_of(rig, "reply 29"), nullptr);
    EXPECT_LE(galley_of(rig, "reply 29")->rect.y1, view->y1);
    EXPECT_GT(galley_of(rig, "reply 29")->rect.y0, view->y1 - 60);
    rig.h.button(false);
    rig.frames(2);
    EXPECT_NEAR(thumb()->y1, view->y1, 0.5f);  // it stays where it was let go
    // A press on the track above the thumb brings the thumb's middle there; the card stays put and
    // no message's button took the press.
    const float h = thumb()->height();
    rig.h.click(x, view->y0 + h / 2 + 10);
    rig.frames(2);
    EXPECT_NEAR(thumb()->y0, view->y0 + 10, 0.5f);
    EXPECT_EQ(fill_of(rig, 12, 0), card);
    EXPECT_FALSE(rig.shows("Edit"));
    EXPECT_TRUE(rig.app.comments.open_thread);
}

TEST(CommentCardDrawn, ALongReplyScrollsInsideItsBox) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "Tighter?", kNow - 60));
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.app.comments.focus_reply_at = 0;
    rig.frames(2);
    // The box grows a line at a time up to six lines, then keeps its height and so does the card.
    std::vector<float> heights, cards;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            rig.h.key("Enter", true);
            rig.frames(1);
        }
        rig.h.type("line " + std::to_string(i));
        rig.frames(2);
        ASSERT_TRUE(fill_of(rig, 6, 276));
        heights.push_back(fill_of(rig, 6, 276)->height());
        cards.push_back(fill_of(rig, 12, 0)->height());
    }
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_GT(heights[i], heights[i - 1] + 8) << i;
    for (std::size_t i = 6; i < heights.size(); ++i) {
        EXPECT_EQ(heights[i], heights[5]) << i;
        EXPECT_EQ(cards[i], cards[5]) << i;
    }
    const ui_support::Rect box = *fill_of(rig, 6, 276);
    const std::string text = rig.app.comments.reply_text;
    // The caret's line, the last, shows at the bottom; the first lines lie above the box, clipped.
    const auto shown = [&] { return galley_of(rig, text)->rect; };
    ASSERT_NE(galley_of(rig, text), nullptr);
    EXPECT_LT(shown().y0, box.y0);
    EXPECT_GT(shown().y1, box.y1 - 16);
    EXPECT_LE(shown().y1, box.y1);
    // The wheel over the box scrolls back to the first line, and no further.
    rig.h.move((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    ui_support::InputEvent wheel;
    wheel.kind = ui_support::InputEvent::Kind::wheel;
    wheel.y = 100;
    rig.h.queue.push(wheel);
    rig.frames(2);
    EXPECT_GT(shown().y0, box.y0);
    EXPECT_LT(shown().y0, box.y0 + 16);
    EXPECT_EQ(*fill_of(rig, 6, 276), box);
    // Typing at the caret brings its line back into view.
    rig.h.type("!");
    rig.frames(2);
    ASSERT_NE(galley_of(rig, text + "!"), nullptr);
    EXPECT_LE(galley_of(rig, text + "!")->rect.y1, box.y1);
    EXPECT_LT(galley_of(rig, text + "!")->rect.y0, box.y0);
}

TEST(CommentCardDrawn, TheReplyBoxHasAThumbOfItsOwn) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "Tighter?", kNow - 60));
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.app.comments.focus_reply_at = 0;
    rig.frames(2);
    const auto thumb = [&] { return fill_of(rig, 2, 4); };
    rig.h.type("line 0");
    rig.frames(2);
    EXPECT_FALSE(thumb());  // a box its text fits has none
    for (int i = 1; i < 12; ++i) {
        rig.h.key("Enter", true);
        rig.frames(1);
        rig.h.type("line " + std::to_string(i));
        rig.frames(1);
    }
    rig.frames(1);
    const ui_support::Rect box = *fill_of(rig, 6, 276);
    const std::string text = rig.app.comments.reply_text;
    const auto shown = [&] { return galley_of(rig, text)->rect; };
    // Twelve lines in a field of six: the caret's line at the bottom, and there the thumb, about half
    // the field's height, inside the field at its right edge, left of the send button.
    ASSERT_TRUE(thumb());
    const ui_support::Rect start = *thumb();
    const float content = shown().height();
    const float field_bottom = shown().y1;
    EXPECT_NEAR(start.y1, field_bottom, 0.5f);
    EXPECT_LT(start.x1, box.x1 - 24);
    EXPECT_GT(start.x0, box.x0 + 200);
    // Pulled past the top, the thumb and the first line stand at the field's top.
    const float x = start.x1 - 2;
    rig.h.move(x, (start.y0 + start.y1) / 2);
    rig.frames(1);
    rig.h.button(true);
    rig.frames(1);
    rig.h.move(x, box.y0 - 200);
    rig.frames(2);
    ASSERT_TRUE(thumb());
    const float field_top = thumb()->y0;
    const float field = field_bottom - field_top, th = start.height();
    EXPECT_GT(field_top, box.y0);
    EXPECT_NEAR(shown().y0, field_top, 0.5f);
    EXPECT_NEAR(th, field * field / content, 1);
    EXPECT_EQ(*fill_of(rig, 6, 276), box);  // the box keeps its place and height
    rig.h.button(false);
    rig.frames(2);
    EXPECT_NEAR(shown().y0, field_top, 0.5f);  // it stays where it was let go
    // A press on the track below the thumb brings the thumb's middle there, and the lines with it.
    const float at = field_top + field * 0.75f;
    rig.h.click(x, at);
    rig.frames(2);
    const float moved = std::clamp(at - th / 2 - field_top, 0.0f, field - th);
    EXPECT_NEAR(thumb()->y0, field_top + moved, 0.5f);
    EXPECT_NEAR(shown().y0, field_top - moved / (field - th) * (content - field), 1);
    // The box kept the keyboard focus: typing goes on at the caret, whose line comes back into view.
    rig.h.type("!");
    rig.frames(2);
    EXPECT_EQ(rig.app.comments.reply_text, text + "!");
    ASSERT_NE(galley_of(rig, text + "!"), nullptr);
    EXPECT_NEAR(galley_of(rig, text + "!")->rect.y1, field_bottom, 1);
}

TEST(CommentCardDrawn, ShiftEnterBreaksTheLineAndEnterPosts) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "Tighter?", kNow - 60));
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.app.comments.focus_reply_at = 0;
    rig.frames(2);
    const std::optional<ui_support::Rect> one = fill_of(rig, 6, 276);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->height(), 36);
    rig.h.type("one");
    rig.frames(2);
    rig.h.key("Enter", true);
    rig.frames(2);
    rig.h.type("two");
    rig.frames(2);
    EXPECT_EQ(rig.app.comments.reply_text, "one\ntwo");
    EXPECT_TRUE(find(rig.app, 1)->replies.empty());
    const std::optional<ui_support::Rect> two = fill_of(rig, 6, 276);
    ASSERT_TRUE(two);
    EXPECT_GT(two->height(), one->height() + 8);  // the box grew by a line
    rig.h.key("Enter");
    rig.frames(2);
    ASSERT_EQ(find(rig.app, 1)->replies.size(), 1u);
    EXPECT_EQ(find(rig.app, 1)->replies[0].text, "one\ntwo");
}

// Ctrl+Enter posts as Enter does, also with a line already broken.
TEST(CommentCardDrawn, CtrlEnterPosts) {
    Doc d;
    d.add(thread(1, d.p1, "Ann", "Tighter?", kNow - 60));
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.app.comments.focus_reply_at = 0;
    rig.frames(2);
    rig.h.type("one");
    rig.frames(2);
    rig.h.key("Enter", true);
    rig.frames(2);
    rig.h.type("two");
    rig.frames(2);
    rig.h.key("Enter", false, false, true);
    rig.frames(2);
    ASSERT_EQ(find(rig.app, 1)->replies.size(), 1u);
    EXPECT_EQ(find(rig.app, 1)->replies[0].text, "one\ntwo");
}

TEST(CommentCardDrawn, HiddenMessageButtonsKeepTheirPlace) {
    Doc d;
    Comment c = thread(1, d.p1, "You", "mine", kNow - 60);
    c.replies.push_back(reply("Ann", "theirs", kNow - 30));
    d.add(c);
    CardRig rig(d.doc);
    comment_draft_begin(rig.app, 1);
    rig.h.move(5, 5);
    rig.frames(3);
    const std::vector<ui_support::Point> before = avatar_centres(rig);
    ASSERT_EQ(before.size(), 2u);
    const ui_support::Rect mine_text = galley_of(rig, "mine")->rect;
    // Each message's header: its right edge holds More and Add reaction, nothing painted until hovered.
    auto head = [](ui_support::Point avatar) {
        return ui_support::Rect{avatar.x - 12, avatar.y - 12, avatar.x - 12 + 276, avatar.y + 12};
    };
    auto slot = [&](ui_support::Point avatar, int from_right) {
        const ui_support::Rect h = head(avatar);
        return ui_support::Rect{h.x1 - 20.0f * (from_right + 1) + 1, h.y0, h.x1 - 20.0f * from_right - 1,
                                h.y1};
    };
    for (const ui_support::Point& a : before) {
        EXPECT_EQ(shapes_in(rig, slot(a, 0)), 0u);
        EXPECT_EQ(shapes_in(rig, slot(a, 1)), 0u);
    }
    // No reactions: no chip row and no 4-point space, only the 8 after the message.
    EXPECT_NEAR((before[1].y - 12) - mine_text.y1, 8, 1);
    // Hovered, one's own message shows both in their slots and nothing moves.
    rig.h.move(mine_text.x0 + 2, (mine_text.y0 + mine_text.y1) / 2);
    rig.frames(3);
    EXPECT_GT(shapes_in(rig, slot(before[0], 0)), 0u);
    EXPECT_GT(shapes_in(rig, slot(before[0], 1)), 0u);
    EXPECT_EQ(avatar_centres(rig), before);
    EXPECT_EQ(galley_of(rig, "mine")->rect, mine_text);
    // Another person's message shows only Add reaction, at the right edge.
    const ui_support::Rect theirs = galley_of(rig, "theirs")->rect;
    rig.h.move(theirs.x0 + 2, (theirs.y0 + theirs.y1) / 2);
    rig.frames(3);
    EXPECT_GT(shapes_in(rig, slot(before[1], 0)), 0u);
    EXPECT_EQ(shapes_in(rig, slot(before[1], 1)), 0u);
    EXPECT_EQ(shapes_in(rig, slot(before[0], 0)), 0u);
}

}  // namespace
}  // namespace brendosta::ui
