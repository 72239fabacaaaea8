/*
 * Pins the wire format from both sides: exact bytes for chosen messages, exact error texts for
 * broken frames, and round trips over the sample messages. A frame is a version byte, a kind
 * number and then the fields in order, with numbers in a variable-length form of seven bits a byte
 * and texts behind their length. Most tests work through small helpers that encode a message or
 * turn a decode into its error text, empty when the frame was accepted. The last tests cover the
 * name cleaning and the debug texts that go with these messages.
 */
#include "collab-net/wire.h"

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "collab-net/tests/wire_samples.h"
#include "engine/live/library_reply.h"

namespace brendosta::collab_net {
namespace {

using namespace std::string_literals;

// Upper-case and separated by spaces, to match the expected byte strings written out below.
std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes)
        out += fmt::format("{}{:02X}", out.empty() ? "" : " ", c);
    return out;
}

// An empty result means that the frame decoded. The default limit of 65536 is the one the size
// test below works against.
std::string client_error(std::string_view frame, std::size_t limit = 65536) {
    auto m = decode_client_message(frame, limit);
    return m ? "" : collab::fmt_collab_error(m.error());
}
std::string server_error(std::string_view frame, std::size_t limit = 65536) {
    auto m = decode_server_message(frame, limit);
    return m ? "" : collab::fmt_collab_error(m.error());
}
std::string encode(const ClientMessage& m) {
    return *encode_client_message(m);
}
std::string encode(const ServerMessage& m) {
    return *encode_server_message(m);
}
std::string decode_text(std::string_view body) {
    return "can't decode: "s + std::string(body);
}

TEST(WireFrames, LimitEmptyVersionAndLeftoversAreCheckedInOrder) {
    const std::string ping = encode(ClientMessage{client::Ping{}});
    // A Report padded to exactly the limit.
    client::Report report{std::string(65536 - 5, 'r')};
    // The frame has a version byte, a kind byte and three length bytes, since 65531 needs more
    // than 14 bits; with the 65531 letters that makes 65536.
    const std::string at_limit = encode(ClientMessage{report});
    ASSERT_EQ(at_limit.size(), 65536u);
    EXPECT_EQ(client_error(at_limit), "");
    std::string over = at_limit + "x";
    over[0] = 2;  // the size is refused before the version is looked at
    EXPECT_EQ(client_error(over), "can't decode: message of 65537 bytes is over the 65536-byte limit");
    EXPECT_EQ(client_error(""), "can't decode: empty message");
    // The version is right but no kind follows, so the failure is the ordinary end of the buffer.
    EXPECT_EQ(client_error("\x01"), decode_text(kEndOfBuffer));
    EXPECT_EQ(client_error("\x02\x04"), "can't decode: wire version 2, expected 1");
    // The s suffix matters: a plain literal would stop at the leading zero byte and be read as an
    // empty message.
    EXPECT_EQ(client_error("\x00\x04"s), "can't decode: wire version 0, expected 1");
    EXPECT_EQ(client_error(ping + "abc"), "can't decode: 3 bytes after the message");
    EXPECT_EQ(server_error("\x01\x07\x00"s), "can't decode: 1 bytes after the message");
    EXPECT_EQ(server_error("\x01\x07"), "");
}

