#include "ui/panels/comments/pin_clusters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brendosta::ui {
namespace {

// Moves the last of `run[0..last]` back to its place in the rising order of the others: slots list
// their clusters in creation order, so that the first within the distance is the one a point joins.
void insert_in_order(std::uint32_t* run, std::size_t last) {
    const std::uint32_t k = run[last];
    for (; last > 0 && run[last - 1] > k; --last)
        run[last] = run[last - 1];
    run[last] = k;
}

// Cells a little more than twice the reach wide. Slot (s, t) lists the clusters whose centre lies in the
// cells s..s+1 × t..t+1: a point's reach spans two cells each way, so all the centres within reach of it
// are in the one slot of the cell its reach starts in, and the search reads one short run of indexes
// whose centres it can compare side by side. Each cluster is listed in four slots, oldest first.
struct DenseSlots {
    // A slot's room; a crowd of centres past it (clusters packed closer than the distance) takes the map.
    static constexpr std::size_t kRoom = 30;
    DenseSlots(double x0, double y0, double cell, std::int64_t w, std::int64_t h)
        : x0(x0),
          y0(y0),
          inv(1 / cell),
          w(static_cast<std::size_t>(w)),
          counts(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(w * h))),
          items(std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(w * h) * kRoom)) {}
    double x0, y0, inv;
    std::size_t w;
    std::unique_ptr<std::uint8_t[]> counts;
    std::unique_ptr<std::uint32_t[]> items;
};

// What the pass over DenseSlots works with, copied out of it so that the stores into the clusters can't
// be taken for changes of it. Coordinates count from a corner two cells and the reach short of the
// extent: never below zero, a cut is a floor.
struct SlotView {
    double x0, y0, inv;
    std::size_t w;
    std::uint8_t* counts;
    std::uint32_t* items;
    std::size_t slot_of(double x, double y) const {
        // Through a signed cut, which takes one instruction where an unsigned one takes a dozen.
        const auto s = static_cast<std::int64_t>((x - x0) * inv),
                   t = static_cast<std::int64_t>((y - y0) * inv);
        return static_cast<std::size_t>(t) * w + static_cast<std::size_t>(s);
    }
    bool add(std::size_t slot, std::uint32_t k) const {
        std::uint8_t& count = counts[slot];
        if (count == DenseSlots::kRoom) return false;
        std::uint32_t* run = items + slot * DenseSlots::kRoom;
        std::size_t at = count++;
        for (; at > 0 && run[at - 1] > k; --at)
            run[at] = run[at - 1];
        run[at] = k;
        return true;
    }
    void remove(std::size_t slot, std::uint32_t k) const {
        std::uint32_t* run = items + slot * DenseSlots::kRoom;
        const std::size_t count = counts[slot];
        std::size_t at = 0;
        while (at < count && run[at] != k)
            ++at;
        if (at == count) return;
        for (; at + 1 < count; ++at)
            run[at] = run[at + 1];
        counts[slot] = static_cast<std::uint8_t>(count - 1);
    }
    // Lists cluster k in the four slots of the cell `slot`; false when one is full.
    bool link(std::size_t slot, std::uint32_t k) const {
        return add(slot, k) && add(slot - 1, k) && add(slot - w, k) && add(slot - w - 1, k);
    }
    // The same for a cluster newer than all listed, which goes last in each.
    bool link_newest(std::size_t slot, std::uint32_t k) const {
        for (const std::size_t t : {slot, slot - 1, slot - w, slot - w - 1}) {
            if (counts[t] == DenseSlots::kRoom) return false;
            items[t * DenseSlots::kRoom + counts[t]++] = k;
        }
        return true;
    }
    void unlink(std::size_t slot, std::uint32_t k) const {
        remove(slot, k);
        remove(slot - 1, k);
        remove(slot - w, k);
        remove(slot - w - 1, k);
    }
    // Lists cluster k in the four slots of the cell `to` instead of those of `from`. A mean that crosses
    // into the next cell keeps the two slots both cells share: they hold it where it was, in order.
    // False when a slot it enters is full.
    bool move(std::size_t from, std::size_t to, std::uint32_t k) const {
        if (to == from + 1 || to + 1 == from) {
            const std::size_t gone = to > from ? from - 1 : from, come = to > from ? to : to - 1;
            remove(gone, k);
            remove(gone - w, k);
            return add(come, k) && add(come - w, k);
        }
        if (to == from + w || to + w == from) {
            const std::size_t gone = to > from ? from - w : from, come = to > from ? to : to - w;
            remove(gone, k);
            remove(gone - 1, k);
            return add(come, k) && add(come - 1, k);
        }
        unlink(from, k);
        return link(to, k);
    }
};

// The used slots in a map, for pins spread far apart (a deep zoom) or crowded.
class SparseSlots {
  public:
    explicit SparseSlots(double cell) : cell_(cell) {}
    std::int64_t cx(double x) const { return coord(x); }
    std::int64_t cy(double y) const { return coord(y); }
    std::span<const std::uint32_t> items(std::int64_t sx, std::int64_t sy) const {
        const auto it = slots_.find({sx, sy});
        if (it == slots_.end()) return {};
        return it->second;
    }
    bool add(std::int64_t sx, std::int64_t sy, std::uint32_t k) {
        std::vector<std::uint32_t>& run = slots_[{sx, sy}];
        run.push_back(k);
        insert_in_order(run.data(), run.size() - 1);
        return true;
    }
    void remove(std::int64_t sx, std::int64_t sy, std::uint32_t k) {
        std::vector<std::uint32_t>& run = slots_[{sx, sy}];
        const auto it = std::find(run.begin(), run.end(), k);
        if (it != run.end()) run.erase(it);
    }

