#include "ui/panels/comments/comment_pins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>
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

// Grid cells twice the reach wide, each with a slab of the clusters whose centre lies in it: the
// centres within reach of a point lie in at most 2 × 2 cells, so thousands of pins are not each compared
// with every cluster. A flat grid over the points' extent when it is small enough, its cells' slabs in
// cell order, so a cell's slab is found by arithmetic alone; else a map of the used cells, where a cell
// without clusters has slab 0, which stays empty.
class DenseCells {
  public:
    DenseCells(double x0, double y0, double cell, std::int64_t w, std::int64_t h)
        : x0_(x0), y0_(y0), inv_(1 / cell), w_(w), count_(static_cast<std::size_t>(w * h)) {}
    std::size_t count() const { return count_; }
    std::uint32_t width() const { return static_cast<std::uint32_t>(w_); }
    // Coordinates from the extent's corner less the reach on: never below zero, a cut is a floor.
    std::int64_t cx(double x) const { return static_cast<std::int64_t>((x - x0_) * inv_); }
    std::int64_t cy(double y) const { return static_cast<std::int64_t>((y - y0_) * inv_); }
    std::uint32_t slab(std::int64_t cx, std::int64_t cy) const {
        return static_cast<std::uint32_t>(cy * w_ + cx + 1);
    }
    template <class Slabs>
    std::uint32_t make(std::int64_t cx, std::int64_t cy, Slabs&) {
        return slab(cx, cy);
    }

  private:
    double x0_, y0_, inv_;
    std::int64_t w_;
    std::size_t count_;
};

class SparseCells {
  public:
    explicit SparseCells(double cell) : cell_(cell) {}
    std::size_t count() const { return 0; }
    std::int64_t cx(double x) const { return coord(x); }
    std::int64_t cy(double y) const { return coord(y); }
    std::uint32_t slab(std::int64_t cx, std::int64_t cy) const {
        const auto it = slabs_.find(key(cx, cy));
        return it == slabs_.end() ? 0 : it->second;
    }
    template <class Slabs>
    std::uint32_t make(std::int64_t cx, std::int64_t cy, Slabs& slabs) {
        const auto [it, fresh] = slabs_.try_emplace(key(cx, cy), static_cast<std::uint32_t>(slabs.size()));
        if (fresh) slabs.emplace_back();
        return it->second;
    }

  private:
    std::int64_t coord(double v) const {
        return static_cast<std::int64_t>(std::clamp(std::floor(v / cell_), -1e15, 1e15));
    }
    static std::uint64_t key(std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(cy & 0xFFFFFFFF);
    }
    double cell_;
    std::unordered_map<std::uint64_t, std::uint32_t> slabs_;
};

