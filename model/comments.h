#pragma once
// Comment threads: messages with emoji reactions, @mentions, per-person read state, the people of all
// threads and new thread ids. Times are whole seconds since 1970-01-01 UTC.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/plist.h"

namespace brendosta::model {

using NodeId = std::uint64_t;

struct Reaction {
    std::string emoji;
    std::vector<std::string> users;
    bool operator==(const Reaction&) const = default;
};

struct Message {
    std::string author;
    std::string text;  // may hold @mentions
    std::uint64_t created = 0;
    std::uint64_t edited = 0;         // 0: never edited
    std::vector<Reaction> reactions;  // at most one per emoji
    bool operator==(const Message&) const = default;
};

// One thread. Its opening message is stored inline with the thread's own fields.
struct Comment {
    std::uint64_t id = 0;
    NodeId page = 0;
    // Page coordinates, or the anchor layer's own coordinates when pinned to a layer.
    double x = 0;
    double y = 0;
    std::optional<NodeId> anchor;
    Message message;
    bool resolved = false;
    std::vector<Message> replies;  // oldest first
    // Who has read the latest state; none means everyone.
    std::optional<std::vector<std::string>> read_by;
    bool operator==(const Comment&) const = default;
};

// The document's comment threads in list order, shared per thread.
using CommentList = base::PList<Comment, base::IdMember>;

enum class ReactionMode { add, remove, toggle };
inline constexpr std::array<std::string_view, 3> kReactionModeNames = {"add", "remove", "toggle"};

// Whether the message changed.
bool toggle_reaction(Message& message, std::string_view emoji, std::string_view person, ReactionMode mode);
bool has_reaction(const Message& message, std::string_view emoji, std::string_view person);

// The opening message, then the replies.
std::vector<const Message*> thread_messages(const Comment& thread);
// Authors in message order, each once.
std::vector<std::string> thread_participants(const Comment& thread);
std::uint64_t thread_latest_time(const Comment& thread);

// Byte range of a mention, from the '@' to the end of the name.
struct Mention {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Mention&) const = default;
};
// Mentions of the candidate names in text order; the longest candidate wins at each '@'.
std::vector<Mention> find_mentions(std::string_view text, std::span<const std::string> names);
std::vector<Mention> find_mentions(std::string_view text, std::span<const std::string_view> names);

// The person wrote or is mentioned in one of the thread's messages.
bool thread_involves(const Comment& thread, std::string_view person);

// After a new thread or reply: read by the writer alone.
void reset_read_by(Comment& thread, std::string_view writer);
// Whether the thread changed.
bool set_thread_read(Comment& thread, std::string_view person, bool read);
bool thread_is_unread(const Comment& thread, std::string_view person);

// Every author and reacting person of all threads, sorted by lower-case form, then bytes; no blanks.
std::vector<std::string> comment_people(std::span<const Comment> threads);

// An id no thread has: in the client's id space for a live-session client, else one past the largest.
std::uint64_t new_comment_id(std::span<const Comment> threads, std::uint32_t client_id);
const Comment* find_comment(std::span<const Comment> threads, std::uint64_t id);
Comment* find_comment_mut(std::span<Comment> threads, std::uint64_t id);

}  // namespace brendosta::model
