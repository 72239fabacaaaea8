#include "json/text_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "base/number_text.h"
#include "base/unicode.h"
#include "json/value.h"

namespace brendosta::json {

namespace {

constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedListComma = "expected `,` or `]`";
constexpr std::string_view kExpectedObjectComma = "expected `,` or `}`";
constexpr std::string_view kExpectedIdent = "expected ident";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kOutOfRange = "number out of range";
constexpr std::string_view kControlChar = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr std::string_view kKeyMustBeString = "key must be a string";
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kEndOfHexEscape = "unexpected end of hex escape";
constexpr std::string_view kKeyNotNumber = "invalid value: expected key to be a number in quotes";
constexpr std::string_view kExpectedQuote = "expected `\"`";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What an escape's letter stands for: the character of a one-letter escape, 'u' for a hexadecimal one,
// 0 for none.
char escaped_char(char e) {
    switch (e) {
        case '"':
        case '\\':
        case '/':
            return e;
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'u':
            return 'u';
        default:
            return 0;
    }
}

}  // namespace

void TextReader::skip_ws_slow() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos_;
    }
}

CodecError TextReader::error_after(std::string_view message, std::size_t consumed) const {
    if (consumed > text_.size()) consumed = text_.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return CodecError{std::string(message), static_cast<std::uint32_t>(line),
                      static_cast<std::uint32_t>(consumed - line_start)};
}

CodecError TextReader::error_at_next(std::string_view message) const {
    return error_after(message, pos_ < text_.size() ? pos_ + 1 : pos_);
}

CodecFailure TextReader::place(CodecError e) const {
    if (e.has_position()) return CodecFailure(std::move(e));
    return CodecFailure(error_here(e.message));
}

CodecResult<void> TextReader::literal(std::string_view word) {
    for (char expected : word) {
        if (pos_ >= text_.size()) return CodecFailure(error_here(kEofValue));
        if (text_[pos_] != expected) return CodecFailure(error_at_next(kExpectedIdent));
        ++pos_;
    }
    return {};
}

CodecResult<bool> TextReader::read_bool() {
    const bool value = pos_ < text_.size() && text_[pos_] == 't';
    if (auto r = literal(value ? "true" : "false"); !r) return CodecFailure(std::move(r.error()));
    return value;
}

CodecResult<void> TextReader::read_null() {
    skip_ws();
    return literal("null");
}

CodecResult<std::uint32_t> TextReader::hex4() {
    if (text_.size() - pos_ < 4) {
        pos_ = text_.size();
        return CodecFailure(error_here(kEofString));
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        int h = hex_value(text_[pos_]);
        if (h < 0) return CodecFailure(error_at_next(kInvalidEscape));
        v = v * 16 + static_cast<std::uint32_t>(h);
        ++pos_;
    }
    return v;
}

// Positioned at the opening quote. With `decode`, *out receives the text (a view of the input when it
// holds no escape, else of the scratch buffer); without, only the grammar is checked and surrogates need
// not pair.
CodecResult<void> TextReader::scan_string(bool decode, std::string_view* out) {
    ++pos_;  // the quote
    std::size_t start = pos_;
    bool copied = false;
    if (decode) scratch_.clear();
    while (true) {
        pos_ += detail::plain_string_run(text_.data() + pos_, text_.size() - pos_);
        if (pos_ >= text_.size()) return CodecFailure(error_here(kEofString));
        unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            if (decode) {
                if (copied) {
                    scratch_.append(text_.substr(start, pos_ - start));
                    *out = scratch_;
                } else {
                    *out = text_.substr(start, pos_ - start);
                }
            }
            ++pos_;
            return {};
        }
        if (c < 0x20) return CodecFailure(error_at_next(kControlChar));
        if (decode) {
            scratch_.append(text_.substr(start, pos_ - start));
            copied = true;
        }
        ++pos_;
        if (pos_ >= text_.size()) return CodecFailure(error_here(kEofString));
        const char simple = escaped_char(text_[pos_]);
        if (simple == 0) return CodecFailure(error_at_next(kInvalidEscape));
        ++pos_;
        if (simple != 'u') {
            if (decode) scratch_ += simple;
        } else {
            auto unit = hex4();
            if (!unit) return CodecFailure(std::move(unit.error()));
            char32_t cp = *unit;
            if (decode) {
                if (cp >= 0xDC00 && cp <= 0xDFFF) return CodecFailure(error_here(kLoneSurrogate));
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofString));
                    if (text_[pos_] != '\\') return CodecFailure(error_at_next(kEndOfHexEscape));
                    ++pos_;
                    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofString));
                    if (text_[pos_] != 'u') return CodecFailure(error_at_next(kEndOfHexEscape));
                    ++pos_;
                    auto low = hex4();
                    if (!low) return CodecFailure(std::move(low.error()));
                    if (*low < 0xDC00 || *low > 0xDFFF) return CodecFailure(error_here(kLoneSurrogate));
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                }
                base::append_utf8(scratch_, cp);
            }
        }
        start = pos_;
    }
}

CodecResult<std::string_view> TextReader::read_string_slow() {
    std::string_view out;
    if (auto r = scan_string(true, &out); !r) return CodecFailure(std::move(r.error()));
    return out;
}

// The grammar of scan_number alone, for values that are skipped.
CodecResult<void> TextReader::skip_number() {
    const char* const s = text_.data();
    const std::size_t n = text_.size();
    std::size_t p = pos_;
    auto fail_here = [&](std::size_t at) {
        pos_ = at;
        return CodecFailure(error_here(kInvalidNumber));
    };
    auto fail_next = [&](std::size_t at) {
        pos_ = at;
        return CodecFailure(error_at_next(kInvalidNumber));
    };
    auto digits = [&] {
        while (p < n && is_digit(s[p]))
            ++p;
    };
    if (s[p] == '-') ++p;
    if (p >= n) return fail_here(p);
    if (s[p] == '0') {
        ++p;
        if (p < n && is_digit(s[p])) return fail_next(p);
    } else if (is_digit(s[p])) {
        digits();
    } else {
        return fail_next(p);
    }
    if (p < n && s[p] == '.') {
        ++p;
        if (p >= n) return fail_here(p);
        if (!is_digit(s[p])) return fail_next(p);
        digits();
    }
    if (p < n && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < n && (s[p] == '+' || s[p] == '-')) ++p;
        if (p >= n) return fail_here(p);
        if (!is_digit(s[p])) return fail_next(p);
        digits();
    }
    pos_ = p;
    return {};
}

