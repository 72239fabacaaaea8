/*
 * Draws the interface's common controls: dropdown fields, buttons, check and radio rows, section
 * headers, segmented controls and menus. A typical control takes a rectangle, asks interact for
 * hover and click, records a node for assistive technology, paints itself in theme colours and
 * returns the response or the click. The controls hold no value of their own: what is selected or
 * checked comes in as an argument, and the caller applies the click. Labels too long for their
 * room go through the eliding helpers, and the menu functions share one row painter, menu_entry.
 */
#include "ui/widgets/widgets.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "ui/i18n/bidi.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/wrapped_text.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;

constexpr std::string_view kEllipsis = "\u2026";

void draw_centred_v(ui_support::Ui& ui, const ui_support::SharedGalley& g, float x, const Rect& r, Colour c) {
    ui.painter().galley(g, {x, (r.y0 + r.y1) / 2 - g->height / 2}, c);
}

}  // namespace

std::string elide_text_to_width(ui_support::Ui& ui, std::string_view text, float size, float max_width,
                                ui_support::FontFamily family) {
    // Keyed like ui.text, so the label painted afterwards is the galley measured here.
    return elide_text_to_width(ui.galleys(), text, size, family, ui.ppp(), max_width, ui.tokens()[5]);
}

// Measures the whole text first, so a label that fits needs a single layout; only a wider one is
// cut and laid out again.
ui_support::SharedGalley elided_galley(ui_support::Ui& ui, std::string_view text, float size, float max_width,
                                       ui_support::FontFamily family) {
    ui_support::SharedGalley whole = ui.text(text, size, family);
    if (max_width >= whole->width) return whole;
    return ui.text(elide_text_to_width(ui, text, size, max_width, family), size, family);
}

// Keeps the end of the text, as suits a path: characters are dropped from the front one by one
// until the rest fits behind the ellipsis. "abcdef" is tried as "…bcdef", then "…cdef", and so on.
// When nothing fits the bare ellipsis is returned, even if that is wider than `max_width`.
std::string elide_text_front(ui_support::Ui& ui, std::string_view text, float size, float max_width) {
    if (ui.text_width(text, size) <= max_width) return std::string(text);
    // Decoding first makes each step drop a whole code point; cutting the UTF-8 bytes could split
    // one.
    const std::u32string chars = base::decode_utf8(text);
    if (chars.size() < 2) return std::string(kEllipsis);
    for (std::size_t drop = 1; drop < chars.size(); ++drop) {
        const std::string candidate =
            std::string(kEllipsis) + base::encode_utf8(std::u32string_view(chars).substr(drop));
        if (ui.text_width(candidate, size) <= max_width) return candidate;
    }
    return std::string(kEllipsis);
}

// Lays the text out wrapped, keeps the lines before the last allowed one as they broke, and
// squeezes everything after them into one elided line.
std::string elide_wrapped_text(ui_support::Ui& ui, std::string_view text, float size, float width,
                               std::size_t max_lines) {
    const ui_support::SharedGalley g = ui.text(text, size, ui_support::FontFamily::proportional, width);
    // A `max_lines` of 0 means no limit; returning here also keeps `max_lines - 1` below from
    // wrapping around.
    if (max_lines == 0 || !g->layout || g->layout->lines.size() <= max_lines) return std::string(text);
    const std::u32string chars = base::decode_utf8(text);
    const auto& lines = g->layout->lines;
    std::string out;
    for (std::size_t i = 0; i + 1 < max_lines; ++i) {
        // substr throws when it starts past the end, so the layout's positions are held to the
        // decoded length.
        const std::size_t start = std::min<std::size_t>(lines[i].char_start, chars.size());
        std::u32string line =
            chars.substr(start, std::min<std::size_t>(lines[i].char_end, chars.size()) - start);
        // A break that belongs to the line is dropped, or the one added below would leave an empty
        // line.
        while (!line.empty() && (line.back() == U'\n' || line.back() == U'\r'))
            line.pop_back();
        out += base::encode_utf8(line);
        out += '\n';
    }
    // Takes the text from the last line's start to its very end, not that line alone: the surplus
    // is what makes the eliding below add its "…". Breaks become spaces so that it stays a single
    // line.
    std::u32string rest = chars.substr(std::min<std::size_t>(lines[max_lines - 1].char_start, chars.size()));
    std::replace_if(
        rest.begin(), rest.end(), [](char32_t c) { return c == U'\n' || c == U'\r'; }, U' ');
    // The cut line with its "…" must not wrap again when laid out: cut it shorter until it does not.
    const std::string last = base::encode_utf8(rest);
    std::string shown;
    // A width of 100 is tried as 100, 92, 84 and so on, until the laid-out result keeps to
    // `max_lines`. If no try does, the narrowest one is returned.
    for (float room = width; room > 8; room -= 8) {
        shown = out + elide_text_to_width(ui, last, size, room);
        const ui_support::SharedGalley laid =
            ui.text(shown, size, ui_support::FontFamily::proportional, width);
        if (!laid->layout || laid->layout->lines.size() <= max_lines) break;
    }
    return shown;
}

