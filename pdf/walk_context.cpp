/*
 * Turns the model's colours, blend modes, paths, matrices and pixels into the forms the PDF writer
 * takes. Colours are cut to 8 bits before any CMYK is derived, and vector colours and image pixels
 * go through the same CMYK routine, so equal colours in shapes and images match. Input that cannot
 * be drawn gives an empty optional or draws nothing, so callers must test the results. Raster
 * placement builds on these conversions: it nests blend, opacity and transform around one image
 * and pops only what was pushed.
 */
#include "pdf/walk_context.h"

#include <algorithm>
#include <cmath>

#include "base/hash.h"

namespace brendosta::pdf {
namespace {

// NaN is caught first because clamping leaves it NaN, and converting that to an integer is
// undefined. Infinities clamp to the ends; 0.5 gives 127.5 and rounds to 128.
std::uint8_t channel(float c) {
    if (std::isnan(c)) return 0;
    return static_cast<std::uint8_t>(std::round(std::clamp(double(c), 0.0, 1.0) * 255));
}

// Black takes the whole part the three channels share, so at least one of the other inks is zero.
// For 255, 128, 0, k is 0 and the result is 0, 127, 255, 0.
std::array<std::uint8_t, 4> cmyk_of(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double k = 1 - std::max({r, g, b});
    // Without this the division by 1 - k would be by zero. Only pure black gets here: a brightest
    // channel of 1 already gives k of about 0.996.
    if (k >= 0.999999) return {0, 0, 0, 255};
    auto part = [&](double v) {
        return static_cast<std::uint8_t>(std::round(std::clamp((1 - v - k) / (1 - k), 0.0, 1.0) * 255));
    };
    return {part(r), part(g), part(b), static_cast<std::uint8_t>(std::round(k * 255))};
}

}  // namespace

Color device_color(const model::Color& c, bool cmyk) {
    const std::uint8_t r = channel(c.r), g = channel(c.g), b = channel(c.b);
    if (!cmyk) return Color{false, {r, g, b, 0}};
    return Color{true, cmyk_of(r, g, b)};
}

// None means that no blend needs pushing. PDF has no plusDarker or plusLighter, so these take
// Multiply and Screen as the nearest modes.
std::optional<BlendMode> pdf_blend_mode(model::BlendMode blend) {
    using B = model::BlendMode;
    switch (blend) {
        case B::passThrough:
        case B::normal:
            return std::nullopt;
        case B::darken:
            return BlendMode::Darken;
        case B::multiply:
        case B::plusDarker:
            return BlendMode::Multiply;
        case B::colorBurn:
            return BlendMode::ColorBurn;
        case B::lighten:
            return BlendMode::Lighten;
        case B::screen:
        case B::plusLighter:
            return BlendMode::Screen;
        case B::colorDodge:
            return BlendMode::ColorDodge;
        case B::overlay:
            return BlendMode::Overlay;
        case B::softLight:
            return BlendMode::SoftLight;
        case B::hardLight:
            return BlendMode::HardLight;
        case B::difference:
            return BlendMode::Difference;
        case B::exclusion:
            return BlendMode::Exclusion;
        case B::hue:
            return BlendMode::Hue;
        case B::saturation:
            return BlendMode::Saturation;
        case B::color:
            return BlendMode::Color;
        case B::luminosity:
            return BlendMode::Luminosity;
    }
    return std::nullopt;
}

std::optional<Path> to_writer_path(const geom::Path& path) {
    if (path.els.empty()) return std::nullopt;
    // The test runs on the doubles, before they are narrowed to float. One bad point rejects the
    // whole path, not just its segment.
    auto ok = [](geom::Point p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e9 && std::fabs(p.y) < 1e9;
    };
    Path out;
    out.segs.reserve(path.els.size());
    // The start of the current subpath, which is where the current point returns after a close.
    float mx = 0, my = 0;
    bool have_move = false;
    bool after_close = false;
    auto add = [&](PathSeg::Op op, std::initializer_list<geom::Point> pts) {
        PathSeg s;
        s.op = op;
        std::size_t i = 0;
        for (geom::Point p : pts) {
            s.p[i++] = float(p.x);
            s.p[i++] = float(p.y);
        }
        out.segs.push_back(s);
    };
    auto restart = [&] {
        if (after_close && have_move) {
            PathSeg s;
            s.op = PathSeg::Op::move;
            s.p[0] = mx, s.p[1] = my;
            out.segs.push_back(s);
        }
        after_close = false;
    };
    for (const geom::PathEl& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            if (!ok(m->p)) return std::nullopt;
            // Of several moves in a row only the last is kept, as the earlier ones start nothing.
            if (!out.segs.empty() && out.segs.back().op == PathSeg::Op::move) out.segs.pop_back();
            add(PathSeg::Op::move, {m->p});
            mx = float(m->p.x), my = float(m->p.y);
            have_move = true;
            after_close = false;
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            if (!ok(l->p)) return std::nullopt;
            restart();
            add(PathSeg::Op::line, {l->p});
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            if (!ok(q->c) || !ok(q->p)) return std::nullopt;
            restart();
            add(PathSeg::Op::quad, {q->c, q->p});
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            if (!ok(c->c1) || !ok(c->c2) || !ok(c->p)) return std::nullopt;
            restart();
            add(PathSeg::Op::cubic, {c->c1, c->c2, c->p});
        } else {
            if (after_close) continue;
            add(PathSeg::Op::close, {});
            after_close = true;
        }
    }
    if (!path_drawable(out)) return std::nullopt;
    return out;
}

