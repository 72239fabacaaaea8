/*
 * Draws the floating comment cards, which are a new comment's draft and an open thread with its
 * messages, plus the clickable pins of a presented frame. The two entry points at the end take
 * Escape first and then place one card beside its pin. While a thread card is drawn, its header,
 * messages and reply box leave their wish in one shared optional action, and that is applied after
 * the card is finished. The reply, edit and mention state is moved out of AppState for that time
 * and must be back before the action runs. Scroll offsets, heights, hover flags and text cursors
 * live in ui.memory() between frames, so some decisions rest on what the previous frame measured.
 */
#include "ui/panels/comments/thread_card_draw.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/unicode.h"
#include "base/unix_time.h"
#include "ui-support/draw_list_painter.h"
#include "ui/a11y/access_tree.h"
#include "ui/icons/icons.h"
#include "ui/panels/comments/comment_overlays.h"
#include "ui/panels/comments/comment_pins_draw.h"
#include "ui/panels/comments/comment_state.h"
#include "ui/panels/comments/comment_text.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/menu_row.h"
#include "ui/widgets/text_editor.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// 24 is twice the 12-point WindowPadding that floating_card pushes; if one changes the other must
// follow, or the rows no longer match the frame around them.
constexpr float kCardInner = kCardWidth - 24;  // the frame's margins
constexpr float kMessagesMaxHeight = 320;      // past it the messages scroll
constexpr float kWheelStep = 40;               // points per wheel line
constexpr float kBoxMostLines = 6;             // a text box taller than this scrolls inside itself
constexpr float kThumbTrack = 8;               // the width at the view's right edge that grabs the thumb

// Puts the first number into the key's text and leaves the second as the number: ("comment_edit",
// 7, 2) becomes "comment_edit/7" with 2. Message 2 of thread 7 and message 7 of thread 2 therefore
// get different keys.
WidgetId keyed_two(std::string_view key, std::uint64_t a, std::uint64_t b) {
    return ui_support::keyed_number(std::string(key) + "/" + std::to_string(a), b);
}

bool plain(const ui_support::InputEvent& e) {
    return !e.shift && !e.ctrl && !e.alt && !e.super;
}

// The plain presses of the list's keys waiting in the input; Ctrl+Enter counts as Enter, as it submits
// other forms.
std::vector<BoxKey> waiting_keys(const Ui& ui) {
    // Nothing is consumed here. A key pressed twice in one frame is listed twice, which is why
    // comment_text_box compares counts afterwards.
    std::vector<BoxKey> out;
    for (const ui_support::InputEvent& e : ui.input().keyboard) {
        if (e.kind != ui_support::InputEvent::Kind::key || !e.down) continue;
        if (e.name == "Enter" && e.ctrl && !e.shift && !e.alt && !e.super) {
            out.push_back(BoxKey::enter);
            continue;
        }
        // Shift+Enter fails this test, so it stays in the input for the text editor.
        if (!plain(e)) continue;
        if (e.name == "Down") out.push_back(BoxKey::down);
        if (e.name == "Up") out.push_back(BoxKey::up);
        if (e.name == "Escape") out.push_back(BoxKey::escape);
        if (e.name == "Enter") out.push_back(BoxKey::enter);
        if (e.name == "Tab") out.push_back(BoxKey::tab);
    }
    return out;
}

// These names must equal the ones waiting_keys compares with, since comment_text_box hands them to
// consume_key. A new BoxKey needs a line in both places; without one here it gives an empty name.
std::string_view key_name(BoxKey k) {
    switch (k) {
        case BoxKey::down:
            return "Down";
        case BoxKey::up:
            return "Up";
        case BoxKey::escape:
            return "Escape";
        case BoxKey::enter:
            return "Enter";
        case BoxKey::tab:
            return "Tab";
    }
    return {};
}

// Sets cursor and anchor to the same place, so no selection is left, and keeps the rest of the
// editor's state, such as its scroll. The position counts characters and not bytes. A call before
// text_editor shows in the same frame, a later one in the next.
void set_text_cursor(Ui& ui, WidgetId box, std::size_t chars) {
    const WidgetId state_id = ui_support::child_id(box, "edit_state");
    EditState st = ui.memory().get<EditState>(state_id).value_or(EditState{});
    st.cursor = st.anchor = static_cast<unsigned>(chars);
    ui.memory().set(state_id, st);
}

// `active` changes the colours alone; a click is reported either way, and comment_text_posts gets
// the text along with it. `clicked` is set here but not cleared, so the caller must start it at
// false.
void send_button(Ui& ui, WidgetId id, Rect r, bool active, bool& clicked) {
    const Response resp = ui.interact(id, r, Sense::click);
    const auto& t = ui.tokens();
    const Colour fill = active ? Colour{0x00, 0x87, 0x5F, 255} : t[11];
    const Colour arrow = active ? Colour{255, 255, 255, 255} : t[7];
    const ui_support::Point c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    ui.painter().circle(c, 12, fill, 0);
    ui.painter().line({c.x, c.y + 5}, {c.x, c.y - 5}, arrow, 1.6f);
    ui.painter().line({c.x - 4, c.y - 1}, {c.x, c.y - 5}, arrow, 1.6f);
    ui.painter().line({c.x + 4, c.y - 1}, {c.x, c.y - 5}, arrow, 1.6f);
    name_by_tooltip(ui, id, resp, tr("Post"));
    if (resp.clicked) clicked = true;
}

