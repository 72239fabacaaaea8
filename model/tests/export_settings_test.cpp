/*
 * Fixes the rules for export settings: format names, size texts, file suffixes, the setting
 * offered after an existing one, and print lengths and marks. Most tests run a table of inputs
 * against expected results, where an empty optional means the text is refused. Sizes are a variant
 * of scale, width and height, and the same values travel from parsing through display to the file
 * suffix. Numbers are compared exactly, so a change in rounding or in the order of arithmetic can
 * show up as a failure.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/export_settings.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ExportFormatName, NamesAndExtensions) {
    struct Case {
        const char* text;
        std::optional<ExportFormat> format;
    };
    // Leading dots are dropped and letter case is ignored, but spaces are not trimmed. "..." has
    // nothing left after its dots and is refused.
    const Case cases[] = {
        {".JPEG", ExportFormat::jpg}, {"..png", ExportFormat::png}, {"jpg", ExportFormat::jpg},
        {"SVG", ExportFormat::svg},   {"pdf", ExportFormat::pdf},   {".webp", ExportFormat::webp},
        {"tiff", std::nullopt},       {" png", std::nullopt},       {"png ", std::nullopt},
        {"", std::nullopt},           {"...", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(export_format_from_name(c.text), c.format) << c.text;
}

TEST(ExportSizeText, Format) {
    EXPECT_EQ(format_export_size(ExportSizeBy::scale, 2), "2x");
    EXPECT_EQ(format_export_size(ExportSizeBy::scale, 1.5), "1.5x");
    EXPECT_EQ(format_export_size(ExportSizeBy::scale, 0.333), "0.333x");
    // Whatever reads writes back to text that reads the same.
    for (double v : {0.004, 0.031, 0.034, 0.1 + 0.2, 63.999999999, 1e-7}) {
        // The value must survive exactly, so the text needs as many digits as the double requires:
        // 0.1 + 0.2 may not be shortened to 0.3.
        const std::string text = format_export_size(ExportSizeBy::scale, v);
        auto back = parse_export_size(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(export_size_value(*back), v) << text;
    }
    // With two decimals both would read "0.03x" and two different settings would look alike.
    EXPECT_NE(format_export_size(ExportSizeBy::scale, 0.031), format_export_size(ExportSizeBy::scale, 0.034));
    EXPECT_EQ(format_export_size(ExportSizeBy::width, 512), "512w");
    // This overload takes the size variant, so the kind comes from the type held.
    EXPECT_EQ(format_export_size(ExportHeight{100}), "100h");
}

TEST(ExportSizeText, Parse) {
    struct Case {
        const char* text;
        std::optional<ExportSize> size;
    };
    // Outer spaces and leading @ signs are dropped, and a number without a letter is a scale.
    // Scales must be above 0 and at most 64, widths and heights at most 16384. Out of range means
    // refused, not clamped: "65x" gives nothing.
    const Case cases[] = {
        {"2x", ExportScale{2}},
        {"@2x", ExportScale{2}},
        {"2X", ExportScale{2}},
        {"2", ExportScale{2}},
        {" @@1.5x ", ExportScale{1.5}},
        {"512w", ExportWidth{512}},
        {"100 h", ExportHeight{100}},
        {"64x", ExportScale{64}},
        {"1e2w", ExportWidth{100}},
        {"16384h", ExportHeight{16384}},
        {"0x", std::nullopt},
        {"65x", std::nullopt},
        {"64.0001x", std::nullopt},
        {"16385w", std::nullopt},
        {"2px", std::nullopt},
        {"2q", std::nullopt},
        {"", std::nullopt},
        {"@", std::nullopt},
        {"x", std::nullopt},
        {"-2x", std::nullopt},
        {"infx", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_export_size(c.text), c.size) << c.text;
}

// The remaining fields, print settings included, keep their defaults.
ExportSetting setting(ExportSize size, ExportFormat format, std::string suffix = {}) {
    ExportSetting s;
    s.size = size;
    s.format = format;
    s.suffix = std::move(suffix);
    return s;
}

TEST(ExportSuffix, AutomaticOnlyForRasterScales) {
    EXPECT_EQ(export_file_suffix(setting(ExportScale{2}, ExportFormat::png)), "@2x");
    EXPECT_EQ(export_file_suffix(setting(ExportScale{0.5}, ExportFormat::webp)), "@0.5x");
    EXPECT_EQ(export_file_suffix(setting(ExportScale{2}, ExportFormat::svg)), "");
    EXPECT_EQ(export_file_suffix(setting(ExportScale{2}, ExportFormat::pdf)), "");
    EXPECT_EQ(export_file_suffix(setting(ExportScale{1}, ExportFormat::png)), "");
    // So close to 1 that it counts as 1; otherwise rounding noise would put a suffix on a file of
    // normal size.
    EXPECT_EQ(export_file_suffix(setting(ExportScale{1 + 1e-12}, ExportFormat::png)), "");
    EXPECT_EQ(export_file_suffix(setting(ExportWidth{512}, ExportFormat::png)), "");
    // A suffix given by the user is used as it is, even where no automatic one would appear.
    EXPECT_EQ(export_file_suffix(setting(ExportScale{1}, ExportFormat::svg, "-dark")), "-dark");
}

TEST(ExportNext, NextWholeScale) {
    struct Case {
        ExportSize previous;
        double scale;
        const char* suffix;
    };
    // The next scale is the whole number above the previous one, capped at 64: 1.5 gives 2 and 0.5
    // gives 1. NaN counts as 1, a negative scale as 0. After a width the scale restarts at 1 with
    // no suffix.
    const Case cases[] = {{ExportScale{1}, 2, "@2x"},    {ExportScale{1.5}, 2, "@2x"},
                          {ExportScale{64}, 64, "@64x"}, {ExportScale{0.5}, 1, "@1x"},
                          {ExportWidth{512}, 1, ""},     {ExportScale{kNaN}, 2, "@2x"},
                          {ExportScale{-5}, 1, "@1x"}};
    for (const Case& c : cases) {
        ExportSetting prev = setting(c.previous, ExportFormat::svg, "-x");
        // Set away from the defaults to show that nothing but the size carries over: `expected` is
        // a fresh setting with only size and suffix filled in.
        prev.print.cropMarks = true;
        prev.contentsOnly = false;
        ExportSetting expected;
        expected.size = ExportScale{c.scale};
        expected.suffix = c.suffix;
        EXPECT_EQ(next_export_setting(prev), expected) << c.scale;
    }
    EXPECT_EQ(next_export_setting(std::nullopt), ExportSetting{});
}

TEST(ExportLength, UnitsToPoints) {
    struct Case {
        const char* text;
        std::optional<double> points;
    };
    // A point is 1/72 inch, so 3mm is 3 * 72 / 25.4 = 8.5039. A bare number and px both count as
    // points. Spaces may stand before the unit but not inside it, and 1e400 is refused because it
    // overflows a double.
    const Case cases[] = {{"3mm", 8.503937007874017},
                          {"3 MM", 8.503937007874017},
                          {"0.125in", 9},
                          {"0.125\"", 9},
                          {"9pt", 9},
                          {"9", 9},
                          {" 9 px ", 9},
                          {"1e3pt", 1000},
                          {"1cm", 720 / 25.4},
                          {"0", 0},
                          {"-3mm", std::nullopt},
                          {"3em", std::nullopt},
                          {"mm", std::nullopt},
                          {"", std::nullopt},
                          {"1e400", std::nullopt},
                          {"3 m m", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parse_length_with_unit(c.text), c.points) << c.text;
}

TEST(ExportLength, MillimetreDisplay) {
    EXPECT_EQ(format_mm(72), "25.4 mm");
    EXPECT_EQ(format_mm(8.503937007874017), "3 mm");
    EXPECT_EQ(format_mm(2.834645669291339), "1 mm");
    EXPECT_EQ(format_mm(0), "0 mm");
    // 9 points are 3.175 mm, not a short millimetre figure, so the text stays in points.
    EXPECT_EQ(format_mm(9), "9 pt");
    EXPECT_EQ(format_mm(1), "1 pt");
    EXPECT_EQ(format_mm(kNaN), "0 mm");
}

TEST(ExportPrint, BleedAndMarks) {
    PrintSettings p;
    p.bleedMarks = true;
    // Bleed marks need a bleed to mark: with the flag alone, nothing is drawn and the page keeps
    // its size.
    EXPECT_FALSE(print_shows_marks(p));
    EXPECT_FALSE(print_extends_page(p));
    p.bleed = 200;
    EXPECT_EQ(clamped_bleed(p), 144);
    EXPECT_TRUE(print_shows_marks(p));
    EXPECT_TRUE(print_extends_page(p));
    p.bleed = kInf;
    // Infinity becomes 0 rather than the cap of 144, so the bleed marks vanish again.
    EXPECT_EQ(clamped_bleed(p), 0);
    EXPECT_FALSE(print_shows_marks(p));
    EXPECT_FALSE(print_extends_page(p));
    p.cropMarks = true;
    // Crop marks need no bleed; here it still counts as 0.
    EXPECT_TRUE(print_shows_marks(p));
    EXPECT_TRUE(print_extends_page(p));
    // Cleared first, as the crop marks left on would extend the page whatever the bleed.
    p = PrintSettings{};
    p.bleed = -3;
    EXPECT_EQ(clamped_bleed(p), 0);
    EXPECT_FALSE(print_extends_page(p));
}

}  // namespace
}  // namespace brendosta::model
