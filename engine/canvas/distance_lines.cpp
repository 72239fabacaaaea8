/*
 * Computes labelled measuring lines in page coordinates from boxes, guides and the layer tree.
 * measure_distance_lines picks the kind of measurement for a target and hands it to the padding,
 * guide or box function, while the guide and neighbour functions search a container's children for
 * the nearest edges. Labelled lines go through push_measure_line, which drops those without
 * length, so the callers need not treat touching edges apart. The functions keep no state and
 * return empty lists for missing layers or boxes that are not finite.
 */
#include "engine/canvas/distance_lines.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/snapping.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Serves both as the shortest line worth drawing and as the slack for edges that should touch but
// differ by rounding.
constexpr double kEps = 1e-6;

bool finite_box(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

double length(double x0, double y0, double x1, double y1) {
    return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

// Whether `inner` lies inside `outer`, each edge within 1e-6.
bool inside(const geom::Rect& inner, const geom::Rect& outer) {
    return outer.x0 <= inner.x0 + kEps && outer.y0 <= inner.y0 + kEps && outer.x1 >= inner.x1 - kEps &&
           outer.y1 >= inner.y1 - kEps;
}

// Draws left, right, top and bottom through the middle of the inner box. With the inner box at 10
// to 30 across an outer one of 0 to 100, the left line is 10 long and the right one 70. Sides that
// coincide give no line.
void measure_inside(std::vector<MeasureLine>& lines, const geom::Rect& in, const geom::Rect& out) {
    const double my = (in.y0 + in.y1) / 2;
    const double mx = (in.x0 + in.x1) / 2;
    push_measure_line(lines, out.x0, my, in.x0, my);
    push_measure_line(lines, in.x1, my, out.x1, my);
    push_measure_line(lines, mx, out.y0, mx, in.y0);
    push_measure_line(lines, mx, in.y1, mx, out.y1);
}

bool contains_id(std::span<const model::NodeId> ids, model::NodeId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

void push_measure_line(std::vector<MeasureLine>& lines, double x0, double y0, double x1, double y1) {
    const double len = length(x0, y0, x1, y1);
    // NaN and infinite lengths, as from a bad transform, stop here before a label is made for
    // them.
    if (!std::isfinite(len) || !(len > kEps)) return;
    lines.push_back(MeasureLine{x0, y0, x1, y1, gap_label(len), false});
}

void push_extension_line(std::vector<MeasureLine>& lines, double x0, double y0, double x1, double y1) {
    if (!(length(x0, y0, x1, y1) > kEps)) return;
    lines.push_back(MeasureLine{x0, y0, x1, y1, std::nullopt, true});
}

// The result holds boxes without their ids, so moving layers have to be left out here; the callers
// cannot tell them apart afterwards.
std::vector<geom::Rect> visible_child_rects(const model::Document& doc, model::NodeId container,
                                            std::span<const model::NodeId> leave_out) {
    std::vector<geom::Rect> out;
    const model::Node* parent = doc.nodes.find(container);
    if (parent == nullptr) return out;
    std::size_t examined = 0;
    for (model::NodeId id : parent->children) {
        const model::Node* c = doc.nodes.find(id);
        if (c == nullptr || !c->visible) continue;
        // Counted before the left-out ids are skipped, so these use up the limit too, while hidden
        // children do not. The limit bounds the work in containers with very many layers.
        if (++examined > kMaxMeasuredChildren) break;
        if (contains_id(leave_out, id)) continue;
        if (auto b = model::node_page_bounds(doc, id); b && finite_box(*b)) out.push_back(*b);
    }
    return out;
}

// Tries containment first, then a real overlap, then gaps on each axis, and the order matters: a
// contained box would also pass the overlap test. Two equal boxes count as contained and give no
// lines, since each side coincides.
std::vector<MeasureLine> box_distance_lines(const geom::Rect& a, const geom::Rect& b) {
    std::vector<MeasureLine> lines;
    if (!finite_box(a) || !finite_box(b)) return lines;
    if (inside(a, b)) {
        measure_inside(lines, a, b);
        return lines;
    }
    if (inside(b, a)) {
        measure_inside(lines, b, a);
        return lines;
    }
    // m to l is the height range the boxes share and o to r the width range; a range is empty when
    // its start is past its end. u and t are the middles of these ranges, where the lines are
    // placed.
    const double m = std::max(a.y0, b.y0), l = std::min(a.y1, b.y1);
    const double o = std::max(a.x0, b.x0), r = std::min(a.x1, b.x1);
    const double u = (m + l) / 2, t = (o + r) / 2;
    // The strict comparisons leave boxes that merely touch to the gap code below. For an overlap,
    // like edges are joined: widths 0 to 100 and 60 to 160 give two horizontal lines of 60.
    if (l >= m && o <= r && a.y1 > b.y0 && a.x1 > b.x0 && a.x0 < b.x1 && a.y0 < b.y1) {
        push_measure_line(lines, a.x0, u, b.x0, u);
        push_measure_line(lines, a.x1, u, b.x1, u);
        push_measure_line(lines, t, a.y0, t, b.y0);
        push_measure_line(lines, t, a.y1, t, b.y1);
        return lines;
    }
    // The pair runs from the edge of a to the facing edge of b, and stays empty when the boxes
    // overlap on this axis.
    std::optional<std::pair<double, double>> gap;
    if (a.x1 <= b.x0)
        gap = {a.x1, b.x0};
    else if (a.x0 >= b.x1)
        gap = {a.x0, b.x1};
    if (gap) {
        if (l >= m) {
            push_measure_line(lines, gap->first, u, gap->second, u);
        } else {
            // With no shared height the line leaves from the middle of a and ends beside b, so a
            // dashed line carries b's edge to that point. For a at (0, 0) to (10, 10) and b at
            // (30, 40) to (50, 60), it runs at y 5 from x 10 to 30, and the dashed line at x 30
            // from y 5 to 40.
            const double v = (a.y0 + a.y1) / 2;
            push_measure_line(lines, gap->first, v, gap->second, v);
            // The ranges do not meet, so v lies wholly above or below b, and this picks the nearer
            // end of b's edge.
            push_extension_line(lines, gap->second, v, gap->second, v < b.y0 ? b.y0 : b.y1);
        }
    }
    // Cleared so that a horizontal gap is not drawn again as a vertical one. Boxes placed
    // diagonally have a gap on both axes and get both lines.
    gap.reset();
    if (a.y1 <= b.y0)
        gap = {a.y1, b.y0};
    else if (a.y0 >= b.y1)
        gap = {a.y0, b.y1};
    if (gap) {
        if (o <= r) {
            push_measure_line(lines, t, gap->first, t, gap->second);
        } else {
            const double h = (a.x0 + a.x1) / 2;
            push_measure_line(lines, h, gap->first, h, gap->second);
            push_extension_line(lines, h, gap->second, h < b.x0 ? b.x0 : b.x1, gap->second);
        }
    }
    return lines;
}

// A guide outside the box gets one line from the nearer edge, a guide inside gets one to each
// edge. For a box from 10 to 50, position 70 gives a line of 20, and position 20 gives lines of 10
// and 30. A guide exactly on an edge gives none.
std::vector<MeasureLine> guide_lines(const geom::Rect& box, bool vertical, double p) {
    std::vector<MeasureLine> lines;
    if (!finite_box(box) || !std::isfinite(p)) return lines;
    const double lo = vertical ? box.x0 : box.y0;
    const double hi = vertical ? box.x1 : box.y1;
    const double mid = vertical ? (box.y0 + box.y1) / 2 : (box.x0 + box.x1) / 2;
    auto line = [&](double from, double to) {
        if (vertical)
            push_measure_line(lines, from, mid, to, mid);
        else
            push_measure_line(lines, mid, from, mid, to);
    };
    if (p >= hi) {
        line(hi, p);
    } else if (p <= lo) {
        line(p, lo);
    } else {
        line(lo, p);
        line(p, hi);
    }
    return lines;
}

// Works in the frame's own coordinates and converts the ends of each line at the end, so the lines
// of a rotated frame follow its sides. The labels show the length on the page, after any scaling.
std::vector<MeasureLine> padding_lines(const model::Document& doc, model::NodeId frame) {
    std::vector<MeasureLine> lines;
    const model::Node* f = doc.nodes.find(frame);
    if (f == nullptr || !f->layout) return lines;
    std::vector<geom::Rect> boxes;
    std::size_t examined = 0;
    for (model::NodeId id : f->children) {
        const model::Node* c = doc.nodes.find(id);
        // Absolutely placed children and slices are passed over, so they neither form gaps nor
        // count towards the limit.
        if (c == nullptr || !c->visible || c->child_layout->absolute || model::is_kind<model::Slice>(c->kind))
            continue;
        if (++examined > kMaxMeasuredChildren) break;
        const geom::Point corners[] = {{0, 0}, {c->width, 0}, {c->width, c->height}, {0, c->height}};
        // Starts inside out so that the first corner sets all four sides. Taking all four corners
        // matters for a rotated child, whose box in the frame is larger than its width and height.
        geom::Rect b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const geom::Point& corner : corners) {
            const geom::Point q = c->transform.apply(corner);
            b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
        }
        if (finite_box(b)) boxes.push_back(b);
    }
    const geom::Affine to_page = model::node_transform_to_page(doc, frame);
    auto add = [&](double x0, double y0, double x1, double y1) {
        const geom::Point a = to_page.apply(geom::Point{x0, y0});
        const geom::Point b = to_page.apply(geom::Point{x1, y1});
        push_measure_line(lines, a.x, a.y, b.x, b.y);
    };
    // The padding lines pass through the middle of the children together, or through the frame's
    // middle when it has none to measure.
    double cx = f->width / 2, cy = f->height / 2;
    if (!boxes.empty()) {
        geom::Rect u = boxes.front();
        for (const geom::Rect& b : boxes)
            u = u.union_with(b);
        cx = (u.x0 + u.x1) / 2;
        cy = (u.y0 + u.y1) / 2;
    }
    // Negative and non-finite padding counts as 0, which gives a line without length that is then
    // dropped.
    auto pad = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    const auto& p = f->layout->padding;
    // The padding is stored clockwise from the top.
    const double top = pad(p[0]), right = pad(p[1]), bottom = pad(p[2]), left = pad(p[3]);
    const double w = f->width, h = f->height;
    add(0, cy, left, cy);
    add(w - right, cy, w, cy);
    add(cx, 0, cx, top);
    add(cx, h - bottom, cx, h);
    // Looks from each child for the nearest one to its right and the nearest one below, without
    // reading the layout's direction, so rows, columns and wrapped lines are handled alike.
    // Searching just these two sides avoids measuring a gap again from its far side.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const geom::Rect& bi = boxes[i];
        std::optional<std::size_t> right_of, below;
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            if (j == i) continue;
            const geom::Rect& bj = boxes[j];
            // Touching children must count as neighbours. With boxes at 0 to 50, 50 to 90 and 100
            // to 140, the first finds the second at distance 0 and draws nothing; without that
            // match it would measure across the second to the third.
            if (bj.x0 >= bi.x1 - kEps && std::max(bi.y0, bj.y0) <= std::min(bi.y1, bj.y1) &&
                (!right_of || bj.x0 < boxes[*right_of].x0))
                right_of = j;
        }
        if (right_of) {
            const geom::Rect& bj = boxes[*right_of];
            // The middle of the height both children share, so the line meets both edges.
            const double y = (std::max(bi.y0, bj.y0) + std::min(bi.y1, bj.y1)) / 2;
            add(bi.x1, y, bj.x0, y);
        }
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            if (j == i) continue;
            const geom::Rect& bj = boxes[j];
            if (bj.y0 >= bi.y1 - kEps && std::max(bi.x0, bj.x0) <= std::min(bi.x1, bj.x1) &&
                (!below || bj.y0 < boxes[*below].y0))
                below = j;
        }
        if (below) {
            const geom::Rect& bj = boxes[*below];
            const double x = (std::max(bi.x0, bj.x0) + std::min(bi.x1, bj.x1)) / 2;
            add(x, bi.y1, x, bj.y0);
        }
    }
    return lines;
}

