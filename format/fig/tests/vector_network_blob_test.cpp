#include <gtest/gtest.h>

#include <limits>

#include "format/fig/vector_network_blob.h"

namespace brendosta::format::fig {
namespace {

FigVectorNetwork triangle() {
    FigVectorNetwork n;
    n.vertices = {{0, 0, 0}, {10, 0, 2}, {5, 8.5, 0}};
    n.segments = {{0, 0, 1, -1, 0, 1, 0}, {0, 0, 0, 0, 1, 2, 0}, {0, 0, 0, 0, 2, 0, 4}};
    n.regions = {{{{0, 1, 2}}, 3, true}, {{{2}}, 3, false}};
    return n;
}

TEST(FigVectorNetwork, RoundTripAndRegionWords) {
    const auto bytes = encode_vector_network_blob(triangle());
    auto back = decode_vector_network_blob(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, triangle());
    EXPECT_EQ(encode_vector_network_blob(*back), bytes);
    // The first region's word is 7 (style 3, non-zero), the second's 6.
    const std::size_t regions_at = 12 + 12 * 3 + 28 * 3;
    EXPECT_EQ(bytes[regions_at], 7);
    auto with_tail = bytes;
    with_tail.push_back(0xEE);
    EXPECT_EQ(decode_vector_network_blob(with_tail), triangle());
}

TEST(FigVectorNetwork, RefusesWhatDoesNotHold) {
    auto bad_end = triangle();
    bad_end.segments[2].end = 3;
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(bad_end)));
    auto bad_loop = triangle();
    bad_loop.regions[0].loops[0].push_back(3);
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(bad_loop)));
    auto not_finite = triangle();
    not_finite.vertices[1].x = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(not_finite)));

    // Too many vertices, whatever follows.
    std::vector<std::uint8_t> many = {0x41, 0x0D, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // 200,001
    many.resize(12 + 12 * 200001, 0);
    EXPECT_FALSE(decode_vector_network_blob(many));
    EXPECT_FALSE(decode_vector_network_blob(std::vector<std::uint8_t>(11, 0)));

    // 150,000 indices in each of two regions pass the limit together.
    FigVectorNetwork big;
    big.vertices = {{0, 0, 0}};
    big.segments = {{0, 0, 0, 0, 0, 0, 0}};
    big.regions = {{{std::vector<std::uint32_t>(150000, 0)}, 0, false}};
    EXPECT_TRUE(decode_vector_network_blob(encode_vector_network_blob(big)));
    big.regions.push_back(big.regions[0]);
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(big)));
}

}  // namespace
}  // namespace brendosta::format::fig
