/*
 * Turns free layer, property and variable names into identifiers, class names and string literals
 * for the generated languages. Identifiers start from identifier_words, which keeps ASCII letters
 * and digits only; the casing functions join those words, then cut, prefix or extend them where a
 * language would refuse the result. The type name functions for single languages expect a finished
 * type name and only add a suffix. Uniqueness is kept through a used list that the caller owns and
 * passes to each call of the same scope.
 */
#include "engine/dev/code_names.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "model/variables.h"

#include <unicode/uchar.h>

namespace brendosta::engine {

namespace {

// One list serves all camel-case names, so a word that only one language refuses is changed for
// the others too: guard becomes guardValue everywhere. The search is linear and needs no sorted
// order.
constexpr std::string_view kReservedParamWords[] = {
    "as",
    "body",
    "break",
    "case",
    "catch",
    "class",
    "const",
    "continue",
    "default",
    "defer",
    "delete",
    "do",
    "else",
    "enum",
    "export",
    "extends",
    "extension",
    "false",
    "for",
    "fun",
    "func",
    "function",
    "guard",
    "if",
    "import",
    "in",
    "init",
    "interface",
    "is",
    "key",
    "let",
    "modifier",
    "new",
    "nil",
    "null",
    "object",
    "operator",
    "package",
    "private",
    "protocol",
    "public",
    "ref",
    "repeat",
    "return",
    "self",
    "static",
    "struct",
    "super",
    "switch",
    "this",
    "throw",
    "true",
    "try",
    "typealias",
    "typeof",
    "val",
    "var",
    "void",
    "when",
    "where",
    "while",
    "with",
    "yield",
    // the rest of the words that TypeScript, Swift or Kotlin refuse as a parameter or variable name
    "arguments",
    "associatedtype",
    "await",
    "debugger",
    "deinit",
    "eval",
    "fileprivate",
    "implements",
    "inout",
    "instanceof",
    "internal",
    "protected",
    "rethrows",
    "subscript",
    "throws",
};

// The size is written out and must match the number of words: with a larger one the rest would be
// empty entries, and snake_identifier would turn an empty text into "_".
constexpr std::array<std::string_view, 52> kReservedSnakeWords = {
    "abstract", "as",      "async",  "await",   "become",   "box",   "break",  "children", "const",
    "continue", "crate",   "do",     "dyn",     "else",     "enum",  "extern", "false",    "final",
    "fn",       "for",     "gen",    "if",      "impl",     "in",    "let",    "loop",     "macro",
    "match",    "mod",     "move",   "mut",     "override", "priv",  "pub",    "ref",      "return",
    "self",     "static",  "struct", "super",   "trait",    "true",  "try",    "type",     "typeof",
    "unsafe",   "unsized", "use",    "virtual", "where",    "while", "yield",
};

// Type names from SwiftUI, Compose and their languages that generated code can refer to.
// Components that clash get the suffix "Component", enumerations of variant properties "Variant".
constexpr std::array<std::string_view, 32> kReservedTypeNames = {
    "Alignment",
    "AnyView",
    "Arrangement",
    "Bool",
    "Boolean",
    "Box",
    "CaseIterable",
    "CircleShape",
    "Color",
    "Column",
    "Composable",
    "Edge",
    "EdgeInsets",
    "Ellipse",
    "EmptyView",
    "Font",
    "FontWeight",
    "Group",
    "HStack",
    "Image",
    "Modifier",
    "RectangleShape",
    "RoundedCornerShape",
    "RoundedRectangle",
    "Row",
    "Shape",
    "String",
    "Text",
    "Unit",
    "VStack",
    "View",
    "ZStack",
};

// More than any identifier keeps: the words past it would be cut anyway.
constexpr std::size_t kMaxWordChars = 64;
// Counts decoded characters, not bytes. Longer text is cut without a mark, and the closing quote
// is still written.
constexpr std::size_t kMaxLiteralChars = 10000;
constexpr std::size_t kMaxClassChars = 40;
constexpr std::size_t kCssNameChars = 80;

// Plain range tests do not depend on the locale and are defined for negative char values, which
// the bytes of non-ASCII text can be.
bool ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// The words are views into the given text, so that text must outlive them. Every byte outside
// ASCII letters and digits separates, hence "Größe 2" gives "Gr", "e" and "2".
std::vector<std::string_view> identifier_words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t held = 0;
    // The limit is tested between words, so the word that crosses it is taken whole: words of 60
    // and 30 characters are both kept.
    for (std::size_t i = 0; i < text.size() && held < kMaxWordChars;) {
        if (!ascii_alnum(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && ascii_alnum(text[end]))
            ++end;
        out.push_back(text.substr(i, end - i));
        held += end - i;
        i = end;
    }
    return out;
}

std::string capitalize_first(std::string_view word) {
    std::string out(word);
    if (out.empty()) return out;
    // ASCII letters are settled here without decoding; what follows deals with a first character
    // of several bytes, such as "élan" to "Élan".
    if (out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
        return out;
    }
    std::size_t end = 0;
    // next_char moves end past the first character, so the text up to end is exactly that
    // character and the rest is copied unchanged.
    const auto first = base::next_char(word, end);
    // Up to U+00B4 only ASCII letters change; past it the full mapping may give several characters.
    // A broken first sequence stays as it is.
    if (!first || *first <= 0xB4 || !base::is_valid_utf8(word.substr(0, end))) return out;
    return base::to_upper(word.substr(0, end)) + std::string(word.substr(end));
}

std::string ascii_capitalize_first(std::string_view word) {
    std::string out(word);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

// Joins the capitalized words: "primary button" gives PrimaryButton. The letters after the first
// keep their case.
std::string pascal_type_name(std::string_view name) {
    std::string out;
    for (std::string_view w : identifier_words(name))
        out += ascii_capitalize_first(w);
    // Only ASCII is left here, so cutting at a byte cannot split a character. The digit prefix
    // comes later and may bring the result to 69 characters.
    if (out.size() > 60) out.resize(60);
    if (out.empty()) return "Component";
    // A type name may not begin with a digit: "2 columns" becomes Component2Columns.
    if (ascii_digit(out[0])) out.insert(0, "Component");
    return out;
}

bool is_reserved_type_name(std::string_view name) {
    return std::find(kReservedTypeNames.begin(), kReservedTypeNames.end(), name) != kReservedTypeNames.end();
}

// Makes a name usable but not unique: two components called "Text" both give TextComponent, and
// telling them apart is up to the caller.
std::string component_type_name(std::string_view name) {
    std::string out = pascal_type_name(name);
    if (is_reserved_type_name(out)) out += "Component";
    return out;
}

namespace {

// Names a generated file would shadow: what the language's prelude or standard library puts in scope,
// and what the generated code itself uses from its framework. A component of such a name would hide
// them from the module it is pasted into (a Leptos `fn Some` hides `Option::Some`).
constexpr std::string_view kLeptosShadowed[] = {
    "Action",   "AsMut",         "AsRef",        "Await",     "Box",        "Children",   "ChildrenFn",
    "Clone",    "Copy",          "Debug",        "Default",   "Drop",       "Effect",     "Eq",
    "Err",      "ErrorBoundary", "Extend",       "Fn",        "FnMut",      "FnOnce",     "For",
    "From",     "Into",          "IntoIterator", "IntoView",  "Iterator",   "Memo",       "None",
    "Ok",       "Option",        "Ord",          "PartialEq", "PartialOrd", "Portal",     "Provider",
    "Resource", "Result",        "Send",         "Show",      "Signal",     "Sized",      "Some",
    "String",   "Suspense",      "Sync",         "ToOwned",   "ToString",   "Transition", "Vec"};
constexpr std::string_view kReactShadowed[] = {
    "Array", "Audio",   "Date",   "Document", "Element", "Error",   "Event",   "Fragment", "Function",
    "JSON",  "Map",     "Math",   "Node",     "Number",  "Object",  "Option",  "Promise",  "Proxy",
    "React", "Reflect", "RegExp", "Set",      "Symbol",  "WeakMap", "WeakSet", "Window"};
constexpr std::string_view kComposeShadowed[] = {
    "Annotation", "Any",       "Array", "Byte",  "Char",   "Comparable", "Double",    "Dp",    "Enum",
    "Error",      "Exception", "Float", "Int",   "Lazy",   "List",       "Long",      "Map",   "Nothing",
    "Pair",       "Result",    "Set",   "Short", "Spacer", "TextStyle",  "Throwable", "Triple"};

// The array size is deduced, so lists of different lengths can be passed. Matching is exact and
// case-sensitive: Vec becomes VecComponent, while Vector stays.
template <std::size_t N>
std::string unshadowed(const std::string_view (&names)[N], std::string_view type_name) {
    if (std::find(std::begin(names), std::end(names), type_name) != std::end(names))
        return std::string(type_name) + "Component";
    return std::string(type_name);
}

}  // namespace

std::string leptos_type_name(std::string_view type_name) {
    // Self is a Rust keyword and not a name from the prelude, so it is tested apart from the list.
    if (type_name == "Self") return "SelfComponent";
    return unshadowed(kLeptosShadowed, type_name);
}

std::string swift_type_name(std::string_view type_name) {
    // Swift gives these words a meaning inside type syntax, as in T.Type, so a component cannot
    // simply carry them.
    if (type_name == "Self" || type_name == "Any" || type_name == "Type" || type_name == "Protocol")
        return std::string(type_name) + "Component";
    return std::string(type_name);
}

std::string react_type_name(std::string_view type_name) {
    return unshadowed(kReactShadowed, type_name);
}

std::string compose_type_name(std::string_view type_name) {
    return unshadowed(kComposeShadowed, type_name);
}

std::string leptos_enum_type_name(std::string_view type_name, std::string_view enum_type) {
    const std::string base_name = leptos_type_name(type_name);
    std::string out = base_name + std::string(enum_type);
    // The Leptos component macro generates a struct called after the component with "Props" at the
    // end. For Card, an enumeration Props would collide with it and becomes CardPropsVariant.
    if (out == base_name + "Props") out += "Variant";
    return out;
}

// The comparison is case-sensitive, so "default" is reserved and "Default" is not; case_identifier
// asks only after lowering the first word.
bool is_reserved_param_word(std::string_view word) {
    return std::find(std::begin(kReservedParamWords), std::end(kReservedParamWords), word) !=
           std::end(kReservedParamWords);
}

// The first word is lowered as a whole and later ones only get a capital: "Icon SIZE" gives
// iconSIZE, but "isOpen" is one word and gives isopen.
std::string case_identifier(std::string_view name) {
    std::string out;
    bool first = true;
    for (std::string_view w : identifier_words(name)) {
        out += first ? base::ascii_lowered(w) : ascii_capitalize_first(w);
        first = false;
    }
    // The cut comes before the additions, so a result can pass 40 characters. "2 lines" becomes
    // p2Lines, "default" becomes defaultValue, and a name without words is "prop".
    if (out.size() > 40) out.resize(40);
    if (out.empty()) return "prop";
    if (ascii_digit(out[0])) out.insert(0, "p");
    if (is_reserved_param_word(out)) out += "Value";
    return out;
}

std::string unique_param_identifier(std::string_view name, std::vector<std::string>& used) {
    const std::string base_name = case_identifier(name);
    std::string candidate = base_name;
    // Numbering starts at 2 and tests each candidate against everything used so far: after size
    // and size2, a property that is itself called "size2" becomes size22.
    for (std::uint64_t n = 2; std::find(used.begin(), used.end(), candidate) != used.end(); ++n)
        candidate = base_name + base::format_uint(n);
    used.push_back(candidate);
    return candidate;
}

// Expects a camel-case identifier, since characters other than capitals pass through unchanged,
// spaces included. Each capital after the first position opens a new part: fontSize gives
// font_size and URL gives u_r_l.
std::string snake_identifier(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    if (std::find(kReservedSnakeWords.begin(), kReservedSnakeWords.end(), out) != kReservedSnakeWords.end())
        out += '_';
    return out;
}

std::string variant_case_name(std::string_view option, bool camel, std::vector<std::string>& used) {
    if (camel) {
        // Unique before the backquotes, so a second "default" is defaultValue2, not `default`2.
        std::string name = unique_param_identifier(option, used);
        // Recognizes the suffix that case_identifier gives a reserved word and puts the word
        // itself in backquotes, which Swift and Kotlin accept. The used list keeps defaultValue,
        // so a later "default" still counts as a repeat.
        if (name.ends_with("Value")) {
            std::string_view word(name.data(), name.size() - 5);
            // The word is a view into name. The quoted text is built in full before it is
            // assigned, so the view is not read after name changes.
            if (is_reserved_param_word(word)) name = "`" + std::string(word) + "`";
        }
        return name;
    }
    std::string name = pascal_type_name(option);
    // An option such as "★" has no words, and pascal_type_name would call it Component; it becomes
    // Value here, and a second one Value2. An empty option keeps Component.
    if (!option.empty() && identifier_words(option).empty()) name = "Value";
    std::string candidate = name;
    for (std::uint64_t n = 2; std::find(used.begin(), used.end(), candidate) != used.end(); ++n)
        candidate = name + base::format_uint(n);
    used.push_back(candidate);
    return candidate;
}

std::vector<std::string> variant_case_names(const std::vector<std::string>& options, bool camel) {
    // The used list lives for one call, so names are unique within one enumeration and may recur
    // in another. The result runs parallel to the options: "S", "S" gives S and S2 without camel.
    std::vector<std::string> used, out;
    out.reserve(options.size());
    for (const std::string& o : options)
        out.push_back(variant_case_name(o, camel, used));
    return out;
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The characters of `text` up to `limit` of them, decoded (broken bytes as U+FFFD).
template <class F>
void for_each_char(std::string_view text, std::size_t limit, F&& f) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < limit && pos < text.size(); ++n) {
        // The start is kept so that the callback gets the source bytes beside the decoded
        // character; with the character alone, a broken byte would look like a real U+FFFD.
        const std::size_t start = pos;
        const auto c = base::next_char(text, pos);
        if (!c) break;
        f(*c, text.substr(start, pos - start));
    }
}

void append_hex(std::string& out, std::uint32_t v) {
    char buf[8];
    int n = 0;
    // Digits come out lowest first and are written back in reverse: 0x301 is stored as 1, 0, 3 and
    // appended as 301. The loop runs at least once so that zero gives "0", and eight places hold
    // any 32-bit value.
    do {
        buf[n++] = kHex[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n > 0)
        out += buf[--n];
}

// The hyphen is left out because the callers differ: css_custom_property_name merges runs of
// hyphens, while css_variable_reference accepts each one as written.
bool is_css_name_char(char32_t c) {
    return c == U'_' || base::is_alphabetic(c) || base::is_numeric(c);
}

}  // namespace

std::string json_string_literal(std::string_view text) {
    std::string out = "\"";
    for_each_char(text, kMaxLiteralChars, [&](char32_t c, std::string_view bytes) {
        switch (c) {
            case U'"':
                out += "\\\"";
                return;
            case U'\\':
                out += "\\\\";
                return;
            case U'\b':
                out += "\\b";
                return;
            case U'\f':
                out += "\\f";
                return;
            case U'\n':
                out += "\\n";
                return;
            case U'\r':
                out += "\\r";
                return;
            case U'\t':
                out += "\\t";
                return;
            default:
                break;
        }
        if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            return;
        }
        // Only a replacement character that was not in the source itself comes from broken input;
        // its raw bytes must not be copied as the line below does.
        if (c == 0xFFFD && bytes != "\xEF\xBF\xBD") {
            base::append_utf8(out, c);  // a broken sequence: the text stays valid UTF-8
            return;
        }
        out.append(bytes);
    });
    out += '"';
    return out;
}

std::string leptos_text_literal(std::string_view text) {
    std::string out = "\"";
    for_each_char(text, kMaxLiteralChars, [&](char32_t c, std::string_view bytes) {
        switch (c) {
            case U'"':
                out += "\\\"";
                return;
            case U'\\':
                out += "\\\\";
                return;
            case U'\n':
                out += "\\n";
                return;
            case U'\r':
                out += "\\r";
                return;
            case U'\t':
                out += "\\t";
                return;
            case 0:
                out += "\\0";
                return;
            default:
                break;
        }
        const auto uc = static_cast<UChar32>(c);
        if (u_iscntrl(uc) || !u_isprint(uc) || u_hasBinaryProperty(uc, UCHAR_GRAPHEME_EXTEND)) {
            out += "\\u{";
            append_hex(out, static_cast<std::uint32_t>(c));
            out += '}';
            return;
        }
        base::append_utf8(out, c);
        (void)bytes;
    });
    out += '"';
    return out;
}

// Unlike the JSON form, this one drops most control characters instead of escaping them. The
// dollar sign is escaped on request, for languages where it starts a template inside a string, as
// in Kotlin.
std::string code_string_literal(std::string_view text, bool escape_dollar) {
    std::string out = "\"";
    for_each_char(text, kMaxLiteralChars, [&](char32_t c, std::string_view) {
        // Newline and tab must be tested before the control range, which would drop them. A CR LF
        // pair gives one \n because the CR falls into that range.
        if (c == U'\\')
            out += "\\\\";
        else if (c == U'\n' || c == 0x2028)
            out += "\\n";
        else if (c == U'\t')
            out += "\\t";
        else if (c == U'"')
            out += "\\\"";
        else if (c == U'$' && escape_dollar)
            out += "\\$";
        else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return;  // CR and other controls are dropped
        else
            base::append_utf8(out, c);
    });
    out += '"';
    return out;
}

// Each line break becomes one space, so CR LF leaves two. Comparing bytes is enough, since in
// UTF-8 these sequences cannot start in the middle of another character.
std::string single_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\x85') {
            // The two bytes of U+0085 count as one break; the extra step keeps the second byte out
            // of the output.
            out += ' ';
            ++i;
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // The three bytes of U+2028 or U+2029 are replaced together. The length test above
            // comes first, so a sequence cut off at the end of the text is copied as it is.
            out += ' ';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

std::string css_class_base(std::string_view name) {
    const std::string lowered = base::to_lower(name);
    std::string base_name;
    // A separator is only remembered and written when another letter or digit follows, so runs
    // shrink to one hyphen and none stands at either end: " Card / Title " gives card-title before
    // the cut.
    bool pending = false;
    for (char c : lowered) {
        if (ascii_alnum(c)) {
            if (pending && !base_name.empty()) base_name += '-';
            pending = false;
            base_name += c;
        } else {
            pending = true;
        }
    }
    if (base_name.size() > kMaxClassChars) base_name.resize(kMaxClassChars);
    // A CSS class selector cannot begin with a bare digit, so "2 up" becomes layer-2-up.
    if (base_name.empty() || ascii_digit(base_name[0])) base_name.insert(0, "layer-");
    return base_name;
}

}  // namespace

