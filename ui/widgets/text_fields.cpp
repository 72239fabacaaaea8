/*
 * Shows names and texts that can be edited in place, each call drawing the field and deciding
 * whether an edit ends. While no buffer is kept in the widget memory, a single-line field draws
 * the current text and waits for a click or focus; start_editing then stores the buffer, the
 * selection and two flags. Later calls run text_editor on a copy of the buffer and store it back
 * while the edit goes on. Escape drops the buffer, Enter or lost focus ends the edit and may hand
 * the text back. The multi-line area runs its editor all the time and keeps a buffer only while
 * focused.
 */
#include "ui/widgets/text_fields.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::Rect;
using ui_support::WidgetId;

const KeptText kName{"Name"};  // what a name field is called, drawn every frame

// An empty text is blank too, as all_of holds over no characters. Any character but these four,
// even a no-break space, makes a text non-blank.
bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Clicking into a field selects all of it, and keeps doing so on further clicks until the user drags
// more than 6 points or types.
void select_all_on_click(ui_support::Ui& ui, WidgetId editor, const std::string& text, bool changed) {
    const WidgetId flag = child_id(editor, "select_on_click");
    // start_editing sets this flag. Lost focus, a changed text or a drag removes it for the rest
    // of the edit, and from then on the editor's own selection stands.
    if (!ui.memory().get<bool>(flag)) return;
    if (ui.focused() != editor) {
        ui.memory().remove<bool>(flag);
        return;
    }
    const auto& in = ui.input();
    if (changed) {
        ui.memory().remove<bool>(flag);
        return;
    }
    if (!(in.pressed[0] || in.released[0])) return;
    const auto origin = ui.memory().get<ui_support::Point>(child_id(editor, "press"));
    if (in.pressed[0] && in.pointer_x && in.pointer_y)
        ui.memory().set(child_id(editor, "press"), ui_support::Point{*in.pointer_x, *in.pointer_y});
    // A release far enough from the stored press is a drag: from (10, 10) to (14, 14) is about 5.7
    // points and still a click, to (15, 14) about 6.4 and a drag. With no press stored the release
    // counts as a click.
    if (in.released[0] && origin && in.pointer_x && in.pointer_y &&
        std::hypot(*in.pointer_x - origin->x, *in.pointer_y - origin->y) > 6) {
        ui.memory().remove<bool>(flag);
        return;
    }
    // This runs after text_editor in the frame, so it replaces the caret or selection a press made
    // there. The new state also puts both scroll offsets back to 0.
    EditState st;
    select_all(text, st);
    ui.memory().set(child_id(editor, "edit_state"), st);
}

// Storing the buffer is what switches the single-line fields from showing to editing. The text is
// copied, so a later change of the document's text does not disturb what is being typed.
void start_editing(ui_support::Ui& ui, WidgetId editor, WidgetId buffer, std::string_view text) {
    ui.memory().set(buffer, std::string(text));
    ui.request_focus(editor);
    ui.memory().set(child_id(editor, "select_on_click"), true);
    // Taken once by the field's next editing pass: in the same call for inline_text_edit, in the
    // next one for inline_text_field.
    ui.memory().set(child_id(editor, "fresh"), true);
    EditState st;
    select_all(std::string(text), st);
    ui.memory().set(child_id(editor, "edit_state"), st);
}

}  // namespace

InlineEditIds inline_edit_ids(WidgetId id) {
    // rename_label builds the same "te" and "buf" ids by itself; if the two differed, it would
    // focus and reset an editor nobody draws.
    return {id, child_id(id, "te"), child_id(id, "buf")};
}

std::optional<std::string> inline_text_edit(ui_support::Ui& ui, WidgetId id, std::string_view current,
                                            Rect rect, float size) {
    return inline_text_edit(ui, inline_edit_ids(id), current, rect, size);
}

