/*
 * Checks the inspector's property table: which sections a layer gets, which rows they hold and how
 * values are written. Each test builds a small document, changes one node directly and asks for
 * the table again, which is worked out from the document as it stands. Helpers pick a section by
 * title and reduce its rows to label and value where colour and token do not matter. Several cases
 * expect no row at all, because values at or very near their default are left out.
 */
#include "engine/dev/layer_property_table.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

InspectRow r(std::string label, std::string value, std::optional<std::string> color = {},
             std::optional<std::string> token = {}) {
    return InspectRow{std::move(label), std::move(value), std::move(color), std::move(token)};
}

// The result points into the given vector, so the vector must outlive it. A title that is not
// there gives null.
const InspectSection* section(const std::vector<InspectSection>& sections, std::string_view title) {
    for (const InspectSection& s : sections)
        if (s.title == title) return &s;
    return nullptr;
}

// Takes null as an empty section, so a missing section fails the comparison instead of crashing.
// The strings are copied, which lets callers pass a section of a temporary table.
Rows labels_and_values(const InspectSection* s) {
    Rows out;
    if (s != nullptr)
        for (const InspectRow& row : s->rows)
            out.emplace_back(row.label, row.value);
    return out;
}

// The colour's own alpha is 1, so any transparency in a test comes from the paint's opacity.
model::Paint solid(float r, float g, float b, bool visible = true) {
    model::Paint p{model::SolidPaint{{r, g, b, 1}}};
    p.visible = visible;
    return p;
}

TEST(LayerPropertyTable, APlainRectangleHasSizeAndPlaceOnly) {
    DocBuilder d;
    const NodeId id = d.rect("R", 0, 0, 100, 50);
    // Without a fill there is no Fills section, which leaves Layout as the only one.
    d.node(id).fills.clear();
    const auto sections = layer_property_rows(d.doc, id);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].title, "Layout");
    EXPECT_EQ(labels_and_values(&sections[0]),
              (Rows{{"Width", "100"}, {"Height", "50"}, {"Top", "0"}, {"Left", "0"}}));
    EXPECT_TRUE(layer_property_rows(d.doc, 999).empty());
}

TEST(LayerPropertyTable, LayoutRows) {
    struct Case {
        const char* what;
        std::function<void(model::Node&)> change;
        Rows extra;  // rows after Width, Height, Top and Left
    };
    // Each case changes a fresh rectangle and lists only the rows this adds. An opacity of 0.9995
    // and a turn of 0.005 degrees are too close to the defaults to add one.
    const std::vector<Case> cases = {
        {"opacity just below 1", [](model::Node& n) { n.opacity = 0.9995f; }, {}},
        {"half opacity", [](model::Node& n) { n.opacity = 0.5f; }, {{"Opacity", "50%"}}},
        {"multiply", [](model::Node& n) { n.blend = model::BlendMode::multiply; }, {{"Blend", "Multiply"}}},
        {"turned half way",
         [](model::Node& n) {
             // Negating both diagonal terms is a half turn: cos 180° = -1 and sin 180° = 0.
             n.transform.a = -1;
             n.transform.d = -1;
         },
         {{"Rotation", "180°"}}},
        {"a tiny turn",
         [](model::Node& n) {
             const double t = 0.005 * M_PI / 180;
             n.transform.a = std::cos(t);
             n.transform.b = -std::sin(t);
         },
         {}},
        {"equal corners",
         [](model::Node& n) {
             n.corners.radii = {4, 4, 4, 4};
         },
         {{"Radius", "4"}}},
        {"alternate corners",
         [](model::Node& n) {
             // All four corners are written out here, although opposite ones match, whereas a
             // padding of the same pattern is shortened to two numbers.
             n.corners.radii = {4, 0, 4, 0};
         },
         {{"Radius", "4 0 4 0"}}},
        {"an ellipse",
         [](model::Node& n) {
             // The radii are set on purpose: an ellipse has no corners, so they must not show.
             n.kind = model::Ellipse{};
             n.corners.radii = {4, 4, 4, 4};
         },
         {}},
    };
    for (const Case& c : cases) {
        DocBuilder d;
        const NodeId id = d.rect("R", 0, 0, 100, 50);
        d.node(id).fills.clear();
        c.change(d.node(id));
        // The table is kept in a variable because the section looked up in it is only a pointer.
        const auto sections = layer_property_rows(d.doc, id);
        Rows rows = labels_and_values(section(sections, "Layout"));
        ASSERT_GE(rows.size(), 2u) << c.what;
        // The first four rows are skipped. The minimum keeps the iterator in range when fewer came
        // back, so the case fails by comparison.
        EXPECT_EQ(Rows(rows.begin() + std::min<std::size_t>(4, rows.size()), rows.end()), c.extra) << c.what;
    }
}

