#pragma once
// The orders of lists in results: missing font names and document colours.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// Trimmed and lower-cased (Unicode), then byte order.
bool font_name_order(std::string_view a, std::string_view b);

// Stable sort by that order.
void sort_font_names(std::vector<std::string>& names);

struct DocumentColorEntry {
    model::Color color;
    std::uint64_t count = 0;
};

// Higher use first, then by "RRGGBB" ascending.
bool document_color_order(const DocumentColorEntry& a, const DocumentColorEntry& b);

void sort_document_colors(std::vector<DocumentColorEntry>& colors);

}  // namespace brendosta::engine
