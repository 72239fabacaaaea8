#include "render/render.h"
#include "render/scene_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "geom/affine.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "render/draw.h"
#include "render/image_notes.h"
#include "render/image_predecode.h"
#include "render/raster.h"

namespace brendosta::render {

namespace {

constexpr std::size_t kMaxPlacementSteps = 10001;
constexpr std::uint32_t kMinBandRows = 96;
constexpr std::size_t kMaxBands = 16;
constexpr std::uint64_t kBandingPixels = 300000;
// Bands of a large view keep to this many bytes each, so that what the workers hold beside the output
// stays a small part of it.
constexpr std::uint64_t kMaxBandBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t kMaxBandBytesInFlight = std::uint64_t{96} << 20;
// Rows of an export drawn at a time: at least kRegionStripRows, and as many more as keep the strip within
// kRegionStripBytes. Every strip walks the layers again and draws the text lines reaching into it from
// either side, so a strip a few text lines high would draw each line several times; what a strip holds
// beside its pixmap (the outlines and cells of the lines near it) grows with it. An image whose whole
// pixmap is small is drawn in one strip.
constexpr std::uint32_t kRegionStripRows = 64;
constexpr std::uint64_t kRegionStripBytes = std::uint64_t{256} << 10;
constexpr std::uint64_t kRegionWholeBytes = std::uint64_t{8} << 20;

std::uint32_t region_strip_rows(std::uint32_t width) {
    return std::max<std::uint32_t>(kRegionStripRows,
                                   std::uint32_t(kRegionStripBytes / (std::uint64_t{width} * 4)));
}

std::uint32_t clamp_side(std::uint32_t v) {
    return std::clamp<std::uint32_t>(v, 1, kMaxPixmapSide);
}

std::vector<model::NodeId> sorted(std::vector<model::NodeId> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The placement of the layer's parent on its page (a page's own transform never applies).
geom::Affine parent_placement(const model::Document& doc, const model::Node& n) {
    geom::Affine a;
    std::optional<model::NodeId> p = n.parent;
    for (std::size_t i = 0; i < kMaxPlacementSteps && p; ++i) {
        const model::NodeRecord parent = model::node_by_id(doc, *p);
        if (!parent || model::is_kind<model::Page>(parent->kind)) break;
        a = parent->transform * a;
        p = parent->parent;
    }
    return a;
}

// The layer's own transform and its ancestors' up to the page.
geom::Affine page_transform(const model::Document& doc, const model::Node& n) {
    return parent_placement(doc, n) * n.transform;
}

bool valid_background(const model::Color& c) {
    auto ok = [](float v) { return std::isfinite(v) && v >= 0 && v <= 1; };
    return ok(c.r) && ok(c.g) && ok(c.b) && ok(c.a);
}

}  // namespace

// Not file-local: the region rows' state, which is not, holds one.
struct RenderPass {
    std::vector<model::NodeId> outline_ids, excluded_ids;
    DrawCaches caches;
    PixelBudget budget;
    DrawContext context;
    RenderPass(const model::Document& doc, double scale) {
        context.document = &doc;
        context.scale = scale;
        context.caches = &caches;
        context.budget = &budget;
    }
};

geom::Affine view_transform(const RenderView& v) {
    return {v.scale, 0, 0, v.scale, -v.x * v.scale, -v.y * v.scale};
}

bool is_dark_background(const model::Color& c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    const float l = 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b) + 0.05f;
    const float cw = std::max(l, 1.05f) / std::min(l, 1.05f);
    const float cb = std::max(l, 0.05f) / std::min(l, 0.05f);
    return cb < cw;
}

namespace {

void draw_listed(RenderPass& pass, const model::Document& doc, std::span<const model::NodeId> ids,
                 const RenderView& view, Pixmap& pixmap) {
    const geom::Affine vt = view_transform(view);
    for (model::NodeId id : ids) {
        if (pass.budget.out_of_work) return;
        const model::Node* n = cached_node_lookup(pass.caches, doc, id);
        if (!n) continue;
        draw_node(pass.context, pixmap, *n, vt * parent_placement(doc, *n), 0);
    }
}

}  // namespace

void render_into_pixmap(const model::Document& doc, std::span<const model::NodeId> ids,
                        const RenderView& view, Pixmap& pixmap, double time) {
    RenderPass pass(doc, view.scale);
    pass.context.time = time;
    draw_listed(pass, doc, ids, view, pixmap);
}

