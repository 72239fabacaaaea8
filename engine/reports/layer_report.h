#pragma once
// The description of one layer for automation and hand-off: identity, geometry on its page, paints,
// strokes, effects, layout, dev marks, links, prototype wiring, the kind's own data and typography, and
// to a chosen depth the same description of its children. Keys appear only when they differ from the
// default, so a client reads a missing key as "the default".

#include <cstdint>
#include <string>

#include "json/value.h"
#include "model/document.h"
#include "model/paint.h"

namespace brendosta::engine {

inline constexpr std::uint32_t kMaxNodeReportDepth = 512;

// Null when the document has no such layer. Depth 0 gives the children's count only; depths past 512
// describe 512 levels and count the children below.
json::Json node_report(const model::Document& doc, model::NodeId id, std::uint32_t depth);
// The same description as compact JSON text at the end of `out`, the text of the value above, written
// without building it: for callers that only send the text on.
void append_node_report_text(std::string& out, const model::Document& doc, model::NodeId id,
                             std::uint32_t depth);

// A solid paint as {type: "solid", color, opacity?, blend?, visible?}; other paints in their JSON form.
json::Json paint_report(const model::Paint& paint);

}  // namespace brendosta::engine
