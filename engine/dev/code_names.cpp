#include "engine/dev/code_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"

// GCC 12 at -O2 reports impossible overlaps in inlined std::string concatenation (a known false
// positive of that compiler).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace brendosta::engine {

namespace {

constexpr std::array<std::string_view, 63> kReservedParamWords = {
    "as",        "body",    "break",   "case",     "catch",    "class",  "const",   "continue",  "default",
    "defer",     "delete",  "do",      "else",     "enum",     "export", "extends", "extension", "false",
    "for",       "fun",     "func",    "function", "guard",    "if",     "import",  "in",        "init",
    "interface", "is",      "key",     "let",      "modifier", "new",    "nil",     "null",      "object",
    "operator",  "package", "private", "protocol", "public",   "ref",    "repeat",  "return",    "self",
    "static",    "struct",  "super",   "switch",   "this",     "throw",  "true",    "try",       "typealias",
    "typeof",    "val",     "var",     "void",     "when",     "where",  "while",   "with",      "yield",
};

constexpr std::array<std::string_view, 52> kReservedSnakeWords = {
    "abstract", "as",      "async",  "await",   "become",   "box",   "break",  "children", "const",
    "continue", "crate",   "do",     "dyn",     "else",     "enum",  "extern", "false",    "final",
    "fn",       "for",     "gen",    "if",      "impl",     "in",    "let",    "loop",     "macro",
    "match",    "mod",     "move",   "mut",     "override", "priv",  "pub",    "ref",      "return",
    "self",     "static",  "struct", "super",   "trait",    "true",  "try",    "type",     "typeof",
    "unsafe",   "unsized", "use",    "virtual", "where",    "while", "yield",
};

bool ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::vector<std::string_view> identifier_words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !ascii_alnum(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && ascii_alnum(text[i]))
            ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::string capitalize_first(std::string_view word) {
    std::string out(word);
    if (out.empty()) return out;
    if (out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
        return out;
    }
    std::size_t end = 0;
    const auto first = base::next_char(word, end);
    // Up to U+00B4 only ASCII letters change; past it the full mapping may give several characters.
    // A broken first sequence stays as it is.
    if (!first || *first <= 0xB4 || !base::is_valid_utf8(word.substr(0, end))) return out;
    return base::to_upper(word.substr(0, end)) + std::string(word.substr(end));
}

std::string type_identifier(std::string_view name) {
    std::string out;
    for (std::string_view w : identifier_words(name))
        out += capitalize_first(w);
    if (out.size() > 60) out.resize(60);
    if (out.empty()) return "Component";
    if (ascii_digit(out[0])) out.insert(0, "Component");
    return out;
}

bool is_reserved_param_word(std::string_view word) {
    return std::find(kReservedParamWords.begin(), kReservedParamWords.end(), word) !=
           kReservedParamWords.end();
}

std::string case_identifier(std::string_view name) {
    std::string out;
    bool first = true;
    for (std::string_view w : identifier_words(name)) {
        out += first ? base::ascii_lowered(w) : capitalize_first(w);
        first = false;
    }
    if (out.size() > 40) out.resize(40);
    if (out.empty()) return "prop";
    if (ascii_digit(out[0])) out.insert(0, "p");
    if (is_reserved_param_word(out)) out += "Value";
    return out;
}

std::string unique_param_identifier(std::string_view name, std::vector<std::string>& used) {
    const std::string base_name = case_identifier(name);
    std::string candidate = base_name;
    for (std::uint64_t n = 2; std::find(used.begin(), used.end(), candidate) != used.end(); ++n)
        candidate = base_name + base::format_uint(n);
    used.push_back(candidate);
    return candidate;
}

std::string snake_identifier(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    if (std::find(kReservedSnakeWords.begin(), kReservedSnakeWords.end(), out) != kReservedSnakeWords.end())
        out += '_';
    return out;
}

std::string css_variable_name(std::string_view name) {
    std::string lowered = base::to_lower(name);
    std::string out = "--";
    bool pending = false;
    for (char c : lowered) {
        if (ascii_alnum(c)) {
            if (pending && out.size() > 2) out += '-';
            pending = false;
            out += c;
        } else {
            pending = true;
        }
    }
    return out;
}

}  // namespace brendosta::engine