namespace {

// Where a dropdown's text starts, past its leading mark, from the field's left edge.
float dropdown_text_inset(const DropdownLeading& leading) {
    // 8 points of padding plus the room of the mark. The dot is painted from 8.5 to 17.5 points,
    // so text starting at 24 clears it.
    if (std::holds_alternative<LeadingDot>(leading)) return 8 + 16;
    if (std::holds_alternative<LeadingIcon>(leading)) return 8 + 18;
    return 8;
}

// Room kept at the right edge; dropdown_field_at paints the chevron from 16 to 4 points before
// that edge.
constexpr float kDropdownChevronRoom = 20;

}  // namespace

// Uses the same sum as the eliding in dropdown_field_at, so the two must change together. A field
// 100 wide with a leading dot leaves 100 - 24 - 20 = 56 points for the label.
bool dropdown_shows_whole(ui_support::Ui& ui, std::string_view label, float width, DropdownLeading leading) {
    return ui.text(label, kUiFontSize)->width <= width - dropdown_text_inset(leading) - kDropdownChevronRoom;
}

float dropdown_row_width(ui_support::Ui& ui, std::string_view label, float usual, float most,
                         DropdownLeading leading) {
    const float needed =
        std::ceil(ui.text(label, kUiFontSize)->width + dropdown_text_inset(leading) + kDropdownChevronRoom);
    return std::max(usual, std::min(needed, most));
}

float dropdown_popup_width(float field_width) {
    return std::max(field_width, 48.0f);
}

// Picks the side of the anchor, the height the popover may take there and its corner, keeping 4
// points off the bounds. For an anchor from 300 to 324 in bounds from 0 to 400 with a gap of 4,
// there are 68 points below and 292 above; a height of 120 goes above, at y = 300 - 4 - 120 = 176.
PopoverPlace place_popover(ui_support::Rect anchor, float x, float width, float height,
                           ui_support::Rect bounds, float gap, std::optional<bool> keep) {
    constexpr float kMargin = 4;
    const float top = bounds.y0 + kMargin, bottom = bounds.y1 - kMargin;
    // Held at 0, so an anchor near or past the edge gives no room rather than a negative height.
    const float below_room = std::max(0.0f, bottom - (anchor.y1 + gap));
    const float above_room = std::max(0.0f, (anchor.y0 - gap) - top);
    PopoverPlace p;
    // A kept side stops an open popover from jumping across its anchor when its height changes.
    // Without one, below wins whenever the popover fits there; above is taken if it fits there or
    // at least has more room.
    if (keep)
        p.above = *keep;
    else
        p.above = height > below_room && (height <= above_room || above_room > below_room);
    p.max_height = p.above ? above_room : below_room;
    // The position uses the height that is shown, not the one asked for, so a popover cut short
    // above still ends at the gap over its anchor.
    const float shown = std::min(height, p.max_height);
    p.y = p.above ? anchor.y0 - gap - shown : anchor.y1 + gap;
    // The left limit is applied last, so a popover wider than the bounds starts at the left margin
    // and runs over on the right. In bounds from 0 to 300, a width of 120 asked for at x 250 moves
    // to 176.
    p.x = std::max(bounds.x0 + kMargin, std::min(x, bounds.x1 - kMargin - width));
    return p;
}

Response dropdown_field(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label, float width,
                        DropdownLeading leading) {
    return dropdown_field_at(ui, id, ui.allocate(width, kControlHeight), label, leading);
}

