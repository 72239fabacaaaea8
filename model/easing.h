#pragma once
// Easing curves of prototype animations: the polynomial presets, custom cubic Bezier curves and damped
// springs, with the animation length each one implies.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace brendosta::model {

struct Linear {
    bool operator==(const Linear&) const = default;
};
struct EaseIn {
    bool operator==(const EaseIn&) const = default;
};
struct EaseOut {
    bool operator==(const EaseOut&) const = default;
};
struct EaseInOut {
    bool operator==(const EaseInOut&) const = default;
};
struct EaseInBack {
    bool operator==(const EaseInBack&) const = default;
};
struct EaseOutBack {
    bool operator==(const EaseOutBack&) const = default;
};
struct EaseInOutBack {
    bool operator==(const EaseInOutBack&) const = default;
};
struct Gentle {
    bool operator==(const Gentle&) const = default;
};
struct Quick {
    bool operator==(const Quick&) const = default;
};
struct Bouncy {
    bool operator==(const Bouncy&) const = default;
};
struct Slow {
    bool operator==(const Slow&) const = default;
};
// From (0, 0) through (x1, y1) and (x2, y2) to (1, 1).
struct CustomBezier {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;
    bool operator==(const CustomBezier&) const = default;
};
struct CustomSpring {
    double mass = 1;
    double stiffness = 100;
    double damping = 15;
    bool operator==(const CustomSpring&) const = default;
};

using Easing = std::variant<Linear, EaseIn, EaseOut, EaseInOut, EaseInBack, EaseOutBack, EaseInOutBack,
                            Gentle, Quick, Bouncy, Slow, CustomBezier, CustomSpring>;
inline constexpr std::array<std::string_view, 13> kEasingNames = {
    "linear", "easeIn", "easeOut", "easeInOut", "easeInBack",   "easeOutBack",  "easeInOutBack",
    "gentle", "quick",  "bouncy",  "slow",      "customBezier", "customSpring",
};

inline constexpr int kBezierBisectionSteps = 48;

// Spring parameters after settling (mass 0.01..10000, stiffness 0.01..1e6, damping 0..1e6).
CustomSpring settle_spring(const CustomSpring& spring);
// Seconds until the spring has come to rest, 0.05..10.
double spring_settle_time_s(const CustomSpring& spring);
// The fixed parameters of gentle, quick, bouncy and slow; the spring itself for customSpring; none else.
std::optional<CustomSpring> easing_spring(const Easing& easing);

// t is clamped to 0..1; NaN and infinities count as 1.
double ease_at(const Easing& easing, double t);
// Springs run for their settle time whatever `duration_ms` says.
double easing_duration_s(const Easing& easing, std::uint32_t duration_ms);

}  // namespace brendosta::model
