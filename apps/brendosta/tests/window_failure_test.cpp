/*
 * Pins the exact failure text for an unset graphics variable, then checks how the text starts and
 * that the shell command is absent when the variable is set.
 */
#include "apps/brendosta/window_failure.h"

#include <gtest/gtest.h>

namespace brendosta::app {
namespace {

TEST(WindowFailure, ParagraphsByTheVariable) {
    EXPECT_EQ(
        window_open_failure_message("", false),
        "Pelto couldn't open its window: \n\nUpdating the graphics driver often helps. To use OpenGL 2.1 "
        "only, start Pelto from a terminal with:\n\nexport BRENDOSTA_GL=gl2\nbrendosta\n\nIf it keeps "
        "happening, please report it at https://pelto.app/issues with this message.");
    std::string forced = window_open_failure_message("no GL 3.3", true);
    EXPECT_TRUE(forced.starts_with("Pelto couldn't open its window: no GL 3.3\n\nBRENDOSTA_GL is set"));
    // A forced graphics API has to be unset, so no export line may appear.
    EXPECT_EQ(forced.find("export"), std::string::npos);
}

}  // namespace
}  // namespace brendosta::app