  private:
    struct Key {
        std::int64_t x = 0, y = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^
                                              static_cast<std::uint64_t>(k.y));
        }
    };
    std::int64_t coord(double v) const {
        const double c = std::floor(v / cell_);
        if (!(c > -1e15)) return static_cast<std::int64_t>(-1e15);  // also not a number
        return static_cast<std::int64_t>(std::min(c, 1e15));
    }
    double cell_;
    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> slots_;
};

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
    std::int64_t cell_x = 0, cell_y = 0;  // the cell of its centre
};

// False when a slot ran out of room.
template <bool kNote, class Slots>
bool cluster_into(const std::vector<geom::Point>& points, double distance, double reach, Slots& slots,
                  Clustering& out, std::vector<NearMiss>* near) {
    std::vector<ClusterCentre>& clusters = out.clusters;
    std::vector<HotCentre> hot;
    hot.reserve(points.size());
    clusters.clear();
    clusters.reserve(points.size());
    out.of.resize(points.size());
    if (near) near->clear();
    const double d2 = distance * distance;
    // Near misses in squares: |e² − d²| < (2d + band) band holds for every |e − d| < band.
    const double band2 = (2 * distance + kNearBand) * kNearBand;
    bool room = true;
    const auto link = [&](std::uint32_t k) {
        HotCentre& h = hot[k];
        h.cell_x = slots.cx(h.cx);
        h.cell_y = slots.cy(h.cy);
        room = slots.add(h.cell_x, h.cell_y, k) && slots.add(h.cell_x - 1, h.cell_y, k) &&
               slots.add(h.cell_x, h.cell_y - 1, k) && slots.add(h.cell_x - 1, h.cell_y - 1, k) && room;
    };
    const auto unlink = [&](std::uint32_t k) {
        const HotCentre& h = hot[k];
        slots.remove(h.cell_x, h.cell_y, k);
        slots.remove(h.cell_x - 1, h.cell_y, k);
        slots.remove(h.cell_x, h.cell_y - 1, k);
        slots.remove(h.cell_x - 1, h.cell_y - 1, k);
    };
    for (std::size_t i = 0; i < points.size() && room; ++i) {
        const geom::Point p = points[i];
        std::uint32_t best = kNoCluster;
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y);
        if (finite) {
            // One slot unless rounding far from the origin stretches the reach over a third cell.
            const std::int64_t s0 = slots.cx(p.x - reach), s1 = slots.cx(p.x + reach);
            const std::int64_t t0 = slots.cy(p.y - reach), t1 = slots.cy(p.y + reach);
            for (std::int64_t t = t0; t <= t1; t += 2)
                for (std::int64_t s = s0; s <= s1; s += 2)
                    for (const std::uint32_t k : slots.items(s, t)) {
                        const HotCentre& c = hot[k];
                        const double ex = c.cx - p.x, ey = c.cy - p.y;
                        const double e2 = ex * ex + ey * ey;
                        if constexpr (kNote) {
                            if (std::fabs(e2 - d2) < band2)
                                near->push_back({static_cast<std::uint32_t>(i), k, e2 < d2});
                            best = e2 < d2 ? std::min(best, k) : best;
                        } else if (e2 < d2) {
                            // The slot's first within the distance is its oldest: the rest can't win.
                            best = std::min(best, k);
                            break;
                        }
                    }
        }
        if (best == kNoCluster) {
            best = static_cast<std::uint32_t>(clusters.size());
            clusters.push_back({p.x, p.y, p.x, p.y, 1, i});
            HotCentre& h = hot.emplace_back();
            h.cx = p.x;
            h.cy = p.y;
            if (finite) link(best);
        } else {
            ClusterCentre& c = clusters[best];
            join(c, p);
            HotCentre& h = hot[best];
            h.cx = c.cx;
            h.cy = c.cy;
            if (slots.cx(c.cx) != h.cell_x || slots.cy(c.cy) != h.cell_y) {
                unlink(best);
                link(best);
            }
        }
        out.of[i] = best;
    }
    return room;
}

