#include "engine/canvas/edit_geometry.h"

namespace brendosta::engine {

Neighbours split_neighbours(std::span<const geom::Rect> rects, const geom::Rect& reference, double span_low,
                            double span_high, bool horizontal) {
    Neighbours out;
    const double ref_centre = (reference.x0 + reference.x1) / 2;
    for (const geom::Rect& r : rects) {
        // The rectangle with its main-axis coordinates first.
        geom::Rect m = horizontal ? r : geom::Rect{r.y0, r.x0, r.y1, r.x1};
        if (!(m.y0 < span_high && m.y1 > span_low)) continue;
        double centre = (m.x0 + m.x1) / 2;
        (centre < ref_centre ? out.before : out.after).push_back(m);
    }
    return out;
}

std::vector<std::vector<bool>> loop_directions(const model::VectorNetwork& network,
                                               std::span<const model::Region> regions,
                                               std::uint64_t segment) {
    std::vector<std::vector<bool>> out;
    out.reserve(regions.size());
    for (const model::Region& region : regions) {
        std::vector<bool> flags;
        flags.reserve(region.loops.size());
        for (const model::SegmentLoop& loop : region.loops) {
            bool backwards = false;
            for (const auto& o : model::oriented_loop_segments(network, loop)) {
                if (o.segment == segment) {
                    backwards = o.reversed;
                    break;
                }
            }
            flags.push_back(backwards);
        }
        out.push_back(std::move(flags));
    }
    return out;
}

std::vector<AnchorInPage> anchor_points_in_page(std::span<const Anchor> anchors,
                                                const geom::Affine& transform) {
    std::vector<AnchorInPage> out;
    out.reserve(anchors.size());
    for (const Anchor& a : anchors) {
        const geom::Point p = a.position;
        out.push_back({transform.apply(p),
                       transform.apply(geom::Point{p.x + a.handle_in.x, p.y + a.handle_in.y}),
                       transform.apply(geom::Point{p.x + a.handle_out.x, p.y + a.handle_out.y})});
    }
    return out;
}

}  // namespace brendosta::engine
