// The property applier's key conversion: camelCase keys to snake_case, names under "type" and "kind" kept,
// nesting bounded.

#include "engine/params/property_keys.h"

#include <gtest/gtest.h>

#include "json/print.h"

namespace brendosta::engine {
namespace {

TEST(PropertyKeys, KeysBecomeSnakeCaseExceptUnderTypeAndKind) {
    const json::Json in = json::Json::parse(
        R"({"cornerRadius":4,"autoLayout":{"mainAlign":"min","items":[{"gridColumns":2}]},)"
        R"("type":{"keepMe":1},"kind":{"alsoKept":{"deepKey":2}},"fills":[{"type":"solid","blendMode":"normal"}]})");
    auto out = snake_case_property_keys(in);
    ASSERT_TRUE(out);
    EXPECT_EQ(json::json_to_compact_text(*out),
              R"({"auto_layout":{"items":[{"grid_columns":2}],"main_align":"min"},"corner_radius":4,)"
              R"("fills":[{"blend_mode":"normal","type":"solid"}],"kind":{"alsoKept":{"deepKey":2}},)"
              R"("type":{"keepMe":1}})");
    EXPECT_EQ(*snake_case_property_keys(json::Json(3)), json::Json(3));
}

TEST(PropertyKeys, NestingPastTheLimitIsAnOrdinaryError) {
    auto nested = [](std::size_t levels) {
        // Moved into each new level: a copy would walk every level below it, and deep copies recurse.
        json::Json v = 1;
        for (std::size_t i = 0; i < levels; ++i) {
            json::Json level = i % 2 ? json::Json::array() : json::Json::object();
            if (i % 2)
                level.push_back(std::move(v));
            else
                level["aB"] = std::move(v);
            v = std::move(level);
        }
        return v;
    };
    EXPECT_TRUE(snake_case_property_keys(nested(kMaxPropertyNesting)));
    auto deep = snake_case_property_keys(nested(kMaxPropertyNesting + 1));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().to_string(), "recursion limit exceeded");
    EXPECT_FALSE(snake_case_property_keys(nested(5000)));
}

}  // namespace
}  // namespace brendosta::engine
