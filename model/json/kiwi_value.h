#pragma once
// Decoded kiwi values: the dynamic tree the `.fig` codec reads into and writes from. A value is
// one of the wire's kinds; an object keeps its entries in decoded order, and a name may repeat.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brendosta::model::json {

struct KiwiValue;
struct KiwiField;
struct KiwiStr {
    std::string text;
    bool operator==(const KiwiStr&) const = default;
};
struct KiwiEnum {
    std::string name;  // the variant's name
    bool operator==(const KiwiEnum&) const = default;
};
struct KiwiBytes {
    std::vector<std::uint8_t> bytes;
    bool operator==(const KiwiBytes&) const = default;
};
using KiwiArray = std::vector<KiwiValue>;
using KiwiObject = std::vector<KiwiField>;  // entries in decoded order; a name may repeat

struct KiwiValue {
    std::variant<bool, std::int64_t, std::uint64_t, float, KiwiStr, KiwiBytes, KiwiEnum, KiwiArray,
                 KiwiObject>
        v;
    // The first entry of the name in an Object; nothing for other kinds.
    const KiwiValue* get(std::string_view name) const;
    bool operator==(const KiwiValue&) const;
};
struct KiwiField {
    std::string name;
    KiwiValue value;
    bool operator==(const KiwiField&) const = default;
};

// The diagnostic text: the kind with its content in parentheses, e.g. Uint(5), Str("a"), Float(3.5).
std::string kiwi_debug_text(const KiwiValue& v);

}  // namespace brendosta::model::json
