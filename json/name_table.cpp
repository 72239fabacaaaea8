/*
 * Turns the name of a variant into its index in a `NameTable`, reading from a value tree, buffered
 * content or document text. The unit enumeration readers take a bare name or an object with one
 * key, pass the name to the variant lookup and the object's value to `unit_content`. In text the
 * object form needs a fixed order: `enum_name_from_text`, entering the object,
 * `enum_key_from_text`, the content, then `enum_object_end`, each starting where the one before
 * left the reader. Lookup errors have no position, so the text readers pass them through
 * `r.place`.
 */
#include "json/name_table.h"

#include <string>

#include "base/number_text.h"
#include "base/unicode.h"
#include "json/value.h"

namespace brendosta::json {

namespace {

constexpr std::string_view kVariantIdentifier = "variant identifier";
constexpr std::string_view kStringOrMap = "string or map";
constexpr std::string_view kSingleKey = "map with a single key";

// For index 5 and three variants: "invalid value: integer `5`, expected variant index 0 <= i < 3".
CodecFailure index_out_of_range(std::uint64_t i, const NameTable& table) {
    std::string expected = "variant index 0 <= i < ";
    base::append_uint(expected, table.size());
    return de_invalid_value(describe_integer(i), expected);
}

}  // namespace

CodecResult<std::size_t> variant_from_name(std::string_view name, const NameTable& table) {
    if (auto i = table.find(name)) return *i;
    return de_unknown_variant(name, table.error_list());
}

CodecResult<std::size_t> variant_from_value(const Json& v, const NameTable& table) {
    if (v.is_string()) return variant_from_name(v.get_ref<const std::string&>(), table);
    return de_invalid_type(describe_json(v), kVariantIdentifier);
}

CodecResult<std::size_t> variant_from_buffer(const BufferedValue& v, const NameTable& table) {
    if (const auto* s = v.string()) return variant_from_name(*s, table);
    if (const auto* b = std::get_if<BufferedBytes>(&v.v)) {
        if (auto i = table.find(b->data)) return *i;
        // Shown as text, each invalid sequence replaced.
        return de_unknown_variant(base::encode_utf8(base::decode_utf8(b->data)), table.error_list());
    }
    if (auto i = v.index()) {
        // Compared before the cast, so a large index cannot be narrowed into a valid one.
        if (*i < table.size()) return static_cast<std::size_t>(*i);
        return index_out_of_range(*i, table);
    }
    return de_invalid_type(describe(v), kVariantIdentifier);
}

CodecResult<std::size_t> variant_from_text(TextReader& r, const NameTable& table) {
    if (r.peek() != TextReader::Next::String) return r.refuse(kVariantIdentifier);
    auto name = r.read_string();
    if (!name) return CodecFailure(std::move(name.error()));
    auto i = variant_from_name(*name, table);
    if (!i) return r.place(std::move(i.error()));
    return i;
}

CodecResult<std::size_t> unit_enum_from_value(const Json& v, const NameTable& table) {
    if (v.is_string()) return variant_from_name(v.get_ref<const std::string&>(), table);
    if (v.is_object()) {
        // Checked before `begin`, because an empty object has no entry to read.
        if (v.size() != 1) return de_invalid_value("map", kSingleKey);
        auto it = v.begin();
        auto i = variant_from_name(it.key(), table);
        if (!i) return i;
        // The name is resolved first, so an unknown variant is reported even when its content is
        // wrong too.
        if (auto u = unit_content(it.value()); !u) return CodecFailure(std::move(u.error()));
        return i;
    }
    return de_invalid_type(describe_json(v), kStringOrMap);
}

CodecResult<std::size_t> unit_enum_from_buffer(const BufferedValue& v, const NameTable& table) {
    if (const auto* s = v.string()) return variant_from_name(*s, table);
    if (const auto* m = v.map()) {
        if (m->size() != 1) return de_invalid_value("map", kSingleKey);
        const auto& entry = m->front();
        // The key may be whatever identifies a variant in buffered content, so unlike in a tree an
        // index or bytes work: key 1 with a null value selects the second variant.
        auto i = variant_from_buffer(entry.key, table);
        if (!i) return i;
        if (auto u = unit_content(entry.value); !u) return CodecFailure(std::move(u.error()));
        return i;
    }
    return de_invalid_type(describe(v), kStringOrMap);
}

CodecResult<std::size_t> unit_enum_from_text(TextReader& r, const NameTable& table) {
    auto name = enum_name_from_text(r);
    if (!name) return CodecFailure(std::move(name.error()));
    if (*name) {
        // The outer level is success, the inner one whether a bare name was found; the view is
        // used before another string is read.
        auto i = variant_from_name(**name, table);
        if (!i) return r.place(std::move(i.error()));
        return i;
    }
    if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
    // Set up only once the object is entered, and ahead of every later return, failures included.
    LeaveOnExit leave{r};
    auto i = enum_key_from_text(r, table);
    if (!i) return i;
    if (auto u = unit_content(r); !u) return CodecFailure(std::move(u.error()));
    if (auto end = enum_object_end(r); !end) return CodecFailure(std::move(end.error()));
    return i;
}

CodecResult<void> unit_content(const Json& content) {
    if (content.is_null()) return {};
    return de_invalid_type(describe_json(content), "unit");
}

CodecResult<void> unit_content(const BufferedValue& content) {
    if (content.is_unit() || (content.map() && content.map()->empty())) return {};
    return de_invalid_type(describe(content), "unit");
}

CodecResult<void> unit_content(TextReader& r) {
    // An empty object, which passes as unit in buffered content, is refused here.
    if (r.peek() != TextReader::Next::Null) return r.refuse("unit");
    return r.read_null();
}

CodecResult<std::optional<std::string_view>> enum_name_from_text(TextReader& r) {
    switch (r.peek()) {
        case TextReader::Next::End:
            return CodecFailure(r.error_here("EOF while parsing a value"));
        case TextReader::Next::String: {
            auto name = r.read_string();
            if (!name) return CodecFailure(std::move(name.error()));
            return std::optional<std::string_view>(*name);
        }
        case TextReader::Next::Object:
            // Not a failure: it tells the caller to enter the object itself.
            return std::nullopt;
        default:
            return CodecFailure(r.error_at_next("expected value"));
    }
}

CodecResult<std::size_t> enum_key_from_text(TextReader& r, const NameTable& table) {
    int c = r.peek_byte();
    if (c < 0) return CodecFailure(r.error_here("EOF while parsing an object"));
    if (c == '}') return CodecFailure(r.error_at_next("expected value"));
    if (c != '"') return CodecFailure(r.error_at_next("key must be a string"));
    auto name = r.read_string();
    if (!name) return CodecFailure(std::move(name.error()));
    // Looked up before the colon is read, so an unknown name is reported ahead of a missing colon.
    auto i = variant_from_name(*name, table);
    if (!i) return r.place(std::move(i.error()));
    if (auto colon = r.expect_colon(); !colon) return CodecFailure(std::move(colon.error()));
    return i;
}

CodecResult<void> enum_object_end(TextReader& r) {
    int c = r.peek_byte();
    if (c < 0) return CodecFailure(r.error_here("EOF while parsing an object"));
    // A comma fails here too, so `{"a":null,"b":null}` is refused after its first member.
    if (!r.eat('}')) return CodecFailure(r.error_at_next("expected value"));
    return {};
}

}  // namespace brendosta::json
