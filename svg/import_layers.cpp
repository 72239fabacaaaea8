/*
 * Turns a parsed SVG drawing into layers of a model::Document. import_svg begins the import, then
 * import_svg_group walks the tree and hands each child to the importer for its kind; groups,
 * nested drawings, clips and masks lead back into the same walk. One SvgImportContext travels
 * through it, carrying the document, the count of layers made, the notes for the user and the
 * wrapper groups that may be merged away. Groups pass base down unchanged, and a node is placed by
 * base times its own transform. Depth and layer limits bound the recursion. A group layer has to
 * go through finish_import_group after its children are added, inner groups before outer ones,
 * because that step measures, merges or deletes it.
 */
#include "svg/import_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <fmt/format.h>

#include "base/hash.h"
#include "geom/affine.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "geom/quick_length.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network.h"
#include "svg/image_size.h"
#include "svg/import_entry.h"
#include "svg/values.h"

namespace brendosta::svg {

namespace {

// One NaN or infinite coefficient is enough to reject a placement; the importers test this before
// building a layer from it.
bool finite(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// NaN has to be caught first: its comparisons are all false, so std::clamp would hand it straight
// back.
double clamp01(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

// Channels go from 0..255 to 0..1, so 51 becomes 0.2, while alpha is already a fraction and is
// just clamped.
model::Color to_color(const Color& c, double alpha = 1) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, static_cast<float>(clamp01(alpha))};
}

// The axis lengths of a placement, and whether its axes are perpendicular.
struct Axes {
    // The lengths of the images of the x and y unit vectors, that is, the scale along each axis.
    double sx = 0, sy = 0;
    bool orthogonal = false;
};

Axes axes_of(const geom::Affine& m) {
    Axes out;
    out.sx = std::hypot(m.a, m.b);
    out.sy = std::hypot(m.c, m.d);
    // The dot product is compared with sx * sy, so the limit is on the cosine between the axes and
    // does not depend on scale. The lower bounds of 1e-9 keep unit_axes from dividing by a length
    // near zero.
    out.orthogonal = std::isfinite(out.sx) && std::isfinite(out.sy) && out.sx > 1e-9 && out.sy > 1e-9 &&
                     std::abs(m.a * m.c + m.b * m.d) <= 1e-6 * out.sx * out.sy;
    return out;
}

// The placement with its axes made unit length: a rotation, possibly reflected, and the translation.
geom::Affine unit_axes(const geom::Affine& m, const Axes& ax) {
    // Needs both axis lengths nonzero, so callers check ax.orthogonal first. The lengths are
    // positive, so the signs of the coefficients, and with them a reflection, survive the
    // division.
    return {m.a / ax.sx, m.b / ax.sx, m.c / ax.sy, m.d / ax.sy, m.e, m.f};
}

// Normal has two outcomes: an isolated group gets normal, any other gets passThrough.
// finish_import_group relies on that difference when it decides whether a group may be merged with
// its child.
model::BlendMode layer_blend(BlendMode mode, bool isolated) {
    using B = model::BlendMode;
    switch (mode) {
        case BlendMode::normal:
            return isolated ? B::normal : B::passThrough;
        case BlendMode::multiply:
            return B::multiply;
        case BlendMode::screen:
            return B::screen;
        case BlendMode::overlay:
            return B::overlay;
        case BlendMode::darken:
            return B::darken;
        case BlendMode::lighten:
            return B::lighten;
        case BlendMode::color_dodge:
            return B::colorDodge;
        case BlendMode::color_burn:
            return B::colorBurn;
        case BlendMode::hard_light:
            return B::hardLight;
        case BlendMode::soft_light:
            return B::softLight;
        case BlendMode::difference:
            return B::difference;
        case BlendMode::exclusion:
            return B::exclusion;
        case BlendMode::hue:
            return B::hue;
        case BlendMode::saturation:
            return B::saturation;
        case BlendMode::color:
            return B::color;
        case BlendMode::luminosity:
            return B::luminosity;
    }
    // Reached just for a value outside the cases above; it then blends like a group that is not
    // isolated.
    return B::passThrough;
}

// Both modes count as adding no blend effect of their own, so finish_import_group may replace them
// with the other layer's mode when merging.
bool plain_blend(model::BlendMode b) {
    return b == model::BlendMode::passThrough || b == model::BlendMode::normal;
}

// The box of a group's drawing in root-frame coordinates, strokes included; bounded by depth.
std::optional<geom::Rect> content_bounds(const Group& g, const geom::Affine& base, int depth) {
    // Content nested deeper than the import limit adds nothing to the box, and the recursion ends
    // here.
    if (depth > static_cast<int>(kMaxImportDepth)) return std::nullopt;
    std::optional<geom::Rect> out;
    auto add = [&](const geom::Rect& r) { out = out ? out->union_with(r) : r; };
    for (const Node& child : g.children) {
        if (const auto* p = std::get_if<PathNode>(&child.value)) {
            if (!p->visible) continue;
            // The outline is widened by half the stroke width before the transform, so the stroke
            // is scaled and skewed with the path. A width of 4 adds 2 on each side.
            geom::Rect b = p->bounds;
            if (p->stroke) {
                double h = p->stroke->width / 2;
                b = b.inflate(h, h);
            }
            add(geom::transform_rect_bounds(b, base * p->transform));
        } else if (const auto* im = std::get_if<ImageNode>(&child.value)) {
            if (im->visible) add(geom::transform_rect_bounds(im->view, base * im->transform));
        } else if (const auto* sub = std::get_if<Group>(&child.value)) {
            // Base goes down without the subgroup's transform, because a leaf's own transform is
            // applied straight on top of base here, as it is in the importers.
            if (auto r = content_bounds(*sub, base, depth + 1)) add(*r);
        }
    }
    return out;
}

bool rect_finite(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// Whether a clip path is a plain axis-aligned rectangle that the content lies strictly inside.
bool clip_clips_nothing(const ClipPath& clip, const Group& g, const geom::Affine& base) {
    // A clip that is itself clipped, or that holds anything but one child, is kept without further
    // study.
    if (clip.clip_path || clip.root.children.size() != 1) return false;
    const auto* p = std::get_if<PathNode>(&clip.root.children[0].value);
    if (!p) return false;
    // Clipping uses the filled area, so a path that returns to its start without a ClosePath may
    // still count as a rectangle.
    auto shape = recognise_path_shape(p->data, true);
    const auto* rect = std::get_if<ShapeRect>(&shape);
    if (!rect || rect->radius > 0) return false;
    geom::Affine m = base * p->transform;
    // With b and c zero the rectangle stays aligned to the axes, and its transformed bounds are
    // the rectangle itself. A quarter turn fails this test too, and the clip is then kept.
    if (!finite(m) || std::abs(m.b) > 1e-9 || std::abs(m.c) > 1e-9) return false;
    // The margin lets content that ends flush with the clip pass: a right edge at 100 is compared
    // with 100.01.
    geom::Rect clip_box = geom::transform_rect_bounds(rect->box, m).inflate(0.01, 0.01);
    auto content = content_bounds(g, base, 0);
    // Content without a measurable box gives no proof that the clip is idle, so the clip stays.
    if (!content || !rect_finite(clip_box) || !rect_finite(*content)) return false;
    return clip_box.x0 <= content->x0 && clip_box.y0 <= content->y0 && content->x1 < clip_box.x1 &&
           content->y1 < clip_box.y1;
}

// Exclusive-or first, then multiply, with the unsigned product wrapping at 64 bits.
// store_import_image uses the result as the first half of an image key.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// Adds the byte's position before mixing and starts from another value than fnv1a, so the second
// half of an image key does not simply repeat the first.
std::uint64_t index_hash(std::string_view bytes) {
    std::uint64_t h = 0x84222325cbf29ce4ull;
    std::uint64_t i = 0;
    for (unsigned char b : bytes)
        h = (h ^ (i++ + b)) * 0x100000001b3ull;
    return h;
}

// The negated test sends NaN, zero and negative sizes to 1, and the upper test comes before the
// conversion so the result fits in 32 bits. Otherwise halves round away from zero: 2.5 gives 3.
std::uint32_t clamp_u32(double v) {
    if (!(v >= 1)) return 1;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(std::llround(v));
}

// SVG fills an open subpath as if it were closed: each run of segments outside every loop becomes a loop
// of the fill (a loop's fill is closed; its segments, and so the stroke, stay open).
void add_open_subpaths_to_fill(model::VectorNetwork& net) {
    // Marks the segments that a region's loop already uses; the size test skips an index that
    // points past the segment list.
    std::vector<bool> looped(net.segments.size(), false);
    for (const auto& region : net.regions)
        for (const auto& loop : region.loops)
            for (std::uint64_t seg : loop)
                if (seg < looped.size()) looped[seg] = true;
    std::vector<model::SegmentLoop> open;
    for (std::uint64_t i = 0; i < net.segments.size(); ++i) {
        if (looped[i]) continue;
        // A segment extends the current run when it directly follows the run's last index and
        // starts at the vertex where that one ended. With segments 0-1, 1-2 and 3-4, all outside
        // loops, the runs are {0, 1} and {2}. The index comparison also guarantees i is at least 1
        // before segments[i - 1] is read.
        const bool continues = !open.empty() && !open.back().empty() && open.back().back() + 1 == i &&
                               net.segments[i - 1].b == net.segments[i].a;
        if (!continues) open.emplace_back();
        open.back().push_back(i);
    }
    if (open.empty()) return;
    // A drawing made purely of open subpaths has no region to hold the loops. The winding rule
    // given here is provisional: import_svg_path sets the path's own rule on every region after
    // this call.
    if (net.regions.empty()) net.regions.push_back(model::Region{{}, model::WindingRule::nonZero});
    // The new loops join an existing region instead of getting their own, so they are filled
    // together with its other loops under one winding rule.
    for (auto& loop : open)
        net.regions.back().loops.push_back(std::move(loop));
}

// Writes one note for the whole filter list, with the ids joined by commas; a null entry
// contributes an empty id.
void add_filter_note(SvgImportContext& ctx, const Group& g) {
    std::string ids;
    for (const auto& f : g.filters) {
        if (!ids.empty()) ids += ", ";
        ids += f ? f->id : std::string();
    }
    add_import_note(ctx, fmt::format(kNoteFilterDropped, fmt::arg("filters", ids)));
}

// Declared ahead of its body because import_svg_image uses it for a nested drawing, while the
// function itself reaches images again through import_svg_group.
void import_child_group(SvgImportContext& ctx, const Group& g, model::NodeId parent, const geom::Affine& base,
                        std::uint64_t depth);

// Makes an empty intersect layer without paints of its own. The caller adds two operands and then
// calls finish_intersection. The limit is tested before an id is taken, so a refused layer uses
// none up.
std::optional<model::NodeId> add_intersection(SvgImportContext& ctx, model::NodeId parent, std::string name) {
    if (ctx.layers_created >= kMaxImportedLayers) return std::nullopt;
    model::Node b = model::new_node(model::take_new_id(*ctx.document),
                                    model::BooleanOp{model::BoolOp::intersect}, std::move(name), 0, 0);
    b.fills.clear();
    b.strokes.clear();
    return add_imported_layer(ctx, std::move(b), parent);
}

// An intersection missing one of its two operands lets nothing through: it is left empty.
void finish_intersection(SvgImportContext& ctx, model::NodeId id) {
    model::NodeRecord rec = model::node_by_id(*ctx.document, id);
    if (!rec) return;
    // Applies when one operand was never created or was deleted by finish_import_group because it
    // came out empty. The intersection layer itself stays, since removing it would also remove its
    // effect on the drawing.
    if (rec->children.size() < 2) {
        // The child ids are copied first, so deleting children cannot disturb the sequence being
        // walked.
        for (model::NodeId c : std::vector<model::NodeId>(rec->children.begin(), rec->children.end()))
            (void)model::delete_node(*ctx.document, c);
        return;
    }
    (void)model::fit_group_to_children(*ctx.document, id);
}

}  // namespace

// ---- Context and layer creation

SvgImportContext new_nested_import_context(model::Document& doc) {
    // The context keeps a plain pointer, so the document has to outlive it. The layer count, notes
    // and wrapper set belong to this context alone.
    SvgImportContext ctx;
    ctx.document = &doc;
    return ctx;
}

std::optional<model::NodeId> add_imported_layer(SvgImportContext& ctx, model::Node layer,
                                                model::NodeId parent) {
    // The count goes up only after a successful insert and is not lowered when finish_import_group
    // deletes a layer, so the limit applies to layers made, not layers kept.
    if (ctx.layers_created >= kMaxImportedLayers) return std::nullopt;
    auto id = model::insert_node(*ctx.document, std::move(layer), parent);
    if (!id) return std::nullopt;
    ++ctx.layers_created;
    return *id;
}

// Adds an unpainted group for the caller to fill. With register_group set, finish_import_group may
// later replace the group by its only child. Callers leave it unset where the group carries a name
// from the drawing or has to stay as one operand of an intersection.
std::optional<model::NodeId> add_wrapper_group(SvgImportContext& ctx, model::NodeId parent, std::string name,
                                               bool register_group) {
    if (ctx.layers_created >= kMaxImportedLayers) return std::nullopt;
    model::NodeId id = model::take_new_id(*ctx.document);
    model::Node g = model::new_node(id, model::Group{}, std::move(name), 0, 0);
    g.fills.clear();
    g.strokes.clear();
    auto added = add_imported_layer(ctx, std::move(g), parent);
    // Registered only once the insert has worked, so the set holds ids that were really in the
    // document.
    if (added && register_group) ctx.wrapper_groups.insert(*added);
    return added;
}

// Turns escapes of the form _xHH_ back into characters, so a_x20_b becomes "a b". Everything else
// is copied byte by byte, which leaves UTF-8 text in the id as it was.
std::string layer_name_from_id(std::string_view id, std::string_view default_name) {
    if (id.empty()) return std::string(default_name);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    std::size_t i = 0;
    while (i < id.size()) {
        if (id[i] == '_' && i + 1 < id.size() && id[i + 1] == 'x') {
            // The closing underscore is required and the index test comes first, so an id cut off
            // in the middle of an escape is never read past its end.
            if (i + 4 < id.size() && id[i + 4] == '_') {
                int h1 = hex(id[i + 2]), h2 = hex(id[i + 3]);
                int v = h1 * 16 + h2;
                // The digits are checked along with the range, since hex gives -1 for a bad one
                // and v is then meaningless. Control codes are left out: _x0A_ stays as written
                // and puts no line break into a layer name.
                if (h1 >= 0 && h2 >= 0 && ((v >= 32 && v <= 126) || (v >= 160 && v <= 255))) {
                    if (v <= 126) {
                        out += static_cast<char>(v);
                    } else {
                        // Codes from 160 to 255 need two UTF-8 bytes. For E9, which is 233, they
                        // are C3 and A9.
                        out += static_cast<char>(0xC0 | (v >> 6));
                        out += static_cast<char>(0x80 | (v & 0x3F));
                    }
                    i += 5;
                    continue;
                }
            }
            // Not a valid escape: just these two characters are copied and the scan goes on right
            // behind them, so an escape that follows is still found. _x_x41_ gives _xA.
            out += "_x";
            i += 2;
            continue;
        }
        out += id[i++];
    }
    return out;
}

void add_import_note(SvgImportContext& ctx, std::string text) {
    ctx.notes.insert(std::move(text));
}

// Nothing outside the file is read: each image or use of another file or address is named as left out.
static void note_external_references(SvgImportContext& ctx, const SvgTree& tree) {
    // Called for the main drawing and again for each nested one that is imported, since every tree
    // has its own list.
    for (const std::string& href : tree.external_references)
        add_import_note(ctx, fmt::format(kNoteOutsideFile, fmt::arg("address", href)));
}

// ---- Paints

std::optional<model::Gradient> build_gradient(bool radial, geom::Point p0, geom::Point p1, geom::Point p2,
                                              const std::vector<model::ColorStop>& stops, SpreadMethod spread,
                                              double width, double height) {
    // p0 is the gradient's origin, p1 the end of its main axis and p2 the end of its cross axis,
    // all in layer coordinates. A model gradient here has no spread mode, so repeat and reflect
    // are written out as copies of the stops over a longer axis. Points that are not finite, or an
    // empty stop list, give no gradient.
    for (geom::Point p : {p0, p1, p2})
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    if (stops.empty()) return std::nullopt;
    geom::Vec2 u = p1 - p0, v = p2 - p0;
    // The gradient covers the periods from o up to m, counted along u; the default 0 to 1 is the
    // plain gradient.
    double m = 1, o = 0;
    double cross = u.x * v.y - u.y * v.x;
    // With u and v nearly parallel the division below would blow up, so such a gradient keeps its
    // single period.
    if (spread != SpreadMethod::pad && std::abs(cross) >= 1e-12) {
        double max_s = -INFINITY, min_s = INFINITY, max_r = 0;
        for (geom::Point c :
             {geom::Point{0, 0}, geom::Point{width, 0}, geom::Point{0, height}, geom::Point{width, height}}) {
            geom::Vec2 q = c - p0;
            // Solves corner = p0 + s*u + t*v by cross products. s tells how many periods along the
            // axis the corner lies, and the extremes over the four corners tell how many are
            // needed to cover the layer.
            double s = (q.x * v.y - q.y * v.x) / cross;
            double t = (u.x * q.y - u.y * q.x) / cross;
            max_s = std::max(max_s, s);
            min_s = std::min(min_s, s);
            max_r = std::max(max_r, std::hypot(s, t));
        }
        if (radial) {
            // A radial gradient grows outward from its origin, so only the farthest corner counts,
            // measured in radii, and o stays 0.
            m = std::max(std::ceil(max_r), 1.0);
        } else {
            // For a linear gradient from (20,0) to (40,0) on a layer 100 wide, s runs from -1 to
            // 4. That gives o = -1 and m = 4, five periods in all.
            m = std::max(std::ceil(max_s), 1.0);
            o = std::min(std::floor(min_s), 0.0);
        }
        // Bounds the number of stops. Beyond 32 periods, or when the numbers overflow, a single
        // period is used and the spread is dropped.
        if (!std::isfinite(m) || !std::isfinite(o) || m - o > 32) m = 1, o = 0;
    }
    model::Gradient g;
    g.kind = radial ? model::GradientKind::radial : model::GradientKind::linear;
    // At least 1, because m never falls below 1 and o never rises above 0, so the division further
    // down is by a nonzero number.
    double periods = m - o;
    for (double k = o; k < m; k += 1) {
        // Testing for nonzero rather than 1 matters for periods before the origin: -1 % 2 is -1 in
        // C++.
        bool reverse = spread == SpreadMethod::reflect && (static_cast<long long>(k) % 2 != 0);
        for (std::size_t i = 0; i < stops.size(); ++i) {
            // A mirrored period reads the stops from last to first and flips their positions,
            // which keeps the order ascending: 0, 0.3, 1 becomes 0, 0.7, 1.
            model::ColorStop s = reverse ? stops[stops.size() - 1 - i] : stops[i];
            double p = reverse ? 1 - s.position : s.position;
            // Squeezes the period into its share of the longer axis. With o = -1 and five periods,
            // the stop at 0.5 of period 0 lands at (0.5 + 0 + 1) / 5 = 0.3.
            s.position = static_cast<float>((p + k - o) / periods);
            g.stops.push_back(s);
        }
    }
    // Handles are stored as fractions of the layer's size. The lower limit covers a layer without
    // extent on one side, such as a line of height 0.
    double w = std::max(width, 1e-6), h = std::max(height, 1e-6);
    auto norm = [&](geom::Point p) { return geom::Point{p.x / w, p.y / h}; };
    if (radial) {
        // Both axes are stretched by m, which keeps the shape of the ellipse while its stops cover
        // more rings.
        g.from = norm(p0);
        g.to = norm(p0 + m * u);
        g.width = norm(p0 + m * v);
    } else {
        // The start moves back by the periods before the origin, here p0 + o*u with o at most 0.
        // The cross axis moves along but keeps its length, as the periods run along u alone.
        geom::Point from = p0 + o * u;
        g.from = norm(from);
        g.to = norm(p0 + m * u);
        g.width = norm(from + v);
    }
    return g;
}

// Converts one SVG paint for a layer whose position and size are given by placement. An empty
// result means there is nothing to paint, and the caller then adds no paint to the layer.
std::optional<model::Paint> import_paint(SvgImportContext& ctx, const Paint& paint, double opacity,
                                         const PaintPlacement& placement) {
    model::Paint out;
    out.opacity = static_cast<float>(clamp01(opacity));
    // Opacity sits on the paint, not in the color, so the color keeps alpha 1.
    if (!paint.server) {
        out.kind = model::SolidPaint{to_color(paint.color)};
        return out;
    }
    // A server in bounding-box units cannot paint a box without width or height: the fallback does.
    const bool box_units = std::visit(
        [](const auto& s) {
            // A pattern depends on the box if either its tile or its content is measured in box
            // units.
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, Pattern>)
                return s.units == Units::object_bounding_box || s.content_units == Units::object_bounding_box;
            else
                return s.units == Units::object_bounding_box;
        },
        *paint.server);
    // A horizontal line is the usual case: its box has height 0. The negated form also catches a
    // NaN extent.
    if (box_units && !(placement.bbox.width() > 0 && placement.bbox.height() > 0)) {
        if (!paint.fallback) return std::nullopt;
        // The fallback is painted with its own opacity, not with the one passed in.
        return import_paint(ctx, *paint.fallback, paint.fallback->opacity, placement);
    }
    auto gradient = [&](const auto& gr, bool radial) -> std::optional<model::Paint> {
        geom::Affine units;
        if (gr.units == Units::object_bounding_box) {
            const geom::Rect& b = placement.bbox;
            // Maps the unit square onto the box: (0,0) goes to the corner (x0, y0) and (1,1) to
            // the opposite one.
            units = {b.width(), 0, 0, b.height(), b.x0, b.y0};
        }
        // Read from right to left: the gradient's own transform, then box units to element
        // coordinates, then element to layer coordinates.
        geom::Affine g = placement.transform * units * gr.transform;
        geom::Point p0, p1, p2;
        if constexpr (std::is_same_v<std::decay_t<decltype(gr)>, LinearGradient>) {
            p0 = {gr.x1, gr.y1};
            p1 = {gr.x2, gr.y2};
            // The axis vector turned by a quarter, starting at p0: for (0,0) to (10,0) it ends at
            // (0,10). It is built before the transform, so a skew or uneven scale tilts the color
            // bands as it should.
            p2 = {gr.x1 - (gr.y2 - gr.y1), gr.y1 + (gr.x2 - gr.x1)};
        } else {
            p0 = {gr.fx, gr.fy};
            p1 = {gr.fx + gr.r, gr.fy};
            p2 = {gr.fx, gr.fy + gr.r};
        }
        std::vector<model::ColorStop> stops;
        // A stop's opacity becomes the alpha of its color, separate from the opacity of the whole
        // paint.
        for (const GradientStop& s : gr.stops)
            stops.push_back({static_cast<float>(s.offset), to_color(s.color, s.opacity)});
        auto body = build_gradient(radial, g.apply(p0), g.apply(p1), g.apply(p2), stops, gr.spread,
                                   placement.width, placement.height);
        if (!body) return std::nullopt;
        out.kind = std::move(*body);
        return out;
    };
    if (const auto* lg = std::get_if<LinearGradient>(paint.server.get())) return gradient(*lg, false);
    if (const auto* rg = std::get_if<RadialGradient>(paint.server.get())) return gradient(*rg, true);
    if (const auto* pt = std::get_if<Pattern>(paint.server.get()))
        return import_pattern_paint(ctx, *pt, opacity, placement);
    return std::nullopt;
}

// ---- Strokes

model::StrokeProps import_stroke(const Stroke& stroke, double scale) {
    // Scale brings lengths from element to layer coordinates, so it applies to width, dashes and
    // dash offset. The result holds dashes but no offset, which is why the offset is worked into
    // the dash list below.
    model::StrokeProps out;
    out.weight = stroke.width * scale;
    out.align = model::StrokeAlign::center;
    model::StrokeCap cap = stroke.cap == LineCap::round    ? model::StrokeCap::round
                           : stroke.cap == LineCap::square ? model::StrokeCap::square
                                                           : model::StrokeCap::none;
    out.cap_start = out.cap_end = cap;
    out.join = stroke.join == LineJoin::round   ? model::StrokeJoin::round
               : stroke.join == LineJoin::bevel ? model::StrokeJoin::bevel
                                                : model::StrokeJoin::miter;
    // A ratio to the stroke width, so it is not scaled.
    out.miter_limit = stroke.miter_limit;

    std::vector<double> d;
    d.reserve(stroke.dash_array.size());
    for (double v : stroke.dash_array)
        d.push_back(v * scale);
    double total = 0;
    bool negative = false;
    for (double v : d) {
        total += v;
        negative = negative || v < 0;
    }
    double off = stroke.dash_offset * scale;
    // An odd count, an offset that is not finite, a negative entry or a sum that is not positive
    // leaves the list as it came, without the offset. The last case includes an empty list, which
    // is a solid stroke.
    if (d.size() % 2 != 0 || !std::isfinite(off) || !(total > 0) || negative) {
        out.dashes = std::move(d);
        return out;
    }
    // fmod keeps the sign of the offset, so a negative one is moved up by one period: -3 in a
    // period of 15 becomes 12.
    double g = std::fmod(off, total);
    if (g < 0) g += total;
    if (!(g >= 1e-9)) {
        out.dashes = std::move(d);
        return out;
    }
    // Finds the entry in which the pattern starts; g ends up as the distance already used inside
    // it. Even entries are dashes and odd ones are gaps.
    std::size_t i = 0;
    while (i < d.size() && !(d[i] > g))
        g -= d[i++];
    // Rounding in the subtractions can carry the walk past the last entry; the list is then used
    // unshifted.
    if (i >= d.size()) {
        out.dashes = std::move(d);
        return out;
    }
    std::vector<double> r;
    // A start inside a gap needs a dash of length 0 in front, so that the gap keeps its odd
    // position. Round and square caps would draw that empty dash as a dot, so for them the offset
    // is left out.
    if (i % 2 == 1) {
        if (stroke.cap != LineCap::butt) {
            out.dashes = std::move(d);
            return out;
        }
        r.push_back(0);
    }
    // The rest of the starting entry comes first, then the later entries, the earlier ones and
    // last the part already used. Dashes 10, 5 with offset 4 give 6, 5, 4; with offset 12 they
    // give 0, 3, 10, 2. The sum stays 15.
    r.push_back(d[i] - g);
    for (std::size_t k = i + 1; k < d.size(); ++k)
        r.push_back(d[k]);
    for (std::size_t k = 0; k < i; ++k)
        r.push_back(d[k]);
    r.push_back(g);
    // Starting inside a dash leaves an odd count. The closing gap of 0 makes the last piece join
    // the first one when the pattern repeats.
    if (r.size() % 2 != 0) r.push_back(0);
    out.dashes = std::move(r);
    return out;
}

// ---- Shapes

PathShape recognise_path_shape(const geom::Path& path, bool allow_implicit_close) {
    // Tries a line, then an ellipse, then a rectangle with or without round corners, and returns
    // an empty shape when none fits. Ellipse and rectangle must match twice, by sampled points and
    // by perimeter. The element limit keeps long outlines from being sampled.
    const auto& els = path.els;
    if (els.size() > 40 || els.empty()) return {};
    if (!std::holds_alternative<geom::MoveTo>(els[0])) return {};
    // A second MoveTo means several subpaths, which no single shape can stand for.
    for (std::size_t i = 1; i < els.size(); ++i)
        if (std::holds_alternative<geom::MoveTo>(els[i])) return {};
    if (els.size() == 2 && std::holds_alternative<geom::LineTo>(els[1])) {
        geom::Point a = std::get<geom::MoveTo>(els[0]).p, b = std::get<geom::LineTo>(els[1]).p;
        // A line without length has no direction, so it is not reported as one.
        if ((b - a).length() > 1e-9) return ShapeLine{a, b};
        return {};
    }
    auto box = geom::bounding_box(path);
    if (!box) return {};
    double w = box->width(), h = box->height();
    if (!(std::isfinite(w) && std::isfinite(h) && w > 1e-6 && h > 1e-6)) return {};
    // Allowed deviation of a point from the ideal outline, 0.2% of the longer side: 0.4 for a
    // shape 200 wide.
    double tol = 0.002 * std::max(w, h);

    auto end_of = [](const geom::PathEl& el) -> std::optional<geom::Point> {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) return m->p;
        if (const auto* l = std::get_if<geom::LineTo>(&el)) return l->p;
        if (const auto* q = std::get_if<geom::QuadTo>(&el)) return q->p;
        if (const auto* c = std::get_if<geom::CubicTo>(&el)) return c->p;
        return std::nullopt;
    };
    // An outline whose ends meet may count as closed without a ClosePath, but only if the caller
    // allows it: a stroke would show caps there instead of a join.
    bool closed = std::holds_alternative<geom::ClosePath>(els.back());
    if (!closed && allow_implicit_close) {
        auto last = end_of(els.back());
        geom::Point first = std::get<geom::MoveTo>(els[0]).p;
        closed = last && (*last - first).length() <= 0.001 * tol;
    }
    if (!closed) return {};

