#pragma once
// Comment pins on the canvas as values: which threads show a pin and where, how nearby pins merge into
// clusters, the pin boxes, where a card goes beside a pin, and what the pointer does to pins (open,
// close, drag to move, zoom onto a cluster). The painting lives in comment_pins_draw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "ui/panels/comments/comment_state.h"

namespace brendosta::ui {

struct AppState;

inline constexpr float kPinSize = 28;
inline constexpr float kClusterDistance = 24;
inline constexpr float kCardWidth = 300;

// to_screen with its offsets worked out once, for placing thousands of pins: the same sums in the same
// order, so the same points to the last bit.
struct ScreenMap {
    double origin_x = 0, origin_y = 0;  // the page point at the canvas's top-left corner
    double zoom = 1;
    float left = 0, top = 0;
    geom::Point operator()(geom::Point page) const {
        return {(page.x - origin_x) * zoom + left, (page.y - origin_y) * zoom + top};
    }
};

// The tab's view onto the canvas: page centre, zoom and the canvas rectangle on the screen.
struct PinCanvas {
    double center_x = 0, center_y = 0;
    double zoom = 1;
    float left = 0, top = 0, right = 0, bottom = 0;
    geom::Point to_screen(geom::Point page) const;
    geom::Point to_page(geom::Point screen) const;
    ScreenMap screen_map() const;
};
// The active tab's mapping onto the window's canvas; none without a tab.
std::optional<PinCanvas> pin_canvas(const AppState& app);

// The top-left corner of a card beside a point (a pin's anchor corner) on a screen area.
geom::Point card_position(float px, float py, float left, float top, float right, float bottom);

struct PinCluster {
    std::size_t count = 0;
    float x = 0, y = 0;     // mean anchor corner
    std::size_t first = 0;  // where its threads start in PinGroups::members
};
using PinGroup = std::variant<PinInfo, PinCluster>;

// The groups and, in one list for all, the clusters' threads: each cluster a run in pin order. One list
// rather than one per cluster: a frame that clusters anew makes hundreds of clusters. Where the runs lie
// is no part of the groups: clusters kept from a frame before keep theirs, and the list may hold runs of
// clusters gone and pins alone.
struct PinGroups {
    std::vector<PinGroup> groups;
    std::vector<std::uint64_t> members;
    std::span<const std::uint64_t> ids(const PinCluster& c) const {
        return {members.data() + c.first, c.count};
    }
    // The same groups: pins alike, clusters of the same count, place and threads.
    bool operator==(const PinGroups& o) const;
};

struct PinBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
PinBox pin_box(const PinInfo& p);
PinBox pin_box(const PinCluster& c);
PinBox pin_box(const PinGroup& g);

// Whether pins show and take the pointer: the Comment tool, the view's comments toggle, an open thread
// or a draft.
bool comment_pins_shown(const AppState& app);

// The current page's threads the filter lists, oldest activity first, the open thread last (also when
// the filter leaves it out), each at its screen point (a dragged pin at the drag's point).
std::vector<PinInfo> visible_comment_pins(const AppState& app);
// The pins grouped for painting: clusters and single pins, then the open and the pressed pin apart; kept
// in the memory of the last frame (PinMemory), without copying the groups: valid until the next call.
const PinGroups& comment_pins(const AppState& app);

// What the pointer did this frame over the canvas.
struct PinPointer {
    float x = 0, y = 0;
    bool pressed = false;  // the primary button went down this frame
    bool down = false;     // it is held
};
struct PinPointerResult {
    bool taken = false;
    PinCursor cursor = PinCursor::none;
};
PinPointerResult comment_pin_pointer(AppState& app, const PinPointer& p);

}  // namespace brendosta::ui
