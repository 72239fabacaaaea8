#include "ui/panels/comments/comment_pins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/cmd/comment/reading.h"
#include "model/node_geometry.h"
#include "ui/app_state.h"

namespace brendosta::ui {
namespace {

double safe_zoom(double z) {
    return std::max(z, 1e-9);
}

json::Json coordinate(double v) {
    return std::isfinite(v) ? json::json_f64(v) : json::Json(nullptr);
}

std::size_t digits(std::size_t n) {
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

}  // namespace

geom::Point PinCanvas::to_screen(geom::Point page) const {
    const double z = safe_zoom(zoom);
    const double w = right - left, h = bottom - top;
    return {(page.x - (center_x - w / 2 / z)) * z + left, (page.y - (center_y - h / 2 / z)) * z + top};
}

geom::Point PinCanvas::to_page(geom::Point screen) const {
    const double z = safe_zoom(zoom);
    const double w = right - left, h = bottom - top;
    return {(screen.x - left) / z + (center_x - w / 2 / z), (screen.y - top) / z + (center_y - h / 2 / z)};
}

std::optional<PinCanvas> pin_canvas(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return std::nullopt;
    PinCanvas m;
    m.center_x = tab->view.center_x;
    m.center_y = tab->view.center_y;
    m.zoom = tab->view.zoom;
    m.left = app.canvas_rect[0];
    m.top = app.canvas_rect[1];
    m.right = app.canvas_rect[2];
    m.bottom = app.canvas_rect[3];
    return m;
}

geom::Point card_position(float px, float py, float /*left*/, float top, float right, float bottom) {
    float x = px + 36;
    if (right - 8 < px + 36 + kCardWidth) x = px - 308;
    float y = std::min(py - 28, bottom - 200);
    y = std::max(y, top + 8);  // a short canvas: the top wins
    return {x, y};
}

PinBox pin_box(const PinInfo& p) {
    return {p.x, p.y - kPinSize, p.x + kPinSize, p.y};
}

PinBox pin_box(const PinCluster& c) {
    return {c.x, c.y - kPinSize, c.x + kPinSize + 7 * static_cast<float>(digits(c.count) - 1), c.y};
}

PinBox pin_box(const PinGroup& g) {
    return std::visit([](const auto& v) { return pin_box(v); }, g);
}

namespace {

// Grid cells twice the reach wide, each listing the clusters whose centre lies in it: the centres within
// reach of a point lie in at most 2 × 2 cells, so thousands of pins are not each compared with every
// cluster. A flat grid over the points' extent when it is small enough, else a map of the used cells.
class DenseCells {
  public:
    DenseCells(double x0, double y0, double cell, std::int64_t w, std::int64_t h)
        : x0_(x0), y0_(y0), inv_(1 / cell), w_(w), heads_(static_cast<std::size_t>(w * h), -1) {}
    // Coordinates from the extent's corner less the reach on: never below zero, a cut is a floor.
    std::int64_t cx(double x) const { return static_cast<std::int64_t>((x - x0_) * inv_); }
    std::int64_t cy(double y) const { return static_cast<std::int64_t>((y - y0_) * inv_); }
    std::int32_t head(std::int64_t cx, std::int64_t cy) const { return heads_[index(cx, cy)]; }
    std::int32_t& slot(std::int64_t cx, std::int64_t cy) { return heads_[index(cx, cy)]; }

  private:
    std::size_t index(std::int64_t cx, std::int64_t cy) const {
        return static_cast<std::size_t>(cy * w_ + cx);
    }
    double x0_, y0_, inv_;
    std::int64_t w_;
    std::vector<std::int32_t> heads_;
};

class SparseCells {
  public:
    explicit SparseCells(double cell) : cell_(cell) {}
    std::int64_t cx(double x) const { return coord(x); }
    std::int64_t cy(double y) const { return coord(y); }
    std::int32_t head(std::int64_t cx, std::int64_t cy) const {
        const auto it = heads_.find(key(cx, cy));
        return it == heads_.end() ? -1 : it->second;
    }
    std::int32_t& slot(std::int64_t cx, std::int64_t cy) {
        return heads_.try_emplace(key(cx, cy), -1).first->second;
    }

