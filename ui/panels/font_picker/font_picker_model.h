#pragma once
// The font family popup's logic: the recent families kept in widget memory, the rows a query gives
// ("Recent" and "All fonts" headings only while nothing is typed), keyboard highlight over font rows,
// the scroll that keeps it in view and what Enter picks. The drawing file lays the rows out.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/widget_memory.h"

namespace brendosta::ui {

inline constexpr std::string_view kRecentFontsKey = "brendosta_recent_fonts";
inline constexpr std::size_t kMaxRecentFonts = 8;
inline constexpr float kFontRowHeight = 26;
inline constexpr float kFontListHeight = 380;

// Every entry equal to the family ignoring ASCII case is removed, the family goes first in its new
// spelling, and the first 8 are kept.
void remember_recent_font(ui_support::WidgetMemory& memory, std::string_view family);
std::vector<std::string> recent_fonts(const ui_support::WidgetMemory& memory);

struct FontRow {
    bool heading = false;
    std::string text;  // a heading's text, or a family name
    bool operator==(const FontRow&) const = default;
};

// The query as matched: surrounding white space removed, lower-cased.
std::string font_query(std::string_view search);
// With an empty query and recent families still installed: "Recent", those, "All fonts", every family;
// otherwise the families containing the query, without headings. Headings are translated.
std::vector<FontRow> font_rows(std::span<const std::string> families, std::string_view query,
                               std::span<const std::string> recent);

// The highlight after |d| steps in the direction of d over the font rows (headings skipped), from the
// highlight, else the last row of the current family (ASCII case ignored), else from outside the list.
std::optional<std::size_t> move_font_highlight(std::span<const FontRow> rows,
                                               std::optional<std::size_t> highlight,
                                               const std::optional<std::string>& current, int d);
// The scroll offset that shows row `index`: min(y, max(offset, y + h − visible)).
float font_list_offset(std::size_t index, float row_height, float offset, float visible);
// Enter: the highlighted font row's family, else the first font row's.
std::optional<std::string> font_enter_pick(std::span<const FontRow> rows,
                                           std::optional<std::size_t> highlight);

// What the picker reports for a frame.
struct FontPickerResult {
    std::optional<std::string> picked;
    std::optional<std::string> highlighted;
    std::optional<std::string> hovered;
    bool operator==(const FontPickerResult&) const = default;
};

// The stored highlight: the row index with the search text it was made for.
struct FontHighlight {
    std::size_t index = 0;
    std::string query;
};

}  // namespace brendosta::ui
