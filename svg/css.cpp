/*
 * Parses CSS text into style rules, tests selectors against elements of an XmlDocument, and turns
 * colour strings into channel values. Stylesheet text loses its comments, is cut into blocks, and
 * passes through the selector and declaration parsers before rules are appended to the caller's
 * CssStyleSheet. Selector text is read left to right through a shared SelectorReader cursor, while
 * matching runs right to left from the element under test. Parse failures come back as nullopt or
 * false, and the stylesheet parser then skips the rule and carries on. Inside the parsers,
 * string_views point into local buffers, so whatever is kept is copied into std::string members
 * first.
 */
#include "svg/css.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace brendosta::svg {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The result is a view into the caller's storage, so it is valid just as long as that storage is.
// Blank input gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // bytes of 0x80 and above would be where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Drops /* comments */.
std::string strip_comments(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            // An unterminated comment swallows the rest of the text.
            if (end == std::string_view::npos) break;
            // This lands on the closing '/', and the loop's ++i then steps past it.
            i = end + 1;
            out.push_back(' ');
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Bytes from 0x80 up are accepted so that multi-byte UTF-8 characters stay whole inside a name.
// Digits count too, even in first position.
bool is_ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Cursor over selector text it does not own. The parse functions share one reader by reference,
// each leaving i on the first character it did not consume.
struct SelectorReader {
    std::string_view s;
    std::size_t i = 0;

    bool done() const { return i >= s.size(); }
    // The '\0' at the end of the text is no identifier character and equals none of the
    // delimiters, so callers can compare peek() without a bounds check.
    char peek() const { return done() ? '\0' : s[i]; }
    // Reads the longest identifier at the cursor and returns an empty string if there is none,
    // which callers treat as a syntax error where a name is required. A backslash puts the next
    // byte in literally, so "a\.b" gives the name "a.b".
    std::string ident() {
        std::string out;
        while (!done()) {
            char c = s[i];
            if (c == '\\' && i + 1 < s.size()) {
                out.push_back(s[i + 1]);
                i += 2;
            } else if (is_ident_char(c)) {
                out.push_back(c);
                ++i;
            } else {
                break;
            }
        }
        return out;
    }
    void skip_space() {
        while (!done() && is_space(s[i]))
            ++i;
    }
};

// Turns an nth-child argument into the pair a, b of "an+b". For example "2n + 1" gives {2, 1},
// "-n+3" gives {-1, 3}, and a plain "5" gives {0, 5}.
std::optional<CssNth> parse_nth(std::string_view text) {
    std::string t = lower(trim(text));
    std::string compact;
    for (char c : t)
        if (!is_space(c)) compact.push_back(c);
    // The keywords go first because "even" contains an 'n' and would otherwise be split at it as a
    // formula.
    if (compact == "odd") return CssNth{2, 1};
    if (compact == "even") return CssNth{2, 0};
    std::size_t n = compact.find('n');
    char* end = nullptr;
    if (n == std::string::npos) {
        if (compact.empty()) return std::nullopt;
        long b = std::strtol(compact.c_str(), &end, 10);
        // strtol stops at the first character it can't use, so anything but the terminator here
        // means trailing junk or no digits at all.
        if (*end != 0) return std::nullopt;
        return CssNth{0, b};
    }
    std::string a_text = compact.substr(0, n);
    // A missing or sign-only coefficient stands for 1 or -1, as in "n", "+n" and "-n".
    long a = 1;
    if (a_text == "-")
        a = -1;
    else if (!a_text.empty() && a_text != "+") {
        a = std::strtol(a_text.c_str(), &end, 10);
        if (*end != 0) return std::nullopt;
    }
    std::string b_text = compact.substr(n + 1);
    long b = 0;
    if (!b_text.empty()) {
        // After the 'n' a sign is mandatory, so "2n3" is refused while "2n+3" passes.
        if (b_text[0] != '+' && b_text[0] != '-') return std::nullopt;
        b = std::strtol(b_text.c_str(), &end, 10);
        if (*end != 0 || b_text.size() == 1) return std::nullopt;
    }
    return CssNth{a, b};
}

// Declared ahead because the two parsers call each other: a compound is made of simple selectors,
// and :not() holds a compound.
std::optional<CssCompound> parse_compound(SelectorReader& r, bool inside_not);

// Consumes one simple selector at the cursor and adds it to c. On false, c may be partly filled
// and the cursor may stand anywhere, so the caller has to give up the whole selector.
bool parse_simple(SelectorReader& r, CssCompound& c, bool inside_not) {
    char ch = r.peek();
    if (ch == '#') {
        ++r.i;
        std::string id = r.ident();
        if (id.empty()) return false;
        c.ids.push_back(std::move(id));
    } else if (ch == '.') {
        ++r.i;
        std::string cls = r.ident();
        if (cls.empty()) return false;
        c.classes.push_back(std::move(cls));
    } else if (ch == '[') {
        ++r.i;
        r.skip_space();
        CssAttributeTest test;
        test.name = r.ident();
        if (test.name.empty()) return false;
        r.skip_space();
        // A bare [name] leaves op and value as constructed. Nothing in this parser assigns
        // Op::exists, so it relies on that being the default of CssAttributeTest.
        if (r.peek() != ']') {
            char op = r.peek();
            if (op == '=') {
                test.op = CssAttributeTest::Op::equals;
                ++r.i;
            } else {
                // Apart from '=', the operators are two characters ending in '='. The bounds test
                // comes first so that s[i + 1] can be read.
                if (r.i + 1 >= r.s.size() || r.s[r.i + 1] != '=') return false;
                switch (op) {
                    case '~':
                        test.op = CssAttributeTest::Op::includes;
                        break;
                    case '|':
                        test.op = CssAttributeTest::Op::dash;
                        break;
                    case '^':
                        test.op = CssAttributeTest::Op::prefix;
                        break;
                    case '$':
                        test.op = CssAttributeTest::Op::suffix;
                        break;
                    case '*':
                        test.op = CssAttributeTest::Op::contains;
                        break;
                    default:
                        return false;
                }
                r.i += 2;
            }
            r.skip_space();
            char q = r.peek();
            if (q == '"' || q == '\'') {
                // A quoted value is copied as it stands up to the next quote of the same kind, so
                // the other kind may appear inside it.
                std::size_t end = r.s.find(q, r.i + 1);
                if (end == std::string_view::npos) return false;
                test.value.assign(r.s.substr(r.i + 1, end - r.i - 1));
                r.i = end + 1;
            } else {
                test.value = r.ident();
            }
            r.skip_space();
            // Nothing may follow the value but the bracket, so a trailing flag as in [a=b i]
            // rejects the selector.
            if (r.peek() != ']') return false;
        }
        ++r.i;
        c.attributes.push_back(std::move(test));
    } else if (ch == ':') {
        ++r.i;
        if (r.peek() == ':') return false;  // pseudo-elements never match an element
        // Pseudo-class names are compared without regard to case, unlike the ids, classes and
        // attribute names above, which keep theirs.
        std::string name = lower(r.ident());
        if (name == "first-child") {
            c.first_child = true;
        } else if (name == "last-child") {
            c.last_child = true;
        } else if (name == "root") {
            c.root = true;
        } else if ((name == "nth-child" || name == "not") && r.peek() == '(') {
            std::size_t close = r.s.find(')', r.i);
            if (close == std::string_view::npos) return false;
            std::string_view arg = r.s.substr(r.i + 1, close - r.i - 1);
            r.i = close + 1;
            if (name == "nth-child") {
                auto nth = parse_nth(arg);
                if (!nth) return false;
                c.nth_child.push_back(*nth);
            } else {
                // Refusing :not() inside :not() also limits the mutual recursion to one extra
                // level.
                if (inside_not) return false;
                SelectorReader inner{trim(arg)};
                auto neg = parse_compound(inner, true);
                // The argument has to be a single compound that uses up all of its text. ":not(a
                // b)" stops at the space with input left over and is rejected.
                if (!neg || !inner.done()) return false;
                c.negations.push_back(std::move(*neg));
            }
        } else {
            return false;  // :hover and the like never match a static document
        }
    } else {
        return false;
    }
    return true;
}

// Reads an optional type name or '*', then simple selectors up to the first character that can't
// start one. That character is left for the caller, who decides whether it is a combinator.
std::optional<CssCompound> parse_compound(SelectorReader& r, bool inside_not) {
    CssCompound c;
    if (r.peek() == '*') {
        c.type = "*";
        ++r.i;
    } else if (is_ident_char(r.peek())) {
        c.type = r.ident();
    }
    bool any = !c.type.empty();
    while (!r.done()) {
        char ch = r.peek();
        if (ch != '#' && ch != '.' && ch != '[' && ch != ':') break;
        if (!parse_simple(r, c, inside_not)) return std::nullopt;
        any = true;
    }
    // At least one part is needed. This is what rejects a leading or doubled combinator such as ">
    // a" or "a > > b", where nothing stands at the cursor.
    if (!any) return std::nullopt;
    return c;
}

// Packs the counts so that plain integer comparison ranks selectors: ids from bit 16 up, classes
// with attributes and pseudo-classes in bits 8 to 15, the type in the low byte. "a.b#c" gives
// 0x010101.
std::uint32_t specificity_of(const CssCompound& c) {
    std::uint32_t ids = static_cast<std::uint32_t>(c.ids.size());
    std::uint32_t classes =
        static_cast<std::uint32_t>(c.classes.size() + c.attributes.size() + c.nth_child.size()) +
        (c.first_child ? 1 : 0) + (c.last_child ? 1 : 0) + (c.root ? 1 : 0);
    std::uint32_t types = (!c.type.empty() && c.type != "*") ? 1 : 0;
    // The cap keeps a large class count from carrying into the id bits. '*' adds nothing.
    std::uint32_t s = (ids << 16) | (std::min(classes, 255u) << 8) | types;
    // :not() has no weight itself but its argument does: "p:not(.x)" gives 0x001 + 0x100 = 0x101.
    for (const auto& n : c.negations)
        s += specificity_of(n);
    return s;
}

// Splits a selector into compounds, each storing the combinator that links it to the compound on
// its left. "a > b c" becomes a with 0, b with '>' and c with ' '.
std::optional<CssSelector> parse_one_selector(std::string_view text) {
    SelectorReader r{trim(text)};
    CssSelector sel;
    char combinator = 0;
    while (!r.done()) {
        auto c = parse_compound(r, false);
        if (!c) return std::nullopt;
        c->combinator = combinator;
        sel.specificity += specificity_of(*c);
        sel.compounds.push_back(std::move(*c));
        bool space = false;
        // Whitespace is just remembered here, because it may be the descendant combinator or mere
        // padding before '>', '+' or '~'.
        while (!r.done() && is_space(r.peek())) {
            ++r.i;
            space = true;
        }
        if (r.done()) break;
        char ch = r.peek();
        if (ch == '>' || ch == '+' || ch == '~') {
            combinator = ch;
            ++r.i;
            r.skip_space();
            // A combinator needs something to its right, so "a >" is invalid.
            if (r.done()) return std::nullopt;
        } else if (space) {
            combinator = ' ';
        } else {
            // Two compounds can't touch without a separator: "a*b" stops at the '*' with no space
            // before it and is refused.
            return std::nullopt;
        }
    }
    if (sel.compounds.empty()) return std::nullopt;
    return sel;
}

// --- matching ---------------------------------------------------------------------------------------

std::string_view attribute_value(const XmlDocument& doc, std::uint32_t e, std::string_view name,
                                 bool& found) {
    // A node's attributes are one contiguous run in doc.attributes. Those with a non-zero ns are
    // passed over, and found lets the caller tell a missing attribute from an empty one.
    const XmlNode& n = doc.nodes[e];
    for (std::uint32_t i = 0; i < n.attr_count; ++i) {
        const XmlAttribute& a = doc.attributes[n.attr_begin + i];
        if (a.ns == 0 && doc.names[a.name] == name) {
            found = true;
            return doc.value(a);
        }
    }
    found = false;
    return {};
}

// Compares whole whitespace-separated words: "foo bar" has "foo" but not "fo". An empty word
// matches nothing, since empty runs are not compared.
bool has_word(std::string_view list, std::string_view word) {
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && is_space(list[i]))
            ++i;
        std::size_t start = i;
        while (i < list.size() && !is_space(list[i]))
            ++i;
        if (i > start && list.substr(start, i - start) == word) return true;
    }
    return false;
}

