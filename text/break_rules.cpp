/*
 * Answers character-level layout questions from ICU properties and fixed code point ranges:
 * line-break classes, grapheme cluster starts, bidirectional levels, and a display string with
 * Arabic letters joined and runs reordered. ICU works on UTF-16, so text goes through to_utf16,
 * whose index turns unit offsets back into character positions. Several basic-plane answers sit in
 * function-local static tables, built on first use and only read afterwards. bidi_display_text
 * depends on its order of steps: levels and letter shapes are taken from the logical text, marks
 * are attached to their bases, and only then are clusters permuted. If ICU cannot supply an
 * iterator or a bidi object, results fall back to one cluster per character or to level 0.
 */
#include "text/break_rules.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "base/unicode.h"

namespace brendosta::text {
namespace {

constexpr std::u32string_view kOpening = U"([{‘“〈《「『【〔〖〘〚〝（［｛｢";
// Besides punctuation this holds small kana, iteration marks and the prolonged sound mark, which
// may not begin a line either.
constexpr std::u32string_view kClosing =
    U")]},.:;!?"
    U"’”‥…‼⁇⁈⁉、。々〉》」』】〕〗〙〛〜〞〟〻ぁぃぅぇぉっゃゅょゎゕゖゝゞ゠ァィゥェォッャュョヮヵヶ・ーヽ"
    U"ヾ！），．：；？］｝｡｣､･ｰ";

// binary_search needs code point order, which kClosing lacks: it begins U+0029, U+005D, U+007D,
// U+002C.
std::u32string sorted(std::u32string_view set) {
    std::u32string out(set);
    std::sort(out.begin(), out.end());
    return out;
}

bool in(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

// U+00A0 is left out on purpose of the result: it ends up as Word in classify, so it gives no
// break after it, while the zero width space U+200B does.
bool is_space_class(char32_t c) {
    return c == 0x09 || c == 0x20 || in(c, 0x2002, 0x200B) || c == 0x3000;
}

// These ranges overlap the closing set, for example at U+3041 and U+FF01, so classify must test
// Opening, Closing and Space before this one. U+3000 to U+3002 are excluded here. Hangul syllables
// are included, so a line may break between two of them.
bool is_ideographic_class(char32_t c) {
    return in(c, 0x2E80, 0x2FFF) || in(c, 0x3003, 0x33FF) || in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) ||
           in(c, 0xA960, 0xA97F) || in(c, 0xAC00, 0xD7AF) || in(c, 0xF900, 0xFAFF) || in(c, 0xFE30, 0xFE4F) ||
           in(c, 0xFF00, 0xFFEF) || in(c, 0x20000, 0x3FFFF);
}

// UTF-16 copy of a text with the character index of every code unit, for ICU.
struct Utf16Text {
    icu::UnicodeString units;
    // The extra last entry equals `chars`, so an end offset of units.length() maps as well. For
    // U+0041 U+1F600 the entries are 0, 1, 1, 2.
    std::vector<unsigned> char_of_unit;  // size units.length() + 1
    unsigned chars = 0;
};

Utf16Text to_utf16(std::u32string_view chars) {
    Utf16Text out;
    out.char_of_unit.reserve(chars.size() + 1);
    // Units are written into one buffer of the final size: appending one character at a time to the
    // string costs more than the break iteration it feeds.
    std::size_t count = 0;
    // This count has to agree with the writing loop below, which stores two units under the same
    // condition; a smaller count would let it run past the buffer.
    for (char32_t c : chars)
        count += c > 0xFFFF && c <= 0x10FFFF ? 2 : 1;
    // The string stays locked for direct writing until releaseBuffer gives it its length. A null
    // result means the buffer could not be had.
    UChar* buf = out.units.getBuffer(static_cast<int32_t>(count));
    if (!buf) {
        // Slow path without a buffer: the index grows by however many units each append really
        // added, so it stays in step with the string.
        for (char32_t c : chars) {
            const auto before = out.units.length();
            out.units.append(static_cast<UChar32>(c));
            for (auto i = before; i < out.units.length(); ++i)
                out.char_of_unit.push_back(out.chars);
            ++out.chars;
        }
        out.char_of_unit.push_back(out.chars);
        return out;
    }
    std::size_t u = 0;
    for (char32_t c : chars) {
        // A surrogate pair carries the upper and lower ten bits of c - 0x10000. U+1F600 leaves
        // 0xF600, which gives 0xD83D and 0xDE00, and both units point at the same character.
        if (c > 0xFFFF && c <= 0x10FFFF) {
            buf[u++] = static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10));
            buf[u++] = static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
            out.char_of_unit.push_back(out.chars);
            out.char_of_unit.push_back(out.chars);
        } else {
            // Surrogates and values past the last plane become U+FFFD, as appending them would.
            buf[u++] = (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? UChar{0xFFFD} : static_cast<UChar>(c);
            out.char_of_unit.push_back(out.chars);
        }
        ++out.chars;
    }
    out.units.releaseBuffer(static_cast<int32_t>(u));
    out.char_of_unit.push_back(out.chars);
    return out;
}

// One character-break iterator per thread: making one looks up and copies the rules.
icu::BreakIterator* character_iterator() {
    // An iterator holds its text and position, so threads cannot share one. The initialiser runs
    // once per thread, and a failure is kept as null for the rest of that thread.
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    // The thread keeps ownership. The next setText on the same thread replaces the text a caller
    // was walking.
    return it.get();
}

// Characters that never join a neighbour into one cluster: every joining rule needs a carriage return,
// an extending or spacing mark, a joiner, a prepended mark, a regional indicator or a Hangul jamo or
// syllable. With only these, every character starts a cluster and the break iterator can be skipped.
bool stands_alone_by_property(char32_t c) {
    if (c < 0x300) return c != U'\r';  // Latin, controls and spacing modifiers
    const auto gcb = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    // A line feed qualifies because only a carriage return before it could join it, and the
    // carriage return fails the test itself. The result therefore holds for a text only when all
    // its characters pass.
    return gcb == U_GCB_OTHER || gcb == U_GCB_CONTROL || gcb == U_GCB_LF;
}

// Asked of every character of every text laid out: the basic plane comes from a table.
const std::bitset<0x10000>& basic_stands_alone() {
    // Local static initialisation is thread-safe and happens once. The 65,536 bits take 8 KB, kept
    // on the heap.
    static const std::unique_ptr<const std::bitset<0x10000>> table = [] {
        auto t = std::make_unique<std::bitset<0x10000>>();
        for (char32_t ch = 0; ch < 0x10000; ++ch)
            (*t)[ch] = stands_alone_by_property(ch);
        return std::unique_ptr<const std::bitset<0x10000>>(std::move(t));
    }();
    return *table;
}

// Character positions of every extended grapheme cluster boundary, 0 and the end included.
std::vector<unsigned> grapheme_boundaries(std::u32string_view chars) {
    std::vector<unsigned> out;
    const Utf16Text t = to_utf16(chars);
    icu::BreakIterator* it = character_iterator();
    if (!it) {
        // Without ICU data every character is its own cluster.
        for (unsigned i = 0; i <= t.chars; ++i)
            out.push_back(i);
        return out;
    }
    // The iterator reads this string in place, so `t` must stay alive and unchanged until the loop
    // ends. Later calls set a new text before they iterate.
    it->setText(t.units);
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
        out.push_back(t.char_of_unit[static_cast<std::size_t>(b)]);
    // Callers count on both ends being present, so they are added if the iteration did not yield
    // them.
    if (out.empty() || out.front() != 0) out.insert(out.begin(), 0u);
    if (out.back() != t.chars) out.push_back(t.chars);
    return out;
}

// Tests whole blocks and four control characters instead of exact bidi classes, so U+FEFF counts
// too. Left-to-right controls such as U+200E do not count.
bool needs_rtl(char32_t c) {
    // In order of value: most text leaves at the first or the fifth test.
    if (c < 0x0590) return false;
    if (c <= 0x08FF) return true;
    if (c < 0x200F) return false;
    if (c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067) return true;
    if (c < 0xFB1D) return false;
    return c <= 0xFDFF || in(c, 0xFE70, 0xFEFF) || in(c, 0x10800, 0x10FFF) || in(c, 0x1E800, 0x1EFFF);
}

// These marks must stay behind their base letter when a run is reversed, so bidi_display_text adds
// them to the base's cluster. The gaps in the ranges, such as U+06DD and U+06E5, are treated as
// characters of their own.
bool is_arabic_mark(char32_t c) {
    return in(c, 0x0610, 0x061A) || in(c, 0x064B, 0x065F) || c == 0x0670 || in(c, 0x06D6, 0x06DC) ||
           in(c, 0x06DF, 0x06E4) || c == 0x06E7 || c == 0x06E8 || in(c, 0x06EA, 0x06ED);
}

// Covers embeddings, overrides, isolates and the three direction marks. They steer the level
// computation but are not put into the display text.
bool is_directional_format(char32_t c) {
    return in(c, 0x202A, 0x202E) || in(c, 0x2066, 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

// Works both ways for the listed pairs and returns other characters unchanged.
char32_t mirrored(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kPairs[] = {
        {U'(', U')'},     {U'<', U'>'},     {U'[', U']'},     {U'{', U'}'},
        {0x00AB, 0x00BB}, {0x2039, 0x203A}, {0x2264, 0x2265},
    };
    for (auto [a, b] : kPairs) {
        if (c == a) return b;
        if (c == b) return a;
    }
    return c;
}

// The values index the arrays in PresentationForms, and kFormCount is their size.
enum Form { kIsolated, kFinal, kInitial, kMedial, kFormCount };

// Presentation forms keyed by their base letters (one letter, or LAM and an ALEF for the
// ligatures), read from the compatibility decompositions of the presentation-form blocks.
struct PresentationForms {
    // A 0 in a slot means no such form. U+0628 holds U+FE8F, U+FE90, U+FE91 and U+FE92 in the
    // order of Form.
    std::unordered_map<std::u32string, std::array<char32_t, kFormCount>> forms;

    PresentationForms() {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
        // The map stays empty here, so every lookup returns 0 and shape_arabic keeps the plain
        // letters.
        if (U_FAILURE(status) || !nfkd) return;
        auto scan = [&](char32_t lo, char32_t hi) {
            for (char32_t c = lo; c <= hi; ++c) {
                const auto type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE);
                int form = -1;
                if (type == U_DT_ISOLATED)
                    form = kIsolated;
                else if (type == U_DT_FINAL)
                    form = kFinal;
                else if (type == U_DT_INITIAL)
                    form = kInitial;
                else if (type == U_DT_MEDIAL)
                    form = kMedial;
                if (form < 0) continue;
                icu::UnicodeString raw;
                // The raw mapping is a single step, so U+FE81 gives U+0622 and not U+0627 U+0653.
                // Full decomposition would produce keys that the letters in a text do not match.
                if (!nfkd->getRawDecomposition(static_cast<UChar32>(c), raw)) continue;
                std::u32string base;
                for (int32_t i = 0; i < raw.length();) {
                    const UChar32 u = raw.char32At(i);
                    base.push_back(static_cast<char32_t>(u));
                    i += U16_LENGTH(u);
                }
                auto [pos, fresh] = forms.try_emplace(base, std::array<char32_t, kFormCount>{});
                // The first form listed wins: later blocks repeat some for other purposes.
                if (pos->second[static_cast<std::size_t>(form)] == 0)
                    pos->second[static_cast<std::size_t>(form)] = c;
            }
        };
        // This block goes first so that its forms win. The second scan then fills gaps: U+0649 has
        // only isolated and final forms here and gets U+FBE8 and U+FBE9 as initial and medial.
        scan(0xFE70, 0xFEFC);
        scan(0xFB50, 0xFDFF);
    }

    // Returns 0 when nothing fits, and the caller then shows its own characters.
    char32_t lookup(const std::u32string& base, int form) const {
        auto it = forms.find(base);
        if (it == forms.end()) return 0;
        const auto& f = it->second;
        if (f[static_cast<std::size_t>(form)] != 0) return f[static_cast<std::size_t>(form)];
        // A letter missing a joined form shows its nearest: medial as final, initial as isolated.
        if (form == kMedial && f[kFinal] != 0) return f[kFinal];
        // A medial request gets here only when the letter has no final form either. A missing
        // final form has no replacement.
        if ((form == kInitial || form == kMedial) && f[kIsolated] != 0) return f[kIsolated];
        return 0;
    }
};

const PresentationForms& presentation_forms() {
    static const PresentationForms forms;
    return forms;
}

int joining_type(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE);
}
bool joins_forward(int jt) {  // the character connects to the one after it
    return jt == U_JT_DUAL_JOINING || jt == U_JT_LEFT_JOINING || jt == U_JT_JOIN_CAUSING;
}
bool joins_backward(int jt) {  // the character connects to the one before it
    return jt == U_JT_DUAL_JOINING || jt == U_JT_RIGHT_JOINING || jt == U_JT_JOIN_CAUSING;
}

// The four forms of ALEF that make one ligature with a preceding LAM, U+0644.
bool is_lam_alef_partner(char32_t c) {
    return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627;
}

// A display character: what is shown and the logical characters it stands for.
struct DisplayChar {
    char32_t ch;
    unsigned start;
    // Exclusive, so a LAM and ALEF ligature from positions 4 and 5 has start 4 and end 6.
    unsigned end;
};

// Takes and returns logical order, since joining depends on neighbours in reading order and
// reordering comes later. Three U+0628 in a row become U+FE91, U+FE92, U+FE90: initial, medial,
// final.
std::vector<DisplayChar> shape_arabic(const std::u32string& chars) {
    const auto& forms = presentation_forms();
    const auto n = chars.size();
    // Joining type of the nearest non-transparent neighbour on each side.
    auto neighbour = [&](std::size_t i, bool after) -> int {
        // Transparent marks are stepped over, so a vowel sign between two letters does not
        // separate them. Past either end of the text the answer is non-joining.
        if (after) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const int jt = joining_type(chars[j]);
                if (jt != U_JT_TRANSPARENT) return jt;
            }
        } else {
            for (std::size_t j = i; j-- > 0;) {
                const int jt = joining_type(chars[j]);
                if (jt != U_JT_TRANSPARENT) return jt;
            }
        }
        return U_JT_NON_JOINING;
    };
    std::vector<DisplayChar> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        const auto pos = static_cast<unsigned>(i);
        // Characters outside this range pass through unshaped, each standing for itself.
        if (c < 0x0621 || c > 0x06D3) {
            out.push_back({c, pos, pos + 1});
            continue;
        }
        const int jt = joining_type(c);
        // A connection needs both sides. ALEF joins only to the letter before it, so a BEH after
        // ALEF is not joined backward.
        const bool prev_joins = joins_backward(jt) && joins_forward(neighbour(i, false));
        // ALEF never joins forward, so the ligature has only a final and an isolated form. BEH LAM
        // ALEF becomes U+FE91 U+FEFC. A mark between LAM and ALEF prevents the ligature, as the
        // two must be adjacent.
        if (c == 0x0644 && i + 1 < n && is_lam_alef_partner(chars[i + 1])) {
            const char32_t lig =
                forms.lookup(std::u32string{c, chars[i + 1]}, prev_joins ? kFinal : kIsolated);
            if (lig != 0) {
                out.push_back({lig, pos, pos + 2});
                // Skips the ALEF already covered. Neighbours are read from `chars`, not from the
                // output, so the next letter still sees that ALEF before it.
                ++i;
                continue;
            }
        }
        const bool next_joins = joins_forward(jt) && joins_backward(neighbour(i, true));
        const int form = prev_joins ? (next_joins ? kMedial : kFinal) : (next_joins ? kInitial : kIsolated);
        const char32_t shown = forms.lookup(std::u32string{c}, form);
        // Marks and digits inside the range have no one-character key in the table and are shown
        // as they are.
        out.push_back({shown != 0 ? shown : c, pos, pos + 1});
    }
    return out;
}

