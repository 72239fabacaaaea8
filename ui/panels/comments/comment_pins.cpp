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

// The clusters' heads by grid cell, cells `distance` wide: a centre closer than that to a point lies in
// the point's cell or one of its eight neighbours, so thousands of pins are not each compared with every
// cluster. A flat grid over the points' extent when it is small enough, else a map of the used cells.
class DenseCells {
  public:
    DenseCells(std::int64_t x0, std::int64_t y0, std::int64_t w, std::int64_t h)
        : x0_(x0), y0_(y0), w_(w), h_(h), heads_(static_cast<std::size_t>(w * h), -1) {}
    std::int32_t head(std::int64_t cx, std::int64_t cy) const {
        const std::int64_t x = cx - x0_, y = cy - y0_;
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return -1;
        return heads_[static_cast<std::size_t>(y * w_ + x)];
    }
    std::int32_t& slot(std::int64_t cx, std::int64_t cy) {
        return heads_[static_cast<std::size_t>((cy - y0_) * w_ + (cx - x0_))];
    }

  private:
    std::int64_t x0_, y0_, w_, h_;
    std::vector<std::int32_t> heads_;
};

class SparseCells {
  public:
    std::int32_t head(std::int64_t cx, std::int64_t cy) const {
        const auto it = heads_.find(key(cx, cy));
        return it == heads_.end() ? -1 : it->second;
    }
    std::int32_t& slot(std::int64_t cx, std::int64_t cy) {
        return heads_.try_emplace(key(cx, cy), -1).first->second;
    }

  private:
    static std::uint64_t key(std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(cy & 0xFFFFFFFF);
    }
    std::unordered_map<std::uint64_t, std::int32_t> heads_;
};

struct ClusterCentre {
    double sx = 0, sy = 0;  // sums of the members
    double cx = 0, cy = 0;  // their mean
    std::size_t n = 0;
    std::int64_t cell_x = 0, cell_y = 0;
    bool indexed = false;
};

struct Clustering {
    std::vector<std::uint32_t> of;  // each point's cluster
    std::vector<ClusterCentre> clusters;
};

std::int64_t cell_coord(double v, double cell) {
    return static_cast<std::int64_t>(std::clamp(std::floor(v / cell), -1e15, 1e15));
}

template <class Cells>
void cluster_into(const std::vector<geom::Point>& points, double distance, double cell, Cells& cells,
                  Clustering& out) {
    // Each cell lists the clusters that entered it; one that moved on is passed over where it left.
    struct Entry {
        std::uint32_t cluster;
        std::int32_t next;
    };
    std::vector<Entry> entries;
    entries.reserve(points.size());
    const double d2 = distance * distance;
    const auto enter = [&](std::uint32_t k) {
        ClusterCentre& c = out.clusters[k];
        c.cell_x = cell_coord(c.cx, cell);
        c.cell_y = cell_coord(c.cy, cell);
        c.indexed = true;
        std::int32_t& head = cells.slot(c.cell_x, c.cell_y);
        entries.push_back({k, head});
        head = static_cast<std::int32_t>(entries.size() - 1);
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const geom::Point p = points[i];
        std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y);
        if (finite) {
            const std::int64_t px = cell_coord(p.x, cell), py = cell_coord(p.y, cell);
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dx = -1; dx <= 1; ++dx)
                    for (std::int32_t e = cells.head(px + dx, py + dy); e >= 0; e = entries[e].next) {
                        const std::uint32_t k = entries[e].cluster;
                        if (k >= best) continue;
                        const ClusterCentre& c = out.clusters[k];
                        if (c.cell_x != px + dx || c.cell_y != py + dy) continue;  // moved on
                        const double ex = c.cx - p.x, ey = c.cy - p.y;
                        if (ex * ex + ey * ey < d2) best = k;
                    }
        }
        if (best == std::numeric_limits<std::uint32_t>::max()) {
            best = static_cast<std::uint32_t>(out.clusters.size());
            out.clusters.push_back({p.x, p.y, p.x, p.y, 1});
            if (finite) enter(best);
        } else {
            ClusterCentre& c = out.clusters[best];
            c.sx += p.x;
            c.sy += p.y;
            ++c.n;
            const double n = static_cast<double>(c.n);
            c.cx = c.sx / n;
            c.cy = c.sy / n;
            if (cell_coord(c.cx, cell) != c.cell_x || cell_coord(c.cy, cell) != c.cell_y) enter(best);
        }
        out.of.push_back(best);
    }
}

