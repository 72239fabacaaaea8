// The tests that start the editor give it settings of its own: the screen reader setting kept in the
// user's dconf (as the desktop's Accessibility settings store it) changes no outcome. Each state is
// written through gsettings into a fresh user's dconf, in a session bus of its own, and the tests that
// open windows and walk the accessibility registry run as that user.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/testing/temp_folder.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string output;
};

Ran shell(const std::string& command) {
    Ran r;
    if (FILE* p = ::popen((command + " 2>&1 < /dev/null").c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
            r.output.append(buf.data(), n);
        r.status = ::pclose(p);
    }
    return r;
}

TEST(DesktopSettings, TheUsersScreenReaderSettingChangesNoTest) {
    for (const char* tool : {"/usr/bin/dbus-run-session", "/usr/bin/dbus-send", "/usr/bin/gsettings",
                             "/usr/libexec/dconf-service", "/usr/libexec/at-spi-bus-launcher"})
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    if (shell("gsettings list-keys org.gnome.desktop.a11y.applications")
            .output.find("screen-reader-enabled") == std::string::npos)
        GTEST_SKIP() << "the desktop's accessibility settings are not installed";
    for (const std::string state : {"true", "false"}) {
        base::testing::TempFolder user("pelto-user-dconf");
        fs::create_directories(user / "runtime");
        fs::permissions(user / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        const std::string as_user = "HOME='" + user.string() + "' XDG_CONFIG_HOME='" +
                                    (user / "config").string() + "' XDG_RUNTIME_DIR='" +
                                    (user / "runtime").string() + "' ";
        const Ran set =
            shell(as_user + "GSETTINGS_BACKEND=dconf dbus-run-session -- sh -c '" +
                  "gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled " + state +
                  " && gsettings get org.gnome.desktop.a11y.applications screen-reader-enabled'");
        ASSERT_EQ(set.status, 0) << set.output;
        ASSERT_NE(set.output.find(state), std::string::npos) << set.output;
        ASSERT_TRUE(fs::exists(user / "config" / "dconf" / "user"))
            << "the setting is not in the user's dconf";
        // As that user, with the desktop's settings read from dconf and a session bus of the user's own.
        const Ran tests = shell(as_user + "env -u GSETTINGS_BACKEND dbus-run-session -- /proc/" +
                                std::to_string(::getpid()) +
                                "/exe --gtest_filter=AtspiWindow.RegistryFindsTheContainersAndDoActionClicks:"
                                "ExtraWindows.TwoWindowsShowTheirOwnTabs");
        EXPECT_EQ(tests.status, 0) << "with the screen reader setting " << state << " in the user's dconf:\n"
                                   << tests.output;
        EXPECT_NE(tests.output.find("[  PASSED  ] 2 tests"), std::string::npos) << tests.output;
    }
}

}  // namespace
}  // namespace brendosta::app