CodecResult<TextReader::NumberToken> TextReader::scan_number() {
    // One pass: the grammar, an integer's magnitude and the significant digits with their exponent. A
    // number cut off by the end of the text is malformed, not a missing value.
    NumberToken t;
    const char* const s = text_.data();
    const std::size_t n = text_.size();
    std::size_t p = pos_;
    const std::size_t start = p;
    auto fail_here = [&](std::size_t at) {
        pos_ = at;
        return CodecFailure(error_here(kInvalidNumber));
    };
    auto fail_next = [&](std::size_t at) {
        pos_ = at;
        return CodecFailure(error_at_next(kInvalidNumber));
    };
    int significant = 0;  // digits in t.significand from the first non-zero one
    if (s[p] == '-') {
        t.negative = true;
        ++p;
    }
    if (p >= n) return fail_here(p);
    if (s[p] == '0') {
        ++p;
        if (p < n && is_digit(s[p])) return fail_next(p);
    } else if (is_digit(s[p])) {
        // No leading zero here: nineteen digits always fit in 64 bits and are all significant.
        const std::size_t first = p;
        std::uint64_t m = 0;
        for (; p < n && is_digit(s[p]) && p - first < 19; ++p)
            m = m * 10 + static_cast<std::uint64_t>(s[p] - '0');
        t.magnitude = m;
        t.significand = m;
        significant = static_cast<int>(p - first);
        if (p < n && is_digit(s[p])) {
            // Longer: the float path reads it; the integer only while it still fits.
            t.exact_digits = false;
            for (; p < n && is_digit(s[p]); ++p) {
                const auto d = static_cast<std::uint64_t>(s[p] - '0');
                if (t.fits) t.fits = !__builtin_mul_overflow(m, 10, &m) && !__builtin_add_overflow(m, d, &m);
            }
            t.magnitude = m;
        }
    } else {
        return fail_next(p);
    }
    if (p < n && s[p] == '.') {
        t.has_frac_or_exp = true;
        ++p;
        if (p >= n) return fail_here(p);
        if (!is_digit(s[p])) return fail_next(p);
        std::uint64_t sig = t.significand;
        std::int64_t exponent = 0;
        for (; p < n && is_digit(s[p]) && significant < 19; ++p) {
            sig = sig * 10 + static_cast<std::uint64_t>(s[p] - '0');
            significant += sig != 0;
            --exponent;
        }
        if (p < n && is_digit(s[p])) {
            t.exact_digits = false;
            while (p < n && is_digit(s[p]))
                ++p;
        }
        t.significand = sig;
        t.exponent = exponent;
    }
    if (p < n && (s[p] == 'e' || s[p] == 'E')) {
        t.has_frac_or_exp = true;
        ++p;
        bool negative_exp = false;
        if (p < n && (s[p] == '+' || s[p] == '-')) negative_exp = s[p++] == '-';
        if (p >= n) return fail_here(p);
        if (!is_digit(s[p])) return fail_next(p);
        std::int64_t e = 0;
        for (; p < n && is_digit(s[p]); ++p) {
            if (e < 100000) e = e * 10 + (s[p] - '0');  // far past any double: only its sign matters
        }
        t.exponent += negative_exp ? -e : e;
    }
    pos_ = p;
    t.text = text_.substr(start, p - start);
    return t;
}

