#pragma once
// Marks a literal of an engine table as a text the interface shows: scripts/gen-catalogues.py collects
// it into the catalogues, and the interface translates it where it draws it. The engine keeps the English.

#include <string_view>

namespace brendosta::engine {

constexpr std::string_view interface_text(std::string_view english) {
    return english;
}

}  // namespace brendosta::engine
