#pragma once
// Writing the shown document as a `.fig` file, for file.export and for save and save-as to a .fig path:
// a copy only, so the tab keeps its native path, its unsaved changes and its version preview.

#include <optional>
#include <string_view>

#include "engine/session.h"

namespace brendosta::engine {

// {format "fig", path, bytes, warnings} with a path; {format, data (base64), warnings} without one.
CommandResult export_fig_copy(Session& s, std::optional<std::string_view> path);

}  // namespace brendosta::engine
