/*
 * Fixes the outcome of digest comparison and the exact wording of several engine errors, some of
 * them from outside the plug-in code.
 */
#include <gtest/gtest.h>

#include "engine/cmd/proto/flow_settings.h"
#include "engine/history.h"
#include "engine/plugins/plugin_checks.h"

namespace brendosta::engine {
namespace {

TEST(PluginChecks, DigestsAndTexts) {
    EXPECT_FALSE(sha256_differs("ab12", "  AB12 "));
    EXPECT_TRUE(sha256_differs("ab12", "ab13"));
    // A matching prefix is not enough; the lengths must agree too.
    EXPECT_TRUE(sha256_differs("ab12", "ab1"));
    EXPECT_EQ(plugin_not_installed_error("Tidy", "bad digest").text(), "Tidy wasn't installed: bad digest");
    EXPECT_EQ(nothing_to_undo_error().text(),
              "command `collab.diff` is not available right now: nothing to undo");
    // Silver before Gold shows that the names keep list order and are not sorted.
    std::vector<model::DeviceColor> colours{{"Silver", {}}, {"Gold", {}}};
    EXPECT_EQ(device_colour_error(colours, "proto.settings").text(),
              "invalid parameters for `proto.settings`: color: Silver|Gold");
    // Without colours there is nothing to join, so a separate sentence is expected.
    EXPECT_EQ(device_colour_error({}, "proto.settings").text(),
              "invalid parameters for `proto.settings`: this device has no colours");
}

}  // namespace
}  // namespace brendosta::engine
