#pragma once
// Written ids added to a document's touched set together, as runs of writes collect them.

#include <vector>

#include "model/document.h"
#include "model/touched_batch.h"

namespace brendosta::engine {

// Adds `ids` (any order, repeats allowed; left empty) to `doc.touched`. A few ids into a large set go in one
// by one; more take one ordered merge of both rather than one insertion each.
inline void add_touched_ids(model::Document& doc, std::vector<model::NodeId>& ids) {
    model::add_to_touched(doc, ids);
}

}  // namespace brendosta::engine
