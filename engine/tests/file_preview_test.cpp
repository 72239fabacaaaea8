/*
 * Checks that read_file_preview yields a scaled image and a page background from an archive, an
 * image alone from a raster file, and nothing from input it can't use. Folder holds the files on
 * disk, and png supplies pictures whose two halves tell whether pixels kept their place.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/file_preview.h"
#include "format/zip.h"
#include "render/codecs/image_encoders.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;

// The name holds only the process id, so two of these alive in one process would share a folder,
// and the first to go would delete it.
struct Folder {
    fs::path top = fs::temp_directory_path() / ("pelto-preview-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(top); }
    ~Folder() { fs::remove_all(top); }
    std::string write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(top / name, std::ios::binary) << bytes;
        return (top / name).string();
    }
};

// A PNG whose left half is red and right half transparent.
std::string png(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w / 2; ++x) {
            // Four bytes per pixel: red and alpha are set, and the rest stays zero.
            rgba[(y * w + x) * 4] = 255;
            rgba[(y * w + x) * 4 + 3] = 255;
        }
    auto bytes = render::encode_png_rgba(rgba, w, h, std::nullopt);
    EXPECT_TRUE(bytes);
    return std::string(bytes->begin(), bytes->end());
}

TEST(FilePreviews, ArchivesAndRasterFilesThroughTheDecoders) {
    Folder folder;
    format::ZipWriter zip;
    ASSERT_TRUE(zip.add("thumbnail.png", {}, png(40, 10)));
    ASSERT_TRUE(zip.add("document.json", {},
                        R"({"pages": [2], "nodes": {"2": {"background": {"r": 0, "g": 1, "b": 0}}}})"));
    const std::string design = folder.write("Plan.pelto", *zip.finish());
    // The limit of 8 applies to the longer side: 40 x 10 shrinks by five to 8 x 2.
    const format::FilePreview p = read_file_preview(design, 8);
    ASSERT_TRUE(p.image);
    EXPECT_EQ(p.image->width, 8u);
    EXPECT_EQ(p.image->height, 2u);
    EXPECT_EQ((std::vector<std::uint8_t>(p.image->rgba.begin(), p.image->rgba.begin() + 4)),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(p.image->rgba[7 * 4 + 3], 0);
    // The colour comes from node 2, the page listed in the document; its missing alpha reads as 1.
    EXPECT_EQ(p.background, (format::PreviewColor{0, 1, 0, 1}));

    // The upper-case extension is still recognised, and a limit of 720 does not enlarge the
    // picture.
    const std::string picture = folder.write("shot.PNG", png(6, 3));
    const format::FilePreview raster = read_file_preview(picture, 720);
    ASSERT_TRUE(raster.image);
    EXPECT_EQ(raster.image->width, 6u);
    EXPECT_FALSE(raster.background);

    // Past 32 MiB a raster file is not read; other kinds, missing files and loose bytes give nothing.
    std::string big = png(6, 3);
    // One byte past 32 MiB. The zeros follow the end of the PNG, so the same picture cut to
    // exactly 32 MiB still decodes, and size alone makes the difference.
    big.resize(33'554'433, '\0');
    const std::string too_big = folder.write("big.png", big);
    EXPECT_TRUE(read_file_thumbnail(folder.write("small.png", big.substr(0, 33'554'432)), 720));
    for (const std::string& path :
         {too_big, folder.write("logo.svg", "<svg/>"), folder.write("bare.pelto", "{\"pages\": []}"),
          (folder.top / "gone.fig").string()}) {
        const format::FilePreview none = read_file_preview(path, 720);
        EXPECT_FALSE(none.image) << path;
        EXPECT_FALSE(none.background) << path;
    }
}

}  // namespace
}  // namespace brendosta::engine
