#pragma once
// Copies and content comparison of whole documents.

#include "model/document.h"

namespace brendosta::engine {

// A full copy of the record whose collections share every node and entry: constant time at any size.
// Later writes to either document are copy-on-write and never show in the other.
model::Document document_copy(const model::Document& doc);

// Equal content, cheap members first: name, pages, nodes, styles, variables, images, current page,
// document colours, comments, library links, published library, colour profile, image presets,
// annotation categories, dev snapshots. `next_id` and the in-memory bookkeeping take no part.
//
// Nodes, dev snapshots and the shared collections are compared through their persistent storage:
// subtrees and records both sides share are equal without a visit, so two snapshots of one history
// compare in time proportional to what changed. (A shared record that holds a NaN is therefore equal to
// itself here, while an unshared copy of it is not; sharing means nothing was written.)
bool document_snapshot_eq(const model::Document& a, const model::Document& b);

// The node maps alone, by the same rule.
bool node_maps_eq(const model::NodeMap& a, const model::NodeMap& b);
// Images keyed by content hash: same hashes, sizes and bytes; a shared byte buffer is equal unread.
bool image_stores_eq(const model::ImageStore& a, const model::ImageStore& b);
// Both absent, or the same library document, or equal manifests.
bool published_libraries_eq(const std::shared_ptr<const model::PublishedLibrary>& a,
                            const std::shared_ptr<const model::PublishedLibrary>& b);

}  // namespace brendosta::engine