// Walks the parent's children from the first up to e, remembering the last one that is not text,
// so the cost grows with the number of siblings before e. Gives kNoNode for a first element or a
// node without a parent.
std::uint32_t previous_element(const XmlDocument& doc, std::uint32_t e) {
    std::uint32_t parent = doc.nodes[e].parent;
    if (parent == kNoNode) return kNoNode;
    std::uint32_t prev = kNoNode;
    for (std::uint32_t c = doc.nodes[parent].first_child; c != kNoNode && c != e;
         c = doc.nodes[c].next_sibling)
        if (!doc.nodes[c].text) prev = c;
    return prev;
}

// Position among element siblings, from 1.
long element_index(const XmlDocument& doc, std::uint32_t e) {
    std::uint32_t parent = doc.nodes[e].parent;
    // A node without a parent is given position 1.
    if (parent == kNoNode) return 1;
    long index = 0;
    for (std::uint32_t c = doc.nodes[parent].first_child; c != kNoNode; c = doc.nodes[c].next_sibling) {
        if (doc.nodes[c].text) continue;
        ++index;
        if (c == e) break;
    }
    return index;
}

// Text after e doesn't count, so trailing whitespace in the markup won't stop an element from
// being last.
bool is_last_element(const XmlDocument& doc, std::uint32_t e) {
    for (std::uint32_t c = doc.nodes[e].next_sibling; c != kNoNode; c = doc.nodes[c].next_sibling)
        if (!doc.nodes[c].text) return false;
    return true;
}

