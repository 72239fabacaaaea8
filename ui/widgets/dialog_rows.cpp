/*
 * Builds the rows of dialogs: texts, labelled fields, number and text inputs, a scroll area and a
 * dropdown. Each call lays out, reads input and paints in one pass, and what must last until the
 * next frame, such as scroll offsets, content heights and open lists, is kept in the widget memory
 * under ids derived from the control's own. The dropdown works in two steps: dialog_dropdown
 * claims the pointer for its list at once and hands back a paint function, which the caller runs
 * after the rows that the list covers.
 */
#include "ui/widgets/dialog_rows.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_entry.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

using ui_support::Rect;
using ui_support::WidgetId;

constexpr float kListRowHeight = 26;

// A laid-out text on its own row, with 2 px above and below.
void text_row(ui_support::Ui& ui, const ui_support::SharedGalley& g, float width, ui_support::Colour colour) {
    // The row takes its height from the laid-out text, so wrapped lines push the following rows
    // down: a text 30 high takes 34.
    const Rect r = ui.allocate(width, g->height + 4);
    ui.painter().galley(g, {r.x0, r.y0 + 2}, colour);
}

}  // namespace

bool dialog_checkbox(ui_support::Ui& ui, WidgetId id, bool checked, std::string_view label, float width) {
    return checkbox_row(ui, id, checked, label, width);
}

void dialog_text(ui_support::Ui& ui, std::string_view text, float width, ui_support::Colour colour,
                 float size, ui_support::FontFamily family) {
    text_row(ui, ui.text(text, size, family, width), width, colour);
}

// The same row as above, except that the layout is looked up through the caller's memo.
void dialog_text(ui_support::Ui& ui, ui_support::GalleyMemo& memo, std::string_view text, float width,
                 ui_support::Colour colour, float size, ui_support::FontFamily family) {
    text_row(ui, ui.text(memo, text, size, family, width), width, colour);
}

void dialog_note(ui_support::Ui& ui, std::string_view text, float width, ui_support::Colour colour) {
    // With the 2 that text_row leaves below the text, a note ends 4 above the next row.
    dialog_text(ui, text, width, colour, kUiFontSize);
    ui.allocate(width, 2);
}

void dialog_space(ui_support::Ui& ui, float width, float height) {
    ui.allocate(width, height);
}

