#pragma once
// The replacement language of batch renames: $& the match, $` and $' the text around it, $1…$9 the
// groups of a regular expression, $n counting up and $N counting down ($nnn padded with zeros), $$ a
// dollar sign; every other "$" stays as written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brendosta::engine {

struct RenameMatch {
    std::string_view match;
    std::string_view before;
    std::string_view after;
    // The groups of a regular-expression find (none for a group that took no part); null for plain text.
    const std::vector<std::optional<std::string_view>>* groups = nullptr;
    std::uint64_t up = 0;    // n
    std::uint64_t down = 0;  // N
};

// Padding stops at twelve digits.
inline constexpr std::size_t kMaxRenamePadding = 12;

// Appends the expansion to `out`, stopping once `out` holds `max_bytes` or more.
void expand_rename_template(std::string_view templ, const RenameMatch& match, std::string& out,
                            std::size_t max_bytes = SIZE_MAX);

}  // namespace brendosta::engine
