/*
 * Turns the bytes of an upgraded connection into whole messages and turns outgoing payloads into
 * frames. read() parses a header from buffer_, checks it against the role, the limits and the
 * state of any unfinished message, then brings in the payload, unmasks it and either handles a
 * control frame or adds to message_. Between fragments, partial_ and message_ carry the unfinished
 * message from one pass of the loop to the next. Faults go through fault(), which may send a close
 * and stops further reading. close_sent_ is shared by all paths that send a close, so at most one
 * is attempted.
 */
#include "collab-net/ws_frames.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/openssl_library.h"
#include "base/unicode.h"

namespace brendosta::collab_net {

namespace {

constexpr std::size_t kMaxControlPayload = 125;
// A control payload holds at most 125 bytes and the close code takes two of them, which leaves 123
// for the reason.
constexpr std::size_t kMaxCloseReason = 123;
constexpr std::size_t kReadChunk = 64 * 1024;

// XORs `n` bytes of `from` with the key (whose first byte is the mask's top byte) into `to`; the two
// may be the same. Sixty-four bytes per step, so that masking runs at about the speed of copying.
void mask_into(char* to, const char* from, std::size_t n, std::uint32_t mask) {
    // The key is laid out as bytes, top byte first, and then copied into a word, so the word has
    // the same bytes in memory on any byte order.
    const std::uint8_t key[4] = {static_cast<std::uint8_t>(mask >> 24), static_cast<std::uint8_t>(mask >> 16),
                                 static_cast<std::uint8_t>(mask >> 8), static_cast<std::uint8_t>(mask)};
    std::uint32_t word = 0;
    std::memcpy(&word, key, 4);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi32(static_cast<int>(word));
    // The steps are 64, 8 and 1 bytes. The first two keep i a multiple of 4, so each load starts
    // at key byte 0 and the tail can use key[i % 4]. With n = 77 the wide steps stop at 64, one
    // 8-byte step reaches 72, and bytes 72 to 76 are done singly.
    for (; i + 64 <= n; i += 64) {
        for (std::size_t k = 0; k < 64; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + k), _mm_xor_si128(v, wide));
        }
    }
#endif
    const std::uint64_t wide64 = (static_cast<std::uint64_t>(word) << 32) | word;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        // memcpy is used because neither pointer need be aligned to 8 bytes. Loading a block
        // before storing it at the same offset is what lets `to` equal `from`; buffers that
        // overlap at different offsets would not work.
        std::memcpy(&v, from + i, 8);
        v ^= wide64;
        std::memcpy(to + i, &v, 8);
    }
    for (; i < n; ++i)
        to[i] = static_cast<char>(from[i] ^ key[i % 4]);
}
void apply_mask(char* data, std::size_t n, std::uint32_t mask) {
    mask_into(data, data, n, mask);
}

// Frames this large are read straight into the message rather than through the buffer.
constexpr std::size_t kDirectRead = 64 * 1024;

// Opcodes 3 to 7 and 11 to 15 are reserved by the protocol, and read() refuses them.
bool known_opcode(std::uint8_t op) {
    return op <= 2 || (op >= 8 && op <= 10);
}

}  // namespace

