#pragma once
// The Original record: a layer's kind, fill and stroke paints and stroke settings as they were before the
// foreign-file exporter wrote the layer's stroke as a filled outline, so that the importer can put them
// back. Built and read as a value tree: an object of its four keys (all required) or the array of them.

#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/node.h"

namespace brendosta::model::json {

struct Original {
    NodeKind kind;
    std::vector<Paint> fills;
    std::vector<Paint> strokes;
    StrokeProps stroke;
    bool operator==(const Original&) const = default;
};

struct OriginalCodec {
    using Value = Original;
    static CodecResult<Original> from_value(const Json& v);  // "struct Original"
    static CodecResult<Original> from_buffered(const BufferedValue& v);
    static CodecResult<Original> from_text(TextReader& r);
};

inline CodecResult<Original> deserialize_original(const Json& v) {
    return OriginalCodec::from_value(v);
}

// {"fills": [...], "kind": {"type": ...}, "stroke": {...}, "strokes": [...]}.
Json original_to_value(const Original& o);

}  // namespace brendosta::model::json
