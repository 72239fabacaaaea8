#pragma once
// The library an update names, among the enabled libraries.

#include <string_view>

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

// The enabled library with this id, else one with this name or path; "no enabled library `{}`".
EngineResult<model::LibraryLink> library_update_target(const model::Document* doc,
                                                       std::string_view requested);

}  // namespace brendosta::engine