// A right-aligned 20-point icon button of a message, drawn only when `shown` (its place stays).
Response hover_icon_button(Ui& ui, WidgetId id, Rect r, Icon icon, bool shown, std::string_view tooltip) {
    // Sensed before `shown` is looked at, so a hidden button still takes clicks and can still
    // serve as the opener of its popup.
    const Response resp = ui.interact(id, r, Sense::click);
    if (!shown) {
        // Hidden until its message is hovered, yet the keyboard reaches it: it keeps its name.
        Response quiet = resp;
        // The tooltip call sees a copy without the hover, while the caller gets the true response.
        quiet.hovered = false;
        name_by_tooltip(ui, id, quiet, tooltip);
        return resp;
    }
    const auto& t = ui.tokens();
    if (resp.hovered) ui.painter().fill_rect(r, t[2], 4);
    paint_icon(ui.painter(), {r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2}, icon, t[9], ui.ppp());
    name_by_tooltip(ui, id, resp, tooltip);
    return resp;
}

// A message's text at 12 points, wrapped, with every @mention of a person (or of the user) in semibold
// in the comments' accent.
ui_support::SharedGalley message_text(Ui& ui, std::string_view text, std::span<const std::string> people,
                                      std::string_view user, float wrap) {
    // The user is added to the names so that a mention of them is found even if `people` does not
    // hold them.
    std::vector<std::string> names(people.begin(), people.end());
    names.emplace_back(user);
    // The key is all that the galley store receives, so whatever changes the look of the text has
    // to be in it: wrap width, pixel scale and the accent spans as well as the text.
    ui_support::GalleyKey key{
        std::string(text), FontFamily::proportional, 12, ui.tokens()[5], wrap, ui.ppp(), {}};
    for (const auto& [start, end] : mention_char_ranges(text, names))
        key.spans.push_back({start, end, kCommentAccent});
    return ui.galleys().get(key);
}

// What the parts of one thread card share during one draw. The references point at locals of
// comment_thread_popup, so a CardContext must not outlive that call. `action` is a single slot: if
// two controls fire in one frame, the later write wins. `view` is empty until messages_list sets
// it, which has to happen before a message tests its hover.
struct CardContext {
    const model::Comment& thread;
    std::string_view user;
    std::span<const std::string> people;
    std::string& reply;
    std::optional<MessageEdit>& edit;
    MentionState& mentions;
    std::optional<ThreadAction>& action;
    std::uint64_t now;
    Rect view{};  // the visible part of the messages: hover is only there
};

void card_header(Ui& ui, CardContext& c) {
    const auto& t = ui.tokens();
    const Rect row = ui.allocate(kCardInner, 24);
    const float cy = (row.y0 + row.y1) / 2;
    if (const auto title = ui.text(tr("Comment"), 12, FontFamily::semibold))
        ui.painter().galley(title, {row.x0, cy - title->height / 2}, t[5]);
    // The thread's id goes into the widget ids, so menu and press state of one thread's card does
    // not carry over to another's.
    const std::uint64_t id = c.thread.id;
    // Right to left: Close, More, Resolve.
    const Rect close{row.x1 - 24, row.y0, row.x1, row.y1};
    const Rect more{close.x0 - 24, row.y0, close.x0, row.y1};
    const Rect resolve{more.x0 - 24, row.y0, more.x0, row.y1};
    // A selected button keeps its fill under the pointer, as selection is tested before hover. The
    // icon is 16 points wide, centred in the 24-point square that takes the click.
    auto button = [&](WidgetId wid, Rect r, Icon icon, bool selected, std::string_view tip) {
        const Response resp = ui.interact(wid, r, Sense::click);
        if (selected)
            ui.painter().fill_rect(r, t[18], 5);
        else if (resp.hovered)
            ui.painter().fill_rect(r, t[10], 5);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        paint_icon(ui.painter(), {x - 8, y - 8, x + 8, y + 8}, icon, selected ? t[17] : t[8], ui.ppp());
        name_by_tooltip(ui, wid, resp, tip);
        return resp;
    };
    if (button(keyed_number("comment_card_close", id), close, Icon::Close, false, tr("Close")).clicked)
        c.action = CloseCard{};
    const Response more_r =
        button(keyed_number("comment_card_more", id), more, Icon::Dots, false, tr("More"));
    dropdown_popup(ui, keyed_number("comment_card_more_menu", id), more_r, 200, [&](Ui& menu) {
        std::size_t i = 0;
        for (const CardMenuEntry& e :
             thread_menu_entries(id, c.thread.resolved, c.thread.message.author, c.user)) {
            if (menu_item(menu, keyed_number("comment_thread_menu", i++), tr(e.label))) {
                // The choice is only noted here. comment_thread_popup applies it after the whole
                // card is drawn, so the messages below are still laid out from the state this
                // frame began with.
                c.action = e.action;
                ImGui::CloseCurrentPopup();
            }
        }
    });
    // resolve_toggle gives the look, the tooltip and the click's action together, so the three
    // cannot disagree about whether the thread is resolved.
    const ResolveToggle toggle = resolve_toggle(id, c.thread.resolved);
    if (button(keyed_number("comment_card_resolve", id), resolve, Icon::Check, toggle.selected,
               tr(toggle.tooltip))
            .clicked)
        c.action = toggle.click;
}

