// Entries of command answers and reports.

#include <gtest/gtest.h>

#include "engine/params/annotation_params.h"
#include "engine/reports/answer_entries.h"
#include "engine/reports/geometry_reports.h"
#include "geom/svg_path.h"
#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

// Stands for a number with no finite value; the entries below are expected to write it as null.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AnswerEntries, AnnotationCategoriesCountEveryPage) {
    model::Document doc = model::new_document("D");
    NodeId p1 = model::add_page(doc, "P1");
    NodeId p2 = model::add_page(doc, "P2");
    NodeId a = *model::add_new_node(doc, p1, model::Rectangle{}, "a", 0, 0, 1, 1);
    NodeId b = *model::add_new_node(doc, p2, model::Rectangle{}, "b", 0, 0, 1, 1);
    model::Annotation dev{"x", {}, "dev"};
    // The default annotation has no category, so it must add nothing to the ids or the counts.
    model::node_mut(doc, a)->extras->annotations = {dev, model::Annotation{}};
    model::node_mut(doc, b)->extras->annotations = {dev};
    // The ids are not made unique: "dev" comes once for the annotation on each page, and the
    // counts rest on that repetition.
    EXPECT_EQ(annotation_category_ids(doc), (std::vector<std::string>{"dev", "dev"}));
    auto counts = annotation_category_counts(doc);
    EXPECT_EQ(annotation_category_entry({"dev", "Dev", {1, 0, 0, 1}}, counts)["count"], 2u);
    // A category that no annotation uses still gets an entry, with a count of 0.
    json::Json unused = annotation_category_entry({"a11y", "Accessibility", {0, 0, 1, 1}}, counts);
    EXPECT_EQ(unused["count"], 0u);
    EXPECT_EQ(unused["name"], "Accessibility");
    EXPECT_TRUE(unused.contains("color"));
}

TEST(AnswerEntries, FontsLassoNamesStyles) {
    EXPECT_EQ(json::json_to_compact_text(reaction_entry({"+1", {"ann", "bo"}})),
              R"({"emoji":"+1","users":["ann","bo"]})");
    // The three numbers are minimum, default and maximum, so here the infinite default is the one
    // that prints as null.
    text::FontAxis wght{"wght", "Weight", 100, kInf, 900, false};
    EXPECT_EQ(json::json_to_compact_text(font_axis_entry(wght)),
              R"({"default":null,"hidden":false,"max":900.0,"min":100.0,"name":"Weight","tag":"wght"})");
    const text::FontAxis axes[] = {wght,
                                   {"wdth", "Width", 50, 100, 200, true},
                                   {"wght", "Again", 0, 0, 0, false},
                                   {"opsz", "Optical", 8, 12, 72, false}};
    // Coordinates pair with axes by position: 700 with the first "wght", 100 with "wdth", 800 with
    // the second "wght". "opsz" has no coordinate and is left out.
    text::NamedInstance bold{"Bold", {700, 100, 800}};
    // Three coordinates over four axes; the later "wght" wins.
    EXPECT_EQ(json::json_to_compact_text(font_instance_entry(bold, axes)),
              R"({"name":"Bold","variations":{"wdth":100.0,"wght":800.0}})");
    // Two coordinates over four axes give two pairs, and the NaN becomes null instead of dropping
    // its pair.
    const double coords[] = {700, std::nan("")};
    auto pairs = font_axis_values(axes, coords);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_TRUE(pairs[1].second.is_null());

    // Vertices keep the order they were given in; 3 stays before 1.
    const std::uint64_t verts[] = {3, 1};
    EXPECT_EQ(json::json_to_compact_text(lasso_layer_entry(9, verts)), R"({"id":9,"vertices":[3,1]})");
    EXPECT_EQ(json::json_to_compact_text(renamed_layer_entry(4, "Card")), R"({"id":4,"name":"Card"})");
    model::Style s{"S:1", "Brand/Red", "", model::StyleEffect{}, {}};
    EXPECT_EQ(json::json_to_compact_text(document_style_entry(s)),
              R"({"id":"S:1","name":"Brand/Red","type":"effect"})");
}

TEST(AnswerEntries, ExportLabelsPinnedTextsAttributes) {
    // The format is left at its default, which the label shows as PNG.
    model::ExportSetting png;
    png.size = model::ExportScale{1.5};
    EXPECT_EQ(export_setting_label(png), "PNG 1.5x");
    model::ExportSetting jpg;
    jpg.format = model::ExportFormat::jpg;
    jpg.size = model::ExportWidth{512};
    EXPECT_EQ(export_setting_label(jpg), "JPG 512w");

    // A "Solid" row shows its value alone, while other rows put their label before the value.
    const InspectionRow solid[] = {{"Solid", "#FF0000"}};
    EXPECT_EQ(pinned_property_texts(solid), (std::vector<std::string>{"#FF0000"}));
    const InspectionRow two[] = {{"Width", "10"}, {"Solid", "#00FF00"}};
    EXPECT_EQ(pinned_property_texts(two), (std::vector<std::string>{"Width 10", "#00FF00"}));

    // The space, slash and space between the words become a single hyphen, and the closing "!"
    // leaves none behind.
    EXPECT_EQ(variant_attribute_name("Size / Large!"), "data-Size-Large");
    // Fifty characters are cut to the limit of 40.
    EXPECT_EQ(property_identifier(std::string(50, 'x')).size(), 40u);
}

TEST(AnswerEntries, ThemeColours) {
    auto rows = theme_color_variables();
    // Must hold before the rows up to index 8 are read. The first and last names also pin the
    // order of the list.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].name, "Surface");
    EXPECT_EQ(rows[0].values[0], "#FFFFFF");
    EXPECT_EQ(rows[0].values[1], "#121816");
    EXPECT_EQ(rows[8].name, "Danger");
    EXPECT_EQ(rows[8].values[1], "#F08A72");
    EXPECT_EQ(rows[4].type, "color");
}

TEST(GeometryReports, Regions) {
    ShapeBuilderRegion r;
    r.outline.els = {geom::MoveTo{{0, 0}}, geom::LineTo{{10, 0}}, geom::ClosePath{}};
    r.sources = {7, 3};
    r.parts = {{7, false}, {3, true}};
    // Bounds are given as two corners and reported as position and size: the height is 6 - 2 = 4,
    // and the width, infinity less 1, stays infinite and prints as null.
    r.bounds = {1, 2, kInf, 6};
    json::Json e = region_report_entry(r, 4);
    EXPECT_EQ(json::json_to_compact_text(e["bounds"]), "[1.0,2.0,null,4.0]");
    EXPECT_TRUE(e["point"].is_null());
    EXPECT_EQ(e["index"], 4u);
    EXPECT_EQ(json::json_to_compact_text(e["parts"]), R"([{"id":7,"stroke":false},{"id":3,"stroke":true}])");
    EXPECT_EQ(e["path"], geom::to_svg_path(r.outline));
    // A NaN coordinate becomes null inside the pair; the point as a whole is null when none is
    // set.
    r.point = geom::Point{5, std::nan("")};
    EXPECT_EQ(json::json_to_compact_text(region_report_entry(r, 0)["point"]), "[5.0,null]");

    // Empty lists are written as [] and not left out.
    EXPECT_EQ(json::json_to_compact_text(edited_layer_entry({{}, {}, 12})),
              R"({"id":12,"segments":[],"vertices":[]})");
    EXPECT_EQ(json::json_to_compact_text(edited_layer_entry({{2, 0}, {1}, 5})),
              R"({"id":5,"segments":[1],"vertices":[2,0]})");
}

}  // namespace
}  // namespace brendosta::engine