// The first DeleteOp reads: version 1, kind 1 (Changes), two zero numbers, one operation,
// operation 2, id 5. Numbers go lowest seven bits first, with the top bit set on all but the last
// byte: 300 is 2 * 128 + 44, so AC 02, and 2^32 + 1 is 81 80 80 80 10. The value 0.5 travels as
// the text "0.5" behind its length 3.
TEST(WireFrames, MessagesHaveTheirExactBytes) {
    const struct {
        std::string frame;
        std::string expected;
    } cases[] = {
        {encode(ClientMessage{client::Ping{}}), "01 04"},
        {encode(ClientMessage{client::Changes{0, 0, {collab::DeleteOp{5}}}}), "01 01 00 00 01 02 05"},
        {encode(ClientMessage{client::Changes{0, 0, {collab::DeleteOp{(1ull << 32) + 1}}}}),
         "01 01 00 00 01 02 81 80 80 80 10"},
        {encode(ClientMessage{
             client::Changes{0, 0, {collab::SetOp{7, collab::NodeProp::opacity, collab::Json(0.5)}}}}),
         "01 01 00 00 01 01 07 06 03 30 2E 35"},
        {encode(ClientMessage{client::OpenDirectory{kProtocol, "", std::string(kClientShort)}}),
         "01 0A 02 00 06 31 2E 36 2E 31 34"},
        {encode(ClientMessage{client::Manage{manage::CreateLink{"f", Access::view, "L"}}}),
         "01 06 03 01 66 01 01 4C"},
        {encode(ServerMessage{server::PeerLeft{300}}), "01 05 AC 02"},
        {encode(ServerMessage{server::PresenceOf{1, Presence{}}}), "01 03 01 00 00 00 00"},
        {encode(ServerMessage{server::Admin{manage_reply::Owned{{OwnedFile{}, std::nullopt, OwnedFile{}}}}}),
         "01 08 0C 03 01 00 00 00 00 01 00 00 00"},
        {encode(ServerMessage{server::Hosting{HostInfo{}}}), "01 0C 00 00 00 00 00 00"},
    };
    // Compared as hex, so that a failure shows the bytes.
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.frame), c.expected);

    // A Join ends with its resume point, or with the absent tag.
    client::Join join;
    // An absent option is the single byte 0; a present one is 1 followed by its fields, as in the
    // resume point below.
    EXPECT_EQ(encode(ClientMessage{join}).back(), '\0');
    join.resume = Resume{9, 300, 5};
    EXPECT_TRUE(encode(ClientMessage{join}).ends_with("\x01\x09\xAC\x02\x05"));
}

// Rows with an empty error are the accepted neighbours of refused ones and fix where the border
// lies. A 64-bit number's tenth byte has room for one bit, so 1 passes and 2 fails. A 32-bit
// number's fifth byte has room for four: 0F ends the largest value, while 10 would make 2^32 and
// fails.
TEST(WireFrames, ValueFailuresHaveTheEncodingsTexts) {
    const std::string deser = decode_text(kDeserializeFailed);
    // The flag picks the decoder, because the same kind number means different messages in the two
    // directions.
    const struct {
        bool server;
        std::string frame;
        std::string error;
    } cases[] = {
        {false, "\x01\x0F"s, deser},                                  // one past the last client message
        {false, "\x01\x06\x0F"s, deser},                              // ManageAction 15
        {false, "\x01\x08\x03"s, deser},                              // LibraryRequest 3
        {false, "\x01\x0B\x04"s, deser},                              // DirectoryRequest 4
        {false, "\x01\x01\x00\x00\x01\x01\x07\x2C\x01\x30"s, deser},  // node property 44
        {false, "\x01\x01\x00\x00\x01\x03\x0F\x01\x30"s, deser},      // document property 15
        {false, "\x01\x01\x00\x00\x01\x01\x07\x06\x03\x30\x20\x31"s, deser},       // two JSON values
        {false, "\x01\x01\x00\x00\x01\x01\x07\x06\x05\x20\x30\x2E\x35\x0A"s, ""},  // white space around one
        {false, "\x01\x06\x03\x01\x66\x02\x00"s, deser},                           // Access 2
        {false, "\x01\x0D\x05\x61"s, decode_text(kEndOfBuffer)},                   // text past the end
        {false, "\x01\x0D\x02\xC3\x28"s, decode_text(kBadUtf8)},
        {false, "\x01\x03\x80\x80\x80\x80\x80\x80\x80\x80\x80\x02"s, decode_text(kVarintUnterminated)},
        {false, "\x01\x03\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01"s, ""},  // the largest tenth byte
        {true, "\x01\x0E"s, decode_text(kEndOfBuffer)},                    // Resolved without its texts
        {true, "\x01\x0F"s, deser},
        {true, "\x01\x00\x01\x01\x01\x02"s, deser},                                     // catch-up 2
        {true, "\x01\x00\x01\x01\x01\x00\x00\x00\x00\x00\x02"s, deser},                 // access 2
        {true, "\x01\x00\x01\x80\x80\x80\x80\x10"s, decode_text(kVarintUnterminated)},  // client id
        {true, "\x01\x05\xFF\xFF\xFF\xFF\x0F"s, ""},                                    // the largest u32
        {true, "\x01\x0C\x02"s, decode_text(kBadBool)},
        {true, "\x01\x0D\x02"s, decode_text(kBadOption)},
        {true, "\x01\x0B\x00\x02"s, decode_text(kBadBool)},  // directory Ready
        {true, "\x01\x09\x00\x02"s, deser},                  // library Ready's access
        {true, "\x01\x09\x07"s, deser},
        {true, "\x01\x08\x0D"s, deser},
        {true, "\x01\x08\x0C\x01\x02"s, decode_text(kBadOption)},  // an Owned entry
        {true, "\x01\x09\x01\x00\x00"s, ""},                       // an empty archive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.server ? server_error(c.frame) : client_error(c.frame), c.error) << hex(c.frame);
    }
}