namespace {

constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr float kExactPowersF32[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

CodecResult<TextReader::Number> TextReader::number_of(const NumberToken& t) const {
    Number out;
    out.text = t.text;
    if (!t.has_frac_or_exp && t.fits) {
        if (!t.negative) {
            out.u = t.magnitude;
            return out;
        }
        constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
        if (t.magnitude != 0 && t.magnitude <= kMinMagnitude) {
            out.kind = ValueKind::I64;
            out.i = t.magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(t.magnitude);
            return out;
        }
    }
    // Digits and power of ten both exact as doubles: one correctly rounded operation gives the value.
    if (t.exact_digits && t.significand <= (std::uint64_t{1} << 53) && t.exponent >= -22 &&
        t.exponent <= 22) {
        const auto m = static_cast<double>(t.significand);
        const double v = t.exponent >= 0 ? m * kExactPowers[t.exponent] : m / kExactPowers[-t.exponent];
        out.kind = ValueKind::F64;
        out.f = t.negative ? -v : v;
        if (t.significand <= (std::uint64_t{1} << 24) && t.exponent >= -10 && t.exponent <= 10) {
            // The same single correctly rounded operation in 32 bits.
            const auto m32 = static_cast<float>(t.significand);
            const float v32 =
                t.exponent >= 0 ? m32 * kExactPowersF32[t.exponent] : m32 / kExactPowersF32[-t.exponent];
            out.has_f32 = true;
            out.f32 = t.negative ? -v32 : v32;
        }
        return out;
    }
    // The token is JSON's grammar, which from_chars takes as it stands.
    double v = 0;
    const auto res = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow and underflow look alike here: the careful reader tells them apart (underflow reads
        // as a signed zero).
        auto careful = base::parse_f64(t.text);
        if (!careful || !std::isfinite(*careful)) return CodecFailure(error_here(kOutOfRange));
        out.kind = ValueKind::F64;
        out.f = *careful;
        return out;
    }
    if (res.ec != std::errc() || !std::isfinite(v)) return CodecFailure(error_here(kOutOfRange));
    out.kind = ValueKind::F64;
    out.f = v;
    return out;
}

namespace {

// The leading run of up to eight ASCII digits of the eight bytes at `p` (first byte most significant):
// its length, and its value added to `m` times ten to that length. A byte's flag is exact up to the first
// byte that is not a digit (carries run only upwards), which is all that is read.
inline unsigned digit_run8(const char* p, std::uint64_t& m) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    const std::uint64_t v = x - kOnes * '0';
    // A byte is a digit when it is at least '0' (no borrow into its high bit) and below '9' + 1.
    const std::uint64_t not_digit = (v | (x + kOnes * (0x7F - '9'))) & (kOnes * 0x80);
    const unsigned n = not_digit == 0 ? 8 : static_cast<unsigned>(std::countr_zero(not_digit)) >> 3;
    if (n == 0) return 0;
    // The run moved to the top, zero digits before it, then folded in pairs, fours and eights.
    std::uint64_t d = v << (8 * (8 - n));
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    static constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    m = m * kPow10[n] + d;
    return n;
}

}  // namespace

inline bool TextReader::scan_plain_decimal(PlainDecimal& out) const {
    const char* const s = text_.data();
    const char* const e = s + text_.size();
    const char* q = s + pos_;
    if (e - q >= 8) {
        // The writer's commonest numbers first: "d.d", "dd.d" and a single digit.
        const auto* u = reinterpret_cast<const unsigned char*>(q);
        auto digit_at = [u](int i) { return static_cast<unsigned>(u[i]) - '0'; };
        auto goes_on = [u, &digit_at](int i) { return digit_at(i) <= 9 || (u[i] | 0x20) == 'e'; };
        const unsigned d0 = digit_at(0);
        if (d0 <= 9) {
            auto found = [&](std::uint64_t digits, int fraction, std::size_t length) {
                out.digits = digits;
                out.fraction = fraction;
                out.negative = false;
                out.end = pos_ + length;
                return true;
            };
            if (u[1] == '.' && digit_at(2) <= 9 && !goes_on(3)) return found(d0 * 10 + digit_at(2), 1, 3);
            if (d0 != 0 && digit_at(1) <= 9 && u[2] == '.' && digit_at(3) <= 9 && !goes_on(4))
                return found(d0 * 100 + digit_at(1) * 10 + digit_at(3), 1, 4);
            if (!goes_on(1) && u[1] != '.') return found(d0, 0, 1);
        }
    }
    const bool negative = q < e && *q == '-';
    if (negative) ++q;
    if (q >= e) return false;
    auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; };
    unsigned d = digit(*q);
    if (d > 9) return false;
    std::uint64_t m = 0;
    const char* const first = q;
    // Eight digits at a time while eight bytes follow, then one at a time.
    auto read_digits = [&] {
        unsigned n = 8;
        while (n == 8 && e - q >= 8)
            q += (n = digit_run8(q, m));
        if (n == 8) {
            while (q < e && (d = digit(*q)) <= 9) {
                m = m * 10 + d;
                ++q;
            }
        }
    };
    if (d == 0) {
        ++q;
        if (q < e && digit(*q) <= 9) return false;  // a leading zero: the careful path reports it
    } else {
        // Past 19 digits the value wraps; the count below refuses it.
        read_digits();
    }
    const auto whole = q - first;
    int fraction = 0;
    if (q < e && *q == '.') {
        ++q;
        const char* const point = q;
        read_digits();
        fraction = static_cast<int>(q - point);
        if (fraction == 0) return false;
    }
    // Up to 18 digits hold exactly; the rest (exponents, long digits, the end of the text) go the general
    // way.
    if (whole + fraction > 18 || q >= e || *q == 'e' || *q == 'E') return false;
    out.digits = m;
    out.fraction = fraction;
    out.negative = negative;
    out.end = static_cast<std::size_t>(q - s);
    return true;
}

bool TextReader::read_plain_f64(double& out) {
    PlainDecimal n;
    if (!scan_plain_decimal(n) || n.fraction > 22 || n.digits > (std::uint64_t{1} << 53)) return false;
    const auto d = static_cast<double>(n.digits);
    const double v = n.fraction == 0 ? d : d / kExactPowers[n.fraction];
    out = n.negative ? -v : v;
    pos_ = n.end;
    return true;
}

bool TextReader::read_plain_f32(float& out) {
    if (content_mode()) {
        // Buffered content holds the number as 64 bits: rounded from there.
        double d = 0;
        if (!read_plain_f64(d)) return false;
        out = static_cast<float>(d);
        return true;
    }
    PlainDecimal n;
    // Digits and power of ten exact in 32 bits: one correctly rounded division.
    if (!scan_plain_decimal(n) || n.fraction > 10 || n.digits > (std::uint64_t{1} << 24)) return false;
    const auto d = static_cast<float>(n.digits);
    const float v = n.fraction == 0 ? d : d / kExactPowersF32[n.fraction];
    out = n.negative ? -v : v;
    pos_ = n.end;
    return true;
}

bool TextReader::read_plain_u64(std::uint64_t& out) {
    PlainDecimal n;
    if (!scan_plain_decimal(n) || n.negative || n.fraction != 0) return false;
    out = n.digits;
    pos_ = n.end;
    return true;
}

bool TextReader::read_plain_number(Number& out) {
    PlainDecimal n;
    if (!scan_plain_decimal(n)) return false;
    // "-0" is no signed integer: read_number makes it the float -0.0, as the branch below does.
    if (n.fraction == 0 && !(n.negative && n.digits == 0)) {
        out.kind = n.negative ? ValueKind::I64 : ValueKind::U64;
        out.u = n.negative ? 0 : n.digits;
        out.i = n.negative ? -static_cast<std::int64_t>(n.digits) : 0;
    } else {
        // Digits and power of ten exact: the one correctly rounded division read_number makes.
        if (n.fraction > 22 || n.digits > (std::uint64_t{1} << 53)) return false;
        const auto d = static_cast<double>(n.digits);
        const double v = n.fraction == 0 ? d : d / kExactPowers[n.fraction];
        out.kind = ValueKind::F64;
        out.f = n.negative ? -v : v;
    }
    out.text = text_.substr(pos_, n.end - pos_);
    out.has_f32 = false;
    pos_ = n.end;
    return true;
}

