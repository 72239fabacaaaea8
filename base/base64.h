#pragma once
// Base64 with the standard alphabet and '=' padding.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace brendosta::base {

std::string base64_encode(std::string_view bytes);
// The encoding appended to `out`, for callers that build a larger text around it.
void base64_append(std::string& out, std::string_view bytes);
// Strict: the standard alphabet, padding to a multiple of four, no blanks. Anything else gives none.
std::optional<std::string> base64_decode(std::string_view text);
// The same, saying where and what is wrong when it gives none: "Invalid symbol 64, offset 0." (the byte
// and its offset), "Invalid input length." or "Invalid last symbol 66, offset 2." (spare bits set).
tl::expected<std::string, std::string> base64_decode_explained(std::string_view text);
// The size of what base64_decode gives, or none where it gives none, without decoding: a text it accepts
// is exactly base64_encode of its bytes, so it can be passed on as it is.
std::optional<std::size_t> base64_decoded_size(std::string_view text);

}  // namespace brendosta::base
