#pragma once
// The CSS that SVG files carry: declarations of `style` attributes, style sheets of `<style>` elements
// (type, class, id and attribute selectors, the four combinators, a few structural pseudo-classes),
// selector matching over our DOM, and a strict colour parser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svg/xml_reader.h"

namespace brendosta::svg {

struct CssDeclaration {
    std::string name;  // lower-cased
    std::string value;
    bool important = false;
    bool operator==(const CssDeclaration&) const = default;
};

// "a: b; c: d !important". Malformed declarations are skipped up to the next ";".
std::vector<CssDeclaration> parse_css_declarations(std::string_view text);

struct CssAttributeTest {
    enum class Op { exists, equals, includes, dash, prefix, suffix, contains };
    std::string name;
    Op op = Op::exists;
    std::string value;
};

struct CssNth {
    long a = 0;
    long b = 1;
};

struct CssCompound;

// One simple-selector sequence: `rect.a#b[x="1"]:first-child`.
struct CssCompound {
    std::string type;  // empty or "*" for any
    std::vector<std::string> ids;
    std::vector<std::string> classes;
    std::vector<CssAttributeTest> attributes;
    bool first_child = false;
    bool last_child = false;
    bool root = false;
    std::vector<CssNth> nth_child;
    std::vector<CssCompound> negations;  // :not(...) of simple compounds
    // The combinator that joins this compound to the one before it: ' ', '>', '+', '~'; 0 for the first.
    char combinator = 0;
};

struct CssSelector {
    std::vector<CssCompound> compounds;  // left to right
    std::uint32_t specificity = 0;       // ids << 16 | classes << 8 | types
};

struct CssRule {
    CssSelector selector;
    std::vector<CssDeclaration> declarations;
    std::size_t order = 0;
};

struct CssStyleSheet {
    std::vector<CssRule> rules;  // one rule per selector of a selector list
};

// Appends the rules of a style sheet; `@media` all/screen blocks are read, other at-rules skipped
// (`@import` never fetches anything).
void parse_css_stylesheet(std::string_view text, CssStyleSheet& sheet);

// Parses one selector list; none when any part of it is malformed.
std::optional<std::vector<CssSelector>> parse_css_selectors(std::string_view text);

// Whether the element matches the selector. `max_steps` bounds the walk over ancestors and siblings.
bool css_matches(const XmlDocument& doc, std::uint32_t element, const CssSelector& selector);

struct CssColor {
    std::uint8_t r = 0, g = 0, b = 0;
    double alpha = 1;
    bool operator==(const CssColor&) const = default;
};

// #rgb, #rgba, #rrggbb, #rrggbbaa, rgb()/rgba() (numbers or percentages), hsl()/hsla(), the named colours
// and "transparent", case-insensitively. Anything else (trailing text included) gives none.
std::optional<CssColor> parse_css_color(std::string_view text);

}  // namespace brendosta::svg
