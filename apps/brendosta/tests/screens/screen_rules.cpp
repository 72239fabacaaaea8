/*
 * Judges a drawn screen from a JSON list of its windows, texts and controls and, for contrast,
 * from the captured pixels. check_screen_rules covers contrast, bounds, names, clipping and
 * overlap, and check_english_texts looks for texts left in English on a screen in another
 * language. For shortened texts the work is split: elided_texts picks points to hover, and
 * elided_tooltip_fault judges the list drawn with the pointer there. The two rule checks gather
 * counts and messages and go on after a fault. Boxes stay in the list's own units, and only the
 * pixel lookup applies the scale.
 */
#include "apps/brendosta/tests/screens/screen_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

#include <fmt/format.h>

namespace brendosta::app {
namespace {

// A box with a side of zero or less is empty. The negated test also makes a box with a NaN edge
// empty.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool empty() const { return !(x1 > x0 && y1 > y0); }
};

Box box_of(const json::Json& v) {
    // Anything but an array of four gives the zero box, which is empty and so drops out of the
    // area tests.
    if (!v.is_array() || v.size() != 4) return {};
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
}

// Boxes that do not meet give an inverted result: x from 0 to 10 against 20 to 30 yields x0 20 and
// x1 10. Use area, empty or a minimum size on it, not the bare sides.
Box intersect(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

float area(const Box& b) {
    // Without the empty test, two negative sides would multiply to a positive area: -10 by -10
    // would count as 100.
    return b.empty() ? 0 : b.width() * b.height();
}

std::string box_text(const Box& b) {
    return fmt::format("[{:.0f},{:.0f},{:.0f},{:.0f}]", b.x0, b.y0, b.x1, b.y1);
}

// Undoes the sRGB curve, giving linear light from 0 to 1. The value 128 is about 0.50 of the range
// but only about 0.22 in light.
double channel(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1.
double luminance(const std::uint8_t c[3]) {
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
}

// order is the place in the drawing order, a higher one lying on top. parent holds the order of
// the window this one was opened from.
struct Window {
    std::string name, kind;
    int order = 0;
    std::optional<int> parent;
    Box rect;
    // Menus, tooltips and any other kind count as pop-ups; "window" is the one exception.
    bool popup() const { return kind != "window"; }
};

// The colour under a text: the commonest of its box's pixels unlike the text's colour (ink and its edges
// are near that colour), or the commonest of all when nearly every pixel is like it (a text in its
// background's colour).
std::array<std::uint8_t, 3> background_under(const ui_support::CapturedFrame& shot, const Box& px,
                                             const std::array<std::uint8_t, 3>& ink) {
    std::map<std::uint32_t, std::size_t> unlike, all;
    std::size_t n_unlike = 0, n = 0;
    // Clamped to the shot before the cast, because a negative float has no defined unsigned value.
    // Rounding outwards keeps pixels the box only partly covers.
    const auto x0 = static_cast<std::uint32_t>(std::max(0.0f, std::floor(px.x0)));
    const auto y0 = static_cast<std::uint32_t>(std::max(0.0f, std::floor(px.y0)));
    const auto x1 = static_cast<std::uint32_t>(std::min<float>(shot.width, std::ceil(px.x1)));
    const auto y1 = static_cast<std::uint32_t>(std::min<float>(shot.height, std::ceil(px.y1)));
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            // Four bytes to a pixel, in rows without padding; the fourth byte is not read.
            const std::uint8_t* p = &shot.pixels[4 * (std::size_t{y} * shot.width + x)];
            const std::uint32_t key = p[0] << 16 | p[1] << 8 | p[2];
            ++all[key];
            ++n;
            // The largest difference in any one channel. With black ink, (40,40,40) still counts
            // as ink while (41,0,0) does not.
            const int d =
                std::max({std::abs(p[0] - ink[0]), std::abs(p[1] - ink[1]), std::abs(p[2] - ink[2])});
            if (d > 40) {
                ++unlike[key];
                ++n_unlike;
            }
        }
    // The unlike pixels decide when they make at least a tenth: 100 of 1000 is enough, and with 99
    // the commonest of all pixels is taken.
    const auto& from = n_unlike * 10 >= n && n_unlike > 0 ? unlike : all;
    std::uint32_t best = 0;
    std::size_t count = 0;
    // The map runs in key order and the comparison is strict, so a tie goes to the lower colour
    // value and the result is the same on each run. A box without pixels gives black.
    for (const auto& [key, c] : from)
        if (c > count) {
            best = key;
            count = c;
        }
    return {static_cast<std::uint8_t>(best >> 16), static_cast<std::uint8_t>(best >> 8),
            static_cast<std::uint8_t>(best)};
}

// The texts drawn inside a control, to tell which one a fault is about.
std::string shown_inside(const json::Json& drawn, const Box& r) {
    // Each text gets a leading space and quotes, so the result can follow a box in a message
    // directly and adds nothing when empty.
    std::string out;
    for (const json::Json& t : drawn["texts"]) {
        const Box b = box_of(t["box"]);
        // One unit of slack on each side, for texts whose box touches or slightly passes the
        // control's edge.
        if (b.x0 >= r.x0 - 1 && b.y0 >= r.y0 - 1 && b.x1 <= r.x1 + 1 && b.y1 <= r.y1 + 1)
            out += fmt::format(" \"{}\"", t["text"].get<std::string>());
    }
    return out;
}

// Names every language shows as they are, each with the reason.
struct KeptName {
    // The lookups compare name alone; why keeps the reason beside the entry for whoever edits the
    // list.
    std::string_view name;
    std::string_view why;
};
constexpr KeptName kKeptNames[] = {
    {"Pelto", "the product's name"},
    {"PNG", "a file format"},
    {"JPEG", "a file format"},
    {"JPG", "a file format"},
    {"WebP", "a file format"},
    {"SVG", "a file format"},
    {"PDF", "a file format"},
    {"JSON", "a file format"},
    {"CSS", "a code language"},
    {"HTML", "a code language"},
    {"HTML + CSS", "code languages"},
    {"React", "a framework's name"},
    {"SwiftUI", "a framework's name"},
    {"Compose", "a framework's name"},
    {"Leptos", "a framework's name"},
    {"Hex", "a colour notation"},
    {"RGB", "a colour model"},
    {"HSL", "a colour model"},
    {"HSB", "a colour model"},
    {"sRGB", "a colour space"},
    {"Display P3", "a colour space"},
    {"px", "a unit"},
    {"rem", "a unit"},
    {"pt", "a unit"},
    {"Ctrl", "a key as the keyboard prints it"},
    {"Shift", "a key as the keyboard prints it"},
    {"Alt", "a key as the keyboard prints it"},
    {"Esc", "a key as the keyboard prints it"},
    {"Enter", "a key as the keyboard prints it"},
    {"Tab", "a key as the keyboard prints it"},
    {"Backspace", "a key as the keyboard prints it"},
};

// Compares the whole text, case included: "PNG" is kept, "PNG file" is not.
bool kept_name(std::string_view text) {
    return std::any_of(std::begin(kKeptNames), std::end(kKeptNames),
                       [&](const KeptName& k) { return k.name == text; });
}

// Texts a screen shows alike in English and another language that are no English words of the
// interface, each with the reason.
constexpr KeptName kSameInEnglish[] = {
    {"Inter", "a font family's name, as the font names itself"},
    {"Regular", "a font's style, as the font names it"},
    {"Bold", "a font's style, as the font names it"},
    {"Medium", "a font's style, as the font names it"},
    {"Semi Bold", "a font's style, as the font names it"},
    {"rgba", "a code language's word"},
    {"liga", "an OpenType feature's tag, as the font names it"},
    {"calt", "an OpenType feature's tag, as the font names it"},
    {"tnum", "an OpenType feature's tag, as the font names it"},
    {"frac", "an OpenType feature's tag, as the font names it"},
    {"case", "an OpenType feature's tag, as the font names it"},
    {"zero", "an OpenType feature's tag, as the font names it"},
    {"smcp", "an OpenType feature's tag, as the font names it"},
    {"ss01", "an OpenType feature's tag, as the font names it"},
    {"ss02", "an OpenType feature's tag, as the font names it"},
    {"ss03", "an OpenType feature's tag, as the font names it"},
    {"ss04", "an OpenType feature's tag, as the font names it"},
    {"ss05", "an OpenType feature's tag, as the font names it"},
};

// Weaker than kept_name: english_of asks this only after the catalogue lookups. "Medium" therefore
// passes as a font style, but is still a fault when the interface's own "Medium" has no
// translation.
bool same_in_english(std::string_view text) {
    // The code the Inspect tab writes opens with a comment naming the layer: code, in its own language.
    if (text.starts_with("/*") || text.starts_with("//")) return true;
    return std::any_of(std::begin(kSameInEnglish), std::end(kSameInEnglish),
                       [&](const KeptName& k) { return k.name == text; });
}

// Plain ranges rather than std::isdigit, which depends on the locale and is undefined for negative
// char values.
bool digit(char c) {
    return c >= '0' && c <= '9';
}

bool hex_digit(char c) {
    return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A number with its unit ("12px", "-4.5%", "90°", "2×"), a colour ("#FF00AA"), or a token of neither
// letters nor digits ("→", "·").
bool number_or_format_token(std::string_view t) {
    // Empty tokens arise between neighbouring separators: "1, 2" splits into "1", "" and "2".
    if (t.empty()) return true;
    // A colour without its "#" ("F5F5F5", as a swatch's field shows it).
    if ((t.size() == 6 || t.size() == 8) &&
        std::all_of(t.begin(), t.end(), [](char c) { return digit(c) || (c >= 'A' && c <= 'F'); }))
        return true;
    // A key chord as the keyboard prints it ("Ctrl+Alt+M", "Shift+2").
    for (std::string_view key : {"Ctrl+", "Shift+", "Alt+", "Cmd+"})
        if (t.starts_with(key) && t.size() > key.size()) return true;
    // Three, six or eight hex digits after the "#". A longer token that starts with "#" is decided
    // here either way; a lone "#" falls through to the last test.
    if (t.front() == '#' && t.size() > 1)
        return std::all_of(t.begin() + 1, t.end(), hex_digit) &&
               (t.size() == 4 || t.size() == 7 || t.size() == 9);
    std::size_t i = 0;
    // One sign or opening bracket may lead. For "-4.5%" the digits then run from index 1 to 4 and
    // leave the unit "%"; "(12px)" leaves "px)", which is why units with a bracket are listed.
    if (t[i] == '-' || t[i] == '+' || t[i] == '(') ++i;
    const std::size_t digits_from = i;
    while (i < t.size() && (digit(t[i]) || t[i] == '.' || t[i] == ':' || t[i] == ','))
        ++i;
    const std::string_view unit = t.substr(i);
    static constexpr std::string_view kUnits[] = {"",  "%", "px",     "pt", "rem", "\u00B0", "ms",
                                                  "s", "x", "\u00D7", ")",  "%)",  "px)"};
    // Once there are digits, the whole rest has to be a known unit, so "12 px" passes as two
    // tokens while "12abc" fails.
    if (i > digits_from) return std::find(std::begin(kUnits), std::end(kUnits), unit) != std::end(kUnits);
    return std::none_of(t.begin(), t.end(),
                        [](char c) { return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Numbers, sizes, colours and the like, with spaces, commas and separators between them.
bool number_or_format(std::string_view text) {
    // An address ("wss://share.pelto.app/").
    if (text.find("://") != std::string_view::npos && text.find(' ') == std::string_view::npos) return true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of(" ,/", at);
        if (end == std::string_view::npos) end = text.size();
        if (!number_or_format_token(text.substr(at, end - at))) return false;
        at = end + 1;
    }
    return true;
}

// The shortcut a name carries after two spaces ("Use as mask  Ctrl+Alt+M"): a screen reader would read
// the keys as part of the name.
std::optional<std::string> shortcut_in(std::string_view name) {
    // "Move  V" has its gap at 4 and its next character at 6, which gives "V". Trailing spaces
    // with nothing behind them are no shortcut.
    const std::size_t gap = name.find("  ");
    if (gap == std::string_view::npos) return std::nullopt;
    const std::size_t from = name.find_first_not_of(' ', gap);
    if (from == std::string_view::npos) return std::nullopt;
    return std::string(name.substr(from));
}

std::string_view without_ellipsis(std::string_view t) {
    // The ellipsis takes several bytes in UTF-8, so its length comes from the literal; removing
    // one char would leave a broken text.
    return t.ends_with("\u2026") ? t.substr(0, t.size() - std::string_view("\u2026").size()) : t;
}

// Two ASCII letters or more. A lone "X" or "W" is no word, and neither is a text in another
// script, so the English check passes over both.
bool words_in(std::string_view t) {
    return std::count_if(t.begin(), t.end(),
                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }) >= 2;
}

// The literal parts of a text with placeholders ("{n} layers" gives "", " layers").
std::vector<std::string> literal_parts(std::string_view t) {
    // Starts with one empty part, so front and back exist even for an empty text. "{n} of {total}"
    // gives "", " of " and "".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '{') {
            const std::size_t close = t.find('}', i);
            // An opening brace that is never closed is kept as ordinary text.
            if (close != std::string_view::npos) {
                parts.emplace_back();
                // The loop's own increment then steps past the closing brace.
                i = close;
                continue;
            }
        }
        parts.back() += t[i];
    }
    return parts;
}

// Whether the text is the template with its placeholders filled, the template's own words making at
// least half of it (" of " alone does not make "A title of a page" the text "{n} of {total}").
bool fills(const std::vector<std::string>& parts, std::string_view text) {
    // For "3 layers" against "{n} layers" the literal part is 7 of 8 bytes, and 14 is not below 8.
    // For " of " in "A title of a page" it is 4 of 17, and 8 is below 17, so the match is refused.
    std::size_t literal = 0;
    for (const std::string& p : parts)
        literal += p.size();
    if (2 * literal < text.size()) return false;
    if (!text.starts_with(parts.front()) || !text.ends_with(parts.back())) return false;
    // Keeps the first and last part from sharing bytes: "aba" starts with "ab" and ends with "ba",
    // yet cannot fill "ab{n}ba".
    if (text.size() < parts.front().size() + parts.back().size()) return false;
    std::size_t at = parts.front().size();
    const std::size_t end = text.size() - parts.back().size();
    // The middle parts must follow in order and end before the last part begins. Taking the
    // earliest place for each leaves the most room for the rest, so no other placing has to be
    // tried.
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        const std::size_t found = text.find(parts[i], at);
        if (found == std::string_view::npos || found + parts[i].size() > end) return false;
        at = found + parts[i].size();
    }
    return true;
}

}  // namespace

