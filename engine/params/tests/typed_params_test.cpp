/*
 * Checks optional command parameters read into typed values. The outer result tells whether the
 * read succeeded, and the optional inside it whether a value was given.
 */
#include <gtest/gtest.h>

#include "engine/params/typed_params.h"

namespace brendosta::engine {
namespace {

using json::Json;

TEST(TypedParams, MissingAndNullAreAbsentAndBadValuesNameTheKey) {
    // Parameters that are not an object, like the array here, also count as giving no tile.
    for (const Json& params : {Json::object(), Json{{"tile", nullptr}}, Json::array({1})}) {
        auto tile = pattern_tile_param(params);
        ASSERT_TRUE(tile) << params.dump();
        EXPECT_FALSE(*tile);
    }
    EXPECT_EQ(*pattern_tile_param(Json{{"tile", "grid"}}), model::PatternTile::grid);
    // Names are matched by exact letter case, and the error names the command and the key ahead of
    // the reader's own text.
    auto bad = pattern_tile_param(Json{{"tile", "Grid"}});
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().text().starts_with(
        "invalid parameters for `fill.pattern`: `tile`: unknown variant `Grid`"))
        << bad.error().text();

    // A pair needs both numbers; a single one is not repeated for the other axis.
    EXPECT_EQ(*pattern_spacing_param(Json{{"spacing", {4, 8}}}), (std::array<double, 2>{4, 8}));
    auto short_pair = pattern_spacing_param(Json{{"spacing", {4}}});
    ASSERT_FALSE(short_pair);
    EXPECT_TRUE(short_pair.error().text().starts_with(
        "invalid parameters for `fill.pattern`: `spacing`: invalid length"))
        << short_pair.error().text();

    // A single action is not a list of them.
    auto actions =
        optional_actions_param("proto.interaction.add", Json{{"actions", {{"type", "back"}}}}, "actions");
    EXPECT_FALSE(actions);
}

}  // namespace
}  // namespace brendosta::engine
