/*
 * Tests undo and redo, `command.batch`, `edit.repeat` and the session's journal of commands that
 * were run. The tests drive them through the same `run` helper as any other command, then look at
 * the document, at the label of the last undo entry or at the journal's byte count.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

TEST(HistoryEntries, UndoRedo) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // An empty history is not an error; the reply just says that nothing was undone.
    EXPECT_EQ(run(s, "edit.undo"), (Json{{"undone", false}}));
    run(s, "edit.delete", Json{{"ids", ids({r})}});
    EXPECT_EQ(run(s, "edit.undo"), (Json{{"undone", true}}));
    EXPECT_TRUE(node(s, r));
    EXPECT_EQ(run(s, "edit.redo"), (Json{{"redone", true}}));
    EXPECT_FALSE(node(s, r));
}

TEST(HistoryEntries, BatchReadsEveryStepFirst) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // Step 0 is a valid delete and step 1 lacks its command. The rectangle must survive, which
    // shows that the steps are checked before the first one runs.
    Json batch{
        {"commands", Json::array({Json{{"command", "edit.delete"}, {"params", Json{{"ids", ids({r})}}}},
                                  Json{{"params", Json::object()}}})}};
    expect_error(s, "command.batch", batch,
                 "invalid parameters for `command.batch`: step 1 has no `command`");
    EXPECT_TRUE(node(s, r));
    expect_error(s, "command.batch", Json{{"commands", 3}},
                 "invalid parameters for `command.batch`: `commands` must be an array");
    Json ok{
        {"commands", Json::array({Json{{"command", "edit.duplicate"}, {"params", Json{{"ids", ids({r})}}}},
                                  Json{{"command", "select.none"}}})}};
    // The reply is an array with one result per step, in step order, and the whole batch is
    // labelled as one undo entry.
    Json out = run(s, "command.batch", ok);
    ASSERT_TRUE(out.is_array());
    EXPECT_EQ(out[1], (Json{{"ok", true}}));
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Batch");
}

TEST(HistoryEntries, RepeatRunsTheLastChange) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    expect_error(s, "edit.repeat", Json::object(),
                 "command `edit.repeat` is not available right now: nothing to repeat");
    run(s, "transform.nudge", Json{{"ids", ids({r})}, {"dx", 1}});
    // Clearing the selection does not replace the nudge as the change to repeat, and the repeats
    // still find the rectangle through the `ids` of the first call. Three nudges of 1 give x = 3.
    run(s, "select.none");
    run(s, "edit.repeat");
    run(s, "edit.repeat");
    EXPECT_EQ(page_x(s, r), 3);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Repeat last command");
}

TEST(Journal, ByteCap) {
    DocBuilder b;
    b.rect("R", 0, 0);
    Session s = b.session();
    const std::string big(kJournalEntryByteLimit + 10, 'x');
    // Parameters over the limit for one entry are dropped, but the entry itself stays, with null
    // in their place.
    run(s, "select.set", Json{{"ids", Json::array()}, {"note", big}});
    ASSERT_EQ(s.journal.size(), 1u);
    EXPECT_TRUE(s.journal[0].params->is_null());
    const std::string half(kJournalEntryByteLimit / 2, 'y');
    // Two such notes fill one entry limit, so this loop writes ten notes more than the journal may
    // hold and forces it to drop entries.
    for (std::size_t i = 0; i < 2 * kJournalByteLimit / kJournalEntryByteLimit + 10; ++i)
        run(s, "select.set", Json{{"ids", Json::array()}, {"note", half}});
    EXPECT_LE(s.journal_bytes, kJournalByteLimit);
    // The running byte count must equal the sum over the entries left, so dropping an entry has to
    // subtract its bytes.
    std::size_t total = 0;
    for (const auto& e : s.journal)
        total += e.bytes;
    EXPECT_EQ(total, s.journal_bytes);
    EXPECT_LT(s.journal.size(), 2 * kJournalByteLimit / kJournalEntryByteLimit + 10);
}

}  // namespace
}  // namespace brendosta::engine::testing
