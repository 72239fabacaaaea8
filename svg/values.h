#pragma once
// SVG attribute values: numbers, lengths with units, transform lists, view boxes and aspect ratios, and
// lenient path data.

#include <optional>
#include <string_view>
#include <vector>

#include "geom/geom.h"

namespace brendosta::svg {

// Reads one number at the start of s (SVG grammar: sign, digits, fraction, exponent); advances s past it
// and any following white space and one comma. None when no number starts there or it is not finite.
std::optional<double> read_svg_number(std::string_view& s);
// A whole text that is one number (surrounding blanks allowed).
std::optional<double> parse_svg_number(std::string_view s);
// "1 2,3 4": all numbers, or none at the first bad one.
std::optional<std::vector<double>> parse_number_list(std::string_view s);

enum class LengthUnit { none, px, pt, pc, in, cm, mm, em, ex, percent, vw, vh, vmin, vmax };
struct Length {
    double value = 0;
    LengthUnit unit = LengthUnit::none;
    bool operator==(const Length&) const = default;
};
std::optional<Length> parse_length(std::string_view s);
// Reads one length at the start of s (for lists), advancing like read_svg_number.
std::optional<Length> read_length(std::string_view& s);

enum class LengthAxis { x, y, other };
// What a length needs to become user units.
struct LengthContext {
    double viewport_width = 0;
    double viewport_height = 0;
    double font_size = 16;
};
double resolve_length(const Length& l, LengthAxis axis, const LengthContext& ctx);

// The transform-list grammar; any syntax error anywhere makes the whole list the identity.
geom::Affine parse_transform_list(std::string_view s);

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ViewBox&) const = default;
};
// Four numbers with positive width and height, or none.
std::optional<ViewBox> parse_view_box(std::string_view s);

enum class Align {
    none,
    x_min_y_min,
    x_mid_y_min,
    x_max_y_min,
    x_min_y_mid,
    x_mid_y_mid,
    x_max_y_mid,
    x_min_y_max,
    x_mid_y_max,
    x_max_y_max
};
struct PreserveAspectRatio {
    Align align = Align::x_mid_y_mid;
    bool slice = false;
    bool operator==(const PreserveAspectRatio&) const = default;
};
PreserveAspectRatio parse_preserve_aspect_ratio(std::string_view s);

// Maps the view box into a viewport of the given size at the origin.
geom::Affine view_box_transform(const ViewBox& vb, const PreserveAspectRatio& par, double width,
                                double height);

// Path data up to its first error (what came before it stays); arcs become cubics.
geom::Path parse_path_data(std::string_view s);

// A vertex of a path for markers: its point and the directions (radians) of the curve arriving and leaving.
struct PathVertex {
    geom::Point point;
    double in_angle = 0;
    double out_angle = 0;
    bool operator==(const PathVertex&) const = default;
};
std::vector<PathVertex> path_vertices(const geom::Path& path);

}  // namespace brendosta::svg
