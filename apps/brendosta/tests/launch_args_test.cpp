/*
 * Checks how command-line arguments become a LaunchArgs record of control port, automation
 * folders, files and unknown options, and how file URLs become paths. The tests pass argument
 * lists straight to the parser, so no editor is started. The version check is separate and looks
 * past "--", while the parser takes what follows "--" as files.
 */
#include "apps/brendosta/launch_args.h"

#include <gtest/gtest.h>

namespace brendosta::app {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchArgs, VersionAnywhereEvenAfterDoubleDash) {
    EXPECT_TRUE(wants_version({"a.pelto", "--version"}));
    EXPECT_TRUE(wants_version({"--", "-V"}));
    EXPECT_FALSE(wants_version({"--versions", "-v"}));
}

TEST(LaunchArgs, ControlPortForms) {
    struct Case {
        Args args;
        std::optional<std::uint16_t> port;
        Args files;
    };
    // A port must fit 16 bits, so 70000 gives none, though the bad value is still consumed and not
    // opened as a file. The last option wins even when it is bad: "=5" then "=x" leaves no port.
    const Case cases[] = {
        {{"--control", "+8080"}, 8080, {}},
        {{"--control=0"}, 0, {}},
        {{"--control", "70000", "f.pelto"}, std::nullopt, {"f.pelto"}},
        {{"--control", "abc", "f.pelto"}, std::nullopt, {"f.pelto"}},
        {{"--control"}, std::nullopt, {}},
        {{"--control=5", "--control=x"}, std::nullopt, {}},
        {{"--control=-1"}, std::nullopt, {}},
        {{"--control="}, std::nullopt, {}},
        {{"--", "--control", "5"}, std::nullopt, {"--control", "5"}},
    };
    for (const auto& c : cases) {
        LaunchArgs got = parse_launch_args(c.args);
        EXPECT_EQ(got.control, c.port) << c.args.front();
        EXPECT_EQ(got.files, c.files) << c.args.front();
        EXPECT_TRUE(got.unknown.empty());
    }
}

TEST(LaunchArgs, UnknownOptionsAndFiles) {
    // Two dashes make an option, and its name is case-sensitive. "-x" and the empty argument count
    // as files.
    LaunchArgs got = parse_launch_args({"--bogus=1", "x", "-x", "a=b.pelto", "", "--Control=3"});
    EXPECT_EQ(got.unknown, (Args{"--bogus=1", "--Control=3"}));
    EXPECT_EQ(got.files, (Args{"x", "-x", "a=b.pelto", ""}));
    EXPECT_EQ(
        unknown_option_text("--bogus=1"),
        "Pelto: unknown option --bogus=1\nUsage: pelto [--control PORT] [--automation-read-root DIR]... "
        "[--automation-write-root DIR]... [FILE | pelto://join?...]...\n");
}

TEST(LaunchArgs, AutomationRootsKeepOrderAndEmptyWhenLast) {
    // A folder option at the very end has no value and adds an empty string, whereas a bare
    // --control adds nothing.
    LaunchArgs got = parse_launch_args({"--automation-read-root", "/a", "--automation-write-root=/w",
                                        "--automation-read-root=/b", "--automation-read-root"});
    EXPECT_EQ(got.read_roots, (Args{"/a", "/b", ""}));
    EXPECT_EQ(got.write_roots, (Args{"/w"}));
    EXPECT_TRUE(got.files.empty());
}

TEST(LaunchArgs, FileUrls) {
    struct Case {
        const char* arg;
        std::optional<std::string> path;
    };
    // The host may be empty or "localhost" in lower case, and the slash before a drive letter is
    // dropped. Escapes need two hex digits and must decode to UTF-8: %e2%80%a2 does, %ff does not.
    const Case cases[] = {
        {"file:///data/My%20Files/a.pelto", "/data/My Files/a.pelto"},
        {"FILE://localhost/data/x.pelto", "/data/x.pelto"},
        {"file:///C:/My%20Files/a.pelto", "C:/My Files/a.pelto"},
        {"file:///%e2%80%a2.pelto", "/\xe2\x80\xa2.pelto"},
        {"file://server/share/x.pelto", std::nullopt},
        {"file:///bad%zz.pelto", std::nullopt},
        {"file:///end%2", std::nullopt},
        {"file:///%ff.pelto", std::nullopt},  // not UTF-8
        {"file://LOCALHOST/x", std::nullopt},
        {"/plain/path", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file_url_path(c.arg), c.path) << c.arg;
    // An argument that is not a URL is opened as typed.
    EXPECT_EQ(parse_launch_args({"file:///bad%zz.pelto"}).files, (Args{"file:///bad%zz.pelto"}));
}

}  // namespace
}  // namespace brendosta::app
