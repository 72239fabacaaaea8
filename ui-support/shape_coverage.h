#pragma once
// The coverage a run of draw-list triangles leaves where a GL draws it: each triangle sampled at pixel
// centres, its alpha blended across it, the triangles composited one over another as the window's
// blending does. A shape drawn in one colour is then this coverage tinted, which the atlas keeps.

#include <cstdint>
#include <span>
#include <vector>

#include <imgui.h>

namespace brendosta::ui_support {

struct ShapeCoverage {
    std::int32_t left = 0, top = 0;  // physical pixels from the origin
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> texels;  // width × height, row by row
};

// `vertices` in points, `origin` on a whole physical pixel, `ppp` physical pixels per point. A sample
// on an edge two triangles share falls in exactly one of them.
ShapeCoverage shape_coverage(std::span<const ImDrawVert> vertices, std::span<const ImDrawIdx> indices,
                             ImVec2 origin, float ppp);

}  // namespace brendosta::ui_support