// Runs input first, then the body, then the bar. The body is drawn at full length from a start
// shifted up by the scroll offset and is clipped to the area; how far it moved the cursor gives
// the content height for the next frame.
void dialog_scroll_area(ui_support::Ui& ui, WidgetId id, float width, float max_height,
                        const std::function<void(ui_support::Ui&, float, Rect)>& body) {
    const WidgetId content_id = ui_support::child_id(id, "content");
    const WidgetId scroll_id = ui_support::child_id(id, "scroll");
    const WidgetId thumb_id = ui_support::child_id(id, "thumb");
    // Before the first measurement the content is taken to be as high as the limit, so the first
    // frame shows no bar.
    const float content = ui.memory().get<float>(content_id).value_or(max_height);
    const float height = std::max(0.0f, std::min(content, max_height));
    const Rect area = ui.allocate(width, height);
    // With content 500 and a limit of 200, the area is 200 high and can scroll by 300.
    const float max_scroll = std::max(0.0f, content - height);
    float scroll = ui.memory().get<float>(scroll_id).value_or(0);
    const ui_support::Response over = ui.interact(id, area, ui_support::Sense::hover, false);
    // The wheel is claimed only when there is something to scroll; otherwise it stays free for
    // whatever lies around the area.
    if (over.hovered && ui.input().wheel_y != 0 && max_scroll > 0) {
        scroll -= ui.input().wheel_y * 40;
        ui.claim_wheel();
    }
    // The bar is to the area as the area is to the content: 200 over 500 gives a bar of 80. It
    // does not get shorter than 24, so it can still be grabbed.
    const float bar = max_scroll > 0 ? std::max(24.0f, height * height / content) : 0;
    if (max_scroll > 0) {
        // The remembered offset may exceed the range when the content has shrunk since, so it is
        // clamped before the thumb is placed.
        const float top = area.y0 + (height - bar) * (std::clamp(scroll, 0.0f, max_scroll) / max_scroll);
        const Rect thumb{area.x1 - 6, top, area.x1, top + bar};
        const ui_support::Response drag = ui.interact(thumb_id, thumb, ui_support::Sense::drag, false);
        const WidgetId start_id = ui_support::child_id(thumb_id, "start");
        // The offset at the press is kept and each drag is measured from it, so rounding does not
        // add up and the thumb follows the pointer back after it has run past an end.
        if (drag.drag_started) ui.memory().set(start_id, scroll);
        // The thumb's free travel stands for the whole scroll range: with a range of 300 and a
        // travel of 120, one point of pointer is 2.5 of content. A bar as high as the area has no
        // travel and would divide by zero.
        if (drag.dragged && drag.pointer && height > bar)
            scroll = ui.memory().get<float>(start_id).value_or(scroll) +
                     (drag.pointer->y - drag.press_origin.y) * max_scroll / (height - bar);
    }
    scroll = std::clamp(scroll, 0.0f, max_scroll);
    ui.memory().set(scroll_id, scroll);
    // The body moves the cursor to its own end, which may lie far below the area, so the place
    // after the area is remembered and restored.
    const ui_support::Point after = ui.layout_cursor();
    const float top = area.y0 - scroll;
    ui.painter().push_clip(area);
    ui.move_to({area.x0, top});
    // When there is a bar the body gets less width, so its rows do not run under it. The area is
    // passed along as the part that is visible.
    body(ui, max_scroll > 0 || content > max_height ? width - kScrollBarRoom : width, area);
    const float used = ui.layout_cursor().y - top;
    ui.painter().pop_clip();
    ui.move_to(after);
    // Differences of up to half a point are ignored, which keeps the stored height from wavering;
    // a real change takes effect in the next frame.
    if (std::abs(used - content) > 0.5f) ui.memory().set(content_id, used);
    if (max_scroll > 0) {
        // Worked out anew because the offset may have changed since the hit test. The painted
        // thumb is 4 wide, the area that takes the drag 6.
        const float thumb_top = area.y0 + (height - bar) * (scroll / max_scroll);
        ui.painter().fill_rect({area.x1 - 4, thumb_top, area.x1, thumb_top + bar}, ui.tokens()[4], 2);
    }
}

// Draws the label in the left column and gives back the rectangle for the field beside it; the
// caller draws the field there without allocating a row.
Rect labelled_row(ui_support::Ui& ui, std::string_view label, float width, float column) {
    const auto& t = ui.tokens();
    // A label longer than its column wraps in it (at most two lines), and the row grows to hold them.
    const float room = std::max(column - 8, 1.0f);
    const auto one_line = ui.text(label, kUiFontSize);
    const bool wraps = one_line->width > room;
    const auto wrapped = wraps ? ui.galleys().get(label, kUiFontSize, t[5], room, ui.ppp()) : one_line;
    // The factor 2.5 lies between two lines and three: with lines of 14 the limit is 35, so 28
    // passes and 42 does not. A label that needs three lines goes back to one line and is cut.
    const bool two_lines = wraps && wrapped->height <= 2.5f * one_line->height;
    const Rect r = ui.allocate(
        width, two_lines ? std::max(kControlHeight + 4, wrapped->height + 6) : kControlHeight + 4);
    const std::string shown =
        two_lines ? std::string(label) : elide_text_to_width(ui, label, kUiFontSize, room);
    const auto g = two_lines ? wrapped : ui.text(shown, kUiFontSize);
    // The 4 at the row's bottom are spacing to the next row and do not count for the centring.
    const float cy = r.y0 + (two_lines ? (r.y1 - r.y0 - 4) : kControlHeight) / 2;
    ui.painter().galley(g, {r.x0, cy - g->height / 2}, t[5]);
    // A cut label shows whole while the pointer rests on it.
    if (shown != label) {
        const ui_support::Response over =
            ui.interact(ui_support::keyed_pair("labelled_row", label), {r.x0, r.y0, r.x0 + column - 8, r.y1},
                        ui_support::Sense::hover, false);
        if (over.hovered) ui.set_tooltip(over.id, label);
    }
    // Beside a two-line label the field is centred on it; beside a single line it starts at the
    // row's top.
    const float field_y = two_lines ? cy - kControlHeight / 2 : r.y0;
    return {r.x0 + column, field_y, r.x1, field_y + kControlHeight};
}

