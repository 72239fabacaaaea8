#pragma once
// Where comment pins sit: a pin anchored to a layer stores its point in that layer's own space and
// moves with it; pins whose layer goes away are re-anchored to a surviving ancestor or left on the
// page where they were.

#include <optional>

#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::model {

// The layer a new or moved pin is anchored to, from the `anchor` parameter: a layer id (number or id
// text) of a layer on `page`; true for the innermost visible frame under the point; anything else
// (null, false, other values, a layer elsewhere) anchors to nothing.
std::optional<NodeId> resolve_comment_anchor(const Document& doc, NodeId page, geom::Point point,
                                             const json::Json& anchor);

// The point as a pin stores it: in the anchor's own space, or the page point itself without one.
geom::Point to_anchor_local(const Document& doc, std::optional<NodeId> anchor, geom::Point page_point);

// The top-level frame a thread belongs to: the outermost frame-like ancestor of its anchor below the
// page, or for an unanchored pin the topmost visible frame-like child of its page whose box holds the
// pin (right and bottom edges outside).
std::optional<NodeId> comment_thread_frame(const Document& doc, const Comment& thread);

// After a change from `previous` to `doc`: pins follow their layers to other pages; a pin whose layer
// was deleted moves to the nearest surviving ancestor on its page, or to the page, keeping its page
// position. Unanchored pins are never touched.
void sync_comment_anchors(Document& doc, const Document& previous);

}  // namespace brendosta::model
