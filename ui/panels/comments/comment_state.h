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
#include "ui/state/comment_ui_state.h"

namespace brendosta::engine {
struct Session;
}

namespace brendosta::ui {

struct AppState;
struct InterfaceSettings;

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
