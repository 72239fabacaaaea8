/*
 * Computes what a playing prototype shows: frames fitted to a viewport, scroll ranges and
 * momentum, timers that come due, the placement of the two frames in a transition, and the
 * in-between documents of Smart Animate. For scrolling, scroll_range gives the limit,
 * scroll_momentum_step advances a position within it, and apply_scroll_offsets returns a moved
 * copy of the document. Smart Animate runs in two stages: plan_smart_animate pairs the layers and
 * prepares a working document once, then smart_animate_at writes the values for a given time into
 * it. The plan is therefore state shared by successive calls, and it has to be built before the
 * first of them.
 */
#include "ui/panels/prototype/mechanics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "model/tree.h"

namespace brendosta::ui {

using model::Document;
using model::Node;
using model::NodeId;

namespace {

// The deepest level below the frame at which a layer still gets a name path. Layers below it
// cannot be paired.
constexpr int kNamePathWalk = 1'024;

double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// The node's width × height box under its transform, in its parent's units.
geom::Rect box_in_parent(const Node& n) {
    const geom::Affine& m = n.transform;
    // Four corners are needed because a rotation or flip can make any of them the extreme one. A
    // 100 × 50 box turned by 90 degrees covers x from -50 to 0 and y from 0 to 100.
    const std::array<geom::Point, 4> corners = {m.apply(geom::Point{0, 0}), m.apply(geom::Point{n.width, 0}),
                                                m.apply(geom::Point{0, n.height}),
                                                m.apply(geom::Point{n.width, n.height})};
    geom::Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const geom::Point& p : corners) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

// Changes the translation part directly, so the shift is in the parent's units whatever the node's
// own rotation or scale.
void translate(geom::Affine& m, double dx, double dy) {
    m.e += dx;
    m.f += dy;
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

float unit_lerp(float a, float b, double t) {
    const double v = lerp(a, b, t);
    // std::clamp would let NaN through, so it is turned into 0 first.
    if (std::isnan(v)) return 0;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

}  // namespace

void resize_frame_to_viewport(Document& doc, NodeId frame, double width, double height) {
    const Node* f = doc.nodes.find(frame);
    if (f == nullptr || !std::isfinite(width) || !std::isfinite(height)) return;
    // An unchanged size returns before node_mut is called, so the document is not modified for
    // nothing.
    if (f->width == width && f->height == height) return;
    const double dw = width - f->width, dh = height - f->height;
    // The list is copied and f is not used after this line, so the loop does not depend on the
    // pointer staying valid while children are modified.
    const std::vector<NodeId> children(f->children.begin(), f->children.end());
    for (NodeId id : children) {
        const Node* c = doc.nodes.find(id);
        if (c == nullptr) continue;
        double dx = 0, dy = 0;
        // Children are moved and not resized. When a frame goes from 400 to 500 wide, a
        // right-constrained child moves by 100, a centred one by 50, and one with another
        // horizontal constraint stays.
        if (c->constraints.horizontal == model::HConstraint::right) dx = dw;
        if (c->constraints.horizontal == model::HConstraint::center) dx = dw / 2;
        if (c->constraints.vertical == model::VConstraint::bottom) dy = dh;
        if (c->constraints.vertical == model::VConstraint::center) dy = dh / 2;
        if (dx == 0 && dy == 0) continue;
        translate(model::node_mut(doc, id)->transform, dx, dy);
    }
    // Looked up again for writing, after the children have been changed.
    Node* g = model::node_mut(doc, frame);
    g->width = width;
    g->height = height;
}

double preview_render_scale(int max_texture_side, const geom::Rect& frame, double wanted) {
    const double w = std::max(1.0, finite_or_zero(frame.width()));
    const double h = std::max(1.0, finite_or_zero(frame.height()));
    // Two limits apply: the longer side has to fit the texture less 2 pixels, and the area may not
    // exceed 16'777'216 pixels, which is 4096 × 4096. For a 1000 × 500 frame, a texture side of
    // 2050 and a wanted scale of 3, the side limit of 2.048 wins over the area limit of about
    // 5.79.
    double scale = std::min(wanted, (static_cast<double>(max_texture_side) - 2) / std::max(w, h));
    scale = std::min(scale, std::sqrt(16'777'216.0 / (w * h)));
    // Catches NaN, infinity, zero and subnormal values, and also the negative scale that a texture
    // side below 2 produces. The caller gets a positive scale in any case.
    if (!std::isnormal(scale) || scale <= 0) return 0.001;
    return scale;
}

geom::Vec2 scroll_range(const Document& doc, NodeId frame, std::optional<geom::Vec2> viewport) {
    const Node* f = doc.nodes.find(frame);
    if (f == nullptr || f->overflow == model::Overflow::none) return {0, 0};
    // Extents start at the frame's origin, so children lying wholly at negative coordinates add no
    // scroll range.
    double ext_x = 0, ext_y = 0;
    for (NodeId id : f->children) {
        const Node* c = doc.nodes.find(id);
        // Hidden children take no room, and fixed ones do not move with the content, so neither
        // may extend the range.
        if (c == nullptr || !c->visible || c->scroll_position == model::ScrollPosition::fixed) continue;
        const geom::Rect r = box_in_parent(*c);
        ext_x = std::max(ext_x, r.x1);
        ext_y = std::max(ext_y, r.y1);
    }
    // Auto layout padding is added past the far edges, so it can be scrolled into view too.
    // Content reaching 500 with a padding of 20 in a view 375 wide gives a range of 145.
    if (f->layout) {
        ext_x += f->layout->padding[1];
        ext_y += f->layout->padding[2];
    }
    const geom::Vec2 view = viewport.value_or(geom::Vec2{f->width, f->height});
    const auto range = [](double extent, double view_side) {
        const double r = std::max(0.0, extent - view_side);
        return std::isfinite(r) ? r : 0.0;
    };
    // An axis the overflow setting does not name gets a range of 0, however far the content
    // reaches.
    const bool x = f->overflow == model::Overflow::horizontal || f->overflow == model::Overflow::both;
    const bool y = f->overflow == model::Overflow::vertical || f->overflow == model::Overflow::both;
    return {x ? range(ext_x, view.x) : 0.0, y ? range(ext_y, view.y) : 0.0};
}

geom::Vec2 clamp_scroll_offset(double x, double y, double max_x, double max_y) {
    const auto clamp = [](double v, double max) {
        if (!std::isfinite(v) || !std::isfinite(max)) return 0.0;
        // A negative maximum is raised to 0 because std::clamp requires its lower bound not to
        // exceed the upper one.
        return std::clamp(v, 0.0, std::max(0.0, max));
    };
    return {clamp(x, max_x), clamp(y, max_y)};
}

Document apply_scroll_offsets(const Document& doc, const ScrollOffsets& offsets) {
    // Works on a copy, so the caller's document keeps its unscrolled positions and offsets do not
    // add up from one call to the next.
    Document out = doc;
    for (const auto& [frame, offset] : offsets) {
        if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || (offset.x == 0 && offset.y == 0))
            continue;
        const Node* f = out.nodes.find(frame);
        if (f == nullptr) continue;
        const std::vector<NodeId> children(f->children.begin(), f->children.end());
        for (NodeId id : children) {
            const Node* c = out.nodes.find(id);
            if (c == nullptr || c->scroll_position == model::ScrollPosition::fixed) continue;
            // Scrolling forwards moves the content backwards, hence the minus signs.
            double dx = -offset.x, dy = -offset.y;
            if (c->scroll_position == model::ScrollPosition::sticky) {
                const geom::Rect r = box_in_parent(*c);
                // A sticky child scrolls along until its leading edge meets the frame's edge, then
                // stays there. With its top at 80, an offset of 50 moves it to 30, while an offset
                // of 200 moves it by just 80, to 0. A child that starts before the edge scrolls
                // normally.
                if (r.x0 >= 0 && r.x0 < offset.x) dx = -r.x0;
                if (r.y0 >= 0 && r.y0 < offset.y) dy = -r.y0;
            }
            if (dx == 0 && dy == 0) continue;
            translate(model::node_mut(out, id)->transform, dx, dy);
        }
    }
    return out;
}

int scroll_substeps(double dt) {
    const double d = std::clamp(finite_or_zero(dt), 0.0, 1.0);
    // Aims at 240 steps a second: a dt of 0.02 gives 4.8, rounded up to 5, and a whole second is
    // cut to 64. The minimum of 1 keeps the division by n in scroll_momentum_step valid when dt is
    // 0.
    return std::clamp(static_cast<int>(std::ceil(240 * d)), 1, 64);
}

ScrollStep scroll_momentum_step(double position, double velocity, double maximum, double dt, double friction,
                                bool allow_overscroll) {
    // Friction is a divisor below, and the negated test rejects NaN as well as zero and negative
    // values. With unusable input or nothing to scroll, the result is a position at rest within
    // the valid range.
    if (!std::isfinite(maximum) || maximum <= 0 || !(friction > 0) || !std::isfinite(position) ||
        !std::isfinite(velocity) || !std::isfinite(dt)) {
        const double p = std::isfinite(position) ? position : 0.0;
        const double max = std::isfinite(maximum) ? std::max(0.0, maximum) : 0.0;
        return {std::clamp(p, 0.0, max), 0, true};
    }
    dt = std::clamp(dt, 0.0, 1.0);
    const int n = scroll_substeps(dt);
    velocity = std::clamp(velocity, -1'000'000.0, 1'000'000.0);
    const double h = dt / n;
    // The factors by which speed dies away in one substep, A under friction inside the range and E
    // under the edge spring outside it. They are constant for the loop because the substeps are of
    // equal length.
    const double A = std::exp(-friction * h);
    const double E = std::exp(-16 * h);
    for (int i = 0; i < n; ++i) {
        if (position >= 0 && position <= maximum) {
            // The exact travel under exponentially decaying speed, so the result hardly depends on
            // the frame rate. Left to itself, a scroll covers velocity / friction in total: 1000
            // at friction 4 gives 250.
            position += (1 - A) * velocity / friction;
            velocity *= A;
            // Without overscroll the content stops dead at the edge. With it, the position is left
            // outside and the next substep takes the spring branch.
            if (!allow_overscroll && (position < 0 || position > maximum)) {
                position = std::clamp(position, 0.0, maximum);
                velocity = 0;
            }
        } else {
            const double b = position < 0 ? 0.0 : maximum;
            // One exact step of a critically damped spring with rate 16 towards the nearer edge,
            // which brings the content back without ringing. g combines the distance from the edge
            // with the speed, and both updates need its value from before the step.
            const double g = (position - b) * 16 + velocity;
            position = (position - b + h * g) * E + b;
            velocity = (velocity - 16 * g * h) * E;
        }
    }
    if (!std::isfinite(position) || !std::isfinite(velocity)) return {0, 0, true};
    // Slow motion is ended here so that the animation comes to a stop. Outside the range the
    // content must also be within 0.5 of the edge before it is snapped there, as it can be slow
    // and still far out at the turning point.
    if (position >= 0 && position <= maximum) {
        if (std::abs(velocity) < 6) return {position, 0, true};
    } else {
        const double b = position < 0 ? 0.0 : maximum;
        if (std::abs(velocity) < 24 && std::abs(position - b) < 0.5) return {b, 0, true};
    }
    return {position, velocity, false};
}

TransitionPlacement transition_placement(const model::Transition& transition, float t) {
    geom::Vec2 d{0, 0};
    // Kinds without a direction leave d at zero. Up is negative y.
    if (auto dir = model::transition_direction(transition)) {
        switch (*dir) {
            case model::Direction::left:
                d = {-1, 0};
                break;
            case model::Direction::right:
                d = {1, 0};
                break;
            case model::Direction::top:
                d = {0, -1};
                break;
            case model::Direction::bottom:
                d = {0, 1};
                break;
        }
    }
    const float dx = static_cast<float>(d.x), dy = static_cast<float>(d.y);
    TransitionPlacement p;
    const auto out_by = [&](float k) {
        p.out_x = k * dx;
        p.out_y = k * dy;
    };
    const auto in_by = [&](float k) {
        p.in_x = k * dx;
        p.in_y = k * dy;
    };
    // The cases are positions in the model::Transition variant, so reordering its alternatives
    // means renumbering them here.
    switch (transition.index()) {
        case 0:  // instant
            p.out_opacity = 0;
            break;
        case 1:  // dissolve
        case 2:  // smartAnimate
            // Just the opacity is clamped. The moving kinds use t as given, so an easing that goes
            // past 1 carries the frame past its resting place.
            p.in_opacity = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
            break;
        case 3:  // moveIn
            // Starts one full unit back against the direction and ends at 0. Moving left, the
            // incoming frame is at x = 0.75 when t is 0.25, so it enters from the right.
            in_by(-(1 - t));
            break;
        case 4:  // moveOut
            out_by(t);
            // The leaving frame has to cover the incoming one, which already sits in its final
            // place.
            p.out_on_top = true;
            break;
        case 5:  // push
            out_by(t);
            in_by(-(1 - t));
            break;
        case 6:  // slideIn
            // The frame underneath travels 0.3 of the distance, which makes it look further away.
            // slideOut mirrors this, with the incoming frame starting 0.3 back.
            out_by(0.3f * t);
            in_by(-(1 - t));
            break;
        case 7:  // slideOut
            out_by(t);
            in_by(-0.3f * (1 - t));
            p.out_on_top = true;
            break;
        default:
            break;
    }
    return p;
}

std::vector<AfterDelayEntry> after_delay_interactions(const Document& doc, NodeId frame) {
    std::vector<AfterDelayEntry> out;
    for (NodeId id : model::node_and_descendants(doc, frame)) {
        const Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        // The index is kept with the layer id because one layer can hold several delayed
        // interactions, each with its own timer.
        for (std::size_t i = 0; i < n->interactions.size(); ++i)
            if (const auto* delay = std::get_if<model::AfterDelay>(&n->interactions[i].trigger))
                out.push_back({id, i, delay->ms / 1000.0});
    }
    return out;
}

std::optional<TimerDue> next_timer_due(const FiredTimers& fired, double shown_at,
                                       const std::vector<AfterDelayEntry>& delays, double now) {
    std::optional<TimerDue> best;
    for (const AfterDelayEntry& e : delays) {
        if (fired.count({e.layer, e.interaction}) != 0) continue;
        // The time left, counted from when the frame was shown: shown at 10 with a delay of 0.8,
        // it is 0.3 at 10.5. A timer already overdue gives a negative value, which sorts it first.
        const double due = e.seconds + shown_at - now;
        // The strict comparison lets the earlier entry win a tie, so timers due together come out
        // in list order.
        if (!best || due < best->seconds) best = TimerDue{e.layer, e.interaction, due};
    }
    return best;
}

// Walks the frame's subtree again on each call. A caller that polls often can keep the list and
// use the other overload.
std::optional<TimerDue> next_timer_due(const FiredTimers& fired, double shown_at, const Document& doc,
                                       NodeId frame, double now) {
    return next_timer_due(fired, shown_at, after_delay_interactions(doc, frame), now);
}

// ---- Smart Animate

namespace {

constexpr std::size_t kNoLayer = static_cast<std::size_t>(-1);

// Each layer of the frame's subtree with its name path and its transform relative to the frame, parents
// before children (the frame first), each with the index of its parent's layer. The path (the names from
// below the frame down to the layer) is kept as a hash of it; equal hashes are checked name by name.
struct FrameLayer {
    NodeId id = 0;
    const Node* node = nullptr;
    bool has_path = false;
    std::uint64_t path_hash = 0;
    geom::Affine relative;
    std::size_t parent = kNoLayer;  // none for the frame and a layer not listed by its own parent
};

// Folds a name into the parent's hash, so the order of the names counts. std::hash is only stable
// within one run of the program, so the result must not be stored.
std::uint64_t path_step(std::uint64_t parent, std::string_view name) {
    std::uint64_t h = parent ^ (std::hash<std::string_view>{}(name) + 0x9e3779b97f4a7c15ULL + (parent << 6) +
                                (parent >> 2));
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

std::vector<FrameLayer> frame_layers(const Document& doc, NodeId frame) {
    std::vector<FrameLayer> out;
    // Depth below the frame, so a path deeper than the walk limit is left out as a parent walk would.
    std::vector<int> depth;
    struct Pending {
        NodeId id;
        std::size_t parent;
    };
    // An explicit stack instead of recursion, so deep nesting cannot exhaust the call stack.
    std::vector<Pending> stack{{frame, kNoLayer}};
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        const Node* n = doc.nodes.find(next.id);
        if (n == nullptr) continue;
        // The references into out taken in this round stay valid because nothing more is appended
        // to it until the next one.
        FrameLayer& layer = out.emplace_back();
        layer.id = next.id;
        layer.node = n;
        int d = 0;
        if (next.parent == kNoLayer) {
            // The frame keeps a path hash of 0, and its own name and transform are left out, so
            // two frames with different names and positions can still match below.
            layer.has_path = true;
        } else if (n->parent && *n->parent == out[next.parent].id) {
            const FrameLayer& parent = out[next.parent];
            layer.parent = next.parent;
            d = depth[next.parent] + 1;
            // Needs the parent's finished value, which the parents-first order guarantees. A layer
            // whose parent field disagrees with the list it was found in skips this branch and
            // stays without a path.
            layer.relative = parent.relative * n->transform;
            if (parent.has_path && d <= kNamePathWalk) {
                layer.has_path = true;
                layer.path_hash = path_step(parent.path_hash, n->name);
            }
        }
        depth.push_back(d);
        // Checked after depth has grown, so both lists keep the same length. It also ends the walk
        // if the child lists form a cycle.
        if (out.size() > model::kMaxSubtreeIds) break;
        // Pushed last first so the first child is taken next; the list is read forwards (its reverse
        // steps cost a seek each).
        const std::size_t at = stack.size();
        for (NodeId child : n->children)
            stack.push_back({child, out.size() - 1});
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
    }
    return out;
}

// Whether two layers with paths have the same one: the same names up to their frames.
bool same_path(const std::vector<FrameLayer>& a_layers, std::size_t a,
               const std::vector<FrameLayer>& b_layers, std::size_t b) {
    // Index 0 is the frame in both lists. Paths of different depth reach it at different times and
    // fail the final test, and the frames' own names are not compared.
    while (a != 0 && b != 0) {
        if (a == kNoLayer || b == kNoLayer || a_layers[a].node->name != b_layers[b].node->name) return false;
        a = a_layers[a].parent;
        b = b_layers[b].parent;
    }
    return a == 0 && b == 0;
}

// The layers paired by name path, in order: the k-th incoming layer of a path takes the k-th outgoing
// one. Indices into the two lists.
std::vector<std::pair<std::size_t, std::size_t>> pairs_of(const std::vector<FrameLayer>& out_layers,
                                                          const std::vector<FrameLayer>& in_layers) {
    // One queue of outgoing layers a path; queues whose paths share a hash are chained. Most paths are
    // unique: a queue's first layer is kept inline.
    struct Queue {
        std::size_t first = 0;
        std::vector<std::size_t> more;
        // How many layers of the queue have been taken: 0 means first is still free, and after
        // that next - 1 indexes more.
        std::size_t next = 0;
        std::size_t same_hash = kNoLayer;
    };
    std::vector<Queue> queues;
    queues.reserve(out_layers.size());
    std::unordered_map<std::uint64_t, std::size_t> by_hash;
    by_hash.reserve(out_layers.size());
    // Serves both lists: layers may be the outgoing or the incoming one, but a candidate is
    // compared with the queue's first outgoing layer.
    const auto queue_of = [&](const std::vector<FrameLayer>& layers, std::size_t k) -> Queue* {
        const auto it = by_hash.find(layers[k].path_hash);
        if (it == by_hash.end()) return nullptr;
        for (std::size_t q = it->second; q != kNoLayer; q = queues[q].same_hash)
            if (same_path(out_layers, queues[q].first, layers, k)) return &queues[q];
        return nullptr;
    };
    for (std::size_t k = 0; k < out_layers.size(); ++k) {
        if (!out_layers[k].has_path) continue;
        if (Queue* q = queue_of(out_layers, k)) {
            q->more.push_back(k);
            continue;
        }
        Queue made;
        made.first = k;
        const auto [it, fresh] = by_hash.try_emplace(out_layers[k].path_hash, queues.size());
        // A different path with the same hash: the new queue becomes the head of the chain and
        // links to the former head, so both can still be found.
        if (!fresh) {
            made.same_hash = it->second;
            it->second = queues.size();
        }
        queues.push_back(std::move(made));
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    pairs.reserve(std::min(out_layers.size(), in_layers.size()));
    for (std::size_t k = 0; k < in_layers.size(); ++k) {
        if (!in_layers[k].has_path) continue;
        Queue* queue = queue_of(in_layers, k);
        if (queue == nullptr) continue;
        // With outgoing layers A1 and A2 on a path and incoming B1, B2 and B3, the pairs are A1
        // with B1 and A2 with B2. B3 finds the queue used up and stays unpaired.
        if (queue->next == 0)
            pairs.emplace_back(queue->first, k);
        else if (queue->next - 1 < queue->more.size())
            pairs.emplace_back(queue->more[queue->next - 1], k);
        else
            continue;
        ++queue->next;
    }
    return pairs;
}

// The kinds under which a leftover outgoing layer may be inserted. For another kind of partner,
// copy_unpaired_out_subtrees falls back to the incoming frame.
bool holds_kept_children(const model::NodeKind& kind) {
    return model::is_kind<model::Page>(kind) || model::is_kind<model::Frame>(kind) ||
           model::is_kind<model::Group>(kind) || model::is_kind<model::Section>(kind) ||
           model::is_kind<model::BooleanOp>(kind) || model::is_kind<model::Component>(kind) ||
           model::is_kind<model::ComponentSet>(kind) || model::is_kind<model::Instance>(kind);
}

}  // namespace

namespace {

SmartAnimatePlan::Sides box_sides(const geom::Affine& m, double sw, double sh) {
    // Splits the transform into parts that can be interpolated separately: the length and angle of
    // the x axis, the signed extent at right angles to it, and the mapped centre of the box.
    // Scaling by 2 across and 3 down gives length 2, angle 0 and perpendicular 3, and a mirrored
    // layer has a negative perpendicular. A zero length makes the division non-finite, which
    // usable_sides rejects.
    const double L = std::hypot(m.a, m.b);
    return {L, std::atan2(m.b, m.a), (m.a * m.d - m.b * m.c) / L,
            geom::Point{sw / 2 * m.a + sh / 2 * m.c + m.e, sw / 2 * m.b + sh / 2 * m.d + m.f}};
}

bool usable_sides(const SmartAnimatePlan::Sides& o, const SmartAnimatePlan::Sides& i) {
    // Both perpendiculars need the same sign: between a mirrored and an unmirrored layer the value
    // would pass through 0 and flatten the layer to a line.
    return std::isfinite(o.length) && o.length >= 1e-9 && std::isfinite(i.length) && i.length >= 1e-9 &&
           ((o.perpendicular > 0 && i.perpendicular > 0) || (o.perpendicular < 0 && i.perpendicular < 0));
}

geom::Affine interpolate_sides(const SmartAnimatePlan::Sides& o, const SmartAnimatePlan::Sides& i, double w,
                               double h, double t) {
    // The turn is brought into the range of half a circle either way, so the layer takes the short
    // way round. From 170 to -170 degrees the difference of -340 becomes 20.
    double turn = i.angle - o.angle;
    constexpr double kPi = std::numbers::pi;
    while (turn > kPi)
        turn -= 2 * kPi;
    while (turn < -kPi)
        turn += 2 * kPi;
    const double angle = o.angle + turn * t;
    const double L = lerp(o.length, i.length, t);
    const double P = lerp(o.perpendicular, i.perpendicular, t);
    const geom::Point centre{lerp(o.centre.x, i.centre.x, t), lerp(o.centre.y, i.centre.y, t)};
    geom::Affine m;
    m.a = L * std::cos(angle);
    m.b = L * std::sin(angle);
    m.c = -P * std::sin(angle);
    m.d = P * std::cos(angle);
    // Solves the centre formula of box_sides for the translation, using the interpolated size. The
    // box's centre thus moves in a straight line while the layer turns and grows.
    m.e = centre.x - w / 2 * m.a - h / 2 * m.c;
    m.f = centre.y - w / 2 * m.b - h / 2 * m.d;
    return m;
}

// The solid paints of `in` at the same index as a solid paint of `out`, from `out`'s colour and opacity to
// their own, written into `dest`, a copy of `in` whose solid paints may hold other values.
void tween_solid_paints_into(const std::vector<model::Paint>& out, const std::vector<model::Paint>& in,
                             std::vector<model::Paint>& dest, double t) {
    // Paints without a counterpart in the other list are not written. dest has to be at least as
    // long as in, as it is indexed up to the shorter of the two lists.
    const std::size_t n = std::min(out.size(), in.size());
    for (std::size_t k = 0; k < n; ++k) {
        const auto* from = model::paint_if<model::SolidPaint>(&out[k].kind);
        const auto* to = model::paint_if<model::SolidPaint>(&in[k].kind);
        auto* written = model::paint_if<model::SolidPaint>(&dest[k].kind);
        if (from == nullptr || to == nullptr || written == nullptr) continue;
        const model::Color c = {
            unit_lerp(from->color.r, to->color.r, t), unit_lerp(from->color.g, to->color.g, t),
            unit_lerp(from->color.b, to->color.b, t), unit_lerp(from->color.a, to->color.a, t)};
        written->color = c;
        dest[k].opacity = static_cast<float>(lerp(out[k].opacity, in[k].opacity, t));
    }
}

// Copies each subtree of the outgoing frame without a partner once from its top into `doc`: under its
// parent's partner when that keeps children, else under the incoming frame. `shape` gets each copy's top
// layer before it goes in, `placed` its new id once it is in.
template <class Shape, class Placed>
void copy_unpaired_out_subtrees(Document& doc, const Document& out_doc, NodeId in_frame,
                                const std::vector<FrameLayer>& out_layers,
                                const std::vector<FrameLayer>& in_layers,
                                const std::vector<std::size_t>& partner_of_out, Shape shape, Placed placed) {
    // Starts after the frame itself, which is not copied.
    for (std::size_t k = 1; k < out_layers.size(); ++k) {
        const FrameLayer& layer = out_layers[k];
        if (layer.parent == kNoLayer || partner_of_out[k] != kNoLayer) continue;
        const bool under_frame = layer.parent == 0;
        // The parent has no partner either, so this layer comes along inside the copy made from an
        // ancestor.
        if (!under_frame && partner_of_out[layer.parent] == kNoLayer) continue;
        NodeId dest = in_frame;
        // Relative to the frame, which is right for a copy placed directly under the incoming
        // frame. Under the parent's partner, the layer's own transform is used instead, as it is
        // already in the parent's units.
        geom::Affine transform = layer.relative;
        if (!under_frame) {
            const NodeId partner = in_layers[partner_of_out[layer.parent]].id;
            const Node* p = doc.nodes.find(partner);
            if (p != nullptr && holds_kept_children(p->kind)) {
                dest = partner;
                transform = layer.node->transform;
            }
        }
        std::vector<Node> nodes;
        model::IdMap ids;
        for (NodeId id : model::node_and_descendants(out_doc, layer.id)) {
            const Node* n = out_doc.nodes.find(id);
            if (n == nullptr) continue;
            nodes.push_back(*n);
            NodeId fresh = model::take_new_id(doc);
            // The copy shares a document with the incoming layers, so its ids must not collide
            // with theirs. ids maps old to new for insert_subtree.
            while (doc.nodes.contains(fresh))
                fresh = model::take_new_id(doc);
            ids.emplace(id, fresh);
        }
        // Relies on node_and_descendants listing the top layer first.
        nodes.front().transform = transform;
        shape(nodes.front());
        // Keeps the layer's position among its siblings, capped at the end of the new list:
        // position 5 among 3 children becomes 3. An unknown position also goes to the end.
        const std::size_t siblings = doc.nodes.find(dest)->children.size();
        const std::size_t index =
            std::min(model::index_in_parent(out_doc, layer.id).value_or(siblings), siblings);
        if (auto top = model::insert_subtree(doc, std::move(nodes), ids, layer.id, dest, index)) placed(*top);
    }
}

}  // namespace

SmartAnimatePlan plan_smart_animate(const Document& out_doc, NodeId out_frame, const Document& in_doc,
                                    NodeId in_frame) {
    SmartAnimatePlan plan;
    // in stays as the exact end state, working is what the frames write into, and out supplies the
    // starting values.
    plan.in = in_doc;
    plan.working = in_doc;
    plan.out = out_doc;
    plan.in_frame = in_frame;
    // With either frame missing, animates stays false and smart_animate_at returns the incoming
    // document as it is.
    if (!out_doc.nodes.contains(out_frame) || !in_doc.nodes.contains(in_frame)) return plan;
    plan.animates = true;
    Document& base = plan.working;

    // Node pointers into the plan's own copies, which keep the records alive.
    const std::vector<FrameLayer> out_layers = frame_layers(plan.out, out_frame);
    const std::vector<FrameLayer> in_layers = frame_layers(plan.in, in_frame);
    std::vector<std::size_t> partner_of_in(in_layers.size(), kNoLayer),
        partner_of_out(out_layers.size(), kNoLayer);
    for (const auto& [o, i] : pairs_of(out_layers, in_layers)) {
        partner_of_in[i] = o;
        partner_of_out[o] = i;
    }

    // The changes every frame makes alike (the ids recorded as changed, the lazy values reset) are made
    // here once, in the order a single frame makes them.
    if (const Node* from = plan.out.nodes.find(out_frame); from != nullptr && !from->fills.empty()) {
        plan.frame_from = from;
        plan.frame_to = plan.in.nodes.find(in_frame);
        model::record_change(base, in_frame);
        plan.writes = true;
    }
    std::vector<std::size_t> slot(in_layers.size(), kNoLayer);  // of each placed layer
    // Slot 0 is the frame, and a step's slot is its index in plan.steps plus one. smart_animate_at
    // numbers its placed transforms the same way.
    slot[0] = 0;
    std::vector<NodeId> changed;
    changed.reserve(in_layers.size());
    for (std::size_t k = 1; k < in_layers.size(); ++k) {
        const FrameLayer& layer = in_layers[k];
        // A layer can be placed only through its parent, so one with an unplaced parent is
        // skipped, and its own children after it.
        if (layer.parent == kNoLayer || slot[layer.parent] == kNoLayer) continue;
        SmartAnimatePlan::Step& step = plan.steps.emplace_back();
        slot[k] = plan.steps.size();
        step.id = layer.id;
        step.parent = slot[layer.parent];
        const std::size_t partner = partner_of_in[k];
        if (partner == kNoLayer) {
            step.transform = layer.node->transform;
            // Just the topmost layer of an unpaired subtree fades in. Layers inside it are covered
            // by that fade and would look too faint with one of their own, so they keep the
            // default step, which only carries their transform on.
            if (partner_of_in[layer.parent] != kNoLayer || layer.parent == 0) {
                step.kind = SmartAnimatePlan::StepKind::fade_in;
                step.opacity = layer.node->opacity;
                changed.push_back(layer.id);
            }
            continue;
        }
        const FrameLayer& from = out_layers[partner];
        step.kind = SmartAnimatePlan::StepKind::tween;
        step.from = from.node;
        step.to = layer.node;
        step.from_relative = from.relative;
        step.to_relative = layer.relative;
        step.from_sides = box_sides(from.relative, from.node->width, from.node->height);
        step.to_sides = box_sides(layer.relative, layer.node->width, layer.node->height);
        // Decided once here. An unusable pair switches its transform halfway instead of
        // interpolating.
        step.usable = usable_sides(step.from_sides, step.to_sides);
        changed.push_back(layer.id);
    }
    for (NodeId id : changed)
        base.touched.insert(id);
    if (!changed.empty()) {
        model::reset_lazy_values(base);
        plan.writes = true;
    }

    // The outgoing frame's own layers, each unpaired subtree copied once from its top; a frame sets
    // only the copies' fading opacity.
    float opacity = 1;
    // The two callbacks run one after the other for the same copy, so opacity hands the value from
    // the first to the second. If the insertion fails, no fade is recorded and the next copy
    // overwrites it.
    copy_unpaired_out_subtrees(
        base, out_doc, in_frame, out_layers, in_layers, partner_of_out,
        [&](Node& top) { opacity = top.opacity; },
        [&](NodeId top) {
            plan.fade_outs.push_back({top, opacity});
        });
    return plan;
}

Document smart_animate_at(SmartAnimatePlan& plan, double t) {
    // At the end the untouched incoming document is returned, without the faded-out copies and
    // without rounding errors from the interpolation.
    if (!plan.animates || t == 1 || !std::isfinite(t)) return plan.in;
    t = std::clamp(t, 0.0, 1.0);
    // Every field a frame writes is written whole from the plan's sources: what the frame before left
    // there does not count.
    Document& result = plan.working;
    if (plan.frame_from != nullptr)
        tween_solid_paints_into(plan.frame_from->fills, plan.frame_to->fills,
                                model::make_node_unique(result, plan.in_frame)->fills, t);

    // Transforms relative to the frame for this moment, by slot. A step's parent has a lower slot
    // than the step, so one forward pass fills them.
    std::vector<geom::Affine> placed(plan.steps.size() + 1);
    placed[0] = geom::Affine::identity();
    std::size_t inverted_parent = kNoLayer;
    geom::Affine parent_inverse;
    for (std::size_t s = 0; s < plan.steps.size(); ++s) {
        const SmartAnimatePlan::Step& step = plan.steps[s];
        const geom::Affine& parent_placed = placed[step.parent];
        if (step.kind != SmartAnimatePlan::StepKind::tween) {
            // An unpaired layer keeps its transform within the parent and follows it. The product
            // is still recorded because paired layers below may need it.
            placed[s + 1] = parent_placed * step.transform;
            if (step.kind == SmartAnimatePlan::StepKind::fade_in)
                model::make_node_unique(result, step.id)->opacity = static_cast<float>(step.opacity * t);
            continue;
        }
        const Node& a = *step.from;
        const Node& b = *step.to;
        const double w = std::max(0.0, lerp(a.width, b.width, t));
        const double h = std::max(0.0, lerp(a.height, b.height, t));
        // Without usable sides the transform jumps in the middle: t = 0.49 still shows the
        // outgoing one, t = 0.5 the incoming one. Size and opacity change gradually even then.
        const geom::Affine relative = step.usable ? interpolate_sides(step.from_sides, step.to_sides, w, h, t)
                                      : t < 0.5   ? step.from_relative
                                                  : step.to_relative;
        placed[s + 1] = relative;
        Node* n = model::make_node_unique(result, step.id);
        if (inverted_parent != step.parent) {  // siblings follow one another: invert once for them
            inverted_parent = step.parent;
            parent_inverse = parent_placed.inverse();
        }
        // The interpolation is done relative to the frame, but a node stores its transform
        // relative to its parent. Undoing the parent's placement at this moment keeps the layer on
        // its own path while the parent moves too.
        n->transform = parent_inverse * relative;
        n->width = w;
        n->height = h;
        n->opacity = static_cast<float>(lerp(a.opacity, b.opacity, t));
        for (std::size_t r = 0; r < n->corners.radii.size(); ++r)
            n->corners.radii[r] = std::max(0.0, lerp(a.corners.radii[r], b.corners.radii[r], t));
        tween_solid_paints_into(a.fills, b.fills, n->fills, t);
        tween_solid_paints_into(a.strokes, b.strokes, n->strokes, t);
    }
    // Counts down from the copy's own opacity: 0.8 becomes 0.6 at t = 0.25.
    for (const SmartAnimatePlan::FadeOut& f : plan.fade_outs)
        model::make_node_unique(result, f.id)->opacity = static_cast<float>(f.opacity * (1 - t));
    // The working document is reused from frame to frame, so values derived lazily from the
    // previous one have to be dropped again.
    if (plan.writes) model::reset_lazy_values(result);
    return result;
}

}  // namespace brendosta::ui
