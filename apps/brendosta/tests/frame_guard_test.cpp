/*
 * Checks that run_frame_stage stops whatever a stage throws, returns false and hands a text to the
 * callback, so the caller can go on to the next stage.
 */
#include "apps/brendosta/frame_guard.h"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::app {
namespace {

TEST(FrameGuard, AFailingStageIsReportedAndTheNextOneRuns) {
    std::vector<std::string> reported;
    const auto failed = [&](const std::string& text) { reported.push_back(text); };
    int drawn = 0;
    const std::variant<int, std::string> value = 3;
    // A wrong alternative taken in the middle of a frame's drawing.
    EXPECT_FALSE(run_frame_stage(
        [&] {
            ++drawn;
            // std::get throws before the sum is stored, so this stage adds only one to drawn.
            drawn += static_cast<int>(std::get<std::string>(value).size());
        },
        failed));
    // An int has no what() to report.
    EXPECT_FALSE(run_frame_stage([] { throw 7; }, failed));
    EXPECT_TRUE(run_frame_stage([&] { ++drawn; }, failed));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[0].find("variant"), std::string::npos) << reported[0];
    EXPECT_EQ(reported[1], "panic");
    EXPECT_EQ(drawn, 2);
}

}  // namespace
}  // namespace brendosta::app
