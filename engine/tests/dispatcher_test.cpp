/*
 * Runs commands through execute_command on small in-memory sessions and checks what each run
 * leaves behind: the document snapshot, the selection, the undo and redo lists, the repeat memory
 * and the journal. The handlers come from the engine fixture, whose rows cover a change, a
 * failure, a throw and a plain query. A test picks the row with the outcome it needs, runs it,
 * then reads the session's state directly. State builds up across the commands of one session, so
 * the order of calls within a test matters.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/tests/engine_fixture.h"
#include "format/native_archive.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

using json::Json;
using testing::first_child;
using testing::test_session;

// The parameters set_x reads. The value ends up in the layer's transform.e, which is where the
// tests read it back.
Json move_to(NodeId id, double x) {
    return Json{{"id", id}, {"x", x}};
}

// An id without a row in the registry leaves no journal entry, just like a handler that fails.
TEST(Dispatcher, UnknownCommandTouchesNothing) {
    Session s = test_session();
    auto r = execute_command(s, "node.nothing", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "unknown command `node.nothing`");
    EXPECT_TRUE(s.journal.empty());
}

// Both handlers rename the first layer before they fail, so an unchanged snapshot means the edit
// was taken back, not that none was made.
TEST(Dispatcher, FailingHandlersLeaveTheTabAsItWas) {
    for (std::string_view id : {"test.fail", "test.throw"}) {
        Session s = test_session();
        NodeId a = first_child(s);
        // The selection must not be empty here: test.fail clears it, and an empty one would hide
        // whether it was restored.
        s.tabs[0].selection = {a};
        Snapshot before = s.tabs[0].document;
        auto r = execute_command(s, id, Json::object());
        ASSERT_FALSE(r);
        EXPECT_EQ(s.tabs[0].document, before) << id;  // the very same snapshot
        EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{a});
        EXPECT_TRUE(s.journal.empty());
        EXPECT_TRUE(s.tabs[0].history.undo.empty());
    }
    // The exception's own text goes into the message, between the command id and the promise about
    // the document.
    Session s = test_session();
    EXPECT_EQ(execute_command(s, "test.throw", Json::object()).error().text(),
              "internal error in `test.throw`: index 7 out of range (the document was left as it was before; "
              "please "
              "report this bug)");
}

// The file a save would write, byte for byte.
std::string saved_bytes(const Session& s) {
    // Comparing the written file covers the whole document, where a look at one layer would miss a
    // change elsewhere.
    auto bytes = format::write_native_document(*s.tabs[s.active].document, std::nullopt);
    return bytes ? *bytes : std::string("not saved");
}

TEST(Dispatcher, AThrowingCommandLeavesTheFileAsItWasAndTheSessionGoesOn) {
    Session s = test_session();
    const NodeId a = first_child(s);
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 5)));
    // Taken with x at 5, after one good edit. The first undo further down has to come back to
    // exactly this state.
    const std::string before = saved_bytes(s);
    auto r = execute_command(s, "test.throw", Json::object());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<Internal>());
    EXPECT_EQ(saved_bytes(s), before);
    // The one step is from the first test.setX; the throwing command added none.
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
    // The next edit and the undo steps around the failure work as before it.
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 7)));
    // Takes x from 7 back to 5. The second undo then goes from 5 to 0, the x at which the fixture
    // places r1.
    ASSERT_EQ(execute_command(s, "edit.undo", Json::object()).value()["undone"], true);
    EXPECT_EQ(saved_bytes(s), before);
    ASSERT_EQ(execute_command(s, "edit.undo", Json::object()).value()["undone"], true);
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, a)->transform.e, 0);
}

// set_x turns the text "inf" into an infinite x and returns success, so the refusal has to come
// from the dispatcher looking at the changed document after the handler. The message names the
// layer, r1.
TEST(Dispatcher, InfinitePositionIsRefused) {
    Session s = test_session();
    NodeId a = first_child(s);
    Snapshot before = s.tabs[0].document;
    auto r = execute_command(s, "test.setX", Json{{"id", a}, {"x", "inf"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(
        r.error().text(),
        "invalid parameters for `test.setX`: \"r1\" would get a position or size beyond the number range");
    EXPECT_EQ(s.tabs[0].document, before);
}

TEST(Dispatcher, OneStepPerChangeAndTheLimitDropsTheOldest) {
    Session s = test_session();
    NodeId a = first_child(s);
    // One change more than the 1000 steps kept. The step from 0 to 1 is dropped, so 1000 undos
    // lead from 1001 back to 1 and not to 0.
    for (int i = 1; i <= 1001; ++i)
        ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, i)));
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1000u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Set x");
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(execute_command(s, "edit.undo", Json::object()).value()["undone"], true);
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, a)->transform.e, 1);  // after the first command
    // Undo with nothing left is a success that reports false; were it an error, value() would have
    // nothing to return.
    EXPECT_EQ(execute_command(s, "edit.undo", Json::object()).value()["undone"], false);
    // One redo goes from 1 to 2 and leaves 999 steps in the redo list, which the next change has
    // to clear.
    ASSERT_EQ(execute_command(s, "edit.redo", Json::object()).value()["redone"], true);
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, a)->transform.e, 2);
    // A new step empties redo.
    ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 50)));
    EXPECT_TRUE(s.tabs[0].history.redo.empty());
}

TEST(Dispatcher, NonMutatingCommandsRecordNoStepButAreJournalled) {
    Session s = test_session();
    NodeId a = first_child(s);
    std::uint64_t rev = s.tabs[0].revision;
    // Same handler as test.setX, but its row is marked as not changing the document. That mark,
    // not what the handler does, decides about the undo step and the repeat memory.
    ASSERT_TRUE(execute_command(s, "test.setXQuietly", move_to(a, 5)));
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    EXPECT_FALSE(s.repeat);
    ASSERT_TRUE(execute_command(s, "test.query", Json::object()));
    EXPECT_EQ(s.journal.size(), 2u);
    // The revision moves by one per command, even for test.query, which leaves the document alone.
    EXPECT_EQ(s.tabs[0].revision, rev + 2);
}

TEST(Dispatcher, RepeatRunsTheLastChangeAgainUnderItsOwnTitle) {
    Session s = test_session();
    EXPECT_EQ(execute_command(s, "edit.repeat", Json::object()).error().text(),
              "command `edit.repeat` is not available right now: nothing to repeat");
    ASSERT_TRUE(execute_command(s, "test.create", Json::object()));
    std::size_t before = model::node_by_id(*s.tabs[0].document, s.tabs[0].page)->children.size();
    ASSERT_TRUE(execute_command(s, "edit.repeat", Json::object()));
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, s.tabs[0].page)->children.size(), before + 1);
    // The undo step carries the title of edit.repeat, while the repeat memory still names
    // test.create. If edit.repeat stored itself, a second repeat would have no change to run.
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Repeat last command");
    EXPECT_EQ(s.repeat->command, "test.create");
}

// The repeat memory and the journal hold one copy of a change's parameters, whether the caller keeps
// its value or hands it over; a repeat runs with them and is journalled with its own.
TEST(Dispatcher, RepeatAndJournalShareTheParameters) {
    for (bool handed_over : {false, true}) {
        Session s = test_session();
        NodeId a = first_child(s);
        const Json params = move_to(a, 7);
        // A separate value, because moving from it may empty it; params stays whole for the
        // comparisons below.
        Json given = params;
        auto r = handed_over ? execute_command(s, "test.setX", std::move(given))
                             : execute_command(s, "test.setX", given);
        ASSERT_TRUE(r) << handed_over;
        ASSERT_TRUE(s.repeat);
        ASSERT_EQ(s.journal.size(), 1u);
        // Without the star this compares the pointers, so it holds when both point at one object.
        // The next line compares the values.
        EXPECT_EQ(s.repeat->params, s.journal[0].params);
        EXPECT_EQ(*s.repeat->params, params);
        ASSERT_TRUE(execute_command(s, "test.setX", move_to(a, 1)));
        // A query between the change and the repeat must not replace what is repeated: the memory
        // stays at x = 1.
        ASSERT_TRUE(execute_command(s, "test.query", Json{{"q", 1}}));
        EXPECT_EQ(*s.journal[0].params, params);  // later commands leave earlier entries alone
        EXPECT_EQ(*s.repeat->params, move_to(a, 1));
        ASSERT_TRUE(execute_command(s, "edit.repeat", Json::object()));
        // The journal shows edit.repeat with the empty object it was called with, not the
        // parameters of the change it ran.
        EXPECT_EQ(*s.journal.back().params, Json::object());
        EXPECT_EQ(s.repeat->command, "test.setX");
        EXPECT_EQ(model::node_by_id(*s.tabs[0].document, a)->transform.e, 1);
    }
}

// A command run again with the same parameters shares the last entry's copy; parameters that differ in a
// number's sign of zero or kind (1 and 1.0), or in a text, get their own, printed as given.
TEST(Dispatcher, RepeatedParametersShareTheJournalCopy) {
    Session s = test_session();
    // The values that vary sit inside an array and an object within it, so the comparison has to
    // go down through both.
    const Json q{{"q", Json::array({1, "a", Json{{"z", 0.0}}})}};
    ASSERT_TRUE(execute_command(s, "test.query", q));
    ASSERT_TRUE(execute_command(s, "test.query", q));
    ASSERT_EQ(s.journal.size(), 2u);
    EXPECT_EQ(s.journal[0].params, s.journal[1].params);
    // An entry that shares its copy still counts the full size of the parameters.
    EXPECT_EQ(s.journal[0].bytes, s.journal[1].bytes);
    // 0.0 and -0.0 are equal as doubles, so a comparison by number alone would share the copy and
    // the journal would print the wrong sign.
    const Json others[] = {
        Json{{"q", Json::array({1, "a", Json{{"z", -0.0}}})}},
        Json{{"q", Json::array({1.0, "a", Json{{"z", 0.0}}})}},
        Json{{"q", Json::array({1, "b", Json{{"z", 0.0}}})}},
        Json{{"q", Json::array({1, "a", Json{{"z", 0.0}, {"y", 0.0}}})}},
    };
    for (const Json& other : others) {
        ASSERT_TRUE(execute_command(s, "test.query", other));
        EXPECT_NE(s.journal.back().params, s.journal[0].params);
        EXPECT_EQ(json::json_to_compact_text(*s.journal.back().params), json::json_to_compact_text(other));
        // Puts q back as the last entry. Without it the next variant would be compared with the
        // previous variant instead of with q.
        ASSERT_TRUE(execute_command(s, "test.query", q));
    }
    EXPECT_EQ(json::json_to_compact_text(*s.journal.back().params), json::json_to_compact_text(q));
}

// Texts and keys of a word or more: a difference in any word, in the bytes after the last full word or in
// the length keeps the entries apart.
TEST(Dispatcher, RepeatedParametersCompareWholeTexts) {
    // Lengths are chosen around eight-byte words. "abcdefgh" fills one word; a ninth byte starts
    // the tail. In the 17-byte texts the X is first at byte 16, the end of the second word, then
    // at byte 17, the lone tail byte. The last pair compares an empty text with one byte.
    const std::pair<std::string, std::string> pairs[] = {
        {"abcdefgh", "abcdefgX"},
        {"abcdefgh", "abcdefghi"},
        {"abcdefghi", "abcdefghX"},
        {"abcdefghijklmnopq", "abcdefghijklmnoXq"},
        {"abcdefghijklmnopq", "abcdefghijklmnopX"},
        {"", "a"},
    };
    for (const auto& [a, b] : pairs) {
        for (bool as_key : {false, true}) {
            Session s = test_session();
            auto params = [&](const std::string& text) {
                return as_key ? Json{{text, 1}} : Json{{"t", text}};
            };
            const Json first = params(a);
            const Json second = params(b);
            ASSERT_TRUE(execute_command(s, "test.query", first));
            // The second run shows that sharing works for this text, so the third entry's own copy
            // is due to the difference.
            ASSERT_TRUE(execute_command(s, "test.query", first));
            ASSERT_TRUE(execute_command(s, "test.query", second));
            ASSERT_EQ(s.journal.size(), 3u);
            EXPECT_EQ(s.journal[0].params, s.journal[1].params) << a;
            EXPECT_NE(s.journal[1].params, s.journal[2].params) << a << " " << b;
            EXPECT_EQ(json::json_to_compact_text(*s.journal[2].params),
                      json::json_to_compact_text(params(b)));
        }
    }
}

// Parameters too large for the journal are journalled as null, and the repeat still has them whole.
TEST(Dispatcher, OversizedParametersStayWholeForRepeat) {
    Session s = test_session();
    NodeId a = first_child(s);
    Json params = move_to(a, 4);
    // This text alone is over the limit for one entry. set_x does not read "note", so the command
    // still succeeds.
    params["note"] = std::string(kJournalEntryByteLimit + 10, 'x');
    ASSERT_TRUE(execute_command(s, "test.setX", params));
    ASSERT_EQ(s.journal.size(), 1u);
    // The pointer is still set and leads to a JSON null, so code that reads the journal can
    // dereference it as for other entries.
    EXPECT_TRUE(s.journal[0].params->is_null());
    EXPECT_EQ(*s.repeat->params, params);
}

TEST(Dispatcher, JournalIsTrimmedInBlocks) {
    Session s = test_session();
    // 5000 entries are allowed to stand. The next one drops the oldest 1000 in one go, leaving
    // 5001 - 1000 = 4001, and the first entry kept is the one with i = 1000.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(execute_command(s, "test.query", Json{{"i", i}}));
    EXPECT_EQ(s.journal.size(), 5000u);
    ASSERT_TRUE(execute_command(s, "test.query", Json{{"i", 5000}}));
    ASSERT_EQ(s.journal.size(), 4001u);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < s.journal.size(); ++i) {
        EXPECT_EQ((*s.journal[i].params)["i"], 1000 + i) << i;
        bytes += s.journal[i].bytes;
    }
    // The running total has to shrink with the trim; it must equal the sum over the entries that
    // are left.
    EXPECT_EQ(s.journal_bytes, bytes);
}

// Over many trims, against the list trimmed by moving: the same entries in the same order, a repeated
// command still sharing its parameters with the entry before, and the byte count that of what is kept.
TEST(Dispatcher, JournalKeepsItsOrderOverManyTrims) {
    Session s = test_session();
    std::vector<int> want;  // the `i` of each entry
    int i = 0;
    // With 5000 entries kept and 1000 dropped at a time, as in the test above, these 15777 runs
    // trim 11 times and end with 4777 entries.
    for (int n = 0; n < 3 * static_cast<int>(kJournalLimit) + 777; ++n) {
        // Every third command repeats the one before.
        if (n % 3 != 2) ++i;
        // i runs 1, 2, 2, 3, 4, 4 and so on, so each repeat directly follows its twin.
        const Json params{{"i", i}};
        ASSERT_TRUE(execute_command(s, "test.query", params));
        want.push_back(i);
        if (want.size() > kJournalLimit) want.erase(want.begin(), want.begin() + kJournalTrim);
        ASSERT_EQ(s.journal.size(), want.size()) << n;
    }
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ((*s.journal[k].params)["i"], want[k]) << k;
        // Checks both directions at once: equal neighbours share one copy, and different
        // neighbours do not.
        if (k > 0) EXPECT_EQ(s.journal[k].params == s.journal[k - 1].params, want[k] == want[k - 1]) << k;
        bytes += s.journal[k].bytes;
    }
    EXPECT_EQ(s.journal_bytes, bytes);
    // Walks the journal by iterator as well as by index, since both must give the same order.
    EXPECT_TRUE(std::equal(s.journal.begin(), s.journal.end(), want.begin(),
                           [](const JournalEntry& e, int v) { return (*e.params)["i"] == v; }));
}

// 16 per value plus the bytes of strings and keys, counted to the cap and then capped at one past it;
// wide and deep values go past the walk's first stack.
TEST(Dispatcher, JsonSizeEstimateCountsEveryValueUpToTheCap) {
    // 100 strings at 16 + 4 bytes each, plus 16 for the array: 2016.
    Json wide = Json::array();
    for (int i = 0; i < 100; ++i)
        wide.push_back("abcd");
    // Each of the 50 levels adds 16 for the object, 1 + 1 for its keys and 18 for "xy", which is
    // 36. With 16 for the innermost number that makes 1816.
    Json deep = 1;
    for (int i = 0; i < 50; ++i)
        deep = Json{{"k", deep}, {"s", "xy"}};
    struct Case {
        const char* name;
        Json value;
        std::size_t cap;
        std::size_t expected;
    };
    // The object case adds up to 53: 16 for the object, 2 + 16 for "id" and its number, 1 + 18 for
    // "w" and its text. Over the cap, the result is the cap plus one, such as 501 for 500,
    // whatever the full size.
    const Case cases[] = {
        {"number", 7, 1000, 16},
        {"string", "hello", 1000, 21},
        {"object", Json{{"id", 3}, {"w", "ab"}}, 1000, 16 + 2 + 16 + 1 + 18},
        {"wide array", wide, 100000, 16 + 100 * 20},
        {"deep objects", deep, 100000, 16 + 50 * (16 + 1 + 1 + 18)},
        {"wide array over the cap", wide, 500, 501},
        {"deep objects over the cap", deep, 100, 101},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json_size_estimate(c.value, c.cap), c.expected) << c.name;
}

TEST(Dispatcher, VersionOnShowRefusesChangesButNotQueries) {
    Session s = test_session();
    NodeId a = first_child(s);
    // The preview holds the tab's current document, so the refusal depends on a preview being set
    // and not on its content.
    s.tabs[0].preview = VersionPreview{"v1", "Version", {}, s.tabs[0].document, s.tabs[0].page, {}};
    auto r = execute_command(s, "test.setX", move_to(a, 3));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(),
              "command `test.setX` is not available right now: you're viewing an earlier version: "
              "restore it or go back to the current version to edit");
    // test.select is marked as not changing the document, so it passes while a version is on show.
    EXPECT_TRUE(execute_command(s, "test.select", Json{{"ids", Json::array({a})}}));
}

TEST(Dispatcher, ViewOnlyGuestMayLookButNotChange) {
    Session s = test_session();
    NodeId a = first_child(s);
    // A live entry that names this tab and has a view-only guest connection is what blocks the
    // change.
    s.live.entries[1] = LiveEntry{.owner_tab = s.tabs[0].id,
                                  .shared_tab = s.tabs[0].id,
                                  .guest = GuestConnection{.view_only = true},
                                  .state = LiveConnection::live};
    EXPECT_EQ(
        execute_command(s, "test.setX", move_to(a, 3)).error().text(),
        "command `test.setX` is not available right now: View only: the link you joined with lets you see "
        "this file, not change it");
    EXPECT_TRUE(execute_command(s, "test.select", Json{{"ids", Json::array({a})}}));
    // The select must really have run, not merely have returned success.
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{a});
}

TEST(Dispatcher, RevertIsRefusedInALiveSession) {
    Session s = test_session();
    // No guest connection here: being in a live session is enough to refuse the revert.
    s.live.entries[1] =
        LiveEntry{.owner_tab = s.tabs[0].id, .shared_tab = s.tabs[0].id, .state = LiveConnection::live};
    // A stand-in row: the refusal comes before the handler.
    CommandRegistry r({{"file.revert", "Revert", "{}", testing::query, true}});
    // The session holds a plain pointer, so this local registry has to live until the last command
    // below.
    s.registry = &r;
    EXPECT_EQ(
        execute_command(s, "file.revert", Json::object()).error().text(),
        "command `file.revert` is not available right now: leave the live session before reverting to the "
        "saved file");
    // With the entry gone the same call runs its handler, which shows that the live session was
    // the reason for the refusal.
    s.live.entries.clear();
    EXPECT_TRUE(execute_command(s, "file.revert", Json::object()));
}

}  // namespace
}  // namespace brendosta::engine
