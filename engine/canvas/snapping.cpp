/*
 * Finds how far a dragged box or set of points must shift to line up with nearby edges, centres,
 * guides and equal gaps, and which lines and gap labels to draw for it. A SnapContext gathers the
 * candidates before the queries; index_snap_context can then sort them so that repeated queries
 * look at few of them. Snap space is the page seen through the inverse of the context's transform:
 * snap_moving_box and snap_point convert into it and back. An index refers to entries by position:
 * entries appended later are scanned, but those it covers must stay unchanged and in place.
 */
#include "engine/canvas/snapping.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include "base/number_text.h"
#include "base/thread_pool.h"
#include "layout/layout_grids.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "platform/threads.h"

namespace brendosta::engine {
namespace {

// Tolerance for treating a position as lying on a line, so rounding in an applied correction does
// not hide its own marker.
constexpr double kOnLine = 1e-6;
// Half-length given to guides without an extent; being finite, it can still be transformed and
// drawn.
constexpr double kGuideReach = 10'000'000;

bool is_identity(const geom::Affine& m) {
    return m == geom::Affine::identity();
}

geom::Rect map_box(const geom::Affine& m, const geom::Rect& r) {
    geom::Rect out =
        geom::Rect::from_points(m.apply(geom::Point{r.x0, r.y0}), m.apply(geom::Point{r.x1, r.y1}));
    // Under rotation or skew any of the four corners can be the extreme one, so the other two are
    // added as well.
    out = out.union_with(m.apply(geom::Point{r.x1, r.y0}));
    return out.union_with(m.apply(geom::Point{r.x0, r.y1}));
}

// The box of `n` under `m` (its page transform followed by the inverse of T).
std::optional<geom::Rect> snap_box_of(const model::Node& n, const geom::Affine& m) {
    geom::Rect r = map_box(m, {0, 0, n.width, n.height});
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
        return std::nullopt;
    return r;
}

// The layer's own box in snap space: its page transform followed by the inverse of T.
std::optional<geom::Rect> snap_box(const model::Document& doc, model::NodeId id,
                                   const geom::Affine& from_page) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    return snap_box_of(*n, from_page * model::node_transform_to_page(doc, id));
}

void add_guides(SnapContext& c, const model::Document& doc, model::NodeId layer,
                const geom::Affine& from_page, std::optional<geom::Rect> extent) {
    const model::NodeRecord n = model::node_by_id(doc, layer);
    if (!n) return;
    const geom::Affine m = from_page * model::node_transform_to_page(doc, layer);
    for (const model::Guide& g : n->guides()) {
        // A vertical guide is x = offset in the layer's space.
        const geom::Point a = m.apply(g.vertical ? geom::Point{g.offset, 0} : geom::Point{0, g.offset});
        // Mapped as a direction, without the translation. A guide counts only if it is still
        // parallel to an axis in snap space, and the axis is chosen after mapping: under a quarter
        // turn a vertical guide lands in ys, while at 30 degrees it is left out.
        const geom::Vec2 along = m.apply(g.vertical ? geom::Vec2{0, 1} : geom::Vec2{1, 0});
        if (std::abs(along.x) < 1e-9 && std::isfinite(a.x)) {
            c.xs.push_back({a.x, extent ? extent->y0 : -kGuideReach, extent ? extent->y1 : kGuideReach});
        } else if (std::abs(along.y) < 1e-9 && std::isfinite(a.y)) {
            c.ys.push_back({a.y, extent ? extent->x0 : -kGuideReach, extent ? extent->x1 : kGuideReach});
        }
    }
}

struct AxisSnap {
    std::optional<double> offset;
};

// Per axis: for every candidate, every probe, the first smallest |candidate − probe| within threshold.
// With an order, the candidates it covers are looked up by value; the result is the scan's, ties
// included: of equal distances, the one of the lowest candidate, then probe, index wins.
std::optional<double> align_axis(std::span<const SnapCandidate> candidates, std::span<const double> probes,
                                 double threshold, const SnapAxisOrder* order = nullptr) {
    // An order covering more entries than the list holds, or a threshold that is not finite, falls
    // back to scanning the whole list.
    const bool indexed = order && order->count <= candidates.size() && std::isfinite(threshold);
    const std::size_t first_scanned = indexed ? order->count : 0;
    std::optional<double> best;
    std::size_t best_candidate = 0, best_probe = 0;
    const auto offer = [&](double v, std::size_t candidate, std::size_t probe) {
        if (!(std::abs(v) <= threshold)) return;
        // The indexed path visits probe by probe and the scan candidate by candidate, so ties are
        // settled by index and not by arrival. For candidates 10 and 20, probe 15 and threshold 5,
        // both are 5 away; the one listed first wins, giving −5 or +5.
        if (best && !(std::abs(v) < std::abs(*best)) &&
            !(std::abs(v) == std::abs(*best) &&
              std::pair(candidate, probe) < std::pair(best_candidate, best_probe)))
            return;
        best = v;
        best_candidate = candidate;
        best_probe = probe;
    };
    if (indexed) {
        const std::vector<std::uint32_t>& sorted = order->sorted;
        for (std::size_t j = 0; j < probes.size(); ++j) {
            const double p = probes[j];
            // A probe that is not finite is within no finite threshold of anything.
            if (!std::isfinite(p)) continue;
            // c − p rounds monotonically in c, so the candidates within reach are one run of the order,
            // and the nearest are the runs of equal distance either side of zero. Of equal values the
            // first in the order has the lowest index: one candidate per value is offered.
            const auto v = [&](std::uint32_t i) { return candidates[i].value - p; };
            const auto lo = std::partition_point(sorted.begin(), sorted.end(),
                                                 [&](std::uint32_t i) { return v(i) < -threshold; });
            const auto hi =
                std::partition_point(lo, sorted.end(), [&](std::uint32_t i) { return v(i) <= threshold; });
            // For candidates 8, 10 and 13, probe 11 and threshold 4, the differences are −3, −1
            // and 2. The split falls before 13, so the nearest on either side are −1 and 2, and −1
            // wins.
            const auto zero = std::partition_point(lo, hi, [&](std::uint32_t i) { return v(i) < 0; });
            const auto offer_values = [&](auto from, auto to) {
                // Distinct values can round to the same difference, so a run may hold several
                // values; the search jumps over duplicates of a value instead of stepping through
                // them.
                for (auto it = from; it != to;) {
                    offer(v(*it), *it, j);
                    const double value = candidates[*it].value;
                    it = std::partition_point(it, to,
                                              [&](std::uint32_t i) { return candidates[i].value <= value; });
                }
            };
            if (zero != lo) {
                const double nearest = v(*(zero - 1));
                offer_values(std::partition_point(lo, zero, [&](std::uint32_t i) { return v(i) < nearest; }),
                             zero);
            }
            if (zero != hi) {
                const double nearest = v(*zero);
                offer_values(
                    zero, std::partition_point(zero, hi, [&](std::uint32_t i) { return v(i) <= nearest; }));
            }
        }
    }
    // Covers entries appended after the order was made, or the whole list without one. NaN entries
    // left out of the order need no visit here, since they are never within the threshold.
    for (std::size_t i = first_scanned; i < candidates.size(); ++i)
        for (std::size_t j = 0; j < probes.size(); ++j)
            offer(candidates[i].value - probes[j], i, j);
    return best;
}

// `value` is the coordinate being aligned; `low` and `high` are the extent across it, used for the
// length of the drawn line.
struct Probe {
    double value, low, high;
};

// Draws one line per probe that lies on a candidate, stretched over the probe and the candidates
// it meets. A probe at x = 50 spanning y 0 to 10 and a candidate at x = 50 spanning 100 to 120
// give a line from 0 to 120.
void lines_for(std::span<const Probe> probes, std::span<const SnapCandidate> candidates, bool vertical,
               std::vector<OverlayItem>& out, const SnapAxisOrder* order = nullptr) {
    const bool indexed = order && order->count <= candidates.size();
    for (const Probe& p : probes) {
        double low = p.low, high = p.high;
        bool any = false;
        const auto take = [&](const SnapCandidate& c) {
            if (std::abs(c.value - p.value) > kOnLine) return;
            any = true;
            low = std::min(low, c.low);
            high = std::max(high, c.high);
        };
        if (indexed && std::isfinite(p.value)) {
            const std::vector<std::uint32_t>& sorted = order->sorted;
            const auto lo = std::partition_point(sorted.begin(), sorted.end(), [&](std::uint32_t i) {
                return candidates[i].value - p.value < -kOnLine;
            });
            for (auto it = lo; it != sorted.end() && candidates[*it].value - p.value <= kOnLine; ++it)
                take(candidates[*it]);
            // A NaN is never farther than kOnLine: the scan counts it, so this does.
            for (std::uint32_t i : order->nan)
                take(candidates[i]);
            for (std::size_t i = order->count; i < candidates.size(); ++i)
                take(candidates[i]);
        } else {
            for (const SnapCandidate& c : candidates)
                take(c);
        }
        if (!any) continue;
        out.push_back(
            {std::nullopt,
             vertical ? geom::Rect{p.value, low, p.value, high} : geom::Rect{low, p.value, high, p.value},
             false});
    }
}

// The order start, centre, end matters: at equal distance to the same candidate, align_axis
// prefers the lower probe index.
std::vector<Probe> x_probes(const geom::Rect& b) {
    return {{b.x0, b.y0, b.y1}, {(b.x0 + b.x1) / 2, b.y0, b.y1}, {b.x1, b.y0, b.y1}};
}
std::vector<Probe> y_probes(const geom::Rect& b) {
    return {{b.y0, b.x0, b.x1}, {(b.y0 + b.y1) / 2, b.x0, b.x1}, {b.y1, b.x0, b.x1}};
}
std::vector<double> values(std::span<const Probe> probes) {
    std::vector<double> out;
    for (const Probe& p : probes)
        out.push_back(p.value);
    return out;
}

std::vector<SpacingPosition> context_spacing_positions(const SnapContext& c, const SnapIndex* index,
                                                       const geom::Rect& m, bool horizontal);

std::optional<double> nearest_spacing(const SnapContext& c, const SnapIndex* index, const geom::Rect& moving,
                                      bool horizontal, double threshold) {
    std::optional<double> best;
    for (const SpacingPosition& p : context_spacing_positions(c, index, moving, horizontal)) {
        if (!(std::abs(p.offset) <= threshold)) continue;
        // The strict comparison keeps the first of equally near positions, so the order in which
        // spacing_positions adds them decides ties.
        if (!best || std::abs(p.offset) < std::abs(*best)) best = p.offset;
    }
    return best;
}

void spacing_labels(const SnapContext& c, const SnapIndex* index, const geom::Rect& box, bool horizontal,
                    std::vector<OverlayItem>& out) {
    for (const SpacingPosition& p : context_spacing_positions(c, index, box, horizontal)) {
        // Run on the corrected box, so an offset near zero means the equal gaps really hold there.
        // The limit is kOnLine and not the snapping threshold; otherwise gaps that are merely
        // close would be labelled as equal.
        if (!(std::abs(p.offset) < kOnLine)) continue;
        for (const SpacingGap& g : {p.first, p.second}) {
            OverlayItem item{
                gap_label(std::abs(g.to - g.from)),
                horizontal ? geom::Rect{g.from, g.at, g.to, g.at} : geom::Rect{g.at, g.from, g.at, g.to},
                false};
            // A box in the middle of an evenly spaced row satisfies several positions that share a
            // gap, which would otherwise be labelled twice.
            if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(std::move(item));
        }
    }
}

void items_to_page(const SnapContext& c, std::vector<OverlayItem>& items) {
    if (is_identity(c.transform)) return;
    for (OverlayItem& item : items) {
        // Just the two end corners are mapped, since these boxes are lines. Under a rotated
        // transform the result holds the line's ends, so x0 may exceed x1 and must not be read as
        // a normalised rectangle.
        const geom::Point a = c.transform.apply(geom::Point{item.box.x0, item.box.y0});
        const geom::Point b = c.transform.apply(geom::Point{item.box.x1, item.box.y1});
        item.box = {a.x, a.y, b.x, b.y};
    }
}

geom::Vec2 to_page(const SnapContext& c, double ox, double oy) {
    // A correction is a displacement, so the translation is left out; adding it would throw the
    // dragged layers off by the parent's position.
    return {ox * c.transform.a + oy * c.transform.c, ox * c.transform.b + oy * c.transform.d};
}

}  // namespace

