/*
 * Decodes, checks, encodes and measures UTF-8, and changes case and classifies characters with
 * ICU. A single decoder judges each non-ASCII sequence for validation, counting, walking and
 * trimming, so they agree on how many bytes a broken sequence takes, and it becomes one U+FFFD.
 * ASCII takes shortcuts: runs are skipped by the word, and case changes on pure ASCII avoid ICU.
 * The functions keep no state between calls; positions pass between them as byte offsets.
 */
#include "base/unicode.h"

#include <algorithm>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/ascii.h"
#include "base/number_text.h"

namespace brendosta::base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Truncated means the text ended inside a sequence that was well formed so far, so more bytes
// could complete it; Invalid cannot be repaired by adding bytes.
enum class Status { Ok, Invalid, Truncated };

struct Decoded {
    char32_t c = kReplacement;
    std::size_t len = 1;  // bytes consumed: the sequence, or its maximal invalid prefix
    Status status = Status::Ok;
};

bool is_cont(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// One sequence at p[0, n), n >= 1, with the well-formed ranges of the Unicode standard (no overlongs,
// no surrogates, nothing past U+10FFFF).
Decoded decode_one(const unsigned char* p, std::size_t n) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) return {b0, 1, Status::Ok};
    int width = 0;
    // C0 and C1 could only start overlong forms of ASCII, F5 and above would pass U+10FFFF, and 80
    // to BF are continuation bytes. All of these fall through to Invalid with one byte consumed.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        width = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        width = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        width = 4;
    } else {
        return {kReplacement, 1, Status::Invalid};
    }
    if (n < 2) return {kReplacement, n, Status::Truncated};
    const unsigned char b1 = p[1];
    bool second_ok = false;
    // Four lead bytes narrow the second byte's range. Below A0 after E0, or below 90 after F0, the
    // form would be overlong; above 9F after ED it would be a surrogate; above 8F after F4 it
    // would pass U+10FFFF.
    switch (b0) {
        case 0xE0:
            second_ok = b1 >= 0xA0 && b1 <= 0xBF;
            break;
        case 0xED:
            second_ok = b1 >= 0x80 && b1 <= 0x9F;
            break;
        case 0xF0:
            second_ok = b1 >= 0x90 && b1 <= 0xBF;
            break;
        case 0xF4:
            second_ok = b1 >= 0x80 && b1 <= 0x8F;
            break;
        default:
            second_ok = is_cont(b1);
            break;
    }
    // Consumes only the lead byte, so the rejected second byte is decoded afresh and may start a
    // character of its own.
    if (!second_ok) return {kReplacement, 1, Status::Invalid};
    // For example C3 A9 gives (3 << 6) | 29 hex = U+00E9.
    if (width == 2) return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F)), 2, Status::Ok};
    if (n < 3) return {kReplacement, n, Status::Truncated};
    const unsigned char b2 = p[2];
    // The valid prefix goes as one unit: E2 82 41 yields one U+FFFD for two bytes, then "A".
    if (!is_cont(b2)) return {kReplacement, 2, Status::Invalid};
    if (width == 3) {
        return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)), 3, Status::Ok};
    }
    if (n < 4) return {kReplacement, n, Status::Truncated};
    const unsigned char b3 = p[3];
    if (!is_cont(b3)) return {kReplacement, 3, Status::Invalid};
    return {
        static_cast<char32_t>(((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F)),
        4, Status::Ok};
}

const unsigned char* bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Length of the ASCII run starting at i, checked eight bytes at a time.
std::size_t ascii_run(const unsigned char* p, std::size_t i, std::size_t n) {
    const std::size_t start = i;
    // The top bit of each of eight bytes; a word that has none of them set is all ASCII.
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // Four words a step over long ASCII runs (document text is nearly all ASCII).
    while (i + 32 <= n) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, 32);
        // A set bit only says that a non-ASCII byte lies somewhere in these 32. The narrower loops
        // below then find its exact place.
        if ((w[0] | w[1] | w[2] | w[3]) & kHigh) break;
        i += 32;
    }
    while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & kHigh) break;
        i += 8;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i - start;
}

// Calls f(c) for each scalar value until f returns false; returns the byte offset reached.
template <class F>
std::size_t walk(std::string_view text, std::size_t pos, F&& f) {
    const unsigned char* p = bytes(text);
    const std::size_t n = text.size();
    while (pos < n) {
        // Both returns inside the loop give the start of the refused character, not its end;
        // byte_offset and char_substr depend on that.
        if (p[pos] < 0x80) {
            if (!f(static_cast<char32_t>(p[pos]))) return pos;
            ++pos;
            continue;
        }
        const Decoded d = decode_one(p + pos, n - pos);
        if (!f(d.c)) return pos;
        pos += d.len;
    }
    return n;
}

