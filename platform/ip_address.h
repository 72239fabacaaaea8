#pragma once
// IP addresses as text readers meet them: strict dotted IPv4 (no leading zeros), IPv6 in its standard
// forms, and socket addresses ("a.b.c.d:port", "[v6]:port" with an optional "%scope"). Parsing only:
// nothing is resolved.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::platform {

struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // an IPv4 address in the first four
    bool operator==(const IpAddress&) const = default;

    // An IPv4-mapped IPv6 address (::ffff:a.b.c.d) as the IPv4 address it carries.
    IpAddress canonical() const;
    bool is_loopback() const;
};

struct IpSocketAddress {
    IpAddress ip;
    std::uint16_t port = 0;
};

std::optional<IpAddress> parse_ip_address(std::string_view text);
std::optional<IpSocketAddress> parse_ip_socket_address(std::string_view text);
// Decimal digits only (leading zeros allowed), 0 to 65535.
std::optional<std::uint16_t> parse_port_number(std::string_view text);
// "192.0.2.1", "2001:db8::1".
std::string ip_address_text(const IpAddress& ip);

}  // namespace brendosta::platform
