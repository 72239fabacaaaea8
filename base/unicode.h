#pragma once
// Unicode over UTF-8 text: validation, decoding, positions counted in scalar values, case mapping in
// the root locale and character properties (ICU underneath; no ICU type leaks out of here).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::base {

bool is_valid_utf8(std::string_view text);

// Decodes the scalar value at byte offset `pos`, advancing `pos` past it. Invalid or truncated
// sequences decode as U+FFFD and advance by one byte. `pos` at or past the end gives none.
std::optional<char32_t> next_char(std::string_view text, std::size_t& pos);
std::u32string decode_utf8(std::string_view text);  // invalid bytes become U+FFFD
void append_utf8(std::string& out, char32_t c);     // a surrogate or value past U+10FFFF appends U+FFFD
std::string encode_utf8(std::u32string_view chars);

// Positions count scalar values.
std::size_t char_count(std::string_view text);
// Byte offset of character `index`; an index at or past the end gives text.size().
std::size_t byte_offset(std::string_view text, std::size_t index);
// Characters [start, start + count) clamped to the text.
std::string_view char_substr(std::string_view text, std::size_t start, std::size_t count = SIZE_MAX);

// Full case mapping in the root locale; lower case applies the final-sigma rule.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

bool is_white_space(char32_t c);  // the White_Space property
bool is_alphabetic(char32_t c);   // the Alphabetic property
bool is_numeric(char32_t c);      // general category Nd, Nl or No

// General categories, two-letter names in the order of the Unicode standard's table.
enum class GeneralCategory : std::uint8_t {
    Lu, Ll, Lt, Lm, Lo,
    Mn, Mc, Me,
    Nd, Nl, No,
    Pc, Pd, Ps, Pe, Pi, Pf, Po,
    Sm, Sc, Sk, So,
    Zs, Zl, Zp,
    Cc, Cf, Cs, Co, Cn,
};
GeneralCategory general_category(char32_t c);

}  // namespace brendosta::base
