#include "ui-support/ui.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

namespace brendosta::ui_support {
namespace {

const WidgetId kFocusKey = key_id("brendosta_focus");

}  // namespace

unsigned imgui_id(WidgetId id) {
    const auto folded = static_cast<unsigned>(id ^ (id >> 32));
    return folded == 0 ? 1 : folded;
}

Ui::Ui(Painter& painter, GalleyCache& galleys, WidgetMemory& memory, const ThemeTokens& tokens,
       const FrameInput& input, float ppp, double now)
    : painter_(painter),
      galleys_(galleys),
      memory_(memory),
      tokens_(tokens),
      input_(input),
      ppp_(ppp > 0 ? ppp : 1),
      now_(now) {}

Rect Ui::allocate(float width, float height) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImRect bb(at, ImVec2(at.x + std::max(width, 0.0f), at.y + std::max(height, 0.0f)));
    ImGui::ItemSize(bb);
    return {bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y};
}

float Ui::available_width() const {
    return ImGui::GetContentRegionAvail().x;
}

Response Ui::interact(WidgetId id, Rect rect, Sense sense, bool focusable, bool enabled) {
    Response r;
    r.id = id;
    r.rect = rect;
    r.enabled = enabled;
    const ImGuiID iid = imgui_id(id);
    const ImRect bb(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1));
    if (!ImGui::ItemAdd(bb, iid) || !enabled) return r;
    const ImGuiIO& io = ImGui::GetIO();
    if (sense == Sense::hover) {
        r.hovered = ImGui::ItemHoverable(bb, iid);
    } else {
        bool hovered = false, held = false;
        const ImGuiButtonFlags flags = ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                       (sense == Sense::click ? 0 : ImGuiButtonFlags_PressedOnClickRelease);
        const bool pressed = ImGui::ButtonBehavior(bb, iid, &hovered, &held, flags);
        r.hovered = hovered;
        r.held = held && io.MouseDown[0];
        r.clicked = pressed && io.MouseReleased[0] && hovered;
        r.secondary_clicked = pressed && io.MouseReleased[1];
        r.double_clicked = hovered && io.MouseDoubleClicked[0];
        if (sense != Sense::click) {
            const ImGuiContext& g = *ImGui::GetCurrentContext();
            r.drag_started = g.ActiveId == iid && g.ActiveIdIsJustActivated;
            r.dragged = g.ActiveId == iid && io.MouseDown[0];
            r.drag_stopped = ImGui::IsItemDeactivated();
            r.clicked = r.clicked && !(io.MouseDragMaxDistanceSqr[0] > 9);
            r.press_origin = {io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
        }
    }
    if (r.hovered || r.held || r.dragged) r.pointer = Point{io.MousePos.x, io.MousePos.y};
    if (focusable && (r.clicked || r.drag_started)) {
        const bool had = focused() == id;
        request_focus(id);
        r.gained_focus = !had;
    }
    r.has_focus = focused() == id;
    return r;
}

SharedGalley Ui::text(std::string_view text, float size, FontFamily family, float wrap_width) {
    return galleys_.get(text, size, tokens_[5], wrap_width, ppp_, family);
}

float Ui::text_width(std::string_view t, float size, FontFamily family) {
    return text(t, size, family)->width;
}

std::optional<WidgetId> Ui::focused() const {
    return memory_.get<WidgetId>(kFocusKey);
}
void Ui::request_focus(WidgetId id) {
    memory_.set(kFocusKey, id);
}
void Ui::surrender_focus(WidgetId id) {
    if (focused() == id) memory_.remove<WidgetId>(kFocusKey);
}

bool Ui::any_key_pressed(std::string_view name) const {
    for (std::size_t i = 0; i < input_.keyboard.size(); ++i) {
        const InputEvent& e = input_.keyboard[i];
        if (e.kind == InputEvent::Kind::key && e.down && e.name == name &&
            std::find(consumed_.begin(), consumed_.end(), i) == consumed_.end())
            return true;
    }
    return false;
}

bool Ui::key_pressed(std::string_view name, bool shift) {
    for (std::size_t i = 0; i < input_.keyboard.size(); ++i) {
        const InputEvent& e = input_.keyboard[i];
        if (e.kind == InputEvent::Kind::key && e.down && e.name == name && e.shift == shift &&
            std::find(consumed_.begin(), consumed_.end(), i) == consumed_.end())
            return true;
    }
    return false;
}

void Ui::consume_key(std::string_view name) {
    for (std::size_t i = 0; i < input_.keyboard.size(); ++i)
        if (input_.keyboard[i].kind == InputEvent::Kind::key && input_.keyboard[i].name == name)
            consumed_.push_back(i);
}

void Ui::set_tooltip(WidgetId id, std::string_view text) {
    tooltip_ = std::pair{id, std::string(text)};
}

}  // namespace brendosta::ui_support
