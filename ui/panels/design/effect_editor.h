#pragma once
// The expanded settings of one effect: rows by the effect's kind, every edit a whole new effect sent
// with `effect.set` (typed: one step; dragged: one "Effect" step for the drag).

#include <optional>
#include <span>
#include <string_view>

#include "model/document.h"
#include "model/effect.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

enum class EffectField : std::uint8_t {
    offset_x,
    offset_y,
    shadow_blur,
    spread,
    blur_start,
    blur_radius,  // the uniform blur, and the end of a progressive one
    noise_size,
    noise_density,
    noise_opacity,
    texture_size,
    texture_radius,
    glass_light,
    glass_intensity,
    glass_refraction,
    glass_depth,
    glass_dispersion,
    glass_frost,
    glass_splay,
    alpha_first,
    alpha_second,
};

// The effect with the field set from a shown value (percent fields take percent), clamped as stored;
// the effect as it is when it has no such field.
model::Effect effect_with_value(model::Effect e, EffectField field, double shown);
// The effect with colour `which` (0 first, 1 a noise's second) taking the typed colour's red, green and
// blue (hex or a CSS name), its alpha kept; none for text that is neither or an effect without it.
std::optional<model::Effect> effect_with_typed_color(model::Effect e, int which, std::string_view typed);
// The colour `which` of the effect, none when it has no such colour.
std::optional<model::Color> effect_color(const model::Effect& e, int which);

void effect_settings_editor(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, std::size_t index,
                            const model::Effect& effect);

}  // namespace brendosta::ui
