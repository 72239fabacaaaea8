#pragma once
// A page's rendered rows handed out top to bottom, drawn a few strips at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "render/render.h"

namespace brendosta::render {

// render_scene's rows (or render_region's) one after another, drawn a few strips at a time on the pool: a
// writer that takes rows as they come (a PNG of a long page) never holds the whole image. The same bytes as
// the whole render.
class SceneRows {
  public:
    SceneRows(const model::Document& doc, model::NodeId page, const RenderView& view,
              const RenderOptions& options, base::ThreadPool& pool, std::uint64_t strip_bytes = 256u << 10);
    SceneRows(const model::Document& doc, model::NodeId page, const RenderView& view,
              const RenderOptions& options);
    // render_region's rows: the layers alone over their area; none where render_region refuses.
    static std::optional<SceneRows> of_region(const model::Document& doc, std::span<const model::NodeId> ids,
                                              const geom::Rect& rect, double scale, base::ThreadPool& pool,
                                              std::uint64_t strip_bytes = 256u << 10);
    static std::optional<SceneRows> of_region(const model::Document& doc, std::span<const model::NodeId> ids,
                                              const geom::Rect& rect, double scale);
    ~SceneRows();
    SceneRows(SceneRows&&) noexcept;
    SceneRows& operator=(SceneRows&&) noexcept;
    std::uint32_t width() const;
    std::uint32_t height() const;
    // Premultiplied RGBA of row y, width × 4 bytes, valid until a later row is asked for. Rows are asked
    // for top to bottom; an earlier row than the last one asked is refused (null).
    const std::uint8_t* row(std::uint32_t y);

  private:
    struct State;
    explicit SceneRows(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace brendosta::render
