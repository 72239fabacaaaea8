/*
 * Draws the box from top to bottom in immediate mode, with each allocate call claiming the next
 * piece of the layout, so the order of those calls is the order on screen. Colours come from the
 * palette for the current theme, and text from the caller's translate function or the i18n lookup.
 * A click is both returned to the caller and stored as a flag in the widget memory, where
 * more_info_requested reads it.
 */
#include "ui/widgets/about_box.h"

#include "ui/i18n/lookup.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;

// Splits 0xRRGGBB into opaque channels; each cast keeps the low 8 bits, so 0x292929 gives 41, 41,
// 41.
constexpr Colour rgb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v), 255};
}

// The search goes on after each match in the original text, so inserted text is not searched
// again. `what` must not be empty, or the position would never advance.
std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = text.find(what, at);
        if (found == std::string_view::npos) break;
        out.append(text.substr(at, found - at));
        out.append(with);
        at = found + what.size();
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

AboutPalette about_palette(bool dark) {
    if (dark) return {rgb(0x454545), rgb(0xD0D0D0), rgb(0x383838), rgb(0x454545)};
    return {rgb(0xC6C6C6), rgb(0x444444), rgb(0xE6E6E6), rgb(0xDADADA)};
}

Colour box_background(bool dark) {
    return dark ? rgb(0x292929) : rgb(0xF3F3F3);
}

// The second pass runs over the result of the first, so a "{package}" inside the app name is
// replaced as well.
std::string expand_app_placeholders(std::string_view templ, const AppInfo& info) {
    return replace_all(replace_all(templ, "{app}", info.name), "{package}", info.package);
}

// The sentence is looked up with its placeholders still in it, so a translation can put the names
// where its grammar needs them.
std::string maker_line(const AppInfo& info) {
    return expand_app_placeholders(i18n::tr_or_key("{app} is made by the {package} developers"), info);
}

// The extra 34 holds 8 before the label and 26 for the gap and the circled "i". A label of 20 by
// 12 gives 54 by 17, because 12 + 4 falls below the minimum height.
Point about_button_size(Point label) {
    return {label.x + 34, std::max(label.y + 4, 17.0f)};
}

ui_support::WidgetId more_info_open_id() {
    return ui_support::key_id("vantrel-about.more-info.open");
}

// A flag that was never set reads as false.
bool more_info_requested(const ui_support::WidgetMemory& memory) {
    return memory.get<bool>(more_info_open_id()).value_or(false);
}

void request_more_info(ui_support::WidgetMemory& memory) {
    memory.set(more_info_open_id(), true);
}

bool about_box(ui_support::Ui& ui, const AppInfo& info, const TranslateText& translate) {
    const AboutPalette p = about_palette(ui.tokens().dark);
    ui_support::Painter& painter = ui.painter();
    const float width = ui.available_width();
    // A zero-height allocation yields the current position for the rule without using up space.
    const Rect top = ui.allocate(width, 0);
    painter.line({top.x0, top.y0}, {top.x0 + width, top.y0}, p.rule, 1.0f);
    ui.allocate(width, 8);

    const std::string label = translate(i18n::tr_key("Info"));
    const std::string more = translate(i18n::tr_key("More info"));
    // The label is laid out before the button is allocated because its size decides the button's.
    const auto g = ui.text(label, 12);
    const Point size = about_button_size({g->width, g->height});
    const Rect r = ui.allocate(size.x, size.y);
    const ui_support::WidgetId id = ui_support::key_id("vantrel-about.info");
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    // The accessible name is the translated "More info", while the button shows the shorter
    // "Info".
    record_node(ui.memory(), id, AccessNode{AccessRole::button, more, {}, {}, {}, r});
    if (resp.hovered) {
        ui.set_tooltip(id, more);
        ui.set_cursor(ui_support::CursorKind::pointing_hand);
    }
    const float cy = (r.y0 + r.y1) / 2;
    painter.fill_rect(r, resp.hovered ? p.button_hovered : p.button, 3);
    painter.galley(g, {r.x0 + 8, cy - g->height / 2}, p.text);
    // With radius 6 the circle ends 8.5 before the right edge and starts 20.5 before it, which
    // leaves 5.5 after the label.
    const Point centre{r.x1 - 14.5f, cy};
    painter.circle(centre, 6, p.text, 1.1f);
    const auto i = ui.text("i", 10);
    painter.galley(i, {centre.x - i->width / 2, centre.y + 0.5f - i->height / 2}, p.text);
    if (resp.clicked) request_more_info(ui.memory());

    ui.allocate(width, 8);
    const auto maker = ui.text(maker_line(info), 12);
    const Rect m = ui.allocate(maker->width, maker->height);
    painter.galley(maker, {m.x0, m.y0}, p.text);
    return resp.clicked;
}

}  // namespace brendosta::ui