// Gives a value only when the field returns a text that parses to a new number or to a change of
// the present one; otherwise the result is empty and the caller keeps what it has. No range is
// applied here.
std::optional<double> dialog_number_field(ui_support::Ui& ui, WidgetId id, double value, Rect rect,
                                          std::string_view accessible_label) {
    auto typed = inline_text_field(ui, id, format_field_number(value), rect, {}, accessible_label);
    if (!typed) return std::nullopt;
    const NumberEntry entry = parse_number_entry(*typed, NumberEntryField{false, {}, value});
    if (const auto* set = std::get_if<EntrySet>(&entry)) return set->value;
    if (const auto* rel = std::get_if<EntryRelative>(&entry)) {
        double v = value;
        switch (rel->operation) {
            // A relative entry works on the value passed in: from 10, multiply with the operand
            // 1.5 gives 15.
            case EntryOperation::add:
                v += rel->operand;
                break;
            case EntryOperation::multiply:
                v *= rel->operand;
                break;
            case EntryOperation::divide:
                // Division by zero leaves the value as it was, and that value is then returned
                // like a result.
                if (rel->operand != 0) v /= rel->operand;
                break;
        }
        // A result that overflows to infinity is dropped as if nothing had been entered.
        if (std::isfinite(v)) return v;
    }
    return std::nullopt;
}

ui_support::Response dialog_text_input(ui_support::Ui& ui, WidgetId id, std::string& text, Rect rect,
                                       std::string_view hint) {
    const auto& t = ui.tokens();
    ui.painter().fill_rect(rect, t[12], kFieldRadius);
    const ui_support::Response r = boxed_text_edit(ui, rect, id, text, hint);
    // Focus wins over hover, so a field being edited keeps its focus outline while the pointer
    // rests on it.
    if (ui.focused() == id)
        ui.painter().stroke_rect(rect, kFocusColour, kFieldRadius, 1);
    else if (r.hovered)
        ui.painter().stroke_rect(rect, t[13], kFieldRadius, 1);
    return r;
}

// `content` is the full height of all rows with 4 of padding above and below: ten rows need 268.
// The list's rectangle may be lower than that, and the difference is what scrolls.
DropdownPlace dropdown_place(Rect field, float list_width, std::size_t rows, Rect window) {
    constexpr float kGap = 4, kMargin = 8;
    constexpr std::size_t kFewestRowsBelow = 3;
    DropdownPlace p;
    p.content = 8 + static_cast<float>(rows) * kListRowHeight;
    const float below = window.y1 - kMargin - (field.y1 + kGap),
                above = field.y0 - kGap - (window.y0 + kMargin);
    // The list starts at the field's left edge and moves left when it would pass the window's
    // right margin. If it is too wide for both, the left margin wins.
    const float x0 = std::max(window.x0 + kMargin, std::min(field.x0, window.x1 - kMargin - list_width));
    // Below the field while a few rows fit there (the rest scroll): the rows drawn after the field are the
    // ones a list there covers, and it claims the pointer before them.
    const float few = 8 + static_cast<float>(std::min(rows, kFewestRowsBelow)) * kListRowHeight;
    // Three rows need 86. With ten rows and 100 free below, the list goes below and scrolls, even
    // if there are 400 above; with only 60 below and 400 above, it goes above at its full 268.
    if (p.content <= below || below >= few || below >= above) {
        // Even when neither side has much room the list keeps the height of its first few rows:
        // with 60 below and 50 above it is still 86 high.
        p.list = {x0, field.y1 + kGap, x0 + list_width,
                  field.y1 + kGap + std::min(p.content, std::max(below, few))};
    } else {
        const float h = std::min(p.content, above);
        p.list = {x0, field.y0 - kGap - h, x0 + list_width, field.y0 - kGap};
    }
    return p;
}

