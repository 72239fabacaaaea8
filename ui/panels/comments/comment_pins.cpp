#include "ui/panels/comments/comment_pins.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/cmd/comment/reading.h"
#include "model/node_geometry.h"
#include "ui/panels/comments/pin_clusters.h"
#include "ui/panels/ui_step.h"
#include "ui/state/app_state.h"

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

ScreenMap PinCanvas::screen_map() const {
    const double z = safe_zoom(zoom);
    const double w = right - left, h = bottom - top;
    return {center_x - w / 2 / z, center_y - h / 2 / z, z, left, top};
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

bool PinGroups::operator==(const PinGroups& o) const {
    if (groups.size() != o.groups.size()) return false;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const PinCluster* a = std::get_if<PinCluster>(&groups[k]);
        const PinCluster* b = std::get_if<PinCluster>(&o.groups[k]);
        if (!a || !b) {
            if (a || b || std::get<PinInfo>(groups[k]) != std::get<PinInfo>(o.groups[k])) return false;
            continue;
        }
        const std::span<const std::uint64_t> mine = ids(*a), theirs = o.ids(*b);
        if (a->count != b->count || a->x != b->x || a->y != b->y ||
            !std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end()))
            return false;
    }
    return true;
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
    const ScreenMap to_screen = mapping->screen_map();
    out.at.reserve(out.threads.size());
    out.ids.reserve(out.threads.size());
    for (const model::Comment* c : out.threads) {
        out.ids.push_back(c->id);
        if (drag.phase != PinDragPhase::none && drag.thread == c->id)
            out.at.push_back({drag.x, drag.y});
        else
            out.at.push_back(to_screen(model::comment_page_position(doc, *c)));
    }
    return out;
}

// The greedy pass's centre of a pin box from its anchor corner.
geom::Point box_centre(float x, float y) {
    return {x + kPinSize / 2.0, y - kPinSize / 2.0};
}

