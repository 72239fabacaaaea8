#include "model/json/join_code.h"

#include "base/unicode.h"

namespace brendosta::model::json {

namespace {

bool is_separator(char32_t c) {
    return c == U'-' || c == U'.' || c == U'_' || c == U'\u2013' || c == U'\u2014';
}

// The alphabet character a folded input character stands for, or 0.
char canonical(char32_t c) {
    if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    if (c >= U'0' && c <= U'9') return static_cast<char>(c);
    if (c == U'I' || c == U'L') return '1';
    if (c == U'O') return '0';
    if (c >= U'A' && c <= U'Z' && c != U'U') return static_cast<char>(c);
    return 0;
}

}  // namespace

bool append_normalized_join_code(std::string& out, std::string_view text) {
    // Broken UTF-8 decodes to U+FFFD, which no rule takes.
    for (char32_t c : base::decode_utf8(text)) {
        if (base::is_white_space(c) || is_separator(c)) continue;
        char k = canonical(c);
        if (k == 0) return false;
        out += k;
    }
    return true;
}

std::optional<std::string> normalize_join_code(std::string_view text) {
    std::string out;
    if (!append_normalized_join_code(out, text)) return std::nullopt;
    return out;
}

}  // namespace brendosta::model::json
