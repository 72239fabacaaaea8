// A pattern becomes one tile image placed on the layer: the pattern's own picture when its content is a
// lone raster that fits the tile, otherwise the content rendered once per import and scale.
#include <algorithm>
#include <cmath>

#include "geom/affine.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/image_shader.h"
#include "render/render.h"
#include "svg/image_size.h"
#include "svg/import_layers.h"
#include "svg/values.h"

namespace brendosta::svg {

namespace {

constexpr double kImageFit = 0.001;
constexpr double kPlacement = 0.001;
constexpr int kMaxTileSide = 2048;
constexpr int kMaxLoneImageGroups = 16;

bool finite_affine(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

bool near(double x, double y, double tol) {
    return std::abs(x - y) <= (std::abs(x) + 1) * tol;
}

bool affine_near(const geom::Affine& x, const geom::Affine& y, double tol) {
    return near(x.a, y.a, tol) && near(x.b, y.b, tol) && near(x.c, y.c, tol) && near(x.d, y.d, tol) &&
           near(x.e, y.e, tol) && near(x.f, y.f, tol);
}

// The lone raster of the content, with its pixels-to-tile transform.
const ImageNode* lone_image(const Group& content) {
    const Group* g = &content;
    for (int depth = 0;; ++depth) {
        if (g->children.size() != 1) return nullptr;
        const Node& only = g->children[0];
        if (const auto* im = std::get_if<ImageNode>(&only.value))
            return im->visible && !im->nested && !im->data.empty() ? im : nullptr;
        const auto* sub = std::get_if<Group>(&only.value);
        if (!sub || depth >= kMaxLoneImageGroups || sub->opacity < 1 || sub->clip_path || sub->mask ||
            !sub->filters.empty())
            return nullptr;
        g = sub;
    }
}

// The tile raster repeated over the whole layer box: `to_layer` maps tile pixels to layer units, the
// picture has `density` pixels per layer unit (bounded by the tile side limit).
template <typename Store>
std::optional<model::Paint> cover_paint(SvgImportContext&, const render::Pixmap& tile,
                                        const geom::Affine& to_layer, const PaintPlacement& placement,
                                        double density, double opacity, Store&& store) {
    if (!tile.valid() || !(placement.width > 0) || !(placement.height > 0)) return std::nullopt;
    if (std::abs(to_layer.determinant()) < 1e-12 || !finite_affine(to_layer)) return std::nullopt;
    double d =
        std::min({std::max(density, 0.01), kMaxTileSide / placement.width, kMaxTileSide / placement.height});
    const double cw = std::max(std::ceil(placement.width * d), 1.0),
                 ch = std::max(std::ceil(placement.height * d), 1.0);
    render::Pixmap cover(static_cast<std::uint32_t>(cw), static_cast<std::uint32_t>(ch));
    if (!cover.valid()) return std::nullopt;
    const geom::Affine back =
        to_layer.inverse() * geom::Affine::scale(placement.width / cw, placement.height / ch);
    const double tw = tile.width, th = tile.height;
    auto wrap = [](double v, double period) {
        double r = std::fmod(v, period);
        return r < 0 ? r + period : r;
    };
    for (std::uint32_t y = 0; y < cover.height; ++y)
        for (std::uint32_t x = 0; x < cover.width; ++x) {
            geom::Point p = back.apply(geom::Point{x + 0.5, y + 0.5});
            double u = wrap(p.x - 0.5, tw), v = wrap(p.y - 0.5, th);
            auto x0 = static_cast<std::uint32_t>(std::min(std::floor(u), tw - 1));
            auto y0 = static_cast<std::uint32_t>(std::min(std::floor(v), th - 1));
            std::uint32_t x1 = (x0 + 1) % tile.width, y1 = (y0 + 1) % tile.height;
            double fx = u - x0, fy = v - y0;
            const std::uint8_t* a = tile.pixel(x0, y0);
            const std::uint8_t* b = tile.pixel(x1, y0);
            const std::uint8_t* c = tile.pixel(x0, y1);
            const std::uint8_t* e = tile.pixel(x1, y1);
            std::uint8_t* out = cover.pixel(x, y);
            for (int k = 0; k < 4; ++k) {
                double top = a[k] + (b[k] - a[k]) * fx, bottom = c[k] + (e[k] - c[k]) * fx;
                out[k] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(top + (bottom - top) * fy), 0L, 255L));
            }
        }
    std::string key = store(cover);
    if (key.empty()) return std::nullopt;
    model::Paint out;
    out.opacity = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
    model::ImagePaint image;
    image.image = key;
    // The picture covers the layer exactly.
    image.scale_mode = model::ImageScaleMode::crop;
    image.crop = geom::Affine::identity();
    out.kind = std::move(image);
    return out;
}

// Whether everything the group draws lies inside `box` under `to_box`; text and deep nesting count as
// reaching out.
bool drawn_inside(const Group& g, const geom::Affine& to_box, const geom::Rect& box, int depth) {
    if (depth > 32) return false;
    for (const Node& child : g.children) {
        std::optional<geom::Rect> b;
        if (const auto* p = std::get_if<PathNode>(&child.value)) {
            geom::Rect r = p->bounds;
            if (p->stroke) r = r.inflate(p->stroke->width, p->stroke->width);  // joins and caps reach further
            b = geom::transform_rect_bounds(r, to_box * p->transform);
        } else if (const auto* im = std::get_if<ImageNode>(&child.value)) {
            b = geom::transform_rect_bounds(im->view, to_box * im->transform);
        } else if (const auto* sub = std::get_if<Group>(&child.value)) {
            if (!drawn_inside(*sub, to_box, box, depth + 1)) return false;
            continue;
        } else {
            return false;
        }
        if (!(b->x0 >= box.x0 && b->y0 >= box.y0 && b->x1 <= box.x1 && b->y1 <= box.y1)) return false;
    }
    return true;
}

// The nodes of a tree, counted up to a bound.
std::uint64_t tree_size(const Group& g, int depth) {
    if (depth > 64) return kMaxPatternLayers;
    std::uint64_t n = 0;
    for (const Node& child : g.children) {
        n += 1;
        if (const auto* sub = std::get_if<Group>(&child.value)) n += tree_size(*sub, depth + 1);
        if (n >= kMaxPatternLayers) return kMaxPatternLayers;
    }
    return n;
}

// A lone raster of the content that lies within its tile: its pixel size and pixels-to-tile transform.
struct LonePicture {
    const ImageNode* image = nullptr;
    double iw = 0, ih = 0;
    geom::Affine to_tile;
};

std::optional<LonePicture> lone_picture(const Pattern& pattern, const geom::Affine& content, double tw,
                                        double th) {
    const ImageNode* lone = pattern.root ? lone_image(*pattern.root) : nullptr;
    if (!lone) return std::nullopt;
    // The picture's own pixels, placed in the element's box by its preserveAspectRatio.
    LonePicture out{lone, lone->view.width(), lone->view.height(), {}};
    if (auto size = raster_size(lone->data); size && size->first > 0 && size->second > 0) {
        out.iw = size->first;
        out.ih = size->second;
    }
    if (!(out.iw > 0 && out.ih > 0 && lone->view.width() > 0 && lone->view.height() > 0)) return std::nullopt;
    out.to_tile = content * lone->transform * geom::Affine::translate(lone->view.x0, lone->view.y0) *
                  view_box_transform(ViewBox{0, 0, out.iw, out.ih}, lone->aspect, lone->view.width(),
                                     lone->view.height());
    geom::Rect b = geom::transform_rect_bounds({0, 0, out.iw, out.ih}, out.to_tile);
    if (!(b.x0 >= -kImageFit && b.x1 < tw + kImageFit && b.y0 >= -kImageFit && b.y1 < th + kImageFit))
        return std::nullopt;
    return out;
}

// Where the tiles lie: `m` maps tile space (the first tile is 0..tw x 0..th) into the layer box, `content`
// the content's coordinates into tile space.
struct TileGeometry {
    geom::Affine m;
    double tw = 0, th = 0;
    geom::Affine content;
};

std::optional<TileGeometry> tile_geometry(const Pattern& pattern, const PaintPlacement& placement) {
    geom::Rect tile = pattern.rect;
    TileGeometry out;
    const geom::Rect& bb = placement.bbox;
    if (pattern.units == Units::object_bounding_box)
        tile = {bb.x0 + tile.x0 * bb.width(), bb.y0 + tile.y0 * bb.height(), bb.x0 + tile.x1 * bb.width(),
                bb.y0 + tile.y1 * bb.height()};
    if (pattern.content_units == Units::object_bounding_box)
        out.content = geom::Affine::scale(bb.width(), bb.height());
    out.tw = tile.width();
    out.th = tile.height();
    if (!(out.tw > 0) || !(out.th > 0) || !std::isfinite(out.tw) || !std::isfinite(out.th))
        return std::nullopt;
    if (pattern.view_box)
        out.content = view_box_transform(*pattern.view_box, pattern.view_aspect, out.tw, out.th);
    out.m = placement.transform * pattern.transform * geom::Affine::translate(tile.x0, tile.y0);
    if (!finite_affine(out.m) || std::abs(out.m.a * out.m.d - out.m.b * out.m.c) < 1e-12) return std::nullopt;
    return out;
}

// How far into its period an offset lies, as the nearer of the two distances to a period's start (0..0.5).
double phase(double offset, double period) {
    double r = std::fmod(offset, period);
    if (r < 0) r += period;
    r /= period;
    return std::min(r, 1 - r);
}

bool upright(const geom::Affine& m) {
    return std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9 && m.a > 0 && std::abs(m.a - m.d) < 1e-6 * m.a;
}

// Tiles that stand upright from the layer's corner: what the image and pattern paints can hold.
bool cornered(const TileGeometry& g) {
    return upright(g.m) && phase(g.m.e, g.m.a * g.tw) <= 0.001 && phase(g.m.f, g.m.d * g.th) <= 0.001;
}

// The indices of the tiles that touch the layer box.
struct TileRange {
    double i0 = 0, i1 = -1, j0 = 0, j1 = -1;
    double count() const { return i1 < i0 || j1 < j0 ? 0 : (i1 - i0 + 1) * (j1 - j0 + 1); }
};

TileRange tiles_over(const TileGeometry& g, const PaintPlacement& placement) {
    geom::Rect b = geom::transform_rect_bounds({0, 0, placement.width, placement.height}, g.m.inverse());
    TileRange r;
    r.i0 = std::floor(b.x0 / g.tw + 1e-6);
    r.i1 = std::ceil(b.x1 / g.tw - 1e-6) - 1;
    r.j0 = std::floor(b.y0 / g.th + 1e-6);
    r.j1 = std::ceil(b.y1 / g.th - 1e-6) - 1;
    if (!std::isfinite(r.i0) || !std::isfinite(r.i1) || !std::isfinite(r.j0) || !std::isfinite(r.j1))
        return {};
    return r;
}

// The layer a pattern paint repeats: a frame of the tile's size holding the tile's content, in a group of
// sources drawn at no opacity under the import's frame. One per pattern and tile size.
std::optional<model::NodeId> pattern_source(SvgImportContext& ctx, const Pattern& pattern,
                                            const geom::Affine& content, double tw, double th) {
    if (!ctx.pattern_sources_parent || ctx.pattern_depth > 0) return std::nullopt;
    const auto memo_key = std::make_tuple(static_cast<const void*>(&pattern), content.a, content.d, tw, th);
    if (auto it = ctx.pattern_sources.find(memo_key); it != ctx.pattern_sources.end()) return it->second;
    if (!ctx.pattern_sources_group) {
        ctx.pattern_sources_group =
            add_wrapper_group(ctx, *ctx.pattern_sources_parent, "Pattern sources", false);
        if (!ctx.pattern_sources_group) return std::nullopt;
        // Only the pattern paints draw them.
        if (model::Node* n = model::node_mut(*ctx.document, *ctx.pattern_sources_group)) n->opacity = 0;
    }
    model::Node frame = model::new_node(model::take_new_id(*ctx.document), model::Frame{},
                                        layer_name_from_id(pattern.id, "Pattern"), tw, th);
    frame.fills.clear();
    frame.strokes.clear();
    frame.clip = true;  // content past the tile is cut there
    auto id = add_imported_layer(ctx, std::move(frame), *ctx.pattern_sources_group);
    if (!id) return std::nullopt;
    ++ctx.pattern_depth;
    import_svg_group(ctx, *pattern.root, *id, content, 1);
    --ctx.pattern_depth;
    ctx.pattern_sources.emplace(memo_key, *id);
    return id;
}

}  // namespace

