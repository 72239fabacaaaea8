/*
 * Pins down which texts are accepted as IP addresses and as address-with-port pairs, and how the
 * parsed values print and compare. Two helpers turn a parse and print into one string, with "none"
 * for a refusal, so plain tables of input and expected text cover both outcomes.
 */
#include "platform/ip_address.h"

#include <gtest/gtest.h>

namespace brendosta::platform {
namespace {

std::string text_of(std::string_view s) {
    auto ip = parse_ip_address(s);
    return ip ? ip_address_text(*ip) : "none";
}
std::string socket_of(std::string_view s) {
    auto sa = parse_ip_socket_address(s);
    return sa ? ip_address_text(sa->ip) + " " + std::to_string(sa->port) : "none";
}

TEST(IpAddress, StrictTextForms) {
    // Strings with an explicit length, because one input holds NUL bytes: two colons, two NULs,
    // one high byte and "1" make 6. The literal is split before the "1" because a hex escape would
    // swallow it as another digit.
    const std::pair<std::string, std::string> cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"010.1.2.3", "none"},
        {"256.1.1.1", "none"},
        {"1.2.3", "none"},
        {"1.2.3.4.", "none"},
        {" 1.2.3.4", "none"},
        {"1.2.3.4x", "none"},
        {"::1", "::1"},
        {"2001:db8::7", "2001:db8::7"},
        {"::ffff:192.0.2.5", "::ffff:192.0.2.5"},
        {"fe80::1%3", "none"},
        {"1::2::3", "none"},
        {std::string("::\0\0\xbe"
                     "1",
                     6),
         "none"},
        {"", "none"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(text_of(in), out) << in;
}

TEST(IpAddress, SocketAddressesAndCanonicalForm) {
    // IPv6 needs brackets, since its own colons would hide where the port begins. A port may have
    // leading zeros (0080 is 80), unlike the numbers of an IPv4 address, and must fit 16 bits, so
    // 65536 fails. A numeric zone is accepted but not printed.
    const std::pair<std::string, std::string> cases[] = {
        {"192.0.2.1:80", "192.0.2.1 80"},
        {"[::1]:0", "::1 0"},
        {"[fe80::1%3]:443", "fe80::1 443"},
        {"[::1]:65536", "none"},
        {"[::1]", "none"},
        {"::1:80", "none"},
        {"192.0.2.1:", "none"},
        {"192.0.2.1:0080", "192.0.2.1 80"},
        {"host:80", "none"},
        {"[fe80::1%x]:1", "none"},
        {std::string("[::\0\xbe"
                     "1]:80",
                     10),
         "none"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(socket_of(in), out) << in;
    // An IPv4 address mapped into IPv6 becomes plain IPv4, so both spellings of one host compare
    // equal.
    EXPECT_EQ(parse_ip_address("::ffff:192.0.2.5")->canonical(), *parse_ip_address("192.0.2.5"));
    EXPECT_EQ(parse_ip_address("::1")->canonical(), *parse_ip_address("::1"));
    EXPECT_TRUE(parse_ip_address("127.8.9.10")->is_loopback());
    EXPECT_TRUE(parse_ip_address("::1")->is_loopback());
    EXPECT_FALSE(parse_ip_address("::2")->is_loopback());
}

}  // namespace
}  // namespace brendosta::platform