// Records a box twice over: as three lines per axis for alignment and as a whole for equal
// spacing. Calling this after indexing is allowed for by the queries, which scan whatever lies
// past the indexed count.
void add_box_candidates(SnapContext& c, const geom::Rect& b) {
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    for (double v : {b.x0, cx, b.x1})
        c.xs.push_back({v, b.y0, b.y1});
    for (double v : {b.y0, cy, b.y1})
        c.ys.push_back({v, b.x0, b.x1});
    c.boxes.push_back(b);
}

namespace {

// Bits that order as the values do, -0 and +0 as one (no NaN comes here).
std::uint64_t order_bits(double v) {
    // Adding 0.0 turns −0 into +0. Negative values have their bits inverted, so larger magnitudes
    // come first, and others get the top bit set, which puts them above the negatives: −2, −1, 0,
    // 1 give rising keys.
    const auto bits = std::bit_cast<std::uint64_t>(v + 0.0);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The indexes of `keyed` (given in index order) by value, then index.
std::vector<std::uint32_t> sorted_by_value(const std::vector<std::pair<double, std::uint32_t>>& keyed) {
    // Few are sorted as pairs: the radix passes' counts would cost more.
    if (keyed.size() < 4096) {
        // Pairs compare by value, then index, and treat −0 and +0 as equal, so this gives the same
        // order as the radix passes below.
        std::vector<std::pair<double, std::uint32_t>> pairs = keyed;
        std::sort(pairs.begin(), pairs.end());
        std::vector<std::uint32_t> out;
        out.reserve(pairs.size());
        for (const auto& k : pairs)
            out.push_back(k.second);
        return out;
    }
    struct Item {
        std::uint64_t key;
        std::uint32_t at;
    };
    std::vector<Item> items(keyed.size()), spare(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        items[i] = {order_bits(keyed[i].first), keyed[i].second};
    constexpr int kDigit = 16;
    std::vector<std::size_t> count((std::size_t{1} << kDigit) + 1);
    // Four passes from the lowest digit up. They work because a pass keeps the order of items with
    // equal digits; that is also what leaves equal values in index order.
    for (int shift = 0; shift < 64; shift += kDigit) {
        std::fill(count.begin(), count.end(), 0);
        for (const Item& it : items)
            ++count[((it.key >> shift) & 0xffff) + 1];
        // A digit every item shares leaves the order as it is.
        if (!items.empty() && count[((items[0].key >> shift) & 0xffff) + 1] == items.size()) continue;
        // Counts sit one place late, so after summing, count[d] is where the first item with digit
        // d goes. Digits 2, 0, 2 give start 0 for digit 0 and start 1 for digit 2.
        for (std::size_t d = 1; d < count.size(); ++d)
            count[d] += count[d - 1];
        for (const Item& it : items)
            spare[count[(it.key >> shift) & 0xffff]++] = it;
        items.swap(spare);
    }
    std::vector<std::uint32_t> out;
    out.reserve(items.size());
    for (const Item& it : items)
        out.push_back(it.at);
    return out;
}

// Boxes from which the index's orders are made on several threads.
constexpr std::size_t kSnapIndexSideBySide = 50'000;

base::ThreadPool& snap_index_pool() {
    // Created on first use and shared afterwards. hardware_concurrency may report 0, which the
    // clamp raises to 1; there are four orders to build, so more than four threads would have
    // nothing to do.
    static base::ThreadPool pool("brendosta-snap",
                                 std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4),
                                 [](std::string_view name) { platform::set_current_thread_name(name); });
    return pool;
}

}  // namespace

SnapIndex index_snap_context(const SnapContext& c) {
    constexpr std::size_t kMaxIndexed = std::numeric_limits<std::uint32_t>::max();
    SnapIndex index;
    // Positions are stored in 32 bits, so a context with more entries than that gets an index with
    // no orders built.
    if (c.xs.size() > kMaxIndexed || c.ys.size() > kMaxIndexed || c.boxes.size() > kMaxIndexed) return index;
    // Sorted by value, then index: a stable radix sort of the values' order bits, taken in index order.
    const auto by_key = [](std::vector<std::pair<double, std::uint32_t>>& keyed) {
        return sorted_by_value(keyed);
    };
    const auto axis_order = [&](std::span<const SnapCandidate> candidates) {
        SnapAxisOrder order;
        order.count = candidates.size();
        std::vector<std::pair<double, std::uint32_t>> keyed;
        keyed.reserve(candidates.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const auto at = static_cast<std::uint32_t>(i);
            // NaN has no place in a sorted order and would break the binary searches; these
            // entries are listed apart because lines_for still counts them.
            if (std::isnan(candidates[i].value))
                order.nan.push_back(at);
            else
                keyed.emplace_back(candidates[i].value, at);
        }
        order.sorted = by_key(keyed);
        return order;
    };
    // Sorts boxes by their starting edge across the axis of movement. `reach` bounds the length of
    // the sorted ones, which lets a query skip those starting too early to touch the moving box;
    // longer ones go to `wide` and are looked at on every query. Without this split a single huge
    // box would stretch the search over nearly everything.
    const auto box_order = [&](bool horizontal) {
        SnapBoxOrder order;
        const auto low = [&](const geom::Rect& r) { return horizontal ? r.y0 : r.x0; };
        const auto high = [&](const geom::Rect& r) { return horizontal ? r.y1 : r.x1; };
        std::vector<double> lengths;
        for (const geom::Rect& r : c.boxes)
            if (std::isfinite(high(r) - low(r))) lengths.push_back(high(r) - low(r));
        if (!lengths.empty()) {
            // The longest but one in a hundred: the rest are few and looked at on every query.
            const auto at = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() * 99 / 100);
            std::nth_element(lengths.begin(), at, lengths.end());
            order.reach = std::max(0.0, *at);
        }
        std::vector<std::pair<double, std::uint32_t>> keyed;
        keyed.reserve(c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            const geom::Rect& r = c.boxes[i];
            // A NaN edge never overlaps the moving box across.
            if (std::isnan(low(r)) || std::isnan(high(r))) continue;
            const double length = high(r) - low(r);
            const auto at = static_cast<std::uint32_t>(i);
            if (std::isfinite(length) && length <= order.reach)
                keyed.emplace_back(low(r), at);
            else
                order.wide.push_back(at);
        }
        order.sorted = by_key(keyed);
        return order;
    };
    index.boxes = c.boxes.size();
    // The parts write to different members of the index and only read the context, so they need no
    // lock when run side by side.
    const auto part = [&](std::size_t i) {
        if (i == 0) index.xs = axis_order(c.xs);
        if (i == 1) index.ys = axis_order(c.ys);
        if (i == 2) index.horizontal = box_order(true);
        if (i == 3) index.vertical = box_order(false);
    };
    // The four orders are apart: on a page of a million layers each takes a fair part of the press that
    // starts a drag, so they are made side by side there.
    if (c.boxes.size() >= kSnapIndexSideBySide && !base::ThreadPool::in_parallel_region()) {
        snap_index_pool().parallel_for(4, part);
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            part(i);
    }
    return index;
}

