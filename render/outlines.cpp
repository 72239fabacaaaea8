/*
 * Turns layers into paths: their fill geometry, the flattened outline of containers and boolean
 * operations, their stroke outlines, and a single-precision form with bounds. Geometry and
 * flattening call each other down the tree, passing a depth that cuts off overlong nesting. A
 * stroke is first given a source path, then drawn directly from the layer's shape where possible,
 * and otherwise outlined through a process-wide cache. Both the cache and the table of outlines in
 * progress are keyed by a digest, so a full comparison of the sources confirms a match before an
 * outline is shared between callers.
 */
#include "render/outlines.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <span>
#include <unordered_map>

#include "base/hash.h"
#include "geom/path_ops.h"
#include "geom/shapes.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"
#include "pathops/regions.h"
#include "pathops/stroke.h"
#include "render/boolean_cache.h"
#include "render/image_notes.h"
#include "text/glyph_outlines.h"
#include "text/layout_cache.h"

namespace brendosta::render {

// Everything the outline was made from, kept beside it so that a request with the same digest can
// be checked against the real inputs.
struct StrokeSource {
    geom::Path source;
    model::StrokeProps stroke;
    bool closed = false;
    // Per-vertex (cap, join) overrides of a vector network when they take part.
    std::vector<std::pair<std::optional<model::StrokeCap>, std::optional<model::StrokeJoin>>> overrides;
    // The points of an outline the stroker refused (then empty), told again to each document that meets it.
    std::optional<std::size_t> refused{};
};

namespace {

using model::Node;

void hash_path(base::SipHasher13& h, const geom::Path& p) {
    for (const auto& el : p.els) {
        // The element's kind goes in ahead of its coordinates, so a move and a line to the same
        // point hash differently.
        h.write_u8(std::uint8_t(el.index()));
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (!std::is_same_v<T, geom::ClosePath>) {
                    // Reads the element as a plain run of doubles, so a segment type hashed here
                    // must hold nothing else; a close has no coordinates and adds its kind alone.
                    const double* d = reinterpret_cast<const double*>(&e);
                    for (std::size_t i = 0; i < sizeof(T) / sizeof(double); ++i)
                        h.write_f64(d[i]);
                }
            },
            el);
    }
}

bool is_rect_like(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Rectangle>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k);
}

// A vertex cap counts whenever it is set, a vertex join only when it differs from the stroke's
// own. For a vector with vertices the layer must have a stroke, since it is read here.
bool network_overrides_matter(const Node& n) {
    const auto* v = std::get_if<model::Vector>(&n.kind);
    if (!v) return false;
    for (const auto& vx : v->network.vertices)
        if (vx.cap || (vx.join && *vx.join != n.stroke->join)) return true;
    return false;
}

// The refused count is left out on purpose: it is a result of outlining, and a fresh request does
// not have it yet.
bool same_stroke_source(const StrokeSource& a, const StrokeSource& b) {
    return a.closed == b.closed && a.stroke == b.stroke && a.overrides == b.overrides &&
           same_path_bits(a.source, b.source);
}

