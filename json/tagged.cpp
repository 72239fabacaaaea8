/*
 * Splits the tag off an internally tagged value and hands back the variant's index with the
 * remaining entries or elements as buffered content. There is one splitter for a value tree, one
 * for buffered content, one for text and one for the entries a flattened record kept; each
 * resolves the tag through desc.names. TaggedCodec in the header then uses the index to pick from
 * kVariants and lets that variant read the rest. A variant without a reader goes through
 * check_unit_body instead.
 */
#include "json/tagged.h"

#include <algorithm>
#include <optional>
#include <string>

#include "json/nesting.h"
#include "json/plain_enum.h"
#include "json/value.h"

namespace brendosta::json {

namespace {

// A key for which name() gives nothing matches no tag, so its entry stays in the rest.
bool is_key(const BufferedValue& key, std::string_view name) {
    auto n = key.name();
    return n && *n == name;
}

}  // namespace

// The tag may stand anywhere among the keys. There is no duplicate check here because a tree's
// object holds each key once.
CodecResult<TagSplit> split_internal_tag(const Json& v, const TaggedDesc& desc) {
    if (v.is_object()) {
        // The level for this container is taken before an entry is converted, and stays taken
        // while content_from_json_value descends into the entries.
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        TagSplit out;
        bool tagged = false;
        BufferedValue::Map rest;
        // The cap limits only what is reserved up front; a larger object still fits, as push_back
        // grows the map.
        rest.reserve(std::min<std::size_t>(v.size(), 16384));
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == desc.tag_key) {
                auto i = variant_from_value(it.value(), *desc.names);
                if (!i) return CodecFailure(std::move(i.error()));
                out.variant = *i;
                tagged = true;
                continue;
            }
            auto c = content_from_json_value(it.value());
            if (!c) return CodecFailure(std::move(c.error()));
            rest.push_back(entry(it.key(), std::move(*c)));
        }
        // This can be decided only after the loop, since the tag may come last. An entry that
        // fails to convert is therefore reported before a missing tag.
        if (!tagged) return de_missing_field(desc.tag_key);
        out.rest = BufferedValue(std::move(rest));
        return out;
    }
    if (v.is_array()) {
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        if (v.empty()) return de_missing_field(desc.tag_key);
        // In the sequence form the first element is the tag: three elements give the variant from
        // v[0] and a rest of two. The empty case has returned above, so size() - 1 cannot wrap.
        auto i = variant_from_value(v[0], *desc.names);
        if (!i) return CodecFailure(std::move(i.error()));
        BufferedValue::Seq rest;
        rest.reserve(v.size() - 1);
        for (std::size_t k = 1; k < v.size(); ++k) {
            auto c = content_from_json_value(v[k]);
            if (!c) return CodecFailure(std::move(c.error()));
            rest.push_back(std::move(*c));
        }
        return TagSplit{*i, BufferedValue(std::move(rest))};
    }
    return de_invalid_type(describe_json(v), desc.expected);
}

namespace {

// Expects rest to be already free of tag entries and only looks for the tag itself. The scan goes
// on after a match so that a second tag is refused; an unknown name in the first tag is reported
// before that duplicate.
CodecResult<TagSplit> split_entries(const BufferedValue::Map& entries, const TaggedDesc& desc,
                                    BufferedValue::Map&& rest) {
    TagSplit out;
    bool tagged = false;
    for (const auto& e : entries) {
        if (!is_key(e.key, desc.tag_key)) continue;
        if (tagged) return de_duplicate_field(desc.tag_key);
        auto i = variant_from_buffer(e.value, *desc.names);
        if (!i) return CodecFailure(std::move(i.error()));
        out.variant = *i;
        tagged = true;
    }
    if (!tagged) return de_missing_field(desc.tag_key);
    out.rest = BufferedValue(std::move(rest));
    return out;
}

}  // namespace

CodecResult<TagSplit> split_internal_tag(const BufferedValue& v, const TaggedDesc& desc) {
    if (const auto* map = v.map()) {
        BufferedValue::Map rest;
        rest.reserve(std::min<std::size_t>(map->size(), 16384));
        // Entries are copied because v is const and may be read again, as read_untagged does when
        // it tries several shapes on the same content.
        for (const auto& e : *map) {
            if (!is_key(e.key, desc.tag_key)) rest.push_back(e);
        }
        return split_entries(*map, desc, std::move(rest));
    }
    if (const auto* seq = v.seq()) {
        if (seq->empty()) return de_missing_field(desc.tag_key);
        auto i = variant_from_buffer(seq->front(), *desc.names);
        if (!i) return CodecFailure(std::move(i.error()));
        // A sequence holding just the tag leaves an empty rest, which check_unit_body accepts.
        return TagSplit{*i, BufferedValue(BufferedValue::Seq(seq->begin() + 1, seq->end()))};
    }
    return refuse_buffered(v, desc.expected);
}

