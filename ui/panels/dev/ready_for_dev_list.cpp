/*
 * Supplies the values and steps behind two lists shown without a selection. The status list is
 * rebuilt from the document only when its key differs, and the key holds the clamped filter so
 * that every oversized stored value shares one entry. Row clicks become commands for the caller to
 * run in order. The plug-in list is computed afresh on each call.
 */
#include "ui/panels/dev/ready_for_dev_list.h"

#include <algorithm>

#include "engine/dev/handoff_lists.h"

namespace brendosta::ui {

std::uint64_t clamped_dev_status_filter(std::uint64_t filter) {
    return std::min<std::uint64_t>(filter, 2);
}

const std::vector<engine::ReadyForDevEntry>& refresh_ready_for_dev_cache(DevModeState& dev,
                                                                         const engine::DocumentTab& tab) {
    ReadyForDevCache& c = dev.ready_for_dev_cache;
    const std::uint64_t filter = clamped_dev_status_filter(dev.dev_status_filter);
    // `valid` guards the first call, when the other key fields have not been filled yet.
    if (c.valid && c.tab_id == tab.id && c.revision == tab.revision && c.filter == filter) return c.items;
    constexpr engine::DevStatusFilter kStatuses[3] = {engine::DevStatusFilter::readyForDev,
                                                      engine::DevStatusFilter::completed,
                                                      engine::DevStatusFilter::any};
    // The clamp keeps this index within the three statuses. A tab without a document caches an
    // empty list.
    c.items = tab.document ? engine::ready_for_dev_nodes(*tab.document, kStatuses[filter])
                           : std::vector<engine::ReadyForDevEntry>{};
    c.tab_id = tab.id;
    c.revision = tab.revision;
    c.filter = filter;
    c.valid = true;
    ++dev.work.ready_list;
    return c.items;
}

std::vector<UiStep> act_ready_focus(engine::NodeId id) {
    return {Command{"dev.focus", json::Json{{"id", json::json_uint(id)}}}};
}

std::vector<UiStep> act_ready_go_to(engine::NodeId id) {
    // The selection must be set first, because the zoom command carries no id and works on the
    // selection.
    return {Command{"select.set", json::Json{{"ids", ids_json(std::span(&id, 1))}}},
            Command{"view.zoomSelection", json::Json::object()}};
}

std::vector<PluginRunEntry> plugin_run_entries(std::span<const plugin::InstalledPlugin> plugins) {
    std::vector<PluginRunEntry> out;
    for (const plugin::InstalledPlugin& p : plugins) {
        const plugin::Manifest& m = p.manifest;
        // Access is declared per plug-in, so one that asks to write loses all its commands here.
        if (m.permissions.access == plugin::Access::write) continue;
        for (const plugin::PluginCommand& c : m.commands)
            out.push_back({m.id, c.id, m.commands.size() == 1 ? m.name : m.name + " \u00B7 " + c.label});
    }
    return out;
}

}  // namespace brendosta::ui
