/*
 * Maps between character positions and the x and line places of a finished layout, in both
 * directions. Positions become caret places by finding the line that holds them and then
 * interpolating inside the glyph whose cluster covers them; hit testing runs the other way, from a
 * point to a position. Selection rectangles and visual caret movement build on the same line and
 * glyph helpers, so they agree with the caret about where a position lies. Nothing is kept between
 * calls: each function reads the layout it is given.
 */
#include "text/caret.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brendosta::text {
namespace {

// A glyph with an empty cluster range owns no position, so the loops here skip it when they look
// for carets, edges or hits.
bool has_chars(const LayoutGlyph& g) {
    return g.cluster_start < g.cluster_end;
}

// The line's glyphs, empty when its range does not fit the layout.
std::pair<unsigned, unsigned> glyph_range(const TextLayout& layout, const LayoutLine& line) {
    if (line.glyph_start > line.glyph_end || line.glyph_end > layout.glyphs.size()) return {0, 0};
    return {line.glyph_start, line.glyph_end};
}

// The x where reading ends: the right edge of the last glyphs on a left-to-right line, the left
// edge on a right-to-left one. Positions that no glyph covers are placed here.
double line_end_x(const TextLayout& layout, const LayoutLine& line) {
    const auto [g0, g1] = glyph_range(layout, line);
    if (line.rtl) {
        // The search starts at the line's right edge, so a right-to-left line at x 10 with width
        // 100 and no glyphs answers 110, and one whose leftmost glyph is at 40 answers 40.
        double x = line.x + line.width;
        for (unsigned g = g0; g < g1; ++g)
            if (has_chars(layout.glyphs[g])) x = std::min(x, layout.glyphs[g].x);
        return x;
    }
    double x = line.x;
    for (unsigned g = g0; g < g1; ++g)
        if (has_chars(layout.glyphs[g])) x = std::max(x, layout.glyphs[g].x + layout.glyphs[g].advance);
    return x;
}

// The index of the caret's line, or the line count when pos lies beyond every line.
std::size_t find_line(const TextLayout& layout, unsigned pos) {
    const auto& lines = layout.lines;
    // The caller must have ruled out an empty layout, or this subtraction wraps.
    const std::size_t last = lines.size() - 1;
    auto holds = [&](std::size_t i) {
        return lines[i].char_start <= pos &&
               (pos < lines[i].char_end || (i == last && pos <= lines[i].char_end));
    };
    // Lines cover ascending ranges: a binary search finds the candidate on long texts.
    const auto it = std::partition_point(lines.begin(), lines.end(),
                                         [&](const LayoutLine& l) { return l.char_end <= pos; });
    const auto guess = static_cast<std::size_t>(it - lines.begin());
    // The guess counts only if it holds pos and the line before does not. For the end of the text
    // the search runs past the last line, and the scan below then finds that line.
    if (guess < lines.size() && holds(guess) && (guess == 0 || !holds(guess - 1))) return guess;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (holds(i)) return i;
    return lines.size();
}

// A left-to-right line may still contain right-to-left glyphs, and then character order and x
// order differ, so the base direction alone does not settle it.
bool line_has_rtl(const TextLayout& layout, const LayoutLine& line) {
    if (line.rtl) return true;
    const auto [g0, g1] = glyph_range(layout, line);
    for (unsigned g = g0; g < g1; ++g)
        if (layout.glyphs[g].rtl) return true;
    return false;
}

double caret_x_on_line(const TextLayout& layout, const LayoutLine& line, unsigned pos) {
    const auto [g0, g1] = glyph_range(layout, line);
    for (unsigned g = g0; g < g1; ++g) {
        const LayoutGlyph& gl = layout.glyphs[g];
        if (!has_chars(gl) || pos < gl.cluster_start || pos >= gl.cluster_end) continue;
        // A cluster of several characters is divided evenly over the advance. For cluster 4..7 at
        // x 100 with advance 30, position 5 lies at 110, or at 120 when the glyph runs right to
        // left.
        const double f = static_cast<double>(pos - gl.cluster_start) / (gl.cluster_end - gl.cluster_start);
        return gl.x + (gl.rtl ? 1 - f : f) * gl.advance;
    }
    return line_end_x(layout, line);
}

}  // namespace

CaretPlace caret_position(const TextLayout& layout, unsigned pos) {
    if (layout.lines.empty()) return {0, 0.0};
    const std::size_t i = find_line(layout, pos);
    // A position past the text is shown at the end of the last line.
    if (i == layout.lines.size()) {
        const auto last = static_cast<unsigned>(layout.lines.size() - 1);
        return {last, line_end_x(layout, layout.lines[last])};
    }
    return {static_cast<unsigned>(i), caret_x_on_line(layout, layout.lines[i], pos)};
}

