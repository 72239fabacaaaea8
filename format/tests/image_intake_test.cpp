/*
 * Checks how image bytes are named, measured and stored. The same bytes meet three degrees of
 * strictness: read_image_size returns an error when it can't find a size, probe_image_size keeps
 * the bytes with a size of 0x0, and store_image_bytes refuses them and leaves the document alone.
 * Stored images are keyed by the SHA-256 of their bytes, which is what makes a second store of the
 * same picture harmless.
 */
#include <string>

#include <gtest/gtest.h>

#include "format/image_intake.h"
#include "format/tests/images_fixture.h"

namespace brendosta::format {
namespace {

TEST(ImageIntake, Sha256HexIsSixtyFourLowerCaseDigits) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(is_sha256_hex(sha256_hex("abc")));
    // The length is right and A is a hex digit, so the case alone makes this fail.
    EXPECT_FALSE(is_sha256_hex(std::string(64, 'A')));
}

TEST(ImageIntake, ReadsSizesFromHeaders) {
    struct Case {
        const char* format;
        std::string bytes;
        std::uint32_t w, h;
    };
    // Width and height differ in each case, so swapping them would show. The BMP's negative height
    // marks rows stored from the top down; its size is the absolute value.
    const Case cases[] = {
        {"png", testing_images::png(3, 2), 3, 2},
        {"gif", testing_images::gif(7, 5), 7, 5},
        {"bmp", testing_images::bmp(9, -4), 9, 4},
        {"jpeg", testing_images::jpeg(640, 480), 640, 480},
        {"webp-lossless", testing_images::webp_lossless(100, 50), 100, 50},
        {"tiff", testing_images::tiff(12, 34), 12, 34},
    };
    for (const Case& c : cases) {
        auto size = read_image_size(c.bytes);
        ASSERT_TRUE(size) << c.format << ": " << size.error();
        EXPECT_EQ(size->width, c.w) << c.format;
        EXPECT_EQ(size->height, c.h) << c.format;
    }
    // Twenty bytes end right after the PNG's width, before its height.
    EXPECT_FALSE(read_image_size(testing_images::png(3, 2).substr(0, 20)));
}

TEST(ImageIntake, ProbeNeverFails) {
    model::StoredImage img = probe_image_size(model::ImageBytes{'h', 'i'});
    EXPECT_EQ(img.width, 0u);
    EXPECT_EQ(img.height, 0u);
    ASSERT_TRUE(img.bytes);
    EXPECT_EQ(img.bytes->size(), 2u);
}

TEST(ImageIntake, StoreTakesImagesOnceAndRefusesText) {
    model::Document doc = model::new_document("D");
    const std::string png = testing_images::png(4, 4);
    auto a = store_image_bytes(doc, model::ImageBytes(png.begin(), png.end()));
    auto b = store_image_bytes(doc, model::ImageBytes(png.begin(), png.end()));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->hash, b->hash);
    EXPECT_EQ(a->hash, sha256_hex(png));
    EXPECT_EQ(doc.images.size(), 1u);
    EXPECT_EQ(doc.images.find(a->hash)->width, 4u);

    const std::string text = "just some words";
    auto bad = store_image_bytes(doc, model::ImageBytes(text.begin(), text.end()));
    ASSERT_FALSE(bad);
    EXPECT_EQ(load_error_text(bad.error()),
              "not a valid Pelto file: unsupported image: the image format could not be determined");
    // Still one image: the refused bytes were not added.
    EXPECT_EQ(doc.images.size(), 1u);
}

}  // namespace
}  // namespace brendosta::format