// Works in two passes so that nothing is moved out of kept until the tag has been found once and
// read. With the tag at index 1 of three entries, the rest is entries 0 and 2 in their order. A
// duplicate is refused before either tag is read, unlike in split_entries.
CodecResult<TagSplit> split_flattened_tag(BufferedValue::Map&& kept, const TaggedDesc& desc) {
    BufferedValue::Map rest;
    rest.reserve(kept.size());
    std::optional<std::size_t> tag_at;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (is_key(kept[k].key, desc.tag_key)) {
            if (tag_at) return de_duplicate_field(desc.tag_key);
            tag_at = k;
        }
    }
    if (!tag_at) return de_missing_field(desc.tag_key);
    auto i = variant_from_buffer(kept[*tag_at].value, *desc.names);
    if (!i) return CodecFailure(std::move(i.error()));
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k != *tag_at) rest.push_back(std::move(kept[k]));
    }
    return TagSplit{*i, BufferedValue(std::move(rest))};
}

CodecResult<TagSplit> split_internal_tag(TextReader& r, const TaggedDesc& desc) {
    auto next = r.peek();
    if (next == TextReader::Next::Object) {
        if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
        // Declared after begin_object has succeeded, so only an opened object is left, and on
        // every return below.
        LeaveOnExit leave{r};
        TagSplit out;
        bool tagged = false;
        BufferedValue::Map rest;
        bool first = true;
        while (true) {
            auto key = r.next_key(first);
            if (!key) return CodecFailure(std::move(key.error()));
            if (!*key) break;
            if (**key == desc.tag_key) {
                // A second tag is refused as soon as its key is read, before its value.
                if (tagged) return r.place(de_duplicate_field(desc.tag_key).value());
                if (auto c = r.expect_colon(); !c) return CodecFailure(std::move(c.error()));
                auto i = variant_from_text(r, *desc.names);
                if (!i) return CodecFailure(std::move(i.error()));
                out.variant = *i;
                tagged = true;
                continue;
            }
            // The key gets a string of its own because its entry is built only after the reader
            // has moved on through the value.
            std::string k(**key);
            if (auto c = r.expect_colon(); !c) return CodecFailure(std::move(c.error()));
            auto value = r.read_content();
            if (!value) return CodecFailure(std::move(value.error()));
            rest.push_back(entry(std::move(k), std::move(*value)));
        }
        if (!tagged) return r.place(de_missing_field(desc.tag_key).value());
        out.rest = BufferedValue(std::move(rest));
        return out;
    }
    if (next == TextReader::Next::Array) {
        if (auto b = r.begin_array(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        bool first = true;
        auto more = r.next_element(first);
        if (!more) return CodecFailure(std::move(more.error()));
        if (!*more) return r.place(de_missing_field(desc.tag_key).value());
        auto i = variant_from_text(r, *desc.names);
        if (!i) return CodecFailure(std::move(i.error()));
        // The tag was the first element, so false tells the reader that the sequence is already
        // under way.
        auto rest = r.read_content_seq(false);
        if (!rest) return CodecFailure(std::move(rest.error()));
        return TagSplit{*i, BufferedValue(std::move(*rest))};
    }
    return r.refuse(desc.expected);
}

// The length reported leaves out the tag: a tag followed by one element fails with length 1, not
// 2.
CodecResult<void> check_unit_body(const BufferedValue& rest, std::string_view type,
                                  std::string_view variant) {
    if (rest.map()) return {};
    if (const auto* seq = rest.seq()) {
        if (seq->empty()) return {};
        return de_invalid_length(seq->size(), "0 elements in sequence");
    }
    return refuse_buffered(rest, unit_variant_text(type, variant));
}

std::string unit_variant_text(std::string_view type, std::string_view variant) {
    std::string out = "unit variant ";
    out += type;
    out += "::";
    out += variant;
    return out;
}

// Every shape other than Newtype gets the struct wording, so a shape added to PlainShape needs its
// own case here.
CodecFailure plain::named_without_content(PlainShape shape) {
    return de_invalid_type("unit variant",
                           shape == PlainShape::Newtype ? "newtype variant" : plain::kStructVariant);
}

}  // namespace brendosta::json