bool pattern_needs_layers(const SvgImportContext& ctx, const Pattern& pattern,
                          const PaintPlacement& placement) {
    if (!pattern.root || ctx.pattern_depth > 0) return false;
    auto g = tile_geometry(pattern, placement);
    if (!g) return false;
    auto lone = lone_picture(pattern, g->content, g->tw, g->th);
    const double copies = tiles_over(*g, placement).count();
    if (cornered(*g)) {
        // Upright tiles from the corner: a picture spanning its tile is tiled by the image paint, and
        // drawn content by a rendered tile; a picture with room around it needs the copies.
        if (!lone || copies <= 1) return false;
        geom::Rect b = geom::transform_rect_bounds({0, 0, lone->iw, lone->ih}, lone->to_tile);
        geom::Affine q = g->m * lone->to_tile;
        return !(std::abs(b.width() - g->tw) < 0.001 * g->tw &&
                 std::abs(b.height() - g->th) < 0.001 * g->th && upright(q));
    }
    // One upright copy of a lone picture is that picture placed: the image paint holds it.
    return !(copies == 1 && upright(g->m) && lone);
}

bool import_pattern_layers(SvgImportContext& ctx, const Pattern& pattern, double opacity,
                           const PaintPlacement& placement, const model::Node& shape, model::NodeId parent,
                           std::uint64_t depth) {
    auto g = tile_geometry(pattern, placement);
    if (!g || !pattern.root) return false;
    const TileRange range = tiles_over(*g, placement);
    if (range.count() > kMaxPatternCopies) {
        add_import_note(ctx,
                        std::string(interface_text(
                            "a pattern needing more than 1000 copies of its tile was drawn as a picture")));
        return false;
    }
    if (range.count() == 0) return true;  // no tile touches the layer: nothing is painted
    // All the copies of one import share a bound, so that patterns never crowd out the drawing itself.
    const double cost = range.count() * (static_cast<double>(tree_size(*pattern.root, 0)) + 2);
    if (cost > static_cast<double>(kMaxPatternLayers - std::min(ctx.pattern_layers, kMaxPatternLayers))) {
        add_import_note(
            ctx, std::string(interface_text("patterns past 20000 layers in all were drawn as pictures")));
        return false;
    }
    ctx.pattern_layers += static_cast<std::uint64_t>(cost);
    auto group = add_wrapper_group(ctx, parent, "Pattern", false);
    if (!group) return true;
    if (model::Node* n = model::node_mut(*ctx.document, *group))
        n->opacity = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
    // The painted area clips every copy.
    model::Node area = shape;
    area.id = model::take_new_id(*ctx.document);
    area.name = "Shape";
    area.is_mask = true;
    area.mask_type = model::MaskType::vector;
    area.strokes.clear();
    area.effects.clear();
    if (!add_imported_layer(ctx, std::move(area), *group)) return true;
    // Content within its tile needs no cut there, which spares the seams of cut edges side by side.
    const bool inside = drawn_inside(*pattern.root, g->content, {0, 0, g->tw, g->th}, 0);
    ++ctx.pattern_depth;
    for (double j = range.j0; j <= range.j1; ++j)
        for (double i = range.i0; i <= range.i1; ++i) {
            if (ctx.layers_created >= kMaxImportedLayers) break;
            const geom::Affine to_frame =
                shape.transform * g->m * geom::Affine::translate(i * g->tw, j * g->th);
            auto cell = add_wrapper_group(ctx, *group, "Tile", true);
            if (!cell) break;
            // Content past its tile is cut off there.
            if (auto clip = inside ? std::nullopt : add_wrapper_group(ctx, *cell, "Clip path", true)) {
                if (model::Node* n = model::node_mut(*ctx.document, *clip)) {
                    n->is_mask = true;
                    n->mask_type = model::MaskType::vector;
                }
                model::Node box = model::new_node(model::take_new_id(*ctx.document), model::Rectangle{},
                                                  "Rectangle", g->tw, g->th);
                box.transform = to_frame;
                box.strokes.clear();
                add_imported_layer(ctx, std::move(box), *clip);
                finish_import_group(ctx, *clip);
            }
            import_svg_group(ctx, *pattern.root, *cell, to_frame * g->content, depth + 2);
            finish_import_group(ctx, *cell);
        }
    --ctx.pattern_depth;
    finish_import_group(ctx, *group);
    return true;
}

