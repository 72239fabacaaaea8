/*
 * Draws one frame of the file-drag hint and keeps no state: a single condition picks both area and
 * message, and each drawn frame requests the next.
 */
#include "apps/brendosta/drop_overlay_view.h"

#include <imgui.h>

#include "ui-support/theme.h"
#include "ui/canvas/drop_overlay.h"

namespace brendosta::app {

void show_drop_overlay(ui::AppState& app, ui_support::WindowControl& window, ui_support::InterfaceText& text,
                       const ui_support::WidgetMemory& memory) {
    if (!window.files_hovering()) return;
    const ImGuiIO& io = ImGui::GetIO();
    // A scale of 0 or less becomes 1, while 1.5 stays 1.5.
    const float ppp = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f;
    const bool open = app.home_shown || app.session.tabs.empty();
    // Both cases are min and max corners, not sizes; the window's pass refreshes canvas_rect
    // earlier in the same frame.
    const ui_support::Rect area = open ? ui_support::Rect{0, 0, io.DisplaySize.x, io.DisplaySize.y}
                                       : ui_support::Rect{app.canvas_rect[0], app.canvas_rect[1],
                                                          app.canvas_rect[2], app.canvas_rect[3]};
    const ui_support::SharedGalley message =
        text.layout(open ? "Drop to open" : "Drop to import", 14.0f, 0, ppp);
    // The foreground list draws above all ImGui windows, whatever their order.
    ui_support::DrawListPainter painter = text.painter(ImGui::GetForegroundDrawList(), ppp);
    ui::paint_drop_overlay(painter, area, message, ui_support::theme_tokens(memory));
    // The overlay follows the drag and goes in the frame after it ends.
    window.request_repaint_after(0.05);
}

}  // namespace brendosta::app
