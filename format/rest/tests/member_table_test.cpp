// A node's members read once answer every name as the one-name readers do.

#include <random>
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

// The scan stops at the first larger head: keys with NULs, high bytes and shared prefixes in random
// objects, each name of the alphabet asked of each object.
TEST(MemberTable, RandomKeysAnswerAsTheReaders) {
    std::mt19937 rng(63);
    const std::string alphabet("\0ab\x7f\x80\xff", 6);
    auto random_key = [&] {
        std::string k(rng() % 12, 'a');
        for (char& c : k)
            c = alphabet[rng() % alphabet.size()];
        return k;
    };
    for (int round = 0; round < 300; ++round) {
        json v = json::object();
        const int count = static_cast<int>(rng() % 20);
        for (int i = 0; i < count; ++i)
            v[random_key()] = i;
        const MemberTable table(v);
        for (int q = 0; q < 60; ++q) {
            const std::string n =
                q < static_cast<int>(v.size()) ? std::next(v.begin(), q).key() : random_key();
            ASSERT_EQ(table.get(n), member(v, n))
                << v.dump(-1, ' ', false, json::error_handler_t::replace) << " "
                << json(n).dump(-1, ' ', false, json::error_handler_t::replace);
        }
    }
}

}  // namespace
}  // namespace brendosta::format::rest
