#pragma once
// Adjacently tagged values: an object whose tag key names the variant and whose content key holds the
// variant's content ({"unit": "pixels", "value": 5}), or the array [tag, content]. Other keys are
// skipped unread. The content may come before the tag; it is then kept until the tag is known. A variant
// without content needs no content key, and a content given for it must be null.
//
// The tag in the object form is a name or a one-key object naming the variant with null (from buffered
// content also an index, or a one-key map holding an empty map); in the array form a name (from buffered
// content also an index).

#include <cstddef>
#include <optional>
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

struct AdjacentDesc {
    std::string_view tag_key;      // "unit", "type"
    std::string_view content_key;  // "value"
    const NameTable* names;
    std::string_view type_name;  // "LineHeight", for "unit variant LineHeight::Auto"
    std::string_view expected;   // "adjacently tagged enum LineHeight"
};

// How one variant reads its content; the readers are null for a variant without content.
template <class V>
struct AdjacentVariant {
    std::string_view declared;  // "Auto"
    CodecResult<V> (*from_value)(const Json&) = nullptr;
    CodecResult<V> (*from_buffered)(const BufferedValue&) = nullptr;
    CodecResult<V> (*from_text)(TextReader&) = nullptr;
};

template <class V>
constexpr AdjacentVariant<V> bare_adjacent(std::string_view declared) {
    return {declared};
}

// A variant holding alternative I of V, whose content codec C reads.
template <class V, std::size_t I, Codec C>
constexpr AdjacentVariant<V> content_adjacent(std::string_view declared) {
    return {
        declared,
        [](const Json& v) -> CodecResult<V> { return wrap_alternative<V, I>(C::from_value(v)); },
        [](const BufferedValue& v) -> CodecResult<V> { return wrap_alternative<V, I>(C::from_buffered(v)); },
        [](TextReader& r) -> CodecResult<V> { return wrap_alternative<V, I>(C::from_text(r)); },
    };
}

namespace adjacent {

enum class Key : std::uint8_t { Tag, Content, Other };

// Object-form tags.
CodecResult<std::size_t> tag_from_value(const Json& v, const AdjacentDesc& desc);
CodecResult<std::size_t> tag_from_buffer(const BufferedValue& v, const AdjacentDesc& desc);
// A buffered key: text or bytes compared with the two keys, 0 and 1 for them by position, other
// positions ignored; any other kind is refused.
CodecResult<Key> classify(const BufferedValue& key, const AdjacentDesc& desc);
// The content given to a variant without one: null (from buffered content also none) or the error.
CodecResult<void> bare_content(const Json& v, const AdjacentDesc& desc, std::string_view declared);
CodecResult<void> bare_content(const BufferedValue& v, const AdjacentDesc& desc, std::string_view declared);
CodecResult<void> bare_content(TextReader& r, const AdjacentDesc& desc, std::string_view declared);
CodecFailure short_array(std::size_t n, const AdjacentDesc& desc);

}  // namespace adjacent

// The codec of an adjacently tagged std::variant V. Self provides
//   static constexpr AdjacentDesc kAdjacent;
//   static constexpr AdjacentVariant<V> kVariants[];   (one per alternative, declaration order)
template <class Self, class V>
struct AdjacentCodec {
    using Value = V;

    static CodecResult<V> from_value(const Json& v);
    static CodecResult<V> from_buffered(const BufferedValue& v);
    static CodecResult<V> from_text(TextReader& r) {
        auto out = read_text(r);
        if (!out) return r.place(std::move(out.error()));
        return out;
    }

  private:
    static constexpr const AdjacentDesc& desc() { return Self::kAdjacent; }

    static V bare(std::size_t variant) { return detail::default_alternative<V>(variant); }

    template <class Source>
    static CodecResult<V> content(std::size_t variant, Source&& source) {
        const auto& var = Self::kVariants[variant];
        using S = std::decay_t<Source>;
        bool has = false;
        if constexpr (std::is_same_v<S, Json>) {
            has = var.from_value != nullptr;
        } else if constexpr (std::is_same_v<S, BufferedValue>) {
            has = var.from_buffered != nullptr;
        } else {
            has = var.from_text != nullptr;
        }
        if (!has) {
            if (auto c = adjacent::bare_content(source, desc(), var.declared); !c)
                return CodecFailure(c.error());
            return bare(variant);
        }
        if constexpr (std::is_same_v<S, Json>) {
            return var.from_value(source);
        } else if constexpr (std::is_same_v<S, BufferedValue>) {
            return var.from_buffered(source);
        } else {
            return var.from_text(source);
        }
    }

    // After the last key: the tag must have come, and a variant with content needs it.
    static CodecResult<V> finish(std::optional<std::size_t> tag) {
        if (!tag) return de_missing_field(desc().tag_key);
        if (Self::kVariants[*tag].from_value) return de_missing_field(desc().content_key);
        return bare(*tag);
    }

    static CodecResult<V> read_text(TextReader& r);
};

