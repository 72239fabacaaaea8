/*
 * Edits UTF-8 text in a box: keys, typed text, pointer, scrolling, selection, hint and caret.
 * Cursor and anchor count characters (code points), not bytes, so `byte_at` translates them before
 * the string is touched, and the selection is whatever lies between them. In each frame
 * `text_editor` loads the edit state from the UI's memory, applies the keys, lays the text out,
 * places the caret from the pointer, scrolls, draws and stores the state again. That order
 * matters, because each step uses the text or cursor the previous one left. Arrow keys in
 * right-to-left text go through `visual_arrow`, the remaining keys through `apply_edit_input`.
 */
#include "ui/widgets/text_editor.h"

#include <algorithm>
#include <cmath>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "base/unicode.h"
#include "text/caret.h"
#include "ui/i18n/bidi.h"
#include "ui/widgets/widgets.h"
#include "ui/widgets/wrapped_text.h"

namespace brendosta::ui {
namespace {

// Byte offset of character `index`.
std::size_t byte_at(std::string_view text, unsigned index) {
    std::size_t i = 0;
    unsigned n = 0;
    while (i < text.size() && n < index) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte of a character tells its length: "é" starts with 0xC3 and takes 2 bytes.
        // This holds only if `i` is at the start of a character, as it is when the text is valid
        // UTF-8.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++n;
    }
    // An index past the end gives the end of the text, and a last character cut short cannot push
    // the offset beyond it.
    return std::min(i, text.size());
}

// Grapheme boundaries in characters, so a step never splits an accent from its letter.
std::vector<unsigned> grapheme_stops(std::string_view text) {
    // Starts with 0 and rises, so the list is never empty and `step` may take its last element
    // even for an empty text.
    std::vector<unsigned> stops{0};
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), err));
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(err) || !it) {
        // Without a break iterator, each character is a stop of its own.
        for (unsigned i = 1; i <= char_count(text); ++i)
            stops.push_back(i);
        return stops;
    }
    it->setText(u);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        stops.push_back(static_cast<unsigned>(u.countChar32(0, b)));
    return stops;
}

// The nearest stop strictly beyond `from` in the given direction, or the end of the text on that
// side. With stops 0, 2, 3, going back from 3 gives 2 and then 0.
unsigned step(std::string_view text, unsigned from, int dir) {
    const std::vector<unsigned> stops = grapheme_stops(text);
    if (dir > 0) {
        for (unsigned s : stops)
            if (s > from) return s;
        return stops.back();
    }
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        if (*it < from) return *it;
    return 0;
}

// Works whichever end the cursor is at, and removes nothing when the selection is empty. Both ends
// meet where the removed text began.
void erase_selection(std::string& text, EditState& s) {
    const unsigned a = std::min(s.cursor, s.anchor), b = std::max(s.cursor, s.anchor);
    // Both offsets are taken before erasing, as they refer to the text while it is still whole.
    const std::size_t ba = byte_at(text, a), bb = byte_at(text, b);
    text.erase(ba, bb - ba);
    s.cursor = s.anchor = a;
}

}  // namespace

// Moves the caret by what is seen on screen. A selection without Shift collapses to its end on the
// side of the arrow: in right-to-left text with the lower index at x = 80 and the higher at x =
// 50, Right goes to the lower one.
void visual_arrow(const text::TextLayout& layout, const BidiLayout& bidi, EditState& st, bool rightward,
                  bool shift) {
    if (st.cursor != st.anchor && !shift) {
        const unsigned lo = std::min(st.cursor, st.anchor), hi = std::max(st.cursor, st.anchor);
        const double x_lo = cursor_x(bidi, lo), x_hi = cursor_x(bidi, hi);
        const unsigned end = rightward ? (x_hi > x_lo ? hi : lo) : (x_hi <= x_lo ? hi : lo);
        st.cursor = st.anchor = end;
        return;
    }
    const std::optional<unsigned> moved = text::caret_move_visual(layout, st.cursor, rightward);
    const unsigned n = bidi.char_count;
    // If the layout has no visual move to offer, the caret goes one character on in text order,
    // kept between 0 and `n`.
    st.cursor =
        moved ? *moved : (rightward ? std::min(st.cursor + 1, n) : (st.cursor > 0 ? st.cursor - 1 : 0));
    if (!shift) st.anchor = st.cursor;
}

// Counts code points, the unit of cursor and anchor. A letter with a separate combining accent
// counts as 2.
unsigned char_count(std::string_view text) {
    return static_cast<unsigned>(base::decode_utf8(text).size());
}

// The cursor ends up at the end of the text, so a following Shift+Left shortens the selection from
// there.
void select_all(const std::string& text, EditState& state) {
    state.anchor = 0;
    state.cursor = char_count(text);
}