// Every condition in the compound has to hold, and the first failure ends the test. Names compare
// with case. e is used as an index unchecked, so it must be a valid element.
bool matches_compound(const XmlDocument& doc, std::uint32_t e, const CssCompound& c) {
    const XmlNode& n = doc.nodes[e];
    if (!c.type.empty() && c.type != "*" && doc.names[n.name] != c.type) return false;
    bool found = false;
    if (!c.ids.empty()) {
        std::string_view id = attribute_value(doc, e, "id", found);
        // All listed ids are held against the one id attribute, so "#a#b" can match no element.
        for (const auto& want : c.ids)
            if (!found || id != want) return false;
    }
    if (!c.classes.empty()) {
        std::string_view cls = attribute_value(doc, e, "class", found);
        for (const auto& want : c.classes)
            if (!found || !has_word(cls, want)) return false;
    }
    for (const auto& t : c.attributes) {
        std::string_view v = attribute_value(doc, e, t.name, found);
        if (!found) return false;
        using Op = CssAttributeTest::Op;
        switch (t.op) {
            case Op::exists:
                break;
            case Op::equals:
                if (v != t.value) return false;
                break;
            case Op::includes:
                if (!has_word(v, t.value)) return false;
                break;
            case Op::dash:
                // Accepts the exact value or the value followed by '-': "en" matches "en" and
                // "en-US" but not "english". The length test must come before the index into v.
                if (!(v == t.value ||
                      (v.starts_with(t.value) && v.size() > t.value.size() && v[t.value.size()] == '-')))
                    return false;
                break;
            case Op::prefix:
                // An empty string is a prefix, suffix and substring of anything, so for these
                // three operators an empty test value is made to fail explicitly.
                if (t.value.empty() || !v.starts_with(t.value)) return false;
                break;
            case Op::suffix:
                if (t.value.empty() || !v.ends_with(t.value)) return false;
                break;
            case Op::contains:
                if (t.value.empty() || v.find(t.value) == std::string_view::npos) return false;
                break;
        }
    }
    if (c.root && n.parent != kNoNode) return false;
    // Both child tests need a parent, so the top node is neither a first nor a last child.
    if (c.first_child && (n.parent == kNoNode || previous_element(doc, e) != kNoNode)) return false;
    if (c.last_child && (n.parent == kNoNode || !is_last_element(doc, e))) return false;
    if (!c.nth_child.empty()) {
        long index = element_index(doc, e);
        for (const auto& nth : c.nth_child) {
            long d = index - nth.b;
            // Looks for a k >= 0 with index = a*k + b. For 2n+1 and index 3, d is 2 and k is 1, a
            // match. For -n+3 and index 5, d is 2 and k is -2, no match. The a == 0 case is split
            // off because it would divide by zero.
            bool ok = nth.a == 0 ? d == 0 : (d % nth.a == 0 && d / nth.a >= 0);
            if (!ok) return false;
        }
    }
    for (const auto& neg : c.negations)
        if (matches_compound(doc, e, neg)) return false;
    return true;
}

