#pragma once
// The pull reader of document JSON text: one forward pass over UTF-8 bytes (checked by the caller), the
// fixed syntax messages, error positions as line and byte column, and a nesting budget of 128 levels for
// everything it reads into memory. Skipping an unknown value checks only the grammar and needs no
// recursion, so no input can exhaust the stack.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"

namespace brendosta::json {

namespace detail {

class TreeRead;

// The length of the leading run without '"', '\\' or a byte below 0x20: sixteen bytes at a time where
// SSE2 is there, then eight at a time. Each SWAR mask's lowest set bit is exact (borrows run only
// upwards), so the first flagged byte is the first one to stop at. Inlined everywhere: keys are short and
// the call cost more than the scan.
[[gnu::always_inline]] inline std::size_t plain_string_run(const char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // A byte at most 0x1F (unsigned) equals its minimum with 0x1F.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(x, control), x));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        const std::uint64_t q = x ^ (kOnes * '"');
        const std::uint64_t b = x ^ (kOnes * '\\');
        const std::uint64_t hit =
            (((x - kOnes * 0x20) & ~x) | ((q - kOnes) & ~q) | ((b - kOnes) & ~b)) & kHigh;
        if (hit != 0) return i + static_cast<std::size_t>(std::countr_zero(hit) >> 3);
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c == '"' || c == '\\') break;
    }
    return i;
}

}  // namespace detail

class TextReader {
  public:
    // The reader keeps a view: the text must outlive it, so a temporary string is refused.
    explicit TextReader(std::string_view text) : text_(text) {}
    explicit TextReader(const char* text) : text_(text) {}
    explicit TextReader(std::string&&) = delete;

    enum class Next : std::uint8_t { End, Null, True, False, Number, String, Array, Object, Other };
    // Skips white space (space, tab, line feed, carriage return) and classifies the next byte.
    Next peek() {
        skip_ws();
        if (pos_ >= text_.size()) return Next::End;
        return kNextOf[static_cast<unsigned char>(text_[pos_])];
    }
    // The next byte after white space, or -1 at the end of the text.
    int peek_byte() {
        skip_ws();
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
    }
    // Consumes `c` when it comes next (after white space).
    bool eat(char c) {
        if (peek_byte() != static_cast<unsigned char>(c)) return false;
        ++pos_;
        return true;
    }

    // Errors placed after the first `consumed` bytes: the line of the last of them and the number of bytes
    // from its line's start up to and including it (0 just after a line feed).
    CodecError error_after(std::string_view message, std::size_t consumed) const;
    // After the bytes read so far: the last byte of a value refused after reading, a closing bracket.
    CodecError error_here(std::string_view message) const { return error_after(message, pos_); }
    // At the next byte (the end of the text when there is none).
    CodecError error_at_next(std::string_view message) const;
    // An error from a reader without position (buffered content, a leaf check) placed here; one that
    // already has a position keeps it.
    CodecFailure place(CodecError e) const;

    // One scalar: null, a boolean, a number (classified as unsigned, negative signed or float) or a
    // string (decoded). `number` holds the number's text, for readers that round it themselves.
    struct Scalar {
        BufferedValue value;
        std::string_view number;
    };
    CodecResult<Scalar> read_scalar();
    // Positioned at a number (after peek): its kind and value without building a buffered value.
    struct Number {
        ValueKind kind = ValueKind::U64;  // U64, I64 or F64, classified as read_scalar does
        std::uint64_t u = 0;
        std::int64_t i = 0;
        double f = 0;
        std::string_view text;
        // For a float whose digits and power of ten are exact in 32 bits: its value rounded once to 32 bits.
        bool has_f32 = false;
        float f32 = 0;
    };
    CodecResult<Number> read_number();
    // Fast forms of the usual compact values, for readers that fall back to the general path: each reads
    // the value where the reader stands (no white space before it) and gives what the general reader
    // would, or returns false having consumed nothing.
    // A plain decimal (at most 18 digits, no exponent) as a 64-bit float, the value read_number gives.
    bool read_plain_f64(double& out);
    // A plain decimal as F32Codec reads it: rounded once to 32 bits, in content mode through 64 bits.
    bool read_plain_f32(float& out);
    // An unsigned integer of at most 18 digits, not followed by a fraction or an exponent.
    bool read_plain_u64(std::uint64_t& out);
    // A plain decimal with its kind and value as read_number gives them (without the 32-bit form).
    bool read_plain_number(Number& out);
    bool read_compact_bool(bool& out) {
        const std::size_t room = text_.size() - pos_;
        const char* p = text_.data() + pos_;
        if (room >= 4 && std::memcmp(p, "true", 4) == 0) {
            pos_ += 4;
            out = true;
            return true;
        }
        if (room >= 5 && std::memcmp(p, "false", 5) == 0) {
            pos_ += 5;
            out = false;
            return true;
        }
        return false;
    }
    bool read_compact_null() {
        if (text_.size() - pos_ < 4 || std::memcmp(text_.data() + pos_, "null", 4) != 0) return false;
        pos_ += 4;
        return true;
    }
    // Exactly these bytes (a literal, whose length is known when this is compiled).
    template <std::size_t N>
    bool eat_bytes(const char (&bytes)[N]) {
        constexpr std::size_t n = N - 1;
        if (text_.size() - pos_ < n || std::memcmp(text_.data() + pos_, bytes, n) != 0) return false;
        pos_ += n;
        return true;
    }
    // A string without escapes, as a view of the text.
    bool read_plain_string(std::string_view& out) {
        if (pos_ >= text_.size() || text_[pos_] != '"') return false;
        const std::size_t body = pos_ + 1;
        const std::size_t run = detail::plain_string_run(text_.data() + body, text_.size() - body);
        if (body + run >= text_.size() || text_[body + run] != '"') return false;
        pos_ = body + run + 1;
        out = text_.substr(body, run);
        return true;
    }
    // The invalid-type error for the value that comes next, read whole when it is a scalar; an array or
    // object is described without being read, placed before its bracket.
    CodecFailure refuse(std::string_view expected);

