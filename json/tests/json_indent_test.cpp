#include <gtest/gtest.h>

#include "json/indent.h"
#include "json/json_type.h"
#include "json/print.h"

namespace brendosta::json {
namespace {

// The tree printer orders members by key: ordered by key, the text indenter must agree byte for byte.
TEST(JsonIndent, OrderedByKeyMatchesTheTreePrinter) {
    const char* cases[] = {
        R"({"b":1,"a":[true,false,null],"c":{"e":"x","d":2}})",
        R"([])",
        R"({})",
        R"([[],{},[[]],{"a":{}}])",
        R"({"z":"q\"u{o}te[s],:","y":-1.5e-7})",
        R"({"b":1,"a":2,"ab":3,"B":4})",
        R"("just a string")",
        R"(42)",
        R"([{"k":[1,2,{"b":[],"a":{"y":1,"x":[{}]}}]}])",
    };
    for (const char* text : cases) {
        auto tree = Json::parse(text);
        EXPECT_EQ(indent_json_text(text, "  ", MemberOrder::by_key), json_to_pretty_text(tree, "  ")) << text;
    }
}

TEST(JsonIndent, AsWrittenKeepsMemberOrderAndScalarBytes) {
    EXPECT_EQ(indent_json_text(R"({"z":1.0,"a":1e3})", "\t"), "{\n\t\"z\": 1.0,\n\t\"a\": 1e3\n}");
    EXPECT_EQ(indent_json_text(" { \"a\" : [ ] , \"b\" :\n2 } ", " "), "{\n \"a\": [],\n \"b\": 2\n}");
    // An escaped key is ordered by what it decodes to, and written as it stands.
    EXPECT_EQ(indent_json_text(R"({"c":1,"\u0062":2,"a":3})", "", MemberOrder::by_key),
              "{\n\"a\": 3,\n\"\\u0062\": 2,\n\"c\": 1\n}");
    EXPECT_EQ(indent_json_text(R"(["\\",{"k":"\\\""}])", " "),
              "[\n \"\\\\\",\n {\n  \"k\": \"\\\\\\\"\"\n }\n]");
}

TEST(JsonIndent, BrokenOrTooDeepTextGivesNone) {
    // A scalar with a stray byte or quote in it once came out as text that indented differently again.
    for (const char* text : {"", "{", "[1,", R"({"a" 1})", R"({"a":})", R"(["open)", "[1]]", R"({1:2})",
                             "[0.9\x01]", R"({"b":0.960"7843,"a":1})", "[tru[e]]"})
        EXPECT_FALSE(indent_json_text(text, " ")) << text;
    EXPECT_FALSE(indent_json_text(std::string("[1\0]", 4), " "));
    EXPECT_FALSE(indent_json_text(std::string(1001, '[') + std::string(1001, ']'), " "));
    EXPECT_TRUE(indent_json_text(std::string(1000, '[') + std::string(1000, ']'), " "));
    EXPECT_FALSE(indent_json_text("{\"a\":" + std::string(1001, '[') + std::string(1001, ']') + "}", " "));
}

}  // namespace
}  // namespace brendosta::json
