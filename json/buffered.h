#pragma once
// Buffered content: the replayable copy of a value that tagged, untagged and flattened values are read
// from once their tag or shape is known. Made from a value tree or captured from document text; it owns
// all its text, so it can never outlive what it was made from.
//
// Trees and text produce only unit, booleans, 64-bit integers, 64-bit floats, text, sequences and maps
// with text keys. The other kinds (narrow integers, 32-bit floats, characters, byte strings, optional and
// newtype wrappers, keys that are not text) come from other producers; every reader accepts them by the
// same rules.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json/json_fwd.h"

#include "json/errors.h"

namespace brendosta::json {

// The kinds of a value, in the order of BufferedValue's alternatives.
enum class ValueKind : std::uint8_t {
    Unit,
    Bool,
    U8,
    U16,
    U32,
    U64,
    I8,
    I16,
    I32,
    I64,
    F32,
    F64,
    Char,
    String,
    Bytes,
    None,
    Some,
    Newtype,
    Seq,
    Map,
};

struct BufferedValue;

// A byte string, kept apart from text.
struct BufferedBytes {
    std::string data;
    bool operator==(const BufferedBytes&) const = default;
};

// The one value inside an optional or newtype wrapper, copied deeply.
class BufferedBox {
  public:
    explicit BufferedBox(BufferedValue v);
    BufferedBox(const BufferedBox& other);
    BufferedBox(BufferedBox&&) noexcept = default;
    BufferedBox& operator=(const BufferedBox& other);
    BufferedBox& operator=(BufferedBox&&) noexcept = default;
    ~BufferedBox();

    const BufferedValue& get() const { return *inner_; }
    bool operator==(const BufferedBox& other) const;

  private:
    std::unique_ptr<BufferedValue> inner_;
};

struct BufferedNone {
    bool operator==(const BufferedNone&) const = default;
};
struct BufferedSome {
    BufferedBox inner;
    bool operator==(const BufferedSome&) const = default;
};
struct BufferedNewtype {
    BufferedBox inner;
    bool operator==(const BufferedNewtype&) const = default;
};

struct BufferedValue {
    struct Entry;
    using Seq = std::vector<BufferedValue>;
    // Entries in the order of the source: byte order from a value tree, file order from text, where a
    // repeated key stays each time it occurs.
    using Map = std::vector<Entry>;

    std::variant<std::monostate, bool, std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t, std::int8_t,
                 std::int16_t, std::int32_t, std::int64_t, float, double, char32_t, std::string,
                 BufferedBytes, BufferedNone, BufferedSome, BufferedNewtype, Seq, Map>
        v;

    BufferedValue();
    // These are defined below, where Entry is complete: building the variant may destroy it, and clang wants
    // the vector's element type for that.
    explicit BufferedValue(bool b);
    explicit BufferedValue(std::uint64_t u);
    explicit BufferedValue(std::int64_t i);
    explicit BufferedValue(double f);
    explicit BufferedValue(std::string s);
    explicit BufferedValue(Seq s);
    explicit BufferedValue(Map m);
    // Any other kind: BufferedValue::of(std::uint8_t{7}), of(BufferedBytes{...}), of(char32_t{U'x'}).
    template <class T>
    static BufferedValue of(T x);

    ValueKind kind() const { return static_cast<ValueKind>(v.index()); }
    bool is_unit() const { return v.index() == 0; }
    const std::string* string() const { return std::get_if<std::string>(&v); }
    const Seq* seq() const { return std::get_if<Seq>(&v); }
    const Map* map() const { return std::get_if<Map>(&v); }
    Seq* seq() { return std::get_if<Seq>(&v); }
    Map* map() { return std::get_if<Map>(&v); }
    // The name a text or byte string holds (identifiers compare either by its bytes).
    std::optional<std::string_view> name() const;
    // An unsigned 8 or 64-bit integer: the only kinds that give a position as an identifier.
    std::optional<std::uint64_t> index() const;

    bool operator==(const BufferedValue&) const = default;
};

struct BufferedValue::Entry {
    BufferedValue key;
    BufferedValue value;
    bool operator==(const Entry&) const = default;
};

inline BufferedValue::BufferedValue() = default;
inline BufferedValue::BufferedValue(bool b) : v(b) {}
inline BufferedValue::BufferedValue(std::uint64_t u) : v(u) {}
inline BufferedValue::BufferedValue(std::int64_t i) : v(i) {}
inline BufferedValue::BufferedValue(double f) : v(f) {}
inline BufferedValue::BufferedValue(std::string s) : v(std::move(s)) {}
inline BufferedValue::BufferedValue(Seq s) : v(std::move(s)) {}
inline BufferedValue::BufferedValue(Map m) : v(std::move(m)) {}
template <class T>
BufferedValue BufferedValue::of(T x) {
    BufferedValue out;
    out.v.emplace<T>(std::move(x));
    return out;
}

// An entry with a text key.
inline BufferedValue::Entry entry(std::string key, BufferedValue value) {
    return {BufferedValue(std::move(key)), std::move(value)};
}

inline BufferedBox::BufferedBox(BufferedValue v) : inner_(std::make_unique<BufferedValue>(std::move(v))) {}
inline BufferedBox::BufferedBox(const BufferedBox& other)
    : inner_(std::make_unique<BufferedValue>(*other.inner_)) {}
inline BufferedBox& BufferedBox::operator=(const BufferedBox& other) {
    if (this != &other) inner_ = std::make_unique<BufferedValue>(*other.inner_);
    return *this;
}
inline BufferedBox::~BufferedBox() = default;
inline bool BufferedBox::operator==(const BufferedBox& other) const {
    return *inner_ == *other.inner_;
}

// The description of a buffered value in reading errors, by the general rule: the unit value is "null",
// a character "character `c`", a byte string "byte array", a wrapper "Option value" or "newtype struct".
std::string describe(const BufferedValue& v);
// The description used when a record, tagged or variant reader refuses a value: the same, except that a
// character reads as the one-character string.
std::string describe_refused(const BufferedValue& v);
// The invalid-type error of such a refusal.
CodecFailure refuse_buffered(const BufferedValue& v, std::string_view expected);

// A value tree taken into buffered content kind for kind (null as unit, each number kind kept, objects in
// key order). Fails only past the nesting bound, counted from the reader that asks.
CodecResult<BufferedValue> content_from_json_value(const Json& v);
// The same, moving the tree's strings instead of copying them.
CodecResult<BufferedValue> value_from_tagged(Json&& v);

// A whole value tree read back from buffered content ("any valid JSON value"): a float that is not finite
// becomes null, a character a one-character string, a wrapper its content or null; byte strings and
// newtypes are refused, and so are object keys that are not text ("a string key").
CodecResult<Json> json_value_from_content(const BufferedValue& v);

// A map whose reader stopped with entries left: "invalid length {read+left}, expected {read} elements in
// map".
CodecResult<void> end_of_map(std::size_t read, std::size_t left);

}  // namespace brendosta::json