void render_into_pixmap(const model::Document& doc, std::span<const model::NodeId> ids,
                        const RenderView& view, Pixmap& pixmap, PassWork& work) {
    RenderPass pass(doc, view.scale);
    pass.budget.work_limit = work.limit;
    draw_listed(pass, doc, ids, view, pixmap);
    work.used = pass.budget.work;
    work.cut = pass.budget.out_of_work;
}

namespace {

double region_scale(double scale) {
    return std::min(std::isfinite(scale) && scale > 0 ? scale : 1.0, 64.0);
}

}  // namespace

std::optional<PixelSize> region_pixel_size(const geom::Rect& rect, double scale) {
    const double s = region_scale(scale);
    if (!std::isfinite(rect.x0) || !std::isfinite(rect.y0)) return std::nullopt;
    auto side = [](double v) -> std::optional<std::uint32_t> {
        v = std::ceil(v - 0.000001);
        if (!(v >= 1)) v = 1;  // NaN too
        if (v > kMaxPixmapSide) return std::nullopt;
        return std::uint32_t(v);
    };
    const auto w = side((rect.x1 - rect.x0) * s);
    const auto h = side((rect.y1 - rect.y0) * s);
    if (!w || !h) return std::nullopt;
    return PixelSize{*w, *h};
}

std::optional<Pixmap> render_region(const model::Document& doc, std::span<const model::NodeId> ids,
                                    const geom::Rect& rect, double scale, double time) {
    const auto size = region_pixel_size(rect, scale);
    if (!size) return std::nullopt;
    Pixmap p(size->width, size->height);
    render_into_pixmap(doc, ids, RenderView{rect.x0, rect.y0, region_scale(scale), size->width, size->height},
                       p, time);
    return p;
}

namespace {

void paint_page(Pixmap& p, const model::Document& doc, model::NodeId page_id, const RenderView& view,
                const RenderOptions& options, const std::span<const model::NodeId>* top_layers,
                SceneGeometry* shared, std::span<const FlatLeaf* const> leaves, DrawCaches* caches);

}  // namespace

struct RegionRows::State {
    const model::Document& doc;
    std::vector<model::NodeId> ids;
    std::optional<model::NodeId> page;  // a page's image, its background too, instead of the layers
    RenderView view;
    std::uint32_t strip_rows;
    RenderPass pass;
    Pixmap strip;
    std::uint32_t top = 0;
    bool drawn = false;
    // A page's strips are drawn a turn at a time on a few threads of their own, each thread a run of
    // strips with one pass: the turn's strips, and the index of its first.
    std::unique_ptr<base::ThreadPool> pool;
    SceneGeometry shared;  // the outlines of very large layers, built once for every strip
    std::vector<Pixmap> turn;
    std::size_t turn_first = 0;
    State(const model::Document& d, std::span<const model::NodeId> i, const RenderView& v, std::uint32_t rows)
        : doc(d), ids(i.begin(), i.end()), view(v), strip_rows(rows), pass(d, v.scale) {}
};

namespace {

// A page's strips: threads drawing side by side (few, as each holds the outlines and cells of the text
// lines near its strip, and every thread's heap keeps what it frees), and the strips each draws in turn.
constexpr std::size_t kPageStripThreads = 4;
constexpr std::size_t kPageStripsAThread = 4;

const std::uint8_t* page_strip_row(RegionRows::State& s, std::uint32_t y) {
    const std::size_t k = y / s.strip_rows;
    if (k < s.turn_first || k - s.turn_first >= s.turn.size()) {
        s.turn.clear();
        if (!s.pool)
            s.pool = std::make_unique<base::ThreadPool>(
                "brendosta-strips", kPageStripThreads,
                [](std::string_view name) { platform::set_current_thread_name(name); });
        const std::uint32_t w = s.view.width, h = s.view.height;
        const std::size_t strips = (h + s.strip_rows - 1) / s.strip_rows;
        const std::size_t count = std::min(kPageStripThreads * kPageStripsAThread, strips - k);
        std::vector<Pixmap> turn(count);
        const std::uint64_t scope = left_out_scope();
        (void)s.pool->parallel_map((count + kPageStripsAThread - 1) / kPageStripsAThread, [&](std::size_t i) {
            const LeftOutScope told_for(scope);
            DrawCaches caches;  // the lines' ink, from strip to strip of the run
            for (std::size_t j = i * kPageStripsAThread; j < std::min(count, (i + 1) * kPageStripsAThread);
                 ++j) {
                const std::uint32_t top = std::uint32_t(k + j) * s.strip_rows;
                Pixmap p(w, std::min(s.strip_rows, h - top));
                const RowWindowScope window(p, top, h);
                paint_page(p, s.doc, *s.page, s.view, {}, nullptr, &s.shared, {}, &caches);
                turn[j] = std::move(p);
            }
            return true;
        });
        s.turn = std::move(turn);
        s.turn_first = k;
    }
    return s.turn[k - s.turn_first].row(y - std::uint32_t(k) * s.strip_rows);
}

}  // namespace

