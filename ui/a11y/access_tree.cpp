#include "ui/a11y/access_tree.h"

#include <cmath>
#include <memory>
#include <utility>

#include "base/number_text.h"
#include "engine/keys/key_chords.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;
using ui_support::WidgetMemory;

const WidgetId kRecordKey = ui_support::key_id("brendosta_a11y");
const WidgetId kTreeKey = ui_support::key_id("brendosta_a11y_tree");
const WidgetId kScreenReaderKey = ui_support::key_id("brendosta_a11y_screen_reader");
const WidgetId kFocusKey = ui_support::key_id("brendosta_focus");  // the toolkit's focused widget

constexpr std::string_view kSpace = " \t\n\r\f\v";

std::string_view trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(kSpace);
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(kSpace) - a + 1);
}

std::string_view trim_end(std::string_view s) {
    const std::size_t b = s.find_last_not_of(kSpace);
    return b == std::string_view::npos ? std::string_view() : s.substr(0, b + 1);
}

// "Save  Ctrl+S" as views of the text: the label and the shortcut (empty when there is none).
std::pair<std::string_view, std::string_view> split_views(std::string_view text) {
    const std::size_t at = text.find("  ");
    if (at != std::string_view::npos) {
        const std::string_view rest = trim(text.substr(at + 2));
        if (!rest.empty()) return {trim_end(text.substr(0, at)), rest};
    }
    return {text, {}};
}

// The common steps: the label recorded, then the node with bounds, label and role, or none. A name
// holds the label alone: a shortcut a caller left after two spaces becomes the node's key binding.
TreeNode* labelled(Ui& ui, const Response& r, std::string_view text, TreeRole role) {
    const auto [label, shortcut] = split_views(text);
    a11y_record_label(ui, r, label);
    TreeNode* node = frame_node(ui.memory(), r.id);
    if (!node) return nullptr;
    node->bounds = r.rect;
    if (!label.empty()) node->label.assign(label);
    node->role = role;
    if (!shortcut.empty()) node->shortcut.assign(shortcut);
    return node;
}

// The kind, then the hidden and locked words, written over `out`.
void describe_layer_row(std::string& out, std::string_view kind, bool hidden, bool locked) {
    out.assign(kind);
    if (hidden) out.append(", ").append(tr("hidden"));
    if (locked) out.append(", ").append(tr("locked"));
}

Toggled toggled(bool on) {
    return on ? Toggled::on : Toggled::off;
}

}  // namespace

AccessibilityRecord& a11y_record(WidgetMemory& memory) {
    return *memory.shared<AccessibilityRecord>(kRecordKey);
}

void set_screen_reader_running(WidgetMemory& memory, bool running) {
    memory.set(kScreenReaderKey, running);
}

bool screen_reader_running(const WidgetMemory& memory) {
    return memory.get<bool>(kScreenReaderKey).value_or(false);
}

namespace {

// The tree, whether it is built, and what lets a frame of the same widgets as the last reuse its nodes
// in place: while the frame's nodes come in last frame's order ("in step"), each is the node at the same
// place in the last order, found without a lookup. The first node out of step sends the nodes not built
// yet to the spares, and from there on nodes are found by id.
struct TreeStore {
    AccessTree tree;
    std::vector<TreeNode*> order_nodes;  // the nodes of `tree.order`
    std::vector<WidgetId> last_order;
    std::vector<TreeNode*> last_nodes;
    std::size_t cursor = 0;  // nodes of the last order built again in step
    bool in_step = false;
    std::vector<std::map<WidgetId, TreeNode>::node_type> spare;
};

TreeStore& tree_store(WidgetMemory& memory) {
    if (auto* held = memory.find<std::shared_ptr<TreeStore>>(kTreeKey)) return **held;
    return *memory.shared<TreeStore>(kTreeKey);
}

// Empties a reused node, keeping the capacity of its texts.
void reset_node(TreeNode& n) {
    n.role = TreeRole::button;
    n.label.clear();
    n.description.clear();
    n.value.clear();
    n.shortcut.clear();
    n.numeric.reset();
    n.level.reset();
    n.selected.reset();
    n.expanded.reset();
    n.toggled.reset();
    n.has_popup = false;
    n.disabled = false;
    n.bounds = {};
    n.clipped = false;
}

// The nodes of last frame not built again go to the spares: the tree holds this frame's only.
void leave_step(TreeStore& store) {
    if (!store.in_step) return;
    store.in_step = false;
    for (std::size_t i = store.cursor; i < store.last_order.size(); ++i)
        store.spare.push_back(store.tree.nodes.extract(store.last_order[i]));
    store.last_order.clear();
    store.last_nodes.clear();
}

}  // namespace

const AccessTree& frame_access_tree(WidgetMemory& memory) {
    TreeStore& store = tree_store(memory);
    leave_step(store);
    return store.tree;
}

namespace {
const WidgetId kClientActivation = ui_support::key_id("a11y_client_activation");
}  // namespace

void activate_for_client(WidgetMemory& memory, WidgetId id) {
    memory.set(kClientActivation, id);
}

void start_access_frame(WidgetMemory& memory) {
    // After the keyboard's activation of last frame was dropped, before any widget of this one.
    if (const std::optional<WidgetId> id = memory.get<WidgetId>(kClientActivation)) {
        ui_support::activate_from_keyboard(memory, *id, ui_support::KeyActivation::none);
        memory.remove<WidgetId>(kClientActivation);
    }
    AccessibilityRecord& r = a11y_record(memory);
    r.focused_label.clear();
    TreeStore& store = tree_store(memory);
    leave_step(store);
    // Every node in the tree is last frame's, in `last_order`.
    std::swap(store.last_order, store.tree.order);
    std::swap(store.last_nodes, store.order_nodes);
    store.tree.order.clear();
    store.order_nodes.clear();
    store.cursor = 0;
    store.in_step = true;
}

