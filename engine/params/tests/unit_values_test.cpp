// Line heights, letter spacings and plain enumerations read from command parameters.

#include <string>

#include <gtest/gtest.h>

#include "engine/params/unit_values.h"
#include "json/buffered.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Gives the error message, or "ok" when the text reads, so that a row which wrongly succeeds shows
// up as a plain text mismatch.
std::string lh_error(const char* text) {
    auto r = line_height_from_value(Json::parse(text));
    return r ? "ok" : r.error().message;
}

TEST(UnitValues, LineHeightForms) {
    // The value stands before its unit, so the reader has to find the unit wherever it is in the
    // object.
    auto pct = line_height_from_value(Json::parse(R"({"value":120,"unit":"percent"})"));
    ASSERT_TRUE(pct);
    ASSERT_TRUE(std::holds_alternative<model::LineHeightPercent>(*pct));
    EXPECT_EQ(std::get<model::LineHeightPercent>(*pct).value, 120.0);

    // In an object, `auto` may leave its value out or give null. In an array the null has to be
    // written, since `["auto"]` alone is a length error in the next test.
    for (const char* autos : {R"({"unit":"auto"})", R"({"unit":"auto","value":null})", R"(["auto",null])"}) {
        auto a = line_height_from_value(Json::parse(autos));
        ASSERT_TRUE(a) << autos;
        EXPECT_TRUE(std::holds_alternative<model::LineHeightAuto>(*a)) << autos;
    }
    // Keys other than `unit` and `value` are skipped.
    auto px = line_height_from_value(Json::parse(R"({"unit":"pixels","value":2,"extra":true})"));
    ASSERT_TRUE(px);
    EXPECT_EQ(std::get<model::LineHeightPixels>(*px).value, 2.0);
    // The array form puts the unit first. A negative height is kept as it is, so the reader makes
    // no range check.
    auto arr = line_height_from_value(Json::parse(R"(["pixels",-3.5])"));
    ASSERT_TRUE(arr);
    EXPECT_EQ(std::get<model::LineHeightPixels>(*arr).value, -3.5);
}

