#pragma once
// The "Compare changes" window drawn through the toolkit: its body (the header and change rows are the
// branch review's) and its list of changed layers; and the pieces the branch review uses as well: the
// comparison view with its overlay split, a picture with its change boxes, the message in place of the
// pictures.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "engine/dev/compare_report.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui/panels/dev/dev_compare.h"

namespace brendosta::ui {

// Called once per frame by the dialog host; draws while the window is open.
void dev_compare_window(AppState& app, ui_support::Ui& ui);

// The two pictures in `rect`, side by side or overlaid with the split (dragging moves it); their
// textures are kept under the `slots` name, one pair per window.
void compare_view(ui_support::Ui& ui, const ui_support::ThemeTokens& t, ui_support::Rect rect,
                  const std::shared_ptr<const CompareSide>& left, std::string_view left_label,
                  const std::shared_ptr<const CompareSide>& right, std::string_view right_label,
                  CompareMode mode, float& split, std::optional<engine::NodeId> highlight,
                  std::string_view slots);
void paint_compare_side(ui_support::Ui& ui, const ui_support::ThemeTokens& t, std::string_view slot,
                        ui_support::Point offset, float scale, const std::shared_ptr<const CompareSide>& side,
                        std::optional<engine::NodeId> highlight);
// A message centred in `rect`, in place of the pictures.
void compare_message(ui_support::Ui& ui, const ui_support::ThemeTokens& t, ui_support::Rect rect,
                     std::string_view text);
// The body: what the window shows, its list rows and the line over them.
struct CompareChangesBody {
    std::string_view subtitle;
    std::string_view summary;
    std::optional<std::string_view> message;  // in place of the pictures
    std::shared_ptr<const CompareSide> before, now;
    std::span<const ReviewLayerChange> layers;
    bool truncated = false;
    std::optional<engine::NodeId> highlight;  // the layer whose boxes stand out
};
// Fills `size`: the header, the pictures beside the list, and the 49-point footer whose actions `footer`
// lays out leftwards from the right edge of the row it is given. True when the header closed it.
bool compare_changes_body(ui_support::Ui& ui, ui_support::Point size, CompareMode& mode, float& split,
                          const CompareChangesBody& body,
                          const std::function<void(ui_support::Ui&, ui_support::Rect row)>& footer,
                          std::optional<engine::NodeId>& hovered, std::optional<engine::NodeId>& chosen);
// The rows of "compare_list": each changed layer with its property lines; the hovered one written to
// `hovered`, a clicked one that was not removed to `chosen`.
void compare_change_list(ui_support::Ui& ui, std::span<const ReviewLayerChange> layers, bool truncated,
                         std::optional<engine::NodeId>& hovered, std::optional<engine::NodeId>& chosen);

}  // namespace brendosta::ui
