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

// Where validation stops: text[0, valid_up_to) is valid; error_len is the length of the invalid
// sequence there (1 to 3 bytes), or 0 when the text ends inside a sequence that was valid so far.
struct Utf8Error {
    std::size_t valid_up_to = 0;
    std::size_t error_len = 0;
    bool operator==(const Utf8Error&) const = default;
};
std::optional<Utf8Error> first_utf8_error(std::string_view text);
// "invalid utf-8 sequence of {} bytes from index {}" or "incomplete utf-8 byte sequence from index {}".
std::string utf8_error_message(const Utf8Error& error);

// Decodes the scalar value at byte offset `pos`, advancing `pos` past it. An invalid or truncated
// sequence decodes as one U+FFFD and advances past its maximal invalid prefix (one byte for a stray
// byte; "\xE2\x82" followed by 'A' is one U+FFFD, then 'A'). `pos` at or past the end gives none.
std::optional<char32_t> next_char(std::string_view text, std::size_t& pos);
std::u32string decode_utf8(std::string_view text);  // invalid sequences become U+FFFD as above
void append_utf8(std::string& out, char32_t c);     // a surrogate or value past U+10FFFF appends U+FFFD
// As append_utf8, into room for four bytes at `out`: the number of bytes written.
std::size_t put_utf8(char* out, char32_t c);
std::string encode_utf8(std::u32string_view chars);

// Positions count scalar values (as decoded by next_char).
std::size_t char_count(std::string_view text);
// Byte offset of character `index`; an index at or past the end gives text.size().
std::size_t byte_offset(std::string_view text, std::size_t index);
// Characters [start, start + count) clamped to the text.
std::string_view char_substr(std::string_view text, std::size_t start, std::size_t count = SIZE_MAX);

// Full case mapping in the root locale ("ß" upper-cases to "SS"); lower case applies the final-sigma
// rule. Invalid sequences become U+FFFD.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
// Whether `lowered` (already lower-cased) occurs in to_lower(text); ASCII text is searched in place.
bool lowered_contains(std::string_view text, std::string_view lowered);

bool is_white_space(char32_t c);  // the White_Space property
bool is_alphabetic(char32_t c);   // the Alphabetic property
bool is_numeric(char32_t c);      // general category Nd, Nl or No

// The text without White_Space characters at either end (broken bytes are not white space).
std::string_view trim_white_space(std::string_view text);

// General categories, two-letter names in the order of the Unicode standard's table.
enum class GeneralCategory : std::uint8_t {
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co,
    Cn,
};
inline constexpr std::string_view kGeneralCategoryNames[] = {
    "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
    "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn",
};
GeneralCategory general_category(char32_t c);  // a value past U+10FFFF is Cn

}  // namespace brendosta::base