SnapContext snap_context_for_moving(const model::Document& doc, model::NodeId container,
                                    std::span<const model::NodeId> moving) {
    geom::Affine t = geom::Affine::identity();
    if (!moving.empty()) {
        const model::NodeRecord first = model::node_by_id(doc, moving.front());
        if (first && first->parent && *first->parent != container) {
            const model::NodeRecord parent = model::node_by_id(doc, *first->parent);
            if (parent && !model::is_kind<model::Page>(parent->kind)) {
                const geom::Affine m = model::node_transform_to_page(doc, parent->id);
                // Snap space takes the parent's axes only if the parent is rotated or skewed. A
                // parent that is merely shifted or scaled has both off-diagonal terms at zero, and
                // the page's axes serve.
                if (std::abs(m.b) >= 1e-7 || std::abs(m.c) >= 1e-7) t = m;
            }
        }
    }
    return build_snap_context(doc, container, moving, t);
}

SnapContext build_snap_context(const model::Document& doc, model::NodeId container,
                               std::span<const model::NodeId> moving, const geom::Affine& to_page) {
    SnapContext c;
    c.transform = to_page;
    const geom::Affine from_page = to_page.inverse();
    for (model::NodeId id : moving) {
        // Layers that are missing or have no finite box are skipped. If none remains, `moving`
        // stays unset and snap_moving_box returns no correction.
        if (auto b = snap_box(doc, id, from_page)) c.moving = c.moving ? c.moving->union_with(*b) : *b;
    }
    auto is_moving = [&](model::NodeId id) {
        return std::find(moving.begin(), moving.end(), id) != moving.end();
    };

    if (!moving.empty()) {
        const model::NodeRecord first = model::node_by_id(doc, moving.front());
        if (first && first->parent && *first->parent != container) {
            const model::NodeRecord parent = model::node_by_id(doc, *first->parent);
            if (parent && !model::is_kind<model::Page>(parent->kind)) {
                if (auto b = snap_box(doc, parent->id, from_page)) {
                    const double cx = (b->x0 + b->x1) / 2, cy = (b->y0 + b->y1) / 2;
                    // The parent offers its edges and centre lines for alignment but is not added
                    // to `boxes`: it surrounds the moving layers and is no neighbour to space them
                    // against.
                    for (double v : {b->x0, cx, b->x1})
                        c.xs.push_back({v, b->y0, b->y1});
                    for (double v : {b->y0, cy, b->y1})
                        c.ys.push_back({v, b->x0, b->x1});
                    // The parent's layout grid lines (none when it is rotated on the page).
                    const layout::SnapLines lines = layout::layout_grid_snap_lines(
                        doc, parent->id, from_page * model::node_transform_to_page(doc, parent->id));
                    for (double v : lines.xs)
                        c.xs.push_back({v, b->y0, b->y1});
                    for (double v : lines.ys)
                        c.ys.push_back({v, b->x0, b->x1});
                }
            }
        }
    }
    const model::NodeRecord a = model::node_by_id(doc, container);
    if (!a) return c;
    // A page's child is placed by its own transform: the walk up to the page is not taken for each.
    const bool on_page = model::is_kind<model::Page>(a->kind);
    // Three lines a box on each axis: made in place rather than grown, which on a large page moves the
    // candidates again and again.
    c.xs.reserve(c.xs.size() + 3 * a->children.size());
    c.ys.reserve(c.ys.size() + 3 * a->children.size());
    c.boxes.reserve(c.boxes.size() + a->children.size());
    for (model::NodeId child : a->children) {
        // A moving layer left among the candidates would hold the selection at its starting place.
        if (is_moving(child)) continue;
        const model::NodeRecord n = model::node_by_id(doc, child);
        if (!n || !n->visible) continue;
        // The same product as the walk's, which starts from the identity.
        const auto b = on_page ? snap_box_of(*n, from_page * (n->transform * geom::Affine{}))
                               : snap_box(doc, child, from_page);
        if (b) add_box_candidates(c, *b);
    }
    add_guides(c, doc, container, from_page, std::nullopt);
    // The top-level frame the container lies in brings its guides, over its own box.
    model::NodeId top = container;
    // Climbs until the parent is a page. The step limit ends the walk if the parent links form a
    // loop.
    for (std::size_t step = 0; step < 10001; ++step) {
        const model::NodeRecord n = model::node_by_id(doc, top);
        if (!n || !n->parent) break;
        const model::NodeRecord p = model::node_by_id(doc, *n->parent);
        if (!p) break;
        if (model::is_kind<model::Page>(p->kind)) {
            // If the container is itself the top-level frame, its guides were added above with the
            // full reach, and a second set is not wanted.
            if (top != container) {
                if (auto b = snap_box(doc, top, from_page)) add_guides(c, doc, top, from_page, b);
            }
            break;
        }
        top = p->id;
    }
    return c;
}

