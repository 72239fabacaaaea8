// Developer-mode records read from a value tree, buffered content and text, and written back.

#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/json/dev_records_codec.h"
#include "model/json/tests/record_rows.h"

namespace brendosta::model::json {
namespace {

using rows::Golden;

// The last expectation in a row is for text and so carries a line and column. A null or absent
// category is accepted, while a null label or properties is refused. For ["a",[],null,1] the text
// reader stops where the fourth element starts, column 14, but the value tree knows its length and
// reports 4. Empty label and properties are left out on writing, so {} and [] both come back as
// {}.
constexpr Golden kAnnotationRows[] = {
    {"{}", "ok {}"},
    {"[]", "ok {}"},
    {R"({"category":null})", "ok {}"},
    {R"(["Spacing",["padding","gap"],null])", R"(ok {"label":"Spacing","properties":["padding","gap"]})"},
    {R"({"category":"c9","properties":["p1","p2"],"label":"n"})",
     R"(ok {"label":"n","properties":["p1","p2"],"category":"c9"})"},
    {R"(["Spacing",[],7])",
     "invalid type: integer `7`, expected a string",
     {},
     "invalid type: integer `7`, expected a string at line 1 column 15"},
    {R"(["a",[],null,1])", "invalid length 4, expected fewer elements in array",
     "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 14"},
    {R"("Spacing")",
     "invalid type: string \"Spacing\", expected struct Annotation",
     {},
     "invalid type: string \"Spacing\", expected struct Annotation at line 1 column 9"},
    {R"({"label":null})",
     "invalid type: null, expected a string",
     {},
     "invalid type: null, expected a string at line 1 column 13"},
    {R"({"properties":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 18"},
    {R"({"properties":["a",1]})",
     "invalid type: integer `1`, expected a string",
     {},
     "invalid type: integer `1`, expected a string at line 1 column 20"},
};

// A successful row reads "ok " followed by the record as serialize_annotation writes it, so one
// row checks reading and writing together. It also shows that the output order is label,
// properties, category, whatever order the keys came in.
TEST(DevRecordsCodec, AnnotationFromEverySource) {
    rows::expect_rows(kAnnotationRows, rows::three<AnnotationCodec, serialize_annotation>);
}

// Only import_path may be absent; it then reads as empty and is left out on writing. The array
// ["css"] is reported as length 2, not 1: its absent second element takes the default, and the
// failure comes at the third, index 2. For a repeated key the value tree has already kept the last
// value, js, while the text reader meets the second "language" and refuses it where that key ends,
// column 28.
constexpr Golden kCodeLinkRows[] = {
    {R"({"language":"css","name":"Button","template":"<B/>"})",
     R"(ok {"language":"css","name":"Button","template":"<B/>"})"},
    {R"({"language":"css","importPath":"x","name":"B","template":""})",
     R"(ok {"language":"css","name":"B","template":""})"},
    {R"(["css","","Button","template text"])",
     R"(ok {"language":"css","name":"Button","template":"template text"})"},
    {R"(["tsx","@ui/button","Button","<Button/>"])",
     R"(ok {"language":"tsx","import_path":"@ui/button","name":"Button","template":"<Button/>"})"},
    {R"({"language":"css","name":"Button"})",
     "missing field `template`",
     {},
     "missing field `template` at line 1 column 34"},
    {"{}", "missing field `language`", {}, "missing field `language` at line 1 column 2"},
    {R"({"import_path":"x"})",
     "missing field `language`",
     {},
     "missing field `language` at line 1 column 19"},
    {"[]",
     "invalid length 0, expected struct CodeLink with 4 elements",
     {},
     "invalid length 0, expected struct CodeLink with 4 elements at line 1 column 2"},
    {R"(["css"])",
     "invalid length 2, expected struct CodeLink with 4 elements",
     {},
     "invalid length 2, expected struct CodeLink with 4 elements at line 1 column 7"},
    {R"(["css",""])",
     "invalid length 2, expected struct CodeLink with 4 elements",
     {},
     "invalid length 2, expected struct CodeLink with 4 elements at line 1 column 10"},
    {R"(["css","","Button"])",
     "invalid length 3, expected struct CodeLink with 4 elements",
     {},
     "invalid length 3, expected struct CodeLink with 4 elements at line 1 column 19"},
    {R"({"language":"css","language":"js","name":"B","template":""})",
     R"(ok {"language":"js","name":"B","template":""})",
     {},
     "duplicate field `language` at line 1 column 28"},
};

TEST(DevRecordsCodec, CodeLinkFromEverySource) {
    rows::expect_rows(kCodeLinkRows, rows::three<CodeLinkCodec, serialize_code_link>);
}

// Both fields must be present, yet an empty string counts as a value and is written back, unlike
// an empty import_path in a code link. When an object lacks a field, the text position is its
// closing brace, as in {"url":"u"} at column 11.
constexpr Golden kDevResourceRows[] = {
    {R"({"url":"https://example.com/docs","name":"Docs"})",
     R"(ok {"url":"https://example.com/docs","name":"Docs"})"},
    {R"(["",""])", R"(ok {"url":"","name":""})"},
    {R"({"url":"u"})", "missing field `name`", {}, "missing field `name` at line 1 column 11"},
    {R"({"name":"n"})", "missing field `url`", {}, "missing field `url` at line 1 column 12"},
    {"[]",
     "invalid length 0, expected struct DevResource with 2 elements",
     {},
     "invalid length 0, expected struct DevResource with 2 elements at line 1 column 2"},
    {R"(["guide"])",
     "invalid length 1, expected struct DevResource with 2 elements",
     {},
     "invalid length 1, expected struct DevResource with 2 elements at line 1 column 9"},
    {R"(["a","b","c"])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 10"},
    {"null",
     "invalid type: null, expected struct DevResource",
     {},
     "invalid type: null, expected struct DevResource at line 1 column 4"},
};

TEST(DevRecordsCodec, DevResourceFromEverySource) {
    rows::expect_rows(kDevResourceRows, rows::three<DevResourceCodec, serialize_dev_resource>);
}

// A colour may come as an object or an array, and alpha becomes 1 when the object lacks it. Both
// forms are written as an object with four components, so a whole 1 turns into 1.0. With two
// components the text reader fails at the inner closing bracket, column 15, before the outer array
// ends.
constexpr Golden kCategoryRows[] = {
    {R"({"id":"c1","name":"Accessibility","color":{"r":1,"g":0,"b":0}})",
     R"(ok {"id":"c1","name":"Accessibility","color":{"r":1.0,"g":0.0,"b":0.0,"a":1.0}})"},
    {R"(["c1","A",[0,0.5,1,0.5]])", R"(ok {"id":"c1","name":"A","color":{"r":0.0,"g":0.5,"b":1.0,"a":0.5}})"},
    {R"({"id":"c1","name":"A"})", "missing field `color`", {}, "missing field `color` at line 1 column 22"},
    {R"({"name":"A"})", "missing field `id`", {}, "missing field `id` at line 1 column 12"},
    {R"(["c1","Accessibility"])",
     "invalid length 2, expected struct AnnotationCategory with 3 elements",
     {},
     "invalid length 2, expected struct AnnotationCategory with 3 elements at line 1 column 22"},
    {R"(["c1","A",[1,0]])",
     "colour arrays have 3 or 4 components",
     {},
     "colour arrays have 3 or 4 components at line 1 column 15"},
};

TEST(DevRecordsCodec, AnnotationCategoryFromEverySource) {
    rows::expect_rows(kCategoryRows, rows::three<AnnotationCategoryCodec, serialize_annotation_category>);
}

// A single annotation may be given as {}, but a list of records has to be an array, so both {} and
// null are refused.
TEST(DevRecordsCodec, TextListsAreArraysOnly) {
    for (std::string_view text : {"null", "{}"}) {
        TextReader reader(text);
        auto list = deserialize_dev_resource_list(reader);
        ASSERT_FALSE(list);
        EXPECT_NE(list.error().message.find("expected a sequence"), std::string::npos) << text;
    }
    TextReader empty("[]");
    EXPECT_TRUE(deserialize_code_link_list(empty).value().empty());
    TextReader two(R"([{"label":"a"},["b",["x"]]])");
    // Object and array forms may be mixed in one list; the second element gives its label and
    // properties by position.
    auto annotations = deserialize_annotation_list(two);
    ASSERT_TRUE(annotations) << annotations.error().to_string();
    ASSERT_EQ(annotations->size(), 2u);
    EXPECT_EQ((*annotations)[1].properties, std::vector<std::string>{"x"});
}

// A status is read from a plain string or from an object whose one key is the variant name with
// null as its value, but it is written as the string. Case matters: ReadyForDev is unknown
// although readyForDev is valid. A number is refused at its first character.
TEST(DevRecordsCodec, StatusAndMaskType) {
    EXPECT_EQ(mask_type_from_value(Json("luminance")).value(), MaskType::luminance);
    EXPECT_EQ(dev_status_from_value(Json("readyForDev")).value(), DevStatus::readyForDev);
    EXPECT_EQ(dev_status_from_value(Json::parse(R"({"completed":null})")).value(), DevStatus::completed);
    EXPECT_EQ(dev_status_from_str("ReadyForDev").error().message,
              "unknown variant `ReadyForDev`, expected one of `none`, `readyForDev`, `completed`");
    TextReader reader(R"({"none":null})");
    EXPECT_EQ(deserialize_dev_status(reader).value(), DevStatus::none);
    TextReader number("1");
    EXPECT_EQ(deserialize_dev_status(number).error().to_string(), "expected value at line 1 column 1");
    EXPECT_EQ(json_to_compact_text(dev_status_to_value(DevStatus::completed)), R"("completed")");
    EXPECT_EQ(json_to_compact_text(mask_type_to_value(MaskType::vector)), R"("vector")");
    EXPECT_EQ(rows::written<serialize_dev_status>(DevStatus::readyForDev), R"("readyForDev")");
}

// Whatever is left out on writing has to read back as the same default, or equality after a round
// trip would fail. Here that covers an empty label, an unset category and an empty import_path.
TEST(DevRecordsCodec, ValueTreeOmissionsAndRoundTrips) {
    Annotation only_properties{"", {"gap"}, std::nullopt};
    EXPECT_EQ(json_to_compact_text(annotation_to_value(only_properties)), R"({"properties":["gap"]})");
    EXPECT_EQ(json_to_compact_text(annotation_to_value(Annotation{})), "{}");
    CodeLink link{"css", "", "Button", "<b/>"};
    EXPECT_EQ(json_to_compact_text(code_link_to_value(link)),
              R"({"language":"css","name":"Button","template":"<b/>"})");
    EXPECT_EQ(code_link_from_value(code_link_to_value(link)).value(), link);

    // The quotes inside the label make the text route escape on writing and unescape on reading.
    Annotation full{"Note \"1\"", {"padding", "gap"}, "c2"};
    EXPECT_EQ(annotation_from_value(annotation_to_value(full)).value(), full);
    std::string text = rows::written<serialize_annotation>(full);
    TextReader reader(text);
    EXPECT_EQ(deserialize_annotation(reader).value(), full);

    // These fractions have exact float values, so comparing with == after a trip through decimal
    // text does not depend on rounding.
    AnnotationCategory category{"c1", "Content", Color{0.25f, 0.5f, 0.75f, 1}};
    EXPECT_EQ(annotation_category_from_value(annotation_category_to_value(category)).value(), category);
    std::string category_text = rows::written<serialize_annotation_category>(category);
    TextReader category_reader(category_text);
    EXPECT_EQ(deserialize_annotation_category(category_reader).value(), category);
    DevResource resource{"https://example.com", "Spec"};
    EXPECT_EQ(dev_resource_from_value(dev_resource_to_value(resource)).value(), resource);
}

}  // namespace
}  // namespace brendosta::model::json