// Looks in two ways: first for an English source text on screen, plain or with its placeholders
// filled, then for a text the English screen shows too. The second is only a hint, since names,
// numbers and units are alike in both languages, so it comes with several exceptions.
RuleResult check_english_texts(const json::Json& drawn, const InterfaceTexts& texts) {
    RuleResult r{"english", 0, {}};
    // The transparent comparison lets these sets be searched with a string_view without building a
    // string.
    std::set<std::string, std::less<>> translated, user;
    for (const std::string& t : texts.translated)
        translated.emplace(without_ellipsis(t));
    for (const std::string& t : texts.user_names)
        user.emplace(t);
    std::set<std::string, std::less<>> plain;
    std::vector<std::pair<std::string, std::vector<std::string>>> filled;
    for (const std::string& e : texts.english) {
        const std::string_view t = without_ellipsis(e);
        // A source that is also some entry's translation is dropped: seeing it on screen would not
        // tell which of the two it is.
        if (translated.contains(t) || kept_name(t)) continue;
        if (t.find('{') == std::string_view::npos) {
            if (words_in(t)) plain.emplace(t);
            continue;
        }
        std::vector<std::string> parts = literal_parts(t);
        std::string letters;
        for (const std::string& p : parts)
            letters += p;
        if (words_in(letters)) filled.emplace_back(std::string(t), std::move(parts));
    }
    std::set<std::string, std::less<>> english_screen;
    // A text with a shortcut is stored whole and again without it, so "Move  V" is also found as
    // "Move".
    for (const std::string& t : texts.english_screen) {
        english_screen.emplace(without_ellipsis(t));
        if (const std::size_t gap = t.find("  "); gap != std::string::npos)
            english_screen.emplace(t.substr(0, gap));
    }
    // A text the English screen shows whole, or that begins a text it shows when this one is cut.
    const auto on_english_screen = [&](std::string_view shown, bool cut) {
        if (english_screen.contains(shown)) return true;
        // Texts that begin with shown sort directly from the lower bound on, so looking at that
        // one entry settles whether any exists.
        const auto from = english_screen.lower_bound(shown);
        return cut && from != english_screen.end() && from->starts_with(shown);
    };
    const auto english_of = [&](std::string_view whole) -> std::optional<std::string> {
        const std::string_view shown = without_ellipsis(whole);
        // Passed before any lookup: texts without words, kept names, the user's own names and
        // known translations.
        if (!words_in(shown) || kept_name(shown) || user.contains(shown) || translated.contains(shown))
            return std::nullopt;
        // The source is returned so that the message can name the entry left untranslated.
        if (plain.contains(shown)) return std::string(shown);
        for (const auto& [source, parts] : filled)
            if (fills(parts, shown)) return source;
        // The length differs only when an ellipsis was taken off, so this also holds for a text
        // that has one by design.
        const bool cut = shown.size() != whole.size();
        // A name of the user's cut to its room ("Revenue grew in ev…").
        if (cut && std::any_of(texts.user_names.begin(), texts.user_names.end(),
                               [&](const std::string& n) { return n.starts_with(shown); }))
            return std::nullopt;
        if (!on_english_screen(shown, cut) || same_in_english(shown) || number_or_format(shown))
            return std::nullopt;
        // A text of parts ("Apps · 390 × 844", "Inter Regular", a comment's "Author: text") reads as in
        // English only where one of its parts does: each may be a translated word, the user's own or a
        // number.
        const auto own_part = [&](std::string_view part) {
            // A part is excused on its own when it has no words, is a kept or user's name, is
            // translated, or is a font term or number.
            return !words_in(part) || kept_name(part) || user.contains(part) || translated.contains(part) ||
                   same_in_english(part) || number_or_format(part);
        };
        // Each separator is tried alone on the whole text. "Inter Regular" has no dot or colon,
        // splits at the space, and passes because both parts are font terms.
        for (std::string_view separator : {" \u00B7 ", ": ", " "}) {
            if (shown.find(separator) == std::string_view::npos) continue;
            bool all_own = true;
            for (std::size_t at = 0; at <= shown.size() && all_own;) {
                // find gives npos for the last part, and min turns that into the end of the text.
                // at then lands past the end and stops the loop.
                const std::size_t end = std::min(shown.find(separator, at), shown.size());
                all_own = own_part(shown.substr(at, end - at));
                at = end + separator.size();
            }
            if (all_own) return std::nullopt;
        }
        // No catalogue entry matched, so this phrase stands in the message where the source would
        // be.
        return std::string("as the screen drawn in English shows it");
        return std::nullopt;
    };
    const auto look = [&](std::string_view what, const std::string& text, const json::Json& rect) {
        ++r.checked;
        // A tooltip's or name's shortcut follows two spaces ("Move  V").
        const std::size_t gap = text.find("  ");
        // Without a gap, substr with npos keeps the whole text, and the second lookup below is
        // then skipped.
        const std::string_view head = std::string_view(text).substr(0, gap);
        // The whole text goes first, and the part before the shortcut only when that finds
        // nothing. Either one sets source, which the message reads.
        if (auto source = english_of(text);
            source || (gap != std::string::npos && (source = english_of(head))))
            r.faults.push_back(fmt::format("{} \"{}\" at {} reads in English (\"{}\")", what, text,
                                           box_text(box_of(rect)), *source));
    };
    for (const json::Json& t : drawn["texts"])
        look("the text", t["text"].get<std::string>(), t["box"]);
    // A control without a name is passed over here; the names rule in check_screen_rules reports
    // it.
    for (const json::Json& c : drawn["controls"])
        if (c["name"].is_string()) look("the accessible name", c["name"].get<std::string>(), c["rect"]);
    // The same name may appear both as a control and as a node; it is then looked at and counted
    // twice.
    if (drawn.contains("nodes") && drawn["nodes"].is_array())
        for (const json::Json& n : drawn["nodes"])
            if (n["name"].is_string()) look("the accessible name", n["name"].get<std::string>(), n["rect"]);
    return r;
}

