#include "ui/widgets/panel_controls.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/icons/icons.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;

bool disclosure_toggle(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label, bool open) {
    const auto& t = ui.tokens();
    const auto g = ui.text(label, kUiFontSize);
    const Rect r = ui.allocate(g->width + 22, 24);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    if (resp.hovered) ui.painter().fill_rect(r, t[10], 4);
    const float cy = (r.y0 + r.y1) / 2, cx = r.x0 + 8;
    paint_icon(ui.painter(), {cx - 5, cy - 5, cx + 5, cy + 5}, open ? Icon::Chevron : Icon::ChevronRight,
               t[9], ui.ppp());
    ui.painter().galley(g, {r.x0 + 18, cy - g->height / 2}, t[6]);
    AccessNode node{AccessRole::button, std::string(label), {}, {}, {}, r};
    node.expanded = open;
    record_node(ui.memory(), id, std::move(node));
    return resp.clicked;
}

void paint_drag_ghost(ui_support::Ui& ui, ui_support::Point pointer, const ui_support::SharedGalley& label) {
    ui.set_cursor(ui_support::CursorKind::grabbing);
    const float w = label ? label->width : 0, h = label ? label->height : 0;
    const Rect box{pointer.x + 14, pointer.y + 10, pointer.x + 14 + w + 16, pointer.y + 10 + h + 8};
    ui.painter().fill_rect(box, ui.tokens()[1], 5);
    ui.painter().stroke_rect(box, kFocusColour, 5, 1);
    if (label && !label->glyphs.empty()) ui.painter().galley(label, {box.x0 + 8, box.y0 + 4}, ui.tokens()[5]);
}

void select_all_in_text_field(ui_support::Ui& ui, ui_support::WidgetId field, std::string_view text) {
    const ui_support::WidgetId state_id = ui_support::child_id(field, "edit_state");
    EditState st = ui.memory().get<EditState>(state_id).value_or(EditState{});
    st.anchor = 0;
    st.cursor = char_count(text);
    ui.memory().set(state_id, st);
}

ui_support::Response boxed_text_edit(ui_support::Ui& ui, Rect rect, ui_support::WidgetId id,
                                     std::string& text, std::string_view hint) {
    const Rect inner{rect.x0 + 8, rect.y0 + 4, rect.x1 - 8, rect.y1 - 4};
    const EditorResponse ed = text_editor(ui, id, text, inner, kUiFontSize, false, hint);
    if (ed.response.gained_focus) select_all_in_text_field(ui, id, text);
    // Its hint ("Search layers") names it.
    record_node(ui.memory(), ed.response.id,
                AccessNode{AccessRole::text_field, std::string(hint), text, std::string(hint), {}, rect});
    return ed.response;
}

ui_support::Response search_box(ui_support::Ui& ui, ui_support::WidgetId id, std::string& text, float width,
                                std::string_view hint) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(width, kControlHeight);
    // The edit claims the pointer first; the box only asks whether it is over it.
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    const ui_support::Response resp = boxed_text_edit(ui, r, id, text, hint);
    const bool over =
        resp.hovered ||
        ui.interact(ui_support::child_id(id, "box"), r, ui_support::Sense::hover, false).hovered;
    if (ui.focused() == id)
        ui.painter().stroke_rect(r, kFocusColour, kFieldRadius, 1);
    else if (over)
        ui.painter().stroke_rect(r, t[13], kFieldRadius, 1);
    return resp;
}

ui_support::WidgetId presets_button_id(ui_support::WidgetId field) {
    return ui_support::child_id(field, "presets");
}

ui_support::WidgetId presets_list_id(ui_support::WidgetId field) {
    return ui_support::child_id(field, "presets_list");
}

std::optional<std::string> presets_text_field(ui_support::Ui& ui, ui_support::WidgetId id,
                                              std::string_view current, Rect rect,
                                              const std::function<void(ui_support::Ui&)>& presets,
                                              std::string_view accessible_label) {
    constexpr float kButtonWidth = 18;
    const auto& t = ui.tokens();
    const Rect button{std::max(rect.x0, rect.x1 - kButtonWidth), rect.y0, rect.x1, rect.y1};
    // The button takes the pointer first, so a press on it never also starts the field's edit.
    const ui_support::WidgetId button_id = presets_button_id(id);
    const ui_support::Response b = ui.interact(button_id, button, ui_support::Sense::click);
    std::optional<std::string> committed = inline_text_field(ui, id, current, rect, {}, accessible_label);
    if (b.hovered) {
        ui.painter().fill_rect({button.x0 + 2, button.y0 + 2, button.x1 - 2, button.y1 - 2}, t[10], 4);
        ui.set_tooltip(button_id, tr("Presets"));
    }
    const float cx = (button.x0 + button.x1) / 2, cy = (button.y0 + button.y1) / 2;
    paint_icon(ui.painter(), {cx - 6, cy - 6, cx + 6, cy + 6}, Icon::Chevron, t[9], ui.ppp());
    const ui_support::WidgetId list = presets_list_id(id);
    // Below the button, unless too little of the window is left there and more above: a list near the
    // bottom would run out of the window. Either way it scrolls within the room it has.
    constexpr float kListRoom = 200, kMargin = 8;
    const Rect screen = ui.screen();
    const float below = screen.y1 - button.y1 - kMargin, above = button.y0 - screen.y0 - kMargin;
    const bool up = below < kListRoom && above > below;
    dropdown_popup(ui, list, b, dropdown_popup_width(rect.width()), presets,
                   std::max(up ? above : below, 1.0f), up);
    AccessNode node{AccessRole::button, std::string(tr("Presets")), {}, {}, {}, button};
    node.expanded = ImGui::IsPopupOpen(ui_support::imgui_id(list), ImGuiPopupFlags_None);
    node.has_popup = true;
    record_node(ui.memory(), button_id, std::move(node));
    return committed;
}

void variable_picker_title(ui_support::Ui& ui, ui_support::Colour colour) {
    const auto g = ui.text(tr("Variables"), kUiFontSize, ui_support::FontFamily::semibold);
    const Rect r = ui.allocate(g->width, g->height);
    ui.painter().galley(g, {r.x0, r.y0}, colour);
}

}  // namespace brendosta::ui
