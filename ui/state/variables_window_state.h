#pragma once
// What the "Local variables" window keeps between frames: the item renamed in place, the table's search,
// the chosen source, collection and group, the variable whose "Edit variable" window is open, and where
// the window was dragged. Lives in the app state; the window is open exactly while it is set.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace brendosta::ui {

struct RenameCollectionTarget {
    std::string collection;
    bool operator==(const RenameCollectionTarget&) const = default;
};
struct RenameModeTarget {
    std::string collection, mode;
    bool operator==(const RenameModeTarget&) const = default;
};
struct RenameGroupTarget {
    std::string collection, path;
    bool operator==(const RenameGroupTarget&) const = default;
};
struct RenameVariableTarget {
    std::string variable;
    bool operator==(const RenameVariableTarget&) const = default;
};
// The window's top-left corner after a drag by its header.
struct WindowPlace {
    float x = 0, y = 0;
    bool operator==(const WindowPlace&) const = default;
};

using RenameTarget =
    std::variant<RenameCollectionTarget, RenameModeTarget, RenameGroupTarget, RenameVariableTarget>;

struct VariablesWindowState {
    std::optional<RenameTarget> rename_target;
    std::string search;
    std::optional<std::string> source;  // none: this file; else a library's id or name
    std::optional<std::string> collection;
    std::optional<std::string> details_variable;  // an id, or a name
    std::optional<std::string> group;             // none: "All variables"
    std::optional<WindowPlace> place;             // none: centred, as when opened
    bool focus_rename = false;
    bool operator==(const VariablesWindowState&) const = default;
};

}  // namespace brendosta::ui
