/*
 * Keeps a page's rendered canvas between frames and repaints what a pan or an edit changed,
 * falling back to a full render when the old pixels cannot serve. render_canvas_retained takes the
 * previous frame, tests it with reusable and hands it to repaint_retained, which shifts the pixmap
 * by whole pixels and redraws strips and changed rectangles. Beside the pixels a frame carries its
 * document snapshot, the inputs gathered from that snapshot, and an index of the page's direct
 * children with their page-space boxes in a grid. The index must describe the snapshot being
 * drawn, so it is updated or rebuilt before any piece is rendered from it. Helpers give up by
 * returning nothing or false, and the caller then takes the next costlier way.
 */
#include "render/retained_canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "geom/affine.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/draw.h"
#include "render/raster.h"
#include "render/scene_layers.h"
#include "text/layout_cache_hook.h"

namespace brendosta::render {

namespace {

// Below 2^53 (about 9e15), so whole pixel numbers up to this size are exact in a double and fit a
// signed 64-bit integer.
constexpr double kMaxPixelCoordinate = 1e15;
// With more rectangles than this left after merging, repaint_retained replaces them by their
// common bounding box.
constexpr std::size_t kMaxMergedRects = 8;
// Growing a rectangle over one grain region can make it touch another, so the growth is repeated,
// up to this many rounds.
constexpr int kRegionPasses = 4;

// Half-open: x1 and y1 are the first column and row outside, so rectangles that merely share an
// edge do not overlap and the width is x1 - x0.
struct PixelRect {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::int64_t width() const { return x1 - x0; }
    std::int64_t height() const { return y1 - y0; }
    std::int64_t area() const { return width() * height(); }
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    // The bounding box of both, which may cover pixels that lie in neither.
    PixelRect united(const PixelRect& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(const PixelRect& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
    // A rectangle wholly outside collapses onto an edge: {-20, 0, -5, 10} in a 100 by 100 frame
    // becomes {0, 0, 0, 10}, which counts as empty.
    PixelRect clamped(std::int64_t w, std::int64_t h) const {
        return {std::clamp<std::int64_t>(x0, 0, w), std::clamp<std::int64_t>(y0, 0, h),
                std::clamp<std::int64_t>(x1, 0, w), std::clamp<std::int64_t>(y1, 0, h)};
    }
};

// floor(v) as a signed 64-bit number, saturating; not a number gives 0.
std::int64_t device_coordinate(double v) {
    const double f = std::floor(v);
    if (std::isnan(f)) return 0;
    // Converting a double outside the 64-bit range is undefined, so both ends are caught before
    // the cast.
    if (f >= 9.2233720368547748e18) return INT64_MAX;
    if (f <= -9.2233720368547758e18) return INT64_MIN;
    return std::int64_t(f);
}

// A page-space rectangle in pixels of the frame at (px, py), grown by one pixel and the margin; none when
// a coordinate is not finite or too far out.
std::optional<PixelRect> to_pixels(const geom::Rect& r, double s, std::int64_t margin, std::int64_t px,
                                   std::int64_t py) {
    // Rounds outwards, so a partly covered pixel is included. With s = 2, margin 0 and px = 5, a
    // rectangle from 10.3 to 20.3 gives floor(20.6) - 1 - 5 = 14 and ceil(40.6) + 1 - 5 = 37.
    const double v[4] = {std::floor(r.x0 * s) - 1 - double(margin) - double(px),
                         std::floor(r.y0 * s) - 1 - double(margin) - double(py),
                         std::ceil(r.x1 * s) + 1 + double(margin) - double(px),
                         std::ceil(r.y1 * s) + 1 + double(margin) - double(py)};
    for (double c : v)
        if (!std::isfinite(c) || std::fabs(c) > kMaxPixelCoordinate) return std::nullopt;
    return PixelRect{std::int64_t(v[0]), std::int64_t(v[1]), std::int64_t(v[2]), std::int64_t(v[3])};
}

void clamp_all(std::vector<PixelRect>& rects, std::int64_t w, std::int64_t h) {
    for (auto& r : rects)
        r = r.clamped(w, h);
    // Empty rectangles must go, since a later union with one would still stretch to its corner.
    std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
}

// The list must be sorted; retained_inputs sorts its pattern sources for this.
bool in_sorted(const std::vector<model::NodeId>& v, model::NodeId id) {
    return std::binary_search(v.begin(), v.end(), id);
}

// The node is a pattern source or lies below one.
bool under_pattern_source(const model::Document& doc, model::NodeId id,
                          const std::vector<model::NodeId>& sources) {
    if (sources.empty()) return false;
    std::optional<model::NodeId> cur = id;
    // The step limit ends the climb even if the parent links form a loop.
    for (std::size_t i = 0; i <= model::kMaxAncestors && cur; ++i) {
        if (in_sorted(sources, *cur)) return true;
        const model::NodeRecord n = model::node_by_id(doc, *cur);
        if (!n) return false;
        cur = n->parent;
    }
    return false;
}

// Hidden effects do not count; one visible noise or texture effect is enough.
bool has_grain(const model::Node& n) {
    return std::any_of(n.effects.begin(), n.effects.end(), [](const model::Effect& e) {
        return e.visible && (std::holds_alternative<model::Noise>(e.kind) ||
                             std::holds_alternative<model::Texture>(e.kind));
    });
}

void add_pattern_sources(const std::vector<model::Paint>& paints, std::vector<model::NodeId>& out) {
    for (const auto& p : paints)
        if (const auto* pattern = model::paint_if<model::PatternPaint>(&p.kind))
            out.push_back(pattern->source);
}

// Looks at the same places as retained_inputs does: fills, strokes and the fills of text runs. The
// two must agree, or carried_inputs would keep an empty source list for a document that has gained
// a pattern.
bool has_pattern_paint(const model::Node& n) {
    std::vector<model::NodeId> sources;
    add_pattern_sources(n.fills, sources);
    add_pattern_sources(n.strokes, sources);
    if (const auto* t = std::get_if<model::Text>(&n.kind))
        for (const auto& run : (*t)->runs)
            if (run.style.fills) add_pattern_sources(*run.style.fills, sources);
    return !sources.empty();
}

// The previous snapshot's inputs when they are empty and no changed layer adds to them, so that a small
// edit of a plain document costs no walk over the whole document.
std::shared_ptr<const RetainedInputs> carried_inputs(const std::shared_ptr<const RetainedInputs>& prev,
                                                     const model::Document& doc,
                                                     const std::vector<model::NodeId>& changed) {
    // Anything but empty inputs depends on the layers' current state and has to be gathered again.
    if (!prev || !prev->regions.empty() || !prev->pattern_sources.empty() || prev->largest_reach != 0)
        return nullptr;
    for (model::NodeId id : changed) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        // A removed layer can add nothing, and the empty inputs hold nothing of it to take away.
        if (!n) continue;
        if (has_grain(*n) || has_pattern_paint(*n)) return nullptr;
        for (const model::Effect& e : n->effects)
            if (e.visible && model::effect_backdrop_reach(e) > 0) return nullptr;
    }
    return prev;
}

// Tests whether the old pixels can be shifted and patched at all. The page, options, scale, size,
// font generation and color profile must match; the origin and the layers may differ, as
// repaint_retained handles both.
bool reusable(const RetainedFrame& prev, const model::Document& doc, model::NodeId page,
              const RenderOptions& options, const RenderView& snapped, std::int64_t px, std::int64_t py,
              std::uint64_t generation) {
    if (prev.empty() || prev.page != page || !(prev.options == options) || options.outline_hidden)
        return false;
    // Compared bit for bit, because even a tiny change of scale moves edges within pixels, which
    // no whole-pixel shift can make good.
    if (std::bit_cast<std::uint64_t>(prev.scale) != std::bit_cast<std::uint64_t>(snapped.scale)) return false;
    if (prev.width != snapped.width || prev.height != snapped.height) return false;
    if (prev.font_generation != generation) return false;
    // The profile belongs to the document as a whole, so a list of changed layers could not bound
    // its effect.
    if (prev.document->color_profile != doc.color_profile) return false;
    // Bounded origins keep the later subtraction px - prev.px far from overflow.
    for (std::int64_t v : {px, py, prev.px, prev.py})
        if (std::fabs(double(v)) > kMaxRetainedOrigin) return false;
    return prev.pixmap.width == snapped.width && prev.pixmap.height == snapped.height;
}

// Layers' page boxes grow by a part of their size, and queries by this many device pixels: draw_node's own
// culling composes the view and layer transforms in another order, so its box may differ from ours in the
// last bits, and hairlines and level-of-detail dots reach a pixel past a layer's box at any scale.
constexpr double kQuerySlack = 2;
constexpr double kBoxRelativeSlack = 1e-9;
// build_grid widens the cells when the typical layer size would need more of them than this across
// the page.
constexpr std::uint32_t kMaxGridSide = 128;
// A layer over more cells goes into the wide list, which every grid query reads. This bounds the
// work of placing and removing one layer.
constexpr std::uint64_t kMaxCellsPerLayer = 16;

// Has no area, so place puts it in no list and no query finds the layer.
constexpr TopLayerIndex::Box kNothing{0, 0, 0, 0};
// Infinite on all sides, so it meets every valid query. Used where no box can be given, since
// drawing a layer needlessly is harmless but missing one is not.
constexpr TopLayerIndex::Box kEverywhere{-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL};

bool draws_nothing(const TopLayerIndex::Box& b) {
    // The negated comparisons make a box with a NaN side count as drawing nothing.
    return !(b.x0 < b.x1) || !(b.y0 < b.y1);
}

// Whether any layer is drawn in the outline view.
bool outlined_view(const RenderOptions& options) {
    return options.outlines || !options.outline_ids.empty();
}

// Declared ahead because in_view needs it. The results are positions in the index's ids, in
// ascending order, so the page's child order is kept.
std::vector<std::uint32_t> top_positions_meeting(const TopLayerIndex& x, double scale, double x0, double y0,
                                                 double x1, double y1, bool outlines);

// The index's layers that reach a view: its device rectangle from the view's origin, as it is drawn.
LayersInView in_view(const TopLayerIndex& layers, const RenderOptions& options) {
    const bool outlines = outlined_view(options);
    // The returned function holds a reference to the index, which must outlive it and stay
    // unchanged while the found leaf pointers are in use.
    return [&layers, outlines](const RenderView& v) {
        const double x0 = v.x * v.scale, y0 = v.y * v.scale;
        LayersFound found;
        const auto at = top_positions_meeting(layers, v.scale, x0, y0, x0 + v.width, y0 + v.height, outlines);
        found.ids.reserve(at.size());
        for (std::uint32_t i : at)
            found.ids.push_back(layers.ids[i]);
        // Equal sizes mean with_flat_leaves has run. The leaves then go out in step with the ids,
        // null where a layer is not a plain leaf.
        if (layers.leaves.size() == layers.ids.size()) {
            found.leaves.reserve(at.size());
            for (std::uint32_t i : at)
                found.leaves.push_back(layers.leaves[i] ? &*layers.leaves[i] : nullptr);
        }
        return found;
    };
}

// Plain leaves are drawn from the index in passes with level of detail.
void note_flat_leaves(TopLayerIndex* layers, const model::Document& doc, const RenderOptions& options,
                      double scale) {
    // A null index is allowed. Once filled, the leaves stay with the index and
    // update_top_layer_index keeps them current, so zooming in and out again does not collect them
    // anew.
    if (layers && options.lod && !outlined_view(options) && scale <= 0.5) with_flat_leaves(*layers, doc);
}

// Built for this page and drawing options (of the same snapshot or one it can be updated to).
bool layers_fit(const TopLayerIndex& x, model::NodeId page, const RenderOptions& options) {
    // The scale is not compared, because the boxes are in page space.
    return x.page == page && x.outline_hidden == options.outline_hidden &&
           x.font_generation == text::layout_cache_generation();
}

// The previous frame's index of top layers for `doc`: as it is for the same snapshot (it holds at every
// scale), else updated from the layers that differ; none when only a new build will do.
std::shared_ptr<TopLayerIndex> carried_layers(RetainedFrame& prev, const model::Document& doc,
                                              model::NodeId page, const RenderOptions& options,
                                              const std::vector<model::NodeId>* changed) {
    // Takes the index out of the frame even when it then proves unusable. A second call on the
    // same frame finds none, so a full render after an abandoned repaint builds a new index.
    std::shared_ptr<TopLayerIndex> layers = std::move(prev.layers);
    if (!layers || !prev.document || !layers_fit(*layers, page, options)) return nullptr;
    if (prev.document.get() == &doc) return layers;
    if (!changed) return nullptr;
    // The frame normally holds the only reference; a shared one is copied before it changes.
    if (layers.use_count() > 1) layers = std::make_shared<TopLayerIndex>(*layers);
    // A failed update may have changed some boxes already, so the index is dropped and not handed
    // back.
    if (!update_top_layer_index(*layers, doc, *changed)) return nullptr;
    return layers;
}

// Whether a full render goes through the page's index of top layers: pages of many layers, seen through
// the plain canvas view.
bool indexed_full_render(const model::Document& doc, model::NodeId page, const RenderOptions& options,
                         std::int64_t px, std::int64_t py) {
    if (options.focus_node || options.outline_hidden) return false;
    if (std::fabs(double(px)) > kMaxRetainedOrigin || std::fabs(double(py)) > kMaxRetainedOrigin)
        return false;
    const model::NodeRecord p = model::node_by_id(doc, page);
    // Below this number of children the page is drawn without an index.
    return p && p->children.size() >= kIndexedFullRenderLayers;
}

// Outside this page-space box the layer is culled before it draws anything, at any scale and view (short
// of the query's slack). The bounds are those without level of detail, which holds every box it gives;
// the effects' reach is the one draw_node uses with the scale taken out, without its cap.
TopLayerIndex::Box layer_box(const model::Document& doc, const model::Node& n, TopLayerIndex& index,
                             DrawCaches& caches) {
    // Masks return before the outline reach is taken, hidden layers after it. The reach can grow
    // but does not shrink on updates, which at worst makes outline queries wider than needed.
    if (n.is_mask) return kNothing;
    // The view's scale cancels out of the outline's reach in device pixels.
    index.outline_reach = std::max(index.outline_reach, outline_view_reach(n.transform, 1));
    if (!n.visible) return index.outline_hidden ? kEverywhere : kNothing;
    if (!(n.opacity > 0)) return kNothing;
    const LocalBounds lb = node_local_bounds(doc, n, 0, false, 1, &caches);
    const geom::Rect b = geom::transform_rect_bounds(lb.rect, n.transform);
    // A box without area is never culled.
    if (!(b.width() > 0) || !(b.height() > 0)) return kEverywhere;
    const geom::Affine& t = n.transform;
    // The effects' outset is in the layer's own units, so it is scaled by the longer column of the
    // transform, but by no less than 1. With a = 3, b = 4, c = 0, d = 1 the factor is 5, and an
    // outset of 10 reaches 50; a layer shrunk to half keeps factor 1.
    const double column_norm = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    double reach = effects_outset(n) * std::max(1.0, column_norm);
    // Also turns a NaN into 0.
    if (!(reach > 0)) reach = 0;
    const double size = std::max({std::fabs(b.x0), std::fabs(b.y0), std::fabs(b.x1), std::fabs(b.y1)});
    // Rounding errors grow with the size of the coordinates, so the slack does too: for a box of
    // 1000 by 1000 near 1e6 it is about 0.001 page units.
    const double grow = reach * 1.01 + (size + b.width() + b.height()) * kBoxRelativeSlack;
    const TopLayerIndex::Box out{b.x0 - grow, b.y0 - grow, b.x1 + grow, b.y1 + grow};
    // An overflowing box is treated as reaching everywhere, so the layer is still drawn.
    for (double v : {out.x0, out.y0, out.x1, out.y1})
        if (!std::isfinite(v)) return kEverywhere;
    return out;
}

struct CellSpan {
    std::uint32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;  // inclusive
    bool operator==(const CellSpan&) const = default;
};

// Cells clamp at the grid's edges, boxes and queries alike, so a box beyond the grid still meets the
// queries that reach it.
std::uint32_t grid_cell(double v, double origin, double size, std::uint32_t n) {
    // Clamped while still a double, as casting a negative or huge value to an unsigned integer is
    // undefined. With origin 0, size 10 and 5 cells, -30 gives cell 0 and 999 gives cell 4. n must
    // be at least 1, or n - 1 would wrap.
    const double c = std::floor((v - origin) / size);
    return std::uint32_t(std::clamp(c, 0.0, double(n - 1)));
}

// The cells the box lies over, none when it belongs in the wide list or draws nothing.
std::optional<CellSpan> cell_span(const TopLayerIndex& x, const TopLayerIndex::Box& b) {
    if (draws_nothing(b) || x.cols == 0) return std::nullopt;
    const CellSpan c{grid_cell(b.x0, x.gx, x.cell_w, x.cols), grid_cell(b.y0, x.gy, x.cell_h, x.rows),
                     grid_cell(b.x1, x.gx, x.cell_w, x.cols), grid_cell(b.y1, x.gy, x.cell_h, x.rows)};
    // A span of 4 by 4 cells is still placed in the grid; 5 by 4 is 20 cells and goes to the wide
    // list.
    if (std::uint64_t(c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1) > kMaxCellsPerLayer) return std::nullopt;
    return c;
}

// Files position i by its current box: in no list, in the wide list, or in every cell the box lies
// over. The lists hold positions and not ids, so they are void once the order of ids changes.
void place(TopLayerIndex& x, std::uint32_t i) {
    const auto& b = x.boxes[i];
    if (draws_nothing(b)) return;
    const auto c = cell_span(x, b);
    if (!c) {
        x.wide.push_back(i);
        return;
    }
    for (std::uint32_t r = c->r0; r <= c->r1; ++r)
        for (std::uint32_t col = c->c0; col <= c->c1; ++col)
            x.cells[std::size_t(r) * x.cols + col].push_back(i);
}

// Works out the same cells as place did, so it must run while boxes[i] and the grid are still
// those that place used. Otherwise the position would stay behind in its old cells.
void unplace(TopLayerIndex& x, std::uint32_t i) {
    const auto& b = x.boxes[i];
    if (draws_nothing(b)) return;
    auto drop = [i](std::vector<std::uint32_t>& list) {
        // Filling the gap with the last entry disturbs the list's order, which does not matter
        // because queries sort or mark what they find.
        if (auto it = std::find(list.begin(), list.end(), i); it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    const auto c = cell_span(x, b);
    if (!c) {
        drop(x.wide);
        return;
    }
    for (std::uint32_t r = c->r0; r <= c->r1; ++r)
        for (std::uint32_t col = c->c0; col <= c->c1; ++col)
            drop(x.cells[std::size_t(r) * x.cols + col]);
}

// A grid over the finite boxes of cells about as large as a typical layer, so that most lie over a few
// cells, at most kMaxGridSide cells a side.
void build_grid(TopLayerIndex& x) {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    std::vector<double> sides;
    for (const auto& b : x.boxes) {
        // Boxes that reach everywhere would stretch the grid without end, so they have no say in
        // its extent or cell size.
        if (draws_nothing(b) || !std::isfinite(b.x0 - b.x1)) continue;
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
        sides.push_back(std::max(b.x1 - b.x0, b.y1 - b.y0));
    }
    x.cells.clear();
    x.wide.clear();
    x.cols = x.rows = 0;
    // Without any finite box the bounds stay inverted and no grid is made; cols stays 0 and every
    // box that draws something goes to the wide list.
    if (x0 < x1 && y0 < y1 && std::isfinite(x1 - x0) && std::isfinite(y1 - y0)) {
        // The middle value keeps one huge layer from setting the cell size: sides of 10, 20, 30
        // and 1000 give 30.
        const auto middle = sides.begin() + std::ptrdiff_t(sides.size() / 2);
        std::nth_element(sides.begin(), middle, sides.end());
        const double typical = *middle;
        x.gx = x0, x.gy = y0;
        // With a typical side of 30 on a page 12800 wide, 12800 / 128 = 100 wins, so the number of
        // cells stays bounded however small the layers are.
        x.cell_w = std::max(typical, (x1 - x0) / kMaxGridSide);
        x.cell_h = std::max(typical, (y1 - y0) / kMaxGridSide);
        if (x.cell_w > 0 && x.cell_h > 0 && std::isfinite(x.cell_w) && std::isfinite(x.cell_h)) {
            // The extra cell takes the far edge: for a width of 100 and cells of 10, x1 falls in
            // cell 10, the eleventh.
            x.cols = std::uint32_t(std::min(std::ceil((x1 - x0) / x.cell_w), double(kMaxGridSide))) + 1;
            x.rows = std::uint32_t(std::min(std::ceil((y1 - y0) / x.cell_h), double(kMaxGridSide))) + 1;
            x.cells.resize(std::size_t(x.cols) * x.rows);
        }
    }
    for (std::uint32_t i = 0; i < x.boxes.size(); ++i)
        place(x, i);
}

// Sorted pairs of id and position, so that position_of can search by halves. Must be run again
// whenever ids changes.
void index_positions(TopLayerIndex& x) {
    x.positions.clear();
    x.positions.reserve(x.ids.size());
    for (std::uint32_t i = 0; i < x.ids.size(); ++i)
        x.positions.emplace_back(x.ids[i], i);
    std::sort(x.positions.begin(), x.positions.end());
}

std::optional<std::uint32_t> position_of(const TopLayerIndex& x, model::NodeId id) {
    // Position 0 sorts before any other with the same id, so the search lands on the first entry
    // for that id, if there is one.
    const auto it = std::lower_bound(x.positions.begin(), x.positions.end(),
                                     std::pair<model::NodeId, std::uint32_t>{id, 0});
    if (it == x.positions.end() || it->first != id) return std::nullopt;
    return it->second;
}

}  // namespace

// Gives null when the page is not in the document; callers then draw without an index.
std::shared_ptr<TopLayerIndex> build_top_layer_index(const model::Document& doc, model::NodeId page,
                                                     const RenderOptions& options) {
    const model::NodeRecord p = model::node_by_id(doc, page);
    if (!p) return nullptr;
    auto x = std::make_shared<TopLayerIndex>();
    x->page = page;
    x->outline_hidden = options.outline_hidden;
    x->font_generation = text::layout_cache_generation();
    x->ids.assign(p->children.begin(), p->children.end());
    // A child whose record cannot be found keeps the empty box and is not reported by queries.
    x->boxes.resize(x->ids.size(), kNothing);
    DrawCaches caches;
    // The boxes come first, since the grid is laid out from them; layer_box also raises the
    // index's outline reach on the way.
    for (std::uint32_t i = 0; i < x->ids.size(); ++i)
        if (const model::Node* n = cached_node_lookup(caches, doc, x->ids[i]))
            x->boxes[i] = layer_box(doc, *n, *x, caches);
    index_positions(*x);
    build_grid(*x);
    return x;
}

// Brings the index from its own snapshot to doc, given the ids that differ between the two. On
// false the index may be half updated and must not be used.
bool update_top_layer_index(TopLayerIndex& x, const model::Document& doc,
                            const std::vector<model::NodeId>& changed) {
    if (x.font_generation != text::layout_cache_generation()) return false;
    const model::NodeRecord p = model::node_by_id(doc, x.page);
    if (!p) return false;
    // The page's own record holds its children's order: when it changed, the layers are listed again and
    // the boxes of those that stayed and did not change are kept.
    const bool relisted = std::find(changed.begin(), changed.end(), x.page) != changed.end();
    std::vector<model::NodeId> dirty;  // the page's children whose boxes may differ
    for (model::NodeId id : changed) {
        if (id == x.page) continue;
        if (!model::node_by_id(doc, id)) continue;  // its old parent changed too
        const std::vector<model::NodeId> up = model::ancestor_ids(doc, id);
        if (up.size() > model::kMaxUpSteps) return false;
        if (up.empty() || up.back() != x.page) continue;
        // An edit deep inside a layer can change that layer's box, so each id is traced to the
        // page's child above it. Ancestors run from the parent up to the page: for L in group G on
        // page P they are {G, P}, which gives G, while for G itself they are {P}, which gives G
        // again.
        dirty.push_back(up.size() >= 2 ? up[up.size() - 2] : id);
    }
    // Sorted for the binary search below, and without repeats so that several edits in one layer
    // measure its box once.
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    DrawCaches caches;
    auto box_of = [&](model::NodeId id) {
        const model::Node* n = cached_node_lookup(caches, doc, id);
        return n ? layer_box(doc, *n, x, caches) : kNothing;
    };
    const bool with_leaves = !x.leaves.empty() && x.leaves.size() == x.ids.size();
    auto leaf_of = [&](model::NodeId id) -> std::optional<FlatLeaf> {
        const model::Node* n = cached_node_lookup(caches, doc, id);
        return n ? flat_leaf(doc, *n) : std::nullopt;
    };
    if (relisted) {
        std::vector<model::NodeId> ids(p->children.begin(), p->children.end());
        std::vector<TopLayerIndex::Box> boxes(ids.size(), kNothing);
        std::vector<std::optional<FlatLeaf>> leaves(with_leaves ? ids.size() : 0);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Looks in the old positions, so the new lists are built beside the old ones and moved
            // in afterwards. If the children {1, 2, 3} become {3, 1, 4}, the boxes of 3 and 1 are
            // copied from positions 2 and 0, and 4 is measured.
            const auto kept = position_of(x, ids[i]);
            const bool same = kept && !std::binary_search(dirty.begin(), dirty.end(), ids[i]);
            boxes[i] = same ? x.boxes[*kept] : box_of(ids[i]);
            if (with_leaves) leaves[i] = same ? x.leaves[*kept] : leaf_of(ids[i]);
        }
        x.ids = std::move(ids);
        x.boxes = std::move(boxes);
        x.leaves = std::move(leaves);
        index_positions(x);
        // Every stored position may now mean another layer, so the grid is filled from scratch.
        build_grid(x);
        return true;
    }
    for (model::NodeId id : dirty) {
        const auto i = position_of(x, id);
        // The child list did not change here, so an id without a position means the index does not
        // match the document.
        if (!i) return false;
        const TopLayerIndex::Box b = box_of(id);
        // The old box must still be in place for unplace to find the layer's cells. The grid keeps
        // its extent; a box that has moved past it is clamped into the edge cells.
        unplace(x, *i);
        x.boxes[*i] = b;
        place(x, *i);
        if (with_leaves) x.leaves[*i] = leaf_of(id);
    }
    return true;
}

void with_flat_leaves(TopLayerIndex& x, const model::Document& doc) {
    // Equal sizes mark the leaves as already collected. doc must be the snapshot the index
    // describes, as the leaves are read from its nodes.
    if (x.leaves.size() == x.ids.size()) return;
    x.leaves.assign(x.ids.size(), std::nullopt);
    for (std::size_t i = 0; i < x.ids.size(); ++i)
        if (const model::Node* n = doc.nodes.find(x.ids[i])) x.leaves[i] = flat_leaf(doc, *n);
}

// The rectangle is in device pixels from the page's origin, not from a view's. Ids come in the
// page's child order.
std::vector<model::NodeId> top_layers_meeting(const TopLayerIndex& x, double scale, double x0, double y0,
                                              double x1, double y1, bool outlines) {
    std::vector<model::NodeId> out;
    for (std::uint32_t i : top_positions_meeting(x, scale, x0, y0, x1, y1, outlines))
        out.push_back(x.ids[i]);
    return out;
}

namespace {

std::vector<std::uint32_t> top_positions_meeting(const TopLayerIndex& x, double scale, double x0, double y0,
                                                 double x1, double y1, bool outlines) {
    std::vector<std::uint32_t> out;
    if (!(scale > 0) || !std::isfinite(scale)) return out;
    // Into page space, grown by the slack in device pixels.
    const double slack = kQuerySlack + (outlines ? x.outline_reach : 0);
    const double q0 = (x0 - slack) / scale, r0 = (y0 - slack) / scale;
    const double q1 = (x1 + slack) / scale, r1 = (y1 + slack) / scale;
    // Also rejects a NaN in the query.
    if (!(q0 < q1) || !(r0 < r1)) return out;
    // Starts from the wide layers, then adds those of the cells under the query. A layer lying
    // over several cells turns up several times.
    std::vector<std::uint32_t> found = x.wide;
    if (x.cols > 0) {
        const CellSpan q{grid_cell(q0, x.gx, x.cell_w, x.cols), grid_cell(r0, x.gy, x.cell_h, x.rows),
                         grid_cell(q1, x.gx, x.cell_w, x.cols), grid_cell(r1, x.gy, x.cell_h, x.rows)};
        for (std::uint32_t r = q.r0; r <= q.r1; ++r)
            for (std::uint32_t col = q.c0; col <= q.c1; ++col) {
                const auto& list = x.cells[std::size_t(r) * x.cols + col];
                found.insert(found.end(), list.begin(), list.end());
            }
    }
    // Cells are coarse, so each candidate's own box is tested too; boxes that only touch the
    // query's edge do not count.
    auto meets = [&](std::uint32_t i) {
        const auto& b = x.boxes[i];
        return b.x0 < q1 && b.x1 > q0 && b.y0 < r1 && b.y1 > r0;
    };
    // A view over much of the page marks its layers rather than sorting them.
    if (found.size() > x.ids.size() / 8) {
        // Of 1000 layers, 126 or more candidates take this way. Like the sorting below, it gives
        // ascending positions without repeats, which callers rely on for the drawing order.
        std::vector<bool> marked(x.ids.size());
        for (std::uint32_t i : found)
            marked[i] = true;
        for (std::uint32_t i = 0; i < x.ids.size(); ++i)
            if (marked[i] && meets(i)) out.push_back(i);
        return out;
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::uint32_t i : found)
        if (meets(i)) out.push_back(i);
    return out;
}

}  // namespace

// Gathers what a repaint must know about a snapshot beyond its changed layers: where grain lies,
// which nodes patterns show, and how far effects reach. It walks every page, as the result belongs
// to the snapshot and is kept when another page is shown.
RetainedInputs retained_inputs(const model::Document& doc) {
    RetainedInputs in;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const model::Node& n = it.value();
        if (!has_grain(n)) continue;
        if (auto b = node_canvas_bounds(doc, n.id)) in.regions.push_back(*b);
    }
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const model::Node& n = it.value();
        add_pattern_sources(n.fills, in.pattern_sources);
        add_pattern_sources(n.strokes, in.pattern_sources);
        // Text runs draw their own fills, patterns among them.
        if (const auto* t = std::get_if<model::Text>(&n.kind))
            for (const auto& run : (*t)->runs)
                if (run.style.fills) add_pattern_sources(*run.style.fills, in.pattern_sources);
    }
    // under_pattern_source searches this list by halves, so it has to be sorted.
    std::sort(in.pattern_sources.begin(), in.pattern_sources.end());
    in.pattern_sources.erase(std::unique(in.pattern_sources.begin(), in.pattern_sources.end()),
                             in.pattern_sources.end());
    in.largest_reach = model::max_effect_reach(doc);
    return in;
}

// Moves the origin down to a whole device pixel, so frames at one scale differ by whole-pixel
// shifts, and adds a pixel to each side to cover the part cut off. With x = 10.3, scale 2 and
// width 100, the origin 20.6 becomes 20 and the width 101, which still covers 20.6 to 120.6. The
// scale must not be zero.
RenderView snapped_view(const RenderView& view) {
    const std::int64_t px = device_coordinate(view.x * view.scale);
    const std::int64_t py = device_coordinate(view.y * view.scale);
    auto grow = [](std::uint32_t v) {
        // Keeps the largest value from wrapping to 0.
        if (v != UINT32_MAX) ++v;
        return std::min(v, kMaxPixmapSide);
    };
    return {double(px) / view.scale, double(py) / view.scale, view.scale, grow(view.width),
            grow(view.height)};
}

// Moves the pixel at (x + dx, y + dy) to (x, y). Pixels uncovered by the move keep stale content,
// which the caller must repaint. False means that no old pixel stays in view or the pixmap is not
// valid.
bool shift_pixels(Pixmap& p, std::int64_t dx, std::int64_t dy) {
    if (dx == 0 && dy == 0) return true;
    const std::int64_t w = p.width, h = p.height;
    if (!p.valid() || dx <= -w || dx >= w || dy <= -h || dy >= h) return false;
    const std::size_t bytes = std::size_t(w - std::llabs(dx)) * 4;
    // For a width of 100, dx = 30 moves 70 pixels from column 30 to column 0, and dx = -30 moves
    // 70 from column 0 to column 30.
    const std::size_t from = dx >= 0 ? std::size_t(dx) * 4 : 0, to = dx >= 0 ? 0 : std::size_t(-dx) * 4;
    auto move_row = [&](std::int64_t y) {
        // In a purely sideways shift both ranges lie in the same row and may overlap, which memcpy
        // does not allow.
        std::memmove(p.row(std::uint32_t(y)) + to, p.row(std::uint32_t(y + dy)) + from, bytes);
    };
    // Rows are copied in the order that reads each one before it is overwritten: from the top when
    // the source lies below, from the bottom when it lies above.
    if (dy >= 0) {
        for (std::int64_t y = 0; y < h - dy; ++y)
            move_row(y);
    } else {
        for (std::int64_t y = h - 1; y >= -dy; --y)
            move_row(y);
    }
    return true;
}

// Adds the areas that a change of this layer can affect in one snapshot. It is called for the old
// and the new document, as the old place must be cleared and the new one drawn. False means the
// change cannot be bounded and the whole view must be drawn.
bool collect_dirty_bounds(const model::Document& doc, model::NodeId page, model::NodeId id,
                          std::vector<geom::Rect>& out) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    // A layer added or removed exists in one of the two snapshots, and the call for that one gives
    // its area.
    if (!n) return true;
    // A change to the shown page itself may touch everything; a change to another page touches
    // nothing here.
    if (model::is_kind<model::Page>(n->kind)) return id != page;
    const std::vector<model::NodeId> up = model::ancestor_ids(doc, id);
    if (up.empty() || up.size() > model::kMaxUpSteps || up.back() != page) return true;
    const model::NodeRecord top = model::node_by_id(doc, up.back());
    if (!top || !model::is_kind<model::Page>(top->kind)) return true;
    if (auto b = node_canvas_bounds(doc, id)) out.push_back(*b);
    if (n->is_mask) {
        // A mask changes everything it masks.
        if (!n->parent || *n->parent == page) return false;
        if (auto b = node_canvas_bounds(doc, *n->parent)) out.push_back(*b);
    }
    // Leaves out the last ancestor, the page. A boolean shape, a mask or a layer with a visible
    // effect can look different as a whole when something inside it changes, so its full box is
    // added.
    for (std::size_t i = 0; i + 1 < up.size(); ++i) {
        const model::NodeRecord a = model::node_by_id(doc, up[i]);
        if (!a) continue;
        const bool whole = model::is_kind<model::BooleanOp>(a->kind) || a->is_mask ||
                           std::any_of(a->effects.begin(), a->effects.end(),
                                       [](const model::Effect& e) { return e.visible; });
        if (whole)
            if (auto b = node_canvas_bounds(doc, up[i])) out.push_back(*b);
    }
    return true;
}

