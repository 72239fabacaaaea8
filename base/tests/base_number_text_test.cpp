/*
 * Checks the conversions between numbers and text in both directions, and the saturating integer
 * arithmetic. The formatting tests start from the shortest digits that identify a value and go on
 * to the positional, exponent and caller-styled forms built for it. Random bit patterns then tie
 * formatting to parsing, since each finite value must read back unchanged. The parsing tests cover
 * rounding, range limits and the accepted grammar. Floating results are compared through bits()
 * where the sign of zero or the last bit matters.
 */
#include "base/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal, and lets no neighbouring
// value pass as near enough.
std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}
std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();

TEST(BaseNumberText, ShortestDigitsOfDouble) {
    struct Case {
        double v;
        const char* digits;
        int point;
        bool negative;
    };
    // The value is 0.digits times ten to the power of point. So -123.456 is 0.123456 times 10^3,
    // giving point 3, and 0.001 is 0.1 times 10^-2, giving point -2. Zero is written as the digit
    // 0 with point 1, and its sign is kept.
    const Case cases[] = {
        {0.1, "1", 0, false},
        {1.5, "15", 1, false},
        {0.001, "1", -2, false},
        {0.0, "0", 1, false},
        {-0.0, "0", 1, true},
        {1e21, "1", 22, false},
        {-123.456, "123456", 3, true},
        {5e-324, "5", -323, false},
        {1.7976931348623157e308, "17976931348623157", 309, false},
        {0.30000000000000004, "30000000000000004", 0, false},
    };
    for (const Case& c : cases) {
        // The parentheses around the braced value are needed: the preprocessor would otherwise
        // split the macro's arguments at the commas inside the braces.
        EXPECT_EQ(shortest_digits(c.v), (ShortestDigits{c.digits, c.point, c.negative})) << c.digits;
    }
}

