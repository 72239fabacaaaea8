/*
 * Checks the WebSocket layer on plain strings, with no socket involved. The handshake test covers
 * the accept key, the parsing of request and response heads and the lookup of headers. The frame
 * tests build frames and read their headers back, covering the length forms, the masking and input
 * that is cut short or not allowed. The last test covers which close codes are valid and how a
 * reason is shortened without splitting a character.
 */
#include <string>

#include <gtest/gtest.h>

#include "collab-net/ws_frames.h"
#include "collab-net/ws_handshake.h"

namespace brendosta::collab_net {
namespace {

using namespace std::string_literals;

TEST(WsHandshake, KeysHeadersAndHeads) {
    // The example pair of RFC 6455, which ties the result to the standard and not to this code.
    EXPECT_EQ(ws_accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    auto r = parse_request_head(
        "GET /room/?file=f HTTP/1.1\r\nHost: h\r\nconnection: keep-alive,  UPGRADE\r\nX-Forwarded-For: "
        "1.2.3.4\r\n"
        "x-forwarded-for:  5.6.7.8 \r\n\r\n");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->target, "/room/?file=f");
    // Names and tokens match in any letter case and with spaces around the commas, but a token
    // must match whole, so "up" does not find "UPGRADE".
    EXPECT_TRUE(header_has_token(r->headers, "Connection", "upgrade"));
    EXPECT_FALSE(header_has_token(r->headers, "Connection", "up"));
    // The header occurs twice with different casing; the later one is returned, without the spaces
    // around it.
    EXPECT_EQ(header_value(r->headers, "X-FORWARDED-FOR"), "5.6.7.8");
    EXPECT_FALSE(parse_request_head("GET /\r\n\r\n"));
    EXPECT_FALSE(parse_request_head("GET / HTTP/1.1\r\nno colon\r\n\r\n"));
    EXPECT_FALSE(parse_request_head("GET / HTTP/1.1\r\nbad name: x\r\n\r\n"));
    auto s = parse_response_head("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status, 101);
    EXPECT_FALSE(parse_response_head("HTTP/1.0 200 OK\r\n\r\n"));
    EXPECT_FALSE(parse_response_head("HTTP/1.1 2x0 OK\r\n\r\n"));
}

TEST(WsFrames, HeadersAndLengthForms) {
    EXPECT_EQ(ws_frame(WsOpcode::binary, ""), "\x82\x00"s);
    // Passing false clears the top bit of the first byte, which marks a final frame: 01 in place
    // of 81.
    EXPECT_EQ(ws_frame(WsOpcode::text, "hi", false), "\x01\x02hi"s);
    // 126 is the first length that no longer fits the short form: the marker 7E is followed by two
    // length bytes. 65536 below is the first to need the marker 7F and eight bytes.
    EXPECT_EQ(ws_frame(WsOpcode::binary, std::string(126, 'a')).substr(0, 4), "\x82\x7E\x00\x7E"s);
    EXPECT_EQ(ws_frame(WsOpcode::binary, std::string(65536, 'a')).substr(0, 10),
              "\x82\x7F\x00\x00\x00\x00\x00\x01\x00\x00"s);
    // Masking is its own inverse, and the key travels in network order.
    const std::string masked = ws_frame(WsOpcode::binary, "abcdefghij", true, 0x01020304);
    // 8A is the mask bit, 80, together with the length 10; the four key bytes follow.
    EXPECT_EQ(masked.substr(0, 6), "\x82\x8A\x01\x02\x03\x04"s);
    EXPECT_EQ(masked[6], 'a' ^ 1);
    EXPECT_EQ(masked[9], 'd' ^ 4);
    // The key repeats every four bytes: this is payload byte 9, and 9 % 4 = 1 picks the second key
    // byte, 2.
    EXPECT_EQ(masked[15], 'j' ^ 2);

    auto h = ws_read_header(masked);
    // Two layers to test: the outer one fails for a header that is not allowed, the inner one is
    // empty when more bytes are needed.
    ASSERT_TRUE(h && *h);
    EXPECT_EQ((*h)->length, 10u);
    EXPECT_EQ((*h)->mask, 0x01020304u);
    EXPECT_EQ((*h)->header_bytes, 6u);
    // FE announces a mask and a two-byte length, of which one byte has come.
    EXPECT_FALSE(*ws_read_header("\x82\xFE\x00"s));                             // incomplete
    EXPECT_FALSE(ws_read_header("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x00"s));  // top bit
}

TEST(WsFrames, CloseCodesAndReasons) {
    for (std::uint16_t ok : {1000, 1003, 1007, 1011, 1012, 1013, 1014, 3000, 4999})
        EXPECT_TRUE(ws_close_code_valid(ok)) << ok;
    // 1005, 1006 and 1015 are reserved by the standard for local reporting and may not be sent in
    // a close frame.
    for (std::uint16_t bad : {0, 999, 1004, 1005, 1006, 1015, 2999, 5000})
        EXPECT_FALSE(ws_close_code_valid(bad)) << bad;
    const std::string reason = std::string(122, 'r') + "é";  // the é straddles byte 123
    // The reason is 124 bytes long, and a cut at 123 would leave half of the é, so the whole
    // character goes. A close frame holds 125 bytes, two of them for the code, which leaves 123.
    EXPECT_EQ(cut_at_char(reason, 123), std::string(122, 'r'));
    EXPECT_EQ(cut_at_char("short", 123), "short");
}

}  // namespace
}  // namespace brendosta::collab_net