// Embedding levels of the first paragraph; the rest of the text stays at level 0.
std::vector<std::uint8_t> first_paragraph_levels(const std::u32string& chars, bool& rtl_base) {
    std::vector<std::uint8_t> levels(chars.size(), 0);
    std::size_t para_end = chars.size();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // The separator belongs to the paragraph it ends, and a carriage return with its line feed
        // counts as one separator.
        if (u_charDirection(static_cast<UChar32>(chars[i])) == U_BLOCK_SEPARATOR) {
            para_end = i + 1;
            if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') para_end = i + 2;
            break;
        }
    }
    const Utf16Text t = to_utf16(std::u32string_view(chars).substr(0, para_end));
    rtl_base = false;
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(t.units.length(), 0, &status);
    if (U_FAILURE(status) || !bidi) return levels;
    // The base direction comes from the first strong character, left to right if there is none.
    // ICU keeps a pointer to the text, so `t` has to outlive the bidi object.
    ubidi_setPara(bidi, t.units.getBuffer(), t.units.length(), UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_SUCCESS(status)) {
        // Odd levels run right to left, even levels left to right.
        rtl_base = (ubidi_getParaLevel(bidi) & 1) != 0;
        const UBiDiLevel* unit_levels = ubidi_getLevels(bidi, &status);
        if (U_SUCCESS(status) && unit_levels) {
            // A character's level is that of its first code unit.
            for (int32_t u = t.units.length(); u-- > 0;)
                levels[t.char_of_unit[static_cast<std::size_t>(u)]] = unit_levels[u];
        }
    }
    ubidi_close(bidi);
    return levels;
}

}  // namespace

