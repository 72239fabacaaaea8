/*
 * Passes a change of a layer's size on to what lies inside it, and keeps sizing settings to what
 * kind and parent allow. Resizing is a mutual recursion: constraints or group scaling give a child
 * its new box, scale_node_geometry and place_node_at write it, then a group-like child goes to
 * scale_group_children and a frame-like one to resize_node with its old size. DepthGuard bounds
 * the descent by refusing entry. Writes can replace a layer's record, so records are looked up
 * again after them and child lists are copied before the loops.
 */
#include "layout/resize.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "geom/affine.h"
#include "layout/primitives.h"
#include "layout/scale_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::layout {

namespace {

using model::HConstraint;
using model::Node;
using model::Sizing;
using model::TextAutoResize;
using model::VConstraint;

// What normalize_sizing of a child reads of its parent: whether fill may stay on each axis.
std::pair<bool, bool> fill_allowed_in(const Node& parent) {
    // A hugging parent takes its size from its children, so a child filling it would have nothing
    // to fill; each axis is judged alone.
    if (!model::is_frame_like(parent.kind) || !parent.layout) return {false, false};
    return {parent.child_layout->sizing_h != Sizing::hug, parent.child_layout->sizing_v != Sizing::hug};
}

// A side that had no length gives no ratio, so it counts as unchanged: 100 to 130 gives 1.3, while
// 0 to 130 gives 1.
double factor(double now, double before) {
    return before > 1e-9 ? now / before : 1.0;
}

}  // namespace

void resize_node(model::Document& doc, model::NodeId id, double old_width, double old_height) {
    DepthGuard guard;
    if (!guard.entered()) return;
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return;
    const double dw = n->width - old_width;
    const double dh = n->height - old_height;
    if (std::fabs(dw) < 1e-9 && std::fabs(dh) < 1e-9) return;
    const double sx = factor(n->width, old_width);
    const double sy = factor(n->height, old_height);
    if (model::is_group_like(n->kind)) return;
    const bool has_layout = static_cast<bool>(n->layout);
    const std::vector<model::NodeId> children = n->children;
    for (model::NodeId cid : children) {
        const Node* c = doc.nodes.find(cid);
        if (c == nullptr || (has_layout && !c->child_layout->absolute)) continue;
        // Constraints act on the child's bounding box in its parent's space, so a turned child is
        // held by its whole extent, not by its origin.
        const geom::Rect b = geom::box_bounds(c->transform, c->width, c->height);
        geom::Rect nb = b;
        // For a frame going from 100 to 130 wide, dw is 30 and sx 1.3. A child box from 10 to 30
        // then becomes 40 to 60 with right, 10 to 60 with leftRight, 25 to 45 with center and 13
        // to 39 with scale; left keeps it.
        switch (c->constraints.horizontal) {
            case HConstraint::left:
                break;
            case HConstraint::right:
                nb.x0 += dw;
                nb.x1 += dw;
                break;
            case HConstraint::leftRight:
                nb.x1 += dw;
                break;
            case HConstraint::center:
                nb.x0 += dw * 0.5;
                nb.x1 += dw * 0.5;
                break;
            case HConstraint::scale:
                nb.x0 *= sx;
                nb.x1 *= sx;
                break;
        }
        switch (c->constraints.vertical) {
            case VConstraint::top:
                break;
            case VConstraint::bottom:
                nb.y0 += dh;
                nb.y1 += dh;
                break;
            case VConstraint::topBottom:
                nb.y1 += dh;
                break;
            case VConstraint::center:
                nb.y0 += dh * 0.5;
                nb.y1 += dh * 0.5;
                break;
            case VConstraint::scale:
                nb.y0 *= sy;
                nb.y1 *= sy;
                break;
        }
        const double fx = b.x1 - b.x0 > 1e-9 ? (nb.x1 - nb.x0) / (b.x1 - b.x0) : 1.0;
        const double fy = b.y1 - b.y0 > 1e-9 ? (nb.y1 - nb.y0) / (b.y1 - b.y0) : 1.0;
        // fx and fy are growth along the parent's axes, but width and height run along the child's
        // own, so the transform decides how much of each factor either side takes.
        const geom::AxisFactors k = geom::scaled_axis_lengths(c->transform, fx, fy);
        const double w0 = c->width;
        const double h0 = c->height;
        const double nw = k.kx * w0;
        const double nh = k.ky * h0;
        const bool resized = std::fabs(nw - w0) > 1e-9 || std::fabs(nh - h0) > 1e-9;
        if (resized) scale_node_geometry(doc, cid, nw, nh);
        place_node_at(doc, cid, nb.x0, nb.y0);
        if (!resized) continue;
        const Node* after = doc.nodes.find(cid);
        if (model::is_group_like(after->kind)) {
            scale_group_children(doc, cid, k.kx, k.ky);
        } else if (model::is_frame_like(after->kind)) {
            resize_node(doc, cid, w0, h0);
        }
    }
}