TEST(WireFrames, AHugeCountFailsAtTheEndWithoutReserving) {
    // Changes of 2^40 operations in a dozen bytes: a reservation for the count would throw or exhaust memory.
    const std::string frame = "\x01\x01\x00\x00\x80\x80\x80\x80\x80\x20\x02\x05"s;
    // The one operation that is there, a DeleteOp of id 5, decodes; the next finds no bytes, so
    // the end of the buffer is reported and not the count.
    EXPECT_EQ(client_error(frame), decode_text(kEndOfBuffer));
    const std::string names = "\x01\x08\x01\x00\x00\x80\x80\x80\x80\x80\x20"s;  // Fetch with a Usage list
    EXPECT_NE(client_error(names), "");
}

TEST(WireFrames, JsonNestsTo127Levels) {
    // Wraps the JSON as the value of a single SetDocOp. WireWriter writes the length because it
    // outgrows one byte: 127 levels make 254 characters.
    auto frame_of = [](int depth) {
        const std::string json = std::string(depth, '[') + std::string(depth, ']');
        std::string frame = "\x01\x01\x00\x00\x01\x03\x00"s;
        collab::WireWriter w;
        w.text(json);
        return frame + w.bytes();
    };
    // 127 levels is the deepest nesting accepted; one more fails like any other bad value.
    EXPECT_EQ(client_error(frame_of(127)), "");
    EXPECT_EQ(client_error(frame_of(128)), decode_text(kDeserializeFailed));
}

TEST(WireFrames, EveryKindRoundTrips) {
    // Twelve seeds run through every combination of the remainders by 2, 3 and 4 and every batch
    // length from 0 to 6.
    for (std::uint64_t seed = 0; seed < 12; ++seed) {
        // A set of bits, one for each message kind seen, at the place of the kind's index in the
        // variant.
        std::size_t kinds = 0;
        for (const ClientMessage& m : testing::sample_client_messages(seed)) {
            const std::string frame = encode(m);
            ASSERT_EQ(frame[0], '\x01');
            // The frame's own size is the limit, so this also checks that a message exactly at the
            // limit passes.
            auto back = decode_client_message(frame, frame.size());
            ASSERT_TRUE(back) << collab::fmt_collab_error(back.error()) << " in " << hex(frame);
            EXPECT_EQ(back->index(), m.index());
            // Comparing the frames again covers every kind without needing equality on the
            // messages themselves.
            EXPECT_EQ(encode(*back), frame);
            kinds |= std::size_t{1} << m.index();
        }
        // All of the 15 low bits, 32767. A new message kind needs a sample in wire_samples.h and a
        // larger number here.
        EXPECT_EQ(kinds, (1u << 15) - 1);
        // Cleared because server kinds use the same bit places as client kinds.
        kinds = 0;
        for (const ServerMessage& m : testing::sample_server_messages(seed)) {
            const std::string frame = encode(m);
            auto back = decode_server_message(frame, frame.size());
            ASSERT_TRUE(back) << collab::fmt_collab_error(back.error()) << " in " << hex(frame);
            EXPECT_EQ(encode(*back), frame);
            kinds |= std::size_t{1} << m.index();
        }
        EXPECT_EQ(kinds, (1u << 15) - 1);
    }
    // Records compare field by field after the trip.
    const Presence p = testing::sample_presence(7);
    auto back = decode_server_message(encode(ServerMessage{server::PresenceOf{3, p}}), 1 << 20);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<server::PresenceOf>(*back).presence, p);
}

TEST(WireNames, CleanDisplayNameDropsControlsAndCuts) {
    EXPECT_EQ(clean_display_name("a\nb", 64), "ab");
    EXPECT_EQ(clean_display_name(std::string(70, 'x'), 64), std::string(64, 'x'));
    // The last two bytes are the single character U+0085, a control outside ASCII, so the check
    // has to work on decoded characters and not on bytes.
    EXPECT_EQ(clean_display_name("\x01\x1F\x7F\xC2\x85", 64), "");
    // The limit counts characters: two are kept here, though they take five bytes.
    EXPECT_EQ(clean_display_name("Ä✓b", 2), "Ä✓");
    EXPECT_EQ(clean_display_name("abc", 0), "");
}