// Matches compounds [0, k] with compound k on element e, right to left. Descendant and sibling
// combinators try the nearest candidate first and back off; `budget` bounds the total work.
bool matches_from(const XmlDocument& doc, std::uint32_t e, const CssSelector& s, std::size_t k,
                  long& budget) {
    // The budget is passed by reference, so all branches of the search draw on the same allowance.
    // Running out counts as no match.
    if (--budget < 0) return false;
    if (!matches_compound(doc, e, s.compounds[k])) return false;
    if (k == 0) return true;
    char comb = s.compounds[k].combinator;
    // A parent is a single candidate, so there is nothing to back off to, and '+' below works the
    // same way.
    if (comb == '>') {
        std::uint32_t p = doc.nodes[e].parent;
        return p != kNoNode && matches_from(doc, p, s, k - 1, budget);
    }
    if (comb == ' ') {
        // Going on after a failure matters: for "x > y z" the nearest y around z may not be a
        // child of x while a y further out is.
        for (std::uint32_t p = doc.nodes[e].parent; p != kNoNode && budget > 0; p = doc.nodes[p].parent)
            if (matches_from(doc, p, s, k - 1, budget)) return true;
        return false;
    }
    if (comb == '+') {
        std::uint32_t p = previous_element(doc, e);
        return p != kNoNode && matches_from(doc, p, s, k - 1, budget);
    }
    // What remains is '~', as the parser stores no other combinator for k > 0. Candidates run from
    // the nearest earlier sibling back to the first.
    for (std::uint32_t p = previous_element(doc, e); p != kNoNode && budget > 0; p = previous_element(doc, p))
        if (matches_from(doc, p, s, k - 1, budget)) return true;
    return false;
}