void scale_group_children(model::Document& doc, model::NodeId id, double sx, double sy) {
    DepthGuard guard;
    if (!guard.entered()) return;
    const Node* g = doc.nodes.find(id);
    if (g == nullptr) return;
    const std::vector<model::NodeId> children = g->children;
    for (model::NodeId cid : children) {
        const Node* c = doc.nodes.find(cid);
        if (c == nullptr) continue;
        const geom::Rect b = geom::box_bounds(c->transform, c->width, c->height);
        const double w = c->width;
        const double h = c->height;
        const geom::AxisFactors k = geom::scaled_axis_lengths(c->transform, sx, sy);
        const Node* after = scale_node_geometry(doc, cid, w * k.kx, h * k.ky);
        // The factors apply to the centre of the child's box, and the new box is set round it,
        // since a turned child's box need not grow by exactly sx and sy. With sx 2, a box from 10
        // to 30 has its centre moved from 20 to 40; its new half width is 20, so it is placed at
        // 20.
        const geom::Rect nb =
            geom::box_bounds(geom::linear_part(after->transform), after->width, after->height);
        const double hw = (nb.x1 - nb.x0) * 0.5;
        const double hh = (nb.y1 - nb.y0) * 0.5;
        place_node_at(doc, cid, (b.x0 + b.x1) * 0.5 * sx - hw, (b.y0 + b.y1) * 0.5 * sy - hh);
        const Node* placed = doc.nodes.find(cid);
        if (model::is_group_like(placed->kind)) {
            scale_group_children(doc, cid, k.kx, k.ky);
        } else if (model::is_frame_like(placed->kind)) {
            resize_node(doc, cid, w, h);
        }
    }
}

namespace {

// `n` is the layer's record, null when it has none; `parent`, when given, keeps the parent's record found.
bool normalize_sizing_of(model::Document& doc, model::NodeId id, const Node* n,
                         SizingParent* parent = nullptr) {
    if (n == nullptr) return false;
    const bool is_text = model::is_kind<model::Text>(n->kind);
    const bool may_hug = is_text || (model::is_frame_like(n->kind) && n->layout);
    bool fill_h = false;
    bool fill_v = false;
    // An absolute child takes no part in its parent's layout, so both fill flags stay false for it
    // and a fill setting falls back to fixed.
    if (n->parent && !n->child_layout->absolute) {
        const Node* p = nullptr;
        if (parent != nullptr && parent->known && parent->id == *n->parent) {
            p = parent->record;
        } else {
            p = doc.nodes.find(*n->parent);
            if (parent != nullptr) *parent = {*n->parent, p, true};
        }
        if (p != nullptr) std::tie(fill_h, fill_v) = fill_allowed_in(*p);
    }
    auto fix = [may_hug](Sizing s, bool fill_ok) {
        if (s == Sizing::hug) return may_hug ? s : Sizing::fixed;
        if (s == Sizing::fill) return fill_ok ? s : Sizing::fixed;
        return s;
    };
    Sizing h = fix(n->child_layout->sizing_h, fill_h);
    Sizing v = fix(n->child_layout->sizing_v, fill_v);
    // A text's auto_resize has the last word over hug: widthAndHeight makes both axes hug, height
    // the vertical one, and other modes turn hug into fixed. Fill, where fix let it stand, is kept
    // in each mode.
    if (is_text) {
        const TextAutoResize mode = std::get<model::Text>(n->kind)->auto_resize;
        if (mode == TextAutoResize::widthAndHeight || mode == TextAutoResize::height) {
            if (v != Sizing::fill) v = Sizing::hug;
            if (mode == TextAutoResize::widthAndHeight && h != Sizing::fill) h = Sizing::hug;
        } else {
            if (h == Sizing::hug) h = Sizing::fixed;
            if (v == Sizing::hug) v = Sizing::fixed;
        }
    }
    if (h == n->child_layout->sizing_h && v == n->child_layout->sizing_v) return false;
    Node* w = model::node_mut(doc, id);
    w->child_layout->sizing_h = h;
    w->child_layout->sizing_v = v;
    return true;
}

}  // namespace

bool normalize_sizing(model::Document& doc, model::NodeId id) {
    return normalize_sizing_of(doc, id, doc.nodes.find(id));
}

bool normalize_sizing_around(model::Document& doc, model::NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return false;
    const std::vector<model::NodeId> children = n->children;
    bool changed = normalize_sizing(doc, id);
    // The call stands left of ||, so it runs for each child even when changed is already true.
    for (model::NodeId c : children)
        changed = normalize_sizing(doc, c) || changed;
    return changed;
}

bool normalize_sizing_after_edit(model::Document& doc, model::NodeId id, const model::Node* before) {
    SizingParent parent;
    return normalize_sizing_after_edit(doc, id, doc.nodes.find(id), before, parent);
}

bool normalize_sizing_after_edit(model::Document& doc, model::NodeId id, const model::Node* now,
                                 const model::Node* before, SizingParent& parent) {
    const Node* n = now;
    const bool changed = normalize_sizing_of(doc, id, n, &parent);
    // Unless it was written, the record found stands; the write was to this layer's record alone.
    if (changed) {
        if (parent.id == id) parent = {};
        n = doc.nodes.find(id);
    }
    if (n == nullptr || n->children.empty()) return changed;
    // For an auto layout frame that hugs on neither axis, a change to hug across turns {true,
    // true} into {false, true} and the children are visited, while an edit that only moves the
    // frame ends here.
    if (before != nullptr && fill_allowed_in(*before) == fill_allowed_in(*n)) return changed;
    const std::vector<model::NodeId> children = n->children;
    bool any = changed;
    for (model::NodeId c : children)
        any = normalize_sizing(doc, c) || any;
    // One of the children just written may be the layer whose record is held, so it is dropped and
    // the next call looks it up.
    if (any) parent = {};
    return any;
}

}  // namespace brendosta::layout
