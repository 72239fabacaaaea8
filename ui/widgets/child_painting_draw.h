#pragma once
// While it lives, the painter draws into the current ImGui child window's list, so the child's scroll
// area clips what its rows paint; the list the painter had comes back at the end.

#include <imgui.h>

#include "ui-support/draw_list_painter.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

class ChildListPainting {
  public:
    explicit ChildListPainting(ui_support::Ui& ui)
        : painter_(dynamic_cast<ui_support::DrawListPainter*>(&ui.painter())) {
        if (painter_) outer_ = painter_->swap_list(ImGui::GetWindowDrawList());
    }
    ~ChildListPainting() {
        if (painter_) painter_->swap_list(outer_);
    }
    ChildListPainting(const ChildListPainting&) = delete;
    ChildListPainting& operator=(const ChildListPainting&) = delete;

  private:
    ui_support::DrawListPainter* painter_;
    ImDrawList* outer_ = nullptr;
};

}  // namespace brendosta::ui
