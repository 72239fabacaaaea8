#include "ui/widgets/anchored_popup.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "ui-support/draw_list_painter.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

std::string popup_name(WidgetId id) {
    return "popup_" + std::to_string(id);
}

ImU32 im(ui_support::Colour c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

}  // namespace

WidgetId anchored_popup_was_open_key(WidgetId id) {
    return ui_support::child_id(id, "popup_open");
}

void anchored_popup(Ui& ui, WidgetId id, Rect anchor, float width, bool toggle, bool close_on_any_click,
                    const std::function<bool()>& body) {
    const WidgetId was_open_key = anchored_popup_was_open_key(id);
    // The press that ends in a toggle closes an open pop-up first (a press outside it), so whether it
    // was open is taken from the frame before the press.
    const bool was_open = ui.memory().get<bool>(was_open_key).value_or(false);
    // A closed pop-up with no press and no toggle stays closed: a list of rows with menus sets nothing up
    // (nor names its pop-up while no pop-up at all is open).
    if (!was_open && !toggle && !ui.input().pressed[0] &&
        (!ImGui::IsPopupOpen(static_cast<const char*>(nullptr),
                             ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel) ||
         !ImGui::IsPopupOpen(popup_name(id).c_str())))
        return;
    const std::string name = popup_name(id);
    const WidgetId press_key = ui_support::child_id(id, "popup_open_at_press");
    if (ui.input().pressed[0]) ui.memory().set(press_key, was_open);
    bool close_now = false;
    if (toggle) {
        const bool open_at_press = ui.memory().get<bool>(press_key).value_or(false);
        if (open_at_press || ImGui::IsPopupOpen(name.c_str()))
            close_now = true;
        else
            ImGui::OpenPopup(name.c_str());
    }
    // Right-aligned with the anchor (the panel is at the window's right edge); at least `width` wide and
    // wider when a row with its shortcut needs it.
    const Rect screen = ui.screen();
    const bool room_left = anchor.x1 - width >= screen.x0;
    ImGui::SetNextWindowPos(ImVec2(room_left ? anchor.x1 : anchor.x0, anchor.y1 + 4), ImGuiCond_Always,
                            ImVec2(room_left ? 1.0f : 0.0f, 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0),
                                        ImVec2(std::max(width, screen.width()), screen.height()));
    const auto& t = ui.tokens();
    ImGui::PushStyleColor(ImGuiCol_PopupBg, im(t[29]));
    ImGui::PushStyleColor(ImGuiCol_Border, im(t[29]));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 8);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    bool open = false;
    if (ImGui::BeginPopup(name.c_str(), ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                            ImGuiWindowFlags_AlwaysAutoResize)) {
        open = true;
        // The body paints into the pop-up's own list, above the panel.
        auto* drawn = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* panel_list = drawn ? drawn->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        const bool chosen = body();
        if (drawn) drawn->swap_list(panel_list);
        const bool inside_click = ui.input().released[0] && ImGui::IsWindowHovered();
        if (close_now || chosen || (close_on_any_click && inside_click)) {
            ImGui::CloseCurrentPopup();
            open = false;
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    ui.memory().set(was_open_key, open);
}

}  // namespace brendosta::ui