bool all_ascii(std::string_view text) {
    // True for empty text, whose run and size are both 0.
    return ascii_run(bytes(text), 0, text.size()) == text.size();
}

icu::UnicodeString to_icu(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string from_icu(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

// Skips ASCII runs and decodes only what lies between them. A length of 0 marks a sequence cut off
// by the end of the text: "ab" followed by FF gives offset 2 and length 1, "ab" followed by C3
// gives offset 2 and length 0.
std::optional<Utf8Error> first_utf8_error(std::string_view text) {
    const unsigned char* p = bytes(text);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        i += ascii_run(p, i, n);
        if (i == n) break;
        const Decoded d = decode_one(p + i, n - i);
        if (d.status == Status::Invalid) return Utf8Error{i, d.len};
        if (d.status == Status::Truncated) return Utf8Error{i, 0};
        i += d.len;
    }
    return std::nullopt;
}

bool is_valid_utf8(std::string_view text) {
    return !first_utf8_error(text);
}

std::string utf8_error_message(const Utf8Error& error) {
    std::string out;
    if (error.error_len == 0) {
        out = "incomplete utf-8 byte sequence from index ";
    } else {
        out = "invalid utf-8 sequence of ";
        append_uint(out, error.error_len);
        out += " bytes from index ";
    }
    append_uint(out, error.valid_up_to);
    return out;
}

// Moves pos past the character or the broken prefix it read, so repeated calls reach the end. At
// the end it returns nothing and leaves pos alone. A pos inside a character reads its continuation
// byte as U+FFFD.
std::optional<char32_t> next_char(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return std::nullopt;
    const Decoded d = decode_one(bytes(text) + pos, text.size() - pos);
    pos += d.len;
    return d.c;
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    // The byte count is an upper bound, since each character consumes at least one byte.
    out.reserve(text.size());
    walk(text, 0, [&](char32_t c) {
        out += c;
        return true;
    });
    return out;
}

// Writes one to four bytes without a terminator and returns how many, so out needs room for four.
std::size_t put_utf8(char* out, char32_t c) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they are written as U+FFFD and
    // the output stays well formed.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    if (c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits go into the lead byte, the low six into the
        // continuation byte.
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void append_utf8(std::string& out, char32_t c) {
    char bytes[4];
    // The call fills the buffer while the arguments are evaluated, before append reads from it.
    out.append(bytes, put_utf8(bytes, c));
}

std::string encode_utf8(std::u32string_view chars) {
    std::string out;
    // A lower bound, exact for ASCII; other characters make the string grow.
    out.reserve(chars.size());
    for (char32_t c : chars)
        append_utf8(out, c);
    return out;
}

// Adds ASCII runs whole and counts one for each other sequence, broken ones included, so the
// result equals the length of decode_utf8's output.
std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    const unsigned char* p = bytes(text);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = ascii_run(p, i, n);
        count += run;
        i += run;
        if (i == n) break;
        i += decode_one(p + i, n - i).len;
        ++count;
    }
    return count;
}

std::size_t byte_offset(std::string_view text, std::size_t index) {
    // The walk stops at the character that finds the counter at 0. In "aéb", index 2 passes "a"
    // and "é" and stops at byte 3. An index past the end gives the text's size.
    return walk(text, 0, [&](char32_t) { return index-- > 0; });
}

// Start and count are in characters, and both are cut off at the end of the text. With "aéb",
// start 1 and count 1, the bytes are [1, 3), which is "é". The result is a view into text.
std::string_view char_substr(std::string_view text, std::size_t start, std::size_t count) {
    const std::size_t begin = byte_offset(text, start);
    const std::size_t end = walk(text, begin, [&](char32_t) { return count-- > 0; });
    return text.substr(begin, end - begin);
}

