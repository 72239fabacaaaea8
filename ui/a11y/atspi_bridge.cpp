#include "ui/a11y/atspi_bridge.h"

#include "platform/threads.h"
#include "ui-support/native_window.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/atspi_snapshot.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

TreeNode tree_node_of(const AccessNode& n) {
    TreeNode t;
    switch (n.role) {
        case AccessRole::button:
        case AccessRole::toggle_button:
        case AccessRole::label:
            t.role = TreeRole::button;
            break;
        case AccessRole::checkbox:
            t.role = TreeRole::check_box;
            break;
        case AccessRole::radio:
            t.role = TreeRole::radio_button;
            break;
        case AccessRole::number_field:
            t.role = TreeRole::spin_button;
            break;
        case AccessRole::text_field:
            t.role = TreeRole::text_input;
            break;
        case AccessRole::menu_item:
            t.role = n.checked ? TreeRole::check_menu_item : TreeRole::menu_item;
            break;
        case AccessRole::region:
        case AccessRole::toolbar:
            t.role = TreeRole::pane;
            break;
        case AccessRole::tab:
            t.role = TreeRole::tab;
            t.selected = n.checked;
            break;
        case AccessRole::tree_item:
            t.role = TreeRole::tree_item;
            t.selected = n.checked;
            break;
    }
    t.label = n.name;
    t.value = n.value;
    t.shortcut = n.shortcut;
    t.bounds = n.bounds;
    t.expanded = n.expanded;
    t.has_popup = n.has_popup;
    if (n.checked && n.role != AccessRole::tab && n.role != AccessRole::tree_item)
        t.toggled = *n.checked ? Toggled::on : Toggled::off;
    return t;
}

}  // namespace

AtspiBridge::~AtspiBridge() {
    if (starter_.joinable()) starter_.join();
    provider_.stop();
}

void AtspiBridge::start(std::optional<std::string> bus_address) {
    if (starter_.joinable()) return;
    starter_ = std::thread([this, bus_address = std::move(bus_address)] {
        platform::set_current_thread_name("atspi-start");
        if (!bus_address) {
            const auto status = platform::read_accessibility_status(std::nullopt);
            if (!status || !(status->enabled || status->screen_reader)) return;
            screen_reader_ = status->screen_reader;
        }
        provider_.start(
            [this](std::uint64_t widget, std::int32_t action) {
                if (action != 0) return;
                {
                    const std::lock_guard lock(mutex_);
                    clicks_.push_back(widget);
                }
                ui_support::wake_event_loop();
            },
            bus_address);
        if (provider_.running()) ui_support::wake_event_loop();
    });
}

std::vector<ui_support::InputEvent> click_events(ui_support::Rect b) {
    const float x = (b.x0 + b.x1) / 2, y = (b.y0 + b.y1) / 2;
    ui_support::InputEvent move;
    move.kind = ui_support::InputEvent::Kind::pointer_move;
    move.x = x;
    move.y = y;
    ui_support::InputEvent press = move;
    press.kind = ui_support::InputEvent::Kind::button;
    press.index = 0;
    press.down = true;
    ui_support::InputEvent release = press;
    release.down = false;
    return {move, press, release};
}

void AtspiBridge::frame_start(AppState& app, ui_support::WidgetMemory& memory) {
    if (provider_.running() != access_tree_active(memory))
        set_access_tree_active(memory, provider_.running());
    set_screen_reader_running(memory, screen_reader_ && provider_.running());
    std::vector<std::uint64_t> clicks;
    {
        const std::lock_guard lock(mutex_);
        clicks.swap(clicks_);
    }
    queue_client_actions(app, memory, clicks);
}

void queue_client_actions(AppState& app, ui_support::WidgetMemory& memory,
                          std::span<const std::uint64_t> ids) {
    const AccessTree& tree = access_tree(memory);
    for (std::uint64_t id : ids) {
        const auto it = tree.nodes.find(id);
        if (it == tree.nodes.end() || it->second.disabled) continue;
        if (it->second.clipped) {
            activate_for_client(memory, id);
            continue;
        }
        for (ui_support::InputEvent& e : click_events(it->second.bounds))
            app.pending_input.push_back(std::move(e));
    }
}

platform::AtspiTree frame_atspi_tree(ui_support::WidgetMemory& memory, AccessTree& scratch,
                                     std::string_view window_title, float ppp) {
    const std::optional<ui_support::WidgetId> focused =
        memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    // Widgets that announced only the frame's plain nodes join the tree after those built for it. The
    // assignment reuses the scratch tree's nodes and texts.
    scratch = access_tree(memory);
    for (const auto& [id, node] : accessibility_frame(memory).nodes) {
        if (node.role == AccessRole::label) continue;
        const auto at = scratch.nodes.lower_bound(id);
        if (at != scratch.nodes.end() && at->first == id) continue;
        scratch.nodes.emplace_hint(at, id, tree_node_of(node));
        scratch.order.push_back(id);
    }
    return atspi_snapshot(scratch, window_title, focused, ppp);
}

void AtspiBridge::frame_end(ui_support::WidgetMemory& memory, std::string_view window_title, float ppp) {
    if (!provider_.running()) return;
    provider_.publish(frame_atspi_tree(memory, scratch_, window_title, ppp));
}

}  // namespace brendosta::ui
