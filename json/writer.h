#pragma once
// The compact JSON text writer of the document: no white space, keys in the order the record writer
// gives them, escapes only for `"`, `\` and bytes below 0x20, integers plain, floats the shortest digits
// that read back to the same value at the field's own width (a `float` prints from its 32-bit value).
//
// A record writer opens one object and writes its fields in its table's order; it leaves a key out
// only by the record's own omission test (the writer itself never leaves anything out):
//
//     void write_shadow(JsonWriter& w, const Shadow& s) {
//         JsonObject o = w.object();                   // {
//         o.field("type", "dropShadow");               // a tag comes first
//         if (!s.visible) o.field("visible", false);   // the record's omission test
//         o.field("radius", s.radius, 4.0);            // float: a NaN or infinity writes the default given
//         o.field("size_y", s.size_y);                 // std::optional<double>: null when absent or not
//         finite o.field("opacity", s.opacity, 1.0f);         // a float field prints as f32: 0.1f is 0.1
//         o.field("blend", s.blend);                   // an enumeration with a base::enum_names hook
//         write_color(o.key("color"), s.color);        // a nested record: its key, then its own writer
//         JsonArray a = o.key("offset").array();       // lists: element() before each element
//         for (double d : s.offset) a.element().value(d, 0.0);
//         a.end();
//         o.end();                                     // }
//     }
//
// Non-finite floats: a field that reads null back as absent is written through std::optional (null);
// every other float takes the value to write instead, normally the field's default, because a null in
// a field whose reader refuses null would make the whole document unreadable. A single float argument
// without that fallback does not compile.
//
// Maps: write entries in ascending key order (text by bytes; id keys numerically through key_id, which
// quotes the decimal digits). A writer is fed to a byte sink through a buffer or appends to a string;
// the first failed write of a sink is kept, nothing is written after it, and finish() returns it.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include <tl/expected.hpp>

#include "base/enum_names.h"
#include "json/json_fwd.h"

namespace brendosta::json {

// A failed write of the underlying output.
struct WriteError {
    std::error_code code;
    std::string message;
    bool operator==(const WriteError&) const = default;
};

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual tl::expected<void, WriteError> write(std::string_view bytes) = 0;
};

class JsonObject;
class JsonArray;

// Integer kinds written as decimal numbers (bool and characters are not numbers here).
template <class T>
concept JsonInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                      !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

// The indented form: a non-empty container opens a line per entry, indented by `indent` per level, an
// empty one stays "{}" or "[]", a key is followed by ": "; with `by_key` each object's members come in
// the byte order of their keys (equal keys as written). The same text as indenting the compact form.
struct IndentedForm {
    std::string indent = "  ";
    bool by_key = true;
};

class JsonWriter {
  public:
    // Appends to `out`; never fails.
    explicit JsonWriter(std::string& out);
    // Appends the indented form to `out`; never fails.
    JsonWriter(std::string& out, IndentedForm form);
    // Buffers `buffer_size` bytes in front of `sink`; a piece at least that large goes straight through.
    explicit JsonWriter(ByteSink& sink, std::size_t buffer_size = 64 * 1024);
    // A writer for further members of the object open in `into`, written apart (another thread may
    // write them) and put back in order by JsonObject::splice: its text is the one `into` would write.
    struct MembersOf {
        const JsonWriter& into;
    };
    JsonWriter(std::string& out, MembersOf of);
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Flushes the buffer to the sink; the first write error if any write failed.
    tl::expected<void, WriteError> finish();
    bool failed() const { return error_.has_value(); }

    // The object of a writer made for members written apart (open already; not ended).
    JsonObject members();
    // Room for `more` bytes of a string output, so that what follows grows it once.
    void reserve(std::size_t more) {
        if (!sink_) out_->reserve(out_->size() + more);
    }
    // The bytes written so far (of a string output).
    std::size_t size() const { return out_->size(); }

    // --- One value each ---------------------------------------------------------------------------
    JsonObject object();
    JsonArray array();
    void null();
    void value(bool v);
    void value(const char* text) { value(std::string_view(text)); }
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(std::string_view text);  // escaped string
    template <JsonInteger T>
    void value(T v) {
        if constexpr (std::is_signed_v<T>) {
            write_int(static_cast<std::int64_t>(v));
        } else {
            write_uint(static_cast<std::uint64_t>(v));
        }
    }
    // Floats need the value written in place of a NaN or an infinity (normally the field's default).
    void value(double v, double if_not_finite);
    void value(float v, float if_not_finite);
    void value(double) = delete;
    void value(float) = delete;
    // Absent, and for floats also not finite: null.
    template <class T>
    void value(const std::optional<T>& v) {
        if (!v) {
            null();
        } else if constexpr (std::is_floating_point_v<T>) {
            nullable_float(*v);
        } else {
            value(*v);
        }
    }
    // A plain enumeration: its name.
    template <base::NamedEnum E>
    void value(E v) {
        value(base::name_of(v));
    }
    // A fixed array or list of floats, each element not finite written as `if_not_finite`.
    void value(std::span<const double> v, double if_not_finite);
    void value(std::span<const float> v, float if_not_finite);
    // A free JSON value as it is (objects in the tree's key order); a float that is not finite is null.
    // Not an overload of value(): the tree converts from almost anything, enumerations included.
    void free_value(const Json& v);
    // A list of the elements of a range, each by value(); strings, integers, enumerations, optionals.
    template <class Range>
    void list(const Range& r) {
        open('[');
        for (const auto& e : r) {
            entry();
            value(e);
        }
        close(']');
    }
    template <class T>
    void value(const std::vector<T>& v) {
        list(v);
    }
    // Text already in JSON form (a value another writer made).
    void raw(std::string_view json_text);