namespace {

// Equal-spacing positions among the boxes `each` visits, in their order in the context.
template <class EachBox>
std::vector<SpacingPosition> spacing_positions(const geom::Rect& m, bool horizontal, EachBox&& each) {
    // A box seen along the axis being spaced: `start` and `end` lie along it, `low` and `high`
    // across it, so the code below serves both directions.
    struct Span {
        double start, end, low, high;
    };
    auto span_of = [&](const geom::Rect& r) {
        return horizontal ? Span{r.x0, r.x1, r.y0, r.y1} : Span{r.y0, r.y1, r.x0, r.x1};
    };
    const Span mv = span_of(m);
    // Only the two nearest either side are read: they are kept as the boxes go by, in the order a stable
    // sort of those in view would give them (nearest first, then in the context's order).
    std::vector<Span> before, after;
    const auto keep_nearest = [](std::vector<Span>& two, const Span& s, auto&& nearer) {
        // The comparisons are strict, so of equally near boxes the one visited first stays ahead.
        // The result thus depends on the visiting order, which callers must keep the same as the
        // context's.
        if (two.empty() || nearer(s, two[0])) {
            two.insert(two.begin(), s);
        } else if (two.size() < 2 || nearer(s, two[1])) {
            two.insert(two.begin() + 1, s);
        }
        if (two.size() > 2) two.pop_back();
    };
    each([&](const geom::Rect& r) {
        const Span s = span_of(r);
        // Only boxes that overlap the moving one across the axis are neighbours; touching edges do
        // not count, and NaN edges fail the test too.
        if (!(s.low < mv.high && s.high > mv.low)) return;
        if ((s.start + s.end) / 2 < (mv.start + mv.end) / 2)
            keep_nearest(before, s, [](const Span& a, const Span& b) { return a.end > b.end; });
        else
            keep_nearest(after, s, [](const Span& a, const Span& b) { return a.start < b.start; });
    });
    const double len = mv.end - mv.start;
    auto at = [](const Span& a, const Span& b) {
        // The middle of the band two boxes share across the axis, where the gap's line is drawn;
        // if they share none, the middle of the space between them.
        return (std::max(a.low, b.low) + std::min(a.high, b.high)) / 2;
    };
    const Span moved_at{0, 0, mv.low, mv.high};
    std::vector<SpacingPosition> out;
    auto keep = [&](double start, SpacingGap g1, SpacingGap g2) {
        const double off = start - mv.start;
        if (std::isfinite(off)) out.push_back({off, g1, g2});
    };
    // Centred between the neighbours, if it fits with room to spare. With one ending at 100, the
    // other starting at 200 and a length of 40, the start is 130 and both gaps are 30.
    if (!before.empty() && !after.empty() && len < after[0].start - before[0].end) {
        const double start = (after[0].start + before[0].end - len) / 2;
        keep(start, {before[0].end, start, at(before[0], moved_at)},
             {start + len, after[0].start, at(after[0], moved_at)});
    }
    // Repeats the gap of the two boxes before it: spans 0 to 50 and 70 to 120 have a gap of 20, so
    // the moving box starts at 140. Boxes that touch or overlap have no gap to repeat.
    if (before.size() >= 2 && before[0].start > before[1].end) {
        const double start = before[0].end + (before[0].start - before[1].end);
        keep(start, {before[1].end, before[0].start, at(before[1], before[0])},
             {before[0].end, start, at(before[0], moved_at)});
    }
    // The same on the other side, with the moving length taken off as well: a box from 200 to 250,
    // the next starting at 280 and a length of 40 give a start of 200 − 30 − 40 = 130.
    if (after.size() >= 2 && after[0].end < after[1].start) {
        const double start = after[0].start - (after[1].start - after[0].end) - len;
        keep(start, {start + len, after[0].start, at(after[0], moved_at)},
             {after[0].end, after[1].start, at(after[0], after[1])});
    }
    return out;
}

// The boxes of the context across from the moving box `m`, in the context's order: through the order
// by start across, the few near `m`, else all.
std::vector<SpacingPosition> context_spacing_positions(const SnapContext& c, const SnapIndex* index,
                                                       const geom::Rect& m, bool horizontal) {
    if (!index) return equal_spacing_positions(c.boxes, m, horizontal);
    const SnapBoxOrder& order = horizontal ? index->horizontal : index->vertical;
    const std::size_t covered = index->boxes;
    // An index covering more boxes than the context holds no longer fits it, so the full scan is
    // used instead.
    if (covered > c.boxes.size() || !std::isfinite(order.reach))
        return equal_spacing_positions(c.boxes, m, horizontal);
    const auto low_of = [&](std::uint32_t i) { return horizontal ? c.boxes[i].y0 : c.boxes[i].x0; };
    const double low = horizontal ? m.y0 : m.x0, high = horizontal ? m.y1 : m.x1;
    // A box that reaches past `low` starts at most `reach` before it; the margin covers rounding.
    const double from = low - order.reach - (std::abs(low) + order.reach) * 1e-9 - 1e-9;
    std::vector<std::uint32_t> near;
    const auto lo = std::partition_point(order.sorted.begin(), order.sorted.end(),
                                         [&](std::uint32_t i) { return low_of(i) < from; });
    for (auto it = lo; it != order.sorted.end() && low_of(*it) < high; ++it)
        near.push_back(*it);
    near.insert(near.end(), order.wide.begin(), order.wide.end());
    // Ties go to the box visited first, so the hits are put back in index order, wide ones
    // included; without this the indexed answer could differ from the full scan's.
    std::sort(near.begin(), near.end());
    return spacing_positions(m, horizontal, [&](auto&& visit) {
        for (std::uint32_t i : near)
            visit(c.boxes[i]);
        for (std::size_t i = covered; i < c.boxes.size(); ++i)
            visit(c.boxes[i]);
    });
}

}  // namespace