// Returns up to limit texts that end in an ellipsis and can be reached by the pointer, each with
// the point to hover.
std::vector<ElidedText> elided_texts(const json::Json& drawn, const std::vector<std::string>& whole_texts,
                                     std::size_t limit) {
    static constexpr std::string_view kEllipsis = "\u2026";
    std::vector<ElidedText> out;
    const auto& windows = drawn["windows"];
    // While a pop-up is open, only it takes the pointer: the texts of the topmost one are hovered then.
    std::optional<int> popup;
    // Tooltips are left out because they do not take the pointer. The highest order among the rest
    // is the topmost pop-up.
    for (const json::Json& w : windows)
        if (w["kind"] != "window" && w["kind"] != "tooltip")
            popup = std::max(popup.value_or(-1), w["order"].get<int>());
    for (const json::Json& t : drawn["texts"]) {
        if (out.size() >= limit) break;
        const std::string text = t["text"].get<std::string>();
        // An ellipsis standing alone has no beginning that a tooltip could be compared with.
        if (!text.ends_with(kEllipsis) || text.size() == kEllipsis.size()) continue;
        // Texts written with an ellipsis on purpose are whole as they are and need no tooltip.
        if (std::find(whole_texts.begin(), whole_texts.end(), text) != whole_texts.end()) continue;
        const int order = t["window"].get<int>();
        // An order outside the window list belongs to no listed window, so whether it is covered
        // cannot be worked out.
        if (order < 0 || order >= static_cast<int>(windows.size())) continue;
        const Box visible = intersect(box_of(t["ink"]), box_of(t["clip"]));
        // With less than 4 units showing either way, there is too little to point at.
        if (visible.width() < 4 || visible.height() < 4) continue;
        // The middle of the visible part rather than of the whole text, whose middle may be hidden
        // by the clip.
        const float x = (visible.x0 + visible.x1) / 2, y = (visible.y0 + visible.y1) / 2;
        bool plain = false, covered = false;
        for (const json::Json& w : windows) {
            const Box r = box_of(w["rect"]);
            // The right and bottom edges do not belong to a window, so a point between two
            // neighbours lies in one of them.
            const bool at = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
            if (w["order"].get<int>() == order) plain = w["kind"] == "window";
            // Any window above that holds the point covers the text, tooltips included.
            if (w["order"].get<int>() > order && at) covered = true;
        }
        if (popup ? order == *popup && !covered : plain && !covered) out.push_back({text, x, y});
    }
    return out;
}