unsigned hit_test_text(const TextLayout& layout, double x, double y) {
    if (layout.path) {
        unsigned best = 0;
        double best_d = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
            const LayoutGlyph& g = layout.glyphs[i];
            if (!has_chars(g)) continue;
            // Each glyph on a path has its own transform, so the point is carried back into the
            // glyph's space by the inverse and compared there.
            const geom::Affine& t = layout.transform_of(i);
            const double det = t.a * t.d - t.b * t.c;
            // Written as a negation so that a NaN determinant is skipped along with one too small
            // to divide by.
            if (!(std::fabs(det) > 1e-12)) continue;
            const double px = x - t.e, py = y - t.f;
            const double lx = (t.d * px - t.c * py) / det;
            const double ly = (-t.b * px + t.a * py) / det;
            // The reference point is the middle of the advance, a third of the font size above the
            // glyph's y, so distances are measured to the body of the letter.
            const double cx = g.x + g.advance * 0.5, cy = g.y - g.font_size() / 3;
            const double d = std::hypot(lx - cx, ly - cy);
            if (d < best_d) {
                best_d = d;
                best = lx < cx ? g.cluster_start : g.cluster_end;
            }
        }
        return best;
    }
    if (layout.lines.empty()) return 0;
    // Picks the first line whose bottom lies below y. A point above the text thus falls to the
    // first line and one below it to the last; the search relies on line bottoms that ascend.
    const auto it = std::partition_point(layout.lines.begin(), layout.lines.end(),
                                         [&](const LayoutLine& l) { return !(l.top + l.height > y); });
    const std::size_t i = it == layout.lines.end() ? layout.lines.size() - 1
                                                   : static_cast<std::size_t>(it - layout.lines.begin());
    const LayoutLine& line = layout.lines[i];
    const auto [g0, g1] = glyph_range(layout, line);
    for (unsigned g = g0; g < g1; ++g) {
        const LayoutGlyph& gl = layout.glyphs[g];
        // The first glyph whose middle is right of x gives the position at its left edge. For
        // cluster 3..4 at x 100 with advance 20, a hit at 105 answers 3, or 4 if the glyph runs
        // right to left.
        if (has_chars(gl) && gl.x + gl.advance * 0.5 > x) return gl.rtl ? gl.cluster_end : gl.cluster_start;
    }
    // Right of all glyphs is where a right-to-left line begins.
    if (line.rtl) return line.char_start;
    // The end position of this line already belongs to the next one, so the answer steps back to
    // just before the newline.
    if (i + 1 < layout.lines.size() && line.ends_with_newline)
        return std::max(line.char_start, line.char_end == 0 ? 0u : line.char_end - 1);
    return line.char_end;
}

