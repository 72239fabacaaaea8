#pragma once
// Our own PDF object writer: a document of pages with boxes, a drawing surface with a stack of
// transforms, blend modes, opacities, clips, isolated groups and soft masks, device RGB and CMYK
// colours, shadings, tiling patterns, images, embedded font subsets with glyph runs, link annotations,
// metadata, and the finishing into bytes.
//
// Page space is y-down with its origin at the top-left corner of the media box: every page content
// stream starts with "1 0 0 -1 0 H cm". The output is PDF 1.7 with a classic xref table, Flate streams,
// no dates and an /ID from the body's SHA-256, so one document always gives the same bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::pdf {

// Limits on what one document may hold; past them an operation is refused.
inline constexpr std::size_t kMaxPages = 100000;
inline constexpr std::size_t kMaxStackDepth = 1024;
inline constexpr std::size_t kMaxObjects = 8'000'000;
inline constexpr std::uint32_t kMaxImageSide = 1u << 15;
inline constexpr std::size_t kMaxUriBytes = 8192;
inline constexpr std::size_t kMaxStreamBytes = std::size_t{1} << 31;

// 2×3 affine, x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool operator==(const Matrix&) const = default;
};
// A × B applies B first.
Matrix multiply(const Matrix& A, const Matrix& B);

enum class FillRule { nonzero, evenodd };

struct PathSeg {
    enum class Op : std::uint8_t { move, line, quad, cubic, close };
    Op op = Op::move;
    std::array<float, 6> p{};  // the points the op takes, in order
};
struct Path {
    std::vector<PathSeg> segs;
};
// True when the path has at least one drawing segment after a move.
bool path_drawable(const Path& path);
// True when the path is drawn as rectangle operators alone: every subpath a move, three lines along the
// edges of an axis-aligned rectangle starting along x, and a close.
bool path_is_rectangles(const Path& path);

struct Color {
    bool cmyk = false;
    std::array<std::uint8_t, 4> v{};  // R, G, B (and unused) or C, M, Y, K
    bool operator==(const Color&) const = default;
};

struct GradientStop {
    float offset = 0;
    Color color;
    float opacity = 1;
};
struct Gradient {
    bool radial = false;
    // Linear: from (x0, y0) to (x1, y1). Radial: focal circle (x0, y0, r0), outer circle (x1, y1, r1).
    double x0 = 0, y0 = 0, r0 = 0, x1 = 1, y1 = 0, r1 = 1;
    Matrix transform;
    std::vector<GradientStop> stops;  // at least two; offsets ascending (equal ones allowed)
};

struct ImageRef {
    std::uint32_t id = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct FontRef {
    std::uint32_t id = 0;
};
struct StreamRef {
    std::uint32_t id = 0;
};
struct PatternRef {
    std::uint32_t id = 0;
};

struct Fill {
    std::variant<Color, Gradient, PatternRef> paint;
    float opacity = 1;
    FillRule rule = FillRule::nonzero;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };
struct Stroke {
    Color color;
    float width = 1;
    float miter_limit = 10;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    float opacity = 1;
    std::vector<float> dash;
};

enum class BlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
};
std::string_view blend_mode_name(BlendMode mode);

enum class SoftMaskKind { alpha, luminosity };

struct RunGlyph {
    std::uint32_t glyph_id = 0;
    std::uint32_t text_start = 0, text_end = 0;  // bytes of the run's text
    float x_advance = 0;                         // in units of the font size
    float x_offset = 0;
    float y_offset = 0;  // y-down, in units of the font size
    float y_advance = 0;
};

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // page space, y-down
};

struct Metadata {
    std::optional<std::string> title;
    std::string creator = "Pelto";
    std::string producer = "Pelto";
};

class Writer {
  public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void set_metadata(Metadata metadata);

    // Pages: one open at a time. Boxes are dropped when not finite or not ordered.
    bool start_page(float width, float height, std::optional<Box> trim, std::optional<Box> bleed);
    void add_link(const Box& rect, std::string_view uri);  // only http, https and mailto are written
    bool finish_page();

    // Surface stack. Every push returns whether it was pushed; pushed entries are popped in reverse.
    bool push_transform(const Matrix& m);
    bool push_blend(BlendMode mode);
    bool push_opacity(float opacity);
    bool push_clip(const Path& path, FillRule rule);
    bool push_isolated_group();
    bool push_soft_mask(SoftMaskKind kind, StreamRef mask);
    void pop();
    std::size_t depth() const;

    void set_fill(const Fill& fill);
    void clear_fill();
    void set_stroke(const Stroke& stroke);
    void clear_stroke();
    void draw_path(const Path& path);
    // The path under `place` as draw_path draws it under push_transform(place); a path of rectangles
    // alone, filled with a solid colour and no stroke, under a matrix that only moves and scales is
    // written with its corners and sides mapped instead, without a transform of its own.
    void draw_placed_path(const Path& path, const Matrix& place);
    // The image stretched over 0..width × 0..height of the current space, its first row at y = 0.
    void draw_image(const ImageRef& image, double width, double height);
    // Glyphs at (x, y) in the current space, their text given as bytes of `text`.
    void draw_glyph_run(FontRef font, float size, double x, double y, std::string_view text,
                        std::span<const RunGlyph> glyphs);

    // Sub-streams: drawing goes into the new stream until it is finished. Its space is the current
    // space at the start.
    bool begin_substream();
    std::optional<StreamRef> finish_substream();
    // A tiling pattern of a finished sub-stream; `transform` maps tile space to the current space at
    // the moment the pattern is set as a fill.
    std::optional<PatternRef> tiling_pattern(StreamRef tile, const Matrix& transform, double tile_width,
                                             double tile_height);

    // Images.
    std::optional<ImageRef> image_from_encoded(std::span<const std::uint8_t> bytes);
    std::optional<ImageRef> image_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                            std::uint32_t height);
    // `alpha` empty for an opaque image. Images with equal hashes and equal bytes are written once.
    std::optional<ImageRef> image_from_cmyk(std::span<const std::uint8_t> cmyk,
                                            std::span<const std::uint8_t> alpha, std::uint32_t width,
                                            std::uint32_t height, std::uint64_t hash);

    // A face of a font file; none when it can't be embedded (CFF2, bitmap-only, colour glyphs,
    // restricted licence, unreadable).
    std::optional<FontRef> font_from_bytes(std::span<const std::uint8_t> bytes, std::uint32_t index);

    // The whole file; fails when a page or stream is still open or the stack is unbalanced.
    tl::expected<std::string, std::string> finish();

    struct State;

  private:
    std::unique_ptr<State> s_;
};

// Fixed point, at most six decimals, no exponent, trailing zeros dropped; non-finite as 0.
std::string format_number(double v);
// A path coordinate: the shortest decimal that reads back as the same float (666.123, not 666.122986).
std::string format_coordinate(float v);
// A device colour byte: the shortest decimal of at most three places that rounds back to it.
std::string colour_component(std::uint8_t v);

}  // namespace brendosta::pdf
