/*
 * Supplies the parts of adjacently tagged reading that do not depend on the variant type:
 * AdjacentCodec calls these to turn tags into variant indexes, sort buffered keys and check the
 * content of bare variants. The AdjacentDesc passed in supplies the names and the error wording.
 */
#include "json/adjacent.h"

#include <string>

#include "json/value.h"

namespace brendosta::json::adjacent {

CodecResult<std::size_t> tag_from_value(const Json& v, const AdjacentDesc& desc) {
    return unit_enum_from_value(v, *desc.names);
}

CodecResult<std::size_t> tag_from_buffer(const BufferedValue& v, const AdjacentDesc& desc) {
    // Only a map needs the one-key object form; names and indexes go through the plain variant
    // lookup.
    if (v.map()) return unit_enum_from_buffer(v, *desc.names);
    return variant_from_buffer(v, *desc.names);
}

CodecResult<Key> classify(const BufferedValue& key, const AdjacentDesc& desc) {
    if (auto name = key.name()) {
        if (*name == desc.tag_key) return Key::Tag;
        if (*name == desc.content_key) return Key::Content;
        return Key::Other;
    }
    if (auto i = key.index()) {
        if (*i == 0) return Key::Tag;
        if (*i == 1) return Key::Content;
        return Key::Other;
    }
    // Reached when the key is neither a name nor an index.
    std::string expected = quote_for_display(desc.tag_key);
    expected += ", ";
    expected += quote_for_display(desc.content_key);
    expected += ", or other ignored fields";
    return de_invalid_type(describe(key), expected);
}

CodecResult<void> bare_content(const Json& v, const AdjacentDesc& desc, std::string_view declared) {
    if (v.is_null()) return {};
    return de_invalid_type(describe_json(v), unit_variant_text(desc.type_name, declared));
}

CodecResult<void> bare_content(const BufferedValue& v, const AdjacentDesc& desc, std::string_view declared) {
    if (v.is_unit() || v.kind() == ValueKind::None) return {};
    return refuse_buffered(v, unit_variant_text(desc.type_name, declared));
}

CodecResult<void> bare_content(TextReader& r, const AdjacentDesc& desc, std::string_view declared) {
    // Peeking consumes nothing, so read_null must still take the null before the caller can read
    // the next key or element.
    if (r.peek() == TextReader::Next::Null) return r.read_null();
    return r.refuse(unit_variant_text(desc.type_name, declared));
}

// n is the count found: 0 when the tag is absent, 1 when a valid tag has no content after it.
CodecFailure short_array(std::size_t n, const AdjacentDesc& desc) {
    return de_invalid_length(n, desc.expected);
}

}  // namespace brendosta::json::adjacent
