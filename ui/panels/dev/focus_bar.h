#pragma once
// The focus view bar as values: whether it shows (a tab in focus view on a layer of the current page,
// no earlier version on show), the frame it names, its status, whether "Compare changes" and the
// previous/next arrows show with their label, and the commands of its four buttons. The list of frames
// ready for dev it counts is kept per document snapshot. The drawing lives in focus_bar_draw.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/session.h"
#include "model/document.h"
#include "ui/panels/ui_step.h"
#include "ui/state/dev_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxAncestorSteps = 10000;
inline constexpr float kFocusBarNameWidth = 260;

// The layer's ancestors reach a page within 10000 steps, and that page is the document's current one.
bool layer_on_current_page(const model::Document& doc, engine::NodeId id);

// The frames ready for dev of every page, recomputed only when the tab's document is another snapshot.
const std::vector<engine::NodeId>& focus_ready_list(DevModeState& dev, const engine::DocumentTab& tab);

struct FocusBarModel {
    engine::NodeId frame = 0;
    std::string name;
    model::DevStatus status = model::DevStatus::none;
    bool changed = false;
    bool compare = false;     // ready for dev and changed since: "Compare changes"
    bool navigation = false;  // other ready frames exist: the arrows and their label
    std::string position;     // "{n} of {total}" or "{n} ready"
};
// None when the bar is hidden.
std::optional<FocusBarModel> build_focus_bar(DevModeState& dev, const engine::DocumentTab* tab);

// "{n} of {total}" when the frame is in the list (n = index + 1), else "{n} ready" for the list's length.
std::string focus_position_label(std::optional<std::size_t> index, std::size_t total);

enum class FocusBarAction : std::uint8_t { previous, next, compare, exit };
std::vector<UiStep> act_focus_bar(FocusBarAction action, engine::NodeId frame);

}  // namespace brendosta::ui
