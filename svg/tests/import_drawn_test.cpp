// Small files drawn through the import and the renderer, checked pixel by pixel where each way of reading
// the file shows: clip rules, clip paths that clip everything, text that clips, pattern tiles, gradient
// references, paints that fall back or come from the context, CSS properties and zero-length dashes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "model/tree.h"
#include "render/render.h"
#include "svg/import_layers.h"

namespace brendosta::svg {
namespace {

// Channels are ints so that near() can take negative differences and a sum in at() cannot wrap at
// 255.
struct Rgb {
    int r, g, b;
};
// kGreen is the CSS keyword green, (0, 128, 0), not full green, so probes can be compared with
// fill='green' directly.
constexpr Rgb kWhite{255, 255, 255}, kGreen{0, 128, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0};

// The file drawn at one unit per pixel, composited on white.
struct Drawn {
    render::Pixmap pixels;
    // Imports into a fresh one-page document and draws the imported root frame alone, so that a
    // probe's x and y are the file's own units. A failed import is recorded without stopping the
    // test: googletest's fatal assertions return from a void function and cannot be used in a
    // constructor. The early return matters, as the next line reads root_frame from the result.
    explicit Drawn(const std::string& svg, std::uint32_t w = 200, std::uint32_t h = 200) : pixels(w, h) {
        model::Document doc = model::new_document("d");
        const model::NodeId page = model::add_page(doc, "Page 1");
        auto imported = import_svg(doc, svg, page, 0, 0, "Drawing");
        EXPECT_TRUE(imported) << (imported ? "" : imported.error());
        if (!imported) return;
        const model::NodeId ids[] = {imported->root_frame};
        render::render_into_pixmap(doc, ids, render::RenderView{0, 0, 1, w, h}, pixels);
    }
    // Colour channels are premultiplied, so white shows through by adding 255 minus alpha to each.
    // Half-covered green, stored as (0, 64, 0) with alpha 128, becomes (127, 191, 127), and an
    // empty pixel becomes white. The point has to lie inside the pixmap: a negative coordinate
    // would turn into a huge unsigned one.
    Rgb at(int x, int y) const {
        const std::uint8_t* p = pixels.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        return {p[0] + 255 - p[3], p[1] + 255 - p[3], p[2] + 255 - p[3]};
    }
    // The share of pixels of this colour.
    double share(Rgb c) const {
        std::size_t n = 0;
        for (std::uint32_t y = 0; y < pixels.height; ++y)
            for (std::uint32_t x = 0; x < pixels.width; ++x)
                n += near(at(static_cast<int>(x), static_cast<int>(y)), c);
        // Runs from 0 to 1: on the usual 200 x 200 canvas a share of 0.03 is 1200 pixels.
        return static_cast<double>(n) / (static_cast<double>(pixels.width) * pixels.height);
    }
    // Allows 24 steps in each channel for rounding and slight blending at edges. The named colours
    // above differ from one another by at least 128 in some channel, so one pixel cannot match two
    // of them.
    static bool near(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
    }
};

// There is no viewBox, so one user unit is one pixel. Passing root_attrs replaces the default size
// as well, so a caller that only wants to add an attribute has to repeat width and height.
std::string svg(const std::string& body, const std::string& root_attrs = "width='200' height='200'") {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " +
           root_attrs + ">" + body + "</svg>";
}

struct Probe {
    int x, y;
    Rgb want;
};
struct Case {
    const char* what;
    std::string file;
    std::vector<Probe> probes;
};

// Draws each file once and tests all its probes on that drawing. The expectations are not fatal,
// so one run reports every wrong pixel, with the case's name and the colour found. The canvas
// stays 200 x 200 whatever size the file gives itself.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Drawn d(c.file);
        for (const Probe& p : c.probes) {
            Rgb got = d.at(p.x, p.y);
            EXPECT_TRUE(Drawn::near(got, p.want))
                << c.what << " at " << p.x << "," << p.y << ": got " << got.r << " " << got.g << " " << got.b
                << ", want " << p.want.r << " " << p.want.g << " " << p.want.b;
        }
    }
}

// A five-pointed star drawn in one line that crosses itself. The path winds twice around the
// middle, so non-zero fills the centre at (100, 100) while even-odd leaves a hole there; the
// points of the star are filled under both rules.
constexpr const char* kStar = "M100 15l50 160-130-100h160l-130 100z";
// Refers to a clip path named c, which each file using it has to define. Green then shows exactly
// where the clip lets the square through.
const std::string kGreenSquare = "<rect width='200' height='200' fill='green' clip-path='url(#c)'/>";