// Lays out one message from the top down: header, then text or editor, then reaction chips, and
// last measures the area it took. `index` is the place in thread_messages and goes into the widget
// ids and the actions, so it must be counted in that same order.
void message(Ui& ui, CardContext& c, const model::Message& m, std::size_t index) {
    const auto& t = ui.tokens();
    const std::uint64_t id = c.thread.id;
    const WidgetId hover_id = keyed_two("comment_msg_hover", id, index);
    // One frame old, since the message's height is known only after it is laid out and its buttons
    // come first. A message drawn for the first time counts as not hovered.
    const bool hovered_before = ui.memory().get<bool>(hover_id).value_or(false);
    const ui_support::Point top = ui.layout_cursor();
    // Header: avatar, name, age, then the buttons at the right.
    const Rect head = ui.allocate(kCardInner, 24);
    paint_avatar(ui, {head.x0 + 12, head.y0 + 12}, 12, m.author, author_color(m.author));
    float x = head.x0 + 28;
    // The default user's name reads in the interface's language; the stored name stays "You".
    if (const auto name =
            ui.text(m.author == "You" ? tr("You") : std::string_view(m.author), 12, FontFamily::semibold)) {
        ui.painter().galley(name, {x, head.y0 + 12 - name->height / 2}, t[5]);
        x += name->width + 6;
    }
    if (const auto age = ui.text(message_age_text(m, c.now), 11))
        ui.painter().galley(age, {x, head.y0 + 12 - age->height / 2}, t[7]);
    float right = head.x1;
    const WidgetId more_menu = keyed_two("comment_msg_more_menu", id, index);
    const WidgetId react_menu = keyed_two("comment_msg_react_menu", id, index);
    // The pointer leaves the message when it goes into an open menu; without these two flags the
    // button the menu hangs from would vanish meanwhile.
    const bool more_open = ImGui::IsPopupOpen(ui_support::imgui_id(more_menu), 0);
    const bool react_open = ImGui::IsPopupOpen(ui_support::imgui_id(react_menu), 0);
    if (message_has_more(m, c.user)) {
        const Rect r{right - 20, head.y0 + 2, right, head.y0 + 22};
        // Moves the reaction button one place left, but only when there is a More button. With
        // both, the reaction button spans head.x1 - 40 to head.x1 - 20; without More it takes the
        // last 20 points itself.
        right -= 20;
        const WidgetId bid = keyed_two("comment_msg_more", id, index);
        const Response opener =
            hover_icon_button(ui, bid, r, Icon::Dots, hovered_before || more_open, tr("More"));
        dropdown_popup(ui, more_menu, opener, 160, [&](Ui& menu) {
            std::size_t i = 0;
            for (const CardMenuEntry& e : message_menu_entries(id, index, m)) {
                if (menu_item(menu, keyed_number("comment_msg_menu_row", i++), tr(e.label))) {
                    c.action = e.action;
                    ImGui::CloseCurrentPopup();
                }
            }
        });
    }
    {
        const Rect r{right - 20, head.y0 + 2, right, head.y0 + 22};
        const WidgetId bid = keyed_two("comment_msg_react", id, index);
        const Response opener =
            hover_icon_button(ui, bid, r, Icon::Reaction, hovered_before || react_open, tr("Add reaction"));
        dropdown_popup(ui, react_menu, opener, 8 * 28 + 16, [&](Ui& menu) {
            // Room for eight picks of 28 points, 224 in all, in a popup 240 wide. The picks are
            // placed by index and not by allocate, so a longer list from reaction_picker needs
            // both widths raised.
            const Rect strip = menu.allocate(8 * 28, 28);
            const auto picks = reaction_picker(m, c.user);
            for (std::size_t i = 0; i < picks.size(); ++i) {
                const Rect b{strip.x0 + 28 * static_cast<float>(i), strip.y0,
                             strip.x0 + 28 * static_cast<float>(i + 1), strip.y1};
                const Response pr = menu.interact(keyed_number("comment_react_pick", i), b, Sense::click);
                if (picks[i].mine)
                    menu.painter().fill_rect(b, t[18], 6);
                else if (pr.hovered)
                    menu.painter().fill_rect(b, t[10], 6);
                if (const auto g = menu.text(picks[i].emoji, 16))
                    menu.painter().galley(g, {(b.x0 + b.x1 - g->width) / 2, (b.y0 + b.y1 - g->height) / 2},
                                          t[5]);
                if (pr.clicked) {
                    c.action = react_action(id, index, picks[i].emoji);
                    ImGui::CloseCurrentPopup();
                }
            }
        });
    }
    // The text, or its editor.
    if (c.edit && c.edit->thread == id && c.edit->index == index) {
        ui.indent(28);
        if (comment_text_box(ui, keyed_two("comment_edit", id, index), c.edit->text, tr("Edit comment"),
                             c.people, c.user, c.mentions, kCardInner - 28))
            c.action = edit_action(id, index, c.edit->text);
        if (const auto hint = ui.text(tr("Enter to save · Esc to cancel"), 10.5f)) {
            const Rect r = ui.allocate(kCardInner - 28, hint->height + 2);
            ui.painter().galley(hint, {r.x0, r.y0}, t[6]);
        }
        // Takes back the indent made above the editor; without it, what is laid out next would
        // start 28 points too far right.
        ui.indent(-28);
    } else if (const auto body = message_text(ui, m.text, c.people, c.user, kCardInner - 28)) {
        const Rect r = ui.allocate(kCardInner, body->height);
        ui.painter().galley(body, {r.x0 + 28, r.y0}, t[5]);
    }
    // Reaction chips, wrapping.
    const std::vector<ReactionChip> chips = reaction_chips(m, c.user);
    if (!chips.empty()) {
        ui.allocate(kCardInner, 4);
        // The first chip starts under the text, 28 points in. cx counts from the message's left
        // edge.
        float cx = 28;
        std::vector<std::pair<Rect, std::size_t>> placed;
        float row_top = ui.layout_cursor().y;
        float rows_height = 0;
        for (std::size_t i = 0; i < chips.size(); ++i) {
            const auto e = ui.text(chips[i].emoji, 14);
            const auto n = ui.text(chips[i].count, 11.5f);
            // Emoji, a gap of 4, count, and 7 points of margin at either side: an emoji 17 wide
            // with a count 7 wide gives 17 + 4 + 7 + 14 = 42.
            const float w = (e ? e->width : 0) + 4 + (n ? n->width : 0) + 14;
            const float h = std::max(e ? e->height : 14, n ? n->height : 12) + 6;
            // The second test keeps a chip that is wider than the row in the row it starts;
            // otherwise it would wrap and leave an empty row above it.
            if (cx + w > kCardInner && cx > 28) {
                cx = 28;
                row_top += h + 4;
            }
            const Rect r{top.x + cx, row_top, top.x + cx + w, row_top + h};
            // The chips are placed by hand, so the layout cursor stands still during the loop and
            // this measures from the first row's top. Two rows of 20-point chips give 20 + 4 + 20
            // = 44, which is allocated in one piece after the loop.
            rows_height = std::max(rows_height, r.y1 - ui.layout_cursor().y);
            const Response resp = ui.interact(keyed_two("comment_chip", id * 64 + index, i), r, Sense::click);
            const Colour fill = chips[i].mine ? t[18] : resp.hovered ? t[11] : t[10];
            ui.painter().fill_rect(r, fill, std::min(h / 2, 255.0f));
            if (chips[i].mine)
                ui.painter().stroke_rect(r, Colour{0x00, 0x87, 0x5F, 255}, std::min(h / 2, 255.0f), 1);
            if (e) ui.painter().galley(e, {r.x0 + 7, (r.y0 + r.y1 - e->height) / 2}, t[5]);
            if (n)
                ui.painter().galley(n, {r.x0 + 7 + (e ? e->width : 0) + 4, (r.y0 + r.y1 - n->height) / 2},
                                    t[5]);
            name_by_tooltip(ui, resp.id, resp, chips[i].tooltip);
            // The same action as a pick from the menu: it carries the emoji but not whether the
            // reaction is added or taken back.
            if (resp.clicked) c.action = react_action(id, index, chips[i].emoji);
            cx += w + 4;
        }
        ui.allocate(kCardInner, rows_height);
    }
    // This gap is counted in the message's hover area below, so the pointer meets no dead strip
    // between two messages.
    ui.allocate(kCardInner, 8);
    // Hover of the whole message, for the next frame's buttons.
    const auto& in = ui.input();
    const ui_support::Point bottom = ui.layout_cursor();
    // The bottom edge is left out, so a point on the border belongs to the lower message alone.
    // The view test is needed because a message scrolled out still has a rectangle, which may lie
    // under the header or the reply box.
    const bool over = in.pointer_x && in.pointer_y && *in.pointer_x >= top.x &&
                      *in.pointer_x <= top.x + kCardInner && *in.pointer_y >= top.y &&
                      *in.pointer_y < bottom.y && c.view.contains({*in.pointer_x, *in.pointer_y});
    ui.memory().set(hover_id, over);
}