// Reuses the old pixmap for the new view, and expects a frame that reusable has accepted. No
// result means a full render is needed; the frame may have lost its index and pixmap by then, but
// keeps its document and inputs.
std::optional<Repainted> repaint_retained(RetainedFrame& prev, const model::Document& doc, model::NodeId page,
                                          const RenderView& snapped, std::int64_t px, std::int64_t py,
                                          const RenderOptions& options, const RetainedInputs& inputs,
                                          const std::vector<model::NodeId>* changes) {
    const std::int64_t W = snapped.width, H = snapped.height;
    const double s = snapped.scale;
    const std::int64_t dx = px - prev.px, dy = py - prev.py;  // origins lie within ±2^40
    // The view moved by a full frame or more, so no old pixel is left to use.
    if (std::llabs(dx) >= W || std::llabs(dy) >= H) return std::nullopt;
    const double reach = std::max(inputs.largest_reach, prev.inputs ? prev.inputs->largest_reach : 0.0);
    // A reach of 10 at scale 2 gives 10 * 1.5 * 2 + 3 = 33 pixels. The larger reach of both
    // snapshots is taken because old pixels may hold an effect that the new document no longer
    // has.
    const double margin = reach > 0 ? std::ceil(reach * 1.5 * s + 3) : 0;
    if (!std::isfinite(margin) || margin > 1024) return std::nullopt;
    const auto t = std::int64_t(margin);

    std::vector<PixelRect> rects;
    // The strips uncovered by the pan, widened into the old pixels by the margin. For W = 800 and
    // t = 33, dx = 30 gives columns 737 to 800 and dx = -30 gives columns 0 to 63.
    if (dx > 0) rects.push_back({W - dx - t, 0, W, H});
    if (dx < 0) rects.push_back({0, 0, t - dx, H});
    if (dy > 0) rects.push_back({0, H - dy - t, W, H});
    if (dy < 0) rects.push_back({0, 0, W, t - dy});

    const model::Document& old = *prev.document;
    std::optional<std::vector<model::NodeId>> changed;
    if (prev.document.get() != &doc) {
        changed = changes ? std::optional(*changes) : model::diff_node_ids(doc, old, kMaxRetainedChanges);
        // Without a list of changed layers there is no telling which pixels are stale.
        if (!changed) return std::nullopt;
        const std::vector<model::NodeId> no_sources;
        const auto& old_sources = prev.inputs ? prev.inputs->pattern_sources : no_sources;
        std::vector<geom::Rect> bounds;
        // Outlines reach past the layers' boxes by their strokes.
        const bool outlines = outlined_view(options);
        // Has to be read before carried_layers moves the index out of the frame.
        double outline_reach = outlines && prev.layers ? prev.layers->outline_reach : 0;
        for (model::NodeId id : *changed) {
            // A changed pattern source changes every pattern that shows it, wherever it is.
            if (under_pattern_source(doc, id, inputs.pattern_sources) ||
                under_pattern_source(old, id, old_sources))
                return std::nullopt;
            if (!collect_dirty_bounds(old, page, id, bounds) || !collect_dirty_bounds(doc, page, id, bounds))
                return std::nullopt;
            // Starts from the reach stored for the page's children and adds that of the changed
            // layers, in their old and new places.
            if (outlines)
                for (const model::Document* d : {&old, &doc})
                    if (model::node_by_id(*d, id))
                        outline_reach = std::max(
                            outline_reach, outline_view_reach(model::node_transform_to_page(*d, id), 1));
        }
        const double grown = std::ceil(outline_reach);
        // Written this way round so that a NaN gives up as well.
        if (!(grown <= 2048)) return std::nullopt;
        for (const geom::Rect& b : bounds)
            if (auto r = to_pixels(b, s, t + std::int64_t(grown), px, py)) rects.push_back(*r);
    }
    clamp_all(rects, W, H);
    // Nothing in view changed, so the pixels stay as they are, and the area of 0 is reported as
    // unchanged. The index is still brought up to the new snapshot for later frames.
    if (dx == 0 && dy == 0 && rects.empty())
        return Repainted{std::move(prev.pixmap), 0,
                         carried_layers(prev, doc, page, options, changed ? &*changed : nullptr)};

    // Grain is repainted whole, never in pieces.
    std::vector<PixelRect> regions;
    // Both snapshots count, since old grain may still be in the pixels being kept.
    for (const RetainedInputs* in : {&inputs, prev.inputs.get()})
        if (in)
            for (const geom::Rect& b : in->regions)
                if (auto r = to_pixels(b, s, 0, px, py)) regions.push_back(*r);
    for (int pass = 0; pass < kRegionPasses && !regions.empty(); ++pass) {
        bool grew = false;
        for (PixelRect& r : rects)
            for (const PixelRect& g : regions)
                if (r.overlaps(g) && !r.contains(g)) {
                    r = r.united(g);
                    grew = true;
                }
        if (!grew) break;
    }
    // Grain regions can stick out of the frame, and the copy into the pixmap below needs
    // rectangles inside it.
    clamp_all(rects, W, H);

    for (std::size_t i = 0; i < rects.size(); ++i) {
        // A rectangle that has grown may now pair with one passed over before, so the scan repeats
        // until nothing merges.
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t j = i + 1; j < rects.size();) {
                const PixelRect u = rects[i].united(rects[j]);
                // Merges when one box costs no more pixels than two. Boxes of 10 by 10 at x = 0
                // and x = 5 join, as 150 <= 200; at x = 0 and x = 20 they stay apart, as 300 >
                // 200.
                if (u.area() <= rects[i].area() + rects[j].area()) {
                    rects[i] = u;
                    // The last rectangle fills the gap, and j stays put so that it is looked at
                    // next.
                    rects[j] = rects.back();
                    rects.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    if (rects.size() > kMaxMergedRects) {
        PixelRect all = rects[0];
        for (const PixelRect& r : rects)
            all = all.united(r);
        rects = {all};
    }
    std::uint64_t area = 0;
    for (const PixelRect& r : rects)
        area += std::uint64_t(r.area());
    // Beyond 60 percent of the frame a full render is preferred. Pixels where rectangles still
    // overlap are counted once for each.
    if (double(area) > 0.6 * double(W) * double(H)) return std::nullopt;

    // Comes after the cheaper reasons to give up, since this takes the index out of the previous
    // frame.
    std::shared_ptr<TopLayerIndex> layers =
        carried_layers(prev, doc, page, options, changed ? &*changed : nullptr);
    if (!layers) layers = build_top_layer_index(doc, page, options);

    note_flat_leaves(layers.get(), doc, options, s);
    Pixmap pixmap = std::move(prev.pixmap);
    if (!shift_pixels(pixmap, dx, dy)) return std::nullopt;
    for (const PixelRect& r : rects) {
        // Each piece is drawn larger by the margin plus one pixel on every side, so effects near
        // the rectangle's edge see what lies around it. With t = 33, a rectangle 63 wide is drawn
        // 131 wide.
        const std::int64_t pw = r.width() + 2 * t + 2, ph = r.height() + 2 * t + 2;
        if (pw > UINT32_MAX || ph > UINT32_MAX) return std::nullopt;
        // A whole-pixel origin keeps the piece on the same pixel grid as the frame. With r.x0 =
        // 737, t = 33 and px = 1000 the piece starts at 1703, and the cut at column 34 leads back
        // to frame column 737.
        const std::int64_t ox = r.x0 - t - 1 + px, oy = r.y0 - t - 1 + py;
        const RenderView piece{double(ox) / s, double(oy) / s, s, std::uint32_t(pw), std::uint32_t(ph)};
        const Pixmap drawn = layers
                                 ? render_scene_layers(doc, page, piece, options, in_view(*layers, options))
                                 : render_scene(doc, page, piece, options);
        const auto cut = copy_rect(drawn, std::uint32_t(t + 1), std::uint32_t(t + 1),
                                   std::uint32_t(r.width()), std::uint32_t(r.height()));
        if (!cut) return std::nullopt;
        // Rows replace the old pixels and are not blended over them, so nothing stale shows
        // through where the new drawing is transparent.
        for (std::uint32_t row = 0; row < cut->height; ++row)
            std::memcpy(pixmap.pixel(std::uint32_t(r.x0), std::uint32_t(r.y0) + row), cut->row(row),
                        cut->stride());
    }
    return Repainted{std::move(pixmap), area, std::move(layers)};
}

// Hands another view the snapshot and what was worked out from it, but no pixels, origin or size.
// The index is shared by pointer, and carried_layers copies a shared index before changing it.
RetainedFrame sharing_snapshot(const RetainedFrame& frame) {
    RetainedFrame out;
    if (frame.empty()) return out;
    out.document = frame.document;
    out.page = frame.page;
    out.options = frame.options;
    out.font_generation = frame.font_generation;
    out.inputs = frame.inputs;
    out.layers = frame.layers;
    return out;
}

// Draws the view and leaves the new frame in `frame`. The result points to the pixmap inside
// `frame`, so it holds until that frame is changed or destroyed. It also gives the snapped view,
// whose origin and size differ from the requested ones.
std::optional<RetainedResult> render_canvas_retained(RetainedFrame& frame,
                                                     std::shared_ptr<const model::Document> document,
                                                     model::NodeId page, const RenderView& view,
                                                     const RenderOptions& options) {
    // The old frame is taken out at once, so each failure below leaves the caller with an empty
    // frame and not a half-used one.
    RetainedFrame prev = std::move(frame);
    frame = RetainedFrame{};
    const double s = view.scale;
    const double fx = std::floor(view.x * s), fy = std::floor(view.y * s);
    // The scale test is written so that a NaN fails too, and the limits hold before the origin is
    // turned into integers.
    if (!document || !(s > 0) || !std::isfinite(s) || !std::isfinite(fx) || !std::isfinite(fy) ||
        std::fabs(fx) >= kMaxPixelCoordinate || std::fabs(fy) >= kMaxPixelCoordinate)
        return std::nullopt;
    const std::int64_t px = device_coordinate(view.x * s), py = device_coordinate(view.y * s);
    const RenderView snapped = snapped_view(view);
    const std::uint64_t generation = text::layout_cache_generation();
    const model::Document& doc = *document;

    // The inputs belong to the snapshot: a zoom or a resize of the same snapshot keeps them.
    std::shared_ptr<const RetainedInputs> inputs = prev.document == document ? prev.inputs : nullptr;
    // Must be the last step, as it moves the document into the frame. The reference `doc` stays
    // valid, because the frame now owns the snapshot.
    auto store = [&](Pixmap pixmap, RetainedKind kind, std::uint64_t area,
                     std::shared_ptr<TopLayerIndex> layers) {
        frame = RetainedFrame{std::move(document),
                              page,
                              options,
                              s,
                              px,
                              py,
                              snapped.width,
                              snapped.height,
                              generation,
                              inputs,
                              std::move(pixmap),
                              std::move(layers)};
        return RetainedResult{&frame.pixmap, snapped, kind, area};
    };
    // The layers that differ from the previous frame's snapshot, worked out once when first needed.
    std::optional<std::vector<model::NodeId>> changed;
    bool diffed = false;
    // Null means the same snapshot, no previous one, or no usable list of changes. Its first run
    // may also fill `inputs` from the previous frame. It reads the old document and inputs, which
    // repaint_retained and carried_layers leave in place, so it can still run after them.
    auto diff = [&]() -> const std::vector<model::NodeId>* {
        if (!diffed && prev.document && prev.document != document) {
            changed = model::diff_node_ids(doc, *prev.document, kMaxRetainedChanges);
            if (changed && !inputs) inputs = carried_inputs(prev.inputs, doc, *changed);
        }
        diffed = true;
        return changed ? &*changed : nullptr;
    };
    if (reusable(prev, doc, page, options, snapped, px, py, generation)) {
        diff();
        // Without a list of changes the pixels cannot be patched, and the full render below takes
        // over.
        if (prev.document == document || changed) {
            if (!inputs) inputs = std::make_shared<const RetainedInputs>(retained_inputs(doc));
            if (auto r = repaint_retained(prev, doc, page, snapped, px, py, options, *inputs,
                                          changed ? &*changed : nullptr))
                return store(std::move(r->pixmap), r->area ? RetainedKind::partial : RetainedKind::unchanged,
                             r->area, std::move(r->layers));
        }
    }
    // A page of many layers is drawn through its index, whose boxes each band of the render would
    // otherwise work out again layer by layer; the index stays with the frame for its next repaints.
    std::shared_ptr<TopLayerIndex> layers;
    if (indexed_full_render(doc, page, options, px, py)) {
        // After a repaint that gave up late, the old index is already gone and a new one is built.
        layers = carried_layers(prev, doc, page, options, diff());
        if (!layers) layers = build_top_layer_index(doc, page, options);
        note_flat_leaves(layers.get(), doc, options, s);
    }
    Pixmap full = layers ? render_scene_layers(doc, page, snapped, options, in_view(*layers, options))
                         : render_scene(doc, page, snapped, options);
    // The frame was emptied at the start and stays so when the render fails.
    if (!full.valid()) return std::nullopt;
    // The inputs are carried over if possible, and the whole document is walked only if not. The
    // next frame's repaint compares against them.
    if (!inputs) diff();
    if (!inputs) inputs = std::make_shared<const RetainedInputs>(retained_inputs(doc));
    const std::uint64_t area = std::uint64_t(full.width) * full.height;
    return store(std::move(full), RetainedKind::full, area, std::move(layers));
}

}  // namespace brendosta::render
