// Export presets read from a value tree, buffered content and text, and written back.

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/json/export_codec.h"
#include "model/json/tests/record_rows.h"

namespace brendosta::model::json {
namespace {

using rows::Golden;

// A leading "ok" marks a successful read, followed by the setting written back as text. The print
// settings and the five flags are missing because they are left out while they hold their
// defaults, so many inputs share this result.
constexpr std::string_view kDefaultSetting =
    R"(ok {"size":{"by":"scale","value":1.0},"suffix":"","format":"png"})";

// After the input come the results for a value tree, for buffered content and for text. An empty
// buffered column means the same result as for the tree. Text errors add a position counted from
// 1: in ["scale"] the closing quote is character 8, hence column 8. An array gives the fields by
// position, starting with size, suffix and format, and missing ones take their defaults. Flags are
// written only when they differ from the default, so contentsOnly appears as false but is dropped
// when true, while includeBoundingBox appears as true.
constexpr Golden kSettingRows[] = {
    {"{}", kDefaultSetting},
    {"[]", kDefaultSetting},
    // camelCase keys only: the snake_case spelling is an unknown key.
    {R"({"contents_only":false,"svg_outline_text":false})", kDefaultSetting},
    {R"([{"by":"width","value":512},"@2x","jpg"])",
     R"(ok {"size":{"by":"width","value":512.0},"suffix":"@2x","format":"jpg"})"},
    {R"(["scale"])",
     "invalid type: string \"scale\", expected internally tagged enum ExportSize",
     {},
     "invalid type: string \"scale\", expected internally tagged enum ExportSize at line 1 column 8"},
    {R"([{"by":"scale","value":1},"","png",{},true,false,true,false,true,0])",
     "invalid length 10, expected fewer elements in array",
     "invalid length 10, expected 9 elements in sequence", "trailing characters at line 1 column 66"},
    {R"({"contentsOnly":false,"svgIdAttribute":true})",
     R"(ok {"size":{"by":"scale","value":1.0},"suffix":"","format":"png","contentsOnly":false,)"
     R"("svgIdAttribute":true})"},
    {R"({"includeBoundingBox":true,"svgOutlineText":false,"svgSimplifyStroke":false,"contentsOnly":true})",
     R"(ok {"size":{"by":"scale","value":1.0},"suffix":"","format":"png","includeBoundingBox":true,)"
     R"("svgOutlineText":false,"svgSimplifyStroke":false})"},
    {R"({"svgOutlineText":null})",
     "invalid type: null, expected a boolean",
     {},
     "invalid type: null, expected a boolean at line 1 column 22"},
    {R"({"contentsOnly":1})",
     "invalid type: integer `1`, expected a boolean",
     {},
     "invalid type: integer `1`, expected a boolean at line 1 column 17"},
    // Formats.
    {R"({"format":{"pdf":null}})", R"(ok {"size":{"by":"scale","value":1.0},"suffix":"","format":"pdf"})"},
    {R"({"format":"jpeg"})",
     "unknown variant `jpeg`, expected one of `png`, `jpg`, `svg`, `pdf`, `webp`",
     {},
     "unknown variant `jpeg`, expected one of `png`, `jpg`, `svg`, `pdf`, `webp` at line 1 column 16"},
    {R"({"format":"PNG"})",
     "unknown variant `PNG`, expected one of `png`, `jpg`, `svg`, `pdf`, `webp`",
     {},
     "unknown variant `PNG`, expected one of `png`, `jpg`, `svg`, `pdf`, `webp` at line 1 column 15"},
    {R"({"format":null})",
     "invalid type: null, expected string or map",
     {},
     "expected value at line 1 column 11"},
    {R"({"format":{"png":null,"jpg":null}})",
     "invalid value: map, expected map with a single key",
     {},
     "expected value at line 1 column 22"},
    // Print settings: written only when they differ from the default.
    {R"({"print":{}})", kDefaultSetting},
    {R"({"print":[]})", kDefaultSetting},
    {R"({"print":{"bleedMarks":true}})",
     R"(ok {"size":{"by":"scale","value":1.0},"suffix":"","format":"png","print":{"bleed":0.0,"cropMarks":false,)"
     R"("bleedMarks":true,"cmyk":false}})"},
    {R"({"print":[3,true]})",
     R"(ok {"size":{"by":"scale","value":1.0},"suffix":"","format":"png","print":{"bleed":3.0,"cropMarks":true,)"
     R"("bleedMarks":false,"cmyk":false}})"},
    {R"({"print":{"bleed":9,"crop_marks":true}})",
     R"(ok {"size":{"by":"scale","value":1.0},"suffix":"","format":"png","print":{"bleed":9.0,"cropMarks":false,)"
     R"("bleedMarks":false,"cmyk":false}})"},
    {R"({"print":null})",
     "invalid type: null, expected struct PrintSettings",
     {},
     "invalid type: null, expected struct PrintSettings at line 1 column 13"},
    {R"({"print":{"bleed":"9pt"}})",
     "invalid type: string \"9pt\", expected f64",
     {},
     "invalid type: string \"9pt\", expected f64 at line 1 column 23"},
    {R"({"print":[0,false,false,false,1]})", "invalid length 5, expected fewer elements in array",
     "invalid length 5, expected 4 elements in sequence", "trailing characters at line 1 column 31"},
    // Sizes: tag and body in either order; a text is never a size here.
    {R"({"size":{"value":2,"by":"scale"}})",
     R"(ok {"size":{"by":"scale","value":2.0},"suffix":"","format":"png"})"},
    {R"({"size":{"by":"scale","value":2,"extra":true}})",
     R"(ok {"size":{"by":"scale","value":2.0},"suffix":"","format":"png"})"},
    {R"({"size":["height",512]})", R"(ok {"size":{"by":"height","value":512.0},"suffix":"","format":"png"})"},
    {R"({"size":{"by":"scale"}})", "missing field `value`", {}, "missing field `value` at line 1 column 22"},
    {R"({"size":{"value":100}})", "missing field `by`", {}, "missing field `by` at line 1 column 21"},
    {R"({"size":[]})", "missing field `by`", {}, "missing field `by` at line 1 column 10"},
    {R"({"size":{"by":"depth","value":2}})",
     "unknown variant `depth`, expected one of `scale`, `width`, `height`",
     {},
     "unknown variant `depth`, expected one of `scale`, `width`, `height` at line 1 column 21"},
    {R"({"size":{"by":"Scale","value":2}})",
     "unknown variant `Scale`, expected one of `scale`, `width`, `height`",
     {},
     "unknown variant `Scale`, expected one of `scale`, `width`, `height` at line 1 column 21"},
    {R"({"size":"2x"})",
     "invalid type: string \"2x\", expected internally tagged enum ExportSize",
     {},
     "invalid type: string \"2x\", expected internally tagged enum ExportSize at line 1 column 12"},
    {R"({"size":["height"]})",
     "invalid length 0, expected struct variant ExportSize::Height with 1 element",
     {},
     "invalid length 0, expected struct variant ExportSize::Height with 1 element at line 1 column 18"},
    {R"({"size":["width"]})",
     "invalid length 0, expected struct variant ExportSize::Width with 1 element",
     {},
     "invalid length 0, expected struct variant ExportSize::Width with 1 element at line 1 column 17"},
    {R"({"size":["height",64,1]})",
     "invalid length 2, expected 1 element in sequence",
     {},
     "invalid length 2, expected 1 element in sequence at line 1 column 23"},
    {R"({"size":{"by":"width","value":null}})",
     "invalid type: null, expected f64",
     {},
     "invalid type: null, expected f64 at line 1 column 35"},
    // Only buffered content takes a tag given as its index.
    {R"({"size":{"by":1,"value":2}})", "invalid type: integer `1`, expected variant identifier",
     R"(ok {"size":{"by":"width","value":2.0},"suffix":"","format":"png"})",
     "invalid type: integer `1`, expected variant identifier at line 1 column 15"},
    {R"({"suffix":"a","suffix":"b"})",
     R"(ok {"size":{"by":"scale","value":1.0},"suffix":"b","format":"png"})",
     {},
     "duplicate field `suffix` at line 1 column 22"},
    {"null",
     "invalid type: null, expected struct ExportSetting",
     {},
     "invalid type: null, expected struct ExportSetting at line 1 column 4"},
};

// A row passes only if all three sources give their expected result. Successful reads are written
// by serialize_export_setting, so the expected texts follow its field order, with size first, and
// not the alphabetical order of the value tree writer.
TEST(ExportCodec, ExportSettingFromEverySource) {
    rows::expect_rows(kSettingRows, rows::three<ExportSettingCodec, serialize_export_setting>);
}

// A value tree holds one value per key, so in the table above the later of two suffix values wins.
// Captured content still has both pairs, and the repeat is refused as it is for text, but without
// a line and column.
TEST(ExportCodec, RepeatedKeysInCapturedContent) {
    using rows::from_captured;
    // This size also lacks its value, yet the repeated tag is what gets reported: the duplicate is
    // found while the keys are read, before missing fields are looked for.
    EXPECT_EQ((from_captured<ExportSettingCodec, serialize_export_setting>(
                  R"({"size":{"by":"scale","by":"width"}})")),
              "duplicate field `by`");
    EXPECT_EQ((from_captured<ExportSettingCodec, serialize_export_setting>(
                  R"({"size":{"by":"width","value":1,"value":2}})")),
              "duplicate field `value`");
    EXPECT_EQ(
        (from_captured<ExportSettingCodec, serialize_export_setting>(R"({"format":"png","format":"svg"})")),
        "duplicate field `format`");
}

// Calls the size and format readers directly, without a setting around them. Their messages match
// those in the table, so the setting adds no prefix of its own.
TEST(ExportCodec, SizeAndFormatFromValueTrees) {
    // The value comes before the tag, so the reader can't rely on meeting the tag first.
    auto width = export_size_from_value(Json::parse(R"({"value":512,"by":"width"})"));
    ASSERT_TRUE(width) << width.error().message;
    EXPECT_EQ(*width, ExportSize(ExportWidth{512}));
    EXPECT_EQ(export_size_from_value(Json::parse(R"(["height",64,1])")).error().message,
              "invalid length 2, expected 1 element in sequence");
    EXPECT_EQ(export_size_from_value(Json("2x")).error().message,
              "invalid type: string \"2x\", expected internally tagged enum ExportSize");
    EXPECT_EQ(export_format_from_value(Json("webp")).value(), ExportFormat::webp);
    EXPECT_EQ(export_format_from_value(json_uint(1)).error().message,
              "invalid type: integer `1`, expected string or map");
    // From a bare name comes just the kind of size, an ExportSizeBy without a number, unlike the
    // ExportSize read above.
    EXPECT_EQ(export_size_from_str("height").value(), ExportSizeBy::height);
    EXPECT_EQ(export_format_from_str("jpeg").error().message,
              "unknown variant `jpeg`, expected one of `png`, `jpg`, `svg`, `pdf`, `webp`");
}

// The nine fields are numbered from 0, so the last one, svgSimplifyStroke, is 8. The number after
// it, 9, stands for an unknown key, and the snake_case spelling is one. Adding a field moves that
// number.
TEST(ExportCodec, FieldIndexOfKeys) {
    EXPECT_EQ(export_setting_field_from_str("svgSimplifyStroke"), 8u);
    EXPECT_EQ(export_setting_field_from_str("contents_only"), 9u);
}

// The value tree prints its keys in alphabetical order, so format comes before size here, while
// the direct writer keeps the order of the fields. Both leave out the same defaults.
TEST(ExportCodec, ValueTreeOmissions) {
    ExportSetting two_x;
    two_x.size = ExportScale{2};
    EXPECT_EQ(json_to_compact_text(export_setting_to_value(two_x)),
              R"({"format":"png","size":{"by":"scale","value":2.0},"suffix":""})");
    EXPECT_EQ(json_to_compact_text(export_setting_to_value(ExportSetting{})),
              R"({"format":"png","size":{"by":"scale","value":1.0},"suffix":""})");

    // One print member that differs from its default is enough to write the whole print object,
    // including the three members that still have theirs.
    ExportSetting cmyk;
    cmyk.print.cmyk = true;
    cmyk.contentsOnly = false;
    cmyk.svgIdAttribute = true;
    EXPECT_EQ(json_to_compact_text(export_setting_to_value(cmyk)),
              R"({"contentsOnly":false,"format":"png","print":{"bleed":0.0,"bleedMarks":false,"cmyk":true,)"
              R"("cropMarks":false},"size":{"by":"scale","value":1.0},"suffix":"","svgIdAttribute":true})");
    // Fields left out by the writer must come back as their defaults, or this comparison would
    // fail for the suffix-only and flag fields that were never changed.
    EXPECT_EQ(export_setting_from_value(export_setting_to_value(cmyk)).value(), cmyk);

    // This goes through the direct writer, so cropMarks precedes bleedMarks and cmyk, unlike in
    // the tree text above.
    ExportSetting bled;
    bled.print.bleed = 3;
    EXPECT_EQ(rows::written<serialize_export_setting>(bled),
              R"({"size":{"by":"scale","value":1.0},"suffix":"","format":"png","print":{"bleed":3.0,)"
              R"("cropMarks":false,"bleedMarks":false,"cmyk":false}})");
}

// Every field is moved away from its default, so neither writer may leave one out. A field lost in
// writing or reading would return as its default and break the comparison. A new field needs a
// value here that is not its default, or the test won't notice its loss.
TEST(ExportCodec, EveryFieldReadsBackFromBothWriters) {
    ExportSetting s;
    s.size = ExportHeight{720};
    // The quotes in the suffix have to be escaped in the text and restored on reading.
    s.suffix = "@tall \"q\"";
    s.format = ExportFormat::webp;
    s.print = {9, true, true, true};
    s.contentsOnly = false;
    s.includeBoundingBox = true;
    s.svgOutlineText = false;
    s.svgIdAttribute = true;
    s.svgSimplifyStroke = false;
    EXPECT_EQ(export_setting_from_value(export_setting_to_value(s)).value(), s);
    std::string text = rows::written<serialize_export_setting>(s);
    TextReader reader(text);
    auto back = deserialize_export_setting(reader);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, s);
}

// A size or bleed that is not finite would be written as null and refused on reading.
TEST(ExportCodec, NonFiniteNumbersWriteDefaults) {
    // An infinite width falls back to the default size as a whole, which is scale 1, and not to a
    // width with another number.
    ExportSetting s;
    s.size = ExportWidth{std::numeric_limits<double>::infinity()};
    s.print.bleed = std::numeric_limits<double>::quiet_NaN();
    std::string text = rows::written<serialize_export_setting>(s);
    // The print object is still written although all four of its written values are defaults. The
    // NaN bleed differs from the default when the writer decides whether to include print, and it
    // becomes 0.0 only as the number is written.
    EXPECT_EQ(text, R"({"size":{"by":"scale","value":1.0},"suffix":"","format":"png","print":{"bleed":0.0,)"
                    R"("cropMarks":false,"bleedMarks":false,"cmyk":false}})");
    TextReader reader(text);
    EXPECT_TRUE(deserialize_export_setting(reader));
    // The value tree path needs the same replacement as the text path, so it is read back
    // separately.
    auto back = export_setting_from_value(export_setting_to_value(s));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back->size, ExportSize(ExportScale{1}));
}

// A single setting object is not taken as a list of one, and null is not taken as an empty list.
TEST(ExportCodec, ExportListsAreArraysOnly) {
    for (std::string_view text : {"null", R"({"size":{}})"}) {
        TextReader reader(text);
        auto list = deserialize_export_setting_list(reader);
        ASSERT_FALSE(list);
        // Only this part of the message is compared, because the beginning differs between null
        // and a map.
        EXPECT_NE(list.error().message.find("expected a sequence"), std::string::npos) << text;
    }
    // The first element is a valid default setting, but one bad element fails the whole list. The
    // position counts from the start of the list text, not of the element: the closing quote of
    // the size text is character 9.
    TextReader reader(R"([{},["2x"]])");
    EXPECT_EQ(deserialize_export_setting_list(reader).error().to_string(),
              "invalid type: string \"2x\", expected internally tagged enum ExportSize at line 1 column 9");
}

}  // namespace
}  // namespace brendosta::model::json
