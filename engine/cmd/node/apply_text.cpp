// The keys of text layers: the characters, the character styles of a range, list styles and nesting of
// the paragraphs a range touches, paragraph settings, alignment, resizing and OpenType features.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/property_language.h"
#include "engine/cmd/node/text_style_property.h"
#include "model/style_runs.h"

namespace brendosta::engine {
namespace {

// The result points into `node`, so it is usable only as long as that node stays in place.
EngineResult<model::TextData*> text_of_node(const KeyCall& call, model::Node& node) {
    auto* text = std::get_if<model::Text>(&node.kind);
    if (!text) return refuse(call, fmt::format("node {} is not text", node.id));
    return &**text;
}

EngineResult<model::TextData*> text_mut(const KeyCall& call) {
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    return text_of_node(call, **n);
}

// Refuses a layer that is not text before anything is read or written.
EngineResult<void> require_text(const KeyCall& call) {
    auto n = layer(call);
    if (!n) return fail(n.error());
    if (!model::is_kind<model::Text>((*n)->kind))
        return refuse(call, fmt::format("node {} is not text", call.id));
    return {};
}

// Reads one end of the range from the sibling keys. A missing or unreadable value takes the
// fallback, a negative one becomes 0, a fraction is cut off and the result stops at the character
// count: with 10 characters, 3.9 gives 3 and 25 gives 10.
std::uint64_t range_end_point(const json::Json& props, std::string_view key, std::uint64_t count,
                              std::uint64_t fallback) {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    auto n = number_value(*it);
    if (!n) return fallback;
    const double v = std::max(*n, 0.0);
    // The literal rounds to 2^64 as a double. Casting a double of that size to a 64-bit integer is
    // undefined, so such values are replaced by the maximum before `min` brings them down to the
    // count.
    const auto whole = v >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                   : static_cast<std::uint64_t>(v);
    return std::min(whole, count);
}

struct Range {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Without `start` and `end` the range covers the whole text, so a style key given alone applies to
// every character.
Range text_range(const KeyCall& call, const model::TextData& text) {
    const std::uint64_t count = model::text_char_count(text);
    return {range_end_point(call.props, "start", count, 0), range_end_point(call.props, "end", count, count)};
}

EngineResult<void> apply_characters(const KeyCall& call) {
    auto chars = value_text(call.value);
    if (!chars) return refuse(call, "`characters` must be a string");
    auto text = text_mut(call);
    if (!text) return fail(text.error());
    // The whole text is replaced, whatever `start` and `end` say. Line breaks are normalized
    // before the insertion, so ranges resolved later count the normalized characters.
    model::replace_text_range(**text, 0, model::text_char_count(**text), normalize_line_breaks(*chars));
    return {};
}

EngineResult<void> apply_character_style(const KeyCall& call) {
    if (auto r = require_text(call); !r) return r;
    auto text = text_mut(call);
    if (!text) return fail(text.error());
    // The range is measured on the text as it stands now, so the result depends on whether
    // `characters` has already been applied.
    const Range range = text_range(call, **text);
    return apply_text_style_property(call.command, **text, range.start, range.end, call.key, call.value);
}

// The paragraphs the range touches get the list style; the entries fold back into the text's own list
// when they all agree.
void set_list_style_range(model::TextData& text, std::uint64_t start, std::uint64_t end,
                          model::ListStyle style) {
    // This has to come before the loop. After a fold `paragraphs` is empty, and without entries
    // the size test would end the loop at once and the style would be lost.
    model::sync_paragraph_list(text);
    const model::ParagraphSpan span = model::paragraph_span(text, start, end);
    // `span.last` is inclusive; the size test keeps the index within the entries.
    for (std::uint64_t i = span.first; i <= span.last && i < text.paragraphs.size(); ++i) {
        model::ParaList& p = text.paragraphs[i];
        // Removing the style resets the whole entry, so the nesting level and the start offset go
        // with it.
        if (style == model::ListStyle::none) {
            p = model::ParaList{};
            continue;
        }
        p.list = style;
        // The start offset matters to numbering only, so bullets drop it, while a numbered
        // paragraph keeps the one it has.
        if (style == model::ListStyle::bulleted) p.start_offset = 0;
        p.indent = std::min<std::uint8_t>(p.indent, 8);
    }
    // `front()` below needs at least one entry.
    if (text.paragraphs.empty()) return;
    const model::ListStyle first = text.paragraphs.front().list;
    // Folding loses nothing only if no entry holds more than the shared style. Three bulleted
    // paragraphs at level 0 become `list` = bulleted with no entries; if one of them is at level
    // 1, all three entries stay.
    const bool uniform = std::all_of(
        text.paragraphs.begin(), text.paragraphs.end(),
        [&](const model::ParaList& p) { return p.indent == 0 && p.start_offset == 0 && p.list == first; });
    if (uniform) {
        text.list = first;
        text.paragraphs.clear();
    }
}

EngineResult<void> apply_list_style(const KeyCall& call) {
    if (auto r = require_text(call); !r) return r;
    auto index = enum_index(call.value, model::kListStyleNames);
    if (!index) return refuse(call, "listStyle: none|bulleted|numbered");
    auto text = text_mut(call);
    if (!text) return fail(text.error());
    const Range range = text_range(call, **text);
    // The cast relies on `kListStyleNames` listing the names in the order of the enumerators.
    set_list_style_range(**text, range.start, range.end, static_cast<model::ListStyle>(*index));
    return {};
}

EngineResult<void> apply_indentation(const KeyCall& call) {
    if (auto r = require_text(call); !r) return r;
    auto n = number_value(call.value);
    if (!n) return refuse(call, "indentation: a list level 0-8");
    // Clamping comes before the cast so the value fits the small integer: 12 gives 8, -1 gives 0
    // and 2.7 is cut to 2.
    const auto level = static_cast<std::uint8_t>(std::clamp(*n, 0.0, 8.0));
    auto text = text_mut(call);
    if (!text) return fail(text.error());
    model::TextData& t = **text;
    const Range range = text_range(call, t);
    // As in `set_list_style_range`, the entries must exist before the loop can write levels into
    // them.
    model::sync_paragraph_list(t);
    const model::ParagraphSpan span = model::paragraph_span(t, range.start, range.end);
    for (std::uint64_t i = span.first; i <= span.last && i < t.paragraphs.size(); ++i) {
        model::ParaList& p = t.paragraphs[i];
        // Only list paragraphs take a level. Plain ones in the range are set to 0, so a range over
        // mixed paragraphs indents just its list items.
        p.indent = p.list == model::ListStyle::none ? 0 : level;
        if (p.list != model::ListStyle::numbered) p.start_offset = 0;
    }
    if (!t.paragraphs.empty()) {
        const model::ListStyle first = t.paragraphs.front().list;
        // The same fold as in `set_list_style_range`, and the two conditions must stay alike. It
        // takes effect when, say, the only indented item goes back to level 0 and every entry
        // again holds the same style.
        if (std::all_of(t.paragraphs.begin(), t.paragraphs.end(), [&](const model::ParaList& p) {
                return p.indent == 0 && p.start_offset == 0 && p.list == first;
            })) {
            t.list = first;
            t.paragraphs.clear();
        }
    }
    return {};
}

// Runs `set` only once the layer is known to be text and writable. `set` cannot report an error,
// so callers check and convert the value before they call this.
template <class Set>
EngineResult<void> edit_text(const KeyCall& call, Set&& set) {
    auto text = text_mut(call);
    if (!text) return fail(text.error());
    set(**text);
    return {};
}

// A value that does not read as a number sets the spacing to 0 and is not refused.
EngineResult<void> apply_list_spacing(const KeyCall& call) {
    const double v = std::clamp(number_value(call.value).value_or(0), 0.0, 10'000.0);
    return edit_text(call, [&](model::TextData& t) { t.list_spacing = v; });
}

// Serves two keys: `paragraphIndent` writes the indent and any other key the spacing. Negative
// values become 0, and there is no upper limit as there is for `listSpacing`.
EngineResult<void> apply_paragraph_spacing(const KeyCall& call) {
    const double v = std::max(number_value(call.value).value_or(0), 0.0);
    const bool indent = call.key == "paragraphIndent";
    return edit_text(call,
                     [&](model::TextData& t) { (indent ? t.paragraph_indent : t.paragraph_spacing) = v; });
}

// Only a JSON boolean is taken; 1 or the string "true" is refused.
EngineResult<void> apply_hanging(const KeyCall& call) {
    if (!call.value.is_boolean()) return refuse(call, fmt::format("`{}` must be true or false", call.key));
    const bool v = call.value.get<bool>();
    const bool list = call.key == "hangingList";
    return edit_text(call, [&](model::TextData& t) { (list ? t.hanging_list : t.hanging_punctuation) = v; });
}

// The index is cast to the enum, as in the alignment and resizing handlers below, so each name
// table must follow the order of its enumerators.
EngineResult<void> apply_leading_trim(const KeyCall& call) {
    auto index = enum_index(call.value, model::kLeadingTrimNames);
    if (!index) return refuse(call, "leadingTrim: none|capHeight");
    return edit_text(call,
                     [&](model::TextData& t) { t.leading_trim = static_cast<model::LeadingTrim>(*index); });
}

EngineResult<void> apply_max_lines(const KeyCall& call) {
    const auto v =
        static_cast<std::uint32_t>(std::clamp(number_value(call.value).value_or(0), 0.0, 10'000.0));
    return edit_text(call, [&](model::TextData& t) { t.max_lines = v; });
}

EngineResult<void> apply_text_align(const KeyCall& call) {
    auto index = enum_index(call.value, model::kTextAlignHNames);
    if (!index) return refuse(call, "textAlign: left|center|right|justified");
    return edit_text(call, [&](model::TextData& t) { t.align_h = static_cast<model::TextAlignH>(*index); });
}

EngineResult<void> apply_text_align_vertical(const KeyCall& call) {
    auto index = enum_index(call.value, model::kTextAlignVNames);
    if (!index) return refuse(call, "textAlignVertical: top|middle|bottom");
    return edit_text(call, [&](model::TextData& t) { t.align_v = static_cast<model::TextAlignV>(*index); });
}

EngineResult<void> apply_text_auto_resize(const KeyCall& call) {
    auto index = enum_index(call.value, model::kTextAutoResizeNames);
    if (!index) return refuse(call, "textAutoResize: widthAndHeight|height|none|truncate");
    return edit_text(call,
                     [&](model::TextData& t) { t.auto_resize = static_cast<model::TextAutoResize>(*index); });
}

EngineResult<void> apply_features(const KeyCall& call) {
    auto features = font_features_value(call.command, call.value);
    if (!features) return fail(features.error());
    // The given features replace the earlier set and are not merged into it. On is stored as true
    // and off as false, while an unset feature gets no entry, so leaving a tag out and unsetting
    // it come to the same.
    return edit_text(call, [&](model::TextData& t) {
        t.features.clear();
        for (const auto& [tag, state] : *features)
            if (state != FeatureState::unset) t.features[tag] = state == FeatureState::on;
    });
}

// Aliases such as `text` and `characters` share a handler. A handler that compares `call.key`
// treats an unlisted spelling as its other case, so check those comparisons when adding a key.
constexpr PropertyKey kKeys[] = {
    {"characters", apply_characters},
    {"text", apply_characters},
    {"fontFamily", apply_character_style},
    {"fontStyle", apply_character_style},
    {"fontWeight", apply_character_style},
    {"fontSize", apply_character_style},
    {"lineHeight", apply_character_style},
    {"letterSpacing", apply_character_style},
    {"textCase", apply_character_style},
    {"hyperlink", apply_character_style},
    {"textFills", apply_character_style},
    {"textDecoration", apply_character_style},
    {"textDecorationStyle", apply_character_style},
    {"textDecorationColor", apply_character_style},
    {"textDecorationThickness", apply_character_style},
    {"textDecorationOffset", apply_character_style},
    {"textDecorationSkipInk", apply_character_style},
    {"fontVariations", apply_character_style},
    {"variationSettings", apply_character_style},
    {"listStyle", apply_list_style},
    {"indentation", apply_indentation},
    {"listSpacing", apply_list_spacing},
    {"paragraphSpacing", apply_paragraph_spacing},
    {"paragraphIndent", apply_paragraph_spacing},
    {"hangingPunctuation", apply_hanging},
    {"hangingList", apply_hanging},
    {"leadingTrim", apply_leading_trim},
    {"maxLines", apply_max_lines},
    {"textAlign", apply_text_align},
    {"textAlignHorizontal", apply_text_align},
    {"textAlignVertical", apply_text_align_vertical},
    {"textAutoResize", apply_text_auto_resize},
    {"features", apply_features},
    {"textFeatures", apply_features},
    {"fontFeatures", apply_features},
    {"openTypeFeatures", apply_features},
};

}  // namespace

// The views and handlers refer to static storage, so the caller may keep them.
std::span<const PropertyKey> text_keys() {
    return kKeys;
}

}  // namespace brendosta::engine
