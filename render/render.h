#pragma once
// The entry points that turn document content into pixels: given layers into a pixmap or a region, one
// layer's painted area, one layer alone, a whole page with the canvas's view options, and the same page
// drawn in parallel bands. The document is only read; every call is one drawing pass.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/thread_pool.h"
#include "geom/geom.h"
#include "model/colour.h"
#include "model/document.h"
#include "render/pixmap.h"

namespace brendosta::render {

struct RenderView {
    double x = 0;  // document units, the top-left corner
    double y = 0;
    double scale = 1;  // pixels per document unit
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct RenderOptions {
    std::optional<model::NodeId> focus_node;
    std::vector<model::NodeId> outline_ids;
    std::vector<model::NodeId> excluded_ids;
    std::optional<model::Color> background;  // replaces the page's
    bool outlines = false;
    bool outline_hidden = false;
    bool outline_bounds = false;
    bool interactive = false;  // compared by the retained canvas only; no drawing step reads it
    bool lod = false;
    bool operator==(const RenderOptions&) const = default;
};

geom::Affine view_transform(const RenderView& view);

void render_into_pixmap(const model::Document& doc, std::span<const model::NodeId> ids,
                        const RenderView& view, Pixmap& pixmap, double time = 0);
// The work of one pass in bytes: every pixmap it makes (layers, masks, clips, effect scratch) or blurs,
// and the area every layer it draws may cover. A pass that would pass the limit stops where it is.
struct PassWork {
    std::uint64_t limit = UINT64_MAX;
    std::uint64_t used = 0;
    bool cut = false;  // the limit stopped the pass
};
// As above (at time 0), within the work's limit.
void render_into_pixmap(const model::Document& doc, std::span<const model::NodeId> ids,
                        const RenderView& view, Pixmap& pixmap, PassWork& work);
// rect is (x0, y0, x1, y1) in page space. None for a side past 16384 pixels or an origin not finite.
std::optional<Pixmap> render_region(const model::Document& doc, std::span<const model::NodeId> ids,
                                    const geom::Rect& rect, double scale, double time = 0);
// render_region's image a strip of rows at a time, for a reader that takes it from the top down (an
// encoder): the same bytes without the whole pixmap. Layers a strip cannot draw exactly (isolated
// layers, effects, masks, clips) make it draw the whole image once instead.
class RegionRows {
  public:
    // None where render_region would refuse. `strip_rows` 0: the renderer's choice.
    static std::optional<RegionRows> make(const model::Document& doc, std::span<const model::NodeId> ids,
                                          const geom::Rect& rect, double scale, std::uint32_t strip_rows = 0);
    // The page's image in the view (its background and every layer, no options). In strips, the bytes of
    // render_page; a page drawn whole is drawn by render_scene.
    static RegionRows page(const model::Document& doc, model::NodeId page, const RenderView& view);
    RegionRows(RegionRows&&) noexcept;
    RegionRows& operator=(RegionRows&&) noexcept;
    ~RegionRows();
    std::uint32_t width() const;
    std::uint32_t height() const;
    bool in_strips() const;
    // Row y (below height()) as premultiplied RGBA; valid until the next call.
    const std::uint8_t* row(std::uint32_t y);

    struct State;

  private:
    explicit RegionRows(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
// The pixel size `render_region` draws for the area at the scale; none where it would refuse.
struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
std::optional<PixelSize> region_pixel_size(const geom::Rect& rect, double scale);
// The layers that paint something, in the order given, and the union of their painted areas in page
// space; none when none of them paints.
struct PaintedLayers {
    std::vector<model::NodeId> ids;
    geom::Rect area;
};
std::optional<PaintedLayers> painted_layers(const model::Document& doc, std::span<const model::NodeId> ids);
std::optional<Pixmap> render_node_image(const model::Document& doc, model::NodeId id, double scale,
                                        double time = 0);
// The layer alone (no siblings, no ancestors' paint); `plain` drops its effects, opacity and blend. With
// `work`, within its limit (what was used and whether it ran out go back in it).
std::optional<Pixmap> rasterize_node(const model::Document& doc, model::NodeId id, const RenderView& view,
                                     bool plain, PassWork* work = nullptr);
Pixmap render_page(const model::Document& doc, model::NodeId page, const RenderView& view,
                   const RenderOptions& options);
// render_page in horizontal bands on the render pool (or the given pool); the same bytes.
Pixmap render_scene(const model::Document& doc, model::NodeId page, const RenderView& view,
                    const RenderOptions& options);
Pixmap render_scene(const model::Document& doc, model::NodeId page, const RenderView& view,
                    const RenderOptions& options, base::ThreadPool& pool);
// render_scene drawing, of the page's own children, only `top_layers` (in that order): for a caller that
// knows the others draw nothing in the view.
Pixmap render_scene_layers(const model::Document& doc, model::NodeId page, const RenderView& view,
                           const RenderOptions& options, std::span<const model::NodeId> top_layers);

// The bands render_scene draws: (first row, rows) each; one band means one render_page.
struct SceneBand {
    std::uint32_t top = 0;
    std::uint32_t rows = 0;
    bool operator==(const SceneBand&) const = default;
};
std::vector<SceneBand> plan_scene_bands(const model::Document& doc, const RenderView& view,
                                        std::size_t workers);

std::optional<geom::Rect> node_bounds_with_effects(const model::Document& doc, model::NodeId id);
std::optional<geom::Rect> node_canvas_bounds(const model::Document& doc, model::NodeId id);

// Whether outlines on this background are drawn white.
bool is_dark_background(const model::Color& c);

// The process-wide pool render_scene uses ("brendosta-render-<i>" workers).
base::ThreadPool& render_pool();

}  // namespace brendosta::render
