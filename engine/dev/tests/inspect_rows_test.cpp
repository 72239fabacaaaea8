/*
 * Builds effects, paint bindings and border widths by hand and compares the texts the inspector
 * derives from them. Effects become one row per visible effect, holding a title, a value text and
 * the colours used. The other test looks up which variable colours a paint and turns four side
 * widths into CSS declarations.
 */
#include "engine/dev/inspect_rows.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

TEST(InspectRows, EffectRows) {
    model::DropShadow shadow;
    shadow.offset = {2, 4.5};
    shadow.radius = 8;
    shadow.spread = -1;
    shadow.color = {0, 0, 0, 0.25f};
    model::LayerBlur progressive;
    progressive.blur_type = model::BlurType::progressive;
    progressive.start_radius = 0;
    progressive.radius = 12;
    progressive.start = {0, 0};
    progressive.end = {1, 1};
    // A radius of 3.333 comes out as 3.33, so lengths keep at most two decimals.
    model::BackgroundBlur uniform;
    uniform.radius = 3.333;
    model::Noise duo;
    duo.mode = model::NoiseMode::duo;
    duo.size = 2;
    duo.size_y = 5000;  // clamped to 1000
    duo.density = 0.456;
    duo.color = {1, 0, 0, 1};
    duo.secondary = {0, 0, 1, 1};
    model::Noise multi;
    multi.mode = model::NoiseMode::multi;
    // A size that is not a number must not reach the text: the row shows 0.5 in its place.
    multi.size = std::nan("");
    multi.opacity = 0.3f;
    model::Texture texture;
    texture.size = 1;
    texture.radius = 4;
    texture.clip_to_shape = true;
    model::Glass glass;  // the defaults
    const std::vector<model::Effect> effects = {{shadow, true},      {model::InnerShadow{}, false},
                                                {progressive, true}, {uniform, true},
                                                {duo, true},         {multi, true},
                                                {texture, true},     {glass, true}};
    const std::vector<EffectRow> rows = effect_rows(effects);
    // Rows close up over a hidden effect, so from here on a row's index is one less than its
    // effect's: rows[1] is effects[2].
    ASSERT_EQ(rows.size(), 7u);  // the hidden inner shadow gives none
    // The numbers are offset x, offset y, radius and spread. The alpha of 0.25 becomes the 25%
    // suffix, while the colour list keeps the full colour.
    EXPECT_EQ(rows[0], (EffectRow{"Drop shadow", "2 4.5 8 -1 #000000 · 25%", {shadow.color}}));
    EXPECT_EQ(rows[1].value, "Progressive 0 → 12 from 0% 0% to 100% 100%");
    EXPECT_EQ(rows[2], (EffectRow{"Background blur", "3.33", {}}));
    EXPECT_EQ(rows[3], (EffectRow{"Noise", "Duo 2×1000 46% #FF0000 #0000FF", {duo.color, duo.secondary}}));
    EXPECT_EQ(rows[4].value, "Multi 0.5 50% 30%");
    EXPECT_EQ(rows[5], (EffectRow{"Texture", "1 4 clipped", {}}));
    EXPECT_EQ(
        rows[6],
        (EffectRow{"Glass", "-45° 80% refraction 2000% depth 0.5 dispersion 400% frost 0 splay 80%", {}}));
    // In the CSS format alpha moves inside the colour itself, so the percent suffix goes.
    EXPECT_EQ(effect_rows(effects, ColorFormat::css)[0].value, "2 4.5 8 -1 rgba(0, 0, 0, 0.25)");
}

TEST(InspectRows, PaintBindingsAndBorders) {
    model::Node layer = model::new_node(1, model::Rectangle{}, "r", 10, 10);
    layer.bound->emplace("fills/1/color", "V:b");
    layer.bound->emplace("fill", "V:a");
    layer.bound->emplace("strokes/0/opacity", "V:c");
    // The bare "fill" key answers for the first paint, while later paints need a key with their
    // index.
    EXPECT_EQ(paint_color_variable(layer, true, 0), "V:a");
    EXPECT_EQ(paint_color_variable(layer, true, 1), "V:b");
    // The stroke has only its opacity bound, which must not count as a colour variable.
    EXPECT_EQ(paint_color_variable(layer, false, 0), std::nullopt);

    // Wraps only the top width, which shows that each side asks for its own key and passes its
    // plain width as the fallback.
    auto reference = [](std::string_view key, std::string fallback) {
        return key == "strokeTopWeight" ? "var(--top, " + fallback + ")" : fallback;
    };
    EXPECT_EQ(border_side_declarations({2, 0, 2, 0}, "#000000", reference),
              (std::vector<CssDeclaration>{{"border-top", "var(--top, 2px) solid #000000"},
                                           {"border-bottom", "2px solid #000000"}}));
    // Zero, negative and not-a-number widths draw no border, so nothing is declared.
    EXPECT_TRUE(border_side_declarations({0, -1, std::nan(""), 0}, "#000", reference).empty());
}

}  // namespace
}  // namespace brendosta::engine