  private:
    std::int64_t coord(double v) const {
        return static_cast<std::int64_t>(std::clamp(std::floor(v / cell_), -1e15, 1e15));
    }
    static std::uint64_t key(std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(cy & 0xFFFFFFFF);
    }
    double cell_;
    std::unordered_map<std::uint64_t, std::int32_t> heads_;
};

struct ClusterCentre {
    double sx = 0, sy = 0;  // sums of the members
    double cx = 0, cy = 0;  // their mean
    std::size_t n = 0;
    std::size_t first = 0;  // the point that started it
    std::int64_t cell_x = 0, cell_y = 0;
};

struct Clustering {
    std::vector<std::uint32_t> of;  // each point's cluster
    std::vector<ClusterCentre> clusters;
};

constexpr std::uint32_t kNoCluster = std::numeric_limits<std::uint32_t>::max();

// Adds point `p` to the cluster; its centre is the mean of its points.
void join(ClusterCentre& c, geom::Point p) {
    c.sx += p.x;
    c.sy += p.y;
    ++c.n;
    const double n = static_cast<double>(c.n);
    c.cx = c.sx / n;
    c.cy = c.sy / n;
}

// What the search reads of a cluster, apart from the rest of its record: the centres near a point are
// compared by the dozen for each point, and a compact run of them keeps to few cache lines.
struct HotCentre {
    double cx = 0, cy = 0;
    std::int32_t prev = -1, next = -1;  // the other clusters of its cell
};

template <class Cells>
void cluster_into(const std::vector<geom::Point>& points, double distance, double reach, Cells& cells,
                  Clustering& out) {
    std::vector<ClusterCentre>& clusters = out.clusters;
    std::vector<HotCentre> hot;
    hot.reserve(points.size());
    clusters.reserve(points.size());
    const double d2 = distance * distance;
    // Each cluster is in the list of its centre's cell, and moves to another list when its centre does.
    const auto link = [&](std::uint32_t k) {
        ClusterCentre& c = clusters[k];
        HotCentre& h = hot[k];
        c.cell_x = cells.cx(h.cx);
        c.cell_y = cells.cy(h.cy);
        std::int32_t& head = cells.slot(c.cell_x, c.cell_y);
        h.prev = -1;
        h.next = head;
        if (head >= 0) hot[static_cast<std::size_t>(head)].prev = static_cast<std::int32_t>(k);
        head = static_cast<std::int32_t>(k);
    };
    const auto unlink = [&](std::uint32_t k) {
        const ClusterCentre& c = clusters[k];
        const HotCentre& h = hot[k];
        if (h.prev >= 0)
            hot[static_cast<std::size_t>(h.prev)].next = h.next;
        else
            cells.slot(c.cell_x, c.cell_y) = h.next;
        if (h.next >= 0) hot[static_cast<std::size_t>(h.next)].prev = h.prev;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const geom::Point p = points[i];
        std::uint32_t best = kNoCluster;
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y);
        if (finite) {
            const std::int64_t x0 = cells.cx(p.x - reach), x1 = cells.cx(p.x + reach);
            const std::int64_t y0 = cells.cy(p.y - reach), y1 = cells.cy(p.y + reach);
            for (std::int64_t y = y0; y <= y1; ++y)
                for (std::int64_t x = x0; x <= x1; ++x)
                    for (std::int32_t k = cells.head(x, y); k >= 0;) {
                        const HotCentre& c = hot[static_cast<std::size_t>(k)];
                        const double ex = c.cx - p.x, ey = c.cy - p.y;
                        const auto u = static_cast<std::uint32_t>(k);
                        if (ex * ex + ey * ey < d2 && u < best) best = u;
                        k = c.next;
                    }
        }
        if (best == kNoCluster) {
            best = static_cast<std::uint32_t>(clusters.size());
            clusters.push_back({p.x, p.y, p.x, p.y, 1, i});
            hot.push_back({p.x, p.y});
            if (finite) link(best);
        } else {
            ClusterCentre& c = clusters[best];
            join(c, p);
            hot[best].cx = c.cx;
            hot[best].cy = c.cy;
            if (cells.cx(c.cx) != c.cell_x || cells.cy(c.cy) != c.cell_y) {
                unlink(best);
                link(best);
            }
        }
        out.of.push_back(best);
    }
}

// Greedy, one pass, as cluster_points; each point's cluster by index, clusters in creation order.
Clustering cluster_greedily(const std::vector<geom::Point>& points, double distance) {
    Clustering out;
    out.of.reserve(points.size());
    if (!(distance > 0) || !std::isfinite(distance)) {
        // No grid for a distance of nothing or of everything: each point against every cluster.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const geom::Point p = points[i];
            std::uint32_t best = kNoCluster;
            for (std::size_t k = 0; k < out.clusters.size() && best == kNoCluster; ++k)
                if (std::hypot(out.clusters[k].cx - p.x, out.clusters[k].cy - p.y) < distance)
                    best = static_cast<std::uint32_t>(k);
            if (best == kNoCluster) {
                best = static_cast<std::uint32_t>(out.clusters.size());
                out.clusters.push_back({p.x, p.y, p.x, p.y, 1, i});
            } else {
                join(out.clusters[best], p);
            }
            out.of.push_back(best);
        }
        return out;
    }
    // A little past the distance, so that rounding never leaves a cell out.
    const double reach = distance * 1.0001, cell = 2 * reach;
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const geom::Point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (x0 <= x1) {
        // A grid a few cells per point at most; pins spread far apart (a deep zoom) take the map.
        const double w = std::floor((x1 - x0 + 2 * reach) / cell) + 2;  // one spare for rounding
        const double h = std::floor((y1 - y0 + 2 * reach) / cell) + 2;
        if (w * h <= 4.0 * static_cast<double>(points.size()) + 4096) {
            DenseCells cells(x0 - reach, y0 - reach, cell, static_cast<std::int64_t>(w),
                             static_cast<std::int64_t>(h));
            cluster_into(points, distance, reach, cells, out);
            return out;
        }
    }
    SparseCells cells(cell);
    cluster_into(points, distance, reach, cells, out);
    return out;
}

}  // namespace