std::optional<std::string> inline_text_edit(ui_support::Ui& ui, const InlineEditIds& ids,
                                            std::string_view current, Rect rect, float size) {
    const auto& t = ui.tokens();
    const WidgetId id = ids.id, editor = ids.editor, buffer_id = ids.buffer;
    std::optional<std::string> buffer = ui.memory().get<std::string>(buffer_id);
    if (!buffer) {
        const ui_support::Response r = ui.interact(id, rect, ui_support::Sense::click);
        record_node(
            ui.memory(), id,
            AccessNode{AccessRole::text_field, std::string(kName.get()), std::string(current), {}, {}, rect});
        // Focus on the editor while there is no buffer also starts the edit: that is how
        // rename_label opens the field without a click.
        if (r.clicked || ui.focused() == editor) {
            start_editing(ui, editor, buffer_id, current);
            // Filling the local copy lets this call go on to draw the editor, so the field is not
            // missing for a frame.
            buffer = std::string(current);
        } else {
            if (r.hovered)
                ui.painter().fill_rect({rect.x0 - 2, rect.y0 - 2, rect.x1 + 2, rect.y1 + 2}, t[10], 4);
            const auto g = elided_galley(ui, current, size, rect.width());
            ui.painter().galley(g, {rect.x0, (rect.y0 + rect.y1) / 2 - g->height / 2}, t[5]);
            return std::nullopt;
        }
    }
    const bool first = ui.memory().take<bool>(child_id(editor, "fresh")).value_or(false);
    if (first && ui.focused() != editor) ui.request_focus(editor);
    ui.painter().fill_rect({rect.x0 - 2, rect.y0 - 2, rect.x1 + 2, rect.y1 + 2}, t[1], 4);
    ui.painter().stroke_rect({rect.x0 - 2, rect.y0 - 2, rect.x1 + 2, rect.y1 + 2}, kFocusColour, 4, 1);
    std::string text = *buffer;
    const EditorResponse ed = text_editor(ui, editor, text, rect, size, false);
    // The press that began the edit (a double click's second, on what the field now covers) is not a
    // press elsewhere, though the field was not there to be hovered.
    if (first && ui.focused() != editor) ui.request_focus(editor);
    select_all_on_click(ui, editor, text, ed.keys.changed);
    // Typed in, the field keeps its name for assistive technology.
    record_node(ui.memory(), id,
                AccessNode{AccessRole::text_field, std::string(kName.get()), text, {}, {}, rect});
    // Escape is looked at before lost focus, since the next test would otherwise commit the text
    // of an edit given up.
    if (ed.keys.escape) {
        ui.memory().remove<std::string>(buffer_id);
        ui.surrender_focus(editor);
        return std::nullopt;
    }
    // An Enter seen in the first pass does not commit, so the key that opened the field cannot
    // close it again.
    if ((ed.keys.enter && !first) || ui.focused() != editor) {
        ui.memory().remove<std::string>(buffer_id);
        ui.surrender_focus(editor);
        // An edit that ends blank or unchanged returns nothing, just like one still going on;
        // rename_label tells the two apart by the focus.
        if (text != current && !blank(text)) return text;
        return std::nullopt;
    }
    ui.memory().set(buffer_id, text);
    return std::nullopt;
}

std::pair<std::optional<std::string>, bool> rename_label(ui_support::Ui& ui, WidgetId id,
                                                         std::string_view current, Rect rect, float size,
                                                         bool begin) {
    const WidgetId editor = child_id(id, "te");
    // Dropping a leftover buffer makes the edit start from `current`. Pass `begin` for one frame
    // only: while it stays true, each call throws away what was typed.
    if (begin) {
        ui.memory().remove<std::string>(child_id(id, "buf"));
        ui.request_focus(editor);
    }
    auto committed = inline_text_edit(ui, id, current, rect, size);
    return {committed, !committed && ui.focused() == editor};
}

