/*
 * Builds SVG text from plain values: numbers, escaped strings, colours, matrices, path data, whole
 * elements, and the bytes behind embedded images. Coordinates, matrix terms and stroke widths pass
 * through svg_number, so the geometry shares one rounding; filled_paths_markup sits on top and
 * combines svg_matrix with svg_path_data. Only escape_xml escapes. Attribute, fill, stroke and id
 * arguments go in as given, so a caller with free text must escape it first. No state is kept
 * between calls.
 */
#include "svg/markup.h"

#include <cmath>

#include <fmt/format.h>

#include "base/base64.h"
#include "base/gcc_warnings.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "render/codecs/raster_export.h"

namespace brendosta::svg {

std::string svg_number(double x) {
    if (!std::isfinite(x)) return "0";
    // Scales, rounds and scales back: 1.23456 becomes 1234.56, then 1235, then 1.235.
    const double y = std::round(x * 1000) / 1000;
    // Tested again because the scaling can overflow: 1e306 * 1000 is infinite although x is
    // finite. Comparing with 0 also catches negative zero, so -0.0004 gives "0".
    if (!std::isfinite(y) || y == 0) return "0";
    std::string text = base::format_positional(y);
    if (text == "-0") return "0";
    return text;
}

namespace {

bool allowed_in_xml(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            switch (b) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                default:
                    if (allowed_in_xml(b)) out += char(b);
            }
            ++i;
            continue;
        }
        // A multi-byte sequence: only U+FFFE and U+FFFF (EF BF BE, EF BF BF) are dropped; invalid bytes
        // become U+FFFD so the output stays UTF-8.
        std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text is shortened to the bytes that remain, so i
        // never runs past the size.
        if (i + len > text.size()) len = text.size() - i;
        const std::u32string decoded = base::decode_utf8(text.substr(i, len));
        if (decoded.size() == 1 && decoded[0] != 0xFFFD) {
            if (allowed_in_xml(decoded[0])) out.append(text.substr(i, len));
            i += len;
            continue;
        }
        out += "\xEF\xBF\xBD";
        // Moves on by a single byte, so valid text after a broken lead byte survives: in C3 41 the
        // C3 is replaced and the 41 is then read as "A".
        ++i;
    }
    return out;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::string svg_color(const model::Color& c) {
    return "#" + model::color_to_hex6(c);
}
PELTO_GCC12_END

std::string svg_matrix(const geom::Affine& m) {
    return fmt::format("matrix({} {} {} {} {} {})", svg_number(m.a), svg_number(m.b), svg_number(m.c),
                       svg_number(m.d), svg_number(m.e), svg_number(m.f));
}

// Writes absolute commands with no separator before a letter, since the letter itself ends the
// previous number: a move to (0, 0), a line to (10, 5.5) and a close give "M0 0L10 5.5Z".
std::string svg_path_data(const geom::Path& path) {
    std::string out;
    auto pt = [&](const geom::Point& p) {
        out += svg_number(p.x);
        out += ' ';
        out += svg_number(p.y);
    };
    for (const geom::PathEl& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            out += 'M';
            pt(m->p);
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            out += 'L';
            pt(l->p);
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            out += 'Q';
            pt(q->c);
            out += ' ';
            pt(q->p);
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            out += 'C';
            pt(c->c1);
            out += ' ';
            pt(c->c2);
            out += ' ';
            pt(c->p);
        } else {
            // Takes whatever is none of the four kinds above, so a new path element kind needs its
            // own branch or it would be written as a close.
            out += 'Z';
        }
    }
    return out;
}

// The attributes must bring their own leading space, as clip_path_attribute does, because they are
// set directly after "<g".
std::string wrap_group(std::string_view attributes, std::string_view content) {
    if (attributes.empty()) return std::string(content);
    return fmt::format("<g{}>{}</g>", attributes, content);
}

std::string clip_path_attribute(const std::optional<std::string>& id) {
    if (!id) return {};
    return fmt::format(" clip-path=\"url(#{})\"", *id);
}

std::string rect_element(const geom::Rect& r, std::string_view fill) {
    // SVG wants a size, not a second corner: corners (1, 2) and (4, 6) give width 3 and height 4.
    return fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>", svg_number(r.x0),
                       svg_number(r.y0), svg_number(r.x1 - r.x0), svg_number(r.y1 - r.y0), fill);
}

std::string filled_paths_markup(std::span<const std::pair<geom::Path, bool>> paths, const geom::Affine& m,
                                std::string_view fill, const std::optional<ShapeOutline>& outline) {
    std::string out;
    const std::string matrix = svg_matrix(m);
    for (const auto& [path, even_odd] : paths)
        out += fmt::format("<path transform=\"{}\" d=\"{}\" fill=\"{}\"{}/>", matrix, svg_path_data(path),
                           fill, even_odd ? " fill-rule=\"evenodd\"" : "");
    // Outlines follow in a second pass, so they lie over every fill. A stroke is centred on its
    // path, hence the doubling: a reach of 3 needs a width of 6 to extend 3 units outwards,
    // measured before the matrix is applied.
    if (outline)
        for (const auto& [path, even_odd] : paths)
            out += fmt::format(
                "<path transform=\"{}\" d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\" "
                "stroke-linejoin=\"miter\" stroke-miterlimit=\"4\"/>",
                matrix, svg_path_data(path), outline->stroke, svg_number(outline->reach * 2));
    return out;
}

std::string base64_text(std::string_view bytes) {
    return base::base64_encode(bytes);
}

std::string base64_text(std::span<const std::uint8_t> bytes) {
    return base::base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> png_bytes(const render::Pixmap& pixmap) {
    auto png = render::encode_png(pixmap);
    if (!png) return std::nullopt;
    return std::move(*png);
}

}  // namespace brendosta::svg
