/*
 * Turns the interactions stored in a document into curves and handles in screen coordinates, and
 * turns pointer positions back into the arrow, handle, frame or variant under them. CanvasMapping
 * links the two directions: bounds go from page to screen for drawing and hit tests, while a drop
 * point goes from screen to page before it is compared with node bounds. Arrows and the first
 * destination of an interaction come from the same walk over nested actions. A finished drag
 * becomes a Command value for the caller to run; the document is only read here.
 */
#include "ui/panels/prototype/proto_canvas.h"

#include <algorithm>
#include <cmath>

#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui/panels/prototype/proto_actions.h"

namespace brendosta::ui {
namespace {

// A conditional at depth 0 to 15 is opened, so the deepest action visited sits at depth 16.
constexpr int kConditionalDepth = 15;
// Least horizontal reach of an arrow's control points. It is applied after mapping to the screen,
// so it does not shrink with the zoom.
constexpr double kArrowControl = 40;

// Both mapping directions divide or multiply by this value. A zero or negative zoom becomes 1e-9,
// which keeps to_page from dividing by zero and the two directions inverse to each other.
double safe_zoom(double z) {
    return std::max(z, 1e-9);
}

// The four weights sum to 1; t = 0 gives c[0] and t = 1 gives c[3].
geom::Point lerp_curve(const Curve& c, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
            a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

// Squared, so that a curve's 32 segments take one square root between them.
double segment_distance_squared(geom::Point a, geom::Point b, geom::Point p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // t is where p projects onto the line through a and b; clamping it makes points past an end
    // measure to that end. For a (0,0), b (10,0) and p (13,4), t is 1.3, clamped to 1, and the
    // result is 9 + 16 = 25. A segment of zero length takes t = 0, the distance to a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

// Depth first; a conditional's blocks are pushed in order, so its last block is visited first and the
// actions after it come after all of its blocks.
template <class Visit>
void walk_destinations(const std::vector<model::Action>& actions, Visit&& visit) {
    struct Item {
        const model::Action* action;
        int depth;
    };
    // Holds pointers into the caller's vectors, so visit must not change the actions while the
    // walk runs. Pushing in reverse makes the first action pop first.
    std::vector<Item> stack;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        stack.push_back({&*it, 0});
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (const auto d = action_dest(*item.action)) {
            // A false from visit ends the whole walk, not just the current block.
            if (!visit(*d)) return;
            continue;
        }
        const auto* c = std::get_if<model::Conditional>(&item.action->kind);
        if (c == nullptr || item.depth > kConditionalDepth) continue;
        // With a conditional of blocks [A, B] and [C] followed by D, the visits run C, A, B, D.
        for (const model::ConditionalBlock& b : c->blocks)
            for (auto it = b.actions.rbegin(); it != b.actions.rend(); ++it)
                stack.push_back({&*it, item.depth + 1});
    }
}

// Climbs the parents from id; the page itself counts as on the page. The step limit ends the climb
// even if parents form a loop.
bool on_page(const model::Document& doc, NodeId id, NodeId page) {
    std::optional<NodeId> at = id;
    for (std::size_t steps = 0; at && steps <= model::kMaxUpSteps; ++steps) {
        if (*at == page) return true;
        const model::Node* n = doc.nodes.find(*at);
        if (n == nullptr) return false;
        at = n->parent;
    }
    return false;
}

// Left and top edges count as inside, right and bottom ones do not, so a point on the border
// shared by two adjacent rectangles belongs to one of them.
bool contains(const geom::Rect& r, geom::Point p) {
    return p.x >= r.x0 && p.y >= r.y0 && p.x < r.x1 && p.y < r.y1;
}

}  // namespace

// The page point `centre` lands in the middle of the view, shifted by the origin. With zoom 2,
// centre.x 100, width 800 and origin.x 10, page x 150 becomes 2 * 50 + 400 + 10 = 510, and to_page
// turns 510 back into 150.
geom::Point CanvasMapping::to_screen(geom::Point p) const {
    const double z = safe_zoom(zoom);
    return {z * (p.x - centre.x) + width / 2 + origin.x, z * (p.y - centre.y) + height / 2 + origin.y};
}

geom::Point CanvasMapping::to_page(geom::Point s) const {
    const double z = safe_zoom(zoom);
    return {(s.x - origin.x - width / 2) / z + centre.x, (s.y - origin.y - height / 2) / z + centre.y};
}

// Mapping two corners is enough: the scale is positive and nothing rotates, so the corners keep
// their order.
geom::Rect CanvasMapping::to_screen(const geom::Rect& r) const {
    const geom::Point a = to_screen(geom::Point{r.x0, r.y0});
    const geom::Point b = to_screen(geom::Point{r.x1, r.y1});
    return {a.x, a.y, b.x, b.y};
}

// Measures against 32 straight chords in place of the curve, so the result is a close
// approximation. Squared distances are compared and the root is taken once at the end.
double bezier_distance(const Curve& c, geom::Point p) {
    double best = std::numeric_limits<double>::infinity();
    geom::Point prev = c[0];
    for (int i = 1; i <= 32; ++i) {
        const geom::Point next = lerp_curve(c, i / 32.0);
        best = std::min(best, segment_distance_squared(prev, next, p));
        prev = next;
    }
    return std::sqrt(best);
}

std::array<geom::Point, 3> arrowhead(const Curve& c) {
    // The curve's point at t = 0.9, with its weights written out. The head points from there to
    // the tip, which follows the visible end of the curve.
    const geom::Point near{0.001 * c[0].x + 0.027 * c[1].x + 0.243 * c[2].x + 0.729 * c[3].x,
                           0.001 * c[0].y + 0.027 * c[1].y + 0.243 * c[2].y + 0.729 * c[3].y};
    double dx = c[3].x - near.x, dy = c[3].y - near.y;
    // hypot only where the squares overflow: it is the slow part of a frame's hundreds of arrowheads.
    const double squares = dx * dx + dy * dy;
    const double len = std::isfinite(squares) ? std::sqrt(squares) : std::hypot(dx, dy);
    // The negated test catches NaN as well as zero. Without a usable direction the head points
    // right, and the division below is skipped.
    if (!(len > 0) || !std::isfinite(len)) {
        dx = 1;
        dy = 0;
    } else {
        dx /= len;
        dy /= len;
    }
    const geom::Point tip = c[3];
    // For a tip at (100, 50) and direction (1, 0) the base is (92, 50) and the corners are (92,
    // 54.5) and (92, 45.5).
    const geom::Point base{tip.x - 8 * dx, tip.y - 8 * dy};
    return {tip, geom::Point{base.x - 4.5 * dy, base.y + 4.5 * dx},
            geom::Point{base.x + 4.5 * dy, base.y - 4.5 * dx}};
}

// Gives one arrow per destination, so an interaction with conditionals can yield several with the
// same source and index. Sources or destinations without bounds are left out, as are destinations
// on other pages.
std::vector<ConnectionArrow> proto_connection_arrows(const model::Document& doc, NodeId page,
                                                     const CanvasMapping& m) {
    std::vector<ConnectionArrow> out;
    if (doc.nodes.find(page) == nullptr) return out;
    for (NodeId src : model::node_and_descendants(doc, page)) {
        const model::Node* n = doc.nodes.find(src);
        if (n == nullptr || n->interactions.empty()) continue;
        const std::optional<geom::Rect> sb = model::node_page_bounds(doc, src);
        if (!sb) continue;
        const geom::Rect s = m.to_screen(*sb);
        for (std::size_t i = 0; i < n->interactions.size(); ++i)
            walk_destinations(n->interactions[i].actions, [&](NodeId dest) {
                if (!on_page(doc, dest, page)) return true;
                const std::optional<geom::Rect> db = model::node_page_bounds(doc, dest);
                if (!db) return true;
                const geom::Rect d = m.to_screen(*db);
                // Centres decide the side. A source spanning x 0 to 100 and a destination spanning
                // 300 to 400 join 100 to 300 with h = 100, so both control points sit at x 200.
                // With the places swapped the arrow leaves the left edge, enters the right one and
                // h turns negative.
                const bool right = (d.x0 + d.x1) / 2 >= (s.x0 + s.x1) / 2;
                const geom::Point a{right ? s.x1 : s.x0, (s.y0 + s.y1) / 2};
                const geom::Point b{right ? d.x0 : d.x1, (d.y0 + d.y1) / 2};
                double h = std::max(std::abs(b.x - a.x) / 2, kArrowControl);
                if (!right) h = -h;
                out.push_back({{a, geom::Point{a.x + h, a.y}, geom::Point{b.x - h, b.y}, b}, src, i});
                return true;
            });
    }
    return out;
}

std::vector<ConnectionHandle> connection_handles(const model::Document& doc,
                                                 std::span<const NodeId> selection, const CanvasMapping& m) {
    std::vector<ConnectionHandle> out;
    // The cap applies before the filters, so a page or a node without bounds still uses up a
    // place.
    for (NodeId id : selection.first(std::min(selection.size(), kMaxConnectionHandles))) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr || model::is_kind<model::Page>(n->kind)) continue;
        const std::optional<geom::Rect> b = model::node_page_bounds(doc, id);
        if (!b) continue;
        const geom::Rect r = m.to_screen(*b);
        out.push_back({id, geom::Point{r.x1 + kConnectionHandleOffset, (r.y0 + r.y1) / 2}});
    }
    return out;
}

