#include "render/codecs/image_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "base/tests/allocation_watch.h"
#include "render/codecs/gif_frames.h"
#include "render/codecs/image_encoders.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Bytes;

// Decodes at full size and returns RGBA.
Bytes decode_rgba(const Bytes& file, RasterLayout* layout = nullptr) {
    auto d = ImageDecoder::open(file);
    EXPECT_TRUE(d.has_value()) << (d ? "" : d.error());
    if (!d) return {};
    auto r = d->decode();
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    if (!r) return {};
    if (layout) *layout = r->layout;
    return raster_to_rgba(*r);
}

// A PNG whose header claims another size (the data stays that of the small image).
Bytes with_png_size(Bytes png, std::uint32_t w, std::uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    const uLong crc = crc32(0L, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

const Bytes kRgba2x2 = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};

TEST(ImageDecoder, GuessesFormatsFromLeadingBytes) {
    EXPECT_EQ(guess_image_format(testing::png_rgba8(1, 1, {0, 0, 0, 0})), ImageFormat::png);
    EXPECT_EQ(guess_image_format(Bytes{0xFF, 0xD8, 0xFF, 0xE0}), ImageFormat::jpeg);
    EXPECT_EQ(guess_image_format(Bytes{'G', 'I', 'F', '8', '9', 'a'}), ImageFormat::gif);
    EXPECT_EQ(guess_image_format(Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}),
              ImageFormat::webp);
    EXPECT_EQ(guess_image_format(Bytes{'I', 'I', 42, 0}), ImageFormat::tiff);
    EXPECT_EQ(guess_image_format(Bytes{'M', 'M', 0, 42}), ImageFormat::tiff);
    EXPECT_EQ(guess_image_format(Bytes{'B', 'M', 0}), ImageFormat::bmp);
    EXPECT_EQ(guess_image_format(Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'}), std::nullopt);
    EXPECT_EQ(guess_image_format(Bytes{}), std::nullopt);
}

TEST(ImageDecoder, LosslessFormatsRoundTrip) {
    const Bytes png = testing::png_rgba8(2, 2, kRgba2x2);
    EXPECT_EQ(decode_rgba(png), kRgba2x2);

    auto webp = encode_webp_lossless(kRgba2x2, 2, 2, std::nullopt);
    ASSERT_TRUE(webp.has_value()) << webp.error();
    Bytes got = decode_rgba(*webp);
    ASSERT_EQ(got.size(), 16u);
    // Lossless WebP may change the colour under alpha 0; every visible pixel is exact.
    for (int i = 0; i < 4; ++i) {
        if (kRgba2x2[i * 4 + 3] == 0) continue;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(got[i * 4 + k], kRgba2x2[i * 4 + k]) << i << " " << k;
    }

    // TIFF: alpha 0 and 255 only, libtiff premultiplies on the way.
    const Bytes opaque = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 10, 20, 30, 255};
    EXPECT_EQ(decode_rgba(testing::make_tiff(2, 2, opaque, false)), opaque);

    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 1, 2, 3, 200, 100, 50};
    const Bytes expect = {255, 0,  0,  255, 0, 255, 0, 255, 0,   0,   255, 255,
                          10,  20, 30, 255, 1, 2,   3, 255, 200, 100, 50,  255};
    RasterLayout layout;
    EXPECT_EQ(decode_rgba(testing::make_bmp(3, 2, rgb), &layout), expect);
    EXPECT_EQ(layout, RasterLayout::rgb);
}

TEST(ImageDecoder, PngLayoutsAndDepths) {
    struct Case {
        const char* what;
        int depth, colour;
        Bytes samples;
        RasterLayout layout;
        Bytes rgba;  // of the first pixel
    };
    const Case cases[] = {
        {"16-bit RGBA scaled to 8",
         16,
         6,
         {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF},
         RasterLayout::rgba,
         {255, 128, 0, 255}},
        {"grey stays grey", 8, 0, {77}, RasterLayout::gray, {77, 77, 77, 255}},
        {"1-bit grey expanded", 1, 0, {0x80}, RasterLayout::gray, {255, 255, 255, 255}},
        {"grey with alpha", 8, 4, {90, 40}, RasterLayout::gray_alpha, {90, 90, 90, 40}},
    };
    for (const Case& c : cases) {
        RasterLayout layout;
        const Bytes got = decode_rgba(testing::make_png(1, 1, c.depth, c.colour, c.samples), &layout);
        EXPECT_EQ(layout, c.layout) << c.what;
        EXPECT_EQ(got, c.rgba) << c.what;
    }
}

