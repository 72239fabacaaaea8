#pragma once
// Component property definitions in JSON: a PropDef tagged by `type` ("boolean", "text", "instanceSwap",
// "variant", "slot"), its fields beside the tag or after it in the array form. Inside a component's body
// definitions are read from buffered content, where the tag may also be the variant's index.

#include <map>
#include <string>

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

struct PropDefCodec {
    using Value = PropDef;
    static CodecResult<PropDef> from_value(const Json& v);
    static CodecResult<PropDef> from_buffered(const BufferedValue& v);
    static CodecResult<PropDef> from_text(TextReader& r);
};

// The `props` of a component: an object of property name to definition ("a map"); a repeated name keeps
// the definition that came last.
struct PropDefMapCodec {
    using Value = std::map<std::string, PropDef>;
    static CodecResult<Value> from_value(const Json& v);
    static CodecResult<Value> from_buffered(const BufferedValue& v);
    static CodecResult<Value> from_text(TextReader& r);
};

inline CodecResult<PropDef> prop_def_from_buffer(const BufferedValue& v) {
    return PropDefCodec::from_buffered(v);
}

// `type` and the fields; an instance swap leaves out an empty `preferred`, a slot always writes it.
Json prop_def_to_value(const PropDef& d);
Json prop_defs_to_value(const std::map<std::string, PropDef>& defs);
// Compact text: `type` first, then the fields in declaration order, with the same omission.
void serialize_prop_def(::brendosta::json::JsonWriter& w, const PropDef& d);
void serialize_prop_defs(::brendosta::json::JsonWriter& w, const std::map<std::string, PropDef>& defs);

}  // namespace brendosta::model::json