CodecResult<TextReader::Number> TextReader::read_number() {
    auto t = scan_number();
    if (!t) return CodecFailure(std::move(t.error()));
    return number_of(*t);
}

CodecResult<BufferedValue> TextReader::number_value(const NumberToken& t) const {
    auto n = number_of(t);
    if (!n) return CodecFailure(std::move(n.error()));
    switch (n->kind) {
        case ValueKind::U64:
            return BufferedValue(n->u);
        case ValueKind::I64:
            return BufferedValue(n->i);
        default:
            return BufferedValue(n->f);
    }
}

CodecResult<TextReader::Scalar> TextReader::read_scalar() {
    switch (peek()) {
        case Next::End:
            return CodecFailure(error_here(kEofValue));
        case Next::Null:
            if (auto r = literal("null"); !r) return CodecFailure(std::move(r.error()));
            return Scalar{BufferedValue(), {}};
        case Next::True:
            if (auto r = literal("true"); !r) return CodecFailure(std::move(r.error()));
            return Scalar{BufferedValue(true), {}};
        case Next::False:
            if (auto r = literal("false"); !r) return CodecFailure(std::move(r.error()));
            return Scalar{BufferedValue(false), {}};
        case Next::Number: {
            auto n = read_number();
            if (!n) return CodecFailure(std::move(n.error()));
            switch (n->kind) {
                case ValueKind::U64:
                    return Scalar{BufferedValue(n->u), n->text};
                case ValueKind::I64:
                    return Scalar{BufferedValue(n->i), n->text};
                default:
                    return Scalar{BufferedValue(n->f), n->text};
            }
        }
        case Next::String: {
            auto s = read_string();
            if (!s) return CodecFailure(std::move(s.error()));
            return Scalar{BufferedValue(std::string(*s)), {}};
        }
        case Next::Array:
        case Next::Object:
        case Next::Other:
            break;
    }
    return CodecFailure(error_at_next(kExpectedValue));
}

CodecFailure TextReader::refuse(std::string_view expected) {
    switch (peek()) {
        case Next::Array:
            return CodecFailure(error_here(de_invalid_type("sequence", expected).value().message));
        case Next::Object:
            return CodecFailure(error_here(de_invalid_type("map", expected).value().message));
        default:
            break;
    }
    auto s = read_scalar();
    if (!s) return CodecFailure(std::move(s.error()));
    return CodecFailure(error_here(de_invalid_type(describe(s->value), expected).value().message));
}

CodecResult<void> TextReader::enter() {
    ++pos_;
    if (++depth_ >= kMaxNesting) {
        --depth_;
        return CodecFailure(error_here(kRecursionLimit));
    }
    return {};
}

CodecResult<bool> TextReader::next_element_slow(bool& first) {
    skip_ws();
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofList));
    char c = text_[pos_];
    if (c == ']') {
        ++pos_;
        return false;
    }
    if (first) {
        first = false;
        return true;
    }
    if (c != ',') return CodecFailure(error_at_next(kExpectedListComma));
    ++pos_;
    skip_ws();
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofValue));
    if (text_[pos_] == ']') return CodecFailure(error_at_next(kTrailingComma));
    return true;
}

CodecResult<bool> TextReader::next_entry(bool& first) {
    skip_ws();
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofObject));
    if (text_[pos_] == '}') {
        ++pos_;
        return false;
    }
    if (!first) {
        if (text_[pos_] != ',') return CodecFailure(error_at_next(kExpectedObjectComma));
        ++pos_;
        skip_ws();
        if (pos_ >= text_.size()) return CodecFailure(error_here(kEofValue));
        if (text_[pos_] == '}') return CodecFailure(error_at_next(kTrailingComma));
    }
    first = false;
    if (text_[pos_] != '"') return CodecFailure(error_at_next(kKeyMustBeString));
    return true;
}

CodecResult<std::optional<std::string_view>> TextReader::next_key_slow(bool& first) {
    auto more = next_entry(first);
    if (!more) return CodecFailure(std::move(more.error()));
    if (!*more) return std::optional<std::string_view>();
    auto key = read_string();
    if (!key) return CodecFailure(std::move(key.error()));
    skip_ws();
    return std::optional<std::string_view>(*key);
}

CodecResult<std::optional<std::uint64_t>> TextReader::next_id_key(bool& first) {
    auto more = next_entry(first);
    if (!more) return CodecFailure(std::move(more.error()));
    if (!*more) return std::optional<std::uint64_t>();
    ++pos_;
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofString));
    if (text_[pos_] != '-' && !is_digit(text_[pos_])) return CodecFailure(error_at_next(kKeyNotNumber));
    auto t = scan_number();
    if (!t) return CodecFailure(std::move(t.error()));
    auto v = number_value(*t);
    if (!v) return CodecFailure(std::move(v.error()));
    if (v->kind() != ValueKind::U64) {
        std::string_view expected = "u64";
        auto e = v->kind() == ValueKind::I64 ? de_invalid_value(describe(*v), expected)
                                             : de_invalid_type(describe(*v), expected);
        return CodecFailure(error_here(e.value().message));
    }
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofString));
    if (text_[pos_] != '"') return CodecFailure(error_at_next(kExpectedQuote));
    ++pos_;
    skip_ws();
    return std::optional<std::uint64_t>(std::get<std::uint64_t>(v->v));
}

CodecResult<void> TextReader::expect_colon_slow() {
    skip_ws();
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofObject));
    if (text_[pos_] != ':') return CodecFailure(error_at_next(kExpectedColon));
    ++pos_;
    return {};
}

CodecResult<void> TextReader::end_fixed_array() {
    skip_ws();
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofList));
    if (text_[pos_] == ']') {
        ++pos_;
        return {};
    }
    if (text_[pos_] == ',') {
        ++pos_;
        skip_ws();
        if (pos_ < text_.size() && text_[pos_] == ']') return CodecFailure(error_at_next(kTrailingComma));
    }
    return CodecFailure(error_at_next(kTrailingCharacters));
}

