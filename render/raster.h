#pragma once
// The CPU rasteriser every drawing goes through: anti-aliased coverage of a path (AGG's cells and
// double-precision clipper, swept with 64-bit sums, always clipped to the target), shaders evaluated by us
// (solid colours, gradients in double precision, pixmap patterns), and compositing with pixman's
// operators. Nothing here reports errors: a path, transform or shader that cannot be drawn draws nothing.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "geom/geom.h"
#include "model/paint.h"
#include "render/pixmap.h"

namespace brendosta::render {

enum class FillRule : std::uint8_t { nonzero, evenodd };

// A path ready for the rasteriser: coordinates narrowed to 32-bit floats, at least one segment, finite
// bounds (control points included).
struct RasterPath {
    std::vector<geom::PathEl> els;
    geom::Rect bounds;
};

// Rasteriser blend modes; each maps to one pixman operator except plus-darker, which has its own loop.
enum class RasterBlend : std::uint8_t {
    source_over,
    darken,
    multiply,
    color_burn,
    lighten,
    screen,
    plus,
    color_dodge,
    overlay,
    soft_light,
    hard_light,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
    plus_darker,
};
RasterBlend raster_blend(model::BlendMode mode);

// Straight colour, every component finite in 0..1.
struct SolidShader {
    model::Color color;
};

struct GradientStop {
    double position = 0;  // 0..1, ascending
    model::Color color;   // straight, components in 0..1
};
enum class GradientShape : std::uint8_t { linear, radial, sweep, diamond };
// Gradient space: linear runs t = u from (0, 0) to (1, 0); radial t = |(u, v)|; sweep t is the angle
// about (0, 0) over a full turn; diamond t = |u| + |v|. Pad spread. `transform` maps gradient space into
// the box (user space).
struct GradientShader {
    GradientShape shape = GradientShape::linear;
    std::vector<GradientStop> stops;  // never empty
    geom::Affine transform;
};

enum class Spread : std::uint8_t { pad, repeat };
enum class Sampling : std::uint8_t { nearest, bilinear, bicubic };
// A shared pixmap placed by `transform` (pixmap pixels into user space).
struct PatternShader {
    SharedPixmap pixmap;
    geom::Affine transform;
    Spread spread = Spread::pad;
    Sampling sampling = Sampling::bilinear;
    float opacity = 1;  // 0..1
};

using Shader = std::variant<SolidShader, GradientShader, PatternShader>;

// One byte of coverage per pixel, rows from the top.
struct Mask {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> data;
    Mask() = default;
    Mask(std::uint32_t w, std::uint32_t h) : width(w), height(h), data(std::size_t{w} * h, 0) {}
};

// Rows swept into one coverage strip before it is composited.
inline constexpr std::uint32_t kStripRows = 256;
// Cell blocks (4096 cells each) one sweep may fill; a sweep that fills them all is redone in halves.
inline constexpr unsigned kCellBlockLimit = 256;
// Device coordinates beyond this are refused: the clipper's products must stay finite.
inline constexpr double kMaxDeviceCoordinate = 1e15;

// While it lives, paths filled straight into `band` (rows `top` of the whole output at its row 0, the
// whole output `rows` high) are clipped at the whole output's top and bottom as a render of the whole
// clips them: an edge crossing the band is rasterised as the one piece it is in the whole, not cut at
// the band's border, so the band's rows get the same cells. One band a thread.
class BandRowsScope {
  public:
    BandRowsScope(const Pixmap& band, std::uint32_t top, std::uint32_t rows);
    ~BandRowsScope();
    BandRowsScope(const BandRowsScope&) = delete;
    BandRowsScope& operator=(const BandRowsScope&) = delete;
};

// While it lives, `window` stands for its rows of a whole image `rows` high, from row `top`: fills into it
// take the whole image's transform and give its rows the bytes a fill of the whole image gives them.
// Fills only: nothing else sized from the pixmap knows of the window. One window a thread.
class RowWindowScope {
  public:
    RowWindowScope(const Pixmap& window, std::uint32_t top, std::uint32_t rows);
    ~RowWindowScope();
    RowWindowScope(const RowWindowScope&) = delete;
    RowWindowScope& operator=(const RowWindowScope&) = delete;
};
// The rows of device space the pixmap holds: its own, or its window's in the whole image.
struct DeviceRows {
    double top = 0;
    double bottom = 0;
};
DeviceRows device_rows(const Pixmap& dst);
// Whether the pixmap stands for a window of rows of a whole image (a RowWindowScope's).
bool in_row_window(const Pixmap& dst);

// The transform is narrowed to 32-bit floats, as every fill takes it. Non-finite transforms draw nothing.
void fill_path(Pixmap& dst, const RasterPath& path, const Shader& shader, FillRule rule,
               const geom::Affine& transform, RasterBlend blend = RasterBlend::source_over);

// Coverage of the path under the transform, anti-aliased, into a zeroed width x height mask.
Mask path_coverage(std::uint32_t width, std::uint32_t height, const RasterPath& path, FillRule rule,
                   const geom::Affine& transform);

// Every pixel becomes the colour (straight, 0..1; premultiplied on the way in).
void fill_pixmap(Pixmap& dst, const model::Color& color);

// Draws the whole source at the integer offset with the opacity (clamped to 0..1, NaN as 0) and the
// blend mode, nearest sampling, optionally through a mask the size of the source.
void composite(Pixmap& dst, int x, int y, const Pixmap& src, float opacity, RasterBlend blend,
               const Mask* mask = nullptr);

// plus-darker (linear burn with source-over alpha) of the source at the offset, optionally through a
// mask the size of the source; opacity clamped to 0..1, NaN as 0.
void composite_plus_darker(Pixmap& dst, int x, int y, const Pixmap& src, float opacity,
                           const Mask* mask = nullptr);

// Clears the destination by the coverage (mask placed at x, y): d × (1 − m), every channel.
void clear_by_coverage(Pixmap& dst, int x, int y, const Mask& mask);

// A copy of the rectangle; none when it does not lie within the pixmap or is empty.
std::optional<Pixmap> copy_rect(const Pixmap& src, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                std::uint32_t h);

// The mask of a pixmap: its alpha, or the luminance of its (premultiplied) colour.
Mask mask_from_alpha(const Pixmap& p);
Mask mask_from_luminance(const Pixmap& p);

namespace detail {
// fill_path with a chosen cell-block limit, so the redo on overflow can be tested with a small one.
void fill_path_with_limit(Pixmap& dst, const RasterPath& path, const Shader& shader, FillRule rule,
                          const geom::Affine& transform, RasterBlend blend, unsigned cell_block_limit);
// Sweeps that were redone in halves since start (per thread).
std::uint64_t strip_redo_count();
// Device points the last flattening on this thread kept.
std::uint64_t device_points_kept();
}  // namespace detail

}  // namespace brendosta::render
