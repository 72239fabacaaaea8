#pragma once
// SVG path data: reading the full grammar and writing absolute M/L/Q/C/Z text.

#include <cstddef>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "geom/geom.h"

namespace brendosta::geom {

// Why path data was refused, with the byte offset where reading stopped.
struct SvgPathError {
    std::size_t offset = 0;
    std::string message;  // "invalid SVG path data at offset {offset}: {reason}"
    bool operator==(const SvgPathError&) const = default;
};

// Tolerance used for turning arcs (A/a) into cubics when reading.
inline constexpr double kSvgArcTolerance = 0.01;

// Reads SVG path data: absolute and relative M L H V C S Q T A Z, implicit repeats, smooth reflections,
// compact numbers ("M1.5.5-2e1") and flags without separators ("a1 1 0 00 5 5"). Arcs become cubics within
// `arc_tolerance`; H/V/L become lines, S becomes a cubic, T a quadratic. A number too small for a double
// reads as zero; one too large, or a relative step or a reflected control point that would carry a
// coordinate past the largest double, is an error. Data with any error is refused as a whole. Blank data
// gives the empty path.
tl::expected<Path, SvgPathError> parse_svg_path(std::string_view data,
                                                double arc_tolerance = kSvgArcTolerance);

// Writes "M{x},{y}", "L{x},{y}", "Q{x},{y} {x},{y}", "C{x},{y} {x},{y} {x},{y}" and "Z", separated by one
// space, every number in shortest round-trip positional form. A finite path that begins with a move reads
// back exactly.
std::string to_svg_path(const Path& path);

}  // namespace brendosta::geom