std::optional<RegionRows> RegionRows::make(const model::Document& doc, std::span<const model::NodeId> ids,
                                           const geom::Rect& rect, double scale, std::uint32_t strip_rows) {
    const auto size = region_pixel_size(rect, scale);
    if (!size) return std::nullopt;
    const RenderView view{rect.x0, rect.y0, region_scale(scale), size->width, size->height};
    if (strip_rows == 0)
        strip_rows = std::uint64_t{size->width} * size->height * 4 <= kRegionWholeBytes
                         ? size->height
                         : region_strip_rows(size->width);
    if (!draws_in_row_windows(doc, ids)) strip_rows = size->height;
    return RegionRows(std::make_unique<State>(doc, ids, view, std::min(strip_rows, size->height)));
}

RegionRows RegionRows::page(const model::Document& doc, model::NodeId page, const RenderView& view) {
    RenderView whole = view;
    whole.width = clamp_side(view.width);
    whole.height = clamp_side(view.height);
    const model::Node* n = doc.nodes.find(page);
    const std::vector<model::NodeId> top = n ? n->children.to_vector() : std::vector<model::NodeId>{};
    const bool large = std::uint64_t{whole.width} * whole.height * 4 > kRegionWholeBytes;
    const std::uint32_t rows = large && draws_in_row_windows(doc, top)
                                   ? std::min(whole.height, region_strip_rows(whole.width))
                                   : whole.height;
    auto state = std::make_unique<State>(doc, std::span<const model::NodeId>{}, whole, rows);
    state->page = page;
    return RegionRows(std::move(state));
}

RegionRows::RegionRows(std::unique_ptr<State> state) : state_(std::move(state)) {}
RegionRows::RegionRows(RegionRows&&) noexcept = default;
RegionRows& RegionRows::operator=(RegionRows&&) noexcept = default;
RegionRows::~RegionRows() = default;

std::uint32_t RegionRows::width() const {
    return state_->view.width;
}

std::uint32_t RegionRows::height() const {
    return state_->view.height;
}

bool RegionRows::in_strips() const {
    return state_->strip_rows < state_->view.height;
}

const std::uint8_t* RegionRows::row(std::uint32_t y) {
    State& s = *state_;
    if (s.page && in_strips()) return page_strip_row(s, y);
    if (!s.drawn || y < s.top || y >= s.top + s.strip.height) {
        s.drawn = true;
        if (s.page) {
            // As before strips: the whole page by render_scene's bands.
            s.top = 0;
            s.strip = render_scene(s.doc, *s.page, s.view, {});
            return s.strip.row(y);
        }
        s.top = y / s.strip_rows * s.strip_rows;
        // One pixmap for every strip: cleared, not made again.
        const std::uint32_t rows = std::min(s.strip_rows, s.view.height - s.top);
        if (s.strip.height != rows)
            s.strip = Pixmap(s.view.width, rows);
        else
            std::fill(s.strip.data.begin(), s.strip.data.end(), std::uint8_t{0});
        if (in_strips()) {
            const RowWindowScope window(s.strip, s.top, s.view.height);
            draw_listed(s.pass, s.doc, s.ids, s.view, s.strip);
        } else {
            draw_listed(s.pass, s.doc, s.ids, s.view, s.strip);
        }
    }
    return s.strip.row(y - s.top);
}

std::optional<Pixmap> render_node_image(const model::Document& doc, model::NodeId id, double scale,
                                        double time) {
    if (!model::node_by_id(doc, id)) return std::nullopt;
    const auto b = model::node_render_bounds(doc, id);
    if (!b) return std::nullopt;
    const model::NodeId ids[1] = {id};
    return render_region(doc, ids, *b, scale, time);
}

