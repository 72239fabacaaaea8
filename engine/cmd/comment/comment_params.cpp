/*
 * Turns the raw parameters of comment commands into checked values: who is acting, the text, and
 * which message of a thread is meant. Messages share one numbering, where 0 is the thread's
 * opening message and reply n is n + 1; reply_index_param produces it and message_at reads it. Bad
 * input comes back as an error result naming the command.
 */
#include "engine/cmd/comment/comment_params.h"

#include <charconv>

#include <fmt/format.h>

#include "base/unicode.h"
#include "base/unix_time.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {
namespace {

// Trimming comes before the cut, so leading spaces do not use up the length limit. The result can
// be empty, and both callers handle that.
std::string person_name(std::string_view text) {
    return take_printable_chars(base::trim_white_space(text), kMaxCommentAuthorChars);
}

}  // namespace

std::string session_author(const Session& s) {
    std::string name = person_name(s.prefs.user_name);
    return name.empty() ? std::string("you") : name;
}

// A blank `author` counts as not given and falls back to the session's name, then to "you", so the
// result is never empty.
std::string acting_author(const Session& s, const json::Json& params) {
    if (auto given = text_param(params, "author")) {
        std::string name = person_name(*given);
        if (!name.empty()) return name;
    }
    return session_author(s);
}

// Text that is too long is cut, not refused; text that is only white space is refused.
EngineResult<std::string> comment_text_param(std::string_view command, const json::Json& params) {
    auto text = required_text_param(command, params, "text");
    if (!text) return fail(text.error());
    std::string out = take_chars(base::trim_white_space(*text), kMaxCommentTextChars);
    if (out.empty()) return invalid_params(command, "comment text is empty");
    return out;
}

EngineResult<std::size_t> reply_index_param(std::string_view command, const model::Comment& thread,
                                            const json::Json& params) {
    const json::Json* v = param_value(params, "reply");
    // A missing or null `reply` means the opening message. With two replies, 0 and 1 give indexes
    // 1 and 2, and 2 is refused.
    if (v == nullptr || v->is_null()) return std::size_t{0};
    auto n = required_count_param(command, params, "reply");
    if (!n) return fail(n.error());
    if (*n >= thread.replies.size()) return invalid_params(command, fmt::format("no reply {}", *n));
    return static_cast<std::size_t>(*n) + 1;
}

// The index is not checked here: it must be at most the number of replies, as reply_index_param
// ensures.
const model::Message& message_at(const model::Comment& thread, std::size_t index) {
    return index == 0 ? thread.message : thread.replies[index - 1];
}

model::Message& message_at(model::Comment& thread, std::size_t index) {
    return index == 0 ? thread.message : thread.replies[index - 1];
}

EngineResult<void> check_message_author(std::string_view command, const model::Message& message,
                                        std::string_view person, std::string_view action) {
    // Authors are compared as exact text, so a difference in case counts as another person.
    if (message.author == person) return {};
    return invalid_params(command,
                          fmt::format("only {} can {} (acting as {}; pass `author` to act as someone else)",
                                      message.author, action, person));
}

std::string comment_link(std::uint64_t id) {
    // Built in place: a listing makes one for each of thousands of rows.
    constexpr std::string_view prefix = "pelto://comment/";
    // The largest 64-bit id, 18446744073709551615, has exactly 20 digits, so the conversion always
    // fits and its error code need not be checked.
    char digits[20];
    char* end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    std::string out;
    out.reserve(prefix.size() + static_cast<std::size_t>(end - digits));
    out.append(prefix).append(digits, static_cast<std::size_t>(end - digits));
    return out;
}

std::uint64_t now_seconds() {
    return base::unix_seconds();
}

}  // namespace brendosta::engine
