/*
 * Copies elements in order, opening pieces at moves, so joining the pieces gives the original
 * sequence back.
 */
#include "geom/subpaths.h"

#include <variant>

namespace brendosta::geom {

std::vector<Path> split_subpaths(const Path& path) {
    std::vector<Path> out;
    for (const PathEl& el : path.els) {
        if (out.empty() || (std::holds_alternative<MoveTo>(el) && !out.back().els.empty()))
            out.emplace_back();
        out.back().els.push_back(el);
    }
    return out;
}

}  // namespace brendosta::geom
