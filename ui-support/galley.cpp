/*
 * Shapes interface text, places its glyphs as atlas quads and keeps the results in a cache limited
 * by entry count and by bytes. A look-up tries the slot for the text's address, then the hash
 * index, and only then builds: shape_text gives a layout in points and build_galley turns it into
 * quads at the key's scale. The index and the recent slots both hold iterators into the recency
 * list, so an entry has to leave them before its list node goes. Text shaped on another thread
 * comes in through a thread-local offer that shape_text picks up during an ordinary look-up.
 */
#include "ui-support/galley.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>

#include "base/unicode.h"
#include "model/text.h"
#include "text/layout_cache_hook.h"
#include "text/layout_driver.h"
#include "text/text_itemise.h"
#include "ui-support/galley_shaping.h"

namespace brendosta::ui_support {
namespace {

// The semibold and brand families share the proportional name; shape_text tells them apart by
// style.
const char* family_name(FontFamily f) {
    switch (f) {
        case FontFamily::proportional:
        case FontFamily::semibold:
        case FontFamily::brand:
            return "Inter";
        case FontFamily::monospace:
            return "Liberation Mono";
    }
    return "Inter";
}

// Characters whose advance is the text module's own whatever the hook says.
bool keeps_shaper_advance(char32_t c) {
    return c == U'\t' || c == U'\u2009' || c == U'\u202F';
}

}  // namespace

// The pointer goes into the faces vector, so a later add may invalidate it.
const text::SharedFace* UiFontSet::face(std::string_view key) const {
    for (const Entry& e : faces)
        if (e.key == key) return &e.face;
    return nullptr;
}

bool UiFontSet::add(std::string key, text::SharedFace f) {
    if (!f || has(key)) return false;
    faces.push_back({std::move(key), std::move(f)});
    return true;
}

// Null for monospace: shape_text then passes no faces of its own and the text module chooses.
const std::vector<std::string>* UiFontSet::family(FontFamily f) const {
    switch (f) {
        case FontFamily::proportional:
            return &proportional;
        case FontFamily::semibold:
            return &semibold;
        case FontFamily::brand:
            return &brand;
        case FontFamily::monospace:
            return nullptr;
    }
    return nullptr;
}

// Span colours are left out of the hash but still compared by KeyEqual, so keys that differ only
// there collide and stay separate entries. A field added here must also be part of the comparison,
// or equal keys could hash differently.
std::size_t GalleyCache::KeyHash::operator()(const GalleyKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.family));
    mix(std::hash<float>{}(k.size));
    mix((std::size_t{k.colour.r} << 24) | (std::size_t{k.colour.g} << 16) | (std::size_t{k.colour.b} << 8) |
        k.colour.a);
    mix(std::hash<float>{}(k.wrap_width));
    mix(std::hash<float>{}(k.ppp));
    for (const GalleySpan& span : k.spans)
        mix((std::size_t{span.start} << 32) ^ span.end);
    return h;
}

// Goes through the view's hash, because finding by view only works when a key and its view hash
// alike.
std::size_t GalleyCache::KeyHash::operator()(const GalleyKey& k) const {
    return (*this)(GalleyKeyView{k.text, k.family, k.size, k.colour, k.wrap_width, k.ppp, k.spans});
}

// The four-iterator std::equal also compares the lengths, so a key whose spans are a prefix of the
// other's does not match.
bool GalleyCache::KeyEqual::operator()(const GalleyKeyView& a, const GalleyKey& b) const {
    return a.text == b.text && a.family == b.family && a.size == b.size && a.colour == b.colour &&
           a.wrap_width == b.wrap_width && a.ppp == b.ppp &&
           std::equal(a.spans.begin(), a.spans.end(), b.spans.begin(), b.spans.end());
}