// Starts with the container's edges and moves them inwards to the closest child edge on each side
// of the guide. In a container from 0 to 200 with children at 20 to 80 and 120 to 150, a guide at
// 100 ends with 80 and 120, two lines of 20.
std::vector<MeasureLine> guide_distance_lines(const model::Document& doc, model::NodeId container,
                                              bool vertical, double p) {
    std::vector<MeasureLine> lines;
    const auto bounds = model::node_page_bounds(doc, container);
    if (!bounds || !finite_box(*bounds) || !std::isfinite(p)) return lines;
    // Along the guide's axis (x for a vertical guide) and across it.
    const double lo = vertical ? bounds->x0 : bounds->y0;
    const double hi = vertical ? bounds->x1 : bounds->y1;
    // A guide on or outside the container's edge gets no lines; the search relies on starting with
    // the guide strictly between the two.
    if (!(lo < p && p < hi)) return lines;
    double low = lo, high = hi;
    // Each line lies at the middle of the child whose edge it reaches, or at the container's
    // middle when no child is nearer. The two ends can thus sit at different places.
    double low_at = vertical ? (bounds->y0 + bounds->y1) / 2 : (bounds->x0 + bounds->x1) / 2;
    double high_at = low_at;
    for (const geom::Rect& c : visible_child_rects(doc, container, {})) {
        const double centre = vertical ? (c.y0 + c.y1) / 2 : (c.x0 + c.x1) / 2;
        // Both edges of a child are tried against both sides, so a guide that crosses a child is
        // measured to that child's own edges.
        for (double edge : vertical ? std::array<double, 2>{c.x0, c.x1} : std::array<double, 2>{c.y0, c.y1}) {
            // An edge exactly under the guide matches both tests, which makes both lines empty:
            // the guide already lies on it. Edges outside the container cannot win, because the
            // search begins at its bounds.
            if (edge > low && edge <= p) {
                low = edge;
                low_at = centre;
            }
            if (edge >= p && edge < high) {
                high = edge;
                high_at = centre;
            }
        }
    }
    if (vertical) {
        push_measure_line(lines, low, low_at, p, low_at);
        push_measure_line(lines, p, high_at, high, high_at);
    } else {
        push_measure_line(lines, low_at, low, low_at, p);
        push_measure_line(lines, high_at, p, high_at, high);
    }
    return lines;
}

