/*
 * Carries accessibility data both ways between the UI and the AT-SPI provider. Outward, a window's
 * frame end joins its access tree with the frame's plain nodes, compares that with the copy kept
 * for the window and publishes a snapshot of all windows when something differs. Inward, the
 * provider's callback stores published ids under a mutex and wakes the event loop; a later frame
 * start moves them to a waiting list, turns those of the drawn window back into widget ids and
 * queues input for them. Nothing is published until the provider, started on its own thread, is
 * running.
 */
#include "ui/a11y/atspi_bridge.h"

#include <algorithm>

#include "platform/threads.h"
#include "ui-support/native_window.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/atspi_snapshot.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

// A plain node as the tree holds it, written over `t` (whose texts keep their capacity).
void fill_tree_node(const AccessNode& n, TreeNode& t) {
    // `t` may still describe another node, so whatever the switch and the assignments below do not
    // set for every role is emptied first. A `selected` left from a tab would otherwise make the
    // next button compare as different.
    t.numeric.reset();
    t.level.reset();
    t.selected.reset();
    t.toggled.reset();
    t.description.clear();
    t.disabled = false;
    t.clipped = false;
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
            // Tests whether a check state exists, not whether it is on: an item with `checked` set
            // to false is still a check menu item, and gets `toggled` off below.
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
}

TreeNode tree_node_of(const AccessNode& n) {
    TreeNode t;
    fill_tree_node(n, t);
    return t;
}

}  // namespace

AtspiBridge::~AtspiBridge() {
    // Joined before the stop, because the thread may still be inside `provider_.start`; destroying
    // a joinable std::thread would also end the program.
    if (starter_.joinable()) starter_.join();
    provider_.stop();
}

void AtspiBridge::start(std::optional<std::string> bus_address) {
    // The thread stays joinable until the destructor, so a second call does nothing, even when the
    // first found no listening client and returned early.
    if (starter_.joinable()) return;
    starter_ = std::thread([this, bus_address = std::move(bus_address)] {
        platform::set_current_thread_name("atspi-start");
        // A forced address skips the status query, so `screen_reader_` then keeps its initial
        // false.
        if (!bus_address) {
            const auto status = platform::read_accessibility_status(std::nullopt);
            if (!status || !(status->enabled || status->screen_reader)) return;
            screen_reader_ = status->screen_reader;
        }
        provider_.start(
            [this](std::uint64_t widget, std::int32_t action) {
                if (action != 0) return;
                {
                    // Guards `clicks_` against frame_start, which empties it on the UI thread. The
                    // block ends the lock before the event loop is woken.
                    const std::lock_guard lock(mutex_);
                    clicks_.push_back(widget);
                }
                ui_support::wake_event_loop();
            },
            bus_address);
        // Brings on a frame, so that frame_start sees the running provider and turns the access
        // tree on even when no input arrives.
        if (provider_.running()) ui_support::wake_event_loop();
    });
}

std::vector<ui_support::InputEvent> click_events(ui_support::Rect b) {
    // A rectangle from (10, 20) to (30, 60) gives (20, 40). The move comes first so that the
    // pointer is at the centre before the press, and the press and release copy its position.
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
    {
        // New clicks go behind those already waiting, which keeps the order in which clients
        // asked; the lock is not held while they are acted on.
        const std::lock_guard lock(mutex_);
        waiting_.insert(waiting_.end(), clicks_.begin(), clicks_.end());
        clicks_.clear();
    }
    trees_.take_actions(app, memory, waiting_);
}

void queue_client_actions(AppState& app, ui_support::WidgetMemory& memory,
                          std::span<const std::uint64_t> ids) {
    queue_client_actions(app, memory, frame_access_tree(memory), ids);
}

void queue_client_actions(AppState& app, ui_support::WidgetMemory& memory, const AccessTree& tree,
                          std::span<const std::uint64_t> ids) {
    for (std::uint64_t id : ids) {
        const auto it = tree.nodes.find(id);
        if (it == tree.nodes.end() || it->second.disabled) continue;
        // A pointer click at a scrolled-out node's centre could reach whatever else is drawn
        // there, so the widget is activated by id instead.
        if (it->second.clipped) {
            activate_for_client(memory, id);
            continue;
        }
        for (ui_support::InputEvent& e : click_events(it->second.bounds))
            app.pending_input.push_back(std::move(e));
    }
}

