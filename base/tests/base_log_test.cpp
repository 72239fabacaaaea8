/*
 * Tests two separate things: how log_level_for picks a level for a target from a filter text, and
 * how fail() fills both kinds of Result. The filter cases run from a table, each row giving one
 * filter, one target and the level expected.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include "base/result.h"

namespace brendosta::base {
namespace {

TEST(BaseLog, FilterParsing) {
    using L = LogLevel;
    struct Case {
        std::string_view filter, target;
        LogLevel expected;
    };
    // A bare level is the default, and Warn stands in when there is none. An item naming
    // brendosta_engine also covers brendosta_engine::cmd, so under "error,brendosta_engine=trace"
    // that target gets Trace while brendosta_mcp::server falls back to Error.
    const Case cases[] = {
        {"", "brendosta_engine::cmd", L::Warn},
        {"debug", "brendosta_engine::cmd", L::Debug},
        {"warning", "x", L::Warn},
        {"off", "x", L::Off},
        {"error,brendosta_engine=trace", "brendosta_engine::cmd", L::Trace},
        {"error,brendosta_engine=trace", "brendosta_mcp::server", L::Error},
        // The longest matching target wins, wherever it stands.
        {"brendosta_engine=info,brendosta_engine::cmd=off", "brendosta_engine::cmd", L::Off},
        {"brendosta_engine::cmd=off,brendosta_engine=info", "brendosta_engine::cmd", L::Off},
        {"brendosta_engine::cmd=off,brendosta_engine=info", "brendosta_engine::guard", L::Info},
        // A target item outranks the default item even when the default comes later.
        {"brendosta_mcp=debug,error", "brendosta_mcp::server", L::Debug},
        {"brendosta_mcp=debug,error", "brendosta_engine", L::Error},
        // Unknown levels are ignored; blanks around items are allowed.
        {"brendosta_engine=loud", "brendosta_engine::cmd", L::Warn},
        {"shout", "x", L::Warn},
        {" info , brendosta_engine = debug ", "brendosta_engine::cmd", L::Debug},
        {" info , brendosta_engine = debug ", "brendosta_mcp", L::Info},
        {",,trace,", "x", L::Trace},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(log_level_for(c.filter, c.target), c.expected) << c.filter << " / " << c.target;
    }
}

Result<int> half_text(int v) {
    // Comparing with 0 rather than 1 matters for negative input: -3 % 2 is -1, which is odd as
    // well.
    if (v % 2 != 0) return fail("odd");
    return v / 2;
}
Result<int, Error> half_error(int v) {
    if (v % 2 != 0) return fail("odd");
    return v / 2;
}

TEST(BaseResult, FailServesTextAndErrorResults) {
    EXPECT_EQ(half_text(4), 2);
    EXPECT_EQ(half_text(3).error(), "odd");
    EXPECT_EQ(half_error(3).error(), Error{"odd"});
}

}  // namespace
}  // namespace brendosta::base
