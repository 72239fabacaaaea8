/*
 * Judges whether a subtree is plain enough to be drawn as flat rectangles, and fills such a
 * rectangle. The judgement recurses through visible children, stops at the first image-like paint,
 * mask or overlong descent, and keeps results in the caller's caches when they are given. Each
 * verdict carries the height it examined, because a result found near the top may not hold for the
 * same layer reached from deeper down. The fill stands apart from this: it snaps and clips the
 * edges, then blends each pixel by its covered area.
 */
#include "render/level_of_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/tree.h"
#include "render/draw.h"

namespace brendosta::render {

namespace {

bool image_like(const model::Paint& p) {
    return p.visible &&
           (model::paint_is<model::ImagePaint>(p.kind) || model::paint_is<model::PatternPaint>(p.kind));
}

bool any_image_like(const std::vector<model::Paint>& paints) {
    return std::any_of(paints.begin(), paints.end(), image_like);
}

bool own_paints_image_like(const model::Node& n) {
    if (any_image_like(n.fills) || any_image_like(n.strokes)) return true;
    if (const auto* t = std::get_if<model::Text>(&n.kind))
        for (const auto& run : (*t)->runs)
            if (run.style.fills && any_image_like(*run.style.fills)) return true;
    return false;
}

// Edges on the rasteriser's grid of 1/256 pixel: the last bits of a device coordinate depend on the
// view's origin, and coverages of exact halves would round either way from one origin to the next.
double snap_subpixel(double v) {
    // The negated test also returns NaN unchanged, and the bound keeps v * 256 within the range of
    // the integer cast below.
    if (!(std::fabs(v) < 1e12)) return v;
    // std::round, worked out inline: |v * 256| < 2^48, so the cut and the remainder are exact.
    const double x = v * 256;
    const double cut = std::copysign(double(std::int64_t(x)), x);
    // Ties go away from zero. For v = 10.3, x is 2636.8, the cut 2636 and the result 2637 / 256 =
    // 10.30078125.
    const double rounded = std::fabs(x - cut) >= 0.5 ? cut + std::copysign(1.0, x) : cut;
    return rounded / 256;
}

std::uint8_t channel(float v) {
    const double c = std::isnan(v) ? 0.0 : std::clamp(double(v), 0.0, 1.0);
    return std::uint8_t(std::clamp(c * 255 + 0.5, 0.0, 255.0));
}

}  // namespace

SimplicityVerdict subtree_simplicity(const model::Document& doc, const model::Node& node, std::uint64_t depth,
                                     DrawCaches* caches) {
    if (depth > kMaxSimplicityDepth) return {false, std::nullopt};
    const bool cached = caches && !node.children.empty();
    if (cached) {
        const auto it = caches->simplicity.find(node.id);
        // An entry serves only while its levels still fit under the limit from here: a height of
        // 10 is reused at depth 54 (64 - 54 = 10) but worked out again at depth 55.
        if (it != caches->simplicity.end() && it->second.second <= kMaxSimplicityDepth - depth)
            return {it->second.first, it->second.second};
    }
    SimplicityVerdict verdict{true, 0};
    if (own_paints_image_like(node)) {
        verdict = {false, 0};
    } else {
        for (model::NodeId id : node.children) {
            const model::Node* child =
                caches ? cached_node_lookup(*caches, doc, id) : model::node_by_id(doc, id).get();
            if (!child || !child->visible) continue;
            if (child->is_mask) {
                verdict.simple = false;
                break;
            }
            // The child's own look-ups and inserts happen here, after this node's read of the cache.
            const SimplicityVerdict below = subtree_simplicity(doc, *child, depth + 1, caches);
            if (verdict.height && below.height)
                verdict.height = std::max(*verdict.height, *below.height + 1);
            else
                verdict.height.reset();
            if (!below.simple) {
                // An unknown height means the depth limit decided, which depends on where the walk
                // began, so this returns before the insert below and the verdict is not kept.
                if (!verdict.height) return {false, std::nullopt};
                verdict.simple = false;
                break;
            }
        }
    }
    if (cached && verdict.height) caches->simplicity[node.id] = {verdict.simple, *verdict.height};
    return verdict;
}

void fill_rect_coverage(Pixmap& pixmap, const geom::Rect& rect, const model::Color& colour) {
    const double s = std::isnan(colour.a) ? 0.0 : std::clamp(double(colour.a), 0.0, 1.0);
    if (!(s > 0)) return;
    double x0 = std::isnan(rect.x0) ? 0.0 : std::max(snap_subpixel(rect.x0), 0.0);
    double y0 = std::isnan(rect.y0) ? 0.0 : std::max(snap_subpixel(rect.y0), 0.0);
    if (std::isinf(x0) || std::isinf(y0)) return;
    const double x1 = std::isnan(rect.x1) ? rect.x1 : std::min(snap_subpixel(rect.x1), double(pixmap.width));
    const double y1 = std::isnan(rect.y1) ? rect.y1 : std::min(snap_subpixel(rect.y1), double(pixmap.height));
    // A NaN right or bottom edge fails here too, whereas a NaN left or top edge was already taken
    // as 0.
    if (!(x0 < x1) || !(y0 < y1)) return;
    const std::uint8_t px[4] = {channel(colour.r), channel(colour.g), channel(colour.b), 255};
    // Edges 1.25 and 3.5 give columns 1 to 3, with horizontal shares of 0.75, 1 and 0.5.
    const auto c0 = std::size_t(std::floor(x0)), c1 = std::size_t(std::ceil(x1));  // columns [c0, c1)
    const auto r0 = std::size_t(std::floor(y0)), r1 = std::size_t(std::ceil(y1));
    auto horizontal = [&](std::size_t col) {
        if (c1 - c0 == 1) return x1 - x0;
        if (col == c0) return double(c0) + 1 - x0;
        if (col + 1 == c1) return x1 - double(c1 - 1);
        return 1.0;
    };
    const double colour_channels[4] = {double(px[0]), double(px[1]), double(px[2]), double(px[3])};
    const std::size_t stride = pixmap.stride();
    for (std::size_t row = r0; row < r1; ++row) {
        // The alpha is folded into the row's share, so k below is area times alpha.
        const double vertical = (std::min(y1, double(row) + 1) - std::max(y0, double(row))) * s;
        const std::size_t begin = row * stride + c0 * 4, end = row * stride + c1 * 4;
        if (end > pixmap.data.size() || begin > end) continue;
        std::uint8_t* p = pixmap.data.data() + begin;
        for (std::size_t col = c0; col < c1; ++col, p += 4) {
            const double k = horizontal(col) * vertical;
            if (k >= 1) {
                std::memcpy(p, px, 4);
            } else if (k > 0) {
                // With 0 < k < 1 the blend lies in [0.5, 255.5], so the cut needs no clamp.
                const double keep = 1 - k;
                // The fourth channel blends towards 255 like the others towards the colour: over
                // an all-zero pixel, k = 0.5 gives alpha 128 and colour channels halved to match.
                for (int i = 0; i < 4; ++i)
                    p[i] = std::uint8_t(int(double(p[i]) * keep + colour_channels[i] * k + 0.5));
            }
        }
    }
}

}  // namespace brendosta::render
