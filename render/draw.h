#pragma once
// The recursive drawing of the layer tree: one pass's context, the per-layer decisions (drawn at all, in
// view, outlined, straight onto the target or into an isolated layer pixmap) and the painting of fills,
// children, masks, clips, strokes and text.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"
#include "render/level_of_detail.h"
#include "render/outlines.h"
#include "render/pixmap.h"
#include "render/raster.h"

namespace brendosta::render {

inline constexpr int kMaxDrawDepth = 256;
inline constexpr int kMaxBoundsDepth = 63;
// Live layer, mask and clip pixmaps one pass may hold at once.
inline constexpr std::uint64_t kDefaultPassPixelBytes = std::uint64_t{2} << 30;

// The bytes of layer, mask and clip pixmaps a pass holds; a pixmap that does not fit is not made, and the
// layer or group that wanted it draws nothing (one warning per pass). Apart from that, the work of the
// pass: the bytes of every pixmap it makes, of every pixmap it blurs and of the area every layer it draws
// may cover, all counted as they come; once that passes `work_limit`, nothing more is made or drawn.
struct PixelBudget {
    std::uint64_t limit = kDefaultPassPixelBytes;
    std::uint64_t used = 0;
    std::uint64_t refused = 0;  // pixmaps refused so far
    std::uint64_t work_limit = UINT64_MAX;
    std::uint64_t work = 0;
    bool out_of_work = false;
    bool acquire(std::uint64_t bytes);
    void release(std::uint64_t bytes) { used -= std::min(used, bytes); }
    bool charge(std::uint64_t bytes);
};

// A pixmap counted against the pass's budget for as long as it lives.
class BudgetPixmap {
  public:
    BudgetPixmap(PixelBudget& budget, std::uint32_t w, std::uint32_t h);
    ~BudgetPixmap();
    BudgetPixmap(const BudgetPixmap&) = delete;
    BudgetPixmap& operator=(const BudgetPixmap&) = delete;
    bool ok() const { return pixmap.valid(); }
    Pixmap pixmap;

  private:
    PixelBudget& budget_;
    std::uint64_t bytes_ = 0;
};

// One pending layer canvas of a pass: how the canvas being drawn into goes back onto the canvas below.
struct LayerStackEntry {
    int x = 0, y = 0;
    const Mask* mask = nullptr;
    Pixmap* parent_canvas = nullptr;
    float opacity = 1;
    model::BlendMode blend = model::BlendMode::normal;
    bool isolated = true;
    const LayerStackEntry* parent = nullptr;
    // Where `parent_canvas` lies in the canvas it stands for, when it is a copy of a part of it.
    int canvas_x = 0, canvas_y = 0;
};

struct BoundsKey {
    model::NodeId id = 0;
    bool lod = false;
    std::uint64_t scale_bits = 0;
    bool operator==(const BoundsKey&) const = default;
};
struct BoundsKeyHash {
    std::size_t operator()(const BoundsKey& k) const {
        return std::hash<std::uint64_t>()(k.id * 1000003u ^ k.scale_bits ^
                                          (k.lod ? 0x9e3779b97f4a7c15ull : 0));
    }
};
struct LocalBounds {
    geom::Rect rect;
    bool complete = true;
    std::uint32_t height = 0;
};

// A long text drawn a window of rows at a time: each line's ink, top and bottom in layout space, once
// its outlines have been made (NaN before; top past bottom for a line with no ink), so that the later
// windows of the pass make only the lines whose ink reaches them.
struct TextLineInk {
    std::shared_ptr<const void> layout;  // the layout the lines are of
    std::vector<std::array<double, 2>> lines;
};

// Per-pass memo caches; the document does not change while a pass runs.
struct DrawCaches {
    std::unordered_map<model::NodeId, model::NodeRecord> lookups;
    std::unordered_map<BoundsKey, LocalBounds, BoundsKeyHash> bounds;
    std::unordered_map<model::NodeId, TextLineInk> text_ink;
    SimplicityCache simplicity;
    std::uint64_t document_lookups = 0;  // misses that asked the document
};

// The outlines of layers too large to build again for each band of one render: the first band that needs
// a layer's builds them, the others wait for it and share them. The document must not change meanwhile.
class SceneGeometry {
  public:
    // A vector layer from this many segments.
    static constexpr std::size_t kMinSegments = 4096;
    struct Entry {
        std::optional<OutlinePath> outline;
        std::optional<RasterPath> fill;    // the outline ready for the rasteriser, for a closed shape
        std::optional<RasterPath> stroke;  // the stroke's outline, when a stroke is drawn
    };
    static bool wants(const model::Node& node);
    // `closed` as the layer is drawn: regions give a fill.
    std::shared_ptr<const Entry> get(const model::Document& doc, const model::Node& node, bool closed);

    // The rasteriser's form of a layer's stroke outline of many segments (any kind of layer), made once
    // for all bands; none when the outline does not draw.
    struct StrokeRaster {
        SharedPath outline;
        std::once_flag made;
        std::optional<RasterPath> path;
    };
    std::shared_ptr<StrokeRaster> stroke_raster(model::NodeId id, const SharedPath& outline);