std::optional<Pixmap> rasterize_node(const model::Document& doc, model::NodeId id, const RenderView& view,
                                     bool plain, PassWork* work) {
    model::Document copy = doc;
    model::Node* n = model::node_mut(copy, id);
    if (!n) return std::nullopt;
    n->is_mask = false;
    if (plain) {
        n->effects.clear();
        n->opacity = 1;
        n->blend = model::BlendMode::normal;
    } else {
        std::erase_if(n->effects, [](const model::Effect& e) {
            return std::holds_alternative<model::BackgroundBlur>(e.kind) ||
                   std::holds_alternative<model::Glass>(e.kind);
        });
    }
    Pixmap p(clamp_side(view.width), clamp_side(view.height));
    const model::NodeId ids[1] = {id};
    if (work)
        render_into_pixmap(copy, ids, view, p, *work);
    else
        render_into_pixmap(copy, ids, view, p, 0);
    return p;
}

namespace {

// A band's place in the whole output: its first row there, and the output's height.
struct BandPlace {
    std::uint32_t top = 0;
    std::uint32_t rows = 0;
};

// `top_layers`: when given, the only children of the page drawn, in that order. `shared`: the outlines
// of very large layers, built once for all bands of the render; `band`: where the view lies in it.
// `leaves`: empty, or one per top layer given (null where the document's layer is drawn).
// The page drawn into `p`: the view's pixmap, or a window of its rows. `caches`: kept from window to
// window, when given.
void paint_page(Pixmap& p, const model::Document& doc, model::NodeId page_id, const RenderView& view,
                const RenderOptions& options, const std::span<const model::NodeId>* top_layers,
                SceneGeometry* shared, std::span<const FlatLeaf* const> leaves, DrawCaches* caches) {
    const model::NodeRecord page = model::node_by_id(doc, page_id);
    std::optional<model::Color> bg = options.background;
    if (!bg && page)
        if (const auto* pg = std::get_if<model::Page>(&page->kind)) bg = pg->background;
    bool dark = false;
    if (bg) {
        if (!valid_background(*bg)) bg = model::Color{0, 0, 0, 1};
        fill_pixmap(p, *bg);
        dark = is_dark_background(*bg);
    }
    RenderPass pass(doc, view.scale);
    DrawContext& c = pass.context;
    if (caches) c.caches = caches;
    c.scene_geometry = shared;
    pass.outline_ids = sorted(options.outline_ids);
    pass.excluded_ids = sorted(options.excluded_ids);
    c.outline_ids = pass.outline_ids;
    c.excluded_ids = pass.excluded_ids;
    c.outline_hidden = options.outline_hidden;
    c.outline_bounds = options.outline_bounds;
    c.dark_background = dark;
    c.outline_mode = options.outlines;
    c.lod = !options.outlines && options.lod && view.scale <= 0.5;
    if (!page) return;
    const geom::Affine vt = view_transform(view);
    if (options.focus_node && *options.focus_node != page_id) {
        model::NodeRecord cur = model::node_by_id(doc, *options.focus_node);
        const model::NodeRecord focus = cur;
        for (std::size_t i = 0; i < 10000 && cur; ++i) {
            if (model::is_kind<model::Page>(cur->kind)) break;
            cur = cur->parent ? model::node_by_id(doc, *cur->parent) : nullptr;
        }
        if (cur && cur->id == page_id && focus) {
            draw_node(c, p, *focus, vt * parent_placement(doc, *focus), 0);
            return;
        }
    }
    // The page's own children are each drawn once: looked up straight in the document, not through the
    // pass's memo, which every band would otherwise fill with the whole page.
    auto draw_all = [&](const auto& children) {
        for (model::NodeId id : children)
            if (const model::Node* child = doc.nodes.find(id)) draw_node(c, p, *child, vt, 0);
    };
    if (top_layers && leaves.size() == top_layers->size()) {
        // Plain leaves zoomed out are drawn from the index's copy of what they draw, in the same order.
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const model::NodeId id = (*top_layers)[i];
            if (leaves[i] && draw_flat_leaf(c, p, id, *leaves[i], vt)) continue;
            if (const model::Node* child = doc.nodes.find(id)) draw_node(c, p, *child, vt, 0);
        }
    } else if (top_layers) {
        draw_all(*top_layers);
    } else {
        draw_all(page->children);
    }
}

Pixmap draw_page(const model::Document& doc, model::NodeId page_id, const RenderView& view,
                 const RenderOptions& options, const std::span<const model::NodeId>* top_layers,
                 SceneGeometry* shared = nullptr, std::optional<BandPlace> band = std::nullopt,
                 std::span<const FlatLeaf* const> leaves = {}) {
    Pixmap p(clamp_side(view.width), clamp_side(view.height));
    std::optional<BandRowsScope> band_rows;
    if (band) band_rows.emplace(p, band->top, band->rows);
    paint_page(p, doc, page_id, view, options, top_layers, shared, leaves, nullptr);
    return p;
}

}  // namespace

