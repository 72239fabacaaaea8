// The compositions: the numbers they compute, the layers they make and the commands they send.

#include <gtest/gtest.h>

#include "engine/templates/kit_compositions.h"
#include "engine/templates/tests/template_fixture.h"

namespace brendosta::engine::testing {
namespace {

// A session with the base styles already registered, which the compositions need to resolve names
// such as `Brand/Accent`. `t` is declared first because the constructor body runs its commands on
// it.
struct Built {
    TemplateSession t = fresh_template_session();
    NodeId page = 0;
    Built() {
        must(template_base_styles(t));
        page = must(kit_current_page(t));
    }
};

// Each comparison adds 1 or 0, giving the number of sent commands with that name.
std::size_t count(const std::vector<std::pair<std::string, Json>>& sent, std::string_view command) {
    std::size_t n = 0;
    for (const auto& [c, p] : sent)
        n += c == command;
    return n;
}

TEST(Compositions, LandscapeGeometryAndRidgePaths) {
    Built b;
    // The fixture has already sent its style commands, so the journal is read from here on.
    const std::size_t from = b.t.session.journal.size();
    NodeId frame = must(kit_landscape(b.t, b.page, "Picture", 640, 720, Json{{"cornerRadius", 48.0}}));
    const auto sent = sent_since(b.t, from);
    // Four creations (the frame, the sun and two ridges), then one `node.set` for the caller's
    // corner radius.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(count(sent, "node.create"), 4u);
    EXPECT_EQ(sent[4].first, "node.set");
    // The sun scales with the box: 435.2 is 0.68 of 640, 100.8 is 0.14 of 720 and the width 140.8
    // is 0.22 of 640. The positions are compared exactly, down to the last digit of the
    // floating-point product.
    EXPECT_EQ(sent[1].second["x"].get<double>(), 435.20000000000005);
    EXPECT_EQ(sent[1].second["y"].get<double>(), 100.80000000000001);
    EXPECT_NEAR(sent[1].second["width"].get<double>(), 140.8, 1e-12);
    // The ridge points also scale: 128 is 0.2 of the width and 288 is 0.4 of the height. `V720 H0
    // Z` takes the outline down the right side and back along the bottom. Exact strings make a
    // reordered multiplication show up here.
    EXPECT_EQ(sent[2].second["path"],
              "M0 446.4 L128 288 L243.2 403.20000000000005 L371.2 230.4 L512 417.59999999999997 L640 331.2 "
              "V720 H0 Z");
    EXPECT_EQ(sent[3].second["path"],
              "M0 604.8 L128 460.8 L243.2 561.6 L371.2 417.59999999999997 L512 590.4 L640 503.99999999999994 "
              "V720 H0 Z");
    const model::Document& doc = doc_of(b.t);
    EXPECT_EQ(child_names(doc, frame), (std::vector<std::string>{"Sun", "Far ridge", "Near ridge"}));
    EXPECT_TRUE(node_of(doc, frame).clip);
    EXPECT_EQ(node_of(doc, frame).corners.radii[0], 48);
    // Scaling constraints let the drawing stretch when the frame is resized, as happens when a
    // template makes the picture fill its parent.
    for (NodeId c : node_of(doc, frame).children)
        EXPECT_EQ(node_of(doc, c).constraints.horizontal, model::HConstraint::scale);
}

// An empty property object saves the closing command: four creations and no `node.set`, against
// five commands in the test above.
TEST(Compositions, LandscapeWithNoPropsSetsNothingAfterwards) {
    Built b;
    const std::size_t from = b.t.session.journal.size();
    must(kit_landscape(b.t, b.page, "Picture", 72, 72, Json::object()));
    const auto sent = sent_since(b.t, from);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(count(sent, "node.set"), 0u);
}

TEST(Compositions, ChartSlotsBarsAndTheHighlight) {
    Built b;
    const KitChartPoint points[] = {{"Mon", 0.42}, {"Tue", 0.36}, {"Wed", 0.48}, {"Thu", 0.55},
                                    {"Fri", 0.74}, {"Sat", 0.96}, {"Sun", 0.82}};
    NodeId card = must(kit_stack_frame(b.t, b.page, "Card", "vertical", 0, kit_number(0), Json::object()));
    const std::size_t from = b.t.session.journal.size();
    must(kit_chart(b.t, card, 230, 170, points, "Label/S"));
    const auto sent = sent_since(b.t, from);
    // A bar and a label for each of the seven points, plus the plot, the axis and the baseline: 17
    // layers.
    EXPECT_EQ(count(sent, "node.create"), 2 * 7 + 3u);
    EXPECT_EQ(count(sent, "node.set"), 2u);
    const model::Document& doc = doc_of(b.t);
    EXPECT_EQ(child_names(doc, card), (std::vector<std::string>{"Plot", "Axis"}));
    const NodeId plot = child_named(doc, card, "Plot");
    const auto bars = node_of(doc, plot).children;
    // The baseline comes first and the seven bars follow, which is why the loop below starts at 1.
    ASSERT_EQ(bars.size(), 8u);
    EXPECT_EQ(node_of(doc, bars[0]).name, "Baseline");
    const std::string accent = b.t.style_ids.at("Brand/Accent");
    std::vector<std::string> highlighted;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const model::Node& bar = node_of(doc, bars[i]);
        // The accent is recognised by its style id, so a bar given the same colour as a plain hex
        // value would not count.
        if (bar.styles->fill == accent) highlighted.push_back(bar.name);
    }
    EXPECT_EQ(highlighted, (std::vector<std::string>{"Sat"}));
    // The bar's own numbers, as sent before the plot took its parent's size.
    const Json& first = sent[3].second;
    // Seven points share 230, so a slot is 32.857 wide. The bar takes 0.56 of it, 18.4, and is
    // centred: (32.857 - 18.4) / 2 = 7.229. Only the top corners are rounded, so the bar stands
    // flat on the baseline.
    EXPECT_EQ(first["name"], "Mon");
    EXPECT_EQ(first["x"].get<double>(), 7.228571428571428);
    EXPECT_NEAR(first["width"].get<double>(), 18.4, 1e-12);
    EXPECT_TRUE(json::json_value_eq(first["props"]["cornerRadius"], Json::array({3.0, 3.0, 0.0, 0.0})));
    EXPECT_EQ(node_of(doc, child_named(doc, card, "Axis")).children.size(), 7u);
}

// Two bars share the highest value and both are accented, so the chart marks the maximum and not
// just the first bar that reaches it.
TEST(Compositions, ChartHighlightsEveryHighestBarAndSurvivesNoPoints) {
    Built b;
    const KitChartPoint ties[] = {{"A", 0.5}, {"B", 0.9}, {"C", 0.9}};
    NodeId card = must(kit_stack_frame(b.t, b.page, "Card", "vertical", 0, kit_number(0), Json::object()));
    must(kit_chart(b.t, card, 90, 50, ties, "Label/S"));
    const model::Document& doc = doc_of(b.t);
    const auto bars = node_of(doc, child_named(doc, card, "Plot")).children;
    ASSERT_EQ(bars.size(), 4u);
    // Index 0 is the baseline, so 1, 2 and 3 are A, B and C.
    EXPECT_NE(node_of(doc, bars[1]).styles->fill, b.t.style_ids.at("Brand/Accent"));
    EXPECT_EQ(node_of(doc, bars[2]).styles->fill, b.t.style_ids.at("Brand/Accent"));
    EXPECT_EQ(node_of(doc, bars[3]).styles->fill, b.t.style_ids.at("Brand/Accent"));

    NodeId empty = must(kit_stack_frame(b.t, b.page, "Empty", "vertical", 0, kit_number(0), Json::object()));
    // With no points there is no slot width or maximum to work from; the plot, its baseline and an
    // empty axis are still made.
    must(kit_chart(b.t, empty, 90, 50, std::span<const KitChartPoint>(), "Label/S"));
    // Read again because commands have run since `doc` was taken.
    const model::Document& after = doc_of(b.t);
    EXPECT_EQ(child_names(after, empty), (std::vector<std::string>{"Plot", "Axis"}));
    EXPECT_EQ(child_names(after, child_named(after, empty, "Plot")), (std::vector<std::string>{"Baseline"}));
    EXPECT_TRUE(node_of(after, child_named(after, empty, "Axis")).children.empty());
}

TEST(Compositions, PillFigureCardAndTile) {
    Built b;
    std::size_t from = b.t.session.journal.size();
    NodeId pill =
        must(kit_pill(b.t, b.page, "Start free", "Label/M", "Text/On brand", "Brand/Primary", 10, 18, 12));
    auto sent = sent_since(b.t, from);
    // The pill is a frame and its text, both named after the label. Vertical padding 10 and
    // horizontal 18 become top, right, bottom, left.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(
        json::json_value_eq(sent[0].second["props"]["padding"], Json::array({10.0, 18.0, 10.0, 18.0})));
    const model::Document& doc = doc_of(b.t);
    EXPECT_EQ(node_of(doc, pill).name, "Start free");
    EXPECT_EQ(child_names(doc, pill), (std::vector<std::string>{"Start free"}));

