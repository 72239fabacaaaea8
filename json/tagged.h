#pragma once
// Internally tagged values (a tag key names the variant, the other entries are its body), flattened kinds
// (the tag among the entries a record kept), and untagged values tried shape by shape. The body is always
// read from buffered content, so every source meets the same body readers.
//
// Tags read straight from a value tree or from text must be names; tags read from buffered content or
// from kept entries may also be the declaration index.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/text_reader.h"

namespace brendosta::json {

struct TaggedDesc {
    std::string_view tag_key;  // "type", "by"
    const NameTable* names;
    std::string_view expected;  // "internally tagged enum Action"
};

// The chosen variant and the rest: a map of the other entries or a sequence of the elements after the tag.
struct TagSplit {
    std::size_t variant = 0;
    BufferedValue rest;
};

CodecResult<TagSplit> split_internal_tag(const Json& v, const TaggedDesc& desc);
CodecResult<TagSplit> split_internal_tag(const BufferedValue& v, const TaggedDesc& desc);
CodecResult<TagSplit> split_internal_tag(TextReader& r, const TaggedDesc& desc);
CodecResult<TagSplit> split_flattened_tag(BufferedValue::Map&& kept, const TaggedDesc& desc);

// The body of a variant without fields: any map (ignored) or an empty sequence.
CodecResult<void> check_unit_body(const BufferedValue& rest, std::string_view type, std::string_view variant);

// How one variant reads its body from the rest; `read` is null for a variant without fields.
template <class V>
struct VariantBody {
    std::string_view declared;  // "Back", for "unit variant Action::Back"
    CodecResult<V> (*read)(const BufferedValue& rest) = nullptr;
    // For a flattened kind read straight from text (see read_record_flat).
    BodyStream stream = {};
};

// A read value of alternative I, or its error.
template <class V, std::size_t I, class T>
CodecResult<V> wrap_alternative(CodecResult<T>&& body) {
    if (!body) return CodecFailure(std::move(body.error()));
    using Alt = std::variant_alternative_t<I, V>;
    // Brace the body into an aggregate alternative: not every compiler builds aggregates from parentheses.
    if constexpr (std::is_constructible_v<Alt, T&&>)
        return V(std::in_place_index<I>, std::move(*body));
    else
        return V(std::in_place_index<I>, Alt{std::move(*body)});
}

template <class V>
constexpr VariantBody<V> unit_variant(std::string_view declared) {
    return {declared, nullptr, BodyStream{true, nullptr, nullptr, nullptr}};
}

// The stream of alternative I of V, a record that codec C reads (not itself flattened). The alternative is
// C's record or a type that only names it (struct DropShadow : Shadow {}).
template <class V, std::size_t I, class C>
constexpr BodyStream record_stream() {
    using Alt = std::variant_alternative_t<I, V>;
    using T = typename C::Value;
    static_assert(std::is_same_v<T, Alt> || (std::is_base_of_v<T, Alt> && sizeof(T) == sizeof(Alt)));
    static_assert(!requires(T & t, BufferedValue::Map && m) { C::read_flattened(t, std::move(m)); });
    CodecResult<void> (*finish)(void*) = nullptr;
    if constexpr (requires(T & t) { C::check(t); })
        finish = [](void* body) { return C::check(*static_cast<T*>(body)); };
    return BodyStream{true, &C::kRecord,
                      [](void* kind) -> void* {
                          auto& alt = static_cast<V*>(kind)->template emplace<I>();
                          T& body = alt;
                          body = C::initial();
                          return &body;
                      },
                      finish};
}

// A variant whose body (its record, or the one value it holds) codec C reads from the rest.
template <class V, std::size_t I, Codec C>
constexpr VariantBody<V> body_variant(std::string_view declared) {
    return {declared, [](const BufferedValue& rest) -> CodecResult<V> {
                auto body = C::from_buffered(rest);
                if (!body) return CodecFailure(std::move(body.error()));
                return V(std::in_place_index<I>, std::move(*body));
            }};
}

// As body_variant, and also read straight from text when its kind is flattened.
template <class V, std::size_t I, Codec C>
constexpr VariantBody<V> streamed_variant(std::string_view declared) {
    auto out = body_variant<V, I, C>(declared);
    out.stream = record_stream<V, I, C>();
    return out;
}

namespace detail {

template <class V, std::size_t... I>
V default_alternative(std::size_t index, std::index_sequence<I...>) {
    static constexpr V (*make[])() = {+[]() { return V(std::in_place_index<I>); }...};
    return make[index]();
}

// Alternative `index` of V, default-constructed: the value of a variant read without content.
template <class V>
V default_alternative(std::size_t index) {
    return default_alternative<V>(index, std::make_index_sequence<std::variant_size_v<V>>());
}

}  // namespace detail

// "unit variant {type}::{variant}", what a variant without content expects.
std::string unit_variant_text(std::string_view type, std::string_view variant);

// The codec of an internally tagged std::variant V. Self provides
//   static constexpr std::string_view kTypeName;           ("Action")
//   static constexpr TaggedDesc kTagged;
//   static constexpr VariantBody<V> kVariants[];         (one per alternative, declaration order)
template <class Self, class V>
struct TaggedCodec {
    using Value = V;
    static CodecResult<V> from_value(const Json& v) { return body(split_internal_tag(v, Self::kTagged)); }
    static CodecResult<V> from_buffered(const BufferedValue& v) {
        return body(split_internal_tag(v, Self::kTagged));
    }
    static CodecResult<V> from_text(TextReader& r) {
        auto out = body(split_internal_tag(r, Self::kTagged));
        if (!out) return r.place(std::move(out.error()));
        return out;
    }
    // The kind of a flattened record, from the entries it kept.
    static CodecResult<V> from_kept(BufferedValue::Map&& kept) {
        return body(split_flattened_tag(std::move(kept), Self::kTagged));
    }
    // The same kind read straight from the text where its variant allows.
    static FlatKind flat_kind() {
        return FlatKind{
            Self::kTagged.tag_key, Self::kTagged.names,
            [](std::size_t i) -> const BodyStream& { return Self::kVariants[i].stream; },
            [](void* kind, std::size_t i) { *static_cast<V*>(kind) = detail::default_alternative<V>(i); }};
    }

  private:
    static CodecResult<V> body(CodecResult<TagSplit>&& split) {
        if (!split) return CodecFailure(std::move(split.error()));
        const auto& variant = Self::kVariants[split->variant];
        if (variant.read) return variant.read(split->rest);
        if (auto u = check_unit_body(split->rest, Self::kTypeName, variant.declared); !u) {
            return CodecFailure(std::move(u.error()));
        }
        return detail::default_alternative<V>(split->variant);
    }
};

// Tries each attempt on the same content in order; the first that reads wins and the others' errors are
// dropped. None: "data did not match any variant of untagged enum {type}".
template <class T>
CodecResult<T> read_untagged(const BufferedValue& v,
                             std::span<CodecResult<T> (*const)(const BufferedValue&)> attempts,
                             std::string_view type) {
    for (auto attempt : attempts) {
        if (auto out = attempt(v)) return out;
    }
    return de_untagged_mismatch(type);
}

}  // namespace brendosta::json
