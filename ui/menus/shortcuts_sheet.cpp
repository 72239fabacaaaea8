/*
 * Lists, lays out and draws the keyboard shortcuts panel and handles its input.
 * shortcuts_sheet_input and shortcuts_sheet_drawing each rebuild the entries and the layout from
 * scratch, so what is clicked matches what is drawn as long as both get the same window size and
 * measure function. What lasts between frames sits in ShortcutsSheetHost, and app.shortcuts_shown
 * decides whether either function does anything. Input belongs before drawing in a frame, because
 * it brings first_row back into range for the current search and section.
 */
#include "ui/menus/shortcuts_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/unicode.h"
#include "engine/keys/key_chords.h"
#include "engine/menu_model.h"
#include "engine/registry.h"
#include "ui/i18n/lookup.h"
#include "ui/menus/model_menu.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// The position in this array is the section number that bindings and gestures carry in group, so
// moving a name puts it over another section's entries.
constexpr std::array<std::string_view, kShortcutSections> kSections = {
    i18n::tr_key("Essential"), i18n::tr_key("Tools"), i18n::tr_key("View"),
    i18n::tr_key("Zoom"),      i18n::tr_key("Text"),  i18n::tr_key("Shape"),
    i18n::tr_key("Selection"), i18n::tr_key("Edit"),  i18n::tr_key("Transform"),
    i18n::tr_key("Arrange"),   "Components",          "Prototype"};

constexpr Rgba kText{30, 30, 30, 255};
constexpr Rgba kSecondary{110, 110, 110, 255};
constexpr Rgba kLight{245, 245, 245, 255};
constexpr Rgba kFrame{255, 255, 255, 255};
constexpr Rgba kKeyFill{235, 235, 235, 255};

constexpr float kMargin = 16;
constexpr float kHeaderHeight = 28;
constexpr float kColumnGap = 24;

// A text of nothing but white space comes back empty, which the callers treat as no search at all.
std::string trimmed_lower(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    // A first non-space character was found above, so a last one exists too and the length is at
    // least 1.
    return base::to_lower(s.substr(b, s.find_last_not_of(kSpace) - b + 1));
}

// The query must arrive lowered, as trimmed_lower leaves it; here only the labels are lowered.
bool listed(std::optional<std::uint8_t> filter, std::uint8_t section, const std::string& query,
            const std::string& label, const std::string& english) {
    if (filter && *filter != section) return false;
    return query.empty() || base::to_lower(label).find(query) != std::string::npos ||
           base::to_lower(english).find(query) != std::string::npos;
}

}  // namespace

std::string sheet_binding_label(const engine::KeyBinding& binding) {
    if (const engine::MenuModelRow* row = engine::first_menu_row(binding.id); row && !row->is_separator())
        return std::string(row->label);
    if (const engine::CommandRecord* rec = engine::find_command(binding.id)) return std::string(rec->title);
    return std::string(binding.id);
}

std::vector<std::string> sheet_binding_keys(const engine::KeyBinding& binding, bool key_style) {
    // A binding without other chords shows its main ones in either style, so the style alone never
    // leaves it without a key text.
    const std::vector<std::string_view>& chords =
        key_style && !binding.other_chords.empty() ? binding.other_chords : binding.chords;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < chords.size() && i < 2; ++i) {
        std::string text = engine::format_shortcut(chords[i], key_style);
        // The printed texts are compared, not the chords, because two chords that print alike
        // would show the same key twice.
        if (out.empty() || text != out.front()) out.push_back(std::move(text));
    }
    return out;
}

