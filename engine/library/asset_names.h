#pragma once
// The names under which components and libraries are shown in the assets lists.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// The folders a component is listed under (its page, the layers around it, then the parts of its own
// name before the last "/") and the name it is listed with.
std::pair<std::vector<std::string>, std::string> component_asset_path(const model::Document& doc,
                                                                      model::NodeId id);
// A name starting with "." or "_" keeps its asset out of a publish.
bool hidden_by_name(std::string_view name);
// The name a component takes when hidden from publishing (a "." in front unless hidden by name already;
// an empty name becomes ".") or shown again (every leading "." and "_" and then the white space around
// the rest go; nothing left gives "Component"; a name not hidden by name stays).
std::string publishing_name(std::string_view name, bool hide);

// The name of the enabled library with that id, else the id itself.
std::string library_display_name(const model::Document& doc, std::string_view library);

}  // namespace brendosta::engine
