#pragma once
// Join codes as people type them, reduced to one canonical form of the base-32 alphabet
// "0123456789ABCDEFGHJKMNPQRSTVWXYZ": white space and the separators - . _ – — are dropped, ASCII
// letters upper-cased, I and L read as 1 and O as 0. Any other character (U among them) refuses the
// whole code; the caller words its own message.

#include <optional>
#include <string>
#include <string_view>

namespace brendosta::model::json {

inline constexpr std::string_view kJoinCodeAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// The canonical code (empty for a text of only white space and separators), or none.
std::optional<std::string> normalize_join_code(std::string_view text);
// The same, appending to `out`; false on refusal, when what was appended is to be discarded.
bool append_normalized_join_code(std::string& out, std::string_view text);

}  // namespace brendosta::model::json
