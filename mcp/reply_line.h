#pragma once
// A reply as it goes out on its line. An encoded file is kept as bytes beside the text and written as
// Base64 in pieces while the line is written, so a large file never exists as a whole text (nor twice,
// once inside the answer and once escaped inside the reply).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "mcp/backend.h"

namespace brendosta::mcp {

// A file whose Base64 goes into a reply: its bytes, or (`base64`) that Base64 text itself, as an editor
// sent it and checked to be exactly the encoding of the bytes, written as it is.
struct EncodedFile {
    std::shared_ptr<const std::string> data;
    bool base64 = false;

    explicit operator bool() const { return data != nullptr; }
    void reset() { *this = EncodedFile{}; }
    // The length of the Base64 text.
    std::size_t text_size() const { return base64 ? data->size() : (data->size() + 2) / 3 * 4; }
    void append_text(std::string& out) const;
};

// A file whose Base64 belongs inside one string of a value: the string at the JSON pointer `pointer`,
// before its byte `offset`. Base64 needs no escapes, so it can be written as is into printed text.
struct EncodedPart {
    EncodedFile bytes;
    std::string pointer;
    std::size_t offset = 0;
};

struct ReplyLine {
    ReplyLine(std::string line) : text(std::move(line)) {}  // NOLINT: a plain text is a whole line
    ReplyLine(const char* line) : text(line) {}             // NOLINT
    // The line without its line feed, the encoding left out.
    std::string text;
    // The file whose Base64 goes at `encoded_at` in `text`; none for a plain line.
    EncodedFile encoded;
    std::size_t encoded_at = 0;
};

// The compact text of `reply` with the part's encoding left out and its place marked; a plain line when
// the part has no bytes or the value holds no string at its pointer.
ReplyLine reply_line(const Json& reply, const EncodedPart& part);
// The line as one text, the encoding in its place.
std::string whole_line(const ReplyLine& line);

inline constexpr std::size_t kEncodedChunkBytes = 49152;  // encodes to 64 KiB

// The line through `write` in order: the text before the encoding, the encoding in pieces of at most
// `chunk_bytes` bytes of input (rounded down to whole groups of three; Base64 text kept as it came goes
// in pieces of as many characters as those bytes encode to), then the rest of the text, which
// `write_last` gets (so it can end the line). Stops at the first failure.
Outcome<void> write_reply_line(const ReplyLine& line,
                               const std::function<Outcome<void>(std::string_view)>& write,
                               const std::function<Outcome<void>(std::string_view)>& write_last,
                               std::size_t chunk_bytes = kEncodedChunkBytes);

}  // namespace brendosta::mcp
