#pragma once
// The pieces the compare-changes window and the branch review share: the header with the side-by-side /
// overlay control and the changed-layer rows with their property lines.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui/state/versions_state.h"

namespace brendosta::ui {

// 48 high and `width` wide: the title (semibold 13) with the subtitle after it at the left, the
// "Side by side" / "Overlay" control and the close button at the right; true when it was closed. The
// mode control writes `mode`.
bool compare_header(ui_support::Ui& ui, float width, std::string_view title, std::string_view subtitle,
                    CompareMode& mode);
// A 28-point row: a dot in the change's colour at the depth's indent, the layer kind (when given), the
// name ("{name} (n layers)" for a row standing for several), struck through when removed, and the
// change's word on a pill at the right. The row's response (hover and click).
ui_support::Response change_row(ui_support::Ui& ui, ui_support::WidgetId id, ReviewChange change,
                                std::string_view kind, std::string_view name, std::uint32_t depth,
                                bool selected, std::string_view hover_text, std::uint64_t layers = 1);
// Success for added, danger for removed, #A75B00 for changed; the change's word.
ui_support::Colour change_colour(const ui_support::ThemeTokens& t, ReviewChange change);
std::string_view change_word(ReviewChange change);
// The property lines under a changed row.
void change_property_lines(ui_support::Ui& ui, const ReviewLayerChange& layer);
// A changed layer's row and its property lines; none (only its room taken) when it is far out of view.
std::optional<ui_support::Response> layer_change_entry(ui_support::Ui& ui, ui_support::WidgetId id,
                                                       const ReviewLayerChange& layer, bool selected,
                                                       std::string_view hover_text);

}  // namespace brendosta::ui
