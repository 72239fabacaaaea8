#pragma once
// Whether a text is an IP address in the usual textual forms: dotted IPv4, or IPv6 with "::" and an
// optional dotted IPv4 tail.

#include <string_view>

namespace brendosta::engine {

bool is_ipv4_text(std::string_view text);
bool is_ipv6_text(std::string_view text);
inline bool is_ip_text(std::string_view text) {
    return is_ipv4_text(text) || is_ipv6_text(text);
}

}  // namespace brendosta::engine
