#include "ui-support/shape_coverage.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui_support {
namespace {

struct Corner {
    double x, y, a;
};

double edge(const Corner& a, const Corner& b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Whether a sample exactly on the edge a→b of a positively wound triangle (clockwise on the y-down
// screen) is inside: left edges in, right ones out, and of the level ones the bottom edge in, the top
// one out. GL's rule is top-left with rows counted upwards; the window's rows run down from the top, so
// the rasteriser keeps the edge that is the top in GL's own count, which is the bottom on the screen.
// The triangle on the edge's other side runs it the other way and so takes the opposite answer.
bool owns_ties(const Corner& a, const Corner& b) {
    const double dy = b.y - a.y, dx = b.x - a.x;
    return dy < 0 || (dy == 0 && dx < 0);
}

}  // namespace

ShapeCoverage shape_coverage(std::span<const ImDrawVert> vertices, std::span<const ImDrawIdx> indices,
                             ImVec2 origin, float ppp) {
    ShapeCoverage out;
    if (vertices.empty() || indices.size() < 3 || !(ppp > 0)) return out;
    std::vector<Corner> c(vertices.size());
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const ImDrawVert& v = vertices[i];
        // A GL places vertices on a grid of 1/256 pixel before it rasterises: an edge meant to run through
        // pixel centres does so only there.
        const auto snapped = [](double p) { return std::nearbyint(p * 256.0) / 256.0; };
        c[i] = {snapped((static_cast<double>(v.pos.x) - origin.x) * ppp),
                snapped((static_cast<double>(v.pos.y) - origin.y) * ppp),
                static_cast<double>((v.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0};
    }
    for (ImDrawIdx i : indices) {
        if (i >= c.size()) return out;
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return out;
    const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
    const int right = static_cast<int>(std::ceil(x1)), bottom = static_cast<int>(std::ceil(y1));
    if (right <= left || bottom <= top || right - left > 1024 || bottom - top > 1024) return out;
    const int w = right - left, h = bottom - top;
    // What lies behind the shape stays seen through (1 − alpha) of each triangle in turn.
    std::vector<double> through(static_cast<std::size_t>(w) * h, 1.0);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        Corner p0 = c[indices[t]], p1 = c[indices[t + 1]], p2 = c[indices[t + 2]];
        double area = edge(p0, p1, p2.x, p2.y);
        if (area == 0) continue;
        if (area < 0) {
            std::swap(p1, p2);
            area = -area;
        }
        const bool t01 = owns_ties(p0, p1), t12 = owns_ties(p1, p2), t20 = owns_ties(p2, p0);
        const int sx0 = std::max(left, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}) - 0.5)));
        const int sx1 = std::min(right - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
        const int sy0 = std::max(top, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}) - 0.5)));
        const int sy1 = std::min(bottom - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
        for (int y = sy0; y <= sy1; ++y) {
            const double cy = y + 0.5;
            for (int x = sx0; x <= sx1; ++x) {
                const double cx = x + 0.5;
                const double e0 = edge(p1, p2, cx, cy), e1 = edge(p2, p0, cx, cy), e2 = edge(p0, p1, cx, cy);
                if (e0 < 0 || e1 < 0 || e2 < 0) continue;
                if ((e0 == 0 && !t12) || (e1 == 0 && !t20) || (e2 == 0 && !t01)) continue;
                // The blend takes the fragment's alpha as an 8-bit value.
                const double a = std::round((e0 * p0.a + e1 * p1.a + e2 * p2.a) / area * 255.0) / 255.0;
                through[static_cast<std::size_t>(y - top) * w + (x - left)] *= 1.0 - a;
            }
        }
    }
    std::vector<std::uint8_t> texels(through.size());
    int ix0 = w, iy0 = h, ix1 = -1, iy1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            texels[i] =
                static_cast<std::uint8_t>(std::clamp(std::lround((1.0 - through[i]) * 255.0), 0L, 255L));
            if (texels[i] == 0) continue;
            ix0 = std::min(ix0, x);
            ix1 = std::max(ix1, x);
            iy0 = std::min(iy0, y);
            iy1 = std::max(iy1, y);
        }
    // Only the texels that cover anything: the image is drawn as one quad, and empty texels cost fill.
    if (ix1 < 0) return out;
    out.left = left + ix0;
    out.top = top + iy0;
    out.width = static_cast<std::uint32_t>(ix1 - ix0 + 1);
    out.height = static_cast<std::uint32_t>(iy1 - iy0 + 1);
    out.texels.reserve(std::size_t{out.width} * out.height);
    for (int y = iy0; y <= iy1; ++y)
        out.texels.insert(out.texels.end(), texels.begin() + static_cast<std::ptrdiff_t>(y) * w + ix0,
                          texels.begin() + static_cast<std::ptrdiff_t>(y) * w + ix1 + 1);
    return out;
}

}  // namespace brendosta::ui_support
