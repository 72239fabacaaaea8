#pragma once
// Brush strokes: one drawn shape stretched along each subpath (taper, ink, ribbon, bristle) or copies of a
// small shape scattered along it (dots, stars, confetti, leaves), jittered by a seeded hash so that a
// stroke draws the same on every redraw.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "geom/geom.h"
#include "geom/path_walk.h"
#include "model/stroke.h"

namespace brendosta::pathops {

struct BrushPreset {
    std::string_view id;
    std::string_view label;
    bool scattered = false;
    bool operator==(const BrushPreset&) const = default;
};

inline constexpr std::array<BrushPreset, 8> kBrushPresets = {{
    {"taper", "Taper", false},
    {"ink", "Ink", false},
    {"ribbon", "Ribbon", false},
    {"bristle", "Bristle", false},
    {"dots", "Dots", true},
    {"stars", "Stars", true},
    {"confetti", "Confetti", true},
    {"leaves", "Leaves", true},
}};

// Exact lower-case ids only.
std::optional<BrushPreset> brush_preset_from_name(std::string_view name);

// The preset's shape in its own unit coordinates.
geom::Path brush_stamp(const BrushPreset& preset);

// The random fraction in [0, 1) for stamp i and draw k (0 size, 1 rotation, 2 scatter).
double brush_random(std::uint32_t seed, std::uint64_t i, std::uint64_t k);

// Width at fraction u of a subpath: w times the mean of the profile's two factors, or w without profile.
double brush_width_at(double width, const model::StrokeProps& stroke, double u);

// None for an unknown preset or a path that cannot be flattened.
std::optional<geom::Path> brush_stroke_outline(const geom::Path& path, double width,
                                               const model::StrokeProps& stroke, const model::Brush& brush);

}  // namespace brendosta::pathops