struct ClusterCentre {
    double sx = 0, sy = 0;  // sums of the members
    double cx = 0, cy = 0;  // their mean
    std::size_t n = 0;
    std::size_t first = 0;  // the point that started it
    std::int64_t cell_x = 0, cell_y = 0;
    std::uint32_t slab = 0, place = 0;  // where its centre is filed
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

// A cell's centres side by side, a few to a slab: a point compares every place of the slabs of its
// cells at once, free places lying at infinity, so the search neither chases links nor branches on
// how full a cell is. A cell with more centres chains further slabs after a full one.
constexpr std::uint32_t kPlaces = 2;
struct Slab {
    std::array<double, kPlaces> x, y;
    std::array<std::uint32_t, kPlaces> k;
    std::uint32_t used = 0;
    std::uint32_t next = 0;  // 0: the last of its cell
    Slab() {
        x.fill(std::numeric_limits<double>::infinity());
        y.fill(std::numeric_limits<double>::infinity());
        k.fill(kNoCluster);
    }
};

template <class Cells>
void cluster_into(const std::vector<geom::Point>& points, double distance, double reach, Cells& cells,
                  Clustering& out) {
    std::vector<ClusterCentre>& clusters = out.clusters;
    std::vector<Slab> slabs(1 + cells.count());  // slab 0: no centres, for every empty cell of a map
    const double d2 = distance * distance;
    // Files cluster `k` in its centre's cell: in the first of the cell's slabs with a free place, a new
    // one chained after the last when all are full. The filled slabs stay the first of the chain.
    const auto file = [&](std::uint32_t k) {
        ClusterCentre& c = clusters[k];
        c.cell_x = cells.cx(c.cx);
        c.cell_y = cells.cy(c.cy);
        std::uint32_t s = cells.make(c.cell_x, c.cell_y, slabs);
        while (slabs[s].used == kPlaces) {
            if (slabs[s].next == 0) {
                const auto fresh = static_cast<std::uint32_t>(slabs.size());
                slabs.emplace_back();
                slabs[s].next = fresh;
            }
            s = slabs[s].next;
        }
        Slab& slab = slabs[s];
        const std::uint32_t at = slab.used++;
        slab.x[at] = c.cx;
        slab.y[at] = c.cy;
        slab.k[at] = k;
        c.slab = s;
        c.place = at;
    };
    // Takes cluster `k` out of its cell, the cell's last centre taking its place.
    const auto unfile = [&](std::uint32_t k) {
        const ClusterCentre& c = clusters[k];
        std::uint32_t s = cells.slab(c.cell_x, c.cell_y);
        while (slabs[s].next != 0 && slabs[slabs[s].next].used != 0)
            s = slabs[s].next;
        Slab& last = slabs[s];
        const std::uint32_t at = --last.used;
        Slab& from = slabs[c.slab];
        if (const std::uint32_t moved = last.k[at]; moved != k) {
            from.x[c.place] = last.x[at];
            from.y[c.place] = last.y[at];
            from.k[c.place] = moved;
            clusters[moved].slab = c.slab;
            clusters[moved].place = c.place;
        }
        last.x[at] = last.y[at] = std::numeric_limits<double>::infinity();
        last.k[at] = kNoCluster;
    };
    // The first cluster of a cell's slabs within the distance of `p`. Each place is tested on its own,
    // in arithmetic rather than a branch (which place hits is as good as random), and the lowest taken.
    const auto nearest_in = [&](std::uint32_t s, geom::Point p) {
        std::uint32_t best = kNoCluster;
        do {
            const Slab& slab = slabs[s];
            for (std::uint32_t j = 0; j < kPlaces; ++j) {
                const double ex = slab.x[j] - p.x, ey = slab.y[j] - p.y;
                const auto inside = static_cast<std::uint32_t>(ex * ex + ey * ey < d2);
                best = std::min(best, slab.k[j] | (inside - 1));
            }
            s = slab.next;
        } while (s != 0);
        return best;
    };
    clusters.reserve(points.size() / 4 + 16);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const geom::Point p = points[i];
        std::uint32_t best = kNoCluster;
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y);
        if (finite) {
            const std::int64_t x0 = cells.cx(p.x - reach), y0 = cells.cy(p.y - reach);
            if constexpr (std::is_same_v<Cells, DenseCells>) {
                // The reach is a cell wide, so its cells are this one and the next across and down
                // (the grid has a spare row and column), found without a loop.
                const std::uint32_t at = cells.slab(x0, y0), below = at + cells.width();
                best = std::min({nearest_in(at, p), nearest_in(at + 1, p), nearest_in(below, p),
                                 nearest_in(below + 1, p)});
            } else {
                const std::int64_t x1 = cells.cx(p.x + reach), y1 = cells.cy(p.y + reach);
                for (std::int64_t y = y0; y <= y1; ++y)
                    for (std::int64_t x = x0; x <= x1; ++x)
                        best = std::min(best, nearest_in(cells.slab(x, y), p));
            }
        }
        if (best == kNoCluster) {
            best = static_cast<std::uint32_t>(clusters.size());
            clusters.push_back({p.x, p.y, p.x, p.y, 1, i});
            if (finite) file(best);
        } else {
            ClusterCentre& c = clusters[best];
            join(c, p);
            if (cells.cx(c.cx) != c.cell_x || cells.cy(c.cy) != c.cell_y) {
                unfile(best);
                file(best);
            } else {
                slabs[c.slab].x[c.place] = c.cx;
                slabs[c.slab].y[c.place] = c.cy;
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
        if (w * h <= 2.0 * static_cast<double>(points.size()) + 4096) {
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
    // `rest` names the clustered pins only once one was kept apart (the open pin comes last, so mostly
    // never): until then the clustered pins are the first ones.
    std::vector<std::size_t> kept, rest;
    std::vector<geom::Point> centres;
    centres.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const bool dragged = drag.phase != PinDragPhase::none && drag.thread == id(i);
        if (id(i) == open || dragged) {
            if (kept.empty()) {
                rest.resize(i);
                std::iota(rest.begin(), rest.end(), std::size_t{0});
            }
            kept.push_back(i);
            continue;
        }
        if (!kept.empty()) rest.push_back(i);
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
