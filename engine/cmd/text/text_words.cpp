/*
 * Sorts characters into word classes by code point and finds word boundaries from the runs those
 * classes form. word_class_at answers for one index by walking back over combining marks, while
 * word_classes fills a table for the whole text. Both boundary searches build that table first,
 * step over class-other characters, then cross the run they reach.
 */
#include "engine/cmd/text/text_words.h"

#include <vector>

#include "base/unicode.h"

namespace brendosta::engine {
namespace {

bool is_combining_mark(char32_t c) {
    // U+3099 and U+309A also fall in base_class's Hiragana range. Counting them as marks keeps
    // U+30AB U+3099 one Katakana run instead of splitting it.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x3099 || c == 0x309A;
}

WordClass base_class(char32_t c) {
    if ((c >= 0x3005 && c <= 0x3007) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF))
        return WordClass::han;
    if (c >= 0x3041 && c <= 0x309F) return WordClass::hiragana;
    if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
        return WordClass::katakana;
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0x1100 && c <= 0x11FF))
        return WordClass::hangul;
    if (c < 0x80) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The underscore counts as a word character, so "foo_bar" is a single run.
        return alnum || c == '_' ? WordClass::word : WordClass::other;
    }
    return base::is_alphabetic(c) || base::is_numeric(c) ? WordClass::word : WordClass::other;
}

}  // namespace

WordClass word_class_at(std::u32string_view chars, std::size_t index) {
    if (index >= chars.size()) return WordClass::other;
    std::size_t i = index;
    while (i > 0 && is_combining_mark(chars[i]))
        --i;
    // Only marks up to the start: the first character decides, whatever it is.
    return base_class(chars[i]);
}

std::vector<WordClass> word_classes(std::u32string_view chars) {
    std::vector<WordClass> out(chars.size(), WordClass::other);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // out[i - 1] is already resolved, so a chain of marks passes the base character's class
        // along.
        if (i > 0 && is_combining_mark(chars[i]))
            out[i] = out[i - 1];
        else
            out[i] = base_class(chars[i]);
    }
    // Marks at the very start take the first character's own class.
    for (std::size_t i = 0; i < chars.size() && is_combining_mark(chars[i]); ++i)
        out[i] = base_class(chars[0]);
    return out;
}

std::size_t next_word_end(std::u32string_view chars, std::size_t index) {
    const std::vector<WordClass> cls = word_classes(chars);
    const std::size_t n = chars.size();
    // An index past the end is clamped, which makes the result n.
    std::size_t i = index < n ? index : n;
    while (i < n && cls[i] == WordClass::other)
        ++i;
    if (i >= n) return n;
    // In "ab, cd" from index 2, the comma and space are skipped to 4 and the run ends at 6.
    const WordClass run = cls[i];
    while (i < n && cls[i] == run)
        ++i;
    return i;
}

std::size_t previous_word_start(std::u32string_view chars, std::size_t index) {
    const std::vector<WordClass> cls = word_classes(chars);
    std::size_t i = index < chars.size() ? index : chars.size();
    // Looks at the character left of the position: in "ab, cd", index 4 skips back to 2 and
    // answers 0.
    while (i > 0 && cls[i - 1] == WordClass::other)
        --i;
    if (i == 0) return 0;
    const WordClass run = cls[i - 1];
    while (i > 0 && cls[i - 1] == run)
        --i;
    return i;
}

}  // namespace brendosta::engine
