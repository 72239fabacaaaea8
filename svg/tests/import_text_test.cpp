/*
 * Follows SVG text through two stages and checks each. ParsedText runs parse_svg_tree and exposes
 * the first text node, whose chunks hold the characters and whose spans hold the style of byte
 * ranges within a chunk. Imported runs import_svg and lists the Text layers directly under the
 * imported frame. In between, font_style_name and span_text_style are called directly, as they
 * turn weights, families and sizes into a layer's text style. Text that a Text layer cannot hold
 * is expected as outlines with a note.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "model/document.h"
#include "model/node.h"
#include "model/tree.h"
#include "svg/import_layers.h"
#include "svg/tests/corpus_files.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;

// Searches depth first in document order and returns null if there is no text. The pointer reaches
// into the group's own children, so it lives no longer than the tree.
const TextNode* first_text(const Group& g) {
    for (const Node& n : g.children) {
        if (const auto* t = std::get_if<TextNode>(&n.value)) return t;
        if (const auto* sub = std::get_if<Group>(&n.value))
            if (const TextNode* t = first_text(*sub)) return t;
    }
    return nullptr;
}

struct ParsedText {
    SvgTree tree;
    const TextNode* text = nullptr;
    explicit ParsedText(const std::string& body) {
        auto t = parse_svg_tree(
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' "
            "height='100'>" +
            body + "</svg>");
        EXPECT_TRUE(t) << (t ? "" : t.error());
        // The tree moves into the member first, because text must point into that one and not into
        // the local result. For the same reason a ParsedText should not be copied: the copy's text
        // would still point into the original's tree.
        if (t) tree = std::move(*t);
        text = first_text(tree.root);
    }
    std::string joined() const {
        std::string out;
        if (text)
            for (const auto& c : text->chunks)
                out += c.text;
        return out;
    }
};

TEST(SvgTextTreeTest, WhiteSpaceCollapsesUnlessPreserved) {
    // Without preserve, a run of white space becomes one space, also across tspan borders, and the
    // ends are dropped. With it, a newline or tab turns into a space but nothing collapses: the
    // newline and two spaces between a and b stay as three. Characters under display='none' are
    // left out.
    struct Case {
        const char* body;
        const char* want;
    } cases[] = {
        {"<text>  a\n  b  </text>", "a b"},
        {"<text xml:space='preserve'>  a\n  b  </text>", "  a   b  "},
        {"<g xml:space='preserve'><text>\ta b</text></g>", " a b"},
        {"<text>a <tspan> b</tspan> c</text>", "a b c"},
        {"<text>a<tspan display='none'>x</tspan>b</text>", "ab"},
    };
    for (const Case& c : cases) {
        ParsedText p(c.body);
        ASSERT_NE(p.text, nullptr) << c.body;
        EXPECT_EQ(p.joined(), c.want) << c.body;
    }
}

// Each x value belongs to one character, and an absolute position begins a new chunk. The single y
// goes to the first character, so the second chunk's y is unset instead of a repeated 5.
TEST(SvgTextTreeTest, AbsolutePositionsStartChunks) {
    ParsedText p("<text x='10 20' y='5'>ab</text>");
    ASSERT_NE(p.text, nullptr);
    ASSERT_EQ(p.text->chunks.size(), 2u);
    EXPECT_EQ(p.text->chunks[0].text, "a");
    EXPECT_EQ(p.text->chunks[0].x, 10);
    EXPECT_EQ(p.text->chunks[0].y, 5);
    EXPECT_EQ(p.text->chunks[1].text, "b");
    EXPECT_EQ(p.text->chunks[1].x, 20);
    EXPECT_FALSE(p.text->chunks[1].y);
}

TEST(SvgTextTreeTest, RelativeWeightsOfATextGoFromTheWeightItInherits) {
    // From 700, bolder gives 900 and lighter 400; from 400, the default, bolder gives 700 and
    // lighter 100. The third case goes down twice: 700, 400, 100.
    struct Case {
        const char* body;
        int want;
    } cases[] = {
        {"<g font-weight='700'><text font-weight='bolder'>a</text></g>", 900},
        {"<g font-weight='700'><text font-weight='lighter'>a</text></g>", 400},
        {"<g font-weight='bold'><g font-weight='lighter'><text font-weight='lighter'>a</text></g></g>", 100},
        // Inherited, a relative weight counts once, at the element that gives it.
        {"<g font-weight='700'><g font-weight='bolder'><text>a</text></g></g>", 900},
        {"<text font-weight='bolder'>a</text>", 700},
    };
    for (const Case& c : cases) {
        ParsedText p(c.body);
        ASSERT_NE(p.text, nullptr) << c.body;
        ASSERT_FALSE(p.text->chunks.empty()) << c.body;
        EXPECT_EQ(p.text->chunks[0].spans.at(0).weight, c.want) << c.body;
    }
}

TEST(SvgTextTreeTest, TspanStylesMakeSpansWithByteRanges) {
    ParsedText p(
        "<text font-family=\"'My Font', serif\" font-weight='bold' font-size='20'>é<tspan fill='red' "
        "font-weight='bolder' font-style='oblique' text-decoration='underline'>x</tspan>y</text>");
    ASSERT_NE(p.text, nullptr);
    ASSERT_EQ(p.text->chunks.size(), 1u);
    const auto& spans = p.text->chunks[0].spans;
    // Ranges count bytes within the chunk and exclude their end: 0 to 2, 2 to 3, and 3 to 4 for y.
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].start, 0u);
    EXPECT_EQ(spans[0].end, 2u);  // é is two bytes
    EXPECT_EQ(spans[1].start, 2u);
    EXPECT_EQ(spans[1].end, 3u);
    EXPECT_EQ(spans[0].families, (std::vector<std::string>{"My Font", "serif"}));
    EXPECT_EQ(spans[0].weight, 700);
    EXPECT_EQ(spans[1].weight, 900);
    EXPECT_TRUE(spans[1].italic);
    EXPECT_TRUE(spans[1].underline);
    EXPECT_FALSE(spans[2].underline);
    EXPECT_DOUBLE_EQ(spans[1].font_size, 20);
    ASSERT_TRUE(spans[1].fill);
    // Parsed colours run to 255 per channel, unlike model::Color, which the layers below hold with
    // channels up to 1.
    EXPECT_EQ(spans[1].fill->paint.color, (Color{255, 0, 0}));
}

TEST(SvgTextTreeTest, TrefDrawsTheReferencedCharactersInItsOwnStyle) {
    const std::string defs =
        "<defs><text id='t' fill='red' font-size='50'>F<tspan dx='9'>la</tspan>t</text></defs>"
        "<foo xmlns='urn:x'><bar id='w'>  World <b>!</b></bar></foo>";
    struct Case {
        const char* body;
        const char* want;
        // A tref with its own x starts a second chunk. One that names a missing id, or lacks the
        // #, adds no characters, and a reference to the text it stands in gives that text's own a
        // once instead of recursing without end.
        std::size_t chunks;
    } cases[] = {
        {"<text x='5' y='20'><tref href='#t'/> and <tref xlink:href='#w'/></text>", "Flat and World !", 1},
        {"<text x='5' y='20'>a<tref x='40' href='#t'/></text>", "aFlat", 2},
        {"<text x='5' y='20'>a<tref href='#none'/>b<tref href='t'/>c</text>", "abc", 1},  // local ids only
        {"<text id='self' x='5' y='20'>a<tref href='#self'/></text>", "aa", 1},
        {"<text x='5' y='20'><tref href='#t' display='none'/>b</text>", "b", 1},
    };
    for (const Case& c : cases) {
        ParsedText p(defs + c.body);
        // The case's text comes after the defs in the document, so the last top-level text is the
        // one meant.
        const TextNode* last = nullptr;
        for (const Node& n : p.tree.root.children)
            if (const auto* t = std::get_if<TextNode>(&n.value)) last = t;
        ASSERT_NE(last, nullptr) << c.body;
        std::string joined;
        for (const auto& chunk : last->chunks)
            joined += chunk.text;
        EXPECT_EQ(joined, c.want) << c.body;
        EXPECT_EQ(last->chunks.size(), c.chunks) << c.body;
    }
    // The tref's style, not the target's: no red, no size 50, no dx from the target's tspan.
    ParsedText styled(
        defs +
        "<text x='5' y='20' fill='#00ff00' font-size='12'>x<tref href='#t' font-weight='bold'/></text>");
    const TextNode* last = std::get_if<TextNode>(&styled.tree.root.children.back().value);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->chunks.size(), 1u);
    const auto& spans = last->chunks[0].spans;
    ASSERT_EQ(spans.size(), 2u);
    // Flat takes bytes 1 to 5 as one span, although the target splits it with a tspan.
    EXPECT_EQ(spans[1].start, 1u);
    EXPECT_EQ(spans[1].end, 5u);
    EXPECT_EQ(spans[1].weight, 700);
    EXPECT_DOUBLE_EQ(spans[1].font_size, 12);
    ASSERT_TRUE(spans[1].fill);
    EXPECT_EQ(spans[1].fill->paint.color, (Color{0, 255, 0}));
    // An empty dx list passes too; what may not appear is the target's 9.
    EXPECT_TRUE(std::all_of(last->dx.begin(), last->dx.end(), [](float d) { return d == 0; }));
}

// The texts of every text element of a tree, drawn or not, in document order.
void collect_texts(const Group& g, std::vector<std::string>& out) {
    for (const Node& n : g.children) {
        if (const auto* t = std::get_if<TextNode>(&n.value)) {
            std::string joined;
            for (const auto& c : t->chunks)
                joined += c.text;
            out.push_back(joined);
        }
        if (const auto* sub = std::get_if<Group>(&n.value)) collect_texts(*sub, out);
    }
}

TEST(SvgTextTreeTest, W3cTrefFilesDrawTheirReferencedText) {
    const auto dir = testing::kRsvgFixtures / "reftests/svg1.1";
    struct Case {
        const char* file;
        const char* want;  // the second text element that draws anything
    } cases[] = {
        {"text-tref-02-b.svg", "Hello World"},  // targets outside the drawing, one in a foreign namespace
        {"text-tref-03-b.svg", "Flattened"},    // the target's own tspans flattened
        // Another file's element: nothing is fetched, so the tref's text draws nothing.
        {"text-tref-01-b.svg", "'tref' to a string in another file"},
    };
    for (const Case& c : cases) {
        // GTEST_SKIP leaves the whole test, so the first missing file ends the loop as well.
        if (!std::filesystem::is_regular_file(dir / c.file))
            GTEST_SKIP() << "librsvg2-tests is not installed";
        auto tree = parse_svg_tree(testing::read_file(dir / c.file));
        ASSERT_TRUE(tree) << c.file;
        std::vector<std::string> texts;
        collect_texts(tree->root, texts);
        // The first text is the test's label.
        ASSERT_GE(texts.size(), 2u) << c.file;
        EXPECT_EQ(texts[1], c.want) << c.file;
    }
}

TEST(SvgTextImportTest, WeightsAndSlantsNameTheStyle) {
    // A weight goes to the nearest hundred, with halves going up: 549 counts as 500 and 550 as
    // 600. At 400 the slanted style is named Italic alone; at 700 the word follows the weight's
    // name.
    struct Case {
        int weight;
        bool italic;
        const char* want;
    } cases[] = {{549, false, "Medium"},    {550, false, "Semi Bold"}, {849, false, "Extra Bold"},
                 {850, false, "Black"},     {149, false, "Thin"},      {400, true, "Italic"},
                 {700, true, "Bold Italic"}};
    for (const Case& c : cases)
        EXPECT_EQ(font_style_name(c.weight, c.italic), c.want) << c.weight;
}

// Families are tried in order against the installed names, given here in lower case. MyFont is not
// among them, so serif decides and finds times. With nothing installed the first named family is
// kept as written, and a lone serif becomes Inter. A match keeps the document's spelling, as ARIAL
// shows.
TEST(SvgTextImportTest, FamiliesMatchInstalledOnesThenFallBackAsWritten) {
    TextSpan span;
    span.families = {"MyFont", "serif"};
    EXPECT_EQ(span_text_style(span, 1, {"times", "georgia"}).font_family, "Times");
    EXPECT_EQ(span_text_style(span, 1, {}).font_family, "MyFont");
    span.families = {"serif"};
    EXPECT_EQ(span_text_style(span, 1, {}).font_family, "Inter");
    span.families = {"ARIAL"};
    EXPECT_EQ(span_text_style(span, 1, {"arial"}).font_family, "ARIAL");
}

TEST(SvgTextImportTest, SpacingAndDecorations) {
    TextSpan span;
    // Zero spacing is stored as a percentage. Further down, 1.5 at scale 2 becomes 3 pixels, and
    // the font size of 10 becomes 20.
    EXPECT_EQ(span_text_style(span, 2, {}).letter_spacing, (LetterSpacing{LetterSpacingPercent{0}}));
    span.letter_spacing = 1.5;
    span.font_size = 10;
    span.underline = span.line_through = true;
    TextStyle s = span_text_style(span, 2, {});
    EXPECT_EQ(s.letter_spacing, (LetterSpacing{LetterSpacingPixels{3}}));
    EXPECT_DOUBLE_EQ(s.font_size, 20);
    // The style holds one decoration: underline wins over line-through, and overline alone gives
    // none.
    EXPECT_EQ(s.decoration, TextDecoration::underline);
    span.underline = span.line_through = false;
    span.overline = true;
    EXPECT_EQ(span_text_style(span, 1, {}).decoration, TextDecoration::none);
}

struct Imported {
    Document doc = new_document("d");
    NodeId frame = 0;
    std::vector<std::string> notes;
    explicit Imported(const std::string& body) {
        NodeId page = add_page(doc, "Page 1");
        auto r = import_svg(
            doc, "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>" + body + "</svg>", page,
            0, 0, "Drawing");
        EXPECT_TRUE(r) << (r ? "" : r.error());
        if (r) {
            frame = r->root_frame;
            notes = r->notes;
        }
    }
    std::vector<NodeRecord> texts() const {
        std::vector<NodeRecord> out;
        for (NodeId id : node_by_id(doc, frame)->children) {
            NodeRecord r = node_by_id(doc, id);
            if (std::holds_alternative<Text>(r->kind)) out.push_back(r);
        }
        return out;
    }
};

// The baselines at 10, 30 and 50 share one x and lie 20 apart, so the chunks become lines of one
// layer with a line height of 20.
TEST(SvgTextImportTest, EvenlySpacedChunksJoinIntoOneLayer) {
    Imported im(
        "<text font-size='12'><tspan x='10' y='10'>a</tspan><tspan x='10' y='30'>b</tspan>"
        "<tspan x='10' y='50'>c</tspan></text>");
    auto texts = im.texts();
    ASSERT_EQ(texts.size(), 1u);
    const TextData& data = *std::get<Text>(texts[0]->kind);
    EXPECT_EQ(data.characters, "a\nb\nc");
    EXPECT_EQ(data.style.line_height, (LineHeight{LineHeightPixels{20}}));
    EXPECT_EQ(texts[0]->name, "a");

    // The second gap is 25 instead of 20, so the third chunk gets a layer of its own.
    Imported split(
        "<text><tspan x='10' y='10'>a</tspan><tspan x='10' y='30'>b</tspan>"
        "<tspan x='10' y='55'>c</tspan></text>");
    auto two = split.texts();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(std::get<Text>(two[0]->kind)->characters, "a\nb");
    EXPECT_EQ(std::get<Text>(two[1]->kind)->characters, "c");
}

TEST(SvgTextImportTest, UniformScaleGoesIntoTheFontSize) {
    // Scale 2 takes the font size from 10 to 20 and moves the anchor from 5, 20 to 10, 40, which
    // leaves no scaling in the transform.
    Imported im("<text id='Title' transform='scale(2)' x='5' y='20' font-size='10' fill='#0000ff'>Hi</text>");
    auto texts = im.texts();
    ASSERT_EQ(texts.size(), 1u);
    const NodeRecord& t = texts[0];
    EXPECT_EQ(t->name, "Title");
    const TextData& data = *std::get<Text>(t->kind);
    EXPECT_DOUBLE_EQ(data.style.font_size, 20);
    EXPECT_NEAR(t->transform.a, 1, 1e-12);
    EXPECT_NEAR(t->transform.d, 1, 1e-12);
    EXPECT_NEAR(t->transform.e, 10, 1e-9);  // start anchor: the left edge at x * 2
    EXPECT_LT(t->transform.f, 40);          // the baseline at 40 lies below the top
    ASSERT_EQ(t->fills.size(), 1u);
    EXPECT_EQ(model::paint_get<SolidPaint>(t->fills[0].kind).color, (model::Color{0, 0, 1, 1}));
}

TEST(SvgTextImportTest, MiddleAnchorCentresTheBox) {
    Imported im("<text x='100' y='50' text-anchor='middle'>Centred words</text>");
    auto texts = im.texts();
    ASSERT_EQ(texts.size(), 1u);
    const NodeRecord& t = texts[0];
    EXPECT_EQ(std::get<Text>(t->kind)->align_h, TextAlignH::center);
    // The layer is placed from its width after rounding up to a whole number; using the unrounded
    // width would shift the centre off 100.
    EXPECT_NEAR(t->transform.e + t->width / 2, 100, 1e-9);
    EXPECT_EQ(t->width, std::ceil(t->width));
}

TEST(SvgTextImportTest, SecondColourGetsRunFills) {
    Imported im("<text x='0' y='20' fill='black'>ab<tspan fill='red'>cd</tspan></text>");
    auto texts = im.texts();
    ASSERT_EQ(texts.size(), 1u);
    const TextData& data = *std::get<Text>(texts[0]->kind);
    bool red_run = false;
    // Offsets 2 to 4 cover cd. One matching run is enough, so further runs are allowed; the range
    // and the number of fills are compared, not the colour.
    for (const StyleRun& r : data.runs)
        red_run |= r.start == 2 && r.end == 4 && r.style.fills && r.style.fills->size() == 1;
    EXPECT_TRUE(red_run);
}

// Rotations that are all zero change nothing and keep the Text layer; one turned glyph is enough
// to make the whole element outlines.
TEST(SvgTextImportTest, RotatedGlyphsAreNotedAndZeroRotationsStayText) {
    Imported zero("<text x='0' y='20' rotate='0 0'>ab</text>");
    EXPECT_EQ(zero.texts().size(), 1u);
    Imported turned("<text id='T' x='0' y='20' rotate='0 30'>ab</text>");
    EXPECT_TRUE(turned.texts().empty());
    EXPECT_EQ(
        turned.notes,
        (std::vector<std::string>{"text on a path, vertical or with rotated glyphs came in as outlines"}));
    // A group of glyph outlines named after the element, the second glyph turned.
    auto kids = node_by_id(turned.doc, turned.frame)->children;
    ASSERT_EQ(kids.size(), 1u);
    NodeRecord group = node_by_id(turned.doc, kids[0]);
    EXPECT_EQ(group->name, "T");
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Vector>(node_by_id(turned.doc, group->children[1])->kind));
}

// The path is moved to its own corner at 10, 20, which goes into the transform, and its start is a
// fraction: 25 units along a length of 100 is 0.25. The flat line has no height, yet the layer's
// is 1.
TEST(SvgTextImportTest, OneChunkOnAPathBecomesTextOnThatPath) {
    Imported im(
        "<defs><path id='p' d='M10 20 L110 20'/></defs><text><textPath href='#p' "
        "startOffset='25'>along</textPath></text>");
    auto texts = im.texts();
    ASSERT_EQ(texts.size(), 1u);
    const TextData& data = *std::get<Text>(texts[0]->kind);
    EXPECT_EQ(data.characters, "along");
    ASSERT_TRUE(data.path);
    EXPECT_EQ(data.path->d, "M 0,0 L 100,0");
    EXPECT_DOUBLE_EQ(data.path->start, 0.25);
    EXPECT_NEAR(texts[0]->transform.e, 10, 1e-9);
    EXPECT_NEAR(texts[0]->transform.f, 20, 1e-9);
    EXPECT_DOUBLE_EQ(texts[0]->width, 100);
    EXPECT_DOUBLE_EQ(texts[0]->height, 1);

    // Path data can also stand in the path attribute, and a percentage is already a fraction of
    // the length. Comparing seven characters is enough to show that the curve remains a curve.
    Imported fraction("<text><textPath path='M0 0 C 0 50 50 50 50 0' startOffset='50%'>x</textPath></text>");
    auto curved = fraction.texts();
    ASSERT_EQ(curved.size(), 1u);
    EXPECT_DOUBLE_EQ(std::get<Text>(curved[0]->kind)->path->start, 0.5);
    EXPECT_EQ(std::get<Text>(curved[0]->kind)->path->d.substr(0, 7), "M 0,0 C");

    // The words before the textPath form a chunk off the path, so one Text layer on a path cannot
    // hold the element.
    Imported two(
        "<defs><path id='p' d='M0 0 L100 0'/></defs><text x='0' y='50'>lead <textPath "
        "href='#p'>along</textPath></text>");
    EXPECT_TRUE(two.texts().empty());
    EXPECT_EQ(
        two.notes,
        (std::vector<std::string>{"text on a path, vertical or with rotated glyphs came in as outlines"}));
}

// Hidden text is not an error: the constructor still expects the import to succeed.
TEST(SvgTextImportTest, HiddenTextMakesNoLayer) {
    Imported im("<text x='0' y='20' visibility='hidden'>ab</text>");
    EXPECT_TRUE(im.texts().empty());
}

}  // namespace
}  // namespace brendosta::svg