CodecResult<void> TextReader::skip_key_and_colon() {
    if (pos_ >= text_.size()) return CodecFailure(error_here(kEofObject));
    if (text_[pos_] != '"') return CodecFailure(error_at_next(kKeyMustBeString));
    if (auto r = scan_string(false, nullptr); !r) return r;
    return expect_colon();
}

CodecResult<void> TextReader::skip_value() {
    if (content_mode_ != 0) {
        // Buffered content would hold this value: its strings decoded and its numbers in range.
        auto v = read_content();
        if (!v) return CodecFailure(std::move(v.error()));
        return {};
    }
    // Open brackets of the skipped value, one byte per level, so that skipping needs no recursion.
    std::string open;
    while (true) {
        // A value is due.
        skip_ws();
        if (pos_ >= text_.size()) return CodecFailure(error_here(kEofValue));
        char c = text_[pos_];
        bool value_done = true;
        if (c == '[' || c == '{') {
            ++pos_;
            skip_ws();
            char close = c == '[' ? ']' : '}';
            if (pos_ < text_.size() && text_[pos_] == close) {
                ++pos_;
            } else {
                open += c;
                if (c == '{') {
                    if (auto r = skip_key_and_colon(); !r) return r;
                } else if (pos_ >= text_.size()) {
                    // An element or the closing bracket is due, as in a list that is read.
                    return CodecFailure(error_here(kEofList));
                }
                value_done = false;
            }
        } else if (c == '"') {
            if (auto r = scan_string(false, nullptr); !r) return r;
        } else if (c == '-' || is_digit(c)) {
            if (auto r = skip_number(); !r) return r;
        } else if (c == 'n' || c == 't' || c == 'f') {
            auto r = literal(c == 'n' ? "null" : c == 't' ? "true" : "false");
            if (!r) return r;
        } else {
            return CodecFailure(error_at_next(kExpectedValue));
        }
        if (!value_done) continue;
        // After a value: close brackets until another value is due.
        bool value_due = false;
        while (!open.empty() && !value_due) {
            skip_ws();
            bool list = open.back() == '[';
            if (pos_ >= text_.size()) return CodecFailure(error_here(list ? kEofList : kEofObject));
            char n = text_[pos_];
            if (n == (list ? ']' : '}')) {
                ++pos_;
                open.pop_back();
            } else if (n == ',') {
                ++pos_;
                skip_ws();
                if (pos_ >= text_.size()) return CodecFailure(error_here(kEofValue));
                if (text_[pos_] == (list ? ']' : '}')) return CodecFailure(error_at_next(kTrailingComma));
                if (!list) {
                    if (auto r = skip_key_and_colon(); !r) return r;
                }
                value_due = true;
            } else {
                return CodecFailure(error_at_next(list ? kExpectedListComma : kExpectedObjectComma));
            }
        }
        if (!value_due) return {};
    }
}

CodecResult<BufferedValue::Seq> TextReader::read_content_seq(bool first) {
    const std::size_t base = seq_stack_.size();
    // Drops what this level pushed when it fails; a nested level that failed has dropped its own.
    auto fail = [&](CodecError&& e) {
        seq_stack_.resize(base);
        return CodecFailure(std::move(e));
    };
    while (true) {
        auto more = next_element(first);
        if (!more) return fail(std::move(more.error()));
        if (!*more) break;
        auto v = read_content();
        if (!v) return fail(std::move(v.error()));
        seq_stack_.push_back(std::move(*v));
    }
    BufferedValue::Seq seq(std::make_move_iterator(seq_stack_.begin() + static_cast<std::ptrdiff_t>(base)),
                           std::make_move_iterator(seq_stack_.end()));
    seq_stack_.resize(base);
    return seq;
}

CodecResult<BufferedValue::Map> TextReader::read_content_map() {
    const std::size_t base = map_stack_.size();
    auto fail = [&](CodecError&& e) {
        map_stack_.resize(base);
        return CodecFailure(std::move(e));
    };
    bool first = true;
    while (true) {
        auto key = next_key(first);
        if (!key) return fail(std::move(key.error()));
        if (!*key) break;
        BufferedValue k{std::string(**key)};
        if (auto colon = expect_colon(); !colon) return fail(std::move(colon.error()));
        auto v = read_content();
        if (!v) return fail(std::move(v.error()));
        map_stack_.push_back(BufferedValue::Entry{std::move(k), std::move(*v)});
    }
    BufferedValue::Map map(std::make_move_iterator(map_stack_.begin() + static_cast<std::ptrdiff_t>(base)),
                           std::make_move_iterator(map_stack_.end()));
    map_stack_.resize(base);
    return map;
}

CodecResult<BufferedValue> TextReader::read_content() {
    switch (peek()) {
        case Next::Array: {
            if (auto r = begin_array(); !r) return CodecFailure(std::move(r.error()));
            auto seq = read_content_seq(true);
            leave();
            if (!seq) return CodecFailure(std::move(seq.error()));
            return BufferedValue(std::move(*seq));
        }
        case Next::Object: {
            if (auto r = begin_object(); !r) return CodecFailure(std::move(r.error()));
            auto map = read_content_map();
            leave();
            if (!map) return CodecFailure(std::move(map.error()));
            return BufferedValue(std::move(*map));
        }
        default: {
            auto s = read_scalar();
            if (!s) return CodecFailure(std::move(s.error()));
            return std::move(s->value);
        }
    }
}

CodecResult<void> TextReader::finish() {
    skip_ws();
    if (pos_ < text_.size()) return CodecFailure(error_at_next(kTrailingCharacters));
    return {};
}

namespace {

// The elements of the arrays being read, each open array's run at the top: a finished array is allocated
// once, at its size, when it closes. So the large allocations of a read come at its end, after the small
// ones have taken up the memory the previous tree gave back (glibc merges all its freed small chunks at
// the first large request, which used to come early, as the outer array grew). Kept from read to read up
// to this many elements.
constexpr std::size_t kKeptElements = std::size_t{1} << 18;

}  // namespace