// --- colours ----------------------------------------------------------------------------------------

struct NamedColor {
    std::string_view name;
    // Packed as 0xRRGGBB.
    std::uint32_t rgb;
};

// Names must be lowercase because the lookup lowercases its input. The order is not strictly
// alphabetical ("grey" comes before "green"), so a binary search would need the table sorted
// first.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"grey", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A number with an optional '%' at the start of s; advances s. Strict: no trailing garbage inside.
bool read_number(std::string_view& s, double& value, bool& percent) {
    s = trim(s);
    std::size_t n = 0;
    if (n < s.size() && (s[n] == '+' || s[n] == '-')) ++n;
    // Counts digits on both sides of the point, so ".5" and "5." pass while "." and "+" fail.
    std::size_t digits = 0;
    while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n])))
        ++n, ++digits;
    if (n < s.size() && s[n] == '.') {
        ++n;
        while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n])))
            ++n, ++digits;
    }
    if (digits == 0) return false;
    if (n < s.size() && (s[n] == 'e' || s[n] == 'E')) {
        std::size_t m = n + 1;
        if (m < s.size() && (s[m] == '+' || s[m] == '-')) ++m;
        // The exponent is taken only if a digit follows; otherwise the 'e' stays in s. "2e" reads
        // as 2 and leaves "e" for the caller to deal with.
        if (m < s.size() && std::isdigit(static_cast<unsigned char>(s[m]))) {
            n = m;
            while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n])))
                ++n;
        }
    }
    // strtod needs a terminated string, hence the copy. The scan above has already limited it to
    // sign, digits, point and exponent, so forms such as "inf" or hex can't get through.
    value = std::strtod(std::string(s.substr(0, n)).c_str(), nullptr);
    percent = n < s.size() && s[n] == '%';
    if (percent) ++n;
    s.remove_prefix(n);
    // An overflowing number such as 1e999 becomes infinity and is refused, though s has moved past
    // it by then.
    return std::isfinite(value);
}

std::uint8_t channel(double v) {
    // Written as a negated test so that NaN also lands on 0. With both ends handled first, the
    // rounded value fits in a byte.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(std::lround(v));
}

