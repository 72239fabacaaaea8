#pragma once
// What one frame drew, as the screen tests check it by rule: the window's size; every toolkit window
// shown (a pop-up, list, menu or tooltip among them) with its box and its place in the drawing order;
// every text drawn with its boxes, clip, colour and the window it went to; every control that takes the
// keyboard focus with its accessible name (null when it has no node); every node of the accessibility
// tree with its name and whether it is a container; what each popover is about (`anchors`: its window's
// name and a rectangle). Points throughout; `scale` pixels
// a point.

#include <span>
#include <vector>

#include "json/json_type.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui {

// The window's own pop-ups (the main menu, the context menu and their submenus) are painted over every
// toolkit window; the frame that paints them notes their panels here, for the report to list them.
void note_painted_popups(ui_support::WidgetMemory& memory, std::vector<ui_support::Rect> panels);

// Of the current toolkit context, before its frame ends.
json::Json drawn_report(std::span<const ui_support::DrawnText> texts, ui_support::WidgetMemory& memory,
                        float scale);

}  // namespace brendosta::ui