std::optional<std::string> elided_tooltip_fault(const ElidedText& elided, const json::Json& hovered) {
    // Relies on the text ending in an ellipsis, as those from elided_texts do.
    const std::string shown = elided.text.substr(0, elided.text.size() - std::string_view("\u2026").size());
    // Orders in the window list stay below its length, so a text at or above this number is drawn
    // over all windows. Only such texts are taken for a tooltip.
    const int over_all = static_cast<int>(hovered["windows"].size());
    for (const json::Json& t : hovered["texts"]) {
        if (t["window"].get<int>() < over_all) continue;
        const std::string text = t["text"].get<std::string>();
        // The whole text, alone or as a line of a longer tooltip.
        if (text.size() > shown.size() && text.find(shown) != std::string::npos && text != elided.text)
            return std::nullopt;
    }
    return fmt::format("\"{}\" at [{:.0f},{:.0f}] is cut with no tooltip of its whole text", elided.text,
                       elided.x, elided.y);
}

// Runs from 1 for equal colours to 21 for black on white, 1.05 over 0.05. The order of the
// arguments does not matter.
double contrast_ratio(const std::uint8_t a[3], const std::uint8_t b[3]) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Expects the shot and the list to show the same moment, because text boxes are looked up in the
// pixels. A text that is hidden or partly covered is left out of the text rules altogether.
std::vector<RuleResult> check_screen_rules(const ui_support::CapturedFrame& shot, const json::Json& drawn) {
    RuleResult contrast{"contrast", 0, {}}, inside{"inside", 0, {}}, names{"names", 0, {}}, cut{"cut", 0, {}},
        overlap{"overlap", 0, {}};
    // Pixels per unit of the list; a list without a scale is taken as one to one.
    const float scale = drawn.contains("scale") ? drawn["scale"].get<float>() : 1.0f;
    const Box screen{0, 0, drawn["size"][0].get<float>(), drawn["size"][1].get<float>()};
    std::vector<Window> windows;
    for (const json::Json& w : drawn["windows"]) {
        Window x{w["name"].get<std::string>(),
                 w["kind"].get<std::string>(),
                 w["order"].get<int>(),
                 {},
                 box_of(w["rect"])};
        // Set apart from the rest because a window without a parent has no such entry.
        if (w.contains("parent")) x.parent = w["parent"].get<int>();
        windows.push_back(std::move(x));
    }
    const auto window_at = [&](int order) -> const Window* {
        for (const Window& w : windows)
            if (w.order == order) return &w;
        // A text or parent may name an order that is not in the list, so callers have to test the
        // result.
        return nullptr;
    };

    // Inside the screen, and above the window it belongs to with no plain window over it.
    constexpr float kSlack = 0.5f;
    for (const Window& w : windows) {
        ++inside.checked;
        // Half a unit of slack, so that rounding at the screen's edge is no fault.
        if (w.rect.x0 < screen.x0 - kSlack || w.rect.y0 < screen.y0 - kSlack ||
            w.rect.x1 > screen.x1 + kSlack || w.rect.y1 > screen.y1 + kSlack)
            inside.faults.push_back(fmt::format("{} {} {} reaches past the window {}", w.kind, w.name,
                                                box_text(w.rect), box_text(screen)));
        if (!w.popup()) continue;
        // A parent with the higher order is drawn later, and so on top of the pop-up it opened.
        if (w.parent && *w.parent > w.order)
            if (const Window* p = window_at(*w.parent))
                inside.faults.push_back(fmt::format("{} {} is drawn under {}, which it was opened from",
                                                    w.kind, w.name, p->name));
        for (const Window& over : windows)
            if (over.order > w.order && !over.popup() && area(intersect(over.rect, w.rect)) > 4)
                inside.faults.push_back(fmt::format("{} {} {} is covered by the window {} {}", w.kind, w.name,
                                                    box_text(w.rect), over.name, box_text(over.rect)));
    }
    // A popover beside what it is about (the field a menu drops from, the layers an editor edits) covers
    // none of it.
    if (drawn.contains("anchors"))
        for (const json::Json& a : drawn["anchors"]) {
            const Box anchor = box_of(a["rect"]);
            for (const Window& w : windows) {
                // An anchor is tied to its window by name; one whose window is not on screen adds
                // no check.
                if (w.name != a["window"].get<std::string>()) continue;
                ++inside.checked;
                if (area(intersect(w.rect, anchor)) > 4)
                    inside.faults.push_back(fmt::format("{} {} {} covers what it is about {}", w.kind, w.name,
                                                        box_text(w.rect), box_text(anchor)));
            }
        }

    // Texts: visible part, what covers them, the colour under them.
    struct Seen {
        // The part of the ink left after clipping, not all of it, so overlap is measured on what
        // can be seen.
        Box ink;
        int window;
        std::string text;
    };
    std::vector<Seen> seen;
    for (const json::Json& t : drawn["texts"]) {
        const std::string text = t["text"].get<std::string>();
        const Box ink = box_of(t["ink"]), box = box_of(t["box"]), clip = box_of(t["clip"]);
        const int order = t["window"].get<int>();
        // Cut to both the clip and the screen. With less than one unit left the text cannot be
        // seen, and no text rule applies.
        const Box visible = intersect(intersect(ink, clip), screen);
        if (visible.width() < 1 || visible.height() < 1) continue;
        // Even a slight cover drops the text, because the pixels under it may then belong to the
        // window above.
        const bool covered = std::any_of(windows.begin(), windows.end(), [&](const Window& w) {
            return w.order > order && area(intersect(w.rect, visible)) > 0;
        });
        if (covered) continue;
        // Cut: the text runs past its clip across while it shows down the clip, unless scrolling across
        // brings the rest. A pop-up never scrolls across: a row wider than its menu is cut.
        const Window* in = window_at(order);
        const bool scrolls = t.contains("scrolls") && t["scrolls"] == true && !(in && in->popup());
        // With ink 10 high, at least 6 must show. A row half scrolled out at the top or bottom of
        // a list is not judged as cut.
        if (visible.height() >= 0.6f * ink.height() && !scrolls) {
            ++cut.checked;
            // Uses the text's full box, as the visible part can never reach past the clip. Only
            // left and right count, with one unit of slack.
            if (box.x1 > clip.x1 + 1 || box.x0 < clip.x0 - 1)
                cut.faults.push_back(
                    fmt::format("\"{}\" {} is cut by its clip {}", text, box_text(box), box_text(clip)));
        }
        seen.push_back({visible, order, text});
        // Inside its window: a button's text hanging out of its dialog shows past the dialog's edge.
        if (in && !in->name.starts_with("painted menu")) {
            ++inside.checked;
            if (visible.x0 < in->rect.x0 - 1 || visible.x1 > in->rect.x1 + 1 ||
                visible.y0 < in->rect.y0 - 1 || visible.y1 > in->rect.y1 + 1)
                inside.faults.push_back(fmt::format("\"{}\" {} shows past the edge of its {} {} {}", text,
                                                    box_text(visible), in->kind, in->name,
                                                    box_text(in->rect)));
        }
        const json::Json& c = t["colour"];
        const std::uint8_t alpha = c[3].get<std::uint8_t>();
        // A fully transparent text has no colour to measure. It was already added to seen, so it
        // still takes part in the overlap rule.
        if (alpha == 0) continue;
        ++contrast.checked;
        const std::array<std::uint8_t, 3> own{c[0].get<std::uint8_t>(), c[1].get<std::uint8_t>(),
                                              c[2].get<std::uint8_t>()};
        // From the list's units to pixels of the shot.
        const Box px{visible.x0 * scale, visible.y0 * scale, visible.x1 * scale, visible.y1 * scale};
        const std::array<std::uint8_t, 3> under = background_under(shot, px, own);
        std::uint8_t ink_colour[3];
        // Mixes the text's colour with the one beneath it, as the eye sees it. Black at alpha 128
        // on white gives 255 * 127 / 255, which is 127.
        for (int i = 0; i < 3; ++i)
            ink_colour[i] =
                static_cast<std::uint8_t>(std::lround((own[i] * alpha + under[i] * (255 - alpha)) / 255.0));
        const double ratio = contrast_ratio(ink_colour, under.data());
        // On white, the grey #949494 reaches about 3.03 and passes, while #959595 comes to just
        // under 3 and is a fault.
        if (ratio < 3.0)
            contrast.faults.push_back(
                fmt::format("\"{}\" {} contrast {:.2f} (#{:02x}{:02x}{:02x} on #{:02x}{:02x}{:02x})", text,
                            box_text(visible), ratio, ink_colour[0], ink_colour[1], ink_colour[2], under[0],
                            under[1], under[2]));
    }

    // Overlap: two texts of one window sharing much of the smaller one's ink.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        ++overlap.checked;
        // Starts behind i, so each pair is looked at once and no text is compared with itself.
        for (std::size_t j = i + 1; j < seen.size(); ++j) {
            if (seen[i].window != seen[j].window) continue;
            const float shared = area(intersect(seen[i].ink, seen[j].ink));
            // Measured against the smaller text, so a short label lost inside a long one is found.
            // With inks of 400 and 200, more than 50 must be shared; the 4 keeps tiny inks from
            // counting.
            if (shared > 0.25f * std::min(area(seen[i].ink), area(seen[j].ink)) && shared > 4)
                overlap.faults.push_back(fmt::format("\"{}\" {} overlaps \"{}\" {}", seen[i].text,
                                                     box_text(seen[i].ink), seen[j].text,
                                                     box_text(seen[j].ink)));
        }
    }

    // Accessible names of the controls on screen.
    for (const json::Json& c : drawn["controls"]) {
        const Box r = intersect(box_of(c["rect"]), screen);
        // A control off the screen or scrolled out of its clip needs no name at the moment, and is
        // not counted.
        if (r.empty() || (c.contains("clipped") && c["clipped"] == true)) continue;
        ++names.checked;
        // A name that is not a string means the control has no accessible node, which the message
        // tells apart from an empty name.
        if (!c["name"].is_string() || c["name"].get<std::string>().empty())
            names.faults.push_back(
                fmt::format("the control at {}{} has {}", box_text(box_of(c["rect"])),
                            shown_inside(drawn, box_of(c["rect"])),
                            c["name"].is_string() ? "an empty name" : "no accessible node"));
        else if (auto keys = shortcut_in(c["name"].get<std::string>()))
            names.faults.push_back(fmt::format("the name \"{}\" at {} holds its shortcut \"{}\"",
                                               c["name"].get<std::string>(), box_text(box_of(c["rect"])),
                                               *keys));
    }
    // Every node a screen reader lists that is not a container has a name.
    if (drawn.contains("nodes") && drawn["nodes"].is_array())
        for (const json::Json& n : drawn["nodes"]) {
            // Containers may go without a name, as the things inside them carry their own.
            if (n["container"] == true || n["clipped"] == true) continue;
            if (intersect(box_of(n["rect"]), screen).empty()) continue;
            ++names.checked;
            if (n["name"].get<std::string>().empty())
                names.faults.push_back(
                    fmt::format("the accessible node at {} has no name", box_text(box_of(n["rect"]))));
            else if (auto keys = shortcut_in(n["name"].get<std::string>()))
                names.faults.push_back(fmt::format("the node's name \"{}\" at {} holds its shortcut \"{}\"",
                                                   n["name"].get<std::string>(), box_text(box_of(n["rect"])),
                                                   *keys));
        }
    // The order of the results is fixed: contrast, inside, names, cut, overlap.
    return {contrast, inside, names, cut, overlap};
}

}  // namespace brendosta::app
