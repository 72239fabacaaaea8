/*
 * Draws the selection colours' rows in an ImGui child window, asking rows_in_view for the span to
 * draw and leaving each row's contents to the callback.
 */
#include "ui/widgets/list_containers.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "ui/widgets/widgets.h"

namespace brendosta::ui {

void selection_colors_list(ui_support::Ui& ui, std::size_t count, bool disabled,
                           const std::function<void(ui_support::Ui&, std::size_t, ui_support::Rect)>& row) {
    const float total = kSelectionColorRow * static_cast<float>(count);
    const float height = std::min(total, kSelectionColorsMaxHeight);
    const float width = ui.available_width();
    ImGui::BeginChild(static_cast<ImGuiID>(ui_support::imgui_id(ui_support::key_id("selection_colors_rows"))),
                      ImVec2(width, height), false, ImGuiWindowFlags_None);
    ImGui::BeginDisabled(disabled);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const auto [first, last] = rows_in_view(count, kSelectionColorRow, ImGui::GetScrollY(), height);
    // The origin is the top of the content and moves up as it scrolls, so adding the scroll gives
    // the visible top: scrolled by 40, the view starts 40 points below the origin.
    const ui_support::Rect view{origin.x, origin.y + ImGui::GetScrollY(), origin.x + width,
                                origin.y + ImGui::GetScrollY() + height};
    ui.painter().push_clip(view);
    for (std::size_t i = first; i < last; ++i) {
        const float y = origin.y + kSelectionColorRow * static_cast<float>(i);
        // Rows are placed by their index, not by the layout's flow, so the skipped rows above need
        // no filler.
        ImGui::SetCursorScreenPos(ImVec2(origin.x, y));
        row(ui, i, {origin.x, y, origin.x + width, y + kSelectionColorRow});
    }
    ui.painter().pop_clip();
    // The content keeps the full height, so the area scrolls over every row.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, total));
    ImGui::EndDisabled();
    ImGui::EndChild();
}

}  // namespace brendosta::ui