std::vector<std::vector<std::size_t>> cluster_points(const std::vector<geom::Point>& points,
                                                     double distance) {
    const Clustering c = cluster_greedily(points, distance);
    std::vector<std::vector<std::size_t>> out(c.clusters.size());
    for (std::size_t k = 0; k < c.clusters.size(); ++k)
        out[k].reserve(c.clusters[k].n);
    for (std::size_t i = 0; i < c.of.size(); ++i)
        out[c.of[i]].push_back(i);
    return out;
}

bool comment_pins_shown(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    return app.session.tools.current == engine::Tool::comment || (tab && tab->view.comments) ||
           app.comments.open_thread || app.comment_draft;
}

namespace {

// The current page's threads the filter lists, in painting order, each at its screen point.
struct PlacedThreads {
    std::string user;
    std::vector<const model::Comment*> threads;
    std::vector<std::uint64_t> ids;  // read once here: each thread is a record of its own on the heap
    std::vector<geom::Point> at;
};

PlacedThreads placed_threads(const AppState& app) {
    PlacedThreads out;
    const engine::DocumentTab* tab = active_tab(app);
    const std::optional<PinCanvas> mapping = pin_canvas(app);
    if (!tab || !tab->document || !mapping) return out;
    const model::Document& doc = *tab->document;
    out.user = comment_user_name(app.session);
    engine::CommentListOptions options;
    options.filter.page = tab->page;
    options.filter.filter = comment_filter_setting(app.settings);
    options.filter.sort = engine::CommentSort::date;
    std::vector<const model::Comment*>& list = out.threads;
    list = engine::list_comments(doc, options, out.user);
    std::reverse(list.begin(), list.end());
    // The open thread last, also when the filter left it out; the others keep their order.
    if (const std::optional<std::uint64_t> open = app.comments.open_thread) {
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const model::Comment* c) { return c->id == *open; });
        if (it != list.end()) {
            std::rotate(it, it + 1, list.end());
        } else {
            const model::Comment* c = doc.comments.find(*open);
            if (c && c->page == tab->page) list.push_back(c);
        }
    }
    const PinDrag& drag = app.comments.pin_drag;
    out.at.reserve(list.size());
    out.ids.reserve(list.size());
    for (const model::Comment* c : list) {
        out.ids.push_back(c->id);
        if (drag.phase != PinDragPhase::none && drag.thread == c->id)
            out.at.push_back({drag.x, drag.y});
        else
            out.at.push_back(mapping->to_screen(model::comment_page_position(doc, *c)));
    }
    return out;
}

