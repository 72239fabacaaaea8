#pragma once
// The editor canvas's retained frame: the previous frame's pixels with a record of what they show. When
// the rest is provably still valid, a new frame shifts the old pixels by the pan and repaints only the
// exposed strips and the areas of changed layers; otherwise it renders the whole view. Either way the
// pixels equal a full render of the view.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "render/draw.h"
#include "render/pixmap.h"
#include "render/render.h"

namespace brendosta::render {

// Past this many changed layers a frame is rendered in full.
inline constexpr std::size_t kMaxRetainedChanges = 4096;
// A full render of a page with at least this many layers draws only those its index finds in view.
inline constexpr std::size_t kIndexedFullRenderLayers = 2048;
// Device origins beyond this render in full: the pieces' view origins are no longer exact there.
inline constexpr double kMaxRetainedOrigin = 1099511627776.0;  // 2^40

// What one document snapshot needs repainted whole or watched; shared by the frames of that snapshot.
struct RetainedInputs {
    std::vector<geom::Rect> regions;             // page space: layers with noise or texture grain
    std::vector<model::NodeId> pattern_sources;  // sorted, each once
    double largest_reach = 0;                    // the largest backdrop reach of any effect
};
RetainedInputs retained_inputs(const model::Document& doc);

// The page's own layers with the page-space box outside which each draws nothing at any scale, for one
// snapshot: zooms and pans of it ask the same index, edits update it. A piece draws only the layers whose
// boxes reach it. Boxes are looked up through a grid of cells; a layer over many cells is listed apart.
struct TopLayerIndex {
    struct Box {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // empty (x0 >= x1) when the layer draws nothing
    };
    model::NodeId page = 0;
    bool outline_hidden = false;
    std::uint64_t font_generation = 0;
    std::vector<model::NodeId> ids;                                  // the page's children
    std::vector<Box> boxes;                                          // one per id
    std::vector<std::pair<model::NodeId, std::uint32_t>> positions;  // sorted by id
    // The grid: cells of cell_w x cell_h from (gx, gy), cols x rows; a cell lists positions.
    double gx = 0, gy = 0, cell_w = 1, cell_h = 1;
    std::uint32_t cols = 0, rows = 0;
    std::vector<std::vector<std::uint32_t>> cells;
    std::vector<std::uint32_t> wide;  // positions not in the grid
    // The farthest the outline view's strokes of any layer reach past its box, in device pixels.
    double outline_reach = 0;
    // One per id once a pass with level of detail asked for them (see with_flat_leaves), else empty.
    std::vector<std::optional<FlatLeaf>> leaves;
};

// The index's plain leaves noted for `doc`, the snapshot it holds, when not yet done.
void with_flat_leaves(TopLayerIndex& index, const model::Document& doc);

// The index for the page; none when the page is missing.
std::shared_ptr<TopLayerIndex> build_top_layer_index(const model::Document& doc, model::NodeId page,
                                                     const RenderOptions& options);
// The index brought to `doc` from the snapshot it was built for, given the ids that differ; false when
// only a new build will do.
bool update_top_layer_index(TopLayerIndex& index, const model::Document& doc,
                            const std::vector<model::NodeId>& changed);
// The page's children, in order, whose boxes meet the device rectangle [x0, x1) x [y0, y1) at the scale
// (device origin at the page's), grown by a slack of device pixels; `outlines`: drawn (some of them) in the
// outline view, whose strokes reach past the boxes.
std::vector<model::NodeId> top_layers_meeting(const TopLayerIndex& index, double scale, double x0, double y0,
                                              double x1, double y1, bool outlines = false);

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
    std::shared_ptr<TopLayerIndex> layers;  // of the snapshot: built at its first indexed render
    bool empty() const { return !document; }
};

// A frame without pixels that shares what `frame` worked out for its snapshot, its inputs and its index of
// top layers (which hold at every scale): the first pass of another view of that snapshot through it, at
// another scale, then costs no walk over the whole page.
RetainedFrame sharing_snapshot(const RetainedFrame& frame);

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
    std::shared_ptr<TopLayerIndex> layers;  // for the new snapshot, when the repaint drew pieces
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
