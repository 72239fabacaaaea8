#pragma once
// Base64 with the standard alphabet and '=' padding.

#include <optional>
#include <string>
#include <string_view>

namespace brendosta::base {

std::string base64_encode(std::string_view bytes);
// The encoding appended to `out`, for callers that build a larger text around it.
void base64_append(std::string& out, std::string_view bytes);
// Strict: the standard alphabet, padding to a multiple of four, no blanks. Anything else gives none.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace brendosta::base
