/*
 * Turns one document paint into a shader for the rasteriser and hands finished pixmaps to the
 * compositor with the blend mode translated. Solid and gradient paints are resolved here, with the
 * paint opacity folded into every colour; the remaining kinds go on to image_or_pattern_shader
 * with the opacity already limited to 1. An empty result means that the paint draws nothing.
 */
#include "render/shaders.h"

#include <algorithm>
#include <cmath>

namespace brendosta::render {

namespace {

bool unit(float v) {
    return std::isfinite(v) && v >= 0 && v <= 1;
}

// Alpha times the paint opacity, clamped; a colour with a component out of range draws opaque black.
model::Color checked_color(const model::Color& c, float o) {
    float a = c.a * o;
    a = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    if (!unit(c.r) || !unit(c.g) || !unit(c.b) || !unit(a)) return {0, 0, 0, 1};
    return {c.r, c.g, c.b, a};
}

}  // namespace

std::optional<Shader> paint_shader(const model::Paint& paint, double box_width, double box_height,
                                   double device_scale, const model::Document& doc, double time) {
    // The opacity test is negated so that NaN, for which every comparison is false, also draws
    // nothing.
    if (!paint.visible || !(paint.opacity > 0)) return std::nullopt;
    const float o = std::min(paint.opacity, 1.0f);
    if (const auto* s = model::paint_if<model::SolidPaint>(&paint.kind)) {
        const float a = s->color.a * o;
        // NaN has to be caught before checked_color, which would make it 0 but still return opaque
        // black if another component is out of range.
        if (std::isnan(a)) return std::nullopt;
        const model::Color c = checked_color(s->color, o);
        if (c.a <= 0) return std::nullopt;
        return SolidShader{c};
    }
    if (const auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        GradientShader out;
        std::vector<model::ColorStop> stops = g->stops;
        std::stable_sort(
            stops.begin(), stops.end(),
            [](const model::ColorStop& a, const model::ColorStop& b) { return a.position < b.position; });
        // A gradient without stops becomes a single black one, which still takes the paint opacity
        // in the loop below.
        if (stops.empty()) stops.push_back({0, {0, 0, 0, 1}});
        for (const auto& st : stops) {
            double pos = std::isfinite(st.position) ? std::clamp(double(st.position), 0.0, 1.0) : 0.0;
            out.stops.push_back({pos, checked_color(st.color, o)});
        }
        // Clamping may put a stop below its predecessor; keep the list ascending.
        for (std::size_t i = 1; i < out.stops.size(); ++i)
            out.stops[i].position = std::max(out.stops[i].position, out.stops[i - 1].position);
        // Gradient points are fractions of the box. In a 200 by 100 box, from (0, 0.5), to (1,
        // 0.5) and width (0, 1) give f = (0, 50), u = (200, 0) and v = (0, 50).
        const double w = std::max(box_width, 1e-6), h = std::max(box_height, 1e-6);
        const geom::Point f{g->from.x * w, g->from.y * h};
        const geom::Vec2 u{g->to.x * w - f.x, g->to.y * h - f.y};
        const geom::Vec2 v{g->width.x * w - f.x, g->width.y * h - f.y};
        out.transform = {u.x, u.y, v.x, v.y, f.x, f.y};
        // Fails when from, to and width lie on one line or coincide.
        if (!out.transform.invertible()) return std::nullopt;
        switch (g->kind) {
            case model::GradientKind::linear:
                out.shape = GradientShape::linear;
                break;
            case model::GradientKind::radial:
                out.shape = GradientShape::radial;
                break;
            case model::GradientKind::angular:
                out.shape = GradientShape::sweep;
                break;
            case model::GradientKind::diamond:
                out.shape = GradientShape::diamond;
                break;
        }
        return out;
    }
    return image_or_pattern_shader(paint, box_width, box_height, device_scale, doc, time, o);
}

void composite_pixmap(Pixmap& dst, int x, int y, const Pixmap& src, float opacity, model::BlendMode blend) {
    composite(dst, x, y, src, opacity, raster_blend(blend));
}

}  // namespace brendosta::render
