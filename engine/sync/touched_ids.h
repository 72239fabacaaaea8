#pragma once
// Written ids added to a document's touched set together, as runs of writes collect them.

#include <algorithm>
#include <iterator>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// Adds `ids` (any order, repeats allowed; left empty) to `doc.touched`. A few ids into a large set go in one
// by one; more take one ordered merge of both rather than one insertion each.
inline void add_touched_ids(model::Document& doc, std::vector<model::NodeId>& ids) {
    if (ids.empty()) return;
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() < 32 || ids.size() * 16 < doc.touched.size()) {
        for (model::NodeId id : ids)
            doc.touched.insert(id);
    } else {
        std::vector<model::NodeId> merged;
        merged.reserve(doc.touched.size() + ids.size());
        std::set_union(doc.touched.begin(), doc.touched.end(), ids.begin(), ids.end(),
                       std::back_inserter(merged));
        doc.touched = model::IdSet::from_sorted(merged);
    }
    ids.clear();
}

}  // namespace brendosta::engine
