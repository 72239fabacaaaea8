/*
 * Draws measurements and hatched regions in screen coordinates. The measure overlay gathers lines
 * from the active tab's tool overlay and from widget memory, converts their ends through the tab's
 * view, and paints them while collecting one chip size and one text per labelled line. The chips
 * are placed together only after the last line is painted, so they lie over the lines. Placement
 * is greedy: a chip once placed stays put and blocks the ones after it. Hatching is separate, and
 * takes polygons already in screen coordinates.
 */
#include "ui/canvas/measure_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/region_hatching.h"
#include "ui/canvas/guides.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;

constexpr Colour kHalo{255, 255, 255, 200};

bool overlaps(const Rect& a, const Rect& b) {
    // Touching counts.
    return a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;
}

// The chip is not rotated with its line: w always runs across the screen and h down it.
Rect centred(Point c, float w, float h) {
    return {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
}

}  // namespace

// Tries a fixed list of positions for each label and takes the first free one, so the order of the
// candidates is the order of preference and earlier labels get the better places. Output index i
// belongs to label i, which the drawing code relies on.
std::vector<Rect> place_measure_labels(std::span<const MeasureLabel> labels,
                                       std::span<const Rect> obstacles) {
    // Obstacles and finished chips share one list, so a single test covers both; only the chips go
    // into the result.
    std::vector<Rect> placed(obstacles.begin(), obstacles.end());
    std::vector<Rect> out;
    for (const MeasureLabel& l : labels) {
        const float dx = l.b.x - l.a.x, dy = l.b.y - l.a.y;
        // A sloped line counts as its longer axis. A line of no length counts as horizontal.
        const bool horizontal = std::abs(dx) >= std::abs(dy);
        const float along = horizontal ? l.width : l.height, across = horizontal ? l.height : l.width;
        const Point step_along = horizontal ? Point{1, 0} : Point{0, 1};
        const Point step_across = horizontal ? Point{0, 1} : Point{1, 0};
        const Point mid{(l.a.x + l.b.x) / 2, (l.a.y + l.b.y) / 2};
        // How far the chip's centre may move from the middle with 4 left at each end. A line of
        // 100 with a chip 20 wide gives (100 - 20) / 2 - 4 = 36; a negative value means the chip
        // does not fit on the line at all.
        const float room = (std::hypot(dx, dy) - along) / 2 - 4;
        std::vector<Point> candidates;
        auto at = [&](Point dir, float k) { return Point{mid.x + dir.x * k, mid.y + dir.y * k}; };
        if (room >= 0) {
            candidates.push_back(mid);
            // Steps of the chip's length plus 4, tried on both sides of the middle. With room 36
            // and a chip of 20, the step of 24 is tried and 48 is not.
            for (int k = 1; k <= 16 && room >= static_cast<float>(k) * (along + 4); ++k) {
                candidates.push_back(at(step_along, static_cast<float>(k) * (along + 4)));
                candidates.push_back(at(step_along, -static_cast<float>(k) * (along + 4)));
            }
        }
        for (int k = 0; k < 32; ++k) {
            // Beside the line, the chip's near edge starts 4 away from the middle, then moves out
            // by its own size plus 4. A chip 14 high tries 11, 29, 47 and so on, below before
            // above.
            const float o = across / 2 + 4 + static_cast<float>(k) * (across + 4);
            candidates.push_back(at(step_across, o));
            candidates.push_back(at(step_across, -o));
        }
        std::optional<Rect> chosen;
        for (const Point& c : candidates) {
            const Rect r = centred(c, l.width, l.height);
            const bool free = std::none_of(placed.begin(), placed.end(), [&](const Rect& p) {
                // The placed rectangle is grown by 2 and touching counts, so chips need a gap of
                // more than 2. The steps above leave 4, which passes.
                return overlaps(r, {p.x0 - 2, p.y0 - 2, p.x1 + 2, p.y1 + 2});
            });
            if (free) {
                chosen = r;
                break;
            }
        }
        // With every candidate taken, the chip goes 4 below the lowest rectangle placed so far,
        // which clears them all, however far from its line that is.
        if (!chosen) {
            float lowest = mid.y;
            for (const Rect& p : placed)
                lowest = std::max(lowest, p.y1);
            chosen = Rect{mid.x - l.width / 2, lowest + 4, mid.x + l.width / 2, lowest + 4 + l.height};
        }
        placed.push_back(*chosen);
        out.push_back(*chosen);
    }
    return out;
}

