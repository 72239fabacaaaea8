// Writes the seed corpora of the image fuzz targets (fuzz/corpus/image_*) when PELTO_WRITE_FUZZ_SEEDS
// names the corpus folder; otherwise only checks that every seed is small enough for the fuzzer.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "model/colour_profile.h"
#include "render/codecs/image_encoders.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Bytes;

// Pairs each corpus folder with its seeds, as file name and content. Everything is built in memory
// from fixed values, so repeated runs start from the same pixels.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, Bytes>>>> seeds() {
    Bytes rgba(4 * 3 * 4);
    // The product wraps at 256, giving varied bytes without a random source: byte 6 is 222, byte 7
    // is 259 - 256 = 3.
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 37);
    const Bytes p3 = model::build_icc_profile(model::ColorProfile::displayP3);
    const Bytes gray_icc = testing::gray_profile();
    const Bytes rgb(8 * 8 * 3, 90);
    const std::array<std::uint32_t, 8> chrm = {31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000};
    const std::vector<std::array<std::uint8_t, 3>> palette = {
        {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Each frame lists one palette index per pixel of its own rectangle: 6 for 3 x 2, 2 for 2 x 1
    // and 1 for 1 x 1. The later two cover just part of the 3 x 2 canvas.
    const Bytes gif = testing::make_gif(3, 2, palette,
                                        {{0, 0, 3, 2, {1, 2, 3, 1, 2, 3}, 5, 1, -1},
                                         {1, 0, 2, 1, {0, 2}, 0, 2, 0},
                                         {0, 1, 1, 1, {3}, 3, 3, -1}});
    // Sample buffers have to match the stated dimensions: grey16 needs 2 x 2 x 2 bytes = 8, cmyk 8
    // x 8 x 4 = 256, the BMP 3 x 2 x 3 = 18. The encoder results are dereferenced unchecked, so an
    // encoder that fails here breaks the test instead of leaving out a seed.
    return {
        {"image_png",
         {{"rgba", testing::png_rgba8(4, 3, rgba)},
          {"grey16", testing::make_png(2, 2, 16, 0, Bytes(8, 0x80))},
          {"palette",
           testing::make_png(2, 1, 8, 3, {0, 1}, {{"PLTE", {255, 0, 0, 0, 0, 255}}, {"tRNS", {0}}})},
          {"p3", testing::png_rgba8(1, 1, {1, 2, 3, 4}, {testing::iccp_chunk(p3)})}}},
        {"image_jpeg",
         {{"rgb", *encode_jpeg_rgb(rgb, 8, 8, 80, std::nullopt)},
          {"grey_icc", testing::make_gray_jpeg(8, 8, Bytes(64, 70), gray_icc)},
          {"cmyk", testing::make_cmyk_jpeg(8, 8, Bytes(256, 40))}}},
        {"image_webp",
         {{"lossless", *encode_webp_lossless(rgba, 4, 3, std::nullopt)},
          {"icc", *encode_webp_lossless(rgba, 4, 3, p3)}}},
        {"image_gif", {{"frames", gif}}},
        {"image_tiff",
         {{"rgba", testing::make_tiff(2, 2, Bytes(16, 200), false)},
          {"grey_icc", testing::make_tiff(2, 2, Bytes(4, 60), true, gray_icc)}}},
        {"image_bmp", {{"rgb", testing::make_bmp(3, 2, Bytes(18, 120))}}},
        {"image_profile",
         {{"p3_png", testing::png_rgba8(1, 1, {1, 2, 3, 4}, {testing::iccp_chunk(p3)})},
          {"gamma_png",
           testing::png_rgba8(1, 1, {1, 2, 3, 4}, {testing::gama_chunk(45910), testing::chrm_chunk(chrm)})},
          {"srgb_png", testing::png_rgba8(1, 1, {1, 2, 3, 4}, {testing::srgb_chunk()})},
          {"p3_icc", p3},
          {"grey_icc", gray_icc},
          {"mluc_icc", testing::srgb_profile_with_descriptions({{"de", "Deutsch"}, {"en", "English"}})}}},
    };
}

// With the variable unset, root is null and nothing touches the disk. Otherwise each seed lands in
// root/target/name, replacing a file of that name.
TEST(FuzzSeeds, WrittenOnRequest) {
    const char* root = std::getenv("PELTO_WRITE_FUZZ_SEEDS");
    for (const auto& [target, files] : seeds()) {
        for (const auto& [name, bytes] : files) {
            // This comes before the null check so that sizes are tested in both modes. As an
            // EXPECT it lets the loop go on, so one run reports every seed that is too large.
            EXPECT_LE(bytes.size(), 4096u) << target << "/" << name << " is over the fuzzer's input size";
            if (root == nullptr) continue;
            const auto dir = std::filesystem::path(root) / target;
            // Does nothing when the folder already exists, so it can run again for each file of a
            // target.
            std::filesystem::create_directories(dir);
            // Binary mode keeps newline bytes inside the image data from being translated on
            // Windows. The temporary stream is flushed and closed at the end of the statement.
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
}

}  // namespace
}  // namespace brendosta::render
