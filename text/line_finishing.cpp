/*
 * Finishes lines that are already placed, changing the layout in place. The steps build on each
 * other: the optional leading trim moves everything vertically, the height is taken from the moved
 * lines, and truncation compares that height with the box. The ellipsis then replaces the tail of
 * the last kept line and updates that line's width, which the closing alignment pass reads to
 * shift glyphs sideways.
 */
#include "text/line_finishing.h"

#include <algorithm>
#include <limits>

namespace brendosta::text {
void finish_lines(const model::TextData& text, const FinishParams& params, TextLayout& layout) {
    auto& lines = layout.lines;
    auto& glyphs = layout.glyphs;
    double layout_width = 0;
    for (const LayoutLine& l : lines)
        layout_width = std::max(layout_width, l.width);
    layout.width = layout_width;

    const bool trimmed = text.leading_trim == model::LeadingTrim::capHeight && !text.path && !lines.empty();
    if (trimmed) {
        // Puts the top of the first line's capitals at y = 0: with baseline 20 and cap height 14,
        // everything moves up by 6 and the baseline lands on 14.
        const double d = lines[0].baseline - params.first_cap_height;
        for (LayoutLine& l : lines) {
            l.top -= d;
            l.baseline -= d;
        }
        for (LayoutGlyph& g : glyphs)
            g.y -= d;
    }
    // A trimmed layout ends at the last baseline, so descenders do not count towards the height.
    auto bottom = [&](const LayoutLine& l) { return trimmed ? l.baseline : l.top + l.height; };
    layout.height = lines.empty() ? 0 : std::max(0.0, bottom(lines.back()));

    if (text.auto_resize == model::TextAutoResize::truncate && params.height_given && !lines.empty() &&
        layout.height > params.height + 0.5) {
        std::size_t keep = 0;
        while (keep < lines.size() && bottom(lines[keep]) <= params.height + 0.5)
            ++keep;
        // The first line stays even when it is taller than the box.
        keep = std::max<std::size_t>(keep, 1);
        if (keep < lines.size()) {
            lines.resize(keep);
            glyphs.resize(lines.back().glyph_end);
            layout.truncated = true;
            layout.height = std::max(0.0, bottom(lines.back()));
        }
    }

    // Also reached when LinePlacer stopped at max_lines and set the flag itself.
    if (layout.truncated && !lines.empty() && !glyphs.empty()) {
        LayoutLine& line = lines.back();
        if (line.glyph_end > 0) {
            // A copy, since the glyph it comes from may be popped below.
            const LayoutGlyph ref = glyphs[line.glyph_end - 1];
            const FontFace& face = *ref.face();
            std::uint32_t e_id = face_glyph_for_char(face, 0x2026);
            if (e_id == 0) e_id = face_glyph_for_char(face, U'.');
            const double u = face.units_per_em > 0 ? face.units_per_em : 1;
            const NormCoords& coords = ref.coords();
            const double e =
                glyph_advance(face, static_cast<std::uint16_t>(e_id), coords) * ref.font_size() / u;
            const double limit = params.wrap ? params.width : std::numeric_limits<double>::infinity();
            glyphs.resize(line.glyph_end);
            // With limit 100 and an ellipsis 10 wide, a glyph ending at 92 goes and one ending at
            // 88 stays.
            while (glyphs.size() > line.glyph_start && glyphs.back().x + glyphs.back().advance + e > limit)
                glyphs.pop_back();
            while (glyphs.size() > line.glyph_start) {
                const LayoutGlyph& g = glyphs.back();
                // List marker glyphs have an empty cluster range, which ends the stripping of
                // spaces.
                if (g.cluster_start >= g.cluster_end || g.glyph_id != face_glyph_for_char(*g.face(), U' '))
                    break;
                glyphs.pop_back();
            }
            LayoutGlyph ell;
            ell.font = ref.font;
            ell.small_caps = ref.small_caps;
            ell.glyph_id = e_id;
            ell.x = glyphs.size() > line.glyph_start ? glyphs.back().x + glyphs.back().advance : 0;
            ell.y = line.baseline;
            ell.advance = e;
            ell.cluster_start = ell.cluster_end = ref.cluster_end;
            ell.style = ref.style;
            glyphs.push_back(ell);
            line.glyph_end = static_cast<unsigned>(glyphs.size());
            line.width = ell.x + e;
        }
    }

    // Without a fixed width, lines align within the widest line.
    const double reference = params.width_given && text.auto_resize != model::TextAutoResize::widthAndHeight
                                 ? params.width
                                 : layout_width;
    for (LayoutLine& l : lines) {
        double dx = 0;
        // For reference 100 and line width 60, centring shifts by 20 and right alignment by 40.
        if (text.align_h == model::TextAlignH::center)
            dx = 0.5 * (reference - l.width);
        else if (text.align_h == model::TextAlignH::right)
            dx = reference - l.width;
        if (dx == 0) continue;
        for (unsigned g = l.glyph_start; g < l.glyph_end && g < glyphs.size(); ++g)
            glyphs[g].x += dx;
        l.x = dx;
    }
}

}  // namespace brendosta::text
