// The comment readers (a thread, a reply, a reaction) over any text, through document text, a value tree,
// buffered content made of the tree and buffered content captured from the text. Whatever reads, the
// text writer writes back in a form that reads again and writes the same bytes, and a thread read from
// text survives a value tree unchanged.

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
#include "model/json/comment_codec.h"

namespace brendosta::model::json::fuzz {
namespace {

template <class C, auto Write, auto ToValue>
void read_every_way(std::string_view text) {
    TextReader reader(text);
    auto from_text = C::from_text(reader);
    const bool text_ok = from_text && reader.finish();
    if (text_ok) check_round_trip<C, Write, ToValue>(*from_text, true);
    // Captured content keeps repeated keys as the text does, so it reads exactly what the text reads.
    TextReader capture(text);
    if (auto content = capture.read_content(); content && capture.finish()) {
        auto from_captured = C::from_buffered(*content);
        FUZZ_CHECK(from_captured.has_value() == text_ok, "captured content and text agree");
        if (from_captured) FUZZ_CHECK(*from_captured == *from_text, "captured content reads the same value");
    }
    auto tree = json_value_from_text(text);
    if (!tree) return;
    if (auto from_tree = C::from_value(*tree)) check_round_trip<C, Write, ToValue>(*from_tree, false);
    if (auto content = content_from_json_value(*tree)) {
        if (auto from_content = C::from_buffered(*content))
            check_round_trip<C, Write, ToValue>(*from_content, false);
    }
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
    switch (data[0] % 3) {
        case 0:
            read_every_way<CommentCodec, serialize_comment, comment_to_value>(text);
            break;
        case 1:
            read_every_way<MessageCodec, serialize_message, message_to_value>(text);
            break;
        default:
            read_every_way<ReactionCodec, serialize_reaction, reaction_to_value>(text);
            break;
    }
    return 0;
}
