#pragma once
// The rules every screen keeps, checked on a screenshot and the report of what its frame drew
// (`ui.screenshot` with "drawn"): each drawn text stands out at least 3:1 from what lies under it; every
// window (pop-ups, lists, menus, tooltips) lies inside the screen and above the window it was opened
// from, with no plain window over it, and a popover covers none of what it is about; every control that takes
// input, and every accessibility node but a container, has an accessible name; no text runs past its clip
// (cut with no ellipsis; in a pop-up, which never scrolls across, a row wider than the menu is cut), and no
// two texts of one window overlap.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "json/json_type.h"
#include "ui-support/native_window.h"

namespace brendosta::app {

struct RuleResult {
    std::string rule;
    std::size_t checked = 0;  // drawn items the rule looked at
    std::vector<std::string> faults;
};

// In the order contrast, inside, names, cut, overlap.
std::vector<RuleResult> check_screen_rules(const ui_support::CapturedFrame& shot, const json::Json& drawn);

// The texts a screen shows cut with an ellipsis, with the point the pointer rests on to see their
// tooltip: those ending in "…", uncovered, in a plain window (in the topmost pop-up while one is open,
// as it takes the pointer then), that are not a whole text of the interface (`whole_texts`: "Export…"
// is one). At most `limit`.
struct ElidedText {
    std::string text;
    float x = 0, y = 0;
};
std::vector<ElidedText> elided_texts(const json::Json& drawn, const std::vector<std::string>& whole_texts,
                                     std::size_t limit);
// The rule "an elided text shows its whole text as a tooltip": `hovered` is the report of the frame
// drawn with the pointer resting on the text. A fault when no text drawn over every window holds what
// the elided one shows before its "…" and runs longer.
std::optional<std::string> elided_tooltip_fault(const ElidedText& elided, const json::Json& hovered);

// The interface's texts in English and in the language a screen is shown in.
struct InterfaceTexts {
    // en.po's texts (the part before a translators' "|" context), the command and menu labels.
    std::vector<std::string> english;
    // Every text the language's own catalogue gives: a text it keeps as in English is no fault.
    std::vector<std::string> translated;
    // The user's own names (layers, pages, files, fonts), never translated.
    std::vector<std::string> user_names;
    // The texts and accessible names of the same screen drawn in English: what the catalogues do not
    // know of (a literal that never reached them) shows here as a text the two screens share.
    std::vector<std::string> english_screen;
};
// The rule "every text reads in the interface's language", for a language other than English: a drawn
// text or an accessible name that is an English interface text (or one with its placeholders filled),
// that the language's catalogue does not give and that is none of the names every language keeps
// (products, formats, keys, units), is a fault. So is a text the same screen drawn in English shows too,
// unless it is the user's own, a number or a format, or a text of the allow table (each with its reason).
// A name's part before two spaces (its shortcut) counts.
RuleResult check_english_texts(const json::Json& drawn, const InterfaceTexts& texts);

// The WCAG contrast ratio of two opaque colours.
double contrast_ratio(const std::uint8_t a[3], const std::uint8_t b[3]);

}  // namespace brendosta::app
