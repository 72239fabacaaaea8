/*
 * Evaluates paint records into what drawing and labels need: colours, a gradient sampled at one
 * point, image placement and pattern tiling. The functions work from their arguments and constant
 * tables, so they share no state and need no order of calls. Gradient sampling first sorts and
 * clamps the stops, unless they are already in order, and the preview colour of a gradient is one
 * such sample. Bad stops, filters and sizes are dropped, clamped or replaced, while unknown names
 * and unusable pattern sizes give an empty result.
 */
#include "model/paint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/ascii.h"
#include "base/unicode.h"

namespace brendosta::model {

namespace {

// Letters and digits only, Unicode lower case: how preset names and labels are compared.
std::string preset_key(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    std::size_t pos = 0;
    while (const auto c = base::next_char(text, pos)) {
        if (base::is_alphabetic(*c) || base::is_numeric(*c)) base::append_utf8(kept, *c);
    }
    return base::to_lower(kept);
}

using base::ascii_alnum;
using base::ascii_lower;

// The label with its spaces removed, compared case-insensitively with an already lower-cased key.
bool label_matches(std::string_view label, std::string_view key) {
    std::size_t k = 0;
    for (char c : label) {
        if (c == ' ') continue;
        // Running out of key here rejects a label that merely starts with it: the key "color"
        // fails on the b of "Color burn".
        if (k >= key.size() || ascii_lower(c) != key[k]) return false;
        ++k;
    }
    return k == key.size();
}

float clamp_filter(float v) {
    // NaN would pass through std::clamp unchanged, so finiteness is tested first; an infinity
    // becomes 0, not the nearest limit.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

bool in_unit(float v) {
    return v >= 0 && v <= 1;
}

// True when sorted_gradient_stops would return the stops unchanged.
bool stops_clean_and_sorted(const std::vector<ColorStop>& stops) {
    // An empty list counts as unclean so that the caller takes the sorted copy, which supplies a
    // stop.
    if (stops.empty()) return false;
    float prev = 0;
    for (const ColorStop& s : stops) {
        const Color& c = s.color;
        if (!in_unit(s.position) || s.position < prev || !in_unit(c.r) || !in_unit(c.g) || !in_unit(c.b) ||
            !in_unit(c.a)) {
            return false;
        }
        prev = s.position;
    }
    return true;
}

constexpr Color kPlaceholderGrey{179 / 255.0f, 179 / 255.0f, 179 / 255.0f, 1.0f};

}  // namespace

Paint paint_solid(const Color& c) {
    Paint p;
    p.kind = SolidPaint{Color{c.r, c.g, c.b, 1.0f}};
    p.opacity = c.a;
    return p;
}

std::optional<Color> paint_solid_color(const Paint& p) {
    const auto* s = paint_if<SolidPaint>(&p.kind);
    if (!s) return std::nullopt;
    return color_with_alpha(s->color, s->color.a * p.opacity);
}

Color paint_preview_color(const Paint& p) {
    if (auto c = paint_solid_color(p)) return *c;
    // A gradient shows its colour at the start without the paint's opacity, unlike a solid, whose
    // alpha includes it.
    if (const auto* g = paint_if<Gradient>(&p.kind)) return gradient_color_at(*g, 0.0f);
    return kPlaceholderGrey;
}

std::string paint_kind_label(const Paint& p) {
    if (const auto* s = paint_if<SolidPaint>(&p.kind)) return color_to_hex6(s->color);
    if (const auto* g = paint_if<Gradient>(&p.kind)) {
        switch (g->kind) {
            case GradientKind::linear:
                return "Linear";
            case GradientKind::radial:
                return "Radial";
            case GradientKind::angular:
                return "Angular";
            case GradientKind::diamond:
                return "Diamond";
        }
        return "Linear";
    }
    return paint_is<ImagePaint>(p.kind) ? "Image" : "Pattern";
}

Gradient new_gradient(GradientKind kind, const Color& c) {
    Gradient g;
    g.kind = kind;
    g.stops = {{0.0f, Color{c.r, c.g, c.b, 1.0f}}, {1.0f, Color{c.r, c.g, c.b, 0.0f}}};
    g.to = {0.5, 1};
    if (kind == GradientKind::linear) {
        g.from = {0.5, 0};
        g.width = {-0.5, 0};
    } else {
        g.from = {0.5, 0.5};
        g.width = {1, 0.5};
    }
    return g;
}

std::vector<ColorStop> sorted_gradient_stops(const Gradient& g) {
    std::vector<ColorStop> stops;
    stops.reserve(g.stops.size());
    for (const ColorStop& s : g.stops) {
        if (!std::isfinite(s.position)) continue;
        stops.push_back({std::clamp(s.position, 0.0f, 1.0f), color_clamp(s.color)});
    }
    // Stability matters for stops that share a position, including those clamped together: 1 and
    // 1.5 both become 1 and keep their list order, which decides the colour on each side of a hard
    // edge.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const ColorStop& x, const ColorStop& y) { return x.position < y.position; });
    if (stops.empty()) stops.push_back({0.0f, Color{0, 0, 0, 1}});
    return stops;
}

Color gradient_color_at(const Gradient& g, float t) {
    // Renderers sample gradients often; stops that are already clean and in order are used in place.
    std::vector<ColorStop> cleaned;
    if (!stops_clean_and_sorted(g.stops)) cleaned = sorted_gradient_stops(g);
    // An empty copy signals that the original is usable; this works because sorted_gradient_stops
    // returns at least one stop.
    const std::vector<ColorStop>& stops = cleaned.empty() ? g.stops : cleaned;
    const float at = clamp_unit(t);
    Color result = stops.front().color;
    if (stops.front().position >= at || stops.size() == 1) return result;
    float prev = stops.front().position;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const ColorStop& s = stops[i];
        // With stops at 0.2 and 0.6, t = 0.3 gives a span of 0.4 and u = 0.25.
        if (s.position >= at) {
            const float span = s.position - prev;
            // Stops closer than this give the later colour rather than dividing by almost nothing.
            const float u = span > 1e-6f ? (at - prev) / span : 1.0f;
            return color_lerp(result, s.color, u);
        }
        result = s.color;
        prev = s.position;
    }
    return result;
}

bool filters_are_identity(const ImageFilters& f) {
    return f.exposure == 0 && f.contrast == 0 && f.saturation == 0 && f.temperature == 0 && f.tint == 0 &&
           f.highlights == 0 && f.shadows == 0;
}

ImageFilters clamp_filters(const ImageFilters& f) {
    // Values are matched to the fields by position, so this list must follow their order in
    // ImageFilters.
    return {clamp_filter(f.exposure),    clamp_filter(f.contrast), clamp_filter(f.saturation),
            clamp_filter(f.temperature), clamp_filter(f.tint),     clamp_filter(f.highlights),
            clamp_filter(f.shadows)};
}

std::optional<ImageFilters> image_filter_preset(std::string_view name) {
    const std::string key = preset_key(name);
    for (const BuiltinImagePreset& p : kBuiltinImagePresets) {
        // Both forms are tried because they can reduce differently: "blackAndWhite" gives
        // blackandwhite, "Black & white" gives blackwhite.
        if (preset_key(p.name) == key || preset_key(p.label) == key) return p.filters;
    }
    return std::nullopt;
}

geom::Affine image_crop_transform(const ImagePaint& p, double image_w, double image_h, double layer_w,
                                  double layer_h) {
    if (p.crop) {
        const geom::Affine& c = *p.crop;
        const bool finite = std::isfinite(c.a) && std::isfinite(c.b) && std::isfinite(c.c) &&
                            std::isfinite(c.d) && std::isfinite(c.e) && std::isfinite(c.f);
        if (finite && std::fabs(c.a) > 1e-9 && std::fabs(c.d) > 1e-9) return c;
    }
    // fmax drops a NaN operand, so a NaN or zero size turns into the lower bound instead of
    // spoiling the divisions below.
    double iw = std::fmax(image_w, 1.0);
    double ih = std::fmax(image_h, 1.0);
    // A negative odd rotation leaves -1, so the test is against 0 rather than 1.
    if (p.rotation % 2 != 0) std::swap(iw, ih);
    const double lw = std::fmax(layer_w, 1e-6);
    const double lh = std::fmax(layer_h, 1e-6);
    // The larger ratio makes the image cover the layer. A 200 by 100 image in a 100 by 100 layer
    // gives m = 1, an x scale of 0.5 and an x offset of 0.25: the middle half of the width shows.
    const double m = std::fmax(lw / iw, lh / ih);
    const double w = iw * m;
    const double h = ih * m;
    return {lw / w, 0, 0, lh / h, (w - lw) / (2 * w), (h - lh) / (2 * h)};
}

std::optional<PatternTileLayout> pattern_tile_layout(const PatternPaint& p, double source_w, double source_h,
                                                     double layer_w, double layer_h) {
    const double s = std::isfinite(p.scale) ? std::clamp(p.scale, 0.01, 100.0) : 1.0;
    const double sw = s * source_w;
    const double sh = s * source_h;
    if (!(std::isfinite(sw) && std::isfinite(sh) && sw > 1e-6 && sh > 1e-6)) return std::nullopt;
    auto spacing = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 10000.0) : 0.0; };
    const double cw = sw + spacing(p.spacing.x);
    const double ch = sh + spacing(p.spacing.y);

    PatternTileLayout out;
    out.scale = s;
    switch (p.tile) {
        case PatternTile::grid:
            out.offsets = {{0, 0}};
            out.cell_width = cw;
            out.cell_height = ch;
            break;
        case PatternTile::horizontalHex:
            // Every other row is shifted by half a column, so the pattern repeats after two rows:
            // cw = 10 and ch = 8 give a 10 by 16 cell.
            out.offsets = {{0, 0}, {cw / 2, ch}, {-cw / 2, ch}};
            out.cell_width = cw;
            out.cell_height = 2 * ch;
            break;
        case PatternTile::verticalHex:
            out.offsets = {{0, 0}, {cw, ch / 2}, {cw, -ch / 2}};
            out.cell_width = 2 * cw;
            out.cell_height = ch;
            break;
    }
    double f = 0;
    switch (p.align) {
        case PatternAlign::start:
            f = 0;
            break;
        case PatternAlign::center:
            f = 0.5;
            break;
        case PatternAlign::end:
            f = 1;
            break;
    }
    // Alignment places the bare tile, without its spacing: a 30-wide tile centred in a 100-wide
    // layer starts at 35, and one wider than the layer starts at a negative x.
    const double ox = f * (layer_w - sw);
    const double oy = f * (layer_h - sh);
    out.origin = {std::isfinite(ox) ? ox : 0.0, std::isfinite(oy) ? oy : 0.0};
    return out;
}

std::optional<BlendMode> parse_blend_mode(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (char c : text) {
        if (ascii_alnum(c)) key.push_back(ascii_lower(c));
    }
    if (key.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kBlendModeLabels.size(); ++i) {
        // The index is the enum value, so kBlendModeLabels has to stay in the order of BlendMode.
        // For "plus-lighter" the key is pluslighter, which matches "Plus lighter".
        if (label_matches(kBlendModeLabels[i], key)) return static_cast<BlendMode>(i);
    }
    return std::nullopt;
}

}  // namespace brendosta::model