TEST(BaseNumberText, ShortestDigitsOfFloatUseItsOwnWidth) {
    EXPECT_EQ(shortest_digits(0.1f), (ShortestDigits{"1", 0, false}));
    EXPECT_EQ(shortest_digits(16777216.0f), (ShortestDigits{"16777216", 8, false}));
    EXPECT_EQ(shortest_digits(std::numeric_limits<float>::max()), (ShortestDigits{"34028235", 39, false}));
    // The smallest float is about 1.4e-45, yet the single digit of 1e-45 is enough, because no
    // other float lies nearer to that text.
    EXPECT_EQ(shortest_digits(std::numeric_limits<float>::denorm_min()), (ShortestDigits{"1", -44, false}));
    EXPECT_EQ(format_positional(0.1f), "0.1");
    // Widened to double, the same value needs 17 digits, since "0.1" would read back as a
    // different double. Converting a float before formatting therefore changes its text.
    EXPECT_EQ(format_positional(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(format_exponent(1e-7f), "1e-7");
}

TEST(BaseNumberText, Positional) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {1e21, "1000000000000000000000"},
        {1e23, "100000000000000000000000"},  // exactly 99999999999999991611392
        {0.001, "0.001"},
        {-2.5, "-2.5"},
        {3.0, "3"},
        {0.0, "0"},
        {-0.0, "-0"},
        {123.456, "123.456"},
        {1e-7, "0.0000001"},
        {std::nan(""), "NaN"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_positional(c.v), c.text);
    const std::string tiny = format_positional(5e-324);
    EXPECT_EQ(tiny.size(), 2u + 323u + 1u);  // "0.", 323 zeros, "5"
    EXPECT_EQ(tiny.substr(tiny.size() - 3), "005");
}

TEST(BaseNumberText, Exponent) {
    EXPECT_EQ(format_exponent(1e21), "1e21");
    EXPECT_EQ(format_exponent(1.5e-7), "1.5e-7");
    EXPECT_EQ(format_exponent(-2.0), "-2e0");
    EXPECT_EQ(format_exponent(1e-300), "1e-300");
    // The flag adds a plus sign to exponents that are zero or above; without it they carry no
    // sign.
    EXPECT_EQ(format_exponent(1e21, true), "1e+21");
    EXPECT_EQ(format_exponent(-2.0, true), "-2e+0");
    EXPECT_EQ(format_exponent(123.456, true), "1.23456e+2");
    EXPECT_EQ(format_exponent(-0.0), "-0e0");
}

TEST(BaseNumberText, CallerRules) {
    // The JSON writer's rule: positional for exponents -5..15, ".0" on whole values, "e+".
    const FloatStyle json{.min_exp = -5, .max_exp = 15, .point_zero = true, .exponent_plus = true};
    struct Case {
        double v;
        const char* text;
    };
    // The rows sit at the limits of the range. 9999999999999998 has exponent 15 and stays
    // positional, while 1e16 goes over; 0.00001 has exponent -5 and stays, while 9.999e-6 has
    // exponent -6 and does not. The ".0" mark belongs to the positional form only, so 1e16 gives
    // "1e+16", and NaN gets no mark either.
    const Case json_cases[] = {
        {1.0, "1.0"},         {0.5, "0.5"},          {123.0, "123.0"},
        {0.00001, "0.00001"}, {-2.25, "-2.25"},      {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},      {1.5e-7, "1.5e-7"},    {9.999e-6, "9.999e-6"},
        {2.5e20, "2.5e+20"},  {1e-300, "1e-300"},    {0.0, "0.0"},
        {-0.0, "-0.0"},       {std::nan(""), "NaN"},
    };
    for (const Case& c : json_cases)
        EXPECT_EQ(format_float(c.v, json), c.text);

    // 32-bit floats judged on their own digits, positional for exponents -6..12.
    const FloatStyle json32{.min_exp = -6, .max_exp = 12, .point_zero = true, .exponent_plus = true};
    EXPECT_EQ(format_float(0.1f, json32), "0.1");
    // Judged as a double this float is about 9.99999997e-7, whose exponent -7 is out of range; its
    // own shortest digits are 1e-6, exponent -6, which is just inside.
    EXPECT_EQ(format_float(1e-6f, json32), "0.000001");
    EXPECT_EQ(format_float(1e-7f, json32), "1e-7");
    EXPECT_EQ(format_float(1e13f, json32), "1e+13");
    // The value is 9.999999e12, so exponent 12 still counts as inside the range.
    EXPECT_EQ(format_float(9999999e6f, json32), "9999999000000.0");

    // Always positional, a whole value marked with ".0".
    const FloatStyle display{.point_zero = true};
    EXPECT_EQ(format_float(1.0, display), "1.0");
    // This style sets no exponent limits, so even 1e21 is written out in full.
    EXPECT_EQ(format_float(1e21, display), "1000000000000000000000.0");
    EXPECT_EQ(format_float(-0.0, display), "-0.0");
    EXPECT_EQ(format_float(1.5, display), "1.5");
    EXPECT_EQ(format_float(-kInf, display), "-inf");

    // The limits can also be passed directly. The ".0" mark and the exponent's plus sign are then
    // both absent unless asked for, as the next two lines show for the mark.
    EXPECT_EQ(format_float(1e16, -5, 15), "1e16");
    EXPECT_EQ(format_float(5.0, -5, 15, true), "5.0");
    EXPECT_EQ(format_float(5.0f, -5, 15), "5");

    std::string out = "x=";
    append_float(out, 0.25, json);
    EXPECT_EQ(out, "x=0.25");
}

// Every form reads back to the same bits, and the digits are no longer than the type needs.
TEST(BaseNumberText, RoundTripsRandomBitPatterns) {
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t b = rng();
        double d;
        std::memcpy(&d, &b, 8);
        // Infinities and NaNs are skipped because the parser refuses words such as "inf", and
        // dereferencing its empty result would be undefined.
        if (std::isfinite(d)) {
            ASSERT_EQ(bits(*parse_f64(format_positional(d))), bits(d)) << format_exponent(d);
            // Even rounds write the exponent with a plus sign and odd rounds without, so both
            // spellings are read back.
            ASSERT_EQ(bits(*parse_f64(format_exponent(d, i % 2 == 0))), bits(d)) << format_exponent(d);
            // Seventeen significant digits are enough to identify a double, and nine a float;
            // longer output would not be the shortest.
            ASSERT_LE(shortest_digits(d).digits.size(), 17u);
        }
        const auto b32 = static_cast<std::uint32_t>(b >> 32);
        float f;
        std::memcpy(&f, &b32, 4);
        if (std::isfinite(f)) {
            ASSERT_EQ(bits(*parse_f32(format_positional(f))), bits(f)) << format_exponent(f);
            ASSERT_EQ(bits(*parse_f32(format_exponent(f))), bits(f)) << format_exponent(f);
            ASSERT_LE(shortest_digits(f).digits.size(), 9u);
        }
    }
}