Pixmap render_page(const model::Document& doc, model::NodeId page_id, const RenderView& view,
                   const RenderOptions& options) {
    return draw_page(doc, page_id, view, options, nullptr);
}

namespace {

struct Plan {
    std::vector<SceneBand> bands;
    std::uint32_t margin = 0;
};

Plan plan(const model::Document& doc, const RenderView& view, std::size_t workers) {
    // Banding works from the clamped size: the pixmap is never larger, and a view billions of rows high
    // must not make bands of billions of rows.
    const std::uint32_t w = clamp_side(view.width), h = clamp_side(view.height);
    const std::size_t n = std::min<std::size_t>(std::max<std::size_t>(workers, 1), kMaxBands);
    const std::uint64_t bytes = std::uint64_t(w) * h * 4;
    std::size_t bands = std::max<std::size_t>(n, std::size_t((bytes + kMaxBandBytes - 1) / kMaxBandBytes));
    bands = std::min<std::size_t>(bands, h / kMinBandRows);
    Plan out;
    if (bands <= 1 || std::uint64_t(w) * h <= kBandingPixels) {
        out.bands.push_back({0, h});
        return out;
    }
    const double reach = model::max_effect_reach(doc);
    const double margin = reach > 0 ? std::ceil(reach * 1.5 * view.scale + 3) : 0;
    if (!std::isfinite(margin) || margin >= h) {
        out.bands.push_back({0, h});
        return out;
    }
    // A band is at least as tall as the margin the effects need; wide effects make fewer, taller bands.
    if (margin > 0) bands = std::min<std::size_t>(bands, std::size_t(h / margin));
    if (bands <= 1) {
        out.bands.push_back({0, h});
        return out;
    }
    const std::uint32_t band_h = std::uint32_t((h + bands - 1) / bands);
    out.margin = std::uint32_t(margin);
    for (std::size_t i = 0; i < bands; ++i) {
        const std::uint32_t top = std::uint32_t(i) * band_h;
        std::uint32_t rows = top >= h ? 0 : std::min(band_h, h - top);
        out.bands.push_back({top, std::max<std::uint32_t>(rows, 1)});
    }
    return out;
}

}  // namespace

std::vector<SceneBand> plan_scene_bands(const model::Document& doc, const RenderView& view,
                                        std::size_t workers) {
    return plan(doc, view, workers).bands;
}

namespace {

Pixmap draw_scene(const model::Document& doc, model::NodeId page, const RenderView& view,
                  const RenderOptions& options, base::ThreadPool& pool,
                  const std::span<const model::NodeId>* top_layers, const LayersInView* layers_in = nullptr) {
    const Plan pl = plan(doc, view, pool.worker_count());
    const std::uint32_t w = clamp_side(view.width), h = clamp_side(view.height);
    RenderView whole = view;
    whole.width = w;
    whole.height = h;
    LayersFound in_whole;
    std::span<const model::NodeId> whole_span;
    // The bands ask for their own layers; the whole view's are asked only for drawing it unbanded or for
    // the images to decode first.
    if (layers_in && (pl.bands.size() <= 1 || !doc.images.empty())) {
        in_whole = (*layers_in)(whole);
        whole_span = in_whole.ids;
        top_layers = &whole_span;
    }
    // Missing images decoded side by side first, rather than one by one as drawing reaches them.
    if (top_layers)
        predecode_images(doc, *top_layers, whole, pool);
    else if (!layers_in)
        predecode_images(doc, page, whole, pool);
    if (pl.bands.size() <= 1)
        return draw_page(doc, page, whole, options, top_layers, nullptr, std::nullopt, in_whole.leaves);
    const std::uint32_t margin = pl.margin;
    // Each band goes into its rows of the output as soon as it is drawn (the bands' rows never overlap),
    // so the workers hold only the bands they are drawing.
    Pixmap out(w, h);
    SceneGeometry shared;
    // A band being drawn holds about three times its bytes (itself, its margins, a layer's pixmap); the
    // bands drawn at once keep within kMaxBandBytesInFlight, in turns.
    std::uint64_t largest = 1;
    for (const SceneBand& b : pl.bands)
        largest = std::max<std::uint64_t>(largest, std::uint64_t(b.rows + 2 * margin) * w * 4 * 3);
    const std::size_t at_once = std::size_t(std::clamp<std::uint64_t>(
        kMaxBandBytesInFlight / largest, 1, std::max<std::size_t>(pool.worker_count(), 1)));
    // Each turn's bands are freed on the threads that drew them, whose arenas would keep them all.
    const bool huge = std::uint64_t(w) * h * 4 >= kMaxBandBytesInFlight;
    // What the bands leave out is told for the caller's document.
    const std::uint64_t scope = left_out_scope();
    for (std::size_t first = 0; first < pl.bands.size(); first += at_once) {
        if (huge && first > 0) platform::return_freed_heap();
        const std::size_t count = std::min(at_once, pl.bands.size() - first);
        (void)pool.parallel_map(count, [&](std::size_t k) {
            const LeftOutScope told_for(scope);
            const std::size_t i = first + k;
            const SceneBand b = pl.bands[i];
            const std::uint32_t start = b.top > margin ? b.top - margin : 0;
            const std::uint32_t stop =
                std::max(std::min<std::uint32_t>(h, b.top + b.rows + margin), b.top + b.rows);
            RenderView sub{view.x, view.y + start / std::max(view.scale, 0.000000001), view.scale, w,
                           stop - start};
            LayersFound in_band;
            std::span<const model::NodeId> band_span;
            if (layers_in) {
                in_band = (*layers_in)(sub);
                band_span = in_band.ids;
            }
            const Pixmap p = draw_page(doc, page, sub, options, layers_in ? &band_span : top_layers, &shared,
                                       BandPlace{start, h}, in_band.leaves);
            if (p.width != w || b.top >= h) return false;
            const std::uint32_t skip = b.top - start;
            const std::uint32_t rows = std::min({b.rows, h - b.top, p.height > skip ? p.height - skip : 0u});
            std::memcpy(out.row(b.top), p.row(skip), std::size_t(rows) * w * 4);
            return true;
        });
    }
    return out;
}

}  // namespace

