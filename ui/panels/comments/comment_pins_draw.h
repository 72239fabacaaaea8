#pragma once
// Painting comment pins, clusters and the draft marker over the canvas, and the pins of the Present
// view. Pins are speech bubbles: a 28-point box rounded by 14 with its bottom-left corner square on the
// comment's point.

#include <vector>

#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui/panels/comments/comment_pins.h"

namespace brendosta::ui {

struct CommentPaint {
    ui_support::Painter& painter;
    ui_support::GalleyCache* galleys = nullptr;  // none: no texts
    float ppp = 1;
};

// The bubble's outline, clockwise from the top-left arc; the bottom-left corner is the last point.
std::vector<ui_support::Point> pin_bubble_points(const PinBox& box);

void paint_comment_pin(const CommentPaint& p, const PinBox& box, const PinInfo& pin, bool highlighted);
void paint_pin_cluster(const CommentPaint& p, const PinCluster& cluster, bool hovered);
void paint_draft_marker(const CommentPaint& p, float x, float y);

// Every group of comment_pins, then the draft marker; nothing unless pins show.
void paint_comment_pins(AppState& app, const CommentPaint& p, std::optional<ui_support::Point> pointer);

}  // namespace brendosta::ui
