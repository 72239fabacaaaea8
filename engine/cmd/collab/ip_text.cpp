/*
 * Reads an address text from left to right, one character at a time, and stops at the first thing
 * that does not fit. The IPv6 check hands a dotted tail to the IPv4 check, which has to accept it
 * up to the end of the text.
 */
#include "engine/cmd/collab/ip_text.h"

#include <cstddef>

namespace brendosta::engine {

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// Takes at most three digits per part, so in 1234 the fourth digit stands where a dot must be. 256
// is too large and 01 has a leading zero; both are refused.
bool is_ipv4_text(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
        }
        const std::size_t len = i - start;
        if (len == 0 || value > 255 || (len > 1 && text[start] == '0')) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool is_ipv6_text(std::string_view text) {
    // 45 is the longest form: six groups of four digits with their colons make 30, and a dotted
    // tail adds 15.
    if (text.size() < 2 || text.size() > 45) return false;
    int groups = 0;
    bool compressed = false;
    std::size_t i = 0;
    if (text.starts_with("::")) {
        compressed = true;
        i = 2;
        if (i == text.size()) return true;
    } else if (text.front() == ':') {
        return false;
    }
    while (i < text.size()) {
        std::size_t start = i;
        while (i < text.size() && is_hex(text[i]) && i - start < 4)
            ++i;
        if (i < text.size() && text[i] == '.') {
            // A dotted IPv4 tail counts as two groups.
            if (!is_ipv4_text(text.substr(start))) return false;
            groups += 2;
            i = text.size();
            break;
        }
        if (i == start) return false;
        ++groups;
        if (i == text.size()) break;
        if (text[i] != ':') return false;
        ++i;
        if (i < text.size() && text[i] == ':') {
            if (compressed) return false;
            compressed = true;
            ++i;
            if (i == text.size()) break;
        } else if (i == text.size()) {
            return false;
        }
    }
    // A double colon has to stand for at least one group: fe80::1 counts 2 and passes, while eight
    // written groups beside it fail.
    return compressed ? groups < 8 : groups == 8;
}

}  // namespace brendosta::engine
