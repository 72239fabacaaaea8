/*
 * Draws the cursor chat for one frame, between cursor_chat_begin, which decides whether there is
 * anything to show, and cursor_chat_end, which receives what the field did. A message on show is
 * painted as a bubble and needs no end step; one being typed gets a text field in a frame of the
 * person's colour. Both are painted through `floating`.
 */
#include "ui/panels/live/cursor_chat_draw.h"

#include <imgui.h>

#include "ui-support/draw_list_painter.h"
#include "ui/a11y/access_tree.h"
#include "ui/panels/live/cursor_chat.h"
#include "ui/panels/live/peer_cursors.h"
#include "ui/panels/live/person_marks.h"
#include "ui/state/app_state.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::Rect;
using ui_support::Ui;

namespace {

// Used for measuring and for editing alike, so the field's width fits the text it shows.
constexpr float kFieldSize = 12;

// Paints into a window of its own above the canvas and the panels.
template <class Body>
void floating(Ui& ui, const char* name, Rect at, const Body& body) {
    ImGui::SetNextWindowPos(ImVec2(at.x0, at.y0));
    ImGui::SetNextWindowSize(ImVec2(at.width(), at.height()));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::Begin(name, nullptr, flags)) {
        // When the painter writes to a draw list, it is pointed at the foreground list while the
        // body runs and then given its former list back, so later painting lands where it did
        // before.
        auto* drawn = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        ImDrawList* outer = drawn ? drawn->swap_list(ImGui::GetForegroundDrawList()) : nullptr;
        body();
        if (drawn) drawn->swap_list(outer);
    }
    // ImGui wants End after every Begin, even one that returned false, so this stands outside the
    // test.
    ImGui::End();
    ImGui::PopStyleVar();
}

}  // namespace

void cursor_chat_box(AppState& app, Ui& ui) {
    const double now = ui.now();
    const std::optional<CursorChatView> view = cursor_chat_begin(app, now);
    if (!view) return;
    const float ax = view->anchor.x, ay = view->anchor.y;
    if (!view->editing) {
        const ChatBubbleLayout l = chat_bubble_layout(&ui.galleys(), ui.ppp(), ax, ay, std::nullopt,
                                                      view->text, view->colour, view->opacity);
        floating(ui, "live_chat", l.rect, [&] {
            paint_chat_bubble({ui.painter(), &ui.galleys(), ui.ppp()}, ax, ay, std::nullopt, view->text,
                              view->colour, view->opacity);
        });
        return;
    }
    const Colour ink = contrast_text_colour(view->colour);
    const ui_support::WidgetId id = ui_support::key_id("live_chat_text");
    const auto measured = ui.text(view->text, kFieldSize);
    const float field_w = cursor_chat_field_width(measured->width);
    const float field_h = 18;
    // The frame starts 12 right of and 16 below the anchor, with padding of 10 at the sides and 6
    // above and below: a field 110 wide gives a frame of 130 by 30.
    const Rect frame{ax + 12, ay + 16, ax + 12 + 10 + field_w + 10, ay + 16 + 6 + field_h + 6};
    CursorChatInput in;
    floating(ui, "live_chat_box", frame, [&] {
        ui.painter().fill_convex(rounded_rect_points(frame, 2, 14, 14, 14), view->colour);
        // The field's text and hint in the contrast colour of the person's.
        ui_support::ThemeTokens tokens = ui.tokens();
        tokens.colours[5] = ink;
        tokens.colours[7] = with_opacity(ink, 0.7);
        Ui field(ui.painter(), ui.galleys(), ui.memory(), tokens, ui.input(), ui.ppp(), now);
        if (view->just_opened) {
            // Typing goes on after the message already on show.
            const unsigned n = char_count(view->text);
            // Must be stored before text_editor runs below. For "hello" n is 5, the position after
            // the last character.
            field.memory().set(ui_support::child_id(id, "edit_state"), EditState{n, n, 0});
            field.request_focus(id);
        }
        const bool had_focus = field.focused() == id;
        std::string buffer = view->text;
        const Rect r{frame.x0 + 10, frame.y0 + 6, frame.x0 + 10 + field_w, frame.y1 - 6};
        const EditorResponse e = text_editor(field, id, buffer, r, kFieldSize, false, tr("Say something"));
        a11y_text_input(field, e.response, tr("Cursor chat"), buffer);
        // Reported only on a real change, because cursor_chat_end restarts the idle clock for each
        // text it gets; an unchanged one would keep the box open for ever.
        if (buffer != view->text) in.text = buffer;
        in.escape = e.keys.escape;
        if (e.keys.escape || e.keys.enter) field.surrender_focus(id);
        // Enter and Escape both give up the focus above and so end here too; `escape` tells them
        // apart. The opening frame counts as focused, whatever focused() said before the editor
        // ran.
        in.lost_focus = (had_focus || view->just_opened) && field.focused() != id;
    });
    cursor_chat_end(app, in, now);
}

}  // namespace brendosta::ui