namespace {

// The frame's access tree into `tree`, then the widgets that announced only a plain node, after those
// built for it. Assigned over last frame's tree, it reuses its nodes and texts.
void join_frame_tree(ui_support::WidgetMemory& memory, AccessTree& tree) {
    // The assignment also drops the plain nodes joined in earlier frames, so those that are gone
    // do not linger.
    tree = frame_access_tree(memory);
    for (const auto& [id, node] : accessibility_frame(memory).nodes) {
        // same_as_joined skips the same role. The two tests must agree, or a steady frame would
        // look changed each time.
        if (node.role == AccessRole::label) continue;
        const auto at = tree.nodes.lower_bound(id);
        // A built node wins over a plain one with the same id. Otherwise `at` is the place where
        // the id belongs and serves as the insertion hint.
        if (at != tree.nodes.end() && at->first == id) continue;
        tree.nodes.emplace_hint(at, id, tree_node_of(node));
        tree.order.push_back(id);
    }
}

// Whether `kept` is what join_frame_tree would make of this frame, walking the frame's nodes, its plain
// nodes and the kept ones together in id order, without copying any.
bool same_as_joined(ui_support::WidgetMemory& memory, const AccessTree& kept, TreeNode& scratch) {
    const AccessTree& built = frame_access_tree(memory);
    // The size test must come first, since std::equal with one end given would read past a shorter
    // `kept.order`.
    if (kept.order.size() < built.order.size() ||
        !std::equal(built.order.begin(), built.order.end(), kept.order.begin()))
        return false;
    auto k = kept.nodes.begin();
    auto b = built.nodes.begin();
    std::size_t joined = built.order.size();  // where the plain nodes start in the reading order
    // Advances `b` and `k` together over the built nodes with ids below `stop`, or over all the
    // rest with `to_end`, when `stop` is ignored.
    const auto same_built_until = [&](ui_support::WidgetId stop, bool to_end) {
        for (; b != built.nodes.end() && (to_end || b->first < stop); ++b, ++k)
            if (k == kept.nodes.end() || k->first != b->first || !(k->second == b->second)) return false;
        return true;
    };
    // With built ids 2 and 5, plain ids 3 and 5 and kept ids 2, 3 and 5, the walk matches 2 as
    // built, 3 as plain, passes over the plain 5 and matches the built 5 in the final call.
    // `joined` goes from 2 to 3, the length of the kept order.
    for (const auto& [id, node] : accessibility_frame(memory).nodes) {
        if (node.role == AccessRole::label) continue;
        if (!same_built_until(id, false)) return false;
        if (b != built.nodes.end() && b->first == id) continue;  // the built node stands for it
        if (k == kept.nodes.end() || k->first != id || joined == kept.order.size() ||
            kept.order[joined] != id)
            return false;
        fill_tree_node(node, scratch);
        if (!(k->second == scratch)) return false;
        ++k;
        ++joined;
    }
    // Kept nodes left over at the end belong to widgets that have disappeared, so both the map and
    // the order must be used up.
    return same_built_until(0, true) && k == kept.nodes.end() && joined == kept.order.size();
}

}  // namespace

std::uint64_t WindowAccessTrees::published_widget(std::uint64_t serial, ui_support::WidgetId id) {
    // XOR lets take_actions use this one function in both directions: 12 ^ 10 is 6, and 6 ^ 10 is
    // 12 again.
    return id ^ window_viewport_id(serial);
}

bool WindowAccessTrees::frame_end(const AppState& app, ui_support::WidgetMemory& memory, std::string title,
                                  float ppp) {
    bool changed =
        std::erase_if(windows_, [&](const Window& w) {
            return w.serial != 0 && std::none_of(app.windows.begin(), app.windows.end(),
                                                 [&](const WindowRecord& r) { return r.id == w.serial; });
        }) != 0;
    const std::uint64_t serial = app.current_window;
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.serial == serial; });
    if (it == windows_.end()) {
        // The main window first, the others in the order they were first drawn.
        it = windows_.insert(serial == 0 ? windows_.begin() : windows_.end(), Window{});
        it->serial = serial;
        changed = true;
    }
    // A window added or dropped settles the answer, so the comparison is skipped and the tree is
    // joined anew.
    if (changed || !same_as_joined(memory, it->tree, scratch_)) {
        join_frame_tree(memory, it->tree);
        changed = true;
    }
    static const ui_support::WidgetId focus_key = ui_support::key_id("brendosta_focus");
    const std::optional<ui_support::WidgetId> focused = memory.get<ui_support::WidgetId>(focus_key);
    if (it->title != title || it->focused != focused || it->ppp != ppp) {
        it->title = std::move(title);
        it->focused = focused;
        it->ppp = ppp;
        changed = true;
    }
    // Only this reference is let go; whoever still holds the earlier snapshot keeps it alive.
    if (changed) published_.reset();
    return changed;
}

std::shared_ptr<const platform::AtspiTree> WindowAccessTrees::published() {
    if (!published_) published_ = std::make_shared<const platform::AtspiTree>(snapshot());
    return published_;
}

platform::AtspiTree WindowAccessTrees::snapshot() const {
    std::vector<AtspiWindowTree> shown;
    shown.reserve(windows_.size());
    // The entries point into `windows_` and view its titles, so they are valid only while the list
    // is unchanged, here until the snapshot is built.
    for (const Window& w : windows_)
        shown.push_back({&w.tree, w.title, w.focused, w.ppp, window_viewport_id(w.serial)});
    return atspi_snapshot(shown);
}

void WindowAccessTrees::take_actions(AppState& app, ui_support::WidgetMemory& memory,
                                     std::vector<std::uint64_t>& actions) {
    const std::uint64_t serial = app.current_window;
    const auto here =
        std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.serial == serial; });
    std::vector<std::uint64_t> mine;
    // The mix is its own inverse: mixing a published id again gives the widget back.
    std::erase_if(actions, [&](std::uint64_t published) {
        const std::uint64_t widget = published_widget(serial, published);
        // True removes the action from the list. A window with no kept tree yet takes nothing, and
        // its actions stay only if another window's tree has them.
        if (here != windows_.end() && here->tree.nodes.contains(widget)) {
            mine.push_back(widget);
            return true;
        }
        // Kept for the window that has the widget.
        return std::none_of(windows_.begin(), windows_.end(), [&](const Window& w) {
            return w.tree.nodes.contains(published_widget(w.serial, published));
        });
    });
    // The kept tree is passed rather than the one in memory because it also holds the joined plain
    // nodes.
    if (here != windows_.end()) queue_client_actions(app, memory, here->tree, mine);
}

void AtspiBridge::frame_end(const AppState& app, ui_support::WidgetMemory& memory,
                            std::string_view window_title, float ppp) {
    // No tree is kept before the provider runs, so the first frame that ends afterwards adds its
    // window, counts as changed and is published.
    if (!provider_.running()) return;
    if (trees_.frame_end(app, memory, std::string(window_title), ppp)) provider_.publish(trees_.published());
}

}  // namespace brendosta::ui