    std::vector<geom::Point> samples;
    // Eight points per segment, starting at its first point. The end point is left out because the
    // next segment begins there.
    for (const geom::PathSeg& seg : geom::segments(path))
        for (int k = 0; k < 8; ++k)
            samples.push_back(geom::eval(seg, k / 8.0));
    geom::Point c{(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2};
    // Catches what the samples cannot show, such as an outline that runs around the same shape
    // twice.
    double perim = geom::perimeter(path, 0.0001);

    double a = w / 2, b = h / 2;
    bool on_ellipse = true;
    for (geom::Point p : samples) {
        // Distance from the center with both half axes scaled to 1, so it is 1 on the ellipse.
        // Multiplying the deviation by the shorter half axis brings it back to a length for
        // comparison with tol; the negated test makes NaN fail.
        double r = geom::quick_length((p.x - c.x) / a, (p.y - c.y) / b);
        if (!(std::abs(r - 1) * std::min(a, b) <= tol)) {
            on_ellipse = false;
            break;
        }
    }
    if (on_ellipse) {
        double hh = ((a - b) / (a + b)) * ((a - b) / (a + b));
        // Ramanujan's approximation of an ellipse's perimeter. For a circle hh is 0 and it reduces
        // to 2 * pi * a.
        double e = std::numbers::pi * (a + b) * (1 + 3 * hh / (10 + std::sqrt(4 - 3 * hh)));
        if (std::abs(perim - e) <= 0.005 * std::max(e, 1e-9)) return ShapeEllipse{*box};
    }

    // Four round corners take (4 - pi) * r * r off the full box, so the missing area gives the
    // radius. A box of 100 by 50 with an area of 4914.16 misses 85.84, which makes r = 10. The
    // lower bound of 0 keeps rounding from putting a negative number under the root.
    double r = std::sqrt(std::max((w * h - std::abs(geom::signed_area(path))) / (4 - std::numbers::pi), 0.0));
    std::optional<double> best;
    // The area gives just an estimate, as curves only approximate arcs. Where a corner meets a
    // straight side, an end point lies exactly r from a box side, so the closest such distance
    // within 5% replaces the estimate.
    for (const auto& el : els) {
        auto p = end_of(el);
        if (!p) continue;
        for (double dist : {p->x - box->x0, box->x1 - p->x, p->y - box->y0, box->y1 - p->y}) {
            bool candidate = r == 0 ? dist == 0 : std::abs(dist - r) <= 0.05 * r;
            if (candidate && (!best || std::abs(dist - r) < std::abs(*best - r))) best = dist;
        }
    }
    if (best) r = *best;
    // Opposite corners cannot overlap, so half the shorter side is the most a radius can be.
    r = std::min(r, std::min(w, h) / 2);
    // A radius smaller than the tolerance counts as a sharp corner; others are rounded to six
    // decimals to shed floating-point noise.
    if (r < tol)
        r = 0;
    else
        r = std::round(r * 1'000'000) / 1'000'000;
    // Half extents of the inner box that is left when the radius is taken off each side; the
    // outline lies at distance r from it.
    double hx = w / 2 - r, hy = h / 2 - r;
    for (geom::Point p : samples) {
        // Signed distance to the rounded outline, 0 for a point on it. For 100 by 50 with r = 10,
        // hx is 40 and hy is 15, so the point 40 right of and 25 above the center gives 10 + 0 -
        // 10 = 0.
        double qx = std::abs(p.x - c.x) - hx, qy = std::abs(p.y - c.y) - hy;
        double sd =
            geom::quick_length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
        if (!(std::abs(sd) <= tol)) return {};
    }
    // Each corner replaces two straight pieces of length r by a quarter arc, so 8r becomes 2 * pi
    // * r. The box of 100 by 50 with r = 10 has about 282.8 instead of 300.
    double expected = 2 * (w + h) - (8 - 2 * std::numbers::pi) * r;
    if (!(std::abs(perim - expected) <= 0.005 * std::max(expected, 1e-9))) return {};
    return ShapeRect{*box, r};
}

// ---- Images

std::string store_import_image(model::Document& doc, std::string_view bytes, double width, double height) {
    // Returns the id under which the bytes are stored, derived from the bytes themselves, so
    // importing a picture again adds no second copy. The buffer holds 32 hex digits and the
    // terminating zero.
    char key[33];
    std::snprintf(key, sizeof key, "%016llx%016llx", static_cast<unsigned long long>(fnv1a(bytes)),
                  static_cast<unsigned long long>(index_hash(bytes)));
    std::string id = key;
    // Compares the content, since equal keys do not prove equal bytes. The cast is needed because
    // char may be signed, and bytes from 128 up would then compare as unequal.
    auto same_bytes = [&](const model::StoredImage& e) {
        if (!e.bytes) return false;
        const auto& b = *e.bytes;
        return b.size() == bytes.size() &&
               std::equal(b.begin(), b.end(), bytes.begin(),
                          [](std::uint8_t x, char y) { return x == static_cast<std::uint8_t>(y); });
    };
    // If another picture already has this key, the SHA-256 of the bytes serves as the id instead.
    // A picture found in the store keeps the width and height it was first given.
    if (const model::StoredImage* old = doc.images.find(id)) {
        if (same_bytes(*old)) return id;
        id = base::sha256_hex(bytes);
        if (doc.images.find(id)) return id;
    }
    model::StoredImage entry;
    entry.id = id;
    entry.bytes = std::make_shared<const model::ImageBytes>(bytes.begin(), bytes.end());
    entry.width = clamp_u32(width);
    entry.height = clamp_u32(height);
    doc.images.push_back(std::move(entry));
    return id;
}

// Places a raster picture as one rectangle with an image fill, and a nested SVG as a group of its
// own. The name is passed separately because import_child_group supplies the id of the enclosing
// group for an unnamed picture.
void import_svg_image(SvgImportContext& ctx, const ImageNode& image, std::string_view name,
                      model::NodeId parent, const geom::Affine& base, std::uint64_t depth) {
    if (!image.visible) return;
    geom::Affine m = base * image.transform;
    if (!finite(m)) return;
    if (image.nested) {
        if (depth > kMaxImportDepth) {
            add_import_note(ctx, fmt::format(kNoteNestedTooDeep, fmt::arg("depth", kMaxImportDepth)));
            return;
        }
        // A group without a name from the drawing is registered and so may be merged with its only
        // child; a named one is kept.
        auto g = add_wrapper_group(ctx, parent, layer_name_from_id(name, "Image"), name.empty());
        if (!g) return;
        // The nested drawing is sized into the element's view box by its placement.
        const SvgTree& nested = *image.nested;
        if (nested.external_entities_refused) add_import_note(ctx, std::string(kExternalEntitiesNote));
        note_external_references(ctx, nested);
        geom::Affine fit = image.transform;
        // Without a positive size there is nothing to fit, and the nested drawing keeps just the
        // element's transform.
        if (nested.width > 0 && nested.height > 0) {
            ViewBox vb{0, 0, nested.width, nested.height};
            // First fits the nested drawing's own size to a view of the element's width and
            // height, then moves the result to where that view lies.
            geom::Affine to_view =
                geom::Affine::translate(image.view.x0, image.view.y0) *
                view_box_transform(vb, image.aspect, image.view.width(), image.view.height());
            fit = image.transform * to_view;
            // A slice overflows the element's box: the box clips it.
            geom::Rect drawn = geom::transform_rect_bounds({0, 0, nested.width, nested.height}, to_view);
            // A margin relative to the view's size, so rounding in the fit does not produce a
            // needless clip.
            const double eps = 1e-9 * std::max(image.view.width(), image.view.height());
            if (drawn.x0 < image.view.x0 - eps || drawn.y0 < image.view.y0 - eps ||
                drawn.x1 > image.view.x1 + eps || drawn.y1 > image.view.y1 + eps) {
                // The mask is added before the drawing it clips. finish_import_group normally
                // merges this group with its rectangle, which then takes over the mask flag.
                if (auto clip = add_wrapper_group(ctx, *g, "Clip path", true)) {
                    if (model::Node* n = model::node_mut(*ctx.document, *clip)) {
                        n->is_mask = true;
                        n->mask_type = model::MaskType::vector;
                    }
                    model::Node box = model::new_node(model::take_new_id(*ctx.document), model::Rectangle{},
                                                      "Rectangle", image.view.width(), image.view.height());
                    // The rectangle takes the element's full placement, so a rotated or skewed
                    // image is clipped by its own slanted box.
                    box.transform = m * geom::Affine::translate(image.view.x0, image.view.y0);
                    box.strokes.clear();
                    add_imported_layer(ctx, std::move(box), *clip);
                    finish_import_group(ctx, *clip);
                }
            }
        }
        // The root is imported as a child group rather than by its children, so its own clip,
        // mask, opacity and filters take effect.
        import_child_group(ctx, nested.root, *g, base * fit, depth + 1);
        finish_import_group(ctx, *g);
        return;
    }
    if (image.data.empty()) return;
    // The picture's own pixel size places it in the element's box by its preserveAspectRatio.
    double pw = image.view.width(), ph = image.view.height();
    if (auto size = raster_size(image.data); size && size->first > 0 && size->second > 0) {
        pw = size->first;
        ph = size->second;
    }
    if (!(pw > 0) || !(ph > 0) || !(image.view.width() > 0) || !(image.view.height() > 0)) return;
    geom::Affine to_view =
        geom::Affine::translate(image.view.x0, image.view.y0) *
        view_box_transform(ViewBox{0, 0, pw, ph}, image.aspect, image.view.width(), image.view.height());
    geom::Rect drawn = geom::transform_rect_bounds({0, 0, pw, ph}, to_view);
    // The layer covers just the part that shows: for a slice this cuts the overflow, for a smaller
    // picture it leaves out the empty margin.
    geom::Rect box = drawn.intersect(image.view);
    if (!(box.width() > 0) || !(box.height() > 0) || !rect_finite(box)) return;
    // Layer unit box -> image unit box.
    geom::Affine layer_unit{box.width(), 0, 0, box.height(), box.x0, box.y0};
    // Read from right to left: layer fractions to view coordinates, back to pixels, then to
    // fractions of the picture. A picture of 200 by 100 centered as a slice in a view of 100 by
    // 100 is drawn from -50 to 150, so the layer shows its fractions 0.25 to 0.75.
    geom::Affine crop = geom::Affine::scale(1 / pw, 1 / ph) * to_view.inverse() * layer_unit;

    geom::Affine e = m * geom::Affine::translate(box.x0, box.y0);
    Axes ax = axes_of(e);
    geom::Affine transform = e;
    double w = box.width(), h = box.height();
    // With perpendicular axes the scale goes into the layer's size and the transform keeps
    // rotation and reflection. Otherwise the size stays in element units and the transform carries
    // everything, skew included.
    if (ax.orthogonal) {
        transform = unit_axes(e, ax);
        w *= ax.sx;
        h *= ax.sy;
    }
    std::string key = store_import_image(*ctx.document, image.data, pw, ph);
    model::Node layer = model::new_node(model::take_new_id(*ctx.document), model::Rectangle{},
                                        layer_name_from_id(name, "Image"), w, h);
    layer.transform = transform;
    layer.strokes.clear();
    model::ImagePaint paint;
    paint.image = key;
    paint.scale_mode = model::ImageScaleMode::fill;
    // A slice or a stretch places the picture by its crop, which only the crop mode reads.
    if (!(std::abs(box.x0 - drawn.x0) < 1e-9 && std::abs(box.y0 - drawn.y0) < 1e-9 &&
          std::abs(box.x1 - drawn.x1) < 1e-9 && std::abs(box.y1 - drawn.y1) < 1e-9) ||
        image.aspect.align == Align::none) {
        paint.crop = crop;
        paint.scale_mode = model::ImageScaleMode::crop;
    }
    layer.fills = {model::Paint{paint, 1, true, model::BlendMode::normal}};
    add_imported_layer(ctx, std::move(layer), parent);
}

// ---- Paths

void import_svg_path(SvgImportContext& ctx, const PathNode& path, model::NodeId parent,
                     const geom::Affine& base, std::uint64_t depth) {
    // Makes one layer in one of three ways: in the element's own coordinates when the stroke must
    // be distorted with it, as a native shape with the scale taken into its size, or as a vector
    // network with the placement applied to its points. Paints come last, since they need the
    // finished layer's transform and size.
    if (!path.visible) return;
    geom::Affine m = base * path.transform;
    if (!finite(m)) return;
    // A stroked path has to be closed explicitly to become an ellipse or rectangle, because the
    // layer's stroke would otherwise close a visible opening.
    PathShape shape = recognise_path_shape(path.data, !path.stroke);
    Axes ax = axes_of(m);

    std::optional<model::Node> layer;
    model::Document& doc = *ctx.document;
    auto make = [&](model::NodeKind kind, std::string_view default_name, double w, double h) {
        // The id is 0 until the geometry is settled, so the early returns below do not use up an
        // id.
        layer = model::new_node(0, std::move(kind), layer_name_from_id(path.id, default_name), w, h);
    };
    // A stroke under a skew or a scale that differs by axis is transformed with its element: the layer
    // keeps the element's own coordinates and carries the whole placement.
    const bool similar = ax.orthogonal && std::abs(ax.sx - ax.sy) <= 1e-6 * std::max(ax.sx, ax.sy);
    const bool own_space = path.stroke && !similar && m.invertible();
    // The scale of a length under a uniform placement: a scale of 3 has determinant 9, which gives
    // 3, and a reflection changes only the sign.
    double stroke_scale = std::sqrt(std::abs(m.determinant()));
    if (own_space) {
        // The layer's transform already scales the stroke here; scaling the weight as well would
        // apply it twice.
        stroke_scale = 1;
        if (const auto* e = std::get_if<ShapeEllipse>(&shape)) {
            make(model::Ellipse{0, 2 * std::numbers::pi, 0}, "Ellipse", e->box.width(), e->box.height());
            layer->transform = m * geom::Affine::translate(e->box.x0, e->box.y0);
        } else if (const auto* r = std::get_if<ShapeRect>(&shape)) {
            make(model::Rectangle{}, "Rectangle", r->box.width(), r->box.height());
            layer->transform = m * geom::Affine::translate(r->box.x0, r->box.y0);
            layer->corners.radii = {r->radius, r->radius, r->radius, r->radius};
        } else if (const auto* l = std::get_if<ShapeLine>(&shape)) {
            // A line layer runs along its x axis with height 0, so its angle goes into the
            // transform: (0,0) to (3,4) has length 5. The rotation is applied first, then the
            // shift to the start point.
            geom::Vec2 d = l->end - l->start;
            make(model::Line{}, "Line", d.length(), 0);
            layer->transform = m * geom::Affine::translate(l->start.x, l->start.y) *
                               geom::Affine::rotate(std::atan2(d.y, d.x));
        } else {
            auto box = geom::bounding_box(path.data);
            if (!box || !rect_finite(*box)) return;
            // The network is stored with its box corner at the origin; the translation in the
            // layer's transform moves it back.
            geom::Path curves = geom::transformed(path.data, geom::Affine::translate(-box->x0, -box->y0));
            model::Vector vec{model::path_to_vector_network(curves)};
            if (path.fill) {
                add_open_subpaths_to_fill(vec.network);
                for (auto& region : vec.network.regions)
                    region.winding = path.fill->rule == FillRule::evenodd ? model::WindingRule::evenOdd
                                                                          : model::WindingRule::nonZero;
            } else {
                // Without a fill no region may remain. The paint order test further down also
                // reads an empty region list as nothing to cover the stroke.
                vec.network.regions.clear();
            }
            make(std::move(vec), "Vector", box->width(), box->height());
            layer->transform = m * geom::Affine::translate(box->x0, box->y0);
        }
        // The product can overflow even though m itself is finite.
        if (!finite(layer->transform)) return;
    } else if (const auto* e = std::get_if<ShapeEllipse>(&shape); e && ax.orthogonal) {
        make(model::Ellipse{0, 2 * std::numbers::pi, 0}, "Ellipse", e->box.width() * ax.sx,
             e->box.height() * ax.sy);
        layer->transform = unit_axes(m, ax);
        // unit_axes keeps the image of the origin, but the layer's origin is the box corner, so
        // the translation is replaced by the corner's image. With scale 2, shift 10 and a corner
        // at 5, it is 20.
        geom::Point t = m.apply(geom::Point{e->box.x0, e->box.y0});
        layer->transform.e = t.x;
        layer->transform.f = t.y;
    } else if (const auto* r = std::get_if<ShapeRect>(&shape);
               r && ax.orthogonal &&
               (r->radius <= 0 || std::abs(ax.sx - ax.sy) <= 1e-6 * std::max(ax.sx, ax.sy))) {
        // A rounded rectangle comes here only under equal scales, as unequal ones would turn its
        // corners into elliptical arcs; it then becomes a vector. Sharp corners allow different
        // scales per axis.
        make(model::Rectangle{}, "Rectangle", r->box.width() * ax.sx, r->box.height() * ax.sy);
        layer->transform = unit_axes(m, ax);
        geom::Point t = m.apply(geom::Point{r->box.x0, r->box.y0});
        layer->transform.e = t.x;
        layer->transform.f = t.y;
        double cr = r->radius * ax.sx;
        layer->corners.radii = {cr, cr, cr, cr};
    } else if (const auto* l = std::get_if<ShapeLine>(&shape)) {
        // Mapping both ends is enough under any placement, since a straight line stays straight
        // even when skewed.
        geom::Point s = m.apply(l->start);
        geom::Vec2 d = m.apply(l->end) - s;
        double len = d.length();
        // A line that collapses to a point has no angle; it falls through to the vector case.
        if (len > 1e-9 && std::isfinite(len)) {
            make(model::Line{}, "Line", len, 0);
            layer->transform = geom::Affine::rotate(std::atan2(d.y, d.x));
            layer->transform.e = s.x;
            layer->transform.f = s.y;
        }
    }
    if (!layer) {
        // The placement goes into the points themselves, so the layer needs only a translation.
        geom::Path curves = geom::transformed(path.data, m);
        auto box = geom::bounding_box(curves);
        if (!box || !rect_finite(*box)) return;
        geom::apply_affine(curves, geom::Affine::translate(-box->x0, -box->y0));
        model::Vector vec{model::path_to_vector_network(curves)};
        if (path.fill) add_open_subpaths_to_fill(vec.network);
        if (path.fill) {
            for (auto& region : vec.network.regions)
                region.winding = path.fill->rule == FillRule::evenodd ? model::WindingRule::evenOdd
                                                                      : model::WindingRule::nonZero;
        } else {
            vec.network.regions.clear();
        }
        make(std::move(vec), "Vector", box->width(), box->height());
        layer->transform = geom::Affine::translate(box->x0, box->y0);
    }
    layer->id = model::take_new_id(doc);

    // A context paint's server is placed in the space of the element it came from.
    auto placement_for = [&](const Paint& p) {
        // Takes element coordinates to layer coordinates by going through the root frame. It reads
        // the layer's transform and size, so it can be called only after the geometry above is
        // complete.
        if (!p.space)
            return PaintPlacement{layer->transform.inverse() * m, layer->width, layer->height, path.bounds};
        return PaintPlacement{layer->transform.inverse() * base * p.space->transform, layer->width,
                              layer->height, p.space->bbox};
    };
    layer->fills.clear();
    // A pattern no paint can hold is drawn as copies of its tile under the layer's own stroke.
    bool fill_drawn = false;
    // Runs before the layer is inserted, so the tile copies enter the parent first and the stroke
    // layer after them.
    if (path.fill && path.fill->paint.server)
        if (const auto* pt = std::get_if<Pattern>(path.fill->paint.server.get());
            pt && pattern_needs_layers(ctx, *pt, placement_for(path.fill->paint)))
            fill_drawn = import_pattern_layers(ctx, *pt, path.fill->paint.opacity,
                                               placement_for(path.fill->paint), *layer, parent, depth);
    // The copies are the whole picture in this case, so no layer is added for the path itself.
    if (fill_drawn && !path.stroke) return;
    if (path.fill && !fill_drawn) {
        if (auto p = import_paint(ctx, path.fill->paint, path.fill->paint.opacity,
                                  placement_for(path.fill->paint)))
            layer->fills.push_back(std::move(*p));
    }
    if (path.stroke) {
        layer->strokes.clear();
        if (auto p = import_paint(ctx, path.stroke->paint, path.stroke->paint.opacity,
                                  placement_for(path.stroke->paint)))
            layer->strokes.push_back(std::move(*p));
        double scale = stroke_scale;
        if (!std::isfinite(scale)) scale = 1;
        model::StrokeProps props = import_stroke(*path.stroke, scale);
        const auto* vec = std::get_if<model::Vector>(&layer->kind);
        bool line = std::holds_alternative<model::Line>(layer->kind);
        // The fill is painted over the stroke and hides its inner half. The same look comes from
        // an outside stroke of half the weight: a width of 10 shows 5 beyond the outline. Lines
        // and networks without regions have no fill to hide anything.
        if (path.stroke_first && path.fill && !line && !(vec && vec->network.regions.empty())) {
            props.align = model::StrokeAlign::outside;
            props.weight /= 2;
        }
        *layer->stroke = props;
    }
    add_imported_layer(ctx, std::move(*layer), parent);
}

// ---- Groups

namespace {

// A clip path's shape as one layer under `parent`, flagged as a vector mask when `as_mask`: the union of
// its content, cut by the clip path that clips it when there is one. Vector masks read only outlines, so
// the cut is an intersection layer.
void import_clip_layer(SvgImportContext& ctx, const ClipPath& clip, model::NodeId parent,
                       const geom::Affine& base, std::uint64_t depth, bool as_mask) {
    if (depth > kMaxImportDepth) {
        add_import_note(ctx, fmt::format(kNoteNestedTooDeep, fmt::arg("depth", kMaxImportDepth)));
        return;
    }
    // The flag makes import_child_group build intersections instead of mask groups. The previous
    // value is put back at the end, because this function can run inside another clip.
    const bool outer = ctx.in_clip;
    ctx.in_clip = true;
    std::optional<model::NodeId> layer = clip.clip_path ? add_intersection(ctx, parent, "Clip path")
                                                        : add_wrapper_group(ctx, parent, "Clip path", true);
    if (layer && as_mask) {
        if (model::Node* n = model::node_mut(*ctx.document, *layer)) {
            n->is_mask = true;
            n->mask_type = model::MaskType::vector;
        }
    }
    if (layer && !clip.clip_path) {
        import_svg_group(ctx, clip.root, *layer, base, depth);
        finish_import_group(ctx, *layer);
    } else if (layer) {
        // The content gets a group of its own so that it counts as a single operand. The group is
        // not registered, so it is not dissolved into a lone child.
        if (auto content = add_wrapper_group(ctx, *layer, "Group", false)) {
            import_svg_group(ctx, clip.root, *content, base, depth + 1);
            finish_import_group(ctx, *content);
        }
        // The second operand is not a mask itself; only the layer around both may carry the flag.
        // finish_intersection follows once both operands have been tried.
        import_clip_layer(ctx, *clip.clip_path, *layer, base, depth + 1, false);
        finish_intersection(ctx, *layer);
    }
    ctx.in_clip = outer;
}

void import_child_group(SvgImportContext& ctx, const Group& g, model::NodeId parent, const geom::Affine& base,
                        std::uint64_t depth) {
    // Used to reject a placement that is not finite and to convert filters. The children receive
    // base, as their own transforms are applied straight to it.
    geom::Affine r = base * g.transform;
    if (depth == kMaxImportDepth || !finite(r)) return;
    if (ctx.in_clip && g.clip_path) {
        // A clipped shape inside a clip path adds only where its own clip lets it.
        if (auto both = add_intersection(ctx, parent, layer_name_from_id(g.id, "Group"))) {
            if (auto content = add_wrapper_group(ctx, *both, "Group", false)) {
                import_svg_group(ctx, g, *content, base, depth + 1);
                finish_import_group(ctx, *content);
            }
            import_clip_layer(ctx, *g.clip_path, *both, base, depth + 2, false);
            finish_intersection(ctx, *both);
        }
        return;
    }
    // An empty mask lets nothing through, so the group would be invisible.
    if (g.mask && g.mask->root.children.empty()) return;

    // A group that merely holds one unnamed picture and changes nothing about its look needs no
    // layer; the picture takes over the group's id as its name.
    if (g.children.size() == 1 && !g.clip_path && !g.mask && g.filters.empty() && g.opacity >= 1 &&
        g.blend == BlendMode::normal) {
        if (const auto* im = std::get_if<ImageNode>(&g.children[0].value); im && im->id.empty()) {
            import_svg_image(ctx, *im, g.id, parent, base, depth + 2);
            return;
        }
    }

    std::vector<model::Effect> effects;
    if (!g.filters.empty()) {
        // The group's full placement is passed along with the filters. If they cannot be expressed
        // as effects, the group is either left out or drawn without them, with a note in both
        // cases.
        if (auto e = svg_filters_to_effects(g.filters, r)) {
            effects = std::move(*e);
        } else {
            // Drawn plain, a layer whose filter paints a picture of its own would show something else
            // entirely (a full-region flood, say): it is left out.
            for (const auto& f : g.filters)
                if (f && filter_ignores_source(*f)) {
                    add_import_note(ctx, fmt::format(kNoteFilterOwnPicture, fmt::arg("filter", f->id)));
                    return;
                }
            add_filter_note(ctx, g);
        }
    }
    const ClipPath* clip = g.clip_path.get();
    // A filter can paint beyond the content's bounds, a blur for example, so an idle clip is
    // dropped only when there are no filters.
    if (clip && g.filters.empty() && clip_clips_nothing(*clip, g, base)) clip = nullptr;
    const Mask* mask = g.mask.get();

    auto group = add_wrapper_group(
        ctx, parent, layer_name_from_id(g.id, clip || mask ? "Mask group" : "Group"), g.id.empty());
    if (!group) return;
    if (model::Node* n = model::node_mut(*ctx.document, *group)) {
        n->opacity = static_cast<float>(clamp01(g.opacity));
        n->blend = layer_blend(g.blend, g.isolate);
    }

    // The clip goes in before the mask and the content it applies to.
    if (clip) import_clip_layer(ctx, *clip, *group, base, depth + 2, true);
    model::NodeId target = *group;
    if (mask) {
        // Clip and mask each get their own group, so the layers read: group with the clip, inside
        // it a second group with the mask and the content.
        if (clip) {
            if (auto mg = add_wrapper_group(ctx, *group, "Mask group", true)) target = *mg;
        }
        if (auto layer = add_wrapper_group(ctx, target, "Mask", true)) {
            if (model::Node* n = model::node_mut(*ctx.document, *layer)) {
                n->is_mask = true;
                n->mask_type =
                    mask->type == MaskType::alpha ? model::MaskType::alpha : model::MaskType::luminance;
            }
            // The mask's root carries the clip to the mask region.
            import_child_group(ctx, mask->root, *layer, base, depth + 2);
            finish_import_group(ctx, *layer);
        }
        if (mask->mask)
            add_import_note(ctx,
                            std::string(interface_text("a mask masked by another masks by the first only")));
    }
    model::NodeId content = target;
    // SVG applies a filter before the clip and the mask. The effects therefore go on an inner
    // group, so the mask cuts the filtered result instead of the effects being computed from the
    // cut shape.
    if ((clip || mask) && !effects.empty()) {
        if (auto c = add_wrapper_group(ctx, target, "Group", true)) content = *c;
    }
    if (model::Node* n = model::node_mut(*ctx.document, content)) n->effects = effects;
    import_svg_group(ctx, g, content, base, depth + 1);
    // Inner groups are finished first, because the outer ones are measured and merged by what is
    // left in them. The comparisons keep a group that plays several of these roles from being
    // finished twice.
    finish_import_group(ctx, content);
    if (target != content) finish_import_group(ctx, target);
    if (*group != target) finish_import_group(ctx, *group);
}

}  // namespace

// Imports the children of a group into parent but ignores the group's own clip, mask, filters,
// opacity and blend; those are handled by import_child_group. Reaching the depth or layer limit
// leaves a note and stops this group, while layers already made stay.
void import_svg_group(SvgImportContext& ctx, const Group& group, model::NodeId parent,
                      const geom::Affine& base, std::uint64_t depth) {
    if (depth > kMaxImportDepth) {
        add_import_note(ctx, fmt::format(kNoteNestedTooDeep, fmt::arg("depth", kMaxImportDepth)));
        return;
    }
    for (const Node& child : group.children) {
        // Tested before each child, so the note appears only if something is really left out.
        if (ctx.layers_created >= kMaxImportedLayers) {
            add_import_note(ctx, fmt::format(kNoteTooManyLayers, fmt::arg("count", kMaxImportedLayers)));
            return;
        }
        if (const auto* p = std::get_if<PathNode>(&child.value))
            import_svg_path(ctx, *p, parent, base, depth + 1);
        else if (const auto* im = std::get_if<ImageNode>(&child.value))
            import_svg_image(ctx, *im, im->id, parent, base, depth + 1);
        else if (const auto* g = std::get_if<Group>(&child.value))
            import_child_group(ctx, *g, parent, base, depth);
        else if (const auto* t = std::get_if<TextNode>(&child.value))
            import_svg_text(ctx, *t, parent, base, depth + 1);
    }
}

// Called once the children are in place. It deletes a group that would show nothing, replaces a
// registered group by its only child where the look stays the same, and otherwise fits the group
// to its children. After the call the id may no longer exist.
void finish_import_group(SvgImportContext& ctx, model::NodeId id) {
    model::Document& doc = *ctx.document;
    model::NodeRecord rec = model::node_by_id(doc, id);
    // Intersections are not groups and pass through unchanged; finish_intersection takes care of
    // them.
    if (!rec || !std::holds_alternative<model::Group>(rec->kind)) return;
    bool all_masks = true;
    for (model::NodeId c : rec->children) {
        model::NodeRecord cr = model::node_by_id(doc, c);
        if (cr && !cr->is_mask) all_masks = false;
    }
    // Masks draw nothing themselves, so a group holding only masks goes the same way as an empty
    // one.
    if (rec->children.empty() || all_masks) {
        (void)model::delete_node(doc, id);
        ctx.wrapper_groups.erase(id);
        return;
    }
    if (rec->children.size() == 1 && ctx.wrapper_groups.count(id) != 0 && rec->parent) {
        model::NodeId child = rec->children[0];
        model::NodeRecord cr = model::node_by_id(doc, child);
        // The position is read before anything moves, so the child can take the group's exact
        // place among its siblings.
        auto index = model::index_in_parent(doc, id);
        // An isolated group (blend normal) keeps a blending child from what lies below it.
        const bool isolates = rec->blend == model::BlendMode::normal && cr && !plain_blend(cr->blend);
        // Merging would lose something if the child is a mask, if both layers have effects, or if
        // both have a blend mode of their own, since one layer holds just one such set. The group
        // is then kept and fitted.
        if (cr && !cr->is_mask && !(!rec->effects.empty() && !cr->effects.empty()) &&
            !(!plain_blend(rec->blend) && !plain_blend(cr->blend)) && !isolates && index) {
            model::NodeId parent = *rec->parent;
            // The child moves out before the group is deleted, as it would otherwise still be
            // inside it. If the move fails, the group stays.
            if (model::move_node(doc, child, parent, *index)) {
                (void)model::delete_node(doc, id);
                ctx.wrapper_groups.erase(id);
                if (model::Node* n = model::node_mut(doc, child)) {
                    // Opacities multiply, so 0.5 in a group of 0.5 becomes 0.25. Effects, blend
                    // mode and mask flag are taken from the group only where it has them, which
                    // leaves the child's own values in place otherwise.
                    n->opacity *= rec->opacity;
                    if (!plain_blend(rec->blend)) n->blend = rec->blend;
                    if (!rec->effects.empty()) n->effects = rec->effects;
                    if (rec->is_mask) {
                        n->is_mask = true;
                        n->mask_type = rec->mask_type;
                    }
                }
                return;
            }
        }
    }
    (void)model::fit_group_to_children(doc, id);
}

// ---- Entry

tl::expected<SvgImportResult, std::string> import_svg(model::Document& doc, std::string_view bytes,
                                                      model::NodeId parent, double x, double y,
                                                      std::string name) {
    // Parses the drawing and provides the root frame; on failure its error text is returned and
    // nothing further is imported.
    auto start = start_svg_import(doc, bytes, parent, x, y, std::move(name));
    if (!start) return tl::unexpected(std::move(start.error()));
    SvgImportContext ctx = new_nested_import_context(doc);
    // Set before the walk starts, because pattern fills met on the way may need a place for their
    // source layers.
    ctx.pattern_sources_parent = start->root_frame;
    // The entity's text is gone from the drawing: say so rather than lose it silently.
    if (start->tree.external_entities_refused) add_import_note(ctx, std::string(kExternalEntitiesNote));
    note_external_references(ctx, start->tree);
    const Group& root = start->tree.root;
    // The root frame sits at (x, y); the drawing is placed in its own coordinates.
    bool dressed = root.clip_path || root.mask || !root.filters.empty() || root.opacity < 1 ||
                   root.blend != BlendMode::normal;
    // import_svg_group reads only the children of the group it is given, so a root with a clip,
    // mask, filter, opacity or blend of its own is wrapped in a plain outer group. It is then
    // imported as a child and keeps them.
    if (dressed) {
        Group outer;
        outer.children.push_back(Node{root});
        import_svg_group(ctx, outer, start->root_frame, geom::Affine::identity(), 0);
    } else {
        import_svg_group(ctx, root, start->root_frame, geom::Affine::identity(), 0);
    }
    // Done after the walk, when all pattern sources have been added and the group's extent is
    // final.
    if (ctx.pattern_sources_group) (void)model::fit_group_to_children(doc, *ctx.pattern_sources_group);
    SvgImportResult out;
    out.root_frame = start->root_frame;
    out.notes.assign(ctx.notes.begin(), ctx.notes.end());
    return out;
}

}  // namespace brendosta::svg