std::string to_upper(std::string_view text) {
    if (all_ascii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    icu::UnicodeString s = to_icu(text);
    // The root locale keeps the result independent of the machine's language settings. The length
    // may change: "ß" becomes "SS".
    s.toUpper(icu::Locale::getRoot());
    return from_icu(s);
}

std::string to_lower(std::string_view text) {
    if (all_ascii(text)) return ascii_lowered(text);
    icu::UnicodeString s = to_icu(text);
    s.toLower(icu::Locale::getRoot());
    return from_icu(s);
}

// The caller must pass the needle already lowered; only text is lowered here. A needle with
// capitals finds nothing.
bool lowered_contains(std::string_view text, std::string_view lowered) {
    if (lowered.empty()) return true;
    if (!all_ascii(text)) return to_lower(text).find(lowered) != std::string::npos;
    // ASCII text is lowered byte by byte during the comparison, so no lowered copy is built.
    const auto hit = std::search(text.begin(), text.end(), lowered.begin(), lowered.end(),
                                 [](char a, char b) { return ascii_lower(a) == b; });
    return hit != text.end();
}

bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}
std::string_view trim_white_space(std::string_view text) {
    // The first character that is not white space (a broken sequence counts, as U+FFFD).
    std::size_t pos = 0;
    std::size_t begin = 0;
    while (true) {
        if (pos >= text.size()) return text.substr(0, 0);
        // After the loop, begin is the start of the first character to keep and pos is its end.
        // The scan from the back never goes below pos, so that character survives.
        begin = pos;
        if (!is_white_space(*next_char(text, pos))) break;
    }
    // The last one: an ASCII byte is a whole character wherever it stands, so the tail is walked back
    // over white ASCII bytes without decoding what comes before (a line of tens of megabytes).
    std::size_t end = text.size();
    while (end > pos && static_cast<unsigned char>(text[end - 1]) < 0x80 &&
           is_white_space(static_cast<unsigned char>(text[end - 1])))
        --end;
    if (end > pos && static_cast<unsigned char>(text[end - 1]) >= 0x80) {
        // Other characters at the end: decoded from the first one's end on.
        const std::size_t tail = end;
        // From here end marks the end of the last non-white character seen. For "a" followed by
        // U+00A0, it starts at 1, the no-break space does not move it, and "a" remains.
        end = pos;
        while (pos < tail) {
            const auto c = next_char(text, pos);
            if (!is_white_space(*c)) end = pos;
        }
    }
    return text.substr(begin, end - begin);
}

bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Goes by category, so it covers more than decimal digits: the fraction "½" (No) and the Roman
// numeral "Ⅷ" (Nl) count too.
bool is_numeric(char32_t c) {
    const GeneralCategory g = general_category(c);
    return g == GeneralCategory::Nd || g == GeneralCategory::Nl || g == GeneralCategory::No;
}

GeneralCategory general_category(char32_t c) {
    // Values outside the Unicode range count as unassigned and never reach ICU's signed character
    // type.
    if (c > 0x10FFFF) return GeneralCategory::Cn;
    using G = GeneralCategory;
    // Translates by name, so the result does not depend on the two enums sharing an order or
    // numeric values.
    switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)))) {
        case U_UPPERCASE_LETTER:
            return G::Lu;
        case U_LOWERCASE_LETTER:
            return G::Ll;
        case U_TITLECASE_LETTER:
            return G::Lt;
        case U_MODIFIER_LETTER:
            return G::Lm;
        case U_OTHER_LETTER:
            return G::Lo;
        case U_NON_SPACING_MARK:
            return G::Mn;
        case U_COMBINING_SPACING_MARK:
            return G::Mc;
        case U_ENCLOSING_MARK:
            return G::Me;
        case U_DECIMAL_DIGIT_NUMBER:
            return G::Nd;
        case U_LETTER_NUMBER:
            return G::Nl;
        case U_OTHER_NUMBER:
            return G::No;
        case U_CONNECTOR_PUNCTUATION:
            return G::Pc;
        case U_DASH_PUNCTUATION:
            return G::Pd;
        case U_START_PUNCTUATION:
            return G::Ps;
        case U_END_PUNCTUATION:
            return G::Pe;
        case U_INITIAL_PUNCTUATION:
            return G::Pi;
        case U_FINAL_PUNCTUATION:
            return G::Pf;
        case U_OTHER_PUNCTUATION:
            return G::Po;
        case U_MATH_SYMBOL:
            return G::Sm;
        case U_CURRENCY_SYMBOL:
            return G::Sc;
        case U_MODIFIER_SYMBOL:
            return G::Sk;
        case U_OTHER_SYMBOL:
            return G::So;
        case U_SPACE_SEPARATOR:
            return G::Zs;
        case U_LINE_SEPARATOR:
            return G::Zl;
        case U_PARAGRAPH_SEPARATOR:
            return G::Zp;
        case U_CONTROL_CHAR:
            return G::Cc;
        case U_FORMAT_CHAR:
            return G::Cf;
        case U_SURROGATE:
            return G::Cs;
        case U_PRIVATE_USE_CHAR:
            return G::Co;
        // Takes in ICU's category for unassigned code points, which has no case of its own above.
        default:
            return G::Cn;
    }
}

}  // namespace brendosta::base