bool needs_bidi(std::u32string_view chars) {
    // Per block of 256 in the basic plane: 0 holds no such character, 1 only such characters, 2 some.
    static const std::array<std::uint8_t, 256> kBlocks = [] {
        std::array<std::uint8_t, 256> t{};
        for (char32_t block = 0; block < 256; ++block) {
            unsigned hits = 0;
            for (char32_t c = block << 8; c < ((block + 1) << 8); ++c)
                hits += needs_rtl(c) ? 1 : 0;
            // Block 0x06 is all right-to-left and gets 1; block 0x05 has 112 hits from U+0590 on
            // and gets 2; block 0x20 gets 2 for its few controls.
            t[block] = hits == 0 ? 0 : hits == 256 ? 1 : 2;
        }
        return t;
    }();
    for (char32_t c : chars) {
        if (c < 0x10000) {
            const std::uint8_t kind = kBlocks[c >> 8];
            // Only mixed blocks need the exact test.
            if (kind != 0 && (kind == 1 || needs_rtl(c))) return true;
        } else if (needs_rtl(c)) {
            return true;
        }
    }
    return false;
}

const std::bitset<0x10000>& basic_plain_chars() {
    static const std::unique_ptr<const std::bitset<0x10000>> table = [] {
        // Starts from a copy of the cluster table and clears right-to-left characters: U+05D0
        // stands alone as a cluster but still needs bidi work.
        auto t = std::make_unique<std::bitset<0x10000>>(basic_stands_alone());
        for (char32_t ch = 0; ch < 0x10000; ++ch)
            if (needs_rtl(ch)) t->reset(ch);
        return std::unique_ptr<const std::bitset<0x10000>>(std::move(t));
    }();
    return *table;
}