std::string_view cut_at_char(std::string_view text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t end = max;
    // text[end] is the first byte to be dropped. While it is a UTF-8 continuation byte (10xxxxxx)
    // the cut would split a character, so it moves back to that character's lead byte. With max
    // 123 and a three-byte character at 122 to 124, the result is 122 bytes long.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// 1012 to 1014 (service restart, try again later, bad gateway) are registered codes a server sends when
// it restarts or is overloaded; 1015 never travels.
bool ws_close_code_valid(std::uint16_t code) {
    // The gap from 1004 to 1006 matters: 1005 and 1006 report a missing code or a lost connection
    // locally and may not appear in a frame. 1015 to 2999 are refused too.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

namespace {

std::string frame_header(WsOpcode opcode, std::size_t n, bool fin, std::optional<std::uint32_t> mask) {
    std::string out;
    // The longest header is 2 fixed bytes, 8 of length and 4 of mask.
    out.reserve(14);
    out += static_cast<char>((fin ? 0x80 : 0) | static_cast<std::uint8_t>(opcode));
    const std::uint8_t masked = mask ? 0x80 : 0;
    // The shortest length form that fits is chosen. 125 sits in the second byte itself; 300
    // becomes 126, 0x01, 0x2C; 65536 becomes 127 and eight bytes, highest first.
    if (n <= 125) {
        out += static_cast<char>(masked | n);
    } else if (n <= 0xFFFF) {
        out += static_cast<char>(masked | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += static_cast<char>(masked | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((static_cast<std::uint64_t>(n) >> shift) & 0xFF);
    }
    if (mask) {
        // The mask goes out top byte first, the order in which mask_into applies it and
        // ws_read_header reads it back.
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((*mask >> shift) & 0xFF);
    }
    return out;
}

}  // namespace

std::string ws_frame(WsOpcode opcode, std::string_view payload, bool fin, std::optional<std::uint32_t> mask) {
    std::string out = frame_header(opcode, payload.size(), fin, mask);
    const std::size_t at = out.size();
    if (!mask) return out.append(payload);
    // The payload is masked while it is copied behind the header, so the caller's bytes stay
    // unchanged.
    out.resize(at + payload.size());
    mask_into(out.data() + at, payload.data(), payload.size(), *mask);
    return out;
}

// Parses from the start on every call and keeps no state, so a caller that gets nullopt adds bytes
// and calls again. An error, by contrast, can't be cured by more bytes.
tl::expected<std::optional<WsFrameHeader>, std::string> ws_read_header(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    WsFrameHeader h;
    const auto b0 = static_cast<std::uint8_t>(bytes[0]);
    const auto b1 = static_cast<std::uint8_t>(bytes[1]);
    h.fin = (b0 & 0x80) != 0;
    h.rsv = (b0 >> 4) & 0x07;
    h.opcode = b0 & 0x0F;
    h.masked = (b1 & 0x80) != 0;
    std::size_t at = 2;
    const std::uint8_t len = b1 & 0x7F;
    if (len < 126) {
        h.length = len;
    } else {
        const std::size_t width = len == 126 ? 2 : 8;
        if (bytes.size() < at + width) return std::nullopt;
        // Network order, highest byte first: 0x01, 0x2C gives 1 * 256 + 44 = 300.
        for (std::size_t i = 0; i < width; ++i)
            h.length = (h.length << 8) | static_cast<std::uint8_t>(bytes[at + i]);
        at += width;
        if (width == 8 && (h.length >> 63) != 0)
            return tl::unexpected(std::string("a frame length with its top bit set"));
    }
    if (h.masked) {
        if (bytes.size() < at + 4) return std::nullopt;
        for (std::size_t i = 0; i < 4; ++i)
            h.mask = (h.mask << 8) | static_cast<std::uint8_t>(bytes[at + i]);
        at += 4;
    }
    h.header_bytes = at;
    return h;
}

// The leftover becomes the first content of buffer_, so frames that arrived together with the
// handshake are read before anything from the stream.
WsConnection::WsConnection(WsRole role, NetStream reading, NetStream writing, std::string leftover,
                           std::size_t max_frame, std::size_t max_message)
    : role_(role),
      reading_(std::move(reading)),
      writing_(std::move(writing)),
      buffer_(std::move(leftover)),
      max_frame_(max_frame),
      max_message_(max_message) {}

tl::expected<void, WsError> WsConnection::fill(std::size_t n) {
    while (buffer_.size() < n) {
        const std::size_t at = buffer_.size();
        // At least 64 KiB of room is offered even when one byte is missing, so several small
        // frames can arrive in one read. The buffer is then shrunk to what really came, also after
        // a failure, so that no filler bytes are parsed as frames.
        buffer_.resize(at + std::max(n - at, kReadChunk));
        auto got = net_read_shed(reading_, buffer_.data() + at, buffer_.size() - at);
        buffer_.resize(at + (got ? *got : 0));
        if (!got) return tl::unexpected(WsError{WsError::Kind::io, got.error().text, got.error()});
        if (*got == 0) {
            return tl::unexpected(WsError{WsError::Kind::io, "the connection closed without a close frame",
                                          IoError{IoError::Kind::unexpected_eof, 0, {}}});
        }
    }
    return {};
}

// Ends reading for good: once close_received_ is set, each later read() returns Kind::closed. The
// close is attempted first, while `text` is still whole, because the text is then moved into the
// error. A failed send is ignored, since the fault itself is what the caller has to learn.
tl::expected<WsMessage, WsError> WsConnection::fault(WsError::Kind kind, std::uint16_t code,
                                                     std::string text) {
    if (!close_sent_ && !(kind == WsError::Kind::too_big && quiet_too_big_)) (void)send_close(code, text);
    close_received_ = true;  // nothing more is read
    return tl::unexpected(WsError{kind, std::move(text), {}});
}

tl::expected<WsMessage, WsError> WsConnection::read() {
    using K = WsError::Kind;
    for (;;) {
        if (close_received_) return tl::unexpected(WsError{K::closed, "the connection is closed", {}});
        std::optional<WsFrameHeader> header;
        for (;;) {
            auto h = ws_read_header(buffer_);
            if (!h) return fault(K::protocol, 1002, h.error());
            if (*h) {
                header = **h;
                break;
            }
            // The header's length isn't known until its second byte is read, so one more byte is
            // asked for at a time; fill() usually brings many more.
            if (auto f = fill(buffer_.size() + 1); !f) return tl::unexpected(f.error());
        }
        const WsFrameHeader& h = *header;
        if (h.rsv != 0) return fault(K::protocol, 1002, "a frame with reserved bits set");
        if (!known_opcode(h.opcode))
            return fault(K::protocol, 1002, fmt::format("a frame of unknown opcode {}", h.opcode));
        if (role_ == WsRole::server && !h.masked)
            return fault(K::protocol, 1002, "an unmasked frame from the client");
        if (role_ == WsRole::client && h.masked)
            return fault(K::protocol, 1002, "a masked frame from the server");
        // Bit 3 separates the accepted opcodes: 8, 9 and 10 have it, 0, 1 and 2 don't.
        const bool control = (h.opcode & 0x08) != 0;
        if (control && !h.fin) return fault(K::protocol, 1002, "a fragmented control frame");
        if (control && h.length > kMaxControlPayload)
            return fault(K::protocol, 1002, "a control frame over 125 bytes");
        // Checked before any payload is awaited, and before the length is narrowed to size_t
        // below; a length that passes fits, since max_frame_ is itself a size_t.
        if (h.length > max_frame_) {
            return fault(K::too_big, 1009,
                         fmt::format("a frame of {} bytes is over the {}-byte limit", h.length, max_frame_));
        }
        // Control frames may come between the fragments of a message, so they skip these checks
        // and leave partial_ and message_ alone.
        if (!control) {
            if (h.opcode == 0 && !partial_)
                return fault(K::protocol, 1002, "a continuation without a message");
            if (h.opcode != 0 && partial_)
                return fault(K::protocol, 1002, "a new message inside a fragmented one");
            // Counts the fragments already held. With a limit of 1000, a fragment of 600 passes
            // and a following one of 500 is refused at 1100, from its header alone.
            if (message_.size() + h.length > max_message_) {
                return fault(K::too_big, 1009,
                             fmt::format("a message of {} bytes or more is over the {}-byte limit",
                                         message_.size() + h.length, max_message_));
            }
        }
        const auto n = static_cast<std::size_t>(h.length);
        // The last condition means the buffer ends inside this frame, so it holds nothing of a
        // later one and can be cleared below. For a masked frame of 100000 bytes the header takes
        // 14; with 65536 bytes buffered, 65522 are copied and 34478 read directly.
        if (!control && n >= kDirectRead && buffer_.size() < h.header_bytes + n) {
            // A large frame: what is buffered, then the rest read straight into its place in the message.
            if (!partial_) partial_ = static_cast<WsOpcode>(h.opcode);
            const std::size_t base = message_.size();
            const std::size_t buffered = buffer_.size() - h.header_bytes;
            message_.resize(base + n);
            std::memcpy(message_.data() + base, buffer_.data() + h.header_bytes, buffered);
            buffer_.clear();
            for (std::size_t got = buffered; got < n;) {
                auto r = net_read_shed(reading_, message_.data() + base + got, n - got);
                if (!r || *r == 0) {
                    close_received_ = true;  // the stream is cut inside a frame: nothing more is read
                    if (!r) return tl::unexpected(WsError{K::io, r.error().text, r.error()});
                    return tl::unexpected(WsError{K::io, "the connection closed inside a frame",
                                                  IoError{IoError::Kind::unexpected_eof, 0, {}}});
                }
                got += *r;
            }
            // The key starts afresh with each frame, so unmasking begins at this frame's first
            // byte, not at the start of the message.
            if (h.masked) apply_mask(message_.data() + base, n, h.mask);
            if (!h.fin) continue;
            WsMessage m;
            // The type comes from the first frame, kept in partial_; a final fragment's own opcode
            // is 0.
            m.kind = *partial_ == WsOpcode::text ? WsMessage::Kind::text : WsMessage::Kind::binary;
            m.data = std::move(message_);
            // A moved-from string has unspecified content, and the next message's size is counted
            // from message_.size(), so it must be emptied.
            message_.clear();
            partial_.reset();
            // Checked on the whole message only, because a character may be split between two
            // fragments.
            if (m.kind == WsMessage::Kind::text && !base::is_valid_utf8(m.data))
                return fault(K::protocol, 1007, "a text message that isn't UTF-8");
            return m;
        }
        const std::size_t total = h.header_bytes + n;
        if (auto f = fill(total); !f) return tl::unexpected(f.error());
        // Taken after fill(), which can reallocate the buffer, and valid only until the erase
        // further down.
        char* payload = buffer_.data() + h.header_bytes;
        if (h.masked) apply_mask(payload, n, h.mask);

        if (control) {
            WsMessage m;
            m.data.assign(payload, n);
            buffer_.erase(0, total);
            if (h.opcode == static_cast<std::uint8_t>(WsOpcode::ping)) {
                m.kind = WsMessage::Kind::ping;
                // The pong repeats the ping's data. Once a close has gone out no pong follows it,
                // and the ping is still returned to the caller.
                if (!close_sent_) (void)send(WsOpcode::pong, m.data);
                return m;
            }
            if (h.opcode == static_cast<std::uint8_t>(WsOpcode::pong)) {
                m.kind = WsMessage::Kind::pong;
                return m;
            }
            m.kind = WsMessage::Kind::close;
            // A close is either empty, leaving the code 0, or starts with a two-byte code; one
            // byte is neither.
            if (m.data.size() == 1) return fault(K::protocol, 1002, "a close frame of one byte");
            if (m.data.size() >= 2) {
                // Highest byte first: 0x03, 0xE8 gives 1000. The two bytes are then removed so
                // that data holds just the reason.
                m.code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(m.data[0]) << 8) |
                                                    static_cast<std::uint8_t>(m.data[1]));
                m.data.erase(0, 2);
                if (!ws_close_code_valid(m.code))
                    return fault(K::protocol, 1002, fmt::format("a close code of {}", m.code));
                if (!base::is_valid_utf8(m.data))
                    return fault(K::protocol, 1007, "a close reason that isn't UTF-8");
            }
            close_received_ = true;
            // Repeats the peer's code, or 1000 if it gave none. If this side closed first, the
            // peer's frame is the answer and nothing is sent.
            if (!close_sent_) (void)send_close(m.code != 0 ? m.code : 1000, {});
            // Both closes have passed: the server ends the TCP connection first.
            if (role_ == WsRole::server) writing_.writer->socket.shutdown();
            return m;
        }

        if (!partial_) partial_ = static_cast<WsOpcode>(h.opcode);
        if (message_.empty() && h.fin) {
            message_.assign(payload, n);
        } else {
            message_.append(payload, n);
        }
        buffer_.erase(0, total);
        if (!h.fin) continue;
        WsMessage m;
        m.kind = *partial_ == WsOpcode::text ? WsMessage::Kind::text : WsMessage::Kind::binary;
        m.data = std::move(message_);
        message_.clear();
        partial_.reset();
        if (m.kind == WsMessage::Kind::text && !base::is_valid_utf8(m.data))
            return fault(K::protocol, 1007, "a text message that isn't UTF-8");
        return m;
    }
}

// Sends the payload as one final frame, whatever its size. A client draws a new random key for
// each frame and fails rather than send without one.
tl::expected<void, WsError> WsConnection::send(WsOpcode opcode, std::string_view payload) {
    IoResult<std::size_t> sent = std::size_t{0};
    if (role_ == WsRole::client) {
        std::uint32_t key = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&key), sizeof key) != 1)
            return tl::unexpected(WsError{WsError::Kind::io, "no random bytes for the frame's mask", {}});
        sent = net_write(writing_, ws_frame(opcode, payload, true, key));
    } else {
        // Unmasked, the payload goes out as it is, behind its header.
        sent = net_write(writing_, frame_header(opcode, payload.size(), true, std::nullopt), payload);
    }
    if (!sent) return tl::unexpected(WsError{WsError::Kind::io, sent.error().text, sent.error()});
    return {};
}

tl::expected<void, WsError> WsConnection::send_close(std::uint16_t code, std::string_view reason) {
    // The exchange lets one caller through when two threads close at once; the others return
    // success without sending. The flag is set before the write, so a failed close isn't tried
    // again.
    if (close_sent_.exchange(true)) return {};
    std::string payload;
    if (code != 0) {
        payload += static_cast<char>(code >> 8);
        payload += static_cast<char>(code & 0xFF);
        payload.append(cut_at_char(reason, kMaxCloseReason));
    }
    return send(WsOpcode::close, payload);
}

}  // namespace brendosta::collab_net