TEST(SvgDrawnImportTest, ClipRuleComesFromTheChildOrIsInherited) {
    // The even-odd picture: a hole in the centre, and green in the top point and the left point of
    // the star.
    const std::vector<Probe> hollow{{100, 100, kWhite}, {100, 40, kGreen}, {40, 80, kGreen}};
    // In the mixed case the extra rect covers y 185 to 200, so green at (10, 192) shows that the
    // second child is added, while (10, 150) lies outside both. In the two nested cases the other
    // clip ends at y 150: (146, 170) is inside the star's lower right point and has to turn white
    // all the same.
    check({
        {"on the child",
         svg(std::string("<clipPath id='c'><path d='") + kStar + "' clip-rule='evenodd'/></clipPath>" +
             kGreenSquare),
         hollow},
        {"from the clipPath",
         svg(std::string("<clipPath id='c' clip-rule='evenodd'><path d='") + kStar + "'/></clipPath>" +
             kGreenSquare),
         hollow},
        {"from an ancestor",
         svg(std::string("<g clip-rule='evenodd'><clipPath id='c'><path d='") + kStar + "'/></clipPath></g>" +
             kGreenSquare),
         hollow},
        {"beside a child that reads non-zero",
         svg(std::string("<clipPath id='c'><path d='") + kStar +
             "' clip-rule='evenodd'/><rect y='185' width='200' height='15'/></clipPath>" + kGreenSquare),
         {{100, 100, kWhite}, {100, 40, kGreen}, {40, 80, kGreen}, {10, 192, kGreen}, {10, 150, kWhite}}},
        // Two clips met: the cut is an intersection of the two, where each child keeps its rule.
        {"in a clip path that is itself clipped",
         svg(std::string("<clipPath id='h'><rect width='200' height='150'/></clipPath><clipPath id='c' "
                         "clip-path='url(#h)'><path d='") +
             kStar + "' clip-rule='evenodd'/></clipPath>" + kGreenSquare),
         {{100, 100, kWhite}, {100, 40, kGreen}, {40, 80, kGreen}, {146, 170, kWhite}}},
        {"in the clip path that clips a clip path",
         svg(std::string("<clipPath id='h'><path d='") + kStar +
             "' clip-rule='evenodd'/></clipPath><clipPath id='c' clip-path='url(#h)'><rect width='200' "
             "height='150'/></clipPath>" +
             kGreenSquare),
         {{100, 100, kWhite}, {100, 40, kGreen}, {40, 80, kGreen}, {146, 170, kWhite}}},
        {"nonzero keeps the centre",
         svg(std::string("<clipPath id='c'><path d='") + kStar + "'/></clipPath>" + kGreenSquare),
         {{100, 100, kGreen}, {5, 5, kWhite}}},
    });
}

TEST(SvgDrawnImportTest, ClipPathsWithNothingThatClipsHideTheElement) {
    // Both points lie in the 150 x 150 rect that several cases offer as a child, so a child that
    // wrongly counted would let red through here.
    const std::vector<Probe> hidden{{100, 100, kWhite}, {20, 20, kWhite}};
    // The second argument goes into defs, for targets that a use element points to. A clip path
    // that ends up empty has to hide the whole square; reading it as no clip at all would paint
    // everything red.
    auto clipped = [](const std::string& clip_children, const std::string& extra = "") {
        return svg("<defs>" + extra + "</defs><clipPath id='c'>" + clip_children + "</clipPath>" +
                   "<rect width='200' height='200' fill='red' clip-path='url(#c)'/>");
    };
    const std::string rect = "<rect width='150' height='150'/>";
    // Shapes, text and a use that points straight at one of them can clip; a group, an image, a
    // switch or a symbol adds nothing, even with a rect inside. That is why the use of #r clips to
    // 0..150, with red at (100, 100) and white at (180, 180). A hidden child drops out alone: of
    // the two rects in that case, the one at y 100 to 150 still clips.
    check({
        {"no children", clipped(""), hidden},
        {"a group", clipped("<g>" + rect + "</g>"), hidden},
        {"an image", clipped("<image width='100' height='100' href='data:image/png;base64,AAAA'/>"), hidden},
        {"a switch", clipped("<switch>" + rect + "</switch>"), hidden},
        {"a symbol through use", clipped("<use href='#s'/>", "<symbol id='s'>" + rect + "</symbol>"), hidden},
        {"a use of a group", clipped("<use href='#g'/>", "<g id='g'>" + rect + "</g>"), hidden},
        {"display none", clipped("<rect width='150' height='150' display='none'/>"), hidden},
        {"visibility hidden", clipped("<rect width='150' height='150' visibility='hidden'/>"), hidden},
        {"path data broken at its first command", clipped("<path d='x 10 10 L 100 100 L 10 100 z'/>"),
         hidden},
        {"a use of a rect still clips",
         clipped("<use href='#r'/>", "<rect id='r' width='150' height='150'/>"),
         {{100, 100, kRed}, {180, 180, kWhite}}},
        {"a hidden child beside a shown one",
         clipped("<rect width='50' height='50' visibility='hidden'/><rect y='100' width='150' height='50'/>"),
         {{20, 20, kWhite}, {20, 120, kRed}}},
        {"a mask with only hidden children",
         svg("<mask id='m'><rect width='200' height='200' fill='white' visibility='hidden'/></mask>"
             "<rect width='200' height='200' fill='red' mask='url(#m)'/>"),
         hidden},
    });
}

