#pragma once
// What the comment commands share: the person a command acts as, the message texts it stores, the
// message a `reply` index names, the author rule, and the link of a thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/comments.h"

namespace brendosta::engine {

struct Session;

// Stored texts are bounded so that a client cannot grow a file without limit through one message.
inline constexpr std::size_t kMaxCommentTextChars = 20000;
inline constexpr std::size_t kMaxCommentAuthorChars = 64;

// `author` trimmed, else the session's user name trimmed, else "you"; at most 64 printable characters.
std::string acting_author(const Session& s, const json::Json& params);
// The same without the parameter.
std::string session_author(const Session& s);
// The required `text`, trimmed and cut to 20000 characters; empty fails.
EngineResult<std::string> comment_text_param(std::string_view command, const json::Json& params);
// 0 for the first message (no `reply`), k + 1 for reply k.
EngineResult<std::size_t> reply_index_param(std::string_view command, const model::Comment& thread,
                                            const json::Json& params);
// The message at a message index (0 the first message).
const model::Message& message_at(const model::Comment& thread, std::size_t index);
model::Message& message_at(model::Comment& thread, std::size_t index);
EngineResult<void> check_message_author(std::string_view command, const model::Message& message,
                                        std::string_view person, std::string_view action);
// "pelto://comment/{id}".
std::string comment_link(std::uint64_t id);
// Whole seconds since 1970, 0 for a clock before it.
std::uint64_t now_seconds();

}  // namespace brendosta::engine
