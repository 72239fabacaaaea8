#pragma once
// What each popover drawn this frame is about (the field a menu drops from, the layers an editor
// edits), for the frame's report: a popover placed beside what it is about covers none of it.

#include <string>
#include <vector>

#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"

namespace brendosta::ui {

struct PopoverAnchor {
    std::string window;  // the toolkit window of the popover
    ui_support::Rect anchor;
};

// Notes that the current toolkit window is a popover about `anchor`.
void note_popover_anchor(ui_support::WidgetMemory& memory, ui_support::Rect anchor);
// Those noted during the current frame.
std::vector<PopoverAnchor> popover_anchors(const ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