std::vector<SpacingPosition> equal_spacing_positions(std::span<const geom::Rect> boxes, const geom::Rect& m,
                                                     bool horizontal) {
    return spacing_positions(m, horizontal, [&](auto&& visit) {
        for (const geom::Rect& r : boxes)
            visit(r);
    });
}

std::string gap_label(double length) {
    // Rounded to two decimals before the test for a whole number, so 12.004 is written as 12 while
    // 12.346 becomes 12.35. The limit of 1e15 keeps infinite and huge values away from the integer
    // cast.
    const double v = std::round(length * 100) / 100;
    if (v == std::floor(v) && std::abs(v) < 1e15) return base::format_int(static_cast<std::int64_t>(v));
    return base::format_positional(v);
}

SnapResult snap_moving_box(const SnapContext& c, double dx, double dy, double threshold,
                           const SnapIndex* index) {
    if (!c.moving) return {};
    const geom::Affine inv = c.transform.inverse();
    // The drag is converted as a direction, so the transform's translation has no part in it.
    const geom::Vec2 d = inv.apply(geom::Vec2{dx, dy});
    geom::Rect box{c.moving->x0 + d.x, c.moving->y0 + d.y, c.moving->x1 + d.x, c.moving->y1 + d.y};
    const auto xp = x_probes(box), yp = y_probes(box);
    const auto ax = align_axis(c.xs, values(xp), threshold, index ? &index->xs : nullptr);
    const auto ay = align_axis(c.ys, values(yp), threshold, index ? &index->ys : nullptr);
    const auto sx = nearest_spacing(c, index, box, true, threshold);
    const auto sy = nearest_spacing(c, index, box, false, threshold);
    auto choose = [](std::optional<double> align, std::optional<double> spacing) {
        // Equal spacing must be strictly nearer to beat an alignment: alignment 3 and spacing −2
        // give −2, while 2 against 2 keeps the alignment. The two axes are chosen independently.
        if (spacing && (!align || std::abs(*spacing) < std::abs(*align))) return *spacing;
        return align.value_or(0.0);
    };
    const double ox = choose(ax, sx), oy = choose(ay, sy);
    box = {box.x0 + ox, box.y0 + oy, box.x1 + ox, box.y1 + oy};
    SnapResult r;
    // Lines and labels are worked out afresh from the corrected box, not from the winning
    // candidate. They therefore include other lines it happens to meet, and drop spacings that no
    // longer hold because the shift on the other axis changed its neighbours.
    lines_for(x_probes(box), c.xs, true, r.items, index ? &index->xs : nullptr);
    lines_for(y_probes(box), c.ys, false, r.items, index ? &index->ys : nullptr);
    spacing_labels(c, index, box, true, r.items);
    spacing_labels(c, index, box, false, r.items);
    items_to_page(c, r.items);
    r.correction = to_page(c, ox, oy);
    return r;
}

