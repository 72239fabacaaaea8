/*
 * Tests the component part of `perf`: the search for a suitable instance, the table of component
 * measurements, and what a refused command does to a run. The first test calls the search directly
 * on a synthetic document, while the others run the whole command with small sizes and read both
 * of its streams. Progress and errors go to the error stream and tables to the output, which stays
 * empty when a measured command fails. A test can pass its own command registry to make one
 * command refuse.
 */
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/brendosta-cli/perf.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "engine/registry.h"
#include "engine/synthetic_ds/design_documents.h"
#include "platform/files.h"
#include "platform/private_folders.h"

namespace brendosta::cli {
namespace {

using testing::run;

// Splits at newlines and keeps blank lines, which the gap between the two tables needs. The empty
// piece after a closing newline is dropped, so "a\n\nb\n" gives three lines: "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        // When no newline was left, `end` is the text's size and this steps past it, which ends
        // the loop.
        at = end + 1;
    }
    return out;
}

TEST(PerfComponents, FindsTheFirstInstanceOfEachSet) {
    auto built = synthetic_ds::build_design_system_in_use_document({160, 3, 4, 3, 2}, 10);
    ASSERT_TRUE(built) << built.error();
    const auto& doc = built->document;
    const auto& in = built->instances;
    constexpr std::string_view kCard[] = {"Footer button", "Icon", "Glyph"};
    constexpr std::string_view kButton[] = {"Icon", "Glyph"};
    constexpr std::string_view kMissing[] = {"Icon", "Nothing"};
    const auto card = find_instance_of_set(doc, in, built->ds.card_set, kCard);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->first, in[5]);
    const std::vector<std::string_view> profile = {"Profile"};
    EXPECT_EQ(find_instance_of_set(doc, in, built->ds.nav_set, profile)->first, in[7]);
    // An icon instance's main lies in no set; a missing id is passed over.
    const std::vector<model::NodeId> list = {in[9], 999999999, in[2]};
    const auto button = find_instance_of_set(doc, list, built->ds.button_set, kButton);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->first, in[2]);
    // The result pairs the instance with a layer inside it, here the one bearing the last name in
    // the list.
    EXPECT_EQ(doc.nodes.find(button->second)->name, "Glyph");
    // Finding some of the names is not enough: buttons have an `Icon`, but `Nothing` is in none of
    // them.
    EXPECT_FALSE(find_instance_of_set(doc, in, built->ds.button_set, kMissing));
}

TEST(PerfComponents, ComponentTableFollowsTheLayerTable) {
    auto r = run({"perf", "--layers", "10", "--instances", "1,8"});
    ASSERT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.err,
              "measuring 10 layers\u2026\nmeasuring components with 1 instances\u2026\n"
              "measuring components with 8 instances\u2026\n");
    const auto lines = lines_of(r.out);
    // The header line, two heading lines and 25 layer rows come first, so index 28 is the blank
    // line between the tables. The component table then has two heading lines and 20 rows, which
    // makes 51 lines in all.
    const std::size_t first = 1 + 2 + 25;
    ASSERT_EQ(lines.size(), first + 1 + 2 + 20);
    EXPECT_EQ(lines[first], "");
    EXPECT_TRUE(lines[first + 1].ends_with("|    1 inst. |    8 inst. |")) << lines[first + 1];
    struct Row {
        const char* label;
        bool none_at_one;  // nothing to measure with a single button
    };
    const Row rows[] = {{"build design system + instances (like open)", false},
                        {"layers in the file", false},
                        {"instances of the edited icon main (nested included)", false},
                        {"layers following the edited glyph (all depths)", false},
                        {"edit deep main: icon colour (all copies follow)", false},
                        {"edit deep main: icon glyph size", false},
                        {"edit deep main: add a layer to the icon", false},
                        {"layers following the 72 button labels (all depths)", false},
                        {"edit 72 button mains: label size (all copies follow)", false},
                        {"switch a card's variant (nested overrides kept)", true},
                        {"reset all changes on a nav", true},
                        {"detach a nav", true},
                        {"push a button's changes to its main", false},
                        {"Alt-drop swap onto an instance", false},
                        {"copy + paste a nav", true},
                        {"undo (deep main edit)", false},
                        {"redo", false},
                        {"publish the library", false},
                        {"check library updates", false},
                        {"accept library updates (overrides kept)", false}};
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const std::string& line = lines[first + 3 + k];
        EXPECT_TRUE(line.starts_with(std::string("| ") + rows[k].label + " ")) << line;
        // The first ` |` closes the label cell. The next cell takes 13 characters, a space, ten
        // for the value and ` |`, so the second column starts 15 after the position found.
        const std::size_t cells = line.find(" |", 2);
        const std::string one = line.substr(cells + 2, 13);
        const std::string eight = line.substr(cells + 15);
        // The comparison works both ways: a marked row must show a dash for one instance, and an
        // unmarked row must not. With eight instances no row may show a dash.
        EXPECT_EQ(one == "          - |", rows[k].none_at_one) << line;
        EXPECT_EQ(eight.find(" - |"), std::string::npos) << line;
    }
    // The library file's folder is gone once the exchange is over.
    const std::string prefix = "brendosta-perf-" + std::to_string(platform::process_id()) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(platform::temporary_folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(prefix)) << entry.path();
}

// A handler that refuses whatever it is given; the text follows the command's name on the error
// stream.
engine::CommandResult refuse(engine::Session&, const json::Json&) {
    return engine::fail(engine::Message{"refused"});
}

TEST(PerfComponents, AFailedMeasuredCommandStillRunsTheRest) {
    // Being static, the registry outlives the run that receives a pointer to it.
    static const engine::CommandRegistry registry = [] {
        std::vector<engine::CommandRecord> rows(engine::all_commands().begin(), engine::all_commands().end());
        // The row goes in after the built-in ones, and the run reports this handler's refusal, so
        // the added row is the one that answers to the name.
        rows.push_back({"component.pushChanges", "Push", "{}", refuse, true});
        return engine::CommandRegistry(std::move(rows));
    }();
    auto r = run({"perf", "--layers", "10", "--instances", "1"}, &registry);
    EXPECT_EQ(r.code, 1u);
    // One refusal costs the whole output, including the layer table measured before it.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(
        r.err.ends_with("measuring components with 1 instances\u2026\ncomponent.pushChanges: refused\n"
                        "error: a measured command failed\n"))
        << r.err;
}

}  // namespace
}  // namespace brendosta::cli
