#pragma once
// The editor canvas's retained frame: the previous frame's pixels with a record of what they show. When
// the rest is provably still valid, a new frame shifts the old pixels by the pan and repaints only the
// exposed strips and the areas of changed layers; otherwise it renders the whole view. Either way the
// pixels equal a full render of the view.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "render/pixmap.h"
#include "render/render.h"

namespace brendosta::render {

// Past this many changed layers a frame is rendered in full.
inline constexpr std::size_t kMaxRetainedChanges = 4096;
// Device origins beyond this render in full: the pieces' view origins are no longer exact there.
inline constexpr double kMaxRetainedOrigin = 1099511627776.0;  // 2^40

// What one document snapshot needs repainted whole or watched; shared by the frames of that snapshot.
struct RetainedInputs {
    std::vector<geom::Rect> regions;             // page space: layers with noise or texture grain
    std::vector<model::NodeId> pattern_sources;  // sorted, each once
    double largest_reach = 0;                    // the largest backdrop reach of any effect
};
RetainedInputs retained_inputs(const model::Document& doc);

// One canvas's retained frame, owned by the caller between frames; empty at first and after a failure.
struct RetainedFrame {
    std::shared_ptr<const model::Document> document;
    model::NodeId page = 0;
    RenderOptions options;
    double scale = 0;
    std::int64_t px = 0, py = 0;  // device origin
    std::uint32_t width = 0, height = 0;
    std::uint64_t font_generation = 0;
    std::shared_ptr<const RetainedInputs> inputs;
    Pixmap pixmap;
    bool empty() const { return !document; }
};

enum class RetainedKind { unchanged, partial, full };

struct RetainedResult {
    const Pixmap* pixmap = nullptr;  // the frame's; valid until the next call with the same frame
    RenderView view;                 // the snapped view it shows
    RetainedKind kind = RetainedKind::full;
    std::uint64_t repainted = 0;  // square pixels repainted (0 when unchanged; the whole view when full)
};

// None (and an empty frame) for a view that cannot be drawn.
std::optional<RetainedResult> render_canvas_retained(RetainedFrame& frame,
                                                     std::shared_ptr<const model::Document> document,
                                                     model::NodeId page, const RenderView& view,
                                                     const RenderOptions& options);

// The view a canvas frame actually renders: origin on whole device pixels, one pixel larger each way.
RenderView snapped_view(const RenderView& view);

struct Repainted {
    Pixmap pixmap;
    std::uint64_t area = 0;
};
// The previous frame's pixmap (taken out of it) shifted and patched for the new snapshot and origin;
// none when that cannot be proved equal to a full render. `changes`: the layers that differ between the
// two snapshots, when already known.
std::optional<Repainted> repaint_retained(RetainedFrame& previous, const model::Document& doc,
                                          model::NodeId page, const RenderView& snapped, std::int64_t px,
                                          std::int64_t py, const RenderOptions& options,
                                          const RetainedInputs& inputs,
                                          const std::vector<model::NodeId>* changes = nullptr);

// Appends the page-space areas to repaint because the node changed; false when only a full render will do.
bool collect_dirty_bounds(const model::Document& doc, model::NodeId page, model::NodeId node,
                          std::vector<geom::Rect>& out);

// New (x, y) = old (x + dx, y + dy); pixels with no source keep their old content.
bool shift_pixels(Pixmap& pixmap, std::int64_t dx, std::int64_t dy);

}  // namespace brendosta::render