TEST(SvgDrawnImportTest, AReferenceThatClosesACycleIsDroppedThere) {
    // Points at clip path a, where each of the clip cases below enters its cycle or chain.
    const std::string red = "<rect width='200' height='200' fill='red' clip-path='url(#a)'/>";
    // The picture of the 150 x 150 rect applied a single time. Dropping the whole clip would turn
    // the last two points red, and treating the cycle as an empty clip would turn the first two
    // white.
    const std::vector<Probe> once{{100, 100, kRed}, {140, 140, kRed}, {180, 180, kWhite}, {180, 20, kWhite}};
    // a covers 0..150 square, b the band x 50..200: both together leave 50..150 across.
    const std::vector<Probe> both{
        {100, 100, kRed}, {20, 100, kWhite}, {170, 100, kWhite}, {100, 170, kWhite}};
    // Only the reference that leads back to something already being read is ignored. With a and b
    // referring to each other, a is still cut by b, and b's link back to a is dropped, which
    // leaves x 50 to 150. When the clip sits on a child instead, it cuts that child alone: the
    // small rect at y 180 has no clip of its own and is added whole, hence red at (10, 190).
    check({
        {"a clip path clipped by itself clips once",
         svg("<clipPath id='a' clip-path='url(#a)'><rect width='150' height='150'/></clipPath>" + red), once},
        {"a clip path whose child refers to it",
         svg("<clipPath id='a'><rect width='150' height='150' clip-path='url(#a)'/></clipPath>" + red), once},
        {"two clip paths that refer to each other intersect once each",
         svg("<clipPath id='a' clip-path='url(#b)'><rect width='150' height='150'/></clipPath>"
             "<clipPath id='b' clip-path='url(#a)'><rect x='50' width='150' height='200'/></clipPath>" +
             red),
         both},
        {"a clip path clipped by another intersects with it",
         svg("<clipPath id='a' clip-path='url(#b)'><rect width='150' height='150'/></clipPath>"
             "<clipPath id='b'><rect x='50' width='150' height='200'/></clipPath>" +
             red),
         both},
        {"a clip path's child clipped by another adds only its clipped part",
         svg("<clipPath id='b'><rect x='50' width='150' height='200'/></clipPath>"
             "<clipPath id='a'><rect width='150' height='150' clip-path='url(#b)'/>"
             "<rect y='180' width='20' height='20'/></clipPath>" +
             red),
         {{100, 100, kRed}, {20, 100, kWhite}, {170, 100, kWhite}, {10, 190, kRed}}},
        {"a mask whose child refers to the mask draws the mask without the cycle",
         svg("<mask id='m'><rect width='100' height='200' fill='white' mask='url(#m)'/></mask>"
             "<rect width='200' height='200' fill='red' mask='url(#m)'/>"),
         {{50, 100, kRed}, {150, 100, kWhite}}},
    });
}

TEST(SvgDrawnImportTest, InsideAClipPathOnlyGeometryCounts) {
    // Each effect would empty the clip if it counted: the mask covers 120..200 and does not touch
    // the child's 0..100, and an opacity of 0 would leave nothing. Green at (50, 50) therefore
    // shows that they are ignored.
    check({
        {"a mask on a clip path's child has no effect",
         svg("<mask id='m' maskUnits='userSpaceOnUse'><rect x='120' y='120' width='80' height='80' "
             "fill='white'/></mask><clipPath id='c'><rect width='100' height='100' "
             "mask='url(#m)'/></clipPath>"
             "<rect width='200' height='200' fill='green' clip-path='url(#c)'/>"),
         {{50, 50, kGreen}, {160, 160, kWhite}}},
        {"nor do opacity and filters",
         svg("<filter id='f'><feFlood flood-color='red'/></filter><clipPath id='c'><rect width='100' "
             "height='100' opacity='0' filter='url(#f)'/></clipPath>"
             "<rect width='200' height='200' fill='green' clip-path='url(#c)'/>"),
         {{50, 50, kGreen}, {160, 160, kWhite}}},
    });
}

TEST(SvgDrawnImportTest, TextInAClipPathClipsByItsGlyphs) {
    Drawn d(
        svg("<clipPath id='c'><text x='20' y='130' font-size='80' font-family='sans-serif'>Text</text>"
            "</clipPath>" +
            kGreenSquare));
    // Which pixels a glyph covers depends on the font installed as sans-serif, so the test
    // measures the green area instead of probing letters. The bounds are 1200 and 16000 of the
    // 40000 pixels. The two fixed points lie far above the letters and 50 below their baseline,
    // clear of the text.
    const double green = d.share(kGreen);
    EXPECT_GT(green, 0.03);  // the glyphs show
    EXPECT_LT(green, 0.4);   // and nothing else
    EXPECT_TRUE(Drawn::near(d.at(5, 5), kWhite));
    EXPECT_TRUE(Drawn::near(d.at(100, 180), kWhite));
}