// Computes one channel of the HSL conversion, with p the lowest and q the highest level. Over one
// turn of t the result climbs from p to q, holds q, falls back and holds p. Callers pass a hue in
// 0..1 shifted by at most a third, so a single wrap is enough.
double hue_to_rgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Handles the argument list of rgb() and hsl() in both the comma and the space form. Any name
// other than rgb or rgba is taken as hsl, so the caller has to check the name first.
std::optional<CssColor> parse_function_color(std::string_view name, std::string_view args) {
    // Each entry is the number and whether a '%' followed it.
    std::vector<std::pair<double, bool>> values;
    // One comma anywhere puts the whole list in the comma form, where each value after the first
    // must be preceded by one. "1, 2 3" therefore fails.
    bool commas = args.find(',') != std::string_view::npos;
    std::string_view s = args;
    while (true) {
        s = trim(s);
        if (s.empty()) break;
        // Without commas only the alpha is set off, by a slash.
        if (!commas && values.size() == 3) {
            if (s.front() != '/') return std::nullopt;
            s.remove_prefix(1);
        } else if (!values.empty() && commas) {
            if (s.front() != ',') return std::nullopt;
            s.remove_prefix(1);
        }
        double v;
        bool pct;
        // A separator with nothing behind it ends up here with empty input, so a trailing comma or
        // slash is an error.
        if (!read_number(s, v, pct)) return std::nullopt;
        values.emplace_back(v, pct);
        if (values.size() > 4) return std::nullopt;
    }
    if (values.size() != 3 && values.size() != 4) return std::nullopt;
    CssColor c;
    if (values.size() == 4) {
        auto [a, pct] = values[3];
        // Alpha is a fraction whichever way it is written: 50% and 0.5 both give 0.5, and
        // out-of-range values are clamped.
        c.alpha = std::clamp(pct ? a / 100 : a, 0.0, 1.0);
    }
    if (name == "rgb" || name == "rgba") {
        // The comma form takes three numbers or three percentages, never a mix.
        if (commas && (values[0].second != values[1].second || values[1].second != values[2].second))
            return std::nullopt;
        std::uint8_t out[3];
        for (int i = 0; i < 3; ++i) {
            auto [v, pct] = values[i];
            // Percentages are scaled before rounding: 50% is 127.5 and becomes 128.
            out[i] = channel(pct ? v * 255 / 100 : v);
        }
        c.r = out[0], c.g = out[1], c.b = out[2];
        return c;
    }
    // hsl: hue in degrees, saturation and lightness in percent.
    if (values[0].second || !values[1].second || !values[2].second) return std::nullopt;
    // fmod keeps the sign of its argument, so negative hues need the extra turn: -120 becomes 240,
    // and 370 becomes 10.
    double h = std::fmod(values[0].first, 360.0);
    if (h < 0) h += 360;
    h /= 360;
    double sat = std::clamp(values[1].first / 100, 0.0, 1.0);
    double l = std::clamp(values[2].first / 100, 0.0, 1.0);
    // q and p are the highest and lowest channel levels. For hsl(120, 100%, 50%) q is 1 and p is
    // 0; with h at 1/3, green reads q and the other two read p, which gives 0, 255, 0.
    double q = l < 0.5 ? l * (1 + sat) : l + sat - l * sat;
    double p = 2 * l - q;
    c.r = channel(hue_to_rgb(p, q, h + 1.0 / 3) * 255);
    c.g = channel(hue_to_rgb(p, q, h) * 255);
    c.b = channel(hue_to_rgb(p, q, h - 1.0 / 3) * 255);
    return c;
}

}  // namespace

// Reads "name: value" pairs in source order, keeping duplicates. Names are lowercased and values
// keep their case. A malformed entry is dropped by itself and parsing goes on after its ';'.
std::vector<CssDeclaration> parse_css_declarations(std::string_view input) {
    std::string text = strip_comments(input);
    std::vector<CssDeclaration> out;
    std::string_view s = text;
    std::size_t i = 0;
    while (i < s.size()) {
        // A declaration ends at a ';' outside quotes and parentheses.
        std::size_t start = i;
        int parens = 0;
        char quote = 0;
        for (; i < s.size(); ++i) {
            char c = s[i];
            // Quotes are checked before anything else, so parentheses and semicolons inside a
            // string are ignored.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++parens;
            } else if (c == ')') {
                // A stray ')' must not take the depth below zero, or later semicolons would no
                // longer end a declaration.
                if (parens > 0) --parens;
            } else if (c == ';' && parens == 0) {
                break;
            }
        }
        std::string_view decl = s.substr(start, i - start);
        ++i;
        // The first colon splits name from value; later ones stay in the value.
        std::size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = trim(decl.substr(0, colon));
        std::string_view value = trim(decl.substr(colon + 1));
        if (name.empty() || value.empty()) continue;
        CssDeclaration d;
        d.name = lower(name);
        // The text after the last '!' is trimmed and compared without case, so "red ! IMPORTANT"
        // counts. With any other word there, the value is kept whole, '!' included.
        std::size_t bang = value.rfind('!');
        if (bang != std::string_view::npos && lower(trim(value.substr(bang + 1))) == "important") {
            d.important = true;
            value = trim(value.substr(0, bang));
            if (value.empty()) continue;
        }
        d.value.assign(value);
        out.push_back(std::move(d));
    }
    return out;
}