std::vector<SheetEntry> shortcut_sheet_entries(const ShortcutsSheetState& state) {
    const std::string query = trimmed_lower(state.search);
    // A search runs over all sections, so the chosen section filters only while the trimmed query
    // is empty.
    const std::optional<std::uint8_t> filter =
        query.empty() ? std::optional<std::uint8_t>(state.section) : std::nullopt;
    std::vector<SheetEntry> out;
    for (const engine::KeyBinding& b : engine::default_key_bindings()) {
        std::string english = sheet_binding_label(b);
        std::string label = i18n::command_label(b.id, english);
        if (!listed(filter, b.group, query, label, english)) continue;
        out.push_back(
            SheetEntry{std::move(label), std::move(english), sheet_binding_keys(b, state.key_style), &b});
    }
    for (const engine::ShortcutHelpRow& g : engine::shortcut_help_rows()) {
        std::string english(g.description);
        std::string label(tr(english));
        if (!listed(filter, g.group, query, label, english)) continue;
        out.push_back(SheetEntry{std::move(label),
                                 std::move(english),
                                 {std::string(tr(state.key_style ? g.other_text : g.mac_text))},
                                 nullptr});
    }
    return out;
}

std::size_t shortcut_sheet_rows() {
    std::array<std::size_t, kShortcutSections> counts{};
    // Both loops count without regard to search or section, which keeps the height steady; the
    // bound check keeps a group past the last section from writing outside counts.
    for (const engine::KeyBinding& b : engine::default_key_bindings())
        if (b.group < kShortcutSections) ++counts[b.group];
    for (const engine::ShortcutHelpRow& g : engine::shortcut_help_rows())
        if (g.group < kShortcutSections) ++counts[g.group];
    std::size_t rows = 0;
    // Adding 2 before dividing rounds up: 7 entries need (7 + 2) / 3 = 3 rows. More than 27
    // entries would exceed the nine rows allowed, and the rest is reached by scrolling.
    for (std::size_t c : counts)
        rows = std::max(rows, (c + 2) / 3);
    return std::min(rows, kSheetMaxRows);
}

namespace {

struct SheetLayout {
    MenuRect area, search;
    std::array<MenuRect, kShortcutSections> sections;
    MenuRect list;
};

// Places the tabs from left to right by the measured width of their translated names, so their
// positions change with the language. Without a measure function each tab is just its padding of
// 16.
SheetLayout sheet_layout(float ww, float wh, const MeasureText& measure) {
    SheetLayout l;
    l.area = shortcuts_sheet_area(ww, wh);
    float x = l.area.x0 + kMargin;
    const float y = l.area.y0 + kMargin + 24;  // below the title
    for (std::size_t i = 0; i < kShortcutSections; ++i) {
        const float w = (measure ? measure(tr(kSections[i]), 12).first : 0) + 16;
        l.sections[i] = {x, y, x + w, y + kHeaderHeight};
        x += w + 2;
    }
    // The field is 160 wide against the right margin, but begins no further left than 8 past the
    // tabs, so long names make it narrower instead of running under it.
    l.search = {std::max(x + 8, l.area.x1 - kMargin - 160), y, l.area.x1 - kMargin, y + kHeaderHeight};
    const float top = y + kHeaderHeight + 10;
    l.list = {l.area.x0 + kMargin, top, l.area.x1 - kMargin,
              top + kSheetRowHeight * static_cast<float>(shortcut_sheet_rows())};
    return l;
}

}  // namespace

float shortcuts_window_width(float window_width) {
    // A window 1000 wide gives 952. At 528 and below the lower bound of 480 holds, at 1088 and
    // above the upper bound of 1040.
    return std::clamp(window_width - 48, 480.0f, 1040.0f);
}

MenuRect shortcuts_sheet_area(float window_width, float window_height) {
    const float w = shortcuts_window_width(window_width);
    // Adds up to 32 + 24 + 28 + 10 + 9 * 28 = 346. It takes the largest row count, not the current
    // one, and repeats the offsets used in sheet_layout, so a change to either spacing has to be
    // made in both.
    const float h =
        kMargin * 2 + 24 + kHeaderHeight + 10 + kSheetRowHeight * static_cast<float>(kSheetMaxRows);
    // At the bottom centre, 16 above the window's bottom edge.
    const float x = (window_width - w) / 2, y = std::max(0.0f, window_height - 16 - h);
    return {x, y, x + w, y + h};
}

