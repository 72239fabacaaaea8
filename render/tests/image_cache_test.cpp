#include "render/codecs/image_cache.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <webp/encode.h>

#include "base/tests/allocation_watch.h"

#include "render/codecs/decode_jobs.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decode.h"
#include "render/codecs/image_encoders.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Bytes;

model::StoredImage record_of(std::string id, Bytes bytes, std::uint32_t w = 0, std::uint32_t h = 0) {
    return model::StoredImage{std::move(id), std::make_shared<const model::ImageBytes>(std::move(bytes)), w,
                              h};
}

SharedPixmap tiny(std::uint8_t v) {
    auto p = std::make_shared<Pixmap>(1, 1);
    p->data = {v, v, v, 255};
    return p;
}

TEST(ImageCache, FilterKeys) {
    EXPECT_EQ(filter_key_value(0.1234f), 123);
    EXPECT_EQ(filter_key_value(0.1236f), 124);
    EXPECT_EQ(filter_key_value(-0.0005f), -1);  // half away from zero (the float is just above 0.0005)
    EXPECT_EQ(filter_key_value(std::nanf("")), 0);
    EXPECT_EQ(filter_key_value(1e30f), 2147483647);
    EXPECT_EQ(filter_key_value(-1e30f), -2147483647 - 1);
    model::ImageFilters a, b;
    a.exposure = 0.12341f;
    b.exposure = 0.12344f;
    EXPECT_EQ(make_image_cache_key("h", a, false, 0, false), make_image_cache_key("h", b, false, 0, false));
    EXPECT_EQ(make_image_cache_key("h", a, false, 40, false).level, 12);
}

TEST(ImageCache, LeastRecentlyUsedOutFirst) {
    DecodedImageCache cache;
    auto key = [](int i) { return make_image_cache_key("img" + std::to_string(i), {}, false, 0, false); };
    for (int i = 0; i < 256; ++i)
        cache.insert(key(i), tiny(static_cast<std::uint8_t>(i)));
    EXPECT_EQ(cache.size(), 256u);
    ASSERT_TRUE(cache.lookup(key(0)));  // 0 is now the most recent; 1 the least
    cache.insert(key(256), tiny(0));
    EXPECT_EQ(cache.size(), 256u);
    EXPECT_TRUE(cache.lookup(key(0)));
    EXPECT_FALSE(cache.lookup(key(1)));
    EXPECT_TRUE(cache.lookup(key(2)));
    EXPECT_EQ(cache.bytes(), 256u * 4);
}

TEST(ImageCache, ByteBudget) {
    DecodedImageCache cache(256, 100);
    auto key = [](int i) { return make_image_cache_key("img" + std::to_string(i), {}, false, 0, false); };
    cache.insert(key(0), tiny(1));
    cache.insert(key(1), tiny(2));
    auto big = std::make_shared<Pixmap>(10, 10);  // 400 bytes, more than the whole budget
    cache.insert(key(2), big);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.lookup(key(2)), big);
    cache.insert(key(2), tiny(3));  // replacing gives the bytes back
    EXPECT_EQ(cache.bytes(), 4u);
}

// A 5 × 3 PNG: column x, row y has red 40·x, green 60·y, alpha 255 except where noted.
Bytes five_by_three() {
    Bytes rgba;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(60 * y), 0, 255});
    }
    return testing::png_rgba8(5, 3, rgba);
}