// The union of the children's outlines (and the container's own shape, when given), each under its own
// rule. Outlines that all read non-zero are simply joined; an even-odd one among others is cut into the
// regions the outlines make, which joined read the same under even-odd.
OutlinePath children_outline(const model::Document& doc, const Node& n, int depth,
                             std::optional<geom::Path> own = std::nullopt) {
    std::vector<pathops::RegionInput> parts;
    if (own) parts.push_back({std::move(*own), model::WindingRule::nonZero});
    bool evenodd = false;
    for (model::NodeId id : n.children) {
        const model::NodeRecord child = model::node_by_id(doc, id);
        if (!child || !child->visible) continue;
        auto sub = flatten_node_paths(doc, *child, depth + 1);
        if (!sub) continue;
        // Moves the child's outline into this layer's space, so that the parts can be joined; the
        // caller applies this layer's own transform in turn.
        geom::apply_affine(sub->path, child->transform);
        evenodd |= sub->rule == FillRule::evenodd;
        parts.push_back({std::move(sub->path), sub->rule == FillRule::evenodd ? model::WindingRule::evenOdd
                                                                              : model::WindingRule::nonZero});
    }
    // A lone part keeps its own rule and skips the region search.
    if (parts.size() == 1)
        return OutlinePath{std::move(parts[0].path), evenodd ? FillRule::evenodd : FillRule::nonzero};
    if (evenodd && parts.size() <= pathops::kMaxRegionInputs) {
        if (auto regions = pathops::compute_path_regions(parts)) {
            geom::Path out;
            for (const pathops::PathRegion& r : *regions)
                out.els.insert(out.els.end(), r.path.els.begin(), r.path.els.end());
            return OutlinePath{std::move(out), FillRule::evenodd};
        }
    }
    // Reached when every part reads non-zero, when there are too many parts, or when no regions
    // were found. With no parts at all the result is an empty path rather than none.
    geom::Path out;
    for (const auto& part : parts)
        out.els.insert(out.els.end(), part.path.els.begin(), part.path.els.end());
    return OutlinePath{std::move(out), FillRule::nonzero};
}

// The area `path` covers read even-odd, in a form that reads the same non-zero, as the boolean engine
// reads its operands: the covered regions, each outer contour turned against its holes. The path as it
// is when its regions cannot be found.
geom::Path even_odd_as_non_zero(const geom::Path& path) {
    const pathops::RegionInput input{path, model::WindingRule::evenOdd};
    auto regions = pathops::compute_path_regions(std::span(&input, 1));
    if (!regions) return path;
    geom::Path out;
    for (const pathops::PathRegion& r : *regions) {
        std::vector<geom::Path> contours;
        for (const geom::PathEl& el : r.path.els) {
            // Each move starts a new contour; the empty check covers a region whose path does not
            // begin with one.
            if (contours.empty() || std::holds_alternative<geom::MoveTo>(el)) contours.emplace_back();
            contours.back().els.push_back(el);
        }
        for (std::size_t i = 0; i < contours.size(); ++i) {
            const bool outer = i == 0;
            const geom::Path& c = contours[i];
            // The first contour of a region is taken as its outer one and ends with a positive
            // area, the rest with a negative one. An outer area of 100 and a hole of 20 keeps the
            // first and reverses the second, so the winding inside the hole is 1 - 1 = 0.
            const geom::Path turned = (geom::signed_area(c) < 0) == outer ? geom::reversed(c) : c;
            out.els.insert(out.els.end(), turned.els.begin(), turned.els.end());
        }
    }
    return out;
}

}  // namespace

// One cache for the whole process, created on first use. The members ending in _locked expect the
// caller to hold its mutex.
PathCache<StrokeSource>& stroke_outline_cache() {
    static PathCache<StrokeSource> cache;
    return cache;
}
std::size_t stroke_outline_cache_size() {
    auto& c = stroke_outline_cache();
    std::lock_guard lock(c.mutex());
    return c.size_locked();
}
// An outline still being computed while this runs is inserted afterwards all the same.
void clear_stroke_outline_cache() {
    auto& c = stroke_outline_cache();
    std::lock_guard lock(c.mutex());
    c.clear_locked();
}

