// The text reader's numbers, scanned once: every float must be the correctly rounded value of its
// decimal text, whichever path the reader takes for it; integers keep their kinds.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "json/scalars.h"
#include "json/text_reader.h"

namespace brendosta::json {
namespace {

BufferedValue read_number(const std::string& text) {
    TextReader r(text);
    auto s = r.read_scalar();
    EXPECT_TRUE(s) << text << ": " << (s ? "" : s.error().to_string());
    EXPECT_TRUE(r.finish()) << text;
    return s ? std::move(s->value) : BufferedValue();
}

void expect_double(const std::string& text) {
    double want = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), want);
    ASSERT_EQ(res.ec, std::errc()) << text;
    const BufferedValue v = read_number(text);
    ASSERT_EQ(v.kind(), ValueKind::F64) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(v.v)), std::bit_cast<std::uint64_t>(want))
        << text;
}

TEST(JsonReaderNumbers, FloatsRoundCorrectly) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 0; i < 200000; ++i) {
        // Digits with a point somewhere and sometimes an exponent: short ones take the exact path, long
        // ones and large exponents the general one.
        std::string text = coin(rng) == 0 ? "-" : "";
        const int n = length(rng);
        const int point = std::uniform_int_distribution<int>(1, n)(rng);
        text += static_cast<char>('1' + digit(rng) % 9);
        for (int k = 1; k < n; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + digit(rng));
        }
        if (point == n || coin(rng) == 0) text += "e" + std::to_string(exponent(rng));
        if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
        expect_double(text);
        // Values below one with leading zeros after the point.
        std::string small = "0.";
        small.append(static_cast<std::size_t>(digit(rng)), '0');
        small += std::to_string(rng() % 100000000);
        expect_double(small);
    }
    for (const char* text : {"0.0", "-0.0", "1e22", "1e23", "9007199254740993.0", "9007199254740992e1",
                             "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308", "0.1e-22",
                             "123456789012345678901234567890.0", "1E+2", "1e-0"})
        expect_double(text);
    const BufferedValue neg_zero = read_number("-0.0");
    EXPECT_TRUE(std::signbit(std::get<double>(neg_zero.v)));
}

TEST(JsonReaderNumbers, IntegersKeepTheirKinds) {
    EXPECT_EQ(read_number("18446744073709551615"), BufferedValue(std::uint64_t{18446744073709551615ull}));
    EXPECT_EQ(read_number("-9223372036854775808"), BufferedValue(std::int64_t{INT64_MIN}));
    EXPECT_EQ(read_number("1234567890123456789"), BufferedValue(std::uint64_t{1234567890123456789ull}));
    EXPECT_EQ(read_number("0"), BufferedValue(std::uint64_t{0}));
    // Past the integer kinds: a float, as is "-0".
    EXPECT_EQ(read_number("18446744073709551616"), BufferedValue(18446744073709551616.0));
    EXPECT_EQ(read_number("-9223372036854775809"), BufferedValue(-9223372036854775809.0));
    EXPECT_EQ(read_number("-0").kind(), ValueKind::F64);
    // Beyond the double range: refused; below it: a signed zero.
    TextReader big("1e400");
    EXPECT_EQ(big.read_scalar().error().to_string(), "number out of range at line 1 column 5");
    const BufferedValue tiny = read_number("-1e-400");
    ASSERT_EQ(tiny.kind(), ValueKind::F64);
    EXPECT_EQ(std::get<double>(tiny.v), 0.0);
    EXPECT_TRUE(std::signbit(std::get<double>(tiny.v)));
}

// The float leaf readers take shortcuts for short decimals; each must give the value, or the error, of the
// general path: the scalar as 64 bits, the decimal rounded once to 32 bits (through 64 bits in content mode).
void expect_leaves_agree(const std::string& text) {
    TextReader general(text);
    auto s = general.read_scalar();
    TextReader r64(text);
    auto d = F64Codec::from_text(r64);
    if (!s) {
        ASSERT_FALSE(d) << text;
        EXPECT_EQ(d.error(), s.error()) << text;
        return;
    }
    ASSERT_TRUE(d) << text;
    EXPECT_EQ(r64.position(), general.position()) << text;
    const double want = s->value.kind() == ValueKind::F64 ? std::get<double>(s->value.v)
                        : s->value.kind() == ValueKind::U64
                            ? static_cast<double>(std::get<std::uint64_t>(s->value.v))
                            : static_cast<double>(std::get<std::int64_t>(s->value.v));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*d), std::bit_cast<std::uint64_t>(want)) << text;

    TextReader r32(text);
    auto f = F32Codec::from_text(r32);
    const auto once = base::parse_f32(text);
    ASSERT_TRUE(once) << text;
    if (std::isinf(*once)) {
        EXPECT_FALSE(f) << text;
    } else {
        ASSERT_TRUE(f) << text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*f), std::bit_cast<std::uint32_t>(*once)) << text;
    }
    TextReader content(text);
    TextReader::ContentMode mode{content};
    auto c = F32Codec::from_text(content);
    ASSERT_TRUE(c) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*c), std::bit_cast<std::uint32_t>(static_cast<float>(want)))
        << text;
}

