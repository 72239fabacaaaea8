#pragma once
// The state of one SVG export and the writers that share it: the node writer, paints, strokes, live
// text, effect filters, and the rasters and shapes that stand in for effects SVG cannot express.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/export_depth.h"
#include "model/node.h"
#include "render/backdrop_images.h"
#include "render/render.h"
#include "svg/export_svg.h"

namespace brendosta::svg {

// Pixels all embedded rasters of one export may hold together.
inline constexpr std::uint64_t kRasterBudgetPixels = std::uint64_t{256} << 20;

using SilhouettePaths = std::vector<std::pair<geom::Path, bool>>;  // (path, even-odd)

struct SvgWriter {
    const model::Document* document = nullptr;
    std::vector<model::NodeId> export_ids;
    SvgExportOptions options;
    geom::Affine root_transform;
    std::optional<model::NodeId> mask_target;
    std::optional<std::string> inherited_clip;
    std::string defs;
    std::string body;
    std::set<std::string> layer_ids;
    std::uint32_t next_id = 0;
    std::uint64_t raster_pixels = 0;
    bool raster_budget_warned = false;
    render::BackdropWork backdrop_work{render::kExportBackdropWorkPixels};
    bool backdrop_work_warned = false;

    std::string new_def_id(std::string_view prefix);
    // Takes the pixels of a raster about to be rendered from the budget, or refuses (logged once per
    // export) when they do not fit.
    bool take_raster_budget(std::uint64_t pixels);
    // Whether backdrop renders have work left; logged once per export when they have none.
    bool backdrop_work_left();
};

// Node writer.
void write_svg_node(SvgWriter& w, model::NodeId id, const geom::Affine& parent, unsigned depth);
std::string new_clip_id(SvgWriter& w);
std::string layer_id_base(std::string_view name);
std::string blend_style(model::BlendMode blend);      // ` style="mix-blend-mode:…"` or empty
std::string_view blend_name(model::BlendMode blend);  // empty for pass-through and normal
geom::Affine page_transform_of(const model::Document& doc, const model::Node& node);

// Paints.
std::optional<std::string> paint_attributes(SvgWriter& w, const model::Paint& paint, double width,
                                            double height);
std::string gradient_stops_markup(std::span<const model::ColorStop> stops, float opacity);

// Strokes.
std::optional<std::string> stroke_paths_markup(SvgWriter& w, const model::Node& node, const geom::Affine& m);

// Live text.
std::optional<std::string> text_markup(SvgWriter& w, const model::Node& node, const geom::Affine& m);

// Effect filters.
std::optional<std::string> effects_filter(SvgWriter& w, const model::Node& node, const geom::Affine& m,
                                          bool skip_spread_shadows);
std::optional<std::string> blur_filter(SvgWriter& w, double radius, const geom::Rect& region,
                                       const std::optional<std::string>& cover);

// Rasters, backdrops and shadow shapes.
struct RasterPlacement {
    double x0 = 0, y0 = 0, scale = 1;
    std::uint32_t width = 1, height = 1;
    render::RenderView view() const { return {x0, y0, scale, width, height}; }
    std::uint64_t pixels() const { return std::uint64_t(width) * height; }
};
std::optional<RasterPlacement> raster_placement(const geom::Rect& bounds, double scale);
double raster_scale_for(const geom::Rect& bounds);
std::optional<std::string> raster_image_element(SvgWriter& w, const render::Pixmap& pixmap,
                                                const RasterPlacement& placement, std::string_view extra);
std::optional<std::string> backdrop_image_element(SvgWriter& w, model::NodeId id, bool with_opacity,
                                                  float opacity);
std::optional<std::string> raster_layer_markup(SvgWriter& w, const model::Node& node, const geom::Affine& m,
                                               std::string_view id_attribute);
std::string noise_overlay_markup(SvgWriter& w, const model::Node& node);
bool spread_shadow_markup(SvgWriter& w, const model::Node& node, const geom::Affine& m,
                          const std::optional<std::string>& incoming_clip);
void inner_shadow_markup(SvgWriter& w, const model::Node& node, const geom::Affine& m,
                         const std::pair<geom::Path, bool>& geometry);
std::optional<std::string> silhouette_cover_image(const model::Document& doc, const model::Node& node,
                                                  const geom::Affine& m);
std::string spread_shape_markup(SvgWriter& w, const SilhouettePaths& paths, const geom::Affine& m,
                                std::string_view fill, double spread);
geom::Rect paths_bounds(const SilhouettePaths& paths, const geom::Affine& m, const geom::Rect& start);

}  // namespace brendosta::svg