// The messages' scroll thumb: its height and top in a view `shown` high over `content`.
std::pair<float, float> thumb_place(float shown, float content, float scroll) {
    const float most = content - shown;
    const float thumb = std::max(shown * shown / content, 16.0f);
    return {thumb, (shown - thumb) * std::clamp(scroll / most, 0.0f, 1.0f)};
}

// The text box's own thumb, at its field's right edge while its lines overflow it. The track is sensed
// before the editor, so a press on it is the thumb's; the drag writes the editor's scroll, which the
// editor then reads.
struct ThumbDrag {
    bool active = false;   // hovered or dragged: drawn darker
    bool pressed = false;  // the drag began this frame
};
// Senses the thumb's track and turns a drag or the wheel into the editor's scroll_y. `content` is
// the full height of the wrapped text, `field` the visible part. It must run before text_editor,
// and paint_box_thumb after it.
ThumbDrag box_thumb_drag(Ui& ui, WidgetId box, Rect field, float content) {
    const float shown = field.height();
    // Half a point of slack, so that rounding does not bring up a thumb. paint_box_thumb makes the
    // same test, and the two must agree or a thumb could be seen that does not answer.
    if (content <= shown + 0.5f) return {};
    const WidgetId thumb_id = ui_support::child_id(box, "thumb");
    const WidgetId grab_id = ui_support::child_id(thumb_id, "grab");
    const WidgetId state_id = ui_support::child_id(box, "edit_state");
    const Rect track{field.x1 - kThumbTrack, field.y0, field.x1, field.y1};
    const Response r = ui.interact(thumb_id, track, Sense::drag, false);
    EditState st = ui.memory().get<EditState>(state_id).value_or(EditState{});
    const auto [thumb, offset] = thumb_place(shown, content, st.scroll_y);
    if (r.drag_started && r.pointer) {
        // The distance from the thumb's top to the press. It is remembered for the whole drag so
        // that the thumb does not jump under the pointer; a press beside the thumb stores half its
        // height instead.
        const float y = r.pointer->y - (field.y0 + offset);
        ui.memory().set(grab_id, y >= 0 && y <= thumb ? y : thumb / 2);
    }
    if ((r.drag_started || r.dragged) && r.pointer) {
        const float grab = ui.memory().get<float>(grab_id).value_or(thumb / 2);
        const float travel = shown - thumb;
        const float at = std::clamp(r.pointer->y - grab - field.y0, 0.0f, travel);
        // The reverse of thumb_place: with 72 shown of 144 the thumb is 36 and its travel 36, so a
        // thumb 18 down gives 18 / 36 * 72 = 36. The test avoids a division by zero when the thumb
        // fills the track.
        st.scroll_y = travel > 0 ? at / travel * (content - shown) : 0;
        ui.memory().set(state_id, st);
    } else if (r.hovered && ui.input().wheel_y != 0) {  // the editor under it is not hovered
        // One unit of wheel moves the text 12 * 1.25 * 3 = 45 points, and a positive one moves it
        // back towards the start. The turn is then claimed, as it has been used here.
        st.scroll_y = std::clamp(st.scroll_y - ui.input().wheel_y * 12 * 1.25f * 3, 0.0f, content - shown);
        ui.memory().set(state_id, st);
        ui.claim_wheel();
    }
    return {r.hovered || r.dragged, r.drag_started};
}

