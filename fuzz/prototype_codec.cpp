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

template <class C, auto Write, auto ToValue>
void check_round_trip(const typename C::Value& v) {
    std::string text;
    JsonWriter w(text);
    Write(w, v);
    TextReader reader(text);
    auto back = C::from_text(reader);
    FUZZ_CHECK(back.has_value(), "written text reads back");
    FUZZ_CHECK(reader.finish().has_value(), "written text is one value");
    FUZZ_CHECK(*back == v, "written text reads as the value written");
    auto from_tree = C::from_value(ToValue(v));
    FUZZ_CHECK(from_tree.has_value(), "written tree reads back");
    FUZZ_CHECK(*from_tree == v, "written tree reads as the value written");
}

template <class C, auto Write, auto ToValue>
void read_every_way(std::string_view text) {
    TextReader reader(text);
    if (auto from_text = C::from_text(reader); from_text && reader.finish())
        check_round_trip<C, Write, ToValue>(*from_text);
    auto tree = json_value_from_text(text);
    if (!tree) return;
    if (auto from_tree = C::from_value(*tree)) check_round_trip<C, Write, ToValue>(*from_tree);
    if (auto content = content_from_json_value(*tree)) {
        if (auto from_content = C::from_buffered(*content))
            check_round_trip<C, Write, ToValue>(*from_content);
    }
    TextReader capture(text);
    if (auto captured = capture.read_content()) {
        if (auto from_captured = C::from_buffered(*captured))
            check_round_trip<C, Write, ToValue>(*from_captured);
    }
}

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
            read_every_way<InteractionListCodec, serialize_interaction_list, interaction_list_to_value>(text);
            break;
        case 1:
            read_every_way<ActionListCodec, serialize_action_list, action_list_to_value>(text);
            break;
        case 2:
            read_every_way<FlowListCodec, serialize_flow_list, flow_list_to_value>(text);
            break;
        default:
            read_every_way<PrototypeSettingsCodec, serialize_prototype_settings, settings_value>(text);
            break;
    }
    return 0;
}
