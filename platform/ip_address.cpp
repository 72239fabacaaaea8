/*
 * Turns address text into bytes and bytes back into text. A colon anywhere in plain address text
 * picks the IPv6 reader, otherwise the strict IPv4 reader runs; socket address text is first split
 * into host and port, and the halves go through the same readers. Text that does not fit in full
 * yields nullopt, not a partial result. An IPv4 address leaves the last twelve bytes zero, which
 * the defaulted comparison relies on.
 */
#include "platform/ip_address.h"

#include <cstring>

#include <arpa/inet.h>

namespace brendosta::platform {

namespace {

std::optional<IpAddress> parse_ipv4(std::string_view text) {
    IpAddress ip;
    std::size_t part = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        unsigned value = 0;
        // Three digits at most keep the value under 1000; a fourth is left unread and fails the
        // check for a dot or for the end, as in "1234.0.0.1".
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        const std::size_t digits = i - start;
        // "0" passes, while an empty part, "01" and "256" are refused.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
        ip.bytes[part++] = static_cast<std::uint8_t>(value);
        if (part == 4) break;
        if (i >= text.size() || text[i] != '.') return std::nullopt;
        ++i;
    }
    if (i != text.size()) return std::nullopt;
    return ip;
}

std::optional<IpAddress> parse_ipv6(std::string_view text) {
    // inet_pton wants a terminated string, so a NUL inside would end the text early; an IPv6 text is at
    // most 45 characters.
    if (text.empty() || text.size() > 45 || text.find('\0') != std::string_view::npos) return std::nullopt;
    char buffer[46];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    IpAddress ip;
    ip.v6 = true;
    if (inet_pton(AF_INET6, buffer, ip.bytes.data()) != 1) return std::nullopt;
    return ip;
}

}  // namespace

std::optional<std::uint16_t> parse_port_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The limit is tested after each digit, so the value never passes 65535 * 10 + 9 = 655359
        // and cannot overflow, however long the text is.
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

IpAddress IpAddress::canonical() const {
    static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (!v6 || std::memcmp(bytes.data(), kMapped, 12) != 0) return *this;
    IpAddress v4;
    std::memcpy(v4.bytes.data(), bytes.data() + 12, 4);
    return v4;
}

bool IpAddress::is_loopback() const {
    if (!v6) return bytes[0] == 127;
    for (std::size_t i = 0; i < 15; ++i)
        if (bytes[i] != 0) return false;
    return bytes[15] == 1;
}

std::optional<IpAddress> parse_ip_address(std::string_view text) {
    if (text.find(':') != std::string_view::npos) return parse_ipv6(text);
    return parse_ipv4(text);
}

std::optional<IpSocketAddress> parse_ip_socket_address(std::string_view text) {
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return std::nullopt;
        std::string_view inner = text.substr(1, close - 1);
        if (const std::size_t pct = inner.find('%'); pct != std::string_view::npos) {
            const std::string_view scope = inner.substr(pct + 1);
            if (scope.empty() || scope.size() > 10) return std::nullopt;
            // Ten digits reach 9999999999 at most, which fits 64 bits; the 32-bit limit is tested
            // afterwards.
            std::uint64_t n = 0;
            for (char c : scope) {
                if (c < '0' || c > '9') return std::nullopt;
                n = n * 10 + static_cast<unsigned>(c - '0');
            }
            if (n > 0xFFFFFFFFull) return std::nullopt;
            // The scope is checked and then dropped, since IpSocketAddress has no field for it.
            inner = inner.substr(0, pct);
        }
        auto ip = parse_ipv6(inner);
        auto port = parse_port_number(text.substr(close + 2));
        if (!ip || !port) return std::nullopt;
        return IpSocketAddress{*ip, *port};
    }
    // "::1:80" without brackets splits into "::1" and "80", and the IPv4 reader refuses the first
    // half.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto ip = parse_ipv4(text.substr(0, colon));
    auto port = parse_port_number(text.substr(colon + 1));
    if (!ip || !port) return std::nullopt;
    return IpSocketAddress{*ip, *port};
}

std::string ip_address_text(const IpAddress& ip) {
    char buffer[INET6_ADDRSTRLEN] = {};
    inet_ntop(ip.v6 ? AF_INET6 : AF_INET, ip.bytes.data(), buffer, sizeof buffer);
    return buffer;
}

}  // namespace brendosta::platform