BidiLevels bidi_levels(std::u32string_view chars) {
    BidiLevels out;
    // Both vectors get one entry per character before anything can fail, so callers can index them
    // even when ICU gives no levels.
    out.levels.assign(chars.size(), 0);
    out.paragraph_rtl.assign(chars.size(), 0);
    if (chars.empty()) return out;
    const Utf16Text t = to_utf16(chars);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(t.units.length(), 0, &status);
    if (U_FAILURE(status) || !bidi) return out;
    ubidi_setPara(bidi, t.units.getBuffer(), t.units.length(), UBIDI_DEFAULT_LTR, nullptr, &status);
    const UBiDiLevel* unit_levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
    if (U_SUCCESS(status) && unit_levels) {
        // Counting down makes the first unit of a surrogate pair write last, so the character
        // takes that unit's level.
        for (int32_t u = t.units.length(); u-- > 0;)
            out.levels[t.char_of_unit[static_cast<std::size_t>(u)]] = unit_levels[u];
        const int32_t paragraphs = ubidi_countParagraphs(bidi);
        for (int32_t p = 0; p < paragraphs; ++p) {
            int32_t start = 0, limit = 0;
            UBiDiLevel level = 0;
            UErrorCode ps = U_ZERO_ERROR;
            ubidi_getParagraphByIndex(bidi, p, &start, &limit, &level, &ps);
            if (U_FAILURE(ps)) break;
            const unsigned first = t.char_of_unit[static_cast<std::size_t>(start)];
            // `limit` is exclusive and equals the unit count for the last paragraph, which the
            // extra index entry covers.
            const unsigned last = t.char_of_unit[static_cast<std::size_t>(limit)];
            for (unsigned i = first; i < last; ++i)
                out.paragraph_rtl[i] = level & 1;
        }
    }
    ubidi_close(bidi);
    return out;
}

