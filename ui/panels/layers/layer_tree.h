#pragma once
// What the layer tree does with what its rows report: selection by click, Shift and Ctrl, the arrow
// keys, expanding and collapsing, drops, eye and lock sweeps, renames; and the requests other parts
// make of the tree (collapse all, reveal and rename). Each returns the steps for the runner and
// changes only the left panel's state; the tree never edits the document itself.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/document.h"
#include "ui/panels/layers/layer_rows.h"
#include "ui/panels/ui_step.h"
#include "ui/state/left_panel_state.h"

namespace brendosta::ui {

// The active tab as the tree reads it; no document when no tab is open.
struct TreeView {
    std::shared_ptr<const model::Document> doc;
    NodeId page = 0;
    std::vector<NodeId> selection;
    std::optional<std::uint64_t> tab;
};

struct ClickModifiers {
    bool alt = false, ctrl = false, shift = false, command = false;
};

enum class DropZone : std::uint8_t { above, inside, below };
enum class SweepColumn : std::uint8_t { visibility, lock };

struct ToggleSweep {
    std::vector<NodeId> ids;
    SweepColumn column = SweepColumn::visibility;
    bool value = false;  // hidden for the eye column, locked for the lock column
    bool operator==(const ToggleSweep&) const = default;
};

// What the rows reported during one frame.
struct TreeReports {
    std::optional<NodeId> hovered;
    std::optional<NodeId> expand_toggle;
    std::optional<std::pair<NodeId, bool>> deep_expand;
    std::optional<NodeId> eye_click, lock_click;
    std::optional<std::pair<NodeId, ClickModifiers>> row_click;
    std::optional<std::pair<NodeId, std::string>> rename_result;
    std::optional<std::pair<NodeId, DropZone>> drop_target;
    bool drop_refused = false;
    bool empty_space_click = false;
};

// Ids as the engine reads them: a JSON array of unsigned numbers.
json::Json id_array(std::span<const NodeId> ids);
Command select_set(std::span<const NodeId> ids);

// The selection a click makes and the range anchor after it.
struct ClickSelection {
    std::vector<NodeId> selection;
    std::optional<NodeId> anchor;
    bool operator==(const ClickSelection&) const = default;
};
ClickSelection row_click_selection(std::span<const LayerRow> rows, std::span<const NodeId> selection,
                                   std::optional<NodeId> anchor, NodeId clicked, ClickModifiers mods);

// Expands every ancestor below the page of a selection made elsewhere; whether the selection changed.
bool follow_selection(LeftPanelState& s, const TreeView& v);
// The row index to scroll to after a selection made elsewhere.
std::optional<std::size_t> row_index(std::span<const LayerRow> rows, NodeId id);

void collapse_all_layers(LeftPanelState& s, const TreeView& v);
// Selects the layer (unless it is the only selected layer), anchors it and starts its rename.
std::vector<UiStep> select_and_reveal_layer(LeftPanelState& s, const TreeView& v, NodeId id);
std::vector<UiStep> select_ids_and_focus(LeftPanelState& s, std::vector<NodeId> ids, NodeId anchor);
// For at most one id: expands its ancestors and, when it has a row, switches the left panel to the
// tree (`show_tree` is set) and starts its rename.
std::vector<UiStep> reveal_layers(LeftPanelState& s, const TreeView& v, std::span<const NodeId> ids,
                                  bool& show_tree);

// Arrow keys (0 down, 1 left, 2 right, 3 up); false when the key is not the tree's.
bool layer_tree_key_nav(LeftPanelState& s, const TreeView& v, int direction, bool extend,
                        std::vector<UiStep>& steps);

// The layers a drag moves: the selection when it began on a selected row, else that row alone.
std::vector<NodeId> dragged_layers(NodeId drag_start, std::span<const NodeId> selection);
// The zone a pointer at fraction r of a row's height picks.
DropZone drop_zone(const model::Node& target, double r);
// Whether the row takes no drop (itself or under a dragged layer), and whether it refuses one.
bool drop_on_dragged(const model::Document& doc, NodeId row, std::span<const NodeId> dragged);
bool drop_refused(const model::Document& doc, NodeId row, std::span<const NodeId> dragged);
std::optional<Command> drop_command(const model::Document& doc, std::span<const NodeId> dragged,
                                    NodeId target, DropZone zone);
Command sweep_command(const ToggleSweep& sweep);
// Adds (expand) or removes the layer and all its descendants.
void deep_expand(const model::Document& doc, NodeId id, bool expand, std::set<NodeId>& expanded);

// After the body: the hover, expansions, toggles, rename, rename move and the click's selection.
// `reread_selection` asks the caller to copy the selection into the state after running the steps, and
// `end_text_edit` to end the canvas's text edit.
struct TreeAfterBody {
    std::vector<UiStep> steps;
    bool reread_selection = false;
    bool end_text_edit = false;
};
TreeAfterBody layer_tree_after_body(LeftPanelState& s, const TreeView& v, std::span<const LayerRow> rows,
                                    const TreeReports& r, std::optional<NodeId> rename_next);

}  // namespace brendosta::ui