// The pass over the flat grid, as cluster_into does it over any slots, with the centres compact by
// themselves and each cluster's cell kept as one slot index; false when a slot ran out of room. The grid
// lies near the origin, where rounding never stretches a reach over a third cell nor puts a mean of
// points outside the margins, and its points are finite or left out: so are the means.
// Out of line, apart from the map's pass, so that its values fit in registers.
template <bool kNote>
[[gnu::noinline]] bool cluster_dense(const std::vector<geom::Point>& points, double distance, double reach,
                                     DenseSlots& grid, Clustering& out, std::vector<NearMiss>* near) {
    struct Centre {
        double x, y;
    };
    // The count as a double, exact below 2^53 points, which the mean divides by without a conversion.
    struct Sums {
        double x, y, n;
        std::size_t first, slot;
    };
    const std::size_t n = points.size();
    // Room for a cluster per point, touched only as clusters come: no growth on the loop's way, whose
    // call would have its values kept in memory rather than in registers.
    const auto centres = std::make_unique_for_overwrite<Centre[]>(n);
    const auto sums = std::make_unique_for_overwrite<Sums[]>(n);
    const SlotView slots{grid.x0, grid.y0, grid.inv, grid.w, grid.counts.get(), grid.items.get()};
    out.of.resize(n);
    std::uint32_t* const of = out.of.data();
    const geom::Point* const at = points.data();
    const double d2 = distance * distance;
    const double band2 = (2 * distance + kNearBand) * kNearBand;
    constexpr std::size_t kBlock = 6;  // about what a slot holds where pins crowd
    std::uint32_t made = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double px = at[i].x, py = at[i].y;
        std::uint32_t best = kNoCluster;
        const bool finite = (px - px) + (py - py) == 0;  // neither infinite nor not a number
        if (finite) {
            const std::size_t slot = slots.slot_of(px - reach, py - reach);
            const std::uint32_t* run = slots.items + slot * DenseSlots::kRoom;
            const std::size_t count = slots.counts[slot];
            std::size_t q = 0;
            if (!kNote && count) {
                // The first few compared at once, the first within the distance picked from the bits:
                // it falls anywhere among them, and a branch on each comparison would guess wrong
                // most times. The last of a shorter run stands in for the places past its end: its
                // bit is set only when its own is.
                const std::size_t last = count - 1;
                unsigned within = 0;
#if defined(__SSE2__)
                // Two at a time: the same differences, squares and sums as one at a time.
                const __m128d p = _mm_set_pd(py, px), limit = _mm_set1_pd(d2);
                for (std::size_t b = 0; b < kBlock; b += 2) {
                    const std::uint32_t k0 = run[std::min(b, last)], k1 = run[std::min(b + 1, last)];
                    const __m128d e0 = _mm_sub_pd(_mm_loadu_pd(&centres[k0].x), p);
                    const __m128d e1 = _mm_sub_pd(_mm_loadu_pd(&centres[k1].x), p);
                    const __m128d s0 = _mm_mul_pd(e0, e0), s1 = _mm_mul_pd(e1, e1);
                    const __m128d e2 = _mm_add_pd(_mm_unpacklo_pd(s0, s1), _mm_unpackhi_pd(s0, s1));
                    within |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(e2, limit))) << b;
                }
#else
                for (std::size_t b = 0; b < kBlock; ++b) {
                    const std::uint32_t k = run[std::min(b, last)];
                    const double ex = centres[k].x - px, ey = centres[k].y - py;
                    within |= static_cast<unsigned>(ex * ex + ey * ey < d2) << b;
                }
#endif
                if (within) best = run[std::countr_zero(within)];
                q = within ? count : kBlock;
            }
            for (; q < count; ++q) {
                const std::uint32_t k = run[q];
                const double ex = centres[k].x - px, ey = centres[k].y - py;
                const double e2 = ex * ex + ey * ey;
                if constexpr (kNote) {
                    if (std::fabs(e2 - d2) < band2)
                        near->push_back({static_cast<std::uint32_t>(i), k, e2 < d2});
                    if (e2 < d2) best = std::min(best, k);
                } else if (e2 < d2) {
                    best = k;  // the oldest within the distance: the rest can't win
                    break;
                }
            }
        }
        if (best == kNoCluster) {
            best = made++;
            centres[best] = {px, py};
            sums[best] = {px, py, 1, i, 0};
            if (finite) {
                const std::size_t slot = slots.slot_of(px, py);
                if (!slots.link_newest(slot, best)) return false;
                sums[best].slot = slot;
            }
        } else {
            Sums& s = sums[best];
            s.x += px;
            s.y += py;
            s.n += 1;
            const Centre c{s.x / s.n, s.y / s.n};
            centres[best] = c;
            const std::size_t slot = slots.slot_of(c.x, c.y);
            if (slot != s.slot) {
                if (!slots.move(s.slot, slot, best)) return false;
                s.slot = slot;
            }
        }
        of[i] = best;
    }
    out.clusters.resize(made);
    for (std::uint32_t k = 0; k < made; ++k) {
        const Sums& s = sums[k];
        out.clusters[k] = {s.x, s.y, centres[k].x, centres[k].y, static_cast<std::size_t>(s.n), s.first};
    }
    return true;
}

