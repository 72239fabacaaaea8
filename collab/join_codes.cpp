/*
 * Converts an address, port and token to and from two text forms, a typed code and an invite link.
 * A typed code is first normalized, then its length picks the kind: 9 characters pass through as
 * they are, 20 are unpacked as a 100-bit number whose check byte must match. The encoder and the
 * parser share one bit layout and one check function, so a layout change has to reach both. No
 * state is kept between calls; failures return a sentence to show or an empty optional.
 */
#include "collab/join_codes.h"

#include <array>

#include <fmt/format.h>

#include "base/unicode.h"
#include "model/json/join_code.h"

namespace brendosta::collab {

namespace {

constexpr std::size_t kMaxTypedLength = 128;

int alphabet_value(char c) {
    const std::size_t i = kJoinCodeAlphabet.find(c);
    return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

// 100 bits as (bits 64..99, bits 0..63).
struct Wide {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

bool parse_octets(std::string_view text, std::uint32_t& address) {
    address = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return false;
            ++pos;
        }
        std::size_t digits = 0;
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        // Dotted decimal in its standard form: no leading zeros.
        if (digits > 1 && text[pos - digits] == '0') return false;
        address = (address << 8) | value;
    }
    return pos == text.size();
}

}  // namespace

tl::expected<std::string, std::string> decode_join_code(std::string_view typed) {
    if (typed.size() > kMaxTypedLength)
        return tl::unexpected(std::string("that is too long to be a join code"));
    auto out = model::json::normalize_join_code(typed);
    if (!out) {
        return tl::unexpected(
            std::string("a join code has only letters and digits (and no U): check it and try again"));
    }
    if (out->empty()) return tl::unexpected(std::string("type the join code you were given"));
    return std::move(*out);
}

tl::expected<JoinCode, std::string> parse_join_code(std::string_view typed) {
    auto code = decode_join_code(typed);
    if (!code) return tl::unexpected(std::move(code.error()));
    if (code->size() == 9) return RelayCode{std::move(*code)};
    if (code->size() != 20) {
        return tl::unexpected(fmt::format(
            "a join code has {} characters ({} on the local network); that one has {}", 9, 20, code->size()));
    }
    Wide w;
    for (char ch : *code) {
        // Relies on the normalized code holding only alphabet characters: a -1 would widen to all
        // ones and overwrite the bits already gathered.
        const auto v = static_cast<std::uint64_t>(alphabet_value(ch));
        // The top five bits of `low` must move into `high` before `low` is shifted, or they are
        // lost. Twenty characters fill 36 bits of `high` and all of `low`.
        w.high = (w.high << 5) | (w.low >> 59);
        w.low = (w.low << 5) | v;
    }
    // W = address·2^68 + port·2^52 + token·2^8 + check; the port straddles the two halves.
    const auto address = static_cast<std::uint32_t>(w.high >> 4);
    // For port 8080 (0x1F90), the low four bits of `high` hold 0x1 and the top twelve of `low`
    // hold 0xF90.
    const auto port = static_cast<std::uint16_t>(((w.high & 0xF) << 12) | (w.low >> 52));
    const std::uint64_t token = (w.low >> 8) & ((std::uint64_t{1} << 44) - 1);
    const auto check = static_cast<std::uint8_t>(w.low & 0xFF);
    if (address == 0 || port == 0 || check != local_code_check(address, port, token)) {
        return tl::unexpected(
            std::string("that local network code has a typing mistake: check it and try again"));
    }
    return LocalCode{address, port, token};
}

std::string format_join_code(std::string_view code) {
    const std::size_t group = code.size() == 9 ? 3 : 5;
    std::string out;
    // `substr` stops at the end of the text, so a length that is no multiple of the group just
    // gets a shorter last group.
    for (std::size_t i = 0; i < code.size(); i += group) {
        if (i > 0) out.push_back('-');
        out.append(code.substr(i, group));
    }
    return out;
}

std::string encode_base32(std::uint64_t high, std::uint64_t low, std::size_t count) {
    std::string out(count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        // With a count of 20 the first character has shift 95 and reads `high` alone; the eighth
        // has shift 60 and joins four bits of `low` to one of `high`. Zero has its own branch
        // because shifting a 64-bit value by 64 is undefined, and counts above 26 start with zero
        // characters.
        const std::size_t shift = 5 * (count - 1 - i);
        std::uint64_t group;
        if (shift >= 128) {
            group = 0;
        } else if (shift >= 64) {
            group = high >> (shift - 64);
        } else if (shift == 0) {
            group = low;
        } else {
            group = (low >> shift) | (high << (64 - shift));
        }
        out[i] = kJoinCodeAlphabet[group & 31];
    }
    return out;
}

std::uint8_t local_code_check(std::uint32_t address, std::uint16_t port, std::uint64_t token) {
    // The 96-bit number address·2^60 + port·2^44 + token, most significant byte first.
    const std::uint64_t low = (static_cast<std::uint64_t>(address) << 60) |
                              (static_cast<std::uint64_t>(port) << 44) |
                              (token & ((std::uint64_t{1} << 44) - 1));
    // The shift by 60 keeps only the lowest four address bits in `low`; the other 28 go here.
    const std::uint64_t high = static_cast<std::uint64_t>(address) >> 4;
    std::array<std::uint8_t, 12> bytes{};
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high >> (8 * (3 - i)));
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(low >> (8 * (7 - i)));
    // FNV-1a steps, wrapping at 32 bits, then all four bytes folded into one. Changing the start
    // value, the byte order or the fold would make codes already handed out fail their check.
    std::uint32_t state = 0x4B95F515u;
    for (std::uint8_t b : bytes) {
        state ^= b;
        state *= 16777619u;
    }
    return static_cast<std::uint8_t>(state ^ (state >> 8) ^ (state >> 16) ^ (state >> 24));
}

