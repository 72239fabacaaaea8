#pragma once
// Names proposed for something about to be created, so that it repeats no name in use: a new variable
// in its collection, a duplicated mode among its collection's modes. "Color", then "Color 2", "Color 3"
// … up to 9999; the base name itself when every one is taken. Names compare byte for byte.

#include <span>
#include <string>
#include <string_view>

#include "model/variables.h"

namespace brendosta::ui {

inline constexpr int kMaxUniqueNameNumber = 9999;

// Only variables of the collection count as taken.
std::string unique_name_in_collection(std::string_view base, std::string_view collection,
                                      std::span<const model::Variable* const> variables);

struct NamedItem {
    std::string_view name;
};
std::string unique_name(std::string_view base, std::span<const NamedItem> items);

}  // namespace brendosta::ui
