/*
 * Checks how the arguments of one subcommand become options, and how typed readers turn the stored
 * strings into a scale, a bleed length, a list of counts or a single file. Each test goes through
 * `parse`, which looks up the subcommand's option table and splits the arguments, and most then
 * hand the result to a reader such as parse_scale. Splitting and reading fail separately:
 * `--scale=2X` still splits, and only the reader reports it. Error messages are compared as whole
 * strings, so rewording one in the program means changing it here too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "apps/brendosta-cli/options.h"

namespace brendosta::cli {
namespace {

// The looked-up table is dereferenced without a check, so `subcommand` must be one that has a
// table.
CliResult<ParsedOptions> parse(std::string_view subcommand, std::vector<std::string> args) {
    return parse_cli_options(args, *option_table_for(subcommand));
}

TEST(CliOptions, ReadsPositionalsFlagsAndValuesInOrder) {
    // `-5` and a lone `-` end up among the positionals, and a flag is recorded once per
    // appearance, so the repeated `--cmyk` gives two entries.
    auto p =
        parse("export", {"in.pelto", "-o", "a", "--scale=2", "--cmyk", "-5", "--out", "b", "-", "--cmyk"});
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->positional, (std::vector<std::string>{"in.pelto", "-5", "-"}));
    EXPECT_EQ(p->flags, (std::vector<std::string>{"cmyk", "cmyk"}));
    EXPECT_EQ(option_value(*p, "scale"), "2");
    EXPECT_EQ(output_path_option(*p), "a");
}

TEST(CliOptions, ErrorsQuoteTheArgumentAsTyped) {
    struct Case {
        std::string_view subcommand;
        std::vector<std::string> args;
        std::string message;
    };
    // An empty message marks a case that must parse. The quoted text is the whole argument, `=1`
    // included, not just the option's name.
    const Case cases[] = {
        {"info", {"f", "--json=1"}, "unknown option `--json=1`"},
        {"info", {"f", "--verbose"}, "unknown option `--verbose`"},
        {"info", {"f", "--"}, "unknown option `--`"},
        {"export", {"f", "--page"}, "`--page` needs a value"},
        {"render", {"f", "-o"}, "`-o` needs a value"},
        {"export", {"f", "-ab"}, ""},  // positional, not an option
    };
    for (const auto& c : cases) {
        auto p = parse(c.subcommand, c.args);
        if (c.message.empty()) {
            EXPECT_TRUE(p);
            continue;
        }
        ASSERT_FALSE(p) << c.message;
        EXPECT_EQ(p.error(), (CliError{CliErrorKind::Usage, c.message}));
    }
}

TEST(CliOptions, AValueOptionTakesTheNextArgumentWhateverItLooksLike) {
    auto p = parse("export", {"f", "--page", "--json", "--o", "x"});
    ASSERT_TRUE(p);
    // `--page` takes the following `--json` as its value, so no flag is recorded and splitting
    // goes on at `--o`.
    EXPECT_EQ(option_value(*p, "page"), "--json");
    EXPECT_TRUE(p->flags.empty());
    EXPECT_EQ(output_path_option(*p), "x");  // one-letter names take two dashes too
}

TEST(CliOptions, OutputPathPrefersOWhateverTheOrder) {
    // Among several `-o` the last one counts, hence `2`. `--out` is used only when no `-o` was
    // given, even if it comes last.
    auto p = parse("render", {"f", "-o", "1", "-o", "2", "--out", "3"});
    ASSERT_TRUE(p);
    EXPECT_EQ(output_path_option(*p), "2");
    auto q = parse("render", {"f", "--out", "3"});
    EXPECT_EQ(output_path_option(*q), "3");
}

TEST(CliOptions, RepeatedRootsAreAllKept) {
    auto p = parse("mcp", {"--automation-read-root", "a", "--automation-read-root=b"});
    ASSERT_TRUE(p);
    // The spellings with a space and with `=` append to the same list, in the order typed.
    EXPECT_EQ(p->values.at("automation-read-root"), (std::vector<std::string>{"a", "b"}));
    constexpr std::string_view kWrite[] = {"automation-write-root"};
    EXPECT_FALSE(any_option_given(*p, kWrite));
}

TEST(CliOptions, ScaleAcceptsUpTo64WithTrailingX) {
    struct Case {
        std::string value;
        std::optional<double> scale;
    };
    // An empty optional marks a value that must be refused. Trailing lower-case `x` characters are
    // dropped, even two of them, while `X` is not, and `x` alone leaves no number. The range
    // includes 64 but not 0.
    const Case cases[] = {{"64", 64},  {"1.5x", 1.5}, {"2xx", 2}, {"1e1", 10},       {"64.0001", {}},
                          {"0", {}},   {"2X", {}},    {"-1", {}}, {"", {}},          {"inf", {}},
                          {"nan", {}}, {" 2", {}},    {"x", {}},  {"0.0001", 0.0001}};
    for (const auto& c : cases) {
        auto p = parse("render", {"f", "--scale=" + c.value});
        ASSERT_TRUE(p);
        auto s = parse_scale(*p);
        if (c.scale) {
            ASSERT_TRUE(s) << c.value;
            EXPECT_EQ(*s, *c.scale);
        } else {
            ASSERT_FALSE(s) << c.value;
            EXPECT_EQ(s.error().message, "--scale must be a number in (0, 64], got `" + c.value + "`");
            EXPECT_EQ(s.error().kind, CliErrorKind::Usage);
        }
    }
    // Without the option the scale is 1.
    EXPECT_EQ(parse_scale(*parse("render", {"f"})), 1.0);
}

TEST(CliOptions, BleedIsALengthUpToTwoInches) {
    struct Case {
        std::string value;
        std::optional<double> points;
    };
    // Lengths become points at 72 to the inch: 0.125in is 9 and 3mm is 3 * 72 / 25.4, about 8.504.
    // A bare number is already in points, and 2in, or 144, is the largest value accepted.
    const Case cases[] = {{"3mm", 3 * 72 / 25.4}, {"2in", 144},   {"144", 144}, {"0.125in", 9},
                          {"1CM", 72 / 2.54},     {"2.01in", {}}, {"-1", {}},   {"3 furlongs", {}},
                          {"145pt", {}}};
    for (const auto& c : cases) {
        auto p = parse("export", {"f", "--bleed", c.value, "--crop-marks"});
        ASSERT_TRUE(p);
        auto print = parse_bleed_length(*p);
        if (c.points) {
            ASSERT_TRUE(print) << c.value;
            EXPECT_NEAR(print->bleed, *c.points, 1e-9) << c.value;
            EXPECT_TRUE(print->cropMarks);
            EXPECT_FALSE(print->bleedMarks);
        } else {
            ASSERT_FALSE(print) << c.value;
            EXPECT_EQ(
                print.error().message,
                "--bleed takes points or a length like 3mm or 0.125in (up to 2in), got `" + c.value + "`");
        }
    }
    auto plain = parse_bleed_length(*parse("export", {"f", "--cmyk", "--bleed-marks"}));
    // With no `--bleed` the bleed is 0, yet the flags for marks and colour are still read.
    EXPECT_EQ(*plain, (model::PrintSettings{0, false, true, true}));
    EXPECT_NEAR(parse_bleed_length(*parse("export", {"f", "--bleed=3mm"}))->bleed, 8.504, 1e-3);
}

TEST(CliOptions, CountListsTakeSeparatorsAndQuoteTheWholeValue) {
    constexpr std::uint64_t kDefaults[] = {7};
    // The value travels as an argument of its own, so `-3` and the empty string reach the list
    // reader instead of being taken for options.
    auto counts = [&](std::string value) {
        return parse_count_list(*parse("perf", {"--layers", value}), "layers", kDefaults);
    };
    EXPECT_EQ(*counts("1_000,+20"), (std::vector<std::uint64_t>{1000, 20}));
    EXPECT_EQ(*counts(" 5 , 6"), (std::vector<std::uint64_t>{5, 6}));
    EXPECT_EQ(*counts("18446744073709551615"), (std::vector<std::uint64_t>{UINT64_MAX}));
    // One bad item refuses the whole list. The last number but two is UINT64_MAX + 1, which must
    // be refused rather than wrap to 0.
    for (std::string bad : {"10,,20", "+", "-", "-3", "1.5", "18446744073709551616", "", "7,"}) {
        auto r = counts(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error(),
                  (CliError{CliErrorKind::Usage, "--layers must be whole numbers, got `" + bad + "`"}));
    }
    // The defaults apply only when the option is absent; an empty value is an error, as the loop
    // above shows.
    EXPECT_EQ(*parse_count_list(*parse("perf", {}), "layers", kDefaults), (std::vector<std::uint64_t>{7}));
}

TEST(CliOptions, ExpectOnePositionalNamesTheUsageLine) {
    auto none = expect_one_positional(*parse("info", {}), "info <file>");
    EXPECT_EQ(none.error(), (CliError{CliErrorKind::Usage, "expected: info <file>"}));
    EXPECT_FALSE(expect_one_positional(*parse("info", {"a", "b"}), "info <file>"));
    EXPECT_EQ(*expect_one_positional(*parse("info", {"a"}), "info <file>"), "a");
}

}  // namespace
}  // namespace brendosta::cli