// The layer's own fill path in its own space, without its transform. Only a boolean operation
// looks at its children, through flatten_node_paths, and so only it checks the depth here.
std::optional<OutlinePath> node_geometry(const model::Document& doc, const Node& n, int depth) {
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) {
        bool evenodd = false;
        // One even-odd region is enough to make the whole vector read even-odd, as a single path
        // carries a single rule.
        for (const auto& r : v->network.regions)
            evenodd |= r.winding == model::WindingRule::evenOdd;
        return OutlinePath{model::vector_network_fill_path(v->network),
                           evenodd ? FillRule::evenodd : FillRule::nonzero};
    }
    if (model::is_kind<model::Text>(n.kind)) {
        auto laid = text::layout_node_text(n);
        if (!laid) return std::nullopt;
        geom::Path p = text::layout_glyph_paths(*laid->layout);
        // The glyph paths come from the layout alone, so the vertical shift reported beside it has
        // to be added here.
        if (laid->offset_y != 0) geom::apply_affine(p, geom::Affine::translate(0, laid->offset_y));
        return OutlinePath{std::move(p), FillRule::nonzero};
    }
    if (const auto* b = std::get_if<model::BooleanOp>(&n.kind)) {
        if (depth > kMaxOutlineDepth) return std::nullopt;
        BooleanOperands ops;
        for (model::NodeId id : n.children) {
            const model::NodeRecord child = model::node_by_id(doc, id);
            if (!child || !child->visible) continue;
            auto sub = flatten_node_paths(doc, *child, depth + 1);
            if (!sub) continue;
            geom::apply_affine(sub->path, child->transform);
            // Operands carry no fill rule, so an even-odd child is rewritten before it is handed
            // over; otherwise its holes could be filled in.
            if (sub->rule == FillRule::evenodd) sub->path = even_odd_as_non_zero(sub->path);
            // A child's own operation wins over the one of the boolean layer around it.
            ops.push_back({std::move(sub->path), std::uint8_t(child->bool_op.value_or(b->op))});
        }
        return OutlinePath{combine_boolean_operands(ops), FillRule::evenodd};
    }
    auto shape = model::node_shape_path(n);
    if (!shape) return std::nullopt;
    return OutlinePath{std::move(*shape), FillRule::nonzero};
}

// The outline a layer contributes to its container. Containers with children give the join of
// those children; everything else, an empty frame included, gives its own geometry. None means the
// layer has no outline or lies too deep, and callers skip it.
std::optional<OutlinePath> flatten_node_paths(const model::Document& doc, const Node& n, int depth) {
    if (depth > kMaxOutlineDepth) return std::nullopt;
    const bool has_children = !n.children.empty();
    const bool frame_kind = model::is_kind<model::Frame>(n.kind) ||
                            model::is_kind<model::Component>(n.kind) ||
                            model::is_kind<model::Instance>(n.kind);
    if (frame_kind && has_children) {
        std::optional<geom::Path> own;
        bool visible_fill = false;
        for (const auto& f : n.fills)
            visible_fill |= f.visible;
        // A frame's own shape joins its children only if some fill is visible; without one, the
        // outline is that of the children alone.
        if (visible_fill) own = model::node_shape_path(n);
        return children_outline(doc, n, depth, std::move(own));
    }
    if (model::is_kind<model::Group>(n.kind) && has_children) return children_outline(doc, n, depth);
    auto g = node_geometry(doc, n, depth);
    if (!g) return std::nullopt;
    // A shape's own even-odd fill (a vector's regions) keeps its rule; everything else reads non-zero.
    if (!std::holds_alternative<model::Vector>(n.kind)) g->rule = FillRule::nonzero;
    return g;
}

namespace {

// Stroke outlines being computed, by digest.
struct StrokeFlight {
    // Guards the fields below. The leader sets path and source before done; if it ends early they
    // stay null, which tells the followers to compute for themselves.
    std::mutex mutex;
    std::condition_variable landed;
    bool done = false;
    SharedPath path;
    std::shared_ptr<const StrokeSource> source;
};
struct StrokeFlights {
    std::mutex mutex;
    // An entry lives only while its leader works. Followers hold the flight by shared pointer, so
    // erasing the entry does not take it away from them.
    std::unordered_map<std::uint64_t, std::shared_ptr<StrokeFlight>> by_key;
};
StrokeFlights& stroke_flights() {
    // Allocated once and never destroyed, so a thread still drawing while the process shuts down
    // does not meet a dead mutex.
    static auto* flights = new StrokeFlights();
    return *flights;
}

}  // namespace