namespace {

bool shapes_nothing(const GalleyKey& key) {
    // The size test is negated so that NaN fails it as well.
    return key.text.empty() || !std::isfinite(key.size) || !(key.size > 0);
}

// A text shaped elsewhere that adopt_shaped_galley is putting into a cache on this thread.
thread_local const ShapedGalleyText* t_offered = nullptr;

// Colour and pixels per point are left out: the layout is in points and carries no text colour, so
// one layout serves several galleys.
bool same_shaping(const GalleyKey& a, const GalleyKey& b) {
    return a.text == b.text && a.family == b.family && a.size == b.size && a.wrap_width == b.wrap_width &&
           a.spans == b.spans;
}

text::SharedTextLayout shape_text(const GalleyKey& key, const UiFontSet* fonts) {
    // An offer counts only for the same font set object and the same shaping fields; anything else
    // is shaped here as usual.
    if (const ShapedGalleyText* offered = t_offered;
        offered && offered->layout && offered->fonts.get() == fonts && same_shaping(offered->key, key))
        return offered->layout;
    if (shapes_nothing(key)) return std::make_shared<text::TextLayout>();
    model::TextData data;
    data.characters = key.text;
    data.style.font_family = family_name(key.family);
    data.style.font_style =
        key.family == FontFamily::semibold || key.family == FontFamily::brand ? "SemiBold" : "Regular";
    // The font set's lists: the key's family, and semibold for the spans.
    auto faces_of = [&](FontFamily family) {
        // Stays empty when no listed key has a face, and the style is then not given at all.
        // Otherwise the first face found is the primary and the later ones are fallbacks in list
        // order.
        std::optional<text::StyleFaces> out;
        if (const std::vector<std::string>* list = fonts ? fonts->family(family) : nullptr) {
            for (const std::string& k : *list) {
                const text::SharedFace* f = fonts->face(k);
                if (!f || !*f) continue;
                if (!out) {
                    out.emplace();
                    out->primary = *f;
                } else {
                    out->fallback.push_back(*f);
                }
            }
        }
        return out;
    };
    text::GivenFaces given;
    if (std::optional<text::StyleFaces> own = faces_of(key.family))
        given.by_style.emplace_back(data.style.font_style, std::move(*own));
    // Semibold faces are added only beside faces of the key's own, so spans in a monospace text do
    // not get the proportional design. A key that is semibold already has this style from the step
    // above.
    if (!key.spans.empty() && !given.by_style.empty() && data.style.font_style != "SemiBold")
        if (std::optional<text::StyleFaces> bold = faces_of(FontFamily::semibold))
            given.by_style.emplace_back("SemiBold", std::move(*bold));
    data.style.font_size = key.size;
    // A zero, negative or non-finite width means no wrapping, and the layout is then given 0 as
    // its width.
    const bool wrap = std::isfinite(key.wrap_width) && key.wrap_width > 0;
    if (wrap) data.auto_resize = model::TextAutoResize::height;
    for (const GalleySpan& span : key.spans) {
        // An empty or reversed span would make a run without characters.
        if (span.end <= span.start) continue;
        model::TextStyle bold = data.style;
        bold.font_style = "SemiBold";
        data.runs.push_back({span.start, span.end, std::move(bold)});
    }
    return std::make_shared<text::TextLayout>(text::shape_and_break_lines(
        data, wrap, wrap ? key.wrap_width : 0, false, 0, text::global_font_store(), &given));
}

}  // namespace

ShapedGalleyText shape_galley_text(GalleyKey key, SharedFontSet fonts) {
    // The generation is read before shaping starts: if fonts change meanwhile, the older number
    // makes adopt_shaped_galley turn the layout down.
    ShapedGalleyText out{std::move(key), std::move(fonts), text::layout_cache_generation(), nullptr};
    out.layout = shape_text(out.key, out.fonts.get());
    return out;
}

void adopt_shaped_galley(GalleyCache& cache, const ShapedGalleyText& shaped, Colour colour, float ppp) {
    // Font sets are compared by identity, not by content, so a rebuilt set with the same faces
    // still refuses the layout.
    if (!shaped.layout || shaped.fonts != cache.fonts() ||
        shaped.font_generation != text::layout_cache_generation())
        return;
    GalleyKey key = shaped.key;
    key.colour = colour;
    key.ppp = ppp;
    // The cache's own look-up: held, it is only found; else its build takes the offered layout.
    t_offered = &shaped;
    (void)cache.get(key);
    // The offer points at the caller's object and must not be seen by later shaping on this
    // thread.
    t_offered = nullptr;
}