    // --- Pieces, for code that builds its own containers -----------------------------------------
    void put(char c) {
        out_->push_back(c);
        if (out_->size() >= limit_) spill();
    }

    // Whether objects are written in key order: a writer of a large map may give its keys in that
    // order itself, so that nothing has to be moved.
    bool keys_in_byte_order() const { return indented_ && by_key_; }

  private:
    friend class JsonObject;
    friend class JsonArray;
    // The indented form's bookkeeping: open containers and the members of open objects.
    struct Open {
        bool object = false;
        bool empty = true;
        bool sorted = true;
        std::size_t members_from = 0;
    };
    // A member's key stays in the output where it was written; a key with escapes is kept aside.
    struct Member {
        std::size_t start = 0;     // the offset of its line break in the output
        std::size_t key = 0;       // the offset of its key's bytes, or its index in escaped_keys_
        std::uint64_t prefix = 0;  // the key's first eight bytes, big-endian, zero after its end
        std::uint32_t size = 0;    // the key's length
        bool escaped = false;
    };
    void open(char bracket);
    void close(char bracket);
    void entry();
    // An object's next member up to its value: the comma, line break, key and ": " in one piece.
    void indented_key(std::string_view key);
    void indented_key_id(std::uint64_t id);
    void add_member(std::size_t start, std::size_t key_at, std::string_view key, bool escaped);
    std::string_view key_of(const Member& m) const {
        return m.escaped ? std::string_view(escaped_keys_[m.key])
                         : std::string_view(out_->data() + m.key, m.size);
    }
    bool key_less(const Member& a, const Member& b) const {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return key_of(a) < key_of(b);
    }
    // Room for `n` more bytes at the end of the string output.
    char* grow(std::size_t n) {
        const std::size_t at = out_->size();
        out_->resize(at + n);
        return out_->data() + at;
    }
    // Writes the line break and indent of `depth` levels at `p`; returns the end.
    char* put_line_break(char* p, std::size_t depth);
    std::size_t line_size(std::size_t depth) const { return 1 + depth * indent_.size(); }
    void order_members(const Open& o);
    void line_break(std::size_t depth);
    void write_int(std::int64_t v);
    void write_uint(std::uint64_t v);
    void nullable_float(double v);
    void nullable_float(float v);
    void write_quoted_uint(std::uint64_t v);
    void append(std::string_view bytes);
    void spill();

    std::string* out_;
    std::string buffer_;
    ByteSink* sink_ = nullptr;
    std::size_t limit_;
    std::optional<WriteError> error_;
    bool indented_ = false;
    bool by_key_ = false;
    std::string indent_;
    std::vector<Open> open_;
    std::vector<Member> members_;
    std::vector<std::string> escaped_keys_;
    std::string line_;  // a line break and the indent of many levels, written as one piece
    // Scratch of order_members, kept for the next object.
    std::vector<std::size_t> order_, to_, held_at_;
    std::string held_;
};

// An object under way: each key writes the comma that separates it from the previous member.
class JsonObject {
  public:
    explicit JsonObject(JsonWriter& w) : w_(&w) { w.open('{'); }
    struct Adopt {};
    // The object already open in `w`.
    JsonObject(JsonWriter& w, Adopt) : w_(&w) {}
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;
    JsonObject(JsonObject&& o) noexcept : w_(o.w_) { o.w_ = nullptr; }

    // Writes `"key":` and returns the writer for the member's value.
    JsonWriter& key(std::string_view key);
    // A numeric map key as quoted decimal digits: `"10":`.
    JsonWriter& key_id(std::uint64_t id);
    // Whether the members are put in key order (see JsonWriter::keys_in_byte_order).
    bool keys_in_byte_order() const { return w_->keys_in_byte_order(); }
    // key(k).value(args...).
    template <class... A>
    void field(std::string_view k, A&&... args) {
        key(k).value(std::forward<A>(args)...);
    }
    void end();
    // Appends the members `part` wrote (a writer made with MembersOf this object's writer), as if they
    // had been written here; `part` is left without them.
    void splice(JsonWriter& part);

  private:
    JsonWriter* w_;
};

class JsonArray {
  public:
    explicit JsonArray(JsonWriter& w) : w_(&w) { w.open('['); }
    JsonArray(const JsonArray&) = delete;
    JsonArray& operator=(const JsonArray&) = delete;
    JsonArray(JsonArray&& o) noexcept : w_(o.w_) { o.w_ = nullptr; }

    // Writes the separating comma and returns the writer for the next element.
    JsonWriter& element();
    template <class... A>
    void value(A&&... args) {
        element().value(std::forward<A>(args)...);
    }
    void end();

  private:
    JsonWriter* w_;
};

inline JsonObject JsonWriter::object() {
    return JsonObject(*this);
}
inline JsonArray JsonWriter::array() {
    return JsonArray(*this);
}
inline JsonObject JsonWriter::members() {
    return JsonObject(*this, JsonObject::Adopt{});
}

// Appends the JSON string of `text`: runs without escapes copied in one piece.
void append_escaped_json(std::string& out, std::string_view text);
// Appends a float in the document's form: shortest digits at the value's own width, positional with a
// fractional part when the leading digit's exponent is within -5..15 (f64) or -6..12 (f32), else
// d[.ddd]e±x; zero is 0.0, negative zero -0.0; NaN and infinities are "null".
void append_json_number(std::string& out, double v);
void append_json_number(std::string& out, float v);

}  // namespace brendosta::json
