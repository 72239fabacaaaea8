#pragma once
// Text style references renamed when styles come in under new ids.

#include <map>
#include <string>

#include "model/document.h"

namespace brendosta::engine {

void rename_style_reference(const std::map<std::string, std::string, std::less<>>& ids,
                            model::TextStyle& style);

}  // namespace brendosta::engine