    NodeId row =
        must(kit_stack_frame(b.t, b.page, "Figures", "horizontal", 10, kit_number(0), Json::object()));
    NodeId card = must(kit_figure_card(b.t, row, "8.4 km", "Distance", "Heading/S"));
    const model::Document& doc2 = doc_of(b.t);
    // The card is named after its caption, not its figure, while the figure stands first among its
    // children.
    EXPECT_EQ(node_of(doc2, card).name, "Distance");
    EXPECT_EQ(child_names(doc2, card), (std::vector<std::string>{"8.4 km", "Distance"}));
    // The caption has a fixed style, `Body/S`; the style passed in is meant for the figure.
    EXPECT_EQ(node_of(doc2, node_of(doc2, card).children[1]).styles->text, b.t.style_ids.at("Body/S"));

    NodeId tile = must(kit_tile(b.t, b.page, 44, 22));
    const model::Node& n = node_of(doc_of(b.t), tile);
    EXPECT_EQ(n.name, "Tile");
    // One size argument gives both sides, so 44 makes a square, and a radius of 22 turns it into a
    // circle.
    EXPECT_EQ(n.width, 44);
    EXPECT_EQ(n.height, 44);
    EXPECT_EQ(n.corners.radii[2], 22);
    EXPECT_TRUE(n.children.empty());
    EXPECT_EQ(n.styles->fill, b.t.style_ids.at("Brand/Soft"));
}

}  // namespace
}  // namespace brendosta::engine::testing
