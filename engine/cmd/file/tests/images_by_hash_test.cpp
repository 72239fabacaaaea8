/*
 * Looks up image files in a folder by a name or a hex string and checks which inputs find nothing.
 * The fixture gives each test its own folder and deletes it afterwards. Where a name is refused
 * for its form, a file of that name is often written first, so the empty result comes from the
 * check on the name and not from a missing file.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/cmd/file/images_by_hash.h"
#include "geom/path_ops.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

class ImageFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture in one run don't see each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("engine21b-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are
        // written out before the lookup.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir;
};

TEST_F(ImageFolder, ByNameTriesTheBareNameThenTheEndings) {
    write("abc.jpeg", "JPEG");
    // Both files match `both`; the one without an ending wins.
    write("both", "BARE");
    write("both.png", "PNG");
    const std::optional<std::string> folder = dir.string();
    EXPECT_EQ(image_by_hash_name(folder, "abc"), "JPEG");
    EXPECT_EQ(image_by_hash_name(folder, "both"), "BARE");
    EXPECT_EQ(image_by_hash_name(folder, "missing"), std::nullopt);
    EXPECT_EQ(image_by_hash_name(std::nullopt, "abc"), std::nullopt);
    // Names that could leave the folder or are too long find nothing.
    write("a.b", "DOT");
    // The file exists, so it is the dot in the name that is refused.
    EXPECT_EQ(image_by_hash_name(folder, "a.b"), std::nullopt);
    EXPECT_EQ(image_by_hash_name(folder, "../x"), std::nullopt);
    EXPECT_EQ(image_by_hash_name(folder, std::string(129, 'a')), std::nullopt);
    EXPECT_EQ(image_by_hash_name(folder, ""), std::nullopt);
}

TEST_F(ImageFolder, ByHexNeedsHexDigits) {
    write("00aaFF", "HEX");
    write("zz", "NOT");
    EXPECT_EQ(image_by_hash_hex(dir.string(), "00aaFF"), "HEX");
    EXPECT_EQ(image_by_hash_hex(dir.string(), "zz"), std::nullopt);
    EXPECT_EQ(image_by_hash_hex(dir.string(), ""), std::nullopt);
    // Valid hex digits, but no such file.
    EXPECT_EQ(image_by_hash_hex(dir.string(), "abcd"), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
