/*
 * Turns an image paint into a shader that samples decoded pixels. image_shader tries an animation
 * frame first when the time is above 0, then learns the image's size, swaps one past the limits
 * for a grey fill and a note, and otherwise decodes at the level and border from
 * choose_image_level. Placement is worked out by image_paint_transform in full-size image pixels,
 * so a reduced or bordered pixmap needs its own correction on top. Predecoding calls
 * choose_image_level too, and its cached results are found when both sides arrive at the same
 * level and border.
 */
#include "render/image_shader.h"

#include <algorithm>
#include <cmath>

#include "render/codecs/animation.h"
#include "render/codecs/image_cache.h"
#include "render/codecs/image_decode.h"
#include "render/image_notes.h"

namespace brendosta::render {

namespace {

// Brings any rotation into 0..3. The remainder of a negative number is negative in C++, so -1
// becomes -1, then 3, and stays 3; 5 becomes 1.
int quarter_turns(std::int32_t rotation) {
    return int(((rotation % 4) + 4) % 4);
}

// Rotation by whole quarter turns about the image centre, moved back to start at the origin. Exact
// sines and cosines, so a turned image lands on whole pixels.
geom::Affine rotation_about_centre(int q, double w, double h, double& rotated_w, double& rotated_h) {
    static constexpr double kCos[4] = {1, 0, -1, 0};
    static constexpr double kSin[4] = {0, 1, 0, -1};
    rotated_w = q % 2 == 0 ? w : h;
    rotated_h = q % 2 == 0 ? h : w;
    // Read right to left: the image centre goes to the origin, the turn is made, and the centre
    // goes to the middle of the turned box. A 4×2 image turned once fills 2×4, its centre moving
    // from (2, 1) to (1, 2).
    const geom::Affine rotate{kCos[q], kSin[q], -kSin[q], kCos[q], 0, 0};
    return geom::Affine::translate(rotated_w / 2, rotated_h / 2) * rotate *
           geom::Affine::translate(-w / 2, -h / 2);
}

// Whether the effective crop shows the image's edge inside the box (or turns it).
bool crop_shows_edge(const model::ImagePaint& paint, double w, double h, double box_width,
                     double box_height) {
    const geom::Affine c = model::image_crop_transform(paint, w, h, box_width, box_height);
    // A turn or skew counts as showing an edge without working out where the corners fall.
    if (c.b != 0 || c.c != 0) return true;
    auto covers = [](double scale, double offset) {
        // The crop maps the box's 0..1 to the image's 0..1, so this solves for where the image
        // begins and ends in the box. Scale 0.5 with offset 0.25 gives -0.5..1.5, which covers it;
        // scale 2 with offset -0.5 gives 0.25..0.75, which leaves edges showing. A negative scale
        // mirrors the image, hence the swap.
        double lo = -offset / scale, hi = (1 - offset) / scale;
        if (lo > hi) std::swap(lo, hi);
        return lo <= 0 && hi >= 1;
    };
    return !(covers(c.a, c.e) && covers(c.d, c.f));
}

bool wants_border(const model::ImagePaint& paint, double w, double h, double box_width, double box_height) {
    // Fit can leave part of the box empty, so the image needs a transparent edge to fade into.
    // Fill reaches every side of the box, and a border on a tile would put gaps between the
    // repeats.
    switch (paint.scale_mode) {
        case model::ImageScaleMode::fit:
            return true;
        case model::ImageScaleMode::fill:
        case model::ImageScaleMode::tile:
            return false;
        case model::ImageScaleMode::crop:
            return crop_shows_edge(paint, w, h, box_width, box_height);
    }
    return false;
}

// The grey an image too large to draw shows as.
constexpr float kPlaceholderGrey = 0.85f;

const model::StoredImage* image_record(const model::Document& doc, const std::string& hash) {
    return doc.images.find(hash);
}

// An animation frame (never the first) at its full size.
std::optional<Shader> frame_shader(const model::ImagePaint& paint, SharedPixmap frame, double box_width,
                                   double box_height, float opacity) {
    // Read before `frame` may be replaced by its padded copy, whose sides are 2 pixels longer.
    const double w = frame->width, h = frame->height;
    PatternShader s;
    s.transform = image_paint_transform(paint, w, h, box_width, box_height);
    s.spread = paint.scale_mode == model::ImageScaleMode::tile ? Spread::repeat : Spread::pad;
    s.sampling = Sampling::bicubic;
    s.opacity = opacity;
    if (wants_border(paint, w, h, box_width, box_height)) {
        auto padded = pad_pixmap(*frame);
        if (!padded) return std::nullopt;
        // The frame is shared and const, so the border goes on a new pixmap and other holders of
        // the frame are unaffected.
        frame = std::make_shared<const Pixmap>(std::move(*padded));
        // The border puts the image's first pixel at (1, 1); this takes it back to the origin
        // before placement.
        s.transform = s.transform * geom::Affine::translate(-1, -1);
    }
    s.pixmap = std::move(frame);
    return s;
}

}  // namespace

geom::Affine image_paint_transform(const model::ImagePaint& paint, double image_width, double image_height,
                                   double box_width, double box_height) {
    const double w = std::max(image_width, 1.0), h = std::max(image_height, 1.0);
    double rw = w, rh = h;
    const geom::Affine r = rotation_about_centre(quarter_turns(paint.rotation), w, h, rw, rh);
    switch (paint.scale_mode) {
        case model::ImageScaleMode::fill:
        case model::ImageScaleMode::fit: {
            // Scales are measured against the turned sides. A 400×200 image in a 100×100 box has
            // sx 0.25 and sy 0.5: fill takes 0.5 and draws 200×100 from x = -50, fit takes 0.25
            // and draws 100×50 from y = 25.
            const double sx = box_width / rw, sy = box_height / rh;
            double s = paint.scale_mode == model::ImageScaleMode::fill ? std::max(sx, sy) : std::min(sx, sy);
            // min and max give different answers for NaN depending on argument order, so that case
            // is settled here.
            if (std::isnan(sx) || std::isnan(sy)) s = sx;
            return geom::Affine::translate((box_width - s * rw) / 2, (box_height - s * rh) / 2) *
                   geom::Affine::scale(s, s) * r;
        }
        case model::ImageScaleMode::crop: {
            const geom::Affine crop = model::image_crop_transform(paint, w, h, box_width, box_height);
            // Read right to left: turn the image, shrink it to a unit square, undo the crop,
            // stretch to the box. The inverse is needed because the crop maps from box to image.
            return geom::Affine::scale(box_width, box_height) * crop.inverse() *
                   geom::Affine::scale(1 / rw, 1 / rh) * r;
        }
        case model::ImageScaleMode::tile: {
            // Tiles ignore the box size and start at its origin; a scale that is zero, negative or
            // not finite counts as 1.
            const double k = std::isfinite(paint.scale) && paint.scale > 0 ? paint.scale : 1.0;
            return geom::Affine::scale(k, k) * r;
        }
    }
    return r;
}

std::optional<ImageLevel> choose_image_level(const model::ImagePaint& paint, std::uint32_t image_width,
                                             std::uint32_t image_height, double box_width, double box_height,
                                             double device_scale) {
    if (image_width == 0 || image_height == 0) return std::nullopt;
    const geom::Affine t = image_paint_transform(paint, image_width, image_height, box_width, box_height);
    // Device pixels drawn per image pixel, averaged over both directions.
    const double j = std::sqrt(std::fabs(t.a * t.d - t.c * t.b)) * device_scale;
    ImageLevel out;
    if (std::isfinite(j) && j > 0 && j <= 0.5) {
        // Each level halves the sides. For j = 0.2, log2(5) is about 2.32, so level 2 is taken: a
        // quarter of the size, still no coarser than the 0.2 needed.
        const double l = std::floor(std::log2(1 / j));
        // The loop below then steps back for small images: 40×10 at level 4 would have a longer
        // side of 2, so it drops to level 3, where that side is 5.
        out.level = unsigned(std::clamp(l, 0.0, double(kMaxImageLevel)));
        // A reduced image keeps a longer side of at least 4 pixels.
        while (out.level > 0 && std::max(image_width >> out.level, image_height >> out.level) <= 3)
            --out.level;
    }
    out.padded = wants_border(paint, image_width, image_height, box_width, box_height);
    return out;
}

std::optional<Shader> image_shader(const model::ImagePaint& paint, double box_width, double box_height,
                                   double device_scale, const model::Document& doc, double time,
                                   float opacity) {
    const model::StoredImage* record = image_record(doc, paint.image);
    const bool wide = doc.color_profile == model::ColorProfile::displayP3;
    if (time > 0) {
        // With no frame for this time, the still image below is drawn instead.
        if (SharedPixmap frame = animated_image_frame(paint.image, record, paint.filters, wide, time))
            return frame_shader(paint, std::move(frame), box_width, box_height, opacity);
    }
    // The size from the record, else from the image's header: a full decode only to learn the size
    // would cost the whole image's memory at level 0.
    auto size = image_pixel_size(paint.image, record);
    if (!size) {
        // No readable header: only a decode (or the cache, without a record) can tell.
        SharedPixmap full = decode_image(paint.image, record, paint.filters, wide);
        if (!full || !full->valid()) return std::nullopt;
        size = std::pair{full->width, full->height};
    }
    const auto [w, h] = *size;
    // Past what the decoders take: a plain placeholder where the image would be, and a note.
    if (image_too_large_to_draw(w, h)) {
        record_left_out_image(paint.image, w, h);
        return SolidShader{model::Color{kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey, opacity}};
    }
    const auto level = choose_image_level(paint, w, h, box_width, box_height, device_scale);
    if (!level) return std::nullopt;
    // The level and border are part of the cache key, so a matching predecoded image is found
    // here.
    SharedPixmap image = decode_image(paint.image, record, paint.filters, wide, level->level, level->padded);
    if (!image || !image->valid()) return std::nullopt;
    const double p = level->padded ? 1 : 0;
    // The border's two pixels are taken off to get the decoded image's own size. If a
    // 1000-pixel-wide image comes back 252 wide with its border, dx is 250 and the x scale below
    // is 4.
    double dx = double(image->width) - 2 * p, dy = double(image->height) - 2 * p;
    if (!(dx > 0)) dx = 1;
    if (!(dy > 0)) dy = 1;
    PatternShader s;
    // Scaling by the real size ratio, not by a power of two, keeps the image filling its place
    // when a reduced side was rounded.
    s.transform =
        image_paint_transform(paint, w, h, box_width, box_height) * geom::Affine::scale(w / dx, h / dy);
    // Multiplied last, so it applies first, while coordinates are still in decoded pixels.
    if (level->padded) s.transform = s.transform * geom::Affine::translate(-1, -1);
    s.pixmap = std::move(image);
    s.spread = paint.scale_mode == model::ImageScaleMode::tile ? Spread::repeat : Spread::pad;
    s.sampling = Sampling::bicubic;
    s.opacity = opacity;
    return s;
}

}  // namespace brendosta::render