Pixmap render_scene(const model::Document& doc, model::NodeId page, const RenderView& view,
                    const RenderOptions& options, base::ThreadPool& pool) {
    return draw_scene(doc, page, view, options, pool, nullptr);
}

Pixmap render_scene_layers(const model::Document& doc, model::NodeId page, const RenderView& view,
                           const RenderOptions& options, std::span<const model::NodeId> top_layers) {
    return draw_scene(doc, page, view, options, render_pool(), &top_layers);
}

Pixmap render_scene_layers(const model::Document& doc, model::NodeId page, const RenderView& view,
                           const RenderOptions& options, const LayersInView& layers_in) {
    return draw_scene(doc, page, view, options, render_pool(), nullptr, &layers_in);
}

base::ThreadPool& render_pool() {
    static base::ThreadPool pool("brendosta-render",
                                 std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxBands),
                                 [](std::string_view name) { platform::set_current_thread_name(name); });
    return pool;
}

Pixmap render_scene(const model::Document& doc, model::NodeId page, const RenderView& view,
                    const RenderOptions& options) {
    return render_scene(doc, page, view, options, render_pool());
}

std::optional<geom::Rect> node_bounds_with_effects(const model::Document& doc, model::NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    const geom::Affine m = page_transform(doc, *n);
    double k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    if (m.a * m.d - m.b * m.c == 0 || !std::isfinite(k)) k = 1;
    double o = std::fabs(effects_outset(*n)) * k;
    if (!std::isfinite(o)) o = 0;
    const auto r = model::node_render_bounds(doc, id);
    if (!r) return std::nullopt;
    return geom::Rect{r->x0 - o, r->y0 - o, r->x1 + o, r->y1 + o};
}

std::optional<geom::Rect> node_canvas_bounds(const model::Document& doc, model::NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    const LocalBounds b = node_local_bounds(doc, *n, 0, false, 1, nullptr);
    const geom::Rect r = geom::transform_rect_bounds(b.rect, page_transform(doc, *n));
    const double o = std::fabs(effects_outset(*n));
    return r.inflate(o, o);
}

std::optional<PaintedLayers> painted_layers(const model::Document& doc, std::span<const model::NodeId> ids) {
    std::optional<PaintedLayers> out;
    for (model::NodeId id : ids) {
        auto b = model::node_render_bounds(doc, id);
        if (!b) continue;
        if (!out)
            out = PaintedLayers{{}, *b};
        else
            out->area = out->area.union_with(*b);
        out->ids.push_back(id);
    }
    return out;
}

}  // namespace brendosta::render