TEST(BaseNumberText, ParseF32RoundsOnceStraightToFloat) {
    struct Case {
        const char* text;
        float expected;
        bool through_double_differs;  // rounding via double first would give another value
    };
    const float one_up = std::nextafter(1.0f, 2.0f);
    // Halfway between 1 and the next float lies 1 + 2^-24, or 1.000000059604644775390625. A text
    // slightly above it must round up, but a double cannot hold the tiny excess: it lands exactly
    // on the halfway point, and the second rounding then goes to the even neighbour, 1.0. The rows
    // for the largest and the smallest float set the same trap at the ends of the range, where the
    // detour would give infinity and zero.
    const Case cases[] = {
        {"1.00000005960464477539062499", 1.0f, false},
        {"1.00000005960464477539062501", one_up, true},
        {"1.000000059604644775390625", 1.0f, false},  // exact tie: to even
        {"1.000000178813934326171875", std::nextafter(one_up, 2.0f), false},
        {"1.00000017881393432617187499", one_up, true},
        {"3.4028235677973366e38", std::numeric_limits<float>::max(), true},
        {"7."
         "006492321624085354618647916449580656401309709382578858785341419448955413429303007433190941810607910"
         "156251e-46",
         std::numeric_limits<float>::denorm_min(), true},
        {"0.1", 0.1f, false},
        {"-1.5", -1.5f, false},
        {"16777217", 16777216.0f, false},
    };
    for (const Case& c : cases) {
        const auto got = parse_f32(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(bits(*got), bits(c.expected)) << c.text;
        // The detour is computed on purpose, to prove that the rows marked true really tell single
        // rounding from double rounding.
        const float via_double = static_cast<float>(*parse_f64(c.text));
        EXPECT_EQ(bits(via_double) != bits(c.expected), c.through_double_differs) << c.text;
    }
}

TEST(BaseNumberText, OverflowAndUnderflow) {
    struct Case32 {
        const char* text;
        float expected;
    };
    // Overflow gives a signed infinity and underflow a signed zero; neither is a parse failure.
    // The limit applies to the whole value, not to the exponent alone: 123456789e30 is about
    // 1.23e38 and fits, while 1234567890e30 is about 1.23e39 and does not. The huge exponents
    // exceed a 64-bit integer and must still push the value the right way, and a zero mantissa
    // stays zero under a large exponent.
    const Case32 f32_cases[] = {
        {"1e39", kInfF},
        {"-1e39", -kInfF},
        {"3.5e38", kInfF},
        {"0.000001e50", kInfF},
        {"1234567890e30", kInfF},
        {"123456789e30", 1.23456789e38f},
        {"1e-50", 0.0f},
        {"-1e-50", -0.0f},
        {"7e-46", 0.0f},
        {"100000e-51", 0.0f},
        {"1e999999999999999999999", kInfF},
        {"1e-999999999999999999999", 0.0f},
        {"0e999999", 0.0f},
        {"-000.000e5000", -0.0f},
    };
    for (const Case32& c : f32_cases) {
        const auto got = parse_f32(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(bits(*got), bits(c.expected)) << c.text;
    }
    EXPECT_EQ(bits(*parse_f64("1e400")), bits(kInf));
    EXPECT_EQ(bits(*parse_f64("-1e400")), bits(-kInf));
    EXPECT_EQ(bits(*parse_f64("-1e-400")), bits(-0.0));
    // The smallest double is about 4.94e-324, so the halfway point to zero is near 2.47e-324:
    // 2e-324 falls to zero and 3e-324 rises to the smallest value.
    EXPECT_EQ(bits(*parse_f64("2e-324")), bits(0.0));
    EXPECT_EQ(*parse_f64("3e-324"), 5e-324);
    EXPECT_EQ(*parse_f64("1e39"), 1e39);
}

TEST(BaseNumberText, ParseGrammar) {
    // The whole text must be a decimal number: blanks, words, hex, suffixes and a second sign are
    // refused. The mantissa needs a digit on at least one side of the point, so ".5" and "5." pass
    // below while "." fails, and an "e" must be followed by digits.
    const char* bad[] = {"",    "+",   "-",    ".",  "e5",  "1e",  "1e+", "1.2.3", " 1",    "1 ",
                         "inf", "nan", "0x10", "1f", "--1", "+-1", "1,5", "-.",    "1e5.0", "Infinity"};
    for (const char* t : bad) {
        EXPECT_FALSE(parse_f64(t)) << t;
        EXPECT_FALSE(parse_f32(t)) << t;
    }
    EXPECT_EQ(*parse_f64("+1.5"), 1.5);
    EXPECT_EQ(*parse_f64(".5"), 0.5);
    EXPECT_EQ(*parse_f64("5."), 5.0);
    EXPECT_EQ(*parse_f64("1E5"), 1e5);
    EXPECT_EQ(*parse_f64("2e-3"), 0.002);
    EXPECT_EQ(*parse_f64("00012"), 12.0);
    // Tested through the sign bit because -0.0 == 0.0 would pass even if the minus were lost.
    EXPECT_TRUE(std::signbit(*parse_f64("-0")));
    EXPECT_EQ(*parse_f32("1e+2"), 100.0f);
}

TEST(BaseNumberText, ParseIntegers) {
    EXPECT_EQ(parse_i64("9223372036854775807"), INT64_MAX);
    // The magnitude here is one more than INT64_MAX, so it is valid only with the minus sign; the
    // same digits without it are refused below.
    EXPECT_EQ(parse_i64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_i64("+5"), 5);
    EXPECT_EQ(parse_i64("-0"), 0);
    EXPECT_EQ(parse_u64("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(parse_u64("+7"), 7u);
    for (const char* t : {"9223372036854775808", "-9223372036854775809", "+-5", "-+5", "-", "+", "", "1.0",
                          " 1", "1 ", "0x1", "1e3"}) {
        EXPECT_FALSE(parse_i64(t)) << t;
    }
    // The unsigned parser refuses a minus sign whatever follows it, even "-0", which the signed
    // one reads as 0.
    for (const char* t : {"18446744073709551616", "-1", "-0", "+", "", "+-1", "1.0"})
        EXPECT_FALSE(parse_u64(t)) << t;
}

TEST(BaseNumberText, FormatIntegers) {
    // INT64_MIN has no positive counterpart in 64 signed bits, so a formatter that simply negated
    // it first would overflow.
    EXPECT_EQ(format_int(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(format_int(0), "0");
    EXPECT_EQ(format_uint(UINT64_MAX), "18446744073709551615");
    std::string out = "n";
    // Both calls add to the end without a separator: "n", then "-42", then "7".
    append_int(out, -42);
    append_uint(out, 7);
    EXPECT_EQ(out, "n-427");
}

TEST(BaseNumberText, SaturatingArithmetic) {
    constexpr std::int64_t kMax = INT64_MAX, kMin = INT64_MIN;
    struct Case {
        char op;
        std::int64_t a, b, expected;
    };
    // A result out of range is held at the limit on its own side, which for a product follows from
    // the signs: kMin times -1 would be 2^63 and gives kMax. Some rows reach a limit exactly,
    // without clamping: -1 - kMin is 2^63 - 1, which is kMax itself.
    const Case cases[] = {
        {'+', kMax, 1, kMax},  {'+', kMin, -1, kMin}, {'+', kMax, kMin, -1},
        {'+', 2, 3, 5},        {'-', kMin, 1, kMin},  {'-', kMax, -1, kMax},
        {'-', 0, kMin, kMax},  {'-', -1, kMin, kMax}, {'-', 2, 5, -3},
        {'*', kMin, -1, kMax}, {'*', kMax, 2, kMax},  {'*', kMin, 2, kMin},
        {'*', kMax, -2, kMin}, {'*', -3, -4, 12},     {'*', 3, -4, -12},
        {'*', kMin, 0, 0},     {'*', kMin, 1, kMin},  {'*', 1LL << 32, 1LL << 31, kMax},
    };
    for (const Case& c : cases) {
        const std::int64_t got = c.op == '+'   ? sat_add(c.a, c.b)
                                 : c.op == '-' ? sat_sub(c.a, c.b)
                                               : sat_mul(c.a, c.b);
        EXPECT_EQ(got, c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
    constexpr std::uint64_t kUMax = UINT64_MAX;
    EXPECT_EQ(sat_add(kUMax, std::uint64_t{1}), kUMax);
    EXPECT_EQ(sat_add(kUMax - 1, std::uint64_t{1}), kUMax);
    // Unsigned subtraction stops at 0, where plain arithmetic would wrap round to UINT64_MAX.
    EXPECT_EQ(sat_sub(std::uint64_t{0}, std::uint64_t{1}), 0u);
    EXPECT_EQ(sat_sub(std::uint64_t{5}, std::uint64_t{3}), 2u);
    EXPECT_EQ(sat_mul(kUMax, std::uint64_t{2}), kUMax);
    EXPECT_EQ(sat_mul(std::uint64_t{1} << 32, std::uint64_t{1} << 32), kUMax);
    // This product is 2^64 - 2^32, which still fits, so it must come out exact; the line above, at
    // 2^64, is the one that clamps.
    EXPECT_EQ(sat_mul(std::uint64_t{1} << 32, (std::uint64_t{1} << 32) - 1),
              kUMax - (std::uint64_t{1} << 32) + 1);
    EXPECT_EQ(sat_mul(std::uint64_t{0}, kUMax), 0u);
}

}  // namespace
}  // namespace brendosta::base
