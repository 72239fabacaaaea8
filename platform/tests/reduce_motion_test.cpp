#include "platform/reduce_motion.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/tests/env_lookup_fixture.h"

namespace brendosta::platform {
namespace {

TEST(ReduceMotion, TheVariableTurnsAnimationsOffOrKeepsThem) {
    struct Case {
        std::optional<std::string> value;
        std::optional<bool> reduced;  // none: an error
    };
    const Case cases[] = {
        {std::nullopt, false}, {"", false},         {"1", true},          {"TRUE", true},
        {"Yes", true},         {"on", true},        {"0", false},         {"off", false},
        {"No", false},         {"2", std::nullopt}, {" 1", std::nullopt},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> vars;
        if (c.value) vars[std::string(kReduceMotionVariable)] = *c.value;
        auto r = system_reduce_motion(testing::env_of(vars));
        if (c.reduced) {
            ASSERT_TRUE(r) << *c.value;
            EXPECT_EQ(*r, *c.reduced) << c.value.value_or("(unset)");
        } else {
            ASSERT_FALSE(r) << *c.value;
            EXPECT_NE(r.error().find(*c.value), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace brendosta::platform