TEST(ImageDecode, BoxReduction) {
    const auto level1 = decode_reduced_image(five_by_three(), false, 1);
    ASSERT_TRUE(level1.has_value());
    EXPECT_EQ(level1->pixmap.width, 3u);
    EXPECT_EQ(level1->pixmap.height, 2u);
    // Top left block: red (0 + 40 + 0 + 40) / 4 = 20, green 30; the last column holds one column only.
    EXPECT_EQ(level1->pixmap.pixel(0, 0)[0], 20);
    EXPECT_EQ(level1->pixmap.pixel(0, 0)[1], 30);
    EXPECT_EQ(level1->pixmap.pixel(2, 0)[0], 160);
    EXPECT_EQ(level1->pixmap.pixel(2, 1)[1], 120);  // last row alone

    const auto one = decode_reduced_image(testing::png_rgba8(1, 1, {9, 9, 9, 255}), false, 12);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->pixmap.width, 1u);

    // Transparent blocks stay colourless; half-transparent pixels do not darken their block.
    Raster r{2, 1, RasterLayout::rgba, {200, 100, 50, 128, 0, 0, 0, 0}};
    Raster reduced = box_reduce_raster(r, 1);
    EXPECT_EQ(reduced.data, (Bytes{200, 100, 50, 64}));
    Raster clear{2, 2, RasterLayout::gray_alpha, {10, 0, 20, 0, 30, 0, 40, 0}};
    EXPECT_EQ(box_reduce_raster(clear, 1).data, (Bytes{0, 0}));
}

// Each reduced pixel straight from its block of the full image.
Raster reference_reduce(const Raster& full, unsigned level) {
    const unsigned ch = layout_channels(full.layout);
    const bool alpha = full.layout == RasterLayout::gray_alpha || full.layout == RasterLayout::rgba;
    const unsigned colours = layout_is_gray(full.layout) ? 1 : 3;
    const std::uint32_t f = 1u << level;
    Raster out{reduced_side(full.width, level), reduced_side(full.height, level), full.layout, {}};
    for (std::uint32_t oy = 0; oy < out.height; ++oy)
        for (std::uint32_t ox = 0; ox < out.width; ++ox) {
            std::uint64_t sa = 0, n = 0, sc[3] = {0, 0, 0};
            for (std::uint32_t y = oy * f; y < std::min(full.height, (oy + 1) * f); ++y)
                for (std::uint32_t x = ox * f; x < std::min(full.width, (ox + 1) * f); ++x) {
                    const std::uint8_t* p = &full.data[(std::size_t{y} * full.width + x) * ch];
                    const unsigned a = alpha ? p[ch - 1] : 255;
                    sa += a;
                    ++n;
                    for (unsigned k = 0; k < colours; ++k)
                        sc[k] += std::uint64_t{p[k]} * a;
                }
            for (unsigned k = 0; k < colours; ++k)
                out.data.push_back(
                    sa == 0 ? 0
                            : static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sc[k] + sa / 2) / sa)));
            if (alpha) out.data.push_back(static_cast<std::uint8_t>((sa + n / 2) / n));
        }
    return out;
}

// A PNG reduced while its rows are read holds only the reduced image, and matches the whole decode
// reduced afterwards, for every colour type, odd sizes and partial last blocks.
TEST(ImageDecode, PngRowsReducedAsTheyAreRead) {
    struct Case {
        int colour_type;
        unsigned channels;
        std::uint32_t width, height;
        unsigned level;
    };
    const Case cases[] = {{0, 1, 17, 9, 1}, {2, 3, 5, 3, 2},   {4, 2, 33, 2, 3},
                          {6, 4, 17, 9, 1}, {6, 4, 64, 31, 5}, {6, 4, 1, 1, 12}};
    for (const Case& c : cases) {
        Bytes samples(std::size_t{c.width} * c.height * c.channels);
        std::uint32_t seed = 12345;
        for (auto& v : samples) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<std::uint8_t>(seed >> 16);
        }
        const Bytes png = testing::make_png(c.width, c.height, 8, c.colour_type, samples);
        const auto full = codecs::png_decode(png, DecodeLimits{}, 0);
        const auto reduced = codecs::png_decode(png, DecodeLimits{}, c.level);
        ASSERT_TRUE(full && reduced) << c.colour_type;
        const Raster want = reference_reduce(*full, c.level);
        EXPECT_EQ(reduced->width, want.width) << c.colour_type << " " << c.width;
        EXPECT_EQ(reduced->height, want.height) << c.colour_type << " " << c.width;
        EXPECT_EQ(reduced->layout, full->layout);
        EXPECT_EQ(reduced->data, want.data) << c.colour_type << " " << c.width << "x" << c.height;
    }
    // A file cut short fails as the whole decode does.
    Bytes samples(64 * 64 * 4, 77);
    Bytes png = testing::make_png(64, 64, 8, 6, samples);
    png.resize(png.size() / 2);
    EXPECT_FALSE(codecs::png_decode(png, DecodeLimits{}, 2));
}

