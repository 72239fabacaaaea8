/*
 * Gives read_command_line an argument list and a map in place of the environment, and checks the
 * exit code or plan it returns along with the text on both streams. The last test opens command
 * line files in a session.
 */
#include "apps/brendosta/startup.h"

#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace brendosta::app {
namespace {

// The lookup keeps its own copy of the map, so it stays valid after this returns. An unset name
// gives nullopt, which differs from one set to an empty value.
platform::EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

struct Outcome {
    // An int is the exit code of a run that ends here; a StartupPlan means startup goes on.
    std::variant<int, StartupPlan> result;
    std::string out, err;
};

Outcome run(const std::vector<std::string>& args, std::map<std::string, std::string> vars = {}) {
    std::ostringstream out, err;
    auto result = read_command_line(args, env_of(std::move(vars)), out, err);
    return {std::move(result), out.str(), err.str()};
}

TEST(Startup, VersionBeatsEverything) {
    Outcome o = run({"a.pelto", "--bogus", "--version"});
    EXPECT_EQ(std::get<int>(o.result), 0);
    EXPECT_EQ(o.out, "Pelto 1.6.14 (2611120743)\n");
    EXPECT_EQ(o.err, "");
}

TEST(Startup, UnknownOptionExitsWithUsage) {
    Outcome o = run({"--bogus=1", "x"});
    EXPECT_EQ(std::get<int>(o.result), 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, unknown_option_text("--bogus=1"));
}

TEST(Startup, BadAutomationRootExitsWithItsError) {
    Outcome o = run({"--automation-read-root", "/no/such/folder/anywhere"});
    EXPECT_EQ(std::get<int>(o.result), 2);
    EXPECT_TRUE(o.err.starts_with("Pelto: --automation-read-root /no/such/folder/anywhere")) << o.err;
}

TEST(Startup, ControlPortFallsBackToTheVariable) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> vars;
        std::optional<std::uint16_t> port;
    };
    // A port that reads beats the variable, plus sign included. 70000 is above 65535, the most 16
    // bits hold, so the variable is tried next. 0 is kept as a port and isn't the same as none.
    const Case cases[] = {
        {{"--control", "+8080"}, {{"BRENDOSTA_CONTROL_PORT", "9000"}}, 8080},
        {{"--control", "70000", "f.pelto"}, {{"BRENDOSTA_CONTROL_PORT", "9000"}}, 9000},
        {{"--control", "70000", "f.pelto"}, {}, std::nullopt},
        {{}, {{"BRENDOSTA_CONTROL_PORT", "nope"}}, std::nullopt},
        {{"--control=0"}, {}, 0},
    };
    for (const auto& c : cases) {
        Outcome o = run(c.args, c.vars);
        const auto& plan = std::get<StartupPlan>(o.result);
        EXPECT_EQ(plan.control, c.port);
        EXPECT_FALSE(plan.guard);
    }
    // The bad port still belongs to --control, so 70000 must not turn up as a file.
    EXPECT_EQ(std::get<StartupPlan>(run({"--control", "70000", "f.pelto"}).result).args.files,
              (std::vector<std::string>{"f.pelto"}));
}

TEST(Startup, CommandLineFilesOpenInOrderAndFailuresAreSkipped) {
    engine::Session s;
    // The missing file leaves neither a tab nor an id, so ids matches the tabs that did open.
    auto ids =
        open_command_line_files(s, {"/no/such/file.pelto", std::string(PELTO_EXAMPLES) + "/sample.pelto"});
    ASSERT_EQ(s.tabs.size(), 1u);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{s.tabs[0].id}));
    EXPECT_EQ(s.tabs[0].path.value_or(""), std::string(PELTO_EXAMPLES) + "/sample.pelto");
}

}  // namespace
}  // namespace brendosta::app