TEST(SvgDrawnImportTest, PatternTilesStartWhereTheirPlacementSays) {
    // A tile with its left half blue.
    auto pattern = [](const std::string& attrs, const std::string& content) {
        // The filled box is 160 x 70, which all fractions and percentages below refer to: a width
        // of 0.2 is 32, a height of 0.2 is 14, and an x of 0.075 is 12.
        return svg("<defs><pattern id='p' " + attrs + ">" + content + "</pattern></defs>" +
                   "<rect width='160' height='70' fill='url(#p)'/>");
    };
    // rotate(90) sends (x, y) to (-y, x), so the blue columns become rows: blue at y 0 to 10 and
    // 20 to 30, white between. In the last view box case the tile is 20 x 17.5 and the 2 x 2 box
    // keeps its proportions: the scale is 8.75, centred with 1.25 to spare on each side, so blue
    // runs from 1.25 to 10. Through href, p takes size, units and content from base and sets only
    // its own x, which moves the stripes to 5..15.
    check({
        // Tiles 32 x 14 from (12, 3.5): blue at 12..28, 44..60.
        {"bounding-box units",
         pattern("patternUnits='objectBoundingBox' x='0.075' y='0.05' width='0.2' height='0.2'",
                 "<rect width='16' height='14' fill='blue'/>"),
         {{6, 8, kWhite}, {14, 8, kBlue}, {36, 8, kWhite}, {50, 8, kBlue}}},
        {"percentages of the box",
         pattern("x='7.5%' y='5%' width='20%' height='20%'", "<rect width='16' height='14' fill='blue'/>"),
         {{6, 8, kWhite}, {14, 8, kBlue}, {36, 8, kWhite}, {50, 8, kBlue}}},
        {"content in bounding-box units",
         pattern(
             "patternUnits='userSpaceOnUse' width='32' height='14' patternContentUnits='objectBoundingBox'",
             "<rect width='0.1' height='0.2' fill='blue'/>"),
         {{8, 7, kBlue}, {24, 7, kWhite}, {40, 7, kBlue}}},
        {"translated by patternTransform",
         pattern("patternUnits='userSpaceOnUse' width='20' height='20' patternTransform='translate(5 0)'",
                 "<rect width='10' height='20' fill='blue'/>"),
         {{2, 10, kWhite}, {7, 10, kBlue}, {20, 10, kWhite}, {27, 10, kBlue}}},
        {"turned by patternTransform",
         pattern("patternUnits='userSpaceOnUse' width='20' height='20' patternTransform='rotate(90)'",
                 "<rect width='10' height='20' fill='blue'/>"),
         {{10, 5, kBlue}, {10, 15, kWhite}, {50, 25, kBlue}}},
        {"a view box",
         pattern("patternUnits='userSpaceOnUse' width='20' height='20' viewBox='0 0 2 2'",
                 "<rect width='1' height='2' fill='blue'/>"),
         {{5, 10, kBlue}, {15, 10, kWhite}}},
        {"a view box in a tile of bounding-box units",
         pattern("width='0.125' height='0.25' viewBox='0 0 2 2'", "<rect width='1' height='2' fill='blue'/>"),
         {{5, 8, kBlue}, {15, 8, kWhite}, {25, 8, kBlue}}},
        {"through href",
         svg("<defs><pattern id='base' width='20' height='20' patternUnits='userSpaceOnUse'><rect width='10' "
             "height='20' fill='blue'/></pattern><pattern id='p' href='#base' x='5'/></defs>"
             "<rect width='160' height='70' fill='url(#p)'/>"),
         {{2, 10, kWhite}, {7, 10, kBlue}, {20, 10, kWhite}}},
    });
}

