/*
 * Checks how a property named by text is resolved, how its value is read out of inspect rows, and
 * which annotated layers a walk of the tree returns. Hand-built sections go straight to
 * pinned_property_value, while documents made with DocBuilder go through pinned_property_values,
 * whose results must equal those read from the full table of layer_property_rows. The walk is
 * compared with a simple reference search kept here, on random trees from a fixed seed. Each test
 * builds its own data, so none relies on another having run.
 */
#include "engine/support/pinned_properties.h"

#include <random>

#include <gtest/gtest.h>

#include "engine/support/layer_property_table.h"

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

InspectRow r(std::string label, std::string value, std::optional<std::string> color = {},
             std::optional<std::string> token = {}) {
    return InspectRow{std::move(label), std::move(value), std::move(color), std::move(token)};
}

TEST(PinnedProperties, LookupByIdThenLabelInAnyCase) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> id;
    };
    // The whole text has to match, apart from case and outer spaces: "radius" finds nothing
    // although "Corner radius" does.
    const std::vector<Case> cases = {
        {"fontSize", "fontSize"}, {" FONTSIZE ", "fontSize"}, {"Font size", "fontSize"},
        {"font", "fontFamily"},   {"radius", std::nullopt},   {"Corner radius", "cornerRadius"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const PinnableProperty* p = find_pinnable_property(c.text);
        EXPECT_EQ(p ? std::optional<std::string_view>(p->id) : std::nullopt, c.id) << c.text;
    }
    // Adding or removing a pinnable property means changing this count too.
    EXPECT_EQ(pinnable_properties().size(), 21u);
}

TEST(PinnedProperties, WholeSectionsLeaveOutTheRowsOthersPin) {
    const std::vector<InspectSection> sections = {
        {"Layout", {r("Width", "10"), r("Height", "20")}},
        {"Strokes",
         {r("Solid", "#FF0000", "#FF0000", "ink"), r("Weight", "2 inside", {}, "stroke/w"),
          r("Linear", "#000000 0%, #FFFFFF 100%", "#000000")}},
    };
    // Solid and Linear are joined in row order with ", " and Weight is passed over; token and
    // color come from Solid, the first row.
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("stroke")),
              (PinnedValue{"#FF0000, #000000 0%, #FFFFFF 100%", "ink", "#FF0000"}));
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("strokeWeight")),
              (PinnedValue{"2 inside", "stroke/w", std::nullopt}));
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("height")),
              (PinnedValue{"20", {}, {}}));
    // A missing row (rotation) and a missing section (fill) both give no value, not an empty one.
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("rotation")), std::nullopt);
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("fill")), std::nullopt);
    // The section is there, but once its Weight row is left out nothing remains for stroke.
    const std::vector<InspectSection> weight_only = {{"Strokes", {r("Weight", "1 inside")}}};
    EXPECT_EQ(pinned_property_value(weight_only, *find_pinnable_property("stroke")), std::nullopt);
}

TEST(PinnedProperties, ValuesOfAnAnnotationSkipIdsNoLongerInTheTable) {
    DocBuilder d;
    const NodeId id = d.rect("R", 0, 0, 30, 40);
    const auto values =
        pinned_property_values(d.doc, id, model::Annotation{"", {"height", "blur", "gap"}, {}});
    // Three ids give two entries: "blur" is dropped, while "gap" is known and keeps its place
    // without a value.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first->id, "height");
    EXPECT_EQ(values[0].second, (PinnedValue{"40", {}, {}}));
    EXPECT_EQ(values[1].first->id, "gap");
    EXPECT_EQ(values[1].second, std::nullopt);
}