// Each cluster's group in creation order: a pin alone as `pin(j)`, the record of the j-th clustered pin
// at its anchor, a cluster at the mean of its members' anchors `x(j)`, `y(j)`; and the threads `id(j)` of
// all in `out.members`. One walk over the pins fills all the clusters.
template <class Id, class Pin, class X, class Y>
void make_groups(const Clustering& clustering, std::size_t spare, Id id, Pin pin, X x, Y y, PinGroups& out) {
    const std::size_t count = clustering.clusters.size();
    // Where each cluster's next member goes and its sums so far.
    struct Filling {
        std::uint32_t next = 0;
        double x = 0, y = 0;
    };
    std::vector<Filling> filling(count);
    std::uint32_t start = 0;
    for (std::size_t k = 0; k < count; ++k) {
        filling[k].next = start;
        start += static_cast<std::uint32_t>(clustering.clusters[k].n);
    }
    out.members.resize(clustering.of.size());
    std::uint64_t* const members = out.members.data();
    const std::uint32_t* const of = clustering.of.data();
    for (std::size_t j = 0; j < clustering.of.size(); ++j) {
        Filling& f = filling[of[j]];
        members[f.next++] = id(j);
        f.x += x(j);
        f.y += y(j);
    }
    out.groups.clear();
    out.groups.reserve(count + spare);
    for (std::size_t k = 0; k < count; ++k) {
        const ClusterCentre& c = clustering.clusters[k];
        if (c.n == 1) {
            out.groups.emplace_back(pin(c.first));
            continue;
        }
        const double n = static_cast<double>(c.n);
        out.groups.emplace_back(PinCluster{c.n, static_cast<float>(filling[k].x / n),
                                           static_cast<float>(filling[k].y / n), filling[k].next - c.n});
    }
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
    // The clusters, with the anchors of the clustered pins they were made from (`at_x`, `at_y` while
    // `made_are_at`, which spares a copy of them per pass), the comparisons that came close to the distance
    // (while `near_kept`: a pass over a few changed pins notes none) and the largest cluster's size.
    bool clustered = false;
    bool made_are_at = false;
    std::vector<float> made_x, made_y;
    Clustering clustering;
    std::vector<NearMiss> near;
    bool near_kept = false;
    std::size_t largest = 0;
    // Set when the clustered pins changed since the clusters were made: `was[j]` is the index among the
    // pins the clusters are of (`at_x`, `at_y`) of the j-th clustered pin now, when it is the same thread
    // at the same page point, else −1.
    bool changed = false;
    std::vector<std::int32_t> was;
    // The groups as placed for a view, one per cluster, and after them this frame's open and pressed
    // pins (what comment_pins answers); the anchors of this frame. `viewed` once a view was placed.
    PinCanvas canvas;
    bool viewed = false;
    PinGroups groups;
    std::vector<float> at_x, at_y;
    std::vector<geom::Point> centres;  // room for the pass's box centres, kept for the next pass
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
    if (!s.near_kept) return false;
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

// Pairs the clustered pins now (`ids`, page points `at(j)`) with those of the last listing (`old_ids`,
// `old_at(j)`) in order: `was[j]` is the old index of the same thread at the same point, else −1. The
// threads keep their order but for the few that moved in it (a reply makes a thread the latest), so a
// short look ahead finds each run of added and removed ones. False when more than `limit` pins differ.
template <class At, class OldAt>
bool align_pins(const std::vector<std::uint64_t>& ids, At at, const std::vector<std::uint64_t>& old_ids,
                OldAt old_at, std::size_t limit, std::vector<std::int32_t>& was) {
    constexpr std::size_t kLook = 8;
    const std::size_t m = ids.size(), n = old_ids.size();
    if (n >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    was.assign(m, -1);
    std::size_t i = 0, j = 0, differ = 0;
    while (i < m && j < n && differ <= limit) {
        if (ids[i] == old_ids[j]) {
            if (same_point(at(i), old_at(j)))
                was[i] = static_cast<std::int32_t>(j);
            else
                ++differ;
            ++i;
            ++j;
            continue;
        }
        std::size_t removed = 0, added = 0;
        for (std::size_t b = 1; b <= kLook && j + b < n && !removed; ++b)
            if (old_ids[j + b] == ids[i]) removed = b;
        for (std::size_t a = 1; a <= kLook && i + a < m && !added; ++a)
            if (ids[i + a] == old_ids[j]) added = a;
        if (removed && (!added || removed <= added)) {
            j += removed;
            differ += removed;
        } else if (added) {
            i += added;
            differ += added;
        } else {
            ++i;
            ++j;
            differ += 2;
        }
    }
    differ += (m - i) + (n - j);
    return differ <= limit;
}

// How many clustered pins may differ from the last listing for the clusters to be made again from the
// last ones rather than anew.
std::size_t few_pins(std::size_t n) {
    return 16 + n / 32;
}

// Lists the threads again when anything the listing is made from changed. An edit that leaves the
// threads and pages keeps the listing; the pins hanging from layers are placed again when the layers
// changed. A few pins moved, added or removed have the clusters made again from the last ones (see
// refresh_groups); more are clustered anew.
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
        std::size_t moved = 0;
        for (const std::size_t i : s.anchored) {
            const geom::Point at = model::comment_page_position(doc, *s.threads[i]);
            if (same_point(at, s.page_at[i])) continue;
            s.page_at[i] = at;
            if (!s.clustered || s.changed) {
                s.clustered = false;
                continue;
            }
            if (moved++ == 0) {
                s.was.resize(s.rest.size());
                for (std::size_t j = 0; j < s.rest.size(); ++j)
                    s.was[j] = static_cast<std::int32_t>(j);
            }
            // Its place among the clustered pins: the kept ones (two at most) stand out of that order.
            const auto j =
                static_cast<std::size_t>(std::lower_bound(s.rest.begin(), s.rest.end(), i) - s.rest.begin());
            if (j < s.rest.size() && s.rest[j] == i) s.was[j] = -1;
        }
        if (moved > few_pins(s.rest.size())) s.clustered = false;
        if (moved && s.clustered) s.changed = true;
        return;
    }
    // Listed again. While the clustered pins are the same threads at the same points, their clusters
    // stay: only the records of the pins shown alone are made again (a reply, a reaction, a resolve
    // that the filter keeps).
    std::vector<const model::Comment*> threads = listed_threads(app, tab, user);
    // Each list written in place: thousands of threads, a few instructions each.
    const std::size_t count = threads.size();
    std::vector<geom::Point> page_at(count);
    std::vector<std::size_t> rest(count), kept, anchored;
    std::vector<std::uint64_t> rest_ids(count);
    std::size_t clustered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const model::Comment& c = *threads[i];
        // A thread pinned to no layer is at its own point.
        if (c.anchor) {
            page_at[i] = model::comment_page_position(doc, c);
            anchored.push_back(i);
        } else {
            page_at[i] = {c.x, c.y};
        }
        if (c.id == open || c.id == dragged) {
            kept.push_back(i);
            continue;
        }
        rest[clustered] = i;
        rest_ids[clustered] = c.id;
        ++clustered;
    }
    rest.resize(clustered);
    rest_ids.resize(clustered);
    const bool kept_clusters = s.listed && s.clustered && !s.changed;
    const bool same_ids = kept_clusters && rest_ids == s.rest_ids;
    bool same_pins = same_ids;
    for (std::size_t j = 0; same_pins && j < rest.size(); ++j)
        same_pins = same_point(page_at[rest[j]], s.page_at[s.rest[j]]);
    if (same_ids && !same_pins) {
        // The same threads in the same order, a few of them moved: no look for runs added or removed.
        s.was.resize(rest.size());
        std::size_t moved = 0;
        for (std::size_t j = 0; j < rest.size(); ++j) {
            const bool same = same_point(page_at[rest[j]], s.page_at[s.rest[j]]);
            s.was[j] = same ? static_cast<std::int32_t>(j) : -1;
            moved += same ? 0 : 1;
        }
        s.changed = moved <= few_pins(rest.size());
    } else {
        s.changed = !same_pins && kept_clusters &&
                    align_pins(
                        rest_ids, [&](std::size_t j) { return page_at[rest[j]]; }, s.rest_ids,
                        [&](std::size_t j) { return s.page_at[s.rest[j]]; }, few_pins(rest.size()), s.was);
    }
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
        s.clustered = s.changed;
        return;
    }
    for (std::size_t k = 0; k < s.groups.groups.size(); ++k)
        if (PinInfo* p = std::get_if<PinInfo>(&s.groups.groups[k]))
            *p = comment_pin_record(*s.threads[s.rest[s.clustering.clusters[k].first]], s.user, p->x, p->y);
}