template <bool kNote>
Clustering cluster_with(const std::vector<geom::Point>& points, double distance,
                        std::vector<NearMiss>* near) {
    Clustering out;
    if (near) near->clear();
    if (!(distance > 0) || !std::isfinite(distance)) {
        // No grid for a distance of nothing or of everything: each point against every cluster.
        out.of.reserve(points.size());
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
    // A little past the distance, so that rounding never leaves a cell out; the cells a little wider than
    // twice that, so that a reach spans two of them.
    const double reach = distance * 1.0001 + (kNote ? 2 * kNearBand : 0), cell = 2 * reach * 1.0001;
    // The extent of the finite points. A coordinate that is not a number drops out of each comparison;
    // only an infinite one needs the walk that leaves such points out.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Both coordinates at once; a lane's minimum keeps the kept value when the point's is not a number.
    __m128d low = _mm_set1_pd(x0), high = _mm_set1_pd(x1);
    for (; i < points.size(); ++i) {
        const __m128d p = _mm_loadu_pd(&points[i].x);
        low = _mm_min_pd(p, low);
        high = _mm_max_pd(p, high);
    }
    x0 = _mm_cvtsd_f64(low);
    y0 = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
    x1 = _mm_cvtsd_f64(high);
    y1 = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
#endif
    for (; i < points.size(); ++i) {
        const geom::Point& p = points[i];
        x0 = p.x < x0 ? p.x : x0;
        y0 = p.y < y0 ? p.y : y0;
        x1 = p.x > x1 ? p.x : x1;
        y1 = p.y > y1 ? p.y : y1;
    }
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) {
        x0 = y0 = std::numeric_limits<double>::infinity();
        x1 = y1 = -x0;
        for (const geom::Point& p : points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    // Far from the origin a cell's width is lost to rounding, and the margins with it.
    if (x0 <= x1 && std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}) <= 1e9) {
        // A grid a few cells per point at most. The corner lies two cells and the reach short of the
        // extent, so that a mean rounded a little outside it, and the slots left of and above its cell,
        // still fall inside.
        const double ox = x0 - reach - 2 * cell, oy = y0 - reach - 2 * cell;
        const double w = std::floor((x1 + reach - ox) / cell) + 3;
        const double h = std::floor((y1 + reach - oy) / cell) + 3;
        if (w * h <= 4.0 * static_cast<double>(points.size()) + 4096) {
            DenseSlots slots(ox, oy, cell, static_cast<std::int64_t>(w), static_cast<std::int64_t>(h));
            if (cluster_dense<kNote>(points, distance, reach, slots, out, near)) return out;
        }
    }
    SparseSlots slots(cell);
    cluster_into<kNote>(points, distance, reach, slots, out, near);
    return out;
}

}  // namespace

Clustering cluster_greedily(const std::vector<geom::Point>& points, double distance,
                            std::vector<NearMiss>* near) {
    return near ? cluster_with<true>(points, distance, near) : cluster_with<false>(points, distance, nullptr);
}

// cluster_again's grids, one reach wide, over a pass's points by their place and over its sums after each
// join by their mean. Each cell lists its items in rising order with room to spare, so that the next call
// moves the few items a change reaches instead of building the grids again. Positions outside the extent
// fall in its edge cells.
struct ClusterGrids {
    class Cells {
      public:
        // False when the extent needs more than `limit` cells.
        bool frame(double x0, double y0, double x1, double y1, double cell, double limit) {
            x0_ = x0 - cell;
            y0_ = y0 - cell;
            inv_ = 1 / cell;
            const double w = std::floor((x1 - x0_) * inv_) + 3, h = std::floor((y1 - y0_) * inv_) + 3;
            if (!(w * h <= limit)) return false;
            w_ = static_cast<std::int64_t>(w);
            h_ = static_cast<std::int64_t>(h);
            return true;
        }
        // kNoCluster for a position that is not finite.
        std::uint32_t cell_of(geom::Point p) const {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return kNoCluster;
            return static_cast<std::uint32_t>(row(p.y) * w_ + col(p.x));
        }
        // Items 0..count at `at(i)`, each cell with room for half as many again and a few.
        template <class At>
        void fill(std::size_t count, At at) {
            const auto cells = static_cast<std::size_t>(w_ * h_);
            std::vector<std::uint32_t> cell(count);
            count_.assign(cells, 0);
            for (std::size_t i = 0; i < count; ++i) {
                cell[i] = cell_of(at(i));
                if (cell[i] != kNoCluster) ++count_[cell[i]];
            }
            // Filled again after a cell ran full: each keeps the room it had, so that items going back
            // and forth between two frames' places find it the next time.
            std::vector<std::uint32_t> had;
            if (start_.size() == cells + 1) had.swap(start_);
            start_.resize(cells + 1);
            std::uint32_t room = 0;
            for (std::size_t c = 0; c < cells; ++c) {
                start_[c] = room;
                room += std::max(count_[c] + count_[c] / 2 + 4, had.empty() ? 0 : had[c + 1] - had[c]);
            }
            start_[cells] = room;
            items_.resize(room);
            std::fill(count_.begin(), count_.end(), 0);
            for (std::size_t i = 0; i < count; ++i)
                if (cell[i] != kNoCluster)
                    items_[start_[cell[i]] + count_[cell[i]]++] = static_cast<std::uint32_t>(i);
        }
        // False when the cell is full.
        bool insert(std::uint32_t cell, std::uint32_t item) {
            if (cell == kNoCluster) return true;
            std::uint32_t* run = items_.data() + start_[cell];
            if (start_[cell] + count_[cell] == start_[cell + 1]) return false;
            std::uint32_t k = count_[cell]++;
            for (; k > 0 && run[k - 1] > item; --k)
                run[k] = run[k - 1];
            run[k] = item;
            return true;
        }
        void remove(std::uint32_t cell, std::uint32_t item) {
            if (cell == kNoCluster) return;
            std::uint32_t* run = items_.data() + start_[cell];
            std::uint32_t* end = run + count_[cell];
            std::uint32_t* it = std::find(run, end, item);
            if (it == end) return;
            std::copy(it + 1, end, it);
            --count_[cell];
        }
        // Each item i becomes `to[i]`; rising, so every cell keeps its order.
        void renumber(const std::vector<std::uint32_t>& to) {
            for (std::size_t c = 0; c < count_.size(); ++c)
                for (std::uint32_t k = start_[c]; k < start_[c] + count_[c]; ++k)
                    items_[k] = to[items_[k]];
        }
        // Calls `fn(item)` for the items of the cells within `reach` of (x, y), each cell's in order, until
        // it answers false for that cell.
        template <class Fn>
        void visit(double x, double y, double reach, Fn fn) const {
            const std::int64_t c0 = col(x - reach), c1 = col(x + reach);
            const std::int64_t r0 = row(y - reach), r1 = row(y + reach);
            for (std::int64_t r = r0; r <= r1; ++r)
                for (std::int64_t c = c0; c <= c1; ++c) {
                    const auto cell = static_cast<std::size_t>(r * w_ + c);
                    const std::uint32_t* run = items_.data() + start_[cell];
                    for (std::uint32_t k = 0; k < count_[cell]; ++k)
                        if (!fn(run[k])) break;
                }
        }