std::optional<NodeId> proto_drop_target(const model::Document& doc, NodeId page, const CanvasMapping& m,
                                        geom::Point at) {
    if (doc.nodes.find(page) == nullptr) return std::nullopt;
    const geom::Point p = m.to_page(at);
    // Searches backwards, so where several contain the point the last in the list wins. Sections
    // come in pre-order, which makes a nested section win over the one around it.
    auto last_containing = [&](const std::vector<NodeId>& ids) -> std::optional<NodeId> {
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (const auto b = model::node_page_bounds(doc, *it); b && contains(*b, p)) return *it;
        return std::nullopt;
    };
    // A frame under the point wins over any section, even one listed later.
    if (auto f = last_containing(model::top_level_frames(doc, page))) return f;
    return last_containing(page_sections(doc, page));
}

// "First" means first in walk order: for a conditional that is its last block with a destination.
std::optional<NodeId> first_destination(const model::Interaction& it) {
    std::optional<NodeId> found;
    walk_destinations(it.actions, [&](NodeId d) {
        found = d;
        return false;
    });
    return found;
}

ConnectionStyle connection_style(bool hovered, bool selected, bool edited) {
    ConnectionStyle s;
    s.outline_destination = selected || edited;
    // Hovered or edited wins over selected for width, but hovering alone does not outline the
    // destination.
    if (hovered || edited) {
        s.width = 2.5f;
        s.faded = false;
    } else if (selected) {
        s.width = 2.0f;
        s.faded = false;
    }
    return s;
}

