/*
 * Shortens names and report texts by walking decoded characters, so the limits count code points
 * and a cut does not split a UTF-8 sequence.
 */
#include "engine/live/person_texts.h"

#include "base/unicode.h"

namespace brendosta::engine {

namespace {

bool is_word_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::string name_initials(std::string_view name, std::size_t n) {
    std::string out;
    std::size_t taken = 0;
    bool in_word = false;
    for (char32_t c : base::decode_utf8(name)) {
        // Checked before the character is used, so n = 0 gives an empty string; with n = 2, "Ann
        // Bo Cy" gives "AB".
        if (taken == n) break;
        if (is_word_space(c)) {
            in_word = false;
            continue;
        }
        if (!in_word) {
            base::append_utf8(out, c);
            ++taken;
        }
        in_word = true;
    }
    return out;
}

std::string person_initials(std::string_view name) {
    std::string out = name_initials(name, 2);
    return out.empty() ? "?" : out;
}

std::string report_text(std::string_view text, std::size_t n) {
    std::string out;
    std::size_t count = 0;
    for (char32_t c : base::decode_utf8(text)) {
        if (count++ == n) break;
        // A control becomes one space and does not vanish, so a carriage return and line feed
        // leave two spaces, both counted towards n.
        base::append_utf8(out, c < 0x20 || (c >= 0x7F && c <= 0x9F) ? U' ' : c);
    }
    return out;
}

}  // namespace brendosta::engine
