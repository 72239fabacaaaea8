// The colour picker window in a headless frame: a click in the square is one edit, Escape closes it and
// ends the open gesture, and a selection other than the target's closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/session.h"
#include "model/node.h"
#include "ui/i18n/interface_language.h"
#include "ui/panels/color_picker/color_picker_draw.h"
#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

constexpr float kWidth = 800, kHeight = 700;

struct Rig {
    testing::HeadlessUi h{kWidth, kHeight};
    NodeId a = 0, b = 0;
    std::optional<AppState> app;
    explicit Rig(model::Paint fill = model::paint_solid({1, 0, 0, 1})) {
        testing::PanelInputBuilder builder;
        a = builder.add(model::Rectangle{}, "A");
        b = builder.add(model::Rectangle{}, "B", 200);
        builder.node(a).fills = {std::move(fill)};
        app.emplace(app_state_new(testing::session_for(builder.select({a}).build()), PlatformServices{}));
        app->color_picker_target = LayerPaintTarget{{a}, 0, true};
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { color_picker_window(*app, ui, kWidth); });
    }
    engine::DocumentTab& tab() { return *active_tab(*app); }
};

TEST(ColorPickerWindow, AClickInTheSquareIsOneEdit) {
    Rig r;
    r.frames(2);
    const auto rect = color_picker_rect(r.h.memory);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->x0, kWidth - 240 - 260);
    EXPECT_EQ(rect->y0, 140);
    // The square's centre: below the header (40), the kind switch (12 + 24) and the blend row (8 + 24).
    const float top = rect->y0 + 40 + 36 + 32 + 8;
    r.h.click(rect->x0 + 120, top + 120);
    r.frames(3);
    const model::Paint& fill = r.tab().document->nodes.find(r.a)->fills[0];
    const auto& colour = model::paint_get<model::SolidPaint>(fill.kind).color;
    EXPECT_EQ(model::color_to_rgba8(colour), model::color_to_rgba8(model::hsv_to_rgb(0, 0.5f, 0.5f)));
    EXPECT_EQ(r.tab().history.undo.size(), 1u);
    EXPECT_FALSE(r.tab().gesture);
    EXPECT_TRUE(r.app->color_picker_target);
}

TEST(ColorPickerWindow, EscapeClosesAndEndsTheGesture) {
    Rig r;
    r.frames(1);
    apply_color_picker_edit(*r.app, *r.app->color_picker_target, model::paint_solid({0, 1, 0, 1}), true);
    ASSERT_TRUE(r.tab().gesture);
    r.h.key("Escape");
    r.frames(2);
    EXPECT_FALSE(r.app->color_picker_target);
    EXPECT_FALSE(r.tab().gesture);
    ASSERT_EQ(r.tab().history.undo.size(), 1u);
    EXPECT_EQ(r.tab().history.undo.back().label, "Color");
    EXPECT_FALSE(color_picker_rect(r.h.memory));
}

TEST(ColorPickerWindow, AnotherSelectionClosesALayerTarget) {
    Rig r;
    r.frames(1);
    ASSERT_TRUE(r.app->color_picker_target);
    r.tab().selection = {r.b, r.a};
    r.frames(1);
    EXPECT_FALSE(r.app->color_picker_target);
}

// The access tree's node named `name`, with its bounds; none when the frame recorded none.
std::optional<AccessNode> node_named(ui_support::WidgetMemory& memory, std::string_view name) {
    for (const auto& [id, node] : accessibility_frame(memory).nodes)
        if (node.name == name) return node;
    return std::nullopt;
}