TEST(UnitValues, LineHeightErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    // With both fields absent it is `unit` that is reported. `auto` refuses 0 although it takes
    // null, because any data is an error for a variant that has none. The bare text "auto" is
    // refused too: the unit has to sit inside an object or array.
    const Case cases[] = {
        {R"(["auto"])", "invalid length 1, expected adjacently tagged enum LineHeight"},
        {R"([])", "invalid length 0, expected adjacently tagged enum LineHeight"},
        {R"(["pixels",1,2])", "invalid length 3, expected fewer elements in array"},
        {R"({"unit":"px","value":2})", "unknown variant `px`, expected one of `auto`, `pixels`, `percent`"},
        {R"({"unit":"pixels"})", "missing field `value`"},
        {R"({"value":2})", "missing field `unit`"},
        {R"({})", "missing field `unit`"},
        {R"({"unit":"auto","value":0})", "invalid type: integer `0`, expected unit variant LineHeight::Auto"},
        {R"("auto")", "invalid type: string \"auto\", expected adjacently tagged enum LineHeight"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lh_error(c.json), c.error) << c.json;
}

TEST(UnitValues, LetterSpacing) {
    // Letter spacing has no automatic form. With just two names the error lists them as "`a` or
    // `b`", while longer lists use "one of".
    auto r = letter_spacing_from_value(Json::parse(R"({"unit":"auto"})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "unknown variant `auto`, expected `pixels` or `percent`");
    auto ok = letter_spacing_from_value(Json::parse(R"(["percent",5])"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::get<model::LetterSpacingPercent>(*ok).value, 5.0);
    auto short_array = letter_spacing_from_value(Json::parse(R"([])"));
    ASSERT_FALSE(short_array);
    EXPECT_EQ(short_array.error().message, "invalid length 0, expected adjacently tagged enum LetterSpacing");
}

// Names are looked up by position, so a table's order and length carry meaning. Checking the count
// and the last name catches an entry that was added or dropped, or a new one put at the end.
TEST(UnitValues, TablesMatchTheirNames) {
    struct Case {
        PlainEnum e;
        std::size_t count;
        const char* last;
    };
    const Case cases[] = {
        {PlainEnum::TextDecoration, 3, "strikethrough"},
        {PlainEnum::DecorationStyle, 3, "wavy"},
        {PlainEnum::TextCase, 5, "smallCaps"},
        {PlainEnum::ExportFormat, 5, "webp"},
        {PlainEnum::StrokeCap, 8, "diamondFilled"},
        {PlainEnum::HConstraint, 5, "scale"},
        {PlainEnum::VConstraint, 5, "scale"},
        {PlainEnum::LayoutMode, 3, "grid"},
        {PlainEnum::MainAlign, 6, "spaceEvenly"},
        {PlainEnum::CrossAlign, 4, "baseline"},
        {PlainEnum::ContentAlign, 2, "spaceBetween"},
        {PlainEnum::Sizing, 3, "fill"},
        {PlainEnum::GridKind, 3, "rows"},
        {PlainEnum::GridAlign, 4, "max"},
        {PlainEnum::PatternTile, 3, "verticalHex"},
        {PlainEnum::PatternAlign, 3, "end"},
        {PlainEnum::GradientKind, 4, "diamond"},
    };
    for (const auto& c : cases) {
        const auto& t = plain_enum_table(c.e);
        // The count must hold before the last name is read, since back() on an empty table would
        // be undefined. A wrong count therefore ends the test at that row.
        ASSERT_EQ(t.size(), c.count) << t.type_name;
        EXPECT_EQ(t.names.back(), c.last) << t.type_name;
    }
}

TEST(UnitValues, VariantByName) {
    // The result is a position in the table: `none` is 0, so `underline` is 1. The last argument
    // points to the variant's content, and a null pointer means that there was none.
    auto u = unit_variant_from_json(PlainEnum::TextDecoration, "underline", nullptr);
    ASSERT_TRUE(u);
    EXPECT_EQ(*u, 1u);
    // Content that is present but holds JSON null is accepted just like no content.
    Json null_content = nullptr;
    EXPECT_TRUE(unit_variant_from_json(PlainEnum::TextDecoration, "underline", &null_content));
    auto cap = unit_variant_from_json(PlainEnum::TextDecoration, "Underline", nullptr);
    ASSERT_FALSE(cap);
    EXPECT_EQ(cap.error().message,
              "unknown variant `Underline`, expected one of `none`, `underline`, `strikethrough`");
    // The name `png` is known, so the error here comes from the content: a variant without data
    // refuses the number 1.
    Json one = 1;
    auto data = unit_variant_from_json(PlainEnum::ExportFormat, "png", &one);
    ASSERT_FALSE(data);
    EXPECT_EQ(data.error().message, "invalid type: integer `1`, expected unit");
    auto two = unit_variant_from_json(PlainEnum::ContentAlign, "x", nullptr);
    EXPECT_EQ(two.error().message, "unknown variant `x`, expected `auto` or `spaceBetween`");
}

TEST(UnitValues, VariantFromBufferedContent) {
    using json::BufferedValue;
    // Buffered content may also give a variant by its position. With four gradient kinds the valid
    // ones are 0 to 3, so 3 reads and 4 is the first refused.
    auto three = unit_variant_from_content(PlainEnum::GradientKind, BufferedValue(std::uint64_t{3}));
    ASSERT_TRUE(three);
    EXPECT_EQ(*three, 3u);
    auto four = unit_variant_from_content(PlainEnum::GradientKind, BufferedValue(std::uint64_t{4}));
    ASSERT_FALSE(four);
    EXPECT_EQ(four.error().message, "invalid value: integer `4`, expected variant index 0 <= i < 4");
    // The bound follows each table's own size: 3 was valid for the four gradient kinds but is past
    // the end of the three tiles.
    auto tile = unit_variant_from_content(PlainEnum::PatternTile, BufferedValue(std::uint64_t{3}));
    ASSERT_FALSE(tile);
    EXPECT_EQ(tile.error().message, "invalid value: integer `3`, expected variant index 0 <= i < 3");

    // A name gives the same kind of result as a number, here position 2, the last of the three
    // tiles.
    auto named = unit_variant_from_content(PlainEnum::PatternTile, BufferedValue(std::string("verticalHex")));
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, 2u);

    BufferedValue::Map m;
    // A map with one entry names the variant by its key. An empty map as the entry's value counts
    // as no data, so this reads as position 1.
    m.push_back({BufferedValue(std::string("radial")), BufferedValue(BufferedValue::Map{})});
    auto one_key = unit_variant_from_content(PlainEnum::GradientKind, BufferedValue(m));
    ASSERT_TRUE(one_key);
    EXPECT_EQ(*one_key, 1u);
    // Only the value changes, which shows that the key alone is not enough: real data under a
    // variant that has none is an error.
    m.front().value = BufferedValue(true);
    auto with_data = unit_variant_from_content(PlainEnum::GradientKind, BufferedValue(m));
    ASSERT_FALSE(with_data);
    EXPECT_EQ(with_data.error().message, "invalid type: boolean `true`, expected unit");
    m.push_back({BufferedValue(std::string("linear")), BufferedValue()});
    EXPECT_FALSE(unit_variant_from_content(PlainEnum::GradientKind, BufferedValue(m)));
    // A floating number is not taken as a position, even though 2.0 is whole and would be within
    // range.
    EXPECT_FALSE(unit_variant_from_content(PlainEnum::GradientKind, BufferedValue(2.0)));
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

// Whole numbers gain ".0", so 24 prints as 24.0, while 1.5 and -0.25 keep their own fractions.
// Large values are written out in full without an exponent: 1e21 becomes a 1 with 21 zeros before
// the ".0". Anything that compares or stores these texts depends on this exact form.
TEST(UnitValues, DebugTextsAlwaysCarryAFraction) {
    EXPECT_EQ(line_height_debug_text(model::LineHeightAuto{}), "Auto");
    EXPECT_EQ(line_height_debug_text(model::LineHeightPixels{24}), "Pixels(24.0)");
    EXPECT_EQ(line_height_debug_text(model::LineHeightPercent{1.5}), "Percent(1.5)");
    EXPECT_EQ(letter_spacing_debug_text(model::LetterSpacingPixels{-0.25}), "Pixels(-0.25)");
    EXPECT_EQ(letter_spacing_debug_text(model::LetterSpacingPercent{1e21}),
              "Percent(1000000000000000000000.0)");
}

}  // namespace
}  // namespace brendosta::engine
