/*
 * Changes text data in place: style names, decoration looks, paragraph lists and links to shared
 * text styles. The edits end by bringing the data back to a compact form where one applies, for
 * instance dropping a default look or folding equal paragraph entries into one list value. Code
 * that reads paragraphs must therefore expect the per-paragraph entries to be absent.
 */
#include "engine/values/text_data_edits.h"

#include <algorithm>

#include "engine/values/text_style_steps.h"
#include "model/style_runs.h"

namespace brendosta::engine {
namespace {

constexpr std::uint8_t kMaxListIndent = 8;

void scale_pixels(model::LineHeight& value, double factor) {
    // Auto and per cent values hold no pixel length, so they stay as they are.
    if (auto* px = std::get_if<model::LineHeightPixels>(&value)) px->value *= factor;
}

void remap_style_id(model::TextStyle& style, const std::map<std::string, std::string>& map,
                    bool keep_unmapped) {
    if (!style.style_id) return;
    if (auto it = map.find(*style.style_id); it != map.end()) {
        style.style_id = it->second;
    } else if (!keep_unmapped) {
        style.style_id.reset();
    }
}

}  // namespace

void set_font_style_name(model::TextStyle& style, std::string_view name) {
    style.font_style = std::string(name);
    // A weight axis left in place would outrank the new name when the weight is next worked out.
    clear_weight_axes(style);
}

void scale_decoration_look(model::TextStyle& style, double factor) {
    if (!style.decoration_look) return;
    model::DecorationLook& look = *style.decoration_look;
    scale_pixels(look.thickness, factor);
    scale_pixels(look.offset, factor);
    if (look == model::DecorationLook{}) style.decoration_look.reset();
}

void set_paragraph_list_style(model::TextData& text, std::uint64_t start, std::uint64_t end,
                              model::ListStyle list) {
    const model::ParagraphSpan span = model::paragraph_span(text, start, end);
    const std::uint64_t count = model::paragraph_count(text);
    // The entries may be missing or too few for the text. The gap is filled with the text's
    // default before the range is edited, so untouched paragraphs get an entry too.
    if (text.paragraphs.size() < count) text.paragraphs.resize(count, model::paragraph_default(text));
    // The span includes its last paragraph, hence <=; the size test keeps the index inside the
    // entries.
    for (std::uint64_t i = span.first; i <= span.last && i < text.paragraphs.size(); ++i) {
        model::ParaList& p = text.paragraphs[i];
        p.list = list;
        if (list == model::ListStyle::none) {
            p.start_offset = 0;
            p.indent = 0;
        } else {
            p.indent = std::min(p.indent, kMaxListIndent);
            // Only a numbered list keeps its start offset.
            if (list == model::ListStyle::bulleted) p.start_offset = 0;
        }
    }
    const model::ParaList first = text.paragraphs.front();
    const bool plain_and_alike = std::all_of(
        text.paragraphs.begin(), text.paragraphs.end(),
        [&](const auto& p) { return p.indent == 0 && p.start_offset == 0 && p.list == first.list; });
    // The shared list value can stand for all paragraphs only when none has an indent or offset of
    // its own.
    if (plain_and_alike) {
        text.list = first.list;
        text.paragraphs.clear();
    }
}

void remap_text_style_ids(model::TextData& text, const std::map<std::string, std::string>& map,
                          bool keep_unmapped) {
    remap_style_id(text.style, map, keep_unmapped);
    for (model::StyleRun& run : text.runs)
        remap_style_id(run.style, map, keep_unmapped);
    // This has to come after all ids are final: runs that differed only in their id can be equal
    // once both ids map to the same one or are removed.
    model::normalize_style_runs(text);
}

}  // namespace brendosta::engine
