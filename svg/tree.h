#pragma once
// The resolved SVG tree: what the importer converts to layers. Styles are cascaded, units resolved,
// `use` and markers expanded, shapes turned into paths, and every node carries its absolute transform
// (from its own coordinates to the root's, the root view box included). Paint servers, clip paths, masks
// and filters are resolved records shared by the nodes that use them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geom/geom.h"
#include "svg/intake.h"
#include "svg/values.h"

namespace brendosta::svg {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};

enum class Units { user_space_on_use, object_bounding_box };
enum class SpreadMethod { pad, reflect, repeat };
enum class FillRule { nonzero, evenodd };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, miter_clip, round, bevel, arcs };
enum class BlendMode {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    color_dodge,
    color_burn,
    hard_light,
    soft_light,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity
};
enum class MaskType { luminance, alpha };

struct GradientStop {
    double offset = 0;  // clamped to 0..1 and never below the previous stop's
    Color color;
    double opacity = 1;
    bool operator==(const GradientStop&) const = default;
};

// Coordinates in `units`; `transform` is gradientTransform. Stops hold at least two entries (one stop is
// a solid paint, none is no paint).
struct LinearGradient {
    std::string id;
    Units units = Units::object_bounding_box;
    geom::Affine transform;
    SpreadMethod spread = SpreadMethod::pad;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;
    std::vector<GradientStop> stops;
};

struct RadialGradient {
    std::string id;
    Units units = Units::object_bounding_box;
    geom::Affine transform;
    SpreadMethod spread = SpreadMethod::pad;
    double cx = 0.5, cy = 0.5, r = 0.5, fx = 0.5, fy = 0.5, fr = 0;
    std::vector<GradientStop> stops;
};

struct Node;

struct Group;
struct ClipPath;
struct Mask;
struct Filter;

// A tile: `rect` in `units`, `transform` is patternTransform. The content's transforms map into the tile's
// space; `content_units` object_bounding_box (without a view box) means the consumer scales the content by
// the painted element's bounding box.
struct Pattern {
    std::string id;
    Units units = Units::object_bounding_box;
    Units content_units = Units::user_space_on_use;
    geom::Affine transform;
    geom::Rect rect;
    std::shared_ptr<const Group> root;
    // A view box of a tile in bounding-box units, fitted by the consumer once the tile's size is known
    // (the content's transforms leave it out).
    std::optional<ViewBox> view_box;
    PreserveAspectRatio view_aspect;
};

using PaintServer = std::variant<LinearGradient, RadialGradient, Pattern>;

// The user space a paint server is placed in when it is not the painted element's own: a context paint's
// comes from the element that uses or marks, with that element's bounding box.
struct PaintSpace {
    geom::Affine transform;  // absolute
    geom::Rect bbox;
};

// A solid colour when `server` is empty.
struct Paint {
    Color color;
    std::shared_ptr<const PaintServer> server;
    double opacity = 1;  // fill-opacity or stroke-opacity, times the colour's own alpha
    // The colour after a server's reference, painted where the server cannot be (a bounding box
    // without width or height).
    std::shared_ptr<const Paint> fallback;
    std::shared_ptr<const PaintSpace> space;  // none: the painted element's own
};

struct Fill {
    Paint paint;
    FillRule rule = FillRule::nonzero;
};

struct Stroke {
    Paint paint;
    double width = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miter_limit = 4;
    std::vector<double> dash_array;  // empty: solid; otherwise an even count of non-negative lengths
    double dash_offset = 0;
};

struct PathNode {
    std::string id;
    geom::Affine transform;                // absolute
    geom::Path data;                       // in the node's own coordinates
    std::shared_ptr<const Fill> fill;      // none: not filled
    std::shared_ptr<const Stroke> stroke;  // none: not stroked
    bool stroke_first = false;             // paint-order puts the stroke under the fill
    bool visible = true;
    geom::Rect bounds;  // of the path data, in the node's own coordinates
};

struct ImageNode {
    std::string id;
    geom::Affine transform;  // absolute
    geom::Rect view;         // where the image is placed, in the node's own coordinates
    PreserveAspectRatio aspect;
    ImageKind kind = ImageKind::png;
    std::string data;  // raster kinds: the encoded bytes
    std::shared_ptr<const struct SvgTree> nested;
    bool visible = true;
    bool pixelated = false;  // image-rendering: optimizeSpeed, pixelated, crisp-edges
};

enum class TextAnchor { start, middle, end };

// A run of a chunk's text drawn in one style. `start` and `end` are byte offsets into the chunk's text.
struct TextSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::shared_ptr<const Fill> fill;      // none: not filled
    std::shared_ptr<const Stroke> stroke;  // none: not stroked
    std::vector<std::string> families;     // as written, quotes removed; generic keywords kept
    int weight = 400;                      // 1..1000
    bool italic = false;                   // italic or oblique
    double font_size = 16;                 // user units
    double letter_spacing = 0;             // user units
    bool small_caps = false;
    bool underline = false, overline = false, line_through = false;
    bool visible = true;
    // How glyphs stand in vertical text: -1 by character (upright for ideographs and the like, turned a
    // quarter clockwise otherwise), else every glyph turned clockwise by 0, 90, 180 or 270 degrees.
    int vertical_turn = -1;
    bool stroke_first = false;  // paint-order puts the stroke under the fill
};

// Characters from one absolutely placed character to the next.
struct TextChunk {
    std::optional<double> x, y;
    TextAnchor anchor = TextAnchor::start;
    std::string text;  // UTF-8, white space already handled
    std::vector<TextSpan> spans;
    // A chunk inside a textPath flows along this outline (in the text element's user space) from
    // `start_offset` (user units, or a fraction of the length when `offset_is_fraction`).
    std::shared_ptr<const geom::Path> path;
    double start_offset = 0;
    bool offset_is_fraction = false;
};

