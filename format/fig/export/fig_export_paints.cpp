/*
 * Turns the model's paints and effects into the Kiwi values that the fig format stores. A paint
 * list is walked in order and gives one object per paint that can be written; an effect gives one
 * object of its own. Image data goes by digest: the paint holds the hash, while the bytes gather
 * in the exporter's image list, shared by stored images and rendered pattern cells. Losses are
 * reported through export notes on the same exporter. Variable bindings are looked up by the
 * paint's or effect's place in the model's list, so that place has to be passed in unchanged.
 */
#include <cmath>

#include "base/hash.h"
#include "format/fig/export/fig_exporter.h"

namespace brendosta::format::fig {

namespace {

// Builds the map from the gradient's unit square to the space of its handles, then returns the
// inverse. Column u runs along the gradient, v runs across it, and o is where the square's corner
// (0,0) lands. For a linear gradient (0,0.5) lands on from, (1,0.5) on to and (0,1) on width. For
// the other kinds the centre (0.5,0.5) lands on from, (1,0.5) on to and (0.5,1) on width.
geom::Affine gradient_matrix(FigExporter& ex, const model::Gradient& g) {
    const geom::Point f = g.from, t = g.to, w = g.width;
    double ux, uy, vx, vy, ox, oy;
    if (g.kind == model::GradientKind::linear) {
        ux = t.x - f.x, uy = t.y - f.y;
        vx = 2 * (w.x - f.x), vy = 2 * (w.y - f.y);
        // With from (0,0), to (1,0) and width (0,1), u is (1,0), v is (0,2) and o is (0,-1). The
        // inverse then sends y to 0.5y + 0.5, so from comes out at (0,0.5).
        ox = 2 * f.x - w.x, oy = 2 * f.y - w.y;
    } else {
        ux = 2 * (t.x - f.x), uy = 2 * (t.y - f.y);
        vx = 2 * (w.x - f.x), vy = 2 * (w.y - f.y);
        ox = f.x - (t.x - f.x) - (w.x - f.x), oy = f.y - (t.y - f.y) - (w.y - f.y);
    }
    const double det = ux * vy - uy * vx;
    const bool finite = std::isfinite(ux) && std::isfinite(uy) && std::isfinite(vx) && std::isfinite(vy) &&
                        std::isfinite(ox) && std::isfinite(oy);
    // Handles on one line make det zero, and the divisions below would give infinities. The
    // comparison is negated so that a NaN det, which finite but huge handles can produce, fails it
    // too. Identity is what a gradient from (0,0.5) to (1,0.5) with its width handle at (0,1)
    // would give.
    if (!finite || !(std::abs(det) > 1e-12)) {
        add_export_note(ex, "gradients with handles on one line were written with the default direction");
        return geom::Affine::identity();
    }
    // Our Affine's (a, c, e / b, d, f) are the rows m00 m01 m02 / m10 m11 m12.
    geom::Affine m;
    // The 2x2 part is the usual inverse over det; e and f are set so that o maps back to (0,0).
    m.a = vy / det;
    m.c = -vx / det;
    m.e = (vx * oy - vy * ox) / det;
    m.b = -uy / det;
    m.d = ux / det;
    m.f = (uy * ox - ux * oy) / det;
    return m;
}

// The digest of image bytes, which the file carries once.
std::string intern_image(FigExporter& ex, std::shared_ptr<const model::ImageBytes> bytes) {
    // The hash has to be taken before bytes is moved into the list below. The pointer is read at
    // once, so it must not be null.
    const std::string hex =
        base::sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    bool known = false;
    // Equal digests count as equal bytes, so a second copy is not added. The list stays in order
    // of first use.
    for (const auto& [d, _] : ex.images)
        if (d == hex) known = true;
    if (!known) ex.images.emplace_back(hex, std::move(bytes));
    return hex;
}

// Looks a stored image up by its model key and returns its digest, or nothing if there is no image
// to write. The outcome is cached per key either way, so a missing or oversized image raises its
// note on the first use and a large one is hashed once however many paints use it.
std::optional<std::string> image_digest(FigExporter& ex, const std::string& key) {
    if (auto it = ex.image_cache.find(key); it != ex.image_cache.end()) return it->second;
    std::optional<std::string> digest;
    const model::StoredImage* stored = ex.doc.images.find(key);
    if (stored == nullptr || !stored->bytes) {
        add_export_note(ex, "image fills whose image isn't in the document were written without one");
    } else if (stored->bytes.size() > 268435456) {
        // The limit is 256 * 1024 * 1024 = 268435456 bytes, and an image of exactly that size
        // still passes.
        add_export_note(ex, "images larger than 256 MB were left out");
    } else {
        digest = intern_image(ex, stored->bytes.shared());
    }
    ex.image_cache.emplace(key, digest);
    return digest;
}

// Packs 64 hex digits into 32 bytes, two digits at a time: "0f" becomes 15 and "ff" becomes 255.
// No digest gives an empty byte string, which is how a paint without its image is written.
KiwiValue hash_bytes(const std::optional<std::string>& hex) {
    KiwiBytes out;
    if (hex && hex->size() == 64)
        for (std::size_t i = 0; i < 64; i += 2)
            out.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex->substr(i, 2), nullptr, 16)));
    return KiwiValue{std::move(out)};
}