// Reads the scroll afresh instead of taking it from box_thumb_drag, because the editor has run in
// between and may have moved it. Called after the editor, so the thumb lies on top of the text.
void paint_box_thumb(Ui& ui, WidgetId box, Rect field, float content, bool active) {
    const float shown = field.height();
    if (content <= shown + 0.5f) return;
    const EditState st =
        ui.memory().get<EditState>(ui_support::child_id(box, "edit_state")).value_or(EditState{});
    const auto [thumb, offset] = thumb_place(shown, content, st.scroll_y);
    const float y = field.y0 + offset;
    ui.painter().fill_rect({field.x1 - 4, y, field.x1, y + thumb}, active ? ui.tokens()[9] : ui.tokens()[11],
                           2);
}

// The messages in a view at most kMessagesMaxHeight high that the wheel and the thumb scroll; what lies
// outside it is neither drawn nor hovered, and the card is only as tall as the view.
void messages_list(Ui& ui, CardContext& c) {
    const ui_support::Point top = ui.layout_cursor();
    const WidgetId scroll_id = keyed_number("comment_messages_scroll", c.thread.id);
    const WidgetId content_id = keyed_number("comment_messages_content", c.thread.id);
    const WidgetId thumb_id = keyed_number("comment_messages_thumb", c.thread.id);
    const WidgetId grab_id = ui_support::child_id(thumb_id, "grab");
    float scroll = ui.memory().get<float>(scroll_id).value_or(0);
    // Set to the full height before the real one is known. With few messages it reaches below
    // them, which does no harm, since a message also tests its own rectangle.
    c.view = {top.x, top.y, top.x + kCardInner, top.y + kMessagesMaxHeight};
    // The thumb's track comes before the messages, so that a press on it is the thumb's and not a
    // message button's, and a drag moves the messages in the same frame. It is placed by last frame's
    // content height (the messages are laid out below).
    bool thumb_active = false;
    // Zero when the thread is drawn for the first time, so the track answers from the second frame
    // on.
    if (const float before = ui.memory().get<float>(content_id).value_or(0); before > kMessagesMaxHeight) {
        const Rect track{c.view.x1 - kThumbTrack, c.view.y0, c.view.x1, c.view.y1};
        const Response r = ui.interact(thumb_id, track, Sense::drag, false);
        const auto [thumb, offset] = thumb_place(kMessagesMaxHeight, before, scroll);
        if (r.drag_started && r.pointer) {
            // Grabbed where it was pressed; a press beside the thumb brings its middle there.
            const float y = r.pointer->y - (c.view.y0 + offset);
            ui.memory().set(grab_id, y >= 0 && y <= thumb ? y : thumb / 2);
        }
        if ((r.drag_started || r.dragged) && r.pointer) {
            const float grab = ui.memory().get<float>(grab_id).value_or(thumb / 2);
            const float travel = kMessagesMaxHeight - thumb;
            const float at = std::clamp(r.pointer->y - grab - c.view.y0, 0.0f, travel);
            // Again the reverse of thumb_place: with 640 points of content, a thumb moved 80 of
            // its 160 points of travel scrolls to 160 of 320.
            scroll = travel > 0 ? at / travel * (before - kMessagesMaxHeight) : 0;
        }
        thumb_active = r.hovered || r.dragged;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // ImGui sizes an auto-resizing window by the furthest point its items reached. The value is
    // kept here so that the messages' full height can be struck out again after the loop.
    const ImVec2 max_before = window->DC.CursorMaxPos;
    // Two clips for two ways of drawing: this one for ImGui's own items, the next for what goes
    // through ui.painter(). Both must be popped before the reply box is drawn.
    ImGui::PushClipRect(ImVec2(c.view.x0, c.view.y0), ImVec2(c.view.x1, c.view.y1), true);
    ui.painter().push_clip(c.view);
    // With a scroll of 100 the first message begins 100 points above the view, where the clip cuts
    // it off.
    ui.move_to({top.x, top.y - scroll});
    const std::vector<const model::Message*> messages = model::thread_messages(c.thread);
    for (std::size_t i = 0; i < messages.size(); ++i)
        message(ui, c, *messages[i], i);
    // Taking off the shifted start cancels the scroll, so this is the full height wherever the
    // view stands.
    const float content = ui.layout_cursor().y - (top.y - scroll);
    const float shown = std::min(content, kMessagesMaxHeight);
    const float most = content - shown;
    if (most > 0) {  // a thumb at the right edge says where the view is
        const auto [thumb, offset] = thumb_place(shown, content, scroll);
        const float y = top.y + offset;
        ui.painter().fill_rect({c.view.x1 - 4, y, c.view.x1, y + thumb},
                               thumb_active ? ui.tokens()[9] : ui.tokens()[11], 2);
    }
    ui.painter().pop_clip();
    ImGui::PopClipRect();
    // The content below the view does not make the card taller.
    window->DC.CursorMaxPos = max_before;
    // Back to the top and down by the visible height, so that the reply box follows the view and
    // not the end of the scrolled content.
    ui.move_to(top);
    const Rect view = ui.allocate(kCardInner, shown);
    float next = scroll;
    const auto& in = ui.input();
    if (in.pointer_x && in.pointer_y && view.contains({*in.pointer_x, *in.pointer_y}))
        next -= in.wheel_y * kWheelStep;
    // Also brings the scroll back when the content has shrunk: if it falls to 400 points, the most
    // is 80, and a stored 200 becomes 80.
    ui.memory().set(scroll_id, std::clamp(next, 0.0f, std::max(most, 0.0f)));
    ui.memory().set(content_id, content);
}

// The reply box comes last, so a reply sent in the same frame replaces an action from the header
// or a message; if reply_action answers nothing, the earlier one stays. comment_thread_popup
// ignores the returned copy and reads the variable that c.action refers to.
std::optional<ThreadAction> thread_card(Ui& ui, CardContext& c) {
    card_header(ui, c);
    ui.allocate(kCardInner, 8);
    messages_list(ui, c);
    if (comment_text_box(ui, comment_reply_id(c.thread.id), c.reply, tr("Reply"), c.people, c.user,
                         c.mentions, kCardInner)) {
        if (std::optional<ThreadAction> a = reply_action(c.thread.id, c.reply)) c.action = std::move(*a);
    }
    return c.action;
}

// A floating card at (x, y): the frame, then the body; answers the card's rectangle.
template <class Body>
Rect floating_card(Ui& ui, const char* name, float x, float y, Body&& body) {
    // Set in each call, so the card follows its pin when the canvas moves under it.
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 12));
    // No spacing between items: the gaps in a card are the ones its body allocates, and the height
    // sums in this code depend on that.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    // Stays all zero when Begin answers false; the body is not run then either.
    Rect frame{};
    if (ImGui::Begin(name, nullptr, flags)) {
        auto* window_painter = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
        // Sends the painter's output to this window's draw list, so that it is layered and clipped
        // with the card, and puts the former list back after the body. With another kind of
        // painter the cast gives null and nothing is swapped.
        ImDrawList* outer = window_painter ? window_painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        // The background has to be painted before the body, so it uses the size the window got
        // from earlier content; a card that grows has its frame one frame late.
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        frame = {p.x, p.y, p.x + s.x, p.y + s.y};
        const auto& t = ui.tokens();
        ui.painter().fill_rect({frame.x0, frame.y0 + 4, frame.x1, frame.y1 + 4}, Colour{0, 0, 0, 40}, 14);
        ui.painter().fill_rect(frame, t[0], 12);
        ui.painter().stroke_rect(frame, t[3], 12, 1);
        body();
        if (window_painter) window_painter->swap_list(outer);
    }
    // ImGui wants End after Begin whatever Begin answered, so it stands outside the branch. The 2
    // below matches the two style pushes.
    ImGui::End();
    ImGui::PopStyleVar(2);
    return frame;
}