std::vector<MeasureLine> neighbour_spacing_lines(const model::Document& doc, model::NodeId fallback,
                                                 std::span<const model::NodeId> moving, const geom::Rect& b) {
    std::vector<MeasureLine> lines;
    if (!finite_box(b)) return lines;
    // The first moving layer decides the container for all of them; the fallback serves when
    // nothing moves or that layer has no parent.
    model::NodeId container = fallback;
    if (!moving.empty())
        if (const model::Node* first = doc.nodes.find(moving.front()); first && first->parent)
            container = *first->parent;
    const std::vector<geom::Rect> siblings = visible_child_rects(doc, container, moving);
    std::optional<geom::Rect> frame;
    // The container's own edges are measured when it differs from the fallback and holds the box;
    // otherwise a side without a sibling stays without a line.
    if (container != fallback)
        if (auto c = model::node_page_bounds(doc, container); c && finite_box(*c) && inside(b, *c))
            frame = *c;
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    // Left, right, up, down: the gap to a sibling on that side, and the line to it.
    for (int dir = 0; dir < 4; ++dir) {
        const bool horizontal = dir < 2;
        std::optional<std::size_t> nearest;
        double nearest_gap = 0;
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            const geom::Rect& s = siblings[i];
            // A sibling counts if it shares some of the box's height for left and right, or of its
            // width for up and down. Sharing a single edge position is enough.
            const bool across = horizontal ? std::max(b.y0, s.y0) <= std::min(b.y1, s.y1)
                                           : std::max(b.x0, s.x0) <= std::min(b.x1, s.x1);
            if (!across) continue;
            const double gap = dir == 0   ? b.x0 - s.x1
                               : dir == 1 ? s.x0 - b.x1
                               : dir == 2 ? b.y0 - s.y1
                                          : s.y0 - b.y1;
            // A negative gap means the sibling overlaps the box or lies on another side. The slack
            // keeps a touching sibling whose gap is slightly below 0 by rounding.
            if (gap < -kEps) continue;
            // For a box starting at 100 and siblings ending at 80 and 95, the gaps are 20 and 5,
            // and the second is kept. On equal gaps the earlier child stays.
            if (!nearest || gap < nearest_gap) {
                nearest = i;
                nearest_gap = gap;
            }
        }
        if (nearest) {
            const geom::Rect& s = siblings[*nearest];
            const double y = (std::max(b.y0, s.y0) + std::min(b.y1, s.y1)) / 2;
            const double x = (std::max(b.x0, s.x0) + std::min(b.x1, s.x1)) / 2;
            switch (dir) {
                case 0:
                    push_measure_line(lines, b.x0, y, s.x1, y);
                    break;
                case 1:
                    push_measure_line(lines, b.x1, y, s.x0, y);
                    break;
                case 2:
                    push_measure_line(lines, x, b.y0, x, s.y1);
                    break;
                default:
                    push_measure_line(lines, x, b.y1, x, s.y0);
            }
        } else if (frame) {
            switch (dir) {
                case 0:
                    push_measure_line(lines, b.x0, cy, frame->x0, cy);
                    break;
                case 1:
                    push_measure_line(lines, b.x1, cy, frame->x1, cy);
                    break;
                case 2:
                    push_measure_line(lines, cx, b.y0, cx, frame->y0);
                    break;
                default:
                    push_measure_line(lines, cx, b.y1, cx, frame->y1);
            }
        }
    }
    return lines;
}

