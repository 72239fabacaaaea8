/*
 * Compares two string maps like words in a dictionary, with key and value pairs as the letters;
 * VariantOrder turns the result into a less-than.
 */
#include "engine/values/record_order.h"

namespace brendosta::engine {
namespace {

std::strong_ordering bytes_cmp(const std::string& a, const std::string& b) {
    const int c = a.compare(b);  // char_traits<char>::compare orders as unsigned bytes
    return c < 0   ? std::strong_ordering::less
           : c > 0 ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

}  // namespace

std::strong_ordering string_map_cmp(const std::map<std::string, std::string>& a,
                                    const std::map<std::string, std::string>& b) {
    auto x = a.begin();
    auto y = b.begin();
    for (; x != a.end() && y != b.end(); ++x, ++y) {
        // The key decides before the value, so {a: 2} comes before {b: 1}.
        if (auto c = bytes_cmp(x->first, y->first); c != 0) return c;
        if (auto c = bytes_cmp(x->second, y->second); c != 0) return c;
    }
    // Reached only when the shared entries are equal: {a: 1} comes before {a: 1, b: 0}, and an
    // empty map before any other.
    if (x == a.end() && y == b.end()) return std::strong_ordering::equal;
    return x == a.end() ? std::strong_ordering::less : std::strong_ordering::greater;
}

}  // namespace brendosta::engine
