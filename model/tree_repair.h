#pragma once
// The tree repair of a loaded document, telling what it did: one text per layer it moved back under a
// page (a missing parent, a parent that doesn't list it, a parent-child cycle) or left out.

#include <string>
#include <vector>

#include "model/document.h"

namespace brendosta::model {

// `normalize_loaded_document` with its repairs appended to `repairs` (when not null).
void normalize_loaded_document(Document& doc, std::vector<std::string>* repairs);

}  // namespace brendosta::model