// Not file-local: the tree reader, which is not, holds runs of these.
namespace detail {

// A value on one of these runs. Its value is moved out when its container closes, and the run shrinks
// without destroying the moved-from nulls left behind (a null holds nothing to release: one call of
// nlohmann's destructor saved per value); values still there after an error are destroyed by `drop`.
struct PendingElement {
    union {
        Json value;
    };
    PendingElement() noexcept : value() {}
    template <class... Args>
    explicit PendingElement(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
    PendingElement(PendingElement&& o) noexcept : value(std::move(o.value)) {}
    PendingElement& operator=(const PendingElement&) = delete;
    ~PendingElement() {}
    void drop() noexcept { value.~Json(); }
};

// A member of an object being read, before the object is made: its key as a place in the text, or in the
// decoded keys when it held an escape; its value as above.
struct PendingMember : PendingElement {
    std::size_t key_at = 0;
    std::size_t key_size = 0;  // the top bit set for a decoded key
};

}  // namespace detail

namespace {

using detail::PendingElement;
using detail::PendingMember;

thread_local std::vector<PendingElement> t_elements;

constexpr std::size_t kDecodedKey = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

// The members of the objects being read, each open object's run at the top, likewise: a finished object
// is put in key order and allocated once, at its size, when it closes (no growth, no key search, no key
// order index). Kept up to these sizes.
constexpr std::size_t kKeptMembers = std::size_t{1} << 16;
constexpr std::size_t kKeptKeyBytes = std::size_t{1} << 20;
thread_local std::vector<PendingMember> t_members;
thread_local std::string t_key_bytes;
thread_local std::vector<std::uint32_t> t_order;

// Below this many members an object out of key order is sorted by insertion.
constexpr std::size_t kInsertionSortMembers = 16;

// Byte order as std::string compares (unsigned bytes), inline for the first bytes: keys mostly differ
// there.
[[gnu::always_inline]] inline int compare_keys(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const std::size_t head = std::min<std::size_t>(n, 8);
    for (std::size_t i = 0; i < head; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (n > head) {
        if (const int c = std::memcmp(a.data() + head, b.data() + head, n - head); c != 0) return c;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A value made in `out`, which is null: a null holds nothing to release, so the value is built over it
// without the temporary, swap and two destructor calls of an assignment.
template <class... Args>
void make_over_null(Json& out, Args&&... args) {
    ::new (static_cast<void*>(&out)) Json(std::forward<Args>(args)...);
}

}  // namespace

namespace detail {

// A free-form value tree read from the text. Each value goes where its container collects it, when it is
// whole: on the element run for an array, in the pending member for an object, or in the root. A
// container's own elements or members sit above its parent's on the runs, so when it closes the parent's
// place is at the top again (the runs may have moved meanwhile: nothing holds a place across a read).
// Errors are those of the pull reader's calls, at the same places: the fast paths take only what those
// calls' fast paths take and hand everything else to them.
class TreeRead {
  public:
    enum class Into : std::uint8_t { Root, Element, Member };

    TreeRead(TextReader& r, Json& root, RepeatedKeys repeated)
        : r_(r),
          refuse_repeats_(repeated == RepeatedKeys::Refuse),
          text_(r.text_),
          root_(root),
          elements_(t_elements),
          members_(t_members),
          key_bytes_(t_key_bytes),
          order_(t_order),
          elements_base_(elements_.size()),
          members_base_(members_.size()),
          key_bytes_base_(key_bytes_.size()) {}
    // After an error the runs hold what the open containers had read: dropped here, once.
    ~TreeRead() {
        for (std::size_t i = elements_base_; i < elements_.size(); ++i)
            elements_[i].drop();
        for (std::size_t i = members_base_; i < members_.size(); ++i)
            members_[i].drop();
        elements_.resize(elements_base_);
        members_.resize(members_base_);
        key_bytes_.resize(key_bytes_base_);
        if (elements_base_ == 0 && elements_.capacity() > kKeptElements)
            std::vector<PendingElement>().swap(elements_);
        if (members_base_ == 0 && members_.capacity() > kKeptMembers)
            std::vector<PendingMember>().swap(members_);
        if (key_bytes_base_ == 0 && key_bytes_.capacity() > kKeptKeyBytes) std::string().swap(key_bytes_);
        if (order_.capacity() > kKeptMembers) std::vector<std::uint32_t>().swap(order_);
    }
    TreeRead(const TreeRead&) = delete;
    TreeRead& operator=(const TreeRead&) = delete;

    CodecError take_error() { return std::move(error_); }

    bool value(Into into) {
        switch (r_.peek()) {
            case TextReader::Next::Array:
                return array(into);
            case TextReader::Next::Object:
                return object(into);
            case TextReader::Next::String: {
                std::string_view s;
                if (!string(s)) return false;
                put(into, s);
                return true;
            }
            case TextReader::Next::Number: {
                TextReader::Number n;
                if (!r_.read_plain_number(n)) {
                    auto read = r_.read_number();
                    if (!read) return fail(std::move(read.error()));
                    n = *read;
                }
                switch (n.kind) {
                    case ValueKind::U64:
                        put(into, n.u);
                        break;
                    case ValueKind::I64:
                        put(into, n.i);
                        break;
                    default:
                        put(into, n.f);
                        break;
                }
                return true;
            }
            default: {
                bool b = false;
                if (r_.read_compact_bool(b)) {
                    put(into, b);
                    return true;
                }
                if (r_.read_compact_null()) {
                    put(into, nullptr);
                    return true;
                }
                auto s = r_.read_scalar();
                if (!s) return fail(std::move(s.error()));
                if (s->value.kind() == ValueKind::Bool) {
                    put(into, std::get<bool>(s->value.v));
                } else {
                    put(into, nullptr);
                }
                return true;
            }
        }
    }

  private:
    bool fail(CodecError&& e) {
        error_ = std::move(e);
        return false;
    }

    // The value made from `args` where `into` collects it (a null there before).
    template <class... Args>
    void put(Into into, Args&&... args) {
        switch (into) {
            case Into::Element:
                elements_.emplace_back(std::in_place, std::forward<Args>(args)...);
                return;
            case Into::Member:
                make_over_null(members_.back().value, std::forward<Args>(args)...);
                return;
            case Into::Root:
                make_over_null(root_, std::forward<Args>(args)...);
                return;
        }
    }

    std::string_view key_of(const PendingMember& m) const {
        if ((m.key_size & kDecodedKey) != 0) return {key_bytes_.data() + m.key_at, m.key_size & ~kDecodedKey};
        return {text_.data() + m.key_at, m.key_size};
    }

    // As TextReader::begin.
    bool enter() {
        std::size_t& pos = r_.pos_;
        if (pos < text_.size() && static_cast<unsigned char>(text_[pos]) > ' ' &&
            r_.depth_ + 1 < kMaxNesting) {
            ++pos;
            ++r_.depth_;
            return true;
        }
        r_.skip_ws();
        if (auto e = r_.enter(); !e) return fail(std::move(e.error()));
        return true;
    }

    // As TextReader::read_string.
    bool string(std::string_view& out) {
        std::size_t& pos = r_.pos_;
        const std::size_t body = pos + 1;
        const std::size_t run = detail::plain_string_run(text_.data() + body, text_.size() - body);
        if (body + run < text_.size() && text_[body + run] == '"') {
            pos = body + run + 1;
            out = std::string_view(text_.data() + body, run);
            return true;
        }
        return escaped_string(body, run, out);
    }

    // A string that holds an escape (or a control byte, or ends early), `run` plain bytes from `body`
    // first. Well-formed escapes are decoded here into the reader's buffer; anything else is read again
    // by the pull reader from the opening quote, which gives its error at its place.
    bool escaped_string(std::size_t body, std::size_t run, std::string_view& out) {
        std::string& buf = r_.scratch_;
        const char* p = text_.data() + body;
        const char* const end = text_.data() + text_.size();
        std::size_t n = 0;
        // Room for `plain` bytes and one decoded escape after them.
        auto copy_plain = [&](std::size_t plain) {
            if (buf.size() - n < plain + 4) buf.resize(std::max(buf.size() * 2, n + plain + 64));
            std::memcpy(buf.data() + n, p, plain);
            n += plain;
            p += plain;
        };
        auto slow = [&] {
            auto s = r_.read_string_slow();
            if (!s) return fail(std::move(s.error()));
            out = *s;
            return true;
        };
        auto hex4 = [](const char* h) {
            int v = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = hex_value(h[i]);
                if (d < 0) return -1;
                v = v * 16 + d;
            }
            return v;
        };
        copy_plain(run);
        while (true) {
            if (p == end) return slow();
            if (*p == '"') break;
            if (*p != '\\' || end - p < 2) return slow();
            const char simple = escaped_char(p[1]);
            if (simple == 0) return slow();
            char* o = buf.data() + n;
            if (simple != 'u') {
                *o = simple;
                n += 1;
                p += 2;
            } else {
                if (end - p < 6) return slow();
                const int unit = hex4(p + 2);
                if (unit < 0) return slow();
                auto cp = static_cast<std::uint32_t>(unit);
                p += 6;
                if (cp >= 0xD800 && cp <= 0xDFFF) {
                    // Only a leading surrogate followed by a trailing one.
                    if (cp >= 0xDC00 || end - p < 6 || p[0] != '\\' || p[1] != 'u') return slow();
                    const int low = hex4(p + 2);
                    if (low < 0xDC00 || low > 0xDFFF) return slow();
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                    p += 6;
                }
                n += base::put_utf8(o, cp);
            }
            copy_plain(detail::plain_string_run(p, static_cast<std::size_t>(end - p)));
        }
        r_.pos_ = static_cast<std::size_t>(p + 1 - text_.data());
        out = std::string_view(buf.data(), n);
        return true;
    }

    // As TextReader::next_element: 1 before another element, 0 after the closing bracket, -1 on error.
    int next_element(bool& first) {
        std::size_t& pos = r_.pos_;
        if (pos + 1 < text_.size()) {
            const char c = text_[pos];
            if (c == ']') {
                ++pos;
                return 0;
            }
            if (first && static_cast<unsigned char>(c) > ' ') {
                first = false;
                return 1;
            }
            const auto after = static_cast<unsigned char>(text_[pos + 1]);
            if (!first && c == ',' && after > ' ' && after != ']') {
                ++pos;
                return 1;
            }
        }
        auto more = r_.next_element_slow(first);
        if (!more) {
            fail(std::move(more.error()));
            return -1;
        }
        return *more ? 1 : 0;
    }

    // As TextReader::next_key, but the reader stays right after the key: 1 with the key, 0 after the
    // closing brace, -1 on error.
    int next_key(bool& first, std::string_view& key) {
        std::size_t& pos = r_.pos_;
        const std::size_t at = pos + (first ? 0 : 1);
        if (at < text_.size() && text_[at] == '"' && (first || text_[pos] == ',')) {
            const std::size_t body = at + 1;
            const std::size_t run = detail::plain_string_run(text_.data() + body, text_.size() - body);
            if (body + run < text_.size() && text_[body + run] == '"') {
                first = false;
                pos = body + run + 1;
                key = std::string_view(text_.data() + body, run);
                return 1;
            }
        }
        if (pos < text_.size() && text_[pos] == '}') {
            ++pos;
            return 0;
        }
        auto k = r_.next_key_slow(first);
        if (!k) {
            fail(std::move(k.error()));
            return -1;
        }
        if (!*k) return 0;
        key = **k;
        return 1;
    }

    bool array(Into into) {
        if (!enter()) return false;
        LeaveOnExit leave{r_};
        const std::size_t base = elements_.size();
        bool first = true;
        while (true) {
            const int more = next_element(first);
            if (more < 0) return false;
            if (more == 0) break;
            if (!value(Into::Element)) return false;
        }
        const std::size_t n = elements_.size() - base;
        auto fill = [&](Json& made) {
            auto& array = made.get_ref<Json::array_t&>();
            array.reserve(n);
            for (std::size_t i = base; i < base + n; ++i)
                array.emplace_back(std::move(elements_[i].value));
        };
        if (into == Into::Element) {
            // Made above its elements, then moved down to its place on the run.
            fill(elements_.emplace_back(std::in_place, Json::value_t::array).value);
            if (n > 0) make_over_null(elements_[base].value, std::move(elements_[base + n].value));
            elements_.resize(base + 1);
        } else {
            Json& made = into == Into::Member ? members_.back().value : root_;
            make_over_null(made, Json::value_t::array);
            fill(made);
            elements_.resize(base);
        }
        return true;
    }

    bool object(Into into) {
        if (!enter()) return false;
        LeaveOnExit leave{r_};
        const std::size_t base = members_.size();
        const std::size_t key_bytes_base = key_bytes_.size();
        bool first = true;
        bool ascending = true;  // keys so far strictly ascending
        while (true) {
            std::string_view key;
            const int more = next_key(first, key);
            if (more < 0) return false;
            if (more == 0) break;
            PendingMember& m = members_.emplace_back();
            const auto at = reinterpret_cast<std::uintptr_t>(key.data());
            const auto text_at = reinterpret_cast<std::uintptr_t>(text_.data());
            if (at >= text_at && at - text_at <= text_.size()) {
                m.key_at = at - text_at;
                m.key_size = key.size();
            } else {
                // Decoded from escapes into the reader's buffer, which the next string overwrites.
                m.key_at = key_bytes_.size();
                m.key_size = key.size() | kDecodedKey;
                key_bytes_.append(key);
            }
            if (ascending && members_.size() > base + 1)
                ascending = compare_keys(key_of(members_[members_.size() - 2]), key_of(m)) < 0;
            if (r_.pos_ < text_.size() && text_[r_.pos_] == ':') {
                ++r_.pos_;
            } else if (auto colon = r_.expect_colon(); !colon) {
                return fail(std::move(colon.error()));
            }
            if (!value(Into::Member)) return false;
        }
        // Made in its place: the parent's member below this object's, on the element run or the root.
        Json* made = &root_;
        if (into == Into::Element) {
            made = &elements_.emplace_back(std::in_place, Json::value_t::object).value;
        } else {
            if (into == Into::Member) made = &members_[base - 1].value;
            make_over_null(*made, Json::value_t::object);
        }
        if (!make_members(made->get_ref<Json::object_t&>(), base, ascending)) return false;
        members_.resize(base);
        key_bytes_.resize(key_bytes_base);
        return true;
    }

    // The object's members from the run above `base`, in key order; of a repeated key the last value, or
    // false with the error where keys must be unique.
    bool make_members(Json::object_t& map, std::size_t base, bool ascending) {
        const std::size_t n = members_.size() - base;
        PendingMember* const run = members_.data() + base;
        if (ascending) {
            map.assign_sorted_unique_from(n, [&](auto&& add) {
                for (std::size_t i = 0; i < n; ++i)
                    add(key_of(run[i]), std::move(run[i].value));
            });
            return true;
        }
        // Sorted by key and, among equal keys, by place, so the last of a repeated key comes last.
        order_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            order_[i] = static_cast<std::uint32_t>(i);
        bool repeated = false;
        if (n <= kInsertionSortMembers) {
            // Each key stops after the greatest key not above it, so one equal to it is met there.
            for (std::size_t i = 1; i < n; ++i) {
                const std::uint32_t m = order_[i];
                const std::string_view k = key_of(run[m]);
                std::size_t j = i;
                for (; j > 0; --j) {
                    const int c = compare_keys(k, key_of(run[order_[j - 1]]));
                    if (c >= 0) {
                        repeated |= c == 0;
                        break;
                    }
                    order_[j] = order_[j - 1];
                }
                order_[j] = m;
            }
        } else {
            std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
                const int c = compare_keys(key_of(run[a]), key_of(run[b]));
                return c < 0 || (c == 0 && a < b);
            });
            repeated = true;
        }
        if (repeated && refuse_repeats_) {
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const PendingMember& later = run[order_[i + 1]];
                if (key_of(run[order_[i]]) != key_of(later)) continue;
                const std::string message = de_duplicate_field(key_of(later)).value().message;
                const bool in_text = (later.key_size & kDecodedKey) == 0;
                return fail(in_text ? r_.error_after(message, later.key_at) : r_.error_here(message));
            }
        }
        map.assign_sorted_unique_from(n, [&](auto&& add) {
            for (std::size_t i = 0; i < n; ++i) {
                PendingMember& m = run[order_[i]];
                if (repeated && i + 1 < n && key_of(m) == key_of(run[order_[i + 1]])) {
                    // An earlier value of a repeated key: released, leaving the null the run expects.
                    m.value = nullptr;
                    continue;
                }
                add(key_of(m), std::move(m.value));
            }
        });
        return true;
    }

    TextReader& r_;
    const bool refuse_repeats_;
    const std::string_view text_;
    Json& root_;
    std::vector<PendingElement>& elements_;
    std::vector<PendingMember>& members_;
    std::string& key_bytes_;
    std::vector<std::uint32_t>& order_;
    const std::size_t elements_base_;
    const std::size_t members_base_;
    const std::size_t key_bytes_base_;
    CodecError error_;
};

}  // namespace detail

CodecResult<Json> json_read_value(TextReader& reader, RepeatedKeys repeated) {
    Json out;
    {
        detail::TreeRead tree(reader, out, repeated);
        if (!tree.value(detail::TreeRead::Into::Root)) return CodecFailure(tree.take_error());
    }
    return out;
}

CodecResult<Json> json_value_from_text(std::string_view text, RepeatedKeys repeated) {
    TextReader reader(text);
    auto v = json_read_value(reader, repeated);
    if (!v) return v;
    if (auto r = reader.finish(); !r) return CodecFailure(std::move(r.error()));
    return v;
}

}  // namespace brendosta::json
