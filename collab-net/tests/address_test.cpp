/*
 * Pins down how server addresses and invite links are read, refused and printed. Most tests walk a
 * table of inputs, and the refusals compare whole error sentences, so a changed wording fails here
 * as surely as a changed rule. Printed links are also parsed again and must give back the address,
 * file and token they were made from. The tests share the sentences and the token below and keep
 * no other state.
 */
#include "collab-net/address.h"

#include <string>

#include <gtest/gtest.h>

namespace brendosta::collab_net {
namespace {

const std::string kE1 = "that's not a server address: expected ws://host:port/ or wss://host/";
const std::string kE2 = "the address's path has characters a server path can't have";
const std::string kE3 =
    "the address's host isn't a host name or IP address with a port (like 192.168.1.20:47900)";
const std::string kEQ = "a broken %-escape";
const std::string kEI =
    "that's not a live session invite: expected pelto://join?host=…&file=…&token=… or "
    "ws://host:port/?file=…&token=…";
const std::string kE56 = "the invite link's server isn't a ws:// or wss:// address";
const std::string kE77 = "the invite link's host isn't an address with a port (like 192.168.1.20:47900)";
const std::string kE30 = "the link's join code isn't one";
const std::string kE36 = "the invite link has no valid file id";
const std::string kE34 = "the invite link has no valid token";
// The shortest token the invite tests accept: 15 characters are refused, 128 still pass and 129
// are refused.
const std::string kToken = "abcdefghijklmnop";  // 16 characters

// Gives an empty string for an address that parses, so an input accepted by mistake shows up as a
// mismatch with the expected sentence.
std::string address_error(std::string_view text) {
    auto a = parse_server_address(text);
    return a ? "" : a.error();
}
// As above for invites; here the tables also use an expected "" to say that a link must be
// accepted.
std::string invite_error(std::string_view text) {
    auto i = parse_invite(text);
    return i ? "" : i.error();
}

TEST(ServerAddresses, ParseToHostPortPathAndScheme) {
    const struct {
        std::string text;
        std::string host_port;
        std::string path;
        bool secure;
    } cases[] = {
        {"ws://192.168.1.20", "192.168.1.20:80", "/", false},
        {"WSS://Relay/room", "Relay:443", "/room/", true},
        {"wss://[::1]/", "[::1]:443", "/", true},
        {"ws://[::1]:47900/", "[::1]:47900", "/", false},
        {"  <\"ws://host.example:1/a/b\">\n", "host.example:1", "/a/b/", false},
        {"ws://10.0.0.5:80?x=1", "10.0.0.5:80", "/", false},
        {"ws://h/" + std::string(255, 'p'), "h:80", "/" + std::string(255, 'p') + "/", false},
        // The slash the kept path gained is not counted when it is read back.
        {"ws://h/" + std::string(255, 'p') + "/", "h:80", "/" + std::string(255, 'p') + "/", false},
    };
    // The ASSERT leaves the whole test at the first address that doesn't parse, because reading
    // the result below needs a value.
    for (const auto& c : cases) {
        auto a = parse_server_address(c.text);
        ASSERT_TRUE(a) << c.text << ": " << a.error();
        EXPECT_EQ(a->address.host_port, c.host_port) << c.text;
        EXPECT_EQ(a->address.path, c.path) << c.text;
        EXPECT_EQ(a->address.secure, c.secure) << c.text;
    }
    // The empty piece between the two ampersands yields no pair, y without an equals sign gets an
    // empty value, and in z the escape %41 becomes A and the plus a space.
    auto q = parse_server_address("ws://10.0.0.5:80?x=1&&y&z=%41+b");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->query, (QueryPairs{{"x", "1"}, {"y", ""}, {"z", "A b"}}));
}

TEST(ServerAddresses, RefuseWithTheStepsText) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"192.168.1.20:47900", kE1},
        {"http://h/", kE1},
        {"< ws://h/ >", kE1},  // the space inside the brackets stays
        {"ws://" + std::string(2044, 'h'), kE1},
        {"ws://[fe80::1", kE3},
        {"ws://h:0/", kE3},
        {"ws://h:65536/", kE3},
        {"ws://my_host:1/", kE3},
        {"ws://-host:1/", kE3},
        {"ws://:1/", kE3},
        {"ws://h/a b", kE2},
        {"ws://h/a%20b", kE2},
        {"ws://h/" + std::string(256, 'p'), kE2},
        {"ws://h/?k=%2", kEQ},
        {"ws://h/?k=%zz", kEQ},
        {"ws://h/?k=%C3%28", kEQ},
    };
    for (const auto& c : cases)
        EXPECT_EQ(address_error(c.text), c.error) << c.text;
}

