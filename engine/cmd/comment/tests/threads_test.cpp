/*
 * Checks the commands that create, change and remove comment threads, along with the link format
 * and the list of registered comment commands. Most of the work follows one path: a small document
 * and session are built, commands are sent by name with JSON parameters, and the stored thread is
 * read back to see what was kept. Refusals are compared by their full error text, so a reworded
 * message breaks a test here. Two tests also compare the size of the undo history, to show that a
 * command added no step.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "engine/cmd/comment/comment_params.h"
#include "engine/cmd/comment/comment_refs.h"
#include "engine/cmd/comment/tests/comment_fixture.h"
#include "engine/registry.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine::testing {
namespace {

// Links are written by hand: every digit count up to the largest id, and read back to the same id.
TEST(CommentLinks, EveryDigitCountReadsBack) {
    // Zero must still give one digit, and the largest id, 18446744073709551615, needs twenty.
    for (const std::uint64_t id : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{1234567890},
                                   std::numeric_limits<std::uint64_t>::max()}) {
        const std::string link = comment_link(id);
        EXPECT_EQ(link, fmt::format("pelto://comment/{}", id));
        EXPECT_EQ(comment_ref_id(link), id) << link;
    }
}

// Whole vectors are compared, so a new, renamed or reordered command fails here until the list is
// updated. The order is that of the full registry: open, next and zoom stand between markRead and
// link, which thread_commands() lists side by side.
TEST(CommentRows, FourteenInOrderWithTheirChangesFlags) {
    const std::vector<std::pair<std::string_view, bool>> expected = {
        {"comment.add", true},     {"comment.reply", true},     {"comment.edit", true},
        {"comment.react", true},   {"comment.resolve", true},   {"comment.move", true},
        {"comment.delete", true},  {"comment.markRead", false}, {"comment.open", false},
        {"comment.next", false},   {"comment.zoom", false},     {"comment.link", false},
        {"comment.people", false}, {"comment.list", false}};
    std::vector<std::pair<std::string_view, bool>> registered;
    for (const CommandRecord& r : all_commands())
        if (r.id.starts_with("comment.")) registered.emplace_back(r.id, r.mutates);
    EXPECT_EQ(registered, expected);
}

TEST(CommentAdd, IdsFollowTheLargestSoADeletedLastIdComesBack) {
    CommentDoc d;
    Session s = d.session();
    EXPECT_EQ(add_comment(s, 10, 10, "one"), 1u);
    EXPECT_EQ(add_comment(s, 20, 10, "two"), 2u);
    // Deleting 2 leaves 1 as the largest id, so the next thread is 2 again. Its link is the same
    // text as the deleted thread's, and an old copy of that link now names the new thread.
    run(s, "comment.delete", Json{{"id", 2}, {"author", "Ann"}});
    const Json again = run(s, "comment.add", Json{{"x", 1}, {"y", 2}, {"text", "again"}, {"author", "Ann"}});
    EXPECT_EQ(again, (Json{{"id", 2}, {"link", "pelto://comment/2"}}));
}

TEST(CommentAdd, StoresTheThreadOpenAndReadByItsAuthor) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 150, 150, "  Looks off  ", "  Ann ", Json{{"anchor", true}});
    const model::Comment& c = thread(s, id);
    EXPECT_EQ(c.message.text, "Looks off");
    EXPECT_EQ(c.message.author, "Ann");
    EXPECT_EQ(c.message.edited, 0u);
    EXPECT_GT(c.message.created, 0u);
    EXPECT_EQ(c.read_by, (std::vector<std::string>{"Ann"}));
    EXPECT_FALSE(c.resolved);
    EXPECT_EQ(c.page, d.page);
    // Inside the group inside the frame: pinned to the frame, in its own coordinates.
    EXPECT_EQ(c.anchor, d.frame);
    // The frame starts at (100, 100), so the page point (150, 150) is stored as (50, 50).
    EXPECT_DOUBLE_EQ(c.x, 50);
    EXPECT_DOUBLE_EQ(c.y, 50);
}

TEST(CommentAdd, RefusesEmptyTextAndLayersThatAreNotPages) {
    CommentDoc d;
    Session s = d.session();
    expect_error(s, "comment.add", Json{{"x", 0}, {"y", 0}, {"text", "   "}},
                 "invalid parameters for `comment.add`: comment text is empty");
    expect_error(s, "comment.add", Json{{"x", 0}, {"y", 0}, {"text", "hi"}, {"page", d.frame}},
                 fmt::format("invalid parameters for `comment.add`: {} is not a page", d.frame));
}

TEST(CommentAdd, AuthorFallsBackToTheUserNameThenYouAndTextsAreBounded) {
    CommentDoc d;
    Session s = d.session();
    s.prefs.user_name = "  Bea ";
    EXPECT_EQ(thread(s, run(s, "comment.add", Json{{"x", 0}, {"y", 0}, {"text", "a"}})["id"]).message.author,
              "Bea");
    s.prefs.user_name = " ";
    EXPECT_EQ(thread(s, run(s, "comment.add", Json{{"x", 0}, {"y", 0}, {"text", "b"}})["id"]).message.author,
              "you");
    // A flood of text and a long author with control characters are cut, not stored whole.
    std::string long_text;
    // Each character takes two bytes, which tells the two kinds of limit apart: the text is cut at
    // 20000 characters, or 40000 bytes. The author loses the control character first and is then
    // cut to 64 characters, `Mallory` plus 57 of the 100 letters.
    for (int i = 0; i < 25000; ++i)
        long_text += "\xC3\xA9";
    std::string author = "Mallory\x07";
    author += std::string(100, 'm');
    const auto id = add_comment(s, 0, 0, long_text, author);
    EXPECT_EQ(thread(s, id).message.text, take_chars(long_text, 20000));
    EXPECT_EQ(thread(s, id).message.author, "Mallory" + std::string(57, 'm'));
}

TEST(CommentReply, ReopensAResolvedThreadUnreadForAllButTheReplier) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 0, 0, "first");
    // Cy reads the thread before the reply, so finding Bo as the only reader afterwards shows that
    // a reply clears the list, the thread's author Ann included, instead of adding to it.
    run(s, "comment.markRead", Json{{"id", id}, {"author", "Cy"}});
    run(s, "comment.resolve", Json{{"id", id}});
    ASSERT_TRUE(thread(s, id).resolved);
    EXPECT_EQ(run(s, "comment.reply", Json{{"id", id}, {"text", "fixed?"}, {"author", "Bo"}}),
              (Json{{"reply", 0}}));
    const model::Comment& c = thread(s, id);
    EXPECT_FALSE(c.resolved);
    EXPECT_EQ(c.read_by, (std::vector<std::string>{"Bo"}));
    ASSERT_EQ(c.replies.size(), 1u);
    EXPECT_EQ(c.replies[0].author, "Bo");
    // The trailing slash in the link is accepted, and reply numbers count from 0, so the second
    // reply is 1.
    EXPECT_EQ(run(s, "comment.reply", Json{{"link", "pelto://comment/1/"}, {"text", "yes"}}),
              (Json{{"reply", 1}}));
}

TEST(CommentEdit, OnlyTheAuthorAndAnUnchangedTextKeepsTheEditTime) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 0, 0, "first");
    expect_error(s, "comment.edit", Json{{"id", id}, {"text", "mine now"}, {"author", "Bo"}},
                 "invalid parameters for `comment.edit`: only Ann can edit this message (acting as Bo; pass "
                 "`author` to act as someone else)");
    // The text is trimmed before it is compared, so ` first ` equals the stored text and the edit
    // time stays 0, which stands for never edited.
    EXPECT_EQ(run(s, "comment.edit", Json{{"id", id}, {"text", " first "}, {"author", "Ann"}}),
              (Json{{"ok", true}}));
    EXPECT_EQ(thread(s, id).message.edited, 0u);
    run(s, "comment.edit", Json{{"id", id}, {"text", "second"}, {"author", "Ann"}});
    EXPECT_EQ(thread(s, id).message.text, "second");
    EXPECT_GT(thread(s, id).message.edited, 0u);
    expect_error(s, "comment.edit", Json{{"id", id}, {"text", "x"}, {"reply", 0}, {"author", "Ann"}},
                 "invalid parameters for `comment.edit`: no reply 0");
    expect_error(s, "comment.edit", Json{{"id", 9}, {"text", "x"}},
                 "invalid parameters for `comment.edit`: no comment 9");
}

TEST(CommentReact, TogglesAndRefusesTwoEmoji) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 0, 0, "first");
    // The space between the two emoji is what gets them refused; the single emoji with spaces
    // around it below passes, as it is trimmed first.
    expect_error(s, "comment.react", Json{{"id", id}, {"emoji", "👍 👎"}},
                 "invalid parameters for `comment.react`: `emoji` must be one emoji");
    expect_error(s, "comment.react", Json{{"id", id}, {"emoji", "a\x01"}},
                 "invalid parameters for `comment.react`: `emoji` must be one emoji");
    const Json react{{"id", id}, {"emoji", " 👍 "}, {"author", "Bo"}};
    EXPECT_EQ(run(s, "comment.react", react), (Json{{"on", true}}));
    ASSERT_EQ(thread(s, id).message.reactions.size(), 1u);
    EXPECT_EQ(thread(s, id).message.reactions[0], (model::Reaction{"👍", {"Bo"}}));
    EXPECT_EQ(run(s, "comment.react", react), (Json{{"on", false}}));
    EXPECT_TRUE(thread(s, id).message.reactions.empty());
    // With `on` given, the command sets a state instead of switching it, so sending it twice
    // answers true both times and the second call adds no undo step.
    Json on = react;
    on["on"] = true;
    run(s, "comment.react", on);
    const std::size_t undo = s.tabs[0].history.undo.size();
    EXPECT_EQ(run(s, "comment.react", on), (Json{{"on", true}}));
    EXPECT_EQ(s.tabs[0].history.undo.size(), undo) << "a reaction already there changes nothing";
}

TEST(CommentDelete, RepliesByTheirAuthorsAndTheThreadByItsOwn) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 0, 0, "first");
    run(s, "comment.reply", Json{{"id", id}, {"text", "r0"}, {"author", "Bo"}});
    run(s, "comment.reply", Json{{"id", id}, {"text", "r1"}, {"author", "Cy"}});
    expect_error(s, "comment.delete", Json{{"id", id}, {"reply", 0}, {"author", "Cy"}},
                 "invalid parameters for `comment.delete`: only Bo can delete this reply (acting as Cy; pass "
                 "`author` to act as someone else)");
    // Removing reply 0 moves `r1` down to index 0: reply numbers are positions, not lasting ids.
    // Ann can later delete the whole thread although Cy's reply is still in it.
    run(s, "comment.delete", Json{{"id", id}, {"reply", 0}, {"author", "Bo"}});
    ASSERT_EQ(thread(s, id).replies.size(), 1u);
    EXPECT_EQ(thread(s, id).replies[0].text, "r1");
    expect_error(
        s, "comment.delete", Json{{"id", id}, {"author", "Cy"}},
        "invalid parameters for `comment.delete`: only Ann can delete this thread (acting as Cy; pass "
        "`author` to act as someone else)");
    run(s, "comment.delete", Json{{"id", id}, {"author", "Ann"}});
    EXPECT_TRUE(doc_of(s).comments.empty());
}

TEST(CommentMove, PinsToTheFrameUnderThePointByDefault) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 5, 5, "first");
    EXPECT_EQ(thread(s, id).anchor, std::nullopt);
    // Without `anchor` the pin goes to the frame under the point: (120, 130) less the frame's
    // corner (100, 100) is (20, 30). With `anchor` false the same point is kept in page
    // coordinates.
    run(s, "comment.move", Json{{"id", id}, {"x", 120}, {"y", 130}});
    EXPECT_EQ(thread(s, id).anchor, d.frame);
    EXPECT_DOUBLE_EQ(thread(s, id).x, 20);
    EXPECT_DOUBLE_EQ(thread(s, id).y, 30);
    run(s, "comment.move", Json{{"id", id}, {"x", 120}, {"y", 130}, {"anchor", false}});
    EXPECT_EQ(thread(s, id).anchor, std::nullopt);
    EXPECT_DOUBLE_EQ(thread(s, id).x, 120);
    EXPECT_EQ(thread(s, id).page, d.page);
}

// Read state is changed by commands whose records say they do not change the document: no undo step,
// but the tab has unsaved changes.
TEST(CommentMarkRead, ChangesReadStateWithoutAnUndoStep) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 0, 0, "first");
    run(s, "comment.reply", Json{{"id", id}, {"text", "r"}, {"author", "Bo"}});
    // Taking the current document as the saved one leaves the tab without unsaved changes, so the
    // check further down can only hold because of markRead.
    s.tabs[0].saved = s.tabs[0].document;
    const std::size_t undo = s.tabs[0].history.undo.size();
    EXPECT_EQ(run(s, "comment.markRead", Json{{"author", "Ann"}}), (Json{{"changed", 1}}));
    EXPECT_EQ(thread(s, id).read_by, (std::vector<std::string>{"Bo", "Ann"}));
    EXPECT_EQ(s.tabs[0].history.undo.size(), undo);
    EXPECT_TRUE(has_unsaved_changes(s.tabs[0]));
    EXPECT_EQ(run(s, "comment.markRead", Json{{"id", id}, {"author", "Ann"}}), (Json{{"changed", 0}}));
}

TEST(CommentMarkRead, ThreadsWithoutReaderTracking) {
    CommentDoc d;
    Session s = d.session();
    const auto id = add_comment(s, 0, 0, "first");
    run(s, "comment.reply", Json{{"id", id}, {"text", "r"}, {"author", "Bo"}});
    // Without a reader list the thread already counts as read by Bo, so marking it read changes
    // nothing. Marking it unread has to create a list, which names Ann, the thread's other author,
    // and leaves Bo out.
    document_make_mut(s.tabs[0].document).comments.mutate(id)->read_by.reset();
    EXPECT_EQ(run(s, "comment.markRead", Json{{"id", id}, {"author", "Bo"}}), (Json{{"changed", 0}}));
    EXPECT_EQ(run(s, "comment.markRead", Json{{"id", id}, {"read", false}, {"author", "Bo"}}),
              (Json{{"changed", 1}}));
    EXPECT_EQ(thread(s, id).read_by, (std::vector<std::string>{"Ann"}));
}

TEST(CommentLinkAndPeople, AnswerTheLinkAndTheSortedNames) {
    CommentDoc d;
    Session s = d.session();
    s.prefs.user_name = "Zed";
    const auto id = add_comment(s, 0, 0, "first", "bo");
    run(s, "comment.reply", Json{{"id", id}, {"text", "r"}, {"author", "Ann"}});
    run(s, "comment.react", Json{{"id", id}, {"emoji", "🎉"}, {"author", "Cy"}});
    EXPECT_EQ(run(s, "comment.link", Json{{"id", id}}), (Json{{"link", "pelto://comment/1"}}));
    // Names are sorted without regard to letter case; by byte value `bo` would come after `Cy`. Cy
    // is listed for a reaction alone, while Zed, who has written nothing, appears only as `you`.
    EXPECT_EQ(run(s, "comment.people"), (Json{{"people", {"Ann", "bo", "Cy"}}, {"you", "Zed"}}));
    // A number inside other text is not taken for an id.
    expect_error(s, "comment.link", Json{{"link", "see 42"}},
                 "invalid parameters for `comment.link`: not a comment link: see 42");
}

}  // namespace
}  // namespace brendosta::engine::testing
