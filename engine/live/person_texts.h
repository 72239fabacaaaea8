#pragma once
// Texts the live-session and online-file commands pass on: the initials of a person's name and the
// cleaned text of a report to a server's operator.

#include <cstddef>
#include <string>
#include <string_view>

namespace brendosta::engine {

// The first character of each of the first `n` words (split at Unicode white space), unchanged in case.
std::string name_initials(std::string_view name, std::size_t n);
// name_initials with n = 2, "?" when the name holds no word.
std::string person_initials(std::string_view name);
// The first `n` characters with every C0 and C1 control (and DEL) replaced by a space.
std::string report_text(std::string_view text, std::size_t n);

}  // namespace brendosta::engine
