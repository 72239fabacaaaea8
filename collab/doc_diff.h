#pragma once
// Everything a document holds besides its layers, as change operations: document properties as whole
// new values, and the keyed entries (styles, comments, variable collections, variables, dev snapshots,
// images) entry by entry, with an order operation only where applying those leaves another order.

#include <optional>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "model/document.h"

namespace brendosta::collab {

// Appends to `ops`; on failure what was appended stays and the caller drops the list.
CollabResult<void> diff_document_entries(const model::Document& old_doc, const model::Document& new_doc,
                                         ChangeBatch& ops);

// The value a SetDoc of `prop` would carry to reach this document.
CollabResult<Json> doc_prop_value(const model::Document& doc, DocProp prop);
// The value a Put of `key` would carry, or none when the document has no such entry; the first of
// several entries with the id.
CollabResult<std::optional<Json>> entry_value(const model::Document& doc, const EntryKey& key);

}  // namespace brendosta::collab
