#pragma once
// Menus on ImGui's draw lists: the drawing steps the interface's menu rows leave, with their texts from
// our own glyph atlas.

#include <span>

#include <imgui.h>

#include "apps/brendosta/interface_text.h"
#include "ui/menu_rows.h"

namespace brendosta::app {

// Text sizes as the interface text lays them out, at `ppp` pixels per point.
ui::MeasureText menu_text_measure(InterfaceText& text, float ppp);

void paint_menu_steps(ImDrawList* list, std::span<const ui::MenuDrawStep> steps, InterfaceText& text,
                      float ppp);

}  // namespace brendosta::app
