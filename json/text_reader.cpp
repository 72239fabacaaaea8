#include "json/text_reader.h"

#include <cmath>
#include <limits>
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

}  // namespace

void TextReader::skip_ws() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos_;
    }
}

TextReader::Next TextReader::peek() {
    skip_ws();
    if (pos_ >= text_.size()) return Next::End;
    switch (text_[pos_]) {
        case 'n':
            return Next::Null;
        case 't':
            return Next::True;
        case 'f':
            return Next::False;
        case '"':
            return Next::String;
        case '[':
            return Next::Array;
        case '{':
            return Next::Object;
        case '-':
            return Next::Number;
        default:
            return is_digit(text_[pos_]) ? Next::Number : Next::Other;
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
        if (c != '\\') {
            ++pos_;
            continue;
        }
        if (decode) {
            scratch_.append(text_.substr(start, pos_ - start));
            copied = true;
        }
        ++pos_;
        if (pos_ >= text_.size()) return CodecFailure(error_here(kEofString));
        char e = text_[pos_];
        char simple = 0;
        switch (e) {
            case '"':
                simple = '"';
                break;
            case '\\':
                simple = '\\';
                break;
            case '/':
                simple = '/';
                break;
            case 'b':
                simple = '\b';
                break;
            case 'f':
                simple = '\f';
                break;
            case 'n':
                simple = '\n';
                break;
            case 'r':
                simple = '\r';
                break;
            case 't':
                simple = '\t';
                break;
            case 'u':
                break;
            default:
                return CodecFailure(error_at_next(kInvalidEscape));
        }
        ++pos_;
        if (simple != 0) {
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

CodecResult<std::string_view> TextReader::read_string() {
    std::string_view out;
    if (auto r = scan_string(true, &out); !r) return CodecFailure(std::move(r.error()));
    return out;
}

CodecResult<TextReader::NumberToken> TextReader::scan_number() {
    // A number cut off by the end of the text is malformed, not a missing value.
    NumberToken t;
    std::size_t start = pos_;
    if (text_[pos_] == '-') {
        t.negative = true;
        ++pos_;
    }
    if (pos_ >= text_.size()) return CodecFailure(error_here(kInvalidNumber));
    if (text_[pos_] == '0') {
        ++pos_;
        if (pos_ < text_.size() && is_digit(text_[pos_])) return CodecFailure(error_at_next(kInvalidNumber));
    } else if (is_digit(text_[pos_])) {
        while (pos_ < text_.size() && is_digit(text_[pos_]))
            ++pos_;
    } else {
        return CodecFailure(error_at_next(kInvalidNumber));
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        t.has_frac_or_exp = true;
        ++pos_;
        if (pos_ >= text_.size()) return CodecFailure(error_here(kInvalidNumber));
        if (!is_digit(text_[pos_])) return CodecFailure(error_at_next(kInvalidNumber));
        while (pos_ < text_.size() && is_digit(text_[pos_]))
            ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        t.has_frac_or_exp = true;
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (pos_ >= text_.size()) return CodecFailure(error_here(kInvalidNumber));
        if (!is_digit(text_[pos_])) return CodecFailure(error_at_next(kInvalidNumber));
        while (pos_ < text_.size() && is_digit(text_[pos_]))
            ++pos_;
    }
    t.text = text_.substr(start, pos_ - start);
    return t;
}

CodecResult<BufferedValue> TextReader::number_value(const NumberToken& t) const {
    if (!t.has_frac_or_exp) {
        std::string_view digits = t.negative ? t.text.substr(1) : t.text;
        std::uint64_t magnitude = 0;
        bool fits = true;
        for (char c : digits) {
            auto d = static_cast<std::uint64_t>(c - '0');
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
                fits = false;
                break;
            }
            magnitude = magnitude * 10 + d;
        }
        if (fits && !t.negative) return BufferedValue(magnitude);
        constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
        if (fits && t.negative && magnitude != 0 && magnitude <= kMinMagnitude) {
            return BufferedValue(magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                            : -static_cast<std::int64_t>(magnitude));
        }
    }
    auto v = base::parse_f64(t.text);
    if (!v || !std::isfinite(*v)) return CodecFailure(error_here(kOutOfRange));
    return BufferedValue(*v);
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
            auto t = scan_number();
            if (!t) return CodecFailure(std::move(t.error()));
            auto v = number_value(*t);
            if (!v) return CodecFailure(std::move(v.error()));
            return Scalar{std::move(*v), t->text};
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

CodecResult<void> TextReader::begin_array() {
    skip_ws();
    return enter();
}

CodecResult<void> TextReader::begin_object() {
    skip_ws();
    return enter();
}

CodecResult<bool> TextReader::next_element(bool& first) {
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

CodecResult<std::optional<std::string_view>> TextReader::next_key(bool& first) {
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

CodecResult<void> TextReader::expect_colon() {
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
            if (auto r = scan_number(); !r) return CodecFailure(std::move(r.error()));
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
    BufferedValue::Seq seq;
    while (true) {
        auto more = next_element(first);
        if (!more) return CodecFailure(std::move(more.error()));
        if (!*more) return seq;
        auto v = read_content();
        if (!v) return CodecFailure(std::move(v.error()));
        seq.push_back(std::move(*v));
    }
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
            BufferedValue::Map map;
            bool first = true;
            while (true) {
                auto key = next_key(first);
                if (!key) {
                    leave();
                    return CodecFailure(std::move(key.error()));
                }
                if (!*key) break;
                std::string k(**key);
                auto colon = expect_colon();
                auto v = colon ? read_content() : CodecResult<BufferedValue>(CodecFailure(colon.error()));
                if (!v) {
                    leave();
                    return CodecFailure(std::move(v.error()));
                }
                map.push_back(entry(std::move(k), std::move(*v)));
            }
            leave();
            return BufferedValue(std::move(map));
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

CodecResult<Json> json_read_value(TextReader& reader) {
    switch (reader.peek()) {
        case TextReader::Next::Array: {
            if (auto r = reader.begin_array(); !r) return CodecFailure(std::move(r.error()));
            LeaveOnExit leave{reader};
            Json out = Json::array();
            bool first = true;
            while (true) {
                auto more = reader.next_element(first);
                if (!more) return CodecFailure(std::move(more.error()));
                if (!*more) break;
                auto v = json_read_value(reader);
                if (!v) return v;
                out.push_back(std::move(*v));
            }
            return out;
        }
        case TextReader::Next::Object: {
            if (auto r = reader.begin_object(); !r) return CodecFailure(std::move(r.error()));
            LeaveOnExit leave{reader};
            Json out = Json::object();
            bool first = true;
            while (true) {
                auto key = reader.next_key(first);
                if (!key) return CodecFailure(std::move(key.error()));
                if (!*key) break;
                std::string k(**key);
                auto colon = reader.expect_colon();
                auto v = colon ? json_read_value(reader) : CodecResult<Json>(CodecFailure(colon.error()));
                if (!v) return v;
                out[std::move(k)] = std::move(*v);  // a repeated key keeps its last value
            }
            return out;
        }
        default: {
            auto s = reader.read_scalar();
            if (!s) return CodecFailure(std::move(s.error()));
            auto& v = s->value.v;
            switch (s->value.kind()) {
                case ValueKind::Unit:
                    return Json(nullptr);
                case ValueKind::Bool:
                    return Json(std::get<bool>(v));
                case ValueKind::U64:
                    return Json(std::get<std::uint64_t>(v));
                case ValueKind::I64:
                    return Json(std::get<std::int64_t>(v));
                case ValueKind::F64:
                    return Json(std::get<double>(v));
                case ValueKind::String:
                    return Json(std::move(std::get<std::string>(v)));
                default:
                    return Json(nullptr);
            }
        }
    }
}

CodecResult<Json> json_value_from_text(std::string_view text) {
    TextReader reader(text);
    auto v = json_read_value(reader);
    if (!v) return v;
    if (auto r = reader.finish(); !r) return CodecFailure(std::move(r.error()));
    return v;
}

}  // namespace brendosta::json
