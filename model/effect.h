#pragma once
// Layer effects (shadows, blurs, noise, texture, glass): defaults, the sanitising the renderer applies to
// their numbers, and how far each one paints beyond the outline or reads the backdrop.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/enum_names.h"
#include "geom/geom.h"
#include "model/colour.h"
#include "model/paint.h"

namespace brendosta::model {

struct Shadow {
    Color color{0, 0, 0, 0.25f};
    geom::Vec2 offset{0, 4};
    double radius = 4;
    double spread = 0;  // negative shrinks the shadow's shape
    BlendMode blend = BlendMode::normal;
    bool show_behind = false;
    bool operator==(const Shadow&) const = default;
};

enum class BlurType { uniform, progressive };
inline constexpr std::array<std::string_view, 2> kBlurTypeNames = {"uniform", "progressive"};
base::EnumNames<kBlurTypeNames> enum_names(BlurType);
// The names above, and the older spellings "normal", "NORMAL", "UNIFORM" and "PROGRESSIVE".
std::optional<BlurType> parse_blur_type(std::string_view text);

// Radii 0..10000; start and end are fractions of the layer's box, -1000..1000 each.
struct Blur {
    double radius = 4;  // the radius at `end` of a progressive blur
    BlurType blur_type = BlurType::uniform;
    double start_radius = 0;
    geom::Point start{0.5, 0};
    geom::Point end{0.5, 1};
    bool operator==(const Blur&) const = default;
};

enum class NoiseMode { mono, duo, multi };
inline constexpr std::array<std::string_view, 3> kNoiseModeNames = {"mono", "duo", "multi"};
base::EnumNames<kNoiseModeNames> enum_names(NoiseMode);

struct Noise {
    NoiseMode mode = NoiseMode::mono;
    double size = 0.5;             // 0.01..1000
    std::optional<double> size_y;  // none: same as size
    double density = 0.5;          // 0..1
    Color color{0, 0, 0, 0.25f};
    Color secondary{1, 1, 1, 0.25f};  // the second colour of duo
    float opacity = 0.25f;            // alpha of multi grains
    BlendMode blend = BlendMode::normal;
    bool operator==(const Noise&) const = default;
};

struct Texture {
    double size = 0.5;  // 0.01..1000
    std::optional<double> size_y;
    double radius = 4;  // reach beyond the layer's edge
    bool clip_to_shape = false;
    bool operator==(const Texture&) const = default;
};

struct Glass {
    double light_angle = -45;      // degrees, -3600..3600
    double light_intensity = 0.8;  // 0..1
    double refraction = 0.8;       // 0..1
    double depth = 20;             // 1..1000
    double dispersion = 0.5;       // 0..1
    double frost = 4;              // backdrop blur radius, 0..1000
    double splay = 0;              // 0..1
    bool operator==(const Glass&) const = default;
};

// The kinds sharing a body are distinct types so that the variant's index names the kind.
struct DropShadow : Shadow {
    bool operator==(const DropShadow&) const = default;
};
struct InnerShadow : Shadow {
    bool operator==(const InnerShadow&) const = default;
};
struct LayerBlur : Blur {
    bool operator==(const LayerBlur&) const = default;
};
struct BackgroundBlur : Blur {
    bool operator==(const BackgroundBlur&) const = default;
};

using EffectKind = std::variant<DropShadow, InnerShadow, LayerBlur, BackgroundBlur, Noise, Texture, Glass>;
inline constexpr std::array<std::string_view, 7> kEffectKindNames = {
    "dropShadow", "innerShadow", "layerBlur", "backgroundBlur", "noise", "texture", "glass"};

struct Effect {
    EffectKind kind;
    bool visible = true;  // an invisible effect reaches nowhere
    bool operator==(const Effect&) const = default;
};

// A visible effect of the named kind with its defaults; the name is compared lower-cased without spaces,
// hyphens and underscores ("Drop shadow", "DROP_SHADOW"), and "blur" is a layer blur.
std::optional<Effect> default_effect(std::string_view name);

double effect_paint_reach(const Effect& effect);
double effect_backdrop_reach(const Effect& effect);

std::pair<double, double> noise_size_xy(const Noise& noise);
std::pair<double, double> texture_size_xy(const Texture& texture);
// (radius, start radius) of a uniform blur; both the larger of the two for a progressive one.
std::pair<double, double> blur_radii(const Blur& blur);

Blur sanitize_blur(const Blur& blur);
Glass sanitize_glass(const Glass& glass);

// Calls f on each colour the effect holds, in order: a shadow's colour; a noise's colour, then its
// secondary. Works on const and mutable effects alike.
template <typename E, typename F>
requires std::is_same_v<std::remove_const_t<E>, Effect>
void for_each_effect_color(E& effect, F&& f) {
    if (auto* s = std::get_if<DropShadow>(&effect.kind)) {
        f(s->color);
    } else if (auto* s = std::get_if<InnerShadow>(&effect.kind)) {
        f(s->color);
    } else if (auto* n = std::get_if<Noise>(&effect.kind)) {
        f(n->color);
        f(n->secondary);
    }
}

}  // namespace brendosta::model
