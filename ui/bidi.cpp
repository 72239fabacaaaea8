/*
 * Finds right-to-left text, maps between cursor positions and x in a one-line galley, finds words,
 * and shortens labels with an ellipsis to fit a width. bidi_layout groups the glyphs of the first
 * row into runs of one direction, and cursor_x and hit_index work on those runs and their extents
 * alone. Both label layout functions go through fit_ui_text, which measures by laying the text
 * out. Fitted right-to-left labels are kept in a cache that lives in the widget memory and is
 * guarded by its own mutex.
 */
#include "ui/bidi.h"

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

bool text_has_rtl(std::string_view text) {
    const std::u32string chars = base::decode_utf8(text);
    for (char32_t c : chars) {
        // Whole ranges are tested rather than letters alone, so digits and marks inside them count
        // too: a text of just the Arabic-Indic digit U+0661 is reported as right-to-left.
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
            c == 0x202E || c == 0x2067)
            return true;
    }
    return false;
}

BidiLayout bidi_layout(const ui_support::SharedGalley& galley) {
    BidiLayout out;
    out.galley = galley;
    if (!galley) return out;
    // Set before the check for lines, so a galley without runs still knows its length in
    // characters.
    out.char_count = static_cast<unsigned>(base::decode_utf8(galley->key.text).size());
    if (!galley->layout || galley->layout->lines.empty()) return out;
    const text::LayoutLine& row = galley->layout->lines.front();
    // Bounded by the glyph list as well, so a row that claims more glyphs than there are is not
    // read past the end.
    const unsigned end = std::min<unsigned>(row.glyph_end, static_cast<unsigned>(galley->glyphs.size()));
    for (unsigned i = row.glyph_start; i < end; ++i) {
        const ui_support::GalleyGlyph& g = galley->glyphs[i];
        // A change of direction starts a new run: three left-to-right glyphs followed by two
        // right-to-left ones give the display ranges [0, 3) and [3, 5). Runs and extents are
        // pushed together, so one index serves both lists.
        if (out.runs.empty() || out.runs.back().rtl != g.rtl) {
            out.runs.push_back({g.cluster_start, g.cluster_end, i, i + 1, g.rtl});
            out.run_extents.push_back({g.pen_x0, g.pen_x1});
            continue;
        }
        VisualRun& run = out.runs.back();
        // In a right-to-left run the clusters go down as the glyphs go rightwards, so the logical
        // range must be widened at both ends rather than read from the first and last glyph.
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
            // The place inside a run is interpolated as if its characters were equally wide. For
            // characters [2, 6) between x 10 and 50, index 3 is a quarter of the way: x 20 left to
            // right, or 40 right to left, where the logical start is on the right.
            const double t = static_cast<double>(index - r.logical_start) /
                             std::max<unsigned>(r.logical_end - r.logical_start, 1);
            return r.rtl ? e.x1 - w * t : e.x0 + w * t;
        }
    }
    // Ranges are half-open, so the end of the text lies in no run and takes the trailing edge of
    // the run that ends there. Where one run ends at the index another starts from, the loop above
    // has already chosen the one that starts.
    for (std::size_t i = 0; i < n; ++i)
        if (layout.runs[i].logical_end == index)
            return layout.runs[i].rtl ? layout.run_extents[i].x0 : layout.run_extents[i].x1;
    return n > 0 ? layout.run_extents[0].x0 : 0;
}

// The answer is an end of a run, not a character within it. For characters [2, 6) between x 10 and
// 50, x 20 gives 2 and x 40 gives 6; a right-to-left run swaps the two.
unsigned hit_index(const BidiLayout& layout, double x) {
    const std::size_t n = std::min(layout.runs.size(), layout.run_extents.size());
    for (std::size_t i = 0; i < n; ++i) {
        const VisualRun& r = layout.runs[i];
        const RunExtent& e = layout.run_extents[i];
        if (x < (e.x0 + e.x1) / 2) return r.rtl ? r.logical_end : r.logical_start;
        if (x < e.x1) return r.rtl ? r.logical_start : r.logical_end;
    }
    if (n == 0) return 0;
    return layout.runs[n - 1].rtl ? layout.runs[n - 1].logical_start : layout.runs[n - 1].logical_end;
}

