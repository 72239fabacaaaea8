/*
 * Checks how the animation and dark-theme settings come out of gsettings text, an environment
 * variable and built-in defaults. FakeDesktop stands in for the outside world: its lookup()
 * answers from a map of variables and its runner() from a map of canned program results, so no
 * process is started. Both hand out lambdas that point back into the object, which therefore has
 * to outlive whatever uses them. The last test goes through the reader that delivers the same
 * settings by callback and by polling.
 */
#include "platform/desktop_settings.h"

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brendosta::platform {
namespace {

TEST(DesktopSettings, ParsesWhatGsettingsPrints) {
    EXPECT_EQ(parse_gsettings_bool("true\n"), true);
    EXPECT_EQ(parse_gsettings_bool("false"), false);
    // gsettings prints booleans bare and strings in single quotes; text in the wrong form gives no
    // value instead of a guess.
    EXPECT_EQ(parse_gsettings_bool("'true'"), std::nullopt);
    EXPECT_EQ(parse_color_scheme_dark("'prefer-dark'\n"), true);
    EXPECT_EQ(parse_color_scheme_dark("'default'"), false);
    EXPECT_EQ(parse_color_scheme_dark("'prefer-light'"), false);
    EXPECT_EQ(parse_color_scheme_dark("prefer-dark"), std::nullopt);
    // The single character is first and last at once, so it can't count as both opening and
    // closing quote.
    EXPECT_EQ(parse_color_scheme_dark("'"), std::nullopt);
}

// A PATH with a `gsettings` in it, and a runner that answers instead of running it.
struct FakeDesktop {
    std::filesystem::path dir;
    std::map<std::string, std::string> env;
    std::map<std::string, tl::expected<ProgramRun, std::string>> answers;
    std::vector<double> timeouts;

    FakeDesktop() {
        // The process id keeps test programs that run side by side apart. Two objects in one
        // process get the same folder.
        dir = std::filesystem::temp_directory_path() / ("pelto-gsettings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Its content doesn't matter: the file has to be found on PATH as an executable, but the
        // fake runner never starts it.
        std::ofstream(dir / "gsettings") << "#!/bin/sh\n";
        ::chmod((dir / "gsettings").c_str(), 0755);
        env["PATH"] = dir.string();
    }
    ~FakeDesktop() { std::filesystem::remove_all(dir); }
    EnvLookup lookup() const {
        return [this](std::string_view name) -> std::optional<std::string> {
            auto it = env.find(std::string(name));
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
    }
    ProgramRunner runner() {
        return [this](const std::string&, const std::vector<std::string>& args, double timeout) {
            timeouts.push_back(timeout);
            // The last argument is the settings key, so args must not be empty. A key without a
            // canned answer comes back as an error, like a program that couldn't be run.
            auto it = answers.find(args.back());
            if (it == answers.end())
                return tl::expected<ProgramRun, std::string>(tl::unexpected(std::string("no")));
            return it->second;
        };
    }
};

TEST(DesktopSettings, ReadsBothKeysAndTheVariableOverridesAnimations) {
    FakeDesktop d;
    d.answers["enable-animations"] = ProgramRun{0, "false\n"};
    d.answers["color-scheme"] = ProgramRun{0, "'prefer-dark'\n"};
    EXPECT_EQ(read_desktop_settings(d.lookup(), d.runner()), (DesktopSettings{false, true}));
    EXPECT_EQ(d.timeouts, (std::vector<double>{2.0, 2.0}));
    // Not reducing motion means animations on, which beats the "false" from gsettings; the dark
    // setting still comes from there.
    d.env["BRENDOSTA_REDUCE_MOTION"] = "off";
    EXPECT_EQ(read_desktop_settings(d.lookup(), d.runner()), (DesktopSettings{true, true}));
    d.env["BRENDOSTA_REDUCE_MOTION"] = "maybe";  // says nothing: gsettings holds
    EXPECT_EQ(read_desktop_settings(d.lookup(), d.runner()), (DesktopSettings{false, true}));
}

TEST(DesktopSettings, DefaultsWithoutAnAnswer) {
    FakeDesktop d;
    d.answers["enable-animations"] = ProgramRun{1, "false\n"};  // failed: its output doesn't count
    EXPECT_EQ(read_desktop_settings(d.lookup(), d.runner()), (DesktopSettings{true, false}));
    FakeDesktop none;
    none.env["PATH"] = "/nonexistent";
    int runs = 0;
    // Would answer "false" where the default is true, so a run would show in the settings as well
    // as in the count.
    ProgramRunner count = [&](const std::string&, const std::vector<std::string>&, double) {
        ++runs;
        return tl::expected<ProgramRun, std::string>(ProgramRun{0, "false"});
    };
    EXPECT_EQ(read_desktop_settings(none.lookup(), count), (DesktopSettings{true, false}));
    EXPECT_EQ(runs, 0);
    none.env["BRENDOSTA_REDUCE_MOTION"] = "1";
    EXPECT_EQ(read_desktop_settings(none.lookup(), count), (DesktopSettings{false, false}));
}

TEST(DesktopSettings, TheReaderPublishesItsAnswer) {
    // Declared before the reader, so it is destroyed after it: the look-up and the runner handed
    // over point into it.
    FakeDesktop d;
    d.answers["color-scheme"] = ProgramRun{0, "'prefer-dark'"};
    DesktopSettingsReader reader;
    std::atomic<bool> done{false};
    reader.start(
        d.lookup(), [&](const DesktopSettings& s) { done = s.dark; }, d.runner());
    // Gives the answer 2000 naps of a millisecond, about two seconds, before the assertion below
    // fails.
    for (int i = 0; i < 2000 && !reader.answer(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(reader.answer());
    EXPECT_TRUE(reader.answer()->dark);
    EXPECT_TRUE(done.load());
}

}  // namespace
}  // namespace brendosta::platform