TEST(LayerPropertyTable, PositionsFromTheFrameAroundTheLayerAndRoundedSizes) {
    DocBuilder d;
    const NodeId frame = d.frame("F", 40, 60, 300, 300);
    const NodeId group = d.add(model::Group{}, "G", 0, 0, 100, 100, frame);
    // The place is measured from the frame, not the page, so the frame's 40 and 60 are not added.
    // Sizes round to two decimals: 99.999 gives 100 and 0.125 gives 0.13.
    const NodeId id = d.rect("R", 12.5, 7, 99.999, 0.125, group);
    const auto rows = labels_and_values(section(layer_property_rows(d.doc, id), "Layout"));
    EXPECT_EQ(rows, (Rows{{"Width", "100"}, {"Height", "0.13"}, {"Top", "7"}, {"Left", "12.5"}}));
}

TEST(LayerPropertyTable, AutoLayoutRows) {
    DocBuilder d;
    const NodeId id = d.frame("F", 0, 0, 300, 100);
    model::Node& n = d.node(id);
    n.fills.clear();
    // This refers to the node's own layout, so later changes through it show in the next table
    // without being stored back.
    model::AutoLayout& l = n.layout.emplace();
    l.padding = {8, 16, 8, 16};
    l.wrap = true;
    // With space between the wrapped rows their distance has no fixed number, so the row gap reads
    // "Auto".
    l.content_align = model::ContentAlign::spaceBetween;
    l.main_align = model::MainAlign::center;
    l.cross_align = model::CrossAlign::baseline;
    model::Variable spacing;
    spacing.id = "VariableID:1";
    spacing.name = "space/md";
    d.doc.variables.variables.push_back(spacing);
    (*n.bound)["gap"] = "VariableID:1";
    // The gap is bound by the variable's id, but the row's token is the variable's name.
    const auto sections = layer_property_rows(d.doc, id);
    const InspectSection* al = section(sections, "Auto layout");
    ASSERT_NE(al, nullptr);
    EXPECT_EQ(al->rows,
              (std::vector<InspectRow>{r("Direction", "Horizontal, wrap"), r("Gap", "10", {}, "space/md"),
                                       r("Row gap", "Auto (space between)"), r("Padding", "8 16"),
                                       r("Align", "center, baseline")}));
    // Left and right now differ, so the padding needs all four numbers, in the order top, right,
    // bottom, left.
    l.padding = {8, 16, 8, 12};
    // Wrap stays set but no longer shows in a grid. The row gap joins the gap row as its second
    // number.
    l.mode = model::LayoutMode::grid;
    l.grid_columns = 3;
    EXPECT_EQ(labels_and_values(section(layer_property_rows(d.doc, id), "Auto layout")),
              (Rows{{"Direction", "Grid"},
                    {"Grid", "3 × 2"},
                    {"Gap", "10 10"},
                    {"Padding", "8 16 8 12"},
                    {"Align", "center, baseline"}}));
}

