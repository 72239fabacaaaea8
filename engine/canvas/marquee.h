#pragma once
// The marquee selection that `select.area` and the canvas tools share: where a marquee starts (inside a
// top-level layer or on the page) and which layers a box selects, alone or toggled against a selection.

#include <optional>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

struct MarqueeStart {
    bool inside = false;   // the box starts inside `container`, a top-level layer
    NodeId container = 0;  // the page otherwise
};

// The top-level layer of `page` under the point whose page bounds hold it, else the page.
MarqueeStart marquee_container(const model::Document& doc, NodeId page, geom::Point start);

struct MarqueeRequest {
    geom::Rect box;  // normalised: x0 <= x1, y0 <= y1
    MarqueeStart start;
    bool deep = false;
    bool add = false;
    std::vector<NodeId> base;  // the selection an added marquee toggles against
};

// Visible, unlocked layers whose page bounds meet the box (edges included). Deep: every depth, each
// layer after its descendants. Otherwise the container's children; a marquee from the page takes
// frame-like layers and sections only when it encloses them. With `add`, the base layers not hit, then
// the layers hit that were not in the base.
std::vector<NodeId> marquee_select(const model::Document& doc, NodeId page, const MarqueeRequest& request);

}  // namespace brendosta::engine