std::string css_class_name(std::string_view name, std::vector<std::string>& used) {
    const std::string base_name = css_class_base(name);
    std::string candidate = base_name;
    for (std::uint64_t n = 2; std::find(used.begin(), used.end(), candidate) != used.end(); ++n)
        candidate = base_name + "-" + base::format_uint(n);
    used.push_back(candidate);
    return candidate;
}

// Gives the numbering of the list version, but remembers for each base name where to go on, so
// many layers of one name do not search from 2 again.
std::string css_class_name(std::string_view name, CssClassNames& used) {
    const std::string base_name = css_class_base(name);
    std::string candidate = base_name;
    if (used.taken.contains(candidate)) {
        std::uint64_t& n = used.next_suffix[base_name];
        // A new map entry starts at 0 and is raised to 2, the first suffix in use.
        n = std::max<std::uint64_t>(n, 2);
        // The remembered number can still be taken, because a layer called "card 2" has the base
        // name card-2. Trying goes on until a free name is found.
        for (;; ++n) {
            candidate = base_name + "-" + base::format_uint(n);
            if (!used.taken.contains(candidate)) break;
        }
        // Moves past the number just given out, so the next layer of this name starts with a fresh
        // one.
        ++n;
    }
    used.record(candidate);
    return candidate;
}

