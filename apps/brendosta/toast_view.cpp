/*
 * Advances the status toast by one frame, asks for the repaints it needs and draws its text in a
 * rounded box, centred near the bottom of the display.
 */
#include "apps/brendosta/toast_view.h"

#include <imgui.h>

#include <cmath>

#include "ui/shell/toasts.h"

namespace brendosta::app {

void show_toasts(ui::AppState& app, ui::Toolkit& toolkit, ui_support::InterfaceText& text) {
    const ImGuiIO& io = ImGui::GetIO();
    const ui::ToastFrame frame = ui::advance_toast(app.status, toolkit.now(), io.DisplaySize.x);
    // Requested before the early return, so a frame without text can still schedule the next one.
    if (frame.repaint_now) toolkit.request_repaint(app.current_window);
    if (frame.repaint_after) toolkit.request_repaint_after(app.current_window, *frame.repaint_after);
    if (!frame.text) return;
    // A dark box above the bottom edge, its text from our own atlas.
    const float ppp = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f;
    const float wrap = static_cast<float>(frame.wrap_width);
    // Laid out unwrapped first to learn the natural width; short text keeps a snug box.
    ui_support::SharedGalley laid = text.layout(*frame.text, 12.0f, 0, ppp);
    if (wrap > 0 && laid->width > wrap) laid = text.layout(*frame.text, 12.0f, wrap, ppp);
    const float pad_x = 14.0f, pad_y = 10.0f;
    const float w = laid->width + 2 * pad_x, h = laid->height + 2 * pad_y;
    // Rounded to whole points. On a display 1000 wide, text of 172 gives w = 200 and x = 400.
    const float x = std::round(io.DisplaySize.x * 0.5f - w * 0.5f);
    const float y = std::round(io.DisplaySize.y - static_cast<float>(ui::kToastBottomOffset) - h);
    ui_support::DrawListPainter painter = text.painter(ImGui::GetForegroundDrawList(), ppp);
    painter.fill_rect({x, y, x + w, y + h}, {0x1E, 0x1E, 0x1E, 0xFF}, 8.0f);
    painter.galley(laid, {x + pad_x, y + pad_y}, {0xFF, 0xFF, 0xFF, 0xFF});
}

}  // namespace brendosta::app