Response dropdown_field_at(ui_support::Ui& ui, ui_support::WidgetId id, Rect r, std::string_view label,
                           DropdownLeading leading) {
    const auto& t = ui.tokens();
    Response resp = ui.interact(id, r, Sense::click);
    // Named by what it shows until its caller names it (a tooltip or the row's caption).
    AccessNode node{AccessRole::button, std::string(label), std::string(label), {}, {}, r};
    node.has_popup = true;
    record_node(ui.memory(), id, std::move(node));
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    if (resp.hovered) ui.painter().stroke_rect(r, t[13], kFieldRadius, 1);
    const float mark = r.x0 + 8;
    const float cy = (r.y0 + r.y1) / 2;
    if (const auto* dot = std::get_if<LeadingDot>(&leading))
        ui.painter().circle({mark + 5, cy}, 4.5f, dot->colour, 0);
    else if (const auto* icon = std::get_if<LeadingIcon>(&leading))
        paint_icon(ui.painter(), {mark + 6 - 7, cy - 7, mark + 6 + 7, cy + 7}, icon->icon, t[9], ui.ppp());
    const float x = r.x0 + dropdown_text_inset(leading);
    const ui_support::SharedGalley shown =
        elided_galley(ui, label, kUiFontSize, r.x1 - x - kDropdownChevronRoom);
    draw_centred_v(ui, shown, x, r, t[5]);
    paint_icon(ui.painter(), {r.x1 - 10 - 6, cy - 6, r.x1 - 10 + 6, cy + 6}, Icon::Chevron, t[9], ui.ppp());
    // The galley's key holds the text it was laid out from, which differs from the label once that
    // was cut; the tooltip then gives the whole label.
    if (shown->key.text != label && resp.hovered) ui.set_tooltip(id, label);
    return resp;
}

ui_support::Response selectable_icon_button(ui_support::Ui& ui, ui_support::WidgetId id, Icon icon,
                                            float size, bool selected, std::string_view tooltip) {
    const ui_support::ThemeTokens& t = ui.tokens();
    const ui_support::Rect r = ui.allocate(size, size);
    ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    // Stays empty for a button at rest, which gets no background. Selected comes before held and
    // hovered, so a selected button looks the same under the pointer.
    std::optional<ui_support::Colour> fill;
    if (selected)
        fill = t[18];
    else if (resp.held)
        fill = t[11];
    else if (resp.hovered)
        fill = t[10];
    if (fill) ui.painter().fill_rect(r, *fill, 5);
    // Buttons of 22 points and more carry a 16-point icon, smaller ones a 12-point icon.
    const float side = size >= 22 ? 16 : 12;
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    paint_icon(ui.painter(), {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2}, icon,
               selected ? t[17] : t[8], ui.ppp());
    // An icon says nothing to a screen reader: the button is named by its tooltip.
    name_by_tooltip(ui, id, resp, tooltip);
    return resp;
}

// Draws in the rectangle it is given and allocates nothing, which lets section_header put several
// in a row it has already taken.
bool icon_button(ui_support::Ui& ui, ui_support::WidgetId id, Rect rect, Icon icon,
                 std::string_view tooltip) {
    const auto& t = ui.tokens();
    const Response resp = ui.interact(id, rect, Sense::click);
    if (resp.hovered) {
        ui.painter().fill_rect(rect, t[10], kFieldRadius);
        if (!tooltip.empty()) ui.set_tooltip(id, tooltip);
    }
    // An icon says nothing to a screen reader: the button is named by its tooltip.
    record_node(ui.memory(), id, AccessNode{AccessRole::button, std::string(tooltip), {}, {}, {}, rect});
    paint_icon(ui.painter(), {rect.x0 + 5, rect.y0 + 5, rect.x1 - 5, rect.y1 - 5}, icon, t[8], ui.ppp());
    return resp.clicked;
}

std::optional<std::size_t> section_header(ui_support::Ui& ui, std::string_view title,
                                          std::span<const HeaderAction> actions, bool dimmed) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(ui.available_width(), 40);
    const auto g = ui.text(title, kUiFontSize, ui_support::FontFamily::semibold);
    draw_centred_v(ui, g, r.x0 + 16, r, dimmed ? t[6] : t[5]);
    std::optional<std::size_t> clicked;
    float right = r.x1 - 8;
    const float cy = (r.y0 + r.y1) / 2;
    // Places the buttons from the right edge inwards, last action first, so they read in the order
    // of `actions`. In a row ending at 300 the last takes 268 to 292 and the one before it 244 to
    // 268. The test comes before the decrement, so the unsigned index ends at 0.
    for (std::size_t k = actions.size(); k-- > 0;) {
        const Rect b{right - 24, cy - 12, right, cy + 12};
        // The id comes from the title and the index, so headers shown together need different
        // titles, or their buttons share ids.
        if (icon_button(ui, ui_support::child_id(ui_support::key_id(title), std::to_string(k)), b,
                        actions[k].icon, actions[k].tooltip))
            clicked = k;
        right -= 24;
    }
    return clicked;
}

