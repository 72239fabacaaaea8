#pragma once
// The editor's link to the AT-SPI provider: started off the UI thread when the session's accessibility
// status says a client listens, it turns the access tree on, publishes each frame's tree at the frame's
// end and turns a client's action on a widget into a click at its centre in the next frames.

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/atspi.h"
#include "ui/a11y/access_tree.h"
#include "ui/app_state.h"

namespace brendosta::ui {

class AtspiBridge {
  public:
    AtspiBridge() = default;
    ~AtspiBridge();
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;

    // Looks for a listening client on a thread of its own; `bus_address` forces the accessibility bus.
    void start(std::optional<std::string> bus_address = std::nullopt);
    // At the start of a frame: the tree on while the provider runs, and the clicks clients asked for.
    void frame_start(AppState& app, ui_support::WidgetMemory& memory);
    // At the end of a frame: the frame's tree to the provider.
    void frame_end(ui_support::WidgetMemory& memory, std::string_view window_title, float ppp);
    bool running() const { return provider_.running(); }

  private:
    platform::AtspiProvider provider_;
    AccessTree scratch_;  // the frame's tree with the plain nodes joined, its storage kept across frames
    std::thread starter_;
    std::mutex mutex_;
    std::vector<std::uint64_t> clicks_;  // widget ids
    std::atomic<bool> screen_reader_{false};
};

// The pointer events of a click at the centre of `bounds` (points).
std::vector<ui_support::InputEvent> click_events(ui_support::Rect bounds);
// Clients' actions on the widgets `ids` of last frame's tree: a click at a node's centre, or for a node
// scrolled out of view its activation by id; disabled nodes and unknown ids are passed over.
void queue_client_actions(AppState& app, ui_support::WidgetMemory& memory,
                          std::span<const std::uint64_t> ids);

// What the provider gets at a frame's end: the access tree, then the widgets that announced only a plain
// node, in the order of their ids. `scratch` is overwritten; kept from frame to frame it reuses its
// storage.
platform::AtspiTree frame_atspi_tree(ui_support::WidgetMemory& memory, AccessTree& scratch,
                                     std::string_view window_title, float ppp);

}  // namespace brendosta::ui
