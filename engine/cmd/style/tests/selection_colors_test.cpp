#include "engine/cmd/style/selection_colors.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/layers/paint_slots.h"
#include "model/node.h"

namespace brendosta::engine {
namespace {

using model::Color;
using model::Paint;

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

Paint with_opacity(Paint p, float opacity) {
    p.opacity = opacity;
    return p;
}
Paint hidden(Paint p) {
    p.visible = false;
    return p;
}

// One group as "colour|style|variable: {id}{f|s}{index}[/start-end] ...", the colour with the opacity
// applied.
std::string shown(const SelectionColor& g) {
    std::string out;
    if (const auto c = model::paint_solid_color(g.paint)) {
        out += model::color_to_hex(*c);
    } else {
        out += "gradient";
    }
    out += '|';
    out += g.style.value_or("-");
    out += '|';
    out += g.variable.value_or("-");
    out += ':';
    for (const auto& t : g.targets) {
        out += ' ' + std::to_string(t.id) + (t.fills ? "f" : "s") + std::to_string(t.index);
        if (t.range) out += '/' + std::to_string(t.range->first) + '-' + std::to_string(t.range->second);
    }
    return out;
}

// Four layers: plain fills with repeats, a hidden and an image paint; a styled layer whose stroke has no
// style; a layer with colour and opacity bindings; a styled text layer with one run of its own fills.
struct Fixture {
    model::Node plain = model::new_node(1, model::Rectangle{}, "plain", 10, 10);
    model::Node styled = model::new_node(2, model::Ellipse{}, "styled", 10, 10);
    model::Node bound = model::new_node(3, model::Rectangle{}, "bound", 10, 10);
    model::Node text = model::new_node(4, model::Text{}, "text", 10, 10);

    Fixture() {
        const Paint red = model::paint_solid(kRed);
        model::ImagePaint image;
        image.image = "abc";
        plain.fills = {red, with_opacity(red, 0.5f), hidden(red), Paint{image}};
        styled.fills = {red};
        styled.strokes = {red};
        styled.styles->fill = "S:fill";
        bound.fills = {red, red, red};
        (*bound.bound)["fills/0/opacity"] = "V:opacity";
        (*bound.bound)["fills/1/color"] = "V:red";
        (*bound.bound)["strokes/0/color"] = "V:other";
        text.fills = {model::paint_solid(kBlue)};
        text.styles->fill = "S:text";
        (*text.bound)["fills/0/color"] = "V:blue";
        model::TextData& data = *std::get<model::Text>(text.kind);
        data.characters = "0123456789";
        model::StyleRun own{0, 5, data.style};
        own.style.fills = std::vector<Paint>{model::paint_solid(kGreen)};
        data.runs = {own, model::StyleRun{5, 10, data.style}};
    }

    // As the walk calls it: fills then strokes of each layer; the text layer once per run.
    SelectionColorGroups run() const {
        SelectionColorGroups acc;
        for (const model::Node* n : {&plain, &styled, &bound}) {
            group_selection_paints(*n, acc, n->fills, true);
            group_selection_paints(*n, acc, n->strokes, false);
        }
        const auto& data = **std::get_if<model::Text>(&text.kind);
        for (const auto& r : data.runs) {
            const auto& fills = r.style.fills ? *r.style.fills : text.fills;
            group_selection_paints(text, acc, fills, true, CharRange{r.start, r.end});
        }
        return acc;
    }
};

TEST(SelectionColors, GroupsByTextStyleAndVariable) {
    const auto acc = Fixture().run();
    std::vector<std::string> got;
    for (const auto& g : acc.groups)
        got.push_back(shown(g));
    const std::vector<std::string> want = {
        "#FF0000|-|-: 1f0 2s0 3f0 3f2",     // equal paints across layers and lists, in visiting order
        "#FF000080|-|-: 1f1",               // the same colour at half opacity: another paint text
        "#FF0000|S:fill|-: 2f0",            // the same red under a fill style
        "#FF0000|-|V:red: 3f1",             // bound under fills/1/color; opacity bindings do not count
        "#00FF00|-|-: 4f0/0-5",             // a run with fills of its own: neither style nor variable
        "#0000FF|S:text|V:blue: 4f0/5-10",  // a run without: the layer's style and binding
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(acc.groups[1].paint.opacity, 0.5f);
    EXPECT_EQ(acc.index.size(), acc.groups.size());
}

TEST(SelectionColors, GradientsGroupByEveryWrittenField) {
    model::Gradient g = model::new_gradient(model::GradientKind::linear, kRed);
    model::Gradient moved = g;
    moved.to.x += 0.25;
    model::Node n = model::new_node(9, model::Rectangle{}, "g", 1, 1);
    n.fills = {Paint{g}, Paint{moved}, Paint{g}};
    SelectionColorGroups acc;
    group_selection_paints(n, acc, n.fills, true);
    ASSERT_EQ(acc.groups.size(), 2u);
    EXPECT_EQ(shown(acc.groups[0]), "gradient|-|-: 9f0 9f2");
    EXPECT_EQ(shown(acc.groups[1]), "gradient|-|-: 9f1");
}

// A range on a layer that is not text has neither style nor variable.
TEST(SelectionColors, RangeOnOtherLayers) {
    Fixture f;
    SelectionColorGroups acc;
    group_selection_paints(f.styled, acc, f.styled.fills, true, CharRange{0, 1});
    ASSERT_EQ(acc.groups.size(), 1u);
    EXPECT_EQ(shown(acc.groups[0]), "#FF0000|-|-: 2f0/0-1");
}

TEST(PaintSlots, Keys) {
    const struct {
        const char* key;
        std::optional<PaintSlot> slot;
    } cases[] = {
        {"fill", PaintSlot{PaintList::fills, 0, "color"}},
        {"fills", PaintSlot{PaintList::fills, 0, "color"}},
        {"stroke", PaintSlot{PaintList::strokes, 0, "color"}},
        {"fills/0", PaintSlot{PaintList::fills, 0, "color"}},
        {"strokes/+12", PaintSlot{PaintList::strokes, 12, "color"}},
        {"fills/2/color", PaintSlot{PaintList::fills, 2, "color"}},
        {"fills/0/stops/1/color", PaintSlot{PaintList::fills, 0, "stops/1/color"}},
        {"effects/1/radius", PaintSlot{PaintList::effects, 1, "radius"}},
        {"layoutGrids/0/color", PaintSlot{PaintList::layoutGrids, 0, "color"}},
        {"effects/1", std::nullopt},
        {"fills/-1/color", std::nullopt},
        {"fills/x/color", std::nullopt},
        {"fills/1/", std::nullopt},
        {"fills/99999999999999999999/color", std::nullopt},
        {"Fills/0/color", std::nullopt},
        {"opacity", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_paint_slot(c.key), c.slot) << c.key;
}

}  // namespace
}  // namespace brendosta::engine
