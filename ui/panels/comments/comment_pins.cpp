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

// A comparison of the greedy pass that came within kNearBand of the distance: the point, the cluster it
// was measured against, and whether it lay closer than the distance.
struct NearMiss {
    std::uint32_t point = 0, cluster = 0;
    bool within = false;
};

// A pass that notes its near misses may be kept across pans: every other comparison keeps its outcome
// while all points move by one amount give or take less than half the band, and the near misses are
// measured again. Its cells reach past the distance by twice the band, so a cluster never measured lies
// farther still.
constexpr double kNearBand = 0.05;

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

template <bool kNote, class Cells>
void cluster_into(const std::vector<geom::Point>& points, double distance, double reach, Cells& cells,
                  Clustering& out, std::vector<NearMiss>* near) {
    std::vector<ClusterCentre>& clusters = out.clusters;
    std::vector<HotCentre> hot;
    hot.reserve(points.size());
    clusters.reserve(points.size());
    const double d2 = distance * distance;
    // Near misses in squares: |e² − d²| < (2d + band) band holds for every |e − d| < band.
    const double band2 = (2 * distance + kNearBand) * kNearBand;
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
                        const double e2 = ex * ex + ey * ey;
                        if constexpr (kNote) {
                            if (std::fabs(e2 - d2) < band2)
                                near->push_back({static_cast<std::uint32_t>(i), u, e2 < d2});
                        }
                        if (e2 < d2 && u < best) best = u;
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

// Greedy, one pass, as cluster_points; each point's cluster by index, clusters in creation order. With
// `near`, the comparisons close to the distance are noted there.
template <bool kNote = false>
Clustering cluster_greedily(const std::vector<geom::Point>& points, double distance,
                            std::vector<NearMiss>* near = nullptr) {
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
    const double reach = distance * 1.0001 + (kNote ? 2 * kNearBand : 0), cell = 2 * reach;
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
            cluster_into<kNote>(points, distance, reach, cells, out, near);
            return out;
        }
    }
    SparseCells cells(cell);
    cluster_into<kNote>(points, distance, reach, cells, out, near);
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

// The current page's threads the filter lists, in painting order: oldest activity first, the open thread
// last, also when the filter left it out.
std::vector<const model::Comment*> listed_threads(const AppState& app, const engine::DocumentTab& tab,
                                                  const std::string& user) {
    const model::Document& doc = *tab.document;
    engine::CommentListOptions options;
    options.filter.page = tab.page;
    options.filter.filter = comment_filter_setting(app.settings);
    options.filter.sort = engine::CommentSort::date;
    std::vector<const model::Comment*> list = engine::list_comments(doc, options, user);
    std::reverse(list.begin(), list.end());
    // The others keep their order.
    if (const std::optional<std::uint64_t> open = app.comments.open_thread) {
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const model::Comment* c) { return c->id == *open; });
        if (it != list.end()) {
            std::rotate(it, it + 1, list.end());
        } else {
            const model::Comment* c = doc.comments.find(*open);
            if (c && c->page == tab.page) list.push_back(c);
        }
    }
    return list;
}

// The thread a pin drag holds, while one is under way.
std::optional<std::uint64_t> dragged_thread(const PinDrag& drag) {
    if (drag.phase == PinDragPhase::none) return std::nullopt;
    return drag.thread;
}

// The listed threads, each at its screen point.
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
    out.threads = listed_threads(app, *tab, out.user);
    const PinDrag& drag = app.comments.pin_drag;
    out.at.reserve(out.threads.size());
    out.ids.reserve(out.threads.size());
    for (const model::Comment* c : out.threads) {
        out.ids.push_back(c->id);
        if (drag.phase != PinDragPhase::none && drag.thread == c->id)
            out.at.push_back({drag.x, drag.y});
        else
            out.at.push_back(mapping->to_screen(model::comment_page_position(doc, *c)));
    }
    return out;
}

// The pins clustered are the ones neither open nor held by a drag.
bool kept_apart(std::uint64_t id, std::optional<std::uint64_t> open, const PinDrag& drag) {
    return id == open || (drag.phase != PinDragPhase::none && drag.thread == id);
}

// The greedy pass's centre of a pin box from its anchor corner.
geom::Point box_centre(float x, float y) {
    return {x + kPinSize / 2.0, y - kPinSize / 2.0};
}