TEST(LayerPropertyTable, PaintRowsTakeTheirVariablesAndStyles) {
    DocBuilder d;
    const NodeId id = d.rect("R", 0, 0, 10, 10);
    model::Node& n = d.node(id);
    // The first fill is hidden and gets no row, yet it still counts in binding keys: the blue fill
    // stays "fills/1/color".
    n.fills = {solid(1, 0, 0, false), solid(0, 0, 1)};
    // The paint's opacity appears twice: as 50% in the value and as the last byte of the colour,
    // 0.5 × 255 rounded to 128, or 80 in hex.
    n.fills[1].opacity = 0.5f;
    n.strokes = {solid(0, 0, 0)};
    model::Variable brand;
    brand.id = "VariableID:7";
    brand.name = "brand/blue";
    d.doc.variables.variables.push_back(brand);
    (*n.bound)["fills/1/color"] = "VariableID:7";
    (*n.bound)["fills/0/color"] = "nothing";
    const auto sections = layer_property_rows(d.doc, id);
    ASSERT_NE(section(sections, "Fills"), nullptr);
    EXPECT_EQ(section(sections, "Fills")->rows,
              (std::vector<InspectRow>{r("Solid", "#0000FF · 50%", "#0000FF80", "brand/blue")}));
    EXPECT_EQ(section(sections, "Strokes")->rows,
              (std::vector<InspectRow>{r("Solid", "#000000", "#000000"), r("Weight", "1 inside")}));
    model::Style style;
    style.id = "S:1";
    style.name = "Ink";
    d.doc.styles.push_back(style);
    (*n.styles).stroke = "S:1";
    // A stroke style names the first row of its section once the style exists in the document.
    EXPECT_EQ(section(layer_property_rows(d.doc, id), "Strokes")->rows.front().token, "Ink");
}

TEST(LayerPropertyTable, PaintRowsOfOneListCarryTheirColourVariables) {
    DocBuilder d;
    const NodeId id = d.rect("R", 0, 0, 10, 10);
    model::Node& n = d.node(id);
    n.strokes = {solid(1, 0, 0), solid(0, 1, 0, false), solid(0, 0, 1)};
    n.fills = {solid(0, 0, 0)};
    model::Variable ink;
    ink.id = "VariableID:3";
    ink.name = "ink";
    d.doc.variables.variables.push_back(ink);
    (*n.bound)["strokes/2/color"] = "ink";         // by name
    (*n.bound)["fills/0/color"] = "VariableID:3";  // another list
    (*n.styles).stroke = "S:1";                    // the table's label, not the rows'
    // The last argument picks the list, true for fills and false for strokes. The hidden green
    // stroke leaves no row, but the blue one keeps index 2 for its binding.
    EXPECT_EQ(
        paint_rows(d.doc, n, false),
        (std::vector<InspectRow>{r("Solid", "#FF0000", "#FF0000"), r("Solid", "#0000FF", "#0000FF", "ink")}));
    EXPECT_EQ(paint_rows(d.doc, n, true), (std::vector<InspectRow>{r("Solid", "#000000", "#000000", "ink")}));
}

TEST(LayerPropertyTable, TypographyShowsContentOnlyWhenBound) {
    DocBuilder d;
    const NodeId id = d.text("T", "Hello");
    const auto rows = labels_and_values(section(layer_property_rows(d.doc, id), "Typography"));
    // The layer's text is not among these rows, since nothing is bound to it yet.
    EXPECT_EQ(rows, (Rows{{"Font", "Inter"},
                          {"Style", "Regular"},
                          {"Size", "12"},
                          {"Line height", "Auto"},
                          {"Letter spacing", "0%"},
                          {"Align", "left"}}));
    model::Variable copy;
    copy.id = "VariableID:2";
    copy.name = "copy/hello";
    d.doc.variables.variables.push_back(copy);
    (*d.node(id).bound)["characters"] = "copy/hello";
    const auto bound = layer_property_rows(d.doc, id);
    const InspectSection* typo = section(bound, "Typography");
    ASSERT_NE(typo, nullptr);
    // The binding gives the variable's name instead of its id, and that is resolved as well. The
    // content row comes last.
    EXPECT_EQ(typo->rows.back(), r("Content", "Hello", {}, "copy/hello"));
}

}  // namespace
}  // namespace brendosta::engine::testing
