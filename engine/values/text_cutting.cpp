/*
 * Cuts texts to a character count and builds a few small strings, namely layer names, snake_case
 * keys and SVG-style path data. The cutting goes through the Unicode helpers, so counts are in
 * characters while slices are in bytes. Each function returns a new string and keeps no state.
 */
#include "engine/values/text_cutting.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"

namespace brendosta::engine {

namespace {

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string take_chars(std::string_view text, std::size_t n) {
    return std::string(base::char_substr(text, 0, n));
}

std::string text_layer_name(std::string_view characters) {
    // Without a line feed find returns npos and substr takes the whole text. The line is chosen
    // before the blank test, so "\nabc" gives "Text", not "abc".
    std::string first = take_chars(characters.substr(0, characters.find('\n')), 64);
    for (char c : first)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return first;
    return "Text";
}

std::string take_printable_chars(std::string_view text, std::size_t n) {
    std::string out;
    std::size_t pos = 0;
    std::size_t taken = 0;
    while (taken < n) {
        const std::size_t start = pos;
        auto c = base::next_char(text, pos);
        if (!c) break;
        // Skipping before the count goes up keeps dropped characters out of n: cutting "a\tbc" to
        // 2 gives "ab".
        if (is_control(*c)) continue;
        // A broken sequence becomes U+FFFD: kept as bytes, it could join what follows a dropped control
        // character into a new character, a control character among them.
        const std::string_view bytes = text.substr(start, pos - start);
        out.append(*c == 0xFFFD ? std::string_view("\xEF\xBF\xBD") : bytes);
        ++taken;
    }
    return out;
}

std::string snake_case_key(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 4);
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

std::string grid_lines_path(std::int32_t first, std::int32_t end, double side) {
    std::string out;
    const std::string s = base::format_positional(side);
    // For first 0, end 2 and side 40 this writes "M0 0 V40 M0 0 H40 M20 0 V40 M0 20 H40 ": one
    // vertical and one horizontal line for each step of 20.
    for (std::int64_t i = first; i < end; ++i) {
        const std::string x = base::format_positional(20.0 * static_cast<double>(i));
        out += 'M';
        out += x;
        out += " 0 V";
        out += s;
        out += " M0 ";
        out += x;
        out += " H";
        out += s;
        out += ' ';
    }
    return out;
}

std::string polyline_path(std::span<const double> values, std::uint64_t first, double step, double height) {
    std::string out;
    std::uint64_t k = first;
    for (double v : values) {
        const double x = static_cast<double>(k) * step;
        // The y axis points down, so the value is flipped: 0 lands at height, 1 at the top.
        const double y = height - v * height;
        // Fixed decimals are not the shortest form, so this goes through fmt like other fixed texts.
        out += k == 0 ? "M" : " L";
        out += fmt::format("{:.1f} {:.1f}", x, y);
        ++k;
    }
    return out;
}

}  // namespace brendosta::engine