// The groups of `count` pins: `id(i)`, `x(i)`, `y(i)` (anchor corners), `pin(i)` the pin of one alone.
// Clusters and single pins in cluster creation order, then the open and the pressed pin apart.
template <class Id, class X, class Y, class Pin>
std::vector<PinGroup> group_pins(std::size_t count, Id id, X x, Y y, Pin pin,
                                 std::optional<std::uint64_t> open, const PinDrag& drag) {
    std::vector<std::size_t> kept, rest;  // `rest` is read only once a pin was kept apart
    rest.reserve(count);
    std::vector<geom::Point> centres;
    centres.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const bool dragged = drag.phase != PinDragPhase::none && drag.thread == id(i);
        if (id(i) == open || dragged) {
            kept.push_back(i);
            continue;
        }
        rest.push_back(i);
        // Each field stored where it goes: a point built aside and copied in stalls on its two halves.
        geom::Point& c = centres.emplace_back();
        c.x = x(i) + kPinSize / 2.0;
        c.y = y(i) - kPinSize / 2.0;
    }
    const Clustering clustering = cluster_greedily(centres, kClusterDistance);
    const auto pin_at = [&](std::size_t j) { return kept.empty() ? j : rest[j]; };
    // Each cluster's group in creation order, its members in pin order.
    std::vector<PinGroup> out;
    out.reserve(clustering.clusters.size() + kept.size());
    for (const ClusterCentre& c : clustering.clusters) {
        if (c.n == 1) {
            out.emplace_back(pin(pin_at(c.first)));
            continue;
        }
        PinCluster cluster;
        cluster.count = c.n;
        cluster.ids.reserve(c.n);
        out.emplace_back(std::move(cluster));
    }
    std::vector<std::array<double, 2>> sums(clustering.clusters.size());
    for (std::size_t j = 0; j < clustering.of.size(); ++j) {
        const std::uint32_t k = clustering.of[j];
        if (clustering.clusters[k].n == 1) continue;
        const std::size_t i = pin_at(j);
        std::get<PinCluster>(out[k]).ids.push_back(id(i));
        sums[k][0] += x(i);
        sums[k][1] += y(i);
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (PinCluster* c = std::get_if<PinCluster>(&out[k])) {
            c->x = static_cast<float>(sums[k][0] / static_cast<double>(c->count));
            c->y = static_cast<float>(sums[k][1] / static_cast<double>(c->count));
        }
    }
    for (const std::size_t i : kept)
        out.emplace_back(pin(i));
    return out;
}

}  // namespace

std::vector<PinInfo> visible_comment_pins(const AppState& app) {
    const PlacedThreads placed = placed_threads(app);
    std::vector<PinInfo> out;
    out.reserve(placed.threads.size());
    for (std::size_t i = 0; i < placed.threads.size(); ++i)
        out.push_back(comment_pin_record(*placed.threads[i], placed.user, static_cast<float>(placed.at[i].x),
                                         static_cast<float>(placed.at[i].y)));
    return out;
}

std::vector<PinGroup> group_comment_pins(const std::vector<PinInfo>& pins, std::optional<std::uint64_t> open,
                                         const PinDrag& drag) {
    return group_pins(
        pins.size(), [&](std::size_t i) { return pins[i].id; }, [&](std::size_t i) { return pins[i].x; },
        [&](std::size_t i) { return pins[i].y; }, [&](std::size_t i) { return pins[i]; }, open, drag);
}

