// Real SVG from the installed test packages: the W3C SVG 1.1 suite with its crash files, and the icon
// theme. Skips when the packages are not installed; nothing is copied into the repository.
#include <gtest/gtest.h>

#include "svg/tests/corpus_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "svg/tree.h"

namespace brendosta::svg {
namespace {

namespace fs = std::filesystem;

using testing::finite;
using testing::kAdwaita;
using testing::kRsvgFixtures;
using testing::read_file;
using testing::svg_files;

// Every transform finite and every group's nesting bounded.
void check_group(const Group& g, int depth, std::string& problem) {
    // A problem already recorded ends the walk, so deeper groups can't overwrite it. The depth
    // check below relies on this: it only records the problem, and the calls one level further
    // down return here.
    if (!problem.empty()) return;
    if (depth > 4096) problem = "groups nested too deep";
    if (!finite(g.transform)) problem = "a group transform is not finite";
    // Clip paths and masks have a root group of their own, which may hold further clips and masks,
    // so they count toward the depth as child groups do.
    if (g.clip_path) check_group(g.clip_path->root, depth + 1, problem);
    if (g.mask) check_group(g.mask->root, depth + 1, problem);
    for (const auto& c : g.children) {
        if (auto sub = std::get_if<Group>(&c.value)) check_group(*sub, depth + 1, problem);
        if (auto p = std::get_if<PathNode>(&c.value); p && !finite(p->transform))
            problem = "a path transform is not finite";
        if (auto im = std::get_if<ImageNode>(&c.value); im && !finite(im->transform))
            problem = "an image transform is not finite";
    }
}

// Matches an error by its opening words; whatever follows the prefix is accepted.
bool is_known_error(const std::string& e) {
    for (std::string_view prefix :
         {"SVG data parsing failed cause ", "provided data has not an UTF-8 encoding",
          "the maximum number of SVG elements has been reached", "SVG has an invalid size",
          "elements nested more than 512 deep", "malformed compressed SVG", "compressed SVG expands past",
          "compressed SVG cannot be decoded"})
        if (e.starts_with(prefix) && e.size() >= prefix.size()) return true;
    return false;
}

struct Outcome {
    std::size_t parsed = 0;
    std::vector<std::string> failed;
};

// Reads each file and checks the tree it gives. A refusal with a known error is only recorded in
// `failed`, so each test decides how many it accepts. The checks are EXPECT ones, so one bad file
// doesn't hide those after it.
Outcome parse_all(const std::vector<fs::path>& files) {
    Outcome out;
    for (const auto& f : files) {
        auto tree = read_svg_for_import(read_file(f));
        if (!tree) {
            EXPECT_TRUE(is_known_error(tree.error())) << f << ": " << tree.error();
            out.failed.push_back(f.filename().string() + ": " + tree.error());
            continue;
        }
        ++out.parsed;
        // Has to start empty for each file, as check_group returns at once when it holds text.
        std::string problem;
        EXPECT_GT(tree->width, 0) << f;
        EXPECT_GT(tree->height, 0) << f;
        EXPECT_LE(tree->element_count, kMaxSvgElements) << f;
        check_group(tree->root, 0, problem);
        EXPECT_EQ(problem, "") << f;
    }
    return out;
}

TEST(SvgCorpusTest, EveryRsvgFixtureParsesWithinTheBounds) {
    auto files = svg_files(kRsvgFixtures);
    // The list is empty for a missing folder and for one without SVG files; GTEST_SKIP returns
    // from the test in both cases.
    if (files.empty()) GTEST_SKIP() << "librsvg2-tests is not installed";
    auto out = parse_all(files);
    // Some refusals are allowed here. The division rounds down and the comparison is strict: with
    // 25 files the limit is 22, so at least 23 must parse.
    EXPECT_GT(out.parsed, files.size() * 9 / 10);
}

// The W3C files are valid SVG: each one reads to a tree.
TEST(SvgCorpusTest, EveryW3cFileReadsToATree) {
    auto files = svg_files(kRsvgFixtures / "reftests" / "svg1.1");
    if (files.empty()) GTEST_SKIP() << "librsvg2-tests is not installed";
    auto out = parse_all(files);
    // Joins the refused files into one message, so a failing run names them all with their errors.
    std::string list;
    for (const auto& f : out.failed)
        list += f + "\n";
    EXPECT_TRUE(out.failed.empty()) << list;
}

TEST(SvgCorpusTest, EveryAdwaitaIconReadsToATree) {
    auto files = svg_files(kAdwaita);
    if (files.empty()) GTEST_SKIP() << "adwaita-icon-theme is not installed";
    auto out = parse_all(files);
    std::string list;
    for (const auto& f : out.failed)
        list += f + "\n";
    EXPECT_TRUE(out.failed.empty()) << list;
}

}  // namespace
}  // namespace brendosta::svg
