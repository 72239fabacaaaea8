/*
 * Checks how command failures are worded and how call_handler_guarded brings them to the
 * dispatcher's form. The handlers below throw or return an error, and the guard has to hand back
 * an EngineError in each case. They touch no document, so an empty Session is enough.
 */
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/guard.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

TEST(EngineError, Texts) {
    struct Case {
        EngineError error;
        std::string text;
    };
    // The node id is the largest 64-bit unsigned value; printed through a signed type it would
    // show as -1. An Internal without text keeps its two spaces.
    const Case cases[] = {
        {UnknownCommand{"a.b"}, "unknown command `a.b`"},
        {Unavailable{"a.b", "why"}, "command `a.b` is not available right now: why"},
        {InvalidParams{"a.b", "`x` must be a number"}, "invalid parameters for `a.b`: `x` must be a number"},
        {NoOpenDocument{}, "no open document"},
        {NoSuchNode{18446744073709551615ull}, "no such node 18446744073709551615"},
        {Message{"plain text"}, "plain text"},
        {WaitingForServer{}, "waiting for the server"},
        {Internal{"a.b", ""},
         "internal error in `a.b`:  (the document was left as it was before; please report this bug)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.text(), c.text);
}

CommandResult throws_runtime(Session&, const json::Json&) {
    throw std::runtime_error("unexpected value 42");
}
// An int carries no message, so the guard falls back to the fixed text "panic".
CommandResult throws_int(Session&, const json::Json&) {
    throw 7;
}
// Fails in the ordinary way, without an exception.
CommandResult returns_error(Session&, const json::Json&) {
    return fail(NoSuchNode{9});
}

TEST(Guard, TurnsThrownFailuresIntoInternalErrors) {
    Session s;
    CommandRecord text{"t.text", "T", "{}", throws_runtime, false};
    auto r = call_handler_guarded(text, s, json::Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), EngineError(Internal{"t.text", "unexpected value 42"}));

    CommandRecord other{"t.int", "T", "{}", throws_int, false};
    r = call_handler_guarded(other, s, json::Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), EngineError(Internal{"t.int", "panic"}));

    // The id given names the failure (a preview names the previewed command).
    r = call_handler_guarded("text.bold", text, s, json::Json::object());
    // The handler is still that of t.text; just the id in the error changes.
    EXPECT_EQ(r.error(), EngineError(Internal{"text.bold", "unexpected value 42"}));
}

TEST(Guard, PassesReturnedErrorsThrough) {
    Session s;
    CommandRecord rec{"t.err", "T", "{}", returns_error, false};
    auto r = call_handler_guarded(rec, s, json::Json::object());
    ASSERT_FALSE(r);
    // The error must keep its own kind and not be wrapped as Internal.
    EXPECT_EQ(r.error(), EngineError(NoSuchNode{9}));
}

}  // namespace
}  // namespace brendosta::engine