// Links in a chain pass on stops and attributes that the nearer gradients leave out. In the
// three-part case b has neither, m gives x2 as 0.5 and a gives the stops: the gradient ends at
// 100, so x 50 is halfway, (128, 0, 128). Taking 0.25 from a would end it at 50 and show blue
// there. In user space, 50% is half of the 200-wide viewport, so both rects share one gradient
// that ends at 100.
TEST(SvgDrawnImportTest, GradientReferencesTakeOnlyWhatTheKindsShare) {
    const std::string stops = "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>";
    const std::string rect = "<rect width='200' height='200' fill='url(#b)'/>";
    // The radial gradient's y2 is not read: the linear one runs left to right, and reflects.
    Drawn across(
        svg("<defs><radialGradient id='a' y2='1' spreadMethod='reflect'/><linearGradient id='b' "
            "href='#a' x2='0.5'>" +
            stops + "</linearGradient></defs>" + rect));
    // Two points in one column: a y2 taken over from the radial gradient would slant the colours
    // and make them differ.
    Rgb top = across.at(40, 10), bottom = across.at(40, 190);
    EXPECT_TRUE(Drawn::near(top, bottom)) << top.r << " " << bottom.r;
    // x2 of 0.5 ends the gradient at x 100, so 99 is almost pure blue. Reflection then runs it
    // backwards from 100 to 200; without the inherited spreadMethod, x 196 would stay blue.
    EXPECT_TRUE(Drawn::near(across.at(99, 100), kBlue));
    EXPECT_TRUE(Drawn::near(across.at(196, 100), kRed));  // reflected back to the start

    // Three in a chain: the nearest that sets an attribute gives it.
    check({{"nearest first",
            svg("<defs><linearGradient id='a' x2='0.25'>" + stops +
                "</linearGradient><linearGradient id='m' href='#a' x2='0.5'/><linearGradient id='b' "
                "href='#m'/></defs>" +
                rect),
            {{50, 100, {128, 0, 128}}, {2, 100, kRed}}},
           {"user space percentages of the viewport",
            svg("<defs><linearGradient id='b' gradientUnits='userSpaceOnUse' x1='0' x2='50%'>" + stops +
                "</linearGradient></defs><rect x='0' width='50' height='200' fill='url(#b)'/>"
                "<rect x='100' width='100' height='200' fill='url(#b)'/>"),
            {{2, 100, kRed}, {150, 100, kBlue}}}});
}

TEST(SvgDrawnImportTest, InvalidPaintsFallBackAsCssDropsThem) {
    // The group's green is what a dropped fill inherits, which tells it apart from the initial
    // black. Both stops of the gradient are blue, so a reference that works gives blue wherever it
    // is probed.
    auto square = [](const std::string& attrs) {
        return svg(
            "<defs><linearGradient id='g'><stop stop-color='blue'/><stop offset='1' stop-color='blue'/>"
            "</linearGradient></defs><g fill='green'><rect width='100' height='100' " +
            attrs + "/></g>");
    };
    // Where no parent sets a fill, an invalid one ends at the initial black. An invalid stroke
    // ends at none: a stroke drawn there would cover x 15 to 25, so (20, 60) has to stay white.
    // The mixed rgba() is dropped whole and inherits solid green; had it been accepted, its half
    // opacity would show as about (127, 191, 127).
    check({
        {"a lone #", svg("<rect width='100' height='100' fill='#'/>"), {{50, 50, kBlack}}},
        {"two digits", svg("<rect width='100' height='100' fill='#12'/>"), {{50, 50, kBlack}}},
        {"seven digits", svg("<rect width='100' height='100' fill='#1234567'/>"), {{50, 50, kBlack}}},
        {"a stray word inherits", square("fill='bogus'"), {{50, 50, kGreen}}},
        {"an invalid declaration leaves the attribute",
         square("fill='blue' style='fill: #12'"),
         {{50, 50, kBlue}}},
        {"a colour with icc-color", square("fill='#0000ff icc-color(acme, 0.1, 0.2)'"), {{50, 50, kBlue}}},
        {"a reference with icc-color", square("fill='url(#g) icc-color(acme, 0.5)'"), {{50, 50, kBlue}}},
        {"numbers and percentages mixed in the comma syntax",
         square("fill='rgba(0, 50%, 0, 0.5)'"),
         {{50, 50, kGreen}}},
        {"an invalid stroke is no stroke",
         svg("<rect x='20' y='20' width='100' height='100' fill='none' stroke='#12' stroke-width='10'/>"),
         {{20, 60, kWhite}}},
    });
}

TEST(SvgDrawnImportTest, ContextPaintsTakeThoseOfTheUsingElement) {
    // The used rect lands on 40..140 and its 20-wide stroke covers 30..50 on the left, so (40, 90)
    // shows the use's blue. The marker is centred on the path's end at (160, 100) and spans
    // 140..180 by 80..120; (165, 110) lies in it but clear of the 2-wide line, so the blue there
    // comes from the marker's own fill.
    check({
        {"use",
         svg("<defs><rect id='r' width='100' height='100' fill='context-fill' stroke='context-stroke' "
             "stroke-width='20'/></defs><use href='#r' x='40' y='40' fill='green' stroke='blue'/>"),
         {{90, 90, kGreen}, {40, 90, kBlue}}},
        // Tiles every 40 from the use's origin: blue 80..100 and 120..140, where the rect's own space would
        // give 50..70 and 90..110.
        {"a pattern stays in the use's space",
         svg("<defs><pattern id='p' patternUnits='userSpaceOnUse' width='40' height='40'><rect width='20' "
             "height='40' fill='blue'/></pattern><rect id='r' width='100' height='100' "
             "transform='translate(50 0)' "
             "fill='context-fill'/></defs><use href='#r' fill='url(#p)'/>"),
         {{85, 50, kBlue}, {65, 50, kWhite}, {125, 50, kBlue}, {105, 50, kWhite}}},
        {"marker",
         svg("<defs><marker id='m' markerWidth='40' markerHeight='40' refX='20' refY='20' "
             "markerUnits='userSpaceOnUse'><rect width='40' height='40' "
             "fill='context-stroke'/></marker></defs>"
             "<path d='M40 100 H160' stroke='blue' stroke-width='2' marker-end='url(#m)'/>"),
         {{165, 110, kBlue}}},
    });
}