bool is_word_char(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // Combining marks are listed by range because many are not alphabetic in Unicode: without
    // this, U+0301 would split a word written with decomposed accents.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F))
        return true;
    // What is left of ASCII is punctuation, space and control characters. The underscore is among
    // them, so a_b counts as two words.
    if (c < 0x80) return false;
    const auto u = static_cast<UChar32>(c);
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::pair<unsigned, unsigned> word_around(std::u32string_view text, unsigned index) {
    const auto n = static_cast<unsigned>(text.size());
    const unsigned i = std::min(index, n);
    unsigned at;
    // The character after the cursor is tried before the one in front of it. In "ab cd", index 2
    // is on the space, falls back to the b and gives [0, 2), while index 3 gives [3, 5). With no
    // word on either side the range is one character, or empty at the end of the text.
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

// The floats are held as their bits, so equality is exact and agrees with the hash; even a NaN
// size would match itself, which a float comparison would deny.
struct LabelKey {
    std::string text;
    std::uint32_t size_bits = 0;
    ui_support::FontFamily family = ui_support::FontFamily::proportional;
    std::uint32_t width_bits = 0;
    bool operator==(const LabelKey&) const = default;
};

struct LabelKeyHash {
    std::size_t operator()(const LabelKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.text);
        // Size fills the upper 32 bits and width the lower, so neither overwrites the other. The
        // shift needs a 64-bit size_t.
        h ^= (std::size_t{k.size_bits} << 32 | k.width_bits) * 0x9E3779B97F4A7C15ull;
        return h ^ (static_cast<std::size_t>(k.family) << 7);
    }
};

// The entries may be read or changed only with the mutex held.
struct LabelCache {
    std::mutex mutex;
    std::unordered_map<LabelKey, std::string, LabelKeyHash> entries;
};

std::shared_ptr<LabelCache> label_cache(ui_support::WidgetMemory& memory) {
    return memory.shared<LabelCache>(ui_support::key_id("brendosta_bidi_label_cache"));
}

float measure(ui_support::GalleyCache& galleys, std::string_view text, LabelFont font, float ppp) {
    return galleys.get(text, font.size, ui_support::Colour{}, 0, ppp, font.family)->width;
}

// The range from U+2000 is what brings in the zero-width space U+200B, which Unicode does not
// class as white space.
bool is_white(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u3000' ||
           (c >= U'\u2000' && c <= U'\u200B') || u_isUWhiteSpace(static_cast<UChar32>(c));
}

// The widest cut that fits: a bisection over the cut positions, each probe one measurement.
std::string cut_to_width(ui_support::GalleyCache& galleys, const std::u32string& chars, bool rtl,
                         LabelFont font, float max_width, float ppp) {
    const std::vector<std::uint8_t> starts = text::grapheme_starts(std::u32string_view(chars));
    std::vector<unsigned> cuts;  // character counts a cut keeps
    // Neither end is a candidate: keeping no characters is the bare ellipsis, handled at the
    // return, and the caller has already found the full text too wide.
    for (unsigned i = 1; i < chars.size(); ++i) {
        if (i < starts.size() && !starts[i]) continue;
        // A transparent character, such as an Arabic vowel mark, sits on the letter before it, so
        // a cut in front of it would strip the mark from that letter.
        if (rtl &&
            u_getIntPropertyValue(static_cast<UChar32>(chars[i]), UCHAR_JOINING_TYPE) == U_JT_TRANSPARENT)
            continue;
        cuts.push_back(i);
    }
    // k counts from 1 and must not be 0, as cuts[k - 1] would then be out of range. White space
    // before the cut goes, so "Open file" cut after five characters reads "Open…" without a gap.
    auto cut_text = [&](std::size_t k) {
        unsigned end = cuts[k - 1];
        while (end > 0 && is_white(chars[end - 1]))
            --end;
        std::string out = base::encode_utf8(std::u32string_view(chars).substr(0, end));
        out += kEllipsis;
        return out;
    };
    // lo is 0 or a cut that was measured to fit, and cuts above hi are taken not to fit, which
    // relies on longer cuts being wider.
    std::size_t lo = 0, hi = cuts.size();
    while (lo < hi) {
        // Rounded up so that each pass shrinks the range: with lo 0 and hi 1, rounding down would
        // probe 0, which is no cut, and lo = mid would never advance.
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (measure(galleys, cut_text(mid), font, ppp) <= max_width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // With lo at 0 not even the shortest cut fits, and the ellipsis is returned even if it is
    // itself wider than max_width.
    return lo == 0 ? std::string(kEllipsis) : cut_text(lo);
}

// NaN needs its own test, since it compares false with 1. As NaN, 0 and -5 all become 1, they also
// share one cache key.
float clamp_width(float w) {
    return std::isnan(w) || w < 1 ? 1.0f : w;
}

}  // namespace

std::string fit_ui_text(ui_support::WidgetMemory& memory, ui_support::GalleyCache& galleys,
                        std::string_view text, LabelFont font, float max_width, float ppp) {
    max_width = clamp_width(max_width);
    // Text without right-to-left characters bypasses the label cache and is measured on each call.
    if (!text_has_rtl(text)) {
        if (measure(galleys, text, font, ppp) <= max_width) return std::string(text);
        return cut_to_width(galleys, base::decode_utf8(text), false, font, max_width, ppp);
    }
    LabelKey key{std::string(text), std::bit_cast<std::uint32_t>(font.size), font.family,
                 std::bit_cast<std::uint32_t>(max_width)};
    const std::shared_ptr<LabelCache> cache = label_cache(memory);
    {
        std::lock_guard lock(cache->mutex);
        if (auto it = cache->entries.find(key); it != cache->entries.end()) return it->second;
    }
    // Measured without the lock, so a slow layout does not hold up other threads. Two of them may
    // fit the same label at once; emplace then keeps the first entry, and each returns its own
    // result.
    std::string fitted = measure(galleys, text, font, ppp) <= max_width
                             ? std::string(text)
                             : cut_to_width(galleys, base::decode_utf8(text), true, font, max_width, ppp);
    std::lock_guard lock(cache->mutex);
    // A full cache is emptied whole instead of dropping single entries, and later calls fill it
    // again.
    if (cache->entries.size() >= kBidiLabelCacheEntries) cache->entries.clear();
    cache->entries.emplace(std::move(key), fitted);
    return fitted;
}

ui_support::SharedGalley layout_ui_text_bidi(ui_support::WidgetMemory& memory,
                                             ui_support::GalleyCache& galleys, std::string_view text,
                                             LabelFont font, ui_support::Colour colour, float max_width,
                                             float ppp) {
    // Colour has no part in fitting, so labels that differ in colour alone share one fitted text.
    const std::string shown = fit_ui_text(memory, galleys, text, font, max_width, ppp);
    return galleys.get(shown, font.size, colour, 0, ppp, font.family);
}

ui_support::SharedGalley layout_ui_text_bidi(ui_support::Ui& ui, std::string_view text, LabelFont font,
                                             ui_support::Colour colour, float max_width) {
    return layout_ui_text_bidi(ui.memory(), ui.galleys(), text, font, colour, max_width, ui.ppp());
}

std::size_t bidi_label_cache_size(ui_support::WidgetMemory& memory) {
    const std::shared_ptr<LabelCache> cache = label_cache(memory);
    std::lock_guard lock(cache->mutex);
    return cache->entries.size();
}

}  // namespace brendosta::ui
