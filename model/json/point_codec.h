#pragma once
// Two numbers [x, y] as a point: "an array of length 2" where a record field holds one (action offsets,
// a custom screen size), or "a tuple of size 2". Any number kind is taken as a 64-bit float.

#include <array>
#include <utility>

#include "geom/geom.h"
#include "json/record.h"
#include "model/json/frame.h"

namespace brendosta::model::json {

template <bool Tuple = false>
struct PointCodecOf {
    using Value = geom::Vec2;
    static CodecResult<geom::Vec2> from_value(const Json& v) { return point(Numbers::from_value(v)); }
    static CodecResult<geom::Vec2> from_buffered(const BufferedValue& v) {
        return point(Numbers::from_buffered(v));
    }
    static CodecResult<geom::Vec2> from_text(TextReader& r) { return point(Numbers::from_text(r)); }
    static bool read_in_place(TextReader& r, geom::Vec2& out) {
        std::array<double, 2> p{};
        if (!read_plain_numbers(r, p)) return false;
        out = geom::Vec2{p[0], p[1]};
        return true;
    }

  private:
    using Numbers = NumberArrayCodec<2, Tuple>;
    static CodecResult<geom::Vec2> point(CodecResult<std::array<double, 2>>&& a) {
        if (!a) return CodecFailure(std::move(a.error()));
        return geom::Vec2{(*a)[0], (*a)[1]};
    }
};

using PointCodec = PointCodecOf<false>;

}  // namespace brendosta::model::json
