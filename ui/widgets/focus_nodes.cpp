/*
 * Collects the accessible nodes and the focus ring that widgets report in a frame, and works out
 * arrow-key moves within a region. The record and a pool of used map nodes live in the widget
 * memory. start_accessibility_frame has to run before the frame's widgets, as it moves the old
 * nodes to the pool, from which record_node takes them back. Names given by a widget or a tooltip
 * pass through one step that splits off a shortcut.
 */
#include "ui/widgets/focus_nodes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace brendosta::ui {
namespace {

const ui_support::WidgetId kA11y = ui_support::key_id("brendosta_a11y");
const ui_support::WidgetId kSpareNodes = ui_support::key_id("brendosta_a11y_spare");

// The map nodes of earlier frames, reused by the next frame's widgets.
using SpareNodes = std::vector<std::map<ui_support::WidgetId, AccessNode>::node_type>;

SpareNodes& spare_nodes(ui_support::WidgetMemory& memory) {
    if (auto* held = memory.find<std::shared_ptr<SpareNodes>>(kSpareNodes)) return **held;
    return *memory.shared<SpareNodes>(kSpareNodes);
}

const ui_support::WidgetId kTreeActive = ui_support::key_id("brendosta_a11y_tree_active");

constexpr std::string_view kSpace = " \t\n\r\f\v";

// A name holds the label alone: a tooltip's shortcut after two spaces ("Use as mask  Ctrl+Alt+M") is the
// node's key binding, which a screen reader tells apart from the name.
void take_shortcut_from_name(AccessNode& node) {
    const std::size_t at = node.name.find("  ");
    if (at == std::string::npos) return;
    const std::size_t from = node.name.find_first_not_of(kSpace, at);
    if (from == std::string::npos) return;
    const std::size_t to = node.name.find_last_not_of(kSpace);
    // In "Use as mask  Ctrl+Alt+M" the gap is at 11, the shortcut runs from 13 to 22 and the name
    // is cut to 11 characters. A shortcut the node already has is kept, yet the name is still cut.
    if (node.shortcut.empty()) node.shortcut = node.name.substr(from, to - from + 1);
    const std::size_t end = node.name.find_last_not_of(kSpace, at);
    node.name.resize(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

void set_access_tree_active(ui_support::WidgetMemory& memory, bool active) {
    memory.set(kTreeActive, active);
}

bool access_tree_active(const ui_support::WidgetMemory& memory) {
    return memory.get<bool>(kTreeActive).value_or(false);
}

AccessibilityFrame& accessibility_frame(ui_support::WidgetMemory& memory) {
    if (auto* held = memory.find<std::shared_ptr<AccessibilityFrame>>(kA11y)) return **held;
    return *memory.shared<AccessibilityFrame>(kA11y);
}

void start_accessibility_frame(ui_support::WidgetMemory& memory) {
    AccessibilityFrame& frame = accessibility_frame(memory);
    SpareNodes& spare = spare_nodes(memory);
    spare.reserve(spare.size() + frame.nodes.size());
    // Extracting hands over the allocated map nodes, so new ones are needed only when a frame
    // records more than the pool holds. The same memory later carries another widget's data: a
    // reference to a node must not outlive its frame.
    while (!frame.nodes.empty())
        spare.push_back(frame.nodes.extract(frame.nodes.begin()));
    frame.focus_ring.reset();
    frame.self_drawn_focus_id.reset();
}

void a11y_mark_self_drawn_focus(ui_support::Ui& ui, const ui_support::Response& r) {
    if (ui.focused() == r.id) accessibility_frame(ui.memory()).self_drawn_focus_id = r.id;
}

void name_by_tooltip(ui_support::Ui& ui, ui_support::WidgetId id, const ui_support::Response& response,
                     std::string_view tooltip) {
    if (tooltip.empty()) return;
    if (response.hovered) ui.set_tooltip(id, tooltip);
    const ui_support::FocusTargets* targets = ui_support::find_focus_targets(ui.memory());
    if (!targets) return;
    // Both lists of this frame's targets count, so the control must be registered in one before
    // this call; a control in neither can show its tooltip but gets no node here.
    const bool reached =
        std::any_of(targets->now.begin(), targets->now.end(), [&](const auto& t) { return t.id == id; }) ||
        std::any_of(targets->layered_now.begin(), targets->layered_now.end(),
                    [&](const auto& t) { return t.id == id; });
    if (!reached) return;
    auto& nodes = accessibility_frame(ui.memory()).nodes;
    if (const auto it = nodes.find(id); it != nodes.end()) {
        // A node that only repeats its value (a drop-down showing its choice) takes the tooltip's name.
        if (it->second.name.empty() || it->second.name == it->second.value) {
            // A drop-down whose name and value are both "Normal", with the tooltip "Blend mode
            // B", is named "Blend mode" and takes B as its shortcut if it has none; its value
            // stays.
            it->second.name = tooltip;
            take_shortcut_from_name(it->second);
        }
        return;
    }
    record_node(ui.memory(), id,
                AccessNode{AccessRole::button, std::string(tooltip), {}, {}, {}, response.rect});
}

// A second node for the same id within a frame replaces the first as a whole, so the last caller
// wins. lower_bound gives both the match and the place to insert.
void record_node(ui_support::WidgetMemory& memory, ui_support::WidgetId id, AccessNode node) {
    take_shortcut_from_name(node);
    auto& nodes = accessibility_frame(memory).nodes;
    const auto at = nodes.lower_bound(id);
    if (at != nodes.end() && at->first == id) {
        at->second = std::move(node);
        return;
    }
    SpareNodes& spare = spare_nodes(memory);
    if (spare.empty()) {
        nodes.emplace_hint(at, id, std::move(node));
        return;
    }
    auto reused = std::move(spare.back());
    spare.pop_back();
    reused.key() = id;
    reused.mapped() = std::move(node);
    nodes.insert(at, std::move(reused));
}

void record_focus_ring(ui_support::WidgetMemory& memory, const std::array<std::uint8_t, 16>& identity,
                       const ui_support::Response& response) {
    if (!response.has_focus) return;
    const ui_support::Rect& r = response.rect;
    accessibility_frame(memory).focus_ring =
        FocusRing{response.id, identity, {r.x0 - 4, r.y0 - 4, r.x1 + 4, r.y1 + 4}};
}

std::optional<ui_support::WidgetId> move_focus_in_region(std::span<const FocusItem> items,
                                                         std::optional<ui_support::WidgetId> focused,
                                                         int step) {
    if (items.empty()) return std::nullopt;
    std::optional<std::size_t> at;
    if (focused)
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id == *focused) at = i;
    // Focus from outside the region enters at the near end: the last item going left, the first
    // going right.
    if (!at) return step < 1 ? items.back().id : items.front().id;
    const ui_support::Rect& f = items[*at].rect;
    const ui_support::Point centre{(f.x0 + f.x1) / 2, (f.y0 + f.y1) / 2};
    const auto n = static_cast<long>(items.size());
    long i = static_cast<long>(*at);
    for (long k = 0; k < n; ++k) {
        // Adding n keeps the index from going negative: from 0 with step -1 among 5 items, (-1 % 5
        // + 5) % 5 is 4. With single steps the nth try comes back to the focused item, whose
        // rectangle holds its own centre, so a lone item yields none.
        i = ((i + step) % n + n) % n;
        if (!items[static_cast<std::size_t>(i)].rect.contains(centre))
            return items[static_cast<std::size_t>(i)].id;
    }
    return std::nullopt;
}

}  // namespace brendosta::ui
