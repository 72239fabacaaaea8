#pragma once
// Equal bytes, compared a word at a time in line: the names and ids compared on every command are short,
// and for them a call to memcmp costs more than the comparison.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace brendosta::base {

[[gnu::always_inline]] inline bool same_text(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    auto differ = [&](std::size_t at, auto word) {
        decltype(word) u = 0;
        decltype(word) v = 0;
        std::memcpy(&u, x + at, sizeof u);
        std::memcpy(&v, y + at, sizeof v);
        return u != v;
    };
    // Whole words, the last one overlapping the one before it: no byte is compared alone past three.
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (differ(i, std::uint64_t{})) return false;
        return !differ(n - 8, std::uint64_t{});
    }
    if (n >= 4) return !differ(0, std::uint32_t{}) && !differ(n - 4, std::uint32_t{});
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

}  // namespace brendosta::base
