#include "apps/brendosta/unsaved_dialog.h"

#include <algorithm>

#include <imgui.h>

#include "ui/closing.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::app {

bool draw_unsaved_dialog(ui::AppState& app, ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                         const ui_support::ThemeTokens& tokens, const ui_support::FrameInput& input, float width,
                         float height, float ppp, double now) {
    const ui::CloseFlow& flow = app.close_flow;
    if (flow.state != ui::CloseState::asking || ui::window_showing(app, flow.asked) != app.current_window)
        return false;
    const float w = ui::kUnsavedDialogWidth + 2 * kUnsavedDialogPadding;
    const float h = 136;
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
    ImGui::SetCursorScreenPos(ImVec2(0, y + kUnsavedDialogPadding));
    {
        ui_support::DrawListPainter painter = text.painter(ImGui::GetWindowDrawList(), ppp);
        ui_support::Ui ui(painter, text.galleys(), memory, tokens, input, ppp, now);
        ui.indent(x + kUnsavedDialogPadding);
        const ui_support::Rect frame{x, y, x + w, y + h};
        painter.fill_rect({0, 0, width, height}, {0, 0, 0, 60}, 0);
        painter.fill_rect(frame, tokens[1], 8);
        painter.stroke_rect(frame, tokens[3], 8, 1);
        const ui::UnsavedTexts texts = ui::unsaved_dialog_texts("");
        const auto title = ui.text(texts.title, 13, ui_support::FontFamily::semibold);
        const ui_support::Rect t = ui.allocate(ui::kUnsavedDialogWidth, 28);
        painter.galley(title, {t.x0, t.y0}, tokens[5]);
        const ui_support::Rect close{t.x1 - 20, t.y0 - 2, t.x1, t.y0 + 18};
        const ui_support::WidgetId close_id = ui_support::key_id("unsaved_changes_close");
        const ui_support::Response c = ui.interact(close_id, close, ui_support::Sense::click);
        ui::record_node(memory, close_id, ui::AccessNode{ui::AccessRole::button, std::string(ui::i18n::tr_or_key("Close")), {}, {}, {}, close});
        if (c.hovered) painter.fill_rect(close, tokens[10], 4);
        ui::paint_icon(painter, {close.x0 + 5, close.y0 + 5, close.x1 - 5, close.y1 - 5}, ui::Icon::Close, tokens[9],
                       ppp);
        const bool escape = ui.key_pressed("Escape");
        if (!ui::cancel_close_on_escape(app, escape)) ui::show_unsaved_changes_dialog(app, ui, c.clicked);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    return true;
}

}  // namespace brendosta::app