namespace {

// The first matching test decides. U+3041 lies in the ideographic ranges too, but is found as
// Closing first, so no line breaks before it. Letters of other scripts and anything else unmatched
// become Word.
BreakClass classify(char32_t ch) {
    if ((ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9'))
        return BreakClass::Word;
    static const std::u32string opening = sorted(kOpening);
    static const std::u32string closing = sorted(kClosing);
    if (std::binary_search(opening.begin(), opening.end(), ch)) return BreakClass::Opening;
    if (std::binary_search(closing.begin(), closing.end(), ch) || in(ch, 0x31F0, 0x31FF))
        return BreakClass::Closing;
    if (is_space_class(ch)) return BreakClass::Space;
    if (ch == U'-' || ch == U'/' || ch == 0x2010 || ch == 0x2013 || ch == 0x2014) return BreakClass::Hyphen;
    if (is_ideographic_class(ch)) return BreakClass::Ideographic;
    return BreakClass::Word;
}

}  // namespace

const std::array<BreakClass, 0x10000>& basic_break_classes() {
    // Asked several times for every item a line passes: the basic plane comes from a table.
    static const std::unique_ptr<const std::array<BreakClass, 0x10000>> table = [] {
        // Filled through classify and not break_class, which would ask for this table while it is
        // still being built. One byte per class makes 64 KB.
        auto t = std::make_unique<std::array<BreakClass, 0x10000>>();
        for (char32_t c = 0; c < 0x10000; ++c)
            (*t)[c] = classify(c);
        return std::unique_ptr<const std::array<BreakClass, 0x10000>>(std::move(t));
    }();
    return *table;
}

// Above the basic plane classify runs on every call: U+20000 is Ideographic, U+1F600 is Word.
BreakClass break_class(char32_t ch) {
    return ch < 0x10000 ? basic_break_classes()[ch] : classify(ch);
}

bool can_break_between(char32_t before, char32_t after) {
    return can_break_between(break_class(before), break_class(after));
}

std::vector<std::uint8_t> grapheme_starts(std::string_view text) {
    // In ASCII without a carriage return each byte is one character and one cluster, so the text
    // need not be decoded.
    const bool simple = std::all_of(text.begin(), text.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
    if (simple) return std::vector<std::uint8_t>(text.size(), 1);
    // The decoded temporary lives until the end of this statement, so the view stays valid during
    // the call.
    return grapheme_starts(std::u32string_view(base::decode_utf8(text)));
}

std::vector<std::uint8_t> grapheme_starts(std::u32string_view chars) {
    const std::bitset<0x10000>& alone = basic_stands_alone();
    if (std::all_of(chars.begin(), chars.end(),
                    [&](char32_t c) { return c < 0x10000 ? alone[c] : stands_alone_by_property(c); }))
        return std::vector<std::uint8_t>(chars.size(), 1);
    std::vector<std::uint8_t> out(chars.size(), 0);
    // The last boundary is the end of the text and has no entry in `out`. U+0065 U+0301 U+0078
    // gives 1, 0, 1.
    for (unsigned b : grapheme_boundaries(chars))
        if (b < out.size()) out[b] = 1;
    return out;
}

// Positions inside a cluster move to its edges. With boundaries 0, 2, 3, forward from 0 or 1 gives
// 2, and backward from 3 gives 2 and from 1 gives 0.
unsigned grapheme_boundary_chars(std::string_view text, unsigned pos, bool forward) {
    const std::u32string chars = base::decode_utf8(text);
    const auto count = static_cast<unsigned>(chars.size());
    if (pos >= count && forward) return count;
    if (!forward) {
        if (pos == 0) return 0;
        // A position past the end first comes back to the end; only from exactly `count` does it
        // move to the start of the last cluster.
        if (pos > count) return count;
    }
    const std::vector<unsigned> bounds = grapheme_boundaries(chars);
    if (forward) {
        // upper_bound finds a boundary strictly after `pos`, so a position already on a boundary
        // still advances.
        auto it = std::upper_bound(bounds.begin(), bounds.end(), pos);
        return it == bounds.end() ? count : *it;
    }
    auto it = std::lower_bound(bounds.begin(), bounds.end(), pos);  // first >= pos
    return it == bounds.begin() ? 0 : *std::prev(it);
}

// Entry k of the result is the logical index shown at place k. Levels 0 1 2 2 1 0 first swap
// indexes 2 and 3, then reverse places 1 to 4, giving 0 4 2 3 1 5: the level 2 pair ends up in
// reading order again.
std::vector<unsigned> visual_order(const std::vector<std::uint8_t>& levels) {
    std::vector<unsigned> order(levels.size());
    for (unsigned i = 0; i < order.size(); ++i)
        order[i] = i;
    std::uint8_t highest = 0;
    std::uint8_t lowest_odd = 0xFF;
    for (auto l : levels) {
        highest = std::max(highest, l);
        if (l & 1) lowest_odd = std::min(lowest_odd, l);
    }
    // Without an odd level nothing is reversed.
    if (lowest_odd == 0xFF) return order;
    // Positions keep their levels as they move: reverse runs of the permuted level list.
    std::vector<std::uint8_t> lv = levels;
    // Goes from the highest level down, so inner runs are turned before the outer runs that
    // contain them.
    for (int level = highest; level >= lowest_odd; --level) {
        std::size_t i = 0;
        while (i < lv.size()) {
            if (lv[i] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < lv.size() && lv[j] >= level)
                ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            std::reverse(lv.begin() + static_cast<std::ptrdiff_t>(i),
                         lv.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

BidiDisplayText bidi_display_text(std::string_view text) {
    BidiDisplayText out;
    const std::u32string chars = base::decode_utf8(text);
    // On this path directional controls stay in the text, each with its own cluster, because
    // nothing is dropped or reordered.
    if (std::none_of(chars.begin(), chars.end(), needs_rtl)) {
        out.text = base::encode_utf8(chars);
        out.clusters.reserve(chars.size());
        for (unsigned i = 0; i < chars.size(); ++i)
            out.clusters.push_back({i, i + 1, i, i + 1, false});
        out.char_count = static_cast<unsigned>(chars.size());
        return out;
    }
    const std::vector<std::uint8_t> levels = first_paragraph_levels(chars, out.rtl_base);
    const std::vector<DisplayChar> shown = shape_arabic(chars);

    struct Cluster {
        std::u32string chars;
        unsigned start;
        unsigned end;
    };
    std::vector<Cluster> clusters;
    for (const DisplayChar& d : shown) {
        // A control gets an empty cluster: its logical position stays covered while its visual
        // start and end are equal.
        if (is_directional_format(d.ch)) {
            clusters.push_back({{}, d.start, d.end});
        } else if (is_arabic_mark(d.ch) && !clusters.empty() && !clusters.back().chars.empty()) {
            clusters.back().chars.push_back(d.ch);
            clusters.back().end = d.end;
        } else {
            clusters.push_back({std::u32string{d.ch}, d.start, d.end});
        }
    }
    std::vector<std::uint8_t> cluster_levels(clusters.size());
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        // The first character's level counts for the whole cluster, including a ligature's ALEF
        // and attached marks.
        const unsigned first = clusters[i].start;
        cluster_levels[i] = first < levels.size() ? levels[first] : 0;
        if (cluster_levels[i] & 1)
            for (char32_t& c : clusters[i].chars)
                c = mirrored(c);
    }
    std::u32string display;
    display.reserve(chars.size());
    out.clusters.reserve(clusters.size());
    // Reordering clusters, not characters, leaves each mark after its base. Levels 0 0 1 1 give
    // the order 0 1 3 2, so logical character 3 is shown at place 2.
    for (unsigned idx : visual_order(cluster_levels)) {
        const Cluster& c = clusters[idx];
        const auto vstart = static_cast<unsigned>(display.size());
        display += c.chars;
        out.clusters.push_back(
            {c.start, c.end, vstart, static_cast<unsigned>(display.size()), (cluster_levels[idx] & 1) != 0});
    }
    // Can be below the input length, since ligatures merge two characters and controls vanish.
    out.char_count = static_cast<unsigned>(display.size());
    out.text = base::encode_utf8(display);
    return out;
}

}  // namespace brendosta::text
