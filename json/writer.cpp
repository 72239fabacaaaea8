/*
 * Writes JSON text piece by piece into a string, or through a bounded buffer into a sink, either
 * compact or indented. JsonObject and JsonArray call entry or a key method before each value, and
 * the stack open_ tells whether a comma is due and how deep to indent. In the indented form each
 * object member is also recorded in members_ with its offset in the output, so that close can put
 * the members in key order once the object is complete. A sink failure is kept in error_ and
 * reported by finish, so callers need not check every write.
 */
#include "json/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "json/json_type.h"

#include "json/indent.h"

namespace brendosta::json {
namespace {

// The longest number laid out below is 24 characters, such as a negative double with 17 digits and
// a three-digit exponent, so this leaves ample room.
constexpr std::size_t kNumberRoom = 48;

// The shortest digits of a finite non-zero value laid out as the document writes it; returns the end.
template <class F>
char* format_finite(char* out, F v, int min_exp, int max_exp) {
    if (v == 0) {
        if (std::signbit(v)) *out++ = '-';
        std::memcpy(out, "0.0", 3);
        return out + 3;
    }
    // Scientific shortest form: [-]d[.ddd]e(+|-)xx carries exactly the shortest round-trip digits.
    char sci[40];
    // Plain to_chars gives the fewest digits that read back as the same value of type F, so the
    // float overload writes 0.1f as 0.1.
    const auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    const char* p = sci;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    // A shortest double has at most 17 significant digits.
    char digits[24];
    int n = 0;
    digits[n++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e')
            digits[n++] = *p++;
    }
    ++p;  // 'e'
    const bool neg_exp = *p++ == '-';
    int e = 0;
    for (; p < res.ptr; ++p)
        e = e * 10 + (*p - '0');
    if (neg_exp) e = -e;

    // Too large or too small for positional notation. With a max_exp of 15, 1e16 comes out as
    // 1e+16; the exponent is printed again as an integer, which drops the zero padding, so 1.5e-07
    // becomes 1.5e-7.
    if (e < min_exp || e > max_exp) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
            out += n - 1;
        }
        *out++ = 'e';
        *out++ = neg_exp ? '-' : '+';
        const int mag = neg_exp ? -e : e;
        return std::to_chars(out, out + 8, mag).ptr;
    }
    // Below one: 0.00123 has digits 123 and e = -3, so two zeros follow the point before the
    // digits.
    if (e < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -e - 1; ++i)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(n));
        return out + n;
    }
    // The point falls inside the digits: 123.45 has digits 12345 and e = 2, so three digits go
    // before it and two after.
    if (n > e + 1) {
        std::memcpy(out, digits, static_cast<std::size_t>(e + 1));
        out += e + 1;
        *out++ = '.';
        std::memcpy(out, digits + e + 1, static_cast<std::size_t>(n - e - 1));
        return out + (n - e - 1);
    }
    // A whole number: 1500 has digits 15 and e = 3, so two zeros fill it up. The closing ".0"
    // keeps the text recognisable as a float.
    std::memcpy(out, digits, static_cast<std::size_t>(n));
    out += n;
    for (int i = n; i < e + 1; ++i)
        *out++ = '0';
    *out++ = '.';
    *out++ = '0';
    return out;
}

char* format_number(char* out, double v) {
    return format_finite(out, v, -5, 15);
}
char* format_number(char* out, float v) {
    return format_finite(out, v, -6, 12);
}

// Eight bytes at a time: does any byte need an escape (below 0x20, '"' or '\')?
inline bool word_needs_escape(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // Subtracting 0x20 from each byte sets the high bit of one that was smaller, and ~x drops
    // bytes from 0x80 up, so UTF-8 text passes unescaped. A borrow can mark a neighbouring byte
    // wrongly, but only when a real hit lies below it, so the yes-or-no answer is exact.
    const std::uint64_t below = (x - kOnes * 0x20) & ~x & kHigh;
    // The XOR turns a matching byte into zero, and the next line detects zero bytes by the same
    // borrow trick.
    const std::uint64_t q = x ^ (kOnes * '"');
    const std::uint64_t quote = (q - kOnes) & ~q & kHigh;
    const std::uint64_t b = x ^ (kOnes * '\\');
    const std::uint64_t backslash = (b - kOnes) & ~b & kHigh;
    return (below | quote | backslash) != 0;
}