      private:
        // Positions given are finite.
        static std::int64_t clamped(double v, std::int64_t n) {
            return static_cast<std::int64_t>(std::clamp(v, 0.0, static_cast<double>(n - 1)));
        }
        std::int64_t col(double x) const { return clamped((x - x0_) * inv_, w_); }
        std::int64_t row(double y) const { return clamped((y - y0_) * inv_, h_); }
        double x0_ = 0, y0_ = 0, inv_ = 1;
        std::int64_t w_ = 1, h_ = 1;
        std::vector<std::uint32_t> start_, count_, items_;
    };
    Cells points, states;
    std::size_t count = 0;  // the points of the pass they are of
    double distance = 0;
};

namespace {

// A cluster whose members differ between the two passes: its state in the new one.
struct Diverged {
    std::uint32_t id = 0;
    bool alive = false;  // it exists in the new pass by now
    double sx = 0, sy = 0, cx = 0, cy = 0;
    std::size_t n = 0;
    std::uint32_t last = kNoCluster;  // its last member so far, by index in the new pass
};

// 1 / n for the small counts most clusters have, where a product stands in for a quotient.
const std::array<double, 256>& reciprocals() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (std::size_t k = 1; k < t.size(); ++k)
            t[k] = 1 / static_cast<double>(k);
        return t;
    }();
    return table;
}

// The sums after each join and each member's next one, as the earlier pass made them.
void replay(const std::vector<geom::Point>& points, const Clustering& c, std::vector<ClusterSums>& joined,
            std::vector<std::uint32_t>& next) {
    const std::size_t n = points.size();
    joined.resize(n);
    next.assign(n, static_cast<std::uint32_t>(n));
    std::vector<std::uint32_t> last(c.clusters.size());
    std::vector<ClusterSums> now(c.clusters.size(), ClusterSums{0, 0, 0});
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t k = c.of[j];
        ClusterSums& s = now[k];
        if (s.n == 0) {
            s = {points[j].x, points[j].y, 1};
        } else {
            s.sx += points[j].x;
            s.sy += points[j].y;
            ++s.n;
            next[last[k]] = static_cast<std::uint32_t>(j);
        }
        last[k] = static_cast<std::uint32_t>(j);
        joined[j] = s;
    }
}

// Whether the cluster numbers rise in creation order and each cluster's first member is recorded.
bool numbered_in_order(const Clustering& c) {
    std::size_t made = 0;
    for (std::size_t j = 0; j < c.of.size(); ++j) {
        const std::uint32_t k = c.of[j];
        if (k > made || k >= c.clusters.size()) return false;
        if (k == made) {
            if (c.clusters[k].first != j) return false;
            ++made;
        }
    }
    return made == c.clusters.size();
}

}  // namespace