TEST(PinnedProperties, ValuesAgreeWithTheWholeTableAloneAndTogether) {
    DocBuilder d;
    const NodeId frame = d.frame("F", 100, 50, 300, 300);
    const NodeId id = d.rect("R", 30, 40, 20, 10, frame);
    d.node(id).opacity = 0.5;
    d.node(id).corners.radii = {4, 4, 4, 4};
    const std::vector<InspectSection> whole = layer_property_rows(d.doc, id, ColorFormat::hex);
    std::vector<std::string> all;
    for (const PinnableProperty& p : pinnable_properties()) {
        all.emplace_back(p.id);
        const auto alone = pinned_property_values(d.doc, id, model::Annotation{"", {std::string(p.id)}, {}});
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0].second, pinned_property_value(whole, p)) << p.id;
    }
    // Position rows among others, and others without them.
    for (const std::vector<std::string>& ids : {all, std::vector<std::string>{"width", "left", "fill"},
                                                std::vector<std::string>{"height", "opacity"}}) {
        const auto together = pinned_property_values(d.doc, id, model::Annotation{"", ids, {}});
        // The loop below checks only the entries it is given, so a dropped one would go unnoticed
        // without this.
        ASSERT_EQ(together.size(), ids.size());
        for (const auto& [p, value] : together)
            EXPECT_EQ(value, pinned_property_value(whole, *p)) << p->id;
    }
    // A literal anchor, since the checks above compare two computed values: 30 as given to d.rect,
    // not 130 with the frame's 100 added.
    EXPECT_EQ(pinned_property_value(whole, *find_pinnable_property("left")), (PinnedValue{"30", {}, {}}));
}

TEST(PinnedProperties, AnnotatedLayersDepthFirstAndBounded) {
    DocBuilder d;
    const NodeId a = d.frame("A", 0, 0, 100, 100);
    const NodeId a1 = d.rect("A1", 0, 0, 10, 10, a);
    const NodeId b = d.rect("B", 200, 0);
    // Annotated in the reverse of the expected order, so the result can't simply follow the order
    // of annotation.
    for (NodeId id : {b, a1, a})
        d.node(id).annotations.push_back({"note", {}, {}});
    EXPECT_EQ(collect_annotated_layers(d.doc, d.page), (std::vector<NodeId>{a, a1, b}));
    EXPECT_TRUE(collect_annotated_layers(d.doc, 999).empty());
    // With the three above this makes 2103 annotated layers, which must stay more than the limit
    // for the next check to mean anything.
    for (int i = 0; i < 2100; ++i)
        d.node(d.rect("r", 0, 0)).annotations.push_back({"n", {}, {}});
    EXPECT_EQ(collect_annotated_layers(d.doc, d.page).size(), kMaxAnnotatedLayers);
}

// The walk as the plain depth-first search from the root for every layer.
std::vector<NodeId> annotated_layers_by_plain_walk(const model::Document& doc, NodeId root) {
    std::vector<NodeId> out;
    std::vector<NodeId> stack{root};
    std::size_t visited = 0;
    while (!stack.empty() && out.size() < kMaxAnnotatedLayers && visited < kMaxAnnotationWalkNodes) {
        const model::Node* n = doc.nodes.find(stack.back());
        // Popped before the null check, or an id without a layer would keep the loop on it
        // forever.
        stack.pop_back();
        if (n == nullptr) continue;
        ++visited;
        if (!n->annotations.empty()) out.push_back(n->id);
        // Pushed last to first, so the first child is on top of the stack and is visited next.
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

TEST(PinnedProperties, AnnotatedLayersAsThePlainWalkWhateverTheIdOrder) {
    std::mt19937 random(58);
    for (int round = 0; round < 20; ++round) {
        DocBuilder d;
        std::vector<NodeId> frames{d.page};
        std::vector<NodeId> all;
        for (int i = 0; i < 300; ++i) {
            const NodeId parent = frames[random() % frames.size()];
            const bool frame = random() % 4 == 0;
            const NodeId id = frame ? d.frame("F", 0, 0, 50, 50, parent) : d.rect("R", 0, 0, 5, 5, parent);
            if (frame) frames.push_back(id);
            all.push_back(id);
            if (random() % 5 == 0) d.node(id).annotations.push_back({"n", {}, {}});
        }
        // Moves put later ids before earlier ones, and an id of no layer stands among the children.
        for (int i = 0; i < 60; ++i) {
            const NodeId id = all[random() % all.size()];
            const NodeId parent = frames[random() % frames.size()];
            (void)model::move_node(d.doc, id, parent, 0);
        }
        d.node(frames[random() % frames.size()]).children.push_back(100000 + round);
        const std::vector<NodeId> expected = annotated_layers_by_plain_walk(d.doc, d.page);
        // Two empty lists would agree without proving anything.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(collect_annotated_layers(d.doc, d.page), expected) << round;
        // This may pick the page again or a frame with nothing annotated below it, so an empty
        // result is allowed here.
        const NodeId inner = frames[random() % frames.size()];
        EXPECT_EQ(collect_annotated_layers(d.doc, inner), annotated_layers_by_plain_walk(d.doc, inner))
            << round;
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
