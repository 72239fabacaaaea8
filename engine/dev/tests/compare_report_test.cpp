// The change comparison report: its counters and caps, the subtree sizes of added layers, and the rows of
// changed properties.

#include "engine/dev/compare_report.h"

#include <gtest/gtest.h>

#include "json/print.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Compact text lets a whole value be compared at once, including which keys are present.
std::string text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

// The doc member must stay declared before page, because page's initializer adds to doc and
// members are initialized in declaration order.
struct Fixture {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId add(model::NodeId parent, model::NodeKind kind, std::string name) {
        return *model::add_new_node(doc, parent, std::move(kind), std::move(name), 0, 0, 10, 10);
    }
    const model::Node& node(model::NodeId id) { return *model::node_by_id(doc, id); }
};

TEST(CompareReport, ALayerWithoutTheChangedMarkAnswersAnEmptyReport) {
    CompareReport report;
    // This is 2^32 + 1, so an id cut to 32 bits would print as 1.
    report.id = 4294967297;
    report.name = "Card";
    // Counters, flags and the empty list are written even when nothing changed, so a reader finds
    // the same keys in each report.
    EXPECT_EQ(text(compare_report_to_value(report)),
              R"({"added":0,"changed":false,"changes":[],"id":4294967297,"modified":0,"name":"Card",)"
              R"("removed":0,"snapshot":false,"truncated":false})");
}

TEST(CompareReport, ListingStopsAtTwoThousandEntriesAndCountsEachKind) {
    Fixture f;
    const model::NodeId rect = f.add(f.page, model::Rectangle{}, "R");
    CompareReport report;
    report.changed = report.snapshot = true;
    std::size_t listed = 0;
    for (int i = 0; i < 2500; ++i) {
        const auto kind = i % 5 == 0 ? LayerChangeKind::added : LayerChangeKind::changed;
        std::vector<PropertyChange> rows;
        push_property_change(rows, "Layer", "opacity", "100%", "50%");
        // The push returns false once the list is full. The call that is turned away changes no
        // counter, but marks the report as truncated.
        if (push_layer_change(report, f.doc, f.node(rect), kind, 1, std::move(rows))) ++listed;
    }
    EXPECT_EQ(listed, kMaxCompareEntries);
    EXPECT_EQ(report.changes.size(), 2000u);
    EXPECT_TRUE(report.truncated);
    // The first 2000 iterations are listed, and every fifth of them is an addition: 2000 / 5 =
    // 400, which leaves 1600 changes. The 500 later ones are not counted.
    EXPECT_EQ(report.added, 400u);
    EXPECT_EQ(report.modified, 1600u);
    EXPECT_EQ(report.added + report.removed + report.modified, 2000u);
    const json::Json v = compare_report_to_value(report);
    EXPECT_EQ(v["changes"].size(), 2000u);
    EXPECT_EQ(v["truncated"], true);
}

TEST(CompareReport, AnAddedSubtreeCountsItsLayersUpToTheCap) {
    Fixture f;
    // A group of 50000 layers, inserted at once.
    std::vector<model::Node> nodes(50000);
    model::IdMap ids;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].id = i + 1;
        nodes[i].name = "L";
        nodes[i].kind = model::Rectangle{};
        // The nodes carry temporary ids from 1 to 50000, and this map gives each one a fresh id in
        // the document. An id missing here would leave a node without its new id.
        ids[i + 1] = model::take_new_id(f.doc);
    }
    nodes[0].kind = model::Group{};
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        // Both directions of the link are set: each layer names node 1 as its parent, and node 1
        // lists it as a child. Node 1 is also the root passed to insert_subtree.
        nodes[i].parent = 1;
        nodes[0].children.push_back(i + 1);
    }
    auto group = model::insert_subtree(f.doc, std::move(nodes), ids, 1, f.page);
    ASSERT_TRUE(group);
    const model::NodeId rect = f.add(f.page, model::Rectangle{}, "R");

    CompareReport report;
    ASSERT_TRUE(push_layer_change(report, f.doc, f.node(*group), LayerChangeKind::added, 1));
    ASSERT_TRUE(push_layer_change(report, f.doc, f.node(rect), LayerChangeKind::removed, 2));
    // The group holds 50000 layers counting itself, but an entry's count stops at 40000. The
    // single rectangle counts as 1.
    EXPECT_EQ(report.changes[0].layers, 40000u);
    EXPECT_EQ(report.changes[0].type, "GROUP");
    EXPECT_EQ(report.changes[1].layers, 1u);
    EXPECT_EQ(report.changes[1].type, "RECTANGLE");
    // The limit is an argument: with 100000 the same group gives its full size, so the 40000 above
    // comes from push_layer_change.
    EXPECT_EQ(subtree_layer_count(f.doc, *group, 100000), 50000u);
}

TEST(CompareReport, PropertyRowsReadAsOneLineAndEqualTextsGiveNone) {
    std::vector<PropertyChange> rows;
    push_property_change(rows, "Layer", "visibility", "visible", "hidden");
    push_property_change(rows, "Layer", "opacity", "100%", "100%");
    // Only the visibility row is kept. Opacity has the same text before and after, so no row is
    // made for it.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "visibility visible \u2192 hidden");
    EXPECT_EQ(text(property_change_to_value(rows[0])),
              R"({"after":"hidden","before":"visible","property":"visibility","section":"Layer",)"
              "\"text\":\"visibility visible \u2192 hidden\"}");
}

TEST(CompareReport, AnEntryWithoutPropertiesHasNoPropertiesKey) {
    LayerChange change;
    change.id = 3;
    change.name = "Box";
    change.type = "FRAME";
    change.change = LayerChangeKind::removed;
    change.depth = 2;
    change.layers = 7;
    // With no property rows the key is left out rather than written as an empty list. One row,
    // added below, brings it back.
    EXPECT_EQ(text(layer_change_to_value(change)),
              R"({"change":"removed","depth":2,"id":3,"layers":7,"name":"Box","type":"FRAME"})");
    change.properties.push_back({"Fills", "fill", "#FFFFFF", "#000000", "fill #FFFFFF \u2192 #000000"});
    EXPECT_EQ(layer_change_to_value(change)["properties"].size(), 1u);
}

TEST(CompareReport, KindNamesAreUpperCase) {
    // The names are not just the type names in capitals: BooleanOp reads BOOLEAN_OPERATION.
    EXPECT_EQ(layer_type_name(model::BooleanOp{}), "BOOLEAN_OPERATION");
    EXPECT_EQ(layer_type_name(model::ComponentSet{}), "COMPONENT_SET");
    EXPECT_EQ(layer_type_name(model::Page{}), "PAGE");
    EXPECT_EQ(layer_type_name(model::Slice{}), "SLICE");
}

TEST(CompareReport, PropertySummariesJoinEachSideInRowOrder) {
    const std::vector<PropertyChange> rows = {
        {"Layer", "Opacity", "100%", "50%", "Opacity 100% → 50%"},
        {"Fills", "Fill", "red", "blue", "Fill red → blue"},
        {"Layer", "Name", "", "x", "Name  → x"},
    };
    // The second argument picks which side of a row is joined. Sections play no part: the Fills
    // row stays between the two Layer rows.
    EXPECT_EQ(property_change_summary(rows, property_change_after), "50%, blue, x");
    // An empty side still takes its place, so the text ends with a comma and a space. No rows at
    // all give an empty text.
    EXPECT_EQ(property_change_summary(rows, property_change_before), "100%, red, ");
    EXPECT_EQ(property_change_summary({}, property_change_after), "");
}

}  // namespace
}  // namespace brendosta::engine