// Walks the layout line by line, asks the advance hook for each glyph it may answer for, and
// carries the difference along the line. The atlas then gives the glyph's cell for the resulting
// pen position. Asking the atlas may rasterise and add pages, so this belongs on the thread that
// owns the atlas.
SharedGalley build_galley(const GalleyKey& key, GlyphAtlas& atlas, const GlyphHooks& hooks,
                          const UiFontSet* fonts) {
    auto galley = std::make_shared<Galley>();
    galley->key = key;
    const float ppp = std::isfinite(key.ppp) && key.ppp > 0 ? key.ppp : 1.0f;
    text::SharedTextLayout layout = shape_text(key, fonts);
    // Rows, width and height stay zero, and the empty layout is kept so that readers still find
    // one.
    if (shapes_nothing(key)) {
        galley->layout = std::move(layout);
        return galley;
    }
    galley->rows = layout->lines.size();
    galley->height = static_cast<float>(layout->height);

    // Clusters and spans count characters, not bytes, so the UTF-8 text is decoded before it is
    // indexed.
    const std::u32string chars = base::decode_utf8(key.text);
    const GlyphAdvanceHook advance_hook = hooks.advance_hook();
    const float side = static_cast<float>(kAtlasPageSide);
    float widest = 0;
    for (const text::LayoutLine& line : layout->lines) {
        double shift = 0;  // how far hooked advances moved this glyph from the shaper's place, points
        double line_right = line.x;
        for (unsigned gi = line.glyph_start; gi < line.glyph_end && gi < layout->glyphs.size(); ++gi) {
            const text::LayoutGlyph& g = layout->glyphs[gi];
            const text::FontFace* face = g.face();
            double advance = g.advance;
            // The hook is told bytes, face index, glyph and size but no variation coordinates, so
            // a varied face keeps the shaper's advance.
            const bool plain = face && face->data && g.coords()->empty();
            const char32_t first = g.cluster_start < chars.size() ? chars[g.cluster_start] : 0;
            if (advance_hook && plain && !keeps_shaper_advance(first)) {
                if (auto a = advance_hook(face->data->bytes, face->index, g.glyph_id,
                                          static_cast<float>(g.font_size() * ppp)))
                    if (std::isfinite(*a)) advance = static_cast<double>(*a) / ppp;
            }
            const double pen_x = g.x + shift;
            GalleyGlyph out;
            out.cluster_start = g.cluster_start;
            out.cluster_end = g.cluster_end;
            out.rtl = g.rtl;
            // The first character of the cluster decides: a ligature that begins inside a span is
            // tinted whole, even if it ends outside.
            for (const GalleySpan& span : key.spans)
                if (g.cluster_start >= span.start && g.cluster_start < span.end) {
                    out.tinted = true;
                    out.tint = span.colour;
                }
            out.pen_x0 = static_cast<float>(pen_x);
            out.pen_x1 = static_cast<float>(pen_x + advance);
            line_right = std::max(line_right, pen_x + advance);
            // If the shaper gave 6.3 points and the hook 13 pixels at scale 2, the advance is 6.5
            // and the rest of the line moves 0.2 to the right.
            shift += advance - g.advance;
            if (face) {
                // Quarter-pixel phases across, whole pixels down.
                const double quarters = std::round(pen_x * ppp * kSubpixelPhases);
                // With four phases, a pen at 10.3 pixels is 41 quarters: pixel 10, phase 1. At
                // 10.9 it is 44 quarters, which carries to pixel 11, phase 0. Floor rather than
                // truncation keeps the phase from going negative: -0.3 gives pixel -1, phase 3.
                const double whole = std::floor(quarters / kSubpixelPhases);
                const int phase = static_cast<int>(quarters - whole * kSubpixelPhases);
                const double baseline = std::round(g.y * ppp);
                // A null or empty answer leaves the quad at zero size.
                if (const AtlasGlyph* a =
                        atlas.glyph(*face, g.font ? g.font->coords : text::NormCoords{}, g.glyph_id,
                                    static_cast<float>(g.font_size() * ppp), phase);
                    a && !a->empty()) {
                    // The bearings are whole pixels from the pen's pixel, so the box lands on the
                    // pixel grid and texels map one to one.
                    out.x0 = static_cast<float>((whole + a->left) / ppp);
                    out.y0 = static_cast<float>((baseline + a->top) / ppp);
                    out.x1 = out.x0 + static_cast<float>(a->width) / ppp;
                    out.y1 = out.y0 + static_cast<float>(a->height) / ppp;
                    out.u0 = static_cast<float>(a->x) / side;
                    out.v0 = static_cast<float>(a->y) / side;
                    out.u1 = static_cast<float>(a->x + a->width) / side;
                    out.v1 = static_cast<float>(a->y + a->height) / side;
                    out.page = a->page;
                    out.colour = a->colour;
                }
            }
            // Glyphs without a cell, such as spaces, are kept too, since their clusters and
            // advance spans still describe the text.
            galley->glyphs.push_back(out);
        }
        widest = std::max(widest, static_cast<float>(line_right));
    }
    galley->width = std::max(widest, 0.0f);
    galley->layout = std::move(layout);
    return galley;
}

// Counts reserved capacity rather than used length. The cache adds this number on insertion and
// subtracts it on eviction, so it must come out the same both times; it does because a cached
// galley is const.
std::size_t galley_bytes(const Galley& g) {
    std::size_t n = sizeof(Galley) + g.key.text.capacity() + g.key.spans.capacity() * sizeof(GalleySpan) +
                    g.glyphs.capacity() * sizeof(GalleyGlyph);
    if (const text::TextLayout* l = g.layout.get())
        n += sizeof(text::TextLayout) + l->glyphs.capacity() * sizeof(text::LayoutGlyph) +
             l->lines.capacity() * sizeof(text::LayoutLine) +
             l->glyph_transforms.capacity() * sizeof(geom::Affine) +
             l->decorations.capacity() * sizeof(text::LayoutDecoration) +
             l->styles.capacity() * sizeof(model::TextStyle) + l->fonts.size() * sizeof(text::GlyphFont);
    return n;
}