// Matches the rows of a list that stands below the field, starts at its left edge and is not
// scrolled. With the field's bottom at 100, row 2 starts at 160: a gap of 4, padding of 4 and two
// rows of 26.
Rect dropdown_row_rect(Rect field, float list_width, std::size_t i) {
    const float y = field.y1 + 4 + 4 + static_cast<float>(i) * kListRowHeight;
    return {field.x0 + 4, y, field.x0 + list_width - 4, y + kListRowHeight};
}

namespace {
// One key for all dropdowns, unlike the open state, which each keeps under its own id.
WidgetId open_dropdown_key() {
    return ui_support::key_id("dialog_dropdown_open");
}
}  // namespace

// Reading clears the flag, so a second call gives false until a dropdown has run with its list
// open again.
bool take_open_dropdown(ui_support::WidgetMemory& memory) {
    const bool open = memory.get<bool>(open_dropdown_key()).value_or(false);
    memory.remove<bool>(open_dropdown_key());
    return open;
}

DropdownPick dialog_dropdown(ui_support::Ui& ui, WidgetId id, std::string_view shown, Rect field,
                             const std::vector<std::string>& rows, const std::vector<bool>& checked,
                             std::string_view accessible_label) {
    DropdownPick pick;
    const auto& t = ui.tokens();
    const WidgetId open_id = ui_support::child_id(id, "popup");
    bool open = ui.memory().get<bool>(open_id).value_or(false);
    // The field in its rectangle: the layout already holds the row.
    const ui_support::Response resp = ui.interact(id, field, ui_support::Sense::click);
    record_node(
        ui.memory(), id,
        AccessNode{AccessRole::button, std::string(accessible_label), std::string(shown), {}, {}, field});
    ui.painter().fill_rect(field, t[12], kFieldRadius);
    if (resp.hovered || open) ui.painter().stroke_rect(field, open ? kFocusColour : t[13], kFieldRadius, 1);
    const float cy = (field.y0 + field.y1) / 2;
    // The 28 are 8 before the text and 20 at the right for the arrow and a gap of 4 in front of
    // it.
    const std::string label = elide_text_to_width(ui, shown, kUiFontSize, field.width() - 28);
    const auto g = ui.text(label, kUiFontSize);
    ui.painter().galley(g, {field.x0 + 8, cy - g->height / 2}, t[5]);
    paint_icon(ui.painter(), {field.x1 - 16, cy - 6, field.x1 - 4, cy + 6}, Icon::Chevron, t[9], ui.ppp());
    // A click on the field only switches the state; an opened list first appears in the next
    // frame. Its old offset is dropped so that it opens at the checked row again.
    if (resp.clicked) {
        open = !open;
        ui.memory().set(open_id, open);
        ui.memory().remove<float>(ui_support::child_id(open_id, "scroll"));
        return pick;
    }
    if (!open) return pick;
    float list_width = field.width();
    // The 48 beyond the bare text hold the tick or its blank and the padding: a text 100.3 wide
    // asks for 149.
    for (const std::string& r : rows)
        list_width = std::max(list_width, std::ceil(ui.text_width(r, 11.5f) + 8 + 24 + 16));
    const DropdownPlace place = dropdown_place(field, list_width, rows.size(), ui.screen());
    // A list taller than the room scrolls; it opens with the checked row in view.
    const WidgetId scroll_id = ui_support::child_id(open_id, "scroll");
    const float max_scroll = std::max(0.0f, place.content - place.list.height());
    // A negative offset means that none has been stored since the list opened. The clamp below
    // stores zero or more, so it cannot be mistaken for a real one.
    float scroll = ui.memory().get<float>(scroll_id).value_or(-1);
    if (scroll < 0) {
        scroll = 0;
        // Puts the checked row in the middle: row 10 in a list 134 high gives 260 - 54 = 206. Rows
        // near either end give values outside the range, which the clamp corrects. With several
        // checked rows the last one counts.
        for (std::size_t i = 0; i < checked.size() && i < rows.size(); ++i)
            if (checked[i]) scroll = i * kListRowHeight - (place.list.height() - kListRowHeight) / 2;
    }
    const auto& in = ui.input();
    const bool over_list =
        in.pointer_x && in.pointer_y && place.list.contains({*in.pointer_x, *in.pointer_y});
    if (over_list && in.wheel_y != 0 && max_scroll > 0) {
        scroll -= in.wheel_y * 40;
        ui.claim_wheel();
    }
    scroll = std::clamp(scroll, 0.0f, max_scroll);
    ui.memory().set(scroll_id, scroll);
    // Captures by value, because the paint function keeps a copy and uses it after this call has
    // returned.
    const auto row_rect = [place, scroll](std::size_t i) {
        const float y = place.list.y0 + 4 + static_cast<float>(i) * kListRowHeight - scroll;
        return Rect{place.list.x0 + 4, y, place.list.x1 - 4, y + kListRowHeight};
    };
    const Rect inner{place.list.x0, place.list.y0 + 4, place.list.x1, place.list.y1 - 4};
    // The rows claim the pointer now, before any row drawn after the field can; rows scrolled out of
    // the list take none.
    std::vector<bool> lit(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Rect r = row_rect(i);
        if (r.y1 <= inner.y0 || r.y0 >= inner.y1) continue;
        // The id comes from the row's text and not from its index, so the texts have to differ for
        // the rows to be told apart.
        const ui_support::Response row =
            ui.interact(ui_support::child_id(open_id, rows[i]), r, ui_support::Sense::click);
        // A row cut by the list's edge has a rectangle that reaches past it; the test against the
        // list keeps the pointer out there from lighting or choosing it.
        lit[i] = row.hovered && over_list;
        if (row.clicked && over_list) pick.chosen = i;
    }
    // A press on the field counts as inside. Otherwise it would close the list, and the click that
    // follows would open it again.
    const bool inside =
        over_list || (in.pointer_x && in.pointer_y && field.contains({*in.pointer_x, *in.pointer_y}));
    const bool pressed_outside = in.pressed[0] && !inside;
    // On a choice, an outside press or Escape the list closes in the same frame: `paint` stays
    // empty, so the caller must test it before calling.
    if (pick.chosen || pressed_outside || ui.key_pressed("Escape")) {
        ui.memory().set(open_id, false);
        ui.memory().remove<float>(scroll_id);
        return pick;
    }
    // Set only in frames where the list stays open, after every early return, for
    // take_open_dropdown to pick up.
    ui.memory().set(open_dropdown_key(), true);
    // Runs after this call has returned, so rows, flags and places are copied in. The Ui is held
    // by reference, so the function must be used while that Ui still exists.
    pick.paint = [&ui, place, inner, rows, checked, lit, row_rect, scroll, max_scroll] {
        const auto& tk = ui.tokens();
        ui.painter().fill_rect(place.list, tk[29], 8);
        ui.painter().push_clip(inner);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Rect r = row_rect(i);
            if (r.y1 <= inner.y0 || r.y0 >= inner.y1) continue;
            if (lit[i]) ui.painter().fill_rect(r, tk[31], 5);
            const std::string shown_row =
                (i < checked.size() && checked[i] ? std::string("\u2713 ") : std::string("    ")) + rows[i];
            const auto rg = ui.text(shown_row, 11.5f);
            ui.painter().galley(rg, {r.x0 + 8, (r.y0 + r.y1) / 2 - rg->height / 2}, tk[30]);
        }
        ui.painter().pop_clip();
        // Where the list stands in its rows, when they don't all fit.
        if (max_scroll > 0) {
            // h + max_scroll is the height of all the rows: 126 visible of 260 gives a bar of
            // about 61.
            const float h = inner.height(), bar = std::max(24.0f, h * h / (h + max_scroll));
            const float top = inner.y0 + (h - bar) * (scroll / max_scroll);
            ui.painter().fill_rect({place.list.x1 - 6, top, place.list.x1 - 2, top + bar}, tk[13], 2);
        }
    };
    return pick;
}

}  // namespace brendosta::ui
