#pragma once
// The editor's link to the AT-SPI provider: started off the UI thread when the session's accessibility
// status says a client listens, it turns the access tree on, publishes the last tree of every window at
// each frame's end and turns a client's action on a widget into a click at its centre in the next frames
// of the window that shows it.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/atspi.h"
#include "ui/a11y/access_tree.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The access trees of every window's last frame, published together (one frame per window, the main
// window first) and matched with the clients' actions. A widget is published as its id mixed with its
// window's viewport id, so that the same control in two windows stays two objects.
class WindowAccessTrees {
  public:
    static std::uint64_t published_widget(std::uint64_t serial, ui_support::WidgetId id);
    // The window being drawn ended its frame: its tree (with the plain nodes of the frame joined), title,
    // focused widget and scale are kept; windows no longer open are forgotten. True when what a client
    // sees differs from the last frames': a steady frame only compares and keeps what it had.
    bool frame_end(const AppState& app, ui_support::WidgetMemory& memory, std::string title, float ppp);
    platform::AtspiTree snapshot() const;
    // The snapshot of every window, made again only after a frame changed it.
    std::shared_ptr<const platform::AtspiTree> published();
    // At the start of a window's frame: the actions on its widgets (published values) become its input
    // and leave the list; the others wait for their window, or go when no open window has them.
    void take_actions(AppState& app, ui_support::WidgetMemory& memory, std::vector<std::uint64_t>& actions);

  private:
    struct Window {
        std::uint64_t serial = 0;
        AccessTree tree;
        std::string title;
        std::optional<ui_support::WidgetId> focused;
        float ppp = 1;
    };
    std::vector<Window> windows_;
    std::shared_ptr<const platform::AtspiTree> published_;
    TreeNode scratch_;  // a plain node as the tree holds it, for comparing
};

class AtspiBridge {
  public:
    AtspiBridge() = default;
    ~AtspiBridge();
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;

    // Looks for a listening client on a thread of its own; `bus_address` forces the accessibility bus.
    void start(std::optional<std::string> bus_address = std::nullopt);
    // At the start of a window's frame: the tree on while the provider runs, and the clicks clients
    // asked for on that window's widgets.
    void frame_start(AppState& app, ui_support::WidgetMemory& memory);
    // At the end of a window's frame: every window's last tree to the provider.
    void frame_end(const AppState& app, ui_support::WidgetMemory& memory, std::string_view window_title,
                   float ppp);
    bool running() const { return provider_.running(); }

  private:
    platform::AtspiProvider provider_;
    std::thread starter_;
    std::mutex mutex_;
    std::vector<std::uint64_t> clicks_;   // published widget values
    std::vector<std::uint64_t> waiting_;  // clicks for a window not drawn yet (UI thread only)
    WindowAccessTrees trees_;
    std::atomic<bool> screen_reader_{false};
};

// The pointer events of a click at the centre of `bounds` (points).
std::vector<ui_support::InputEvent> click_events(ui_support::Rect bounds);
// Clients' actions on the widgets `ids` of a frame's tree (last frame's in the memory when none is
// given): a click at a node's centre, or for a node scrolled out of view its activation by id; disabled
// nodes and unknown ids are passed over.
void queue_client_actions(AppState& app, ui_support::WidgetMemory& memory,
                          std::span<const std::uint64_t> ids);
void queue_client_actions(AppState& app, ui_support::WidgetMemory& memory, const AccessTree& tree,
                          std::span<const std::uint64_t> ids);

}  // namespace brendosta::ui