inline bool byte_needs_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Length of the leading run of `text` that needs no escape.
std::size_t plain_run(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        // Copied because p + i may not be aligned for a 64-bit read.
        std::memcpy(&w, p + i, 8);
        if (word_needs_escape(w)) break;
    }
    // Finds the exact byte within the word that stopped the loop above, and also covers a tail
    // shorter than eight bytes.
    while (i < n && !byte_needs_escape(static_cast<unsigned char>(p[i])))
        ++i;
    return i;
}

// The escape of one byte that needs one; returns its length.
std::size_t escape_of(unsigned char c, char* out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out[0] = '\\';
    switch (c) {
        case '"':
            out[1] = '"';
            return 2;
        case '\\':
            out[1] = '\\';
            return 2;
        case '\b':
            out[1] = 'b';
            return 2;
        case '\t':
            out[1] = 't';
            return 2;
        case '\n':
            out[1] = 'n';
            return 2;
        case '\f':
            out[1] = 'f';
            return 2;
        case '\r':
            out[1] = 'r';
            return 2;
        default:
            std::memcpy(out + 1, "u00", 3);
            out[4] = kHex[c >> 4];
            out[5] = kHex[c & 15];
            return 6;
    }
}

// Calls put_run(string_view) for plain runs and escapes, in order.
template <class Put>
void escape_runs(std::string_view text, Put&& put_run) {
    const char* p = text.data();
    std::size_t n = text.size();
    while (n > 0) {
        const std::size_t run = plain_run(p, n);
        if (run > 0) put_run(std::string_view(p, run));
        // Nothing is left to escape, and p[run] would lie past the end.
        if (run == n) break;
        char esc[6];
        // The view points into esc, which lasts for this pass only, so put_run must use the bytes
        // before it returns.
        put_run(std::string_view(esc, escape_of(static_cast<unsigned char>(p[run]), esc)));
        p += run + 1;
        n -= run + 1;
    }
}

}  // namespace

void append_escaped_json(std::string& out, std::string_view text) {
    // A long text grows the output once (still at least doubling) rather than through every doubling
    // between, each a copy of all before it.
    const std::size_t need = out.size() + text.size() + 2;
    // The sixteenth on top leaves room for some escapes: 160000 bytes added to an empty string ask
    // for at least 170002.
    if (text.size() > 65536 && need > out.capacity())
        out.reserve(std::max(need + text.size() / 16, 2 * out.capacity()));
    out += '"';
    escape_runs(text, [&](std::string_view run) { out.append(run); });
    out += '"';
}

void append_json_number(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[kNumberRoom];
    out.append(buf, format_number(buf, v));
}

void append_json_number(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[kNumberRoom];
    out.append(buf, format_number(buf, v));
}

// --- JsonWriter ----------------------------------------------------------------------------------------

JsonWriter::JsonWriter(std::string& out) : out_(&out), limit_(std::numeric_limits<std::size_t>::max()) {}

// Delegates to the string constructor, which sets no sink. The whole text therefore stays in out_,
// and the member offsets used for sorting remain valid.
JsonWriter::JsonWriter(std::string& out, IndentedForm form) : JsonWriter(out) {
    indented_ = true;
    by_key_ = form.by_key;
    indent_ = std::move(form.indent);
}

JsonWriter::JsonWriter(std::string& out, MembersOf of) : JsonWriter(out) {
    indented_ = of.into.indented_;
    by_key_ = of.into.by_key_;
    indent_ = of.into.indent_;
    // Only the depth of the levels below matters here.
    open_.assign(of.into.open_.size(), Open{});
    // The level that receives the members must exist even when the target writer has nothing open.
    if (open_.empty()) open_.emplace_back();
    open_.back() = Open{true, true, true, 0};
}

JsonWriter::JsonWriter(ByteSink& sink, std::size_t buffer_size)
    : out_(&buffer_), sink_(&sink), limit_(buffer_size == 0 ? 1 : buffer_size) {
    // The buffer is emptied once it reaches the limit, so the extra room lets a number land on a
    // nearly full one without reallocation.
    buffer_.reserve(limit_ + kNumberRoom);
}