std::optional<std::size_t> text_segmented_control(ui_support::Ui& ui, ui_support::WidgetId id,
                                                  std::span<const std::string_view> labels,
                                                  std::size_t selected) {
    const auto& t = ui.tokens();
    const std::size_t n = labels.size();
    // Whole-point segments keep the edges sharp: 200 points for 3 labels give 66 each and a row of
    // 198. No labels give 0 here, which avoids dividing by zero.
    const float seg = n == 0 ? 0 : std::floor(ui.available_width() / static_cast<float>(n));
    const Rect r = ui.allocate(seg * static_cast<float>(n), kControlHeight);
    if (n == 0) return std::nullopt;
    ui.painter().fill_rect(r, t[12], kFieldRadius);
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < n; ++i) {
        const Rect s{r.x0 + seg * static_cast<float>(i), r.y0, r.x0 + seg * static_cast<float>(i + 1), r.y1};
        // The index keeps equal labels within a control apart, and mixing in `id` does the same
        // for two controls with the same labels.
        const Response resp = ui.interact(
            ui_support::child_id(ui_support::keyed_number("seg", i), labels[i]) ^ id, s, Sense::click);
        const Rect inner{s.x0 + 2, s.y0 + 2, s.x1 - 2, s.y1 - 2};
        const bool on = i == selected;
        record_node(ui.memory(), resp.id,
                    AccessNode{AccessRole::radio, std::string(labels[i]), {}, {}, {}, s, on});
        paint_segment(ui, inner, on, resp.hovered);
        const auto family = on ? ui_support::FontFamily::semibold : ui_support::FontFamily::proportional;
        const std::string shown = elide_text_to_width(ui, labels[i], kUiFontSize, seg - 12);
        const auto g = ui.text(shown, kUiFontSize, family);
        draw_centred_v(ui, g, (s.x0 + s.x1) / 2 - g->width / 2, s, on ? t[5] : t[6]);
        // A click on the segment already selected is reported as well.
        if (resp.clicked) clicked = i;
    }
    return clicked;
}

// 12 points of padding on each side of the label. text_button allocates this width, so a caller
// can plan a row with it beforehand.
float text_button_width(ui_support::Ui& ui, std::string_view label) {
    return ui.text_width(label, kUiFontSize) + 24;
}

Response text_button(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label, bool primary,
                     bool enabled) {
    return text_button_at(ui, id, ui.allocate(text_button_width(ui, label), kControlHeight), label, primary,
                          enabled);
}

Response text_button_at(ui_support::Ui& ui, ui_support::WidgetId id, Rect r, std::string_view label,
                        bool primary, bool enabled) {
    const auto& t = ui.tokens();
    const auto g = ui.text(label, kUiFontSize);
    // A disabled button senses nothing, so it can never report a click.
    const Response resp = ui.interact(id, r, Sense::click, true, enabled);
    record_node(ui.memory(), id, AccessNode{AccessRole::button, std::string(label), {}, {}, {}, r});
    // A disabled button keeps the shape of its kind, filled when primary and outlined otherwise,
    // and is told apart by its text colour and the missing hover.
    Colour text = t[5];
    if (enabled && primary) {
        ui.painter().fill_rect(r, resp.hovered ? t[15] : t[14], kFieldRadius);
        text = t[16];
    } else if (enabled) {
        if (resp.hovered) ui.painter().fill_rect(r, t[10], kFieldRadius);
        ui.painter().stroke_rect(r, t[4], kFieldRadius, 1);
    } else if (primary) {
        ui.painter().fill_rect(r, t[12], kFieldRadius);
        text = t[7];
    } else {
        ui.painter().stroke_rect(r, t[4], kFieldRadius, 1);
        text = t[7];
    }
    ui.painter().galley(g, {(r.x0 + r.x1) / 2 - g->width / 2, (r.y0 + r.y1) / 2 - g->height / 2}, text);
    return resp;
}

