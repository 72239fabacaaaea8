// Image decoding and raster export beside the libraries' own fastest paths: a 4000 × 3000 JPEG reduced
// to a quarter (our level 2 against libjpeg-turbo's own 1/4 scaling, and djpeg when it is installed),
// 4K PNG export against raw libpng with the same filters and level, lossless WebP export, and
// pre-decoding 32 images on 8 workers against one by one, and a large PNG reduced as its rows are read
// against decoding it whole and reducing it after (time and peak heap).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include "model/colour_profile.h"
#include "render/codecs/decode_jobs.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_cache.h"
#include "render/codecs/image_decode.h"
#include "render/codecs/image_encoders.h"
#include "render/codecs/raster_export.h"

#include "bench/heap_counter.h"

using namespace brendosta;

namespace {

// A photo-like test card: smooth gradients with a little pseudo-random grain.
std::vector<std::uint8_t> test_card(std::uint32_t w, std::uint32_t h, unsigned channels) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * channels);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            std::uint8_t* p = px.data() + (std::size_t{y} * w + x) * channels;
            p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(x * 255 / w) + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(y * 255 / h) + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(
                std::clamp(static_cast<int>((x + y) * 127 / (w + h)) + 64 + grain, 0, 255));
            if (channels == 4) p[3] = static_cast<std::uint8_t>(x < w / 8 ? 128 : 255);
        }
    }
    return px;
}

const std::vector<std::uint8_t>& photo_jpeg(bool with_profile) {
    static const std::vector<std::uint8_t> plain =
        *render::encode_jpeg_rgb(test_card(4000, 3000, 3), 4000, 3000, 90, std::nullopt);
    static const std::vector<std::uint8_t> tagged = *render::encode_jpeg_rgb(
        test_card(4000, 3000, 3), 4000, 3000, 90, model::build_icc_profile(model::ColorProfile::displayP3));
    return with_profile ? tagged : plain;
}