std::string user_of(const AppState& app) {
    return comment_user_name(app.session);
}

}  // namespace

// Draws a growing text box with its send button and mention list, and answers whether the text is
// to be posted now. The order matters: the mention list takes its keys, then the thumb its press,
// then the editor runs, and only then are the mentions brought up to date with the new text and
// cursor. The same MentionState may serve several boxes, told apart by `box`.
bool comment_text_box(Ui& ui, WidgetId box, std::string& text, std::string_view hint,
                      std::span<const std::string> people, std::string_view user, MentionState& mentions,
                      float width) {
    const auto& t = ui.tokens();
    // Read before the editor, which may change the focus on a press. It decides who gets this
    // frame's keys and whether a press on the thumb must give the focus back.
    const bool focused_before = ui.focused() == box;
    bool asked = false;
    if (focused_before) {
        std::vector<BoxKey> keys = waiting_keys(ui);
        const std::vector<BoxKey> before = keys;
        const BoxKeysResult r = comment_box_keys(mentions, box, text, keys);
        // What the list took is no longer the editor's.
        for (const BoxKey k : {BoxKey::down, BoxKey::up, BoxKey::escape, BoxKey::enter, BoxKey::tab}) {
            // comment_box_keys removes from `keys` what it used, so the difference in counts is
            // what must be hidden from the editor: two Downs before and none after consume "Down"
            // twice.
            const auto taken =
                std::count(before.begin(), before.end(), k) - std::count(keys.begin(), keys.end(), k);
            for (std::ptrdiff_t i = 0; i < taken; ++i)
                ui.consume_key(key_name(k));
        }
        // Before text_editor, so a name just completed has the cursor at its new place in this
        // frame.
        if (r.cursor_chars) set_text_cursor(ui, box, *r.cursor_chars);
        asked = r.enter;
    }
    // The box: a filled frame around the field, the send button at the right. The field grows with its
    // lines; one line sits where a one-line box would centre it.
    const float field_width = width - 16 - 30;
    const auto one_line = ui.text("Ag", 12);
    const float line = one_line->height > 0 ? one_line->height : 15;
    const auto lines = ui.text(text, 12, FontFamily::proportional, field_width);
    // With a 15-point line the inset is 6 + 9 / 2 = 10.5, and one line gives a row of 15 + 21 =
    // 36, just the minimum. Three lines give 45 + 21 = 66; from six on the row stays at 111 and
    // the text scrolls.
    const float inset = 6 + std::max(24 - line, 0.0f) / 2;
    const float field_height = std::min(std::max(lines->height, line), kBoxMostLines * line);
    const Rect row = ui.allocate(width, std::max(36.0f, field_height + 2 * inset));
    ui.painter().fill_rect(row, t[2], 6);
    const Rect field{row.x0 + 8, row.y0 + inset, row.x0 + 8 + field_width, row.y0 + inset + field_height};
    const ThumbDrag thumb = box_thumb_drag(ui, box, field, lines->height);
    // Enter is a submit, which the keys above already read; Shift+Enter breaks the line.
    text_editor(ui, box, text, field, 12, true, hint, true);
    // Recorded after the editor, so it carries the text as typed in this frame. The hint stands in
    // as the name, since the box has no label of its own.
    record_node(ui.memory(), box,
                AccessNode{AccessRole::text_field, std::string(hint), text, std::string(hint), {}, field});
    // A press on the thumb is not a press elsewhere: the box keeps the keyboard focus it had.
    if (thumb.pressed && focused_before) ui.request_focus(box);
    paint_box_thumb(ui, box, field, lines->height, thumb.active);
    bool clicked = false;
    // Measured from the row's bottom, so the button stays beside the last line as the box grows.
    // Text of nothing but white space leaves it grey.
    send_button(ui, ui_support::child_id(box, "post"), {row.x1 - 8 - 24, row.y1 - 30, row.x1 - 8, row.y1 - 6},
                !base::trim_white_space(text).empty(), clicked);
    const bool focused = ui.focused() == box;
    std::optional<std::size_t> cursor;
    if (focused) {
        const EditState st =
            ui.memory().get<EditState>(ui_support::child_id(box, "edit_state")).value_or(EditState{});
        // The editor counts characters, while the mention code is given a byte offset into the
        // UTF-8 text: in "né@" a cursor after 3 characters is at byte 4.
        cursor = base::byte_offset(text, st.cursor);
    }
    update_mentions(mentions, box, text, cursor, focused, people, user);
    // The thread's reply box and a message's editor share one MentionState, so without this test
    // the list would open under both.
    if (mentions.shown_in(box)) {
        ui.allocate(width, 4);
        for (std::size_t i = 0; i < mentions.candidates.size(); ++i) {
            const Rect r = ui.allocate(width, 26);
            const Response resp = ui.interact(keyed_number("comment_mention_row", box ^ i), r, Sense::click);
            if (i == mentions.highlighted)
                ui.painter().fill_rect(r, t[18], 5);
            else if (resp.hovered)
                ui.painter().fill_rect(r, t[2], 5);
            const std::string& name = mentions.candidates[i];
            const float cy = (r.y0 + r.y1) / 2;
            paint_avatar(ui, {r.x0 + 14, cy}, 9, name, author_color(name));
            if (const auto g = ui.text(name, 12))
                ui.painter().galley(g, {r.x0 + 30, cy - g->height / 2}, t[5]);
            if (resp.clicked) {
                if (const std::optional<std::size_t> at = pick_mention(mentions, box, text, i)) {
                    // The click was made outside the editor, so the cursor is set behind the
                    // inserted name and the focus asked for again; the editor has already run and
                    // shows both in the next frame.
                    set_text_cursor(ui, box, *at);
                    ui.request_focus(box);
                }
                // The loop stops at the click, so it does not run on over candidates that the pick
                // may have altered.
                break;
            }
        }
    }
    return comment_text_posts(text, asked || clicked);
}

