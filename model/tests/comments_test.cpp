/*
 * Exercises the comment thread helpers that work on plain records: reactions, message order and
 * participants, mentions in text, read state, the list of people, and ids. Two small builders make
 * the messages and threads, and each test then calls the functions directly on them. The functions
 * that modify a record report whether anything changed, and the tests check that result along with
 * the record. Names are compared exactly, except in mentions, which ignore ASCII case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/comments.h"

namespace brendosta::model {
namespace {

// Builds a message with no reactions. The creation time matters just to the test of the latest
// time, so it defaults to 0.
Message message(std::string author, std::string text, std::uint64_t created = 0) {
    Message m;
    m.author = std::move(author);
    m.text = std::move(text);
    m.created = created;
    return m;
}

// Builds a thread whose read list is left unset, which is the starting point of the read-state
// test.
Comment thread(std::uint64_t id, Message first, std::vector<Message> replies = {}) {
    Comment c;
    c.id = id;
    c.message = std::move(first);
    c.replies = std::move(replies);
    return c;
}

TEST(CommentsReactions, ToggleOnAndOffRestoresTheMessage) {
    Message m = message("ana", "hi");
    m.reactions = {{"👍", {"bob"}}};
    const Message before = m;
    EXPECT_TRUE(toggle_reaction(m, "🎉", "cy", ReactionMode::toggle));
    ASSERT_EQ(m.reactions.size(), 2u);
    EXPECT_EQ(m.reactions[1], (Reaction{"🎉", {"cy"}}));
    EXPECT_TRUE(has_reaction(m, "🎉", "cy"));
    // Switching off the last person's reaction must drop the whole record. An emoji left behind
    // with an empty list would make the message differ from the original.
    EXPECT_TRUE(toggle_reaction(m, "🎉", "cy", ReactionMode::toggle));
    EXPECT_EQ(m, before);
}

TEST(CommentsReactions, AddAndRemove) {
    Message m = message("ana", "hi");
    // The return value says whether the message changed: removing a missing reaction or adding an
    // existing one returns false. New people and new emoji are appended, so the order shows who
    // reacted first.
    EXPECT_FALSE(toggle_reaction(m, "👍", "bob", ReactionMode::remove));
    EXPECT_TRUE(toggle_reaction(m, "👍", "bob", ReactionMode::add));
    EXPECT_FALSE(toggle_reaction(m, "👍", "bob", ReactionMode::add));
    EXPECT_TRUE(toggle_reaction(m, "👍", "cy", ReactionMode::add));
    EXPECT_TRUE(toggle_reaction(m, "❤", "bob", ReactionMode::add));
    EXPECT_EQ(m.reactions, (std::vector<Reaction>{{"👍", {"bob", "cy"}}, {"❤", {"bob"}}}));
    EXPECT_FALSE(has_reaction(m, "👍", "Bob"));

    EXPECT_TRUE(toggle_reaction(m, "👍", "bob", ReactionMode::remove));
    EXPECT_EQ(m.reactions, (std::vector<Reaction>{{"👍", {"cy"}}, {"❤", {"bob"}}}));
    // The person has already reacted, so toggling removes them, and the record goes because nobody
    // is left in it.
    EXPECT_TRUE(toggle_reaction(m, "👍", "cy", ReactionMode::toggle));
    EXPECT_EQ(m.reactions, (std::vector<Reaction>{{"❤", {"bob"}}}));
}

TEST(CommentsReactions, RemovingLeavesNoTraceInDamagedMessages) {
    // Two records of one emoji, with the person listed twice in the second.
    Message m = message("ana", "hi");
    m.reactions = {{"👍", {"cy"}}, {"x", {"bob"}}, {"👍", {"bob", "bob"}}};
    // The first matching record does not contain bob, so looking there alone would add him. The
    // toggle has to consider both records, remove both of his entries and drop the record that
    // becomes empty.
    EXPECT_TRUE(toggle_reaction(m, "👍", "bob", ReactionMode::toggle));
    EXPECT_FALSE(has_reaction(m, "👍", "bob"));
    EXPECT_EQ(m.reactions, (std::vector<Reaction>{{"👍", {"cy"}}, {"x", {"bob"}}}));
}

TEST(CommentsThreads, MessagesParticipantsAndTime) {
    const Comment c = thread(1, message("ana", "a", 50),
                             {message("bob", "b", 70), message("ana", "c", 60), message("Ana", "d", 10)});
    const std::vector<const Message*> all = thread_messages(c);
    ASSERT_EQ(all.size(), 4u);
    // The opening message comes first and the replies follow in order. The pointers refer into the
    // thread itself, so they are usable just as long as it lives and its replies are not
    // reallocated.
    EXPECT_EQ(all[0], &c.message);
    EXPECT_EQ(all[3], &c.replies[2]);
    // People are listed in order of first appearance, without repeats, and "Ana" differs from
    // "ana". The latest time is the maximum, 70, although the last reply has time 10.
    EXPECT_EQ(thread_participants(c), (std::vector<std::string>{"ana", "bob", "Ana"}));
    EXPECT_EQ(thread_latest_time(c), 70u);
    EXPECT_EQ(thread_latest_time(thread(2, message("ana", "a", 5))), 5u);
}

TEST(CommentsMentions, Table) {
    const std::vector<std::string> ana = {"Ana"};
    const std::vector<std::string> both = {"Ana", "Ana Lee"};
    // A mention is a pair of byte offsets, from the '@' up to but not including the end, so "@ana"
    // is 0 to 4. The longest fitting name wins. A letter or digit directly before the '@', or a
    // letter directly after the name, rules a match out. The dash takes three bytes in UTF-8, so
    // the mention after it starts at 3.
    const struct {
        const char* text;
        const std::vector<std::string>* names;
        std::vector<Mention> want;
    } cases[] = {
        {"@ana, look", &ana, {{0, 4}}},
        {"@Ana Lee!", &both, {{0, 8}}},
        {"@Ana Leeds", &both, {{0, 4}}},  // the longer name runs into a letter
        {"mail ana@ana.org", &ana, {}},   // directly after a letter
        {"x9@ana", &ana, {}},
        {"@anabel", &ana, {}},
        {"@an", &ana, {}},
        {"hi @Ana and (@ANA)", &ana, {{3, 7}, {13, 17}}},
        {"\u2014@ana", &ana, {{3, 7}}},  // after a dash, offsets in bytes
        {"\u00e9@ana", &ana, {}},        // after a letter outside ASCII
        {"@ana\u00e9", &ana, {}},        // followed by a letter outside ASCII
        {"@ana@ana", &ana, {{0, 4}}},    // the second follows the first name's last letter
        {"@@ana", &ana, {{1, 5}}},
        {"@", &ana, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_mentions(c.text, *c.names), c.want) << c.text;

    // An empty name would otherwise match a bare '@'.
    const std::vector<std::string> empty_name = {""};
    EXPECT_TRUE(find_mentions("@ x", empty_name).empty());
}

TEST(CommentsThreads, Involvement) {
    // A person is involved by writing a message or by being mentioned in one, whether in the
    // opening message or in a reply. The name "ev" fails because the mention runs on into another
    // letter.
    const Comment c =
        thread(1, message("ana", "hello @Cy"), {message("bob", "ok"), message("dee", "cc @eve.")});
    EXPECT_TRUE(thread_involves(c, "ana"));
    EXPECT_TRUE(thread_involves(c, "bob"));
    EXPECT_TRUE(thread_involves(c, "cy"));  // mentions ignore ASCII case
    EXPECT_TRUE(thread_involves(c, "eve"));
    EXPECT_FALSE(thread_involves(c, "Bob"));  // authors compare exactly
    EXPECT_FALSE(thread_involves(c, "ev"));
}

TEST(CommentsReadState, Lifecycle) {
    Comment c = thread(1, message("ana", "a"), {message("bob", "b"), message("cy", "c")});
    for (const char* who : {"ana", "bob", "zed"})
        EXPECT_FALSE(thread_is_unread(c, who));
    // Without a read list the thread counts as read by everybody, so marking it read changes
    // nothing and must not create a list.
    EXPECT_FALSE(set_thread_read(c, "bob", true));
    EXPECT_FALSE(c.read_by);

    // Marking one person unread has to create the list. It is filled with the other participants,
    // ana and cy, so they stay read. Somebody outside the thread, such as zed, is not listed and
    // becomes unread as well.
    EXPECT_TRUE(set_thread_read(c, "bob", false));
    EXPECT_EQ(c.read_by, (std::vector<std::string>{"ana", "cy"}));
    EXPECT_TRUE(thread_is_unread(c, "bob"));
    EXPECT_TRUE(thread_is_unread(c, "zed"));
    EXPECT_FALSE(set_thread_read(c, "bob", false));
    EXPECT_TRUE(set_thread_read(c, "bob", true));
    EXPECT_EQ(c.read_by, (std::vector<std::string>{"ana", "cy", "bob"}));
    EXPECT_FALSE(set_thread_read(c, "bob", true));

    // The reset leaves the named person as the sole reader.
    reset_read_by(c, "cy");
    EXPECT_EQ(c.read_by, (std::vector<std::string>{"cy"}));
    EXPECT_TRUE(thread_is_unread(c, "ana"));
    EXPECT_FALSE(thread_is_unread(c, "cy"));

    // An empty list is not the same as an absent one: here nobody has read the thread.
    c.read_by = std::vector<std::string>{};
    EXPECT_TRUE(thread_is_unread(c, "cy"));
    // Marking a person unread removes every entry for them.
    c.read_by = std::vector<std::string>{"ana", "bob", "ana"};
    EXPECT_TRUE(set_thread_read(c, "ana", false));
    EXPECT_EQ(c.read_by, (std::vector<std::string>{"bob"}));
}

TEST(CommentsPeople, SortedByLowerCaseThenBytes) {
    // Names come from authors and from reactions. Empty and blank ones are skipped, and bob, who
    // appears as both, is listed once.
    Message first = message("bob", "x");
    first.reactions = {{"👍", {"carl", "ana", ""}}};
    Message reply = message("   ", "y");
    reply.reactions = {{"❤", {"Bob", "\u00c9mile", "bob"}}};
    const std::vector<Comment> threads = {thread(1, first, {reply}),
                                          thread(2, message("Ana", "z"), {message("\t", "w")})};
    // "Ana" and "ana" tie in lower case, and the capital comes first by byte value. The accented
    // name sorts last because its first UTF-8 byte, C3, is above the ASCII letters.
    EXPECT_EQ(comment_people(threads),
              (std::vector<std::string>{"Ana", "ana", "Bob", "bob", "carl", "\u00c9mile"}));
    EXPECT_TRUE(comment_people({}).empty());
}

TEST(CommentsIds, NewIds) {
    EXPECT_EQ(new_comment_id({}, 0), 1u);
    const std::vector<Comment> local = {thread(3, message("a", "")), thread(9, message("a", ""))};
    EXPECT_EQ(new_comment_id(local, 0), 10u);

    // The client number fills the upper 32 bits of an id and a counter the lower 32. Ids 3 and 9
    // lie outside client 7's range, so its counter starts at 1.
    constexpr std::uint64_t kSeven = std::uint64_t{7} << 32;
    EXPECT_EQ(new_comment_id(local, 7), kSeven + 1);
    const std::vector<Comment> shared = {thread(kSeven + 5, message("a", "")), thread(3, message("a", "")),
                                         thread((std::uint64_t{8} << 32) + 40, message("a", ""))};
    // The highest id in client 7's range ends in 5, so the next ends in 6. Client 0 instead
    // continues from the highest id of the whole list.
    EXPECT_EQ(new_comment_id(shared, 7), kSeven + 6);
    EXPECT_EQ(new_comment_id(shared, 0), (std::uint64_t{8} << 32) + 41);

    // At the top of a range the id would repeat: the lowest free one is taken instead.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::vector<Comment> full = {thread(1, message("a", "")), thread(kMax, message("a", ""))};
    // One more than the maximum would wrap to 0. Id 1 is taken, so 2 is the lowest free id.
    EXPECT_EQ(new_comment_id(full, 0), 2u);
    const std::vector<Comment> client_top = {thread(kSeven + 1, message("a", "")),
                                             thread(kSeven + 0xFFFFFFFFu, message("a", ""))};
    // One more than the top of this range would be 8 << 32, outside client 7's range, so the
    // search restarts from the bottom and skips the taken 1.
    EXPECT_EQ(new_comment_id(client_top, 7), kSeven + 2);
}

TEST(CommentsIds, Find) {
    std::vector<Comment> threads = {thread(4, message("a", "first")), thread(4, message("b", "second"))};
    // With a duplicated id the first thread in the list wins.
    const Comment* found = find_comment(threads, 4);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->message.text, "first");
    EXPECT_EQ(find_comment(threads, 5), nullptr);
    Comment* writable = find_comment_mut(threads, 4);
    ASSERT_TRUE(writable);
    // The writable pointer refers to the element in the vector, so the change is visible there. An
    // unknown id gives a null pointer.
    writable->resolved = true;
    EXPECT_TRUE(threads[0].resolved);
    EXPECT_EQ(find_comment_mut(threads, 0), nullptr);
}

}  // namespace
}  // namespace brendosta::model