void BM_JpegLevel2(benchmark::State& state) {
    const auto& jpg = photo_jpeg(state.range(0) != 0);
    for (auto _ : state) {
        auto img = render::decode_reduced_image(jpg, false, 2);
        if (!img || img->pixmap.width != 1000) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img);
    }
    state.SetLabel(state.range(0) ? "with Display P3 profile to sRGB" : "untagged");
}
BENCHMARK(BM_JpegLevel2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// libjpeg-turbo's own 1/4 scaled decode to RGB: what djpeg -scale 1/4 does, without the process.
void BM_JpegRawTurboQuarter(benchmark::State& state) {
    const auto& jpg = photo_jpeg(false);
    std::vector<std::uint8_t> out(1000 * 750 * 3);
    for (auto _ : state) {
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_mem_src(&c, jpg.data(), jpg.size());
        jpeg_read_header(&c, TRUE);
        c.scale_num = 1;
        c.scale_denom = 4;
        c.out_color_space = JCS_RGB;
        jpeg_start_decompress(&c);
        while (c.output_scanline < c.output_height) {
            JSAMPROW row = out.data() + std::size_t{c.output_scanline} * c.output_width * 3;
            jpeg_read_scanlines(&c, &row, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_JpegRawTurboQuarter)->Unit(benchmark::kMillisecond);

void BM_JpegDjpegQuarter(benchmark::State& state) {
    if (std::system("command -v djpeg > /dev/null 2>&1") != 0) {
        state.SkipWithError("djpeg is not installed (libjpeg-turbo-progs)");
        return;
    }
    const auto path = std::filesystem::temp_directory_path() / "pelto-bench-photo.jpg";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(photo_jpeg(false).data()),
               static_cast<std::streamsize>(photo_jpeg(false).size()));
    const std::string cmd = "djpeg -scale 1/4 -outfile /dev/null '" + path.string() + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("djpeg failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_JpegDjpegQuarter)->Unit(benchmark::kMillisecond);

render::Pixmap frame_4k() {
    const auto straight = test_card(3840, 2160, 4);
    return *render::premultiply_to_pixmap(straight, 3840, 2160);
}

// Decodes at an eighth of the size, either reduced while read (whole_first false) or whole and then
// reduced, and keeps the peak heap of a decode.
template <class Decode>
void decode_level3(benchmark::State& state, bool whole_first, std::uint32_t width, Decode decode) {
    long long peak = 0;
    for (auto _ : state) {
        bench_heap::reset_peak();
        const long long before = bench_heap::live.load();
        auto raster = decode(whole_first ? 0u : 3u);
        if (raster && whole_first) *raster = render::box_reduce_raster(*raster, 3);
        if (!raster || raster->width != width) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(raster);
        peak = std::max(peak, bench_heap::peak.load() - before);
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

// A 4K frame as PNG, drawn at an eighth of its size: reduced while read (0) or whole, then reduced (1).
void BM_PngLevel3(benchmark::State& state) {
    static const std::vector<std::uint8_t> png =
        *render::export_raster(frame_4k(), model::ExportFormat::png, false);
    const bool whole_first = state.range(0) != 0;
    decode_level3(state, whole_first, 480,
                  [](unsigned level) { return render::codecs::png_decode(png, {}, level); });
    state.SetLabel(whole_first ? "whole, then reduced" : "reduced as read");
}
BENCHMARK(BM_PngLevel3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A lossy photo as WebP drawn at an eighth of its size: reduced by the library's scaler while decoded (0)
// or whole, then reduced (1); sides a multiple of eight (0), neither (1: the partial last column and row
// are decodes of their own) or only the width (2: one decode, reduced down here).
void BM_WebpLevel3(benchmark::State& state) {
    const bool odd = state.range(1) != 0;
    const std::uint32_t w = state.range(1) == 1 ? 4001 : 4000, h = odd ? 3001 : 3000;
    const std::vector<std::uint8_t> rgb = test_card(w, h, 3);
    std::uint8_t* encoded = nullptr;
    const std::size_t n = WebPEncodeRGB(rgb.data(), int(w), int(h), int(w * 3), 85, &encoded);
    const std::vector<std::uint8_t> webp(encoded, encoded + n);
    WebPFree(encoded);
    const bool whole_first = state.range(0) != 0;
    decode_level3(state, whole_first, render::reduced_side(w, 3),
                  [&](unsigned level) { return render::codecs::webp_decode(webp, {}, level); });
    state.SetLabel(std::string(whole_first ? "whole, then reduced" : "reduced as decoded") +
                   (state.range(1) == 1   ? ", partial blocks"
                    : state.range(1) == 2 ? ", partial last rows"
                                          : ""));
}
BENCHMARK(BM_WebpLevel3)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void BM_ExportPng4k(benchmark::State& state) {
    const render::Pixmap p = frame_4k();
    for (auto _ : state) {
        auto bytes = render::export_raster(p, model::ExportFormat::png, false);
        if (!bytes) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ExportPng4k)->Unit(benchmark::kMillisecond);

// Raw libpng on straight pixels already in hand: adaptive filters, zlib level 1.
void BM_RawLibpng4k(benchmark::State& state) {
    const render::Pixmap p = frame_4k();
    const auto straight = render::unpremultiply_pixels(p);
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(
            png, &out,
            [](png_structp s, png_bytep d, png_size_t n) {
                auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(s));
                v->insert(v->end(), d, d + n);
            },
            nullptr);
        png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_compression_level(png, 1);
        std::vector<png_bytep> rows(p.height);
        for (std::uint32_t y = 0; y < p.height; ++y)
            rows[y] = const_cast<png_bytep>(straight.data() + std::size_t{y} * p.width * 4);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RawLibpng4k)->Unit(benchmark::kMillisecond);

void BM_ExportWebp4k(benchmark::State& state) {
    const render::Pixmap p = frame_4k();
    for (auto _ : state) {
        auto bytes = render::export_raster(p, model::ExportFormat::webp, state.range(0) != 0);
        if (!bytes) state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ExportWebp4k)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// 32 different 1024 × 768 JPEGs, decoded into an emptied cache.
void BM_Predecode32(benchmark::State& state) {
    static const std::vector<model::StoredImage> records = [] {
        std::vector<model::StoredImage> out;
        for (int i = 0; i < 32; ++i) {
            auto px = test_card(1024, 768, 3);
            px[0] = static_cast<std::uint8_t>(i);
            auto jpg = render::encode_jpeg_rgb(px, 1024, 768, 85, std::nullopt);
            out.push_back({"bench-" + std::to_string(i),
                           std::make_shared<const model::ImageBytes>(std::move(*jpg)), 1024, 768});
        }
        return out;
    }();
    std::vector<render::DecodeJob> jobs;
    for (const auto& r : records)
        jobs.push_back({render::make_image_cache_key(r.id, {}, false, 0, false), &r, {}});
    const unsigned workers = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        render::decoded_image_cache().clear();
        state.ResumeTiming();
        if (workers == 1) {
            for (const auto& j : jobs)
                benchmark::DoNotOptimize(
                    render::decode_image(j.key.hash, j.record, j.filters, false, 0, false));
        } else {
            render::run_decode_jobs(jobs, workers);
        }
    }
    state.SetLabel(workers == 1 ? "one by one" : "8 workers");
}
BENCHMARK(BM_Predecode32)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
