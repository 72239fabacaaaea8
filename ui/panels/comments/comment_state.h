#pragma once
// The comments interface's state of one window (open thread, reply text, mention suggestions, message
// edit, pin drag) and the small helpers every piece of it shares: the user's name, filter names and
// labels, relative times, avatar colours, the arguments that name a message and the reply box id.
// Nothing here is saved; it lasts as long as the window. The new-comment draft is AppState's
// `comment_draft`; the filter, sort and search texts are its interface settings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/comment/comment_refs.h"
#include "json/value.h"
#include "model/comments.h"
#include "ui-support/galley.h"
#include "ui-support/widget_memory.h"

namespace brendosta::engine {
struct Session;
}

namespace brendosta::ui {

struct AppState;
struct InterfaceSettings;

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

// ---- Opening and closing

// Makes the thread the open one; the reply text is emptied unless that thread was already open. Drops
// the new-comment draft and the message edit and empties the mentions.
void comment_draft_begin(AppState& app, std::uint64_t thread);
// Closes the open thread and drops the draft, the edit and the mentions; the reply text stays.
void comment_draft_reset(AppState& app);
// Closes everything, then opens an empty new-comment draft at the page point.
void start_comment_draft_at(AppState& app, double x, double y);

// ---- Names and settings

// The trimmed name preference, "You" when it is empty.
std::string comment_user_name(const engine::Session& s);

struct CommentFilterInfo {
    engine::CommentFilter filter;
    std::string_view name;   // in command parameters and reports
    std::string_view label;  // English key
};
inline constexpr std::array<CommentFilterInfo, 5> kCommentFilters = {{
    {engine::CommentFilter::all, "all", "All comments"},
    {engine::CommentFilter::open, "open", "Open"},
    {engine::CommentFilter::resolved, "resolved", "Resolved"},
    {engine::CommentFilter::mine, "mine", "Only your threads"},
    {engine::CommentFilter::unread, "unread", "Unread"},
}};
std::string_view comment_filter_name(engine::CommentFilter f);
std::string_view comment_filter_label(engine::CommentFilter f);
// The panel's settings as the listing reads them; an unknown filter name is Open.
engine::CommentFilter comment_filter_setting(const InterfaceSettings& settings);
bool comment_sort_by_page(const InterfaceSettings& settings);
void set_comment_filter(InterfaceSettings& settings, engine::CommentFilter f);
void set_comment_sort_by_page(InterfaceSettings& settings, bool by_page);

// ---- Helpers

// Relative times of `t` (seconds since 1970) at `now`; empty for 0 and for a time after now.
std::string short_relative_time(std::uint64_t t, std::uint64_t now);
std::string format_relative_time(std::uint64_t t, std::uint64_t now);
// The same at the system clock.
std::string short_relative_time(std::uint64_t t);
std::string format_relative_time(std::uint64_t t);

// A person's avatar colour, the same everywhere the person shows.
ui_support::Colour author_color(std::string_view name);
inline constexpr ui_support::Colour kCommentAccent{0, 135, 95, 255};

// {id} for the first message (index 0), {id, reply: index − 1} for a reply.
json::Json comment_ref_args(std::uint64_t thread, std::size_t index);
ui_support::WidgetId comment_reply_id(std::uint64_t thread);

// ---- Pins

// What a pin shows and how it behaves, for one thread at a screen point (its anchor corner).
struct PinInfo {
    std::string author;
    std::uint64_t id = 0;
    float x = 0, y = 0;
    bool resolved = false;
    bool unread = false;  // the thread tracks readers and the user is not one
    bool mine = false;    // the first message is the user's, byte for byte
    bool operator==(const PinInfo&) const = default;
};
PinInfo comment_pin_record(const model::Comment& thread, std::string_view user, float x, float y);

}  // namespace brendosta::ui