// A double beyond float's range has no defined conversion, so check with affine_usable first, as
// place_raster_image does.
Matrix to_matrix(const geom::Affine& m) {
    return {float(m.a), float(m.b), float(m.c), float(m.d), float(m.e), float(m.f)};
}

bool affine_usable(const geom::Affine& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        if (!std::isfinite(v) || std::fabs(v) >= 1e9) return false;
    return true;
}

geom::Affine invert_affine(const geom::Affine& m) {
    return m.inverse();
}

geom::Affine compose_affine(const geom::Affine& outer, const geom::Affine& inner) {
    return outer * inner;
}

std::optional<ImageRef> image_from_pixels(Writer& writer, bool cmyk, std::span<const std::uint8_t> rgba,
                                          std::uint32_t width, std::uint32_t height) {
    const std::size_t n = std::size_t{width} * height;
    // A buffer whose size does not match, or a refusal by the CMYK call, falls through to the RGBA
    // call, which makes its own size check.
    if (cmyk && !rgba.empty() && rgba.size() == n * 4) {
        std::vector<std::uint8_t> colour(n * 4), alpha(n);
        bool opaque = true;
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = cmyk_of(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
            std::copy(c.begin(), c.end(), colour.begin() + i * 4);
            alpha[i] = rgba[i * 4 + 3];
            opaque = opaque && alpha[i] == 255;
        }
        // An empty alpha tells the writer to make no soft mask.
        if (opaque) alpha.clear();
        // Hashed from the source pixels, so repeated images can share one object. The writer
        // compares the bytes as well before it reuses one.
        base::SipHasher13 h(0, 0);
        h.write_u64(rgba.size());
        h.write(rgba.data(), rgba.size());
        if (auto img = writer.image_from_cmyk(colour, alpha, width, height, h.finish())) return img;
    }
    return writer.image_from_rgba(rgba, width, height);
}

void place_raster_image(const PdfWalkContext& context, Writer& writer, const PlacedImage& image,
                        double opacity, model::BlendMode blend) {
    if (image.pixel_width == 0 || image.pixel_height == 0) return;
    // The rightmost factor applies first: pixels scale to the box, move to its corner, then go to
    // the page. A 200 pixel image in a box from 10 to 110 scales by 0.5, so pixel 200 lands at
    // 110. The zero check above keeps the division defined.
    const geom::Affine t = context.page_transform * geom::Affine::translate(image.x0, image.y0) *
                           geom::Affine::scale((image.x1 - image.x0) / image.pixel_width,
                                               (image.y1 - image.y0) / image.pixel_height);
    if (!affine_usable(t)) return;
    const auto mode = pdf_blend_mode(blend);
    // Each push may fail, so its result is kept and decides whether there is a matching pop, made
    // in reverse order below.
    const bool blended = mode && writer.push_blend(*mode);
    if (!std::isfinite(opacity)) opacity = 0;
    const bool faded = opacity < 1 && writer.push_opacity(float(std::clamp(opacity, 0.0, 1.0)));
    if (writer.push_transform(to_matrix(t))) {
        writer.draw_image(image.image, image.pixel_width, image.pixel_height);
        writer.pop();
    }
    if (faded) writer.pop();
    if (blended) writer.pop();
}

}  // namespace brendosta::pdf
