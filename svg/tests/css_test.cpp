/*
 * Exercises the CSS layer from the smallest piece to the largest: declaration lists, selectors
 * matched against a parsed XML tree, whole style sheets and colour values. The selector and colour
 * tests are tables, each row run through the same parse and compare steps. Where parsing can fail,
 * the result is asserted before it is dereferenced or indexed, so a parse failure ends the test
 * cleanly and not in a bad access.
 */
#include <gtest/gtest.h>

#include "svg/css.h"

namespace brendosta::svg {
namespace {

TEST(SvgCssTest, DeclarationsWithImportanceAndComments) {
    // The semicolon inside url(a;b) does not end the declaration. The empty one, "bad" without a
    // colon and ":x" without a name are dropped, and "Opacity" comes out in lower case.
    auto d = parse_css_declarations("fill: red; /* c */ stroke:url(a;b) !important;; bad; :x; Opacity : .5");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], (CssDeclaration{"fill", "red", false}));
    EXPECT_EQ(d[1], (CssDeclaration{"stroke", "url(a;b)", true}));
    EXPECT_EQ(d[2], (CssDeclaration{"opacity", ".5", false}));
}

TEST(SvgCssTest, SelectorsMatchWithCombinatorsAndPseudoClasses) {
    auto doc = read_xml(
        "<svg><g id='top' class='a b'><rect/><circle class='c' data-k='x-y'/><rect "
        "id='last'/></g><path/></svg>");
    ASSERT_TRUE(doc);
    // nodes: 0 svg, 1 g, 2 rect, 3 circle, 4 rect#last, 5 path
    struct Case {
        const char* selector;
        std::uint32_t element;
        bool match;
    };
    // Two rows use one nth-child formula: 2n+1 gives 1, 3, 5, so element 4, the third child of the
    // group, matches, and element 3, the second child, does not.
    const Case cases[] = {
        {"rect", 2, true},
        {"g.a.b > rect", 2, true},
        {"svg rect:first-child", 2, true},
        {"rect:first-child", 4, false},
        {"rect:last-child", 4, true},
        {"circle + rect", 4, true},
        {"rect ~ rect", 4, true},
        {"rect ~ rect", 2, false},
        {"#top circle[data-k|=x]", 3, true},
        {"[data-k^='x-']", 3, true},
        {"[data-k$=z]", 3, false},
        {":not(.c)", 3, false},
        {"g > :nth-child(2n+1)", 4, true},
        {"g > :nth-child(2n+1)", 3, false},
        {":root", 0, true},
        {":root", 1, false},
        {"svg > path", 5, true},
        {"g path", 5, false},
    };
    for (const auto& c : cases) {
        auto sel = parse_css_selectors(c.selector);
        ASSERT_TRUE(sel) << c.selector;
        EXPECT_EQ(css_matches(*doc, c.element, (*sel)[0]), c.match) << c.selector << " on " << c.element;
    }
    // An unsupported pseudo-class, a combinator with nothing after it and a pseudo-element each
    // fail the whole parse instead of yielding a selector that matches too much.
    EXPECT_FALSE(parse_css_selectors("rect:hover"));
    EXPECT_FALSE(parse_css_selectors("a >"));
    EXPECT_FALSE(parse_css_selectors("::before"));
}

TEST(SvgCssTest, StyleSheetReadsMediaAndSkipsOtherAtRules) {
    CssStyleSheet sheet;
    parse_css_stylesheet(
        "@import url(x.css); @font-face { font-family: a; } <!-- .a, #b { fill: red } -->"
        "@media print { .p { fill: blue } } @media screen and (min-width: 1px) { .s { fill: lime } }"
        "rect:hover { fill: pink } .t { stroke: none }",
        sheet);
    // The list ".a, #b" becomes two rules, the print block and the hover rule give none, and the
    // screen block and ".t" give one each: four in source order.
    ASSERT_EQ(sheet.rules.size(), 4u);
    EXPECT_EQ(sheet.rules[0].selector.compounds[0].classes[0], "a");
    EXPECT_EQ(sheet.rules[1].selector.compounds[0].ids[0], "b");
    EXPECT_EQ(sheet.rules[2].selector.compounds[0].classes[0], "s");
    EXPECT_EQ(sheet.rules[3].selector.compounds[0].classes[0], "t");
    EXPECT_GT(sheet.rules[1].selector.specificity, sheet.rules[0].selector.specificity);
}

TEST(SvgCssTest, ColoursAreStrict) {
    struct Case {
        const char* text;
        std::optional<CssColor> color;
    };
    // 50% of 255 is 127.5 and rounds to 128. "#ff00" has four digits, so the last one is alpha,
    // doubled like the others, and the colour is fully transparent yellow.
    const Case cases[] = {
        {"#f00", CssColor{255, 0, 0, 1}},
        {"#FF000080", CssColor{255, 0, 0, 128 / 255.0}},
        {"rgb(10, 20, 30)", CssColor{10, 20, 30, 1}},
        {"rgb(100%, 0%, 50%)", CssColor{255, 0, 128, 1}},
        {"rgba(0,0,0,0.5)", CssColor{0, 0, 0, 0.5}},
        {"rgb(1 2 3 / 50%)", CssColor{1, 2, 3, 0.5}},
        {"hsl(120, 100%, 50%)", CssColor{0, 255, 0, 1}},
        {"RED", CssColor{255, 0, 0, 1}},
        {"lightgoldenrodyellow", CssColor{250, 250, 210, 1}},
        {"transparent", CssColor{0, 0, 0, 0}},
        {"#ff00", CssColor{255, 255, 0, 0}},
        {"#ff000", std::nullopt},
        {"red blue", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"rgb(1,2,3", std::nullopt},
        {"bluish", std::nullopt},
        // The comma form never mixes numbers and percentages; the space form may, its alpha after a slash.
        {"rgba(0, 50%, 0, 0.5)", std::nullopt},
        {"rgb(100%, 0, 0)", std::nullopt},
        {"rgba(0, 0, 0, 50%)", CssColor{0, 0, 0, 0.5}},
        {"rgb(100% 0 0)", CssColor{255, 0, 0, 1}},
        {"rgb(1 2 3 0.5)", std::nullopt},
        {"rgb(1 / 2 3)", std::nullopt},
        {"#gg0000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_css_color(c.text), c.color) << c.text;
}

}  // namespace
}  // namespace brendosta::svg