// A still WebP reduced by the library's scaler while it decodes draws the pixels of the whole decode
// reduced afterwards within a few levels (lossy files scale their colour planes before conversion, which
// shows at hard colour edges), lossless and lossy, opaque and with alpha, with partial last blocks. It
// holds less than the whole decode; a lossy opaque one holds a small part of its full-size pixels (the
// library keeps a full-size plane of its own for lossless pixels and alpha).
TEST(ImageDecode, WebpScaledWhileDecoding) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        bool lossy, alpha;
        unsigned level;
        int tolerance;
    };
    const Case cases[] = {
        {"lossless with alpha", 256, 128, false, true, 2, 2},
        {"lossless, partial last blocks", 203, 151, false, true, 1, 2},
        {"lossy opaque", 256, 192, true, false, 3, 12},
        {"lossy with alpha, partial blocks", 210, 97, true, true, 2, 12},
        {"lossless, partial last rows only", 256, 151, false, true, 2, 2},
        {"lossy with alpha, partial last columns only", 203, 128, true, true, 3, 12},
        {"lossy opaque, partial last rows only", 1032, 517, true, false, 3, 12},
        {"less than a block tall, partial columns", 1030, 3, false, true, 2, 2},
        {"large lossy opaque", 1031, 517, true, false, 2, 12},
        {"large lossy with alpha", 1031, 517, true, true, 2, 12},
        {"to one pixel", 64, 64, false, true, 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Smooth ramps with a hard diagonal edge, alpha falling off to the right.
        Bytes rgba(std::size_t{c.width} * c.height * 4);
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x) {
                std::uint8_t* p = &rgba[(std::size_t{y} * c.width + x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 255 / c.width);
                p[1] = static_cast<std::uint8_t>(y * 255 / c.height);
                p[2] = x > y ? 230 : 20;
                p[3] = c.alpha ? static_cast<std::uint8_t>(255 - x * 200 / c.width) : 255;
            }
        Bytes file;
        if (c.lossy) {
            std::uint8_t* out = nullptr;
            const std::size_t n =
                WebPEncodeRGBA(rgba.data(), int(c.width), int(c.height), int(c.width * 4), 90, &out);
            ASSERT_GT(n, 0u);
            file.assign(out, out + n);
            WebPFree(out);
        } else {
            auto encoded = encode_webp_lossless(rgba, c.width, c.height, std::nullopt);
            ASSERT_TRUE(encoded.has_value());
            file = std::move(*encoded);
        }
        std::optional<codecs::Result<Raster>> whole;
        const auto whole_watch = brendosta::testing::watch_allocations(
            [&] { whole.emplace(codecs::webp_decode(file, DecodeLimits{}, 0)); });
        const codecs::Result<Raster>& full = *whole;
        std::optional<codecs::Result<Raster>> scaled;
        const auto watch = brendosta::testing::watch_allocations(
            [&] { scaled.emplace(codecs::webp_decode(file, DecodeLimits{}, c.level)); });
        ASSERT_TRUE(full && *scaled);
        const Raster want = reference_reduce(*full, c.level);
        const Raster& got = **scaled;
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        ASSERT_EQ(got.layout, RasterLayout::rgba);
        // Compared as drawn: colour premultiplied by alpha.
        int worst = 0;
        double sum = 0;
        for (std::size_t i = 0; i < want.data.size(); i += 4) {
            const int wa = want.data[i + 3], ga = got.data[i + 3];
            worst = std::max(worst, std::abs(wa - ga));
            sum += std::abs(wa - ga);
            for (int k = 0; k < 3; ++k) {
                const int d = std::abs(want.data[i + k] * wa / 255 - got.data[i + k] * ga / 255);
                worst = std::max(worst, d);
                sum += d;
            }
        }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_LT(sum / double(want.data.size()), 1.0);  // away from the edge, the same
        // An image less than one block wide or tall is one strip of partial blocks: decoded whole.
        if (watch && whole_watch && (c.width >> c.level) > 0 && (c.height >> c.level) > 0) {
            EXPECT_LT(watch->peak_bytes, whole_watch->peak_bytes);
            if (c.lossy && !c.alpha && c.width > 1000) EXPECT_LT(watch->peak_bytes, full->data.size() / 4);
        }
    }
    // Damaged pixel data fails as the whole decode does.
    auto encoded = encode_webp_lossless(Bytes(64 * 64 * 4, 77), 64, 64, std::nullopt);
    ASSERT_TRUE(encoded.has_value());
    Bytes cut = *encoded;
    cut.resize(cut.size() - 8);
    EXPECT_EQ(codecs::webp_decode(cut, DecodeLimits{}, 0).has_value(),
              codecs::webp_decode(cut, DecodeLimits{}, 2).has_value());
}