SnapResult snap_point(const SnapContext& c, geom::Point point, double threshold) {
    const geom::Point p = c.transform.inverse().apply(point);
    const double px[] = {p.x}, py[] = {p.y};
    // A single probe per axis, and no equal spacing, since a point has no length to fit between
    // boxes. No candidate in reach means no shift on that axis.
    const double ox = align_axis(c.xs, px, threshold).value_or(0.0);
    const double oy = align_axis(c.ys, py, threshold).value_or(0.0);
    const geom::Point q{p.x + ox, p.y + oy};
    SnapResult r;
    const Probe xp[] = {{q.x, q.y, q.y}}, yp[] = {{q.y, q.x, q.x}};
    lines_for(xp, c.xs, true, r.items);
    lines_for(yp, c.ys, false, r.items);
    items_to_page(c, r.items);
    r.correction = to_page(c, ox, oy);
    return r;
}

// Works directly in snap space: unlike the two functions above, it applies no transform to the
// points, offsets or items. The offsets stay optional so that a caller can tell an axis with no
// candidate in reach from one already aligned, which gives 0.
PointSetSnap snap_point_set(const SnapContext& c, std::span<const geom::Point> points, double threshold) {
    std::vector<Probe> xp, yp;
    for (const geom::Point& p : points) {
        xp.push_back({p.x, p.y, p.y});
        yp.push_back({p.y, p.x, p.x});
    }
    PointSetSnap r;
    r.x = align_axis(c.xs, values(xp), threshold);
    r.y = align_axis(c.ys, values(yp), threshold);
    for (Probe& p : xp)
        p.value += r.x.value_or(0.0);
    for (Probe& p : yp)
        p.value += r.y.value_or(0.0);
    lines_for(xp, c.xs, true, r.items);
    lines_for(yp, c.ys, false, r.items);
    for (const geom::Point& p : points) {
        const geom::Point q{p.x + r.x.value_or(0.0), p.y + r.y.value_or(0.0)};
        // The context's points do not pull here; they only get a marker of zero size when a moved
        // point lands on one. The search stops at the first hit, and points that coincide share
        // one marker.
        for (const geom::Point& s : c.points) {
            if (std::hypot(q.x - s.x, q.y - s.y) > kOnLine) continue;
            OverlayItem marker{std::nullopt, {q.x, q.y, q.x, q.y}, false};
            if (std::find(r.items.begin(), r.items.end(), marker) == r.items.end()) r.items.push_back(marker);
            break;
        }
    }
    return r;
}

