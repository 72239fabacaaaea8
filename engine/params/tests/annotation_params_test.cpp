/*
 * Pins how annotation commands read a label, a category's name and colour, and the choice of a
 * category. The readers return a result around an optional, so the tests tell three outcomes
 * apart: an error, no value given, and a value, which may be an empty string. Category lookups run
 * against a new document first, then against one with categories of its own.
 */
#include "engine/params/annotation_params.h"

#include <gtest/gtest.h>

#include "engine/new_file.h"

namespace brendosta::engine {
namespace {

using json::Json;

std::string error_of(const EngineError& e) {
    return e.text();
}

TEST(AnnotationParams, Label) {
    // An empty label is a value, distinct from the none that a missing label gives below.
    EXPECT_EQ(*annotation_label_param("annotation.add", Json{{"label", ""}}), std::string());
    // A null `label` counts as absent, so `text` supplies the label.
    EXPECT_EQ(*annotation_label_param("annotation.add", Json{{"label", nullptr}, {"text", "Pad 8"}}),
              std::string("Pad 8"));
    EXPECT_EQ(*annotation_label_param("annotation.add", Json::object()), std::nullopt);
    // Blanks are trimmed at the end and kept at the start.
    EXPECT_EQ(*annotation_label_param("annotation.add", Json{{"label", "  x \t\n"}}), std::string("  x"));
    // The ideographic space U+3000 counts as a blank, so nothing is left.
    EXPECT_EQ(*annotation_label_param("annotation.add", Json{{"label", " \u3000 "}}), std::string());
    auto number = annotation_label_param("annotation.add", Json{{"label", 3}});
    ASSERT_FALSE(number);
    EXPECT_EQ(error_of(number.error()), "invalid parameters for `annotation.add`: `label` must be a string");
    // Characters, not bytes: 6000 two-byte letters keep 5000.
    std::string long_label;
    for (int i = 0; i < 6000; ++i)
        long_label += "\xC3\xA9";
    auto cut = annotation_label_param("annotation.add", Json{{"label", long_label}});
    ASSERT_TRUE(cut && *cut);
    // 5000 characters of two bytes each make 10000 bytes; a cut by bytes would give 5000 here.
    EXPECT_EQ((*cut)->size(), 10000u);
}

TEST(AnnotationParams, CategoryName) {
    const std::vector<model::AnnotationCategory> cats = {{"a", "Spacing", {}}, {"b", "Copy", {}}};
    // `editing` is the index in `cats` of the category being renamed, or none when one is added;
    // that entry is left out of the clash check.
    auto name = [&](Json v, std::optional<std::size_t> editing = {}) {
        return category_name_param("annotation.addCategory", cats, editing, Json{{"name", std::move(v)}});
    };
    // Unlike a label, a name is trimmed at both ends.
    EXPECT_EQ(*name("  Motion \t"), std::string("Motion"));
    EXPECT_EQ(*name(nullptr), std::nullopt);
    EXPECT_EQ(error_of(name("   ").error()),
              "invalid parameters for `annotation.addCategory`: a category needs a name");
    EXPECT_EQ(error_of(name(5).error()),
              "invalid parameters for `annotation.addCategory`: `name` must be a string");
    // Names clash regardless of case: "spacing" meets "Spacing", and the error quotes the spelling
    // that was asked for.
    EXPECT_EQ(
        error_of(name("spacing").error()),
        "invalid parameters for `annotation.addCategory`: there is already a category named \"spacing\"");
    EXPECT_EQ(*name("spacing", 0), std::string("spacing"));  // renaming itself
    // Editing entry 0 exempts that entry alone, so "COPY" still clashes with "Copy" at index 1.
    EXPECT_EQ(error_of(name("COPY", 0).error()),
              "invalid parameters for `annotation.addCategory`: there is already a category named \"COPY\"");
    // A long name is cut to 64 characters instead of being refused.
    EXPECT_EQ((*name(std::string(100, 'x')))->size(), 64u);
    // Another category's id would be found before the name: refused; its own id is fine.
    EXPECT_EQ(error_of(name(" b ").error()),
              "invalid parameters for `annotation.addCategory`: there is already a category named \"b\"");
    EXPECT_EQ(*name("a", 0), std::string("a"));
}

TEST(AnnotationParams, Colour) {
    auto c = category_color_param("annotation.editCategory", Json{{"color", "#FF000080"}});
    ASSERT_TRUE(c && *c);
    // The alpha digits `80` are accepted but dropped: the colour comes back with alpha 1.
    EXPECT_EQ(**c, (model::Color{1, 0, 0, 1}));
    EXPECT_EQ(*category_color_param("annotation.editCategory", Json{{"color", nullptr}}), std::nullopt);
    auto bad = category_color_param("annotation.editCategory", Json{{"color", "nope"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(error_of(bad.error()),
              "invalid parameters for `annotation.editCategory`: `color` must be a colour (hex or CSS)");
}

TEST(AnnotationParams, CategoryChoiceAndLookup) {
    model::Document doc = new_file_document(std::string("d"));
    // No categories of its own: the built-in ones.
    EXPECT_EQ(*category_param("annotation.add", doc, Json::object()), CategoryChoice{CategoryUnchanged{}});
    // Null clears the category, while the missing key above leaves it as it was; a blank text
    // clears it too.
    EXPECT_EQ(*category_param("annotation.add", doc, Json{{"category", nullptr}}),
              CategoryChoice{CategoryCleared{}});
    EXPECT_EQ(*category_param("annotation.add", doc, Json{{"category", "  "}}),
              CategoryChoice{CategoryCleared{}});
    // Found regardless of case, and the choice holds the category's own id, not the text given.
    EXPECT_EQ(*category_param("annotation.add", doc, Json{{"category", "INTERACTION"}}),
              CategoryChoice{std::string("interaction")});
    // The error quotes the text untrimmed, trailing blank included, and lists names rather than
    // ids.
    EXPECT_EQ(
        error_of(category_param("annotation.add", doc, Json{{"category", "Motion "}}).error()),
        "invalid parameters for `annotation.add`: no category \"Motion \"; one of: Development, Interaction, "
        "Accessibility, Content");
    EXPECT_EQ(
        error_of(category_param("annotation.add", doc, Json{{"category", 1}}).error()),
        "invalid parameters for `annotation.add`: `category` must be a category id or name (null: none)");

    model::Annotation note{"Pad", {}, std::string("content")};
    const model::AnnotationCategory* found = annotation_category_of(doc, note);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "Content");
    EXPECT_EQ(annotation_category_json(*found),
              (Json{{"color", model::color_to_hex(found->color)}, {"id", "content"}, {"name", "Content"}}));

    // An id wins over another category's name.
    doc.annotation_categories =
        std::vector<model::AnnotationCategory>{{"x", "y", {0, 0, 1, 0.5f}}, {"y", "Other", {}}};
    // The trimmed "y" is both the first entry's name and the second's id; the second is returned
    // although it comes later.
    EXPECT_EQ(find_annotation_category(*doc.annotation_categories, " y ")->name, "Other");
    EXPECT_EQ(annotation_category_of(doc, note), nullptr);  // own categories replace the built-in ones
    // Alpha is written out when it is below 1: 0.5 of 255 rounds to 128, hex 80.
    EXPECT_EQ(annotation_category_json((*doc.annotation_categories)[0])["color"], "#0000FF80");
}

}  // namespace
}  // namespace brendosta::engine
