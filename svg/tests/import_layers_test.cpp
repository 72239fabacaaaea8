/*
 * Imports small SVG drawings into new documents and checks the nodes, paints, effects and notes
 * that come out. Many tests pass a body to Imported, which wraps it in a root element, runs
 * import_svg and keeps the document, so that node ids can still be looked up. Tests that need
 * their own doctype, namespace or root size call import_svg themselves, and the helpers for
 * gradients, dashes, names and stored images are called directly. Notes are compared as whole
 * vectors, so an extra, repeated or reordered note fails a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/base64.h"
#include "model/document.h"
#include "model/node.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"
#include "svg/import_layers.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;

// Owns the document that frame and the ids from children refer to, so it must outlive their use.
// After a failed import frame stays 0 and notes stay empty.
struct Imported {
    Document doc = new_document("d");
    NodeId frame = 0;
    std::vector<std::string> notes;

    explicit Imported(const std::string& body, const std::string& size = "width='200' height='200'") {
        NodeId page = add_page(doc, "Page 1");
        auto r = import_svg(doc, "<svg xmlns='http://www.w3.org/2000/svg' " + size + ">" + body + "</svg>",
                            page, 0, 0, "Drawing");
        // A constructor can't use the ASSERT macros, because they return a value expression; the
        // failure is recorded here and the if below guards the result.
        EXPECT_TRUE(r) << (r ? "" : r.error());
        if (r) {
            frame = r->root_frame;
            notes = r->notes;
        }
    }
    // The lookup is dereferenced unchecked, so the id must exist in doc.
    std::vector<NodeId> children(NodeId id) const { return node_by_id(doc, id)->children; }
    // Returns the root frame's single child. Another count is recorded as a failure without
    // stopping the test: with no children the caller gets an empty record, which its own
    // ASSERT_TRUE then catches, and with several it gets the first.
    NodeRecord only() const {
        auto c = children(frame);
        EXPECT_EQ(c.size(), 1u);
        return c.empty() ? NodeRecord{} : node_by_id(doc, c[0]);
    }
};

// In this order a and b are where the x axis goes, c and d where the y axis goes, and e and f the
// shift. The small tolerance absorbs rounding from composed transforms.
void expect_affine(const geom::Affine& m, const geom::Affine& want) {
    EXPECT_NEAR(m.a, want.a, 1e-9);
    EXPECT_NEAR(m.b, want.b, 1e-9);
    EXPECT_NEAR(m.c, want.c, 1e-9);
    EXPECT_NEAR(m.d, want.d, 1e-9);
    EXPECT_NEAR(m.e, want.e, 1e-9);
    EXPECT_NEAR(m.f, want.f, 1e-9);
}

TEST(SvgImportLayersTest, RectBecomesRectangleWithSolidPaint) {
    Imported im("<rect x='10' y='20' width='100' height='50' fill='#FF8000' fill-opacity='0.5'/>");
    auto r = im.only();
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::holds_alternative<model::Rectangle>(r->kind));
    EXPECT_NEAR(r->width, 100, 1e-9);
    EXPECT_NEAR(r->height, 50, 1e-9);
    expect_affine(r->transform, geom::Affine::translate(10, 20));
    ASSERT_EQ(r->fills.size(), 1u);
    // Hex 80 is 128, hence 128/255 for green. The fill-opacity goes to the paint's own opacity,
    // and the colour's alpha stays 1.
    EXPECT_EQ(model::paint_get<SolidPaint>(r->fills[0].kind).color, (model::Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_FLOAT_EQ(r->fills[0].opacity, 0.5f);
}

// One shape with the node kind it must become. The corner is the expected first radius after the
// transform is applied, and 0 where the node keeps none.
struct KindCase {
    const char* body;
    int kind_index;  // index into NodeKind
    double corner;
};

TEST(SvgImportLayersTest, ShapesKeepTheirKindOnlyUnderPlacementsThatAllowIt) {
    // Taking each index from a constructed value keeps the table right if the alternatives of
    // NodeKind are reordered.
    const int rect = NodeKind(Rectangle{}).index(), vec = NodeKind(Vector{}).index(),
              ell = NodeKind(Ellipse{}).index();
    // Stretching only x by 2 turns a corner of radius 3 into one of 6 by 3, which a single radius
    // can't express, so the rectangle becomes a vector. An even scale of 2 keeps it a rectangle
    // with radius 5 * 2 = 10. A rotation fits in the node's transform, while a skewed circle
    // becomes a vector.
    const KindCase cases[] = {
        {"<rect width='20' height='10' rx='3' transform='scale(2,1)'/>", vec, 0},
        {"<rect width='20' height='20' rx='5' transform='scale(2)'/>", rect, 10},
        {"<circle cx='50' cy='50' r='25'/>", ell, 0},
        {"<circle cx='50' cy='50' r='25' transform='skewX(20)'/>", vec, 0},
        {"<rect width='20' height='10' transform='rotate(30)'/>", rect, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Imported im(c.body);
        auto r = im.only();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind.index(), static_cast<std::size_t>(c.kind_index));
        EXPECT_NEAR(r->corners.radii[0], c.corner, 1e-6);
    }
    Imported circle("<circle cx='50' cy='50' r='25'/>");
    auto e = circle.only();
    EXPECT_NEAR(e->width, 50, 1e-6);
    // The box starts at centre minus radius, 50 - 25 = 25 on both axes, and is 2 * 25 = 50 wide.
    expect_affine(e->transform, geom::Affine::translate(25, 25));
}

TEST(SvgImportLayersTest, LineTakesItsLengthAndDirection) {
    Imported im("<line x1='0' y1='0' x2='30' y2='40' stroke='black'/>");
    auto r = im.only();
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::holds_alternative<model::Line>(r->kind));
    EXPECT_NEAR(r->width, 50, 1e-9);
    // A line lies along its local x axis. From (0,0) to (30,40) its length is 50, so the direction
    // is 30/50 = 0.6 and 40/50 = 0.8, and the y axis is that turned by 90 degrees.
    expect_affine(r->transform, {0.6, 0.8, -0.8, 0.6, 0, 0});
    ASSERT_EQ(r->strokes.size(), 1u);
}

TEST(SvgImportLayersTest, WrappersWithoutIdDissolveAndNamedGroupsStay) {
    Imported anon("<g opacity='0.5'><rect width='10' height='10'/></g>");
    auto r = anon.only();
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::holds_alternative<model::Rectangle>(r->kind));
    // Dissolving the group must not lose its opacity, so the rectangle takes it over.
    EXPECT_FLOAT_EQ(r->opacity, 0.5f);

    Imported named("<g id='Layer_x5F_1'><rect width='10' height='10'/></g>");
    auto g = named.only();
    ASSERT_TRUE(g);
    EXPECT_TRUE(std::holds_alternative<model::Group>(g->kind));
    // The id is also the layer name, with the escape _x5F_ decoded to an underscore.
    EXPECT_EQ(g->name, "Layer_1");
}

TEST(SvgImportLayersTest, ClipThatCutsMakesAVectorMaskAndOneThatCoversIsDropped) {
    // The clip spans 0 to 100 and the content 10 to 30, so nothing is cut and the mask would have
    // no visible effect. With the group gone too, the rectangle sits directly in the root frame.
    Imported covering(
        "<clipPath id='c'><rect width='100' height='100'/></clipPath>"
        "<g clip-path='url(#c)'><rect x='10' y='10' width='20' height='20'/></g>");
    auto r = covering.only();
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::holds_alternative<model::Rectangle>(r->kind));

    // Here the clip ends at 15, inside the content's 10 to 30, so it has to be kept as a mask.
    Imported cutting(
        "<clipPath id='c'><rect width='15' height='15'/></clipPath>"
        "<g clip-path='url(#c)'><rect x='10' y='10' width='20' height='20'/></g>");
    auto g = cutting.only();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, "Mask group");
    ASSERT_EQ(g->children.size(), 2u);
    // The mask comes first among the group's children, before the content it cuts.
    auto mask = node_by_id(cutting.doc, g->children[0]);
    EXPECT_TRUE(mask->is_mask);
    EXPECT_EQ(mask->mask_type, model::MaskType::vector);
    EXPECT_TRUE(std::holds_alternative<model::Rectangle>(mask->kind));
}

TEST(SvgImportLayersTest, FiltersBecomeEffectsOrANote) {
    Imported blur(
        "<filter id='b'><feGaussianBlur in='SourceGraphic' stdDeviation='3'/></filter>"
        "<g filter='url(#b)'><rect width='10' height='10'/></g>");
    auto r = blur.only();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->effects.size(), 1u);
    // A blur radius is twice the standard deviation: 3 gives 6 here, and 2 gives 4 for the shadow
    // below.
    EXPECT_NEAR(std::get<LayerBlur>(r->effects[0].kind).radius, 6, 1e-9);

    // The recognised shadow chain: the layer's alpha is moved down by 4, blurred, and merged
    // underneath the untouched source graphic.
    Imported shadow(
        "<filter id='s'><feOffset in='SourceAlpha' dy='4' result='o'/><feGaussianBlur in='o' "
        "stdDeviation='2' "
        "result='b'/><feMerge><feMergeNode in='b'/><feMergeNode in='SourceGraphic'/></feMerge></filter>"
        "<g filter='url(#s)'><rect width='10' height='10'/></g>");
    auto s = shadow.only();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->effects.size(), 1u);
    const auto& drop = std::get<DropShadow>(s->effects[0].kind);
    EXPECT_NEAR(drop.offset.y, 4, 1e-9);
    EXPECT_NEAR(drop.radius, 4, 1e-9);
    EXPECT_TRUE(drop.show_behind);

    // An offset alone moves the layer without blurring it or merging it with the source, so it
    // maps to no effect. The layer is still imported and a note says what was lost.
    Imported offset(
        "<filter id='f'><feOffset dx='3'/></filter><g filter='url(#f)'><rect width='10' height='10'/></g>");
    auto o = offset.only();
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->effects.empty());
    EXPECT_EQ(offset.notes,
              std::vector<std::string>{"filter f isn't a shadow or blur: the layer is drawn without it"});
}

TEST(SvgImportLayersTest, AReferenceToAResultNoPrimitiveMadeReadsThePreviousOne) {
    // "nowhere" names no result: the blur reads the offset before it, and the chain is a shadow.
    Imported shadow(
        "<filter id='s'><feOffset in='SourceAlpha' dy='4'/><feGaussianBlur in='nowhere' stdDeviation='2' "
        "result='b'/><feMerge><feMergeNode in='b'/><feMergeNode in='SourceGraphic'/></feMerge></filter>"
        "<g filter='url(#s)'><rect width='10' height='10'/></g>");
    auto s = shadow.only();
    ASSERT_TRUE(s);
    // The unknown name costs no note, since the filter is still understood in full.
    EXPECT_TRUE(shadow.notes.empty());
    ASSERT_EQ(s->effects.size(), 1u);
    EXPECT_NEAR(std::get<DropShadow>(s->effects[0].kind).offset.y, 4, 1e-9);
    // On the first primitive it reads the source graphic: a layer blur.
    Imported blur(
        "<filter id='b'><feGaussianBlur in='missing' stdDeviation='3'/></filter>"
        "<g filter='url(#b)'><rect width='10' height='10'/></g>");
    auto b = blur.only();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->effects.size(), 1u);
    EXPECT_NEAR(std::get<LayerBlur>(b->effects[0].kind).radius, 6, 1e-9);
}

// None of these filters takes the source graphic or its alpha as input, so drawing the group's
// plain content would show something the filter never outputs.
TEST(SvgImportLayersTest, AFilterThatPaintsAPictureOfItsOwnLeavesTheLayerOut) {
    struct Case {
        const char* filter;
        const char* content;
    } cases[] = {
        {"<feTurbulence baseFrequency='0.05'/>", "<rect width='200' height='200'/>"},
        {"<feImage href='#r'/>", "<rect id='r' width='200' height='200'/>"},
        {"<feFlood flood-color='red'/><feTile/>", "<rect width='200' height='200'/>"},
        // An empty group still gets the note.
        {"<feFlood flood-color='red'/><feTile/>", ""},
    };
    for (const Case& c : cases) {
        Imported im(std::string("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='200' "
                                "height='200'>") +
                    c.filter + "</filter><circle cx='50' cy='50' r='10' fill='blue'/><g filter='url(#f)'>" +
                    c.content + "</g>");
        // The blue circle stands outside the filtered group. Its being the sole child shows that
        // the group was dropped and its neighbour was not.
        ASSERT_EQ(im.children(im.frame).size(), 1u) << c.filter << c.content;
        EXPECT_TRUE(std::holds_alternative<Ellipse>(im.only()->kind)) << c.filter;
        EXPECT_EQ(im.notes,
                  std::vector<std::string>{"filter f paints a picture of its own, not the layer: the "
                                           "layer was left out"})
            << c.filter << c.content;
    }
    // A filter that reads its layer but is no shadow still draws the layer plain.
    Imported plain(
        "<filter id='f'><feTurbulence result='n'/><feComposite in='SourceGraphic' in2='n' operator='in'/>"
        "</filter><g filter='url(#f)'><rect width='10' height='10'/></g>");
    // The composite names SourceGraphic as an input, and that is enough to keep the layer even
    // though the turbulence beside it can't be reproduced.
    EXPECT_TRUE(plain.only());
    EXPECT_EQ(plain.notes,
              std::vector<std::string>{"filter f isn't a shadow or blur: the layer is drawn without it"});
}

TEST(SvgImportLayersTest, AnOpenSubpathIsFilledAsIfClosedAndStrokedOpen) {
    Imported im("<path d='M0 0 L10 0 L10 10' fill='red' stroke='black'/>");
    auto v = im.only();
    ASSERT_TRUE(v);
    const auto& net = std::get<model::Vector>(v->kind).network;
    EXPECT_EQ(net.segments.size(), 2u);  // no closing segment: the stroke stays open
    ASSERT_EQ(net.regions.size(), 1u);
    // The implied closing edge is the diagonal from (10,10) back to (0,0). The point (8,2) lies on
    // the filled side of it and (2,8) on the other.
    EXPECT_TRUE(model::vector_network_contains(net, 8, 2));
    EXPECT_FALSE(model::vector_network_contains(net, 2, 8));
    ASSERT_EQ(v->fills.size(), 1u);
    // Unfilled, the open path has no region.
    Imported unfilled("<path d='M0 0 L10 0 L10 10' fill='none' stroke='black'/>");
    EXPECT_TRUE(std::get<model::Vector>(unfilled.only()->kind).network.regions.empty());
}

TEST(SvgImportLayersTest, GradientHandlesAreFractionsOfTheLayerBox) {
    Imported im(
        "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='10' y2='0'>"
        "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue' stop-opacity='0.25'/>"
        "</linearGradient><rect width='10' height='10' fill='url(#g)'/>");
    auto r = im.only();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->fills.size(), 1u);
    const auto& g = model::paint_get<Gradient>(r->fills[0].kind);
    // Handles are divided by the layer's size: the gradient ends at x = 10 in a box 10 wide, which
    // gives 1. The width handle lies across the gradient at the same length, so its y is also
    // 10/10 = 1.
    EXPECT_NEAR(g.from.x, 0, 1e-9);
    EXPECT_NEAR(g.to.x, 1, 1e-9);
    EXPECT_NEAR(g.width.y, 1, 1e-9);
    ASSERT_EQ(g.stops.size(), 2u);
    // The stop's opacity ends up in the alpha of its colour, not in the paint's opacity.
    EXPECT_FLOAT_EQ(g.stops[1].color.a, 0.25f);
}

TEST(SvgImportLayersTest, RepeatSpreadRepeatsStopsAndLongRepeatsFallBackToOnePeriod) {
    std::vector<ColorStop> stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    // One period is 2.5 long in a box 10 wide, so four periods cover it: 4 * 2 stops = 8. The
    // second period starts at 2.5/10 = 0.25, and the end handle moves out to 10/10 = 1.
    auto g = build_gradient(false, {0, 0}, {2.5, 0}, {0, 2.5}, stops, SpreadMethod::reflect, 10, 10);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->stops.size(), 8u);
    EXPECT_FLOAT_EQ(g->stops[2].position, 0.25f);
    EXPECT_EQ(g->stops[2].color, stops[1].color);  // the second period runs backwards
    EXPECT_NEAR(g->to.x, 1, 1e-9);
    // A period of 0.1 would need 100 repeats and 200 stops, so just the two original stops are
    // kept.
    auto many = build_gradient(false, {0, 0}, {0.1, 0}, {0, 0.1}, stops, SpreadMethod::repeat, 10, 10);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->stops.size(), 2u);
}

// The offset is folded into the list because the result has no offset of its own. The pattern 4, 2
// has a period of 6. Offset 1 leaves 3 of the dash, then the gap of 2, then the missing 1 with a
// zero gap that joins it to the next cycle. Offset 5 starts inside the gap, which takes a
// zero-length dash first; -1 is the same place, and 6 is a full period. Round caps would paint
// that zero dash as a dot, so the list then stays unrotated.
TEST(SvgImportLayersTest, DashOffsetRotatesTheDashList) {
    struct Case {
        double offset;
        LineCap cap;
        std::vector<double> want;
    };
    const Case cases[] = {
        {1, LineCap::butt, {3, 2, 1, 0}}, {5, LineCap::butt, {0, 1, 4, 1}},  {5, LineCap::round, {4, 2}},
        {6, LineCap::butt, {4, 2}},       {-1, LineCap::butt, {0, 1, 4, 1}},
    };
    for (const auto& c : cases) {
        Stroke s;
        s.dash_array = {4, 2};
        s.dash_offset = c.offset;
        s.cap = c.cap;
        EXPECT_EQ(import_stroke(s, 1).dashes, c.want) << c.offset;
    }
    Stroke wide;
    wide.width = 2;
    // The second argument scales the stroke: 2 * 1.5 = 3.
    auto props = import_stroke(wide, 1.5);
    EXPECT_EQ(props.weight, 3);
    EXPECT_EQ(props.align, StrokeAlign::center);
}

TEST(SvgImportLayersTest, LayerNamesDecodeLatinEscapesOnly) {
    // An escape needs _x, hex digits and a closing underscore. E9 becomes two UTF-8 bytes, the
    // control character 1F stays as written, and a sign is not accepted as a digit. In _x5F_x41_
    // the first escape consumes the underscore that the second would need, and decoded output
    // isn't scanned again. An empty id yields the fallback name.
    const std::pair<const char*, const char*> cases[] = {
        {"Layer_x5F_1", "Layer_1"}, {"Fill_x20_Blue", "Fill Blue"},
        {"a_xE9_", "a\xC3\xA9"},    {"x_x1F_y", "x_x1F_y"},
        {"x_x+1_", "x_x+1_"},       {"_x41", "_x41"},
        {"_x5F_x41_", "_x41_"},     {"", "Default"},
    };
    for (const auto& [id, want] : cases)
        EXPECT_EQ(layer_name_from_id(id, "Default"), want) << id;
}

TEST(SvgImportLayersTest, ImageKeyCollisionNeverReplacesTheStoredPicture) {
    Document doc = new_document("d");
    std::string a = store_import_image(doc, "first", 2, 3);
    // Storing equal bytes again reuses the entry and returns its key.
    EXPECT_EQ(store_import_image(doc, "first", 2, 3), a);
    // Put other bytes under the first key, as a crafted collision would.
    StoredImage* entry = doc.images.mutate(a);
    ASSERT_NE(entry, nullptr);
    entry->bytes = std::make_shared<const ImageBytes>(ImageBytes{'x'});
    // The bytes under the first key no longer match, so a key match alone must not count as the
    // same picture; a second key is needed.
    std::string b = store_import_image(doc, "first", 2, 3);
    EXPECT_NE(b, a);
    // Size 1 is the planted byte, so the existing entry was left alone.
    EXPECT_EQ(doc.images.find(a)->bytes->size(), 1u);
}

TEST(SvgImportLayersTest, LayerLimitIsKeptWithOneNote) {
    std::string body;
    // Ten more than the limit named in the note, to show that several dropped layers still produce
    // a single note.
    for (int i = 0; i < 100'010; ++i)
        body += "<rect width='1' height='1'/>";
    Imported im(body);
    EXPECT_EQ(im.children(im.frame).size(), kMaxImportedLayers);
    EXPECT_EQ(im.notes, std::vector<std::string>{"more than 100000 layers: the rest was left out"});
}

// An external entity is never loaded; where one was referenced its text is missing, and the import says
// so once. Declared and unused, or internal, it costs no note.
TEST(SvgImportLayersTest, RefusedExternalEntitiesAreNoted) {
    const std::string external = "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/hostname'>]>";
    // The entity is referenced twice, yet one note is expected.
    const std::string text = "<text x='1' y='20'>a&x;b&x;</text>";
    const std::string inner =
        external + "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" + text + "</svg>";
    // Puts the same entity in an SVG embedded as a data URI, so the note has to come up from the
    // inner drawing to the outer result.
    const std::string nested =
        "<image width='10' height='10' href='data:image/svg+xml;base64," + base::base64_encode(inner) + "'/>";
    const std::string svg_open = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>";
    const std::vector<std::string> noted = {"external entities were not loaded"};
    // The second case uses a parameter entity, which is expanded inside the doctype and never
    // appears in the drawing. The last two must stay quiet: one declares an external entity
    // without using it, the other uses an internal one.
    const struct {
        std::string markup;
        std::vector<std::string> notes;
    } cases[] = {
        {external + svg_open + text + "</svg>", noted},
        {"<!DOCTYPE svg [<!ENTITY % p SYSTEM 'file:///etc/hostname'> %p;]>" + svg_open + "</svg>", noted},
        {svg_open + nested + "</svg>", noted},
        {external + svg_open + "<text x='1' y='20'>ab</text></svg>", {}},
        {"<!DOCTYPE svg [<!ENTITY x 'in'>]>" + svg_open + "<text x='1' y='20'>a&x;b</text></svg>", {}},
    };
    for (const auto& c : cases) {
        Document doc = new_document("d");
        const NodeId page = add_page(doc, "Page 1");
        auto r = import_svg(doc, c.markup, page, 0, 0, "Drawing");
        ASSERT_TRUE(r) << c.markup << ": " << r.error();
        EXPECT_EQ(r->notes, c.notes) << c.markup;
    }
}

// Images and uses of other files or addresses are never read; each one left out is named once. Local
// references and embedded data cost no note.
TEST(SvgImportLayersTest, ExternalReferencesAreNamedAsLeftOut) {
    const std::string svg_open =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' "
        "height='20'>";
    auto left_out = [](std::string_view href) {
        return std::string("“") + std::string(href) +
               "” is outside the file and was not read; it was left out";
    };
    // The first case names one picture through both href spellings and expects one note. In the
    // second the use comes first in the markup but its note comes last, so the expected order is
    // not document order.
    const struct {
        std::string body;
        std::vector<std::string> notes;
    } cases[] = {
        {"<image width='10' height='10' xlink:href='images/pic.png'/><image width='5' height='5' "
         "href='images/pic.png'/>",
         {left_out("images/pic.png")}},
        {"<use href='other.svg#shape'/><image width='1' height='1' href='https://example.org/a.jpg'/>",
         {left_out("https://example.org/a.jpg"), left_out("other.svg#shape")}},
        {"<rect id='r' width='1' height='1'/><use href='#r'/>", {}},
    };
    for (const auto& c : cases) {
        Document doc = new_document("d");
        const NodeId page = add_page(doc, "Page 1");
        const std::string markup = svg_open + c.body + "</svg>";
        auto r = import_svg(doc, markup, page, 0, 0, "Drawing");
        ASSERT_TRUE(r) << markup << ": " << r.error();
        EXPECT_EQ(r->notes, c.notes) << markup;
    }
}

// In a switch, a child that asks for a feature not drawn here (scripting, say) is passed over for the next.
TEST(SvgImportLayersTest, RequiredFeaturesNotDrawnHereAreUnsupported) {
    const std::string prefix = "http://www.w3.org/TR/SVG11/feature#";
    // The attribute is a space-separated list in which each entry must be supported, so one
    // unsupported name rejects the child. An empty list and a name without the prefix are rejected
    // too, while a doubled space is harmless.
    const struct {
        std::string features;
        bool first;
    } cases[] = {
        {prefix + "SVGDOM", false},
        {prefix + "Shape " + prefix + "SVGDOM-static", false},
        {"", false},
        {"Shape", false},
        {prefix + "Shape  " + prefix + "BasicStructure", true},
        {prefix + "Gradient", true},
    };
    for (const auto& c : cases) {
        Document doc = new_document("d");
        const NodeId page = add_page(doc, "Page 1");
        const std::string markup =
            "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><switch>"
            "<rect id='first' requiredFeatures='" +
            c.features +
            "' width='5' height='5'/><rect id='second' width='9' height='9'/>"
            "</switch></svg>";
        auto r = import_svg(doc, markup, page, 0, 0, "Drawing");
        ASSERT_TRUE(r) << markup << ": " << r.error();
        std::vector<std::string> names;
        // Searches the whole document, so the check doesn't depend on how deep the chosen child
        // ends up. Finding both names would fail as well as finding neither.
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
            if (it.value().name == "first" || it.value().name == "second") names.push_back(it.value().name);
        EXPECT_EQ(names, std::vector<std::string>{c.first ? "first" : "second"}) << c.features;
    }
}

}  // namespace
}  // namespace brendosta::svg