// The order of steps matters: typing and tab clicks change the state first, then the rows are
// counted for that new state, and only then is the scroll position reset, moved and limited.
SheetFrame shortcuts_sheet_input(AppState& app, ShortcutsSheetHost& host, const MenuInput& in,
                                 std::span<const std::string> typed, const MeasureText& measure) {
    SheetFrame out;
    if (!app.shortcuts_shown) return out;
    // Stays set on the frame that closes the sheet, so the Escape that closes it is reported as
    // taken too.
    out.keys_taken = true;
    // Control characters and DEL are dropped. Bytes of multi-byte UTF-8 characters are 0x80 and
    // above and must pass, hence the cast: as a signed char they would be negative and fail the
    // test against 0x20.
    for (const std::string& t : typed)
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) host.state.search += c;
    for (const std::string& k : in.keys)
        if (k == "Backspace" && !host.state.search.empty()) {
            // Steps back over UTF-8 continuation bytes so that one Backspace removes a whole code
            // point: for "é", bytes C3 A9, i moves from A9 to C3 and both are erased.
            std::size_t i = host.state.search.size() - 1;
            while (i > 0 && (static_cast<unsigned char>(host.state.search[i]) & 0xC0) == 0x80)
                --i;
            host.state.search.erase(i);
        }
    const SheetLayout l = sheet_layout(in.window_width, in.window_height, measure);
    const bool pointer = in.x && in.y;
    out.pointer_taken = pointer && l.area.contains(*in.x, *in.y);
    // A tab can be clicked during a search as well; the choice is stored and filters the list once
    // the search is empty again.
    if (pointer && in.primary_pressed)
        for (std::size_t i = 0; i < kShortcutSections; ++i)
            if (l.sections[i].contains(*in.x, *in.y)) host.state.section = static_cast<std::uint8_t>(i);
    // The list scrolls by whole rows; a changed search or section starts at the top.
    const std::size_t rows = (shortcut_sheet_entries(host.state).size() + 2) / 3;
    // 30 entries make 10 rows, so with 9 visible the list can scroll by 1. The comparison comes
    // first because the unsigned subtraction would wrap.
    const std::size_t most = rows > shortcut_sheet_rows() ? rows - shortcut_sheet_rows() : 0;
    // Comparing with the values seen on the previous call also catches changes made to the state
    // outside this function.
    if (host.state.search != host.seen_search || host.state.section != host.seen_section) host.first_row = 0;
    host.seen_search = host.state.search;
    host.seen_section = host.state.section;
    if (pointer && in.wheel_y != 0 && l.list.contains(*in.x, *in.y)) {
        // At least one row, so that small wheel movements still scroll; a movement of 70 gives 70
        // / 28, cut down to 2 rows.
        const std::size_t step =
            static_cast<std::size_t>(std::max(1.0f, std::abs(in.wheel_y) / kSheetRowHeight));
        // A positive wheel value goes towards the top, where the test against step keeps the
        // unsigned row from wrapping below 0.
        host.first_row = in.wheel_y > 0 ? (host.first_row > step ? host.first_row - step : 0)
                                        : std::min(most, host.first_row + step);
    }
    // Applied without a wheel movement too, so first_row cannot stay past the end when the list
    // gets shorter.
    host.first_row = std::min(host.first_row, most);
    // A press with no pointer position also closes the sheet, since pointer_taken is then false.
    if (in.escape || (in.pressed_any && !out.pointer_taken)) app.shortcuts_shown = false;
    return out;
}