  private:
    std::mutex mutex_;
    std::condition_variable built_;
    std::unordered_map<model::NodeId, std::shared_ptr<const Entry>> entries_;  // null while being built
    std::unordered_map<model::NodeId, std::shared_ptr<StrokeRaster>> strokes_;
};

struct DrawContext {
    // Sorted; the pass owns the lists, so copies of the context for sub-trees stay cheap.
    std::span<const model::NodeId> outline_ids;
    std::span<const model::NodeId> excluded_ids;
    double scale = 1;
    const LayerStackEntry* layer_stack = nullptr;
    double time = 0;
    const model::Document* document = nullptr;
    DrawCaches* caches = nullptr;
    PixelBudget* budget = nullptr;
    SceneGeometry* scene_geometry = nullptr;  // shared by the bands of one render, when there are several
    bool outline_hidden = false;
    bool outline_bounds = false;
    bool dark_background = false;
    bool outline_mode = false;
    bool lod = false;
};

void draw_node(const DrawContext& c, Pixmap& dst, const model::Node& node, const geom::Affine& parent,
               int depth);

// What a page's plain leaf layer (a shape with at most one flat fill, no stroke, effect, image or
// children) gives draw_node with level of detail, kept beside a page's index of layers so that a pass
// zoomed out draws its flat rectangle without reading the layer.
struct FlatLeaf {
    geom::Affine transform;
    double width = 0, height = 0;
    double outset = 0;    // node_paint_outset
    double radius = 0;    // the largest corner radius
    double coverage = 1;  // shape_coverage
    model::Color colour;  // the fill's flat colour
    float opacity = 1;
    bool coloured = false;     // the fill has a flat colour
    bool rect_like = false;    // drawn flat at any size its fast path takes
    bool isolated = false;     // needs_isolation
    bool solid_plain = false;  // the fills fit the flat rectangle's fast path
};
// None for a layer draw_node must draw itself.
std::optional<FlatLeaf> flat_leaf(const model::Document& doc, const model::Node& node);
// The leaf `id` drawn as draw_node draws it at depth 0 under `parent`, with the same pixels and work;
// false (nothing drawn or counted) when draw_node must draw it.
bool draw_flat_leaf(const DrawContext& c, Pixmap& dst, model::NodeId id, const FlatLeaf& leaf,
                    const geom::Affine& parent);
void draw_node_by_id(const DrawContext& c, Pixmap& dst, model::NodeId id, const geom::Affine& parent,
                     int depth);
bool needs_isolation(const model::Node& node);
// Whether the layers draw only by fills straight into the target (no layer pixmaps, masks, clips or
// effects), so that a row window of the target gets the whole image's bytes.
bool draws_in_row_windows(const model::Document& doc, std::span<const model::NodeId> ids);
std::optional<model::Node> fold_opacity_into_paint(const model::Node& node);
double effects_outset(const model::Node& node);
// How far past a layer's box, in device pixels, the outline view's strokes reach under the layer's
// transform `t` at the pass's scale: a width of one pixel in the layer's units, mitred up to twice that
// at sharp corners, and a pixel of anti-aliasing.
double outline_view_reach(const geom::Affine& t, double scale);
LocalBounds node_local_bounds(const model::Document& doc, const model::Node& node, int depth, bool lod,
                              double scale, DrawCaches* caches);

// Inner shadows drawn over a layer's fills, under its children and strokes.
struct InnerShadowRequest {
    const model::Node* node = nullptr;
    const OutlinePath* outline = nullptr;
    std::uint32_t width = 0, height = 0;
    geom::Affine transform;
    double scale = 1;
};
void serve_inner_shadows(Pixmap& dst, const InnerShadowRequest* request);

void draw_node_content(const DrawContext& c, Pixmap& dst, const model::Node& node, const geom::Affine& t,
                       int depth, const InnerShadowRequest* request = nullptr);
void draw_paints(Pixmap& dst, const RasterPath& path, const std::vector<model::Paint>& paints, double width,
                 double height, const geom::Affine& t, bool evenodd, double time, const model::Document& doc);
bool is_pixel_aligned(const geom::Rect& r);
void draw_children(const DrawContext& c, Pixmap& dst, const model::Node& node, const geom::Affine& t,
                   int depth);
void draw_outline_view(const DrawContext& c, Pixmap& dst, const model::Node& node, const geom::Affine& t,
                       int depth);
void draw_text(const DrawContext& c, Pixmap& dst, const model::Node& node, const geom::Affine& t,
               const InnerShadowRequest* request = nullptr);

// Pixels of the region replace the destination's, or mix by the mask: (d·(255 − m) + s·m + 127) / 255.
void copy_pixmap_masked(Pixmap& dst, int x, int y, const Pixmap& region, const Mask* mask);

// The node record by id through the pass's memo (asking the document once per id).
const model::Node* cached_node_lookup(DrawCaches& caches, const model::Document& doc, model::NodeId id);

}  // namespace brendosta::render