// Letters and digits of any script are kept, and each run of other characters becomes one hyphen:
// "Color / Primary 500" gives --color-primary-500. The limit counts the characters read, not those
// written.
std::string css_custom_property_name(std::string_view text) {
    std::string out = "--";
    const std::string lowered = base::to_lower(text);
    std::size_t pos = 0, seen = 0;
    while (pos < lowered.size() && seen < kCssNameChars) {
        auto c = base::next_char(lowered, pos);
        if (!c) break;
        ++seen;
        // The leading "--" already ends in a hyphen, so separators at the start of the name add
        // nothing.
        if (is_css_name_char(*c))
            base::append_utf8(out, *c);
        else if (out.back() != '-')
            out += '-';
    }
    // Stops at the two leading hyphens; a name without usable characters is then down to "--" and
    // gets the fallback.
    while (out.size() > 2 && out.back() == '-')
        out.pop_back();
    if (out == "--") return "--variable";
    return out;
}

std::string css_variable_reference(const model::Variable& variable) {
    // A syntax stored under WEB goes before the variable's own name, and a valid one keeps its
    // letter case, while cleaned names are lowered.
    auto web = variable.code_syntax.find("WEB");
    if (web == variable.code_syntax.end()) return css_custom_property_name(variable.name);
    // White space around the syntax or inside var( ) is not part of the name.
    std::string_view t = base::trim_white_space(web->second);
    if (t.size() > 3 && t.starts_with("var(")) {
        t.remove_prefix(4);
        // Stops at the fallback value or the closing bracket: "var(--brand, red)" gives --brand.
        // If neither is there, the whole rest is taken.
        t = base::trim_white_space(t.substr(0, t.find_first_of(",)")));
    }
    // "--" alone names nothing: it is cleaned like any other text.
    bool valid = t.size() > 2 && t.starts_with("--");
    for (std::size_t pos = 0; valid && pos < t.size();) {
        auto c = base::next_char(t, pos);
        valid = c && (*c == U'-' || is_css_name_char(*c));
    }
    // The limit is in characters and is turned into a byte offset first, so the cut does not fall
    // inside a character.
    if (valid) return std::string(t.substr(0, base::byte_offset(t, kCssNameChars)));
    // What var( ) names is the name to clean, not the whole call.
    return css_custom_property_name(t);
}

}  // namespace brendosta::engine
