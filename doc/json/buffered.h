#pragma once
// Buffered content: the replayable copy of a value that tagged, untagged and flattened values are read
// from once their tag or shape is known. Made from a value tree or captured from document text; it owns
// all its text, so it can never outlive what it was made from.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/json/errors.h"

namespace brendosta::doc::json {

using Json = nlohmann::json;

// The kinds of a value, in the order of BufferedValue's alternatives. Null is the buffered unit.
enum class ValueKind : std::uint8_t { Null, Bool, U64, I64, F64, String, Seq, Map };

struct BufferedValue {
    struct Entry;
    using Seq = std::vector<BufferedValue>;
    // Entries in the order of the source: byte order from a value tree, file order from text, where a
    // repeated key stays each time it occurs.
    using Map = std::vector<Entry>;

    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Seq, Map> v;

    BufferedValue() = default;
    explicit BufferedValue(bool b) : v(b) {}
    explicit BufferedValue(std::uint64_t u) : v(u) {}
    explicit BufferedValue(std::int64_t i) : v(i) {}
    explicit BufferedValue(double f) : v(f) {}
    explicit BufferedValue(std::string s) : v(std::move(s)) {}
    explicit BufferedValue(Seq s) : v(std::move(s)) {}
    explicit BufferedValue(Map m) : v(std::move(m)) {}

    ValueKind kind() const { return static_cast<ValueKind>(v.index()); }
    bool is_unit() const { return v.index() == 0; }
    const std::string* string() const { return std::get_if<std::string>(&v); }
    const Seq* seq() const { return std::get_if<Seq>(&v); }
    const Map* map() const { return std::get_if<Map>(&v); }
    Seq* seq() { return std::get_if<Seq>(&v); }
    Map* map() { return std::get_if<Map>(&v); }

    bool operator==(const BufferedValue&) const = default;
};

struct BufferedValue::Entry {
    std::string key;
    BufferedValue value;
    bool operator==(const Entry&) const = default;
};

// The description of a buffered value in reading errors; the unit value is "null".
std::string describe(const BufferedValue& v);

// A value tree taken into buffered content kind for kind (null as unit, each number kind kept, objects in
// key order). Fails only past the nesting bound, counted from the reader that asks.
CodecResult<BufferedValue> content_from_json_value(const Json& v);
// The same, moving the tree's strings instead of copying them.
CodecResult<BufferedValue> value_from_tagged(Json&& v);

}  // namespace brendosta::doc::json
