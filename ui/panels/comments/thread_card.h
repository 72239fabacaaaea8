#pragma once
// The thread card's pieces as values: the pending action each click writes, the header's resolve
// toggle, a message's buttons and menus, the thread menu, the reaction picker and chips, the message
// header's age, and the reply and edit submissions; and carrying a pending action out. The drawing lives
// in thread_card_draw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "model/comments.h"

namespace brendosta::ui {

struct AppState;

// ---- The pending action of an open card; the last click of a frame wins.

struct CloseCard {
    bool operator==(const CloseCard&) const = default;
};
struct RunCommand {
    std::string id;
    json::Json params = json::Json::object();
    bool operator==(const RunCommand& o) const { return id == o.id && json::json_value_eq(params, o.params); }
};
struct CopyLink {
    bool operator==(const CopyLink&) const = default;
};
struct MarkUnread {
    bool operator==(const MarkUnread&) const = default;
};
struct EditMessage {
    std::size_t index = 0;
    std::string text;
    bool operator==(const EditMessage&) const = default;
};
using ThreadAction = std::variant<CloseCard, RunCommand, CopyLink, MarkUnread, EditMessage>;

// ---- Header

struct ResolveToggle {
    bool selected = false;
    std::string_view tooltip;  // English key
    ThreadAction click;
};
ResolveToggle resolve_toggle(std::uint64_t thread, bool resolved);

// ---- Thread menu

struct CardMenuEntry {
    std::string_view label;  // English key
    ThreadAction action;
};
// Mark as unread, Copy link, Mark as resolved or unresolved, and Delete thread for the thread's author.
std::vector<CardMenuEntry> thread_menu_entries(std::uint64_t thread, bool resolved, std::string_view author,
                                               std::string_view user);

// ---- A message's buttons and menu

// More only on the user's own messages (exact comparison); Add reaction always.
bool message_has_more(const model::Message& m, std::string_view user);
std::vector<CardMenuEntry> message_menu_entries(std::uint64_t thread, std::size_t index,
                                                const model::Message& m);

// ---- Reactions

inline constexpr std::array<std::string_view, 8> kReactionEmoji = {
    "\U0001F44D", "\u2764", "\U0001F602", "\U0001F389", "\U0001F440", "\U0001F64F", "\U0001F525", "\u2705"};

struct ReactionPick {
    std::string_view emoji;
    bool mine = false;
};
std::array<ReactionPick, 8> reaction_picker(const model::Message& m, std::string_view user);

struct ReactionChip {
    std::string emoji;
    std::string count;
    std::string tooltip;  // the users joined by ", "
    bool mine = false;    // exact comparison
};
std::vector<ReactionChip> reaction_chips(const model::Message& m, std::string_view user);

// comment.react with the message's arguments and the emoji.
ThreadAction react_action(std::uint64_t thread, std::size_t index, std::string_view emoji);

// ---- Message header

// The short age of the message, "{age} · edited" once edited.
std::string message_age_text(const model::Message& m, std::uint64_t now);

// ---- Submissions

// comment.reply with the trimmed text; none for a text of white space.
std::optional<ThreadAction> reply_action(std::uint64_t thread, std::string_view text);
// comment.edit of the message with the text as typed (an unchanged text is sent too).
ThreadAction edit_action(std::uint64_t thread, std::size_t index, std::string_view text);

// ---- Carrying out

// Runs the action for the open card of `thread` (commands through the runner) and updates the comment
// state as the outcome asks.
void apply_thread_action(AppState& app, std::uint64_t thread, const ThreadAction& action);

}  // namespace brendosta::ui
