#pragma once
// Copies and content comparison of whole documents.

#include "model/document.h"

namespace brendosta::engine {

// A full copy of the record whose collections share every node and entry: constant time at any size.
model::Document document_copy(const model::Document& doc);
// Equal content (name and page ids first, then everything the file keeps).
bool document_snapshot_eq(const model::Document& a, const model::Document& b);

}  // namespace brendosta::engine