// Greedy, one pass, as cluster_points; each point's cluster by index, clusters in creation order.
Clustering cluster_greedily(const std::vector<geom::Point>& points, double distance) {
    Clustering out;
    out.of.reserve(points.size());
    const double cell = distance > 0 && std::isfinite(distance) ? distance : 1;
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const geom::Point& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (x0 <= x1) {
        // A grid a few cells per point wide at most; pins spread far apart (a deep zoom) take the map.
        const std::int64_t gx = cell_coord(x0, cell) - 1, gy = cell_coord(y0, cell) - 1;
        const double w = static_cast<double>(cell_coord(x1, cell) - gx) + 2;
        const double h = static_cast<double>(cell_coord(y1, cell) - gy) + 2;
        if (w * h <= 4.0 * static_cast<double>(points.size()) + 4096) {
            DenseCells cells(gx, gy, static_cast<std::int64_t>(w), static_cast<std::int64_t>(h));
            cluster_into(points, distance, cell, cells, out);
            return out;
        }
    }
    SparseCells cells;
    cluster_into(points, distance, cell, cells, out);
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

std::vector<PinInfo> visible_comment_pins(const AppState& app) {
    std::vector<PinInfo> out;
    const engine::DocumentTab* tab = active_tab(app);
    const std::optional<PinCanvas> mapping = pin_canvas(app);
    if (!tab || !tab->document || !mapping) return out;
    const model::Document& doc = *tab->document;
    const std::string user = comment_user_name(app.session);
    engine::CommentListOptions options;
    options.filter.page = tab->page;
    options.filter.filter = comment_filter_setting(app.settings);
    options.filter.sort = engine::CommentSort::date;
    std::vector<const model::Comment*> list = engine::list_comments(doc, options, user);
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
    out.reserve(list.size());
    for (const model::Comment* c : list) {
        geom::Point at;
        if (drag.phase != PinDragPhase::none && drag.thread == c->id)
            at = {drag.x, drag.y};
        else
            at = mapping->to_screen(model::comment_page_position(doc, *c));
        out.push_back(comment_pin_record(*c, user, static_cast<float>(at.x), static_cast<float>(at.y)));
    }
    return out;
}

std::vector<PinGroup> group_comment_pins(const std::vector<PinInfo>& pins, std::optional<std::uint64_t> open,
                                         const PinDrag& drag) {
    std::vector<const PinInfo*> kept, rest;
    rest.reserve(pins.size());
    for (const PinInfo& p : pins) {
        const bool dragged = drag.phase != PinDragPhase::none && drag.thread == p.id;
        (p.id == open || dragged ? kept : rest).push_back(&p);
    }
    std::vector<geom::Point> centres;
    centres.reserve(rest.size());
    for (const PinInfo* p : rest)
        centres.push_back({p->x + kPinSize / 2.0, p->y - kPinSize / 2.0});
    const Clustering clustering = cluster_greedily(centres, kClusterDistance);
    // Each cluster's group in creation order, its members in pin order.
    std::vector<PinGroup> out;
    out.reserve(clustering.clusters.size() + kept.size());
    std::vector<std::array<double, 2>> sums(clustering.clusters.size());
    for (const ClusterCentre& c : clustering.clusters) {
        if (c.n == 1) {
            out.emplace_back(PinInfo{});
            continue;
        }
        PinCluster cluster;
        cluster.count = c.n;
        cluster.ids.reserve(c.n);
        out.emplace_back(std::move(cluster));
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::uint32_t k = clustering.of[i];
        if (clustering.clusters[k].n == 1) {
            out[k] = *rest[i];
            continue;
        }
        std::get<PinCluster>(out[k]).ids.push_back(rest[i]->id);
        sums[k][0] += rest[i]->x;
        sums[k][1] += rest[i]->y;
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (PinCluster* c = std::get_if<PinCluster>(&out[k])) {
            c->x = static_cast<float>(sums[k][0] / static_cast<double>(c->count));
            c->y = static_cast<float>(sums[k][1] / static_cast<double>(c->count));
        }
    }
    for (const PinInfo* p : kept)
        out.emplace_back(*p);
    return out;
}

std::vector<PinGroup> comment_pins(const AppState& app) {
    return group_comment_pins(visible_comment_pins(app), app.comments.open_thread, app.comments.pin_drag);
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
