/*
 * Works out the shapes of a device drawn around a presented screen, and the mask that later covers
 * the screen's corners. Nearly every size is a share of the portrait width found by
 * device_metrics, often with a minimum in points, and both the body and the mask start from it.
 * The device's name picks the proportions and the set of shapes, with phone proportions for names
 * not listed. The shapes come back in painting order, so later ones cover earlier ones.
 */
#include "ui/player/device_frame.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {

namespace {

// The negated test also turns NaN into 0. Fractions are cut off, so 7.9 becomes 7, and large radii
// stop at 255.
std::uint8_t radius(double r) {
    if (!(r > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(r, 255.0));
}

std::array<std::uint8_t, 4> all(double r) {
    const std::uint8_t v = radius(r);
    return {v, v, v, v};
}

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

ScreenBox rect(double x0, double y0, double x1, double y1) {
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
}

// A negative `by` shrinks the box, which is how the glass is derived from the body.
ScreenBox grown(const ScreenBox& r, double by) {
    return rect(r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by);
}

bool is_laptop_or_monitor(std::string_view name) {
    return name == "Desktop" || name == "MacBook Air";
}

}  // namespace

// Dark is 70 % of the colour and light goes 12 % of the way to white: a channel of 100 gives 70
// and 118.6, rounded to 119.
DeviceBodyColours device_body_colours(const Rgb& c) {
    DeviceBodyColours out;
    for (std::size_t i = 0; i < 3; ++i) {
        out.body[i] = c[i];
        out.dark[i] = channel(0.7 * c[i]);
        out.light[i] = channel(c[i] + 0.12 * (255 - c[i]));
    }
    return out;
}

// In landscape the screen's height serves as the portrait width, so turning a device keeps its
// proportions. A phone 390 wide gets b = 23.4, k = 50.7 and ring = 6.24.
DeviceMetrics device_metrics(std::string_view name, const ScreenBox& screen, bool landscape) {
    DeviceMetrics m;
    m.x = landscape ? screen.y1 - screen.y0 : screen.x1 - screen.x0;
    if (name == "Desktop") {
        m.b = std::max(0.02 * m.x, 6.0);
    } else if (name == "MacBook Air") {
        m.b = std::max(0.025 * m.x, 6.0);
    } else if (name.starts_with("iPad")) {
        m.b = std::max(0.05 * m.x, 8.0);
        m.k = 0.04 * m.x;
    } else {
        m.b = std::max(0.06 * m.x, 6.0);
        m.k = 0.13 * m.x;
    }
    // At least 1.5 points, at most half the body's thickness: a width of 50 would give 0.8 and is
    // raised to 1.5.
    m.ring = std::clamp(0.016 * m.x, 1.5, std::max(m.b / 2, 1.5));
    return m;
}

std::vector<DeviceShape> device_body_shapes(const PresentLayout& layout) {
    std::vector<DeviceShape> out;
    if (!layout.device_body || !layout.device) return out;
    const std::string_view name = layout.device->name;
    const DeviceMetrics m = device_metrics(name, layout.screen_rect, layout.landscape);
    const Rgb base = layout.device_colour ? layout.device_colour->rgb : Rgb{0, 0, 0};
    const DeviceBodyColours c = device_body_colours(base);
    const ScreenBox o = grown(layout.screen_rect, m.b);
    const ScreenBox glass = grown(o, -m.ring);
    const double cx = (o.x0 + o.x1) / 2.0, x = m.x;
    if (name == "MacBook Air") {
        out.push_back({o, all(1.2 * m.b), c.body});
        out.push_back({glass, all(std::max(1.2 * m.b - m.ring, 0.0)), kDeviceGlass});
        // The base reaches 8 % of the width past the lid on both sides; the small dark strip after
        // it is painted over its top edge.
        out.push_back({rect(o.x0 - 0.08 * x, o.y1, o.x1 + 0.08 * x, o.y1 + std::max(0.022 * x, 6.0)),
                       {2, 2, 10, 10},
                       c.light});
        out.push_back({rect(cx - 0.06 * x, o.y1, cx + 0.06 * x, o.y1 + 3), all(2), c.dark});
        return out;
    }
    if (name == "Desktop") {
        out.push_back({o, all(8), c.body});
        out.push_back({glass, all(std::max(8 - m.ring, 0.0)), kDeviceGlass});
        out.push_back({rect(cx - 0.06 * x, o.y1, cx + 0.06 * x, o.y1 + 0.08 * x), all(0), c.light});
        out.push_back(
            {rect(cx - 0.12 * x, o.y1 + 0.08 * x, cx + 0.12 * x, o.y1 + 0.08 * x + 6), all(3), c.dark});
        return out;
    }
    // The side buttons come first so that the body covers the half point by which some of them
    // reach into it. Landscape is a quarter turn counter-clockwise: the left edge's two buttons go
    // to the bottom and the right edge's one to the top.
    if (!name.starts_with("iPad")) {
        const double w = o.x1 - o.x0, h = o.y1 - o.y0;
        if (!layout.landscape) {
            out.push_back({rect(o.x0 - 2, o.y0 + 0.18 * h, o.x0 + 0.5, o.y0 + 0.24 * h), all(1), c.dark});
            out.push_back({rect(o.x0 - 2, o.y0 + 0.27 * h, o.x0 + 0.5, o.y0 + 0.37 * h), all(1), c.dark});
            out.push_back({rect(o.x1, o.y0 + 0.24 * h, o.x1 + 2.5, o.y0 + 0.37 * h), all(1), c.dark});
        } else {
            out.push_back({rect(o.x0 + 0.18 * w, o.y1 - 0.5, o.x0 + 0.24 * w, o.y1 + 2), all(1), c.dark});
            out.push_back({rect(o.x0 + 0.27 * w, o.y1 - 0.5, o.x0 + 0.37 * w, o.y1 + 2), all(1), c.dark});
            out.push_back({rect(o.x0 + 0.24 * w, o.y0 - 2.5, o.x0 + 0.37 * w, o.y0), all(1), c.dark});
        }
    }
    const double body_radius = std::min(m.b + m.k, 255.0);
    out.push_back({o, all(body_radius), c.body});
    out.push_back({o, all(body_radius), c.dark, true});
    const double inset = m.b - m.ring;
    // The glass radius is the smaller of `a` and `b`. A phone 390 wide has an inset of 17.16, so
    // 58.3 wins over 67.9; an iPad 800 wide has 27.2, so 59.2 wins over 92.5.
    const double a = m.k + inset, b = 3.4 * inset;
    // The first when the comparison is undefined.
    out.push_back({glass, all(std::clamp(b < a ? b : a, 0.0, 255.0)), kDeviceGlass});
    return out;
}

ScreenMask device_screen_mask(const PresentLayout& layout) {
    ScreenMask mask;
    if (!layout.device_body || !layout.device || is_laptop_or_monitor(layout.device->name)) return mask;
    const std::string_view name = layout.device->name;
    const ScreenBox& s = layout.screen_rect;
    const double x = device_metrics(name, s, layout.landscape).x;
    double r = x * (name.starts_with("iPad") ? 0.04 : 0.13);
    if (!(r > 0)) return mask;
    // Held to half of each side so that neighbouring corners cannot overlap.
    r = std::min({r, (s.x1 - s.x0) / 2.0, (s.y1 - s.y0) / 2.0});
    mask.radius = static_cast<float>(r);
    if (name.starts_with("iPhone")) {
        // At a width of 390 the island is 117 by 33.15 with its centre 17.55 below the top edge.
        // In landscape it moves to the left edge with its sides swapped. Its radius is half the
        // short side, which rounds the ends.
        const double long_side = 0.3 * x, short_side = 0.085 * x;
        double cx = (s.x0 + s.x1) / 2.0, cy = s.y0 + 0.045 * x;
        double w = long_side, h = short_side;
        if (layout.landscape) {
            cx = s.x0 + 0.045 * x;
            cy = (s.y0 + s.y1) / 2.0;
            std::swap(w, h);
        }
        mask.island = DeviceShape{rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2),
                                  all(std::min(0.0425 * x, 255.0)), Rgb{0, 0, 0}};
    }
    return mask;
}

}  // namespace brendosta::ui
