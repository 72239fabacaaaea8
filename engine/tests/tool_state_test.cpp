/*
 * Checks how tool names parse, which keys count as an instance's own, and how a link key is read
 * from JSON.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/components/instance_keys.h"
#include "engine/dev/code_connect.h"
#include "engine/tool_state.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ToolState, VectorToolNamesAndKeys) {
    EXPECT_EQ(parse_vector_tool("Eraser"), VectorTool::eraser);
    EXPECT_EQ(static_cast<int>(*parse_vector_tool("Eraser")), 6);
    EXPECT_EQ(parse_vector_tool("WIDTH"), VectorTool::width);
    // The whole word has to match: neither the shortened "erase" nor the longer "moves" finds a
    // tool.
    EXPECT_EQ(parse_vector_tool("erase"), std::nullopt);
    EXPECT_EQ(parse_vector_tool("moves"), std::nullopt);
    EXPECT_FALSE(not_instance_own_key("props"));
    EXPECT_FALSE(not_instance_own_key("interactions"));
    EXPECT_TRUE(not_instance_own_key("fills"));
    // A language that isn't a string reads as empty instead of failing.
    EXPECT_EQ(connect_link_key(json::Json{{"component", "Btn"}, {"language", 3}}),
              (std::pair<std::string, std::string>{"Btn", ""}));
    EXPECT_EQ(connect_link_key(json::Json::array()), (std::pair<std::string, std::string>{"", ""}));
}

}  // namespace
}  // namespace brendosta::engine
