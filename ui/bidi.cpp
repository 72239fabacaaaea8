#include "ui/bidi.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "base/unicode.h"

namespace brendosta::ui {

bool text_has_rtl(std::string_view text) {
    const std::u32string chars = base::decode_utf8(text);
    for (char32_t c : chars) {
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
            c == 0x202E || c == 0x2067)
            return true;
    }
    return false;
}

BidiLayout bidi_layout(const ui_support::SharedGalley& galley) {
    BidiLayout out;
    out.galley = galley;
    if (!galley) return out;
    out.char_count = static_cast<unsigned>(base::decode_utf8(galley->key.text).size());
    if (!galley->layout || galley->layout->lines.empty()) return out;
    const text::LayoutLine& row = galley->layout->lines.front();
    const unsigned end = std::min<unsigned>(row.glyph_end, static_cast<unsigned>(galley->glyphs.size()));
    for (unsigned i = row.glyph_start; i < end; ++i) {
        const ui_support::GalleyGlyph& g = galley->glyphs[i];
        if (out.runs.empty() || out.runs.back().rtl != g.rtl) {
            out.runs.push_back({g.cluster_start, g.cluster_end, i, i + 1, g.rtl});
            out.run_extents.push_back({g.pen_x0, g.pen_x1});
            continue;
        }
        VisualRun& run = out.runs.back();
        run.logical_start = std::min(run.logical_start, g.cluster_start);
        run.logical_end = std::max(run.logical_end, g.cluster_end);
        run.display_end = i + 1;
        RunExtent& e = out.run_extents.back();
        e.x0 = std::min<double>(e.x0, g.pen_x0);
        e.x1 = std::max<double>(e.x1, g.pen_x1);
    }
    return out;
}

double cursor_x(const BidiLayout& layout, unsigned index) {
    index = std::min(index, layout.char_count);
    const std::size_t n = std::min(layout.runs.size(), layout.run_extents.size());
    for (std::size_t i = 0; i < n; ++i) {
        const VisualRun& r = layout.runs[i];
        if (r.logical_start <= index && index < r.logical_end) {
            const RunExtent& e = layout.run_extents[i];
            const double w = e.x1 - e.x0;
            const double t = static_cast<double>(index - r.logical_start) /
                             std::max<unsigned>(r.logical_end - r.logical_start, 1);
            return r.rtl ? e.x1 - w * t : e.x0 + w * t;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (layout.runs[i].logical_end == index)
            return layout.runs[i].rtl ? layout.run_extents[i].x0 : layout.run_extents[i].x1;
    return n > 0 ? layout.run_extents[0].x0 : 0;
}

unsigned hit_index(const BidiLayout& layout, double x) {
    const std::size_t n = std::min(layout.runs.size(), layout.run_extents.size());
    for (std::size_t i = 0; i < n; ++i) {
        const VisualRun& r = layout.runs[i];
        const RunExtent& e = layout.run_extents[i];
        if (x < (e.x0 + e.x1) / 2) return r.rtl ? r.logical_end : r.logical_start;
        if (x < e.x1) return r.rtl ? r.logical_start : r.logical_end;
    }
    if (n == 0) return 0;
    return layout.runs[n - 1].rtl ? layout.runs[n - 1].logical_start : layout.runs[n - 1].logical_end;
}

bool is_word_char(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F))
        return true;
    if (c < 0x80) return false;
    const auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::pair<unsigned, unsigned> word_around(std::u32string_view text, unsigned index) {
    const auto n = static_cast<unsigned>(text.size());
    const unsigned i = std::min(index, n);
    unsigned at;
    if (i < n && is_word_char(text[i]))
        at = i;
    else if (i > 0 && is_word_char(text[i - 1]))
        at = i - 1;
    else
        return {i, std::min(i + 1, n)};
    unsigned start = at, end = at;
    while (start > 0 && is_word_char(text[start - 1]))
        --start;
    while (end < n && is_word_char(text[end]))
        ++end;
    return {start, end};
}

}  // namespace brendosta::ui
