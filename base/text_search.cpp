/*
 * Splits text and finds substrings by comparing raw bytes. Splitting and substring search both go
 * through one helper that returns an absolute byte offset, and callers advance past each hit
 * themselves. The split functions return views into the caller's text, which must outlive them.
 */
#include "base/text_search.h"

#include <cstring>

#include "base/unicode.h"

namespace brendosta::base {
namespace {

// The first occurrence at or after `from`; glibc's memmem is linear (Two-Way for longer needles).
std::size_t find_from(std::string_view haystack, std::string_view needle, std::size_t from) {
    // A start equal to the size is allowed: an empty needle still matches there, while a longer
    // one finds nothing.
    if (from > haystack.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    if (hit == nullptr) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

}  // namespace

std::vector<std::string_view> split_at_char(std::string_view text, char32_t separator) {
    // The encoded separator has one to four bytes, never zero, so each hit moves start forward and
    // the loop ends.
    std::string sep;
    append_utf8(sep, separator);
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = find_from(text, sep, start);
        if (at == std::string_view::npos) break;
        out.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
    // The rest after the last separator, empty when the text ends with one. Text without a
    // separator comes back whole as the single piece.
    out.push_back(text.substr(start));
    return out;
}

std::vector<std::string_view> rsplit_at_char(std::string_view text, char32_t separator) {
    std::vector<std::string_view> out = split_at_char(text, separator);
    return {out.rbegin(), out.rend()};
}

std::vector<std::pair<std::size_t, std::size_t>> find_all(std::string_view haystack,
                                                          std::string_view needle) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t from = 0;
    // The bound includes the size so that an empty needle also matches at the end. In "aé" (3
    // bytes) it gives offsets 0, 1 and 3, then from becomes 4 and the loop stops.
    while (from <= haystack.size()) {
        const std::size_t at = find_from(haystack, needle, from);
        if (at == std::string_view::npos) break;
        out.emplace_back(at, at + needle.size());
        if (needle.empty()) {
            // Next character boundary.
            std::size_t next = at + 1;
            while (next < haystack.size() && (static_cast<unsigned char>(haystack[next]) & 0xC0) == 0x80)
                ++next;
            from = next;
        } else {
            // Resuming after the whole hit keeps matches apart: "aa" in "aaa" gives only [0, 2).
            from = at + needle.size();
        }
    }
    return out;
}

// The needle comes first here, unlike in find_all. An empty needle is found in every haystack.
bool contains_substring(std::string_view needle, std::string_view haystack) {
    return find_from(haystack, needle, 0) != std::string_view::npos;
}

bool contains_equals_sign(std::string_view text) {
    return text.find('=') != std::string_view::npos;
}

bool contains_variant_separator(std::string_view text) {
    // Neither byte occurs inside a multi-byte character.
    return text.find_first_of("=,") != std::string_view::npos;
}

bool string_list_contains(std::span<const std::string> list, std::string_view text) {
    for (const std::string& s : list)
        if (s == text) return true;
    return false;
}

}  // namespace brendosta::base