tl::expected<void, WriteError> JsonWriter::finish() {
    // Sends what is still below the limit; an error from any earlier write shows up here too.
    spill();
    if (error_) return tl::unexpected(*error_);
    return {};
}

void JsonWriter::spill() {
    if (!sink_) return;
    if (!error_ && !buffer_.empty()) {
        if (auto r = sink_->write(buffer_); !r) error_ = std::move(r.error());
    }
    // Cleared even after a failure: later output is accepted and dropped, so the buffer does not
    // keep growing and the first error is preserved.
    buffer_.clear();
}

void JsonWriter::append(std::string_view bytes) {
    // A piece as large as the buffer skips it, but what is already buffered has to go out first to
    // keep the bytes in order.
    if (sink_ && bytes.size() >= limit_) {
        spill();
        if (!error_) {
            if (auto r = sink_->write(bytes); !r) error_ = std::move(r.error());
        }
        return;
    }
    out_->append(bytes);
    if (out_->size() >= limit_) spill();
}

void JsonWriter::null() {
    append("null");
}

void JsonWriter::value(bool v) {
    append(v ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::value(std::string_view text) {
    const std::size_t n = text.size();
    // With a sink, text that would fill the limit by itself takes the path below instead, where
    // append can pass long runs straight on without buffering them.
    if (plain_run(text.data(), n) == n && (!sink_ || n + 2 < limit_)) {
        // The usual text without escapes: one piece.
        char* p = grow(n + 2);
        *p++ = '"';
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n != 0) std::memcpy(p, text.data(), n);
        p[n] = '"';
        if (out_->size() >= limit_) spill();
        return;
    }
    put('"');
    escape_runs(text, [&](std::string_view run) { append(run); });
    put('"');
}

void JsonWriter::write_int(std::int64_t v) {
    // The longest value, -9223372036854775808, takes 20 characters.
    char buf[24];
    append(std::string_view(buf, std::to_chars(buf, buf + sizeof buf, v).ptr));
}

void JsonWriter::write_uint(std::uint64_t v) {
    char buf[24];
    append(std::string_view(buf, std::to_chars(buf, buf + sizeof buf, v).ptr));
}

void JsonWriter::write_quoted_uint(std::uint64_t v) {
    char buf[24];
    // Twenty digits at most plus two quotes fit in the 24 bytes.
    buf[0] = '"';
    char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, v).ptr;
    *end++ = '"';
    append(std::string_view(buf, end));
}

void JsonWriter::value(double v, double if_not_finite) {
    // If the replacement is not finite either, the value is written as null.
    if (!std::isfinite(v)) v = if_not_finite;
    nullable_float(v);
}

void JsonWriter::value(float v, float if_not_finite) {
    if (!std::isfinite(v)) v = if_not_finite;
    nullable_float(v);
}

void JsonWriter::nullable_float(double v) {
    if (!std::isfinite(v)) return null();
    char buf[kNumberRoom];
    append(std::string_view(buf, format_number(buf, v)));
}

void JsonWriter::nullable_float(float v) {
    if (!std::isfinite(v)) return null();
    char buf[kNumberRoom];
    append(std::string_view(buf, format_number(buf, v)));
}

void JsonWriter::value(std::span<const double> v, double if_not_finite) {
    open('[');
    for (double d : v) {
        entry();
        value(d, if_not_finite);
    }
    close(']');
}

void JsonWriter::value(std::span<const float> v, float if_not_finite) {
    open('[');
    for (float f : v) {
        entry();
        value(f, if_not_finite);
    }
    close(']');
}

void JsonWriter::raw(std::string_view json_text) {
    // Compact output takes the text as it is, without parsing it.
    if (!indented_) return append(json_text);
    auto text = indent_json_text(json_text, indent_, by_key_ ? MemberOrder::by_key : MemberOrder::as_written);
    // Text that could not be indented is written unchanged rather than lost.
    if (!text) return append(json_text);
    // Indented as a value at depth 0: each line break takes this depth's indent as well.
    std::size_t from = 0;
    for (std::size_t at = text->find('\n'); at != std::string::npos; at = text->find('\n', from)) {
        append(std::string_view(*text).substr(from, at + 1 - from));
        for (std::size_t d = 0; d < open_.size(); ++d)
            append(indent_);
        from = at + 1;
    }
    append(std::string_view(*text).substr(from));
}

