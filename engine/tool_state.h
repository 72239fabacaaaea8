#pragma once
// What the canvas pointer is doing: the pointer event record, the interaction in progress with what its
// press recorded, the snapping targets a drag snaps against, and the overlay the canvas draws.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/pen_cursor_mode.h"
#include "engine/reports/report_json.h"
#include "geom/geom.h"
#include "model/document.h"
#include "model/json/report_codec.h"
#include "model/paint.h"
#include "model/stroke.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {

enum class CanvasPointerEventKind : std::uint8_t { Press, Drag, Release, Hover, DoubleClick };

struct CanvasPointerEvent {
    std::optional<float> pressure;
    double x = 0;
    double y = 0;
    double screen_x = 0;
    double screen_y = 0;
    double zoom = 1;
    bool shift = false;
    bool alt = false;
    bool cmd = false;
    bool ctrl = false;
    CanvasPointerEventKind kind = CanvasPointerEventKind::Hover;
    bool operator==(const CanvasPointerEvent&) const = default;
};

enum class CursorKind : std::uint8_t {
    Default,
    Crosshair,
    Move,
    Resize,
    Rotate,
    Grab,
    Grabbing,
    Text,
    Pen,
    Copy,
    Pointer,
    Eyedropper,
    Comment,
    NotAllowed
};
struct Cursor {
    CursorKind kind = CursorKind::Default;
    double angle = 0;                        // Resize and Rotate, degrees
    PenCursorMode pen = PenCursorMode::New;  // Pen: what a press would do
    bool operator==(const Cursor&) const = default;
};

// One line position on one axis with the extent it covers across the other: x candidates are vertical
// lines x = value from y = low to y = high.
struct SnapCandidate {
    double value = 0;
    double low = 0;
    double high = 0;
};
struct SnapContext {
    std::optional<geom::Rect> moving;  // the moving layers' box in snap space
    std::vector<SnapCandidate> xs;
    std::vector<SnapCandidate> ys;
    std::vector<geom::Rect> boxes;  // neighbours, for equal spacing
    std::vector<geom::Point> points;
    geom::Affine transform;  // snap space to page space
};
// What the canvas draws for a snap: a line (a box of zero width or height), or a distance label with
// the gap it labels.
struct OverlayItem {
    std::optional<std::string> label;
    geom::Rect box;
    bool flag = false;
    bool operator==(const OverlayItem&) const = default;
};

// ---- Interactions

// A drag of the width tool of vector editing: which point of the stroke's width profile it changes.
struct VariableWidthDrag {
    enum class Mode : std::uint8_t { width = 0, added = 1, slide = 2 };
    Mode mode = Mode::width;
    std::size_t index = 0;
    double position = 0;  // along the stroke, where the press added the point (mode `added`)
    // The side changed: for `width` the side handle hit, for `added` the side the pointer was last on.
    model::StrokeSide side = model::StrokeSide::right;
    bool operator==(const VariableWidthDrag&) const = default;
};

struct IdleState {};
struct MarqueeState {
    bool inside = false;
    model::NodeId scope = 0;
    std::vector<model::NodeId> base;
    geom::Point start;
    bool add = false;
};
struct SnapIndex;
struct MoveLayersState {
    SnapContext snap;
    // Made once at the press so each drag step finds candidates without a walk over all of them.
    std::shared_ptr<const SnapIndex> snap_index;
    bool was_selected = false;
    model::NodeId clicked = 0;
    std::vector<model::NodeId> layers;
    geom::Point start;
    bool duplicate = false;
    bool moved = false;
};
struct ResizedLayer {
    model::NodeId id = 0;
    geom::Affine page_transform;
    double width = 0;
    double height = 0;
};
// A box given as an affine frame (its x and y axes and origin) and a size.
struct OrientedBox {
    geom::Affine frame;
    double width = 0;
    double height = 0;
};
struct ResizeLayersState {
    geom::Point start;
    std::vector<ResizedLayer> layers;
    OrientedBox box;
    std::uint8_t handle_kind = 0;  // 0 corner, 1 edge
    std::uint8_t handle_index = 0;
    bool single = false;
    bool scale = false;
    bool moved = false;
};
struct RotateLayersState {
    std::vector<model::NodeId> layers;
    geom::Point pivot;
    double start_angle = 0;
};
struct DrawShapeState {
    std::optional<model::NodeId> created;
    SnapContext snap;
    geom::Point start;
    model::NodeId parent = 0;
};
struct PanState {
    double screen_x = 0;
    double screen_y = 0;
    double view_x = 0;
    double view_y = 0;
    std::optional<std::uint8_t> replaced_tool;
};
struct PencilStrokeState {
    std::vector<geom::Point> points;
    std::vector<std::optional<float>> pressures;
};
struct TextBoxState {
    geom::Point start;
    model::NodeId layer = 0;
    double height = 0;
};