TEST(SvgDrawnImportTest, CssPropertiesTheReaderKnows) {
    // Transform lists apply from the right: the square first moves to y -100..-60, then the
    // quarter turn brings it to x 60..100, y 0..40. Yellow multiplied with blue leaves no channel
    // lit, hence black. In the 200 x 100 viewport 10vmin is 10 and 10vmax is 20, so the rect is
    // taller than wide. An auto rx takes the value of ry, which makes the ellipse a circle of
    // radius 40.
    check({
        {"transform in style",
         svg("<rect width='40' height='40' fill='green' style='transform: translate(100px, 0)'/>"),
         {{10, 10, kWhite}, {110, 10, kGreen}}},
        {"transform in a sheet",
         svg("<style>rect { transform: rotate(90deg) translate(0px, -100px) }</style>"
             "<rect width='40' height='40' fill='green'/>"),
         {{10, 10, kWhite}, {80, 10, kGreen}}},
        {"mix-blend-mode in a sheet",
         svg("<style>.m { mix-blend-mode: multiply }</style><rect width='100' height='100' fill='blue'/>"
             "<rect class='m' width='100' height='100' fill='yellow'/>"),
         {{50, 50, kBlack}}},
        {"display none on the root",
         svg("<rect width='100' height='100' fill='green'/>",
             "width='200' height='200' style='display:none'"),
         {{50, 50, kWhite}}},
        {"vmin and vmax",
         svg("<rect width='10vmin' height='10vmax' fill='green'/>", "width='200' height='100'"),
         {{5, 15, kGreen}, {15, 5, kWhite}}},
        {"a negative ellipse radius is auto",
         svg("<ellipse cx='100' cy='100' rx='-5' ry='40' fill='green'/>"),
         {{100, 65, kGreen}, {65, 100, kGreen}, {100, 30, kWhite}}},
    });
}

TEST(SvgDrawnImportTest, PropertiesThatAreNoPresentationAttributes) {
    const Rgb kYellow{255, 255, 0};
    const std::string blue = "<rect width='100' height='100' fill='blue'/>";
    // Written as attributes, both properties are ignored: yellow simply covers blue in the first
    // case, and in the second the group is not isolated, so its child multiplies with the blue
    // behind it to black. Isolation in style does take effect: the child then blends only inside
    // its empty group and stays yellow.
    check({
        {"mix-blend-mode as an attribute",
         svg(blue + "<rect width='100' height='100' fill='yellow' mix-blend-mode='multiply'/>"),
         {{50, 50, kYellow}}},
        {"isolation as an attribute",
         svg(blue + "<g isolation='isolate'><rect width='100' height='100' fill='yellow' "
                    "style='mix-blend-mode: multiply'/></g>"),
         {{50, 50, kBlack}}},
        {"isolation in style",
         svg(blue + "<g style='isolation: isolate'><rect width='100' height='100' fill='yellow' "
                    "style='mix-blend-mode: multiply'/></g>"),
         {{50, 50, kYellow}}},
    });
}

TEST(SvgDrawnImportTest, OverflowInheritedFromNoViewportIsVisible) {
    // The marker's own area is 10 x 10 from the path's end at (100, 20), but its content is 60 x
    // 60. Point (105, 25) lies in both, while (150, 70) turns green only if the overflow shows.
    auto marker = [](const char* overflow) {
        return svg(std::string("<defs><marker id='m' markerWidth='10' markerHeight='10' "
                               "markerUnits='userSpaceOnUse' ") +
                   overflow +
                   "><rect width='60' height='60' fill='green'/></marker></defs>"
                   "<path d='M20 20 H100' stroke='blue' marker-end='url(#m)'/>");
    };
    // A marker clips by default, yet inherit takes the value of its parent, defs, where nothing
    // sets overflow, so the initial value visible applies.
    check({
        {"inherit", marker("overflow='inherit'"), {{105, 5 + 20, kGreen}, {150, 70, kGreen}}},
        {"the default clips", marker(""), {{105, 25, kGreen}, {150, 70, kWhite}}},
        {"initial is visible", marker("style='overflow: initial'"), {{150, 70, kGreen}}},
    });
}

