#pragma once
// The document of a new file.

#include <string>
#include <string_view>

#include "model/document.h"

namespace brendosta::engine {

// The document of a new file: empty but for one page "Page 1", which is current. (model::new_document
// gives the page-less record this starts from.)
model::Document new_file_document(std::string name);

model::Document new_file_document(std::string_view name);

}  // namespace brendosta::engine
