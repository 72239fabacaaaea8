#pragma once
// Importing a file into the open document: other documents have their pages appended, images are
// placed as layers.

#include <vector>

#include "engine/errors.h"
#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

// The pages of `other` appended to `doc` under new ids, with the images, styles and variables `doc`
// lacks; references between the copied layers point to the copies. Answers the new pages in order.
EngineResult<std::vector<model::NodeId>> append_document_pages(model::Document& doc,
                                                               const model::Document& other);

std::vector<CommandRecord> import_commands();

}  // namespace brendosta::engine
