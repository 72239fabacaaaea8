// SVG path data: any bytes either fail or give finite points, at most a few elements per byte, and the
// path written back reads back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/path_checks.h"
#include "geom/path_ops.h"
#include "geom/svg_path.h"

using namespace brendosta::geom;

namespace {

using brendosta::fuzz::all_finite;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto path = parse_svg_path(text);
    if (!path) {
        FUZZ_CHECK(path.error().offset <= size, "an error lies within the data");
        return 0;
    }
    FUZZ_CHECK(all_finite(*path), "finite numbers in, finite points out");
    // An arc is the largest expansion: at most 33 cubics from at least 11 bytes ("a1 1 0 00 1 1").
    FUZZ_CHECK(path->els.size() <= 4 * size + 4, "the path is bounded by the size of its data");
    if (path->empty()) return 0;
    FUZZ_CHECK(std::holds_alternative<MoveTo>(path->els.front()), "path data starts with a move");
    auto again = parse_svg_path(to_svg_path(*path));
    FUZZ_CHECK(again.has_value(), "written path data reads back");
    FUZZ_CHECK(*again == *path, "written path data reads back the same path");
    if (auto box = bounding_box(*path)) {
        FUZZ_CHECK(std::isfinite(box->x0) && std::isfinite(box->y0) && std::isfinite(box->x1) &&
                       std::isfinite(box->y1),
                   "a finite path has a finite box");
    }
    return 0;
}
