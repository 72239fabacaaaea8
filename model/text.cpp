/*
 * Answers questions about the content of a text layer and rescales the path it may follow.
 * Positions come in as character indices; byte_at turns them into byte offsets, and the paragraph
 * functions count the line feeds before those offsets. The list functions build on these counts
 * and fall back to the text's own list setting where `paragraphs` is too short. Path changes go
 * through the SVG string: parse it, work on the elements, write it back. No state is kept between
 * calls, and only sync_paragraph_list and scale_text_path change what they are given.
 */
#include "model/text.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "geom/svg_path.h"

namespace brendosta::model {

namespace {

geom::Point scaled(geom::Point p, double sx, double sy) {
    return {p.x * sx, p.y * sy};
}

bool finite(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Control points are tested as well as end points, since both end up in the written path data. A
// path without elements passes.
bool all_finite(const geom::Path& path) {
    return std::ranges::all_of(path.els, [](const geom::PathEl& el) {
        return std::visit(
            [](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, geom::ClosePath>) {
                    return true;
                } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                    return finite(e.c) && finite(e.p);
                } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                    return finite(e.c1) && finite(e.c2) && finite(e.p);
                } else {
                    return finite(e.p);
                }
            },
            el);
    });
}

}  // namespace

// A line feed is one byte and never part of a longer (or invalid) sequence, so bytes can be counted.
std::uint64_t count_line_feeds(std::string_view s) {
    return static_cast<std::uint64_t>(std::ranges::count(s, '\n'));
}

std::size_t byte_at(std::string_view s, std::uint64_t pos) {
    // Capping at SIZE_MAX keeps a large 64-bit position from wrapping to a small one where size_t
    // is narrower; it still means the end of the text.
    return base::byte_offset(s, static_cast<std::size_t>(std::min<std::uint64_t>(pos, SIZE_MAX)));
}

TextStyle default_text_style() {
    return TextStyle{};
}

bool text_styles_equal(const TextStyle& a, const TextStyle& b) {
    // Numbers compare exactly, so font sizes 12 and 12.0001 count as different.
    return a.font_family == b.font_family && a.font_style == b.font_style && a.font_size == b.font_size &&
           a.line_height == b.line_height && a.letter_spacing == b.letter_spacing &&
           a.decoration == b.decoration && a.decoration_look == b.decoration_look &&
           a.text_case == b.text_case && a.variations == b.variations;
}

std::uint64_t text_char_count(const TextData& text) {
    return base::char_count(text.characters);
}

std::uint64_t paragraph_count(const TextData& text) {
    return count_line_feeds(text.characters) + 1;
}

std::uint64_t paragraph_index_at(const TextData& text, std::uint64_t pos) {
    const std::string_view s = text.characters;
    // A line feed belongs to the paragraph it ends: in "ab\ncd" position 2 is in paragraph 0 and
    // position 3 in paragraph 1.
    return count_line_feeds(s.substr(0, byte_at(s, pos)));
}

ParagraphSpan paragraph_span(const TextData& text, std::uint64_t a, std::uint64_t b) {
    const std::string_view s = text.characters;
    const std::uint64_t lo = std::min(a, b);
    const std::uint64_t hi = std::max(a, b);
    const std::size_t lo_byte = byte_at(s, lo);
    const std::size_t hi_byte = byte_at(s, hi);
    const std::uint64_t first = count_line_feeds(s.substr(0, lo_byte));
    std::uint64_t last = first + count_line_feeds(s.substr(lo_byte, hi_byte - lo_byte));
    // A range ending just after a line feed does not touch the next paragraph.
    if (lo < hi && last > first) {
        const std::size_t prev = byte_at(s, hi - 1);
        // A range reaching past the end has no character at hi - 1 and keeps its last paragraph:
        // over "a\n", 0 to 10 gives paragraphs 0 and 1, while 0 to 2 gives only paragraph 0.
        if (prev < s.size() && s[prev] == '\n') --last;
    }
    return {first, last};
}

ParaList paragraph_default(const TextData& text) {
    return ParaList{text.list, 0, 0};
}

std::uint64_t sync_paragraph_list(TextData& text) {
    const std::uint64_t count = paragraph_count(text);
    // Surplus entries go from the end and new ones are appended, so an entry keeps its index.
    // After a line feed is put in the middle of the text, later settings don't shift along with
    // their paragraphs.
    text.paragraphs.resize(static_cast<std::size_t>(count), paragraph_default(text));
    return count;
}

std::optional<ParaList> list_style_of_range(const TextData& text, std::uint64_t start, std::uint64_t end) {
    const auto [first, last] = paragraph_span(text, start, end);
    const ParaList fallback = paragraph_default(text);
    // Paragraphs past the end of the list read as the default, so the answer is the same before
    // and after sync_paragraph_list.
    auto entry = [&](std::uint64_t i) -> const ParaList& {
        return i < text.paragraphs.size() ? text.paragraphs[static_cast<std::size_t>(i)] : fallback;
    };
    const ParaList& reference = entry(first);
    for (std::uint64_t i = first + 1; i <= last; ++i) {
        const ParaList& other = entry(i);
        if (other.list != reference.list || other.indent != reference.indent) return std::nullopt;
    }
    // The start offset is that of the first paragraph, even where later ones have another.
    return reference;
}

bool is_valid_tag(std::string_view tag) {
    return tag.size() == 4 && std::ranges::all_of(tag, [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u >= 32 && u <= 126;
           });
}

TextPath text_path_from_path(const geom::Path& path) {
    return TextPath{geom::to_svg_path(path), 0, false};
}

geom::Path text_path_to_path(const TextPath& path) {
    auto parsed = geom::parse_svg_path(path.d);
    return parsed ? std::move(*parsed) : geom::Path{};
}

void scale_text_path(TextPath& path, double sx, double sy) {
    if (!std::isfinite(sx) || !std::isfinite(sy)) return;
    // Data that doesn't read as a path is the user's all the same: it stays as it was.
    auto parsed = geom::parse_svg_path(path.d);
    if (!parsed) return;
    geom::Path p = std::move(*parsed);
    for (geom::PathEl& el : p.els) {
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, geom::QuadTo>) {
                    e.c = scaled(e.c, sx, sy);
                } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                    e.c1 = scaled(e.c1, sx, sy);
                    e.c2 = scaled(e.c2, sx, sy);
                }
                if constexpr (!std::is_same_v<E, geom::ClosePath>) e.p = scaled(e.p, sx, sy);
            },
            el);
    }
    // A coordinate that overflowed would write data no reader accepts; keep the old path instead.
    if (!all_finite(p)) return;
    path.d = geom::to_svg_path(p);
}

double text_path_start(const TextPath& path) {
    // The test comes first because std::clamp hands a NaN through. Positive infinity also gives 0,
    // not 1.
    if (!std::isfinite(path.start)) return 0;
    return std::clamp(path.start, 0.0, 1.0);
}

}  // namespace brendosta::model