// The pen's last point, whose handles a drag right after the press pulls out.
struct PenHandleState {
    geom::Point start;
};
// A drag of the selection's rotation origin handle.
struct OriginDragState {};
struct ShapeBuilderStrokeState {
    geom::Point start;
    geom::Point last;
    std::vector<std::size_t> regions;  // in the order first crossed
    bool remove = false;
};

// A pointer action of vector edit mode, from the press to the release.
struct VectorGestureState {
    enum class Kind : std::uint8_t {
        MovePoints,
        Marquee,
        Lasso,
        PenDrag,
        CutLine,
        PaintStroke,
        EraserStroke,
        EditHandle,
        ScalePoints,
        RotatePoints,
        BendSegment,
        BendVertex,
        WidthDrag
    };
    Kind kind = Kind::Marquee;
    geom::Point start;  // the press, page space
    // MovePoints: the vertices moved in each edited layer.
    std::vector<std::pair<model::NodeId, std::vector<std::uint64_t>>> moved;
    // Marquee and Lasso: the selection kept from before the press, per layer.
    std::vector<std::pair<model::NodeId, std::vector<std::size_t>>> kept;
    // PaintStroke and EraserStroke: the points so far in the layer's space.
    std::vector<geom::Point> points;
    double radius = 0;  // EraserStroke, layer units
    // PenDrag: the pen's open end before the press, to replay the click with a handle.
    std::optional<std::size_t> press_anchor;
    std::optional<geom::Vec2> press_anchor_handle;
    std::vector<std::size_t> press_vertices;
    bool moved_pointer = false;
    // MovePoints: the page position at the press of the moved point nearest to the press point, and the
    // targets it snaps to (none without snapping).
    std::optional<geom::Point> snap_from;
    std::shared_ptr<const SnapContext> snap;
    // EditHandle: the dragged handle, the selected handles with their tangents at the press.
    model::HandleRef handle;
    std::vector<std::pair<model::HandleRef, geom::Vec2>> handles;
    bool independent = false;
    // ScalePoints and RotatePoints: the box at the press and the vertices it holds.
    OrientedBox box;
    std::vector<std::uint64_t> box_vertices;
    std::uint8_t box_handle_kind = 0;  // 0 corner, 1 edge
    std::uint8_t box_handle_index = 0;
    std::optional<std::uint64_t> shift_vertex;  // ScalePoints: pressed with Shift on this vertex
    double start_angle = 0;                     // RotatePoints: radians at the press
    double angle = 0;                           // RotatePoints: degrees now
    // BendSegment: the segment and where it was pressed; BendVertex: the vertex, its page position and
    // whether it had a handle.
    std::uint64_t segment = 0;
    double t = 0.5;
    std::uint64_t vertex = 0;
    geom::Point vertex_page;
    bool had_handle = false;
};

// An ellipse's arc: start and sweep in radians, inner as a ratio of the outline.
struct ArcValues {
    double start = 0;
    double sweep = 0;
    double inner = 0;
    bool operator==(const ArcValues&) const = default;
};
// A drag of an ellipse arc handle; `values` are where the drag has got to (the layer's at the press).
struct ArcDragState {
    model::NodeId layer = 0;
    ArcValues values;
    model::json::ArcHandleKind kind = model::json::ArcHandleKind::sweep;
};
// A drag of a corner-radius (kind 0) or star-ratio (kind 1) handle, with the value and page position
// the handle had at the press.
struct CornerDragState {
    std::uint8_t kind = 0;
    std::size_t corner = 0;
    model::NodeId layer = 0;
    double start_value = 0;
    geom::Point start_position;
};