TEST(ImageDecode, Filters) {
    Pixmap p(2, 1);
    p.data = {50, 50, 50, 255, 60, 60, 60, 255};
    model::ImageFilters f;
    f.exposure = 1;
    Pixmap exposed = p;
    apply_image_filters(exposed, f);
    EXPECT_EQ(exposed.pixel(0, 0)[0], 200);  // ×4
    f = {};
    f.contrast = -1;
    Pixmap flat = p;
    apply_image_filters(flat, f);
    EXPECT_EQ(flat.pixel(0, 0)[0], 128);  // 0.5
    EXPECT_EQ(flat.pixel(1, 0)[2], 128);
    // Premultiplied input: half-transparent grey keeps its alpha and is lifted in straight form.
    Pixmap half(1, 1);
    half.data = {25, 25, 25, 128};
    f = {};
    f.exposure = 1;
    apply_image_filters(half, f);
    EXPECT_EQ(half.data[3], 128);
    EXPECT_EQ(half.data[0], 100);
}

TEST(ImageDecode, ProfilesOnDecode) {
    // A colour JPEG with a grey profile is drawn as sRGB: untagged.
    const Bytes rgb(8 * 8 * 3, 100);
    Bytes jpeg = testing::make_gray_jpeg(8, 8, Bytes(64, 100), testing::gray_profile());
    auto gray = decode_full_image(jpeg, false);
    ASSERT_TRUE(gray.has_value());
    EXPECT_FALSE(gray->untagged);
    const Bytes colour_with_gray =
        testing::png_rgba8(1, 1, {100, 50, 25, 255}, {testing::iccp_chunk(testing::gray_profile())});
    auto colour = decode_full_image(colour_with_gray, false);
    ASSERT_TRUE(colour.has_value());
    EXPECT_TRUE(colour->untagged);
    EXPECT_EQ(colour->pixmap.data, (std::vector<std::uint8_t>{100, 50, 25, 255}));

    // A grey image with an RGB profile is not converted either.
    const Bytes gray_with_rgb = testing::make_png(
        1, 1, 8, 0, {90}, {testing::iccp_chunk(testing::srgb_profile_with_descriptions({{"en", "s"}}))});
    auto gray_rgb = decode_full_image(gray_with_rgb, false);
    ASSERT_TRUE(gray_rgb.has_value());
    EXPECT_TRUE(gray_rgb->untagged);

    // An sRGB-tagged image decoded for a Display P3 render moves into P3 (less saturated numbers).
    const Bytes tagged =
        testing::png_rgba8(1, 1, {255, 0, 0, 255},
                           {testing::iccp_chunk(testing::srgb_profile_with_descriptions({{"en", "s"}}))});
    auto p3 = decode_full_image(tagged, true);
    ASSERT_TRUE(p3.has_value());
    EXPECT_FALSE(p3->untagged);
    EXPECT_LT(p3->pixmap.data[0], 255);
    EXPECT_GT(p3->pixmap.data[1], 0);
}

