#include "apps/brendosta/toast_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/toasts.h"

namespace brendosta::app {

void show_toasts(ui::AppState& app, ui::Toolkit& toolkit) {
    const ImGuiIO& io = ImGui::GetIO();
    const ui::ToastFrame frame = ui::advance_toast(app.status, toolkit.now(), io.DisplaySize.x);
    if (frame.repaint_now) toolkit.request_repaint(app.current_window);
    if (frame.repaint_after) toolkit.request_repaint_after(app.current_window, *frame.repaint_after);
    if (!frame.text) return;
    ImGui::SetNextWindowPos(
        ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - static_cast<float>(ui::kToastBottomOffset)),
        ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0x1E, 0x1E, 0x1E, 0xFF));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0xFF, 0xFF, 0xFF, 0xFF));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 10.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin("toast", nullptr, flags)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        const float base = ImGui::GetFontSize();
        if (base > 0) ImGui::SetWindowFontScale(12.0f / base);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + static_cast<float>(frame.wrap_width));
        ImGui::TextUnformatted(frame.text->c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
}

}  // namespace brendosta::app
