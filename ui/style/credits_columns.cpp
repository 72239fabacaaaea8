/*
 * Supplies the text and geometry of the contributors table without drawing anything: labels looked
 * up by column kind, column widths, and the rectangles of chips flowing over several lines. The
 * three functions are independent of each other, and nothing is kept between calls.
 */
#include "ui/style/credits_columns.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

struct ColumnLabels {
    std::string_view long_label;
    std::string_view short_label;
    // When false, the short label skips the translation lookup and is shown as written.
    bool short_translated;
};

// The position in this table is the column kind, so reordering rows changes which label a kind
// gets.
constexpr std::array<ColumnLabels, 10> kColumns = {{
    {i18n::tr_key("Name (A\u2013Z)"), i18n::tr_key("Name"), true},
    {i18n::tr_key("Merged PRs"), "PRs", false},
    {i18n::tr_key("Commits"), i18n::tr_key("Commits"), true},
    {i18n::tr_key("Lines added"), "+LOC", false},
    {i18n::tr_key("Lines deleted"), "\u2212LOC", false},
    {i18n::tr_key("Line delta"), "\u0394LOC", false},
    {i18n::tr_key("Binary assets added"), "+Bin", false},
    {i18n::tr_key("Binary assets removed"), "\u2212Bin", false},
    {i18n::tr_key("First commit"), i18n::tr_key("First"), true},
    {i18n::tr_key("Last commit"), i18n::tr_key("Last"), true},
}};

}  // namespace

CreditsColumnLabels credits_column_labels(std::size_t kind) {
    const ColumnLabels& c = kColumns[kind < kColumns.size() ? kind : 0];
    return {std::string(i18n::tr_or_key(c.long_label)),
            std::string(c.short_translated ? i18n::tr_or_key(c.short_label) : c.short_label)};
}

std::vector<float> credits_column_widths(float available, float reserve, float minimum,
                                         std::span<const std::optional<float>> own_widths) {
    // Every column without its own width gets this whole amount, not a share of it. With 800
    // available, 300 reserved and a minimum of 120 it is 500; with 350 available it is 120.
    const float remaining = std::max(available - reserve, minimum);
    std::vector<float> out;
    out.reserve(own_widths.size());
    for (const auto& w : own_widths)
        out.push_back(w.value_or(remaining));
    return out;
}

std::vector<ui_support::Rect> credits_bag_positions(ui_support::Rect area,
                                                    std::span<const ui_support::Point> chip_sizes) {
    std::vector<ui_support::Rect> out;
    out.reserve(chip_sizes.size());
    float x = area.x0, y = area.y0, line_height = 0;
    for (const ui_support::Point& size : chip_sizes) {
        // A chip at the line's start never wraps, so an overlong one leaves no empty line before
        // it. In a 100 wide area, a 60 wide chip puts the next at 74; if that is 30 wide it would
        // end at 104 and wraps.
        if (x > area.x0 && x + size.x > area.x1) {
            x = area.x0;
            y += line_height + kCreditsLineGap;
            line_height = 0;
        }
        out.push_back({x, y, x + size.x, y + size.y});
        x += size.x + kCreditsChipGap;
        line_height = std::max(line_height, size.y);
    }
    return out;
}

}  // namespace brendosta::ui