// The steps are listed from back to front: shadow, panel, title, tabs, search field, then the
// entries.
std::vector<MenuDrawStep> shortcuts_sheet_drawing(const AppState& app, const ShortcutsSheetHost& host,
                                                  const MenuInput& in, const MeasureText& measure) {
    std::vector<MenuDrawStep> out;
    if (!app.shortcuts_shown) return out;
    const SheetLayout l = sheet_layout(in.window_width, in.window_height, measure);
    auto fill = [&](MenuRect r, Rgba c, float radius) {
        MenuDrawStep s;
        s.kind = MenuDrawStep::Kind::fill;
        s.rect = r;
        s.colour = c;
        s.radius = radius;
        out.push_back(s);
    };
    auto width_of = [&](std::string_view t, float size) {
        return measure && !t.empty() ? measure(t, size).first : 0.0f;
    };
    auto text = [&](std::string_view t, float x, float cy, float size, Rgba c, float clip) {
        add_menu_text(out, measure, t, x, cy, size, c, clip);
    };
    MenuDrawStep shadow;
    shadow.kind = MenuDrawStep::Kind::shadow;
    shadow.rect = {l.area.x0, l.area.y0 + 4, l.area.x1, l.area.y1 + 4};
    shadow.colour = {0, 0, 0, 60};
    shadow.radius = 8;
    shadow.size = 16;
    out.push_back(shadow);
    fill(l.area, kFrame, 8);
    text(tr("Keyboard shortcuts"), l.area.x0 + kMargin, l.area.y0 + kMargin + 8, 14, kText, l.area.x1);
    // Trimmed in the same way as in shortcut_sheet_entries, so a tab loses its highlight exactly
    // when the section filter is off.
    const bool searching = !trimmed_lower(host.state.search).empty();
    for (std::size_t i = 0; i < kShortcutSections; ++i) {
        const MenuRect& r = l.sections[i];
        const bool chosen = host.state.section == i && !searching;
        if (chosen) fill(r, kLight, 6);
        text(tr(kSections[i]), r.x0 + 8, (r.y0 + r.y1) / 2, 12, chosen ? kText : kSecondary, r.x1);
    }
    fill(l.search, kLight, 6);
    const float sy = (l.search.y0 + l.search.y1) / 2;
    // The untrimmed text is tested here, so typed spaces already replace the placeholder although
    // they do not search yet.
    if (host.state.search.empty())
        text(tr("Search"), l.search.x0 + 8, sy, 12, kSecondary, l.search.x1 - 4);
    else
        text(host.state.search, l.search.x0 + 8, sy, 12, kText, l.search.x1 - 4);
    const std::vector<SheetEntry> entries = shortcut_sheet_entries(host.state);
    if (entries.empty()) {
        text(tr("No shortcuts match"), l.list.x0, (l.list.y0 + l.list.y1) / 2, 12, kSecondary, l.list.x1);
        return out;
    }
    // Three columns filled row by row; rows past the list's height are scrolled out.
    const float column = (l.list.width() - 2 * kColumnGap) / 3;
    // Begins at the first visible row: with first_row 2, i starts at 6, which lands in row 0 and
    // column 0. In a panel 1040 wide the list is 1008 and a column (1008 - 48) / 3 = 320.
    for (std::size_t i = host.first_row * 3; i < entries.size(); ++i) {
        const std::size_t row = i / 3 - host.first_row, col = i % 3;
        if (row >= shortcut_sheet_rows()) break;
        const float x0 = l.list.x0 + static_cast<float>(col) * (column + kColumnGap);
        const float x1 = x0 + column;
        const float cy = l.list.y0 + kSheetRowHeight * (static_cast<float>(row) + 0.5f);
        float kx = x1;
        // Keys are placed from the column's right edge inwards, so going through them backwards
        // leaves the first chord leftmost. Each gets 5 of padding on either side and a gap of 4.
        for (auto k = entries[i].keys.rbegin(); k != entries[i].keys.rend(); ++k) {
            const float w = width_of(*k, 11) + 10;
            kx -= w;
            fill({kx, cy - 10, kx + w, cy + 10}, kKeyFill, 4);
            text(*k, kx + 5, cy, 11, kText, kx + w);
            kx -= 4;
        }
        // Drawn after the keys because kx now tells where they begin; a long label is clipped
        // there instead of running under them.
        text(entries[i].label, x0, cy, 12, kText, kx - 6);
    }
    return out;
}

}  // namespace brendosta::ui