namespace {

// Strokes drawn from the layer's own shape rather than outlined from its path: per-side bands of a
// plain rectangle, and inside or outside rings of rectangles and ellipses.
std::optional<geom::Path> shape_stroke_outline(const Node& n, bool closed) {
    const model::StrokeProps& s = *n.stroke;
    if (s.sides && (model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Rectangle>(n.kind) ||
                    model::is_kind<model::Component>(n.kind) || model::is_kind<model::Instance>(n.kind))) {
        const auto& r = n.corners.radii;
        // Per-side bands need square corners; with any radius set, the layer falls through to the
        // ring test below.
        if (r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0)
            return pathops::side_stroke_outline(n.width, n.height, *s.sides, s.align);
    }
    const bool no_profile = !s.width_profile || s.width_profile->points.empty();
    // A ring can only stand for a plain, closed stroke off the centre line, as dashes, width
    // profiles and brushes need the real outliner.
    if (s.dashes.empty() && no_profile && !s.brush && closed && s.align != model::StrokeAlign::center) {
        const bool inside = s.align == model::StrokeAlign::inside;
        // The ring lies between two insets of the shape. For a layer 100 wide and a weight of 4,
        // an inside stroke runs between widths 100 and 92, an outside one between 108 and 100.
        auto outer = inset_outline(n, inside ? 0 : -s.weight);
        if (outer) {
            auto inner = inset_outline(n, inside ? s.weight : 0);
            geom::Path ring = std::move(*outer);
            // No inner outline means the stroke has used up the whole shape, so the outer contour
            // alone is filled: a 100 wide layer with an inside weight of 50 leaves an inner width
            // of 0.
            if (inner) ring.els.insert(ring.els.end(), inner->els.begin(), inner->els.end());
            return ring;
        }
    }
    return std::nullopt;
}

// The path a layer's stroke follows and whether it bounds an area; none when nothing is stroked.
std::optional<std::pair<geom::Path, bool>> stroke_source(const model::Document& doc, const Node& n) {
    bool any_visible = false;
    for (const auto& p : n.strokes)
        any_visible |= p.visible;
    // The negated comparison also turns away a NaN weight.
    if (!any_visible || !(n.stroke->weight > 0)) return std::nullopt;
    bool closed = true;
    if (model::is_kind<model::Line>(n.kind)) closed = false;
    // A vector counts as closed once it has any region, and that allows its stroke to lie inside
    // or outside.
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) closed = !v->network.regions.empty();
    std::optional<geom::Path> source;
    // Text is left out here; its refused strokes are asked about through
    // text_stroke_refused_points.
    if (model::is_kind<model::Page>(n.kind) || model::is_kind<model::Group>(n.kind) ||
        model::is_kind<model::Text>(n.kind))
        return std::nullopt;
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) {
        source = model::vector_network_path(v->network);
    } else if (model::is_kind<model::BooleanOp>(n.kind)) {
        auto g = node_geometry(doc, n);
        if (g) source = std::move(g->path);
    } else {
        source = model::node_shape_path(n);
    }
    if (!source) return std::nullopt;
    return std::pair{std::move(*source), closed};
}

const model::VectorNetwork* overriding_network(const Node& n) {
    const auto* vec = std::get_if<model::Vector>(&n.kind);
    return vec && network_overrides_matter(n) ? &vec->network : nullptr;
}

}  // namespace

