/*
 * Checks that what a pinned property shows agrees with the layer property table, and that
 * annotated layers are collected in tree order. Small hand-built cases fix the exact texts
 * expected. Larger random documents are run through the one-row lookups, and the table built whole
 * by `layer_property_rows` is the reference they must equal. The walk over annotated layers is
 * likewise held against a plain search written here. The random generators have fixed seeds, so a
 * failing round comes back the same on the next run.
 */
#include "engine/dev/pinned_properties.h"

#include <random>

#include <gtest/gtest.h>

#include "engine/dev/layer_property_table.h"

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Colour and token default to unset, so a row made from two texts stands for a plain value. The
// order here is colour then token, while `PinnedValue` takes the token before the colour.
InspectRow r(std::string label, std::string value, std::optional<std::string> color = {},
             std::optional<std::string> token = {}) {
    return InspectRow{std::move(label), std::move(value), std::move(color), std::move(token)};
}

TEST(PinnedProperties, LookupByIdThenLabelInAnyCase) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> id;
    };
    // Spaces around the text and its case are ignored, but the match is on the whole text:
    // "radius" finds nothing although "Corner radius" does. "font" is no id, so it is found by
    // label and gives `fontFamily`.
    const std::vector<Case> cases = {
        {"fontSize", "fontSize"}, {" FONTSIZE ", "fontSize"}, {"Font size", "fontSize"},
        {"font", "fontFamily"},   {"radius", std::nullopt},   {"Corner radius", "cornerRadius"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const PinnableProperty* p = find_pinnable_property(c.text);
        // A miss is a null pointer; it is turned into an empty optional so that hits and misses
        // compare in one way.
        EXPECT_EQ(p ? std::optional<std::string_view>(p->id) : std::nullopt, c.id) << c.text;
    }
    // Adding or removing a pinnable property means changing this count. The loops over
    // `pinnable_properties()` further down take in a new entry by themselves.
    EXPECT_EQ(pinnable_properties().size(), 21u);
}

TEST(PinnedProperties, WholeSectionsLeaveOutTheRowsOthersPin) {
    const std::vector<InspectSection> sections = {
        {"Layout", {r("Width", "10"), r("Height", "20")}},
        {"Strokes",
         {r("Solid", "#FF0000", "#FF0000", "ink"), r("Weight", "2 inside", {}, "stroke/w"),
          r("Linear", "#000000 0%, #FFFFFF 100%", "#000000")}},
    };
    // The two paint rows are joined with ", " in row order, and the Weight row between them is
    // left out because `strokeWeight` pins it. Token and colour come from the Solid row, the first
    // one, not from the gradient after it.
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("stroke")),
              (PinnedValue{"#FF0000, #000000 0%, #FFFFFF 100%", "ink", "#FF0000"}));
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("strokeWeight")),
              (PinnedValue{"2 inside", "stroke/w", std::nullopt}));
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("height")),
              (PinnedValue{"20", {}, {}}));
    // Two ways of having no value: the Layout section is there without a Rotation row, and for the
    // fill there is no Fills section at all.
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("rotation")), std::nullopt);
    EXPECT_EQ(pinned_property_value(sections, *find_pinnable_property("fill")), std::nullopt);
    // Once the Weight row is left out nothing remains for the stroke, and that must read as no
    // value, not as an empty text.
    const std::vector<InspectSection> weight_only = {{"Strokes", {r("Weight", "1 inside")}}};
    EXPECT_EQ(pinned_property_value(weight_only, *find_pinnable_property("stroke")), std::nullopt);
}

TEST(PinnedProperties, ValuesOfAnAnnotationSkipIdsNoLongerInTheTable) {
    DocBuilder d;
    const NodeId id = d.rect("R", 0, 0, 30, 40);
    // "blur" is not a known id and is dropped without leaving a gap. "gap" is known, but a plain
    // rectangle has no such row, so it keeps its place with an empty value.
    const auto values =
        pinned_property_values(d.doc, id, model::Annotation{"", {"height", "blur", "gap"}, {}});
    // An assertion that stops the test, since the lines after it index into the result.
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
        // Asks for one property at a time, so that nothing worked out for another property can
        // hide a mistake.
        const auto alone = pinned_property_values(d.doc, id, model::Annotation{"", {std::string(p.id)}, {}});
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0].second, pinned_property_value(whole, p)) << p.id;
    }
    // Position rows among others, and others without them.
    for (const std::vector<std::string>& ids : {all, std::vector<std::string>{"width", "left", "fill"},
                                                std::vector<std::string>{"height", "opacity"}}) {
        const auto together = pinned_property_values(d.doc, id, model::Annotation{"", ids, {}});
        // The ids here are all known ones, so none may be dropped and the result has one entry per
        // id.
        ASSERT_EQ(together.size(), ids.size());
        for (const auto& [p, value] : together)
            EXPECT_EQ(value, pinned_property_value(whole, *p)) << p->id;
    }
    // The offset given to the builder comes back as it was: 30, without the 100 of the frame
    // around it.
    EXPECT_EQ(pinned_property_value(whole, *find_pinnable_property("left")), (PinnedValue{"30", {}, {}}));
}

