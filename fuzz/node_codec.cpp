// The layer readers (a whole layer, a kind on its own, a vector network, a property definition) over any
// text, through document text, a value tree and buffered content; and join-code normalisation. Whatever
// text reads, the text writer writes back in a form that reads again and writes the same bytes, and a
// layer read from text survives a value tree unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/codec_round_trip.h"
#include "fuzz/fuzz_check.h"
#include "json/buffered.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/join_code.h"
#include "model/json/node_codec.h"
#include "model/json/node_kind_codec.h"
#include "model/json/prop_def_codec.h"
#include "model/json/vector_network_codec.h"

namespace brendosta::model::json::fuzz {
namespace {

void write_kind(JsonWriter& w, const NodeKind& k) {
    JsonObject o = w.object();
    serialize_node_kind(o, k);
    o.end();
}

void join_code(std::string_view text) {
    auto code = normalize_join_code(text);
    if (!code) return;
    FUZZ_CHECK(code->size() <= text.size(), "a code never grows");
    FUZZ_CHECK(code->find_first_not_of(kJoinCodeAlphabet) == std::string::npos, "a code is in the alphabet");
    FUZZ_CHECK(normalize_join_code(*code) == code, "a canonical code is its own form");
}

}  // namespace
}  // namespace brendosta::model::json::fuzz

using namespace brendosta::model::json;
using namespace brendosta::model::json::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reader, the rest is the text.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 5 == 4) {
        join_code(text);
        return 0;
    }
    if (!brendosta::base::is_valid_utf8(text)) return 0;
    switch (data[0] % 5) {
        case 0:
            read_every_way<NodeCodec, serialize_node, node_to_value>(text);
            break;
        case 1:
            read_every_way<NodeKindCodec, write_kind, node_kind_to_value>(text);
            break;
        case 2:
            read_every_way<VectorNetworkCodec, serialize_vector_network, vector_network_to_value>(text);
            break;
        default:
            read_every_way<PropDefCodec, serialize_prop_def, prop_def_to_value>(text);
            break;
    }
    return 0;
}
