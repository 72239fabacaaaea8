/*
 * Sizes the tracks of a grid frame, derives the frame's own size from them and moves the children
 * into their cells. compute_grid_layout is the reading half: it takes the item placements,
 * collects what each track's content needs, resolves that to final track sizes and turns these
 * into positions inside the frame. run_grid_branch is the writing half: it applies the frame's
 * limits, computes, resizes filling children and places everything. Widths are settled before
 * heights, because a child's height may depend on its width. Columns and rows go through the same
 * track functions, once per axis.
 */
#include "layout/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "layout/primitives.h"
#include "layout/resize.h"
#include "layout/scale_geometry.h"

namespace brendosta::layout {

namespace {

using model::GridTrack;
using model::Node;
using model::Sizing;

// Read as a length for a fixed track and as a weight for a fill track, so both stay finite and
// non-negative.
double track_value(const GridTrack& t) {
    return std::isfinite(t.value) ? std::clamp(t.value, 0.0, kMaxTrackValue) : 0.0;
}
bool is_fixed(std::span<const GridTrack> tracks, std::size_t i) {
    return i < tracks.size() && tracks[i].sizing == Sizing::fixed;
}
// A track past the declared list counts as fill, never as fixed; resolve_grid_tracks gives such a
// track weight 1.
bool is_fill(std::span<const GridTrack> tracks, std::size_t i) {
    return i >= tracks.size() || tracks[i].sizing == Sizing::fill;
}
double positive_or_zero(double v) {
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

// The gap goes between neighbours and is not part of a span: sizes 50 and 30 from start 10 with
// gap 5 give [10, 60] and [65, 95].
std::vector<TrackSpan> spans_from(const std::vector<double>& sizes, double start, double gap) {
    std::vector<TrackSpan> out;
    out.reserve(sizes.size());
    double at = start;
    for (double s : sizes) {
        out.push_back({at, at + s});
        at = at + s + gap;
    }
    return out;
}

// A cell's [begin, end] on one axis; a start beyond the tracks gives 0 and no end.
std::pair<double, double> cell_range(const std::vector<TrackSpan>& tracks, std::size_t first,
                                     std::size_t span) {
    const double begin = first < tracks.size() ? tracks[first].start : 0.0;
    const std::size_t last = first + span - 1;
    // A cell whose last track lies outside the list collapses to zero size at its start.
    double end = begin;
    if (last < tracks.size()) end = std::fmax(begin, tracks[last].end);
    return {begin, end};
}

model::CellAlign default_h(const model::AutoLayout& al) {
    switch (al.main_align) {
        case model::MainAlign::center:
            return model::CellAlign::center;
        case model::MainAlign::max:
            return model::CellAlign::max;
        default:
            return model::CellAlign::min;
    }
}
model::CellAlign default_v(const model::AutoLayout& al) {
    switch (al.cross_align) {
        case model::CrossAlign::center:
            return model::CellAlign::center;
        case model::CrossAlign::max:
            return model::CellAlign::max;
        default:
            return model::CellAlign::min;
    }
}
// The offset turns negative when the item is larger than its cell: room 40 and size 60 give -10
// centred and -20 at max, so the item sticks out on both sides or at the start.
double align_offset(model::CellAlign a, double room, double size) {
    switch (a) {
        case model::CellAlign::center:
            return (room - size) * 0.5;
        case model::CellAlign::max:
            return room - size;
        default:
            return 0;
    }
}

}  // namespace

// Works in two passes: items covering one track set that track's size to the largest of them, then
// items covering several tracks add what is still lacking. The order matters, since the second
// pass measures against the sizes the first has left. Fixed tracks keep their value in both.
std::vector<double> grid_track_content_sizes(std::span<const GridPlacement> placements,
                                             std::span<const double> content,
                                             std::span<const GridTrack> tracks, std::size_t count, double gap,
                                             GridAxis axis, bool hugs) {
    std::vector<double> size(count, 0.0);
    for (std::size_t i = 0; i < count; ++i)
        if (is_fixed(tracks, i)) size[i] = track_value(tracks[i]);
    auto start_of = [axis](const GridPlacement& p) { return axis == GridAxis::columns ? p.column : p.row; };
    auto span_of = [axis](const GridPlacement& p) {
        return axis == GridAxis::columns ? p.column_span : p.row_span;
    };
    // Placements and content run in parallel by index; the shorter list sets the limit.
    const std::size_t n = std::min(placements.size(), content.size());
    for (std::size_t k = 0; k < n; ++k) {
        const GridPlacement& p = placements[k];
        const std::size_t t = start_of(p);
        if (span_of(p) != 1 || t >= count || is_fixed(tracks, t)) continue;
        size[t] = std::fmax(size[t], content[k]);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const GridPlacement& p = placements[k];
        const std::size_t first = start_of(p);
        const std::size_t span = span_of(p);
        if (span < 2) continue;
        bool spans_fill = false;
        // The gaps inside a span count as room for the item. With gap 10 and two non-fixed tracks
        // of 30 and 50, covered is 90; content of 120 lacks 30, so each track grows by 15, to 45
        // and 65. A later spanning item sees these grown sizes.
        double covered = gap * (span - 1.0);
        std::size_t growable = 0;
        for (std::size_t t = first; t < first + span; ++t) {
            spans_fill = spans_fill || is_fill(tracks, t);
            if (t < count) covered += size[t];
            if (!is_fixed(tracks, t)) ++growable;
        }
        // When the frame does not hug, a fill track takes its share of the free space later, so an
        // item spanning one does not force its tracks to grow.
        if (!hugs && spans_fill) continue;
        if (!(content[k] > covered) || growable == 0) continue;
        const double grow = (content[k] - covered) / static_cast<double>(growable);
        for (std::size_t t = first; t < first + span && t < count; ++t)
            if (!is_fixed(tracks, t)) size[t] += grow;
    }
    return size;
}

// Without a definite size the content sizes stand as they are. Otherwise fill tracks share what
// the others leave, by weight, but none drops below its base. With 300 available and three tracks
// of weight 1 and bases 200, 20 and 0, the first share is 100, so the first track is frozen at
// 200; the remaining 100 then gives the other two 50 each.
std::vector<double> resolve_grid_tracks(std::span<const GridTrack> tracks, std::span<const double> base,
                                        std::size_t count, bool definite, double available) {
    std::vector<double> size(count, 0.0);
    for (std::size_t i = 0; i < count; ++i)
        size[i] = is_fixed(tracks, i) ? track_value(tracks[i]) : (i < base.size() ? base[i] : 0.0);
    if (!definite) return size;
    std::vector<std::size_t> flexible;
    double used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (is_fill(tracks, i)) {
            flexible.push_back(i);
        } else {
            used += size[i];
        }
    }
    auto weight = [&](std::size_t i) { return i < tracks.size() ? track_value(tracks[i]) : 1.0; };
    available = std::isfinite(available) ? available : 0.0;
    // Each round either ends or freezes at least one track, so there are at most as many rounds as tracks.
    while (!flexible.empty()) {
        double weights = 0;
        for (std::size_t i : flexible)
            weights += weight(i);
        // With no room left or weights near zero the share is 0, so tracks keep their base sizes
        // and may together exceed the available space.
        const double unit = weights > 1e-12 ? std::fmax(available - used, 0.0) / weights : 0.0;
        std::vector<std::size_t> keep;
        for (std::size_t i : flexible) {
            if (size[i] > weight(i) * unit) {
                used += size[i];
            } else {
                keep.push_back(i);
            }
        }
        // Nothing was frozen in this round, so the unit holds for all remaining tracks and can be
        // written out.
        if (keep.size() == flexible.size()) {
            for (std::size_t i : flexible)
                size[i] = weight(i) * unit;
            break;
        }
        flexible = std::move(keep);
    }
    return size;
}

// Changes nothing in the document, so it can be run again after children have been resized.
// Returns nothing for a missing id, a layer without auto layout or a mode other than grid.
std::optional<GridLayout> compute_grid_layout(const model::Document& doc, model::NodeId id) {
    const Node* f = doc.nodes.find(id);
    if (f == nullptr || !f->layout || f->layout->mode != model::LayoutMode::grid) return std::nullopt;
    const model::AutoLayout& al = *f->layout;
    const model::ChildLayout& own = *f->child_layout;
    const Insets in = layout_insets(*f);
    const bool hug_h = own.sizing_h == Sizing::hug;
    const bool hug_v = own.sizing_v == Sizing::hug;
    const std::vector<model::NodeId> flow = flow_child_ids(doc, id);
    GridPlacements placed = place_grid_items(doc, al, flow);
    const std::size_t columns = grid_column_count(al);
    const std::size_t rows = placed.rows;
    const double col_gap = positive_or_zero(al.gap);
    const double row_gap = positive_or_zero(al.cross_gap);

    std::vector<double> widths;
    std::vector<double> heights;
    widths.reserve(placed.items.size());
    heights.reserve(placed.items.size());
    for (const GridPlacement& p : placed.items) {
        const Node* c = doc.nodes.find(p.node);
        if (c == nullptr) {
            // A zero entry keeps widths and heights aligned with the placements by index.
            widths.push_back(0);
            heights.push_back(0);
            continue;
        }
        const geom::Vec2 e = node_extent(*c);
        const model::ChildLayout& cl = *c->child_layout;
        // A filling child counts with its minimum, not its current width: that width came from an
        // earlier layout, and using it as content would keep the column from shrinking again. In a
        // hugging frame there is no free space to fill, so the current extent counts.
        widths.push_back(cl.sizing_h == Sizing::fill && !hug_h ? cl.min_w.value_or(0.0) : e.x);
        heights.push_back(cl.sizing_v == Sizing::fill && !hug_v ? cl.min_h.value_or(0.0) : e.y);
    }
    const auto col_base = grid_track_content_sizes(placed.items, widths, al.column_tracks, columns, col_gap,
                                                   GridAxis::columns, hug_h);
    const auto row_base =
        grid_track_content_sizes(placed.items, heights, al.row_tracks, rows, row_gap, GridAxis::rows, hug_v);
    // Gaps lie between tracks, so their number is one less than the columns: a width of 320 with
    // padding 10 on both sides and three columns at gap 10 leaves 280 to share.
    const auto col_sizes = resolve_grid_tracks(al.column_tracks, col_base, columns, !hug_h,
                                               f->width - in.left - in.right - col_gap * (columns - 1.0));
    const auto row_sizes = resolve_grid_tracks(al.row_tracks, row_base, rows, !hug_v,
                                               f->height - in.top - in.bottom - row_gap * (rows - 1.0));
    GridLayout g;
    g.columns = spans_from(col_sizes, in.left, col_gap);
    g.rows = spans_from(row_sizes, in.top, row_gap);
    g.placements = std::move(placed.items);
    auto total = [](const std::vector<double>& sizes, double gap) {
        double sum = 0;
        for (double s : sizes)
            sum += s;
        return sum + gap * (sizes.size() - 1.0);
    };
    double w = hug_h ? in.left + total(col_sizes, col_gap) + in.right : f->width;
    double h = hug_v ? in.top + total(row_sizes, row_gap) + in.bottom : f->height;
    // The padding floor comes after the limits and wins over the maximum: a max_w of 50 with
    // insets 30 and 30 gives 60.
    g.width = std::fmax(clamp_to_limits(positive_or_zero(w), own.min_w, own.max_w), in.left + in.right);
    g.height = std::fmax(clamp_to_limits(positive_or_zero(h), own.min_h, own.max_h), in.top + in.bottom);
    return g;
}

// Settles the frame size, then child widths, then child heights and positions. The layout records
// are copied and nodes looked up again by id, because the resizing calls in between modify the
// document.
void run_grid_branch(model::Document& doc, model::NodeId id, const TextMeasure& measure, const Insets& in) {
    const Node* f = doc.nodes.find(id);
    const model::AutoLayout al = *f->layout;
    const model::ChildLayout own = *f->child_layout;
    const bool hug_h = own.sizing_h == Sizing::hug;
    const bool hug_v = own.sizing_v == Sizing::hug;
    const double before_w = f->width;
    const double before_h = f->height;
    const double w =
        hug_h ? f->width : std::fmax(clamp_to_limits(f->width, own.min_w, own.max_w), in.left + in.right);
    const double h =
        hug_v ? f->height : std::fmax(clamp_to_limits(f->height, own.min_h, own.max_h), in.top + in.bottom);
    // Must come before the computation, which divides the width and height stored on the frame. A
    // hugging axis keeps its old size here and gets its real one from the computed layout.
    scale_node_geometry(doc, id, w, h);

    std::optional<GridLayout> g = compute_grid_layout(doc, id);
    if (!g) return;
    if (!hug_h) {
        bool resized = false;
        for (const GridPlacement& p : g->placements) {
            const Node* c = doc.nodes.find(p.node);
            if (c == nullptr || c->child_layout->sizing_h != Sizing::fill) continue;
            const auto [x0, x1] = cell_range(g->columns, p.column, p.column_span);
            const double cw =
                clamp_to_limits(std::fmax(x1 - x0, 0.0), c->child_layout->min_w, c->child_layout->max_w);
            // Height is passed on unchanged in this pass. An auto-sized text may still come out
            // taller or shorter at its new width, which is why the layout is computed again below
            // before rows are used.
            resize_and_relayout(doc, p.node, cw, node_extent(*c).y, measure);
            resized = true;
        }
        if (resized) g = compute_grid_layout(doc, id);
        if (!g) return;  // the frame may have stopped being a grid on the way
    }
    scale_node_geometry(doc, id, g->width, g->height);
    // Takes the size from entry, not the one set by the first scaling, so the call covers the
    // whole change of this pass.
    resize_node(doc, id, before_w, before_h);

    for (const GridPlacement& p : g->placements) {
        const Node* c = doc.nodes.find(p.node);
        if (c == nullptr) continue;
        const auto [x0, x1] = cell_range(g->columns, p.column, p.column_span);
        const auto [y0, y1] = cell_range(g->rows, p.row, p.row_span);
        const model::ChildLayout cl = *c->child_layout;
        const bool fill_h = cl.sizing_h == Sizing::fill && !hug_h;
        const bool fill_v = cl.sizing_v == Sizing::fill && !hug_v;
        // Heights can be filled now that the rows are final. An axis that does not fill passes its
        // current extent.
        if (fill_h || fill_v) {
            const geom::Vec2 e = node_extent(*c);
            const double cw = fill_h ? clamp_to_limits(std::fmax(x1 - x0, 0.0), cl.min_w, cl.max_w) : e.x;
            const double ch = fill_v ? clamp_to_limits(std::fmax(y1 - y0, 0.0), cl.min_h, cl.max_h) : e.y;
            resize_and_relayout(doc, p.node, cw, ch, measure);
        }
        // Read again after the resize, since the child may not have taken the requested size.
        // Alignment also matters for a filling child held by its maximum: 120 wide in a 200 wide
        // cell, centred, it starts 40 in.
        const geom::Vec2 e = node_extent(*doc.nodes.find(p.node));
        const double ox = align_offset(cl.grid_align_h.value_or(default_h(al)), x1 - x0, e.x);
        const double oy = align_offset(cl.grid_align_v.value_or(default_v(al)), y1 - y0, e.y);
        place_node_at(doc, p.node, x0 + ox, y0 + oy);
    }
}

}  // namespace brendosta::layout
