#pragma once
// The contributors table's column labels and the widths of its columns and the grab bag's chip flow.
// The statistics and the people are the contributors view's.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui-support/painter.h"

namespace brendosta::ui {

struct CreditsColumnLabels {
    std::string long_label;
    std::string short_label;
    bool operator==(const CreditsColumnLabels&) const = default;
};

// Labels of a column kind (0 name … 9 last commit) in the current language; the code-like short labels
// ("PRs", "+LOC", "−LOC" with U+2212 …) stay as written. Other kinds read as kind 0.
CreditsColumnLabels credits_column_labels(std::size_t kind);

inline constexpr float kCreditsHeaderHeight = 24;
inline constexpr float kCreditsChipGap = 14;
inline constexpr float kCreditsLineGap = 8;

// Each column's exact width: its own, or what remains of the available width after the reserve (at
// least the minimum).
std::vector<float> credits_column_widths(float available, float reserve, float minimum,
                                         std::span<const std::optional<float>> own_widths);

// Chip rectangles laid left to right inside the rectangle, wrapping onto a new line where a chip would
// pass its right edge (a chip wider than the line gets a line of its own).
std::vector<ui_support::Rect> credits_bag_positions(ui_support::Rect area,
                                                    std::span<const ui_support::Point> chip_sizes);

}  // namespace brendosta::ui
