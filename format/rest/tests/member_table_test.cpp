// A node's members read once answer every name as the one-name readers do.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/rest/json_access.h"
#include "json/json_type.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;

TEST(MemberTable, AnswersAsTheReaders) {
    // Names that share their first eight bytes, differ only in length, or are empty.
    const std::vector<std::string> names{"",          "a",         "ab",         "abcdefgh", "abcdefghi",
                                         "abcdefghj", "abcdefgh1", "abcdefgh12", "type",     "types",
                                         "opacity",   "visible",   "missing",    "abcdefgz"};
    const json values[] = {
        json::parse(R"({"": 1, "a": "x", "abcdefgh": true, "abcdefghi": 2.5, "abcdefgh12": "long",
                        "type": "RECTANGLE", "opacity": "0.5", "visible": 1})"),
        json::parse(R"({"abcdefghj": false, "types": [1], "ab": null, "abcdefgh1": {"x": 1}})"),
        json::parse(R"({})"),
        json::parse(R"([1, 2])"),
        json("text"),
        json(2.5),
    };
    for (const json& v : values) {
        const MemberTable table(v);
        for (const std::string& n : names) {
            EXPECT_EQ(table.get(n), member(v, n)) << v.dump() << " " << n;
            EXPECT_EQ(table.text(n), text_of(v, n)) << n;
            EXPECT_EQ(table.number(n), number_of(v, n)) << n;
            EXPECT_EQ(table.boolean(n), bool_of(v, n)) << n;
        }
    }
}

}  // namespace
}  // namespace brendosta::format::rest
