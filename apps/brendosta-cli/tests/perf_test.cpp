/*
 * Covers the `perf` command from its parts up to whole runs: the table of values and its layout,
 * the header line, a single timed command, the layer suite and the private folder made for files.
 * Values are recorded by column and label and then laid out by print_perf_table, while a failing
 * command sets a flag on the PerfRun it was timed with. The whole runs use tiny sizes, so they
 * check rows, order and messages, not speeds.
 */
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "apps/brendosta-cli/perf.h"
#include "apps/brendosta-cli/perf_folder.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "engine/registry.h"
#include "platform/files.h"

namespace brendosta::cli {
namespace {

using testing::run;

// Stands for a value that was not measured; the table prints it as a dash.
const double kNaN = std::nan("");

// Collects the output in memory so that a test can compare the whole table as one string.
std::string printed(const PerfTable& table, std::vector<std::string> headers) {
    StringOutStream out;
    print_perf_table(out, table, headers);
    return out.text();
}

TEST(PerfTable, OneRowPrintsAlignedPipeTable) {
    PerfTable t;
    // The label column is as wide as the longest label and the rule adds a dash on each side, so
    // the one-letter label gives three dashes. The value column keeps ten characters.
    record_perf_value(t, 0, "a", 1.5);
    // "operation" is never cut to the width of the labels.
    EXPECT_EQ(printed(t, {"10 layers"}),
              "| operation |  10 layers |\n"
              "|---|-----------:|\n"
              "| a |       1.50 |\n");
}

TEST(PerfTable, LaterRowsPadWithNaNAndKeepFirstOrder) {
    PerfTable t;
    record_perf_value(t, 0, "render 1440×900 @100%", 2);
    record_perf_value(t, 1, "hit test (µs each)", 12345);
    // An infinite value is stored like any other but printed as a dash, as NaN is.
    record_perf_value(t, 1, "render 1440×900 @100%", std::numeric_limits<double>::infinity());
    // Recording the same label and column again replaces the value: 2 becomes 3.004, which prints
    // as 3.00, and no row is added.
    record_perf_value(t, 0, "render 1440×900 @100%", 3.004);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].label, "hit test (µs each)");
    ASSERT_EQ(t[1].values.size(), 2u);
    // A label first seen in column 1 gets NaN for column 0, so its later values stay under their
    // own headers.
    EXPECT_TRUE(std::isnan(t[1].values[0]));
    // Labels are counted in characters: "×" and "µ" are one each, so the widths are 21 and 18.
    EXPECT_EQ(printed(t, {"10 layers", "2000000 layers"}),
              "| operation             |  10 layers | 2000000 layers |\n"
              "|-----------------------|-----------:|-----------:|\n"
              "| render 1440×900 @100% |       3.00 |          - |\n"
              "| hit test (µs each)    |          - |   12345.00 |\n");
}

TEST(PerfTable, NoRowsUseTenCharacterLabelColumn) {
    // Without rows there is no label to measure, so the column falls back to ten characters and
    // the rule to twelve dashes.
    EXPECT_EQ(printed({}, {"1 inst."}), "| operation  |    1 inst. |\n|------------|-----------:|\n");
    PerfTable t;
    record_perf_value(t, 0, "x", kNaN);
    // The cells come from the row's values, not from the headers, so the value cell is printed
    // even with no header above it.
    EXPECT_EQ(printed(t, {}), "| operation |\n|---|\n| x |          - |\n");
}

TEST(PerfHeader, NamesTheSystemAndTheBuild) {
#ifdef NDEBUG
    // The expected build type follows NDEBUG as this test sees it, so the test and the code behind
    // perf_header_line must be built with the same setting.
    EXPECT_EQ(perf_header_line(),
              "brendosta perf (linux release build); ms unless noted; mean of several runs)");
#else
    EXPECT_EQ(perf_header_line(),
              "brendosta perf (linux debug build); ms unless noted; mean of several runs)");
#endif
}

TEST(PerfMeasured, AFailedCommandIsReportedAndFlagged) {
    StringOutStream err;
    PerfRun r{err};
    engine::Session s;  // no document: every editing command fails
    // A time comes back even though the command fails; the failure shows in the flag and on the
    // error stream, not in the returned number.
    const double ms = time_command(r, s, "node.set", json::Json{{"opacity", 0.5}}, true);
    EXPECT_GE(ms, 0);
    EXPECT_TRUE(r.measured_command_failed);
    EXPECT_TRUE(err.text().starts_with("node.set: ")) << err.text();
    EXPECT_TRUE(err.text().ends_with("\n"));
}

// Blank lines are kept, and a closing newline adds no empty last line: "a\nb\n" gives two lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

