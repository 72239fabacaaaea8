/*
 * Detects right-to-left text, cuts labels to a width with an ellipsis, lays them out on one row,
 * and maps between logical cursor positions and x. A label without right-to-left characters goes
 * straight to the galley cache. Any other passes through a label cache in the widget memory, which
 * keeps the prepared text and the galley last laid out from it. Cuts are found by measuring
 * candidate prefixes as real galleys. The label cache has its own mutex, free while a text is
 * being cut but held while an entry is used.
 */
#include "ui/i18n/bidi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <unicode/uchar.h>

#include "base/unicode.h"
#include "text/break_rules.h"

namespace brendosta::ui {

namespace {

// The ranges take in whole blocks, so digits and punctuation inside them count too, not just
// letters.
bool is_rtl_char(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
           c == 0x202E || c == 0x2067;
}

}  // namespace

// Labels are scanned every frame: the bytes are read in place. A malformed sequence is one U+FFFD, which
// is never right-to-left, so only well-formed sequences need decoding.
bool text_has_rtl(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned b0 = p[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        // Checks the bound before reading, so a sequence cut off at the end of the text is not
        // read past it.
        auto cont = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
        // Lead bytes C0 and C1 are left out because they could only start overlong forms. As an
        // example of the decoding, D7 90 gives 0x17 << 6 | 0x10, which is U+05D0, a Hebrew letter.
        if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
            if (is_rtl_char(((b0 & 0x1F) << 6) | (p[i + 1] & 0x3F))) return true;
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
            const char32_t c = ((b0 & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            // Rejects overlong forms: E0 97 90 would also decode to 0x5D0, but it is malformed and
            // must not count as Hebrew.
            if (c >= 0x800 && is_rtl_char(c)) return true;
            i += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
            const char32_t c = ((b0 & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) |
                               (p[i + 3] & 0x3F);
            if (c >= 0x10000 && is_rtl_char(c)) return true;
            i += 4;
        } else {
            // Moves on by a single byte, so a well-formed sequence right after a broken one is
            // still seen.
            ++i;
        }
    }
    return false;
}

BidiLayout bidi_layout(const ui_support::SharedGalley& galley) {
    BidiLayout out;
    out.galley = galley;
    if (!galley) return out;
    // Counted in characters, not bytes, to match the cluster positions that the runs are built
    // from.
    out.char_count = static_cast<unsigned>(base::decode_utf8(galley->key.text).size());
    if (!galley->layout || galley->layout->lines.empty()) return out;
    const text::LayoutLine& row = galley->layout->lines.front();
    const unsigned end = std::min<unsigned>(row.glyph_end, static_cast<unsigned>(galley->glyphs.size()));
    for (unsigned i = row.glyph_start; i < end; ++i) {
        const ui_support::GalleyGlyph& g = galley->glyphs[i];
        // A new run starts wherever the direction flips. Runs and extents are pushed together, so
        // the same index means the same run in both vectors.
        if (out.runs.empty() || out.runs.back().rtl != g.rtl) {
            out.runs.push_back({g.cluster_start, g.cluster_end, i, i + 1, g.rtl});
            out.run_extents.push_back({g.pen_x0, g.pen_x1});
            continue;
        }
        VisualRun& run = out.runs.back();
        // Glyphs come in visual order, so in a right-to-left run the first glyph holds the highest
        // cluster. Taking the minimum and maximum gives the logical range for both directions.
        run.logical_start = std::min(run.logical_start, g.cluster_start);
        run.logical_end = std::max(run.logical_end, g.cluster_end);
        run.display_end = i + 1;
        RunExtent& e = out.run_extents.back();
        e.x0 = std::min<double>(e.x0, g.pen_x0);
        e.x1 = std::max<double>(e.x1, g.pen_x1);
    }
    return out;
}

double cursor_x(const BidiLayout& layout, unsigned index) {
    index = std::min(index, layout.char_count);
    const std::size_t n = std::min(layout.runs.size(), layout.run_extents.size());
    for (std::size_t i = 0; i < n; ++i) {
        const VisualRun& r = layout.runs[i];
        if (r.logical_start <= index && index < r.logical_end) {
            const RunExtent& e = layout.run_extents[i];
            const double w = e.x1 - e.x0;
            // The run's width is shared out evenly among its characters, so positions inside a run
            // are approximate. For characters 2 to 6 lying from x 10 to 50, index 3 gives t = 1/4:
            // 20 in a left-to-right run, 40 in a right-to-left one.
            const double t = static_cast<double>(index - r.logical_start) /
                             std::max<unsigned>(r.logical_end - r.logical_start, 1);
            return r.rtl ? e.x1 - w * t : e.x0 + w * t;
        }
    }
    // Reached by an index that no half-open run contains, such as the end of the text. It takes
    // the edge where its run stops reading, the left one for right-to-left.
    for (std::size_t i = 0; i < n; ++i)
        if (layout.runs[i].logical_end == index)
            return layout.runs[i].rtl ? layout.run_extents[i].x0 : layout.run_extents[i].x1;
    return n > 0 ? layout.run_extents[0].x0 : 0;
}

unsigned hit_index(const BidiLayout& layout, double x) {
    const std::size_t n = std::min(layout.runs.size(), layout.run_extents.size());
    for (std::size_t i = 0; i < n; ++i) {
        const VisualRun& r = layout.runs[i];
        const RunExtent& e = layout.run_extents[i];
        // The answer is an edge of the run: for characters 0 to 5 lying from 0 to 50, an x of 20
        // gives 0 and an x of 30 gives 5. A right-to-left run has the two ends swapped.
        if (x < (e.x0 + e.x1) / 2) return r.rtl ? r.logical_end : r.logical_start;
        if (x < e.x1) return r.rtl ? r.logical_start : r.logical_end;
    }
    if (n == 0) return 0;
    return layout.runs[n - 1].rtl ? layout.runs[n - 1].logical_start : layout.runs[n - 1].logical_end;
}

bool is_word_char(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // Marks count as part of a word, or a word written with vowel points would break at each of
    // them.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F))
        return true;
    // ASCII letters and digits were accepted above, so what is left of ASCII, the underscore
    // included, is refused without asking ICU.
    if (c < 0x80) return false;
    const auto u = static_cast<UChar32>(c);
    // The numeric type covers more than decimal digits: a fraction such as ½ counts too.
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::pair<unsigned, unsigned> word_around(std::u32string_view text, unsigned index) {
    const auto n = static_cast<unsigned>(text.size());
    const unsigned i = std::min(index, n);
    unsigned at;
    // The character after the cursor is preferred, then the one before, so a cursor just behind a
    // word still picks it: in "ab cd", index 2 gives [0, 2). At the end of a text with no word
    // before it, the range is empty.
    if (i < n && is_word_char(text[i]))
        at = i;
    else if (i > 0 && is_word_char(text[i - 1]))
        at = i - 1;
    else
        return {i, std::min(i + 1, n)};
    unsigned start = at, end = at;
    while (start > 0 && is_word_char(text[start - 1]))
        --start;
    while (end < n && is_word_char(text[end]))
        ++end;
    return {start, end};
}

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// No more characters than this fit in `max_width` at `size` (none is narrower than a twentieth of the
// size on average), so a longer text is cut from this prefix and never shaped whole: a layer named with
// a 25 KB text would otherwise make megabytes of glyphs for every frame's label.
std::size_t most_shown_chars(float size, float max_width) {
    // The comparisons are negated so that a NaN lands here too. SIZE_MAX means no limit, so the
    // text is then not shortened beforehand.
    if (!(size > 0) || !std::isfinite(size) || !(max_width >= 0) || !std::isfinite(max_width))
        return SIZE_MAX;
    // Size 11 and width 110 give 20 * 110 / 11 + 16 = 216 characters. The cap of 1e6 keeps the
    // conversion to an integer in range, however large the width.
    return static_cast<std::size_t>(std::min(20.0 * max_width / std::max(size, 1.0f), 1e6)) + 16;
}

// The first `chars` characters of the text (all of it when it has no more).
std::string_view char_prefix(std::string_view text, std::size_t chars) {
    // A text has at least as many bytes as characters, so one this short needs no decoding.
    if (text.size() <= chars) return text;
    std::size_t pos = 0;
    for (std::size_t n = 0; n < chars && pos < text.size(); ++n)
        if (!base::next_char(text, pos)) break;
    return text.substr(0, pos);
}

// Borrows the text, so looking up a label that is already cached copies no string. LabelKey is the
// owning form that the map stores.
struct LabelKeyView {
    std::string_view text;
    // Held as the bits of the float, so equality and hashing agree for every value, NaN included.
    std::uint32_t size_bits = 0;
    ui_support::FontFamily family = ui_support::FontFamily::proportional;
    std::uint32_t width_bits = 0;
};

struct LabelKey {
    std::string text;
    std::uint32_t size_bits = 0;
    ui_support::FontFamily family = ui_support::FontFamily::proportional;
    std::uint32_t width_bits = 0;
    LabelKeyView view() const { return {text, size_bits, family, width_bits}; }
};

struct LabelKeyHash {
    using is_transparent = void;
    std::size_t operator()(const LabelKeyView& k) const {
        std::size_t h = std::hash<std::string_view>{}(k.text);
        // Size fills the upper half and width the lower, which takes a 64-bit size_t; the
        // multiplication then spreads both over the word.
        h ^= (std::size_t{k.size_bits} << 32 | k.width_bits) * 0x9E3779B97F4A7C15ull;
        return h ^ (static_cast<std::size_t>(k.family) << 7);
    }
    // Goes through the view, because a stored key and a borrowed one for the same label must hash
    // alike or the lookup would miss.
    std::size_t operator()(const LabelKey& k) const { return (*this)(k.view()); }
};

struct LabelKeyEqual {
    using is_transparent = void;
    static bool same(const LabelKeyView& a, const LabelKeyView& b) {
        return a.size_bits == b.size_bits && a.width_bits == b.width_bits && a.family == b.family &&
               a.text == b.text;
    }
    bool operator()(const LabelKey& a, const LabelKey& b) const { return same(a.view(), b.view()); }
    bool operator()(const LabelKeyView& a, const LabelKey& b) const { return same(a, b.view()); }
    bool operator()(const LabelKey& a, const LabelKeyView& b) const { return same(a.view(), b); }
};

// The prepared text, and the galley last laid out from it, reused while the colour, the pixel density
// and the font set stay the same.
struct LabelEntry {
    std::string text;
    ui_support::SharedGalley galley;
    // Compared by address and not followed, so the entry does not keep the font set alive.
    const ui_support::UiFontSet* fonts = nullptr;
};

struct LabelCache {
    std::mutex mutex;
    std::unordered_map<LabelKey, LabelEntry, LabelKeyHash, LabelKeyEqual> entries;
};

LabelCache& label_cache(ui_support::WidgetMemory& memory) {
    static const ui_support::WidgetId id = ui_support::key_id("brendosta_bidi_label_cache");
    // Each widget memory has its own cache. The reference handed out relies on the memory keeping
    // its shared pointer.
    if (auto* held = memory.find<std::shared_ptr<LabelCache>>(id)) return **held;
    return *memory.shared<LabelCache>(id);
}

float measure(ui_support::GalleyCache& galleys, std::string_view text, LabelFont font, float ppp) {
    return galleys.get(text, font.size, ui_support::Colour{}, 0, ppp, font.family)->width;
}

bool is_white(char32_t c) {
    // The zero-width space lacks the Unicode white space property, so it is named separately.
    return u_isUWhiteSpace(static_cast<UChar32>(c)) || c == U'\u200B';
}

float clamp_width(float w) {
    // An infinite width passes through unchanged and stands for no limit.
    return std::isnan(w) || w < 1 ? 1.0f : w;
}

LabelKeyView key_of(std::string_view text, LabelFont font, float max_width) {
    return {text, std::bit_cast<std::uint32_t>(font.size), font.family,
            std::bit_cast<std::uint32_t>(max_width)};
}

std::string prepare_rtl(ui_support::GalleyCache& galleys, std::string_view text, LabelFont font,
                        float max_width, float ppp) {
    // The length test comes first, so a very long text is not shaped whole merely to learn that it
    // does not fit.
    if (char_prefix(text, most_shown_chars(font.size, max_width)).size() == text.size() &&
        measure(galleys, text, font, ppp) <= max_width)
        return std::string(text);
    return elide_text_to_width(galleys, text, font.size, font.family, ppp, max_width, {});
}

// The cache's entry for a right-to-left text, prepared on a miss (outside the lock).
template <class Use>
auto with_rtl_entry(ui_support::WidgetMemory& memory, ui_support::GalleyCache& galleys, std::string_view text,
                    LabelFont font, float max_width, float ppp, Use use) {
    LabelCache& cache = label_cache(memory);
    const LabelKeyView key = key_of(text, font, max_width);
    {
        // The lock also covers the call to use: a clear from another thread could otherwise
        // destroy the entry while it is being read.
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) return use(it->second);
    }
    std::string prepared = prepare_rtl(galleys, text, font, max_width, ppp);
    std::lock_guard lock(cache.mutex);
    // The cache is emptied whole when full, with no record of which entries are old. This happens
    // before the insertion, so the new entry survives it.
    if (cache.entries.size() >= kBidiLabelCacheEntries) cache.entries.clear();
    auto [it, fresh] =
        cache.entries.try_emplace(LabelKey{std::string(text), key.size_bits, key.family, key.width_bits});
    // Two threads can miss on the same label and both prepare it. The first to insert wins, and
    // the other's text is dropped.
    if (fresh) it->second.text = std::move(prepared);
    return use(it->second);
}

}  // namespace

// The longest prefix, its white space at the end dropped, that fits with "…" after it. Cuts fall where a
// grapheme cluster starts and never before a mark that joins the letter before it (right-to-left scripts).
// The whole text's galley gives a first guess from its pen positions, which a gallop and a halving then
// correct: a long text costs one whole measurement and a few short ones. Widths grow with the prefix.
std::string elide_to_width(std::string_view text, float max_width,
                           const std::function<ui_support::SharedGalley(std::string_view)>& measure) {
    const ui_support::SharedGalley whole = measure(text);
    if (max_width >= whole->width) return std::string(text);
    const std::u32string chars = base::decode_utf8(text);
    const std::vector<std::uint8_t> starts = text::grapheme_starts(std::u32string_view(chars));
    std::vector<std::size_t> ends;  // prefix lengths a cut may keep
    // Neither the empty prefix nor the whole text is listed: the first is the bare ellipsis, and
    // the second has just failed to fit.
    for (std::size_t k = 1; k < chars.size(); ++k) {
        if (k >= starts.size() || !starts[k]) continue;
        if (u_getIntPropertyValue(static_cast<UChar32>(chars[k]), UCHAR_JOINING_TYPE) == U_JT_TRANSPARENT)
            continue;
        ends.push_back(k);
    }
    if (ends.empty()) return std::string(kEllipsis);
    const float ellipsis = measure(kEllipsis)->width;
    std::size_t guess = 0;
    for (const ui_support::GalleyGlyph& g : whole->glyphs) {
        // Stops at the first right-to-left glyph, since pen positions follow the logical order
        // only up to there. The guess merely saves measurements; the search below corrects a poor
        // one.
        if (g.rtl || !(g.pen_x1 + ellipsis <= max_width)) break;
        guess = std::max<std::size_t>(guess, g.cluster_end);
    }
    const auto candidate = [&](std::size_t i) {
        std::size_t end = ends[i];
        // White space is dropped after the cut is chosen, so a cut behind the space in "ab cd"
        // gives "ab…".
        while (end > 0 && is_white(chars[end - 1]))
            --end;
        return base::encode_utf8(std::u32string_view(chars).substr(0, end)) + std::string(kEllipsis);
    };
    const auto fits = [&](std::ptrdiff_t i) {
        return max_width >= measure(candidate(static_cast<std::size_t>(i)))->width;
    };
    const auto size = static_cast<std::ptrdiff_t>(ends.size());
    // Picks the last cut not beyond the guess: with cuts 1, 2, 4, 5 and a guess of 3 this is index
    // 1, a prefix of 2. A guess before the first cut gives -1, which the clamp lifts to 0.
    std::ptrdiff_t p =
        static_cast<std::ptrdiff_t>(std::upper_bound(ends.begin(), ends.end(), guess) - ends.begin()) - 1;
    p = std::clamp<std::ptrdiff_t>(p, 0, size - 1);
    // lo fits (or is -1), hi does not (or is past the end).
    std::ptrdiff_t lo = -1, hi = size;
    if (fits(p)) {
        lo = p;
        std::ptrdiff_t step = 1;
        // Steps double as long as the prefix fits: from 3 it tries 4, 6 and 10. If 10 fails, the
        // answer lies from 6 up to 9.
        while (lo + step < size && fits(lo + step)) {
            lo += step;
            step *= 2;
        }
        hi = std::min(lo + step, size);
    } else {
        hi = p;
        std::ptrdiff_t step = 1;
        while (hi - step >= 0 && !fits(hi - step)) {
            hi -= step;
            step *= 2;
        }
        // Falling below zero proves nothing about the cuts skipped on the way, so -1 leaves them
        // for the halving to test.
        lo = hi - step >= 0 ? hi - step : -1;
    }
    while (hi - lo > 1) {
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    // When no cut fits, the ellipsis is returned even if it is itself wider than the width.
    return lo >= 0 ? candidate(static_cast<std::size_t>(lo)) : std::string(kEllipsis);
}

std::string elide_text_to_width(ui_support::GalleyCache& galleys, std::string_view text, float size,
                                ui_support::FontFamily family, float ppp, float max_width,
                                ui_support::Colour colour) {
    // One captured reference fits the std::function's own storage: no allocation per call.
    const struct {
        ui_support::GalleyCache& galleys;
        float size, ppp;
        ui_support::FontFamily family;
        ui_support::Colour colour;
    } m{galleys, size, ppp, family, colour};
    const auto measure = [&m](std::string_view t) {
        return m.galleys.get(t, m.size, m.colour, 0, m.ppp, m.family);
    };
    const std::string_view head = char_prefix(text, most_shown_chars(size, max_width));
    if (head.size() == text.size()) return elide_to_width(text, max_width, measure);
    // Longer than the width can show: the prefix gives the same cut, widths growing with the prefix.
    // A prefix that fits whole is made of characters next to no width wide (controls, marks): only the
    // whole text can tell where its cut goes.
    const std::string cut = elide_to_width(head, max_width, measure);
    // elide_to_width hands its input back unchanged when it fits, so equality here means the whole
    // prefix fitted.
    if (cut == head) return elide_to_width(text, max_width, measure);
    return cut;
}

ui_support::SharedGalley layout_ui_text_bidi(ui_support::WidgetMemory& memory,
                                             ui_support::GalleyCache& galleys, std::string_view text,
                                             LabelFont font, ui_support::Colour colour, float max_width,
                                             float ppp) {
    // Done before the cache key is made, so all widths below 1 share one entry.
    max_width = clamp_width(max_width);
    if (!text_has_rtl(text)) {
        const bool short_text =
            char_prefix(text, most_shown_chars(font.size, max_width)).size() == text.size();
        ui_support::SharedGalley whole =
            short_text ? galleys.get(text, font.size, colour, 0, ppp, font.family) : nullptr;
        if (whole && whole->width <= max_width) return whole;
        // The cut is measured in one fixed colour, so labels that differ only in colour reuse
        // those galleys. Just the final layout uses the caller's.
        const std::string cut =
            elide_text_to_width(galleys, text, font.size, font.family, ppp, max_width, {});
        return galleys.get(cut, font.size, colour, 0, ppp, font.family);
    }
    const ui_support::UiFontSet* fonts = galleys.fonts().get();
    return with_rtl_entry(memory, galleys, text, font, max_width, ppp, [&](LabelEntry& e) {
        const ui_support::SharedGalley& last = e.galley;
        // Text, size and family are settled by the entry, so these are the other inputs of the
        // galley to compare. A label shown in two colours by turns asks the galley cache each time
        // but is not cut again.
        if (!last || last->key.colour != colour || last->key.ppp != ppp || e.fonts != fonts) {
            e.galley = galleys.get(e.text, font.size, colour, 0, ppp, font.family);
            e.fonts = fonts;
        }
        return e.galley;
    });
}

ui_support::SharedGalley layout_ui_text_bidi(ui_support::Ui& ui, std::string_view text, LabelFont font,
                                             ui_support::Colour colour, float max_width) {
    return layout_ui_text_bidi(ui.memory(), ui.galleys(), text, font, colour, max_width, ui.ppp());
}

std::size_t bidi_label_cache_size(ui_support::WidgetMemory& memory) {
    LabelCache& cache = label_cache(memory);
    // An insertion or a clear on another thread would otherwise race with reading the size.
    std::lock_guard lock(cache.mutex);
    return cache.entries.size();
}

}  // namespace brendosta::ui
