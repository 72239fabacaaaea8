#include "apps/brendosta/unsaved_dialog.h"

#include <algorithm>

#include <imgui.h>

#include "ui/closing.h"

namespace brendosta::app {

bool draw_unsaved_dialog(ui::AppState& app, ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                         const ui_support::ThemeTokens& tokens, const ui_support::FrameInput& input,
                         float width, float height, float ppp, double now) {
    const ui::CloseFlow& flow = app.close_flow;
    if (flow.state != ui::CloseState::asking || ui::window_showing(app, flow.asked) != app.current_window)
        return false;
    const float w = ui::kUnsavedDialogWidth + 2 * ui::kUnsavedDialogPadding;
    const float h = ui::kUnsavedDialogHeight;
    const float x = std::max(0.0f, (width - w) / 2), y = std::max(0.0f, (height - h) / 3);
    // The window covers the frame, so that nothing under the question takes the pointer.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::Begin("##unsaved_changes", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground);
    ImGui::SetWindowFocus();
    ImGui::SetCursorScreenPos(ImVec2(0, y + ui::kUnsavedDialogPadding));
    {
        ui_support::DrawListPainter painter = text.painter(ImGui::GetWindowDrawList(), ppp);
        ui_support::Ui ui(painter, text.galleys(), memory, tokens, input, ppp, now);
        ui.indent(x + ui::kUnsavedDialogPadding);
        painter.fill_rect({0, 0, width, height}, {0, 0, 0, 60}, 0);
        ui::unsaved_dialog_window(app, ui, {x, y, x + w, y + h});
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    return true;
}

}  // namespace brendosta::app