// The in-place readers of a number followed by more text (near the end of the text and far from it,
// where they read whole words): the general path's value and end, or nothing consumed.
void expect_in_place_agrees(const std::string& number) {
    for (const std::string& text : {number + ",", number + "]" + std::string(30, ' ')}) {
        TextReader general(text);
        auto s = general.read_scalar();
        const bool is_float = s && s->value.kind() == ValueKind::F64;
        const bool is_unsigned = s && s->value.kind() == ValueKind::U64;
        const double want = !s            ? 0
                            : is_float    ? std::get<double>(s->value.v)
                            : is_unsigned ? static_cast<double>(std::get<std::uint64_t>(s->value.v))
                                          : static_cast<double>(std::get<std::int64_t>(s->value.v));
        auto check = [&](TextReader& r, bool read, const char* what) {
            if (!read) {
                EXPECT_EQ(r.position(), 0u) << what << " " << text;
                return false;
            }
            EXPECT_TRUE(s) << what << " read what the general path refuses: " << text;
            EXPECT_EQ(r.position(), general.position()) << what << " " << text;
            return static_cast<bool>(s);
        };
        TextReader r64(text);
        double d = 0;
        if (check(r64, F64Codec::read_in_place(r64, d), "f64")) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(want)) << text;
        }
        TextReader r32(text);
        float f = 0;
        if (check(r32, F32Codec::read_in_place(r32, f), "f32")) {
            TextReader again(text);
            auto g = F32Codec::from_text(again);
            ASSERT_TRUE(g) << text;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(*g)) << text;
        }
        TextReader content(text);
        TextReader::ContentMode mode{content};
        if (check(content, F32Codec::read_in_place(content, f), "content f32")) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(static_cast<float>(want)))
                << text;
        }
        TextReader ru(text);
        std::uint64_t u = 0;
        if (check(ru, U64Codec::read_in_place(ru, u), "u64")) {
            ASSERT_TRUE(is_unsigned) << text;
            EXPECT_EQ(u, std::get<std::uint64_t>(s->value.v)) << text;
        }
    }
}

TEST(JsonReaderNumbers, LeafShortcutsAgreeWithTheGeneralPath) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 20);
    for (int i = 0; i < 50000; ++i) {
        std::string text = digit(rng) < 3 ? "-" : "";
        const int n = length(rng);
        // A leading zero followed by a digit is malformed: both paths must refuse it alike.
        text += static_cast<char>('0' + digit(rng));
        for (int k = 1; k < n; ++k) {
            if (k == n / 2 && text.find('.') == std::string::npos) text += '.';
            text += static_cast<char>('0' + digit(rng));
        }
        if (digit(rng) == 0) text += "e" + std::to_string(digit(rng) - 5);
        expect_leaves_agree(text);
        expect_in_place_agrees(text);
        // Short integers and decimals, the writer's usual numbers.
        std::string plain = digit(rng) < 2 ? "-" : "";
        plain += std::to_string(rng() % 100000000u >> digit(rng) * 3);
        if (digit(rng) < 7) plain += "." + std::to_string(rng() % 10000000u >> digit(rng) * 3);
        expect_in_place_agrees(plain);
    }
    for (const char* text :
         {"0", "-0", "0.0", "-0.0", "1.0000000596046447753906250001", "16777217.0", "9007199254740993",
          "9007199254740993.0", "123456789012345678", "0.1", "3.4028235e38", "1e39",
          "0.000000000000000000001", "01", "1.", "-", "-a", "1.e5"}) {
        expect_leaves_agree(text);
        expect_in_place_agrees(text);
    }
    for (const char* text : {"1234567", "12345678", "1234567.1234567", "1234567.12345678", "0.0000001",
                             "00.5", "-0", "-0.0", "4294967296", "999999999999999999", "1.5E3", "7.0e1"})
        expect_in_place_agrees(text);
}

}  // namespace
}  // namespace brendosta::json
