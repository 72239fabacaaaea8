#pragma once
// The Inspect tab's Status section as values: whether it shows (every selected layer can carry a dev
// status), and for one selected layer whether focus view already shows it and whether it changed since
// it was marked ready; and the commands of its "Focus view" and "Compare changes" buttons.

#include <optional>
#include <span>
#include <vector>

#include "engine/session.h"
#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

struct DevStatusSectionModel {
    bool single = false;           // exactly one layer: the focus-and-compare row shows
    bool already_focused = false;  // focus view shows this layer on the current page
    bool changed_since_ready = false;
    bool operator==(const DevStatusSectionModel&) const = default;
};
// None: nothing selected, a missing id or a layer that cannot carry a dev status.
std::optional<DevStatusSectionModel> build_dev_status_section(const engine::DocumentTab& tab,
                                                              const model::Document& doc,
                                                              std::span<const engine::NodeId> ids);

std::vector<UiStep> act_focus_view(engine::NodeId id);
std::vector<UiStep> act_compare_changes(engine::NodeId id);

}  // namespace brendosta::ui
