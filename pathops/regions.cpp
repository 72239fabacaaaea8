/*
 * Cuts overlapping filled paths into disjoint pieces on an integer grid and returns each with the
 * indices of the inputs that cover it. Inputs are validated, closed and counted before the first
 * sweep. Each is then reduced to plain contours, splits the pieces found so far and adds the part
 * no earlier input covered. All inputs share one grid and one curve index, so their points are
 * comparable and the final contours can be turned back into curves. A sweep that throws or reports
 * failure ends in the same error as bad input.
 */
#include "pathops/regions.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "geom/path_walk.h"
#include "pathops/clipper_bridge.h"

namespace brendosta::pathops {

namespace {

using ClipperLib::Paths;

// The arrangement is refined one input at a time: every piece so far is split into its part inside the
// new input and its part outside, and the input's part outside all earlier inputs becomes a piece of its
// own. Pieces never overlap, so each carries exactly one covering list.
struct Piece {
    // Stays ascending because inputs are taken in index order and each appends its own index at
    // the end.
    std::vector<std::uint32_t> key;
    Paths polys;
    // Bounds of polys, set anew whenever polys changes, as the overlap test relies on it to skip
    // sweeps.
    ClipperLib::IntRect box{};
};

// Boxes that merely touch count as overlapping; that costs a sweep but loses nothing.
bool overlaps(const ClipperLib::IntRect& a, const ClipperLib::IntRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// With an empty clip, a union just resolves the subject under its own fill rule. A failed sweep
// throws, which compute_path_regions turns into its error.
Paths run(ClipperLib::ClipType type, const Paths& subject, const Paths& clip,
          ClipperLib::PolyFillType subject_fill = ClipperLib::pftNonZero) {
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    if (!clip.empty()) c.AddPaths(clip, ClipperLib::ptClip, true);
    Paths out;
    if (!c.Execute(type, out, subject_fill, ClipperLib::pftNonZero)) throw std::runtime_error("sweep failed");
    return out;
}

ClipperLib::IntRect bounds_of(const Paths& p) {
    ClipperLib::Clipper c;
    c.AddPaths(p, ClipperLib::ptSubject, true);
    return c.GetBounds();
}

}  // namespace

tl::expected<std::vector<PathRegion>, InvalidCoordinates> compute_path_regions(
    std::span<const RegionInput> inputs) {
    const auto fail = tl::unexpected(InvalidCoordinates{});
    if (inputs.size() > kMaxRegionInputs) return fail;
    for (const RegionInput& in : inputs) {
        if (!geom::path_coords_valid(in.path)) return fail;
    }
    std::vector<geom::Path> closed;
    closed.reserve(inputs.size());
    bool any = false;
    for (const RegionInput& in : inputs) {
        closed.push_back(close_open_subpaths(in.path));
        any = any || !closed.back().empty();
    }
    if (!any) return std::vector<PathRegion>{};

    std::vector<const geom::Path*> all;
    for (const geom::Path& p : closed)
        all.push_back(&p);
    const detail::GridScale grid = detail::grid_scale_for(all);
    std::size_t points = 0;
    for (const geom::Path& p : closed) {
        const std::size_t n = detail::count_grid_points(p, grid);
        // Compares with what is left of the budget, so a saturated count cannot overflow the sum.
        if (n > kMaxRegionPoints - points) return fail;
        points += n;
    }

    detail::CurveIndex index;
    std::vector<PathRegion> regions;
    try {
        std::vector<Piece> pieces;
        Paths covered;
        // The key uses the position in the input span, so an input that covers no area is skipped
        // without shifting later indices.
        for (std::size_t i = 0; i < closed.size(); ++i) {
            const Paths raw = detail::to_grid(closed[i], grid, index);
            if (raw.empty()) continue;
            const auto fill = inputs[i].rule == model::WindingRule::evenOdd ? ClipperLib::pftEvenOdd
                                                                            : ClipperLib::pftNonZero;
            // The input as plain non-overlapping contours under its own fill rule.
            const Paths shape = run(ClipperLib::ctUnion, raw, {}, fill);
            if (shape.empty()) continue;
            const ClipperLib::IntRect box = bounds_of(shape);
            const auto idx = static_cast<std::uint32_t>(i);
            std::vector<Piece> next;
            next.reserve(pieces.size() + 1);
            // With one piece [0] and an overlapping input 1, this gives [0, 1] and [0]; the fresh
            // part below adds [1].
            for (Piece& piece : pieces) {
                if (!overlaps(piece.box, box)) {
                    next.push_back(std::move(piece));
                    continue;
                }
                Paths inside = run(ClipperLib::ctIntersection, piece.polys, shape);
                Paths outside = run(ClipperLib::ctDifference, piece.polys, shape);
                if (!inside.empty()) {
                    Piece in{piece.key, std::move(inside), {}};
                    in.key.push_back(idx);
                    in.box = bounds_of(in.polys);
                    next.push_back(std::move(in));
                }
                if (!outside.empty()) {
                    // The key may be moved only here, after the inside part has copied it.
                    Piece out{std::move(piece.key), std::move(outside), {}};
                    out.box = bounds_of(out.polys);
                    next.push_back(std::move(out));
                }
            }
            // Must run before the shape joins covered, or nothing would ever be fresh.
            Paths fresh = covered.empty() ? shape : run(ClipperLib::ctDifference, shape, covered);
            if (!fresh.empty()) {
                Piece f{{idx}, std::move(fresh), {}};
                f.box = bounds_of(f.polys);
                next.push_back(std::move(f));
            }
            // Checked after each input, since one input can split every piece in two.
            if (next.size() > kMaxRegionPieces) return fail;
            pieces = std::move(next);
            covered = covered.empty() ? shape : run(ClipperLib::ctUnion, covered, shape);
        }
        // No two pieces share a key, so the unstable sort still gives a single order.
        std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.key < b.key; });
        for (const Piece& piece : pieces) {
            ClipperLib::Clipper c;
            c.AddPaths(piece.polys, ClipperLib::ptSubject, true);
            // The tree tells outer contours from holes; a piece with several separate outers
            // becomes several regions with the same covering list.
            ClipperLib::PolyTree tree;
            if (!c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
                return fail;
            for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
                if (node->IsHole()) continue;
                PathRegion region;
                region.covering = piece.key;
                detail::append_contour(node->Contour, grid, index, region.path);
                // Children of an outer are its holes. Islands inside those holes come up later in
                // the walk as outers of their own.
                for (const ClipperLib::PolyNode* hole : node->Childs) {
                    detail::append_contour(hole->Contour, grid, index, region.path);
                }
                regions.push_back(std::move(region));
                if (regions.size() >= kMaxRegions) return regions;
            }
        }
    } catch (...) {
        return fail;
    }
    return regions;
}

}  // namespace brendosta::pathops