std::optional<std::string> inline_text_field(ui_support::Ui& ui, WidgetId id, std::string_view current,
                                             Rect rect, std::string_view placeholder,
                                             std::string_view accessible_label) {
    const auto& t = ui.tokens();
    const WidgetId editor = child_id(id, "te"), buffer_id = child_id(id, "buf");
    ui.painter().fill_rect(rect, t[12], kFieldRadius);
    std::optional<std::string> buffer = ui.memory().get<std::string>(buffer_id);
    if (!buffer) {
        const ui_support::Response r = ui.interact(id, rect, ui_support::Sense::click);
        record_node(ui.memory(), id,
                    AccessNode{AccessRole::text_field,
                               std::string(accessible_label),
                               std::string(current),
                               std::string(placeholder),
                               {},
                               rect});
        if (r.hovered) ui.painter().stroke_rect(rect, t[13], kFieldRadius, 1);
        // The editor is first drawn by the next call; this one has painted the box alone.
        if (r.clicked) {
            start_editing(ui, editor, buffer_id, current);
            return std::nullopt;
        }
        const bool empty = current.empty();
        const auto g = ui.text(empty ? placeholder : current, kUiFontSize);
        // A text that fits needs no clip of its own (a clip splits the frame's draw calls).
        const bool fits = g->width <= rect.width() - 16;
        if (!fits) ui.painter().push_clip({rect.x0 + 8, rect.y0, rect.x1 - 8, rect.y1});
        ui.painter().galley(g, {rect.x0 + 8, (rect.y0 + rect.y1) / 2 - g->height / 2}, empty ? t[7] : t[5]);
        if (!fits) ui.painter().pop_clip();
        return std::nullopt;
    }
    const bool first = ui.memory().take<bool>(child_id(editor, "fresh")).value_or(false);
    if (first && ui.focused() != editor) ui.request_focus(editor);
    ui.painter().stroke_rect(rect, kFocusColour, kFieldRadius, 1);
    std::string text = *buffer;
    const EditorResponse ed = text_editor(
        ui, editor, text, {rect.x0 + 8, rect.y0 + 4, rect.x1 - 8, rect.y1 - 4}, kUiFontSize, false);
    select_all_on_click(ui, editor, text, ed.keys.changed);
    record_node(
        ui.memory(), id,
        AccessNode{
            AccessRole::text_field, std::string(accessible_label), text, std::string(placeholder), {}, rect});
    if (ed.keys.escape) {
        ui.memory().remove<std::string>(buffer_id);
        ui.surrender_focus(editor);
        return std::nullopt;
    }
    // The text is returned even when unchanged or blank, so a field can be cleared and the caller
    // compares if it needs to.
    if ((ed.keys.enter && !first) || ui.focused() != editor) {
        ui.memory().remove<std::string>(buffer_id);
        ui.surrender_focus(editor);
        return text;
    }
    ui.memory().set(buffer_id, text);
    return std::nullopt;
}

void text_area_frame(ui_support::Ui& ui, ui_support::Colour fill, const TextAreaEditor& editor,
                     bool& lost_focus) {
    // Read before the editor runs, since the editor may give up the focus; `lost_focus` is then
    // true just in the call where it goes.
    const bool had_focus = ui.focused() == editor.id;
    // Four rows take 4 × 1.25 = 5 font sizes; the 12 added below is the 6-point margin above and
    // below the text.
    const float rows_height = static_cast<float>(editor.rows) * kUiFontSize * 1.25f;
    const Rect row = ui.allocate(ui.available_width(), rows_height + 12);
    // 16 points of indent, and the frame 16 narrower than what is left.
    const Rect frame{row.x0 + 16, row.y0, row.x1 - 16, row.y1};
    ui.painter().fill_rect(frame, fill, kFieldRadius);
    text_editor(ui, editor.id, *editor.text, {frame.x0 + 6, frame.y0 + 6, frame.x1 - 6, frame.y1 - 6},
                kUiFontSize, true, editor.hint);
    // Its hint names it.
    if (!editor.hint.empty())
        record_node(ui.memory(), editor.id,
                    AccessNode{AccessRole::text_field,
                               std::string(editor.hint),
                               *editor.text,
                               std::string(editor.hint),
                               {},
                               frame});
    lost_focus = had_focus && ui.focused() != editor.id;
}

std::optional<std::string> text_area(ui_support::Ui& ui, WidgetId id, std::string_view current,
                                     std::string_view placeholder) {
    const auto& t = ui.tokens();
    const WidgetId editor = child_id(id, "te"), buffer_id = child_id(id, "buf");
    const bool had_focus = ui.focused() == editor;
    // The buffer counts only while the editor has the focus. Otherwise the area follows `current`,
    // so a change made elsewhere shows at once.
    std::string text = had_focus ? ui.memory().get<std::string>(buffer_id).value_or(std::string(current))
                                 : std::string(current);
    bool lost_focus = false;
    text_area_frame(ui, t[12], TextAreaEditor{editor, &text, 4, placeholder}, lost_focus);
    const bool has_focus = ui.focused() == editor;
    if (lost_focus) {
        ui.memory().remove<std::string>(buffer_id);
        // Unlike in inline_text_edit, a blank text is a valid commit here.
        if (text != current) return text;
        return std::nullopt;
    }
    if (has_focus) ui.memory().set(buffer_id, text);
    return std::nullopt;
}

}  // namespace brendosta::ui
