#pragma once
// The order of variant property combinations: maps of property name to value compared entry by entry in
// key order, keys then values as byte strings; a map that runs out first is the lesser.

#include <compare>
#include <map>
#include <string>

namespace brendosta::engine {

std::strong_ordering string_map_cmp(const std::map<std::string, std::string>& a,
                                    const std::map<std::string, std::string>& b);

struct VariantOrder {
    bool operator()(const std::map<std::string, std::string>& a,
                    const std::map<std::string, std::string>& b) const {
        return string_map_cmp(a, b) < 0;
    }
};

}  // namespace brendosta::engine