void draw_measure_overlay(OverlayContext& ctx, const AppState& app, const ui_support::WidgetMemory& memory,
                          std::optional<Rect> obstacle) {
    if (app.session.active >= app.session.tabs.size()) return;
    const engine::ViewState& view = app.session.tabs[app.session.active].view;
    const Colour colour = ctx.tokens[25];
    const ScreenPoint origin{ctx.canvas.left, ctx.canvas.top};
    auto screen = [&](double x, double y) { return doc_to_screen(view, origin, {x, y}); };
    const engine::CanvasOverlay& o = app.session.tools.overlay;
    if (o.measure_box) {
        const ScreenPoint a = screen(o.measure_box->x0, o.measure_box->y0);
        const ScreenPoint b = screen(o.measure_box->x1, o.measure_box->y1);
        // The view's corners are sorted here because the box's two points may come in either
        // order.
        ctx.painter.stroke_rect(
            {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, colour, 0, 1);
    }
    struct Line {
        double x0, y0, x1, y1;
        std::optional<std::string> label;
        bool dashed;
    };
    std::vector<Line> lines;
    for (const engine::OverlayItem& g : o.guides)
        lines.push_back({g.box.x0, g.box.y0, g.box.x1, g.box.y1, g.label, g.flag});
    for (const engine::MeasureLine& m : guide_measure_get(memory))
        lines.push_back({m.x0, m.y0, m.x1, m.y1, m.label, m.dashed});
    std::vector<MeasureLabel> labels;
    std::vector<ui_support::SharedGalley> texts;
    for (const Line& l : lines) {
        const ScreenPoint a = screen(l.x0, l.y0), b = screen(l.x1, l.y1);
        // Compared in document coordinates, so a short line does not turn into a cross when zoomed
        // out. The cross keeps its size of 8 by 8 on the screen at any zoom.
        if (l.x0 != l.x1 || l.y0 != l.y1) {
            if (l.dashed) {
                // Dashes of 3 with gaps of 2.
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                // A length of 0 would divide by zero, and one of 1e6 or more would take 200,000
                // dashes or more, so neither draws any; the label is still placed. The last dash
                // is cut at the end: a length of 12 gives 0–3, 5–8 and 10–12.
                for (double t = 0; len > 0 && len < 1e6 && t < len; t += 5) {
                    const double e = std::min(t + 3, len);
                    ctx.painter.line({static_cast<float>(a.x + (b.x - a.x) * t / len),
                                      static_cast<float>(a.y + (b.y - a.y) * t / len)},
                                     {static_cast<float>(a.x + (b.x - a.x) * e / len),
                                      static_cast<float>(a.y + (b.y - a.y) * e / len)},
                                     colour, 1);
                }
            } else {
                ctx.painter.line({a.x, a.y}, {b.x, b.y}, colour, 1);
            }
        } else {
            ctx.painter.line({a.x - 4, a.y - 4}, {a.x + 4, a.y + 4}, colour, 1.5f);
            ctx.painter.line({a.x - 4, a.y + 4}, {a.x + 4, a.y - 4}, colour, 1.5f);
        }
        if (!l.label) continue;
        ui_support::SharedGalley g;
        if (ctx.galleys)
            g = ctx.galleys->get(*l.label, 10, kWhite, 0, ctx.ppp, ui_support::FontFamily::semibold);
        // The 8 and 4 are padding, 4 at each side and 2 above and below, and must match the text's
        // offset when the chip is drawn. Without a galley the chip is just that padding.
        labels.push_back({a, b, (g ? g->width : 0) + 8, (g ? g->height : 0) + 4});
        // Pushed even when null, to keep texts and labels in step by index.
        texts.push_back(g);
    }
    std::vector<Rect> obstacles;
    if (obstacle) obstacles.push_back(*obstacle);
    const std::vector<Rect> rects = place_measure_labels(labels, obstacles);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        ctx.painter.fill_rect(rects[i], colour, 3);
        if (texts[i]) ctx.painter.galley(texts[i], {rects[i].x0 + 4, rects[i].y0 + 2}, kWhite);
    }
}

void draw_hatched_regions(ui_support::Painter& painter, std::span<const std::vector<ScreenPoint>> polygons,
                          Colour colour) {
    constexpr double kHalf = 0.70710678118654752;
    double lo = INFINITY, hi = -INFINITY;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool finite = true;
    std::vector<std::vector<geom::Point>> rings;
    for (const std::vector<ScreenPoint>& poly : polygons) {
        std::vector<geom::Point>& ring = rings.emplace_back();
        for (const ScreenPoint& p : poly) {
            // Noted apart because std::min and std::max with the running value first pass over a
            // NaN, so the bounds alone could look finite.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) finite = false;
            // The point's distance along the normal of the 45° stripes; hi - lo is then the width
            // the stripes must cover.
            const double v = (static_cast<double>(p.y) - p.x) * kHalf;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            x0 = std::min<double>(x0, p.x);
            y0 = std::min<double>(y0, p.y);
            x1 = std::max<double>(x1, p.x);
            y1 = std::max<double>(y1, p.y);
            ring.push_back({p.x, p.y});
        }
    }
    // Bounds the work at about 4000 stripes, a spread of 24,000. A 60 by 60 square spreads about
    // 85, some 14 stripes. With no points lo and hi stay infinite and hatching is skipped.
    if (finite && std::isfinite(lo) && std::isfinite(hi) && (hi - lo) / 6 <= 4000) {
        for (const auto& [line, k] : engine::hatch_lines({x0, y0, x1, y1}, {0, 0}, {1, 1}, 6)) {
            (void)k;
            // The rings are clipped against together, so under even-odd a ring inside another
            // leaves a hole in the stripes.
            for (const geom::Line& piece : engine::clip_line_to_polygons(line, rings, true)) {
                const Point a{static_cast<float>(piece.p0.x), static_cast<float>(piece.p0.y)};
                const Point b{static_cast<float>(piece.p1.x), static_cast<float>(piece.p1.y)};
                painter.line(a, b, kHalo, 3);
                painter.line(a, b, colour, 1.25f);
            }
        }
    }
    // Drawn after the stripes, to cover their ends, and also when hatching was skipped. The halo
    // of 4 shows 1 on each side of the line of 2.
    for (const std::vector<ScreenPoint>& poly : polygons) {
        std::vector<Point> pts;
        for (const ScreenPoint& p : poly)
            pts.push_back({p.x, p.y});
        painter.polyline(pts, kHalo, 4, true);
        painter.polyline(pts, colour, colour.a == 0 ? 0.0f : 2.0f, true);
    }
}

}  // namespace brendosta::ui
