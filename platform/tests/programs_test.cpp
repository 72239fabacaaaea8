#include "platform/programs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/tests/env_lookup_fixture.h"

namespace brendosta::platform {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("pelto-programs-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path / "bin"); }
    ~Folder() { fs::remove_all(path); }
    std::string script(const std::string& name, const std::string& body, bool executable = true) {
        const fs::path p = path / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        ::chmod(p.c_str(), executable ? 0755 : 0644);
        return p.string();
    }
};

TEST(Programs, FindsExecutablesOnThePathOnly) {
    Folder f;
    const std::string tool = f.script("tool", "exit 0");
    f.script("plain", "exit 0", false);
    const std::string bin = (f.path / "bin").string();
    struct Case {
        std::string path_var, name;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"/nonexistent:" + bin, "tool", tool},
        {bin + "/", "tool", tool},
        {"/nonexistent:" + bin, "plain", std::nullopt},       // not executable
        {"relative:" + bin.substr(1), "tool", std::nullopt},  // relative folders are skipped
        {"", "tool", std::nullopt},
        {bin, "../bin/tool", std::nullopt},  // a name, never a path
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_program(c.name, testing::env_of({{"PATH", c.path_var}})), c.found) << c.path_var;
    EXPECT_EQ(find_program("tool", testing::env_of({})), std::nullopt);
}

TEST(Programs, RunsCapturingTheOutputAndTheStatus) {
    Folder f;
    const std::string echo = f.script("say", "printf '%s|%s' \"$1\" \"$2\"; echo oops >&2; exit 3");
    auto run = run_program(echo, {"a b", "$HOME"}, 10);
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->output, "a b|$HOME");  // arguments reach it unchanged, no shell in between
    EXPECT_EQ(run->exit_status, 3);

    const std::string chatty = f.script("chatty", "head -c 100000 /dev/zero");
    run = run_program(chatty, {}, 10, 1000);
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->output.size(), 1000u);
    EXPECT_EQ(run->exit_status, 0);

    const std::string slow = f.script("slow", "sleep 30");
    run = run_program(slow, {}, 0.2);
    ASSERT_FALSE(run);
    EXPECT_NE(run.error().find("did not finish"), std::string::npos);

    EXPECT_FALSE(run_program((f.path / "bin" / "missing").string(), {}, 1));
}

TEST(Programs, OwnPathIsThisTestProgram) {
    const auto own = own_program_path();
    ASSERT_TRUE(own);
    EXPECT_TRUE(fs::equivalent(*own, "/proc/self/exe"));
}

}  // namespace
}  // namespace brendosta::platform
