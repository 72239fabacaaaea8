/*
 * Checks how a premultiplied pixmap becomes PNG, JPEG or WebP bytes, and what surrounds the pixels
 * in those files. Most tests build a small pixmap, export it, then read the result back through
 * the image decoder, so the encoder and decoder are exercised together and compared as
 * straight-alpha RGBA. The PNG tests also look at chunk names, order and payloads, since decoded
 * pixels alone would not show them. The rest call the steps under the export directly:
 * unpremultiplying, flattening on white, inserting a chunk and converting to sRGB.
 */
#include "render/codecs/raster_export.h"

#include <gtest/gtest.h>

#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "render/codecs/png_chunks.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Bytes;

// The four bytes are stored as given, so colour channels must already be multiplied by alpha:
// half-transparent red is {128, 0, 0, 128}, not {255, 0, 0, 128}.
Pixmap filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> premultiplied) {
    Pixmap p(w, h);
    for (std::size_t i = 0; i < p.data.size(); i += 4)
        std::copy(premultiplied.begin(), premultiplied.end(),
                  p.data.begin() + static_cast<std::ptrdiff_t>(i));
    return p;
}

// Uses EXPECT with early returns because gtest's ASSERT macros only work in functions returning
// void; a failed open or decode is recorded and yields an empty buffer.
Bytes decoded_rgba(const Bytes& file) {
    auto d = ImageDecoder::open(file);
    EXPECT_TRUE(d.has_value());
    if (!d) return {};
    auto r = d->decode();
    EXPECT_TRUE(r.has_value());
    return r ? raster_to_rgba(*r) : Bytes{};
}

TEST(RasterExport, PngColourChunksFollowIhdr) {
    const Pixmap p = filled(3, 2, {128, 0, 0, 128});
    auto p3 = export_raster(p, model::ExportFormat::png, true);
    ASSERT_TRUE(p3.has_value()) << p3.error();
    auto types = testing::png_chunk_types(*p3);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], "IHDR");
    EXPECT_EQ(types[1], "cICP");
    EXPECT_EQ(testing::png_chunk_data(*p3, "cICP"), (Bytes{0x0C, 0x0D, 0x00, 0x01}));
    auto chunks = read_png_colour_chunks(*p3);
    // The checks run from the outermost wrapper inwards, and && stops at the first empty one, so
    // the double dereference below is reached only with a profile present.
    ASSERT_TRUE(chunks.has_value() && chunks->iccp.has_value() && chunks->iccp->has_value());
    EXPECT_EQ(**chunks->iccp, model::build_icc_profile(model::ColorProfile::displayP3));

    auto srgb = export_raster(p, model::ExportFormat::png, false);
    ASSERT_TRUE(srgb.has_value());
    types = testing::png_chunk_types(*srgb);
    EXPECT_EQ(types[1], "sRGB");
    EXPECT_EQ(testing::png_chunk_data(*srgb, "sRGB"), Bytes{0x00});
    EXPECT_EQ(std::count(types.begin(), types.end(), "iCCP"), 0);

    // Both decode, with straight alpha.
    EXPECT_EQ(decoded_rgba(*srgb), decoded_rgba(*p3));
    // Red comes back as 128 * 255 / 128 = 255, while alpha stays 128.
    const Bytes px = decoded_rgba(*srgb);
    EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), (Bytes{255, 0, 0, 128}));
}

