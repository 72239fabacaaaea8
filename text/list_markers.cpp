/*
 * Turns each paragraph's list style and nesting depth into its marker string. Paragraphs are
 * walked in text order, because each number depends on the counters left by those before it. The
 * counters belong to the caller, so a later call with the same array continues the numbering.
 */
#include "text/list_markers.h"

#include <algorithm>
#include <limits>

namespace brendosta::text {

// The digits run from 1 to 26 with no zero, hence the subtraction before each division: 28 gives
// "b", then "a", reversed to "ab".
std::string list_letters(std::uint64_t n) {
    std::string out;
    while (n > 0) {
        const std::uint64_t d = n - 1;
        out.push_back(static_cast<char>('a' + d % 26));
        if (d < 26) break;
        n = d / 26;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string list_roman(std::uint64_t n) {
    if (n == 0 || n > 3999) return std::to_string(n);
    // Descending order with the subtractive pairs included lets the greedy loop work: 14 takes
    // "x", then "iv".
    static constexpr std::pair<unsigned, const char*> kTable[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    std::string out;
    for (auto [value, text] : kTable) {
        while (n >= value) {
            out += text;
            n -= value;
        }
    }
    return out;
}

std::vector<std::string> list_marker_texts(const std::vector<model::ParaList>& paragraphs,
                                           ListCounters& counters) {
    std::vector<std::string> out;
    out.reserve(paragraphs.size());
    for (const model::ParaList& p : paragraphs) {
        if (p.list == model::ListStyle::none) {
            counters.fill(ListCounter{});
            out.emplace_back();
            continue;
        }
        const std::size_t level = std::min<std::size_t>(p.indent, kListLevels - 1);
        // Returning to a shallower level makes nested lists below it start over.
        for (std::size_t deeper = level + 1; deeper < kListLevels; ++deeper)
            counters[deeper] = ListCounter{};
        ListCounter& slot = counters[level];
        if (slot.kind == p.list) {
            if (slot.count < std::numeric_limits<std::uint64_t>::max()) ++slot.count;
        } else {
            // A new or changed list kind restarts here; `start_offset` 4 gives 5, and later items
            // ignore theirs.
            slot.count = std::uint64_t{p.start_offset} + 1;
        }
        slot.kind = p.list;
        if (p.list == model::ListStyle::bulleted) {
            static constexpr const char* kBullets[] = {"\u2022", "\u25E6", "\u25AA"};
            out.emplace_back(kBullets[level % 3]);
        } else {
            // Formats repeat every three levels, so level 4 uses letters again.
            switch (level % 3) {
                case 0:
                    out.push_back(std::to_string(slot.count) + ".");
                    break;
                case 1:
                    out.push_back(list_letters(slot.count) + ".");
                    break;
                default:
                    out.push_back(list_roman(slot.count) + ".");
                    break;
            }
        }
    }
    return out;
}

}  // namespace brendosta::text
