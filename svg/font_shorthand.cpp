/*
 * Splits a CSS font shorthand into views of the caller's text, without copying. Words are read one
 * at a time by next_word: up to four leading words are sorted into style, variant, weight and
 * stretch, the first word that is_size accepts ends that part, and after an optional line height
 * the rest is the family list. A word that fits nowhere makes the whole text invalid. The text
 * must outlive the result.
 */
#include "svg/font_shorthand.h"

#include <cmath>

#include "svg/values.h"

namespace brendosta::svg {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Only the first argument is lower-cased, so the second must be given in lower case; the same
// holds for the lists passed to one_of.
bool same_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

bool one_of(std::string_view word, std::initializer_list<std::string_view> list) {
    for (std::string_view w : list)
        if (same_ascii(word, w)) return true;
    return false;
}

// The next word, up to white space or a slash; a slash alone is a word of its own.
std::string_view next_word(std::string_view text, std::size_t& at) {
    while (at < text.size() && blank(text[at]))
        ++at;
    std::size_t start = at;
    // The slash ends a word and is then returned by itself, so "12px/1.5" is read as "12px", "/"
    // and "1.5". An empty word means that the text is used up.
    if (at < text.size() && text[at] == '/') return text.substr(at++, 1);
    while (at < text.size() && !blank(text[at]) && text[at] != '/')
        ++at;
    return text.substr(start, at - start);
}

// "12px" and "0" are sizes, while "700" is not and is left to the weight test. Negative and
// infinite lengths are refused.
bool is_size(std::string_view w) {
    if (one_of(w, {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large",
                   "larger", "smaller"}))
        return true;
    auto l = parse_length(w);
    // A bare number is a weight; only zero may go without a unit.
    return l && std::isfinite(l->value) && l->value >= 0 && (l->unit != LengthUnit::none || l->value == 0);
}

// Unlike a size, a line height may be a bare number such as 1.5.
bool is_line_height(std::string_view w) {
    if (same_ascii(w, "normal")) return true;
    auto l = parse_length(w);
    return l && std::isfinite(l->value) && l->value >= 0;
}

}  // namespace

std::optional<FontShorthand> parse_font_shorthand(std::string_view text) {
    FontShorthand out;
    bool style = false, variant = false, weight = false, stretch = false;
    // "normal" does not say which property it means, so it is counted rather than assigned.
    int normals = 0;
    std::size_t at = 0;
    for (int words = 0;; ++words) {
        std::size_t before = at;
        std::string_view w = next_word(text, at);
        if (w.empty()) return std::nullopt;  // no size and family
        // Tested before the word limit, so that four properties may still be followed by the size
        // as the fifth word.
        if (is_size(w)) {
            out.size = w;
            break;
        }
        if (words >= 4) return std::nullopt;
        if (same_ascii(w, "normal")) {
            ++normals;
        } else if (!style && one_of(w, {"italic", "oblique"})) {
            style = true;
            out.style = w;
            if (same_ascii(w, "oblique")) {
                // An optional angle belongs to it.
                std::size_t look = at;
                // Reads ahead on a copy of the position. In "oblique 10deg 12px" the angle joins
                // the style and at moves past it; in "oblique 12px" at stays put and the next
                // round reads the size.
                std::string_view angle = next_word(text, look);
                if (angle.ends_with("deg") || angle.ends_with("DEG")) {
                    if (parse_svg_number(angle.substr(0, angle.size() - 3))) {
                        out.style = text.substr(before, look - before);
                        while (!out.style.empty() && blank(out.style.front()))
                            out.style.remove_prefix(1);
                        at = look;
                    }
                }
            }
        } else if (!variant && same_ascii(w, "small-caps")) {
            variant = true;
            out.variant = w;
        } else if (!weight && one_of(w, {"bold", "bolder", "lighter"})) {
            weight = true;
            out.weight = w;
        } else if (!weight && parse_svg_number(w) && w.find_first_of("eE.") == std::string_view::npos) {
            double n = *parse_svg_number(w);
            if (n < 1 || n > 1000) return std::nullopt;
            weight = true;
            out.weight = w;
        } else if (!stretch && one_of(w, {"ultra-condensed", "extra-condensed", "condensed", "semi-condensed",
                                          "semi-expanded", "expanded", "extra-expanded", "ultra-expanded"})) {
            stretch = true;  // not kept: nothing reads the stretch
        } else {
            return std::nullopt;
        }
        if (style + variant + weight + stretch + normals > 4) return std::nullopt;
    }
    // The position moves on only if a slash follows; otherwise the word just read belongs to the
    // family. The line height is checked but not returned.
    std::size_t look = at;
    if (next_word(text, look) == "/") {
        if (!is_line_height(next_word(text, look))) return std::nullopt;
        at = look;
    }
    std::string_view family = text.substr(at);
    while (!family.empty() && blank(family.front()))
        family.remove_prefix(1);
    while (!family.empty() && blank(family.back()))
        family.remove_suffix(1);
    // The family list is not split or checked inside; only an empty list or a comma at either end
    // is refused.
    if (family.empty() || family.front() == ',' || family.back() == ',') return std::nullopt;
    out.family = family;
    return out;
}

}  // namespace brendosta::svg
