#pragma once
// The prototype connections on the canvas as values: where each arrow runs, the handles of the selected
// layers, the drop target of a new connection, how a connection is drawn, and what a press, a drag and
// a release ask for. Screen points throughout; the page-to-screen mapping is the active view's.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "ui/panels/prototype/proto_tab.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

struct CanvasMapping {
    double zoom = 1;
    geom::Point centre;            // page point at the middle of the canvas
    double width = 0, height = 0;  // canvas size in screen points
    geom::Point origin;            // the canvas rectangle's top-left on the screen
    geom::Point to_screen(geom::Point p) const;
    geom::Point to_page(geom::Point s) const;
    geom::Rect to_screen(const geom::Rect& r) const;
};

using Curve = std::array<geom::Point, 4>;
struct ConnectionArrow {
    Curve curve;
    NodeId source = 0;
    std::uint64_t index = 0;
    bool operator==(const ConnectionArrow&) const = default;
};
struct ConnectionHandle {
    NodeId layer = 0;
    geom::Point at;
    bool operator==(const ConnectionHandle&) const = default;
};

inline constexpr double kConnectionHandleOffset = 11;
inline constexpr double kConnectionHandleHit = 10;
inline constexpr double kConnectionArrowHit = 5;
inline constexpr std::size_t kMaxConnectionHandles = 32;

// The distance from the point to the curve, measured on 32 straight segments.
double bezier_distance(const Curve& c, geom::Point p);
// The arrowhead's tip and the two base corners, 8 back along the end direction and 9 wide.
std::array<geom::Point, 3> arrowhead(const Curve& c);

// Every arrow of the page's interactions whose destination lies on the page and has bounds.
std::vector<ConnectionArrow> proto_connection_arrows(const model::Document& doc, NodeId page,
                                                     const CanvasMapping& m);
// Handles of the selected layers (the first 32 ids), pages and layers without bounds left out.
std::vector<ConnectionHandle> connection_handles(const model::Document& doc,
                                                 std::span<const NodeId> selection, const CanvasMapping& m);
// The top-level frame under the point (the last first), else the section; none on empty canvas.
std::optional<NodeId> proto_drop_target(const model::Document& doc, NodeId page, const CanvasMapping& m,
                                        geom::Point at);
// The layer the emphasised interaction leads to: the first destination of a depth-first walk in which
// a conditional's last block comes first.
std::optional<NodeId> first_destination(const model::Interaction& it);

// How one connection is drawn: the accent at 2.5 (hovered or edited), 2 (selected), else faded at 1.5.
struct ConnectionStyle {
    float width = 1.5f;
    bool faded = true;
    bool outline_destination = false;
};
ConnectionStyle connection_style(bool hovered, bool selected, bool edited);

// The preview curve of a drag from s to e.
Curve drag_preview_curve(geom::Point s, geom::Point e);

// The first handle at most 10 points from the pointer.
std::optional<ConnectionHandle> hit_handle(std::span<const ConnectionHandle> handles, geom::Point p);
// The first arrow less than 5 points from the pointer.
// Whether the pointer is on the curve (within the arrows' hit distance).
bool curve_hit(const Curve& c, geom::Point p);
std::optional<ConnectionArrow> hit_arrow(std::span<const ConnectionArrow> arrows, geom::Point p);
// Another variant of the set the source variant (or a layer inside it) belongs to, under the point: a
// link between two states of one component changes the one into the other.
std::optional<NodeId> variant_drop_target(const model::Document& doc, const CanvasMapping& m, NodeId source,
                                          geom::Point at);
// A released drag: proto.interaction.add to the drop target, none on the source's own frame or empty
// canvas; onto another variant of the source's set (`variant_drop_target`), a "Change to" that variant.
std::optional<Command> connection_drop_command(const model::Document& doc, NodeId page,
                                               const CanvasMapping& m, NodeId source, geom::Point at);
// A click on an arrow: its source alone is selected.
Command select_source_command(NodeId source);

}  // namespace brendosta::ui