// The outline of the layer's stroke along the given source, shared and immutable. The layer must
// have a stroke. Shape-drawn strokes return at once; others try the cache, then a computation
// already under way, and only then call the outliner, so the same outline is not worked out
// repeatedly by concurrent callers.
SharedPath node_stroke_outline(const Node& n, const geom::Path& source, bool closed) {
    const model::StrokeProps& s = *n.stroke;
    if (auto shape = shape_stroke_outline(n, closed))
        return std::make_shared<const geom::Path>(std::move(*shape));
    // Cached outline, keyed by everything that shapes it.
    StrokeSource src{source, s, closed, {}};
    const auto* vec = std::get_if<model::Vector>(&n.kind);
    const bool overrides = network_overrides_matter(n);
    base::SipHasher13 h;
    hash_path(h, source);
    h.write_f64(s.weight);
    h.write_u8(std::uint8_t(s.align));
    h.write_u8(std::uint8_t(s.cap_start));
    h.write_u8(std::uint8_t(s.cap_end));
    h.write_u8(std::uint8_t(s.join));
    h.write_f64(s.miter_limit);
    h.write_u8(closed ? 1 : 0);
    for (double d : s.dashes)
        h.write_f64(d);
    // The length separates the dashes from whatever is hashed next.
    h.write_u64(s.dashes.size());
    if (overrides) {
        for (const auto& vx : vec->network.vertices) {
            src.overrides.emplace_back(vx.cap, vx.join);
            // The presence flag keeps an absent override apart from one whose value is 0.
            h.write_u64(vx.cap ? 1 : 0);
            if (vx.cap) h.write_u8(std::uint8_t(*vx.cap));
            h.write_u64(vx.join ? 1 : 0);
            if (vx.join) h.write_u8(std::uint8_t(*vx.join));
        }
    }
    if (s.width_profile)
        for (const auto& p : s.width_profile->points) {
            h.write_f64(p.t);
            h.write_f64(p.scale);
            h.write_f64(p.bias);
        }
    if (s.brush) {
        h.write(s.brush->preset);
        // Marks where the preset ends and the numbers begin.
        h.write_u8(0xFF);
        h.write_f64(s.brush->spacing);
        h.write_f64(s.brush->size_jitter);
        h.write_f64(s.brush->rotation_jitter);
        h.write_f64(s.brush->scatter);
        h.write_u32(s.brush->seed);
    }
    // Width profiles and brushes are compared whole with the stroke settings.
    const std::uint64_t key = h.finish();
    auto& cache = stroke_outline_cache();
    std::optional<PathCache<StrokeSource>::Entry> hit;
    {
        std::lock_guard lock(cache.mutex());
        // The lock covers only the look-up; comparing whole paths happens on the copied entry
        // after it is released.
        hit = cache.probe_locked(key);
    }
    if (hit && hit->source && same_stroke_source(*hit->source, src)) {
        // The notes belong to the document being drawn, so a cache hit has to report the refusal
        // again for this layer.
        if (hit->source->refused) record_left_out_stroke(n.id, n.name, *hit->source->refused);
        return hit->path;
    }
    // The bands of one render ask for the same outline at once: one computes it, the others wait for it
    // (and compute their own only when their source differs from it).
    StrokeFlights& flights = stroke_flights();
    std::shared_ptr<StrokeFlight> flight;
    bool leader = false;
    {
        std::lock_guard lock(flights.mutex);
        // Whoever inserts the key becomes the leader. Creating the flight under the same lock
        // means that no one can find the key with an empty pointer.
        auto [it, inserted] = flights.by_key.try_emplace(key, nullptr);
        if (inserted) it->second = std::make_shared<StrokeFlight>();
        flight = it->second;
        leader = inserted;
    }
    if (!leader) {
        std::unique_lock lock(flight->mutex);
        flight->landed.wait(lock, [&] { return flight->done; });
        // Falls through when the leader left nothing or when another source shares the digest;
        // this caller then computes alone and does not touch the flight.
        if (flight->path && flight->source && same_stroke_source(*flight->source, src)) {
            if (flight->source->refused) record_left_out_stroke(n.id, n.name, *flight->source->refused);
            return flight->path;
        }
    }
    // Followers are released however the computation ends.
    struct Land {
        StrokeFlights& flights;
        std::uint64_t key;
        StrokeFlight* flight;
        // The key is erased before done is set, so late callers start a new flight rather than
        // join a finished one. A follower passes a null flight and releases nobody. The pointer
        // stays valid because the shared pointer above was declared earlier and is destroyed
        // later.
        ~Land() {
            if (!flight) return;
            {
                std::lock_guard lock(flights.mutex);
                flights.by_key.erase(key);
            }
            {
                std::lock_guard lock(flight->mutex);
                flight->done = true;
            }
            flight->landed.notify_all();
        }
    } land{flights, key, leader ? flight.get() : nullptr};
    // An earlier leader may have landed between the probe above and this flight: its outline serves.
    if (leader) {
        std::optional<PathCache<StrokeSource>::Entry> landed;
        {
            std::lock_guard lock(cache.mutex());
            landed = cache.probe_locked(key);
        }
        if (landed && landed->source && same_stroke_source(*landed->source, src)) {
            {
                std::lock_guard lock(flight->mutex);
                // Followers may already be waiting on this new flight, so it is filled from the
                // cache before the return releases them.
                flight->path = landed->path;
                flight->source = landed->source;
            }
            if (landed->source->refused) record_left_out_stroke(n.id, n.name, *landed->source->refused);
            return landed->path;
        }
    }
    auto outline = std::make_shared<const geom::Path>(
        pathops::outline_stroke(source, s, closed, overrides ? &vec->network : nullptr));
    // An empty outline from a non-empty source may be a refusal. The callback answers true
    // straight away because the outline is already known to be empty.
    if (outline->els.empty() && !source.els.empty())
        if (auto points = pathops::stroke_refused_points(
                source, s, closed, overrides ? &vec->network : nullptr, [] { return true; })) {
            record_left_out_stroke(n.id, n.name, *points);
            src.refused = *points;
        }
    if (!outline->els.empty() && !s.dashes.empty() && !overrides && pathops::dashes_drawn_solid(source, s))
        record_dashes_drawn_solid(n.id, n.name);
    const std::size_t src_bytes = path_bytes(source) + sizeof(StrokeSource);
    auto shared_src = std::make_shared<const StrokeSource>(std::move(src));
    if (leader) {
        // Must happen before the return, where Land sets done and the followers read these fields.
        std::lock_guard lock(flight->mutex);
        flight->path = outline;
        flight->source = shared_src;
    }
    {
        std::lock_guard lock(cache.mutex());
        // Also comes before Land erases the key: a caller who then becomes leader finds this
        // outline on its second probe.
        cache.insert_locked(key, outline, std::move(shared_src), 0, src_bytes);
    }
    return outline;
}