TEST(SvgDrawnImportTest, PaintOrderIsReadStrictly) {
    // A 40-wide stroke on a 100-wide square: its inner half shows only when the stroke is on top.
    auto square = [](const std::string& order) {
        // The stroke straddles the edge at x 50 and covers 30 to 70, so (60, 100) lies in the half
        // that overlaps the fill and (40, 100) in the half outside it.
        return svg(
            "<rect x='50' y='50' width='100' height='100' fill='green' stroke='blue' stroke-width='40' " +
            order + "/>");
    };
    const std::vector<Probe> stroke_on_top{{60, 100, kBlue}, {100, 100, kGreen}};
    const std::vector<Probe> stroke_below{{60, 100, kGreen}, {40, 100, kBlue}};
    // Keywords left out follow in the usual order of fill, stroke, markers, so naming only markers
    // still paints the fill before the stroke. A value with a repeated, unknown or surplus keyword
    // is dropped whole, not read up to the error. The last case puts such a value under a group
    // with paint-order stroke, and the shape takes the group's order.
    check({
        {"normal", square(""), stroke_on_top},
        {"stroke first", square("paint-order='stroke'"), stroke_below},
        {"stroke fill markers", square("paint-order='stroke fill markers'"), stroke_below},
        {"markers only keeps the fill first", square("paint-order='markers'"), stroke_on_top},
        {"a keyword twice", square("paint-order='stroke stroke'"), stroke_on_top},
        {"an unknown keyword", square("paint-order='stroke bogus'"), stroke_on_top},
        {"trailing data", square("paint-order='stroke fill markers fill'"), stroke_on_top},
        {"an invalid value inherits",
         "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><g paint-order='stroke'>" +
             square("paint-order='stroke stroke'").substr(0) + "</g></svg>",
         stroke_below},
    });
}

TEST(SvgDrawnImportTest, PaintOrderOnText) {
    auto text = [](const char* order) {
        return svg(std::string("<text x='10' y='150' font-size='150' font-family='sans-serif' fill='green' "
                               "stroke='blue' stroke-width='6' ") +
                   order + ">H</text>");
    };
    Drawn normal(text("")), below(text("paint-order='stroke fill'"));
    // Painting the stroke first uncovers the inner 3 units of it all along the letter's outline,
    // so the green area has to grow, here by more than a fifth. Comparing the two drawings avoids
    // fixed points that would depend on the font. The blue check makes sure that the outer half of
    // the stroke is still drawn.
    EXPECT_GT(normal.share(kGreen), 0.02);
    EXPECT_GT(below.share(kGreen), normal.share(kGreen) * 1.2);
    EXPECT_GT(below.share(kBlue), 0.01);
}

TEST(SvgDrawnImportTest, BoundingBoxesWithoutAreaAndTransformedStrokes) {
    const std::string gradient =
        "<defs><linearGradient id='g'><stop stop-color='red'/><stop offset='1' stop-color='blue'/>"
        "</linearGradient></defs>";
    // A horizontal line has a bounding box of no height, and a gradient in box units cannot be
    // laid out on it: the fallback colour is used, or nothing is painted without one. Strokes are
    // widened before the transform. Under the skew the line's ends stay upright, so (48, 55) is
    // white, though a stroke widened afterwards would cover it. Under scale(3 1) the 4-wide stroke
    // is 12 wide on the left side, x 24 to 36, and 4 tall on the top, y 8 to 12.
    check({
        {"a gradient's fallback on a horizontal line",
         svg(gradient +
             "<line x1='20' y1='100' x2='180' y2='100' stroke='url(#g) green' stroke-width='20'/>"),
         {{100, 100, kGreen}, {30, 100, kGreen}}},
        {"no fallback, no stroke",
         svg(gradient + "<line x1='20' y1='100' x2='180' y2='100' stroke='url(#g)' stroke-width='20'/>"),
         {{100, 100, kWhite}}},
        // skewY(45) takes the line to a diagonal whose stroke stays 20 tall, 14 across.
        {"a line under a skew",
         svg("<line x2='100' stroke='black' stroke-width='20' transform='translate(50 50) skewY(45)'/>"),
         {{100, 100, kBlack}, {100, 108, kBlack}, {100, 113, kWhite}, {100, 87, kWhite}, {48, 55, kWhite}}},
        {"a square under a scale that differs by axis",
         svg("<rect x='10' y='10' width='40' height='40' fill='none' stroke='black' stroke-width='4' "
             "transform='scale(3 1)'/>"),
         {{90, 11, kBlack}, {90, 14, kWhite}, {33, 30, kBlack}, {27, 30, kBlack}, {39, 30, kWhite}}},
    });
}