Curve drag_preview_curve(geom::Point s, geom::Point e) {
    // The arms reach at least 30, so a short drag still bends: from x 0 to x 20 the half distance
    // 10 becomes 30 and the control points sit at x 30 and -10.
    double d = std::max(std::abs(e.x - s.x) / 2, 30.0);
    if (e.x < s.x) d = -d;
    return {s, geom::Point{s.x + d, s.y}, geom::Point{e.x - d, e.y}, e};
}

std::optional<ConnectionHandle> hit_handle(std::span<const ConnectionHandle> handles, geom::Point p) {
    for (const ConnectionHandle& h : handles)
        if (std::hypot(h.at.x - p.x, h.at.y - p.y) <= kConnectionHandleHit) return h;
    return std::nullopt;
}

bool curve_hit(const Curve& c, geom::Point p) {
    // A curve lies inside the box of its control points: one the pointer is far from can't be hit.
    double x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (const geom::Point& q : c) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    // The box is widened by the hit distance; otherwise a flat curve, whose box has almost no
    // height, would reject points just above or below it.
    if (p.x < x0 - kConnectionArrowHit || p.x > x1 + kConnectionArrowHit || p.y < y0 - kConnectionArrowHit ||
        p.y > y1 + kConnectionArrowHit)
        return false;
    return bezier_distance(c, p) < kConnectionArrowHit;
}

// Returns the first arrow within reach, not the nearest, so the order of the list settles
// overlaps.
std::optional<ConnectionArrow> hit_arrow(std::span<const ConnectionArrow> arrows, geom::Point p) {
    for (const ConnectionArrow& a : arrows)
        if (curve_hit(a.curve, p)) return a;
    return std::nullopt;
}

std::optional<NodeId> variant_drop_target(const model::Document& doc, const CanvasMapping& m, NodeId source,
                                          geom::Point at) {
    // The variant the source is or lies in: the layer whose parent is a component set.
    std::optional<NodeId> own;
    std::optional<NodeId> walk = source;
    for (std::size_t steps = 0; walk && steps <= model::kMaxUpSteps; ++steps) {
        const model::Node* n = doc.nodes.find(*walk);
        if (n == nullptr || !n->parent) return std::nullopt;
        const model::Node* parent = doc.nodes.find(*n->parent);
        if (parent == nullptr) return std::nullopt;
        if (model::is_kind<model::ComponentSet>(parent->kind)) {
            own = *walk;
            break;
        }
        walk = n->parent;
    }
    if (!own) return std::nullopt;
    // Both lookups succeed because the climb above has just found this variant and its parent.
    const model::Node* set = doc.nodes.find(*doc.nodes.find(*own)->parent);
    const geom::Point p = m.to_page(at);
    for (auto it = set->children.rbegin(); it != set->children.rend(); ++it)
        if (const auto b = model::node_page_bounds(doc, *it); b && contains(*b, p))
            return *it == *own ? std::nullopt : std::optional<NodeId>(*it);
    return std::nullopt;
}

std::optional<Command> connection_drop_command(const model::Document& doc, NodeId page,
                                               const CanvasMapping& m, NodeId source, geom::Point at) {
    // Variants are tried first, since a component set may itself lie in a frame or section that
    // would otherwise take the drop. Without a variant the drop falls through to the page's frames
    // and sections.
    if (const std::optional<NodeId> variant = variant_drop_target(doc, m, source, at)) {
        json::Json p = json::Json::object();
        p["ids"] = json::Json::array({json::json_uint(source)});
        p["action"] = json::Json{{"type", "changeTo"}, {"dest", json::json_uint(*variant)}};
        return Command{"proto.interaction.add", std::move(p)};
    }
    const std::optional<NodeId> target = proto_drop_target(doc, page, m, at);
    if (!target) return std::nullopt;
    // A drop inside the source's own top-level frame makes no connection.
    if (own_top_level_frame(doc, source) == target) return std::nullopt;
    json::Json p = json::Json::object();
    p["ids"] = json::Json::array({json::json_uint(source)});
    p["dest"] = json::json_uint(*target);
    return Command{"proto.interaction.add", std::move(p)};
}

Command select_source_command(NodeId source) {
    json::Json p = json::Json::object();
    p["ids"] = json::Json::array({json::json_uint(source)});
    return {"select.set", std::move(p)};
}

}  // namespace brendosta::ui
