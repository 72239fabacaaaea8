#include "ui-support/session_end_hook.h"

#include <vector>

#include <gtest/gtest.h>

namespace brendosta::ui_support {
namespace {

// The slot is the process's: this is the one test that fills it.
TEST(SessionEndHook, InstallsOnceAndDeliversBothNotices) {
    deliver_session_end(true);  // nothing registered: nothing happens
    std::vector<bool> first, second;
    EXPECT_TRUE(hook_session_end([&](bool ending) { first.push_back(ending); }));
    EXPECT_FALSE(hook_session_end([&](bool ending) { second.push_back(ending); }));
    deliver_session_end(false);
    deliver_session_end(true);
    EXPECT_EQ(first, (std::vector<bool>{false, true}));
    EXPECT_TRUE(second.empty());
}

}  // namespace
}  // namespace brendosta::ui_support