TEST(ImageDecoder, PngPaletteWithTransparency) {
    const Bytes file =
        testing::make_png(2, 1, 8, 3, {0, 1}, {{"PLTE", {255, 0, 0, 0, 0, 255}}, {"tRNS", {0}}});
    EXPECT_EQ(decode_rgba(file), (Bytes{255, 0, 0, 0, 0, 0, 255, 255}));
}

TEST(ImageDecoder, JpegColourGreyAndCmyk) {
    Bytes rgb(8 * 8 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 100;
        rgb[i + 2] = 50;
    }
    auto jpg = encode_jpeg_rgb(rgb, 8, 8, 95, std::nullopt);
    ASSERT_TRUE(jpg.has_value());
    RasterLayout layout;
    Bytes got = decode_rgba(*jpg, &layout);
    EXPECT_EQ(layout, RasterLayout::rgba);
    EXPECT_NEAR(got[0], 200, 3);
    EXPECT_NEAR(got[1], 100, 3);
    EXPECT_NEAR(got[2], 50, 3);
    EXPECT_EQ(got[3], 255);

    got = decode_rgba(testing::make_gray_jpeg(8, 8, Bytes(64, 120), std::nullopt), &layout);
    EXPECT_EQ(layout, RasterLayout::gray);
    EXPECT_NEAR(got[0], 120, 2);

    // Adobe CMYK stores inverted ink: full cyan, no black → (0, 255, 255).
    Bytes cmyk;
    for (int i = 0; i < 64; ++i)
        cmyk.insert(cmyk.end(), {0, 255, 255, 255});
    got = decode_rgba(testing::make_cmyk_jpeg(8, 8, cmyk), &layout);
    EXPECT_EQ(layout, RasterLayout::rgb);
    EXPECT_NEAR(got[0], 0, 3);
    EXPECT_NEAR(got[1], 255, 3);
    EXPECT_NEAR(got[2], 255, 3);
}

TEST(ImageDecoder, JpegScalesWhileDecoding) {
    Bytes rgb(40 * 24 * 3, 128);
    auto jpg = encode_jpeg_rgb(rgb, 40, 24, 90, std::nullopt);
    ASSERT_TRUE(jpg.has_value());
    auto d = ImageDecoder::open(*jpg);
    ASSERT_TRUE(d.has_value());
    auto r = d->decode(2);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->width, 10u);
    EXPECT_EQ(r->height, 6u);
}

TEST(ImageDecoder, LimitsRefuseBeforeDecoding) {
    const Bytes wide = testing::make_png(16385, 1, 8, 0, {});
    EXPECT_FALSE(ImageDecoder::open(wide).has_value());
    ASSERT_TRUE(probe_image_header(wide).has_value());
    EXPECT_EQ(probe_image_header(wide)->width, 16385u);
    EXPECT_TRUE(ImageDecoder::open(testing::make_png(16384, 1, 8, 0, {})).has_value());

    // 12,000² RGBA needs 576,000,000 bytes: over 512 MiB, refused from the header alone (the data is
    // a few bytes and would not decode anyway).
    const Bytes big = with_png_size(testing::png_rgba8(1, 1, {1, 2, 3, 4}), 12000, 12000);
    EXPECT_FALSE(ImageDecoder::open(big, DecodeLimits{0, 0, kMaxDecodeBytes}).has_value());
    EXPECT_TRUE(ImageDecoder::open(big, DecodeLimits{0, 0, 1ull << 40}).has_value());
}