// Applies the events in order, each to the text the previous one left. Enter (unless it breaks the
// line), Escape, Tab, Up and Down leave the text alone and are handed to the caller as flags.
EditKeys apply_edit_input(std::string& text, EditState& s, const ui_support::FrameInput& input,
                          bool multiline, std::size_t max_bytes, bool enter_submits) {
    EditKeys out;
    const unsigned n0 = char_count(text);
    // The caller owns the text and may have shortened it since the last frame, so both ends are
    // brought back inside it first.
    s.cursor = std::min(s.cursor, n0);
    s.anchor = std::min(s.anchor, n0);
    for (const ui_support::InputEvent& e : input.keyboard) {
        if (e.kind == ui_support::InputEvent::Kind::text) {
            if (e.text.empty() || e.ctrl) continue;
            erase_selection(text, s);
            std::string add = e.text;
            // A single-line field joins the lines of what it is given: "a\nb" goes in as "ab".
            if (!multiline) std::erase_if(add, [](char c) { return c == '\n' || c == '\r'; });
            if (text.size() + add.size() > max_bytes) continue;
            text.insert(byte_at(text, s.cursor), add);
            s.cursor = s.anchor = s.cursor + char_count(add);
            out.changed = true;
            continue;
        }
        if (e.kind != ui_support::InputEvent::Kind::key || !e.down) continue;
        // Counted anew for each key, since earlier events in the same frame may have changed the
        // length.
        const unsigned n = char_count(text);
        const bool has_sel = s.cursor != s.anchor;
        if (e.name == "Escape") {
            out.escape = true;
        } else if (e.name == "Enter") {
            // With `enter_submits`, Shift+Enter breaks the line and plain Enter is reported;
            // without it, plain Enter breaks and Ctrl+Enter is reported. A single-line field
            // reports Enter in any case.
            if (multiline && (enter_submits ? e.shift && !e.ctrl : !e.ctrl)) {
                erase_selection(text, s);
                text.insert(byte_at(text, s.cursor), "\n");
                s.cursor = s.anchor = s.cursor + 1;
                out.changed = true;
            } else {
                out.enter = true;
            }
        } else if (e.name == "Tab") {
            out.tab = true;
        } else if (e.name == "Up") {
            out.up = true;
        } else if (e.name == "Down") {
            out.down = true;
        } else if (e.name == "Left" || e.name == "Right") {
            const int dir = e.name == "Left" ? -1 : 1;
            if (has_sel && !e.shift) {
                // Without Shift an arrow first collapses the selection to its end on that side and
                // goes no further.
                s.cursor = s.anchor = dir < 0 ? std::min(s.cursor, s.anchor) : std::max(s.cursor, s.anchor);
            } else {
                s.cursor = step(text, s.cursor, dir);
                if (!e.shift) s.anchor = s.cursor;
            }
        } else if (e.name == "Home" || e.name == "End") {
            // Home and End go to the ends of the whole text, not of the current line.
            s.cursor = e.name == "Home" ? 0 : n;
            if (!e.shift) s.anchor = s.cursor;
        } else if (e.name == "A" && e.ctrl) {
            select_all(text, s);
        } else if (e.name == "Backspace" || e.name == "Delete") {
            if (has_sel) {
                erase_selection(text, s);
            } else {
                // Deleting without a selection selects up to the neighbouring grapheme stop and
                // erases that, so a letter goes together with its accent. At the end of the text
                // in that direction nothing is selected and nothing removed.
                const unsigned other = step(text, s.cursor, e.name == "Backspace" ? -1 : 1);
                s.anchor = other;
                erase_selection(text, s);
            }
            out.changed = true;
        }
    }
    return out;
}

