#pragma once
// A layer in JSON: the Node record, its 44 own keys and, in the same object, the keys of its kind
// (`type` and the body). Read only from an object: the own keys are read as they come, every other entry
// is kept, and the kind is read from the kept entries once the object has ended, so a missing own key is
// reported before a missing `type`. Required: `id`, `name`, `width`, `height`, in that order.
//
// A page's body and every layer declare `guides`. On a page the key is the body's list and is written
// once, with any guides of the layer's own list appended; reading a page's `guides` fills the body's
// list. Other kinds keep the layer-level key.

#include <cstddef>
#include <optional>
#include <string_view>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/node.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

struct NodeCodec {
    using Value = Node;
    static CodecResult<Node> from_value(const Json& v);  // "struct Node"
    static CodecResult<Node> from_buffered(const BufferedValue& v);
    static CodecResult<Node> from_text(TextReader& r);
    // Into `out`, holding initial(): a layer read straight into its shared storage.
    static Node initial();
    static CodecResult<void> from_text_into(TextReader& r, Node& out);
};

inline CodecResult<Node> node_from_value_collab(const Json& v) {
    return NodeCodec::from_value(v);
}
inline CodecResult<Node> deserialize_node_value(TextReader& r) {
    return NodeCodec::from_text(r);
}

// Which of the 44 own keys of a layer `key` is (0 `id` ... 43 `dev_resources`, declaration order), or none
// for a key of the kind or of no one. Exact, case-sensitive.
std::optional<std::size_t> node_field_from_str(std::string_view key);

// The value tree of a layer (keys in byte order); keys left out as the document writer leaves them out.
Json node_to_value(const Node& n);
// Compact text, keys in declaration order with the kind's keys third.
void serialize_node(::brendosta::json::JsonWriter& w, const Node& n);

}  // namespace brendosta::model::json
