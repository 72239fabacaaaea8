/*
 * Draws the shared dialog and notice frames through the painter, then runs a callback that lays
 * out the contents inside. A body's height is known only once it has been drawn, so a window is
 * framed with the height kept in the widget memory and stores a changed one afterwards. Centring
 * and preparing read that same height under the same id, so their rectangles agree with the frame
 * drawn next.
 */
#include "ui/widgets/dialog_window.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_editor.h"

namespace brendosta::ui {

namespace {

using ui_support::child_id;
using ui_support::Point;
using ui_support::Rect;
using ui_support::WidgetId;

// One key serves notices, titled windows and centring alike, so an id must belong to one window:
// two sharing it would overwrite each other's height.
WidgetId height_id(WidgetId id) {
    return child_id(id, "height");
}

}  // namespace

// Judges by stored state: the focus counts as in a text field when an EditState is kept under the
// "edit_state" child of the focused id. A field that keeps its state under another key is not
// recognised.
bool text_field_focused(ui_support::Ui& ui) {
    const auto focused = ui.focused();
    if (!focused) return false;
    return ui.memory().get<EditState>(child_id(*focused, "edit_state")).has_value();
}

ui_support::Colour dialog_frame_fill(const std::optional<ui_support::ThemeTokens>& stored) {
    return stored ? (*stored)[1] : ui_support::Colour{255, 255, 255, 255};
}

namespace {

// A notice's frame this frame, the body as tall as it was last drawn; its shadow below it.
Rect notice_frame(ui_support::Ui& ui, WidgetId id, Point at, float width) {
    // Without a stored height 120 stands in, so a first frame is 120 + 2 * 20 = 160 points high.
    const float body_height = ui.memory().get<float>(height_id(id)).value_or(120);
    return {at.x, at.y, at.x + width + 2 * kDialogMargin, at.y + body_height + 2 * kDialogMargin};
}
Rect notice_shadow(Rect frame) {
    return {frame.x0, frame.y0 + 2, frame.x1, frame.y1 + 3};
}

}  // namespace

constexpr float kNoticeShadowRadius = 10, kNoticeRadius = 8;

// Must name the very shapes notice_window draws: the same rectangles and radii, 0 for the two
// fills and the line width 1 for the outline. A change to the drawing there needs the same change
// here, and the id, position and width passed must be equal too.
void prepare_notice_window(ui_support::Ui& ui, WidgetId id, Point at, float width) {
    const Rect frame = notice_frame(ui, id, at, width);
    ui.painter().prepare_rounded_rect(notice_shadow(frame), kNoticeShadowRadius, 0);
    ui.painter().prepare_rounded_rect(frame, kNoticeRadius, 0);
    ui.painter().prepare_rounded_rect(frame, kNoticeRadius, 1);
}

void notice_window(ui_support::Ui& ui, WidgetId id, Point at, float width,
                   const std::function<void(ui_support::Ui&, float width)>& body) {
    const auto& t = ui.tokens();
    const float body_height = ui.memory().get<float>(height_id(id)).value_or(120);
    const Rect frame = notice_frame(ui, id, at, width);
    ui.painter().fill_rect(notice_shadow(frame), t[28], kNoticeShadowRadius);
    ui.painter().fill_rect(frame, dialog_frame_fill(ui_support::theme_tokens(ui.memory())), kNoticeRadius);
    ui.painter().stroke_rect(frame, t[3], kNoticeRadius, 1);
    const Point start{frame.x0 + kDialogMargin, frame.y0 + kDialogMargin};
    ui.move_to(start);
    ui.indent(start.x - ui.screen().x0);
    body(ui, width);
    const float used = ui.layout_cursor().y - start.y;
    ui.indent(-(start.x - ui.screen().x0));
    if (std::abs(used - body_height) > 0.5f) ui.memory().set(height_id(id), used);
}

bool styled_window(ui_support::Ui& ui, WidgetId id, std::string_view title, Point at, float width,
                   const std::function<void(ui_support::Ui&, float width)>& body) {
    const auto& t = ui.tokens();
    ui_support::Painter& painter = ui.painter();
    const float body_height = ui.memory().get<float>(height_id(id)).value_or(120);
    const Rect frame{at.x, at.y, at.x + width + 2 * kDialogMargin,
                     at.y + kDialogMargin + kDialogTitleHeight + body_height + kDialogMargin};
    painter.fill_rect({frame.x0, frame.y0 + 2, frame.x1, frame.y1 + 3}, t[28], 10);
    painter.fill_rect(frame, dialog_frame_fill(ui_support::theme_tokens(ui.memory())), 8);
    painter.stroke_rect(frame, t[3], 8, 1);
    const auto g = ui.text(title, 13, ui_support::FontFamily::semibold);
    painter.galley(g, {frame.x0 + kDialogMargin, frame.y0 + kDialogMargin}, t[5]);
    // A square of 20 points against the right margin, raised 3 points above the title's top; the
    // icon is inset by 5 and so 10 points wide.
    const Rect close{frame.x1 - kDialogMargin - 20, frame.y0 + kDialogMargin - 3, frame.x1 - kDialogMargin,
                     frame.y0 + kDialogMargin + 17};
    const WidgetId close_id = child_id(id, "close");
    const ui_support::Response c = ui.interact(close_id, close, ui_support::Sense::click);
    // The three empty fields are value, placeholder and shortcut, in the order AccessNode declares
    // them.
    record_node(ui.memory(), close_id,
                AccessNode{AccessRole::button, std::string(i18n::tr_or_key("Close")), {}, {}, {}, close});
    if (c.hovered) painter.fill_rect(close, t[10], 4);
    paint_icon(painter, {close.x0 + 5, close.y0 + 5, close.x1 - 5, close.y1 - 5}, Icon::Close, t[9],
               ui.ppp());
    const Point start{frame.x0 + kDialogMargin, frame.y0 + kDialogMargin + kDialogTitleHeight};
    ui.move_to(start);
    // The body's rows start at its left edge, counted from where the toolkit window's rows start (a
    // plug-in panel's own window stands away from the screen's edge).
    const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
    const float indent = start.x - (w ? w->Pos.x + w->DC.Indent.x + w->DC.ColumnsOffset.x : ui.screen().x0);
    ui.indent(indent);
    body(ui, width);
    // The layout cursor's travel from the start is the body's height. With 120 stored and 150
    // used, this frame is still 188 high and the next one 218; a difference of up to 0.5 is
    // ignored, so tiny changes do not rewrite the memory.
    const float used = ui.layout_cursor().y - start.y;
    ui.indent(-indent);
    // A body that grew or shrank is placed anew next frame.
    if (std::abs(used - body_height) > 0.5f) ui.memory().set(height_id(id), used);
    return !c.clicked;
}

Rect centered_dialog_rect(ui_support::Ui& ui, WidgetId id, float width) {
    const Rect screen = ui.screen();
    const float body_height = ui.memory().get<float>(height_id(id)).value_or(120);
    const float w = width + 2 * kDialogMargin;
    const float h = kDialogMargin + kDialogTitleHeight + body_height + kDialogMargin;
    const float x = std::round(screen.x0 + (screen.width() - w) / 2);
    // A dialog taller than the screen starts at the screen's top edge, so its title and close
    // button stay in sight and the excess runs off below.
    const float y = std::round(screen.y0 + std::max(0.0f, (screen.height() - h) / 2));
    return {x, y, x + w, y + h};
}

bool centered_dialog_window(ui_support::Ui& ui, WidgetId id, std::string_view title, float width,
                            const std::function<void(ui_support::Ui&, float width)>& body) {
    const Rect r = centered_dialog_rect(ui, id, width);
    return styled_window(ui, id, title, {r.x0, r.y0}, width, body);
}

}  // namespace brendosta::ui
