#pragma once
// Paints of fills and strokes (solid, gradient, image, pattern), the blend modes shared with layers and
// effects, image adjustment presets, and the evaluation of paints: gradient colours, image placement and
// pattern tiling. Sizes of layers, images and pattern sources are passed in by the caller.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "geom/geom.h"
#include "model/colour.h"
#include "model/node_box.h"

namespace brendosta::model {

using NodeId = std::uint64_t;

enum class BlendMode {
    passThrough,
    normal,
    darken,
    multiply,
    plusDarker,
    colorBurn,
    lighten,
    screen,
    plusLighter,
    colorDodge,
    overlay,
    softLight,
    hardLight,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
};
inline constexpr std::array<std::string_view, 19> kBlendModeNames = {
    "passThrough", "normal",      "darken",     "multiply", "plusDarker", "colorBurn", "lighten",
    "screen",      "plusLighter", "colorDodge", "overlay",  "softLight",  "hardLight", "difference",
    "exclusion",   "hue",         "saturation", "color",    "luminosity",
};
base::EnumNames<kBlendModeNames> enum_names(BlendMode);
inline constexpr std::array<std::string_view, 19> kBlendModeLabels = {
    "Pass through", "Normal",       "Darken",      "Multiply", "Plus darker", "Color burn", "Lighten",
    "Screen",       "Plus lighter", "Color dodge", "Overlay",  "Soft light",  "Hard light", "Difference",
    "Exclusion",    "Hue",          "Saturation",  "Color",    "Luminosity",
};

enum class GradientKind { linear, radial, angular, diamond };
inline constexpr std::array<std::string_view, 4> kGradientKindNames = {"linear", "radial", "angular",
                                                                       "diamond"};
base::EnumNames<kGradientKindNames> enum_names(GradientKind);

struct ColorStop {
    float position = 0;  // 0..1 along the gradient
    Color color;
    bool operator==(const ColorStop&) const = default;
};

// Points are in the layer's unit box: (0, 0) top-left, (1, 1) bottom-right.
struct Gradient {
    GradientKind kind = GradientKind::linear;
    std::vector<ColorStop> stops;  // any order; see sorted_gradient_stops
    geom::Point from;              // start (linear) or centre (other kinds)
    geom::Point to;                // end of the main axis
    geom::Point width;             // end of the second axis
    bool operator==(const Gradient&) const = default;
};

enum class ImageScaleMode { fill, fit, crop, tile };
inline constexpr std::array<std::string_view, 4> kImageScaleModeNames = {"fill", "fit", "crop", "tile"};
base::EnumNames<kImageScaleModeNames> enum_names(ImageScaleMode);

// Each value in -1..1; 0 leaves the image unchanged.
struct ImageFilters {
    float exposure = 0;
    float contrast = 0;
    float saturation = 0;
    float temperature = 0;
    float tint = 0;
    float highlights = 0;
    float shadows = 0;
    bool operator==(const ImageFilters&) const = default;
};

struct ImagePaint {
    std::string image;  // key in the document's image store
    ImageScaleMode scale_mode = ImageScaleMode::fill;
    double scale = 1;           // tile size factor in tile mode; non-positive or non-finite counts as 1
    std::int32_t rotation = 0;  // quarter turns, modulo 4
    // Maps the layer's unit box to the image's unit box; see image_crop_transform.
    std::optional<geom::Affine> crop;
    ImageFilters filters;
    bool operator==(const ImagePaint&) const = default;
};

enum class PatternTile { grid, horizontalHex, verticalHex };
inline constexpr std::array<std::string_view, 3> kPatternTileNames = {"grid", "horizontalHex", "verticalHex"};
base::EnumNames<kPatternTileNames> enum_names(PatternTile);

enum class PatternAlign { start, center, end };
inline constexpr std::array<std::string_view, 3> kPatternAlignNames = {"start", "center", "end"};
base::EnumNames<kPatternAlignNames> enum_names(PatternAlign);

struct PatternPaint {
    NodeId source = 0;  // the layer whose rendering is tiled
    PatternTile tile = PatternTile::grid;
    double scale = 1;    // tile size relative to the source's size
    geom::Vec2 spacing;  // gap between tiles, document units
    PatternAlign align = PatternAlign::start;
    bool operator==(const PatternPaint&) const = default;
};

struct SolidPaint {
    Color color;
    bool operator==(const SolidPaint&) const = default;
};

// Alternatives in the order of their tags. Most paints are solid: the other kinds are held out of line
// so that a solid paint is small. Reach a kind through paint_if, paint_is and paint_get.
using PaintKind = std::variant<SolidPaint, Box<Gradient>, Box<ImagePaint>, Box<PatternPaint>>;
inline constexpr std::array<std::string_view, 4> kPaintKindNames = {"solid", "gradient", "image", "pattern"};

// The alternative of PaintKind that holds a T.
template <class T>
using PaintSlot = std::conditional_t<std::is_same_v<T, SolidPaint>, SolidPaint, Box<T>>;

template <class T>
const T* paint_if(const PaintKind* k) {
    if constexpr (std::is_same_v<T, SolidPaint>) {
        return std::get_if<SolidPaint>(k);
    } else {
        const Box<T>* b = std::get_if<Box<T>>(k);
        return b ? &**b : nullptr;
    }
}
// For writing: a boxed kind shared with a copy of the paint is copied first (see Box).
template <class T>
T* paint_if(PaintKind* k) {
    if constexpr (std::is_same_v<T, SolidPaint>) {
        return std::get_if<SolidPaint>(k);
    } else {
        Box<T>* b = std::get_if<Box<T>>(k);
        return b ? &**b : nullptr;
    }
}
template <class T>
bool paint_is(const PaintKind& k) {
    return std::holds_alternative<PaintSlot<T>>(k);
}
// Throws std::bad_variant_access when the paint is of another kind.
template <class T>
const T& paint_get(const PaintKind& k) {
    return std::get<PaintSlot<T>>(k);
}
template <class T>
T& paint_get(PaintKind& k) {
    if constexpr (std::is_same_v<T, SolidPaint>)
        return std::get<SolidPaint>(k);
    else
        return *std::get<Box<T>>(k);
}

struct Paint {
    PaintKind kind;
    float opacity = 1;  // multiplied into the paint's colours when drawn
    bool visible = true;
    BlendMode blend = BlendMode::normal;
    bool operator==(const Paint&) const = default;
};
// A layer's fills are mostly one solid paint each: keep that allocation small.
static_assert(sizeof(Paint) <= 40);

// A named set of image adjustments saved in a document.
struct ImagePreset {
    std::string name;
    ImageFilters filters;
    bool operator==(const ImagePreset&) const = default;
};

struct BuiltinImagePreset {
    std::string_view name;
    std::string_view label;
    ImageFilters filters;
};
inline constexpr std::array<BuiltinImagePreset, 7> kBuiltinImagePresets = {{
    {"vivid", "Vivid", {0, 0.2f, 0.45f, 0, 0, -0.1f, 0.1f}},
    {"muted", "Muted", {0, -0.15f, -0.45f, 0, 0, 0, 0}},
    {"warm", "Warm", {0, 0, 0.1f, 0.5f, 0.1f, 0, 0}},
    {"cool", "Cool", {0, 0, 0, -0.5f, -0.05f, 0, 0}},
    {"blackAndWhite", "Black & white", {0, 0.15f, -1, 0, 0, 0, 0}},
    {"fade", "Fade", {0, -0.35f, -0.2f, 0, 0, -0.1f, 0.35f}},
    {"reset", "Reset", {}},
}};

// A solid paint of the colour's r, g, b at alpha 1; the colour's alpha becomes the opacity.
Paint paint_solid(const Color& c);
// A solid paint's colour with alpha = clamp(alpha * opacity); none for other kinds.
std::optional<Color> paint_solid_color(const Paint& p);
// One colour standing for the paint (swatches, previews).
Color paint_preview_color(const Paint& p);
// "Linear"/"Radial"/"Angular"/"Diamond", "Image", "Pattern", or the solid colour as RRGGBB.
std::string paint_kind_label(const Paint& p);

// Calls f(Color&) on the solid colour or on each gradient stop's colour in list order.
template <class F>
void paint_visit_colors(Paint& p, F&& f) {
    if (auto* s = paint_if<SolidPaint>(&p.kind)) {
        f(s->color);
    } else if (auto* g = paint_if<Gradient>(&p.kind)) {
        for (ColorStop& stop : g->stops)
            f(stop.color);
    }
}

// From the colour (opaque) to its transparent version, top to bottom or outwards from the centre.
Gradient new_gradient(GradientKind kind, const Color& c);
// Stops with non-finite positions dropped, positions and colours clamped, stably sorted; never empty.
std::vector<ColorStop> sorted_gradient_stops(const Gradient& g);
// Colour at t (clamped to 0..1), interpolated in encoded channel values; opacity not applied.
Color gradient_color_at(const Gradient& g, float t);

// All seven values equal 0 (-0 counts, NaN does not).
bool filters_are_identity(const ImageFilters& f);
// Each value clamped to -1..1; non-finite values become 0.
ImageFilters clamp_filters(const ImageFilters& f);
// A built-in preset by name or label, compared on letters and digits only, case-insensitive.
std::optional<ImageFilters> image_filter_preset(std::string_view name);

// The paint's crop when usable, otherwise the centred cover placement of the image in the layer.
geom::Affine image_crop_transform(const ImagePaint& p, double image_w, double image_h, double layer_w,
                                  double layer_h);

// Tiles sit at origin + offset + (i * cell_width, j * cell_height) for every integer i, j reaching the layer.
struct PatternTileLayout {
    std::vector<geom::Vec2> offsets;  // tiles within one repeat cell
    double cell_width = 0;            // the repeat cell
    double cell_height = 0;
    geom::Point origin;
    double scale = 1;  // the clamped scale actually used
    bool operator==(const PatternTileLayout&) const = default;
};
// None when the scaled source is empty or not finite.
std::optional<PatternTileLayout> pattern_tile_layout(const PatternPaint& p, double source_w, double source_h,
                                                     double layer_w, double layer_h);

// JSON names, labels and CSS keywords in any case (letters and digits compared).
std::optional<BlendMode> parse_blend_mode(std::string_view text);

}  // namespace brendosta::model