std::string encode_local_join_code(std::uint32_t address, std::uint16_t port, std::uint64_t token) {
    // A token bit at 44 or above would land on the port once the token is shifted left by 8.
    token &= (std::uint64_t{1} << 44) - 1;
    // W = address·2^68 + port·2^52 + token·2^8 + check, as (bits 64..99, bits 0..63).
    const std::uint64_t high = (static_cast<std::uint64_t>(address) << 4) | (port >> 12);
    const std::uint64_t low =
        (static_cast<std::uint64_t>(port) << 52) | (token << 8) | local_code_check(address, port, token);
    return encode_base32(high, low, 20);
}

// Eleven hex digits hold exactly 44 bits. A larger token would print longer and fail the
// 17-character test in parse_invite_link.
std::string local_token_text(std::uint64_t token) {
    return fmt::format("local-{:011x}", token);
}

std::string local_invite_link(std::uint32_t address, std::uint16_t port, std::uint64_t token) {
    return fmt::format("pelto://join?host={}.{}.{}.{}:{}&file=local&token={}", address >> 24,
                       (address >> 16) & 255, (address >> 8) & 255, address & 255, port,
                       local_token_text(token));
}

std::optional<LocalCode> parse_invite_link(std::string_view text) {
    constexpr std::string_view kPrefix = "pelto://join?";
    if (text.size() <= 12 || !text.starts_with(kPrefix)) return std::nullopt;
    const std::string_view query = text.substr(kPrefix.size());
    const std::optional<std::string_view> host = query_value(query, "host");
    if (!host) return std::nullopt;
    const std::size_t colon = host->rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    LocalCode code;
    if (!parse_octets(host->substr(0, colon), code.address)) return std::nullopt;
    const std::string_view port = host->substr(colon + 1);
    if (port.empty()) return std::nullopt;
    std::uint64_t p = 0;
    // The range test runs after every digit, so a long run of digits cannot overflow `p`. Leading
    // zeros are accepted here, unlike in the address.
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        p = p * 10 + static_cast<std::uint64_t>(c - '0');
        if (p > 65535) return std::nullopt;
    }
    if (p == 0) return std::nullopt;
    code.port = static_cast<std::uint16_t>(p);
    const std::optional<std::string_view> token = query_value(query, "token");
    if (!token || token->size() != 17 || !token->starts_with("local-")) return std::nullopt;
    // Six prefix characters leave eleven hex digits, so the result stays below 2^44. Upper case is
    // accepted although local_token_text writes lower case.
    for (char c : token->substr(6)) {
        int v;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        code.token = code.token * 16 + static_cast<std::uint64_t>(v);
    }
    if (query_value(query, "file") != std::optional<std::string_view>("local")) return std::nullopt;
    return code;
}

// Pieces without "=" are skipped, and "name=" gives an empty value rather than none. The result is
// a view into the caller's text and must not outlive it.
std::optional<std::string_view> query_value(std::string_view query, std::string_view name) {
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos && piece.substr(0, eq) == name) return piece.substr(eq + 1);
        if (amp == std::string_view::npos) return std::nullopt;
        query = query.substr(amp + 1);
    }
}

LinkAccess parse_link_access(std::string_view text) {
    std::string t(base::trim_white_space(text));
    // Only ASCII letters are folded, so " Edit " counts as edit; any other text, including an
    // empty one, gives no access.
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (t == "edit") return LinkAccess::edit;
    if (t == "view") return LinkAccess::view;
    return LinkAccess::none;
}

}  // namespace brendosta::collab
