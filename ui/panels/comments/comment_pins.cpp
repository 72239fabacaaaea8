#include "ui/panels/comments/comment_pins.h"

#include <algorithm>
#include <cmath>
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

std::vector<std::vector<std::size_t>> cluster_points(const std::vector<geom::Point>& points,
                                                     double distance) {
    std::vector<std::vector<std::size_t>> clusters;
    std::vector<geom::Point> sums;
    // Clusters by the grid cell of their centre, cells `distance` wide: a centre closer than that to a
    // point lies in the point's cell or one of its eight neighbours, so thousands of pins are not each
    // compared with every cluster.
    const double cell = distance > 0 && std::isfinite(distance) ? distance : 1;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
    const auto cell_of = [cell](geom::Point p) {
        const auto coord = [cell](double v) {
            const double c = std::floor(v / cell);
            return static_cast<std::int64_t>(std::clamp(c, -1e15, 1e15));
        };
        return std::pair{coord(p.x), coord(p.y)};
    };
    const auto key = [](std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(cy & 0xFFFFFFFF);
    };
    const auto centre = [&](std::size_t k) {
        const double n = static_cast<double>(clusters[k].size());
        return geom::Point{sums[k].x / n, sums[k].y / n};
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const geom::Point p = points[i];
        std::optional<std::size_t> best;
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            const auto [cx, cy] = cell_of(p);
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    const auto it = cells.find(key(cx + dx, cy + dy));
                    if (it == cells.end()) continue;
                    for (const std::size_t k : it->second) {
                        if (best && *best < k) continue;
                        const geom::Point c = centre(k);
                        if (std::hypot(c.x - p.x, c.y - p.y) < distance) best = k;
                    }
                }
        }
        if (!best) {
            clusters.push_back({i});
            sums.push_back(p);
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                const auto [cx, cy] = cell_of(p);
                cells[key(cx, cy)].push_back(clusters.size() - 1);
            }
            continue;
        }
        const std::size_t k = *best;
        const auto [ox, oy] = cell_of(centre(k));
        clusters[k].push_back(i);
        sums[k].x += p.x;
        sums[k].y += p.y;
        const auto [nx, ny] = cell_of(centre(k));
        if (nx != ox || ny != oy) {
            std::vector<std::size_t>& from = cells[key(ox, oy)];
            std::erase(from, k);
            cells[key(nx, ny)].push_back(k);
        }
    }
    return clusters;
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
    const std::optional<std::uint64_t> open = app.comments.open_thread;
    if (open &&
        std::none_of(list.begin(), list.end(), [&](const model::Comment* c) { return c->id == *open; })) {
        const model::Comment* c = doc.comments.find(*open);
        if (c && c->page == tab->page) list.push_back(c);
    }
    std::stable_partition(list.begin(), list.end(), [&](const model::Comment* c) { return c->id != open; });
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
    for (const PinInfo& p : pins) {
        const bool dragged = drag.phase != PinDragPhase::none && drag.thread == p.id;
        (p.id == open || dragged ? kept : rest).push_back(&p);
    }
    std::vector<geom::Point> centres;
    centres.reserve(rest.size());
    for (const PinInfo* p : rest)
        centres.push_back({p->x + kPinSize / 2.0, p->y - kPinSize / 2.0});
    std::vector<PinGroup> out;
    for (const std::vector<std::size_t>& members : cluster_points(centres, kClusterDistance)) {
        if (members.size() == 1) {
            out.emplace_back(*rest[members.front()]);
            continue;
        }
        PinCluster c;
        c.count = members.size();
        double sx = 0, sy = 0;
        for (const std::size_t i : members) {
            sx += rest[i]->x;
            sy += rest[i]->y;
            c.ids.push_back(rest[i]->id);
        }
        c.x = static_cast<float>(sx / static_cast<double>(c.count));
        c.y = static_cast<float>(sy / static_cast<double>(c.count));
        out.emplace_back(std::move(c));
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