TEST(PerfRunTest, SmallLayerSuitePrintsEveryRowInOrder) {
    // Five layers are raised to ten, as the progress line shows, and `--instances 0` leaves the
    // component measurements out.
    auto r = run({"perf", "--layers", "5", "--instances", "0"});
    ASSERT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.err, "measuring 10 layers\u2026\n");
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u + 2 + 25);
    EXPECT_EQ(lines[0], perf_header_line());
    EXPECT_TRUE(lines[1].ends_with("|  10 layers |"));
    const char* labels[] = {"build + normalize (like open)",
                            "save .pelto",
                            "load .pelto",
                            "render 1440×900 @100%",
                            "render 1440×900 zoomed to fit",
                            "render 1440×900 zoomed to fit, exact (no LOD)",
                            "render 1440×900 zoomed out (2× fit)",
                            "pan 40 px @100% (retained)",
                            "pan 40 px zoomed out (retained)",
                            "move one layer, re-render @100% (retained)",
                            "move one layer, re-render zoomed out (retained)",
                            "hit test (µs each)",
                            "boolean of 24: drag frame, top operand",
                            "boolean of 24: drag frame, bottom operand",
                            "hover pointer move (µs each)",
                            "node.set fill on one layer",
                            "transform.move one layer",
                            "edit text in an auto layout frame",
                            "edit main component (all instances follow)",
                            "undo",
                            "redo",
                            "drag preview frame (one layer)",
                            "normalize after a one-node edit",
                            "document.inspect (depth 8)",
                            "select all + move every screen"};
    for (std::size_t k = 0; k < std::size(labels); ++k) {
        // The space after the label keeps a longer label from passing for a shorter one: `zoomed
        // to fit, exact (no LOD)` has a comma where `zoomed to fit` must have a space.
        EXPECT_TRUE(lines[3 + k].starts_with(std::string("| ") + labels[k] + " ")) << lines[3 + k];
        EXPECT_EQ(lines[3 + k].find(" - |"), std::string::npos) << lines[3 + k];
    }
}

// Refuses without looking at its arguments, so the outcome does not depend on the document being
// measured.
engine::CommandResult refuse(engine::Session&, const json::Json&) {
    return engine::fail(engine::Message{"refused"});
}

TEST(PerfRunTest, AFailedCommandLetsEverySuiteRunThenFailsWithoutATable) {
    static const engine::CommandRegistry registry = [] {
        std::vector<engine::CommandRecord> rows(engine::all_commands().begin(), engine::all_commands().end());
        rows.push_back({"transform.move", "Move", "{}", refuse, true});
        return engine::CommandRegistry(std::move(rows));
    }();
    // Two sizes are needed to show that a refusal in the first does not keep the second from being
    // measured.
    auto r = run({"perf", "--layers", "10,12", "--instances", "0"}, &registry);
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("measuring 10 layers\u2026\ntransform.move: refused\n")) << r.err;
    EXPECT_NE(r.err.find("measuring 12 layers\u2026\n"), std::string::npos);
    // The last size reports its own refusal, and the closing error line comes once, after all
    // sizes.
    EXPECT_TRUE(r.err.ends_with("transform.move: refused\nerror: a measured command failed\n")) << r.err;
    // The failure belonged to that run: the next one in the same process succeeds.
    auto again = run({"perf", "--layers", "10", "--instances", "0"});
    EXPECT_EQ(again.code, 0u) << again.err;
    EXPECT_TRUE(again.out.starts_with(perf_header_line() + "\n"));
}

TEST(PerfFolder, MadePrivateAndNeverAnEntryMadeFirst) {
    testing::ScratchDir dir;
    auto first = make_perf_folder(dir.path().string());
    ASSERT_TRUE(first) << first.error();
    struct stat st {};
    // lstat does not follow links, so a link to a folder would fail the folder check below.
    ASSERT_EQ(::lstat(first->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask leaves only the permission bits: the owner may do everything, group and others
    // nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string prefix =
        dir.path().string() + "/brendosta-perf-" + std::to_string(platform::process_id()) + "-";
    ASSERT_TRUE(first->starts_with(prefix));
    // The name ends in a number that goes up by one for each name tried, which lets the test
    // occupy the next ones. If n is 4, it takes 5 and 6, and the next folder must be 7.
    const std::uint64_t n = std::stoull(first->substr(prefix.size()));
    // Someone else's folder and a link take the next two names: both are passed over, untouched.
    const std::string theirs = prefix + std::to_string(n + 1);
    std::filesystem::create_directory(theirs);
    const std::string target = dir.path().string() + "/elsewhere";
    std::filesystem::create_directory(target);
    std::filesystem::create_directory_symlink(target, prefix + std::to_string(n + 2));
    auto next = make_perf_folder(dir.path().string());
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(*next, prefix + std::to_string(n + 3));
    // Empty folders show that neither the existing folder nor the link's target was adopted and
    // written into.
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST(PerfFolder, AMissingParentIsAnErrorNotCreated) {
    testing::ScratchDir dir;
    // Only the last level is made: a missing parent gives an error and stays missing, where
    // creating the whole path would hide a wrong folder.
    auto made = make_perf_folder(dir.path().string() + "/missing");
    ASSERT_FALSE(made);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace brendosta::cli
