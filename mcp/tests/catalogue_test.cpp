/*
 * Checks the table from build_tool_table() against fixed expectations: the order of the names, the
 * hints and the parameter schemas. Tools are looked up by position, so adding or moving one shifts
 * the indexes used in both tests.
 */
#include <gtest/gtest.h>

#include "json/print.h"
#include "mcp/catalogue.h"
#include "mcp/tools.h"

namespace brendosta::mcp {
namespace {

TEST(McpCatalogue, EighteenToolsInOrderWithTheirHints) {
    const auto table = build_tool_table();
    ASSERT_EQ(table.size(), kToolNames.size());
    std::vector<std::string> read_only;
    std::vector<std::string> without_required;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Json& t = table[i];
        EXPECT_EQ(t["name"], kToolNames[i]);
        // The title is stated twice in an entry and the two must agree.
        EXPECT_EQ(t["annotations"]["title"], t["title"]);
        EXPECT_EQ(t["annotations"]["destructiveHint"], false);
        EXPECT_EQ(t["annotations"]["openWorldHint"], false);
        EXPECT_EQ(t["inputSchema"]["type"], "object");
        EXPECT_TRUE(t["inputSchema"]["properties"].is_object());
        if (t["annotations"]["readOnlyHint"] == true) read_only.push_back(t["name"]);
        // A tool without mandatory arguments leaves `required` out; the other branch rejects an
        // empty list.
        if (!t["inputSchema"].contains("required"))
            without_required.push_back(t["name"]);
        else
            EXPECT_FALSE(t["inputSchema"]["required"].empty());
    }
    EXPECT_EQ(read_only, (std::vector<std::string>{"list_commands", "inspect_document", "get_node", "export",
                                                   "screenshot", "inspect_ui"}));
    EXPECT_EQ(without_required,
              (std::vector<std::string>{"list_commands", "inspect_document", "export", "screenshot",
                                        "save_file", "undo", "redo", "inspect_ui"}));
    // Counted from 0, so this is the fifteenth entry; the second test reads its `to` property.
    EXPECT_EQ(table[14]["inputSchema"]["required"], Json::array({"x", "y"}));
}

TEST(McpCatalogue, ShapesOfTheSpecialProperties) {
    const auto table = build_tool_table();
    const Json& create = table[3]["inputSchema"]["properties"];
    EXPECT_EQ(create["parent"],
              (Json{{"anyOf", Json::array({Json{{"type", "integer"}}, Json{{"type", "string"}}})},
                    {"description", "Parent frame/group/component id (default: the current page)"}}));
    EXPECT_EQ(create["index"]["minimum"], 0);
    const Json& exp = table[8]["inputSchema"]["properties"];
    // One type each, or an anyOf of typed schemas, for clients that keep one type per property.
    EXPECT_EQ(exp["bleed"]["anyOf"], Json::array({Json{{"type", "number"}}, Json{{"type", "string"}}}));
    EXPECT_EQ(table[10]["inputSchema"]["properties"]["variables"]["anyOf"],
              Json::array({Json{{"type", "string"}}, Json{{"type", "object"}}}));
    // Only the lack of a single `type` is checked here.
    EXPECT_FALSE(table[9]["inputSchema"]["properties"]["window"].contains("type"));
    EXPECT_EQ(json::json_to_compact_text(table[12]["inputSchema"]), R"({"properties":{},"type":"object"})");
    const std::string type_text = json::json_to_compact_text(table[16]);
    // In the printed JSON a doubled backslash stands for one, so the reader of the description
    // sees a backslash and an n, not a line break.
    EXPECT_NE(type_text.find(R"(Text to type (\\n for a new line))"), std::string::npos);
    const std::string pointer = json::json_to_compact_text(table[14]["inputSchema"]["properties"]["to"]);
    // Keys are printed in alphabetical order, as with `properties` before `type` above.
    EXPECT_LT(pointer.find("maxItems"), pointer.find("minItems"));
}

}  // namespace
}  // namespace brendosta::mcp
