// The prototype readers (interactions with their actions, action lists, flows, prototype settings) over
// any text, through document text, a value tree, buffered content made of the tree and content captured
// from the text. Whatever one of them reads, both writers write back in a form that reads as the same
// value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "fuzz/codec_round_trip.h"
#include "fuzz/fuzz_check.h"
#include "json/buffered.h"
#include "json/record.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/action_codec.h"
#include "model/json/flow_codec.h"
#include "model/json/interaction_codec.h"

namespace brendosta::model::json::fuzz {
namespace {

constexpr RoundTrip kSame{.same_value = true};

Json settings_value(const PrototypeSettings& s) {
    return prototype_settings_to_value(s);
}

}  // namespace
}  // namespace brendosta::model::json::fuzz

using namespace brendosta::model::json;
using namespace brendosta::model::json::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reader, the rest is the text.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!brendosta::base::is_valid_utf8(text)) return 0;
    switch (data[0] % 4) {
        case 0:
            read_every_way<InteractionListCodec, serialize_interaction_list, interaction_list_to_value,
                           kSame>(text);
            break;
        case 1:
            read_every_way<ActionListCodec, serialize_action_list, action_list_to_value, kSame>(text);
            break;
        case 2:
            read_every_way<FlowListCodec, serialize_flow_list, flow_list_to_value, kSame>(text);
            break;
        default:
            read_every_way<PrototypeSettingsCodec, serialize_prototype_settings, settings_value, kSame>(text);
            break;
    }
    return 0;
}