// A text element. `dx`, `dy` and `rotate` are indexed by character across all chunks; shorter lists mean
// 0 for the characters past them.
struct TextNode {
    std::string id;
    geom::Affine transform;  // absolute
    std::vector<float> dx, dy, rotate;
    bool vertical = false;
    bool upward = false;  // a vertical column that runs from the bottom up (every glyph turned 270)
    std::vector<TextChunk> chunks;
};

struct Group {
    std::string id;
    geom::Affine transform;  // absolute
    double opacity = 1;
    BlendMode blend = BlendMode::normal;
    bool isolate = false;
    std::shared_ptr<const ClipPath> clip_path;
    std::shared_ptr<const Mask> mask;
    std::vector<std::shared_ptr<const Filter>> filters;
    std::vector<Node> children;
};

struct Node {
    std::variant<Group, PathNode, ImageNode, TextNode> value;
};

// Its content carries absolute transforms already (the clipPath's transform and bounding-box units
// folded in); the union of the content's fills, each under its own clip-rule, is the clip.
struct ClipPath {
    std::string id;
    Group root;
    std::shared_ptr<const ClipPath> clip_path;  // a clip-path on the clipPath element itself
};

// `rect` is the mask region in the coordinates of `transform` (the masked element's absolute transform);
// the root group is clipped to it.
struct Mask {
    std::string id;
    MaskType type = MaskType::luminance;
    geom::Affine transform;
    geom::Rect rect;
    Group root;
    std::shared_ptr<const Mask> mask;
};

struct FilterInput {
    enum class Kind {
        source_graphic,
        source_alpha,
        background_image,
        background_alpha,
        fill_paint,
        stroke_paint,
        reference
    };
    Kind kind = Kind::source_graphic;
    std::string name;  // reference
    bool operator==(const FilterInput&) const = default;
};

struct FeBlend {
    FilterInput in, in2;
    BlendMode mode = BlendMode::normal;
};
struct FeColorMatrix {
    FilterInput in;
    enum class Kind { matrix, saturate, hue_rotate, luminance_to_alpha } kind = Kind::matrix;
    std::vector<double> values;  // matrix: 20 values, row-major
};
struct FeComposite {
    FilterInput in, in2;
    enum class Op { over, in, out, atop, xor_, arithmetic } op = Op::over;
    double k1 = 0, k2 = 0, k3 = 0, k4 = 0;
};
struct FeDropShadow {
    FilterInput in;
    double dx = 2, dy = 2, std_dev_x = 2, std_dev_y = 2;
    Color color;
    double opacity = 1;
};
struct FeFlood {
    Color color;
    double opacity = 1;
};
struct FeGaussianBlur {
    FilterInput in;
    double std_dev_x = 0, std_dev_y = 0;
};
struct FeMerge {
    std::vector<FilterInput> inputs;
};
struct FeMorphology {
    FilterInput in;
    bool dilate = false;
    double radius_x = 0, radius_y = 0;
};
struct FeOffset {
    FilterInput in;
    double dx = 0, dy = 0;
};
// A primitive the importer cannot express (feTurbulence, feImage, lighting...): kept by name.
struct FeOther {
    std::string name;
    FilterInput in;
};

struct FilterPrimitive {
    std::string result;    // every primitive gets one; unnamed ones a name of their own ("result{n}")
    geom::Rect subregion;  // in the filter's user space
    std::variant<FeBlend, FeColorMatrix, FeComposite, FeDropShadow, FeFlood, FeGaussianBlur, FeMerge,
                 FeMorphology, FeOffset, FeOther>
        kind;
};

// `rect` is the filter region in the coordinates of the filtered element; primitive lengths are in those
// coordinates too (bounding-box primitive units resolved).
struct Filter {
    std::string id;
    geom::Rect rect;
    std::vector<FilterPrimitive> primitives;
};

struct SvgTree {
    double width = 0;  // the document size, in user units of the root
    double height = 0;
    Group root;                              // root.transform maps the root view box into width x height
    std::size_t element_count = 0;           // elements built, expansions included
    bool external_entities_refused = false;  // their references read as nothing
    // Images and uses naming another file or address: never read, each told once (a bounded few).
    std::vector<std::string> external_references;
};

inline constexpr std::size_t kMaxSvgElements = 1'000'000;

struct SvgParseOptions {
    std::size_t max_elements = kMaxSvgElements;
    // Resolves image hrefs (data URLs only) and carries the nested-SVG budget; one per import.
    std::shared_ptr<const ImageHrefResolver> images;
    // Nesting already used by the document that embeds this one: a nested SVG image continues its
    // parent's depth, so that all of them together stay within one limit.
    int start_depth = 0;
};

// Plain SVG bytes to the resolved tree. Errors are the texts the import shows ("provided data has not an
// UTF-8 encoding", "the maximum number of SVG elements has been reached", "SVG has an invalid size",
// "SVG data parsing failed cause {}", and for still-compressed data "compressed SVG cannot be decoded").
tl::expected<SvgTree, std::string> parse_svg_tree(std::string_view bytes,
                                                  const SvgParseOptions& options = {});

// The import's entry steps: inflate (64 MiB), refuse nesting past 512, then parse with a fresh image
// resolver (32 MiB nested-SVG budget, depth 4).
tl::expected<SvgTree, std::string> read_svg_for_import(std::string_view bytes);

}  // namespace brendosta::svg
