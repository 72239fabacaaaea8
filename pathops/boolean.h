#pragma once
// Booleans of filled outlines: union, difference, intersection and symmetric difference of two paths, the
// same folded over a list, and the simplification of one path. Both operands are read non-zero.
//
// How curves come back: the operands are flattened for the sweep, but every flattened point remembers the
// curve it came from and its step along it. A run of result points that steps along one input curve is
// turned back into that curve's portion between the run's ends (intersection points get their parameter
// from the chord they lie on), so untouched curves return exactly and cut curves return as their exact
// pieces. Edges that came from lines, or from chords too short to hold a flattened point, stay lines.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <tl/expected.hpp>

#include "geom/geom.h"

namespace brendosta::pathops {

// The operation as the sweep takes it.
enum class PathOp : std::uint8_t { union_, intersection, difference, symmetric_difference };

}  // namespace brendosta::pathops

namespace brendosta::model {
// The document's operation (model/node.h): union, subtract, intersect, exclude.
enum class BoolOp : std::uint8_t;
}  // namespace brendosta::model

namespace brendosta::pathops {

using model::BoolOp;

// union -> union, subtract -> difference, intersect -> intersection, exclude -> symmetric difference.
PathOp path_op_of(BoolOp op);

// The error for input whose coordinates are not usable.
struct InvalidCoordinates {
    bool operator==(const InvalidCoordinates&) const = default;
};
inline constexpr std::string_view kInvalidCoordinatesText = "path contains invalid coordinates";
inline std::string_view to_string(InvalidCoordinates) {
    return kInvalidCoordinatesText;
}

// Why a boolean gave no result; the public entries fold these into "none".
enum class BooleanFailure : std::uint8_t { invalid_coordinates, too_many_points, engine };
std::string_view to_string(BooleanFailure failure);

// Flattened points both operands of one boolean may take together; checked before flattening.
inline constexpr std::size_t kMaxBooleanPoints = std::size_t{1} << 22;

// Two empty paths give an empty path without running the sweep.
tl::expected<geom::Path, BooleanFailure> try_path_boolean(const geom::Path& a, const geom::Path& b,
                                                          PathOp op);

// The same with storage of its own rather than the thread's kept buffers (the reference the kept buffers
// are checked against).
tl::expected<geom::Path, BooleanFailure> path_boolean_fresh(const geom::Path& a, const geom::Path& b,
                                                            PathOp op);

// None on any failure; an empty path is a valid (empty) result.
std::optional<geom::Path> path_boolean(const geom::Path& a, const geom::Path& b, PathOp op);
std::optional<geom::Path> apply_bool_op(const geom::Path& a, const geom::Path& b, BoolOp op);
// Folds from the first path; no path gives an empty path, one path its simplification.
std::optional<geom::Path> apply_bool_op_many(std::span<const geom::Path> paths, BoolOp op);
// Resolves self-overlaps and subpath orientation under the non-zero rule.
std::optional<geom::Path> simplify_path(const geom::Path& path);

// Every subpath begun by a move and not ended by a close gets a close.
geom::Path close_open_subpaths(const geom::Path& path);

}  // namespace brendosta::pathops