TreeNode* frame_node(WidgetMemory& memory, WidgetId id) {
    if (!access_tree_active(memory)) return nullptr;
    TreeStore& store = tree_store(memory);
    AccessTree& tree = store.tree;
    // A widget described by two builders in a row (a row, then its disabled state).
    if (!tree.order.empty() && tree.order.back() == id) return store.order_nodes.back();
    if (store.in_step) {
        if (store.cursor < store.last_order.size() && store.last_order[store.cursor] == id) {
            TreeNode* n = store.last_nodes[store.cursor++];
            reset_node(*n);
            tree.order.push_back(id);
            store.order_nodes.push_back(n);
            return n;
        }
        leave_step(store);
    }
    auto it = tree.nodes.lower_bound(id);
    if (it != tree.nodes.end() && it->first == id) return &it->second;
    if (store.spare.empty()) {
        it = tree.nodes.emplace_hint(it, id, TreeNode{});
    } else {
        auto node = std::move(store.spare.back());
        store.spare.pop_back();
        node.key() = id;
        reset_node(node.mapped());
        it = tree.nodes.insert(it, std::move(node));
    }
    tree.order.push_back(id);
    store.order_nodes.push_back(&it->second);
    return &it->second;
}

void a11y_record_label(Ui& ui, const Response& r, std::string_view text) {
    const std::string_view label = split_views(text).first;
    if (label.empty() || ui.focused() != r.id) return;
    AccessibilityRecord& rec = a11y_record(ui.memory());
    if (rec.focused_label != label) rec.focused_label = std::string(label);
}

bool focus_off_canvas(const WidgetMemory& memory) {
    const std::optional<WidgetId> focused = memory.get<WidgetId>(kFocusKey);
    if (!focused) return false;
    const auto held = memory.get<std::shared_ptr<AccessibilityRecord>>(kRecordKey);
    return !(held && *held && (*held)->canvas_id == focused);
}

bool focus_off_canvas(const Ui& ui) {
    return focus_off_canvas(const_cast<Ui&>(ui).memory());
}

std::string focused_control_label(const WidgetMemory& memory) {
    if (!memory.get<WidgetId>(kFocusKey)) return {};
    const auto held = memory.get<std::shared_ptr<AccessibilityRecord>>(kRecordKey);
    return held && *held ? (*held)->focused_label : std::string();
}

void a11y_button(Ui& ui, const Response& r, std::string_view label) {
    labelled(ui, r, label, TreeRole::button);
}

void a11y_button_with_shortcut(Ui& ui, const Response& r, std::string_view text) {
    labelled(ui, r, text, TreeRole::button);
}

void a11y_toggle_button(Ui& ui, const Response& r, std::string_view text, bool on) {
    if (TreeNode* n = labelled(ui, r, text, TreeRole::button)) n->toggled = toggled(on);
}

void a11y_tab(Ui& ui, const Response& r, std::string_view label, bool selected) {
    if (TreeNode* n = labelled(ui, r, label, TreeRole::tab)) n->selected = selected;
}

void a11y_link(Ui& ui, const Response& r, std::string_view label) {
    labelled(ui, r, label, TreeRole::link);
}

void a11y_text_input(Ui& ui, const Response& r, std::string_view label, std::string_view text) {
    if (TreeNode* n = labelled(ui, r, label, TreeRole::text_input)) n->value.assign(text);
}

void a11y_colour_well(Ui& ui, const Response& r, std::string_view label, std::string_view colour_text) {
    if (TreeNode* n = labelled(ui, r, label, TreeRole::colour_well)) n->value.assign(colour_text);
}

void a11y_checkbox(Ui& ui, const Response& r, std::string_view label, bool on) {
    if (TreeNode* n = labelled(ui, r, label, TreeRole::check_box)) n->toggled = toggled(on);
}

void a11y_list_option(Ui& ui, const Response& r, std::string_view label, bool selected) {
    if (TreeNode* n = labelled(ui, r, label, TreeRole::list_option)) n->selected = selected;
}

void a11y_status(Ui& ui, const Response& r, std::string_view label, std::string_view description) {
    if (TreeNode* n = labelled(ui, r, label, TreeRole::status)) n->description.assign(description);
}

void a11y_menu_item(Ui& ui, const Response& r, std::string_view label, std::optional<bool> checked,
                    std::string_view shortcut) {
    TreeNode* n = labelled(ui, r, label, checked ? TreeRole::check_menu_item : TreeRole::menu_item);
    if (!n) return;
    if (checked) n->toggled = toggled(*checked);
    if (engine::parse_chord(shortcut))
        n->shortcut = engine::format_shortcut(shortcut, true);
    else if (!shortcut.empty())
        n->description.assign(shortcut);
}

void a11y_layer_row(Ui& ui, const Response& r, std::string_view label, const LayerRowInfo& row) {
    TreeNode* n = labelled(ui, r, label, TreeRole::tree_item);
    if (!n) return;
    n->level = row.depth + 1;
    n->selected = row.selected;
    if (row.expanded) n->expanded = *row.expanded;
    describe_layer_row(n->description, row.kind, row.hidden, row.locked);
}

void a11y_disabled(Ui& ui, const Response& r) {
    if (TreeNode* n = frame_node(ui.memory(), r.id)) {
        n->bounds = r.rect;
        n->disabled = true;
    }
}

void a11y_node(WidgetMemory& memory, WidgetId id, TreeRole role, std::string_view label,
               ui_support::Rect bounds) {
    if (TreeNode* n = frame_node(memory, id)) {
        n->role = role;
        n->label.assign(label);
        n->bounds = bounds;
    }
}

}  // namespace brendosta::ui