// Half of the draws stay solid (2 and 3 out of 0 to 3), a quarter become gradients and a quarter
// images. Every draw moves the caller's generator on, so one more or one less here changes all
// documents built after it.
model::Paint random_paint(std::mt19937& random) {
    model::Paint p{model::SolidPaint{{0.2f, 0.4f, 0.6f, 1}}};
    switch (random() % 4) {
        case 0:
            p.kind = model::Gradient{
                model::GradientKind::radial, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0.5f}}}, {}, {}, {}};
            break;
        case 1:
            p.kind = model::ImagePaint{};
            break;
        default:
            break;
    }
    // About one paint in four is hidden, so both paths have to treat hidden paints alike.
    p.visible = random() % 4 != 0;
    p.opacity = random() % 2 ? 1.0f : 0.25f;
    return p;
}

// Layers of every kind the table tells apart: the one-row paths give what the whole table shows.
TEST(PinnedProperties, OneRowPathsAsTheWholeTable) {
    std::mt19937 random(5858);
    // Counts the lookups that had a row to find. Two empty optionals compare equal, so without
    // this count the test could pass with nothing compared.
    int rows_checked = 0;
    for (int round = 0; round < 12; ++round) {
        DocBuilder d;
        model::Variable v;
        v.id = "VariableID:1";
        v.name = "brand/ink";
        d.doc.variables.variables.push_back(v);
        for (const char* id : {"S:1", "S:2"}) {
            model::Style style;
            style.id = id;
            style.name = std::string("style ") + id;
            d.doc.styles.push_back(style);
        }
        // Starts with the page and gains every new frame, so layers end up nested at varying
        // depths.
        std::vector<NodeId> parents{d.page};
        std::vector<NodeId> layers;
        for (int i = 0; i < 40; ++i) {
            const NodeId parent = parents[random() % parents.size()];
            const int kind = static_cast<int>(random() % 4);
            // Only the chosen branch runs, so one layer is added per turn.
            const NodeId id = kind == 0   ? d.frame("F", 5, 7, 60, 40, parent)
                              : kind == 1 ? d.text("T", "Hello there", parent)
                              : kind == 2 ? d.add(model::Ellipse{}, "E", 3, 4, 20, 20, parent)
                                          : d.rect("R", 1, 2, 15, 5, parent);
            if (kind == 0) parents.push_back(id);
            layers.push_back(id);
            model::Node& n = d.node(id);
            // Cleared first so that the layer has just the zero to two paints drawn below,
            // whatever the builder gave it.
            n.fills.clear();
            for (std::size_t k = random() % 3; k > 0; --k)
                n.fills.push_back(random_paint(random));
            for (std::size_t k = random() % 3; k > 0; --k)
                n.strokes.push_back(random_paint(random));
            if (random() % 3 == 0) n.transform = geom::Affine::rotate(0.5);
            if (random() % 3 == 0) n.opacity = 0.4;
            if (random() % 4 == 0) n.blend = model::BlendMode::multiply;
            // Gives both even corners (4, 4, 4, 4) and uneven ones (4, 4, 2, 4).
            if (random() % 3 == 0) n.corners.radii = {4, 4, random() % 2 ? 4.0 : 2.0, 4};
            if (random() % 3 == 0) n.effects.push_back(*model::default_effect("drop shadow"));
            if (random() % 4 == 0) n.effects.push_back(*model::default_effect("blur"));
            // Keys are bound without asking whether the layer has the field: a rectangle may bind
            // `fontSize`, or a layer without fills `fills/0/color`. Both paths must agree on those
            // too.
            for (std::string_view key : {"width", "opacity", "fills/0/color", "strokes/1/color",
                                         "strokeWeight", "cornerRadius", "gap", "padding", "fontSize"})
                if (random() % 4 == 0) (*n.bound)[std::string(key)] = "VariableID:1";
            if (random() % 3 == 0) n.styles->fill = "S:1";
            if (random() % 3 == 0) n.styles->stroke = "S:2";
            if (random() % 3 == 0) n.styles->effect = "S:1";
            if (kind == 0 && random() % 2 == 0) {
                model::AutoLayout l;
                l.mode = random() % 3 == 0 ? model::LayoutMode::grid : model::LayoutMode::vertical;
                l.wrap = random() % 2 == 0;
                l.gap = 6;
                l.padding = {1, 2, 1, 2};
                n.layout = l;
            }
        }
        // Runs only after the whole tree is built, so a frame is read with its final children.
        for (NodeId id : layers) {
            const model::Node& n = *d.doc.nodes.find(id);
            const std::vector<InspectSection> whole = layer_property_rows(d.doc, id, ColorFormat::hex);
            for (const PinnableProperty& p : pinnable_properties())
                EXPECT_EQ(pinned_property_value(d.doc, n, p), pinned_property_value(whole, p))
                    << round << " " << id << " " << p.id;
            for (std::string_view title :
                 {"Layout", "Auto layout", "Typography", "Fills", "Strokes", "Effects"}) {
                // A layer may lack the section altogether; the visitor must then hand over no row.
                const auto s = std::find_if(whole.begin(), whole.end(),
                                            [title](const InspectSection& x) { return x.title == title; });
                std::vector<InspectRow> visited;
                visit_layer_property_section(d.doc, n, title, ColorFormat::hex,
                                             [&visited](InspectRow&& r) { visited.push_back(std::move(r)); });
                EXPECT_EQ(visited, s == whole.end() ? std::vector<InspectRow>{} : s->rows)
                    << id << " " << title;
                // Every label is tried under every title, so pairs that do not belong together are
                // covered as well and must find nothing.
                for (std::string_view label :
                     {"Width", "Top", "Left", "Rotation", "Opacity", "Blend", "Radius", "Direction", "Gap",
                      "Padding", "Align", "Font", "Size", "Solid", "Weight", "Drop shadow", "Layer blur"}) {
                    std::optional<InspectRow> expected;
                    if (s != whole.end())
                        for (const InspectRow& r : s->rows)
                            if (!expected && r.label == label) expected = r;
                    rows_checked += expected ? 1 : 0;
                    EXPECT_EQ(layer_property_row(d.doc, n, title, label), expected)
                        << id << " " << title << " " << label;
                }
            }
        }
    }
    // There are 12 * 40 = 480 layers, so this asks for a little over four rows found per layer on
    // average.
    EXPECT_GT(rows_checked, 2000);
}