std::optional<std::pair<SharedPath, bool>> node_stroke_geometry(const model::Document& doc, const Node& n) {
    auto source = stroke_source(doc, n);
    if (!source) return std::nullopt;
    const bool closed = source->second;
    auto outline = node_stroke_outline(n, source->first, closed);
    // The flag follows the stroke settings, not the route taken. A closed, undashed inside or
    // outside stroke is an outer and an inner contour, and even-odd reading leaves the middle
    // open; centred, open or dashed strokes read non-zero unless sides are set.
    const bool evenodd = n.stroke->sides.has_value() || (closed && n.stroke->dashes.empty() &&
                                                         n.stroke->align != model::StrokeAlign::center);
    return std::make_pair(std::move(outline), evenodd);
}

std::optional<std::size_t> stroke_refused_points(const Node& n, const geom::Path& source, bool closed) {
    // Strokes drawn from the shape never reach the stroker, so it cannot refuse them.
    if (shape_stroke_outline(n, closed)) return std::nullopt;
    // A dashed stroke that may run out of points while outlined is outlined through the cache the drawing
    // takes it from.
    return pathops::stroke_refused_points(source, *n.stroke, closed, overriding_network(n), [&] {
        return node_stroke_outline(n, source, closed)->els.empty();
    });
}

std::optional<std::size_t> node_stroke_refused_points(const model::Document& doc, const Node& n) {
    if (model::is_kind<model::Text>(n.kind)) return text_stroke_refused_points(n);
    auto source = stroke_source(doc, n);
    if (!source) return std::nullopt;
    return stroke_refused_points(n, source->first, source->second);
}

// Applies the same exclusion of vertex overrides as node_stroke_outline, but answers without
// outlining anything.
bool node_dashes_drawn_solid(const model::Document& doc, const Node& n) {
    if (n.stroke->dashes.empty() || model::is_kind<model::Text>(n.kind) || overriding_network(n))
        return false;
    auto source = stroke_source(doc, n);
    return source && pathops::dashes_drawn_solid(source->first, *n.stroke);
}

