#pragma once
// A layer's kind in JSON: NodeKind tagged by `type`, its body keys beside the tag. Inside a layer the
// kind has no object of its own: the layer keeps the entries it does not know and the kind is read from
// them (node_kind_from_entries), where the tag may also be the kind's index 0-15. Read on its own (the
// kind a change carries) it is an object whose tag must be a name, or the array of the tag and the body's
// fields in declaration order.

#include <span>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/record.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/node.h"

namespace brendosta::json {
class JsonObject;
}

namespace brendosta::model::json {

// A page's canvas colour when its body has none: 245/255 grey.
inline constexpr Color kDefaultPageBackground{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1};
// An ellipse's sweep when its body has none: a full turn.
inline constexpr double kFullSweep = 6.283185307179586;

struct NodeKindCodec {
    using Value = NodeKind;
    // The kind on its own.
    static CodecResult<NodeKind> from_value(const Json& v);
    static CodecResult<NodeKind> from_buffered(const BufferedValue& v);
    static CodecResult<NodeKind> from_text(TextReader& r);
    // The kind of a layer, from the entries the layer kept.
    static CodecResult<NodeKind> from_kept(BufferedValue::Map&& kept);
    // The same kind read straight from a layer's text, where its variant allows.
    static ::brendosta::json::FlatKind flat_kind();
};

inline CodecResult<NodeKind> node_kind_from_value(const Json& v) {
    return NodeKindCodec::from_value(v);
}
inline CodecResult<NodeKind> node_kind_from_entries(BufferedValue::Map&& kept) {
    return NodeKindCodec::from_kept(std::move(kept));
}

// `type` and the body keys into a layer's object (a value tree keeps its keys in byte order).
void node_kind_into_object(Json& object, const NodeKind& kind);
// The kind on its own: a fresh object with `type` and the body keys.
Json node_kind_to_value(const NodeKind& kind);
// Compact text: `type` and the body keys into the layer's open object. A page's `guides` also lists
// `more_page_guides` (the layer-level guides of a page) after the body's own.
void serialize_node_kind(::brendosta::json::JsonObject& o, const NodeKind& kind,
                         std::span<const Guide> more_page_guides = {});
// A list of guides, a page body's or a layer's.
Json guides_to_value(const std::vector<Guide>& guides);

}  // namespace brendosta::model::json
