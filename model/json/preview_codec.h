#pragma once
// The light layer record of the file preview: of every layer of `document.json` only its `background`,
// kept as a free JSON value; everything else a layer holds is stepped over unbuilt. The map is keyed by
// the member name exactly as written ("01" and "1" are two layers), a repeated key keeping the later
// layer.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "json/errors.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "model/json/frame.h"

namespace brendosta::model::json {

struct PreviewNode {
    std::optional<Json> background;  // none when absent or null
};
using PreviewNodeMap = std::map<std::string, PreviewNode, std::less<>>;

// An object only ("a map").
CodecResult<PreviewNodeMap> deserialize_preview_node_map(TextReader& r);
// An object (other keys skipped, `background` once) or [background] / []; "struct Node" otherwise.
CodecResult<PreviewNode> deserialize_preview_node(TextReader& r);
// null: none; anything else read whole within the nesting budget.
CodecResult<std::optional<Json>> deserialize_optional_json_value(TextReader& r);

}  // namespace brendosta::model::json