SharedGalley GalleyCache::get(const GalleyKey& key) {
    if (auto it = index_.find(key); it != index_.end()) {
        ++hits_;
        // Splicing moves the node without invalidating iterators, so the index and the recent
        // slots stay right.
        order_.splice(order_.begin(), order_, it->second);
        return *it->second;
    }
    ++misses_;
    SharedGalley galley = build_galley(key, atlas_, hooks_, fonts_.get());
    order_.push_front(galley);
    index_.emplace(key, order_.begin());
    // The index holds a second copy of the key's text.
    bytes_ += galley_bytes(*galley) + galley->key.text.size();
    // Stops at one entry, so the galley just built survives even when it alone is over the byte
    // limit.
    while (order_.size() > 1 && (order_.size() > capacity_ || bytes_ > max_bytes_)) {
        const Order::iterator last = std::prev(order_.end());
        // A slot left pointing at this entry would hold a dangling iterator. The data test comes
        // first because an empty slot's iterator refers to no list and must not be compared.
        for (Recent& r : recent_)
            if (r.data && r.at == last) r = {};
        bytes_ -= std::min(bytes_, galley_bytes(**last) + (*last)->key.text.size());
        // The key is read from the galley in the list, so the index entry goes before the node is
        // popped.
        index_.erase((*last)->key);
        order_.pop_back();
    }
    return galley;
}

void GalleyCache::install_fonts(SharedFontSet fonts) {
    fonts_ = std::move(fonts);
    clear();
}

// Galleys still held by callers live on through their shared pointers. The new generation stops
// memos from answering with them.
void GalleyCache::clear() {
    index_.clear();
    order_.clear();
    bytes_ = 0;
    recent_.fill({});
    generation_ = next_generation();
}

std::uint64_t GalleyCache::next_generation() {
    // Numbering starts at 1, so a fresh memo's 0 matches no cache. Relaxed order is enough, as
    // only uniqueness matters.
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

const SharedGalley& GalleyCache::get(GalleyMemo& memo, std::string_view text, float size, Colour colour,
                                     float wrap_width, float ppp, FontFamily family) {
    // A memo hit neither counts as a hit nor refreshes the entry, so the cache may evict a galley
    // that a memo goes on drawing.
    if (const Galley* g = memo.galley.get(); g && memo.generation == generation_ && g->key.text == text &&
                                             g->key.size == size && g->key.family == family &&
                                             g->key.colour == colour && g->key.wrap_width == wrap_width &&
                                             g->key.ppp == ppp && g->key.spans.empty())
        return memo.galley;
    memo.galley = get(GalleyKeyView{text, family, size, colour, wrap_width, ppp, {}});
    memo.generation = generation_;
    return memo.galley;
}

GalleyCache::Recent& GalleyCache::recent_slot(std::string_view text) {
    const auto where = reinterpret_cast<std::uintptr_t>(text.data()) ^ text.size();
    // The top 8 bits of the product give 0 to 255, exactly the range of kRecentSlots; changing
    // that count means changing the shift.
    return recent_[(where * 0x9E3779B97F4A7C15ull) >> 56];
}

SharedGalley GalleyCache::get(const GalleyKeyView& key) {
    Recent& slot = recent_slot(key.text);
    // The same address and length may hold other characters by now, so the whole key is still
    // compared.
    if (slot.data && slot.data == key.text.data() && slot.size == key.text.size() &&
        KeyEqual{}(key, (*slot.at)->key)) {
        ++hits_;
        order_.splice(order_.begin(), order_, slot.at);
        return *slot.at;
    }
    // The common case, a hit, copies neither the text nor the spans.
    if (auto it = index_.find(key); it != index_.end()) {
        ++hits_;
        order_.splice(order_.begin(), order_, it->second);
        if (key.text.data()) slot = {key.text.data(), key.text.size(), it->second};
        return *it->second;
    }
    SharedGalley built =
        get(GalleyKey{std::string(key.text), key.family, key.size, key.colour, key.wrap_width, key.ppp,
                      std::vector<GalleySpan>(key.spans.begin(), key.spans.end())});
    // The build has just put the entry at the front. The slot is filled only now because eviction
    // during the build may have emptied slots.
    if (key.text.data()) slot = {key.text.data(), key.text.size(), order_.begin()};
    return built;
}

SharedGalley GalleyCache::get(std::string_view text, float size, Colour colour, float wrap_width, float ppp,
                              FontFamily family) {
    return get(GalleyKeyView{text, family, size, colour, wrap_width, ppp, {}});
}

}  // namespace brendosta::ui_support
