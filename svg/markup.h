#pragma once
// The small text builders every SVG writer shares: the one number format, escaping, colours, matrices,
// path data, group wrapping, the clip-path attribute, two element builders for masks and shadows, and
// the PNG and Base64 steps behind embedded images. Pure functions; each returns a new string.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "model/colour.h"
#include "render/pixmap.h"

namespace brendosta::svg {

inline constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// At most three decimals, halves away from zero, never an exponent; "-0" and non-finite values give "0".
std::string svg_number(double x);
// &, <, > and the double quote escaped; characters XML 1.0 forbids (C0 controls other than tab, line
// feed and carriage return, U+FFFE and U+FFFF) dropped.
std::string escape_xml(std::string_view text);
std::string svg_color(const model::Color& c);
std::string svg_matrix(const geom::Affine& m);
std::string svg_path_data(const geom::Path& path);
std::string wrap_group(std::string_view attributes, std::string_view content);
std::string clip_path_attribute(const std::optional<std::string>& id);
std::string rect_element(const geom::Rect& r, std::string_view fill);

struct ShapeOutline {
    std::string stroke;  // the colour text
    double reach = 0;
};
std::string filled_paths_markup(std::span<const std::pair<geom::Path, bool>> paths, const geom::Affine& m,
                                std::string_view fill, const std::optional<ShapeOutline>& outline);

std::string base64_text(std::span<const std::uint8_t> bytes);
std::string base64_text(std::string_view bytes);
// PNG without a colour chunk; none when the encoder fails.
std::optional<std::vector<std::uint8_t>> png_bytes(const render::Pixmap& pixmap);

}  // namespace brendosta::svg