// Each cluster's group in creation order, not yet placed: `pin(j)` is the record of the j-th clustered
// pin alone, `id(j)` its thread. Members in pin order.
template <class Id, class Pin>
std::vector<PinGroup> make_groups(const Clustering& clustering, std::size_t spare, Id id, Pin pin) {
    std::vector<PinGroup> out;
    out.reserve(clustering.clusters.size() + spare);
    for (const ClusterCentre& c : clustering.clusters) {
        if (c.n == 1) {
            out.emplace_back(pin(c.first));
            continue;
        }
        PinCluster cluster;
        cluster.count = c.n;
        cluster.ids.reserve(c.n);
        out.emplace_back(std::move(cluster));
    }
    for (std::size_t j = 0; j < clustering.of.size(); ++j) {
        const std::uint32_t k = clustering.of[j];
        if (clustering.clusters[k].n > 1) std::get<PinCluster>(out[k]).ids.push_back(id(j));
    }
    return out;
}

// Puts each group at the anchors `x(j)`, `y(j)` of the clustered pins: a pin alone at its own, a cluster
// at the mean of its members'.
template <class X, class Y>
void place_groups(std::vector<PinGroup>& groups, const Clustering& clustering, X x, Y y) {
    std::vector<std::array<double, 2>> sums(clustering.clusters.size());
    for (std::size_t j = 0; j < clustering.of.size(); ++j) {
        const std::uint32_t k = clustering.of[j];
        if (clustering.clusters[k].n == 1) continue;
        sums[k][0] += x(j);
        sums[k][1] += y(j);
    }
    for (std::size_t k = 0; k < clustering.clusters.size(); ++k) {
        if (PinCluster* c = std::get_if<PinCluster>(&groups[k])) {
            c->x = static_cast<float>(sums[k][0] / static_cast<double>(c->count));
            c->y = static_cast<float>(sums[k][1] / static_cast<double>(c->count));
        } else {
            PinInfo& p = std::get<PinInfo>(groups[k]);
            const std::size_t j = clustering.clusters[k].first;
            p.x = x(j);
            p.y = y(j);
        }
    }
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
        if (kept_apart(id(i), open, drag)) {
            kept.push_back(i);
            continue;
        }
        rest.push_back(i);
        // Each field stored where it goes: a point built aside and copied in stalls on its two halves.
        geom::Point& c = centres.emplace_back();
        const geom::Point b = box_centre(x(i), y(i));
        c.x = b.x;
        c.y = b.y;
    }
    const Clustering clustering = cluster_greedily(centres, kClusterDistance);
    const auto pin_at = [&](std::size_t j) { return kept.empty() ? j : rest[j]; };
    std::vector<PinGroup> out = make_groups(
        clustering, kept.size(), [&](std::size_t j) { return id(pin_at(j)); },
        [&](std::size_t j) { return pin(pin_at(j)); });
    place_groups(
        out, clustering, [&](std::size_t j) { return x(pin_at(j)); },
        [&](std::size_t j) { return y(pin_at(j)); });
    for (const std::size_t i : kept)
        out.emplace_back(pin(i));
    return out;
}

}  // namespace

// The listing, clusters and placed groups of the last frame (see PinMemory).
struct PinMemory::Store {
    // What the listing is made from: the threads and pages (kept by identity, so an edit elsewhere
    // keeps the listing), the layers the anchored pins hang from, and the settings.
    model::CommentList comments;
    std::vector<model::NodeId> pages;
    model::NodeMap nodes;
    model::NodeId page = 0;
    engine::CommentFilter filter = engine::CommentFilter::open;
    std::string user;
    std::optional<std::uint64_t> open, dragged;
    // The listing: threads in pin order with their page points; which of them are clustered (`rest`) and
    // which are kept apart.
    bool listed = false;
    std::vector<const model::Comment*> threads;
    std::vector<geom::Point> page_at;
    std::vector<std::size_t> rest, kept;
    std::vector<std::size_t> anchored;    // the threads pinned to a layer, by listing index
    std::vector<std::uint64_t> rest_ids;  // the clustered pins' threads, read once from their records
    // The clusters, with the anchors of the clustered pins they were made from, the comparisons that came
    // close to the distance and the largest cluster's size.
    bool clustered = false;
    std::vector<float> made_x, made_y;
    Clustering clustering;
    std::vector<NearMiss> near;
    std::size_t largest = 0;
    // The groups as placed for a view; the anchors of this frame.
    PinCanvas canvas;
    std::vector<PinGroup> groups;
    std::vector<float> at_x, at_y;
};