TEST(SvgDrawnImportTest, BoundingBoxClipOnTurnedText) {
    Drawn d(
        svg("<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='1' height='0.5'/></clipPath>"
            "<text x='40' y='120' font-size='80' font-family='sans-serif' fill='green' "
            "transform='rotate(10 100 100)' clip-path='url(#c)'>HH</text>"));
    // The clip is the upper half of the text's box, turned together with the text. A clip placed
    // in another space could miss the letters; at least 400 green pixels have to remain.
    EXPECT_GT(d.share(kGreen), 0.01);
}

// Four stripes, red, green, blue and black from the top, of a 4 x 4 picture.
const std::string kStripes =
    "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAF0lEQVR4nGP4z8AARwwMDUgISQIsBwcARD8J+"
    "RPqP0EAAAAASUVORK5CYII=";
// The same stripes drawn by a 4 x 4 SVG file.
const std::string kSvgStripes =
    "data:image/svg+xml;base64,"
    "PHN2ZyB4bWxucz0naHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmcnIHdpZHRoPSc0JyBoZWlnaHQ9JzQnPjxyZWN0IHdpZHRoPSc0JyBo"
    "ZWlnaHQ9JzEnIGZpbGw9J3JlZCcvPjxyZWN0IHk9JzEnIHdpZHRoPSc0JyBoZWlnaHQ9JzEnIGZpbGw9J2dyZWVuJy8+PHJlY3QgeT0n"
    "Micgd2lkdGg9JzQnIGhlaWdodD0nMScgZmlsbD0nYmx1ZScvPjxyZWN0IHk9JzMnIHdpZHRoPSc0JyBoZWlnaHQ9JzEnLz48L3N2Zz4"
    "=";

TEST(SvgDrawnImportTest, EveryAspectModeOnRasterAndSvgImages) {
    const Rgb kDarkGreen{0, 128, 0};
    std::vector<Case> cases;
    // Both pictures have the same stripes and size, so the raster and the SVG route have to give
    // the same pixels in every mode.
    for (const std::string& href : {kStripes, kSvgStripes}) {
        auto image = [&](const char* aspect) {
            return svg(std::string("<image width='200' height='100' preserveAspectRatio='") + aspect +
                       "' href=\"" + href + "\"/>");
        };
        const bool raster = href == kStripes;
        const char* kind = raster ? "raster " : "svg ";
        // Stretched to 200 x 100, each stripe is 25 tall: y 12 is in the first and y 87 in the
        // last.
        cases.push_back({kind, image("none"), {{100, 12, kRed}, {100, 87, kBlack}}});
        // To fill the width, slice scales by 50, so the picture is 200 x 200 with stripes 50 tall.
        // Aligned to the top, the box shows the first two; y 150 has to stay white, as the rest is
        // cut off at the box's edge.
        cases.push_back(
            {kind, image("xMinYMin slice"), {{100, 25, kRed}, {100, 75, kDarkGreen}, {100, 150, kWhite}}});
        // Aligned to the bottom, the same scale shows the last two stripes instead.
        cases.push_back(
            {kind, image("xMidYMax slice"), {{100, 25, kBlue}, {100, 75, kBlack}, {100, 150, kWhite}}});
        // Centred, 50 is cut from the top and from the bottom, which leaves the two middle
        // stripes.
        cases.push_back({kind, image("xMidYMid slice"), {{100, 25, kDarkGreen}, {100, 75, kBlue}}});
        // To fit the height, meet scales by 25, so the picture is 100 x 100 with stripes 25 tall.
        // It sits at the left here and at the right in the next case; the other half of the box
        // stays empty.
        cases.push_back({kind, image("xMinYMid meet"), {{50, 37, kDarkGreen}, {150, 50, kWhite}}});
        cases.push_back({kind, image("xMaxYMid meet"), {{150, 37, kDarkGreen}, {50, 50, kWhite}}});
    }
    check(cases);
}

TEST(SvgDrawnImportTest, ZeroLengthDashesDrawTheirCaps) {
    // Dashes of length 0 every 40 start at x 20, 60, 100 and so on, and only their caps can show.
    // A square cap 10 wide fills 15..25 by 95..105 around the first one, so its corner at (17, 97)
    // is black. A round cap has radius 5 and leaves the corner at (15, 95) white. A butt cap adds
    // no length, so nothing is drawn.
    auto line = [](const char* cap) {
        return svg(
            std::string("<path d='M20 100 H190' stroke='black' stroke-width='10' stroke-dasharray='0 40' "
                        "stroke-linecap='") +
            cap + "'/>");
    };
    check({
        {"square",
         line("square"),
         {{20, 100, kBlack}, {17, 97, kBlack}, {60, 100, kBlack}, {40, 100, kWhite}}},
        {"round", line("round"), {{20, 100, kBlack}, {60, 100, kBlack}, {40, 100, kWhite}, {15, 95, kWhite}}},
        {"butt", line("butt"), {{20, 100, kWhite}, {60, 100, kWhite}}},
    });
}

}  // namespace
}  // namespace brendosta::svg