TEST(ImageCache, DecodeImageVariants) {
    const model::StoredImage rec = record_of("variants", five_by_three(), 5, 3);
    const model::ImageFilters none;
    SharedPixmap base = decode_image(rec.id, &rec, none, false, 0, false);
    ASSERT_TRUE(base);
    auto plain = decode_full_image(*rec.bytes, false);
    EXPECT_EQ(*base, plain->pixmap);  // zero filters are the same as none

    const std::uint64_t decodes = image_decode_count();
    SharedPixmap padded = decode_image(rec.id, &rec, none, false, 0, true);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->width, 7u);
    EXPECT_EQ(padded->pixel(0, 0)[3], 0);
    EXPECT_EQ(padded->pixel(1, 1)[3], 255);
    SharedPixmap coarse = decode_image(rec.id, nullptr, none, false, 1, false);  // from the cached level 0
    ASSERT_TRUE(coarse);
    EXPECT_EQ(coarse->width, 3u);
    EXPECT_EQ(image_decode_count(), decodes);  // no decode for either

    // Missing from the store and the cache: none.
    EXPECT_FALSE(decode_image("nowhere", nullptr, none, false, 0, false));
}

TEST(ImageCache, OversizedImagesAreNotCached) {
    const model::StoredImage rec = record_of("wide", testing::make_png(16385, 1, 8, 0, {}));
    const std::uint64_t before = image_decode_count();
    EXPECT_FALSE(decode_image(rec.id, &rec, {}, false, 0, false));
    EXPECT_FALSE(decode_image(rec.id, &rec, {}, false, 0, false));
    EXPECT_EQ(image_decode_count(), before + 2);  // asked again, decoded again
    EXPECT_EQ(image_pixel_size(rec.id, &rec), (std::pair<std::uint32_t, std::uint32_t>{16385, 1}));
}

TEST(ImageCache, ConcurrentMissesDecodeOnce) {
    Bytes rgba(256 * 256 * 4, 77);
    const model::StoredImage rec = record_of("shared-once", testing::png_rgba8(256, 256, rgba));
    const std::uint64_t before = image_decode_count();
    std::vector<std::thread> threads;
    std::atomic<int> got{0};
    for (int i = 0; i < 10; ++i) {
        threads.emplace_back([&] {
            if (decode_image(rec.id, &rec, {}, false, 0, false)) ++got;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(got.load(), 10);
    EXPECT_EQ(image_decode_count(), before + 1);
}

TEST(DecodeJobs, DistinctMissingKeysOnly) {
    const model::StoredImage a = record_of("job-a", testing::png_rgba8(2, 2, Bytes(16, 5)));
    const model::StoredImage b = record_of("job-b", testing::png_rgba8(2, 2, Bytes(16, 6)));
    DecodeJobList list;
    for (int i = 0; i < 10; ++i)
        list.add(make_image_cache_key(a.id, {}, false, 0, false), &a, {});
    EXPECT_EQ(list.size(), 1u);
    const std::uint64_t before = image_decode_count();
    run_decode_jobs(list.jobs(), 4);  // one job: left to drawing
    EXPECT_EQ(image_decode_count(), before);

    list.add(make_image_cache_key(b.id, {}, false, 0, false), &b, {});
    run_decode_jobs(list.jobs(), 4);
    EXPECT_EQ(image_decode_count(), before + 2);
    EXPECT_TRUE(image_cache_lookup(make_image_cache_key(a.id, {}, false, 0, false)));
    DecodeJobList again;
    EXPECT_FALSE(again.add(make_image_cache_key(b.id, {}, false, 0, false), &b, {}));  // cached now
}

TEST(ImageCache, ProfileNames) {
    const model::StoredImage rec =
        record_of("named", testing::png_rgba8(1, 1, {1, 2, 3, 255}, {testing::gama_chunk(45910)}));
    EXPECT_EQ(embedded_profile_name(rec.id, &rec), "Gamma 2.18");
    EXPECT_EQ(embedded_profile_name(rec.id, nullptr), "Gamma 2.18");  // remembered
    EXPECT_EQ(embedded_profile_name("unknown", nullptr), std::nullopt);
    const model::StoredImage plain = record_of("plain", testing::make_bmp(1, 1, {1, 2, 3}));
    EXPECT_EQ(embedded_profile_name(plain.id, &plain), std::nullopt);
}

}  // namespace
}  // namespace brendosta::render