// Draws the card of thread `id` beside the pin at (px, py), kept within `area`, and then applies
// what was chosen in it. If there is no open document or the thread is no longer in it, the
// comment state is reset and nothing is drawn.
void comment_thread_popup(AppState& app, Ui& ui, std::uint64_t id, float px, float py, Rect area) {
    const engine::DocumentTab* tab = active_tab(app);
    const model::Comment* found = tab && tab->document ? tab->document->comments.find(id) : nullptr;
    if (!found) {
        comment_draft_reset(app);
        return;
    }
    // A copy, so the references in CardContext hold whatever the calls below do to the document's
    // own comments.
    const model::Comment thread = *found;
    // Taken from the comments of the whole document, so people who have not written in this thread
    // can be mentioned too.
    const std::vector<std::string> people = model::comment_people(tab->document->comments.to_vector());
    const std::string user = user_of(app);
    mark_open_thread_read(app, thread);
    // Must come before s.edit is moved out below, or it would judge a moved-from value.
    drop_stale_edit(app, thread);
    CommentUiState& s = app.comments;
    // From here until they are moved back, app.comments holds emptied values, so code that reads
    // the reply, edit or mentions from it must not run in between.
    std::string reply = std::move(s.reply_text);
    std::optional<MessageEdit> edit = std::move(s.edit);
    MentionState mentions = std::move(s.mentions);
    if (s.focus_reply_at) {
        // Counted in characters and held to the text's length: a request for 50 in a reply of 12
        // puts the cursor at 12. The request is then cleared, so it moves the cursor once and not
        // in each frame.
        set_text_cursor(ui, comment_reply_id(id), std::min(*s.focus_reply_at, base::char_count(reply)));
        ui.request_focus(comment_reply_id(id));
        s.focus_reply_at.reset();
    }
    geom::Point at = card_position(px, py, area.x0, area.y0, area.x1, area.y1);
    // A tall card is raised until its bottom (as tall as last frame) stays inside the area.
    const WidgetId height_id = key_id("comment_thread_height");
    // In an area from 0 to 800, a card 300 high asked for at 600 is raised to 800 - 8 - 300 = 492.
    // The outer max wins for a card taller than the area, so its top with the buttons stays in
    // reach. The height is kept under one id for all threads, so a newly opened one is placed by
    // the previous card's height for a frame.
    if (const std::optional<float> h = ui.memory().get<float>(height_id))
        at.y =
            std::max(std::min(at.y, static_cast<double>(area.y1 - 8 - *h)), static_cast<double>(area.y0 + 8));
    std::optional<ThreadAction> action;
    CardContext c{thread, user, people, reply, edit, mentions, action, base::unix_seconds(), {}};
    const Rect frame = floating_card(ui, "comment_thread", static_cast<float>(at.x), static_cast<float>(at.y),
                                     [&] { thread_card(ui, c); });
    ui.memory().set(height_id, frame.height());
    // Put back before the action is applied: apply_thread_action works on app and must find these
    // values there, and moving them back later would overwrite what it changed.
    s.reply_text = std::move(reply);
    s.edit = std::move(edit);
    s.mentions = std::move(mentions);
    if (action) apply_thread_action(app, id, *action);
}

