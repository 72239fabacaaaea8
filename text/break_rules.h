#pragma once
// Character-level rules the text engine shares: line-break classes, grapheme clusters, the visual
// order of bidirectional levels and a display form of a text for renderers that neither shape
// Arabic nor reorder right-to-left text. Positions count Unicode scalar values.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace brendosta::text {

enum class BreakClass : std::uint8_t { Space, Ideographic, Opening, Closing, Hyphen, Word };
inline constexpr std::string_view kBreakClassNames[] = {"Space",   "Ideographic", "Opening",
                                                        "Closing", "Hyphen",      "Word"};

BreakClass break_class(char32_t ch);
// The classes of the basic plane, for loops that ask of every character.
const std::array<BreakClass, 0x10000>& basic_break_classes();
bool can_break_between(char32_t before, char32_t after);
constexpr bool can_break_between(BreakClass before, BreakClass after) {
    if (after == BreakClass::Space || after == BreakClass::Closing) return false;
    switch (before) {
        case BreakClass::Space:
        case BreakClass::Ideographic:
        case BreakClass::Hyphen:
            return true;
        case BreakClass::Opening:
            return false;
        case BreakClass::Closing:
        case BreakClass::Word:
            return after == BreakClass::Ideographic;
    }
    return false;
}
// can_break_between by [before][after], and a row for a line's first item, before which no line breaks.
inline constexpr std::size_t kBreakClassCount = std::size(kBreakClassNames);
inline constexpr std::size_t kLineStartClass = kBreakClassCount;
inline constexpr auto kBreakPairs = [] {
    std::array<std::array<bool, kBreakClassCount>, kBreakClassCount + 1> t{};
    for (std::size_t b = 0; b < kBreakClassCount; ++b)
        for (std::size_t a = 0; a < kBreakClassCount; ++a)
            t[b][a] = can_break_between(static_cast<BreakClass>(b), static_cast<BreakClass>(a));
    return t;
}();
inline bool is_break_space(char32_t ch) {
    return break_class(ch) == BreakClass::Space;
}

// One byte per character: 1 where an extended grapheme cluster starts.
std::vector<std::uint8_t> grapheme_starts(std::string_view text);
std::vector<std::uint8_t> grapheme_starts(std::u32string_view chars);
// The next (forward) or previous cluster boundary from character position `pos`.
unsigned grapheme_boundary_chars(std::string_view text, unsigned pos, bool forward);

// Rule L2 of the bidirectional algorithm: indexes of `levels` in display order.
std::vector<unsigned> visual_order(const std::vector<std::uint8_t>& levels);

struct BidiDisplayCluster {
    unsigned logical_start = 0;
    unsigned logical_end = 0;
    unsigned visual_start = 0;
    unsigned visual_end = 0;
    bool rtl = false;
    bool operator==(const BidiDisplayCluster&) const = default;
};

struct BidiDisplayText {
    std::string text;                          // characters in display order
    std::vector<BidiDisplayCluster> clusters;  // in display order
    unsigned char_count = 0;
    bool rtl_base = false;
};

BidiDisplayText bidi_display_text(std::string_view text);

// Whether a text holds a character that calls for the bidirectional algorithm at all.
bool needs_bidi(std::u32string_view chars);

// The basic-plane characters that start a grapheme cluster whatever surrounds them and call for no
// bidirectional work (no emoji is among them): a text made only of these needs neither look-up.
const std::bitset<0x10000>& basic_plain_chars();

// Resolved embedding levels over every paragraph of a text (each takes its direction from its first
// strong character) and, per character, whether its paragraph runs right to left.
struct BidiLevels {
    std::vector<std::uint8_t> levels;
    std::vector<std::uint8_t> paragraph_rtl;
};
BidiLevels bidi_levels(std::u32string_view chars);

}  // namespace brendosta::text
