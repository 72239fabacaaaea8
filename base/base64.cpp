#include "base/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace brendosta::base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_decode_table() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kDecode = make_decode_table();

// Both characters of every 12-bit group, so each three bytes take two look-ups.
constexpr std::array<char, 8192> make_pair_table() {
    std::array<char, 8192> t{};
    for (int i = 0; i < 4096; ++i) {
        t[2 * i] = kAlphabet[i >> 6];
        t[2 * i + 1] = kAlphabet[i & 63];
    }
    return t;
}
constexpr auto kPairs = make_pair_table();

// Whether every byte of the block is of the alphabet: range checks without branches, so the loop runs on
// many bytes at once.
bool all_in_alphabet(const char* p, std::size_t n) {
    unsigned bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        const bool ok = static_cast<unsigned char>(c - 'A') < 26 ||
                        static_cast<unsigned char>(c - 'a') < 26 ||
                        static_cast<unsigned char>(c - '0') < 10 || c == '+' || c == '/';
        bad |= static_cast<unsigned>(!ok);
    }
    return bad == 0;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    base64_append(out, bytes);
    return out;
}

void base64_append(std::string& text, std::string_view bytes) {
    const std::size_t n = bytes.size();
    const std::size_t at = text.size();
    text.resize(at + (n + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    char* o = text.data() + at;
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        const std::uint32_t w = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
        std::memcpy(o, &kPairs[2 * (w >> 12)], 2);
        std::memcpy(o + 2, &kPairs[2 * (w & 4095)], 2);
    }
    if (n - i == 1) {
        const std::uint32_t w = std::uint32_t{p[i]} << 16;
        o[0] = kAlphabet[w >> 18];
        o[1] = kAlphabet[(w >> 12) & 63];
        o[2] = '=';
        o[3] = '=';
    } else if (n - i == 2) {
        const std::uint32_t w = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8);
        o[0] = kAlphabet[w >> 18];
        o[1] = kAlphabet[(w >> 12) & 63];
        o[2] = kAlphabet[(w >> 6) & 63];
        o[3] = '=';
    }
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding only in the last group: "xx==" or "xxx=".
        int pad = 0;
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t w = 0;
        for (int k = 0; k < 4 - pad; ++k) {
            const std::int8_t v = kDecode[static_cast<unsigned char>(text[i + k])];
            if (v < 0) return std::nullopt;
            w |= static_cast<std::uint32_t>(v) << (18 - 6 * k);
        }
        // Bits below the last whole byte must be zero, so each byte string has exactly one encoding.
        if ((pad == 2 && (w & 0xFFFF) != 0) || (pad == 1 && (w & 0xFF) != 0)) return std::nullopt;
        out += static_cast<char>(w >> 16);
        if (pad < 2) out += static_cast<char>((w >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(w & 0xFF);
    }
    return out;
}

tl::expected<std::string, std::string> base64_decode_explained(std::string_view text) {
    if (auto out = base64_decode(text)) return std::move(*out);
    const std::size_t n = text.size();
    // Padding counts only as the last one or two characters of a whole group.
    std::size_t pad_from = n;
    if (n % 4 == 0 && n >= 4 && text[n - 1] == '=') pad_from = text[n - 2] == '=' ? n - 2 : n - 1;
    auto at = [&](std::string_view what, std::size_t i) {
        return tl::unexpected(std::string(what) + " " + std::to_string(static_cast<unsigned char>(text[i])) +
                              ", offset " + std::to_string(i) + ".");
    };
    for (std::size_t i = 0; i < pad_from; ++i)
        if (kDecode[static_cast<unsigned char>(text[i])] < 0) return at("Invalid symbol", i);
    if (n % 4 != 0) return tl::unexpected(std::string("Invalid input length."));
    return at("Invalid last symbol", pad_from - 1);
}

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return 0;
    // All groups but the last hold four letters of the alphabet; the last one is checked as decoding does.
    const std::size_t head = text.size() - 4;
    constexpr std::size_t kBlock = 4096;
    for (std::size_t at = 0; at < head; at += kBlock)
        if (!all_in_alphabet(text.data() + at, std::min(kBlock, head - at))) return std::nullopt;
    auto last = base64_decode(text.substr(head));
    if (!last) return std::nullopt;
    return head / 4 * 3 + last->size();
}

}  // namespace brendosta::base
