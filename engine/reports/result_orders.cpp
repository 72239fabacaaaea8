/*
 * Puts missing font names and document colours into the order result lists show them in. Both
 * sorts are stable, so entries that compare equal keep their incoming order. The font sort
 * compares keys made beforehand, while the colour sort calls its comparison directly.
 */
#include "engine/reports/result_orders.h"

#include <algorithm>

#include "base/unicode.h"
#include "format/archive_entries.h"
#include "model/tree.h"

namespace brendosta::engine {

bool font_name_order(std::string_view a, std::string_view b) {
    return base::to_lower(base::trim_white_space(a)) < base::to_lower(base::trim_white_space(b));
}

void sort_font_names(std::vector<std::string>& names) {
    // Keys made once: lower-casing is not cheap enough to repeat per comparison.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keys.emplace_back(base::to_lower(base::trim_white_space(names[i])), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    out.reserve(names.size());
    // The keys hold each index once, so no name is moved from twice, and the names keep their own
    // case and spaces.
    for (const auto& k : keys)
        out.push_back(std::move(names[k.second]));
    names = std::move(out);
}

bool document_color_order(const DocumentColorEntry& a, const DocumentColorEntry& b) {
    if (a.count != b.count) return a.count > b.count;
    return model::color_to_hex6(a.color) < model::color_to_hex6(b.color);
}

void sort_document_colors(std::vector<DocumentColorEntry>& colors) {
    std::stable_sort(colors.begin(), colors.end(), document_color_order);
}

}  // namespace brendosta::engine
