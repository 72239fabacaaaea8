/*
 * Checks that the next flow name continues from the numbers in use, not from the list's length,
 * and starts at Flow 1 when empty.
 */
#include <gtest/gtest.h>

#include "engine/cmd/proto/flow_settings.h"

namespace brendosta::engine {
namespace {

TEST(FlowSettings, FlowNames) {
    std::vector<model::Flow> flows(2);
    flows[0].name = "Flow 2";
    flows[1].name = "Flow 3";
    EXPECT_EQ(next_flow_name(flows), "Flow 4");
    flows[0].name = "Flow 3";
    flows[1].name = "Flow 4";
    EXPECT_EQ(next_flow_name(flows), "Flow 5");
    EXPECT_EQ(next_flow_name({}), "Flow 1");
}

}  // namespace
}  // namespace brendosta::engine
