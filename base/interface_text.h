#pragma once
// Marks a literal as a text the interface shows, for the layers below the interface (the engine's tables,
// the importers' notes): scripts/gen-catalogues.py collects it into the catalogues, and the interface
// translates it where it draws it. The marked code keeps the English.

#include <string_view>

namespace brendosta::base {

constexpr std::string_view interface_text(std::string_view english) {
    return english;
}

}  // namespace brendosta::base
