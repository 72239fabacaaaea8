#pragma once
// The comments interface's state of one window: the open thread, reply text, mention suggestions, message
// edit and pin drag. Nothing here is saved; it lasts as long as the window.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui-support/widget_memory.h"

namespace brendosta::ui {

inline constexpr std::size_t kMaxMentionCandidates = 6;

// The suggestions of the one text box that shows them.
struct MentionState {
    std::vector<std::string> candidates;  // at most kMaxMentionCandidates
    ui_support::WidgetId box = 0;         // 0: none
    std::size_t start = 0, end = 0;       // bytes: the '@' to the cursor
    std::size_t highlighted = 0;
    // The '@' whose list Escape dismissed, and its box.
    ui_support::WidgetId dismissed_box = 0;
    std::size_t dismissed_at = 0;

    bool shown() const { return box != 0 && !candidates.empty(); }
    bool shown_in(ui_support::WidgetId b) const { return box == b && !candidates.empty(); }
    void clear() { *this = MentionState{}; }
};

// The message being edited: index 0 is the thread's first message, k ≥ 1 its reply k − 1.
struct MessageEdit {
    std::uint64_t thread = 0;
    std::size_t index = 0;
    std::string text;
    bool operator==(const MessageEdit&) const = default;
};

// The pointer shape pins ask for: none off pins, zoom-in over a cluster, the hand over a pin, grabbing
// while one moves.
enum class PinCursor : std::uint8_t { none, zoom_in, pointing_hand, grabbing };

enum class PinDragPhase : std::uint8_t { none, pressed, moving };

// The pin under a pressed primary button; positions in screen points.
struct PinDrag {
    std::uint64_t thread = 0;
    float press_x = 0, press_y = 0;
    float grab_x = 0, grab_y = 0;  // press point minus the pin's anchor corner
    float x = 0, y = 0;            // the pin's anchor corner now
    bool movable = false;          // the user's own thread
    PinDragPhase phase = PinDragPhase::none;
};

// What the last frame's pins were made from: while the document's threads and pages, the page, filter,
// user, open thread and pin drag stay, the listing is kept (an edit of the layers only places the pins
// anchored to layers again); while the clustered pins keep their threads and points and the zoom stays,
// the clusters survive pans and new listings, and when a few pins move, come or go under the same view
// they are made again from the last ones. Compared with everything they depend on each frame, so a
// stale one is never used; a copy starts empty.
class PinMemory {
  public:
    struct Store;
    PinMemory();
    ~PinMemory();
    PinMemory(const PinMemory&);
    PinMemory& operator=(const PinMemory&);
    Store& store() const;

  private:
    mutable std::unique_ptr<Store> store_;
};

struct CommentUiState {
    std::optional<std::uint64_t> open_thread;
    // The open thread's unsent reply: kept while that thread is closed and reopened.
    std::string reply_text;
    MentionState mentions;
    std::optional<MessageEdit> edit;
    PinDrag pin_drag;
    PinCursor pin_cursor = PinCursor::none;  // this frame's, for the canvas's pointer
    PinMemory pin_memory;
    // Set by keyboard stepping: the panel scrolls the open row into view once.
    bool scroll_to_open = false;
    // Set by keyboard stepping and automation: the reply box takes the keyboard focus when next drawn,
    // with its cursor at this character index.
    std::optional<std::size_t> focus_reply_at;
};

}  // namespace brendosta::ui
