#pragma once
// WebSocket frames after the upgrade: messages reassembled from their fragments, control frames (at most
// 125 bytes, never fragmented) between them, pings answered with pongs, the close handshake, and the
// limits checked from a frame's header before its payload is buffered. A client masks what it sends and
// refuses masked frames; a server the reverse. Protocol faults close the connection with 1002.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "collab-net/net_stream.h"

namespace brendosta::collab_net {

enum class WsRole : std::uint8_t { client, server };

enum class WsOpcode : std::uint8_t { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };

struct WsMessage {
    enum class Kind : std::uint8_t { binary, text, ping, pong, close };
    Kind kind = Kind::binary;
    std::string data;        // the payload; for a close, its reason
    std::uint16_t code = 0;  // a close's code; 0 when the frame carried none
};

struct WsError {
    enum class Kind : std::uint8_t {
        io,        // the transport failed (its text)
        protocol,  // the peer broke the protocol: closed with 1002 (or 1007 for bad UTF-8)
        too_big,   // a frame or message over the limit: closed with 1009
        closed,    // the connection was closed before
    };
    Kind kind = Kind::io;
    std::string text;
    IoError io;  // for Kind::io
};

// One frame as it goes out; `mask` present for a client's frames.
std::string ws_frame(WsOpcode opcode, std::string_view payload, bool fin = true,
                     std::optional<std::uint32_t> mask = std::nullopt);

// Whether a close code may travel in a close frame.
bool ws_close_code_valid(std::uint16_t code);

// What a frame header says, read from the start of `bytes`: none while it is incomplete.
struct WsFrameHeader {
    bool fin = false;
    std::uint8_t rsv = 0;
    std::uint8_t opcode = 0;
    bool masked = false;
    std::uint32_t mask = 0;
    std::uint64_t length = 0;
    std::size_t header_bytes = 0;
};
// A header's own faults (a length with its top bit set, a longer length form than needed is allowed).
tl::expected<std::optional<WsFrameHeader>, std::string> ws_read_header(std::string_view bytes);

class WsConnection {
  public:
    // The halves of an upgraded connection, the bytes already read past the handshake, and the
    // largest frame and message it takes.
    WsConnection(WsRole role, NetStream reading, NetStream writing, std::string leftover,
                 std::size_t max_frame, std::size_t max_message);
    WsConnection(const WsConnection&) = delete;
    WsConnection& operator=(const WsConnection&) = delete;

    // New limits for the frames and messages still to come.
    void set_limits(std::size_t max_frame, std::size_t max_message) {
        max_frame_ = max_frame;
        max_message_ = max_message;
    }
    // A frame or message over the limit ends reading without a close frame, which the caller sends
    // after an answer of its own.
    void leave_oversize_close_to_caller() { quiet_too_big_ = true; }
    // The next message, ping or pong; a close ends reading (a close frame is answered once).
    tl::expected<WsMessage, WsError> read();
    // Hands the reading half to the caller's account (the host registers it after the handshake).
    NetStream& reading() { return reading_; }
    NetStream& writing() { return writing_; }

    tl::expected<void, WsError> send_binary(std::string_view bytes) { return send(WsOpcode::binary, bytes); }
    tl::expected<void, WsError> send_text(std::string_view text) { return send(WsOpcode::text, text); }
    tl::expected<void, WsError> send_ping(std::string_view data) { return send(WsOpcode::ping, data); }
    // A close frame with the code and the reason cut to 123 bytes at a character boundary; code 0 sends
    // a close without a code (and without a reason).
    tl::expected<void, WsError> send_close(std::uint16_t code, std::string_view reason);

  private:
    tl::expected<void, WsError> send(WsOpcode opcode, std::string_view payload);
    // Fills the buffer until it holds `n` bytes.
    tl::expected<void, WsError> fill(std::size_t n);
    tl::expected<WsMessage, WsError> fault(WsError::Kind kind, std::uint16_t code, std::string text);

    WsRole role_;
    NetStream reading_;
    NetStream writing_;
    std::string buffer_;
    std::size_t max_frame_;
    std::size_t max_message_;
    std::optional<WsOpcode> partial_;  // the opcode of a message whose fragments are arriving
    std::string message_;
    std::atomic<bool> close_sent_{false};  // the sender thread may close while the reader reads
    bool close_received_ = false;
    bool quiet_too_big_ = false;
};

// The longest prefix of `text` of at most `max` bytes that ends at a character boundary.
std::string_view cut_at_char(std::string_view text, std::size_t max);

}  // namespace brendosta::collab_net