PinMemory::PinMemory() : store_(std::make_unique<Store>()) {}
PinMemory::~PinMemory() = default;
PinMemory::PinMemory(const PinMemory&) : PinMemory() {}
PinMemory& PinMemory::operator=(const PinMemory&) {
    *store_ = Store{};
    return *this;
}
PinMemory::Store& PinMemory::store() const {
    return *store_;
}

namespace {

bool same_view(const PinCanvas& a, const PinCanvas& b) {
    return a.center_x == b.center_x && a.center_y == b.center_y && a.zoom == b.zoom && a.left == b.left &&
           a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the clusters made from the anchors `made` are the ones the greedy pass makes from `at`, where
// every pin moved by nearly one amount (a pan). Rounding moves each point a little more or less than the
// others; bounded below half the band, it leaves every comparison but the near misses as it was, and
// those are measured again on the new centres in pass order, as the pass would.
bool clusters_survive(const PinMemory::Store& s) {
    const std::size_t n = s.at_x.size();
    double tx = 0, ty = 0, off_x = 0, off_y = 0, far = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const geom::Point a = box_centre(s.made_x[j], s.made_y[j]);
        const geom::Point b = box_centre(s.at_x[j], s.at_y[j]);
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            return false;
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (j == 0) {
            tx = dx;
            ty = dy;
        }
        off_x = std::max(off_x, std::fabs(dx - tx));
        off_y = std::max(off_y, std::fabs(dy - ty));
        far = std::max({far, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    }
    // A mean of m points is off by at most about m units in the last place of the largest coordinate;
    // the differences taken here by a few more.
    const double rounding =
        (static_cast<double>(s.largest) + 8) * std::numeric_limits<double>::epsilon() * far;
    // A cluster's mean and a point each stray from the common move by the largest offset.
    if (!(std::hypot(2 * off_x + 2 * rounding, 2 * off_y + 2 * rounding) < kNearBand / 2)) return false;
    if (s.near.empty()) return true;
    struct Sum {
        double x = 0, y = 0;
        std::size_t n = 0;
    };
    std::vector<Sum> sums(s.clustering.clusters.size());
    const double d2 = static_cast<double>(kClusterDistance) * kClusterDistance;
    std::size_t next = 0;
    for (std::size_t j = 0; j < n && next < s.near.size(); ++j) {
        const geom::Point p = box_centre(s.at_x[j], s.at_y[j]);
        for (; next < s.near.size() && s.near[next].point == j; ++next) {
            const Sum& c = sums[s.near[next].cluster];
            const double n_c = static_cast<double>(c.n);
            const double ex = c.x / n_c - p.x, ey = c.y / n_c - p.y;
            if ((ex * ex + ey * ey < d2) != s.near[next].within) return false;
        }
        Sum& c = sums[s.clustering.of[j]];
        c.x += p.x;
        c.y += p.y;
        ++c.n;
    }
    return true;
}

// Whether two page points are the same, bit for bit (a point that is not a number never is).
bool same_point(geom::Point a, geom::Point b) {
    return a.x == b.x && a.y == b.y;
}

// Lists the threads again when anything the listing is made from changed. An edit that leaves the
// threads and pages keeps the listing; the pins hanging from layers are placed again when the layers
// changed, and only a pin that moved makes the clusters be made again.
void refresh_listing(PinMemory::Store& s, const AppState& app, const engine::DocumentTab& tab) {
    const model::Document& doc = *tab.document;
    std::string user = comment_user_name(app.session);
    const engine::CommentFilter filter = comment_filter_setting(app.settings);
    const std::optional<std::uint64_t> open = app.comments.open_thread;
    const std::optional<std::uint64_t> dragged = dragged_thread(app.comments.pin_drag);
    if (s.listed && s.comments.same_as(doc.comments) && s.pages == doc.pages && s.page == tab.page &&
        s.filter == filter && s.user == user && s.open == open && s.dragged == dragged) {
        if (s.nodes.same_as(doc.nodes)) return;
        s.nodes = doc.nodes;
        for (const std::size_t i : s.anchored) {
            const geom::Point at = model::comment_page_position(doc, *s.threads[i]);
            if (same_point(at, s.page_at[i])) continue;
            s.page_at[i] = at;
            s.clustered = false;
        }
        return;
    }
    // Listed again. While the clustered pins are the same threads at the same points, their clusters
    // stay: only the records of the pins shown alone are made again (a reply, a reaction, a resolve
    // that the filter keeps).
    std::vector<const model::Comment*> threads = listed_threads(app, tab, user);
    std::vector<geom::Point> page_at;
    std::vector<std::size_t> rest, kept, anchored;
    std::vector<std::uint64_t> rest_ids;
    page_at.reserve(threads.size());
    rest.reserve(threads.size());
    rest_ids.reserve(threads.size());
    for (std::size_t i = 0; i < threads.size(); ++i) {
        const model::Comment& c = *threads[i];
        page_at.push_back(model::comment_page_position(doc, c));
        if (c.anchor) anchored.push_back(i);
        if (kept_apart(c.id, open, app.comments.pin_drag)) {
            kept.push_back(i);
        } else {
            rest.push_back(i);
            rest_ids.push_back(c.id);
        }
    }
    bool same_pins = s.listed && s.clustered && rest_ids == s.rest_ids;
    for (std::size_t j = 0; same_pins && j < rest.size(); ++j)
        same_pins = same_point(page_at[rest[j]], s.page_at[s.rest[j]]);
    // The list is held, so its records (the listing's threads) and its tree stay while compared.
    s.comments = doc.comments;
    s.pages = doc.pages;
    s.nodes = doc.nodes;
    s.page = tab.page;
    s.filter = filter;
    s.user = std::move(user);
    s.open = open;
    s.dragged = dragged;
    s.threads = std::move(threads);
    s.page_at = std::move(page_at);
    s.rest = std::move(rest);
    s.rest_ids = std::move(rest_ids);
    s.kept = std::move(kept);
    s.anchored = std::move(anchored);
    s.listed = true;
    if (!same_pins) {
        s.clustered = false;
        return;
    }
    for (std::size_t k = 0; k < s.groups.size(); ++k)
        if (PinInfo* p = std::get_if<PinInfo>(&s.groups[k]))
            *p = comment_pin_record(*s.threads[s.rest[s.clustering.clusters[k].first]], s.user, p->x, p->y);
}

// Places the clustered pins for the view: as they are when it did not change, moved when it only panned
// and the clusters survive, else clustered again.
void refresh_groups(PinMemory::Store& s, const PinCanvas& view) {
    if (s.clustered && same_view(s.canvas, view)) return;
    const std::size_t n = s.rest.size();
    s.at_x.resize(n);
    s.at_y.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const geom::Point at = view.to_screen(s.page_at[s.rest[j]]);
        s.at_x[j] = static_cast<float>(at.x);
        s.at_y[j] = static_cast<float>(at.y);
    }
    const auto x = [&](std::size_t j) { return s.at_x[j]; };
    const auto y = [&](std::size_t j) { return s.at_y[j]; };
    s.canvas = view;
    if (s.clustered && clusters_survive(s)) {
        place_groups(s.groups, s.clustering, x, y);
        return;
    }
    std::vector<geom::Point> centres(n);
    for (std::size_t j = 0; j < n; ++j)
        centres[j] = box_centre(s.at_x[j], s.at_y[j]);
    s.near.clear();
    s.clustering = cluster_greedily<true>(centres, kClusterDistance, &s.near);
    s.largest = 0;
    for (const ClusterCentre& c : s.clustering.clusters)
        s.largest = std::max(s.largest, c.n);
    s.made_x = s.at_x;
    s.made_y = s.at_y;
    s.groups = make_groups(
        s.clustering, 0, [&](std::size_t j) { return s.threads[s.rest[j]]->id; },
        [&](std::size_t j) { return comment_pin_record(*s.threads[s.rest[j]], s.user, x(j), y(j)); });
    place_groups(s.groups, s.clustering, x, y);
    s.clustered = true;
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
    PinMemory::Store& s = app.comments.pin_memory.store();
    const engine::DocumentTab* tab = active_tab(app);
    const std::optional<PinCanvas> view = pin_canvas(app);
    if (!tab || !tab->document || !view) {
        s = PinMemory::Store{};
        return {};
    }
    refresh_listing(s, app, *tab);
    refresh_groups(s, *view);
    // A pin's record (its author's name among it) is made only for a pin that shows alone, not for the
    // many inside clusters; the open and the dragged pin go last, the dragged at the drag's point.
    std::vector<PinGroup> out;
    out.reserve(s.groups.size() + s.kept.size());
    out.insert(out.end(), s.groups.begin(), s.groups.end());
    const PinDrag& drag = app.comments.pin_drag;
    for (const std::size_t i : s.kept) {
        const model::Comment& c = *s.threads[i];
        geom::Point at{drag.x, drag.y};
        if (drag.phase == PinDragPhase::none || drag.thread != c.id) at = view->to_screen(s.page_at[i]);
        out.emplace_back(comment_pin_record(c, s.user, static_cast<float>(at.x), static_cast<float>(at.y)));
    }
    return out;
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
