#include <gtest/gtest.h>

#include "engine/package_images.h"
#include "engine/reports/result_orders.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

TEST(CommandOrders, CappedPackageImages) {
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

TEST(ResultOrders, FontNames) {
    std::vector<std::string> names = {"abd", " Abc", "ABC ", "\xC3\x89toile", "abc"};
    sort_font_names(names);
    EXPECT_EQ(names, (std::vector<std::string>{" Abc", "ABC ", "abc", "abd", "\xC3\x89toile"}));
    EXPECT_FALSE(font_name_order("Abc", " abc"));
    EXPECT_TRUE(font_name_order("Abc", "abd"));
}

TEST(ResultOrders, DocumentColours) {
    std::vector<DocumentColorEntry> colors = {{{1, 0, 0, 1}, 5}, {{0, 1, 0, 0.2f}, 5}, {{0, 0, 1, 1}, 6}};
    sort_document_colors(colors);
    EXPECT_EQ(colors[0].count, 6u);
    EXPECT_EQ(colors[1].color.g, 1.0f);  // 00FF00 before FF0000
    EXPECT_EQ(colors[2].color.r, 1.0f);
}

}  // namespace
}  // namespace brendosta::engine
