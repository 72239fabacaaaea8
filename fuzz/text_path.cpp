// Text on a path from document data: any path text and settings either give no placement or a flattened
// path of finite, non-decreasing lengths whose transforms are finite rotations, and decorations bent
// along it stay finite and bounded.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/path_checks.h"
#include "geom/geom.h"
#include "model/text.h"
#include "text/glyph_outlines.h"
#include "text/text_on_path.h"

using namespace brendosta;

// Splits the input into settings and path text, builds a placement from them, and stops if there
// is none. The placement's points and running lengths are checked first, then four sampled
// positions along it. Last, the same placement is put into an otherwise empty layout to bend a
// decoration and map a point.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte says how many of the next bytes are settings; the rest is the path data.
    const std::size_t head = std::min<std::size_t>(data[0] % 48, size - 1);
    // With a first byte of 50 and 20 bytes in all, 50 % 48 gives 2 bytes of settings, and the path
    // text is the 17 bytes from index 3.
    fuzz::ByteSource src(data + 1, head);
    const std::string d(reinterpret_cast<const char*>(data + 1 + head), size - 1 - head);
    model::TextPath tp{d, src.number(true), (src.byte() & 1) != 0};
    const double shift = src.number(true);
    const double baseline = src.number();
    const auto placement = text::build_text_path_placement(tp, shift, baseline);
    if (!placement) return 0;
    const auto& pl = *placement;
    FUZZ_CHECK(pl.points.size() == pl.lengths.size() && pl.points.size() >= 2,
               "a subpath of two points or more");
    for (std::size_t i = 0; i < pl.lengths.size(); ++i) {
        FUZZ_CHECK(
            std::isfinite(pl.lengths[i]) && std::isfinite(pl.points[i].x) && std::isfinite(pl.points[i].y),
            "finite points and lengths");
        // Equal neighbours are allowed, so a step of no length passes.
        FUZZ_CHECK(i == 0 || pl.lengths[i] >= pl.lengths[i - 1], "lengths never decrease");
    }
    for (int k = 0; k < 4; ++k) {
        const double distance = src.number(true), y = src.number(true);
        // A distance may yield no placement, which is accepted; only a returned transform is
        // checked.
        if (const auto m = text::place_on_text_path(pl, distance, y)) {
            FUZZ_CHECK(
                std::isfinite(m->a) && std::isfinite(m->b) && std::isfinite(m->e) && std::isfinite(m->f),
                "a placement is finite");
            // A rotation has determinant 1, while scaling by 2 in both directions would give 4.
            // The tolerance leaves room for rounding in sine and cosine.
            FUZZ_CHECK(std::fabs(m->determinant() - 1) < 1e-9, "a placement only turns and moves");
        }
    }
    text::TextLayout layout;
    layout.path = pl;
    // Braced initialisers are evaluated left to right, so the bytes are read in field order.
    text::LayoutDecoration dec{src.number(),
                               src.number(),
                               src.number(),
                               src.number(),
                               0,
                               src.number(true),
                               static_cast<model::DecorationStyle>(src.byte() % 3)};
    const geom::Path bent = text::layout_decoration_path(layout, dec);
    // The size bound holds for any decoration, however extreme its numbers, because it guards
    // memory and time.
    FUZZ_CHECK(bent.els.size() <= 2000000, "a bent decoration is bounded");
    // Huge coordinates can overflow to infinity in the arithmetic, so finite points are demanded
    // only when each input is below 1e6. A NaN fails its comparison and so counts as not moderate.
    const bool moderate = std::fabs(dec.x0) < 1e6 && std::fabs(dec.x1) < 1e6 && std::fabs(dec.y0) < 1e6 &&
                          std::fabs(dec.y1) < 1e6 && std::fabs(dec.thickness) < 1e6 &&
                          std::fabs(baseline) < 1e6;
    FUZZ_CHECK(!moderate || fuzz::all_finite(bent), "a decoration of ordinary size bends into finite points");
    // Run for the call itself, so that a crash on unusual coordinates shows; nothing is asserted
    // about the point.
    const geom::Point p = text::path_point(layout, src.number(), src.number());
    (void)p;
    return 0;
}
