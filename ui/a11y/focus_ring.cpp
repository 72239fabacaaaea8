/*
 * Draws the ring around the focused widget when keyboard focus is to be visible. The painting
 * function finds the widget's rectangle, first among the announced nodes and then among the
 * toolkit's focus targets, and leaves to focus_ring_geometry whether and where a ring appears.
 * That function only computes from its arguments and touches no state.
 */
#include "ui/a11y/focus_ring.h"

#include <algorithm>

#include "ui/state/keyboard_regions.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;
using ui_support::WidgetId;

const WidgetId kFocusKey = ui_support::key_id("brendosta_focus");

Rect grown(Rect r, float by) {
    return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

}  // namespace

std::optional<RingPaint> focus_ring_geometry(WidgetId focused, std::optional<Rect> widget,
                                             const AccessibilityRecord& record,
                                             std::optional<WidgetId> self_drawn, Rect screen) {
    if (self_drawn == focused) return std::nullopt;
    RingPaint out{{}, screen};
    if (!widget) {
        return std::nullopt;
    } else if (record.canvas_id == focused) {
        // The canvas ring goes inward: a canvas 100 wide gets a rectangle 94 wide.
        out.rect = grown(*widget, -3);
    } else {
        // For a widget edge at 10 the rectangle's edge is 9, and the stroke centred at 8 covers 7
        // to 9.
        out.rect = grown(*widget, 1);
    }
    // Written as a negated test so that NaN sizes are refused too. A canvas 6 points wide or less
    // has nothing left after shrinking and gets no ring.
    if (!(out.rect.width() > 0) || !(out.rect.height() > 0)) return std::nullopt;
    return out;
}

void paint_keyboard_focus_ring(ui_support::Painter& painter, ui_support::WidgetMemory& memory,
                               const ui_support::ThemeTokens& tokens, Rect screen) {
    if (!keyboard_nav(memory).focus_visible) return;
    const std::optional<WidgetId> focused = memory.get<WidgetId>(kFocusKey);
    if (!focused) return;
    std::optional<Rect> widget;
    const AccessibilityFrame& frame = accessibility_frame(memory);
    if (auto it = frame.nodes.find(*focused); it != frame.nodes.end()) widget = it->second.bounds;
    // A widget that announced no node: where the toolkit laid it out this frame.
    if (const ui_support::FocusTargets* laid_out = ui_support::find_focus_targets(memory);
        laid_out && !widget) {
        // Neither loop stops at a match, so a layered target replaces a plain one with the same
        // id.
        for (const ui_support::FocusTarget& t : laid_out->now)
            if (t.id == *focused) widget = t.rect;
        for (const ui_support::LayerTarget& t : laid_out->layered_now)
            if (t.id == *focused) widget = t.rect;
    }
    const std::optional<RingPaint> ring =
        focus_ring_geometry(*focused, widget, a11y_record(memory), frame.self_drawn_focus_id, screen);
    if (!ring) return;
    painter.push_clip(ring->clip);
    // The 2-point stroke centred 1 point outside the rectangle lies wholly outside it.
    painter.stroke_rect(grown(ring->rect, 1), tokens[33], 6, 2);
    painter.pop_clip();
}

}  // namespace brendosta::ui