// Steps through the comments with plain Down (1) and Up (-1). comment_arrows_apply is told which
// widget off the canvas has the focus, if one has, and decides whether the arrows are free for
// this.
void comment_arrow_keys(AppState& app, Ui& ui) {
    const std::optional<WidgetId> focused = focus_off_canvas(ui) ? ui.focused() : std::nullopt;
    if (!comment_arrows_apply(app, focused)) return;
    for (const auto& [key, dir] : {std::pair{"Down", 1}, std::pair{"Up", -1}}) {
        const std::string_view name = key;
        const bool pressed =
            std::any_of(ui.input().keyboard.begin(), ui.input().keyboard.end(), [&](const auto& e) {
                return e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == name && plain(e);
            });
        // key_pressed is given a name alone, so the scan above is what tells Down from Shift+Down.
        // The key is then consumed, so that what is drawn later in the frame does not act on it
        // too.
        if (!pressed || !ui.key_pressed(name)) continue;
        ui.consume_key(name);
        run_comment_next(app, dir);
    }
}

// Handles the comment keys and then draws at most one card. A draft goes before an open thread,
// and the thread is not looked at while a draft exists.
void comment_overlays(AppState& app, Ui& ui) {
    comment_arrow_keys(app, ui);
    if (comment_escape_applies(app) && ui.key_pressed("Escape")) {
        ui.consume_key("Escape");
        // When comment_escape answers true, this frame ends without a card; otherwise drawing goes
        // on, though the key is spent.
        if (comment_escape(app)) return;
    }
    const Rect canvas{app.canvas_rect[0], app.canvas_rect[1], app.canvas_rect[2], app.canvas_rect[3]};
    if (app.comment_draft) {
        const engine::DocumentTab* tab = active_tab(app);
        std::vector<std::string> people;
        if (tab && tab->document) people = model::comment_people(tab->document->comments.to_vector());
        const std::string user = user_of(app);
        const geom::Point p = draft_screen_point(app);
        const geom::Point at = card_position(static_cast<float>(p.x), static_cast<float>(p.y), canvas.x0,
                                             canvas.y0, canvas.x1, canvas.y1);
        MentionState mentions = std::move(app.comments.mentions);
        // The draft's text is copied, not moved, so app.comment_draft stays whole while the card
        // is drawn.
        std::string text = app.comment_draft->text;
        bool submitted = false;
        const WidgetId box = key_id("comment_draft_text");
        // A draft just opened takes the keyboard, wherever it was; an empty one later takes it unless
        // another field holds it.
        if (std::exchange(app.comment_draft->take_focus, false) || (text.empty() && !focus_off_canvas(ui)))
            ui.request_focus(box);
        floating_card(ui, "comment_draft", static_cast<float>(at.x), static_cast<float>(at.y), [&] {
            submitted =
                comment_text_box(ui, box, text, tr("Add a comment"), people, user, mentions, kCardInner);
        });
        // Ahead of the test for the draft, so the mentions are back in the app on both ways out.
        app.comments.mentions = std::move(mentions);
        if (!app.comment_draft) return;
        // Stored before the submit, because submit_comment_draft gets nothing but app and has to
        // find the latest text there.
        app.comment_draft->text = std::move(text);
        if (submitted) submit_comment_draft(app);
        return;
    }
    if (!app.comments.open_thread) return;
    for (const PinInfo& pin : visible_comment_pins(app)) {
        if (pin.id != *app.comments.open_thread) continue;
        comment_thread_popup(app, ui, pin.id, pin.x, pin.y, canvas);
        // Leaves at once, because an action applied in the popup may have cleared open_thread,
        // which the loop's test would dereference again.
        return;
    }
    // The open thread has no visible pin, so there is nothing to place a card by, and the comment
    // state is reset.
    comment_draft_reset(app);
}

// The presentation's counterpart of comment_overlays: it also paints the pins and senses their
// clicks, and has no draft and no arrow keys.
void present_comment_pins_view(AppState& app, Ui& ui, model::NodeId frame, const PresentPlacement& at) {
    if (comment_escape_applies(app) && ui.key_pressed("Escape")) {
        ui.consume_key("Escape");
        if (comment_escape(app)) return;
    }
    const std::vector<PinInfo> pins = present_comment_pins(app, frame, at);
    std::optional<std::uint64_t> clicked;
    const auto& in = ui.input();
    for (const PinInfo& pin : pins) {
        // The pin's point is the lower left corner of its box, so the box reaches up from pin.y by
        // kPinSize.
        const Rect box{pin.x, pin.y - kPinSize, pin.x + kPinSize, pin.y};
        const Response r =
            ui.interact(ui_support::keyed_number("present_comment_pin", pin.id), box, Sense::click);
        // The pointer is also tested directly, so a pin under it is highlighted even when interact
        // reports no hover.
        const bool hovered =
            r.hovered || (in.pointer_x && in.pointer_y && box.contains({*in.pointer_x, *in.pointer_y}));
        paint_comment_pin({ui.painter(), &ui.galleys(), ui.ppp()}, {box.x0, box.y0, box.x1, box.y1}, pin,
                          hovered || app.comments.open_thread == pin.id);
        if (hovered) ui.set_cursor(ui_support::CursorKind::pointing_hand);
        // Kept until the loop is done, so that the pins are painted against the same open thread.
        // Where two overlap and both report a click, the later one counts.
        if (r.clicked) clicked = pin.id;
    }
    // Comes before present_card_pin reads the app, so a pin clicked now can show its card in this
    // same frame. That card may use the whole screen and not just the canvas.
    if (clicked) present_pin_clicked(app, *clicked);
    if (const std::optional<PinInfo> pin = present_card_pin(app, pins))
        comment_thread_popup(app, ui, pin->id, pin->x, pin->y, ui.screen());
}

}  // namespace brendosta::ui