std::vector<SelectionRect> text_selection_rects(const TextLayout& layout, unsigned a, unsigned b) {
    std::vector<SelectionRect> out;
    const unsigned lo = std::min(a, b), hi = std::max(a, b);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const LayoutLine& line = layout.lines[i];
        const bool last = i + 1 == layout.lines.size();
        const unsigned s = line.char_start, e = line.char_end;
        const double y0 = line.top, y1 = line.top + line.height;
        // An empty last line has no glyphs to cover, so it gets a bar 4 wide when a non-empty
        // selection reaches it.
        if (last && s == e) {
            if (lo < hi && lo <= s && s <= hi) {
                const double x = line_end_x(layout, line);
                out.push_back({x, y0, x + 4, y1});
            }
            continue;
        }
        // A selection that starts exactly at a line's end belongs to the next line, so this line
        // is left out unless it is the last.
        if (!(s < hi && e >= lo && (last || lo != e))) continue;
        // With mixed directions one character range can fall into separate stretches of x, so the
        // spans are gathered glyph by glyph.
        if (line_has_rtl(layout, line)) {
            const auto [g0, g1] = glyph_range(layout, line);
            std::vector<SelectionRect> spans;
            for (unsigned g = g0; g < g1; ++g) {
                const LayoutGlyph& gl = layout.glyphs[g];
                if (!has_chars(gl)) continue;
                const unsigned o0 = std::max(lo, gl.cluster_start), o1 = std::min(hi, gl.cluster_end);
                if (o0 >= o1) continue;
                const double n = gl.cluster_end - gl.cluster_start;
                double f0 = (o0 - gl.cluster_start) / n, f1 = (o1 - gl.cluster_start) / n;
                if (gl.rtl) {
                    // Right-to-left glyphs mirror the fractions and swap them to keep x0 on the
                    // left: the first of four characters, 0..0.25, becomes 0.75..1.
                    const double t0 = 1 - f1, t1 = 1 - f0;
                    f0 = t0;
                    f1 = t1;
                }
                const double x0 = gl.x + gl.advance * f0, x1 = gl.x + gl.advance * f1;
                // Spans that touch within half a unit are joined into one rectangle; the
                // comparison is with the latest span alone.
                if (!spans.empty() && std::fabs(x0 - spans.back().x1) <= 0.5)
                    spans.back().x1 = std::max(spans.back().x1, x1);
                else
                    spans.push_back({x0, y0, x1, y1});
            }
            out.insert(out.end(), spans.begin(), spans.end());
            continue;
        }
        double left;
        if (lo > s) {
            left = caret_x_on_line(layout, line, lo);
        } else {
            // When the selection begins at or before the line, the left edge is that of the first
            // glyph with characters; a line without such glyphs keeps the line end.
            left = line_end_x(layout, line);
            const auto [g0, g1] = glyph_range(layout, line);
            for (unsigned g = g0; g < g1; ++g)
                if (has_chars(layout.glyphs[g])) {
                    left = layout.glyphs[g].x;
                    break;
                }
        }
        double right;
        if (hi < e) {
            right = caret_x_on_line(layout, line, hi);
        } else {
            right = line_end_x(layout, line);
            // A selected newline has no width of its own, so it is shown as 4 extra units.
            if (!last && line.ends_with_newline && e - 1 < hi) right += 4;
        }
        // The rectangle is at least 1 wide, so it stays visible where both edges coincide.
        out.push_back({left, y0, std::max(right, left + 1), y1});
    }
    return out;
}

// Moves to the position nearest in x on the requested side of the present caret. Lines with no
// right-to-left content answer none, because there the logical order already matches the visual
// one.
std::optional<unsigned> caret_move_visual(const TextLayout& layout, unsigned pos, bool rightward) {
    if (layout.lines.empty()) return std::nullopt;
    const CaretPlace here = caret_position(layout, pos);
    if (here.line >= layout.lines.size()) return std::nullopt;
    const LayoutLine& line = layout.lines[here.line];
    if (!line_has_rtl(layout, line)) return std::nullopt;
    const bool last = here.line + 1 == layout.lines.size();
    unsigned end = line.char_end;
    // The position after the newline is placed on the next line, so it is no candidate here.
    if (line.ends_with_newline && !last && end > line.char_start) --end;
    // Caret x of every position of the line in one pass over its glyphs (the first glyph holding a
    // position wins, as in caret_position); a search per position would be quadratic in the line.
    const double end_x = line_end_x(layout, line);
    // One slot for each position, both ends included. NaN marks a position no glyph covers, and
    // the search below reads it as the line end.
    std::vector<double> xs(end - line.char_start + 1, std::numeric_limits<double>::quiet_NaN());
    const auto [g0, g1] = glyph_range(layout, line);
    for (unsigned g = g0; g < g1; ++g) {
        const LayoutGlyph& gl = layout.glyphs[g];
        if (!has_chars(gl)) continue;
        for (unsigned p = std::max(gl.cluster_start, line.char_start); p < gl.cluster_end && p <= end; ++p) {
            double& slot = xs[p - line.char_start];
            if (!std::isnan(slot)) continue;
            const double f = static_cast<double>(p - gl.cluster_start) / (gl.cluster_end - gl.cluster_start);
            slot = gl.x + (gl.rtl ? 1 - f : f) * gl.advance;
        }
    }
    std::optional<unsigned> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (unsigned p = line.char_start; p <= end; ++p) {
        if (p == pos) continue;
        const double slot = xs[p - line.char_start];
        const double x = std::isnan(slot) ? end_x : slot;
        const double d = rightward ? x - here.x : here.x - x;
        // The 0.01 threshold passes over positions drawn at the caret's own x, so a move is
        // visible; among equal distances the lowest position wins.
        if (d > 0.01 && d < best_d) {
            best_d = d;
            best = p;
        }
    }
    if (best) return best;
    // Nothing lies further that way, so the caret steps logically past the edge: rightward on a
    // right-to-left line, like leftward on a left-to-right one, goes towards the start.
    const bool towards_start = rightward == line.rtl;
    if (towards_start) return pos == 0 ? 0 : pos - 1;
    return pos + 1;
}

}  // namespace brendosta::text
