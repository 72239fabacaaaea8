#pragma once
// The "Compare changes" window drawn through the toolkit, and its pieces that the branch review shares:
// the header bar, the comparison view with its overlay split, a picture with its change boxes, the
// message in place of the pictures, the change panel and one change row.

#include <optional>
#include <string_view>

#include "engine/dev/compare_report.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui/panels/dev/dev_compare.h"

namespace brendosta::ui {

// Called once per frame by the dialog host; draws while the window is open.
void dev_compare_window(AppState& app, ui_support::Ui& ui);

// The 48-point header at the layout cursor, `width` wide.
void compare_header(ui_support::Ui& ui, const ui_support::ThemeTokens& t, ui_support::Rect strip,
                    std::string_view title, std::string_view subtitle, DevCompareMode& mode, bool& open);
// The two pictures in `rect`.
void compare_view(ui_support::Ui& ui, const ui_support::ThemeTokens& t, ui_support::Rect rect,
                  const std::shared_ptr<const CompareSide>& left, std::string_view left_label,
                  const std::shared_ptr<const CompareSide>& right, std::string_view right_label,
                  DevCompareMode mode, float& split, std::optional<engine::NodeId> highlight);
void paint_compare_side(ui_support::Ui& ui, const ui_support::ThemeTokens& t, std::string_view slot,
                        ui_support::Point offset, float scale, const std::shared_ptr<const CompareSide>& side,
                        std::optional<engine::NodeId> highlight);
void compare_message(ui_support::Ui& ui, const ui_support::ThemeTokens& t, ui_support::Rect rect,
                     std::string_view text);
// The summary and the list in `rect`; the clicked layer, and the hovered one written to `hovered`.
DevCompareAction dev_change_panel(ui_support::Ui& ui, const ui_support::ThemeTokens& t, ui_support::Rect rect,
                                  const engine::CompareReport& report,
                                  std::optional<engine::NodeId>& hovered);
ui_support::Response dev_change_row(ui_support::Ui& ui, const ui_support::ThemeTokens& t,
                                    ui_support::Rect row, ui_support::WidgetId id,
                                    engine::LayerChangeKind kind, std::string_view name, std::uint64_t depth,
                                    std::uint64_t layers, bool selected, std::string_view tooltip);

}  // namespace brendosta::ui