// Walks the tree with its own stack instead of recursion, so nesting depth costs heap and not call
// stack. For {"a":[1]} the object is pushed, then the array; 1 is written, and each container is
// closed when its iterator reaches the end.
void JsonWriter::free_value(const Json& root) {
    struct Frame {
        const Json* container;
        Json::const_iterator it;
    };
    std::vector<Frame> stack;
    // Writes a scalar, or opens a container and leaves it on the stack.
    auto start = [&](const Json& v) {
        switch (v.type()) {
            case Json::value_t::object:
            case Json::value_t::array:
                open(v.is_object() ? '{' : '[');
                stack.push_back({&v, v.begin()});
                break;
            case Json::value_t::boolean:
                value(v.get<bool>());
                break;
            case Json::value_t::number_unsigned:
                write_uint(v.get<std::uint64_t>());
                break;
            case Json::value_t::number_integer:
                write_int(v.get<std::int64_t>());
                break;
            case Json::value_t::number_float:
                nullable_float(v.get<double>());
                break;
            case Json::value_t::string:
                value(std::string_view(v.get_ref<const std::string&>()));
                break;
            default:
                // Covers null and also the kinds with no JSON text, such as binary.
                null();
        }
    };
    start(root);
    while (!stack.empty()) {
        auto& top = stack.back();
        const bool is_object = top.container->is_object();
        if (top.it == top.container->end()) {
            stack.pop_back();
            close(is_object ? '}' : ']');
            continue;
        }
        // Refers into the tree and not into the stack, so it stays valid when start pushes a
        // frame.
        const Json& v = top.it.value();
        if (is_object && indented_) {
            indented_key(top.it.key());
        } else {
            entry();
            if (is_object) {
                value(std::string_view(top.it.key()));
                put(':');
            }
        }
        ++top.it;
        start(v);  // may grow the stack: `top` is not used after this
    }
}

// --- Objects and arrays --------------------------------------------------------------------------------

// --- Containers ------------------------------------------------------------------------------------

void JsonWriter::open(char bracket) {
    put(bracket);
    // All open objects share members_; each owns the part from the size noted here to the end,
    // since nested objects remove theirs when they close.
    open_.push_back(Open{bracket == '{', true, true, members_.size()});
}

void JsonWriter::entry() {
    // Needs an open container; a value at the root is written without a call to this.
    Open& o = open_.back();
    const bool comma = !o.empty;
    o.empty = false;
    if (!indented_) {
        if (comma) put(',');
        return;
    }
    const std::size_t depth = open_.size();
    char* p = grow((comma ? 1 : 0) + line_size(depth));
    if (comma) *p++ = ',';
    // An object's member written without a key (not done by this writer's own callers).
    if (o.object) add_member(out_->size() - line_size(depth), 0, {}, false);
    // Recording a member leaves out_ alone, so p still points into it.
    put_line_break(p, depth);
}

char* JsonWriter::put_line_break(char* p, std::size_t depth) {
    const std::size_t n = line_size(depth);
    // line_ caches a line break followed by as many indents as the deepest level so far needed;
    // shallower levels copy a prefix of it.
    while (line_.size() < n) {
        if (line_.empty()) line_.push_back('\n');
        line_ += indent_;
        // An empty indent adds nothing per pass, so the loop has to be stopped here.
        if (indent_.empty()) break;
    }
    std::memcpy(p, line_.data(), n);
    return p + n;
}

void JsonWriter::line_break(std::size_t depth) {
    put_line_break(grow(line_size(depth)), depth);
}