    // Positioned at a string (after peek): the decoded text, valid until the next string is read.
    CodecResult<std::string_view> read_string() {
        // Most strings hold no escape: a view of the input, found in one scan.
        const std::size_t body = pos_ + 1;
        const std::size_t run = detail::plain_string_run(text_.data() + body, text_.size() - body);
        if (body + run < text_.size() && text_[body + run] == '"') {
            pos_ = body + run + 1;
            return text_.substr(body, run);
        }
        return read_string_slow();
    }
    CodecResult<void> read_null();
    // Positioned at `t` or `f` (after peek).
    CodecResult<bool> read_bool();

    // Containers. begin_* consumes the bracket and takes a level of the budget; every begin_* that
    // succeeded is matched by one leave(), on success or error.
    CodecResult<void> begin_array() { return begin(); }
    CodecResult<void> begin_object() { return begin(); }
    void leave() { --depth_; }
    // True when another element follows (the reader is before it); false after the closing bracket.
    CodecResult<bool> next_element(bool& first) {
        // Compact text: the closing bracket, the first element, or a comma and the next element.
        if (pos_ + 1 < text_.size()) {
            const char c = text_[pos_];
            if (c == ']') {
                ++pos_;
                return false;
            }
            if (first && static_cast<unsigned char>(c) > ' ') {
                first = false;
                return true;
            }
            const auto after = static_cast<unsigned char>(text_[pos_ + 1]);
            if (!first && c == ',' && after > ' ' && after != ']') {
                ++pos_;
                return true;
            }
        }
        return next_element_slow(first);
    }
    // The next key (decoded, valid until the next string is read) with the reader before its colon, or
    // none after the closing brace.
    CodecResult<std::optional<std::string_view>> next_key(bool& first) {
        // Compact text: a key without escapes right after the brace or the comma.
        const std::size_t at = pos_ + (first ? 0 : 1);
        if (at < text_.size() && text_[at] == '"' && (first || text_[pos_] == ',')) {
            const std::size_t body = at + 1;
            const std::size_t run = detail::plain_string_run(text_.data() + body, text_.size() - body);
            if (body + run < text_.size() && text_[body + run] == '"') {
                first = false;
                pos_ = body + run + 1;
                skip_ws();
                return std::optional<std::string_view>(text_.substr(body, run));
            }
        }
        if (pos_ < text_.size() && text_[pos_] == '}') {
            // The closing brace right after the brace or a value.
            ++pos_;
            return std::optional<std::string_view>();
        }
        return next_key_slow(first);
    }
    // Compact text, for matching an expected key in place: where the bytes of the next key begin (after
    // its opening quote, right after the brace or a comma), when at least 8 bytes follow there; else null.
    const char* compact_key(bool first) const {
        const std::size_t at = pos_ + (first ? 0 : 1);
        if (at + 9 > text_.size() || text_[at] != '"' || (!first && text_[pos_] != ',')) return nullptr;
        return text_.data() + at + 1;
    }
    std::size_t room_after(const char* p) const { return static_cast<std::size_t>(text_.end() - p); }
    // Past a key of `length` bytes beginning at `p` (from compact_key) and its closing quote, as next_key
    // leaves the reader.
    void take_compact_key(const char* p, std::size_t length, bool& first) {
        pos_ = static_cast<std::size_t>(p - text_.data()) + length + 1;
        first = false;
    }
    CodecResult<void> expect_colon() {
        if (pos_ < text_.size() && text_[pos_] == ':') {
            ++pos_;
            return {};
        }
        return expect_colon_slow();
    }
    // The next key of a map keyed by node id (decimal digits in quotes) with the reader before its colon,
    // or none after the closing brace.
    CodecResult<std::optional<std::uint64_t>> next_id_key(bool& first);
    // After the last field of an array-form record: the closing bracket, else "trailing characters".
    CodecResult<void> end_fixed_array();

    // Skips one value with a grammar check only.
    CodecResult<void> skip_value();
    // A buffered copy of the next value (entries in file order, repeated keys kept).
    CodecResult<BufferedValue> read_content();
    // The remaining elements of an array whose bracket was consumed (`first` as for next_element).
    CodecResult<BufferedValue::Seq> read_content_seq(bool first);

