/*
 * Parses short SVG texts into a tree of groups, paths and images and checks the outcome: cascade,
 * units, references, paint servers, effects, size limits and error messages. A test usually wraps
 * its body with svg(), builds the tree with parse() and finds nodes with walk(), paths() or
 * path_by_id(). The transform checked on a path already includes those of the elements around it.
 * Tests that expect a failure call parse_svg_tree directly, because parse() records any error as a
 * test failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geom/path_ops.h"
#include "svg/tree.h"

namespace brendosta::svg {
namespace {

// The default root is 200 by 100 without a viewBox; the expected values for percentages further
// down are worked out from that size.
std::string svg(const std::string& body, const std::string& root = "width='200' height='100'") {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + root +
           ">" + body + "</svg>";
}

// On an error the failure is recorded and an empty tree returned, so the test goes on and its
// lookups by id find nothing.
SvgTree parse(const std::string& text) {
    auto tree = parse_svg_tree(text);
    EXPECT_TRUE(tree) << tree.error();
    return tree ? std::move(*tree) : SvgTree{};
}

// Visits a group before its children, in document order, which lets tests check results by index.
// The starting group itself is not passed to f. Clip paths, masks and patterns hold roots of their
// own that are not among the children, so they have to be walked separately.
void walk(const Group& g, const std::function<void(const Node&)>& f) {
    for (const auto& c : g.children) {
        f(c);
        if (auto sub = std::get_if<Group>(&c.value)) walk(*sub, f);
    }
}

// The pointers lead into the tree under g, so that tree has to outlive the list.
std::vector<const PathNode*> paths(const Group& g) {
    std::vector<const PathNode*> out;
    walk(g, [&](const Node& n) {
        if (auto p = std::get_if<PathNode>(&n.value)) out.push_back(p);
    });
    return out;
}

// Returns the first match in document order, or nullptr. Content repeated through a use can carry
// the same id more than once.
const PathNode* path_by_id(const SvgTree& t, const std::string& id) {
    for (auto p : paths(t.root))
        if (p->id == id) return p;
    return nullptr;
}

void expect_affine(const geom::Affine& m, const geom::Affine& want) {
    EXPECT_NEAR(m.a, want.a, 1e-9);
    EXPECT_NEAR(m.b, want.b, 1e-9);
    EXPECT_NEAR(m.c, want.c, 1e-9);
    EXPECT_NEAR(m.d, want.d, 1e-9);
    EXPECT_NEAR(m.e, want.e, 1e-9);
    EXPECT_NEAR(m.f, want.f, 1e-9);
}

Color fill_color(const PathNode* p) {
    EXPECT_NE(p, nullptr);
    if (p == nullptr || !p->fill) return {1, 2, 3};
    return p->fill->paint.color;
}

TEST(SvgTreeTest, CascadeOrder) {
    const std::string rect = "<rect class='a' id='b' fill='yellow' width='1' height='1'";
    // The id rule beats the class rule and the type rule, though the type rule comes last in the
    // sheet. The temporary tree lives to the end of the full expression and fill_color returns a
    // copy, so no pointer outlasts it.
    EXPECT_EQ(
        fill_color(path_by_id(
            parse(svg("<style>.a{fill:red} #b{fill:blue} rect{fill:green}</style>" + rect + "/>")), "b")),
        (Color{0, 0, 255}));
    // A style attribute beats every normal rule in the sheet, the id rule included.
    EXPECT_EQ(fill_color(path_by_id(parse(svg("<style>.a{fill:red} #b{fill:blue} rect{fill:green}</style>" +
                                              rect + " style='fill:lime'/>")),
                                    "b")),
              (Color{0, 255, 0}));
    // An important declaration beats both the id rule and the style attribute, although it comes
    // from a mere class selector.
    EXPECT_EQ(fill_color(path_by_id(parse(svg("<style>.a{fill:red !important} #b{fill:blue}</style>" + rect +
                                              " style='fill:lime'/>")),
                                    "b")),
              (Color{255, 0, 0}));
    // Presentation attributes lose to every rule, inherit and currentColor follow the parent.
    auto t =
        parse(svg("<g fill='red' color='#00f'><rect id='i' fill='inherit' width='1' height='1'/>"
                  "<rect id='c' fill='currentColor' width='1' height='1'/>"
                  "<rect id='u' style='fill:unset' width='1' height='1'/>"
                  "<rect id='n' style='fill:initial' width='1' height='1'/></g>"));
    EXPECT_EQ(fill_color(path_by_id(t, "i")), (Color{255, 0, 0}));
    // currentColor reads the color property, here inherited from the group as #00f, not the
    // group's fill.
    EXPECT_EQ(fill_color(path_by_id(t, "c")), (Color{0, 0, 255}));
    // fill is an inherited property, so unset acts as inherit and gives red, while initial goes
    // back to black.
    EXPECT_EQ(fill_color(path_by_id(t, "u")), (Color{255, 0, 0}));
    EXPECT_EQ(fill_color(path_by_id(t, "n")), (Color{0, 0, 0}));
}

TEST(SvgTreeTest, PercentRadiusUsesTheViewportDiagonal) {
    auto t = parse(svg("<circle id='c' cx='0' cy='0' r='10%'/>"));
    auto p = path_by_id(t, "c");
    ASSERT_NE(p, nullptr);
    // A percentage radius refers to sqrt((200² + 100²) / 2) = 158.11, so 10% is 15.811. The centre
    // lies at x 0, which makes the right edge of the bounds equal to the radius.
    EXPECT_NEAR(p->bounds.x1, 15.811388, 1e-5);
}

TEST(SvgTreeTest, ViewBoxAlignments) {
    struct Case {
        const char* par;
        geom::Affine want;
    };
    // A 100 by 100 box goes into a 200 by 100 viewport. Meet takes the smaller scale, 1, and
    // leaves 100 spare in x: Mid shifts by 50, Max by 100. Slice takes the larger, 2, so the
    // content is 200 high and YMax moves it up by 100. With none each axis gets its own scale.
    const Case cases[] = {
        {"xMidYMid meet", {1, 0, 0, 1, 50, 0}},    {"none", {2, 0, 0, 1, 0, 0}},
        {"xMinYMax slice", {2, 0, 0, 2, 0, -100}}, {"xMaxYMin meet", {1, 0, 0, 1, 100, 0}},
        {"xMinYMin meet", {1, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        auto t =
            parse(svg("<rect id='r' width='1' height='1'/>",
                      std::string("width='200' height='100' viewBox='0 0 100 100' preserveAspectRatio='") +
                          c.par + "'"));
        auto p = path_by_id(t, "r");
        ASSERT_NE(p, nullptr) << c.par;
        expect_affine(p->transform, c.want);
    }
}

TEST(SvgTreeTest, TransformGrammar) {
    // The turn is about (5, 5): the point (5, 0) lies 5 above that centre, and a quarter turn with
    // y pointing down brings it 5 to the right, to (10, 5).
    auto r = parse_transform_list("rotate(90 5 5)");
    geom::Point p = r.apply(geom::Point{5, 0});
    EXPECT_NEAR(p.x, 10, 1e-12);
    EXPECT_NEAR(p.y, 5, 1e-12);
    // One error voids the whole list: an unclosed bracket gives the identity, and so does an
    // unknown function even after a valid translate.
    EXPECT_EQ(parse_transform_list("scale(1,2,3"), geom::Affine{});
    EXPECT_EQ(parse_transform_list("translate(1) bogus(2)"), geom::Affine{});
    // The rightmost transform acts on a point first, so the scale does not touch the translation
    // and e and f stay 10 and 20.
    expect_affine(parse_transform_list("translate(10,20) scale(2)"), {2, 0, 0, 2, 10, 20});
    expect_affine(parse_transform_list("matrix(1 0 0 1 3 4),skewX(45)"), {1, 0, 1, 1, 3, 4});
    // A transform that cannot be inverted drops its subtree.
    auto t =
        parse(svg("<g transform='scale(0)'><rect id='gone' width='1' height='1'/></g><rect id='kept' "
                  "width='1' height='1'/>"));
    EXPECT_EQ(path_by_id(t, "gone"), nullptr);
    EXPECT_NE(path_by_id(t, "kept"), nullptr);
}

TEST(SvgTreeTest, UseOfSymbolPlacesItsViewBox) {
    auto t = parse(
        svg("<defs><symbol id='s' viewBox='0 0 10 10'><rect id='r' width='10' height='10'/></symbol></defs>"
            "<use href='#s' x='5' y='5' width='20' height='20'/>"));
    auto p = path_by_id(t, "r");
    ASSERT_NE(p, nullptr);
    // The 10 unit viewBox fills a width and height of 20, hence scale 2, and x and y of the use
    // become the shift.
    expect_affine(p->transform, {2, 0, 0, 2, 5, 5});
}

TEST(SvgTreeTest, UseSkipsSelfAndAncestorReferences) {
    auto t = parse(
        svg("<g id='g'><rect id='r' width='1' height='1'/><use xlink:href='#g'/><use id='u' href='#u'/></g>"
            "<use href='#r' x='3'/>"));
    auto all = paths(t.root);
    // The uses naming their own ancestor and themselves add nothing. What remains is the rect in
    // the group and the copy moved by 3.
    ASSERT_EQ(all.size(), 2u);
    expect_affine(all[1]->transform, {1, 0, 0, 1, 3, 0});
}

TEST(SvgTreeTest, UseBombHitsTheElementLimit) {
    // Each level holds ten uses of the level below, so about a hundred use elements stand for
    // 10^10 rects. The builder has to stop with an error while it expands them; checking the
    // length of the input would not reveal this.
    std::string body = "<defs><rect id='l0' width='1' height='1'/>";
    for (int level = 1; level <= 10; ++level) {
        body += "<g id='l" + std::to_string(level) + "'>";
        for (int k = 0; k < 10; ++k)
            body += "<use href='#l" + std::to_string(level - 1) + "'/>";
        body += "</g>";
    }
    body += "</defs><use href='#l10'/>";
    auto tree = parse_svg_tree(svg(body));
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error(), "the maximum number of SVG elements has been reached");
}

TEST(SvgTreeTest, MarkersSitOnVerticesScaledAndTurned) {
    auto t =
        parse(svg("<marker id='m' orient='auto' markerWidth='10' markerHeight='10' overflow='visible'>"
                  "<rect width='1' height='1'/></marker>"
                  "<path d='M0 0 L10 0 L20 10' stroke='black' stroke-width='3' marker-start='url(#m)' "
                  "marker-mid='url(#m)' marker-end='url(#m)'/>"));
    std::vector<const Group*> markers;
    walk(t.root, [&](const Node& n) {
        if (auto g = std::get_if<Group>(&n.value); g && g->id == "m") markers.push_back(g);
    });
    ASSERT_EQ(markers.size(), 3u);
    const double pi = std::acos(-1.0);
    // With orient auto the start marker follows the outgoing segment, 0, and the end marker the
    // incoming one, 45 degrees. The middle marker takes the bisector, 22.5 degrees or pi / 8.
    const double angles[] = {0, pi / 8, pi / 4};
    const geom::Point at[] = {{0, 0}, {10, 0}, {20, 10}};
    for (int i = 0; i < 3; ++i) {
        const auto& m = markers[static_cast<std::size_t>(i)]->transform;
        EXPECT_NEAR(m.e, at[i].x, 1e-9);
        EXPECT_NEAR(m.f, at[i].y, 1e-9);
        // Marker units default to the stroke width, so a stroke of 3 scales the marker by 3.
        EXPECT_NEAR(std::hypot(m.a, m.b), 3, 1e-9);
        EXPECT_NEAR(std::atan2(m.b, m.a), angles[i], 1e-9);
    }
}

TEST(SvgTreeTest, MarkerCyclesEnd) {
    auto tree = parse_svg_tree(
        svg("<marker id='m' overflow='visible'><path d='M0 0 L1 1' marker-start='url(#m)'/></marker>"
            "<path d='M0 0 L1 1' marker-start='url(#m)'/>"));
    ASSERT_TRUE(tree);
    // The marker's own path names the same marker. The low count shows that the inner reference is
    // cut off after a few elements at most, and that this is no error for the document.
    EXPECT_LT(tree->element_count, 10u);
}

// Gives nullptr for a plain colour as well as for a missing path or fill. The pointer is valid
// only as long as the tree is; paths that share a server give equal pointers.
const PaintServer* server_of(const PathNode* p) {
    return p != nullptr && p->fill ? p->fill->paint.server.get() : nullptr;
}

TEST(SvgTreeTest, GradientsInheritThroughHrefAndGuardCycles) {
    auto t =
        parse(svg("<linearGradient id='base'><stop offset='0.5' stop-color='red'/><stop offset='0.2'/>"
                  "<stop offset='1' stop-color='blue' stop-opacity='0.5'/></linearGradient>"
                  "<linearGradient id='child' href='#base' x2='0.5' gradientUnits='userSpaceOnUse'/>"
                  "<linearGradient id='a' href='#b'/><linearGradient id='b' href='#a'/>"
                  "<radialGradient id='one'><stop stop-color='lime' stop-opacity='.25'/></radialGradient>"
                  "<rect id='r1' fill='url(#child)' width='1' height='1'/>"
                  "<rect id='r2' fill='url(#a)' width='1' height='1'/>"
                  "<rect id='r3' fill='url(#a) green' width='1' height='1'/>"
                  "<rect id='r4' fill='url(#one)' width='1' height='1'/>"
                  "<rect id='r5' fill='url(#missing) #010203' width='1' height='1'/>"));
    // The child has no stops and takes those of base, but keeps the units and x2 it sets itself.
    auto g = server_of(path_by_id(t, "r1"));
    ASSERT_NE(g, nullptr);
    const auto& lg = std::get<LinearGradient>(*g);
    EXPECT_EQ(lg.units, Units::user_space_on_use);
    EXPECT_EQ(lg.x2, 0.5);
    ASSERT_EQ(lg.stops.size(), 3u);
    EXPECT_EQ(lg.stops[0].offset, 0.5);
    // Offsets may not run backwards: the 0.2 that follows 0.5 is raised to 0.5.
    EXPECT_EQ(lg.stops[1].offset, 0.5);
    EXPECT_EQ(lg.stops[2].offset, 1);
    EXPECT_EQ(lg.stops[2].opacity, 0.5);
    // a and b refer to each other and neither has stops, so url(#a) resolves to no paint. Without
    // a fallback the path has no fill; r3 names green and gets it.
    EXPECT_FALSE(path_by_id(t, "r2")->fill);
    EXPECT_EQ(fill_color(path_by_id(t, "r3")), (Color{0, 128, 0}));
    auto one = path_by_id(t, "r4");
    // A gradient with a single stop becomes a plain colour, and the opacity of the stop moves to
    // the paint.
    EXPECT_EQ(server_of(one), nullptr);
    EXPECT_EQ(fill_color(one), (Color{0, 255, 0}));
    EXPECT_EQ(one->fill->paint.opacity, 0.25);
    EXPECT_EQ(fill_color(path_by_id(t, "r5")), (Color{1, 2, 3}));
}

TEST(SvgTreeTest, RectRadiiRules) {
    struct Case {
        const char* attrs;
        double rx, ry;
    };
    // A radius that is absent or auto copies the other one. Each is limited to half its side, so
    // rx 30 becomes 10 on a width of 20. A negative radius counts as not given, which here leaves
    // both at 0.
    const Case cases[] = {{"rx='5'", 5, 5},
                          {"ry='4'", 4, 4},
                          {"rx='30' ry='2'", 10, 2},
                          {"rx='-1'", 0, 0},
                          {"rx='auto' ry='3'", 3, 3}};
    for (const auto& c : cases) {
        auto t = parse(svg(std::string("<rect id='r' width='20' height='10' ") + c.attrs + "/>"));
        auto p = path_by_id(t, "r");
        ASSERT_NE(p, nullptr);
        // The rect sits at the origin and its outline starts on the top edge at (rx, 0). Element 1
        // is the top line and element 2 the first corner, ending at y = ry. Without radii there
        // are no curves, just five elements: a move, three lines and a close.
        const auto* first = std::get_if<geom::MoveTo>(&p->data.els[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->p.x, c.rx, 1e-12) << c.attrs;
        if (c.ry > 0) {
            const auto* corner = std::get_if<geom::CubicTo>(&p->data.els[2]);
            ASSERT_NE(corner, nullptr) << c.attrs;
            EXPECT_NEAR(corner->p.y, c.ry, 1e-12) << c.attrs;
        } else {
            EXPECT_EQ(p->data.els.size(), 5u) << c.attrs;
        }
    }
}

TEST(SvgTreeTest, PathDataIsReadUpToTheFirstError) {
    auto p = parse_path_data("M0 0 L10 0 L10 10 X 5 5");
    // The unknown command X ends the reading, and the move and two lines before it are kept.
    EXPECT_EQ(p.els.size(), 3u);
    auto q = parse_path_data("M0 0 L10 0 L10");  // the broken segment adds nothing
    EXPECT_EQ(q.els.size(), 2u);
    auto arc = parse_path_data("M0 0 a5 5 0 1 1 10 0z");
    EXPECT_TRUE(std::holds_alternative<geom::CubicTo>(arc.els[1]));
    // Lower case commands are relative and upper case absolute: from (1, 1) the path goes to (3,
    // 1), (3, 4), (0, 4) and (0, 0).
    auto rel = parse_path_data("m1 1 h2 v3 H0 V0");
    ASSERT_EQ(rel.els.size(), 5u);
    EXPECT_EQ(std::get<geom::LineTo>(rel.els[1]).p, (geom::Point{3, 1}));
    EXPECT_EQ(std::get<geom::LineTo>(rel.els[2]).p, (geom::Point{3, 4}));
    EXPECT_EQ(std::get<geom::LineTo>(rel.els[4]).p, (geom::Point{0, 0}));
}

TEST(SvgTreeTest, DashArrayRules) {
    struct Case {
        const char* dashes;
        std::vector<double> want;
    };
    // A list of odd length is repeated once to make it even. A negative entry or a sum of zero
    // gives an empty list, meaning a solid line, and the stroke itself stays. Percentages use the
    // viewport diagonal, as for the circle radius: 10% of 158.11.
    const Case cases[] = {{"5", {5, 5}}, {"1 2 3", {1, 2, 3, 1, 2, 3}},
                          {"1,-2", {}},  {"0 0", {}},
                          {"none", {}},  {"10%", {15.811388300841896, 15.811388300841896}}};
    for (const auto& c : cases) {
        auto t = parse(svg(std::string("<path id='p' d='M0 0 L1 1' stroke='red' stroke-dasharray='") +
                           c.dashes + "'/>"));
        auto p = path_by_id(t, "p");
        ASSERT_TRUE(p && p->stroke) << c.dashes;
        ASSERT_EQ(p->stroke->dash_array.size(), c.want.size()) << c.dashes;
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(p->stroke->dash_array[i], c.want[i], 1e-9);
    }
}

TEST(SvgTreeTest, DisplayVisibilityAndGroupEffects) {
    auto t = parse(
        svg("<g display='none'><rect id='a' width='1' height='1'/></g>"
            "<g visibility='hidden'><rect id='b' width='1' height='1'/><rect id='c' visibility='visible' "
            "width='1' height='1'/></g>"
            "<g id='fx' opacity='0.5' style='mix-blend-mode:multiply;isolation:isolate'><rect width='1' "
            "height='1'/></g>"));
    // display none removes the whole subtree. A hidden path stays in the tree with visible false,
    // since visibility is inherited and a child may switch it back on, as c does.
    EXPECT_EQ(path_by_id(t, "a"), nullptr);
    EXPECT_FALSE(path_by_id(t, "b")->visible);
    EXPECT_TRUE(path_by_id(t, "c")->visible);
    const Group* fx = nullptr;
    walk(t.root, [&](const Node& n) {
        if (auto g = std::get_if<Group>(&n.value); g && g->id == "fx") fx = g;
    });
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->opacity, 0.5);
    EXPECT_EQ(fx->blend, BlendMode::multiply);
    EXPECT_TRUE(fx->isolate);
}

TEST(SvgTreeTest, ClipMaskAndFilterInBoundingBoxUnits) {
    auto t = parse(
        svg("<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
            "<mask id='m'><rect width='100' height='100' fill='white'/></mask>"
            "<filter id='f'><feGaussianBlur stdDeviation='2 4'/><feOffset dx='1' result='o'/>"
            "<feFlood flood-color='red' flood-opacity='0.5'/></filter>"
            "<g id='g' clip-path='url(#c)' mask='url(#m)' filter='url(#f)'><rect x='10' y='10' width='40' "
            "height='20'/></g>"
            "<g id='hidden' filter='url(#nope)'><rect width='1' height='1'/></g>"));
    const Group* g = nullptr;
    bool hidden = false;
    walk(t.root, [&](const Node& n) {
        if (auto gg = std::get_if<Group>(&n.value); gg && gg->id == "g") g = gg;
        if (auto gg = std::get_if<Group>(&n.value); gg && gg->id == "hidden") hidden = true;
    });
    // A filter reference to an id that does not exist removes the element; it is not drawn
    // unfiltered.
    EXPECT_FALSE(hidden);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->clip_path);
    auto clip_paths = paths(g->clip_path->root);
    ASSERT_EQ(clip_paths.size(), 1u);
    // The group's box runs from (10, 10) to (50, 30), so the unit square of the clip content is
    // scaled by 40 and 20 and moved to (10, 10).
    expect_affine(clip_paths[0]->transform, {40, 0, 0, 20, 10, 10});
    ASSERT_TRUE(g->mask);
    // The mask gives no region, so the default applies, which reaches 10% past the box on each
    // side: 4 in x and 2 in y, giving 6 to 54 and 8 to 32.
    EXPECT_NEAR(g->mask->rect.x0, 6, 1e-9);
    EXPECT_NEAR(g->mask->rect.y0, 8, 1e-9);
    EXPECT_NEAR(g->mask->rect.x1, 54, 1e-9);
    EXPECT_NEAR(g->mask->rect.y1, 32, 1e-9);
    // The mask element names no clip path, so this one was added by the builder.
    EXPECT_TRUE(g->mask->root.clip_path);
    ASSERT_EQ(g->filters.size(), 1u);
    const auto& prims = g->filters[0]->primitives;
    ASSERT_EQ(prims.size(), 3u);
    auto blur = std::get<FeGaussianBlur>(prims[0].kind);
    EXPECT_EQ(blur.std_dev_x, 2);
    EXPECT_EQ(blur.std_dev_y, 4);
    // A first primitive without an in attribute reads the source graphic; a later one reads the
    // result of the primitive before it. The blur has no result name in the text, so the offset
    // refers to whatever name the builder stored for it.
    EXPECT_EQ(blur.in.kind, FilterInput::Kind::source_graphic);
    auto offset = std::get<FeOffset>(prims[1].kind);
    EXPECT_EQ(offset.in, (FilterInput{FilterInput::Kind::reference, prims[0].result}));
    EXPECT_EQ(prims[1].result, "o");
    auto flood = std::get<FeFlood>(prims[2].kind);
    EXPECT_EQ(flood.color, (Color{255, 0, 0}));
    EXPECT_EQ(flood.opacity, 0.5);
}

TEST(SvgTreeTest, DocumentSizeAndErrors) {
    // Without width and height the size comes from the viewBox.
    auto t = parse(svg("", "viewBox='0 0 30 40'"));
    EXPECT_EQ(t.width, 30);
    EXPECT_EQ(t.height, 40);
    auto mm = parse(svg("", "width='10mm' height='1in'"));
    // Lengths are turned into pixels at 96 to the inch: 10 mm is 10 / 25.4 * 96 = 37.795.
    EXPECT_NEAR(mm.width, 37.795275590551178, 1e-9);
    EXPECT_EQ(mm.height, 96);
    EXPECT_EQ(parse_svg_tree(svg("", "width='0' height='10'")).error(), "SVG has an invalid size");
    // Past single precision a layer's size would be infinite.
    EXPECT_EQ(parse_svg_tree(svg("", "width='3e57' height='10'")).error(), "SVG has an invalid size");
    EXPECT_EQ(parse_svg_tree("").error(), "SVG data parsing failed cause the document is empty");
    // The bytes 1F 8B open a gzip stream, so a compressed SVG gets a message of its own instead of
    // an XML error.
    EXPECT_EQ(parse_svg_tree("\x1F\x8B\x08").error(), "compressed SVG cannot be decoded");
    EXPECT_FALSE(parse_svg_tree("<html/>"));
}

TEST(SvgTreeTest, SwitchTakesTheFirstPassingChild) {
    auto t =
        parse(svg("<switch><rect id='x' requiredExtensions='http://x' width='1' height='1'/>"
                  "<rect id='fr' systemLanguage='fr' width='1' height='1'/>"
                  "<rect id='en' systemLanguage='de, en-US' width='1' height='1'/>"
                  "<rect id='last' width='1' height='1'/></switch>"));
    // x asks for an unknown extension and fr for another language. The list "de, en-US" passes for
    // English, and the last rect, which has no conditions, comes too late to be taken.
    auto all = paths(t.root);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->id, "en");
}

TEST(SvgTreeTest, ImagesComeOnlyFromDataUrls) {
    // A 2 x 3 PNG header is enough for the size.
    std::string png = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAYAAAC56t6BAAAAAA==";
    auto tree = read_svg_for_import(svg("<image id='a' href='data:image/png;base64," + png +
                                        "'/><image id='b' href='/etc/hostname' width='1' height='1'/>"));
    ASSERT_TRUE(tree) << tree.error();
    std::vector<const ImageNode*> images;
    walk(tree->root, [&](const Node& n) {
        if (auto im = std::get_if<ImageNode>(&n.value)) images.push_back(im);
    });
    // Image b names a local path and is left out, even though it has a size.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->kind, ImageKind::png);
    // Image a sets no width or height, so its view takes the pixel size of the picture.
    EXPECT_EQ(images[0]->view, (geom::Rect{0, 0, 2, 3}));
}

}  // namespace
}  // namespace brendosta::svg

namespace brendosta::svg {
namespace {

// A chain of uses, each of a group holding the next use, nests deeper than any document.
TEST(SvgTreeTest, UseChainsMeetTheDepthLimit) {
    // The text itself is only a few levels deep; the depth arises when each href is followed into
    // the next group. That makes it a limit the builder has to keep, not the XML reader.
    auto chain = [](int n) {
        std::string body = "<defs>";
        for (int i = 0; i < n; ++i)
            body += "<g id='g" + std::to_string(i) + "'><use href='#g" + std::to_string(i + 1) + "'/></g>";
        body += "<rect id='g" + std::to_string(n) + "' width='1' height='1'/></defs><use href='#g0'/>";
        return svg(body);
    };
    auto shallow = parse_svg_tree(chain(200));
    ASSERT_TRUE(shallow) << shallow.error();
    EXPECT_EQ(paths(shallow->root).size(), 1u);
    auto deep = parse_svg_tree(chain(5000));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "elements nested more than 512 deep");
}

// The reader lets 1024 levels through; the builder stops at 512, within the stack.
TEST(SvgTreeTest, DeepDocumentsMeetTheDepthLimit) {
    auto nested = [](int n) {
        std::string body;
        for (int i = 0; i < n; ++i)
            body += "<g>";
        body += "<rect width='1' height='1'/>";
        for (int i = 0; i < n; ++i)
            body += "</g>";
        return svg(body);
    };
    auto tree = parse_svg_tree(nested(500));
    ASSERT_TRUE(tree) << tree.error();
    EXPECT_EQ(paths(tree->root).size(), 1u);
    // 1000 levels are within what the reader accepts, so the error has to come from the builder.
    auto deep = parse_svg_tree(nested(1000));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "elements nested more than 512 deep");
}

}  // namespace
}  // namespace brendosta::svg

namespace brendosta::svg {
namespace {

TEST(SvgTreeTest, PatternsCarryTheirTileAndContent) {
    auto t = parse(svg(
        "<pattern id='base' patternUnits='userSpaceOnUse' x='1' y='2' width='10' height='20' "
        "viewBox='0 0 5 5' preserveAspectRatio='none'><rect id='cell' width='5' height='5'/></pattern>"
        "<pattern id='p' href='#base' patternTransform='translate(3)'/>"
        "<pattern id='self' width='1' height='1'><rect width='1' height='1' fill='url(#self) red'/></pattern>"
        "<rect id='r' fill='url(#p)' width='1' height='1'/>"
        "<rect id='s' width='1' height='1' fill='url(#self) red'/>"
        "<rect id='s2' width='1' height='1' fill='url(#self)'/>"));
    // Pattern p has no size, viewBox or content and takes them through href from base, while the
    // transform is its own.
    auto server = server_of(path_by_id(t, "r"));
    ASSERT_NE(server, nullptr);
    const auto& p = std::get<Pattern>(*server);
    EXPECT_EQ(p.units, Units::user_space_on_use);
    // The rect holds corners, not a size: x 1 plus width 10 gives 11, y 2 plus height 20 gives 22.
    EXPECT_EQ(p.rect, (geom::Rect{1, 2, 11, 22}));
    EXPECT_EQ(p.transform, geom::Affine::translate(3, 0));
    ASSERT_TRUE(p.root);
    auto cells = paths(*p.root);
    ASSERT_EQ(cells.size(), 1u);
    // The 5 by 5 viewBox is stretched over the 10 by 20 tile, 2 in x and 4 in y. The tile's origin
    // (1, 2) is held in rect and does not appear in the content transform.
    expect_affine(cells[0]->transform, {2, 0, 0, 4, 0, 0});
    // A pattern painting itself keeps the outer paint and drops the inner one.
    auto s = path_by_id(t, "s");
    ASSERT_NE(server_of(s), nullptr);
    auto inner = paths(*std::get<Pattern>(*server_of(s)).root);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(fill_color(inner[0]), (Color{255, 0, 0}));
    // Both rects have the same box and name the same pattern, so they share one server object.
    // Equal pointers are what is checked here, not equal content.
    EXPECT_EQ(server_of(path_by_id(t, "s2")), server_of(s));
}

}  // namespace
}  // namespace brendosta::svg