// Unlike the address parser, the host check fills in no port: relay.example alone is refused.
// Leading zeros in a port are accepted, as is a zone after the percent sign inside brackets.
TEST(ServerAddresses, HostsAndLoopback) {
    EXPECT_TRUE(is_host_with_port("192.168.1.20:47900"));
    EXPECT_TRUE(is_host_with_port("[fe80::1%3]:1"));
    EXPECT_TRUE(is_host_with_port("relay.example:00443"));
    EXPECT_FALSE(is_host_with_port("[::1]:0"));
    EXPECT_FALSE(is_host_with_port("relay.example"));
    EXPECT_FALSE(is_host_with_port(".relay:1"));
    EXPECT_FALSE(is_host_with_port(std::string(254, 'a') + ":1"));

    EXPECT_TRUE(is_loopback("127.8.9.10:1"));
    EXPECT_TRUE(is_loopback("[::1]:5"));
    EXPECT_TRUE(is_loopback("LocalHost:47900"));
    EXPECT_FALSE(is_loopback("localhost.x:1"));
    EXPECT_FALSE(is_loopback("128.0.0.1:1"));
    EXPECT_FALSE(is_loopback("[::2]:1"));
}

TEST(ServerAddresses, KeysAndPrinting) {
    // The first key wins even when it is blank, and its value isn't trimmed: %20 comes back as one
    // space and "second" is never reached.
    auto a = parse_server_address("wss://relay/r?other=1&key=%20&key=second");
    ASSERT_TRUE(a);
    EXPECT_EQ(server_key_param(a->query), " ");  // blank: the caller sends no key
    auto b = parse_server_address("ws://h:1/?key=+abc");
    EXPECT_EQ(server_key_param(b->query), " abc");

    // The plain address at the root path shortens to host and port and travels in links as host=.
    // The secure one with a path must keep scheme and path, so it is printed as a full URL and
    // travels as server=.
    const ServerAddress lan{"192.168.1.20:47900", "/", false};
    const ServerAddress relay{"relay.example:443", "/room/", true};
    EXPECT_EQ(server_url(lan), "ws://192.168.1.20:47900/");
    EXPECT_EQ(short_server_text(lan), "192.168.1.20:47900");
    EXPECT_EQ(short_server_text(relay), "wss://relay.example:443/room/");
    EXPECT_EQ(join_url(lan, "f", kToken), "ws://192.168.1.20:47900/?file=f&token=" + kToken);
    EXPECT_EQ(invite_link_text(lan, "f1", kToken),
              "pelto://join?host=192.168.1.20:47900&file=f1&token=" + kToken);
    EXPECT_EQ(invite_link_text(relay, "f1", kToken),
              "pelto://join?server=wss://relay.example:443/room/&file=f1&token=" + kToken);
    // Printing and parsing must be inverse for both link forms. The bracketed IPv6 address is
    // included because its colons and brackets have to survive inside a query value.
    for (const ServerAddress& s : {lan, relay, ServerAddress{"[::1]:5", "/", false}}) {
        auto back = parse_invite(invite_link_text(s, "f-1_", kToken));
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, (Invite{s, "f-1_", kToken, std::nullopt, std::nullopt}));
        auto via_url = parse_invite(join_url(s, "f-1_", kToken));
        ASSERT_TRUE(via_url) << via_url.error();
        EXPECT_EQ(*via_url, *back);
    }
}