    // Only white space may follow the top-level value.
    CodecResult<void> finish();

    std::size_t position() const { return pos_; }
    std::size_t depth() const { return depth_; }

    // A place to come back to, for a reader that tries a faster way first and reads again on failure.
    struct Mark {
        std::size_t pos = 0;
        std::size_t depth = 0;
    };
    Mark mark() const { return {pos_, depth_}; }
    void rewind(Mark m) {
        pos_ = m.pos;
        depth_ = m.depth;
    }

    // Content mode: text read in place of buffered content (a flattened body read straight from the text)
    // follows the rules of buffered content wherever they differ from those of text: a skipped value is
    // checked as fully as a buffered one, a 32-bit float is rounded through 64 bits.
    bool content_mode() const { return content_mode_ != 0; }
    struct ContentMode {
        TextReader& r;
        explicit ContentMode(TextReader& reader) : r(reader) { ++r.content_mode_; }
        ~ContentMode() { --r.content_mode_; }
        ContentMode(const ContentMode&) = delete;
        ContentMode& operator=(const ContentMode&) = delete;
    };

  private:
    // The value tree reader works on the text directly in its fast paths.
    friend class detail::TreeRead;

    static constexpr std::array<Next, 256> kNextOf = [] {
        std::array<Next, 256> t{};
        t.fill(Next::Other);
        t['n'] = Next::Null;
        t['t'] = Next::True;
        t['f'] = Next::False;
        t['"'] = Next::String;
        t['['] = Next::Array;
        t['{'] = Next::Object;
        t['-'] = Next::Number;
        for (int c = '0'; c <= '9'; ++c)
            t[static_cast<std::size_t>(c)] = Next::Number;
        return t;
    }();

    // Compact documents have no white space: one comparison in the common case.
    void skip_ws() {
        if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') return;
        skip_ws_slow();
    }
    void skip_ws_slow();
    CodecResult<std::string_view> read_string_slow();
    CodecResult<bool> next_element_slow(bool& first);
    CodecResult<std::optional<std::string_view>> next_key_slow(bool& first);
    CodecResult<void> expect_colon_slow();
    // Consumes the bracket at the reader and takes a level of the budget.
    CodecResult<void> enter();
    CodecResult<void> begin() {
        // Compact text within the budget: the bracket is the next byte.
        if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ' &&
            depth_ + 1 < kMaxNesting) {
            ++pos_;
            ++depth_;
            return {};
        }
        skip_ws();
        return enter();
    }
    // Before an object's next entry: false after the closing brace, true at the opening quote of a key.
    CodecResult<bool> next_entry(bool& first);
    CodecResult<void> literal(std::string_view word);
    CodecResult<void> scan_string(bool decode, std::string_view* out);
    CodecResult<std::uint32_t> hex4();
    // A number scanned once: its text; for an integer its magnitude when it fits in 64 bits; for any
    // number its significant digits (when at most 19) and their decimal exponent, so that most floats
    // need no second pass.
    struct NumberToken {
        std::string_view text;
        std::uint64_t magnitude = 0;
        std::uint64_t significand = 0;
        std::int64_t exponent = 0;
        bool has_frac_or_exp = false;
        bool negative = false;
        bool fits = true;
        bool exact_digits = true;  // significand holds every significant digit
    };
    CodecResult<NumberToken> scan_number();
    // A plain decimal at the reader: its digits without the point, how many follow the point, its sign and
    // where it ends; false for any other number.
    struct PlainDecimal {
        std::uint64_t digits = 0;
        int fraction = 0;
        bool negative = false;
        std::size_t end = 0;
    };
    bool scan_plain_decimal(PlainDecimal& out) const;
    CodecResult<void> skip_number();
    CodecResult<Number> number_of(const NumberToken& t) const;
    CodecResult<BufferedValue> number_value(const NumberToken& t) const;
    CodecResult<void> skip_key_and_colon();
    CodecResult<BufferedValue::Map> read_content_map();

    // Elements and entries of the containers read_content has open, each container's run at the top, so
    // that each finished container is allocated once at its size.
    std::vector<BufferedValue> seq_stack_;
    std::vector<BufferedValue::Entry> map_stack_;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    std::uint32_t content_mode_ = 0;
    std::string scratch_;
};

// Matches a begin_* that succeeded with its leave() when the scope ends, on success or error.
struct LeaveOnExit {
    TextReader& r;
    ~LeaveOnExit() { r.leave(); }
};

// What a key repeated in one object does: keeps its last value, or fails the read with "duplicate field
// `{key}`" at its second place (for files whose keys must be unique).
enum class RepeatedKeys : std::uint8_t { KeepLast, Refuse };

// A free-form value tree read from the text: numbers classified as above.
CodecResult<brendosta::json::Json> json_read_value(TextReader& reader,
                                                   RepeatedKeys repeated = RepeatedKeys::KeepLast);
// A whole text as one free-form value, followed only by white space.
CodecResult<brendosta::json::Json> json_value_from_text(std::string_view text,
                                                        RepeatedKeys repeated = RepeatedKeys::KeepLast);

}  // namespace brendosta::json
