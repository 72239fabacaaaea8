#pragma once
// Plain enumerations whose variants may carry content: a variant is named by a string, or by the one key
// of an object whose value is its content ({"customBezier": {"x1": ...}}, {"value": 5}). A variant
// without content takes null there (from buffered content also an empty map); one holding a value reads
// it with that value's codec; a record variant needs an object (from buffered content and text also the
// array form of the record).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/name_table.h"
#include "json/nesting.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/text_reader.h"
#include "json/tree_access.h"

namespace brendosta::json {

enum class PlainShape : std::uint8_t {
    Unit,     // no content
    Newtype,  // one value of another type
    Struct,   // a record
};

template <class V>
struct PlainVariant {
    PlainShape shape = PlainShape::Unit;
    CodecResult<V> (*from_value)(const Json&) = nullptr;
    CodecResult<V> (*from_buffered)(const BufferedValue&) = nullptr;
    CodecResult<V> (*from_text)(TextReader&) = nullptr;
    // What text refuses a record variant's content with when it is neither an object nor an array
    // ("struct variant Easing::CustomBezier"); "struct variant" when empty.
    std::string_view text_expected = {};
};

template <class V>
constexpr PlainVariant<V> plain_unit() {
    return {};
}

template <class V, std::size_t I, Codec C>
constexpr PlainVariant<V> plain_content(PlainShape shape, std::string_view text_expected = {}) {
    return {
        shape,
        [](const Json& v) -> CodecResult<V> { return wrap_alternative<V, I>(C::from_value(v)); },
        [](const BufferedValue& v) -> CodecResult<V> { return wrap_alternative<V, I>(C::from_buffered(v)); },
        [](TextReader& r) -> CodecResult<V> { return wrap_alternative<V, I>(C::from_text(r)); },
        text_expected,
    };
}
template <class V, std::size_t I, Codec C>
constexpr PlainVariant<V> plain_newtype() {
    return plain_content<V, I, C>(PlainShape::Newtype);
}
template <class V, std::size_t I, Codec C>
constexpr PlainVariant<V> plain_struct(std::string_view text_expected = {}) {
    return plain_content<V, I, C>(PlainShape::Struct, text_expected);
}

namespace plain {

// A variant with content named by its name alone: "invalid type: unit variant, expected newtype variant"
// or "... struct variant".
CodecFailure named_without_content(PlainShape shape);
inline constexpr std::string_view kStructVariant = "struct variant";

}  // namespace plain

// The codec of a plain enumeration V (a std::variant) named by Self::kNames, with
//   static constexpr PlainVariant<V> kVariants[];   (one per alternative, declaration order)
template <class Self, class V>
struct PlainEnumCodec {
    using Value = V;

    static CodecResult<V> from_value(const Json& v) {
        if (json_is_string(v)) return named(variant_from_name(json_text(v), Self::kNames));
        if (!json_is_object(v)) return de_invalid_type(describe_json(v), "string or map");
        if (json_size(v) != 1) return de_invalid_value("map", "map with a single key");
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        auto i = variant_from_name(json_only_key(v), Self::kNames);
        if (!i) return CodecFailure(std::move(i.error()));
        const auto& var = Self::kVariants[*i];
        const Json& content = json_only_value(v);
        switch (var.shape) {
            case PlainShape::Unit:
                if (auto u = unit_content(content); !u) return CodecFailure(std::move(u.error()));
                return bare(*i);
            case PlainShape::Struct:
                if (!json_is_object(content))
                    return de_invalid_type(describe_json(content), plain::kStructVariant);
                break;
            case PlainShape::Newtype:
                break;
        }
        return var.from_value(content);
    }

    static CodecResult<V> from_buffered(const BufferedValue& v) {
        if (const auto* s = v.string()) return named(variant_from_name(*s, Self::kNames));
        const auto* map = v.map();
        if (!map) return de_invalid_type(describe(v), "string or map");
        if (map->size() != 1) return de_invalid_value("map", "map with a single key");
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        auto i = variant_from_buffer(map->front().key, Self::kNames);
        if (!i) return CodecFailure(std::move(i.error()));
        const auto& var = Self::kVariants[*i];
        const BufferedValue& content = map->front().value;
        switch (var.shape) {
            case PlainShape::Unit:
                if (auto u = unit_content(content); !u) return CodecFailure(std::move(u.error()));
                return bare(*i);
            case PlainShape::Struct:
                if (!content.map() && !content.seq()) return refuse_buffered(content, plain::kStructVariant);
                break;
            case PlainShape::Newtype:
                break;
        }
        return var.from_buffered(content);
    }

    static CodecResult<V> from_text(TextReader& r) {
        auto out = read_text(r);
        if (!out) return r.place(std::move(out.error()));
        return out;
    }

  private:
    static V bare(std::size_t variant) { return detail::default_alternative<V>(variant); }

    static CodecResult<V> named(CodecResult<std::size_t>&& i) {
        if (!i) return CodecFailure(std::move(i.error()));
        const auto& var = Self::kVariants[*i];
        if (var.shape != PlainShape::Unit) return plain::named_without_content(var.shape);
        return bare(*i);
    }

    static CodecResult<V> read_text(TextReader& r) {
        auto name = enum_name_from_text(r);
        if (!name) return CodecFailure(std::move(name.error()));
        if (*name) return named(variant_from_name(**name, Self::kNames));
        if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        auto i = enum_key_from_text(r, Self::kNames);
        if (!i) return CodecFailure(std::move(i.error()));
        const auto& var = Self::kVariants[*i];
        CodecResult<V> out = CodecFailure(CodecError{});
        auto next = r.peek();
        switch (var.shape) {
            case PlainShape::Unit:
                if (auto u = unit_content(r); !u) return CodecFailure(std::move(u.error()));
                out = bare(*i);
                break;
            case PlainShape::Struct:
                if (next != TextReader::Next::Object && next != TextReader::Next::Array) {
                    return r.refuse(var.text_expected.empty() ? plain::kStructVariant : var.text_expected);
                }
                [[fallthrough]];
            case PlainShape::Newtype:
                out = var.from_text(r);
                if (!out) return r.place(std::move(out.error()));
                break;
        }
        if (auto end = enum_object_end(r); !end) return CodecFailure(std::move(end.error()));
        return out;
    }
};

}  // namespace brendosta::json
