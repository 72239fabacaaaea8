#include <gtest/gtest.h>

#include "engine/package_images.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(PackageImages, CappedPackageImages) {
    format::ZipWriter w;
    ASSERT_TRUE(w.add("a.png", {}, std::string(100, 'a')));
    ASSERT_TRUE(w.add("b.png", {}, std::string(40, 'b')));
    auto bytes = w.finish();
    ASSERT_TRUE(bytes);
    auto zip = format::ZipReader::open(*bytes);
    ASSERT_TRUE(zip);
    EXPECT_EQ(read_archive_entry_capped(*zip, "a.png", 100)->size(), 100u);
    EXPECT_FALSE(read_archive_entry_capped(*zip, "a.png", 99));
    EXPECT_FALSE(read_archive_entry_capped(*zip, "missing.png", 1000));

    // Once most of the budget is spent, a larger image is skipped and a smaller one still read.
    PackageImageReader reader{120};
    EXPECT_TRUE(reader.read(*zip, "a.png"));
    EXPECT_EQ(reader.remaining, 20u);
    EXPECT_FALSE(reader.read(*zip, "b.png"));
    reader.remaining = 40;
    EXPECT_TRUE(reader.read(*zip, "b.png"));
    EXPECT_EQ(reader.remaining, 0u);
}

}  // namespace
}  // namespace brendosta::engine
