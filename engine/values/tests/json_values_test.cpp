// The single-value converters of reports: numbers keep their kinds, floats that are not finite become null
// in place, ids keep their whole 64 bits.

#include "engine/values/json_values.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "json/print.h"

namespace brendosta::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Comparing printed text makes the number kind visible: a whole float prints as 3.0, an integer as
// 3.
std::string text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

// Each case pairs a converter's result with its exact text. A NaN or infinity must leave a null in
// its slot, since dropping it would shift the later coordinates of a point or rectangle.
TEST(JsonValues, NumbersKeepTheirKindAndNonFiniteBecomesNullInPlace) {
    struct Case {
        json::Json value;
        const char* want;
    };
    // 0.1f is widened to double before printing, which exposes its rounding as
    // 0.10000000149011612. The id 9223372036854775813 is 2^63 + 5, too big for a signed 64-bit
    // integer, so a detour through one would show.
    const Case cases[] = {
        {point_pair_to_json(1.5, kNaN), "[1.5,null]"},
        {point_quad_to_json(1, 0, kInf, -kInf), "[1.0,0.0,null,null]"},
        {scalar_to_json(0.1f), "0.10000000149011612"},
        {scalar_to_json(3.0), "3.0"},
        {scalar_to_json(std::int32_t{-4}), "-4"},
        {scalar_to_json(std::int32_t{4}), "4"},
        {scalar_to_json(std::uint8_t{2}), "2"},
        {scalar_to_json(true), "true"},
        // A node id with client id 1 in its upper half, and one past 2^63.
        {scalar_to_json(std::uint64_t{4294967297}), "4294967297"},
        {scalar_to_json(std::uint64_t{9223372036854775813u}), "9223372036854775813"},
        {page_point_to_json(4294967297, 2, kNaN), "[4294967297,2.0,null]"},
        {page_rect_to_json(7, 0, 0, 10, 20), "[7,0.0,0.0,10.0,20.0]"},
        {text_range_to_json(2, 7), "[2,7]"},
        {pair_to_json(str_to_json("fills"), json::Json::array()), R"(["fills",[]])"},
        {opt_string_to_json(std::nullopt), "null"},
        {opt_string_to_json(std::string("a\"b")), R"("a\"b")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value), c.want);
    // The text "4" looks the same for signed and unsigned, so the stored kind is asked directly: a
    // non-negative int32 is held as unsigned.
    EXPECT_TRUE(scalar_to_json(std::int32_t{4}).is_number_unsigned());
    EXPECT_TRUE(scalar_to_json(3.0).is_number_float());
}

TEST(JsonValues, MapsKeepEveryEntryInByteOrder) {
    // Byte order puts "B" (0x42) before "_" (0x5F) before "b" (0x62), and the entry with a null
    // value is kept.
    const json::Json out =
        btree_map_to_json({{"b", json::json_uint(1)}, {"B", json::Json("x")}, {"_", json::Json(nullptr)}});
    EXPECT_EQ(text(out), R"({"B":"x","_":null,"b":1})");
    EXPECT_EQ(text(btree_map_to_json({})), "{}");
}

}  // namespace
}  // namespace brendosta::engine
