#pragma once
// The stylised device drawn around a presented screen, as shapes: a laptop, a monitor on a stand, or a
// rounded slab with side buttons for tablets and phones; then the screen's rounded corners and the
// phone's camera island drawn over the frame. Everything follows from the screen rectangle and the
// device's portrait width, so the body scales with the presentation.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/colour.h"
#include "ui/player/present_layout.h"

namespace brendosta::ui {

using Rgb = std::array<std::uint8_t, 3>;

inline constexpr Rgb kDeviceGlass{0x16, 0x16, 0x18};

// A rounded rectangle, filled or outlined with a 1-point line inside its edge. Radii per corner:
// top-left, top-right, bottom-right, bottom-left.
struct DeviceShape {
    ScreenBox rect;
    std::array<std::uint8_t, 4> radii{};
    Rgb colour{};
    bool outline = false;
    bool operator==(const DeviceShape&) const = default;
};

struct DeviceBodyColours {
    Rgb body{}, dark{}, light{};
    bool operator==(const DeviceBodyColours&) const = default;
};
DeviceBodyColours device_body_colours(const Rgb& colour);

struct DeviceMetrics {
    double x = 0;     // the portrait width
    double b = 0;     // body thickness
    double k = 0;     // extra corner radius
    double ring = 0;  // the rim between body and glass
    bool operator==(const DeviceMetrics&) const = default;
};
DeviceMetrics device_metrics(std::string_view name, const ScreenBox& screen, bool landscape);

// The body, back to front; empty when no body is drawn.
std::vector<DeviceShape> device_body_shapes(const PresentLayout& layout);

struct ScreenMask {
    float radius = 0;  // of the screen's corners; 0: no mask
    std::optional<DeviceShape> island;
};
// What covers the screen's corners after the frame is drawn; nothing without a body or on a laptop or
// monitor.
ScreenMask device_screen_mask(const PresentLayout& layout);

}  // namespace brendosta::ui
