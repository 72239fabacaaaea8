/*
 * Turns a short text in a given style into a small image and remembers the outcome.
 * font_preview_image ties the steps together: it hashes what affects the pixels, asks the cache,
 * and on a miss spends one unit of the caller's budget to render, upload and store. The cache
 * takes its lock separately for each operation, so two steps in a row are not one atomic step.
 * preview_placement later works out, in points, where an image lands and which part of its texture
 * shows.
 */
#include "ui/panels/font_picker/font_previews.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/hash.h"
#include "base/unicode.h"
#include "model/document.h"
#include "model/text_format.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "text/font_queries.h"
#include "text/layout_cache.h"

namespace brendosta::ui {

std::uint64_t font_preview_key(const model::TextStyle& style, std::string_view text, float ppp) {
    base::SipHasher13 h;
    const auto str = [&](std::string_view s) {
        // The length goes in before the characters so that neighbouring fields cannot run
        // together: family "AB" with style "C" and family "A" with style "BC" feed different
        // bytes.
        h.write_u64(s.size());
        h.write(s);
    };
    str(style.font_family);
    str(style.font_style);
    h.write_f64(style.font_size);
    str(text);
    h.write_f32(ppp);
    // Hashed through their written form, so two values that are formatted alike share one preview.
    str(model::format_line_height(style.line_height));
    str(model::format_letter_spacing(style.letter_spacing));
    h.write_u8(static_cast<std::uint8_t>(style.decoration));
    h.write_u8(static_cast<std::uint8_t>(style.text_case));
    for (const auto& [tag, v] : style.variations) {
        str(tag);
        h.write_f64(v);
    }
    return h.finish();
}

std::optional<PreviewPixels> render_font_preview(const model::TextStyle& style, std::string_view text,
                                                 float ppp) {
    model::Document doc;
    doc.name = "preview";
    const model::NodeId page = model::add_page(doc, "Page 1");
    model::TextData data;
    data.characters = std::string(text);
    data.style = style;
    // The 1 × 1 size is provisional: the natural size can be measured only once the text sits in a
    // node.
    model::Node node = model::new_node(doc.next_id, model::Text{data}, "preview", 1, 1);
    const std::optional<text::NaturalSize> size = text::measure_text_node(node);
    // Infinite or NaN sizes stop here, since clamping would not turn a NaN into a usable size.
    if (!size || !std::isfinite(size->width) || !std::isfinite(size->height)) return std::nullopt;
    node.width = std::clamp(size->width, 1.0, 400.0);
    node.height = std::clamp(size->height, 1.0, 60.0);
    const auto id = model::insert_node(doc, std::move(node), page);
    if (!id) return std::nullopt;
    const double scale = std::clamp(static_cast<double>(ppp), 1.0, 3.0);
    const std::optional<render::Pixmap> pixmap = render::render_node_image(doc, *id, scale);
    if (!pixmap || pixmap->width == 0 || pixmap->height == 0) return std::nullopt;
    PreviewPixels out;
    out.width = pixmap->width;
    out.height = pixmap->height;
    // PreviewPixels promises straight alpha, while the renderer's pixmap is premultiplied.
    out.rgba = render::unpremultiply_pixels(*pixmap);
    // The cast comes first so that the product is computed in size_t rather than in 32 bits. An
    // upload relies on the buffer matching width and height.
    if (out.rgba.size() != static_cast<std::size_t>(out.width) * out.height * 4) return std::nullopt;
    return out;
}

std::optional<std::optional<PreviewImage>> FontPreviewCache::lookup(std::uint64_t key) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // A stored "no image" comes back as a filled outer optional holding an empty one, which the
    // caller can tell from a miss.
    return it->second;
}

void FontPreviewCache::store(std::uint64_t key, std::optional<PreviewImage> image) {
    std::lock_guard lock(mutex_);
    // The size is tested before inserting and with a strict comparison, so 2001 entries can be
    // held. The next store then starts afresh, even for a key already present.
    if (entries_.size() > kMaxFontPreviews) entries_.clear();
    entries_.insert_or_assign(key, image);
}

