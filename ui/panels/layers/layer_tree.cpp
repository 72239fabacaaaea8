/*
 * Translates clicks, arrow keys, drags and rename results into selections, expansion changes and
 * commands. Ranges and neighbours are positions in the row list, so callers pass or build the rows
 * that are showing. Commands come back as values or steps to be run later, while the panel state
 * is changed at once. Two fields tie the handlers together: layer_range_anchor is the fixed end of
 * a range, and layers_seen_selection lets follow_selection tell a selection made elsewhere from
 * one the tree made itself.
 */
#include "ui/panels/layers/layer_tree.h"

#include <algorithm>

#include "engine/instance_rules.h"
#include "model/tree.h"

namespace brendosta::ui {
namespace {

bool contains(std::span<const NodeId> ids, NodeId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool is_page(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n && model::is_kind<model::Page>(n->kind);
}

}  // namespace

json::Json id_array(std::span<const NodeId> ids) {
    json::Json a = json::Json::array();
    for (NodeId id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

Command select_set(std::span<const NodeId> ids) {
    json::Json p = json::Json::object();
    p["ids"] = id_array(ids);
    return Command{"select.set", std::move(p), CommandMode::ui};
}

std::optional<std::size_t> row_index(std::span<const LayerRow> rows, NodeId id) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return i;
    return std::nullopt;
}

// With rows 5, 8, 2, 9 and 8 selected as the anchor, a Shift click on 9 selects 8, 2, 9. A further
// Shift click on 5 gives 5, 8, because the anchor is still 8.
ClickSelection row_click_selection(std::span<const LayerRow> rows, std::span<const NodeId> selection,
                                   std::optional<NodeId> anchor, NodeId clicked, ClickModifiers mods) {
    const bool ctrl = mods.ctrl || mods.command;
    // An anchor that is no longer selected, or has no row, is ignored, and a Shift click then
    // toggles the clicked layer as Ctrl does.
    const std::optional<std::size_t> anchor_row =
        anchor && contains(selection, *anchor) ? row_index(rows, *anchor) : std::nullopt;
    const std::optional<std::size_t> clicked_row = row_index(rows, clicked);
    ClickSelection out;
    if (mods.shift && anchor_row && clicked_row) {
        // With Ctrl the range is added to the old selection; without it the range replaces that
        // selection. The contains test below keeps an id from appearing twice.
        if (ctrl) out.selection.assign(selection.begin(), selection.end());
        const std::size_t lo = std::min(*anchor_row, *clicked_row), hi = std::max(*anchor_row, *clicked_row);
        for (std::size_t i = lo; i <= hi; ++i)
            if (!contains(out.selection, rows[i].id)) out.selection.push_back(rows[i].id);
        out.anchor = anchor;
    } else if (mods.shift || ctrl) {
        out.selection.assign(selection.begin(), selection.end());
        if (auto it = std::find(out.selection.begin(), out.selection.end(), clicked);
            it != out.selection.end())
            out.selection.erase(it);
        else
            out.selection.push_back(clicked);
        // The anchor moves here even when the click deselected the layer. A Shift click straight
        // after that finds the anchor unselected and toggles instead of making a range.
        out.anchor = clicked;
    } else {
        out.selection = {clicked};
        out.anchor = clicked;
    }
    return out;
}

bool follow_selection(LeftPanelState& s, const TreeView& v) {
    // Expanding on a changed selection alone lets the user collapse an ancestor of a selected
    // layer without it opening again at once.
    if (v.selection == s.layers_seen_selection) return false;
    if (v.doc)
        for (NodeId id : v.selection)
            for (NodeId a : model::ancestor_ids(*v.doc, id))
                if (a != v.page) s.expanded_layers.insert(a);
    // Recorded even without a document, so one change is reported once.
    s.layers_seen_selection = v.selection;
    return true;
}

// Clears first and then reopens the ancestors of the selected layers, so the selection stays in
// view after everything else has closed.
void collapse_all_layers(LeftPanelState& s, const TreeView& v) {
    s.expanded_layers.clear();
    if (!v.doc) return;
    for (NodeId id : v.selection)
        for (NodeId a : model::ancestor_ids(*v.doc, id))
            s.expanded_layers.insert(a);
}

// Expands nothing itself: reveal_layers opens the ancestors before calling it.
std::vector<UiStep> select_and_reveal_layer(LeftPanelState& s, const TreeView& v, NodeId id) {
    std::vector<UiStep> steps;
    s.layer_rename = LayerRename{id, RenamePhase::starting};
    const bool only = v.selection.size() == 1 && v.selection[0] == id;
    if (!only) steps.push_back(select_set(std::vector<NodeId>{id}));
    s.layer_range_anchor = id;
    // Stores the selection that will hold once the step has run, so follow_selection does not take
    // it for a change made elsewhere.
    s.layers_seen_selection = only ? v.selection : std::vector<NodeId>{id};
    return steps;
}

// Leaves layers_seen_selection alone; run_tree_steps refreshes it after the command has run.
std::vector<UiStep> select_ids_and_focus(LeftPanelState& s, std::vector<NodeId> ids, NodeId anchor) {
    s.layer_range_anchor = anchor;
    return {select_set(ids)};
}

std::vector<UiStep> reveal_layers(LeftPanelState& s, const TreeView& v, std::span<const NodeId> ids,
                                  bool& show_tree) {
    show_tree = false;
    if (!v.doc) return {};
    // Must come before the rows are built, as a layer under a collapsed ancestor has no row to
    // find.
    for (NodeId id : ids)
        for (NodeId a : model::ancestor_ids(*v.doc, id))
            s.expanded_layers.insert(a);
    const std::string query = normalise_layer_query(s.layer_search_text);
    const std::vector<LayerRow> rows = visible_layer_rows(*v.doc, v.page, query, s.expanded_layers);
    // Takes the first match in row order, not in the order of the ids. Under an active search a
    // layer that does not match has no row, so show_tree stays false although its ancestors are
    // now expanded.
    for (const LayerRow& r : rows) {
        if (!contains(ids, r.id)) continue;
        show_tree = true;
        return select_and_reveal_layer(s, v, r.id);
    }
    return {};
}

bool layer_tree_key_nav(LeftPanelState& s, const TreeView& v, int direction, bool extend,
                        std::vector<UiStep>& steps) {
    if (direction < 0 || direction > 3 || !v.doc) return false;
    const std::string query = normalise_layer_query(s.layer_search_text);
    const std::vector<LayerRow> rows = visible_layer_rows(*v.doc, v.page, query, s.expanded_layers);
    const bool search = !query.empty();
    // The last id of the selection is the row the keys move from.
    const std::optional<std::size_t> current =
        v.selection.empty() ? std::nullopt : row_index(rows, v.selection.back());
    const auto select_one = [&](NodeId id) {
        auto more = select_ids_and_focus(s, {id}, id);
        steps.insert(steps.end(), more.begin(), more.end());
    };
    // With no current row, Down enters at the top and Up at the bottom. Left and Right do nothing,
    // but the key still counts as handled.
    if (!current) {
        if (rows.empty()) return true;
        if (direction == 0) select_one(rows.front().id);
        if (direction == 3) select_one(rows.back().id);
        return true;
    }
    const LayerRow& row = rows[*current];
    switch (direction) {
        case 0:
        case 3: {
            // At either end of the list the key is taken and the selection stays as it is.
            if (direction == 0 && *current + 1 >= rows.size()) return true;
            if (direction == 3 && *current == 0) return true;
            const std::size_t target = direction == 0 ? *current + 1 : *current - 1;
            if (!extend) {
                select_one(rows[target].id);
                return true;
            }
            // An anchor that has dropped out of the selection is replaced by the last selected
            // layer.
            const NodeId anchor = s.layer_range_anchor && contains(v.selection, *s.layer_range_anchor)
                                      ? *s.layer_range_anchor
                                      : v.selection.back();
            // The anchor may be selected yet have no row, for example under a collapsed parent;
            // the range then starts at the current row.
            const std::size_t from = row_index(rows, anchor).value_or(*current);
            std::vector<NodeId> ids;
            for (std::size_t i = std::min(from, target); i <= std::max(from, target); ++i)
                ids.push_back(rows[i].id);
            auto more = select_ids_and_focus(s, std::move(ids), anchor);
            steps.insert(steps.end(), more.begin(), more.end());
            return true;
        }
        case 1: {
            // Left works in two stages: an open row closes first, and the next press selects its
            // parent. Search rows have nothing to close, so there Left goes straight to the
            // parent.
            if (!search && row.has_children && s.expanded_layers.count(row.id)) {
                s.expanded_layers.erase(row.id);
                return true;
            }
            const model::Node* n = v.doc->nodes.find(row.id);
            // A page has no row in the tree, so a top-level layer stays selected.
            if (n && n->parent && !is_page(*v.doc, *n->parent)) select_one(*n->parent);
            return true;
        }
        default: {
            if (search || !row.has_children) return true;
            if (!s.expanded_layers.count(row.id)) {
                s.expanded_layers.insert(row.id);
                return true;
            }
            // The next row is a child when it lies exactly one level deeper. An empty boolean
            // operation reports children but has none, so without the depth test Right would jump
            // to a sibling.
            if (*current + 1 < rows.size() && rows[*current + 1].depth == row.depth + 1)
                select_one(rows[*current + 1].id);
            return true;
        }
    }
}

std::vector<NodeId> dragged_layers(NodeId drag_start, std::span<const NodeId> selection) {
    if (contains(selection, drag_start)) return {selection.begin(), selection.end()};
    return {drag_start};
}

// Where a drop inside is possible, the middle half means inside: 0.25 is inside and 0.75 is
// already below. Other rows split at the middle, so 0.3 is above and 0.5 is below.
DropZone drop_zone(const model::Node& target, double r) {
    if (accepts_drop_inside(target) && r >= 0.25 && r < 0.75) return DropZone::inside;
    return r < 0.5 ? DropZone::above : DropZone::below;
}

// The ancestor test keeps a layer from being dropped into its own subtree.
bool drop_on_dragged(const model::Document& doc, NodeId row, std::span<const NodeId> dragged) {
    if (contains(dragged, row)) return true;
    for (NodeId a : model::ancestor_ids(doc, row))
        if (contains(dragged, a)) return true;
    return false;
}

bool drop_refused(const model::Document& doc, NodeId row, std::span<const NodeId> dragged) {
    for (NodeId a : model::ancestor_ids(doc, row))
        if (contains(dragged, a)) return true;
    const model::Node* n = doc.nodes.find(row);
    if (!n || !n->parent) return false;
    // A drop above or below lands in the row's parent, so the parent is tested and not the row.
    // Inside an instance it is refused unless a slot frame encloses the place.
    return engine::enclosing_instance_or_self(doc, *n->parent) &&
           !engine::enclosing_slot_frame(doc, *n->parent);
}

std::optional<Command> drop_command(const model::Document& doc, std::span<const NodeId> dragged,
                                    NodeId target, DropZone zone) {
    json::Json p = json::Json::object();
    p["ids"] = id_array(dragged);
    // A drop inside names the parent and sends no index.
    if (zone == DropZone::inside) {
        p["parent"] = json::json_uint(target);
        return Command{"node.reparent", std::move(p), CommandMode::ui};
    }
    const model::Node* t = doc.nodes.find(target);
    if (!t || !t->parent) return std::nullopt;
    const model::Node* parent = doc.nodes.find(*t->parent);
    // Children 4, 7, 9 show as 9, 7, 4. A drop above 7 gives index 2 and one below it gives index
    // 1.
    std::uint64_t index = 0;
    if (parent)
        for (std::size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i] == target) index = i;
    // The list shows the last child first: above is in front.
    if (zone == DropZone::above) ++index;
    p["parent"] = json::json_uint(*t->parent);
    p["index"] = json::json_uint(index);
    return Command{"node.reparent", std::move(p), CommandMode::ui};
}

Command sweep_command(const ToggleSweep& sweep) {
    json::Json p = json::Json::object();
    p["ids"] = id_array(sweep.ids);
    if (sweep.column == SweepColumn::lock) {
        p["locked"] = sweep.value;
        return Command{"object.toggleLock", std::move(p), CommandMode::ui};
    }
    // The sweep's value means hidden, so it is inverted here, while the lock column passes its
    // value unchanged.
    p["visible"] = !sweep.value;
    return Command{"object.toggleVisible", std::move(p), CommandMode::ui};
}

void deep_expand(const model::Document& doc, NodeId id, bool expand, std::set<NodeId>& expanded) {
    std::vector<NodeId> work{id};
    std::size_t visited = 0;
    // The count bounds the walk at one more visit than the document has nodes, so it ends even if
    // the children form a loop.
    while (!work.empty() && visited <= doc.nodes.size()) {
        const NodeId at = work.back();
        work.pop_back();
        ++visited;
        // Layers without children are entered too; this shows nothing, since child_rows opens a
        // row only when it has children.
        if (expand)
            expanded.insert(at);
        else
            expanded.erase(at);
        if (const model::Node* n = doc.nodes.find(at))
            for (NodeId c : n->children)
                work.push_back(c);
    }
}

// The order of the steps matters: a finished rename is queued before the next layer's rename
// starts, and a row click's selection comes after both. v is the view from before these steps, so
// the click is worked out from the old selection.
TreeAfterBody layer_tree_after_body(LeftPanelState& s, const TreeView& v, std::span<const LayerRow> rows,
                                    const TreeReports& r, std::optional<NodeId> rename_next) {
    TreeAfterBody out;
    const auto one_id = [](NodeId id) {
        json::Json p = json::Json::object();
        p["ids"] = id_array(std::vector<NodeId>{id});
        return p;
    };
    // A row left by the pointer is no longer hovered: its outline would stay behind, on a row that may
    // no longer be selected, looking like a focus.
    if (s.hovered_layer != r.hovered) s.hovered_layer = r.hovered;
    if (r.expand_toggle) {
        // erase returns 0 when the id was not in the set, and that is the case in which the row
        // must open.
        if (!s.expanded_layers.erase(*r.expand_toggle)) s.expanded_layers.insert(*r.expand_toggle);
    }
    if (r.deep_expand && v.doc)
        deep_expand(*v.doc, r.deep_expand->first, r.deep_expand->second, s.expanded_layers);
    if (r.eye_click)
        out.steps.push_back(Command{"object.toggleVisible", one_id(*r.eye_click), CommandMode::ui});
    if (r.lock_click)
        out.steps.push_back(Command{"object.toggleLock", one_id(*r.lock_click), CommandMode::ui});
    if (r.rename_result) {
        json::Json p = one_id(r.rename_result->first);
        p["name"] = r.rename_result->second;
        out.steps.push_back(Command{"object.rename", std::move(p), CommandMode::ui});
    }
    if (rename_next) {
        auto more = select_and_reveal_layer(s, v, *rename_next);
        out.steps.insert(out.steps.end(), more.begin(), more.end());
    }
    if (r.row_click) {
        // A click on a row takes the keys from the pages list and gives them to the tree.
        s.layer_tree_focused = true;
        s.pages_focus_tab.reset();
        const ClickSelection c = row_click_selection(rows, v.selection, s.layer_range_anchor,
                                                     r.row_click->first, r.row_click->second);
        s.layer_range_anchor = c.anchor;
        out.steps.push_back(select_set(c.selection));
        // Marks the click's selection as seen, so follow_selection does not expand ancestors for
        // it.
        s.layers_seen_selection = c.selection;
        out.reread_selection = true;
        out.end_text_edit = true;
    }
    if (r.empty_space_click)
        out.steps.push_back(Command{"select.none", json::Json::object(), CommandMode::ui});
    return out;
}

}  // namespace brendosta::ui
