/*
 * Renders documents to PNG thumbnails and reads the size back from the encoded bytes, covering the
 * size limits and the choice of page.
 */
#include "render/thumbnail.h"

#include <gtest/gtest.h>

#include "render/tests/fixtures.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::solid;

// The IHDR chunk starts with width and height, four bytes each, most significant first.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::vector<std::uint8_t>& png) {
    const auto ihdr = testing::png_chunk_data(png, "IHDR");
    EXPECT_TRUE(ihdr && ihdr->size() >= 8);
    // EXPECT_TRUE does not stop the function, so this return keeps the reads below within the
    // chunk.
    if (!ihdr || ihdr->size() < 8) return {0, 0};
    auto be32 = [&](std::size_t i) {
        return std::uint32_t((*ihdr)[i]) << 24 | std::uint32_t((*ihdr)[i + 1]) << 16 |
               std::uint32_t((*ihdr)[i + 2]) << 8 | (*ihdr)[i + 3];
    };
    return {be32(0), be32(4)};
}

TEST(Thumbnail, LongerSideIs400AtMostTwiceTheSize) {
    struct Case {
        double w, h;
        std::uint32_t pw, ph;
    };
    // 1000 by 500 is scaled by 0.4 to 400 by 200. 100 by 50 would need a factor of 4 but stops at
    // 2.
    for (const Case& c : {Case{1000, 500, 400, 200}, Case{100, 50, 200, 100}, Case{0.5, 0.5, 1, 1}}) {
        Doc d;
        d.rect(d.page, -30, 12, c.w, c.h, {solid(1, 0, 0)});
        const auto png = render_thumbnail(d.doc);
        ASSERT_TRUE(png) << c.w;
        EXPECT_EQ(png_size(*png), (std::pair{c.pw, c.ph})) << c.w;
    }
}

TEST(Thumbnail, OnlyTheFirstPageCounts) {
    Doc d;
    EXPECT_FALSE(render_thumbnail(d.doc));  // an empty first page
    const model::NodeId second = model::add_page(d.doc, "Second");
    d.rect(second, 0, 0, 100, 100, {solid(1, 0, 0)});
    EXPECT_FALSE(render_thumbnail(d.doc));
    // 1000 by 250 scales by 0.4; the second page's square has no effect on the size.
    d.rect(d.page, 0, 0, 1000, 250, {solid(1, 0, 0)});
    const auto png = render_thumbnail(d.doc);
    ASSERT_TRUE(png);
    EXPECT_EQ(png_size(*png), (std::pair{400u, 100u}));
}

}  // namespace
}  // namespace brendosta::render
