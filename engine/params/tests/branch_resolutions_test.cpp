/*
 * Pins the reading of a merge's saved choices from JSON, and the resolver built from them. Reading
 * gives key and side pairs or one error text; the resolver then answers for a conflict by its key.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/params/branch_resolutions.h"
#include "json/value.h"

namespace brendosta::engine {
namespace {

TEST(BranchResolutions, BranchResolutions) {
    auto r =
        read_branch_resolutions(brendosta::json::Json::parse(R"({"2/layer":"main","4/fills":"branch"})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (std::vector<BranchResolution>{{"2/layer", collab::MergeSide::Main},
                                                 {"4/fills", collab::MergeSide::Branch}}));
    EXPECT_TRUE(read_branch_resolutions(brendosta::json::Json::object())->empty());
    // Sides are matched exactly, so "Main" fails, and one bad entry refuses the whole object even
    // after a good `a`.
    for (const char* bad : {R"({"k":"Main"})", R"({"a":"main","k":null})", R"({"k":1})", R"({"k":{}})"}) {
        auto e = read_branch_resolutions(brendosta::json::Json::parse(bad));
        ASSERT_FALSE(e) << bad;
        EXPECT_EQ(e.error(), "the resolution of `k` is \"branch\" or \"main\"") << bad;
    }
    collab::Conflict c;
    c.key = model::json::NodeTarget{2};
    // Node target 2 finds the "2/layer" entry; target 3 below has none, so its conflict stays
    // undecided.
    EXPECT_EQ(resolver_of(*r)(c), collab::MergeSide::Main);
    c.key = model::json::NodeTarget{3};
    EXPECT_EQ(resolver_of(*r)(c), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
