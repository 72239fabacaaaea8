/*
 * Exercises the CSS font shorthand at two levels: the parser on its own, and then the style that
 * ends up on text after a whole SVG file is read. Both tests walk a table of cases and print the
 * input when one fails. The second finds its text through first_span, so a case may nest the text
 * in groups at will.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "svg/font_shorthand.h"
#include "svg/tree.h"

namespace brendosta::svg {
namespace {

TEST(SvgFontShorthandTest, PartsInAnyOrderThenSizeAndFamily) {
    // Parts left out come back as "normal", and nullopt means that the whole string is refused. A
    // line height and a stretch keyword such as condensed are accepted but appear in no expected
    // part: 12px/30px gives only 12px.
    struct Case {
        const char* text;
        std::optional<FontShorthand> want;
    } cases[] = {
        {"italic bold 12px/30px Georgia, serif",
         FontShorthand{"italic", "normal", "bold", "12px", "Georgia, serif"}},
        {"12px Arial", FontShorthand{"normal", "normal", "normal", "12px", "Arial"}},
        {"small-caps 700 italic 1.5em / 2 'My Font'",
         FontShorthand{"italic", "small-caps", "700", "1.5em", "'My Font'"}},
        {"oblique 10deg condensed 50% serif",
         FontShorthand{"oblique 10deg", "normal", "normal", "50%", "serif"}},
        {"normal normal 0 x", FontShorthand{"normal", "normal", "normal", "0", "x"}},
        {"larger monospace", FontShorthand{"normal", "normal", "normal", "larger", "monospace"}},
        {"bold", std::nullopt},              // no size
        {"12px", std::nullopt},              // no family
        {"12px/ serif", std::nullopt},       // a slash without a line height
        {"caption", std::nullopt},           // system fonts are not known here
        {"bold bold 12px a", std::nullopt},  // a part twice
        {"12 serif", std::nullopt},          // a bare number is a weight
        {"normal normal normal normal normal 12px a", std::nullopt},
        {"1001 12px a", std::nullopt},
        {"12px a,", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_font_shorthand(c.text), c.want) << c.text;
}

// Searches depth first in document order and looks only at the first chunk of a text node. The
// pointer leads into the tree, so the tree has to outlive it; null means no text was found.
const TextSpan* first_span(const Group& g) {
    for (const Node& n : g.children) {
        if (const auto* t = std::get_if<TextNode>(&n.value))
            if (!t->chunks.empty() && !t->chunks[0].spans.empty()) return &t->chunks[0].spans[0];
        if (const auto* sub = std::get_if<Group>(&n.value))
            if (const TextSpan* s = first_span(*sub)) return s;
    }
    return nullptr;
}

TEST(SvgFontShorthandTest, CascadesIntoTheTextStyle) {
    // Where nothing sets a part, the expected values are the defaults: weight 400, size 16, family
    // serif. The keyword smaller divides the parent's size by 1.2, so 20 becomes about 16.67.
    struct Case {
        const char* body;
        int weight;
        bool italic;
        double size;
        const char* family;
        bool small_caps;
    } cases[] = {
        // The shorthand overrides presentation attributes and resets the parts it leaves out.
        {"<style>text{font: italic 30px/2 Courier, monospace}</style>"
         "<text font-size='10' font-weight='bold' font-variant='small-caps'>a</text>",
         400, true, 30, "Courier", false},
        // A later longhand wins over the shorthand; an earlier one loses.
        {"<text style='font-weight: 100; font: 600 20px serif; font-style: italic'>a</text>", 600, true, 20,
         "serif", false},
        // An invalid shorthand sets nothing.
        {"<text font-size='10' style='font: bold'>a</text>", 400, false, 10, "serif", false},
        // No presentation attribute of that name.
        {"<text font='bold 40px x'>a</text>", 400, false, 16, "serif", false},
        // Keywords apply to every part; relative sizes to the parent's.
        {"<g style='font: small-caps bold 20px Inter'><text style='font: inherit'>a</text></g>", 700, false,
         20, "Inter", true},
        {"<g font-size='20'><text style='font: smaller Inter'>a</text></g>", 400, false, 20 / 1.2, "Inter",
         false},
    };
    for (const Case& c : cases) {
        auto tree =
            parse_svg_tree(std::string("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>") +
                           c.body + "</svg>");
        // The fatal form is needed here, as tree is dereferenced next. It leaves the whole test,
        // so later cases do not run after such a failure.
        ASSERT_TRUE(tree) << c.body;
        const TextSpan* s = first_span(tree->root);
        ASSERT_NE(s, nullptr) << c.body;
        EXPECT_EQ(s->weight, c.weight) << c.body;
        EXPECT_EQ(s->italic, c.italic) << c.body;
        EXPECT_DOUBLE_EQ(s->font_size, c.size) << c.body;
        // Guards families[0] below, which would read past the end of an empty list.
        ASSERT_FALSE(s->families.empty()) << c.body;
        EXPECT_EQ(s->families[0], c.family) << c.body;
        EXPECT_EQ(s->small_caps, c.small_caps) << c.body;
    }
}

}  // namespace
}  // namespace brendosta::svg