// A size that can't be read never spoils the link; it is just left empty, which differs from a
// stated 0. Nineteen nines are above the signed 64-bit maximum but below the unsigned one, about
// 1.8e19, so they are kept, while twenty nines are past both.
TEST(Invites, CarryTheHostsStatedSize) {
    const ServerAddress lan{"192.168.1.20:47900", "/", false};
    EXPECT_EQ(invite_link_text(lan, "f1", kToken, 1234),
              "pelto://join?host=192.168.1.20:47900&file=f1&token=" + kToken + "&size=1234");
    const std::string base = "pelto://join?host=h:1&file=f&token=" + kToken;
    const struct {
        std::string size;
        std::optional<std::uint64_t> read;
    } cases[] = {
        {"&size=0", 0},
        {"&size=1234", 1234},
        {"&size=9999999999999999999", 9'999'999'999'999'999'999u},
        {"&size=99999999999999999999", std::nullopt},  // past 64 bits: the usual limit
        {"&size=-1", std::nullopt},
        {"&size=12ab", std::nullopt},
        {"&size=", std::nullopt},
        {"", std::nullopt},  // links from before the size keep working
    };
    for (const auto& c : cases) {
        auto invite = parse_invite(base + c.size);
        ASSERT_TRUE(invite) << c.size << ": " << invite.error();
        EXPECT_EQ(invite->size, c.read) << c.size;
        EXPECT_EQ(invite->file, "f");
    }
}

TEST(Invites, RefuseWithTheStepsText) {
    const std::string tail = "&file=f&token=" + kToken;
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"PELTO://JOIN/?host=h:1" + tail, ""},
        {"pelto://join/x?host=h:1" + tail, kEI},
        {"pelto://join?host=h" + tail, kE77},
        {"pelto://join?file=f&token=" + kToken, kE77},
        {"pelto://join?server=h:1" + tail, kE56},
        {"pelto://join?host=h:1&k=%2" + tail, kEI},
        {"http://h/?file=f&token=" + kToken, kEI},
        {"join?host=h:1", kEI},
        {"ws://h:1/?file=f", kE34},
        {"ws://h:1/?token=" + kToken, kE36},
        {"ws://h:1/", kE36},
        {"ws://h_:1/?file=f&token=" + kToken, kE3},
        {"ws://h:1/a b?file=f&token=" + kToken, kEI},
        {"ws://h:1/?file=f&token=" + std::string(15, 't'), kE34},
        {"ws://h:1/?file=f&token=" + std::string(129, 't'), kE34},
        {"ws://h:1/?file=f&token=" + std::string(128, 't'), ""},
        {"ws://h:1/?file=" + std::string(65, 'f') + "&token=" + kToken, kE36},
        {"ws://h:1/?code=1" + tail, kE30},
        {"pelto://join?host=h:1&file=f&token=" + kToken + "&x=" + std::string(2048, 'x'), kEI},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invite_error(c.text), c.error) << c.text;
}

// The code is stored without its dashes: abc-def-ghj has 11 characters and 9 remain. File and
// token are left empty even though the link carries them, so a caller has to look at the code
// first.
TEST(Invites, AJoinCodeTakesThePlaceOfFileAndToken) {
    auto invite = parse_invite("wss://relay/?code=abc-def-ghj&file=f&token=" + kToken);
    ASSERT_TRUE(invite) << invite.error();
    ASSERT_TRUE(invite->code.has_value());
    EXPECT_EQ(invite->code->size(), 9u);
    EXPECT_EQ(invite->file, "");
    EXPECT_EQ(invite->token, "");
    EXPECT_EQ(parse_file_invite("wss://relay/?code=abc-def-ghj").error(),
              "that names a join code, not a file: join with it first");
    EXPECT_TRUE(parse_file_invite("wss://relay/?file=f&token=" + kToken));
}

}  // namespace
}  // namespace brendosta::collab_net