// The groups of the clusters at this frame's anchors; the anchors they are made from.
void make_store_groups(PinMemory::Store& s) {
    // Read through pointers of their own: the stores into the groups' lists could otherwise be the
    // store's vectors changing, and their ends would be read again for every pin.
    const float* const at_x = s.at_x.data();
    const float* const at_y = s.at_y.data();
    const std::uint64_t* const ids = s.rest_ids.data();
    const auto x = [at_x](std::size_t j) { return at_x[j]; };
    const auto y = [at_y](std::size_t j) { return at_y[j]; };
    const Clustering& c = s.clustering;
    s.largest = 0;
    for (const ClusterCentre& k : c.clusters)
        s.largest = std::max(s.largest, k.n);
    s.made_are_at = true;
    s.clustered = true;
    const auto pin = [&](std::size_t j) {
        return comment_pin_record(*s.threads[s.rest[j]], s.user, x(j), y(j));
    };
    if (c.kept_from.size() != c.clusters.size()) {
        make_groups(
            c, 0, [ids](std::size_t j) { return ids[j]; }, pin, x, y, s.groups);
        return;
    }
    // Clustered again from the last clusters: one with the same pins keeps its group (count and place)
    // and its run of threads where it is; the others are made again, their runs added after the last,
    // and a pin alone is made again, as its thread may have changed. The runs of clusters gone stay
    // until they outweigh the pins, when all are made anew.
    std::size_t fresh_members = 0;
    for (std::size_t k = 0; k < c.clusters.size(); ++k) {
        const std::uint32_t from = c.kept_from[k];
        if (c.clusters[k].n > 1 &&
            !(from < s.groups.groups.size() && std::holds_alternative<PinCluster>(s.groups.groups[from])))
            fresh_members += c.clusters[k].n;
    }
    if (s.groups.members.size() + fresh_members > 2 * c.of.size()) {
        make_groups(
            c, 0, [ids](std::size_t j) { return ids[j]; }, pin, x, y, s.groups);
        return;
    }
    std::vector<PinGroup> old = std::move(s.groups.groups);
    std::vector<PinGroup>& groups = s.groups.groups;
    groups.clear();
    groups.reserve(c.clusters.size());
    // Where each cluster made again puts its next member (none for the others) and its sums so far.
    constexpr std::uint32_t kNotMade = ~std::uint32_t{0};
    struct Filling {
        std::uint32_t next = kNotMade;
        double x = 0, y = 0;
    };
    std::vector<Filling> filling(c.clusters.size());
    auto start = static_cast<std::uint32_t>(s.groups.members.size());
    s.groups.members.resize(s.groups.members.size() + fresh_members);
    for (std::size_t k = 0; k < c.clusters.size(); ++k) {
        const ClusterCentre& cluster = c.clusters[k];
        if (cluster.n == 1) {
            groups.emplace_back(pin(cluster.first));
            continue;
        }
        const std::uint32_t from = c.kept_from[k];
        if (from < old.size() && std::holds_alternative<PinCluster>(old[from])) {
            groups.emplace_back(std::move(old[from]));
            continue;
        }
        filling[k].next = start;
        groups.emplace_back(PinCluster{cluster.n, 0, 0, start});
        start += static_cast<std::uint32_t>(cluster.n);
    }
    if (!fresh_members) return;
    std::uint64_t* const members = s.groups.members.data();
    for (std::size_t j = 0; j < c.of.size(); ++j) {
        Filling& f = filling[c.of[j]];
        if (f.next == kNotMade) continue;
        members[f.next++] = ids[j];
        f.x += x(j);
        f.y += y(j);
    }
    for (std::size_t k = 0; k < c.clusters.size(); ++k) {
        if (filling[k].next == kNotMade) continue;
        PinCluster& made = std::get<PinCluster>(groups[k]);
        made.x = static_cast<float>(filling[k].x / static_cast<double>(made.count));
        made.y = static_cast<float>(filling[k].y / static_cast<double>(made.count));
    }
}