void JsonWriter::add_member(std::size_t start, std::size_t key_at, std::string_view key, bool escaped) {
    Open& o = open_.back();
    Member m;
    m.start = start;
    m.key = key_at;
    m.size = static_cast<std::uint32_t>(key.size());
    m.escaped = escaped;
    unsigned char head[8] = {};
    if (!key.empty()) std::memcpy(head, key.data(), std::min<std::size_t>(key.size(), 8));
    // Packs the first eight bytes with the first one most significant, padded with zeros, so
    // comparing prefixes as integers follows byte order: "ab" comes before "abc", and "abc" before
    // "b".
    for (unsigned char b : head)
        m.prefix = (m.prefix << 8) | b;
    // The output holds this key with escapes in it, so the original is stored separately and m.key
    // becomes an index into escaped_keys_ instead of an offset into the text.
    if (escaped) {
        m.key = escaped_keys_.size();
        escaped_keys_.emplace_back(key);
    }
    // Comparing with the previous member is enough to notice disorder. The size check makes sure
    // that back() belongs to this object and not to an enclosing one; equal keys count as sorted.
    if (o.sorted && members_.size() > o.members_from && key_less(m, members_.back())) o.sorted = false;
    members_.push_back(m);
}

void JsonWriter::indented_key(std::string_view k) {
    Open& o = open_.back();
    const bool comma = !o.empty;
    o.empty = false;
    const std::size_t depth = open_.size();
    const std::size_t line = line_size(depth);
    // A member starts at its line break, after the comma. With 100 bytes written and a comma due,
    // start is 101, so moving members never carries commas along.
    const std::size_t start = out_->size() + (comma ? 1 : 0);
    const std::size_t n = k.size();
    if (plain_run(k.data(), n) == n && n <= std::numeric_limits<std::uint32_t>::max()) {
        // The 4 covers two quotes, the colon and the space.
        char* p = grow((comma ? 1 : 0) + line + n + 4);
        if (comma) *p++ = ',';
        p = put_line_break(p, depth);
        *p++ = '"';
        if (n != 0) std::memcpy(p, k.data(), n);
        std::memcpy(p + n, "\": ", 3);
        // The key's own bytes begin after the line break, the indent and the opening quote.
        add_member(start, start + line + 1, k, false);
        return;
    }
    if (comma) put(',');
    line_break(depth);
    add_member(start, 0, k, true);
    value(k);
    put(':');
    put(' ');
}

void JsonWriter::indented_key_id(std::uint64_t id) {
    char buf[24];
    // Ids are recorded as decimal text, so the prefix of 10 is smaller than that of 9.
    indented_key(std::string_view(buf, std::to_chars(buf, buf + sizeof buf, id).ptr));
}

void JsonWriter::close(char bracket) {
    const Open o = open_.back();
    open_.pop_back();
    if (indented_ && !o.empty) {
        // Has to happen before the closing line is written, because the last member is taken to
        // end where the output ends. Empty containers skip this branch and close as {} or [] on
        // one line.
        if (o.object && by_key_ && !o.sorted) order_members(o);
        char* p = put_line_break(grow(line_size(open_.size()) + 1), open_.size());
        *p = bracket;
    } else {
        put(bracket);
    }
    if (o.object) {
        // Makes the enclosing object's latest member the last one again, as add_member expects.
        members_.resize(o.members_from);
        // Stored keys are dropped only when no member is left, since members of enclosing objects
        // may still hold indices into them.
        if (members_.empty()) escaped_keys_.clear();
    }
}

