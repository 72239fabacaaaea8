/*
 * Writes a text layer: the base style and layout fields go on the layer, while the characters,
 * per-character style ids, override table and line records go into textData. Spans that look like
 * the layer use id 0, and each other distinct style gets one table entry numbered from 1. The ids
 * and the table are built from the same list, so their numbering has to stay in step. Settings the
 * format can't take are gathered into notes at the end.
 */
#include <cmath>

#include "base/unicode.h"
#include "format/fig/export/fig_exporter.h"
#include "model/style_runs.h"

namespace brendosta::format::fig {

namespace {

constexpr std::uint64_t kMaxFigTextChars = 1048576;

// True if the style has font variations or a decoration that differs from a solid line with
// automatic thickness and offset and no colour of its own.
bool has_lost_look(const model::TextStyle& s) {
    if (!s.variations.empty()) return true;
    if (!s.decoration_look) return false;
    const auto& d = *s.decoration_look;
    return d.style != model::DecorationStyle::solid ||
           !std::holds_alternative<model::LineHeightAuto>(d.thickness) ||
           !std::holds_alternative<model::LineHeightAuto>(d.offset) || d.color.has_value();
}

}  // namespace

void write_fig_text(FigExporter& ex, const model::TextData& text, const std::vector<model::Paint>& node_fills,
                    KiwiObject& f) {
    write_fig_text_style(ex, text.style, f);
    static constexpr std::array<std::string_view, 4> kAlignH = {"LEFT", "CENTER", "RIGHT", "JUSTIFIED"};
    static constexpr std::array<std::string_view, 3> kAlignV = {"TOP", "CENTER", "BOTTOM"};
    static constexpr std::array<std::string_view, 4> kResize = {"WIDTH_AND_HEIGHT", "HEIGHT", "NONE", "NONE"};
    add_fig_field(f, "textAlignHorizontal", fig_enum(kAlignH[static_cast<std::size_t>(text.align_h) % 4]));
    add_fig_field(f, "textAlignVertical", fig_enum(kAlignV[static_cast<std::size_t>(text.align_v) % 3]));
    add_fig_field(f, "textAutoResize", fig_enum(kResize[static_cast<std::size_t>(text.auto_resize) % 4]));
    add_fig_field(f, "paragraphSpacing", fig_float(text.paragraph_spacing));
    add_fig_field(f, "paragraphIndent", fig_float(text.paragraph_indent));
    add_fig_field(f, "autoRename", fig_bool(false));
    add_fig_field(f, "fontVariantCommonLigatures", fig_bool(true));
    add_fig_field(f, "fontVariantContextualLigatures", fig_bool(true));
    add_fig_field(f, "fontVersion", fig_str_value(""));
    add_fig_field(f, "textUserLayoutVersion", fig_uint(5));
    add_fig_field(f, "textExplicitLayoutVersion", fig_uint(1));
    add_fig_field(f, "textBidiVersion", fig_uint(1));
    add_fig_field(f, "textTracking", fig_float(0));
    add_fig_field(f, "emojiImageSet", fig_enum("APPLE"));
    if (text.auto_resize == model::TextAutoResize::truncate)
        add_fig_field(f, "textTruncation", fig_enum("ENDING"));
    // Zero means no limit and writes no field; larger counts are held to what a signed 32-bit
    // number can take.
    if (text.max_lines != 0)
        add_fig_field(f, "maxLines", fig_int(std::min<std::int64_t>(text.max_lines, 2147483647)));

    const std::u32string chars = base::decode_utf8(text.characters);
    if (chars.size() > kMaxFigTextChars) add_export_note(ex, "text longer than 1,048,576 characters was cut");
    const auto spans = model::text_style_spans(text, chars.size());
    std::vector<const model::TextStyle*> distinct;
    std::vector<std::uint32_t> span_ids;
    bool styled = false;
    // Gives each span its style id, reusing the entry of an equal style. Spans styled base, B,
    // base, B get 0, 1, 0, 1 and a single table entry. If no span differs, styled stays false and
    // neither ids nor table are written.
    for (const auto& span : spans) {
        std::uint32_t id = 0;
        if (!(*span.style == text.style)) {
            for (std::size_t k = 0; k < distinct.size() && id == 0; ++k)
                if (*distinct[k] == *span.style) id = static_cast<std::uint32_t>(k + 1);
            if (id == 0) {
                distinct.push_back(span.style);
                id = static_cast<std::uint32_t>(distinct.size());
            }
            styled = true;
        }
        span_ids.push_back(id);
    }
    std::string out;
    KiwiArray ids;
    std::size_t span = 0;
    const std::uint64_t limit = std::min<std::uint64_t>(chars.size(), kMaxFigTextChars);
    for (std::uint64_t i = 0; i < limit; ++i) {
        const char32_t c = chars[i];
        // A null character gets neither text nor id, so the two stay aligned. The index i still
        // counts it, because the spans are measured on the uncut text.
        if (c == 0) continue;
        base::append_utf8(out, c);
        if (!styled) continue;
        // A span's end is exclusive, so the span is left once i reaches it. The loop, unlike a
        // single step, also passes over empty spans.
        while (span < spans.size() && spans[span].end <= i)
            ++span;
        const std::uint32_t id = span < spans.size() ? span_ids[span] : 0;
        ids.push_back(fig_uint(id));
        // Ids count UTF-16 units, and a character from 0x10000 up takes two. A base "a" followed
        // by an emoji in style 1 gives 0, 1, 1.
        if (c >= 0x10000) ids.push_back(fig_uint(id));
    }
    KiwiObject data = fig_fields({{"characters", fig_str_value(out)}});
    if (styled) {
        add_fig_field(data, "characterStyleIDs", KiwiValue{std::move(ids)});
        KiwiArray table;
        for (std::size_t k = 0; k < distinct.size(); ++k) {
            const model::TextStyle& s = *distinct[k];
            KiwiObject o = fig_fields({{"styleID", fig_uint(k + 1)}});
            write_fig_text_style(ex, s, o);
            // The range's own text style, or none (the empty GUID) where the layer's is not its.
            std::optional<std::uint32_t> style;
            if (s.style_id) {
                if (auto it = ex.styles.find(*s.style_id); it != ex.styles.end())
                    style = it->second;
                else
                    add_export_note(ex,
                                    "links to shared styles that aren't in the document were left out (their "
                                    "layers keep the values)");
            }
            add_fig_field(
                o, "styleIdForText",
                fig_object({{"guid", style ? fig_guid(1, *style) : fig_guid(4294967295u, 4294967295u)}}));
            // A range without a link inside a linked layer needs an empty one to cancel the
            // layer's.
            if (!s.link && text.style.link)
                add_fig_field(o, "hyperlink", fig_object({{"url", fig_str_value("")}}));
            // The range's own fills come first. If it has none but the layer's text style does,
            // the node's fills are spelled out so that the range doesn't take the style's. The
            // empty bindings keep the colours as plain values, since bindings are keyed to the
            // node's own list.
            if (s.fills)
                add_fig_field(o, "fillPaints", write_fig_paint_list(ex, *s.fills, true, FigBindings{}));
            else if (text.style.fills)
                add_fig_field(o, "fillPaints", write_fig_paint_list(ex, node_fills, true, FigBindings{}));
            table.push_back(fig_object(std::move(o)));
        }
        add_fig_field(data, "styleOverrideTable", KiwiValue{std::move(table)});
    }
    // Starting at 1 gives empty text one line and "a\nb\n" three.
    std::uint64_t line_count = 1;
    for (char ch : text.characters)
        if (ch == '\n') ++line_count;
    KiwiArray lines;
    std::optional<model::ListStyle> previous;
    std::uint32_t start_offset = 0;
    for (std::uint64_t i = 0; i < line_count; ++i) {
        const model::ParaList* record = i < text.paragraphs.size() ? &text.paragraphs[i] : nullptr;
        // Lines past the end of the paragraph records fall back to the layer's list style, with no
        // indent and no offset.
        const model::ListStyle style = record != nullptr ? record->list : text.list;
        bool first = false;
        // A list starts where the style differs from the line before, and the offset of that line
        // holds until the next start. Numbered with offset 4, numbered, plain, numbered with
        // offset 0 gives first lines yes, no, no, yes and offsets 4, 4, 0, 0. Indent isn't
        // compared, so a deeper line doesn't start a new list.
        if (style != model::ListStyle::none && style != previous) {
            first = true;
            start_offset = record != nullptr ? record->start_offset : 0;
        }
        previous = style;
        static constexpr std::array<std::string_view, 3> kTypes = {"PLAIN", "UNORDERED_LIST", "ORDERED_LIST"};
        const bool list = style != model::ListStyle::none;
        lines.push_back(fig_object(
            {{"lineType", fig_enum(kTypes[static_cast<std::size_t>(style) % 3])},
             {"styleId", fig_int(0)},
             {"indentationLevel", fig_int((list ? 1 : 0) + (record != nullptr ? record->indent : 0))},
             {"sourceDirectionality", fig_enum("AUTO")},
             {"listStartOffset",
              fig_int(style == model::ListStyle::numbered ? std::min<std::int64_t>(start_offset, 2147483647)
                                                          : 0)},
             {"isFirstLineOfList", fig_bool(first)}}));
    }
    add_fig_field(data, "lines", KiwiValue{std::move(lines)});
    add_fig_field(f, "textData", fig_object(std::move(data)));
    // The base style and the runs are checked together so that the note is raised once per layer.
    bool lost = has_lost_look(text.style);
    for (const auto& run : text.runs)
        if (has_lost_look(run.style)) lost = true;
    if (lost) add_export_note(ex, "text decoration looks and variable font settings were left out");
    if (text.path) add_export_note(ex, "text on a path was written as plain text");
    if (!(text.list_spacing == 0) || text.hanging_punctuation || text.hanging_list ||
        text.leading_trim != model::LeadingTrim::none || !text.features.empty())
        add_export_note(
            ex, "list spacing, hanging punctuation, leading trim and OpenType features were left out");
}

}  // namespace brendosta::format::fig