// Copies the path with coordinates rounded to float and tidies its contours, gathering the bounds
// on the way. Gives none when the path has no segment or holds a coordinate that is not finite.
std::optional<RasterPath> to_raster_path(const geom::Path& path) {
    RasterPath out;
    out.els.reserve(path.els.size());
    // Rounded before both storing and measuring, so the bounds match the stored points exactly:
    // 0.1 becomes about 0.1000000015 in both.
    auto f = [](geom::Point p) { return geom::Point{double(float(p.x)), double(float(p.y))}; };
    bool have_segment = false;
    bool in_contour = false;  // a move or segment since the last close
    bool last_was_move = false;
    bool just_closed = false;
    geom::Point start{};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool finite = true;
    auto grow = [&](geom::Point p) {
        // Tracked separately because the min and max calls below pass over a NaN without a trace.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) finite = false;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    auto begin_segment = [&] {
        // Move to (5,5), line to (9,5), close, line to (9,9) gets a second move to (5,5) before
        // the last line. A path that opens with a segment starts from (0,0).
        if (!in_contour) {  // a segment after a close starts from the last move point
            out.els.emplace_back(geom::MoveTo{start});
            grow(start);
            in_contour = true;
        }
        have_segment = true;
        last_was_move = false;
        just_closed = false;
    };
    for (const auto& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            start = f(m->p);
            if (last_was_move) {
                // Of several moves in a row only the last one is kept.
                out.els.back() = geom::MoveTo{start};
            } else {
                out.els.emplace_back(geom::MoveTo{start});
            }
            grow(start);
            in_contour = true;
            last_was_move = true;
            just_closed = false;
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            begin_segment();
            out.els.emplace_back(geom::LineTo{f(l->p)});
            grow(f(l->p));
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            begin_segment();
            out.els.emplace_back(geom::QuadTo{f(q->c), f(q->p)});
            // Control points count towards the bounds, which therefore contain the curve but may
            // be larger than it.
            grow(f(q->c));
            grow(f(q->p));
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            begin_segment();
            out.els.emplace_back(geom::CubicTo{f(c->c1), f(c->c2), f(c->p)});
            grow(f(c->c1));
            grow(f(c->c2));
            grow(f(c->p));
        } else {
            // A repeated close, or one before any move or segment, is dropped.
            if (!just_closed && in_contour) out.els.emplace_back(geom::ClosePath{});
            just_closed = true;
            in_contour = false;
            last_was_move = false;
        }
    }
    if (!have_segment || !finite) return std::nullopt;
    out.bounds = {x0, y0, x1, y1};
    return out;
}

// The layer's shape with every edge moved inwards by d, or outwards when d is negative. None when
// nothing would remain or the shape cannot be inset simply, in which case shape_stroke_outline
// leaves the stroke to the general outliner.
std::optional<geom::Path> inset_outline(const Node& n, double d) {
    const double w = n.width - 2 * d, h = n.height - 2 * d;
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    if (is_rect_like(n.kind)) {
        if (n.corners.smoothing != 0) return std::nullopt;
        std::array<double, 4> r{};
        // Radii change with the inset so that the corners stay concentric: a radius of 8 becomes 5
        // for d = 3 and 12 for d = -4. A square corner stays square, even when growing.
        for (int i = 0; i < 4; ++i)
            r[i] = n.corners.radii[i] > 0 ? std::max(n.corners.radii[i] - d, 0.0) : 0.0;
        geom::Path p = geom::rounded_rect_path(w, h, r, 0);
        // Built at the origin in the reduced size, then shifted by d to centre it on the layer
        // again.
        geom::apply_affine(p, geom::Affine::translate(d, d));
        return p;
    }
    if (const auto* e = std::get_if<model::Ellipse>(&n.kind)) {
        // Only a full ellipse without a hole qualifies; the small tolerance accepts a sweep that
        // falls just short of a full turn through rounding.
        if (!(std::fabs(e->sweep) >= 2 * std::numbers::pi - 1e-9) || e->inner != 0) return std::nullopt;
        geom::Path p = geom::ellipse_arc_path(w, h, 0, 2 * std::numbers::pi, 0);
        geom::apply_affine(p, geom::Affine::translate(d, d));
        return p;
    }
    return std::nullopt;
}

}  // namespace brendosta::render
