/*
 * Sorts each element of a path by its type and tests the coordinates it carries, control points
 * included, so one call tells whether a NaN or an infinity got into a result.
 */
#pragma once
// Oracle helpers over paths: every point of a path finite.

#include <cmath>
#include <variant>

#include "geom/geom.h"

namespace brendosta::fuzz {

inline bool finite_point(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

inline bool all_finite(const geom::Path& path) {
    for (const geom::PathEl& el : path.els) {
        const bool ok = std::visit(
            [](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, geom::MoveTo> || std::is_same_v<E, geom::LineTo>) {
                    return finite_point(e.p);
                } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                    return finite_point(e.c) && finite_point(e.p);
                } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                    return finite_point(e.c1) && finite_point(e.c2) && finite_point(e.p);
                } else {
                    // Elements of other types count as having no point, so a new type with
                    // coordinates needs its own branch or it passes untested.
                    return true;
                }
            },
            el);
        if (!ok) return false;
    }
    return true;
}

}  // namespace brendosta::fuzz
