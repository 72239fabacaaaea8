#include "ui/widgets/popover_anchors.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace brendosta::ui {
namespace {

struct FrameAnchors {
    int frame = -1;
    std::vector<PopoverAnchor> anchors;
};

const ui_support::WidgetId kAnchors = ui_support::key_id("brendosta_popover_anchors");

// A frame's list is dropped by the first note of a later frame; one frame notes at most this many.
constexpr std::size_t kMaxAnchors = 64;

}  // namespace

void note_popover_anchor(ui_support::WidgetMemory& memory, ui_support::Rect anchor) {
    const ImGuiWindow* w = ImGui::GetCurrentWindow();
    if (w == nullptr) return;
    FrameAnchors& noted = memory.find_or_add<FrameAnchors>(kAnchors);
    if (noted.frame != ImGui::GetFrameCount()) noted = FrameAnchors{ImGui::GetFrameCount(), {}};
    if (noted.anchors.size() < kMaxAnchors) noted.anchors.push_back({w->Name, anchor});
}

std::vector<PopoverAnchor> popover_anchors(const ui_support::WidgetMemory& memory) {
    const std::optional<FrameAnchors> noted = memory.get<FrameAnchors>(kAnchors);
    if (!noted || noted->frame != ImGui::GetFrameCount()) return {};
    return noted->anchors;
}

}  // namespace brendosta::ui
