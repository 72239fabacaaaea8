#include "ui-support/x11_clipboard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace brendosta::ui_support {
namespace {

using namespace std::chrono_literals;

// Needs a display: without one the test runs itself again under xvfb-run.
TEST(X11Clipboard, AnOwnersFormatsReachAReaderLargeOnesInChunks) {
    if (!std::getenv("DISPLAY")) {
        if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        // Its own first display number: test programs run at once would race for one.
        const std::string command = "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 20000) + " /proc/" +
                                    std::to_string(::getpid()) +
                                    "/exe --gtest_filter=X11Clipboard.* > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return;
    }
    auto owner = X11ClipboardOwner::open();
    ASSERT_TRUE(owner);
    std::string png(3 * kSelectionChunk + 17, '\0');
    for (std::size_t i = 0; i < png.size(); ++i)
        png[i] = static_cast<char>(i * 31 % 251);
    owner->offer({{"text/html", "<b>Plan</b>"}, {"image/png", png}});
    for (int i = 0; i < 100 && !owner->owning(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(owner->owning());
    EXPECT_EQ(read_x11_clipboard("text/html", 2s), "<b>Plan</b>");
    EXPECT_EQ(read_x11_clipboard("image/png", 5s), png);
    EXPECT_FALSE(read_x11_clipboard("text/rtf", 2s));  // a format it lacks
    // Another owner takes the clipboard.
    auto other = X11ClipboardOwner::open();
    ASSERT_TRUE(other);
    other->offer({{"text/html", "<i>other</i>"}});
    for (int i = 0; i < 100 && owner->owning(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(owner->owning());
    EXPECT_EQ(read_x11_clipboard("text/html", 2s), "<i>other</i>");
}

}  // namespace
}  // namespace brendosta::ui_support
