#pragma once
// Marker texts of bulleted and numbered paragraphs ("•", "1.", "a.", "i." ...).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/text.h"

namespace brendosta::text {

// One counter per nesting level 0 to 8; the caller keeps them for the paragraphs of one text.
struct ListCounter {
    model::ListStyle kind = model::ListStyle::none;
    std::uint64_t count = 0;
    bool operator==(const ListCounter&) const = default;
};
inline constexpr std::size_t kListLevels = 9;
using ListCounters = std::array<ListCounter, kListLevels>;

// One marker per paragraph, empty outside a list; `counters` advance in place.
std::vector<std::string> list_marker_texts(const std::vector<model::ParaList>& paragraphs,
                                           ListCounters& counters);

std::string list_letters(std::uint64_t n);  // bijective base 26: 1 "a", 27 "aa"; 0 ""
std::string list_roman(std::uint64_t n);    // lower case for 1 to 3999, decimal otherwise

}  // namespace brendosta::text
