#pragma once
// Two panes of the Inspect tab without a selection, as values: the list of layers with a dev status
// (filtered by status, cached per tab, revision and filter) with the commands of its rows, and the
// plug-in commands that only read the document.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "plugin/manifest.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/ui_step.h"
#include "ui/state/dev_state.h"

namespace brendosta::ui {

inline constexpr std::array<std::string_view, 3> kDevStatusFilterLabels = {
    i18n::tr_key("Ready for dev"), i18n::tr_key("Completed"), i18n::tr_key("Any status")};
// A stored filter above 2 counts as 2.
std::uint64_t clamped_dev_status_filter(std::uint64_t filter);

// The cached list, walked again only when the tab, its revision or the filter changed.
const std::vector<engine::ReadyForDevEntry>& refresh_ready_for_dev_cache(DevModeState& dev,
                                                                         const engine::DocumentTab& tab);

// The focus button: only `dev.focus`. A row: `select.set` then `view.zoomSelection`.
std::vector<UiStep> act_ready_focus(engine::NodeId id);
std::vector<UiStep> act_ready_go_to(engine::NodeId id);

struct PluginRunEntry {
    std::string plugin_id;
    std::string command_id;
    std::string label;
    bool operator==(const PluginRunEntry&) const = default;
};
// Every command of the installed plug-ins that do not ask to write, in order; a plug-in of one command
// is labelled with its name, else "{name} · {command label}".
std::vector<PluginRunEntry> plugin_run_entries(std::span<const plugin::InstalledPlugin> plugins);

}  // namespace brendosta::ui
