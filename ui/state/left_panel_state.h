#pragma once
// What the left panel keeps between frames beside the document: the expanded layers, the rename in
// progress, the selection range's anchor, the searches, the pages section and its chosen height. Lives
// in the app state; never saved (the pages height goes to the preferences through the shell).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/child_list.h"

namespace brendosta::ui {

enum class RenamePhase : std::uint8_t { starting, editing };

struct LayerRename {
    model::NodeId id = 0;
    RenamePhase phase = RenamePhase::starting;
    bool operator==(const LayerRename&) const = default;
};

struct PageRename {
    model::NodeId id = 0;
    std::string text;  // the name when renaming began
    bool operator==(const PageRename&) const = default;
};

struct LeftPanelState {
    // Layer tree.
    std::set<model::NodeId> expanded_layers;
    std::optional<LayerRename> layer_rename;
    std::optional<model::NodeId> layer_range_anchor;
    std::vector<model::NodeId> layers_seen_selection;
    bool layer_search_open = false;
    std::string layer_search_text;
    bool layer_tree_focused = false;
    // The layer under the pointer in the tree or on the canvas.
    std::optional<model::NodeId> hovered_layer;

    // Header and pages section.
    bool file_rename_requested = false;
    bool pages_expanded = true;
    bool page_search_open = false;
    std::string page_search;
    std::optional<PageRename> page_rename;
    std::optional<float> window_pages_height;
    // The tab whose pages list holds the keyboard focus: Delete then deletes the current page when
    // nothing is selected.
    std::optional<std::uint64_t> pages_focus_tab;
    // A pages height chosen in the main window, for the shell to copy into the preferences.
    bool pages_height_pref_dirty = false;
    std::optional<float> pages_height_pref;
};

}  // namespace brendosta::ui