// Returns whether the row was clicked; `checked` is not flipped here, so the caller must do it.
bool checkbox_row(ui_support::Ui& ui, ui_support::WidgetId id, bool checked, std::string_view label,
                  std::optional<float> width) {
    const auto& t = ui.tokens();
    // The label reads to the edge of what is left of the row, cut there (whole in its tooltip).
    const float room = std::max((width ? *width : ui.available_width()) - 22, 1.0f);
    // Without a given width the row that takes clicks stops at 200 points, while the label may use
    // all that is available: with 300 points free, the row is 200 and the label may take 278.
    const Rect r = ui.allocate(width ? *width : std::min(ui.available_width(), 200.0f), kControlHeight);
    const Response resp = ui.interact(id, r, Sense::click);
    record_node(ui.memory(), id,
                AccessNode{AccessRole::checkbox, std::string(label), checked ? "on" : "off", {}, {}, r});
    const std::string shown = elide_text_to_width(ui, label, kUiFontSize, room);
    if (resp.hovered && shown != label) ui.set_tooltip(id, label);
    const float cy = (r.y0 + r.y1) / 2;
    const Rect box{r.x0, cy - 7, r.x0 + 14, cy + 7};
    if (checked) {
        ui.painter().fill_rect(box, t[14], 3);
        paint_icon(ui.painter(), {box.x0 + 1.5f, box.y0 + 1.5f, box.x1 - 1.5f, box.y1 - 1.5f}, Icon::Check,
                   t[16], ui.ppp());
    } else {
        ui.painter().stroke_rect(box, resp.hovered ? t[13] : t[4], 3, 1);
    }
    draw_centred_v(ui, ui.text(shown, kUiFontSize), r.x0 + 22, r, t[5]);
    return resp.clicked;
}

// Returns true for a click on the row already selected too; unselecting the other rows of the
// group is the caller's part.
bool radio_row(ui_support::Ui& ui, ui_support::WidgetId id, bool selected, std::string_view label) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(std::min(ui.available_width(), 240.0f), kControlHeight);
    const Response resp = ui.interact(id, r, Sense::click);
    const ui_support::Point c{r.x0 + 7, (r.y0 + r.y1) / 2};
    if (selected) {
        ui.painter().circle(c, 7, t[14], 0);
        ui.painter().circle(c, 2.5f, t[16], 0);
    } else {
        ui.painter().circle(c, 6.5f, resp.hovered ? kFocusColour : t[4], 1);
    }
    draw_centred_v(ui, ui.text(label, kUiFontSize), r.x0 + 22, r, t[5]);
    return resp.clicked;
}

void section_divider(ui_support::Ui& ui) {
    const Rect r = ui.allocate(ui.available_width(), 1);
    const float y = (r.y0 + r.y1) / 2;
    ui.painter().line({r.x0, y}, {r.x1, y}, ui.tokens()[3], 1);
}

// The id is made from the text, so two labels with the same text share it. It senses hover alone
// and cannot report a click.
Response label_galley(ui_support::Ui& ui, std::string_view text, Colour colour) {
    const auto g = ui.text(text, kUiFontSize);
    const Rect r = ui.allocate(g->width, g->height);
    ui.painter().galley(g, {r.x0, r.y0}, colour);
    return ui.interact(ui_support::key_id(text), r, Sense::hover, false);
}

namespace {

// `shown` is what is painted and `name` what assistive technology is told, since menu_check_item
// puts a mark before the label. An empty `checked` means an entry that cannot be checked, which
// differs from false.
bool menu_entry(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view shown,
                std::string_view shortcut, std::string_view name,
                std::optional<bool> checked = std::nullopt) {
    const auto& t = ui.tokens();
    const auto label = ui.text(shown, 11.5f);
    const auto keys = shortcut.empty() ? nullptr : ui.text(shortcut, 11.0f);
    // The narrowest row that holds the entry: 8 points at each end and, with a shortcut, 24
    // between the two texts. A label of 80 and a shortcut of 30 need 150. The row below takes the
    // available width when that is larger.
    const float min =
        keys ? std::ceil(label->width + 8 + 24 + keys->width + 8) : std::ceil(label->width + 8 + 8);
    const float avail = ui.available_width();
    const float w = std::isnan(std::max(avail, min)) ? avail : std::max(avail, min);
    const Rect r = ui.allocate(w, 26);
    const Response resp = ui.interact(id, r, Sense::click);
    AccessNode node{AccessRole::menu_item, std::string(name), {}, {}, std::string(shortcut), r, checked};
    record_node(ui.memory(), id, std::move(node));
    a11y_mark_self_drawn_focus(ui, resp);
    // Keyboard focus lights the row just as the pointer does, so both ways of moving through a
    // menu look alike.
    const bool lit = resp.hovered || resp.has_focus;
    if (lit) ui.painter().fill_rect(r, t[31], 5);
    draw_centred_v(ui, label, r.x0 + 8, r, t[30]);
    if (keys) draw_centred_v(ui, keys, r.x1 - 8 - keys->width, r, lit ? t[30] : t[32]);
    return resp.clicked;
}

}  // namespace