std::size_t FontPreviewCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void FontPreviewCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

FontPreviewCache& font_preview_cache(ui_support::WidgetMemory& memory) {
    return *memory.shared<FontPreviewCache>(ui_support::key_id("font_previews"));
}

std::optional<PreviewImage> font_preview_image(FontPreviewCache& cache, const model::TextStyle& style,
                                               std::string_view text, float ppp, int& budget,
                                               const PreviewServices& services) {
    const std::uint64_t key = font_preview_key(style, text, ppp);
    // A remembered failure also returns here, without touching the budget.
    if (const auto hit = cache.lookup(key)) return *hit;
    // Nothing is stored when the budget is spent, so the next frame misses again and can render
    // the sample then.
    if (budget <= 0) {
        if (services.request_repaint) services.request_repaint();
        return std::nullopt;
    }
    // The budget belongs to the caller, so calls sharing one variable are limited together. A
    // render that fails has used its unit too.
    --budget;
    // Rendered without the lock: only looking up and storing hold it.
    std::optional<PreviewImage> image;
    if (const auto pixels = services.render ? services.render(style, text, ppp) : std::nullopt)
        if (services.upload)
            if (const auto texture = services.upload(*pixels))
                image = PreviewImage{*texture, pixels->width, pixels->height};
    // Failures are stored as well; otherwise a sample that cannot be drawn would use up budget in
    // frame after frame.
    cache.store(key, image);
    return image;
}

PreviewPlacement preview_placement(const PreviewImage& image, float ppp, float x, float y, float max_width,
                                   float max_height) {
    // The floor of half a pixel per point keeps the divisions below away from zero.
    const float p = std::max(ppp, 0.5f);
    const float nw = static_cast<float>(image.width) / p, nh = static_cast<float>(image.height) / p;
    // Negative room counts as none, giving an empty rectangle instead of a reversed one.
    const float w = std::min(nw, std::max(max_width, 0.0f)), h = std::min(nh, std::max(max_height, 0.0f));
    PreviewPlacement out;
    // A 120 × 30 point image limited to 90 × 15 gets u1 = 0.75, v0 = 0.25 and v1 = 0.75: the right
    // quarter goes, and a quarter each at top and bottom.
    out.u1 = w / std::max(nw, 1.0f);
    out.v0 = std::max(0.0f, (nh - h) * 0.5f / std::max(nh, 1.0f));
    out.v1 = out.v0 + h / std::max(nh, 1.0f);
    out.x0 = x;
    out.x1 = x + w;
    out.y0 = y - h / 2;
    out.y1 = y + h / 2;
    out.width = w;
    return out;
}

double sample_font_size(double font_size, double max_size) {
    // The upper limit is applied last and wins over the floor of 6: a size of 4 with a limit of 5
    // gives 5.
    return std::min(std::max(font_size, 6.0), max_size);
}

std::optional<model::TextStyle> family_name_preview_style(std::string_view family, double size) {
    const std::vector<std::string> styles = text::family_styles(family);
    if (styles.empty()) return std::nullopt;
    auto chosen = std::find_if(styles.begin(), styles.end(),
                               [](const std::string& s) { return base::ascii_iequal(s, "regular"); });
    if (chosen == styles.end()) chosen = styles.begin();
    const auto face = text::resolve_font(family, *chosen);
    if (!face || !*face || !base::ascii_iequal((*face)->family, family)) return std::nullopt;
    // The name is its own sample, so a symbol font that lacks the letters of its name gets no
    // preview style.
    for (char32_t c : base::decode_utf8(family)) {
        if (c == U' ') continue;
        if (!text::face_covers_char(**face, static_cast<std::uint32_t>(c))) return std::nullopt;
    }
    model::TextStyle style = model::default_text_style();
    style.font_family = std::string(family);
    style.font_style = *chosen;
    style.font_size = size;
    return style;
}

}  // namespace brendosta::ui
