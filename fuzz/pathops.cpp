// Booleans, stroke outlines and shape-builder regions over paths decoded from bytes: nothing crashes or
// runs away, bad coordinates are refused before the sweep, and every result is finite and in range.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "geom/path_ops.h"
#include "geom/path_walk.h"
#include "pathops/boolean.h"
#include "pathops/brush.h"
#include "pathops/regions.h"
#include "pathops/stroke.h"

using namespace brendosta;

namespace {

// Turns the input into typed values one byte at a time over memory it does not own, so the input
// must outlive it. Reading past the end gives 0 instead of failing, which lets every later step
// draw its settings from an input of any length.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Mostly small coordinates, now and then one at or past the valid range, or not a number.
    double coord() {
        const std::uint8_t tag = byte();
        // The value is read before the tag is looked at, so a coordinate takes three bytes in
        // every case and the special ones do not shift what follows.
        const auto v = static_cast<std::int16_t>(byte() | (byte() << 8));
        // An exhausted input gives tag 0, so a path cut off inside a point ends in a NaN and
        // counts as invalid.
        switch (tag % 64) {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return 1e9;
            case 2:
                return 999999999.9 * (v < 0 ? -1 : 1);
            default:
                // A value of 320 gives 5.0; the 16 bits span -512 to just under 512 in steps of
                // 1/64.
                return v / 64.0;
        }
    }
    geom::Point point() { return {coord(), coord()}; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

geom::Path read_path(Bytes& in) {
    geom::Path p;
    const int n = in.byte() % 48;
    // Up to 47 elements, in any order, so a path may start with a line or a close. The empty test
    // stops the loop at the end of the input instead of padding the path with moves to NaN.
    for (int i = 0; i < n && !in.empty(); ++i) {
        switch (in.byte() % 5) {
            case 0:
                p.move_to(in.point());
                break;
            case 1:
                p.line_to(in.point());
                break;
            case 2: {
                // The control point is drawn in its own statement because the order in which call
                // arguments are evaluated is unspecified; drawn inside the call, the same bytes
                // could give different paths under different compilers.
                const geom::Point c = in.point();
                p.quad_to(c, in.point());
                break;
            }
            case 3: {
                const geom::Point c1 = in.point();
                const geom::Point c2 = in.point();
                p.cubic_to(c1, c2, in.point());
                break;
            }
            default:
                p.close();
        }
    }
    return p;
}

// Holds a result to the same coordinate test that decides whether the inputs are valid, so it
// covers the range as well as finiteness.
void check_finite(const geom::Path& p, const char* what) {
    FUZZ_CHECK(geom::path_coords_valid(p), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const geom::Path a = read_path(in);
    const geom::Path b = read_path(in);
    // One bad path is enough: every operation that takes both must then refuse.
    const bool valid = geom::path_coords_valid(a) && geom::path_coords_valid(b);

    for (int op = 0; op < 4; ++op) {
        auto r = pathops::try_path_boolean(a, b, static_cast<pathops::PathOp>(op));
        if (!valid) {
            // Invalid input must fail for this very reason. With valid input another failure is
            // accepted, and only a result that is returned gets checked.
            FUZZ_CHECK(!r && r.error() == pathops::BooleanFailure::invalid_coordinates,
                       "invalid coordinates are refused before the sweep");
        } else if (r) {
            check_finite(*r, "boolean results stay in range");
        }
    }

    model::StrokeProps s;
    // Weights run from 0 to 31.875, so a stroke without width is tried too.
    s.weight = in.byte() / 8.0;
    s.align = static_cast<model::StrokeAlign>(in.byte() % 3);
    s.join = static_cast<model::StrokeJoin>(in.byte() % 3);
    s.cap_start = static_cast<model::StrokeCap>(in.byte() % 8);
    s.cap_end = static_cast<model::StrokeCap>(in.byte() % 8);
    s.miter_limit = in.byte() / 2.0;
    const std::uint8_t extras = in.byte();
    // Braced lists are evaluated left to right, so the three dashes take their bytes in a fixed
    // order. Any of them may be 0.
    if (extras & 1) s.dashes = {in.byte() / 16.0, in.byte() / 16.0, in.byte() / 16.0};
    if (extras & 2)
        s.width_profile = model::WidthProfile{{{0, in.byte() / 64.0, 0}, {1, in.byte() / 64.0, 0.5}}};
    if (extras & 4) {
        s.brush = model::Brush{};
        s.brush->preset = pathops::kBrushPresets[in.byte() % pathops::kBrushPresets.size()].id;
        s.brush->spacing = in.byte() / 32.0;
        s.brush->scatter = in.byte() / 64.0;
        s.brush->size_jitter = in.byte() / 255.0;
        s.brush->seed = in.byte();
    }
    // Runs for invalid paths as well, where the only demand is that it returns.
    const geom::Path stroke = pathops::outline_stroke(a, s, (extras & 8) != 0);
    if (geom::path_coords_valid(a)) {
        // Strokes may reach past the coordinate range by their width, but stay finite.
        geom::Path shifted = stroke;
        // Halving leaves room for the overshoot: a point at 1000000010 becomes 500000005 and
        // passes, while a NaN or an infinity stays what it is and still fails.
        geom::apply_affine(shifted, geom::Affine::scale(0.5, 0.5));
        FUZZ_CHECK(geom::path_coords_valid(shifted), "stroke outlines stay finite");
    }

    // The two paths get different winding rules, so both rules meet in one computation.
    const std::vector<pathops::RegionInput> inputs = {{a, model::WindingRule::nonZero},
                                                      {b, model::WindingRule::evenOdd}};
    auto regions = pathops::compute_path_regions(inputs);
    if (!valid) FUZZ_CHECK(!regions, "regions refuse invalid coordinates");
    if (regions) {
        FUZZ_CHECK(regions->size() <= pathops::kMaxRegions, "regions are capped");
        for (const pathops::PathRegion& r : *regions) {
            FUZZ_CHECK(!r.covering.empty(), "every region is covered by some input");
            // Equal neighbours would pass this test; it proves the order, not that an index
            // appears once.
            FUZZ_CHECK(std::is_sorted(r.covering.begin(), r.covering.end()), "covering inputs ascend");
            check_finite(r.path, "region outlines stay in range");
        }
    }
    return 0;
}
