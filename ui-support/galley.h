#pragma once
// A galley: one interface text shaped and placed for drawing — its glyphs as quads into the atlas at
// the window's pixels per point, with the text layout kept for carets and hits. Galleys never change
// once built; a cache of recently used ones makes a label that is measured and then painted, or painted
// again next frame, cost one lookup.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/text_layout.h"
#include "ui-support/glyph_atlas.h"
#include "ui-support/glyph_hooks.h"

namespace brendosta::ui_support {

// Straight (not premultiplied) 8-bit colour.
struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Colour&) const = default;
};

// "brand" is the wordmark's family: its own face when there is one, else the semibold list.
enum class FontFamily { proportional, semibold, monospace, brand };

// The interface's font set: faces under unique keys, and per family the keys in the order they are
// tried (the first face with a glyph wins). Built by the interface's font set-up; monospace keeps the
// text module's own choice.
struct UiFontSet {
    struct Entry {
        std::string key;
        text::SharedFace face;
    };
    std::vector<Entry> faces;
    std::vector<std::string> proportional, semibold, brand;

    const text::SharedFace* face(std::string_view key) const;
    bool has(std::string_view key) const { return face(key) != nullptr; }
    // Adds the face under `key` unless the key is taken; whether it was added.
    bool add(std::string key, text::SharedFace face);
    const std::vector<std::string>* family(FontFamily f) const;
};
using SharedFontSet = std::shared_ptr<const UiFontSet>;

// Characters [start, end) of a galley's text set in semibold in a colour of their own.
struct GalleySpan {
    unsigned start = 0, end = 0;
    Colour colour;
    bool operator==(const GalleySpan&) const = default;
};

struct GalleyKey {
    std::string text;
    FontFamily family = FontFamily::proportional;
    float size = 11;  // points
    Colour colour{};
    float wrap_width = 0;             // points; 0 or less: one line per line of the text
    float ppp = 1;                    // pixels per point
    std::vector<GalleySpan> spans{};  // in text order, not overlapping
    bool operator==(const GalleyKey&) const = default;
};

// A key's fields over borrowed text and spans: a cache hit makes no copy of them.
struct GalleyKeyView {
    std::string_view text;
    FontFamily family = FontFamily::proportional;
    float size = 11;
    Colour colour;
    float wrap_width = 0;
    float ppp = 1;
    std::span<const GalleySpan> spans;
};

// One glyph quad: its box in points from the galley's top-left (which is drawn at a whole pixel) and
// its cell in an atlas page, in texture coordinates.
struct GalleyGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    std::uint16_t page = 0;
    bool colour = false;  // a colour glyph: drawn in its own colours, not the text's
    bool tinted = false;  // inside a span: drawn in `tint` (its alpha scaled by the text's)
    Colour tint;
    unsigned cluster_start = 0, cluster_end = 0;  // characters of the text it draws
    float pen_x0 = 0, pen_x1 = 0;                 // its advance span, points
    bool rtl = false;
};

struct Galley {
    GalleyKey key;
    std::vector<GalleyGlyph> glyphs;
    text::SharedTextLayout layout;
    std::size_t rows = 0;
    float width = 0, height = 0;  // points
};
using SharedGalley = std::shared_ptr<const Galley>;

// Shapes the text through the text module and places its glyphs; advances come from the advance hook
// when it answers (tab, thin and narrow no-break spaces keep the shaper's), whole pixels then.
// With a font set, the key's family list gives the faces.
SharedGalley build_galley(const GalleyKey& key, GlyphAtlas& atlas, const GlyphHooks& hooks = glyph_hooks(),
                          const UiFontSet* fonts = nullptr);

inline constexpr std::size_t kGalleyCacheEntries = 4096;
// The bytes the kept galleys may hold together: a few long texts (a pasted page, a long layer name) must not
// keep tens of megabytes each for thousands of entries. The newest galley is kept even when it alone is more.
inline constexpr std::size_t kGalleyCacheBytes = std::size_t{24} << 20;

// What a galley holds: its key, its glyphs and its text layout.
std::size_t galley_bytes(const Galley& g);

// The galley one widget drew last, kept by the widget: asked again for the same key of the same cache, it
// is answered without hashing or touching the cache's order.
struct GalleyMemo {
    SharedGalley galley;
    std::uint64_t generation = 0;  // the cache's when it was looked up
};

class GalleyCache {
  public:
    explicit GalleyCache(GlyphAtlas& atlas, std::size_t capacity = kGalleyCacheEntries,
                         const GlyphHooks& hooks = glyph_hooks(), std::size_t max_bytes = kGalleyCacheBytes)
        : atlas_(atlas), hooks_(hooks), capacity_(capacity == 0 ? 1 : capacity), max_bytes_(max_bytes) {}

    SharedGalley get(const GalleyKey& key);
    SharedGalley get(std::string_view text, float size, Colour colour, float wrap_width, float ppp,
                     FontFamily family = FontFamily::proportional);
    // The memo's galley while it has this key and the cache has not been cleared since; else the cache's,
    // kept in the memo. Valid while the memo holds it.
    const SharedGalley& get(GalleyMemo& memo, std::string_view text, float size, Colour colour,
                            float wrap_width, float ppp, FontFamily family = FontFamily::proportional);
    // Unique in the process and new after every clear: a memo of another cache or of older fonts never
    // matches.
    std::uint64_t generation() const { return generation_; }

    std::size_t size() const { return order_.size(); }
    // What the kept galleys hold, as galley_bytes counts it.
    std::size_t bytes() const { return bytes_; }
    // A new font set: every galley is laid out again.
    void install_fonts(SharedFontSet fonts);
    const SharedFontSet& fonts() const { return fonts_; }
    void clear();
    std::size_t hits() const { return hits_; }
    std::size_t misses() const { return misses_; }
    GlyphAtlas& atlas() { return atlas_; }

  private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const GalleyKeyView& k) const;
        std::size_t operator()(const GalleyKey& k) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(const GalleyKey& a, const GalleyKey& b) const { return a == b; }
        bool operator()(const GalleyKeyView& a, const GalleyKey& b) const;
        bool operator()(const GalleyKey& a, const GalleyKeyView& b) const { return (*this)(b, a); }
    };
    SharedGalley get(const GalleyKeyView& key);
    using Order = std::list<SharedGalley>;
    // The last look-ups by where their text lay: a text asked for again from the same place (a literal,
    // a document's string) is found without hashing it; the slot's whole key is still compared. Emptied
    // with the entry it points at.
    struct Recent {
        const char* data = nullptr;  // none: an empty slot
        std::size_t size = 0;
        Order::iterator at;
    };
    static constexpr std::size_t kRecentSlots = 256;
    Recent& recent_slot(std::string_view text);
    std::array<Recent, kRecentSlots> recent_{};
    GlyphAtlas& atlas_;
    const GlyphHooks& hooks_;
    std::size_t capacity_;
    std::size_t max_bytes_;
    std::size_t bytes_ = 0;
    Order order_;  // most recently used first
    std::unordered_map<GalleyKey, Order::iterator, KeyHash, KeyEqual> index_;
    std::size_t hits_ = 0, misses_ = 0;
    SharedFontSet fonts_;
    std::uint64_t generation_ = next_generation();
    static std::uint64_t next_generation();
};

}  // namespace brendosta::ui_support
