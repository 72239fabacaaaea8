/*
 * Checks how the per-user folders are derived from environment variables, with tables of variable
 * sets and expected paths. The variables come from a map through env_of, so the results do not
 * depend on the machine's own environment.
 */
#include "platform/app_data.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/tests/env_lookup_fixture.h"

namespace brendosta::platform {
namespace {

using testing::env_of;

// Each case checks both folders against the same variables. "/x/cfg/" gives "/x/cfg/pelto",
// without a doubled slash. A relative HOME is no fallback either, so no folder results.
TEST(AppData, XdgFoldersWithHomeFallback) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::optional<std::string> config, state;
    };
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/x/cfg/"}, {"XDG_STATE_HOME", "/x/st"}, {"HOME", "/h"}},
         "/x/cfg/pelto",
         "/x/st/pelto"},
        {{{"HOME", "/h"}}, "/h/.config/pelto", "/h/.local/state/pelto"},
        // Empty or relative values are ignored: never the current folder.
        {{{"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", "rel"}, {"HOME", "/h"}},
         "/h/.config/pelto",
         "/h/.local/state/pelto"},
        {{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "home"}}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app_config_dir(env_of(c.vars)), c.config);
        EXPECT_EQ(app_state_dir(env_of(c.vars)), c.state);
    }
}

TEST(AppData, DesktopEntriesFolder) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::optional<std::string> folder;
    };
    // HOME may be the root itself: "/" must give "/.local/share/applications", not a path starting
    // with two slashes.
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/x/data/"}, {"HOME", "/h"}}, "/x/data/applications"},
        {{{"XDG_DATA_HOME", "data"}, {"HOME", "/h"}}, "/h/.local/share/applications"},
        {{{"HOME", "/"}}, "/.local/share/applications"},
        {{{"XDG_DATA_HOME", ""}}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(user_applications_dir(env_of(c.vars)), c.folder);
}

}  // namespace
}  // namespace brendosta::platform