bool menu_item(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
               std::string_view shortcut) {
    return menu_entry(ui, id, label, shortcut, label);
}

// Each row's id comes from its text, so the choices should differ from one another. Returns
// nothing until one is clicked.
std::optional<std::string> string_choice_popup(ui_support::Ui& ui, ui_support::WidgetId id,
                                               std::span<const std::string> choices) {
    std::optional<std::string> chosen;
    for (const std::string& choice : choices)
        if (menu_item(ui, ui_support::child_id(id, choice), choice)) chosen = choice;
    return chosen;
}

std::string_view plugin_directory_tab_label(bool browse) {
    return browse ? tr("Browse") : tr("Installed");
}

bool menu_check_item(ui_support::Ui& ui, ui_support::WidgetId id, bool checked, std::string_view label,
                     std::string_view shortcut) {
    // The spaces stand in for the tick so that checked and unchecked labels start at about the
    // same place. The bare label is passed on as the name, and the state goes separately in
    // `checked`.
    const std::string shown = (checked ? std::string("\u2713 ") : std::string("    ")) + std::string(label);
    return menu_entry(ui, id, shown, shortcut, label, checked);
}

void menu_separator(ui_support::Ui& ui) {
    const Rect r = ui.allocate(ui.available_width(), 6 + 1 + 6);
    // The middle of the 1-point band between the two 6-point margins.
    const float y = r.y0 + 6.5f;
    ui.painter().line({r.x0, y}, {r.x1, y}, ui_support::Colour{255, 255, 255, 40}, 1);
}

std::vector<BlendMenuEntry> blend_mode_entries(bool pass_through) {
    // The labels stay English keys in this static table and are translated when the menu is drawn,
    // so a change of language needs no new table. The number is what blend_mode_menu returns for
    // the entry.
    static constexpr BlendMenuEntry kAll[] = {
        {0, i18n::tr_key("Pass through"), false}, {1, i18n::tr_key("Normal"), true},
        {2, i18n::tr_key("Darken"), false},       {3, i18n::tr_key("Multiply"), false},
        {4, i18n::tr_key("Plus darker"), false},  {5, i18n::tr_key("Color burn"), true},
        {6, i18n::tr_key("Lighten"), false},      {7, i18n::tr_key("Screen"), false},
        {8, i18n::tr_key("Plus lighter"), false}, {9, i18n::tr_key("Color dodge"), true},
        {10, i18n::tr_key("Overlay"), false},     {11, i18n::tr_key("Soft light"), false},
        {12, i18n::tr_key("Hard light"), true},   {13, i18n::tr_key("Difference"), false},
        {14, i18n::tr_key("Exclusion"), true},    {15, i18n::tr_key("Hue"), false},
        {16, i18n::tr_key("Saturation"), false},  {17, i18n::tr_key("Color"), false},
        {18, i18n::tr_key("Luminosity"), false}};
    std::vector<BlendMenuEntry> out;
    // Mode 0 is the one entry that depends on `pass_through`; the others are listed either way, in
    // table order.
    for (const BlendMenuEntry& e : kAll)
        if (e.mode != 0 || pass_through) out.push_back(e);
    return out;
}

std::optional<std::uint8_t> blend_mode_menu(ui_support::Ui& ui, ui_support::WidgetId id, bool pass_through) {
    std::optional<std::uint8_t> chosen;
    for (const BlendMenuEntry& e : blend_mode_entries(pass_through)) {
        // The id is taken from the English key rather than the translation, so it stays the same
        // in all languages.
        if (menu_item(ui, ui_support::child_id(id, e.label), tr(e.label))) chosen = e.mode;
        if (e.separator_after) menu_separator(ui);
    }
    return chosen;
}

}  // namespace brendosta::ui
