// CSS: declarations, style sheets, selectors, colours and the font shorthand take any text; every parsed
// selector can be matched against a small document without running away.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "svg/css.h"
#include "svg/font_shorthand.h"

using namespace brendosta::svg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Parsed once and kept for later inputs; being const, it can't carry state from one run to the
    // next.
    static const XmlDocument doc = *read_xml(
        "<svg><g id='a' class='x y'><rect class='x'/><circle data-k='v'/></g><g><path id='b'/></g></svg>");
    for (const auto& d : parse_css_declarations(text))
        FUZZ_CHECK(!d.name.empty() && !d.value.empty(), "a declaration has a name and a value");
    CssStyleSheet sheet;
    parse_css_stylesheet(text, sheet);
    for (const auto& rule : sheet.rules) {
        FUZZ_CHECK(!rule.selector.compounds.empty(), "a rule has a selector");
        // Each rule is tried on every node that isn't text, so matching costs rules times
        // elements; the result is dropped because only finishing matters.
        for (std::uint32_t e = 0; e < doc.nodes.size(); ++e)
            if (!doc.nodes[e].text) (void)css_matches(doc, e, rule.selector);
    }
    if (auto f = parse_font_shorthand(text)) {
        FUZZ_CHECK(!f->size.empty() && !f->family.empty(), "a shorthand has a size and a family");
        // The parts are views, so a part that was set must point into the input itself. In "12px
        // serif" the size and family lie inside the text, while an unset style is the literal
        // "normal".
        for (std::string_view part : {f->style, f->variant, f->weight, f->size, f->family})
            FUZZ_CHECK(part == "normal" || (part.data() >= text.data() &&
                                            part.data() + part.size() <= text.data() + text.size()),
                       "each part is the text's own or the reset value");
    }
    // A NaN alpha fails as well, since both comparisons are false for it.
    if (auto c = parse_css_color(text)) FUZZ_CHECK(c->alpha >= 0 && c->alpha <= 1, "alpha lies in 0..1");
    return 0;
}