// The passes over `before` and `after` agree on a cluster (clean) while its members so far are the same
// points: a point's choice can differ only where a cluster that diverged lies within the distance of it,
// in either pass, at its turn. So every cluster that diverges marks the points near each centre it had
// in the earlier pass from then on and each centre it takes in the new one; only those points, and the
// added ones, are decided again, against the clean clusters as the earlier pass had them at that turn
// (its states after each join, in a grid by their centres) and the diverged ones as they are now.
bool cluster_again(const std::vector<geom::Point>& before, Clustering& old,
                   const std::vector<geom::Point>& after, std::span<const std::int32_t> was, double distance,
                   Clustering& out) {
    const std::size_t n = before.size(), m = after.size();
    if (!(distance > 0) || !std::isfinite(distance) || old.of.size() != n || was.size() != m) return false;
    if (n >= kNoCluster || m >= kNoCluster) return false;
    const auto none = static_cast<std::uint32_t>(n);  // no next member
    const std::size_t old_count = old.clusters.size();
    // The sums after each join and the next members, kept from the last pass again or worked out.
    std::vector<ClusterSums> replayed_joined;
    std::vector<std::uint32_t> replayed_next;
    const bool kept = old.joined.size() == n && old.next.size() == n;
    if (!kept) {
        if (!numbered_in_order(old)) return false;
        replay(before, old, replayed_joined, replayed_next);
    }
    const std::vector<ClusterSums>& joined = kept ? old.joined : replayed_joined;
    const std::vector<std::uint32_t>& next_member = kept ? old.next : replayed_next;
    // Each point of `before` that stays, by its index in `after`; whether all keep their indexes; the
    // points added (or moved) and removed (or moved). The points the pass visits are marked in `stops`:
    // those added, and for the points removed the first point after them that stays, where the pass
    // meets their absence.
    std::vector<std::uint32_t> new_of(n, kNoCluster);
    std::vector<std::uint32_t> added, removed;
    std::vector<std::uint64_t> stops((m + 63) / 64, 0);
    const auto stop_at = [&](std::size_t i) { stops[i >> 6] |= std::uint64_t{1} << (i & 63); };
    bool same_indexes = m == n;
    std::int64_t last = -1;
    for (std::size_t i = 0; i < m; ++i) {
        const std::int32_t w = was[i];
        if (w < 0) {
            added.push_back(static_cast<std::uint32_t>(i));
            stop_at(i);
            continue;
        }
        if (static_cast<std::size_t>(w) >= n || w <= last) return false;
        if (w > last + 1) stop_at(i);
        for (std::int64_t j = last + 1; j < w; ++j)
            removed.push_back(static_cast<std::uint32_t>(j));
        last = w;
        new_of[static_cast<std::size_t>(w)] = static_cast<std::uint32_t>(i);
        same_indexes = same_indexes && static_cast<std::size_t>(w) == i;
    }
    for (auto j = static_cast<std::size_t>(last + 1); j < n; ++j)
        removed.push_back(static_cast<std::uint32_t>(j));
    // Up to the first change both passes are one.
    std::size_t start = 0;
    while (start < m && was[start] == static_cast<std::int32_t>(start))
        ++start;
    const double reach = distance * 1.0001, d2 = distance * distance, mark2 = reach * reach;
    // The earlier pass's states by their centres: a product for the quotient may put a centre in a
    // neighbouring cell only when it lies within the searches' margin of the edge.
    const std::array<double, 256>& recip = reciprocals();
    const auto centre = [&](const ClusterSums& c) {
        const double inv = c.n < recip.size() ? recip[c.n] : 1 / static_cast<double>(c.n);
        return geom::Point{c.sx * inv, c.sy * inv};
    };
    // The grids of the last call, taken: brought up to `after` for `out`, or dropped. They hold the
    // points of `before` (a point changed stays in its old cell while the pass marks, and is passed
    // over there) and every state of the earlier pass (a search passes over the ones superseded).
    std::shared_ptr<ClusterGrids> grids = std::move(old.grids);
    old.grids.reset();
    const bool reuse = kept && grids && grids->count == n && grids->distance == distance;
    // Far from the origin rounding outgrows the margins of the grids: the whole pass is left to such
    // views. The points kept were measured when they came.
    // (A coordinate that is not a number drops out of each min and max; an infinite one fails the test.)
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    const auto extend = [&](geom::Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    if (!reuse)
        for (std::size_t j = 0; j < n; ++j)
            extend(before[j]);
    if (reuse)
        for (const std::uint32_t i : added)
            extend(after[i]);
    else
        for (std::size_t i = start; i < m; ++i)
            extend(after[i]);
    if (!(x0 <= x1)) x0 = y0 = x1 = y1 = 0;
    if (!(std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}) <= 1e9)) return false;
    if (!reuse) {
        grids = std::make_shared<ClusterGrids>();
        const double limit = 4.0 * static_cast<double>(std::max(n, m)) + 4096;
        if (!grids->points.frame(x0, y0, x1, y1, reach, limit)) return false;
        grids->states = grids->points;
        grids->points.fill(n, [&](std::size_t j) { return before[j]; });
        grids->states.fill(n, [&](std::size_t j) { return centre(joined[j]); });
        grids->count = n;
        grids->distance = distance;
    } else if (grids.use_count() > 1) {
        grids = std::make_shared<ClusterGrids>(*grids);  // another copy of the clustering holds them
    }
    const ClusterGrids::Cells& points = grids->points;
    const ClusterGrids::Cells& states = grids->states;

    // Past these the change reached too far to gain over the whole pass.
    const std::size_t max_decided = 32 + m / 8, max_diverged = 48 + m / 100, max_marks = 64 + m / 2;
    // A cluster's place in the new pass's creation order is the index of the point that made it: a clean
    // cluster, and a diverged one that lived before its turn, keep the point that started it; one made
    // anew (numbered from old_count on) has the point that decided it.
    std::vector<std::int32_t> diverged_at(old_count, -1);  // index in `diverged`, per cluster
    std::vector<Diverged> diverged;
    std::vector<std::uint32_t> made_by;
    const auto key = [&](std::uint32_t k) {
        return k < old_count ? new_of[old.clusters[k].first] : made_by[k - old_count];
    };
    std::vector<std::uint8_t> recheck(m, 0);
    // What the visits change: each point that joined a cluster that diverged or is new, with its state;
    // the next members that differ, in the order set; the earlier states that no longer hold.
    struct Moved {
        std::uint32_t i = 0, id = 0;
        ClusterSums sums;
    };
    std::vector<Moved> moved;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    std::vector<std::uint32_t> gone;
    const auto end = static_cast<std::uint32_t>(m);  // no next member in the new pass
    std::size_t decided = 0, marks = 0;
    bool failed = false;

    const auto mark = [&](double cx, double cy, std::size_t from) {
        if (++marks > max_marks) failed = true;
        if (failed || !std::isfinite(cx) || !std::isfinite(cy)) return;
        // The points added or moved are decided again all the same.
        points.visit(cx, cy, reach, [&](std::uint32_t j) {
            const std::uint32_t i = new_of[j];
            if (i == kNoCluster || i < from) return true;
            const double ex = cx - before[j].x, ey = cy - before[j].y;
            if (ex * ex + ey * ey < mark2) {
                recheck[i] = 1;
                stop_at(i);
            }
            return true;
        });
    };
    // Cluster k of the earlier pass diverges at its turn `turn`: its state then, and every state it
    // had from then on marks the points near it; its members from then on are decided again.
    const auto diverge = [&](std::uint32_t k, std::size_t turn, std::size_t from) {
        if (diverged_at[k] >= 0) return;
        if (diverged.size() >= max_diverged) {
            failed = true;
            return;
        }
        Diverged d{k, false};
        auto j = static_cast<std::uint32_t>(old.clusters[k].first);
        if (j < turn) {
            while (next_member[j] < turn)
                j = next_member[j];
            const ClusterSums& c = joined[j];
            d.alive = true;
            d.sx = c.sx;
            d.sy = c.sy;
            d.n = c.n;
            d.cx = c.cx();
            d.cy = c.cy();
            d.last = new_of[j];
            links.push_back({d.last, end});
        }
        diverged_at[k] = static_cast<std::int32_t>(diverged.size());
        diverged.push_back(d);
        for (; j != none; j = next_member[j]) {
            mark(joined[j].cx(), joined[j].cy(), from);
            if (j < turn) continue;
            gone.push_back(j);
            if (new_of[j] != kNoCluster && new_of[j] >= from) {
                recheck[new_of[j]] = 1;
                stop_at(new_of[j]);
            }
        }
    };
    // The first cluster in the new pass's creation order whose centre at this turn lies within the
    // distance of p: the clean ones as the earlier pass had them before its point `turn`.
    const auto decide = [&](geom::Point p, std::size_t turn) {
        std::uint32_t best = kNoCluster, best_key = kNoCluster;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return best;
        states.visit(p.x, p.y, reach, [&](std::uint32_t j) {
            if (j >= turn) return false;
            if (next_member[j] < turn) return true;  // a later state holds
            const std::uint32_t k = old.of[j];
            if (diverged_at[k] >= 0) return true;
            const std::uint32_t made = key(k);
            if (made == kNoCluster) failed = true;  // a clean cluster keeps its first point
            const double ex = joined[j].cx() - p.x, ey = joined[j].cy() - p.y;
            if (ex * ex + ey * ey < d2 && made < best_key) {
                best = k;
                best_key = made;
            }
            return true;
        });
        for (const Diverged& d : diverged) {
            if (!d.alive) continue;
            const double ex = d.cx - p.x, ey = d.cy - p.y;
            if (ex * ex + ey * ey < d2 && key(d.id) < best_key) {
                best = d.id;
                best_key = key(d.id);
            }
        }
        return best;
    };
    const auto join_diverged = [&](std::uint32_t id, geom::Point p, std::size_t i) {
        Diverged& d = diverged[static_cast<std::size_t>(diverged_at[id])];
        d.sx += p.x;
        d.sy += p.y;
        ++d.n;
        d.cx = d.sx / static_cast<double>(d.n);
        d.cy = d.sy / static_cast<double>(d.n);
        if (d.last != kNoCluster) links.push_back({d.last, static_cast<std::uint32_t>(i)});
        d.last = static_cast<std::uint32_t>(i);
        moved.push_back({static_cast<std::uint32_t>(i), id, {d.sx, d.sy, d.n}});
        mark(d.cx, d.cy, i + 1);
    };
    const auto start_diverged = [&](geom::Point p, std::size_t i) {
        const auto id = static_cast<std::uint32_t>(diverged_at.size());
        diverged_at.push_back(static_cast<std::int32_t>(diverged.size()));
        made_by.push_back(static_cast<std::uint32_t>(i));
        Diverged& d = diverged.emplace_back(Diverged{id, true, p.x, p.y, p.x, p.y, 1});
        d.last = static_cast<std::uint32_t>(i);
        moved.push_back({static_cast<std::uint32_t>(i), id, {p.x, p.y, 1}});
        mark(p.x, p.y, i + 1);
    };
    // The next point to visit from i on.
    const auto next_stop = [&](std::size_t i) {
        while (i < m) {
            const std::uint64_t word = stops[i >> 6] >> (i & 63);
            if (word) return i + static_cast<std::size_t>(std::countr_zero(word));
            i = (i | 63) + 1;
        }
        return m;
    };

    // The pass visits only the points a change reaches; the others keep their clusters.
    std::size_t next_removed = 0;  // in `removed`
    for (std::size_t i = next_stop(start); i < m && !failed; i = next_stop(i + 1)) {
        const std::int32_t w = was[i];
        const geom::Point p = after[i];
        std::size_t turn = 0;
        std::uint32_t mine = kNoCluster;  // its cluster in the earlier pass
        if (w >= 0) {
            const auto r = static_cast<std::size_t>(w);
            // The points of the earlier pass between the last kept and this one were removed.
            for (; next_removed < removed.size() && removed[next_removed] < r; ++next_removed)
                diverge(old.of[removed[next_removed]], removed[next_removed], i);
            turn = r;
            mine = old.of[r];
            if (!recheck[i] && diverged_at[mine] < 0) continue;
        } else {
            // Its turn follows the last point before it that stays.
            std::size_t q = i;
            while (q > 0 && was[q - 1] < 0)
                --q;
            turn = q == 0 ? 0 : static_cast<std::size_t>(was[q - 1]) + 1;
        }
        if (++decided > max_decided) return false;
        const std::uint32_t to = decide(p, turn);
        if (failed) break;
        const bool clean = mine != kNoCluster && diverged_at[mine] < 0;
        if (to == kNoCluster) {
            if (clean && old.clusters[mine].first == turn) continue;  // it starts its cluster, as before
            if (mine != kNoCluster) diverge(mine, turn, i + 1);
            start_diverged(p, i);
            continue;
        }
        if (clean && to == mine) continue;
        if (mine != kNoCluster && to != mine) diverge(mine, turn, i + 1);
        if (to < old_count) diverge(to, turn, i + 1);
        if (failed) break;
        join_diverged(to, p, i);
    }
    // The points of the earlier pass after the last kept one were removed: their clusters lost them.
    for (; next_removed < removed.size() && !failed; ++next_removed)
        diverge(old.of[removed[next_removed]], removed[next_removed], m);
    if (failed) return false;

    // The clusters in creation order: the clean ones in their earlier order with their sums, and among
    // them the diverged and new ones that live, by the points that made them.
    std::vector<std::uint32_t> fresh;
    for (const Diverged& d : diverged)
        if (d.alive) fresh.push_back(d.id);
    std::sort(fresh.begin(), fresh.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    std::vector<std::uint32_t> number(diverged_at.size(), kNoCluster);
    out.clusters.clear();
    out.clusters.reserve(old_count + fresh.size());
    out.kept_from.clear();
    out.kept_from.reserve(old_count + fresh.size());
    const auto put_fresh = [&](std::uint32_t id) {
        const Diverged& d = diverged[static_cast<std::size_t>(diverged_at[id])];
        number[id] = static_cast<std::uint32_t>(out.clusters.size());
        const double count = static_cast<double>(d.n);
        out.clusters.push_back({d.sx, d.sy, d.sx / count, d.sy / count, d.n, key(id)});
        out.kept_from.push_back(kNoCluster);
    };
    std::size_t f = 0;
    for (std::uint32_t k = 0; k < old_count; ++k) {
        if (diverged_at[k] >= 0) continue;
        const std::uint32_t made = key(k);
        for (; f < fresh.size() && key(fresh[f]) < made; ++f)
            put_fresh(fresh[f]);
        number[k] = static_cast<std::uint32_t>(out.clusters.size());
        ClusterCentre& c = out.clusters.emplace_back(old.clusters[k]);
        c.first = made;
        out.kept_from.push_back(k);
    }
    for (; f < fresh.size(); ++f)
        put_fresh(fresh[f]);
    // The grids lose the points removed or moved and the states that no longer hold.
    ClusterGrids& g = *grids;
    for (const std::uint32_t j : removed)
        g.points.remove(g.points.cell_of(before[j]), j);
    for (const std::uint32_t j : gone)
        g.states.remove(g.states.cell_of(centre(joined[j])), j);
    // Each point's cluster, state and next member: the earlier pass's where it stayed (taken whole
    // when no index moved: `old` keeps its clusters, which the next call replays), then the points
    // moved and the links that changed.
    out.of.resize(m);
    if (same_indexes) {
        out.joined = std::move(kept ? old.joined : replayed_joined);
        out.next = std::move(kept ? old.next : replayed_next);
        for (std::size_t i = 0; i < m; ++i)
            out.of[i] = number[old.of[i]];
    } else {
        out.joined.resize(m);
        out.next.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            const std::int32_t w = was[i];
            if (w < 0) continue;
            const auto r = static_cast<std::size_t>(w);
            out.of[i] = number[old.of[r]];
            out.joined[i] = joined[r];
            out.next[i] = next_member[r] == none ? end : new_of[next_member[r]];
        }
    }
    for (const Moved& v : moved) {
        out.of[v.i] = number[v.id];
        out.joined[v.i] = v.sums;
        out.next[v.i] = end;
    }
    for (const auto& [from, to] : links)
        out.next[from] = to;
    // The rest take their new indexes and the new ones go in; a full cell has the grid filled again.
    if (!same_indexes) {
        g.points.renumber(new_of);
        g.states.renumber(new_of);
    }
    bool room = true;
    for (const std::uint32_t i : added)
        room = g.points.insert(g.points.cell_of(after[i]), i) && room;
    if (!room) g.points.fill(m, [&](std::size_t i) { return after[i]; });
    room = true;
    for (const Moved& v : moved)
        room = g.states.insert(g.states.cell_of(centre(v.sums)), v.i) && room;
    if (!room) g.states.fill(m, [&](std::size_t i) { return centre(out.joined[i]); });
    g.count = m;
    out.grids = std::move(grids);
    return true;
}

}  // namespace brendosta::ui
