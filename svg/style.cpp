/*
 * Works out the style of an XML element by the CSS cascade. The StyleResolver constructor gathers
 * the document's style sheets and files their rules by selector key; cascade then layers
 * presentation attributes, matching rules and the style attribute over a parent's Style, and
 * in_place runs it from the outermost ancestor down. Font size and weight are turned into numbers
 * on the way, because relative values depend on the parent. The caches for finished styles and
 * parsed style attributes fill during lookups, so a lookup changes the resolver. Validity checks
 * for paints and paint order are plain functions of the text.
 */
#include "svg/style.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "svg/css.h"
#include "svg/font_shorthand.h"
#include "svg/values.h"

namespace brendosta::svg {

namespace {

// The inherited flag decides what an unset property becomes: the parent's value or the initial
// one.
struct PropInfo {
    std::string_view name;
    bool inherited;
    std::string_view initial;
};

// Row numbers double as Prop values: prop_index returns a row, and cascade compares it with Prop
// constants and indexes Style values by it. A new property must take the same position in both.
// The shorthands font and marker have no row, since cascade expands them itself.
constexpr PropInfo kProps[kPropCount] = {
    {"fill", true, "black"},
    {"fill-opacity", true, "1"},
    {"fill-rule", true, "nonzero"},
    {"stroke", true, "none"},
    {"stroke-width", true, "1"},
    {"stroke-opacity", true, "1"},
    {"stroke-linecap", true, "butt"},
    {"stroke-linejoin", true, "miter"},
    {"stroke-miterlimit", true, "4"},
    {"stroke-dasharray", true, "none"},
    {"stroke-dashoffset", true, "0"},
    {"opacity", false, "1"},
    {"display", false, "inline"},
    {"visibility", true, "visible"},
    {"color", true, "black"},
    {"clip-path", false, "none"},
    {"clip-rule", true, "nonzero"},
    {"mask", false, "none"},
    {"mask-type", false, "luminance"},
    {"filter", false, "none"},
    {"mix-blend-mode", false, "normal"},
    {"isolation", false, "auto"},
    {"marker-start", true, "none"},
    {"marker-mid", true, "none"},
    {"marker-end", true, "none"},
    {"stop-color", false, "black"},
    {"stop-opacity", false, "1"},
    {"flood-color", false, "black"},
    {"flood-opacity", false, "1"},
    {"font-size", true, "medium"},
    {"overflow", false, "visible"},
    {"paint-order", true, "normal"},
    {"image-rendering", true, "auto"},
    {"font-family", true, "serif"},
    {"font-weight", true, "normal"},
    {"font-style", true, "normal"},
    {"font-variant", true, "normal"},
    {"letter-spacing", true, "normal"},
    {"text-anchor", true, "start"},
    {"text-decoration", false, "none"},
    {"white-space", true, "normal"},
    {"writing-mode", true, "horizontal-tb"},
    {"glyph-orientation-vertical", true, "auto"},
    {"text-orientation", true, "mixed"},
    {"transform", false, ""},
};

// Compares names exactly, case included, and returns -1 for a name without a row.
int prop_index(std::string_view name) {
    for (std::size_t i = 0; i < kPropCount; ++i)
        if (kProps[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns a part of the same text without copying, so the result lives no longer than its source.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The casts are needed because tolower is undefined for negative char values, which bytes above
// 127 can be. Length is compared first, so both indexes stay in range.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Lets these keywords past the paint-order check, since cascade resolves them at the end.
bool css_wide(std::string_view v) {
    v = trim(v);
    return v == "inherit" || v == "initial" || v == "unset";
}

// Turns a weight into a number, with the relative words taken from the parent's: bolder under 400
// gives 700 and lighter under 700 gives 400. Numbers outside 1 to 1000 and unknown words keep the
// parent's weight.
int weight_against(std::string_view v, int parent) {
    v = trim(v);
    if (v == "normal") return 400;
    if (v == "bold") return 700;
    if (v == "bolder") return parent < 350 ? 400 : parent < 550 ? 700 : 900;
    if (v == "lighter") return parent < 550 ? 100 : parent < 750 ? 400 : 700;
    auto n = parse_svg_number(v);
    if (n && *n >= 1 && *n <= 1000) return static_cast<int>(std::lround(*n));
    return parent;
}

// Gives the size as a number, with relative values measured against the parent's size: 150 percent
// of 20 is 30, and larger makes 24 of it. Text that cannot be read, and negative or non-finite
// results, fall back to the parent's size.
double resolve_font_size(std::string_view v, double parent) {
    static constexpr std::pair<std::string_view, double> kKeywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},   {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
    for (auto [k, px] : kKeywords)
        if (v == k) return px;
    if (v == "larger") return parent * 1.2;
    if (v == "smaller") return parent / 1.2;
    auto l = parse_length(v);
    if (!l) return parent;
    LengthContext ctx{parent, parent, parent};
    double size =
        l->unit == LengthUnit::percent ? l->value * parent / 100 : resolve_length(*l, LengthAxis::x, ctx);
    return std::isfinite(size) && size >= 0 ? size : parent;
}

// The rightmost compound's most selective key.
void index_rule(const CssRule& rule, std::uint32_t i,
                std::unordered_map<std::string_view, std::vector<std::uint32_t>>& by_id,
                std::unordered_map<std::string_view, std::vector<std::uint32_t>>& by_class,
                std::unordered_map<std::string_view, std::vector<std::uint32_t>>& by_type,
                std::vector<std::uint32_t>& universal) {
    // A rule goes into exactly one list, so a lookup by id, classes and type does not meet it
    // twice. The key is a first filter: the rest of the selector is left to css_matches. Selectors
    // without id, class or type, such as bare attribute tests, land in the universal list and are
    // tried on each element.
    const CssCompound& c = rule.selector.compounds.back();
    if (!c.ids.empty())
        by_id[c.ids.front()].push_back(i);
    else if (!c.classes.empty())
        by_class[c.classes.front()].push_back(i);
    else if (!c.type.empty() && c.type != "*")
        by_type[c.type].push_back(i);
    else
        universal.push_back(i);
}

}  // namespace

int resolve_font_weight(std::string_view v, int parent) {
    return weight_against(v, parent);
}

// Stands in for the parent of the root element, so inherited properties have something to start
// from.
Style initial_style() {
    Style s;
    for (std::size_t i = 0; i < kPropCount; ++i)
        s.values[i] = kProps[i].initial;
    return s;
}

// Reads the sheets once, so that later lookups need no further scan for style elements.
StyleResolver::StyleResolver(const XmlDocument& doc) : doc_(doc) {
    // Runs parallel to doc.names, so cascade finds an attribute's property by the name's index
    // instead of comparing strings; -1 marks names that are no property.
    prop_of_name_.reserve(doc.names.size());
    for (const auto& n : doc.names)
        prop_of_name_.push_back(static_cast<std::int16_t>(prop_index(n)));
    for (std::uint32_t i = 0; i < doc.nodes.size(); ++i) {
        const XmlNode& n = doc.nodes[i];
        // Accepts style elements in the SVG namespace or in none, and passes over those of other
        // vocabularies.
        if (n.text || (n.ns != static_cast<std::uint32_t>(XmlNs::svg) && n.ns != 0) ||
            doc.names[n.name] != "style")
            continue;
        const XmlAttribute* type = doc.find_attribute(i, XmlNs::none, "type");
        // A missing or empty type counts as CSS; another type means the content is not for this
        // parser.
        if (type != nullptr && !doc.value(*type).empty() && trim(doc.value(*type)) != "text/css") continue;
        // The content may be split over several text nodes, so they are joined before parsing; a
        // rule could otherwise be cut in two.
        std::string text;
        for (std::uint32_t c = n.first_child; c != kNoNode; c = doc.nodes[c].next_sibling)
            if (doc.nodes[c].text) text.append(doc.text(c));
        parse_css_stylesheet(text, sheet_);
    }
    // Waits until the last sheet is parsed, because the index stores positions in the finished
    // rule list and keys that do not own their text.
    for (std::uint32_t i = 0; i < sheet_.rules.size(); ++i)
        index_rule(sheet_.rules[i], i, by_id_, by_class_, by_type_, universal_);
}

// Drops a trailing ICC colour and keeps the plain one before it: "red icc-color(p, 1)" becomes
// "red". A value that starts with icc-color stays whole, as there is no plain colour to fall back
// on.
std::string_view paint_without_icc(std::string_view value) {
    std::string_view v = trim(value);
    std::size_t icc = v.find("icc-color(");
    if (icc == std::string_view::npos || icc == 0 || v.back() != ')') return v;
    return trim(v.substr(0, icc));
}

// Tells whether a fill or stroke value may take part in the cascade. It checks the form alone;
// whether a url reference leads to an element is not looked at.
bool valid_paint(std::string_view value) {
    std::string_view v = trim(value);
    if (v.empty()) return false;
    for (std::string_view word :
         {"inherit", "initial", "unset", "none", "currentcolor", "context-fill", "context-stroke"})
        if (equals_ignoring_case(v, word)) return true;
    if (v.starts_with("url(")) {
        std::size_t close = v.find(')');
        if (close == std::string_view::npos) return false;
        // What follows the reference is a fallback and has to be a valid paint itself: "url(#a)
        // red" passes, "url(#a) bogus" does not.
        std::string_view fallback = trim(v.substr(close + 1));
        return fallback.empty() || fallback.starts_with("icc-color(") || valid_paint(fallback);
    }
    v = paint_without_icc(v);
    return equals_ignoring_case(v, "currentcolor") || parse_css_color(v).has_value();
}

namespace {

// The paint-order keywords in order, or none when the value is invalid: 0 fill, 1 stroke, 2 markers.
std::optional<std::vector<int>> paint_order_keywords(std::string_view value) {
    std::string_view v = trim(value);
    std::vector<int> out;
    // An empty list is a valid answer and means the default order; it must stay distinct from the
    // missing value that marks bad input.
    if (equals_ignoring_case(v, "normal")) return out;
    std::size_t i = 0;
    while (i < v.size()) {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r'))
            ++i;
        std::size_t end = i;
        while (end < v.size() && v[end] != ' ' && v[end] != '\t' && v[end] != '\n' && v[end] != '\r')
            ++end;
        if (end == i) break;
        std::string_view word = v.substr(i, end - i);
        int k = equals_ignoring_case(word, "fill")      ? 0
                : equals_ignoring_case(word, "stroke")  ? 1
                : equals_ignoring_case(word, "markers") ? 2
                                                        : -1;
        // An unknown or repeated word spoils the whole value, so "fill fill" is refused and not
        // shortened.
        if (k < 0 || std::find(out.begin(), out.end(), k) != out.end() || out.size() >= 3)
            return std::nullopt;
        out.push_back(k);
        i = end;
    }
    // A blank value reaches this point with no words and counts as invalid.
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

bool valid_paint_order(std::string_view value) {
    return paint_order_keywords(value).has_value();
}

// Looks for whichever of fill and stroke is named first. "markers stroke" gives true, because fill
// was left out and comes after the named ones; an invalid value gives false.
bool stroke_before_fill(std::string_view value) {
    auto order = paint_order_keywords(value);
    if (!order) return false;
    for (int k : *order) {
        if (k == 0) return false;
        if (k == 1) return true;
    }
    return false;  // neither named: fill comes first
}

// Computes one element's style from its parent's finished one, so parents have to be resolved
// first. Sources are applied from weakest to strongest and a later assignment overwrites an
// earlier one, which makes the order of the steps below the precedence itself.
Style StyleResolver::cascade(std::uint32_t e, const Style& parent) {
    // Holds views, so the text behind them must stay alive until the values are resolved further
    // down. The second array records that a property was assigned, even with an empty value.
    std::array<std::string_view, kPropCount> specified{};
    std::array<bool, kPropCount> set{};
    const XmlNode& n = doc_.nodes[e];
    // Applies one declaration from a sheet or a style attribute, expanding shorthands into their
    // parts.
    auto assign = [&](std::string_view name, std::string_view value) {
        if (name == "marker") {
            for (Prop p : {Prop::marker_start, Prop::marker_mid, Prop::marker_end}) {
                specified[static_cast<std::size_t>(p)] = value;
                set[static_cast<std::size_t>(p)] = true;
            }
            return;
        }
        if (name == "font") {
            // A shorthand only in style sheets and `style`: it sets its parts or, when invalid, nothing.
            constexpr Prop kParts[] = {Prop::font_style, Prop::font_variant, Prop::font_weight,
                                       Prop::font_size, Prop::font_family};
            std::string_view v = trim(value);
            std::array<std::string_view, 5> parts;
            if (v == "inherit" || v == "initial" || v == "unset") {
                parts.fill(v);
            } else if (auto f = parse_font_shorthand(v)) {
                parts = {f->style, f->variant, f->weight, f->size, f->family};
            } else {
                return;
            }
            for (std::size_t k = 0; k < parts.size(); ++k) {
                specified[static_cast<std::size_t>(kParts[k])] = parts[k];
                set[static_cast<std::size_t>(kParts[k])] = true;
            }
            return;
        }
        int i = prop_index(name);
        if (i < 0) return;
        // An invalid paint is dropped instead of stored, so an earlier good value survives: "fill:
        // red; fill: bogus" stays red.
        if ((i == static_cast<int>(Prop::fill) || i == static_cast<int>(Prop::stroke)) && !valid_paint(value))
            return;
        if (i == static_cast<int>(Prop::paint_order) && !valid_paint_order(value) && !css_wide(value)) return;
        specified[static_cast<std::size_t>(i)] = trim(value);
        set[static_cast<std::size_t>(i)] = true;
    };
    const XmlAttribute* style_attr = nullptr;
    // Presentation attributes come first because a matching rule, whatever its specificity,
    // overrides them. Invalid paints and paint orders are dropped here as in assign.
    for (std::uint32_t i = 0; i < n.attr_count; ++i) {
        const XmlAttribute& a = doc_.attributes[n.attr_begin + i];
        // Attributes with a namespace are not style properties, even if the local name matches
        // one.
        if (a.ns != 0) continue;
        std::string_view name = doc_.names[a.name];
        if (name == "style") {
            style_attr = &a;
        } else if (int p = prop_of_name_[a.name];
                   p >= 0) {  // the marker shorthand is no presentation attribute
            // Nor are blending and isolation: they count only in style sheets and `style`.
            if (p == static_cast<int>(Prop::mix_blend_mode) || p == static_cast<int>(Prop::isolation))
                continue;
            if ((p == static_cast<int>(Prop::fill) || p == static_cast<int>(Prop::stroke)) &&
                !valid_paint(doc_.value(a)))
                continue;
            if (p == static_cast<int>(Prop::paint_order) && !valid_paint_order(doc_.value(a)) &&
                !css_wide(doc_.value(a)))
                continue;
            specified[static_cast<std::size_t>(p)] = trim(doc_.value(a));
            set[static_cast<std::size_t>(p)] = true;
        }
    }
    std::vector<std::uint32_t> rules;
    if (!sheet_.rules.empty()) {
        auto add = [&](const std::unordered_map<std::string_view, std::vector<std::uint32_t>>& map,
                       std::string_view key) {
            auto it = map.find(key);
            if (it != map.end()) rules.insert(rules.end(), it->second.begin(), it->second.end());
        };
        if (const XmlAttribute* id = doc_.find_attribute(e, XmlNs::none, "id")) add(by_id_, doc_.value(*id));
        if (const XmlAttribute* cls = doc_.find_attribute(e, XmlNs::none, "class")) {
            std::string_view list = doc_.value(*cls);
            std::size_t i = 0;
            // A class named twice would otherwise add its rules twice.
            std::vector<std::string_view> seen;
            while (i < list.size()) {
                while (i < list.size() &&
                       (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' || list[i] == '\r'))
                    ++i;
                std::size_t start = i;
                while (i < list.size() && list[i] != ' ' && list[i] != '\t' && list[i] != '\n' &&
                       list[i] != '\r')
                    ++i;
                std::string_view word = list.substr(start, i - start);
                if (!word.empty() && std::find(seen.begin(), seen.end(), word) == seen.end()) {
                    seen.push_back(word);
                    add(by_class_, word);
                }
            }
        }
        add(by_type_, doc_.names[n.name]);
        rules.insert(rules.end(), universal_.begin(), universal_.end());
        // The lists yield candidates by one key; this keeps the rules whose full selector fits the
        // element.
        std::erase_if(rules,
                      [&](std::uint32_t r) { return !css_matches(doc_, e, sheet_.rules[r].selector); });
        // Weakest first, since the last assignment wins. Among equal specificity the rule that
        // comes later in the sheets is applied later.
        std::sort(rules.begin(), rules.end(), [&](std::uint32_t a, std::uint32_t b) {
            const CssRule& ra = sheet_.rules[a];
            const CssRule& rb = sheet_.rules[b];
            if (ra.selector.specificity != rb.selector.specificity)
                return ra.selector.specificity < rb.selector.specificity;
            return ra.order < rb.order;
        });
    }
    const std::vector<CssDeclaration>* inline_decls = nullptr;
    if (style_attr != nullptr) {
        // The declarations are parsed once per element and kept in a member, because the views
        // that assign stores point to their text after this block has ended.
        auto it = inline_styles_.find(e);
        if (it == inline_styles_.end())
            it = inline_styles_.emplace(e, parse_css_declarations(doc_.value(*style_attr))).first;
        inline_decls = &it->second;
    }
    // Normal declarations go first, then the important ones, with the style attribute after the
    // sheets in each pass. An important sheet rule therefore beats a normal inline value, but
    // loses to an important inline one.
    for (bool important : {false, true}) {
        for (std::uint32_t r : rules)
            for (const auto& d : sheet_.rules[r].declarations)
                if (d.important == important) assign(d.name, d.value);
        if (inline_decls != nullptr)
            for (const auto& d : *inline_decls)
                if (d.important == important) assign(d.name, d.value);
    }

    // Replaces the CSS-wide keywords, so children inherit values and not the words. An empty value
    // is treated as if the property had not been set.
    Style out;
    for (std::size_t i = 0; i < kPropCount; ++i) {
        std::string_view v = specified[i];
        if (!set[i] || v.empty()) {
            out.values[i] = kProps[i].inherited ? parent.values[i] : kProps[i].initial;
        } else if (v == "inherit") {
            out.values[i] = parent.values[i];
        } else if (v == "initial") {
            out.values[i] = kProps[i].initial;
        } else if (v == "unset") {
            out.values[i] = kProps[i].inherited ? parent.values[i] : kProps[i].initial;
        } else {
            out.values[i] = v;
        }
    }
    // The user agent's sheet: viewports other than the root, and markers and patterns, clip by default.
    if (std::size_t ov = static_cast<std::size_t>(Prop::overflow); !set[ov] || specified[ov].empty()) {
        std::string_view name = doc_.names[n.name];
        if ((name == "svg" && n.parent != kNoNode) || name == "symbol" || name == "marker" ||
            name == "pattern" || name == "image" || name == "foreignObject")
            out.values[ov] = "hidden";
    }
    std::size_t fs = static_cast<std::size_t>(Prop::font_size);
    // The size is settled here as a number, and children without a size of their own take that
    // number. With a parent at 10, "200%" gives 20; a child inherits the text too, but working it
    // out again would wrongly give 40.
    out.font_size = set[fs] && specified[fs] != "inherit" && specified[fs] != "unset"
                        ? resolve_font_size(out.values[fs], parent.font_size)
                        : (set[fs] && specified[fs] == "initial" ? 16 : parent.font_size);
    std::size_t fw = static_cast<std::size_t>(Prop::font_weight);
    // Follows the same rule: bolder under 400 becomes 700 once, and children that set nothing stay
    // at 700 instead of climbing to 900.
    out.font_weight = set[fw] && specified[fw] != "inherit" && specified[fw] != "unset"
                          ? resolve_font_weight(out.values[fw], parent.font_weight)
                          : (set[fw] && specified[fw] == "initial" ? 400 : parent.font_weight);
    return out;
}

// Gives the style an element has where it stands in the tree, reusing the nearest ancestor already
// worked out.
Style StyleResolver::in_place(std::uint32_t e) {
    if (auto it = in_place_cache_.find(e); it != in_place_cache_.end()) return it->second;
    // Ancestors first, iteratively: the chain is bounded by the reader's depth limit.
    std::vector<std::uint32_t> chain;
    // Climbs until it meets a cached ancestor or runs past the root. The starting element is not
    // cached at this point, so the chain holds at least that one.
    for (std::uint32_t p = e; p != kNoNode; p = doc_.nodes[p].parent) {
        if (in_place_cache_.count(p)) break;
        chain.push_back(p);
    }
    Style style = initial_style();
    // The node above the chain is either the cached ancestor to continue from or no node, in which
    // case the initial style stays.
    std::uint32_t top = chain.empty() ? e : doc_.nodes[chain.back()].parent;
    if (top != kNoNode && in_place_cache_.count(top)) style = in_place_cache_[top];
    // Goes from the outermost element inwards, because each cascade needs its parent's finished
    // style.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        style = cascade(*it, style);
        // Bounds the cache's memory. Beyond 4096 entries styles are still computed correctly, but
        // later calls may have to climb further.
        if (in_place_cache_.size() < 4096) in_place_cache_.emplace(*it, style);
    }
    return style;
}

}  // namespace brendosta::svg