// Writes one paint, or returns nothing for a pattern that has no usable tile. The pair of is_fill
// and index is the key into the bindings, so index must be the paint's place in the model's list.
// The branches below rely on tile being set just for patterns: a pattern either returns early or
// takes the tile branch, which leaves images for the last one.
std::optional<KiwiValue> write_fig_paint(FigExporter& ex, const model::Paint& paint, std::uint64_t index,
                                         bool is_fill, const FigBindings& bindings) {
    std::optional<FigPatternTile> tile;
    if (const auto* pattern = model::paint_if<model::PatternPaint>(&paint.kind)) {
        // The format has no patterns: the nearest is its cell as a tiled image, which looks the same.
        if (ex.tiles) tile = (*ex.tiles)(*pattern, ex.paint_box.x, ex.paint_box.y);
        if (!tile || tile->png.empty() || tile->png.size() > 268435456) {
            add_export_note(ex, "pattern fills that draw nothing were left out");
            return std::nullopt;
        }
        add_export_note(ex, "pattern fills were written as tiled images of their cells");
    }
    KiwiObject o = take_fig_object(8);
    add_fig_field(o, "visible", fig_bool(paint.visible));
    add_fig_field(o, "blendMode", fig_enum(fig_blend_mode_name(paint.blend)));
    double opacity = paint.opacity;
    if (const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind)) {
        add_fig_field(o, "type", fig_enum("SOLID"));
        model::Color c = solid->color;
        // The colour's alpha is folded into the paint's opacity and then reset to 1, or it would
        // count twice. Opacity 0.5 with alpha 0.5 is written as opacity 0.25 and an opaque colour.
        opacity = static_cast<double>(paint.opacity) * static_cast<double>(c.a);
        c.a = 1;
        add_fig_field(o, "color", fig_color_value(c));
        if (auto it = bindings.paint_colors.find({is_fill, index}); it != bindings.paint_colors.end())
            add_fig_field(o, "colorVar", it->second);
    } else if (const auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        static constexpr std::array<std::string_view, 4> kTypes = {"GRADIENT_LINEAR", "GRADIENT_RADIAL",
                                                                   "GRADIENT_ANGULAR", "GRADIENT_DIAMOND"};
        // The table must follow the order of the GradientKind enum; the remainder keeps the index
        // inside it.
        add_fig_field(o, "type", fig_enum(kTypes[static_cast<std::size_t>(g->kind) % 4]));
        KiwiArray stops;
        for (const auto& s : g->stops)
            stops.push_back(
                fig_object({{"color", fig_color_value(s.color)}, {"position", fig_float(s.position)}}));
        add_fig_field(o, "stops", KiwiValue{std::move(stops)});
        add_fig_field(o, "transform", fig_matrix_value(gradient_matrix(ex, *g)));
        // Keys sort by fill flag, paint, then stop, so the search from stop 0 finds this paint's
        // first binding whichever stop it is on. If just stop 2 of paint 1 is bound, it lands on
        // {is_fill, 1, 2}. The key has to be checked afterwards, as the search may run on into the
        // next paint.
        auto first = bindings.stop_colors.lower_bound({is_fill, index, 0});
        if (first != bindings.stop_colors.end() && std::get<0>(first->first) == is_fill &&
            std::get<1>(first->first) == index) {
            KiwiArray vars;
            // Once one stop is bound, the full list is written again with colour and position, and
            // colorVar is added just to the bound stops.
            for (std::size_t j = 0; j < g->stops.size(); ++j) {
                KiwiObject s = fig_fields({{"color", fig_color_value(g->stops[j].color)}});
                if (auto it = bindings.stop_colors.find({is_fill, index, j});
                    it != bindings.stop_colors.end())
                    add_fig_field(s, "colorVar", it->second);
                add_fig_field(s, "position", fig_float(g->stops[j].position));
                vars.push_back(fig_object(std::move(s)));
            }
            add_fig_field(o, "stopsVar", KiwiValue{std::move(vars)});
        }
    } else if (tile) {
        add_fig_field(o, "type", fig_enum("IMAGE"));
        // This moves the PNG out of the tile, but tile->scale stays readable for the field below.
        const std::string hex =
            intern_image(ex, std::make_shared<const model::ImageBytes>(std::move(tile->png)));
        add_fig_field(o, "image", fig_object({{"hash", hash_bytes(hex)}, {"name", fig_str_value("")}}));
        add_fig_field(o, "imageScaleMode", fig_enum("TILE"));
        add_fig_field(o, "rotation", fig_float(0));
        add_fig_field(o, "scale", fig_float(tile->scale));
    } else {
        const auto& image = model::paint_get<model::ImagePaint>(paint.kind);
        add_fig_field(o, "type", fig_enum("IMAGE"));
        const auto& f = image.filters;
        const float values[] = {f.exposure, f.contrast,   f.saturation, f.temperature,
                                f.tint,     f.highlights, f.shadows};
        // The negated test also reports a NaN value as an adjustment.
        for (float v : values)
            if (!(v == 0))
                add_export_note(ex, "image adjustments (exposure, contrast, \xE2\x80\xA6) were left out");
        add_fig_field(
            o, "image",
            fig_object({{"hash", hash_bytes(image_digest(ex, image.image))}, {"name", fig_str_value("")}}));
        static constexpr std::array<std::string_view, 4> kModes = {"FILL", "FIT", "STRETCH", "TILE"};
        add_fig_field(o, "imageScaleMode", fig_enum(kModes[static_cast<std::size_t>(image.scale_mode) % 4]));
        // The low two bits count quarter turns, so 3 gives 270 degrees and 5 wraps round to 90.
        add_fig_field(o, "rotation", fig_float(90.0 * static_cast<double>(image.rotation & 3)));
        add_fig_field(o, "scale", fig_float(image.scale));
        if (image.scale_mode == model::ImageScaleMode::crop && image.crop)
            add_fig_field(o, "transform", fig_matrix_value(*image.crop));
    }
    add_fig_field(o, "opacity", fig_float(opacity));
    return fig_object(std::move(o));
}

}  // namespace

