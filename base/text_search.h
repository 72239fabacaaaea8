#pragma once
// Splitting texts at a character and finding substrings, by bytes: case-sensitive, no normalisation.
// Positions are byte offsets, always on character boundaries.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brendosta::base {

// The pieces between occurrences of the separator (matched by its whole UTF-8 encoding), empty pieces
// included: "a//b" gives a, "", b; "a/" gives a, "".
std::vector<std::string_view> split_at_char(std::string_view text, char32_t separator);
// The same pieces found from the end, last piece first.
std::vector<std::string_view> rsplit_at_char(std::string_view text, char32_t separator);

// The byte ranges [begin, end) of the non-overlapping occurrences of the needle, left to right, in time
// linear in the haystack. An empty needle occurs at every position.
std::vector<std::pair<std::size_t, std::size_t>> find_all(std::string_view haystack, std::string_view needle);
bool contains_substring(std::string_view needle, std::string_view haystack);

bool contains_equals_sign(std::string_view text);
// "=" or "," anywhere (a variant name's separators).
bool contains_variant_separator(std::string_view text);
bool string_list_contains(std::span<const std::string> list, std::string_view text);

}  // namespace brendosta::base
