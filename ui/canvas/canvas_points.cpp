#include "ui/canvas/canvas_points.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {

ScreenPoint doc_to_screen(const engine::ViewState& view, ScreenPoint origin, PagePoint p) {
    return ScreenMapping(view, origin)(p);
}

ScreenPoint doc_to_screen(const AppState& app, ScreenPoint origin, PagePoint p) {
    if (app.session.active >= app.session.tabs.size()) return {};
    return doc_to_screen(app.session.tabs[app.session.active].view, origin, p);
}

std::vector<ScreenPolyline> polylines_to_screen(const AppState& app, ScreenPoint origin,
                                                const std::vector<PagePolyline>& lines) {
    std::vector<ScreenPolyline> out;
    out.reserve(lines.size());
    for (const PagePolyline& line : lines) {
        ScreenPolyline& mapped = out.emplace_back();
        mapped.reserve(line.size());
        for (const PagePoint& p : line)
            mapped.push_back(doc_to_screen(app, origin, p));
    }
    return out;
}

std::vector<ScreenPolyline> rotate_polylines_45(const std::vector<ScreenPolyline>& lines) {
    constexpr float kHalfRoot = 0.70710677f;
    std::vector<ScreenPolyline> out;
    out.reserve(lines.size());
    for (const ScreenPolyline& line : lines) {
        ScreenPolyline& turned = out.emplace_back();
        turned.reserve(line.size());
        for (const ScreenPoint& p : line)
            turned.push_back({(p.x + p.y) * kHalfRoot, (p.y - p.x) * kHalfRoot});
    }
    return out;
}

ScreenPolyline sample_easing(const model::Easing& easing, ScreenRect rect, std::int32_t steps,
                             std::int32_t first, std::int32_t last) {
    ScreenPolyline out;
    if (first > last) return out;
    out.reserve(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    for (std::int64_t i = first; i <= last; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double e = model::ease_at(easing, t);
        out.push_back({static_cast<float>(rect.left + (rect.right - rect.left) * t),
                       static_cast<float>(rect.bottom - (rect.bottom - rect.top) * e)});
    }
    return out;
}

ScreenPolyline sample_arc(ScreenPoint centre, float radius, float a0, float a1, std::int32_t steps,
                          std::int32_t first, std::int32_t last) {
    ScreenPolyline out;
    if (first > last) return out;
    out.reserve(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    for (std::int64_t i = first; i <= last; ++i) {
        const float angle = a0 + static_cast<float>(i) * (a1 - a0) / static_cast<float>(steps);
        out.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return out;
}

}  // namespace brendosta::ui
