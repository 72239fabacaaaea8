/*
 * Builds the texts of reading errors and wraps them in `CodecError` values. The describe functions
 * word the value that was met, the list and count helpers word what was expected, and the `de_`
 * functions join such pieces into one sentence and return it as a failure without a position.
 * `to_string` appends a known position to the message and `json_error_from_message` splits it off
 * again, so these two depend on the same suffix wording and must change together.
 */
#include "json/errors.h"

#include <charconv>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"

namespace brendosta::json {

std::string CodecError::to_string() const {
    if (line == 0) return message;
    std::string out = message;
    out += " at line ";
    base::append_uint(out, line);
    out += " column ";
    base::append_uint(out, column);
    return out;
}

std::string describe_bool(bool v) {
    return v ? "boolean `true`" : "boolean `false`";
}

std::string describe_integer(std::uint64_t v) {
    std::string out = "integer `";
    base::append_uint(out, v);
    out += '`';
    return out;
}

std::string describe_integer(std::int64_t v) {
    std::string out = "integer `";
    base::append_int(out, v);
    out += '`';
    return out;
}

std::string describe_float(double v) {
    std::string out = "floating point `";
    base::append_float(out, v, base::FloatStyle{.point_zero = true});
    out += '`';
    return out;
}

namespace {

bool needs_unicode_escape(char32_t c) {
    using base::GeneralCategory;
    switch (base::general_category(c)) {
        case GeneralCategory::Cc:
        case GeneralCategory::Cf:
        case GeneralCategory::Cs:
        case GeneralCategory::Co:
        case GeneralCategory::Cn:
        case GeneralCategory::Zl:
        case GeneralCategory::Zp:
        case GeneralCategory::Mn:  // extends the preceding grapheme
        case GeneralCategory::Me:
            return true;
        // Other space separators, such as the no-break space U+00A0, look like a plain space in a
        // message, so they are shown by code.
        case GeneralCategory::Zs:
            return c != U' ';
        default:
            return false;
    }
}

}  // namespace

std::string quote_for_display(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t pos = 0;
    // `next_char` moves `pos` forward; the loop tests whether a character came back, not its
    // value, so a NUL is escaped below instead of ending the text.
    while (auto c = base::next_char(text, pos)) {
        switch (*c) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\0':
                out += "\\0";
                break;
            default:
                if (*c < 0x80 && *c >= 0x20 && *c != 0x7f) {
                    out += static_cast<char>(*c);
                } else if (needs_unicode_escape(*c)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(*c));
                } else {
                    base::append_utf8(out, *c);
                }
        }
    }
    out += '"';
    return out;
}

std::string describe_string(std::string_view text) {
    return "string " + quote_for_display(text);
}

// An empty list would give a bare "one of ", so the callers here test for it first.
std::string one_of_list(std::span<const std::string_view> names) {
    std::string out;
    if (names.size() == 1) return fmt::format("`{}`", names[0]);
    if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
    out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

std::string with_elements(std::string_view expected, std::size_t n) {
    std::string out(expected);
    out += " with ";
    base::append_uint(out, n);
    out += n == 1 ? " element" : " elements";
    return out;
}

std::string elements_in(std::size_t n, std::string_view container) {
    std::string out;
    base::append_uint(out, n);
    out += n == 1 ? " element in " : " elements in ";
    out += container;
    return out;
}

CodecFailure de_invalid_type(std::string_view unexpected, std::string_view expected) {
    return CodecFailure(CodecError{fmt::format("invalid type: {}, expected {}", unexpected, expected)});
}

// For a value of an acceptable kind whose content does not fit, where `de_invalid_type` is for the
// wrong kind altogether: an index past the end of a name table comes here.
CodecFailure de_invalid_value(std::string_view unexpected, std::string_view expected) {
    return CodecFailure(CodecError{fmt::format("invalid value: {}, expected {}", unexpected, expected)});
}

CodecFailure de_invalid_length(std::size_t n, std::string_view expected) {
    std::string out = "invalid length ";
    base::append_uint(out, n);
    out += ", expected ";
    out += expected;
    return CodecFailure(CodecError{std::move(out)});
}

CodecFailure de_missing_field(std::string_view key) {
    return CodecFailure(CodecError{fmt::format("missing field `{}`", key)});
}

CodecFailure de_duplicate_field(std::string_view key) {
    return CodecFailure(CodecError{fmt::format("duplicate field `{}`", key)});
}

CodecFailure de_unknown_field(std::string_view key, std::span<const std::string_view> declared) {
    if (declared.empty())
        return CodecFailure(CodecError{fmt::format("unknown field `{}`, there are no fields", key)});
    return CodecFailure(
        CodecError{fmt::format("unknown field `{}`, expected {}", key, one_of_list(declared))});
}

CodecFailure de_unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    if (names.empty())
        return CodecFailure(CodecError{fmt::format("unknown variant `{}`, there are no variants", name)});
    return CodecFailure(
        CodecError{fmt::format("unknown variant `{}`, expected {}", name, one_of_list(names))});
}

CodecFailure de_untagged_mismatch(std::string_view type) {
    return CodecFailure(CodecError{fmt::format("data did not match any variant of untagged enum {}", type)});
}

CodecFailure json_error_custom(std::string message) {
    return CodecFailure(CodecError{std::move(message)});
}

namespace {

// Accepts only text that is a number from end to end: signs, spaces and trailing characters fail,
// and so does 4294967296, which is past 32 bits. `out` may be written even on failure (12 for
// "12x"), so it counts only after true.
bool parse_u32(std::string_view text, std::uint32_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

CodecError json_error_from_message(std::string_view message) {
    constexpr std::string_view kLine = " at line ";
    constexpr std::string_view kColumn = " column ";
    auto at = message.rfind(kLine);
    if (at != std::string_view::npos) {
        auto rest = message.substr(at + kLine.size());
        auto col = rest.find(kColumn);
        std::uint32_t line = 0, column = 0;
        // Both numbers must parse in full and the line must not be 0, since 0 would mean no
        // position; otherwise the message is kept whole, suffix included.
        if (col != std::string_view::npos && parse_u32(rest.substr(0, col), line) &&
            parse_u32(rest.substr(col + kColumn.size()), column) && line != 0) {
            return CodecError{std::string(message.substr(0, at)), line, column};
        }
    }
    return CodecError{std::string(message)};
}

}  // namespace brendosta::json