MeasuredDistances measure_distance_lines(const model::Document& doc, model::NodeId current_page,
                                         std::span<const model::NodeId> selected,
                                         const MeasureTarget& target) {
    MeasuredDistances out;
    // Padding is measured from the frame alone, so it comes before the selection's bounds are
    // needed.
    if (const auto* padding = std::get_if<MeasureToPadding>(&target)) {
        out.lines = padding_lines(doc, padding->id);
        out.target_box = model::node_page_bounds(doc, padding->id);
        return out;
    }
    const auto selection = model::nodes_page_bounds(doc, selected);
    if (const auto* guide = std::get_if<MeasureToGuide>(&target)) {
        // A guide has no box, so target_box stays empty for it.
        if (selection) out.lines = guide_lines(*selection, guide->vertical, guide->position);
        return out;
    }
    // The other two alternatives have returned by now, so this get cannot fail.
    model::NodeId t = std::get<MeasureToLayer>(target).id;
    // A layer measured to itself is measured to its parent frame.
    if (contains_id(selected, t)) {
        const model::Node* self = doc.nodes.find(t);
        // The move to the parent stops at a page, whether it is the current one or another, and
        // the layer then stays its own target.
        if (self && self->parent && *self->parent != current_page) {
            const model::Node* parent = doc.nodes.find(*self->parent);
            if (parent && !model::is_kind<model::Page>(parent->kind)) t = *self->parent;
        }
    }
    // Asked again because t may have changed: this catches a layer with no usable parent, and a
    // parent that is itself selected. Neither leaves a distance to measure.
    if (contains_id(selected, t)) return out;
    const auto box = model::node_page_bounds(doc, t);
    if (!box || !selection) return out;
    out.lines = box_distance_lines(*selection, *box);
    out.target_box = box;
    return out;
}

// Looks one level up and no further, so a layer nested deeper in a plain group inside an auto
// layout frame gives none.
std::optional<model::NodeId> layout_frame_of(const model::Document& doc, model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (n == nullptr) return std::nullopt;
    if (n->layout) return id;
    if (!n->parent) return std::nullopt;
    const model::Node* parent = doc.nodes.find(*n->parent);
    if (parent != nullptr && parent->layout) return *n->parent;
    return std::nullopt;
}

std::optional<model::NodeId> default_measure_target(const model::Document& doc, model::NodeId current_page,
                                                    std::span<const model::NodeId> ids) {
    if (ids.empty()) return std::nullopt;
    const model::Node* n = doc.nodes.find(ids.front());
    // Layers directly on the current page have nothing around them to be measured to. The kind
    // test below covers a parent that is some other page.
    if (n == nullptr || !n->parent || *n->parent == current_page) return std::nullopt;
    const model::Node* parent = doc.nodes.find(*n->parent);
    if (parent == nullptr || model::is_kind<model::Page>(parent->kind)) return std::nullopt;
    return *n->parent;
}

}  // namespace brendosta::engine
