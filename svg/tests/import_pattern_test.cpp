/*
 * Imports small SVG documents whose shape is filled from a pattern and checks what kind of layer
 * comes out. Imported does the work in its constructor: it wraps pattern and shape in a document,
 * runs import_svg on a fresh Document and picks out the resulting layer, the source layers and the
 * notes. Depending on how the tiles lie and what they hold, the tests expect a tiled or filled
 * image paint, a pattern paint that refers to a source frame, a group of copies under a mask, or a
 * rendered picture with a note.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/document.h"
#include "model/node.h"
#include "model/tree.h"
#include "svg/import_layers.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;

// 10 x 10 and 20 x 20 opaque red pixels.
constexpr const char* kPng10 =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAoAAAAKCAYAAACNMs+9AAAAFElEQVR4nGP4z8DwnxjMMKqQvgoBksPHOas6/"
    "LEAAAAASUVORK5CYII=";
constexpr const char* kPng20 =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAABQAAAAUCAYAAACNiR0NAAAAHklEQVR4nGP4z8Dwn5qYYdTAUQNHDRw1cNTAkWogAPbL"
    "HQ6m4Q56AAAAAElFTkSuQmCC";

struct Imported {
    Document doc = new_document("d");
    std::vector<std::string> notes;
    NodeRecord layer;
    explicit Imported(const std::string& pattern, const std::string& shape =
                                                      "<rect width='100' height='100' "
                                                      "fill='url(#p)'/>") {
        NodeId page = add_page(doc, "Page 1");
        auto r = import_svg(doc,
                            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><defs>" +
                                pattern + "</defs>" + shape + "</svg>",
                            page, 0, 0, "Drawing");
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed import is
        // recorded here and the return below leaves layer unset.
        EXPECT_TRUE(r) << (r ? "" : r.error());
        if (!r) return;
        notes = r->notes;
        std::vector<NodeId> c;
        for (NodeId id : node_by_id(doc, r->root_frame)->children) {
            NodeRecord n = node_by_id(doc, id);
            // The sources layer is set apart so that the count below is one for a single shape,
            // whether or not a pattern paint needed it.
            if (n->name == "Pattern sources")
                sources = n;
            else
                c.push_back(id);
        }
        EXPECT_EQ(c.size(), 1u);
        if (!c.empty()) layer = node_by_id(doc, c[0]);
    }
    NodeRecord sources;  // the layers pattern paints repeat
    const PatternPaint* pattern() const {
        // Null covers a missing layer, no fill, several fills and a fill of another kind. A
        // non-null result points into layer, so the Imported has to outlive it.
        if (!layer || layer->fills.size() != 1) return nullptr;
        return model::paint_if<PatternPaint>(&layer->fills[0].kind);
    }
    const ImagePaint* image() const {
        if (!layer || layer->fills.size() != 1) return nullptr;
        return model::paint_if<ImagePaint>(&layer->fills[0].kind);
    }
};

// The tile is 10 x 10 units whatever the arguments are; size sets how large the image is drawn
// inside it, not its pixels. attrs lands in the pattern's start tag, so it must not repeat
// patternUnits, width or height: a duplicate attribute is malformed XML.
std::string image_pattern(const std::string& attrs, const char* png = kPng10, int size = 10) {
    const std::string s = std::to_string(size);
    return "<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10' " + attrs +
           "><image width='" + s + "' height='" + s + "' href='" + png + "'/></pattern>";
}

TEST(SvgPatternImportTest, LoneImageCoveringItsTileTilesThePictureItself) {
    Imported im(image_pattern(""));
    const ImagePaint* p = im.image();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->scale_mode, ImageScaleMode::tile);
    EXPECT_DOUBLE_EQ(p->scale, 1);
    const auto* entry = im.doc.images.find(p->image);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 10u);
    EXPECT_TRUE(im.notes.empty());
}

TEST(SvgPatternImportTest, TileScaleIsInLayerUnitsPerPixel) {
    // A 20-pixel picture drawn into the 10-unit tile.
    Imported im(image_pattern("", kPng20, 10));
    const ImagePaint* p = im.image();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->scale_mode, ImageScaleMode::tile);
    // 10 units divided by 20 pixels.
    EXPECT_DOUBLE_EQ(p->scale, 0.5);
}

// Tiles that turn, start off the layer's corner or leave room around their picture are copies of the
// tile's content: the picture itself in each, cut to its tile, all cut to the shape; nothing is rendered.
TEST(SvgPatternImportTest, TilesNoPaintHoldsBecomeCopiesOfTheirContent) {
    struct Case {
        std::string pattern;
        // x='10' moves the grid by one whole tile, which puts it back on the layer's corner, so an
        // image paint is still enough. x='3' leaves cut tiles at the left and right edges, and a
        // 5-unit image leaves room in a 10-unit tile.
        bool copies;
    } cases[] = {
        {image_pattern("patternTransform='rotate(30)'"), true},
        {image_pattern("", kPng10, 5), true},
        {image_pattern("x='3'"), true},
        {image_pattern("x='10'"), false},
    };
    for (const Case& c : cases) {
        Imported im(c.pattern);
        ASSERT_TRUE(im.layer) << c.pattern;
        EXPECT_TRUE(im.notes.empty()) << c.pattern;
        EXPECT_EQ(im.doc.images.size(), 1u) << c.pattern;  // the picture, never a rendered raster
        if (!c.copies) {
            EXPECT_NE(im.image(), nullptr) << c.pattern;
            continue;
        }
        EXPECT_TRUE(std::holds_alternative<model::Group>(im.layer->kind)) << c.pattern;
        EXPECT_EQ(im.layer->name, "Pattern");
        // A 100 x 100 shape takes at least 10 x 10 tiles, and the mask comes before them: 100 + 1
        // children. With x='3' the columns start at -7, 3 and so on to 93, which makes 11 x 10
        // copies.
        ASSERT_GE(im.layer->children.size(), 101u) << c.pattern;
        NodeRecord shape = node_by_id(im.doc, im.layer->children[0]);
        EXPECT_TRUE(shape->is_mask && shape->mask_type == model::MaskType::vector);
        // The picture lies within its tile: each copy is the picture alone, with no cut of its own.
        NodeRecord picture = node_by_id(im.doc, im.layer->children[1]);
        ASSERT_EQ(picture->fills.size(), 1u);
        EXPECT_NE(model::paint_if<ImagePaint>(&picture->fills[0].kind), nullptr);
    }
}

// The circle spans x from 6 to 14 in a tile that ends at 10, so a copy needs a mask of its own
// before the ellipse. The x='3' offset forces copies; from the corner, drawn content would become
// a pattern paint.
TEST(SvgPatternImportTest, ContentPastItsTileIsCutInEachCopy) {
    Imported im(
        "<pattern id='p' patternUnits='userSpaceOnUse' x='3' width='10' height='10'><circle cx='10' cy='5' "
        "r='4' fill='blue'/></pattern>");
    ASSERT_TRUE(im.layer);
    ASSERT_GE(im.layer->children.size(), 2u);
    NodeRecord tile = node_by_id(im.doc, im.layer->children[1]);
    ASSERT_EQ(tile->children.size(), 2u);
    EXPECT_TRUE(node_by_id(im.doc, tile->children[0])->is_mask);
    EXPECT_TRUE(std::holds_alternative<model::Ellipse>(node_by_id(im.doc, tile->children[1])->kind));
}

TEST(SvgPatternImportTest, CopiesOfAllPatternsShareOneBound) {
    // 110 copies of one shape each: 100 fills take 22000 layers, past the bound.
    std::string shapes = "<g>";
    for (int i = 0; i < 100; ++i)
        shapes += "<rect width='100' height='100' fill='url(#p)'/>";
    Imported im(image_pattern("x='3'"), shapes + "</g>");
    EXPECT_EQ(im.notes, std::vector<std::string>{"patterns past 20000 layers in all were drawn as pictures"});
    ASSERT_TRUE(im.layer);
    std::size_t pictures = 0, copies = 0;
    for (NodeId id : im.layer->children) {
        // A rectangle with a picture paint keeps its own name, while a group of copies is called
        // Pattern; the comparisons add 0 or 1.
        NodeRecord n = node_by_id(im.doc, id);
        pictures += n->name == "Rectangle";
        copies += n->name == "Pattern";
    }
    // Loose bounds: the point where copies give way to pictures is not pinned down, but every
    // rectangle must end up as one or the other.
    EXPECT_GT(copies, 50u);
    EXPECT_GT(pictures, 5u);
    EXPECT_EQ(copies + pictures, 100u);
}

// The half-unit offset needs 101 columns by 100 rows of 1 x 1 tiles, 10100 copies.
TEST(SvgPatternImportTest, PastAThousandCopiesThePatternIsAPicture) {
    Imported im(
        "<pattern id='p' patternUnits='userSpaceOnUse' x='0.5' width='1' height='1'><rect width='0.5' "
        "height='1' fill='blue'/></pattern>");
    EXPECT_NE(im.image(), nullptr);
    EXPECT_EQ(im.notes, std::vector<std::string>{
                            "a pattern needing more than 1000 copies of its tile was drawn as a picture"});
}

// A tile as large as the 100 x 100 shape appears once, so the paint fills instead of tiling,
// although the picture has just 10 pixels a side.
TEST(SvgPatternImportTest, OneCopyIsFilledAndAPatternOutsideGivesNothing) {
    Imported one(
        "<pattern id='p' patternUnits='userSpaceOnUse' width='100' height='100'><image width='100' "
        "height='100' href='" +
        std::string(kPng10) + "'/></pattern>");
    ASSERT_NE(one.image(), nullptr);
    EXPECT_EQ(one.image()->scale_mode, ImageScaleMode::fill);
    EXPECT_TRUE(one.notes.empty());

    Imported outside(
        "<pattern id='p' patternUnits='userSpaceOnUse' x='0' y='0' width='1000' height='1000'><image "
        "x='500' y='500' width='10' height='10' href='" +
        std::string(kPng10) + "'/></pattern>");
    // The image covers 500 to 510 on both axes and the shape ends at 100, so nothing of it shows.
    // Imported still expects the shape's own layer, now without an image paint.
    EXPECT_EQ(outside.image(), nullptr);
    EXPECT_TRUE(outside.notes.empty());
}

// Drawn content on upright tiles from the layer's corner is a pattern paint: a frame of the tile's size
// holds the content as layers, among sources that draw nothing themselves, one per pattern.
TEST(SvgPatternImportTest, DrawnContentOnCorneredTilesIsAPatternPaintOfOneSource) {
    const std::string pattern =
        "<pattern id='p' patternUnits='userSpaceOnUse' width='100' height='50'><rect width='50' height='50' "
        "fill='blue'/><circle cx='75' cy='25' r='20' fill='green'/></pattern>";
    Imported im(pattern, "<rect width='100' height='100' fill='url(#p)'/>");
    const PatternPaint* p = im.pattern();
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->scale, 1);
    EXPECT_EQ(p->tile, PatternTile::grid);
    EXPECT_TRUE(im.doc.images.empty());
    ASSERT_TRUE(im.sources);
    EXPECT_EQ(im.sources->opacity, 0);
    NodeRecord source = node_by_id(im.doc, p->source);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->parent, im.sources->id);
    EXPECT_TRUE(std::holds_alternative<model::Frame>(source->kind) && source->clip);
    EXPECT_DOUBLE_EQ(source->width, 100);
    EXPECT_DOUBLE_EQ(source->height, 50);
    EXPECT_EQ(source->children.size(), 2u);

    Imported twice(pattern,
                   "<g><rect width='100' height='100' fill='url(#p)'/><rect width='100' height='100' "
                   "fill='url(#p)'/></g>");
    ASSERT_TRUE(twice.sources);
    EXPECT_EQ(twice.sources->children.size(), 1u);

    // A tile drawn at half its size.
    Imported half(
        "<pattern id='p' patternUnits='userSpaceOnUse' width='20' height='20' patternTransform='scale(0.5)'>"
        "<rect width='10' height='10' fill='blue'/></pattern>");
    ASSERT_NE(half.pattern(), nullptr);
    // The scaling goes into the paint, so the 20-unit tile repeats every 10 units.
    EXPECT_DOUBLE_EQ(half.pattern()->scale, 0.5);
}

}  // namespace
}  // namespace brendosta::svg