// Puts the object's members (each from its line break to the byte before the next one's comma) in key
// order. The largest member moves in place and only the others go through a copy, so a document whose
// node map is most of the text is not held twice.
void JsonWriter::order_members(const Open& o) {
    const std::size_t first = o.members_from;
    const std::size_t n = members_.size() - first;
    const std::size_t end = out_->size();
    // The start of the next member less one is the position of its comma, which is left out.
    auto seg_end = [&](std::size_t i) { return i + 1 < n ? members_[first + i + 1].start - 1 : end; };
    std::vector<std::size_t>& order = order_;
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    auto less = [&](std::size_t a, std::size_t b) {
        return key_less(members_[first + a], members_[first + b]);
    };
    if (n <= 32) {
        // A record's few members: an insertion sort (stable, and without stable_sort's buffer).
        for (std::size_t i = 1; i < n; ++i) {
            const std::size_t v = order[i];
            std::size_t j = i;
            // The strict comparison keeps members with equal keys in the order they were written.
            for (; j > 0 && less(v, order[j - 1]); --j)
                order[j] = order[j - 1];
            order[j] = v;
        }
    } else {
        std::stable_sort(order.begin(), order.end(), less);
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (seg_end(i) - members_[first + i].start > seg_end(largest) - members_[first + largest].start)
            largest = i;
    // Where each member goes, and the others' bytes aside.
    std::vector<std::size_t>& to = to_;
    std::vector<std::size_t>& held_at = held_at_;
    std::string& held = held_;
    to.resize(n);
    held_at.resize(n);
    held.clear();
    // Adds up lengths in the new order, plus one for each comma. If b takes bytes 1 to 10 and a
    // takes 12 to 15, a moves to 1, its comma to 5 and b to 6. The total length is unchanged, so
    // offsets in enclosing objects still hold.
    std::size_t pos = members_[first].start;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        to[i] = pos;
        pos += seg_end(i) - members_[first + i].start + (k + 1 < n ? 1 : 0);
    }
    // These copies must be complete before the largest member moves, as it may overwrite the
    // others' old places.
    for (std::size_t i = 0; i < n; ++i) {
        if (i == largest) continue;
        held_at[i] = held.size();
        held.append(*out_, members_[first + i].start, seg_end(i) - members_[first + i].start);
    }
    char* data = out_->data();
    const std::size_t big = seg_end(largest) - members_[first + largest].start;
    // Old and new place can overlap, which rules out memcpy.
    std::memmove(data + to[largest], data + members_[first + largest].start, big);
    for (std::size_t i = 0; i < n; ++i)
        if (i != largest)
            std::memcpy(data + to[i], held.data() + held_at[i], seg_end(i) - members_[first + i].start);
    // The old commas were overwritten or left in the wrong places, so one is put after every
    // member except the last.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const std::size_t i = order[k];
        data[to[i] + (i == largest ? big : seg_end(i) - members_[first + i].start)] = ',';
    }
}

// --- Objects and arrays --------------------------------------------------------------------------------

JsonWriter& JsonObject::key(std::string_view k) {
    if (w_->indented_) {
        w_->indented_key(k);
        return *w_;
    }
    w_->entry();
    w_->value(k);
    w_->put(':');
    return *w_;
}

JsonWriter& JsonObject::key_id(std::uint64_t id) {
    if (w_->indented_) {
        w_->indented_key_id(id);
        return *w_;
    }
    w_->entry();
    // Digits never need escaping, so the id is quoted directly without the scan that key text goes
    // through.
    w_->write_quoted_uint(id);
    w_->put(':');
    return *w_;
}

void JsonObject::end() {
    w_->close('}');
}

void JsonObject::splice(JsonWriter& part) {
    JsonWriter& w = *w_;
    // The part must have closed every container it opened, so that back() is the level it was
    // created with, and it should share this object's depth and form, since its text is copied as
    // it stands.
    JsonWriter::Open& p = part.open_.back();
    if (p.empty) return;
    JsonWriter::Open& o = w.open_.back();
    // The part's first member starts with its line break; the comma before it is this object's.
    if (!o.empty) w.put(',');
    o.empty = false;
    // Taken after the comma: offsets in the part count from zero, so adding base turns them into
    // offsets in this output.
    const std::size_t base = w.out_->size();
    w.append(*part.out_);
    if (w.indented_) {
        const std::size_t before = w.members_.size();
        const std::size_t escaped_base = w.escaped_keys_.size();
        for (JsonWriter::Member m : part.members_) {
            m.start += base;
            // For an escaped key this is an index, so it moves by the number of keys already
            // stored here; otherwise it is a text offset like start.
            m.key += m.escaped ? escaped_base : base;
            w.members_.push_back(m);
        }
        for (std::string& k : part.escaped_keys_)
            w.escaped_keys_.push_back(std::move(k));
        // Two sorted runs stay sorted only if the first new member is not less than the member
        // just before it. That pair is checked only when this object already had a member of its
        // own.
        if (!p.sorted || (before > o.members_from && before < w.members_.size() &&
                          w.key_less(w.members_[before], w.members_[before - 1])))
            o.sorted = false;
    }
    // Leaves the part empty at the same depth, ready to collect further members.
    part.members_.clear();
    part.escaped_keys_.clear();
    part.out_->clear();
    p = JsonWriter::Open{true, true, true, 0};
}

JsonWriter& JsonArray::element() {
    w_->entry();
    return *w_;
}

void JsonArray::end() {
    w_->close(']');
}

}  // namespace brendosta::json