std::vector<PinGroup> comment_pins(const AppState& app) {
    // Straight from the threads: a pin's record (its author's name among it) is made only for a pin
    // that shows alone, not for the many inside clusters.
    const PlacedThreads placed = placed_threads(app);
    const auto x = [&](std::size_t i) { return static_cast<float>(placed.at[i].x); };
    const auto y = [&](std::size_t i) { return static_cast<float>(placed.at[i].y); };
    return group_pins(
        placed.threads.size(), [&](std::size_t i) { return placed.ids[i]; }, x, y,
        [&](std::size_t i) { return comment_pin_record(*placed.threads[i], placed.user, x(i), y(i)); },
        app.comments.open_thread, app.comments.pin_drag);
}

namespace {

PinPointerResult pin_pointer_step(AppState& app, const PinPointer& p) {
    PinDrag& drag = app.comments.pin_drag;
    if (!comment_pins_shown(app)) {
        drag.phase = PinDragPhase::none;
        return {};
    }
    if (drag.phase == PinDragPhase::none) {
        if (!p.pressed && !p.down) {
            // Hover only: the pointer shape over a pin.
            const std::vector<PinGroup> groups = comment_pins(app);
            for (auto it = groups.rbegin(); it != groups.rend(); ++it)
                if (pin_box(*it).contains(p.x, p.y))
                    return {true, std::holds_alternative<PinCluster>(*it) ? PinCursor::zoom_in
                                                                          : PinCursor::pointing_hand};
            return {};
        }
        const std::vector<PinGroup> groups = comment_pins(app);
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            if (!pin_box(*it).contains(p.x, p.y)) continue;
            if (const PinCluster* c = std::get_if<PinCluster>(&*it)) {
                if (p.pressed) run_ui_command(app, "comment.zoom", json::Json{{"ids", ids_json(c->ids)}});
                return {true, PinCursor::zoom_in};
            }
            const PinInfo& pin = std::get<PinInfo>(*it);
            if (p.pressed) {
                drag.thread = pin.id;
                drag.press_x = p.x;
                drag.press_y = p.y;
                drag.grab_x = p.x - pin.x;
                drag.grab_y = p.y - pin.y;
                drag.x = pin.x;
                drag.y = pin.y;
                drag.movable = pin.mine;
                drag.phase = PinDragPhase::pressed;
            }
            return {true, PinCursor::pointing_hand};
        }
        if (p.pressed && app.comments.open_thread) {
            comment_draft_reset(app);
            return {app.session.tools.current != engine::Tool::comment, PinCursor::none};
        }
        return {};
    }
    if (p.down) {
        const bool moves = drag.phase == PinDragPhase::moving ||
                           (drag.movable && std::hypot(p.x - drag.press_x, p.y - drag.press_y) > 3);
        if (!moves) return {true, PinCursor::pointing_hand};
        drag.x = p.x - drag.grab_x;
        drag.y = p.y - drag.grab_y;
        drag.phase = PinDragPhase::moving;
        return {true, PinCursor::grabbing};
    }
    const bool moved = drag.phase == PinDragPhase::moving;
    drag.phase = PinDragPhase::none;
    if (!moved) {
        if (app.comments.open_thread == drag.thread)
            comment_draft_reset(app);
        else
            comment_draft_begin(app, drag.thread);
        return {true, PinCursor::pointing_hand};
    }
    if (const std::optional<PinCanvas> m = pin_canvas(app)) {
        const geom::Point page = m->to_page({drag.x, drag.y});
        run_ui_command(
            app, "comment.move",
            json::Json{
                {"id", json::json_uint(drag.thread)}, {"x", coordinate(page.x)}, {"y", coordinate(page.y)}});
    }
    return {true, PinCursor::pointing_hand};
}

}  // namespace

PinPointerResult comment_pin_pointer(AppState& app, const PinPointer& p) {
    const PinPointerResult r = pin_pointer_step(app, p);
    app.comments.pin_cursor = r.cursor;
    return r;
}

}  // namespace brendosta::ui
