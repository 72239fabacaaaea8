/*
 * Tests what the program does around its subcommands: usage text, argument errors, exit statuses,
 * closed output and the font index thread. Most cases call `run` and compare status, output and
 * error text; those that need a failing stream or the font thread build a `CliContext` themselves,
 * and the argument helpers are called directly. The statuses form one scheme: 0 for success, 1 for
 * a well-formed command that fails, 2 with the usage text for a malformed one, and
 * `kReaderGoneExit` when the reader of the output has left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "text/font_queries.h"

namespace brendosta::cli {
namespace {

using testing::run;
using testing::usage_error_text;

TEST(CliEntry, UsageTextIsTheFixedText) {
    // The size is in bytes, so the dash in the title line counts as three. An edit that changes
    // the text's length has to change this number too.
    EXPECT_EQ(kUsageText.size(), 2826u);
    // `export --node` into a name without an image extension writes a folder, as docs/cli.md says.
    EXPECT_NE(kUsageText.find("with\n--node and another <out>, the folder holds that one layer's file"),
              std::string_view::npos);
    EXPECT_TRUE(kUsageText.starts_with("Pelto-cli — Pelto without a window\n\nUSAGE:\n"));
    EXPECT_TRUE(kUsageText.ends_with("See docs/cli.md and docs/mcp.md."));
}

// A usage line copied into a shell must name the program that is installed.
TEST(CliEntry, UsageLinesNameTheProgram) {
    // The 7 skips `USAGE:` and its line end; the block then runs to the first blank line.
    const std::string_view usage = kUsageText.substr(kUsageText.find("USAGE:\n") + 7);
    const std::string_view block = usage.substr(0, usage.find("\n\n"));
    int lines = 0;
    for (std::size_t at = 0; at < block.size();) {
        // The block's last line has no line end, so `find` gives npos and the block's size is
        // taken instead. `at` then passes the size and the loop stops.
        const std::size_t end = std::min(block.find('\n', at), block.size());
        const std::string_view line = block.substr(at, end - at);
        at = end + 1;
        // A command line is indented by exactly two spaces. Three or more mark the continuation of
        // the line above, and an opening bracket marks a remark; neither names the program.
        if (line.starts_with("  (") || line.starts_with("   ")) continue;
        EXPECT_TRUE(line.starts_with("  brendosta-cli ")) << line;
        ++lines;
    }
    // The count also shows that the loop did meet command lines. A new usage line for a command
    // raises it.
    EXPECT_EQ(lines, 10);
}

TEST(CliEntry, UsageErrorsPrintTheUsageAndExit2) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Several rows fix which complaint wins or how arguments are read. `--scale 0` without `-o` is
    // told as the missing output. The font switch is taken out before options are parsed, so the
    // `--page` in front of it is left without a value. `Info` is unknown because subcommand names
    // are case-sensitive, while `--format PDF` is understood and told as pdf. 70000 is above
    // 65535, the highest port.
    const Case cases[] = {
        {{}, "missing subcommand"},
        {{"--no-system-fonts"}, "missing subcommand"},
        {{"Info", "x"}, "unknown subcommand `Info`"},
        {{"info"}, "expected: info <file>"},
        {{"export", "f", "--scale", "0"}, "export needs -o <out>"},
        {{"export", "f", "-o", "x", "--page", "--no-system-fonts"}, "`--page` needs a value"},
        {{"export", "f", "-o", "out.png", "--bleed", "3 furlongs"},
         "--bleed takes points or a length like 3mm or 0.125in (up to 2in), got `3 furlongs`"},
        {{"export", "f", "-o", "x.png", "--format", "tiff"},
         "unknown --format `tiff` (png|jpg|svg|webp|pdf|fig)"},
        {{"export", "f", "-o", "x.svg", "--format", "png"},
         "-o `x.svg` names a .svg file, but --format is png"},
        {{"export", "f", "-o", "x.fig", "--format", "PDF"},
         "-o `x.fig` names a .fig file, but --format is pdf"},
        {{"export", "f", "-o", "x.png", "--format", "fig"},
         "-o `x.png` names a .png file, but --format is fig"},
        {{"convert", "a"}, "convert <in> <out>"},
        {{"render", "a"}, "render needs -o <out.png>"},
        {{"render", "-o", "x.png"}, "expected: render <file> -o <out.png>"},
        {{"run"}, "expected: run <script.json|.jsonl>"},
        {{"commands", "x"}, "commands takes no positional arguments"},
        {{"commands", "--filter"}, "`--filter` needs a value"},
        {{"mcp", "x"}, "mcp takes no positional arguments"},
        {{"mcp", "--attach", "1", "--automation-write-root", "/tmp"},
         "--attach can't take automation roots: start the app with them instead (`brendosta --control PORT "
         "--automation-read-root DIR ...`)"},
        {{"mcp", "--attach", "70000"}, "--attach needs a port number, got `70000`"},
        {{"plugin", "pub", "f", "--server", "ws://h:1/"},
         "expected: plugin publish <folder> --server ws://host:port/"},
        {{"plugin", "publish", "f"}, "plugin publish needs --server ws://host:port/"},
        {{"perf", "--layers", "10,,20"}, "--layers must be whole numbers, got `10,,20`"},
        {{"perf", "--layers", "100,abc"}, "--layers must be whole numbers, got `100,abc`"},
        {{"perf", "--layers=10", "stray"}, "perf takes no positional arguments"},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.code, 2u) << c.message;
        EXPECT_EQ(r.err, usage_error_text(c.message));
        // Usage errors go to standard error alone, so a program reading the output never takes the
        // usage text for a result.
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliEntry, HelpAndVersionIgnoreLaterArguments) {
    // `--bogus` would be an error elsewhere; after these words the rest of the line is not
    // checked.
    for (std::string help : {"help", "--help", "-h"}) {
        auto r = run({help, "--bogus", "x"});
        EXPECT_EQ(r.code, 0u);
        EXPECT_EQ(r.out, std::string(kUsageText) + "\n");
        EXPECT_EQ(r.err, "");
    }
    for (std::string version : {"version", "--version", "-V"}) {
        auto r = run({version, "--bogus"});
        EXPECT_EQ(r.code, 0u);
        // The version is spelled out, so a change of the program's version has to be made here as
        // well.
        EXPECT_EQ(r.out, "brendosta-cli 1.6.14\n");
    }
}

// `<subcommand> --help` prints that subcommand's usage, continued lines included, and runs nothing.
TEST(CliEntry, ASubcommandsHelpPrintsItsUsageAndExitsZero) {
    struct Case {
        std::vector<std::string> args;
        std::string usage;
    };
    // The `info` row names a file that doesn't exist and still expects success, which shows that
    // help is answered before the file is opened. The `export` row covers a usage entry of two
    // lines, and `plugin` one whose second word was not given.
    const Case cases[] = {
        {{"run", "--help"}, "  brendosta-cli run <script.json|script.jsonl> [--in <file>] [--out <file>]\n"},
        {{"info", "missing.pelto", "-h"}, "  brendosta-cli info <file> [--json]\n"},
        {{"export", "--help"},
         "  brendosta-cli export <file> -o <out> [--format png|jpg|svg|webp|pdf|fig] [--scale N] [--page "
         "NAME] "
         "[--node ID|NAME]\n                          [--bleed LENGTH] [--crop-marks] [--bleed-marks] "
         "[--cmyk]\n"},
        {{"plugin", "--help"},
         "  brendosta-cli plugin publish <folder> --server ws://host:port/[?key=KEY]\n"},
    };
    for (const Case& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.code, 0u) << c.args[0];
        EXPECT_EQ(r.out, "USAGE:\n" + c.usage + "\nSee docs/cli.md.\n");
        EXPECT_EQ(r.err, "");
    }
    // A name that is no subcommand stays a usage error.
    EXPECT_EQ(run({"frobnicate", "--help"}).code, 2u);
}

TEST(CliEntry, FontSwitchIsDroppedWherEverItStands) {
    // The switch is removed even where `-o` would take it as its value, so `-o --no-system-fonts
    // x` becomes `-o x`. The spelling with capitals is not the switch and stays as an ordinary
    // argument, and the form with `=1` below does not count either.
    auto split = split_font_switch(std::vector<std::string>{"render", "f", "--no-system-fonts", "-o",
                                                            "--no-system-fonts", "x", "--No-System-Fonts"});
    EXPECT_TRUE(split.no_system_fonts);
    EXPECT_EQ(split.args, (std::vector<std::string>{"render", "f", "-o", "x", "--No-System-Fonts"}));
    EXPECT_FALSE(split_font_switch(std::vector<std::string>{"info", "--no-system-fonts=1"}).no_system_fonts);
    // `export`, `render` and `convert` are quiet by name; for them the size of the input decides,
    // as the next test shows.
    for (std::string quiet : {"-h", "-V", "--help", "--version", "help", "version", "commands", "plugin",
                              "info", "export", "render", "convert"})
        EXPECT_FALSE(starts_font_thread(quiet)) << quiet;
    // The comparison is exact, so the misspelt `Info` counts as busy although `info` is quiet.
    for (std::string busy : {"run", "perf", "Info", "mcp"})
        EXPECT_TRUE(starts_font_thread(busy)) << busy;
}

TEST(CliEntry, ALargeInputIsReadBesideTheFontIndexASmallOneWithout) {
    // The process id in the name keeps test runs at the same time from sharing the folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pelto-cli-index-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string large = (dir / "large.svg").string(), small = (dir / "small.svg").string();
    // Each stream is a temporary, closed at the end of its statement, so the files have their full
    // size before anything measures them. The two sizes lie on either side of the limit: exactly
    // `kIndexBesideReadingBytes` counts as large, one byte less as small.
    std::ofstream(large) << std::string(kIndexBesideReadingBytes, ' ');
    std::ofstream(small) << std::string(kIndexBesideReadingBytes - 1, ' ');
    struct Case {
        std::string first;
        std::vector<std::string> rest;
        bool beside;
    };
    // The false rows cover a small file, a missing one, a folder, no arguments at all, a
    // subcommand outside the three, and a name in the wrong case. None of these may fail; the
    // answer is just no.
    const Case cases[] = {
        {"export", {large, "-o", "out.png"}, true},
        {"render", {large, "-o", "out.png"}, true},
        {"convert", {large, "out.pelto"}, true},
        {"export", {small, "-o", "out.png"}, false},
        {"convert", {(dir / "missing.svg").string(), "out.pelto"}, false},
        {"convert", {dir.string(), "out.pelto"}, false},
        {"export", {}, false},
        {"info", {large}, false},
        {"Export", {large, "-o", "out.png"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(indexes_beside_reading(c.first, c.rest), c.beside) << c.first << " " << c.rest.size();
    std::filesystem::remove_all(dir);
}

TEST(CliEntry, PerfCountsAreClamped) {
    // Layer counts are held between 10 and 2000000: 5 and 0 both become 10, and 3000000 becomes
    // 2000000. Instance counts are treated differently: 0 is dropped from the list, 250000 comes
    // down to 100000, and 7 stays.
    std::vector<std::string> args{"--layers", "5,0,3000000", "--instances", "0,250000,7"};
    auto p = parse_cli_options(args, *option_table_for("perf"));
    ASSERT_TRUE(p);
    EXPECT_EQ(*perf_counts(*p), (PerfCounts{{10, 10, 2000000}, {100000, 7}}));
    std::vector<std::string> none;
    EXPECT_EQ(*perf_counts(*parse_cli_options(none, *option_table_for("perf"))),
              (PerfCounts{{1000, 10000}, {2000}}));
}

TEST(CliEntry, PublishingReadsThePluginFolderBeforeAskingTheServer) {
    // The message is about the folder and not about a connection, which shows the order of the two
    // steps. It starts with a slash because the relative name is told as a full path.
    auto plugin = run({"plugin", "publish", "pelto-no-such-folder", "--server", "ws://h:1/"});
    EXPECT_EQ(plugin.code, 1u);
    EXPECT_TRUE(plugin.err.starts_with("error: /")) << plugin.err;
    EXPECT_TRUE(plugin.err.ends_with("/pelto-no-such-folder: No such file or directory\n")) << plugin.err;
}

TEST(CliEntry, AClosedStandardOutputIsAnErrorExceptForTheListing) {
    StringOutStream out;
    StringOutStream err;
    // Without a second argument this is an ordinary write failure: `help` reports it and exits 1,
    // while `commands` below exits 0 and says nothing.
    out.fail_with("Broken pipe");
    CliContext ctx{Console{out, err, nullptr}, nullptr, false};
    std::vector<std::string> help{"help"};
    EXPECT_EQ(run_cli(help, ctx), 1u);
    EXPECT_EQ(err.text(), "error: standard output: Broken pipe\n");

    StringOutStream out2;
    StringOutStream err2;
    out2.fail_with("Broken pipe");
    CliContext ctx2{Console{out2, err2, nullptr}, nullptr, false};
    std::vector<std::string> commands{"commands"};
    EXPECT_EQ(run_cli(commands, ctx2), 0u);
    EXPECT_EQ(err2.text(), "");
}

TEST(CliEntry, AReaderThatClosedThePipeEndsTheRunQuietly) {
    for (std::vector<std::string> args : {std::vector<std::string>{"help"}, {"commands"}, {"--version"}}) {
        StringOutStream out;
        StringOutStream err;
        // The second argument marks the failure as the reader having closed the pipe. Then
        // `commands` gets the same special status as the others, unlike the 0 in the test above.
        out.fail_with("Broken pipe", true);
        CliContext ctx{Console{out, err, nullptr}, nullptr, false};
        EXPECT_EQ(run_cli(args, ctx), kReaderGoneExit) << args.front();
        EXPECT_EQ(err.text(), "") << args.front();
    }
    // A failure of its own is still reported.
    StringOutStream out;
    StringOutStream err;
    out.fail_with("Broken pipe", true);
    CliContext ctx{Console{out, err, nullptr}, nullptr, false};
    std::vector<std::string> info{"info", "/no/such/file.pelto"};
    EXPECT_EQ(run_cli(info, ctx), 1u);
    EXPECT_TRUE(err.text().starts_with("error: can't open /no/such/file.pelto: ")) << err.text();
}

// A detached indexing thread was still running (and holding memory) when the process exited.
TEST(CliEntry, TheFontThreadIsDoneWhenTheRunReturns) {
    StringOutStream out;
    StringOutStream err;
    // The flag permits the font thread, and `run` is one of the subcommands that start it. The
    // missing script ends the run early, so indexing may still be under way at that point and the
    // entry has to see it finished before returning.
    CliContext ctx{Console{out, err, nullptr}, nullptr, true};
    std::vector<std::string> args{"run", "/no/such/script.json"};
    EXPECT_EQ(run_cli(args, ctx), 1u);
    EXPECT_TRUE(text::global_font_store().indexing_done());
}

TEST(CliEntry, MissingAutomationRootIsAFailureNotAUsageError) {
    // The command line is well formed, so the status is 1 and no usage text follows. The error
    // names the folder and not `x.pelto`, so the roots are checked before the input is opened.
    auto r = run({"info", "x.pelto", "--automation-read-root", "/no/such/folder/anywhere"});
    EXPECT_EQ(r.code, 1u);
    EXPECT_TRUE(r.err.starts_with("error: --automation-read-root /no/such/folder/anywhere: ")) << r.err;
    EXPECT_EQ(r.err.find("USAGE"), std::string::npos);
}

}  // namespace
}  // namespace brendosta::cli
