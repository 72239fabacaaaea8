#pragma once
// A layer's stroke settings, variable-width profiles and brushes, with the edits the width tool makes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/enum_names.h"

namespace brendosta::model {

enum class StrokeAlign { inside, center, outside };
inline constexpr std::array<std::string_view, 3> kStrokeAlignNames = {"inside", "center", "outside"};
base::EnumNames<kStrokeAlignNames> enum_names(StrokeAlign);

// A stroke end; also a vector vertex's own cap. Everything after `square` is an arrow or marker end.
enum class StrokeCap {
    none,
    round,
    square,
    lineArrow,
    triangleArrow,
    reversedTriangle,
    circleFilled,
    diamondFilled,
};
inline constexpr std::array<std::string_view, 8> kStrokeCapNames = {
    "none",         "round",         "square", "lineArrow", "triangleArrow", "reversedTriangle",
    "circleFilled", "diamondFilled",
};
base::EnumNames<kStrokeCapNames> enum_names(StrokeCap);

// A corner join; also a vector vertex's own join.
enum class StrokeJoin { miter, bevel, round };
inline constexpr std::array<std::string_view, 3> kStrokeJoinNames = {"miter", "bevel", "round"};
base::EnumNames<kStrokeJoinNames> enum_names(StrokeJoin);

// The two sides of a path, looking along it from start to end.
enum class StrokeSide { left, right };
inline constexpr std::array<std::string_view, 2> kStrokeSideNames = {"left", "right"};
base::EnumNames<kStrokeSideNames> enum_names(StrokeSide);

// Width at `t` as a multiple of the stroke weight: left = scale * (1 - bias), right = scale * (1 + bias).
struct WidthPoint {
    double t = 0;
    double scale = 1;
    double bias = 0;
    bool operator==(const WidthPoint&) const = default;
};

// Normalised: at most 64 points, t in 0..1, scale in 0..1000, bias in -1..1, all finite, ascending t
// (ties in insertion order). No points means uniform width 1.
struct WidthProfile {
    std::vector<WidthPoint> points;
    bool operator==(const WidthProfile&) const = default;
};

inline constexpr std::size_t kMaxWidthPoints = 64;

struct Brush {
    std::string preset;  // taper, ink, ribbon, bristle (stretched); dots, stars, confetti, leaves (scattered)
    double spacing = 1.5;
    double size_jitter = 0;
    double rotation_jitter = 0;
    double scatter = 0;
    std::uint32_t seed = 0;
    bool operator==(const Brush&) const = default;
};

struct StrokeProps {
    double weight = 1;
    StrokeAlign align = StrokeAlign::inside;
    std::optional<std::array<double, 4>> sides;  // top, right, bottom, left; none: every side uses weight
    StrokeCap cap_start = StrokeCap::none;
    StrokeCap cap_end = StrokeCap::none;
    StrokeJoin join = StrokeJoin::miter;
    double miter_limit = 4;
    std::vector<double> dashes;  // alternating dash and gap lengths; empty is solid
    std::optional<WidthProfile> width_profile;
    std::optional<Brush> brush;
    bool operator==(const StrokeProps&) const = default;
};

struct SideWidths {
    double left = 1;
    double right = 1;
    bool operator==(const SideWidths&) const = default;
};

// Presets 0..5: uniform, wedge, taper, eye, rounded, pinch.
inline constexpr std::uint8_t kWidthPresetCount = 6;
inline constexpr std::array<std::string_view, 6> kWidthPresetIds = {"uniform", "wedge",   "taper",
                                                                    "eye",     "rounded", "pinch"};
inline constexpr std::array<std::string_view, 6> kWidthPresetDisplayNames = {
    "Uniform", "Wedge", "Taper both ends", "Eye", "Rounded", "Pinch"};

WidthPoint width_point_from_sides(double t, double left, double right);
WidthProfile default_width_profile();
// None for 0 (uniform: no profile) and for numbers above 5.
std::optional<WidthProfile> width_profile_preset(std::uint8_t number);
std::optional<std::uint8_t> parse_width_profile_preset(std::string_view text);
// Which of the presets 1..5 the profile equals exactly.
std::optional<std::uint8_t> width_profile_preset_of(const WidthProfile& profile);
WidthProfile normalize_width_profile(std::vector<WidthPoint> points);

SideWidths width_profile_at(const WidthProfile& profile, double t);
double width_scale_at(const WidthProfile& profile, double t);
double max_width_factor(const WidthProfile& profile);

// Edits in place; the profile is expected to be normalised.
std::size_t insert_width_point(WidthProfile& profile, double t);
std::size_t insert_width_point_with_scale(WidthProfile& profile, double t, double scale);
bool set_width_point_width(WidthProfile& profile, std::size_t index, StrokeSide side, double width);
bool move_width_point(WidthProfile& profile, std::size_t index, std::optional<double> new_t,
                      std::optional<double> new_scale);

std::optional<StrokeSide> parse_stroke_side(std::string_view text);

Brush sanitize_brush(const Brush& brush);
double brush_reach_factor(const Brush& brush);
// weight x widest profile side x brush reach: how far the stroke can reach.
double stroke_reach_width(const StrokeProps& stroke);

double miter_limit_to_angle(double miter_limit);  // degrees
double miter_angle_to_limit(double degrees);

}  // namespace brendosta::model
