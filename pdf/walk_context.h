#pragma once
// The state the PDF drawing walk runs with, and the small conversions every drawing step shares: blend
// modes, device colours, paths, images from pixels and the placing of raster images.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "pdf/pdf_export.h"
#include "pdf/writer/pdf_writer.h"
#include "render/backdrop_images.h"

namespace brendosta::pdf {

struct PdfLink {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // page space
    std::string url;
};

struct PlacedImage {
    ImageRef image;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // canvas units, before the page transform
    std::uint32_t pixel_width = 0, pixel_height = 0;
};

struct CachedImage {
    ImageRef image;
    std::uint32_t width = 0, height = 0;
};

inline constexpr std::size_t kMaxLinks = 10000;
inline constexpr std::uint32_t kMaxRasterSide = 4096;

struct PdfWalkContext {
    const model::Document* document = nullptr;
    const PdfExportOptions* options = nullptr;
    Writer* writer = nullptr;
    std::optional<model::NodeId> bleed_frame;
    double bleed = 0;
    std::vector<model::NodeId> page_layers;
    std::vector<PdfLink> links;
    std::map<std::uint32_t, std::optional<FontRef>> font_cache;
    std::map<std::string, std::optional<CachedImage>> image_cache;
    geom::Affine page_transform;
    geom::Rect bleed_rect;
    unsigned mask_depth = 0;
    unsigned pattern_depth = 0;
    render::BackdropWork backdrop_work{render::kExportBackdropWorkPixels};
    bool backdrop_work_warned = false;

    bool cmyk() const { return options->print.cmyk && mask_depth == 0; }
};

Color device_color(const model::Color& c, bool cmyk);
std::optional<BlendMode> pdf_blend_mode(model::BlendMode blend);
// None for an empty path or one with a coordinate not finite or of 1e9 or more.
std::optional<Path> to_writer_path(const geom::Path& path);
Matrix to_matrix(const geom::Affine& m);  // in single precision
std::optional<ImageRef> image_from_pixels(Writer& writer, bool cmyk, std::span<const std::uint8_t> rgba,
                                          std::uint32_t width, std::uint32_t height);
void place_raster_image(const PdfWalkContext& context, Writer& writer, const PlacedImage& image,
                        double opacity, model::BlendMode blend);
bool affine_usable(const geom::Affine& m);  // finite, every value below 1e9 in magnitude
geom::Affine invert_affine(const geom::Affine& m);
geom::Affine compose_affine(const geom::Affine& outer, const geom::Affine& inner);  // inner first

// The layer walk.
void draw_layer(PdfWalkContext& context, Writer& writer, model::NodeId id, const geom::Affine& parent,
                std::size_t depth, bool mask_mode);

// Paints.
void fill_path_with_paint(PdfWalkContext& context, Writer& writer, const geom::Path& paths, FillRule rule,
                          const model::Paint& paint, double box_width, double box_height,
                          const geom::Affine& transform);
std::optional<Fill> paint_to_fill(const model::Paint& paint, double box_width, double box_height, bool cmyk);

// Rasterised effects.
struct ShadowImages {
    std::vector<std::pair<PlacedImage, model::BlendMode>> drop;
    std::vector<PlacedImage> inner;
};
void rasterize_layer_image(PdfWalkContext& context, Writer& writer, model::NodeId id);
std::optional<ShadowImages> shadow_images(PdfWalkContext& context, model::NodeId id);
std::optional<PlacedImage> backdrop_image(PdfWalkContext& context, model::NodeId id);

struct RasterArea {
    double x0 = 0, y0 = 0, scale = 1;
    std::uint32_t width = 0, height = 0;
};
// The shared area and resolution of a fallback: the bounds cut to the bleed rectangle, at most 4096
// pixels a side.
std::optional<RasterArea> raster_area(const PdfWalkContext& context, const geom::Rect& bounds);
double clamped_raster_scale(double scale);

// Text.
void draw_text_node(PdfWalkContext& context, Writer& writer, const model::Node& layer,
                    const geom::Affine& transform, const std::vector<PlacedImage>& inner_shadows);

}  // namespace brendosta::pdf
