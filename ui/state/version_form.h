#pragma once
// The form of the version history that names a new saved version or branch, kept in the application
// state while it is shown.

#include <cstdint>
#include <optional>
#include <string>

namespace brendosta::ui {

struct VersionForm {
    std::string name;
    std::string description;
    std::optional<std::string> version;  // the version a rename form edits
    std::uint8_t mode = 0;               // 0: save a version, 1: create a branch
    bool open = false;
    bool focus_request = false;  // the first field takes the keyboard focus on the next frame
    bool operator==(const VersionForm&) const = default;
};

}  // namespace brendosta::ui
