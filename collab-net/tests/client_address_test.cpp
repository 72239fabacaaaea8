/*
 * Checks how a client's address is taken from the X-Forwarded-For header, when a proxy is
 * believed, and how per-address connection counts go down again. The first two are plain functions
 * over text and addresses. The last uses a table shared with slot objects, each of which gives
 * back one count when it is destroyed.
 */
#include "collab-net/client_address.h"

#include <gtest/gtest.h>

namespace brendosta::collab_net {
namespace {

// Gives the address in its canonical text, or "none" when nothing usable was found.
std::string forwarded(const HeaderLines& headers, bool trusted = true) {
    auto ip = forwarded_client_address(trusted, headers);
    return ip ? platform::ip_address_text(*ip) : "none";
}

TEST(ClientAddress, TheLastEntryOfTheLastLineFromTheTrustedProxy) {
    const struct {
        HeaderLines headers;
        std::string expected;
    } cases[] = {
        {{{"X-Forwarded-For", "203.0.113.9, 198.51.100.7"}}, "198.51.100.7"},
        {{{"x-forwarded-for", "203.0.113.9,  198.51.100.7 \t"}}, "198.51.100.7"},
        {{{"X-FORWARDED-FOR", "198.51.100.7:8080"}}, "198.51.100.7"},
        {{{"X-Forwarded-For", "[2001:db8::7%3]:443"}}, "2001:db8::7"},
        {{{"X-Forwarded-For", "2001:db8::7"}}, "2001:db8::7"},
        {{{"X-Forwarded-For", "192.0.2.1"}, {"Host", "h"}, {"X-Forwarded-For", "192.0.2.2"}}, "192.0.2.2"},
        {{{"X-Forwarded-For", "198.51.100.7,"}}, "none"},
        {{{"X-Forwarded-For", "unknown"}}, "none"},
        {{{"X-Forwarded-For", "010.1.2.3"}}, "none"},
        {{{"X-Forwarded-For", "198.51.100.7\x7F"}}, "none"},
        {{{"X-Forwarded-For", "198.51.100.7 \xC3\xA9"}}, "none"},
        {{{"Forwarded", "for=198.51.100.7"}}, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forwarded(c.headers), c.expected) << c.headers.front().second;
    // The same header that gives an address above gives none when the sender isn't trusted.
    EXPECT_EQ(forwarded({{"X-Forwarded-For", "198.51.100.7"}}, false), "none");
}

// An IPv4 address mapped into IPv6 equals its plain form whichever side it stands on. Without a
// configured proxy nobody is trusted.
TEST(ClientAddress, TheProxyIsComparedInCanonicalForm) {
    const auto proxy = platform::parse_ip_address("192.0.2.5");
    EXPECT_TRUE(is_trusted_proxy(proxy, *platform::parse_ip_address("::ffff:192.0.2.5")));
    EXPECT_TRUE(is_trusted_proxy(platform::parse_ip_address("::ffff:192.0.2.5"), *proxy));
    EXPECT_FALSE(is_trusted_proxy(proxy, *platform::parse_ip_address("192.0.2.6")));
    EXPECT_FALSE(is_trusted_proxy(std::nullopt, *proxy));
}

TEST(ClientAddress, SlotsGiveTheirCountBack) {
    auto table = std::make_shared<AddressTable>();
    GroupKey key{0, {192, 0, 2, 1}, 32};
    GroupKey other = key;
    other.bits[8] = 9;  // past the IPv4 bytes: the same group
    EXPECT_EQ(key, other);
    // The count is set by hand because constructing a slot adds nothing. The first slot takes it
    // from 2 to 1; the second brings it to 0, which removes the entry so that idle groups don't
    // pile up in the table.
    table->counts[key] = 2;
    { AddressSlot a(table, key); }
    EXPECT_EQ(table->counts.at(key), 1u);
    { AddressSlot b(table, other); }
    EXPECT_FALSE(table->counts.contains(key));
    {
        AddressSlot c(table, key);  // no longer in the table: nothing changes
    }
    EXPECT_TRUE(table->counts.empty());
}

}  // namespace
}  // namespace brendosta::collab_net
