#pragma once
// Name tables of enumerations and tags (variants in declaration order, the names each accepts, the list an
// unknown-variant error shows), and the readers of unit enumerations and variant identifiers from value
// trees (V), buffered content (B) and document text (T). The tables themselves live with their types.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "json/json_fwd.h"

#include "base/enum_names.h"
#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"

namespace brendosta::json {

// A further accepted name of a variant.
struct NameAlias {
    std::string_view name;
    std::size_t variant;
};

struct NameTable {
    std::string_view type_name;
    std::span<const std::string_view> names;  // the written name of each variant, in declaration order
    std::span<const NameAlias> aliases = {};
    std::span<const std::string_view> listed = {};  // the unknown-variant list when aliases change it

    constexpr std::size_t size() const { return names.size(); }
    constexpr std::optional<std::size_t> find(std::string_view name) const {
        // The length and first byte rule out nearly every other name before a full comparison.
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string_view n = names[i];
            if (n.size() == name.size() && (n.empty() || n[0] == name[0]) && same_bytes(n, name)) return i;
        }
        for (const auto& a : aliases) {
            if (a.name == name) return a.variant;
        }
        return std::nullopt;
    }
    constexpr std::span<const std::string_view> error_list() const { return listed.empty() ? names : listed; }

  private:
    // Names are a few bytes long: compared in place rather than through a library call.
    static constexpr bool same_bytes(std::string_view a, std::string_view b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
};

// The variant a name selects, or the unknown-variant error.
CodecResult<std::size_t> variant_from_name(std::string_view name, const NameTable& table);

// Variant identifiers (tag values). From a tree and from text only a string names a variant; from
// buffered content an unsigned integer below the count is the declaration index.
CodecResult<std::size_t> variant_from_value(const Json& v, const NameTable& table);
CodecResult<std::size_t> variant_from_buffer(const BufferedValue& v, const NameTable& table);
CodecResult<std::size_t> variant_from_text(TextReader& r, const NameTable& table);

// Unit enumerations: a name, or an object with one key naming the variant whose value is null (from
// buffered content also an empty map). From text, any value that is neither a string nor an object is
// "expected value", and the object must close right after its one member.
CodecResult<std::size_t> unit_enum_from_value(const Json& v, const NameTable& table);
CodecResult<std::size_t> unit_enum_from_buffer(const BufferedValue& v, const NameTable& table);
CodecResult<std::size_t> unit_enum_from_text(TextReader& r, const NameTable& table);

// The content of a unit variant named by an object's one key: null (from buffered content also an empty
// map), else "invalid type: {}, expected unit".
CodecResult<void> unit_content(const Json& content);
CodecResult<void> unit_content(const BufferedValue& content);
CodecResult<void> unit_content(TextReader& r);

// The start of an enumeration in text: its name when a string comes next (valid until the next string is
// read), none before an object (not entered yet); anything else fails.
CodecResult<std::optional<std::string_view>> enum_name_from_text(TextReader& r);
// An enumeration written as an object with one member, read from text after its opening brace: the
// variant the key names, with the reader before the member's value. After the value, only the closing
// brace may follow.
CodecResult<std::size_t> enum_key_from_text(TextReader& r, const NameTable& table);
CodecResult<void> enum_object_end(TextReader& r);

// The codec of a unit enumeration E whose variants follow `Table` in declaration order.
template <class E, const NameTable& Table>
struct UnitEnumCodec {
    using Value = E;
    static CodecResult<E> from_value(const Json& v) { return cast(unit_enum_from_value(v, Table)); }
    static CodecResult<E> from_buffered(const BufferedValue& v) {
        return cast(unit_enum_from_buffer(v, Table));
    }
    static CodecResult<E> from_text(TextReader& r) { return cast(unit_enum_from_text(r, Table)); }
    static bool read_in_place(TextReader& r, E& out) {
        const auto mark = r.mark();
        std::string_view name;
        if (!r.read_plain_string(name)) return false;
        if (auto i = Table.find(name)) {
            out = static_cast<E>(*i);
            return true;
        }
        r.rewind(mark);
        return false;
    }

  private:
    static CodecResult<E> cast(CodecResult<std::size_t> i) {
        if (!i) return CodecFailure(std::move(i.error()));
        return static_cast<E>(*i);
    }
};

// A table whose names are listed here, and one over a name list its type already has.
#define BRENDOSTA_JSON_NAMES(Table, Type, ...)                        \
    inline constexpr std::string_view Table##Names[] = {__VA_ARGS__}; \
    inline constexpr ::brendosta::json::NameTable Table {             \
        Type, Table##Names                                            \
    }
#define BRENDOSTA_JSON_MODEL_NAMES(Table, Type, Names)    \
    inline constexpr ::brendosta::json::NameTable Table { \
        Type, Names                                       \
    }

}  // namespace brendosta::json