TEST(PinnedProperties, AnnotatedLayersDepthFirstAndBounded) {
    DocBuilder d;
    const NodeId a = d.frame("A", 0, 0, 100, 100);
    const NodeId a1 = d.rect("A1", 0, 0, 10, 10, a);
    const NodeId b = d.rect("B", 200, 0);
    // Annotated in the order B, A1, A, so the expected A, A1, B can only come from the tree.
    for (NodeId id : {b, a1, a})
        d.node(id).extras->annotations.push_back({"note", {}, {}});
    EXPECT_EQ(collect_annotated_layers(d.doc, d.page), (std::vector<NodeId>{a, a1, b}));
    // No layer has this id: an unknown root gives an empty list.
    EXPECT_TRUE(collect_annotated_layers(d.doc, 999).empty());
    // Together with the three above this makes 2103 annotated layers, which has to exceed
    // `kMaxAnnotatedLayers`; raising that limit past it needs more layers here.
    for (int i = 0; i < 2100; ++i)
        d.node(d.rect("r", 0, 0)).extras->annotations.push_back({"n", {}, {}});
    EXPECT_EQ(collect_annotated_layers(d.doc, d.page).size(), kMaxAnnotatedLayers);
}

// The walk as the plain depth-first search from the root for every layer.
std::vector<NodeId> annotated_layers_by_plain_walk(const model::Document& doc, NodeId root) {
    std::vector<NodeId> out;
    std::vector<NodeId> stack{root};
    std::size_t visited = 0;
    while (!stack.empty() && out.size() < kMaxAnnotatedLayers && visited < kMaxAnnotationWalkNodes) {
        const model::Node* n = doc.nodes.find(stack.back());
        stack.pop_back();
        // An id without a layer is passed over before the count, so it uses up nothing of the
        // walk's limit.
        if (n == nullptr) continue;
        ++visited;
        if (!n->annotations().empty()) out.push_back(n->id);
        // Pushed in reverse because the stack gives back the last one first: children A, B go in
        // as B, A and A is visited first, with its whole subtree before B.
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

TEST(PinnedProperties, AnnotatedLayersAsThePlainWalkWhateverTheIdOrder) {
    // Seeded once outside the loop, so the 20 rounds build different trees.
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
            if (random() % 5 == 0) d.node(id).extras->annotations.push_back({"n", {}, {}});
        }
        // Moves put later ids before earlier ones, and an id of no layer stands among the children.
        for (int i = 0; i < 60; ++i) {
            // Drawn from all layers, frames included, so whole subtrees move. The result of the
            // move is ignored: whether or not it took effect, both walks read the same document
            // afterwards.
            const NodeId id = all[random() % all.size()];
            const NodeId parent = frames[random() % frames.size()];
            (void)model::move_node(d.doc, id, parent, 0);
        }
        d.node(frames[random() % frames.size()]).children.push_back(100000 + round);
        const std::vector<NodeId> expected = annotated_layers_by_plain_walk(d.doc, d.page);
        // Two empty lists would agree without proving anything.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(collect_annotated_layers(d.doc, d.page), expected) << round;
        // Also starts from a frame drawn at random, so the order must hold for a subtree and not
        // just from the page.
        const NodeId inner = frames[random() % frames.size()];
        EXPECT_EQ(collect_annotated_layers(d.doc, inner), annotated_layers_by_plain_walk(d.doc, inner))
            << round;
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