template <class Self, class V>
CodecResult<V> AdjacentCodec<Self, V>::from_value(const Json& v) {
    if (json_is_object(v)) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        // An object holds each key once, so the tag and the content are each met at most once.
        std::optional<std::size_t> tag;
        const Json* held = nullptr;
        auto failed = json_object_each(v, [&](std::string_view key, const Json& value) -> CodecResult<void> {
            if (key == desc().tag_key) {
                auto t = adjacent::tag_from_value(value, desc());
                if (!t) return CodecFailure(std::move(t.error()));
                tag = *t;
            } else if (key == desc().content_key) {
                held = &value;
            }
            return {};
        });
        if (!failed) return CodecFailure(std::move(failed.error()));
        if (tag && held) return content(*tag, *held);
        return finish(tag);
    }
    if (json_is_array(v)) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        std::size_t n = json_size(v);
        if (n == 0) return adjacent::short_array(0, desc());
        auto tag = variant_from_value(json_at(v, 0), *desc().names);
        if (!tag) return CodecFailure(std::move(tag.error()));
        if (n == 1) return adjacent::short_array(1, desc());
        auto out = content(*tag, json_at(v, 1));
        if (out && n > 2) return de_invalid_length(n, "fewer elements in array");
        return out;
    }
    return de_invalid_type(describe_json(v), desc().expected);
}

template <class Self, class V>
CodecResult<V> AdjacentCodec<Self, V>::from_buffered(const BufferedValue& v) {
    if (const auto* map = v.map()) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        std::optional<std::size_t> tag;
        const BufferedValue* held = nullptr;
        std::optional<V> out;
        for (const auto& e : *map) {
            auto key = adjacent::classify(e.key, desc());
            if (!key) return CodecFailure(std::move(key.error()));
            if (*key == adjacent::Key::Tag) {
                if (tag) return de_duplicate_field(desc().tag_key);
                auto t = adjacent::tag_from_buffer(e.value, desc());
                if (!t) return CodecFailure(std::move(t.error()));
                tag = *t;
            } else if (*key == adjacent::Key::Content) {
                if (held) return de_duplicate_field(desc().content_key);
                held = &e.value;
            } else {
                continue;
            }
            // The content is read as soon as its variant is known.
            if (tag && held && !out) {
                auto c = content(*tag, *held);
                if (!c) return CodecFailure(std::move(c.error()));
                out.emplace(std::move(*c));
            }
        }
        if (out) return std::move(*out);
        return finish(tag);
    }
    if (const auto* seq = v.seq()) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        if (seq->empty()) return adjacent::short_array(0, desc());
        auto tag = variant_from_buffer((*seq)[0], *desc().names);
        if (!tag) return CodecFailure(std::move(tag.error()));
        if (seq->size() == 1) return adjacent::short_array(1, desc());
        auto out = content(*tag, (*seq)[1]);
        if (out && seq->size() > 2) return de_invalid_length(seq->size(), elements_in(2, "sequence"));
        return out;
    }
    return refuse_buffered(v, desc().expected);
}

template <class Self, class V>
CodecResult<V> AdjacentCodec<Self, V>::read_text(TextReader& r) {
    auto next = r.peek();
    if (next == TextReader::Next::Object) {
        if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        std::optional<std::size_t> tag;
        std::optional<BufferedValue> kept;  // a content met before the tag
        bool content_seen = false;
        std::optional<V> out;
        bool first = true;
        while (true) {
            auto key = r.next_key(first);
            if (!key) return CodecFailure(std::move(key.error()));
            if (!*key) break;
            bool is_tag = **key == desc().tag_key;
            bool is_content = !is_tag && **key == desc().content_key;
            // A repeated key is refused as soon as it is read, before its value.
            if (is_tag && tag) return r.place(de_duplicate_field(desc().tag_key).value());
            if (is_content && content_seen) return r.place(de_duplicate_field(desc().content_key).value());
            if (auto c = r.expect_colon(); !c) return CodecFailure(std::move(c.error()));
            if (is_tag) {
                auto t = unit_enum_from_text(r, *desc().names);
                if (!t) return CodecFailure(std::move(t.error()));
                tag = *t;
                if (kept) {
                    auto c = content(*tag, *kept);
                    if (!c) return r.place(std::move(c.error()));
                    out.emplace(std::move(*c));
                    kept.reset();
                }
            } else if (is_content) {
                content_seen = true;
                if (tag) {
                    auto c = content(*tag, r);
                    if (!c) return r.place(std::move(c.error()));
                    out.emplace(std::move(*c));
                } else {
                    auto c = r.read_content();
                    if (!c) return CodecFailure(std::move(c.error()));
                    kept.emplace(std::move(*c));
                }
            } else if (auto s = r.skip_value(); !s) {
                return CodecFailure(std::move(s.error()));
            }
        }
        if (out) return std::move(*out);
        return finish(tag);
    }
    if (next == TextReader::Next::Array) {
        if (auto b = r.begin_array(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        bool first = true;
        auto more = r.next_element(first);
        if (!more) return CodecFailure(std::move(more.error()));
        if (!*more) return adjacent::short_array(0, desc());
        auto tag = variant_from_text(r, *desc().names);
        if (!tag) return CodecFailure(std::move(tag.error()));
        more = r.next_element(first);
        if (!more) return CodecFailure(std::move(more.error()));
        if (!*more) return adjacent::short_array(1, desc());
        auto out = content(*tag, r);
        if (!out) return r.place(std::move(out.error()));
        if (auto end = r.end_fixed_array(); !end) return CodecFailure(std::move(end.error()));
        return out;
    }
    return r.refuse(desc().expected);
}

}  // namespace brendosta::json