PointsSnap snap_points(const SnapContext& context, std::span<const geom::Point> moving, double scale,
                       bool snap_objects, std::optional<geom::Point> reference, bool snap_pixels,
                       std::uint8_t axes) {
    // Points past the limit neither snap nor get marks, which bounds the work per query; the
    // minimum keeps the span within the list.
    const std::span<const geom::Point> points = moving.first(std::min(moving.size(), kMaxSnapMovingPoints));
    PointsSnap out;
    std::optional<double> x, y;
    PointSetSnap snapped;
    if (snap_objects) {
        // The reach is 5 divided by the scale, so it shrinks as the view is enlarged: 2.5 units at
        // scale 2. The floor avoids dividing by zero.
        snapped = snap_point_set(context, points, 5 / std::max(scale, 1e-6));
        x = snapped.x;
        y = snapped.y;
    }
    out.dx = x.value_or(0);
    out.dy = y.value_or(0);
    if (snap_pixels && reference && std::isfinite(reference->x) && std::isfinite(reference->y)) {
        // Pixel rounding fills in only for an axis where no object snap was found: a reference at
        // 10.3 then gives −0.3. An object snap of exactly 0 still counts as found and blocks the
        // rounding.
        if (!x) out.dx = std::round(reference->x) - reference->x;
        if (!y) out.dy = std::round(reference->y) - reference->y;
    }
    // 0 holds x still and 1 holds y still; other values leave both free. This comes last so that
    // neither kind of snap can move a held axis.
    if (axes == 0) out.dx = 0;
    if (axes == 1) out.dy = 0;
    if (snap_objects) {
        // Moved by the snap itself, the points are those the snap already marked: its marks stand.
        if (out.dx == x.value_or(0) && out.dy == y.value_or(0)) {
            out.items = std::move(snapped.items);
            return out;
        }
        std::vector<geom::Point> moved(points.begin(), points.end());
        for (geom::Point& p : moved) {
            p.x += out.dx;
            p.y += out.dy;
        }
        // A threshold of 0 finds no further shift beyond an exact match, so this pass just
        // collects the marks for where the points finally lie.
        out.items = snap_point_set(context, moved, 0).items;
    }
    return out;
}

SnapSwitches snap_switches(const ViewState* view, bool objects_off) {
    // Without a view, pixel snapping is on and objects follow the caller's switch. With one,
    // objects_off can turn object snapping off but never on, and it leaves pixel snapping alone.
    if (view == nullptr) return {!objects_off, true};
    return {view->snap_objects && !objects_off, view->snap_pixel};
}

}  // namespace brendosta::engine
