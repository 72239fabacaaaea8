#pragma once
// The "Compare changes" window as values: opening it, bringing its comparison up to date with the
// active tab's document (the change report and the two pictures, recomputed only when the snapshot
// changed), its size, the summary of the change list, the layout of the two pictures and the overlay
// split, and carrying out what its body reports. The drawing lives in dev_compare_draw.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/dev/compare_report.h"
#include "model/document.h"
#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui/panels/ui_step.h"
#include "ui/state/dev_state.h"

namespace brendosta::ui {

struct AppState;

// The longest side of a picture, in pixels.
inline constexpr double kCompareSideMaxPixels = 1400;
inline constexpr float kCompareHeaderHeight = 48;
inline constexpr std::size_t kMaxReviewLayerRows = 2000;
inline constexpr float kComparePanelWidth = 330;
inline constexpr ui_support::Colour kChangedColour{0xA7, 0x5B, 0x00, 255};
inline constexpr ui_support::Colour kSplitHandleColour{0x00, 0x87, 0x5F, 255};

// Opens (or opens again) the window for the frame: side by side, split 0.5, nothing computed.
void open_dev_compare(DevModeState& dev, engine::NodeId frame);

// The frame rendered at most 1400 px on its longer side, with the boxes of the report's layers that
// exist in `doc` (removed and changed ones on the before side, added and changed ones on the other);
// none when the frame paints nothing.
std::shared_ptr<const CompareSide> compare_snapshot(const model::Document& doc, engine::NodeId frame,
                                                    const engine::CompareReport& report, bool before);
// The report's changes as list rows: kind, name, depth, layer count and one line per changed property.
std::vector<ReviewLayerChange> dev_change_rows(const engine::CompareReport& report);
// The report and both pictures of the frame in the snapshot, and its list rows.
std::shared_ptr<const DevComparison> compute_dev_comparison(const engine::Snapshot& document,
                                                            engine::NodeId frame);

// The window's first steps each frame: none (and the state dropped) without an active tab or when the
// frame is gone; otherwise the comparison, recomputed when the tab's document is not the cached one.
const DevComparison* refresh_dev_compare(AppState& app);

// clamp(screen − 64, 560, 1120) × clamp(screen − 96, 320, 700).
ui_support::Rect dev_compare_window_size(float screen_width, float screen_height);

// "Changes unknown", "No changes" or "{n} layers · {parts}" with the non-zero counts.
std::string dev_change_summary(const engine::CompareReport& report);
// The row's name, or "{name} ({layers} layers)" for a row standing for 2 or more.
std::string dev_change_row_label(std::string_view name, std::uint64_t layers);
// 16 + 10 × min(depth, 6).
float dev_change_row_indent(std::uint64_t depth);
// The property lines under a changed row: min(depth − 1, 6) × 10 + 16 in (depth 0 counting as 1),
// wrapped at max(available − indent − 28, 40).
float review_property_indent(std::uint32_t depth);
float review_property_wrap(float available, float indent);
// The message the left area shows instead of the pictures; none when the pictures show (or nothing).
std::optional<std::string_view> dev_compare_message(const engine::CompareReport& report);

// Where each picture goes in the view's rectangle: a top-left and one scale per side, and for the
// overlay the shared box.
struct ComparePlacement {
    ui_support::Point left_at, right_at;
    float left_scale = 1, right_scale = 1;
    ui_support::Rect area;  // the picture area
    ui_support::Rect box;   // overlay: the shared box; side by side: unused
};
ComparePlacement compare_view_layout(ui_support::Rect rect, const CompareSide& left, const CompareSide& right,
                                     CompareMode mode);
// The split for a pointer at `x` over the overlay box, clamped to 0..1.
float compare_split_at(const ui_support::Rect& box, float x);

// What the body reports: -1 nothing, 0 select the layer `value`, 1 resolve, 2 close.
struct DevCompareAction {
    int code = -1;
    engine::NodeId value = 0;
};
// Carries the action out: select runs `select.set`; resolve runs `dev.resolveChange` and, when it
// succeeds, says "Change resolved" and closes; close closes. Whether the window stays open.
bool apply_dev_compare_action(AppState& app, engine::NodeId frame, const DevCompareAction& action);

}  // namespace brendosta::ui