// Every format is held to the same limit, the bytes of the decoded RGBA: an image of exactly that size
// opens and decodes in each, one byte less refuses it from the header.
TEST(ImageDecoder, OneDecodeLimitForEveryFormat) {
    constexpr std::uint32_t w = 160, h = 128;  // large enough that no decoder's own buffer is larger
    const Bytes rgba(std::size_t{w} * h * 4, 200);
    const Bytes rgb(std::size_t{w} * h * 3, 90);
    const Bytes gray(std::size_t{w} * h, 70);
    auto webp = encode_webp_lossless(rgba, w, h, std::nullopt);
    ASSERT_TRUE(webp.has_value()) << webp.error();
    auto jpeg = encode_jpeg_rgb(rgb, w, h, 90, std::nullopt);
    ASSERT_TRUE(jpeg.has_value()) << jpeg.error();
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"png", testing::png_rgba8(w, h, rgba)},
        {"gif",
         testing::make_gif(w, h, {{1, 2, 3}, {4, 5, 6}}, {{0, 0, w, h, Bytes(std::size_t{w} * h, 1)}})},
        {"webp", *webp},
        {"jpeg", *jpeg},
        {"grey jpeg", testing::make_gray_jpeg(w, h, gray, std::nullopt)},
        {"tiff", testing::make_tiff(w, h, rgba, false)},
        {"bmp", testing::make_bmp(w, h, rgb)},
    };
    const std::uint64_t rgba_bytes = std::uint64_t{w} * h * 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fits = ImageDecoder::open(c.file, DecodeLimits{0, 0, rgba_bytes});
        ASSERT_TRUE(fits.has_value()) << fits.error();
        auto raster = fits->decode();
        ASSERT_TRUE(raster.has_value()) << raster.error();
        EXPECT_EQ(raster->width, w);
        EXPECT_EQ(raster->height, h);
        auto over = ImageDecoder::open(c.file, DecodeLimits{0, 0, rgba_bytes - 1});
        ASSERT_FALSE(over.has_value());
        EXPECT_EQ(over.error(), "the image needs too much memory to decode");
    }
}