// One bad selector rejects the entire list: "a, b:hover" gives nullopt, not just "a".
std::optional<std::vector<CssSelector>> parse_css_selectors(std::string_view text) {
    std::vector<CssSelector> out;
    std::size_t i = 0;
    // The bound is <= so that a trailing comma still yields one last, empty part, which
    // parse_one_selector refuses.
    while (i <= text.size()) {
        std::size_t comma = text.find(',', i);
        std::string_view part = text.substr(i, comma == std::string_view::npos ? comma : comma - i);
        auto sel = parse_one_selector(part);
        if (!sel) return std::nullopt;
        out.push_back(std::move(*sel));
        if (comma == std::string_view::npos) break;
        i = comma + 1;
    }
    return out;
}

// Appends to sheet without clearing it, so repeated calls, including the recursive one for @media,
// add up to one list in source order.
void parse_css_stylesheet(std::string_view input, CssStyleSheet& sheet) {
    std::string text = strip_comments(input);
    std::string_view s = text;
    std::size_t i = 0;
    // Finds the '}' closing the block opened just before `from`, or npos.
    auto block_end = [&](std::size_t from) {
        // Counts nested braces, so a block holding inner blocks is skipped as a unit.
        int depth = 1;
        for (std::size_t j = from; j < s.size(); ++j) {
            if (s[j] == '{') ++depth;
            if (s[j] == '}' && --depth == 0) return j;
        }
        return std::string_view::npos;
    };
    while (i < s.size()) {
        while (i < s.size() && (is_space(s[i]) || s[i] == ';'))
            ++i;
        if (i >= s.size()) break;
        // Only the markers themselves are skipped; CSS between "<!--" and "-->" is still parsed.
        if (s.substr(i).starts_with("<!--") || s.substr(i).starts_with("-->")) {
            i += s[i] == '<' ? 4 : 3;
            continue;
        }
        if (s[i] == '@') {
            std::size_t brace = s.find('{', i);
            std::size_t semi = s.find(';', i);
            // An at-rule whose ';' comes before any '{' has no block and ends right there.
            if (semi != std::string_view::npos && (brace == std::string_view::npos || semi < brace)) {
                i = semi + 1;  // @import, @charset: nothing is fetched
                continue;
            }
            if (brace == std::string_view::npos) break;
            std::size_t end = block_end(brace + 1);
            std::string prelude = lower(trim(s.substr(i, brace - i)));
            // Other at-rules fall through to the end of this branch and are skipped along with
            // their block.
            if (prelude.starts_with("@media")) {
                std::string media = std::string(trim(std::string_view(prelude).substr(6)));
                // A bare "@media" applies unconditionally. Otherwise one fitting entry in the
                // comma-separated list is enough.
                bool applies = media.empty();
                std::size_t k = 0;
                while (!applies && k <= media.size()) {
                    std::size_t c = media.find(',', k);
                    std::string one(
                        trim(std::string_view(media).substr(k, c == std::string::npos ? c : c - k)));
                    if (one.starts_with("only ")) one = one.substr(5);
                    // Just the leading media type is looked at, so "screen and (max-width: 100px)"
                    // applies whatever the width, while "print" does not.
                    if (one == "all" || one == "screen" || one.starts_with("all ") ||
                        one.starts_with("screen "))
                        applies = true;
                    if (c == std::string::npos) break;
                    k = c + 1;
                }
                // The inner rules go through the same parser into the same sheet, so their order
                // numbers continue the sequence. An unclosed block runs to the end of the text.
                if (applies)
                    parse_css_stylesheet(
                        s.substr(brace + 1, (end == std::string_view::npos ? s.size() : end) - brace - 1),
                        sheet);
            }
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        std::size_t brace = s.find('{', i);
        if (brace == std::string_view::npos) break;
        std::size_t end = block_end(brace + 1);
        std::string_view body =
            s.substr(brace + 1, (end == std::string_view::npos ? s.size() : end) - brace - 1);
        // If the selector list is invalid the declarations are not parsed, but i still moves past
        // the block, so the next rule is unaffected.
        auto selectors = parse_css_selectors(trim(s.substr(i, brace - i)));
        if (selectors) {
            auto decls = parse_css_declarations(body);
            // Each selector in the list becomes a rule of its own, because each carries its own
            // specificity. The declarations are copied, not moved, as the next selector needs them
            // too.
            for (auto& sel : *selectors) {
                CssRule rule;
                rule.selector = std::move(sel);
                rule.declarations = decls;
                // Taken before the push, so it equals the rule's index in the sheet.
                rule.order = sheet.rules.size();
                sheet.rules.push_back(std::move(rule));
            }
        }
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
}

bool css_matches(const XmlDocument& doc, std::uint32_t element, const CssSelector& selector) {
    // Without this check, size() - 1 below would wrap around to a huge index.
    if (selector.compounds.empty()) return false;
    // Allows 4096 matches_from calls for one element and selector. The last compound describes the
    // element itself, so the search starts there.
    long budget = 4096;
    return matches_from(doc, element, selector, selector.compounds.size() - 1, budget);
}

std::optional<CssColor> parse_css_color(std::string_view input) {
    std::string_view s = trim(input);
    if (s.empty()) return std::nullopt;
    if (s[0] == '#') {
        std::string_view h = s.substr(1);
        // All digits are checked up front, so hex_digit can't return -1 in the arithmetic below.
        for (char c : h)
            if (hex_digit(c) < 0) return std::nullopt;
        CssColor c;
        if (h.size() == 3 || h.size() == 4) {
            // Multiplying by 17 doubles the digit: 'f' gives 255 and '8' gives 136, which is 0x88.
            c.r = static_cast<std::uint8_t>(hex_digit(h[0]) * 17);
            c.g = static_cast<std::uint8_t>(hex_digit(h[1]) * 17);
            c.b = static_cast<std::uint8_t>(hex_digit(h[2]) * 17);
            if (h.size() == 4) c.alpha = hex_digit(h[3]) * 17 / 255.0;
            return c;
        }
        if (h.size() == 6 || h.size() == 8) {
            c.r = static_cast<std::uint8_t>(hex_digit(h[0]) * 16 + hex_digit(h[1]));
            c.g = static_cast<std::uint8_t>(hex_digit(h[2]) * 16 + hex_digit(h[3]));
            c.b = static_cast<std::uint8_t>(hex_digit(h[4]) * 16 + hex_digit(h[5]));
            if (h.size() == 8) c.alpha = (hex_digit(h[6]) * 16 + hex_digit(h[7])) / 255.0;
            return c;
        }
        return std::nullopt;
    }
    std::string l = lower(s);
    std::size_t paren = l.find('(');
    if (paren != std::string::npos) {
        // The closing parenthesis must be the last character. That also guarantees the length
        // computed below, size - paren - 2, can't underflow.
        if (l.back() != ')') return std::nullopt;
        std::string name(trim(std::string_view(l).substr(0, paren)));
        if (name != "rgb" && name != "rgba" && name != "hsl" && name != "hsla") return std::nullopt;
        return parse_function_color(name, std::string_view(l).substr(paren + 1, l.size() - paren - 2));
    }
    if (l == "transparent") return CssColor{0, 0, 0, 0};
    auto it = std::find_if(std::begin(kNamedColors), std::end(kNamedColors),
                           [&](const NamedColor& a) { return a.name == l; });
    if (it == std::end(kNamedColors) || it->name != l) return std::nullopt;
    // Shifting and then casting keeps the low eight bits: 0xFF7F50 gives 0xFF, 0x7F and 0x50.
    // Named colours are fully opaque.
    return CssColor{static_cast<std::uint8_t>(it->rgb >> 16), static_cast<std::uint8_t>(it->rgb >> 8),
                    static_cast<std::uint8_t>(it->rgb), 1};
}

}  // namespace brendosta::svg
