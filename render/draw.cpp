/*
 * Draws a tree of nodes into pixmaps. draw_node culls a node against the canvas and then paints it
 * directly, folds its opacity into its one paint, or draws it into a layer pixmap that is
 * composited back. draw_node_content paints fills, children and strokes in that order, and
 * draw_children leads back to draw_node one level deeper. The DrawContext carries what the levels
 * share: the pixel budget, the caches and the stack of open layers. Once the budget is out of
 * work, draw_node returns at once, so the rest of the tree is skipped. draw_flat_leaf is a
 * shortcut for plain leaves and has to give the pixels of the long way.
 */
#include "render/draw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "geom/affine.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/style_runs.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"
#include "pathops/stroke.h"
#include "render/backdrop.h"
#include "render/backdrop_images.h"
#include "render/effect_layer.h"
#include "render/shaders.h"
#include "render/shadows.h"
#include "render/tiny_layers.h"
#include "text/glyph_outlines.h"
#include "text/layout_cache.h"

namespace brendosta::render {

namespace {

using model::Node;

constexpr std::string_view kLogTarget = "brendosta_render::draw";

// One infinite or NaN coefficient is enough to reject the transform. Callers test the product with
// the parent, because two finite transforms can still overflow when multiplied.
bool finite_affine(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// The ids must be in ascending order: the binary search would miss entries of an unsorted list.
bool contains_sorted(std::span<const model::NodeId> v, model::NodeId id) {
    return !v.empty() && std::binary_search(v.begin(), v.end(), id);
}

bool is_container_kind(const model::NodeKind& k) {
    return model::is_kind<model::Page>(k) || model::is_kind<model::Frame>(k) ||
           model::is_kind<model::Group>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k) ||
           model::is_kind<model::Instance>(k);
}

// The clip flag counts for these four kinds; on a group, page or section it has no effect.
bool clips_content(const Node& n) {
    return n.clip && (model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Component>(n.kind) ||
                      model::is_kind<model::ComponentSet>(n.kind) || model::is_kind<model::Instance>(n.kind));
}

bool section_hidden(const Node& n) {
    const auto* s = std::get_if<model::Section>(&n.kind);
    return s && s->contents_hidden;
}

bool any_visible_effect(const Node& n) {
    return std::any_of(n.effects.begin(), n.effects.end(), [](const model::Effect& e) { return e.visible; });
}

bool plain_blend(model::BlendMode b) {
    return b == model::BlendMode::passThrough || b == model::BlendMode::normal;
}

// The negated test sends NaN to 0 along with negative values.
float clamp01(float v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1.0f : v;
}

// The square root of the area scale, so a stretch of 2 by 8 gives 4. The absolute value keeps
// mirrored transforms, whose determinant is negative, from giving NaN.
double device_scale_of(const geom::Affine& t) {
    return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
}

// Min and max that keep the other value when one is not a number.
double nmax(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}
double nmin(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

// Every refusal is counted, but at most the first one is logged, so a pass that refuses many
// layers writes one line.
void warn_refused(const DrawContext& c, std::uint64_t bytes) {
    // A pass out of work was cut short on purpose by its caller, who tells.
    if (c.budget->refused++ == 0 && !c.budget->out_of_work)
        base::log(kLogTarget, base::LogLevel::Warn,
                  "a layer pixmap of " + std::to_string(bytes) +
                      " bytes exceeds the pass's pixel budget; the layer is not drawn");
}

// Snapped device box: edges within 1e-6 of a whole number become it, others floor (left, top) or ceil.
double snap_low(double v) {
    const double r = std::round(v);
    return std::fabs(v - r) <= 1e-6 ? r : std::floor(v);
}
// Without the tolerance an edge at 10.0000004, a rounding error away from 10, would become 11 and
// add a column of pixels. An edge at 10.2 does become 11.
double snap_high(double v) {
    const double r = std::round(v);
    return std::fabs(v - r) <= 1e-6 ? r : std::ceil(v);
}

// The bytes of a device area the layer may draw over, as work: at least one pixel, at most 2^40.
std::uint64_t covered_bytes(double w, double h) {
    const double area = w * h;
    // An area of 10.5 pixels counts as 11, so 44 bytes. NaN fails the comparison and counts as one
    // pixel, and the cap comes before the cast because converting an oversized double to an
    // integer is undefined.
    return 4 * (area > 1 ? std::uint64_t(std::min(std::ceil(area), 1099511627776.0)) : 1);
}

// Looks at the base style and every run, since one large run can make a text visible whose base
// size is tiny. Other kinds give 0.
double max_text_font_size(const Node& n) {
    const auto* t = std::get_if<model::Text>(&n.kind);
    if (!t) return 0;
    double m = (*t)->style.font_size;
    for (const auto& r : (*t)->runs)
        m = nmax(m, r.style.font_size);
    return m;
}

}  // namespace

// ---- Budget

bool PixelBudget::acquire(std::uint64_t bytes) {
    // Written as a subtraction so that used + bytes can't overflow: with a limit of 100 and 70 in
    // use, a request for 40 fails because 70 > 60. A request refused here charges no work and
    // leaves out_of_work alone.
    if (bytes > limit || used > limit - bytes) return false;
    if (!charge(bytes)) return false;
    used += bytes;
    return true;
}

// Work adds up over the pass, unlike the bytes held at one time. The first charge that doesn't fit
// sets out_of_work, and from then on even the smallest charge fails. The subtraction relies on
// work staying within work_limit, which this test ensures.
bool PixelBudget::charge(std::uint64_t bytes) {
    if (out_of_work || bytes > work_limit - work) {
        out_of_work = true;
        return false;
    }
    work += bytes;
    return true;
}

// Each early return leaves the pixmap unallocated, so callers must test ok() before drawing. The
// side limit comes before the product, and the bytes are acquired before the memory is allocated.
BudgetPixmap::BudgetPixmap(PixelBudget& budget, std::uint32_t w, std::uint32_t h) : budget_(budget) {
    if (w == 0 || h == 0 || w > kMaxPixmapSide || h > kMaxPixmapSide) return;
    const std::uint64_t bytes = std::uint64_t(w) * h * 4;
    if (!budget_.acquire(bytes)) return;
    bytes_ = bytes;
    pixmap = Pixmap(w, h);
}

// Hands back the bytes at the end of the scope, so nested layers count against the limit together
// while siblings drawn in turn don't.
BudgetPixmap::~BudgetPixmap() {
    budget_.release(bytes_);
}

// ---- Lookups

const Node* cached_node_lookup(DrawCaches& caches, const model::Document& doc, model::NodeId id) {
    auto it = caches.lookups.find(id);
    // A null result is stored as well, so an id that isn't in the document is looked up once. The
    // cache keeps the record, and the returned pointer depends on that entry.
    if (it == caches.lookups.end()) {
        ++caches.document_lookups;
        it = caches.lookups.emplace(id, model::node_by_id(doc, id)).first;
    }
    return it->second.get();
}

static const Node* lookup(const DrawContext& c, model::NodeId id) {
    if (c.caches) return cached_node_lookup(*c.caches, *c.document, id);
    return model::node_by_id(*c.document, id).get();
}

// ---- Layer decisions

bool needs_isolation(const Node& n) {
    // Opacity from 0.999 up counts as full here, in fold_opacity_into_paint and in
    // draw_mask_group; the three limits have to agree.
    if (n.opacity < 0.999f) return true;
    if (!plain_blend(n.blend)) return true;
    if (any_visible_effect(n)) return true;
    // A container with normal blending gets a layer even at full opacity, so its children blend
    // among themselves first. With passThrough they blend straight with the canvas.
    return n.blend == model::BlendMode::normal && is_container_kind(n.kind) && !n.children.empty();
}

std::optional<Node> fold_opacity_into_paint(const Node& n) {
    if (n.opacity >= 0.999f || !plain_blend(n.blend) || any_visible_effect(n)) return std::nullopt;
    if (!n.children.empty() || model::is_kind<model::Page>(n.kind) || model::is_kind<model::Group>(n.kind) ||
        model::is_kind<model::Text>(n.kind) || model::is_kind<model::BooleanOp>(n.kind))
        return std::nullopt;
    int count = 0;
    const model::Paint* one = nullptr;
    for (const auto& f : n.fills)
        if (f.visible && f.opacity > 0) ++count, one = &f;
    // The same condition under which draw_node_content paints strokes, so strokes that won't be
    // drawn don't prevent folding.
    const bool strokes_count =
        n.stroke->weight > 0 &&
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (strokes_count)
        for (const auto& s : n.strokes)
            if (s.visible && s.opacity > 0) ++count, one = &s;
    if (count != 1 || !plain_blend(one->blend)) return std::nullopt;
    Node copy = n;
    const float o = clamp01(n.opacity);
    copy.opacity = 1;
    for (auto& f : copy.fills)
        f.opacity *= o;
    for (auto& s : copy.strokes)
        s.opacity *= o;
    return copy;
}

bool draws_in_row_windows(const model::Document& doc, std::span<const model::NodeId> ids) {
    // Depth first over every layer that may draw, within a bounded walk.
    std::vector<std::pair<model::NodeId, int>> stack;
    // Pushed in reverse, so that the stack pops the ids in their given order.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        stack.emplace_back(*it, 0);
    std::size_t steps = 0;
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        // Giving up answers false, the cautious result: a tree too large or too deep to check
        // isn't reported as drawable in windows.
        if (++steps > 4000000 || depth > kMaxDrawDepth) return false;
        const Node* n = doc.nodes.find(id);
        if (!n || !n->visible) continue;
        // A mask, or a clip with children, may need a pixmap of its own, as does a layer whose
        // opacity can't be folded.
        if (n->is_mask || (clips_content(*n) && !n->children.empty())) return false;
        if (needs_isolation(*n) && !fold_opacity_into_paint(*n)) return false;
        // The children of a boolean operation shape its outline and aren't drawn as layers, so
        // they don't matter here.
        if (model::is_kind<model::BooleanOp>(n->kind)) continue;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    return true;
}

// Takes the largest reach among the visible effects, not their sum, in the node's own units. A
// drop shadow with offset (3, 4), radius 10 and spread 2 gives 3 + 4 + 20 + 8 = 35. Values that
// aren't finite are ignored.
double effects_outset(const Node& n) {
    double out = 0;
    auto take = [&](double v) {
        if (std::isfinite(v)) out = std::max(out, v);
    };
    for (const auto& e : n.effects) {
        if (!e.visible) continue;
        if (const auto* s = std::get_if<model::DropShadow>(&e.kind)) {
            take(std::fabs(s->offset.x) + std::fabs(s->offset.y) + 2 * s->radius + 4 * std::fabs(s->spread));
        } else if (const auto* s = std::get_if<model::InnerShadow>(&e.kind)) {
            // On other kinds an inner shadow adds no reach; on a group it does.
            if (model::is_kind<model::Group>(n.kind))
                take(std::fabs(s->offset.x) + std::fabs(s->offset.y) + 2 * s->radius + std::fabs(s->spread));
        } else if (const auto* b = std::get_if<model::LayerBlur>(&e.kind)) {
            // Keeps the radius within 0 to 10000 and turns NaN and infinity into 0. A progressive
            // blur counts its stronger end: a start radius of 30 with a radius of 10 reaches 60.
            auto clampr = [](double r) { return std::isfinite(r) ? std::clamp(r, 0.0, 10000.0) : 0.0; };
            double r = clampr(b->radius);
            if (b->blur_type == model::BlurType::progressive) r = std::max(r, clampr(b->start_radius));
            take(2 * r);
        } else if (std::holds_alternative<model::BackgroundBlur>(e.kind) ||
                   std::holds_alternative<model::Glass>(e.kind)) {
            take(2 * model::effect_backdrop_reach(e));
        } else if (const auto* t = std::get_if<model::Texture>(&e.kind)) {
            take(std::fabs(t->radius));
        }
    }
    return out;
}

LocalBounds node_local_bounds(const model::Document& doc, const Node& n, int depth, bool lod, double scale,
                              DrawCaches* caches) {
    // The scale belongs to the key just when lod is set, because only then does it decide below
    // whether a small text's ink is measured.
    const BoundsKey key{n.id, lod, lod ? std::bit_cast<std::uint64_t>(scale) : 0};
    // A text's ink walks every glyph: a pass that draws it in many strips asks once.
    const bool kept = caches && (!n.children.empty() || model::is_kind<model::Text>(n.kind));
    if (kept) {
        auto it = caches->bounds.find(key);
        // The height is stored so that an entry measured near the root isn't reused too deep: at
        // depth 60 a subtree of height 5 would pass 64 and is measured again.
        if (it != caches->bounds.end() && depth + it->second.height <= 64)
            return {it->second.rect, true, it->second.height};
    }
    const double k = model::node_paint_outset(n);
    geom::Rect r{-k, -k, n.width + k, n.height + k};
    bool complete = true;
    std::uint32_t height = 0;
    // Children that are clipped or hidden can't make the box larger, so the walk skips them and
    // the result still counts as complete.
    const bool leave_out = clips_content(n) || section_hidden(n);
    // Past the depth limit the children are left out and the box is marked incomplete. The mark
    // travels up through every ancestor, which keeps those boxes out of the cache.
    if (!leave_out && depth > kMaxBoundsDepth) {
        if (!n.children.empty()) complete = false;
    } else if (!leave_out) {
        for (model::NodeId id : n.children) {
            const Node* child =
                caches ? cached_node_lookup(*caches, doc, id) : model::node_by_id(doc, id).get();
            if (!child || !child->visible) continue;
            const LocalBounds b = node_local_bounds(doc, *child, depth + 1, lod, scale, caches);
            r = r.union_with(geom::transform_rect_bounds(b.rect, child->transform));
            complete &= b.complete;
            height = std::max(height, b.height);
        }
        height += 1;
    }
    if (const auto* text = std::get_if<model::Text>(&n.kind)) {
        // Ink may pass the text box, so a margin is added first. A box 100 wide and 20 high with k
        // = 0 becomes (-20, -10) to (120, 30).
        const double m = std::max(n.height, 10.0);
        r = r.union_with(geom::Rect{-m - k, -m / 2 - k, n.width + m + k, n.height + m / 2 + k});
        // A long text at least as tall as wide has its ink within that margin: finding it would lay out
        // every glyph, where a small frame may show only its first lines.
        const bool within_margin =
            n.height >= n.width && (*text)->characters.size() > text::kPartialLayoutChars;
        // With lod, a text whose largest font is under 4 pixels on the device keeps the margin
        // box: 12 units at a scale of 0.25 are 3 pixels, not worth a layout.
        if (!within_margin && !(lod && scale * max_text_font_size(n) < 4)) {
            if (auto laid = text::layout_node_text(n)) {
                if (auto ink = text::layout_bounds(*laid->layout))
                    r = r.union_with(
                        geom::Rect{ink->x0, ink->y0 + laid->offset_y, ink->x1, ink->y1 + laid->offset_y});
            }
        }
    }
    if (kept && complete) caches->bounds[key] = {r, true, height};
    return {r, complete, height};
}

// ---- Tree drawing

void draw_node_by_id(const DrawContext& c, Pixmap& dst, model::NodeId id, const geom::Affine& parent,
                     int depth) {
    if (const Node* n = lookup(c, id)) draw_node(c, dst, *n, parent, depth);
}

// A layer with effects whose pixmap, its visible part grown by the effects' reach, would pass the largest
// side: drawn tile by tile, each tile's pixmap grown by the reach on every side so its effects are whole,
// and only the tile itself kept. `area`: the layer's pixels (the visible part and the reach), whole.
// A tile that reads its backdrop (or holds layers that do) would read where the tiles before it drew: the
// tiles read a copy of the canvas taken before the first, and where the backdrop shows the layer's drop
// shadows, every tile's shadows go onto the canvas before any tile reads it.
static void draw_layer_in_tiles(const DrawContext& c, Pixmap& dst, const Node& n, const geom::Affine& t,
                                const geom::Rect& area, double reach, int depth) {
    // A tile plus the reach on both sides must fit the largest side, hence the subtraction. If the
    // reach leaves less than one pixel, nothing is drawn; the negated test also stops on NaN,
    // where the loops could not advance.
    const double step = double(kMaxPixmapSide) - 2 * reach;
    const double vx0 = std::max(area.x0, 0.0), vy0 = std::max(area.y0, 0.0);
    const double vx1 = std::min(area.x1, double(dst.width)), vy1 = std::min(area.y1, double(dst.height));
    if (!(step >= 1) || !(vx0 < vx1) || !(vy0 < vy1)) return;
    auto each_tile = [&](const TileBackdrop* tiles) {
        for (double ty = vy0; ty < vy1; ty += step)
            for (double tx = vx0; tx < vx1; tx += step) {
                // The last tile of a row or column is cut at the edge of the visible part. The
                // grown box is limited to `area`, so tiles at the border of the layer don't grow
                // past it.
                const double ex = std::min(tx + step, vx1), ey = std::min(ty + step, vy1);
                const double px = std::max(area.x0, tx - reach), py = std::max(area.y0, ty - reach);
                const double pr = std::min(area.x1, ex + reach), pb = std::min(area.y1, ey + reach);
                // Scoped to one step of the loop, so the budget holds one tile at a time. A
                // refusal ends the walk, and the tiles drawn before it stay on the canvas.
                BudgetPixmap layer(*c.budget, std::uint32_t(pr - px), std::uint32_t(pb - py));
                if (!layer.ok()) {
                    warn_refused(c, std::uint64_t(pr - px) * std::uint64_t(pb - py) * 4);
                    return false;
                }
                const geom::Affine tl = geom::Affine::translate(-px, -py) * t;
                draw_layer_with_effects(
                    c, dst, n, tl, int(px), int(py), layer.pixmap, depth,
                    PixelArea{std::int64_t(tx), std::int64_t(ty), std::int64_t(ex), std::int64_t(ey)}, tiles);
            }
        return true;
    };
    // If neither the node nor a layer below it reads the backdrop, the tiles can't see each
    // other's pixels and the copy of the canvas is saved.
    const bool own = has_blur_or_glass(n);
    const bool inside = subtree_reads_backdrop(*c.document, n.id);
    if (!own && !inside) {
        each_tile(nullptr);
        return;
    }
    // The part of the canvas the tiles and their layers may read: the area grown by the widest reach.
    const double m = kMaxBackdropMargin;
    // The right and bottom edges are clamped to no less than the left and top, so the unsigned
    // differences below can't wrap around.
    const auto sx0 = std::uint32_t(std::clamp(area.x0 - m, 0.0, double(dst.width)));
    const auto sy0 = std::uint32_t(std::clamp(area.y0 - m, 0.0, double(dst.height)));
    const auto sx1 = std::uint32_t(std::clamp(area.x1 + m, double(sx0), double(dst.width)));
    const auto sy1 = std::uint32_t(std::clamp(area.y1 + m, double(sy0), double(dst.height)));
    auto take_copy = [&](Pixmap& into) {
        for (std::uint32_t r = sy0; r < sy1; ++r)
            std::memcpy(into.row(r - sy0), dst.pixel(sx0, r), std::size_t(sx1 - sx0) * 4);
    };
    BudgetPixmap before(*c.budget, sx1 - sx0, sy1 - sy0);
    if (!before.ok()) {
        warn_refused(c, std::uint64_t(sx1 - sx0) * (sy1 - sy0) * 4);
        return;
    }
    take_copy(before.pixmap);
    TileBackdrop tiles{&before.pixmap, &before.pixmap, int(sx0), int(sy0), false};
    std::optional<BudgetPixmap> shadowed;
    if (backdrop_shows_drop_shadows(n)) {
        tiles.shadows_only = true;
        // A first walk over all tiles draws just the drop shadows; the walk at the end draws the
        // rest over the canvas that holds them.
        if (!each_tile(&tiles)) return;
        tiles.shadows_only = false;
        if (inside) {
            // The layers inside still read the canvas without the shadows.
            shadowed.emplace(*c.budget, sx1 - sx0, sy1 - sy0);
            if (!shadowed->ok()) {
                warn_refused(c, std::uint64_t(sx1 - sx0) * (sy1 - sy0) * 4);
                return;
            }
            tiles.shadowed = &shadowed->pixmap;
        }
        // Without readers inside, tiles.shadowed still points at `before`, which is overwritten in
        // place and spares a second pixmap.
        take_copy(*tiles.shadowed);
    }
    each_tile(&tiles);
}

double outline_view_reach(const geom::Affine& t, double scale) {
    const double column_norm = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    const double width = column_norm * double(float(1.0 / std::max(scale, 0.000001)));
    const double reach = 2 * width + 1;
    return std::isfinite(reach) ? std::min(reach, 2048.0) : 2048.0;
}

// The order of the tests matters: exclusion, masks and opacity are settled before any bounds are
// measured, and work is charged before the first pixel is drawn. Each branch after that draws the
// node in one way and returns.
void draw_node(const DrawContext& c, Pixmap& dst, const Node& n, const geom::Affine& parent, int depth) {
    if (depth > kMaxDrawDepth || c.budget->out_of_work) return;
    if (contains_sorted(c.excluded_ids, n.id)) return;
    const bool outlined = c.outline_mode || contains_sorted(c.outline_ids, n.id);
    // Masks are drawn by draw_mask_group as part of their group, so they must not appear as
    // ordinary layers.
    if (n.is_mask) return;
    if (n.visible && !(n.opacity > 0)) return;  // NaN opacity counts as 0
    const geom::Affine t = parent * n.transform;
    if (!finite_affine(t)) return;
    if (!n.visible) {
        // A hidden node shows up just in the outline view, and only if hidden outlines are asked
        // for. The mode is set on a copy of the context, so the node's descendants are outlined
        // and its siblings aren't affected.
        if (c.outline_hidden && outlined) {
            DrawContext oc = c;
            oc.outline_mode = true;
            draw_outline_view(oc, dst, n, t, depth);
        }
        return;
    }
    // Culling, with the effects' reach.
    const LocalBounds lb = node_local_bounds(*c.document, n, 0, c.lod, c.scale, c.caches);
    const geom::Rect box = geom::transform_rect_bounds(lb.rect, t);
    const double W = dst.width;
    const DeviceRows rows = device_rows(dst);
    // The reach in device pixels follows the layer's own transform where that scales up more than the
    // pass: under a scaled-up parent the pass scale alone would cut effects short at band and view edges.
    const double column_norm = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    // An effect reaching 20 units under a transform that scales by 3 reaches 60 pixels, even if
    // the pass scale is 1. NaN and negative values become 0 on the next line.
    double L = std::min(effects_outset(n) * nmax(c.scale, column_norm), 2048.0);
    if (!(L > 0)) L = 0;
    // Outlines draw no effects, but their strokes reach past the box.
    if (outlined) L = outline_view_reach(t, c.scale);
    const double lx = L, ly = L;
    // Cuts the box to the visible rows and columns grown by the reach. The far edges are raised to
    // at least the near ones, so a box off the canvas gets an area of 0 and not a negative side.
    const double cx0 = nmax(box.x0, -lx), cy0 = nmax(box.y0, rows.top - ly);
    const double cx1 = nmax(nmin(box.x1, W + lx), cx0), cy1 = nmax(nmin(box.y1, rows.bottom + ly), cy0);
    // A box with no width or no height has no area wherever it lies, so it is exempt from this
    // test and charged as one pixel.
    if (box.width() != 0 && box.height() != 0 && !((cx1 - cx0) * (cy1 - cy0) > 0)) return;
    if (!c.budget->charge(covered_bytes(cx1 - cx0, cy1 - cy0))) return;
    if (outlined) {
        DrawContext oc = c;
        oc.outline_mode = true;
        draw_outline_view(oc, dst, n, t, depth);
        return;
    }
    // A subtree smaller than two pixels on its longer side is drawn in simplified form, provided
    // subtree_simplicity finds that it can be.
    if (c.lod && nmax(box.width(), box.height()) < 2 &&
        subtree_simplicity(*c.document, n, 0, c.caches).simple) {
        draw_simplified_subtree(c, dst, n, t, std::nullopt, 1.0, depth);
        return;
    }
    if (!needs_isolation(n)) {
        draw_node_content(c, dst, n, t, depth);
        return;
    }
    if (auto folded = fold_opacity_into_paint(n)) {
        draw_node_content(c, dst, *folded, t, depth);
        return;
    }
    // Isolated layer.
    const double fx = std::floor(cx0), fy = std::floor(cy0);
    const double fr = std::ceil(cx1), fb = std::ceil(cy1);
    if (!std::isfinite(fx) || !std::isfinite(fy) || !(fb - fy >= 1) || !(fr - fx >= 1)) return;
    // The limit applies to the visible part, not the whole node, so a huge layer of which little
    // shows still gets a single pixmap.
    if (fr - fx > kMaxPixmapSide || fb - fy > kMaxPixmapSide) {
        draw_layer_in_tiles(c, dst, n, t, {fx, fy, fr, fb}, std::ceil(std::max(lx, ly)), depth);
        return;
    }
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    const int x = int(std::clamp(fx, -2147483648.0, 2147483647.0));
    const int y = int(std::clamp(fy, -2147483648.0, 2147483647.0));
    const auto w = std::uint32_t(std::clamp(fr - fx, 0.0, double(kMaxPixmapSide)));
    const auto h = std::uint32_t(std::clamp(fb - fy, 0.0, double(kMaxPixmapSide)));
    BudgetPixmap layer(*c.budget, w, h);
    if (!layer.ok()) {
        warn_refused(c, std::uint64_t(w) * h * 4);
        return;
    }
    // Moves the drawing so that canvas pixel (x, y) becomes pixel (0, 0) of the layer.
    const geom::Affine tl = geom::Affine::translate(-x, -y) * t;
    if (!any_visible_effect(n)) {
        // Links this layer to the canvas below it, for content that reads its backdrop through the
        // stack. The entry lives in this frame, so the inner context must not outlast the call.
        LayerStackEntry entry{x, y, nullptr, &dst, clamp01(n.opacity), n.blend, true, c.layer_stack};
        DrawContext inner = c;
        inner.layer_stack = &entry;
        draw_node_content(inner, layer.pixmap, n, tl, depth);
        composite_pixmap(dst, x, y, layer.pixmap, clamp01(n.opacity), n.blend);
        return;
    }
    draw_layer_with_effects(c, dst, n, tl, x, y, layer.pixmap, depth);
}

// ---- Plain leaves

std::optional<FlatLeaf> flat_leaf(const model::Document& doc, const Node& n) {
    // Gathers what draw_flat_leaf needs without looking at the parent's transform, so the result
    // can serve wherever the leaf is drawn. It has to be made anew when the node changes.
    const bool shape = flat_rect_kind(n) || model::is_kind<model::Ellipse>(n.kind) ||
                       model::is_kind<model::Polygon>(n.kind) || model::is_kind<model::Star>(n.kind);
    if (!shape || !n.children.empty() || !n.visible || n.is_mask || !(n.opacity > 0) || any_visible_effect(n))
        return std::nullopt;
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (stroke_visible && n.stroke->weight > 0) return std::nullopt;
    if (!subtree_simplicity(doc, n, 0, nullptr).simple) return std::nullopt;
    FlatLeaf f;
    for (const model::Paint& p : n.fills) {
        const auto colour = flat_paint_colour(p);
        if (!colour) continue;
        // One colour is the most a flat leaf may have. Paints without a flat colour are passed
        // over, and a leaf with none is still accepted: it is drawn with an empty list of colours.
        if (f.coloured) return std::nullopt;
        f.colour = *colour;
        f.coloured = true;
    }
    f.transform = n.transform;
    f.width = n.width;
    f.height = n.height;
    f.outset = model::node_paint_outset(n);
    f.radius = largest_radius(n);
    f.coverage = shape_coverage(n);
    f.opacity = n.opacity;
    f.rect_like = flat_rect_kind(n);
    f.isolated = needs_isolation(n);
    f.solid_plain = flat_rect_paints(n);
    return f;
}

// The steps of draw_node, draw_simplified_subtree and draw_node_content for such a leaf.
bool draw_flat_leaf(const DrawContext& c, Pixmap& dst, model::NodeId id, const FlatLeaf& f,
                    const geom::Affine& parent) {
    // False means that nothing was drawn or charged and the caller must take the ordinary way.
    // True means the leaf is dealt with, which includes being culled or out of work.
    if (!c.lod || c.outline_mode || contains_sorted(c.excluded_ids, id) || contains_sorted(c.outline_ids, id))
        return false;
    if (c.budget->out_of_work) return true;
    const geom::Affine t = parent * f.transform;
    if (!finite_affine(t)) return true;
    const double k = f.outset;
    const geom::Rect box = geom::transform_rect_bounds(geom::Rect{-k, -k, f.width + k, f.height + k}, t);
    const double W = dst.width, H = dst.height;
    const double lx = 0, ly = 0;  // no effects
    const double cx0 = nmax(box.x0, -lx), cy0 = nmax(box.y0, -ly);
    const double cx1 = nmax(nmin(box.x1, W + lx), cx0), cy1 = nmax(nmin(box.y1, H + ly), cy0);
    if (box.width() != 0 && box.height() != 0 && !((cx1 - cx0) * (cy1 - cy0) > 0)) return true;
    const bool tiny = nmax(box.width(), box.height()) < 2;
    std::optional<geom::Rect> fast;
    if (!tiny) {
        // At full size just a plain rectangle that needs no layer is drawn here; other leaves go
        // back to the caller.
        if (f.isolated || !f.rect_like || !f.solid_plain) return false;
        fast = flat_rect_box(t, f.width, f.height, f.radius);
        if (!fast) return false;
    }
    // Charged after the last return of false, or a leaf handed back to draw_node would be charged
    // twice.
    if (!c.budget->charge(covered_bytes(cx1 - cx0, cy1 - cy0))) return true;
    const std::span<const model::Color> colours(&f.colour, f.coloured ? 1 : 0);
    if (tiny) {
        // flat_leaf has already refused opacity of 0, below 0 and NaN, so the upper bound is the
        // one left to apply.
        const double o = f.opacity > 1 ? 1.0 : double(f.opacity);
        const FlatContext fc{&dst, t, std::nullopt, o};
        const geom::Rect rect{0, 0, f.width, f.height};
        // Without an outset the box above is the rectangle's own, up to the signs of zeros, which
        // draw the same pixels.
        if (k == 0)
            draw_flat_colours(fc, rect, box, colours, f.coverage);
        else
            draw_flat_colours(fc, rect, colours, f.coverage);
        return true;
    }
    for (model::Color colour : colours) {
        colour.a = float(colour.a * 1.0);
        fill_rect_coverage(dst, *fast, colour);
    }
    return true;
}

// ---- Content

void serve_inner_shadows(Pixmap& dst, const InnerShadowRequest* r) {
    if (r && r->node)
        draw_inner_shadows(dst, *r->node, r->outline, r->width, r->height, r->transform, r->scale);
}

bool is_pixel_aligned(const geom::Rect& r) {
    for (double v : {r.x0, r.y0, r.x1, r.y1}) {
        const double n = std::round(v);
        // A coordinate within 1e-6 of a whole number is replaced by it and passes; any other fails
        // the stricter test. So 12.0000005 is aligned and 12.25 isn't, and NaN fails through the
        // negated comparison.
        const double s = std::fabs(v - n) <= 1e-6 ? n : v;
        if (!(std::fabs(s - std::round(s)) <= 1e-9)) return false;
    }
    return true;
}

void draw_paints(Pixmap& dst, const RasterPath& path, const std::vector<model::Paint>& paints, double width,
                 double height, const geom::Affine& t, bool evenodd, double time,
                 const model::Document& doc) {
    // Paints are laid down from first to last, each over the one before; a paint without a shader
    // is skipped.
    const double ds = device_scale_of(t);
    for (const auto& p : paints) {
        auto shader = paint_shader(p, width, height, ds, doc, time);
        if (!shader) continue;
        fill_path(dst, path, *shader, evenodd ? FillRule::evenodd : FillRule::nonzero, t,
                  raster_blend(p.blend));
    }
}

// Replaces pixels instead of blending them, which is right for a region that began as a copy of
// the canvas. Parts outside dst are skipped, and the wide signed sums keep a negative x or y
// correct.
void copy_pixmap_masked(Pixmap& dst, int x, int y, const Pixmap& region, const Mask* mask) {
    for (std::uint32_t r = 0; r < region.height; ++r) {
        const long long dy = (long long)y + r;
        if (dy < 0 || dy >= dst.height) continue;
        for (std::uint32_t col = 0; col < region.width; ++col) {
            const long long dx = (long long)x + col;
            if (dx < 0 || dx >= dst.width) continue;
            std::uint8_t* d = dst.pixel(std::uint32_t(dx), std::uint32_t(dy));
            const std::uint8_t* s = region.pixel(col, r);
            if (!mask) {
                std::memcpy(d, s, 4);
                continue;
            }
            // Mixes old and new by the mask, with 127 added to round to nearest: for 100 under 200
            // at a mask of 128, (12700 + 25600 + 127) / 255 gives 150.
            const unsigned m = mask->data[std::size_t(r) * mask->width + col];
            for (int k = 0; k < 4; ++k)
                d[k] = std::uint8_t((d[k] * (255 - m) + s[k] * m + 127) / 255);
        }
    }
}

static void draw_clipped_children(const DrawContext& c, Pixmap& dst, const Node& n, const geom::Affine& t,
                                  int depth, const OutlinePath* g) {
    const geom::Rect dev = geom::transform_rect_bounds(geom::Rect{0, 0, n.width, n.height}, t);
    const double left = std::max(snap_low(dev.x0), 0.0), top = std::max(snap_low(dev.y0), 0.0);
    const double right = std::min(snap_high(dev.x1), double(dst.width));
    const double bottom = std::min(snap_high(dev.y1), double(dst.height));
    if (!(left < right) || !(top < bottom)) return;
    const auto x = std::uint32_t(left), y = std::uint32_t(top);
    const auto w = std::uint32_t(right - left), h = std::uint32_t(bottom - top);
    if (w == 0 || h == 0) return;
    const geom::Affine tc = geom::Affine::translate(-double(x), -double(y)) * t;
    std::optional<Mask> mask;
    const auto& radii = n.corners.radii;
    const bool rounded = radii[0] != 0 || radii[1] != 0 || radii[2] != 0 || radii[3] != 0;
    // With rounded corners or a rotated or skewed frame the clip isn't a device rectangle, so the
    // outline supplies a coverage mask. Without an outline no child is drawn, as they would show
    // unclipped.
    if (rounded || std::fabs(t.b) >= 1e-9 || std::fabs(t.c) >= 1e-9) {
        if (!g) return;
        auto rp = to_raster_path(g->path);
        if (!rp) return;
        mask = path_coverage(w, h, *rp, FillRule::nonzero, tc);
    } else if (!is_pixel_aligned(dev)) {
        // An upright rectangle with edges between pixels needs a mask as well, to cover its border
        // pixels in part. With aligned edges the region's own bounds do the clipping.
        geom::Path shape;
        if (g) {
            shape = g->path;
        } else {
            shape.move_to({0, 0});
            shape.line_to({n.width, 0});
            shape.line_to({n.width, n.height});
            shape.line_to({0, n.height});
            shape.close();
        }
        auto rp = to_raster_path(shape);
        if (!rp) return;
        mask = path_coverage(w, h, *rp, FillRule::nonzero, tc);
    }
    if (!mask && x == 0 && y == 0 && w == dst.width && h == dst.height) {
        // The clip is the whole canvas and keeps every pixel of it: drawing into a copy of the canvas and
        // copying it back gives the canvas the children drawn in place give it, and a backdrop read
        // through the copy's stack entry sees the same pixels as one read from the canvas.
        draw_children(c, dst, n, tc, depth);
        return;
    }
    // The children are drawn over a copy of the canvas, so their blend modes see what lies below;
    // the copy then goes back through the mask.
    BudgetPixmap region(*c.budget, w, h);
    if (!region.ok()) {
        warn_refused(c, std::uint64_t(w) * h * 4);
        return;
    }
    for (std::uint32_t r = 0; r < h; ++r)
        std::memcpy(region.pixmap.row(r), dst.pixel(x, y + r), std::size_t(w) * 4);
    LayerStackEntry entry{int(x), int(y),       mask ? &*mask : nullptr, &dst, 1, model::BlendMode::normal,
                          false,  c.layer_stack};
    DrawContext inner = c;
    inner.layer_stack = &entry;
    draw_children(inner, region.pixmap, n, tc, depth);
    copy_pixmap_masked(dst, int(x), int(y), region.pixmap, mask ? &*mask : nullptr);
}

// Sharing costs a lock and a map entry, so it is kept for vectors with many segments.
bool SceneGeometry::wants(const model::Node& n) {
    const auto* v = std::get_if<model::Vector>(&n.kind);
    return v && v->network.segments.size() >= kMinSegments;
}

std::shared_ptr<const SceneGeometry::Entry> SceneGeometry::get(const model::Document& doc,
                                                               const model::Node& n, bool closed) {
    {
        // The thread that inserts the null entry becomes the builder and leaves the loop; the
        // others wait for the entry to be filled or removed. The build itself runs without the
        // lock, so other nodes aren't held up.
        std::unique_lock lock(mutex_);
        for (;;) {
            auto [it, inserted] = entries_.try_emplace(n.id, nullptr);
            if (inserted) break;
            if (it->second) return it->second;
            // Being built by another band; if that build fails, this one tries.
            built_.wait(lock, [&] {
                // Looked up again on each wake, because the entry may have been erased in the
                // meantime and `it` would then be invalid.
                auto found = entries_.find(n.id);
                return found == entries_.end() || found->second != nullptr;
            });
        }
    }
    // If the build throws, this removes the null entry and wakes the waiting threads, which would
    // otherwise wait for a result that never comes. One of them then takes over.
    struct Abandon {
        SceneGeometry* self;
        model::NodeId id;
        bool done = false;
        ~Abandon() {
            if (done) return;
            {
                std::lock_guard lock(self->mutex_);
                self->entries_.erase(id);
            }
            self->built_.notify_all();
        }
    } abandon{this, n.id};
    // The same steps as a band that draws the layer alone.
    auto entry = std::make_shared<Entry>();
    entry->outline = node_geometry(doc, n);
    // Entries are keyed by id alone, so `closed` must be the same in every call for a node.
    // draw_node_content derives it from the node's own regions.
    if (closed && entry->outline) entry->fill = to_raster_path(entry->outline->path);
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (stroke_visible && n.stroke->weight > 0)
        if (const auto* v = std::get_if<model::Vector>(&n.kind))
            if (const SharedPath o = node_stroke_outline(n, model::vector_network_path(v->network), closed))
                entry->stroke = to_raster_path(*o);
    {
        std::lock_guard lock(mutex_);
        entries_[n.id] = entry;
    }
    abandon.done = true;
    built_.notify_all();
    return entry;
}

std::shared_ptr<SceneGeometry::StrokeRaster> SceneGeometry::stroke_raster(model::NodeId id,
                                                                          const SharedPath& outline) {
    std::shared_ptr<StrokeRaster> slot;
    {
        std::lock_guard lock(mutex_);
        auto& found = strokes_[id];
        // Compares pointers, not contents: a new outline object for the same id gets a new slot,
        // while threads still using the old slot keep it alive.
        if (!found || found->outline != outline) {
            found = std::make_shared<StrokeRaster>();
            found->outline = outline;
        }
        slot = found;
    }
    // Converted outside the mutex: threads that want the same outline wait for one conversion, and
    // those after another outline go on.
    std::call_once(slot->made, [&] { slot->path = to_raster_path(*slot->outline); });
    return slot;
}

void draw_node_content(const DrawContext& c, Pixmap& dst, const Node& n, const geom::Affine& t, int depth,
                       const InnerShadowRequest* request) {
    if (model::is_kind<model::Page>(n.kind) || model::is_kind<model::Group>(n.kind)) {
        draw_children(c, dst, n, t, depth);
        return;
    }
    if (model::is_kind<model::Text>(n.kind)) {
        draw_text(c, dst, n, t, request);
        return;
    }
    // Lines, and vectors without regions, are open: they get no fill and just their strokes are
    // painted.
    bool closed = true;
    if (model::is_kind<model::Line>(n.kind)) closed = false;
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) closed = !v->network.regions.empty();
    // A flat rectangle's outline is still needed when it shapes a rounded clip.
    const bool flat = closed && c.lod && draw_flat_rect_fast(dst, n, t);
    const auto& radii = n.corners.radii;
    const bool rounded = radii[0] != 0 || radii[1] != 0 || radii[2] != 0 || radii[3] != 0;
    std::shared_ptr<const SceneGeometry::Entry> shared;
    // A shared entry replaces both the fill and the stroke steps below; otherwise this call works
    // out its own outline.
    if (c.scene_geometry && SceneGeometry::wants(n)) shared = c.scene_geometry->get(*c.document, n, closed);
    std::optional<OutlinePath> own;
    if (!shared && (!flat || (clips_content(n) && rounded))) own = node_geometry(*c.document, n);
    const OutlinePath* g = shared ? (shared->outline ? &*shared->outline : nullptr) : own ? &*own : nullptr;
    if (!flat && closed && g) {
        // Declared out here because rp may point into it and is used after the assignment.
        std::optional<RasterPath> local;
        const RasterPath* rp = shared                              ? (shared->fill ? &*shared->fill : nullptr)
                               : (local = to_raster_path(g->path)) ? &*local
                                                                   : nullptr;
        if (rp)
            draw_paints(dst, *rp, n.fills, n.width, n.height, t, g->rule == FillRule::evenodd, c.time,
                        *c.document);
    }
    // Served after the fills and before children and strokes, so the shadow lies on the fill and
    // under everything else.
    serve_inner_shadows(dst, request);
    // A boolean operation's children are already part of its outline and must not be drawn again.
    if (!model::is_kind<model::BooleanOp>(n.kind) && !n.children.empty() && !section_hidden(n)) {
        if (clips_content(n))
            draw_clipped_children(c, dst, n, t, depth, g);
        else
            draw_children(c, dst, n, t, depth);
    }
    const bool stroke_visible =
        std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (stroke_visible && n.stroke->weight > 0) {
        // Even-odd is used for strokes with separate sides, and for undashed inside or outside
        // strokes on closed shapes; centred, dashed and open ones use nonzero.
        const bool evenodd = n.stroke->sides.has_value() || (closed && n.stroke->dashes.empty() &&
                                                             n.stroke->align != model::StrokeAlign::center);
        if (shared) {
            if (shared->stroke)
                draw_paints(dst, *shared->stroke, n.strokes, n.width, n.height, t, evenodd, c.time,
                            *c.document);
            return;
        }
        std::optional<geom::Path> source;
        if (const auto* v = std::get_if<model::Vector>(&n.kind))
            source = model::vector_network_path(v->network);
        else if (model::is_kind<model::BooleanOp>(n.kind))
            source = g ? std::optional<geom::Path>(g->path) : std::nullopt;
        else
            source = model::node_shape_path(n);
        if (!source) return;
        const SharedPath o = node_stroke_outline(n, *source, closed);
        // The bands of a render share a long outline's rasteriser form rather than each holding a copy.
        if (c.scene_geometry && o && o->els.size() >= SceneGeometry::kMinSegments) {
            const auto shared_stroke = c.scene_geometry->stroke_raster(n.id, o);
            if (shared_stroke->path)
                draw_paints(dst, *shared_stroke->path, n.strokes, n.width, n.height, t, evenodd, c.time,
                            *c.document);
            return;
        }
        if (auto rp = to_raster_path(*o))
            draw_paints(dst, *rp, n.strokes, n.width, n.height, t, evenodd, c.time, *c.document);
    }
}

// ---- Children and masks

static void draw_mask_group(const DrawContext& c, Pixmap& dst, const Node& k,
                            const std::vector<const Node*>& kids, std::size_t first, std::size_t end,
                            const geom::Affine& t, int depth) {
    // Draws the mask into a pixmap the size of the canvas, turns that into coverage, draws the
    // other members into a second pixmap and composites it through the mask. If a pixmap is
    // refused, the whole group is left out, so its members don't appear unmasked.
    const std::uint32_t W = dst.width, H = dst.height;
    BudgetPixmap m(*c.budget, W, H);
    if (!m.ok()) {
        warn_refused(c, std::uint64_t(W) * H * 4);
        return;
    }
    // The mask type is read from the document's record of the node, with alpha as the fallback
    // when there is none.
    const model::NodeRecord in_doc = model::node_by_id(*c.document, k.id);
    const model::MaskType type = in_doc ? in_doc->mask_type : model::MaskType::alpha;
    const Node kc = k;
    const geom::Affine tm = t * kc.transform;
    if (!finite_affine(tm)) return;
    // A vector mask uses the shape alone: it is filled with opaque white, so paints and opacity
    // have no influence.
    if (type == model::MaskType::vector) {
        if (auto f = flatten_node_paths(*c.document, kc, depth + 1))
            if (auto rp = to_raster_path(f->path))
                fill_path(m.pixmap, *rp, SolidShader{{1, 1, 1, 1}}, f->rule, tm);
    } else {
        // The negation of needs_isolation, written out. A mask that isn't simple goes through a
        // second pixmap so that its opacity applies to the finished drawing: at 0.5 an opaque area
        // yields half coverage, even where its paints overlap.
        const bool simple =
            kc.opacity >= 0.999f && plain_blend(kc.blend) && !any_visible_effect(kc) &&
            !(kc.blend == model::BlendMode::normal && is_container_kind(kc.kind) && !kc.children.empty());
        if (simple) {
            draw_node_content(c, m.pixmap, kc, tm, depth + 1);
        } else {
            BudgetPixmap second(*c.budget, W, H);
            if (!second.ok()) {
                warn_refused(c, std::uint64_t(W) * H * 4);
                return;
            }
            draw_node_content(c, second.pixmap, kc, tm, depth + 1);
            composite(m.pixmap, 0, 0, second.pixmap, clamp01(kc.opacity), RasterBlend::source_over);
        }
    }
    const Mask mask =
        type == model::MaskType::luminance ? mask_from_luminance(m.pixmap) : mask_from_alpha(m.pixmap);
    BudgetPixmap p(*c.budget, W, H);
    if (!p.ok()) {
        warn_refused(c, std::uint64_t(W) * H * 4);
        return;
    }
    // The entry carries the mask, so the stack describes how this pixmap will reach dst. It must
    // stay alive until the members are drawn.
    LayerStackEntry entry{0, 0, &mask, &dst, 1, model::BlendMode::normal, true, c.layer_stack};
    DrawContext inner = c;
    inner.layer_stack = &entry;
    // `first` is the mask itself, so the members start one after it.
    if (first < end && end <= kids.size())
        for (std::size_t i = first + 1; i < end; ++i)
            if (kids[i]) draw_node(inner, p.pixmap, *kids[i], t, depth + 1);
    composite(dst, 0, 0, p.pixmap, 1, RasterBlend::source_over, &mask);
}

void draw_children(const DrawContext& c, Pixmap& dst, const Node& n, const geom::Affine& t, int depth) {
    if (depth + 1 > kMaxDrawDepth) return;
    std::vector<const Node*> kids;
    kids.reserve(n.children.size());
    // Ids that aren't found stay in the list as null, so that positions in kids match those in
    // n.children; the code below skips them.
    for (model::NodeId id : n.children)
        kids.push_back(lookup(c, id));
    const bool reverse = n.layout && n.layout->reverse_z;
    const auto groups = model::mask_groups(kids, reverse);
    for (const auto& g : groups) {
        if (g.begin >= kids.size()) continue;
        const Node* k = kids[g.begin];
        if (!k) continue;
        if (k->is_mask && k->visible)
            draw_mask_group(c, dst, *k, kids, g.begin, g.end, t, depth);
        else
            draw_node(c, dst, *k, t, depth + 1);
    }
}

// ---- Outline view

void draw_outline_view(const DrawContext& c, Pixmap& dst, const Node& n, const geom::Affine& t, int depth) {
    const model::Color ink = c.dark_background ? model::Color{1, 1, 1, 1} : model::Color{0, 0, 0, 1};
    model::StrokeProps props;
    props.cap_start = props.cap_end = model::StrokeCap::none;
    props.join = model::StrokeJoin::miter;
    props.miter_limit = 4;
    // The width is in local units, so that a line is about one pixel on the device when t scales
    // like the pass: at a scale of 4 it is 0.25 units. The lower bound avoids a division by zero.
    const double width = double(float(1.0 / std::max(c.scale, 0.000001)));
    auto stroke = [&](const geom::Path& p) {
        const geom::Path o = pathops::plain_stroke_outline(p, width, props);
        if (auto rp = to_raster_path(o)) fill_path(dst, *rp, SolidShader{ink}, FillRule::nonzero, t);
    };
    if (!model::is_kind<model::Group>(n.kind))
        if (auto g = node_geometry(*c.document, n)) stroke(g->path);
    const auto& r = n.corners.radii;
    // The outline of a rectangle with square corners is its bounding box, so drawing the box too
    // would stroke the same line twice.
    const bool plain_rect =
        model::is_kind<model::Rectangle>(n.kind) && r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0;
    if (c.outline_bounds && !model::is_frame_like(n.kind) && !plain_rect) {
        geom::Path box;
        box.move_to({0, 0});
        box.line_to({n.width, 0});
        box.line_to({n.width, n.height});
        box.line_to({0, n.height});
        box.close();
        stroke(box);
    }
    if (model::is_kind<model::BooleanOp>(n.kind) || section_hidden(n)) return;
    const bool reverse = n.layout && n.layout->reverse_z;
    const std::size_t count = n.children.size();
    // Children pass through draw_node and are culled one by one there. They are outlined too,
    // since the context passed in by draw_node has outline_mode set.
    for (std::size_t i = 0; i < count; ++i) {
        const model::NodeId id = n.children[reverse ? count - 1 - i : i];
        if (const Node* child = lookup(c, id)) draw_node(c, dst, *child, t, depth + 1);
    }
}

}  // namespace brendosta::render
