#pragma once
// The canvas overlay values whose types are the engine's own, as the interface state reports them: the
// pointer cursor, what the width tool's pointer is over, the scale drag, the brush circle and the names of
// the ellipse arc handles.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/pen_cursor_mode.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/json/report_codec.h"

namespace brendosta::engine {

namespace cursor {
struct Default {};
struct Crosshair {};
struct Move {};
struct Resize {
    double angle = 0;
};
struct Rotate {
    double angle = 0;
};
struct Grab {};
struct Grabbing {};
struct Text {};
struct Pen {
    PenCursorMode mode = PenCursorMode::New;
};
struct Copy {};
struct Pointer {};
struct Eyedropper {};
struct Comment {};
struct NotAllowed {};
}  // namespace cursor

// The report form of a pointer cursor; the tool state keeps its own `Cursor` record.
using OverlayCursor =
    std::variant<cursor::Default, cursor::Crosshair, cursor::Move, cursor::Resize, cursor::Rotate,
                 cursor::Grab, cursor::Grabbing, cursor::Text, cursor::Pen, cursor::Copy, cursor::Pointer,
                 cursor::Eyedropper, cursor::Comment, cursor::NotAllowed>;
inline constexpr std::array<std::string_view, 14> kCursorNames = {
    "Default", "Crosshair", "Move", "Resize",  "Rotate",     "Grab",    "Grabbing",
    "Text",    "Pen",       "Copy", "Pointer", "Eyedropper", "Comment", "NotAllowed"};

enum class WidthSide : std::uint8_t { left, right };

// Over the width point `index`, over one of its side handles, or over the path at `t` where a new point
// would go.
struct WidthHoverPoint {
    std::uint64_t index = 0;
};
struct WidthHoverHandle {
    std::uint64_t index = 0;
    WidthSide side = WidthSide::left;
};
struct WidthHoverPath {
    double t = 0;
    WidthSide side = WidthSide::left;
};
using WidthHover = std::variant<WidthHoverPoint, WidthHoverHandle, WidthHoverPath>;

struct ScaleGesture {
    double factor = 1;
    geom::Point pivot;
};

// A name, or {"Resize": angle}, {"Rotate": angle}, {"Pen": mode}; an angle that is not finite is null.
json::Json cursor_to_value(const OverlayCursor& c);
// {"kind": "point", "index"}, {"kind": "handle", "index", "side"}, {"kind": "path", "side", "t"}; null for
// none.
json::Json width_hover_to_value(const std::optional<WidthHover>& hover);
// {"factor", "pivot": [x, y]}; null without a drag.
json::Json scale_gesture_to_value(const std::optional<ScaleGesture>& scale);
// Three numbers, or null.
json::Json brush_circle_to_value(const std::optional<std::array<double, 3>>& circle);
// The name of the ellipse arc handle under the pointer ("sweep", "start", "ratio"), or null.
json::Json arc_hover_to_value(std::optional<model::json::ArcHandleKind> hover);

}  // namespace brendosta::engine