TEST(RasterExport, UnpremultiplyAndWhiteBackground) {
    Pixmap p(3, 1);
    const std::uint8_t px[] = {128, 0, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    std::copy(std::begin(px), std::end(px), p.data.begin());
    const Bytes straight = unpremultiply_pixels(p);
    EXPECT_EQ(straight, (Bytes{255, 0, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
    // Three bytes per pixel remain. At alpha 128 white contributes 255 - 128 = 127 to green and
    // blue; the fully transparent pixel turns white and the opaque one is unchanged.
    EXPECT_EQ(composite_on_white(straight), (Bytes{255, 127, 127, 255, 255, 255, 10, 20, 30}));

    // The encoded JPEG keeps those colours up to compression.
    auto jpg = export_raster(filled(16, 16, {128, 0, 0, 128}), model::ExportFormat::jpg, false);
    ASSERT_TRUE(jpg.has_value());
    const Bytes got = decoded_rgba(*jpg);
    EXPECT_NEAR(got[0], 255, 3);
    EXPECT_NEAR(got[1], 127, 3);
    EXPECT_NEAR(got[2], 127, 3);
    auto white = export_raster(filled(8, 8, {0, 0, 0, 0}), model::ExportFormat::jpg, true);
    ASSERT_TRUE(white.has_value());
    EXPECT_GE(decoded_rgba(*white)[1], 252);
}

TEST(RasterExport, WebpLosslessWithProfile) {
    auto webp = export_raster(filled(5, 4, {128, 0, 0, 128}), model::ExportFormat::webp, true);
    ASSERT_TRUE(webp.has_value()) << webp.error();
    const Bytes got = decoded_rgba(*webp);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{255, 0, 0, 128}));
    auto d = ImageDecoder::open(*webp);
    ASSERT_TRUE(d.has_value());
    auto icc = d->icc_profile();
    ASSERT_TRUE(icc.has_value() && icc->has_value());
    EXPECT_EQ(**icc, model::build_icc_profile(model::ColorProfile::displayP3));

    // The buffer holds exactly 16384 * 4 bytes for one row, so its length matches the dimensions
    // and the width alone is one past the limit.
    auto too_wide = encode_webp_lossless(Bytes(16384 * 4, 0), 16384, 1, std::nullopt);
    ASSERT_FALSE(too_wide.has_value());
    EXPECT_EQ(too_wide.error(), "WebP images are at most 16383 pixels per side");
}

TEST(RasterExport, VectorFormatsAreRefused) {
    const Pixmap p(1, 1);
    EXPECT_EQ(export_raster(p, model::ExportFormat::pdf, false).error(), "PDF is not a pixel format");
    EXPECT_EQ(export_raster(p, model::ExportFormat::svg, false).error(), "SVG is not a pixel format");
}

TEST(RasterExport, InsertPngChunk) {
    const Bytes junk(20, 0xAB);
    // Input that is not a PNG comes back unchanged.
    EXPECT_EQ(insert_png_chunk(junk, {'s', 'R', 'G', 'B'}, Bytes{0}), junk);
    const Bytes png = testing::png_rgba8(1, 1, {1, 2, 3, 4});
    const Bytes out = insert_png_chunk(png, {'t', 'E', 'X', 't'}, Bytes{'a', 0, 'b'});
    EXPECT_EQ(testing::png_chunk_types(out), (std::vector<std::string>{"IHDR", "tEXt", "IDAT", "IEND"}));
    EXPECT_EQ(decoded_rgba(out), (Bytes{1, 2, 3, 4}));  // a correct CRC: libpng keeps reading
}

TEST(RasterExport, ConvertToSrgb) {
    Pixmap p = filled(1, 1, {128, 64, 32, 255});
    const Pixmap before = p;
    convert_pixmap_to_srgb(p, model::ColorProfile::srgb);
    EXPECT_EQ(p, before);
    // Display P3 red is redder than sRGB can show: it clips to sRGB red.
    Pixmap red = filled(1, 1, {255, 0, 0, 255});
    convert_pixmap_to_srgb(red, model::ColorProfile::displayP3);
    EXPECT_EQ(red.data, (std::vector<std::uint8_t>{255, 0, 0, 255}));
    // p still equals before here, as the sRGB call left it alone, so a difference can only come
    // from this conversion.
    convert_pixmap_to_srgb(p, model::ColorProfile::displayP3);
    EXPECT_NE(p, before);
}

}  // namespace
}  // namespace brendosta::render