// A press inside the text being edited: the drag extends the text selection from its anchor.
struct TextSelectState {
    model::NodeId layer = 0;
};

using Interaction =
    std::variant<IdleState, MarqueeState, MoveLayersState, ResizeLayersState, RotateLayersState,
                 DrawShapeState, PanState, PencilStrokeState, TextBoxState, PenHandleState, OriginDragState,
                 ShapeBuilderStrokeState, VectorGestureState, ArcDragState, CornerDragState, TextSelectState>;

// The path the pen draws outside vector edit mode, in page units; handles are offsets from the anchor.
struct PenPoint {
    geom::Point anchor;
    geom::Vec2 in;
    geom::Vec2 out;
};
struct PenPath {
    std::optional<model::NodeId> layer;   // set once the second point made the layer
    std::optional<model::NodeId> parent;  // chosen at the first press
    std::vector<PenPoint> points;
    std::optional<std::size_t> link;  // the inner point the last one connects to
    bool closed = false;
    // For the canvas: the anchors and the handle lines of the last two points.
    std::vector<geom::Point> anchors;
    std::vector<std::pair<geom::Point, geom::Point>> handle_lines;
};

struct ShapeBuilderAnalysis;

// A click target of a plug-in widget: the widget frame and the target's name.
struct WidgetTargetHit {
    model::NodeId widget = 0;
    std::string target;
    bool operator==(const WidgetTargetHit&) const = default;
};
// A frame's name label as the canvas last drew it: four page corners in drawing order.
struct LabelQuad {
    model::NodeId layer = 0;
    std::array<geom::Point, 4> corners;
};

struct CanvasOverlay {
    std::optional<geom::Rect> marquee;
    // Vector edit mode: the lasso's points, the cut tool's line and the eraser's brush (centre, radius).
    std::vector<geom::Point> lasso;
    std::optional<std::pair<geom::Point, geom::Point>> cut_line;
    std::optional<std::pair<geom::Point, double>> eraser_brush;
    std::vector<OverlayItem> guides;
    std::vector<geom::Point> pencil;
    std::optional<model::NodeId> drop_target;
    // The instance a component dragged from the assets panel with Alt held would swap.
    std::optional<model::NodeId> swap_target;
    // The arc or corner handle being dragged, with the label or value shown beside it.
    std::optional<model::json::ArcHandleLabel> arc;
    std::optional<model::json::ShapeHandleLabel> shape;
    // The arc or corner handle under the pointer, and the box the Alt distances are measured from.
    std::optional<model::json::ArcHandleKind> arc_hover;
    std::optional<model::json::HandleTarget> shape_hover;
    std::optional<geom::Rect> measure_box;
    // The plug-in widget's click target under the pointer.
    std::optional<WidgetTargetHit> widget_hover;
    // The pen's segment from the open path's last point to the pointer, and that point's outgoing handle
    // (its end point) when it has one.
    std::optional<std::pair<geom::Point, geom::Point>> rubber;
    std::optional<geom::Point> rubber_handle;
};

// What the pointer is over in vector edit mode, for the canvas: the element and its layer, for the width
// tool what a press would take, for the paint tool the area it would paint.
struct VectorHover {
    std::optional<std::pair<model::NodeId, VectorHit>> hit;
    WidthPointHit width;
    // The paint tool: the closed area of the active layer that a press would fill or unfill (page space).
    std::optional<geom::Path> fill_area;
};

enum class VectorTool : std::uint8_t { move, pen, bend, paint, lasso, cut, eraser, width };

inline constexpr std::array<std::string_view, 8> kVectorToolNames = {"move",  "pen", "bend",   "paint",
                                                                     "lasso", "cut", "eraser", "width"};

std::optional<VectorTool> parse_vector_tool(std::string_view text);

}  // namespace brendosta::engine