KiwiValue write_fig_paint_list(FigExporter& ex, const std::vector<model::Paint>& paints, bool is_fill,
                               const FigBindings& bindings) {
    KiwiArray out = take_fig_array(paints.size());
    // The index is the place in the input, not in the output. If a pattern at 0 is dropped, the
    // solid paint at 1 still finds its binding under 1.
    for (std::size_t i = 0; i < paints.size(); ++i)
        if (auto p = write_fig_paint(ex, paints[i], i, is_fill, bindings)) out.push_back(std::move(*p));
    return KiwiValue{std::move(out)};
}

// Writes one effect: first its visibility and variable bindings, then the fields of its kind. The
// bindings are keyed by the effect's index and the model's field name, and the table pairs that
// name with the entry to write.
KiwiValue write_fig_effect(FigExporter& ex, const model::Effect& effect, std::uint64_t index,
                           const FigBindings& bindings) {
    KiwiObject o = fig_fields({{"visible", fig_bool(effect.visible)}});
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kVars = {
        {{"color", "colorVar"},
         {"radius", "radiusVar"},
         {"spread", "spreadVar"},
         {"offsetX", "xVar"},
         {"offsetY", "yVar"},
         {"startRadius", "startRadiusVar"}}};
    for (const auto& [field, entry] : kVars)
        if (auto it = bindings.effect_fields.find({index, std::string(field)});
            it != bindings.effect_fields.end())
            add_fig_field(o, std::string(entry), it->second);
    auto shadow = [&](std::string_view type, const model::Shadow& s) {
        add_fig_field(o, "type", fig_enum(type));
        add_fig_field(o, "color", fig_color_value(s.color));
        add_fig_field(o, "offset", fig_vector_value(s.offset.x, s.offset.y));
        add_fig_field(o, "radius", fig_float(s.radius));
        add_fig_field(o, "spread", fig_float(s.spread));
        add_fig_field(o, "blendMode", fig_enum(fig_blend_mode_name(s.blend)));
        add_fig_field(o, "showShadowBehindNode", fig_bool(s.show_behind));
    };
    auto blur = [&](std::string_view type, const model::Blur& b) {
        add_fig_field(o, "type", fig_enum(type));
        add_fig_field(o, "radius", fig_float(b.radius));
        // The start radius and the two offsets are written for progressive blurs alone; other
        // blurs keep just type and radius.
        if (b.blur_type == model::BlurType::progressive) {
            add_fig_field(o, "blurOpType", fig_enum("PROGRESSIVE"));
            add_fig_field(o, "startRadius", fig_float(b.start_radius));
            add_fig_field(o, "startOffset", fig_vector_value(b.start.x, b.start.y));
            add_fig_field(o, "endOffset", fig_vector_value(b.end.x, b.end.y));
        }
    };
    // The kind is picked at compile time. The last branch has no test of its own, so a new
    // alternative in the variant would land there and be treated as glass.
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, model::DropShadow>) {
                shadow("DROP_SHADOW", k);
            } else if constexpr (std::is_same_v<K, model::InnerShadow>) {
                shadow("INNER_SHADOW", k);
            } else if constexpr (std::is_same_v<K, model::LayerBlur>) {
                blur("FOREGROUND_BLUR", k);
            } else if constexpr (std::is_same_v<K, model::BackgroundBlur>) {
                blur("BACKGROUND_BLUR", k);
            } else if constexpr (std::is_same_v<K, model::Noise>) {
                static constexpr std::array<std::string_view, 3> kNoise = {"MONOTONE", "DUOTONE",
                                                                           "MULTITONE"};
                add_fig_field(o, "type", fig_enum("NOISE"));
                add_fig_field(o, "noiseType", fig_enum(kNoise[static_cast<std::size_t>(k.mode) % 3]));
                // Without a separate vertical size the noise is square: size 2 gives (2, 2).
                add_fig_field(o, "noiseSize", fig_vector_value(k.size, k.size_y.value_or(k.size)));
                add_fig_field(o, "density", fig_float(k.density));
                add_fig_field(o, "color", fig_color_value(k.color));
                add_fig_field(o, "secondaryColor", fig_color_value(k.secondary));
                add_fig_field(o, "opacity", fig_float(k.opacity));
                add_fig_field(o, "blendMode", fig_enum(fig_blend_mode_name(k.blend)));
            } else if constexpr (std::is_same_v<K, model::Texture>) {
                add_fig_field(o, "type", fig_enum("GRAIN"));
                add_fig_field(o, "noiseSize", fig_vector_value(k.size, k.size_y.value_or(k.size)));
                add_fig_field(o, "radius", fig_float(k.radius));
                add_fig_field(o, "clipToShape", fig_bool(k.clip_to_shape));
            } else {
                // The format's glass holds its frost; the rest is lost only where it is not the default.
                model::Glass plain;
                // Copying the frost into a default Glass makes the comparison ignore it, so the
                // note is raised just when some other setting differs.
                plain.frost = k.frost;
                if (!(k == plain)) add_export_note(ex, "glass effects keep only their frost");
                add_fig_field(o, "type", fig_enum("GLASS"));
                add_fig_field(o, "radius", fig_float(k.frost));
            }
        },
        effect.kind);
    return fig_object(std::move(o));
}

}  // namespace brendosta::format::fig