// A library answer reads the same whether the relay exchange or a library command quotes it.
TEST(WireNames, ALibraryAnswerIsQuotedAsTheEngineQuotesIt) {
    namespace er = engine::library_reply;
    // The same answer in the two separate types, one for each debug function.
    struct Case {
        LibraryReply wire;
        engine::LibraryReply engine;
    };
    // Gathers what quoting may treat specially: a zero byte, a control, a combining accent, a
    // quote, a backslash, a line break and a plain non-ASCII letter. The s suffix keeps the text
    // from ending at the zero byte.
    const std::string odd = "a\0b\x01\u0301\"\\\n\u00e9"s;
    const Case cases[] = {
        {library_reply::Ready{Access::view}, er::Ready{Access::view}},
        {library_reply::Library{2, "\x01\x00\xff"s}, er::Library{2, "\x01\x00\xff"s}},
        {library_reply::Unchanged{3}, er::Unchanged{3}},
        {library_reply::Empty{}, er::Empty{}},
        {library_reply::Published{7}, er::Published{7}},
        {library_reply::Usage{{FileUsage{Usage{odd, {{12, 3}, {1ull << 40, 0}}}, 2}}},
         er::Usage{{engine::FileUsage{engine::LibraryUsage{odd, {{12, 3}, {1ull << 40, 0}}}, 2}}}},
        {library_reply::Usage{}, er::Usage{}},
        {library_reply::Failed{odd}, er::Failed{odd}},
    };
    // The two texts are compared with each other and not with a fixed one, so a change to either
    // function's quoting has to be made in both.
    for (const Case& c : cases)
        EXPECT_EQ(debug_form(c.wire), engine::library_reply_debug_text(c.engine));
}

TEST(WireNames, DebugFormNamesVariantsAndFields) {
    EXPECT_EQ(debug_form(ManageReply{manage_reply::Failed{"x \"y\""}}), R"(Failed { reason: "x \"y\"" })");
    EXPECT_EQ(debug_form(ManageReply{manage_reply::Done{}}), "Done");
    // A variant that wraps one record prints it in round brackets, while a variant with named
    // fields prints braces.
    EXPECT_EQ(
        debug_form(ManageReply{manage_reply::Link{NewLink{{"i", "f", Access::view, "", 3}, "t"}}}),
        R"(Link(NewLink { link: LinkInfo { id: "i", file: "f", access: View, label: "", created: 3 }, token: "t" }))");
    EXPECT_EQ(debug_form(LibraryReply{library_reply::Library{2, "\x01\x02"}}),
              "Library { version: 2, archive: [1, 2] }");
    EXPECT_EQ(debug_form(LibraryReply{library_reply::Ready{Access::edit}}), "Ready { access: Edit }");
    // An archive or bundle is listed up to 4 KiB, beyond that only counted.
    const std::string listed = debug_form(LibraryReply{library_reply::Library{1, std::string(4096, '\x07')}});
    // Each byte prints as the one digit 7, so 4096 digits and 4095 separators of two characters
    // are added to the text around the empty list.
    EXPECT_EQ(listed.size(), std::string("Library { version: 1, archive: [] }").size() + 4096 + 2 * 4095);
    // One byte past the border: the contents give way to the count.
    EXPECT_EQ(debug_form(LibraryReply{library_reply::Library{1, std::string(4097, '\x07')}}),
              "Library { version: 1, archive: [\u2026 4097 bytes] }");
    EXPECT_EQ(debug_form(DirectoryReply{directory_reply::Bundle{{}, std::string(size_t{1} << 20, 'b')}})
                  .substr(0, 9),
              "Bundle { ");
    // Checks the end of the text by searching, since the empty plugin entry printed before the
    // bundle is of no interest here.
    EXPECT_NE(debug_form(DirectoryReply{directory_reply::Bundle{{}, std::string(size_t{1} << 20, 'b')}})
                  .find("bundle: [\u2026 1048576 bytes] }"),
              std::string::npos);
    EXPECT_EQ(debug_form(DirectoryReply{directory_reply::Removed{{"1.0"}}}), R"(Removed(["1.0"]))");
    // Sixteen characters reach just to the F that opens the file record's name, which is enough to
    // show the variant and its first field.
    EXPECT_EQ(debug_form(ManageReply{manage_reply::Hosted{{}, {}, {}, "o", std::nullopt}}).substr(0, 16),
              "Hosted { file: F");
}

}  // namespace
}  // namespace brendosta::collab_net