// Places the clustered pins for the view: as they are when neither changed, moved when the view only
// panned and the clusters survive, clustered again from the last clusters when a few pins changed under
// the same view, else clustered anew.
void refresh_groups(PinMemory::Store& s, const PinCanvas& view) {
    const bool same = s.clustered && same_view(s.canvas, view);
    const bool changed = s.changed;
    const bool view_moved = s.viewed && !same_view(s.canvas, view);
    if (same && !changed) return;
    s.changed = false;
    s.canvas = view;
    s.viewed = true;
    // The whole pass notes its near misses only while the view moves, for the pan that likely comes
    // next; after a still view the first pan pays the pass that notes them.
    const auto cluster_whole = [&](const std::vector<geom::Point>& centres) {
        s.clustering = cluster_greedily(centres, kClusterDistance, view_moved ? &s.near : nullptr);
        if (!view_moved) s.near.clear();
        s.near_kept = view_moved;
    };
    const std::size_t n = s.rest.size();
    const ScreenMap to_screen = view.screen_map();
    const auto centres_of = [](const std::vector<float>& x, const std::vector<float>& y) {
        std::vector<geom::Point> out(x.size());
        for (std::size_t j = 0; j < x.size(); ++j)
            out[j] = box_centre(x[j], y[j]);
        return out;
    };
    if (same) {
        // A few pins changed under the same view: the ones that stayed keep their anchors.
        const std::size_t before_n = s.at_x.size();
        std::vector<float> at_x(n), at_y(n);
        for (std::size_t j = 0; j < n; ++j) {
            const std::int32_t w = s.was[j];
            if (w >= 0 && static_cast<std::size_t>(w) < before_n) {
                at_x[j] = s.at_x[static_cast<std::size_t>(w)];
                at_y[j] = s.at_y[static_cast<std::size_t>(w)];
                continue;
            }
            const geom::Point at = to_screen(s.page_at[s.rest[j]]);
            at_x[j] = static_cast<float>(at.x);
            at_y[j] = static_cast<float>(at.y);
        }
        const std::vector<geom::Point> before = centres_of(s.at_x, s.at_y);
        s.at_x = std::move(at_x);
        s.at_y = std::move(at_y);
        const std::vector<geom::Point> centres = centres_of(s.at_x, s.at_y);
        Clustering again;
        if (cluster_again(before, s.clustering, centres, s.was, kClusterDistance, again)) {
            s.clustering = std::move(again);
            s.near.clear();
            s.near_kept = false;
        } else {
            cluster_whole(centres);
        }
        make_store_groups(s);
        return;
    }
    // The anchors the clusters were made from stay for the pan to be measured against.
    if (s.made_are_at) {
        s.made_x.swap(s.at_x);
        s.made_y.swap(s.at_y);
        s.made_are_at = false;
    }
    if (!changed && s.clustered && s.near_kept) {
        s.at_x.resize(n);
        s.at_y.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            const geom::Point at = to_screen(s.page_at[s.rest[j]]);
            s.at_x[j] = static_cast<float>(at.x);
            s.at_y[j] = static_cast<float>(at.y);
        }
        if (clusters_survive(s)) {
            place_groups(
                s.groups.groups, s.clustering, [&](std::size_t j) { return s.at_x[j]; },
                [&](std::size_t j) { return s.at_y[j]; });
            return;
        }
        cluster_whole(centres_of(s.at_x, s.at_y));
        make_store_groups(s);
        return;
    }
    // Clustered anew: the anchors and the pass's centres in one walk.
    s.at_x.resize(n);
    s.at_y.resize(n);
    s.centres.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const geom::Point at = to_screen(s.page_at[s.rest[j]]);
        const auto x = static_cast<float>(at.x), y = static_cast<float>(at.y);
        s.at_x[j] = x;
        s.at_y[j] = y;
        s.centres[j] = box_centre(x, y);
    }
    cluster_whole(s.centres);
    make_store_groups(s);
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

