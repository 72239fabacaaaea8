#pragma once
// Vector networks in JSON: the network, its vertices, segments and regions, each an object or the array
// of its fields in declaration order. Read from a value tree (an importer's tree), from buffered content
// (the body of a vector layer) and from text; the sources differ only as the frame's engines do (a
// surplus element, integer field keys in buffered content, key order of a tree). Indices are kept as
// given: nothing here checks that they name existing vertices or segments.

#include <string>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/vector_network.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_MODEL_JSON_CODEC(Name, Type)                          \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_MODEL_JSON_CODEC(VertexCodec, Vertex);                // "struct Vertex"
BRENDOSTA_MODEL_JSON_CODEC(SegmentCodec, Segment);              // "struct Segment"
BRENDOSTA_MODEL_JSON_CODEC(RegionCodec, Region);                // "struct Region"
BRENDOSTA_MODEL_JSON_CODEC(VectorNetworkCodec, VectorNetwork);  // "struct VectorNetwork"

#undef BRENDOSTA_MODEL_JSON_CODEC

inline CodecResult<VectorNetwork> vector_network_from_value(const Json& v) {
    return VectorNetworkCodec::from_value(v);
}
inline CodecResult<VectorNetwork> vector_network_from_buffered(const BufferedValue& v) {
    return VectorNetworkCodec::from_buffered(v);
}

// Value trees: every key of a record except a vertex's unset `mirror`, `cap` and `join`.
Json vector_network_to_value(const VectorNetwork& n);
Json vertex_to_value(const Vertex& v);
Json segment_to_value(const Segment& s);
Json region_to_value(const Region& r);
Json handle_mirror_to_value(VertexMirroring m);
Json winding_rule_to_value(WindingRule w);

// Compact text, keys in declaration order. A coordinate, radius or tangent that is not finite is
// written as 0, which reads back (null would make the document unreadable).
void serialize_vector_network(::brendosta::json::JsonWriter& w, const VectorNetwork& n);
void serialize_vertex(::brendosta::json::JsonWriter& w, const Vertex& v);
void serialize_segment(::brendosta::json::JsonWriter& w, const Segment& s);
void serialize_region(::brendosta::json::JsonWriter& w, const Region& r);

}  // namespace brendosta::model::json