// 11,000² RGBA is 484,000,000 bytes, under 512 MiB: the header of a GIF or a WebP of that size opens
// under the default limits as a PNG's does.
TEST(ImageDecoder, LargeGifAndWebpOpenLikePng) {
    const Bytes png = with_png_size(testing::png_rgba8(1, 1, {1, 2, 3, 4}), 11000, 11000);
    Bytes gif = testing::make_gif(1, 1, {{0, 0, 0}, {9, 9, 9}}, {{0, 0, 1, 1, Bytes{1}}});
    gif[6] = 11000 & 0xFF;  // the logical screen, little-endian
    gif[7] = 11000 >> 8;
    gif[8] = 11000 & 0xFF;
    gif[9] = 11000 >> 8;
    auto webp = encode_webp_lossless(Bytes{1, 2, 3, 255}, 1, 1, std::nullopt);
    ASSERT_TRUE(webp.has_value()) << webp.error();
    // The VP8L header: a signature byte, then width − 1 and height − 1 in 14 bits each.
    Bytes big_webp = *webp;
    ASSERT_EQ(big_webp[20], 0x2F);
    constexpr std::uint32_t side = 11000 - 1;
    const std::uint32_t bits = side | (side << 14) | (std::uint32_t{big_webp[24]} & 0xF0) << 24;
    for (int i = 0; i < 4; ++i)
        big_webp[21 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (const Bytes* file : std::initializer_list<const Bytes*>{&png, &gif, &big_webp}) {
        auto d = ImageDecoder::open(*file);
        ASSERT_TRUE(d.has_value()) << d.error();
        EXPECT_EQ(d->width(), 11000u);
        EXPECT_EQ(d->height(), 11000u);
    }
}

TEST(ImageDecoder, BrokenFilesFailWithoutCrashing) {
    const Bytes png = testing::png_rgba8(2, 2, kRgba2x2);
    auto jpg = encode_jpeg_rgb(Bytes(16 * 16 * 3, 9), 16, 16, 90, std::nullopt);
    const Bytes gif = testing::make_gif(2, 2, {{0, 0, 0}, {255, 255, 255}}, {{0, 0, 2, 2, {0, 1, 1, 0}}});
    for (const Bytes* file : std::initializer_list<const Bytes*>{&png, &*jpg, &gif}) {
        for (std::size_t cut : {file->size() / 2, file->size() - 5}) {
            Bytes part(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(cut));
            if (auto d = ImageDecoder::open(part)) (void)d->decode();
        }
    }
    EXPECT_FALSE(ImageDecoder::open(Bytes{'B', 'M', 1, 2, 3}).has_value());
}

// A PNG with a chunk after its header: `data` is written whole, `declared` its length field (its CRC
// covers the data written).
Bytes with_png_chunk(const Bytes& png, const char* type, const Bytes& data, std::uint32_t declared) {
    Bytes out(png.begin(), png.begin() + 33);  // the signature and IHDR
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(declared >> (24 - 8 * i)));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const uLong crc = crc32(0L, body.data(), static_cast<uInt>(body.size()));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// A chunk whose declared length runs past the end of a small file costs no memory of that size: the
// chunk reader would take its buffer at the declared length before reading the data.
TEST(ImageDecoder, PngChunkPastTheEndTakesNoMemoryOfItsLength) {
    const Bytes png = testing::png_rgba8(2, 2, kRgba2x2);
    struct Case {
        const char* type;
        Bytes data;
    };
    const Case cases[] = {
        {"sPLT", {'p', 0, 8, 0, 0, 0, 0, 0, 0}},
        {"pCAL", {'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"sCAL", {1, '1', 0, '1'}},
        {"eXIf", {'M', 'M', 0, 42, 0, 0, 0, 8}},
    };
    for (const Case& c : cases) {
        // Of its true length, the chunk is read and the image decodes as before.
        const Bytes fits = with_png_chunk(png, c.type, c.data, static_cast<std::uint32_t>(c.data.size()));
        EXPECT_EQ(decode_rgba(fits), kRgba2x2) << c.type;
        const Bytes past = with_png_chunk(png, c.type, c.data, 400'000'000);
        std::optional<std::string> error;
        const auto largest = brendosta::testing::largest_allocation_during([&] {
            auto d = ImageDecoder::open(past);
            if (!d) error = d.error();
        });
        ASSERT_TRUE(error.has_value()) << c.type;
        EXPECT_EQ(*error, "PNG: the PNG file ends early") << c.type;
        if (largest) EXPECT_LT(*largest, std::size_t{1} << 20) << c.type;
    }
}

TEST(GifFrames, CompositesWithDisposal) {
    const std::vector<std::array<std::uint8_t, 3>> palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    // Frame 0 fills red; frame 1 paints the left pixel blue and is cleared to transparent afterwards;
    // frame 2 paints nothing (index 0 is transparent) so it shows what disposal left.
    const Bytes gif = testing::make_gif(
        2, 1, palette,
        {{0, 0, 2, 1, {1, 1}, 10, 1, -1}, {0, 0, 1, 1, {2}, 10, 2, -1}, {0, 0, 2, 1, {0, 0}, 10, 1, 0}});
    auto frames = read_gif_frames(gif, 10, 16384, 1 << 25);
    ASSERT_TRUE(frames.has_value()) << frames.error();
    ASSERT_EQ(frames->frames.size(), 3u);
    EXPECT_TRUE(frames->complete);
    EXPECT_EQ(frames->frames[0].rgba, (Bytes{255, 0, 0, 255, 255, 0, 0, 255}));
    EXPECT_EQ(frames->frames[1].rgba, (Bytes{0, 0, 255, 255, 255, 0, 0, 255}));
    EXPECT_EQ(frames->frames[2].rgba, (Bytes{0, 0, 0, 0, 255, 0, 0, 255}));
    EXPECT_EQ(frames->frames[0].delay_ms, 100u);
}

TEST(GifFrames, RestoresPreviousAndStopsAtTheCap) {
    const std::vector<std::array<std::uint8_t, 3>> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
    const Bytes gif = testing::make_gif(
        1, 1, palette,
        {{0, 0, 1, 1, {1}, 0, 1, -1}, {0, 0, 1, 1, {2}, 0, 3, -1}, {0, 0, 1, 1, {0}, 0, 0, 0}});
    auto frames = read_gif_frames(gif, 10, 16384, 1 << 25);
    ASSERT_TRUE(frames.has_value());
    ASSERT_EQ(frames->frames.size(), 3u);
    EXPECT_EQ(frames->frames[1].rgba, (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(frames->frames[2].rgba, (Bytes{255, 0, 0, 255}));  // restored to before frame 1

    auto capped = read_gif_frames(gif, 2, 16384, 1 << 25);
    ASSERT_TRUE(capped.has_value());
    EXPECT_EQ(capped->frames.size(), 2u);

    EXPECT_FALSE(read_gif_frames(testing::make_gif(20, 20, palette, {{0, 0, 1, 1, {1}}}), 10, 16, 1 << 25));
}

}  // namespace
}  // namespace brendosta::render