// Draws the editor and handles one frame of input for it, changing `buffer` in place. Cursor,
// anchor and scroll are kept under an id derived from `id`, so the caller has to pass the same
// `id` in each frame.
EditorResponse text_editor(ui_support::Ui& ui, ui_support::WidgetId id, std::string& buffer,
                           ui_support::Rect rect, float size, bool multiline, std::string_view hint,
                           bool enter_submits) {
    EditorResponse out;
    const ui_support::WidgetId state_id = ui_support::child_id(id, "edit_state");
    EditState st = ui.memory().get<EditState>(state_id).value_or(EditState{0, 0, 0});
    // Kept to tell further down whether this frame moved the caret, which is when its line is
    // scrolled into view.
    const unsigned cursor_before = st.cursor;
    out.response = ui.interact(id, rect, ui_support::Sense::click_and_drag);
    ui.mark_text_entry(id);
    const auto& t = ui.tokens();
    // A press anywhere else takes the focus away.
    if (out.response.has_focus && ui.input().pressed[0] && !out.response.hovered) ui.surrender_focus(id);
    // Asked again after the focus may have been given up, so the keys of that same frame no longer
    // reach this field.
    const bool focused = ui.focused() == id;
    out.response.has_focus = focused;
    if (focused) {
        // Right-to-left text: Left and Right (Shift allowed, not with Alt or Ctrl) move in visual order.
        ui_support::FrameInput keys = ui.input();
        if (text_has_rtl(buffer)) {
            std::vector<std::pair<bool, bool>> arrows;  // (rightward, shift)
            std::erase_if(keys.keyboard, [&](const ui_support::InputEvent& e) {
                const bool arrow = e.kind == ui_support::InputEvent::Kind::key && e.down &&
                                   (e.name == "Left" || e.name == "Right") && !e.alt && !e.ctrl && !e.super;
                // The arrows are taken out of the copied input so that `apply_edit_input` does not
                // move the caret a second time, in text order.
                if (arrow) arrows.emplace_back(e.name == "Right", e.shift);
                return arrow;
            });
            if (!arrows.empty()) {
                const ui_support::SharedGalley now =
                    ui.text(buffer, size, ui_support::FontFamily::proportional);
                const BidiLayout l = bidi_layout(now);
                for (const auto& [rightward, shift] : arrows)
                    visual_arrow(*now->layout, l, st, rightward, shift);
            }
        }
        out.keys = apply_edit_input(buffer, st, keys, multiline, 65536, enter_submits);
    }
    const float wrap = multiline ? rect.width() : 0;
    // An input method's composition is shown at the cursor, underlined, until it is committed as text.
    const std::string& preedit = ui.input().preedit;
    const bool composing = focused && !preedit.empty();
    // The composition goes into a copy for display only; `buffer` stays as it is until the text is
    // committed.
    std::string shown = buffer;
    if (composing) shown.insert(byte_at(buffer, std::min(st.cursor, char_count(buffer))), preedit);
    const ui_support::SharedGalley g = ui.text(shown, size, ui_support::FontFamily::proportional, wrap);
    const BidiLayout bl = bidi_layout(g);
    // Several lines start at the top of the box, less the scroll, while a single line is centred:
    // 14 points of text in a field from 0 to 24 start at 12 - 7 = 5.
    float top = multiline ? rect.y0 - st.scroll_y
                          : (rect.y0 + rect.y1) / 2 - (g->height > 0 ? g->height : size * 1.2f) / 2;
    if (out.response.pointer && (out.response.clicked || out.response.dragged || out.response.drag_started)) {
        // The scroll is added back, so `x` counts from the start of the text and not from the edge
        // of the field.
        const double x = out.response.pointer->x - (rect.x0 - st.scroll);
        const unsigned hit = multiline && g->layout
                                 ? text::hit_test_text(*g->layout, x, out.response.pointer->y - top)
                                 : hit_index(bl, x);
        st.cursor = hit;
        // A drag under way moves the cursor alone, and the anchor stays where the press put it,
        // which makes the selection.
        if (out.response.drag_started || out.response.clicked) st.anchor = hit;
        if (out.response.double_clicked) {
            const auto [a, b] = word_around(base::decode_utf8(buffer), hit);
            st.anchor = a;
            st.cursor = b;
        }
    }
    const float cx = static_cast<float>(cursor_x(bl, st.cursor));
    if (multiline) {
        // Lines below the box: the wheel scrolls them, and a caret that moved (typing, keys, a click or
        // a drag past the edge) brings its line into view.
        const float most = std::max(g->height - rect.height(), 0.0f);
        if (out.response.hovered && most > 0) {
            // One wheel step is three lines of size * 1.25, or 45 points at size 12. A positive
            // step goes back towards the first line.
            st.scroll_y -= ui.input().wheel_y * size * 1.25f * 3;
            ui.claim_wheel();  // from the next frame's wheel on, as the window reads it first
        }
        // Tied to a change or a caret move, as otherwise a focused editor would undo the wheel in
        // the next frame.
        if (focused && g->layout && !g->layout->lines.empty() &&
            (out.keys.changed || st.cursor != cursor_before)) {
            const text::CaretPlace place = text::caret_position(*g->layout, st.cursor);
            // Past the last line (after a final line break) the caret sits one line lower.
            const auto& last = g->layout->lines.back();
            const bool below = place.line >= g->layout->lines.size();
            const auto& l = below ? last : g->layout->lines[place.line];
            const float y0 = static_cast<float>(below ? last.top + last.height : l.top);
            const float y1 = y0 + static_cast<float>(l.height);
            // Scrolls no further than needed: in a box 40 high, a line from 45 to 60 brings the
            // scroll from 0 to 20.
            if (y0 < st.scroll_y) st.scroll_y = y0;
            if (y1 > st.scroll_y + rect.height()) st.scroll_y = y1 - rect.height();
        }
        // Also brings the scroll back when the text has become shorter.
        st.scroll_y = std::clamp(st.scroll_y, 0.0f, most);
        // `top` was worked out before the scroll changed; selection, text and caret below need the
        // new value.
        top = rect.y0 - st.scroll_y;
    } else {
        const float w = std::max(rect.width(), 1.0f);
        // Keeps the caret one point inside the right edge: in a field 100 wide, a caret at 150
        // scrolls to 51 and shows at 99.
        if (cx - st.scroll > w - 1) st.scroll = cx - w + 1;
        if (cx < st.scroll) st.scroll = cx;
        // Removing text lowers the limit, so a shorter line moves back to the right instead of
        // leaving a gap at the end.
        st.scroll = std::clamp(st.scroll, 0.0f, std::max(g->width - w + 1, 0.0f));
    }
    // One point wider than the field on both sides, leaving room for a caret at the very edge.
    ui.painter().push_clip({rect.x0 - 1, rect.y0, rect.x1 + 1, rect.y1});
    const float left = rect.x0 - st.scroll;
    // Painted before the text, so the letters lie on top of the tint.
    if (focused && st.cursor != st.anchor && g->layout) {
        for (const text::SelectionRect& sr : text::text_selection_rects(
                 *g->layout, std::min(st.cursor, st.anchor), std::max(st.cursor, st.anchor)))
            ui.painter().fill_rect({left + static_cast<float>(sr.x0), top + static_cast<float>(sr.y0),
                                    left + static_cast<float>(sr.x1), top + static_cast<float>(sr.y1)},
                                   ui_support::Colour{t[14].r, t[14].g, t[14].b, 90}, 0);
    }
    if (buffer.empty() && !hint.empty()) {
        // A hint longer than the field is cut with "…" on the field's last line, and shown whole as
        // the field's tooltip.
        const auto lines = static_cast<std::size_t>(
            std::max(1.0f, multiline ? std::floor(rect.height() / (size * 1.25f)) : 1.0f));
        // Here `shown` is the hint as cut to the field, hiding the outer `shown`. A box 40 high at
        // size 12 holds floor(40 / 15) = 2 lines.
        const std::string shown = lines > 1 ? elide_wrapped_text(ui, hint, size, rect.width(), lines)
                                            : elide_text_to_width(ui, hint, size, rect.width());
        if (lines > 1)
            ui.painter().galley(ui.galleys().get(shown, size, t[7], rect.width(), ui.ppp(),
                                                 ui_support::FontFamily::proportional),
                                {rect.x0, top}, t[7]);
        else
            ui.painter().galley(ui.text(shown, size), {rect.x0, top}, t[7]);
        if (shown != hint && out.response.hovered) ui.set_tooltip(id, std::string(hint));
    } else
        ui.painter().galley(g, {left, top}, t[5]);
    if (focused) {
        float caret_x = left + cx, caret_y = top;
        if (multiline && g->layout && !g->layout->lines.empty()) {
            const text::CaretPlace place = text::caret_position(*g->layout, st.cursor);
            caret_x = left + static_cast<float>(place.x);
            if (place.line < g->layout->lines.size())
                caret_y = top + static_cast<float>(g->layout->lines[place.line].top);
        }
        // The first line's height serves for the caret on any line; an empty layout has no lines,
        // so the font size stands in.
        const float h = g->layout && !g->layout->lines.empty()
                            ? static_cast<float>(g->layout->lines.front().height)
                            : size * 1.2f;
        // The half point puts the line, 1 wide, on the middle of a pixel when a point is one
        // pixel.
        const float x = std::round(caret_x) + 0.5f;
        ui.painter().line({x, caret_y}, {x, caret_y + h}, t[5], 1);
        if (composing) {
            // The cursor still stands before the composition, so the underline runs from the caret
            // over the composition's characters.
            const float x1 = left + static_cast<float>(cursor_x(bl, st.cursor + char_count(preedit)));
            ui.painter().line({x, caret_y + h}, {x1, caret_y + h}, t[5], 1);
        }
        ui.set_text_input_rect({x, caret_y, x + 1, caret_y + h});
        ui.set_cursor(ui_support::CursorKind::text);
    } else if (out.response.hovered) {
        ui.set_cursor(ui_support::CursorKind::text);
    }
    ui.painter().pop_clip();
    // Stored last, once keys, pointer and scrolling have all had their say; an earlier return
    // would lose this frame's changes.
    ui.memory().set(state_id, st);
    return out;
}

}  // namespace brendosta::ui
