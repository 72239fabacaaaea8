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
        EXPECT_TRUE(r) << (r ? "" : r.error());
        if (!r) return;
        notes = r->notes;
        auto c = node_by_id(doc, r->root_frame)->children;
        EXPECT_EQ(c.size(), 1u);
        if (!c.empty()) layer = node_by_id(doc, c[0]);
    }
    const ImagePaint* image() const {
        if (!layer || layer->fills.size() != 1) return nullptr;
        return model::paint_if<ImagePaint>(&layer->fills[0].kind);
    }
};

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
    EXPECT_DOUBLE_EQ(p->scale, 0.5);
}

// Turned or offset tiles are drawn as one picture of the whole layer; spaced-out pictures are left out.
TEST(SvgPatternImportTest, TilingItCannotReproduceIsLeftOutWithANote) {
    struct Case {
        std::string pattern;
        std::string note;
        bool paint;
    } cases[] = {
        {image_pattern("patternTransform='rotate(30)'"), "", true},
        {image_pattern("", kPng10, 5), "a rotated, skewed or spaced-out pattern was left out", false},
        {image_pattern("x='3'"), "", true},
        {image_pattern("x='10'"), "", true},
    };
    for (const Case& c : cases) {
        Imported im(c.pattern);
        EXPECT_EQ(im.image() != nullptr, c.paint) << c.pattern;
        EXPECT_EQ(im.notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note})
            << c.pattern;
    }
}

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
    EXPECT_EQ(outside.image(), nullptr);
    EXPECT_TRUE(outside.notes.empty());
}

TEST(SvgPatternImportTest, DrawnContentIsRenderedAtTwiceItsScaleOncePerImport) {
    const std::string pattern =
        "<pattern id='p' patternUnits='userSpaceOnUse' width='100' height='50'><rect width='50' height='50' "
        "fill='blue'/><circle cx='75' cy='25' r='20' fill='green'/></pattern>";
    Imported im(pattern, "<rect width='100' height='100' fill='url(#p)'/>");
    const ImagePaint* p = im.image();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->scale_mode, ImageScaleMode::tile);
    EXPECT_DOUBLE_EQ(p->scale, 0.5);
    const auto* entry = im.doc.images.find(p->image);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 200u);
    EXPECT_EQ(entry->height, 100u);

    Imported twice(pattern,
                   "<g><rect width='100' height='100' fill='url(#p)'/><rect width='100' height='100' "
                   "fill='url(#p)'/></g>");
    EXPECT_EQ(twice.doc.images.size(), 1u);
}

}  // namespace
}  // namespace brendosta::svg
