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

constexpr RoundTrip kCaptured{.captured_agrees = true};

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
            read_every_way<CommentCodec, serialize_comment, comment_to_value, kCaptured>(text);
            break;
        case 1:
            read_every_way<MessageCodec, serialize_message, message_to_value, kCaptured>(text);
            break;
        default:
            read_every_way<ReactionCodec, serialize_reaction, reaction_to_value, kCaptured>(text);
            break;
    }
    return 0;
}
