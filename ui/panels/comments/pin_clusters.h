#pragma once
// The greedy clustering of pin centres, whole or again after a few pins changed: each point joins the
// first cluster (in creation order) whose running mean lies closer than the distance, else starts one.
// Both ways give the same clusters, bit for bit, as the plain pass that compares every point with every
// cluster.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "geom/geom.h"

namespace brendosta::ui {

struct ClusterCentre {
    double sx = 0, sy = 0;  // sums of the members
    double cx = 0, cy = 0;  // their mean
    std::size_t n = 0;
    std::size_t first = 0;  // the point that started it
};

// A cluster's sums once a point joined it.
struct ClusterSums {
    double sx = 0, sy = 0;
    std::size_t n = 0;
    double cx() const { return sx / static_cast<double>(n); }
    double cy() const { return sy / static_cast<double>(n); }
};

struct ClusterGrids;

struct Clustering {
    std::vector<std::uint32_t> of;  // each point's cluster
    std::vector<ClusterCentre> clusters;
    // Left by cluster_again for the next call, empty after the whole pass: each point's cluster sums
    // once it joined, and the next member of its cluster (the number of points after the last).
    std::vector<ClusterSums> joined;
    std::vector<std::uint32_t> next;
    // Also from cluster_again: each cluster's number in the earlier pass when it has the same points,
    // else kNoCluster; and its grids, which the next call updates where the change reaches rather than
    // building them again.
    std::vector<std::uint32_t> kept_from;
    std::shared_ptr<ClusterGrids> grids;
};

inline constexpr std::uint32_t kNoCluster = std::numeric_limits<std::uint32_t>::max();

// A comparison of the greedy pass that came within kNearBand of the distance: the point, the cluster it
// was measured against, and whether it lay closer than the distance.
struct NearMiss {
    std::uint32_t point = 0, cluster = 0;
    bool within = false;
};

// A pass that notes its near misses may be kept across pans: every other comparison keeps its outcome
// while all points move by one amount give or take less than half the band, and the near misses are
// measured again. Its search reaches past the distance by twice the band, so a cluster never measured
// lies farther still.
inline constexpr double kNearBand = 0.05;

// The whole pass; with `near`, the comparisons close to the distance are noted there in point order.
Clustering cluster_greedily(const std::vector<geom::Point>& points, double distance,
                            std::vector<NearMiss>* near = nullptr);

// The pass over `after` from the pass `old` made over `before`, deciding again only the points a change
// can reach: `was[i]` is the index in `before` of the i-th point when it is the same pin at the
// same point, else −1 (a pin added or moved); the indexes given rise with i, and a point of `before`
// that none names was removed. False when the change reaches too many points to gain over the whole
// pass, or the points spread too far for a grid; `out` is then unspecified. The grids `old` keeps pass to
// `out`, or are dropped, and so may the states and next members it keeps (a later call from `old` works
// them out again).
bool cluster_again(const std::vector<geom::Point>& before, Clustering& old,
                   const std::vector<geom::Point>& after, std::span<const std::int32_t> was, double distance,
                   Clustering& out);

}  // namespace brendosta::ui