std::optional<model::Paint> import_pattern_paint(SvgImportContext& ctx, const Pattern& pattern,
                                                 double opacity, const PaintPlacement& placement) {
    if (!pattern.root) return std::nullopt;
    geom::Rect tile = pattern.rect;
    geom::Affine content_scale;
    const geom::Rect& bb = placement.bbox;
    if (pattern.units == Units::object_bounding_box)
        tile = {bb.x0 + tile.x0 * bb.width(), bb.y0 + tile.y0 * bb.height(), bb.x0 + tile.x1 * bb.width(),
                bb.y0 + tile.y1 * bb.height()};
    if (pattern.content_units == Units::object_bounding_box)
        content_scale = geom::Affine::scale(bb.width(), bb.height());
    const double tw = tile.width(), th = tile.height();
    if (!(tw > 0) || !(th > 0) || !std::isfinite(tw) || !std::isfinite(th)) return std::nullopt;
    if (pattern.view_box) content_scale = view_box_transform(*pattern.view_box, pattern.view_aspect, tw, th);
    const geom::Affine m =
        placement.transform * pattern.transform * geom::Affine::translate(tile.x0, tile.y0);
    if (!finite_affine(m) || std::abs(m.a * m.d - m.b * m.c) < 1e-12) return std::nullopt;

    // The content drawn once into a tile raster of w x h pixels, g pixels per tile unit.
    const double s = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    const double g = std::min(kMaxTileSide / std::max(tw, th), std::isfinite(s) ? std::max(2 * s, 0.01) : 2);
    const double w = std::max(std::ceil(g * tw), 1.0), h = std::max(std::ceil(g * th), 1.0);
    auto render_tile = [&]() -> std::optional<render::Pixmap> {
        if (ctx.pattern_depth > 1 || !(w <= kMaxTileSide) || !(h <= kMaxTileSide)) return std::nullopt;
        model::Document scratch = model::new_document("Pattern");
        model::NodeId page = model::add_page(scratch, "Page 1");
        auto frame = model::add_new_node(scratch, page, model::Frame{}, "Tile", 0, 0, tw, th);
        if (!frame) return std::nullopt;
        model::node_mut(scratch, *frame)->fills.clear();
        // The tree's transforms are absolute already: wrappers need no folding.
        SvgImportContext nested = new_nested_import_context(scratch);
        nested.pattern_depth = ctx.pattern_depth + 1;
        nested.families_listed = ctx.families_listed;
        nested.installed_families = ctx.installed_families;
        // One layer budget for the whole import, pattern tiles included.
        nested.layers_created = ctx.layers_created;
        import_svg_group(nested, *pattern.root, *frame, content_scale, 0);
        ctx.layers_created = nested.layers_created;
        for (const std::string& note : nested.notes)
            add_import_note(ctx, note);
        render::Pixmap pixmap(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        if (!pixmap.valid()) return std::nullopt;
        const model::NodeId ids[] = {*frame};
        render::render_into_pixmap(scratch, ids, render::RenderView{0, 0, g, pixmap.width, pixmap.height},
                                   pixmap);
        return pixmap;
    };
    auto store = [&](const render::Pixmap& pixmap) -> std::string {
        auto png = render::encode_png(pixmap);
        if (!png) return {};
        return store_import_image(*ctx.document,
                                  std::string_view(reinterpret_cast<const char*>(png->data()), png->size()),
                                  pixmap.width, pixmap.height);
    };

    // The layer's tiles start at its corner and stand upright: a pattern whose tiles start elsewhere, or
    // turn or lean, and that is not drawn as layers, is one picture of the whole layer, tiled here.
    const bool is_upright = upright(m);
    const bool is_cornered = is_upright && phase(m.e, m.a * tw) <= 0.001 && phase(m.f, m.d * th) <= 0.001;
    if (!is_cornered) {
        geom::Rect layer_in_tiles =
            geom::transform_rect_bounds({0, 0, placement.width, placement.height}, m.inverse());
        bool single =
            std::floor(layer_in_tiles.x0 / tw + 1e-6) == std::ceil(layer_in_tiles.x1 / tw - 1e-6) - 1 &&
            std::floor(layer_in_tiles.y0 / th + 1e-6) == std::ceil(layer_in_tiles.y1 / th - 1e-6) - 1;
        if (!single || !is_upright) {
            auto tile_pixels = render_tile();
            if (!tile_pixels) return std::nullopt;
            if (auto p = cover_paint(ctx, *tile_pixels, m * geom::Affine::scale(tw / w, th / h), placement,
                                     s > 0 ? g / s : 2, opacity, store))
                return p;
            return std::nullopt;
        }
    }

    // The tile image: key, pixel size and pixels-to-tile transform.
    std::string key;
    double iw = 0, ih = 0;
    geom::Affine t;
    if (auto lone = lone_picture(pattern, content_scale, tw, th)) {
        iw = lone->iw;
        ih = lone->ih;
        key = store_import_image(*ctx.document, lone->image->data, iw, ih);
        t = lone->to_tile;
    }
    // Drawn content on upright tiles from the corner: the pattern paint repeats a layer holding it.
    const double k = m.a;
    if (key.empty() && is_cornered && k >= 0.01 && k <= 100)
        if (auto source = pattern_source(ctx, pattern, content_scale, tw, th)) {
            model::Paint out;
            out.opacity = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
            model::PatternPaint pp;
            pp.source = *source;
            pp.scale = k;
            out.kind = std::move(pp);
            return out;
        }
    if (key.empty()) {
        auto memo_key = std::make_tuple(static_cast<const void*>(&pattern), g, bb.width(), bb.height());
        if (auto it = ctx.pattern_tiles.find(memo_key); it != ctx.pattern_tiles.end()) {
            key = it->second;
        } else {
            auto pixmap = render_tile();
            if (!pixmap) return std::nullopt;
            key = store(*pixmap);
            if (key.empty()) return std::nullopt;
            ctx.pattern_tiles.emplace(memo_key, key);
        }
        iw = w;
        ih = h;
        t = geom::Affine::scale(tw / w, th / h);
    }

    // Which copies of the tile touch the layer.
    geom::Rect b1 = geom::transform_rect_bounds({0, 0, iw, ih}, t);
    geom::Rect b2 = geom::transform_rect_bounds({0, 0, placement.width, placement.height}, m.inverse());
    double i0 = std::ceil((b2.x0 - b1.x1) / tw + 1e-6), i1 = std::floor((b2.x1 - b1.x0) / tw - 1e-6);
    double j0 = std::ceil((b2.y0 - b1.y1) / th + 1e-6), j1 = std::floor((b2.y1 - b1.y0) / th - 1e-6);
    if (!(i1 >= i0) || !(j1 >= j0)) return std::nullopt;

    model::Paint out;
    out.opacity = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
    model::ImagePaint image;
    image.image = key;
    if (i0 == i1 && j0 == j1) {
        geom::Affine p = m * geom::Affine::translate(i0 * tw, j0 * th) * t;
        for (auto mode : {model::ImageScaleMode::fill, model::ImageScaleMode::fit}) {
            image.scale_mode = mode;
            if (affine_near(p,
                            render::image_paint_transform(image, iw, ih, placement.width, placement.height),
                            kPlacement)) {
                out.kind = std::move(image);
                return out;
            }
        }
        image.scale_mode = model::ImageScaleMode::crop;
        geom::Affine n = geom::Affine::scale(1 / std::max(iw, 1e-9), 1 / std::max(ih, 1e-9));
        image.crop = n * p.inverse() * geom::Affine::scale(placement.width, placement.height);
        out.kind = std::move(image);
        return out;
    }
    geom::Affine q = m * t;
    double mm = q.a;
    bool tiles = std::abs(b1.width() - tw) < 0.001 * tw && std::abs(b1.height() - th) < 0.001 * th &&
                 std::abs(q.b) < 1e-9 && std::abs(q.c) < 1e-9 && mm > 0 && std::abs(mm - q.d) < 1e-6 * mm;
    if (!tiles) {
        add_import_note(ctx,
                        std::string(interface_text("a rotated, skewed or spaced-out pattern was left out")));
        return std::nullopt;
    }
    image.scale_mode = model::ImageScaleMode::tile;
    image.scale = mm;
    out.kind = std::move(image);
    return out;
}

}  // namespace brendosta::svg