const PinGroups& comment_pins(const AppState& app) {
    PinMemory::Store& s = app.comments.pin_memory.store();
    const engine::DocumentTab* tab = active_tab(app);
    const std::optional<PinCanvas> view = pin_canvas(app);
    if (!tab || !tab->document || !view) {
        s = PinMemory::Store{};
        return s.groups;
    }
    // Last frame's open and pressed pins go: the groups are the clusters' again.
    s.groups.groups.resize(std::min(s.groups.groups.size(), s.clustering.clusters.size()));
    refresh_listing(s, app, *tab);
    refresh_groups(s, *view);
    // A pin's record (its author's name among it) is made only for a pin that shows alone, not for the
    // many inside clusters; the open and the dragged pin go last, the dragged at the drag's point.
    const PinDrag& drag = app.comments.pin_drag;
    for (const std::size_t i : s.kept) {
        const model::Comment& c = *s.threads[i];
        geom::Point at{drag.x, drag.y};
        if (drag.phase == PinDragPhase::none || drag.thread != c.id) at = view->to_screen(s.page_at[i]);
        s.groups.groups.emplace_back(
            comment_pin_record(c, s.user, static_cast<float>(at.x), static_cast<float>(at.y)));
    }
    return s.groups;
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
            const std::vector<PinGroup>& groups = comment_pins(app).groups;
            for (auto it = groups.rbegin(); it != groups.rend(); ++it)
                if (pin_box(*it).contains(p.x, p.y))
                    return {true, std::holds_alternative<PinCluster>(*it) ? PinCursor::zoom_in
                                                                          : PinCursor::pointing_hand};
            return {};
        }
        const PinGroups& pins = comment_pins(app);
        const std::vector<PinGroup>& groups = pins.groups;
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            if (!pin_box(*it).contains(p.x, p.y)) continue;
            if (const PinCluster* c = std::get_if<PinCluster>(&*it)) {
                if (p.pressed)
                    run_ui_command(app, "comment.zoom", json::Json{{"ids", ids_json(pins.ids(*c))}});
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
