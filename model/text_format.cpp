/*
 * Derives weight and slant from a text style, applies letter case and makes the short texts for
 * numbers. A weight comes from the variation axis when that is finite, otherwise from a substring
 * search in the style name. Title casing carries one flag from character to character, seeded by
 * the character before the text, so pieces cased in turn match the whole cased at once. Line
 * heights and letter spacings both leave their digits to display_number.
 */
#include "model/text_format.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"

namespace brendosta::model {

namespace {

bool is_letter_or_digit(char32_t c) {
    return base::is_alphabetic(c) || base::is_numeric(c);
}

bool is_apostrophe(char32_t c) {
    // With the apostrophes counted as part of a word, "don't" becomes "Don't" and not "Don'T", in
    // the straight and the curly form alike.
    return c == U'\'' || c == U'\u2019';
}

// A following character starts a word after anything that is neither a letter, a digit nor an apostrophe.
bool starts_word_after(char32_t c) {
    return !is_letter_or_digit(c) && !is_apostrophe(c);
}

std::string title_case(std::string_view text, std::optional<char32_t> previous) {
    std::string out;
    out.reserve(text.size());
    bool word_start = !previous || starts_word_after(*previous);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t from = pos;
        // The call moves pos past the character, which is why its start is kept in `from`. The
        // loop condition leaves at least one byte to read.
        const char32_t c = *base::next_char(text, pos);
        if (word_start && is_letter_or_digit(c)) {
            std::string one;
            base::append_utf8(one, c);
            out += base::to_upper(one);
        } else {
            // Everything but the first character of a word is copied as it stands, so "heLLO"
            // becomes "HeLLO" and "NASA" stays whole.
            out.append(text.substr(from, pos - from));
        }
        // A digit doesn't end a word: "3d models" becomes "3d Models".
        word_start = starts_word_after(c);
    }
    return out;
}

}  // namespace

std::uint16_t font_style_weight(std::string_view style_name) {
    std::string key;
    key.reserve(style_name.size());
    for (char c : style_name) {
        // Dropping spaces and hyphens lets "Semi Bold", "Semi-Bold" and "SemiBold" all match the
        // one needle "semibold".
        if (c == ' ' || c == '-') continue;
        key.push_back(base::ascii_lower(c));
    }
    // Substring tests in this order: "extralight" must win over "light", "semibold" over "bold".
    static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 12> kTable = {{
        {"thin", 100},
        {"extralight", 200},
        {"ultralight", 200},
        {"light", 300},
        {"medium", 500},
        {"semibold", 600},
        {"demibold", 600},
        {"extrabold", 800},
        {"ultrabold", 800},
        {"black", 900},
        {"bold", 700},
        {"heavy", 900},
    }};
    for (const auto& [needle, weight] : kTable) {
        if (key.find(needle) != std::string::npos) return weight;
    }
    return 400;
}

std::uint16_t text_style_weight(const TextStyle& style) {
    if (auto it = style.variations.find("wght"); it != style.variations.end() && std::isfinite(it->second)) {
        const double w = std::round(it->second);
        // The bounds are tested on the double because converting one outside the range of uint16_t
        // is undefined. An axis value of -5 gives 1, 650.5 gives 651 and 5000 gives 1000.
        if (w < 1) return 1;
        if (w > 1000) return 1000;
        return static_cast<std::uint16_t>(w);
    }
    return font_style_weight(style.font_style);
}

bool style_is_italic(const TextStyle& style) {
    if (base::ascii_lowered(style.font_style).find("italic") != std::string::npos) return true;
    // A NaN fails this comparison and so doesn't count as italic.
    if (auto it = style.variations.find("ital"); it != style.variations.end() && it->second >= 0.5)
        return true;
    // A slant that is not a finite number counts as no slant axis.
    if (auto it = style.variations.find("slnt");
        it != style.variations.end() && std::isfinite(it->second) && it->second != 0) {
        return true;
    }
    return false;
}

std::string apply_text_case(TextCase text_case, std::string_view text, std::optional<char32_t> previous) {
    switch (text_case) {
        case TextCase::original:
        case TextCase::smallCaps:  // small capitals are chosen by text layout
            return std::string(text);
        case TextCase::upper:
            return base::to_upper(text);
        case TextCase::lower:
            return base::to_lower(text);
        case TextCase::title:
            return title_case(text, previous);
    }
    return std::string(text);
}

std::string display_number(double x) {
    // Doubles this large have no fraction left to round. Infinity leaves here too, while a NaN
    // fails this test and the next and reaches format_positional at the end.
    if (std::fabs(x) >= 9e18) return base::format_positional(x);
    // 0.125 goes to 12.5, then 13, then 0.13; 23.999 goes to 2400 and prints as "24".
    const double r = std::round(x * 100) / 100;
    if (std::fabs(r - std::trunc(r)) < 1e-9) {
        // Through an integer, so -0.001 (rounding to -0) prints "0".
        std::int64_t i = 0;
        if (r >= 9.2233720368547758e18) {
            i = std::numeric_limits<std::int64_t>::max();
        } else if (r <= -9.2233720368547758e18) {
            i = std::numeric_limits<std::int64_t>::min();
        } else {
            i = static_cast<std::int64_t>(r);
        }
        return base::format_int(i);
    }
    return base::format_positional(r);
}

std::string format_line_height(const LineHeight& value) {
    if (const auto* px = std::get_if<LineHeightPixels>(&value)) return display_number(px->value);
    if (const auto* pc = std::get_if<LineHeightPercent>(&value)) return display_number(pc->value) + "%";
    return "Auto";
}

std::string format_letter_spacing(const LetterSpacing& value) {
    if (const auto* px = std::get_if<LetterSpacingPixels>(&value)) return display_number(px->value);
    return display_number(std::get<LetterSpacingPercent>(value).value) + "%";
}

}  // namespace brendosta::model