// A gradient from red to blue: its end handles lie on the bar, and a click at either end of the bar
// picks that end's stop instead of adding a third one next to it; a click between them adds one.
TEST(ColorPickerWindow, StopHandlesLieOnTheBarAndAClickPicksTheirStop) {
    model::Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    model::Paint fill;
    fill.kind = g;
    Rig r(fill);
    set_access_tree_active(r.h.memory, true);
    r.frames(2);
    const auto bar = node_named(r.h.memory, "Gradient");
    const auto first = node_named(r.h.memory, "Stop 1 FF0000");
    const auto last = node_named(r.h.memory, "Stop 2 0000FF");
    ASSERT_TRUE(bar && first && last);
    for (const AccessNode* handle : {&*first, &*last}) {
        EXPECT_GE(handle->bounds.x0, bar->bounds.x0) << handle->name;
        EXPECT_LE(handle->bounds.x1, bar->bounds.x1) << handle->name;
    }
    const float cy = (bar->bounds.y0 + bar->bounds.y1) / 2;
    const auto stops = [&] {
        return model::paint_get<model::Gradient>(r.tab().document->nodes.find(r.a)->fills[0].kind)
            .stops.size();
    };
    struct Case {
        float x;
        std::size_t selected;
    };
    for (const Case c :
         {Case{bar->bounds.x1 - 2, 1}, Case{bar->bounds.x0 + 2, 0}, Case{bar->bounds.x1 - 1, 1}}) {
        r.h.click(c.x, cy);
        r.frames(3);
        EXPECT_EQ(stops(), 2u) << c.x;
        EXPECT_EQ(r.h.memory.get<std::size_t>(ui_support::key_id("cp_stop")), c.selected) << c.x;
    }
    EXPECT_TRUE(r.tab().history.undo.empty());
    // A drag of the end stop moves it by as much as the pointer moved, whichever point of it was taken.
    const float width = bar->bounds.x1 - bar->bounds.x0;
    r.h.move(bar->bounds.x1 - 2, cy);
    r.h.button(true);
    r.frames(2);
    r.h.move(bar->bounds.x1 - 2 - width / 4, cy);
    r.frames(2);
    r.h.button(false);
    r.frames(2);
    const auto& moved = model::paint_get<model::Gradient>(r.tab().document->nodes.find(r.a)->fills[0].kind);
    ASSERT_EQ(moved.stops.size(), 2u);
    EXPECT_NEAR(moved.stops[1].position, 0.75f, 1e-4);
    EXPECT_EQ(r.tab().history.undo.size(), 1u);
    r.h.click((bar->bounds.x0 + bar->bounds.x1) / 2, cy);
    r.frames(3);
    EXPECT_EQ(stops(), 3u);
    EXPECT_EQ(r.h.memory.get<std::size_t>(ui_support::key_id("cp_stop")), 2u);
}

// Every text the picker draws goes through the catalogue: under Russian its blend mode and swatch
// captions read in Russian.
TEST(ColorPickerWindow, TextsAreTranslated) {
    Rig r;
    set_language("ru", std::nullopt);
    r.frames(2);
    std::vector<std::string> drawn;
    for (const auto* s : r.h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        drawn.push_back(s->text);
    set_language("en", std::nullopt);
    const auto has = [&](std::string_view t) {
        return std::find(drawn.begin(), drawn.end(), t) != drawn.end();
    };
    EXPECT_TRUE(has("Обычный"));
    EXPECT_TRUE(has("На этой странице"));
    for (std::string_view english : {"Normal", "On this page", "Recent"})
        EXPECT_FALSE(has(english)) << english;
}

// The number fields of RGB and HSL show only numbers: a screen reader hears each channel's name, in
// the chosen language.
TEST(ColorPickerWindow, ChannelFieldsAreNamedInTheLanguage) {
    Rig r;
    set_access_tree_active(r.h.memory, true);
    set_language("de", std::nullopt);
    const auto names = [&](std::uint64_t model) {
        r.h.memory.set(ui_support::key_id("cp_model"), model);
        r.frames(2);
        std::vector<std::string> out;
        for (const auto& [id, node] : accessibility_frame(r.h.memory).nodes)
            out.push_back(node.name);
        return out;
    };
    const std::vector<std::string> rgb = names(1), hsl = names(2);
    set_language("en", std::nullopt);
    const auto has = [](const std::vector<std::string>& all, std::string_view name) {
        return std::find(all.begin(), all.end(), name) != all.end();
    };
    for (std::string_view name : {"Rot", "Grün", "Blau"})
        EXPECT_TRUE(has(rgb, name)) << name;
    for (std::string_view name : {"Farbton", "Sättigung", "Helligkeit"})
        EXPECT_TRUE(has(hsl, name)) << name;
    EXPECT_FALSE(has(rgb, "") || has(hsl, ""));
}

}  // namespace
}  // namespace brendosta::ui
