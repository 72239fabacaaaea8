// Real SVG from the installed test packages through the whole import: every file that reads to a tree
// comes in without a crash, with layers whose numbers are finite. Skips when the packages are absent.
#include <gtest/gtest.h>

#include "svg/tests/corpus_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/tree.h"
#include "svg/import_layers.h"

namespace brendosta::svg {
namespace {

namespace fs = std::filesystem;

using testing::finite;
using testing::read_file;
using testing::svg_files;

// The number of files that imported; every layer of each is checked.
std::size_t import_all(const std::vector<fs::path>& files) {
    std::size_t imported = 0;
    for (const auto& f : files) {
        model::Document doc = model::new_document("d");
        const model::NodeId page = model::add_page(doc, "Page 1");
        auto r = import_svg(doc, read_file(f), page, 0, 0, "Drawing");
        if (!r) continue;
        ++imported;
        for (model::NodeId id : model::node_and_descendants(doc, r->root_frame)) {
            auto n = model::node_by_id(doc, id);
            if (!n) {
                ADD_FAILURE() << f;
                continue;
            }
            EXPECT_TRUE(finite(n->transform)) << f << " layer " << n->name;
            EXPECT_TRUE(std::isfinite(n->width) && std::isfinite(n->height)) << f << " layer " << n->name;
        }
    }
    return imported;
}

TEST(SvgImportCorpusTest, EveryW3cFileImportsWithFiniteLayers) {
    auto files = svg_files("/usr/libexec/installed-tests/RSVG/fixtures/reftests/svg1.1");
    if (files.empty()) GTEST_SKIP() << "librsvg2-tests is not installed";
    EXPECT_EQ(import_all(files), files.size());
}

TEST(SvgImportCorpusTest, EveryRsvgFixtureImportsWithoutCrash) {
    auto files = svg_files("/usr/libexec/installed-tests/RSVG/fixtures");
    if (files.empty()) GTEST_SKIP() << "librsvg2-tests is not installed";
    EXPECT_GT(import_all(files), files.size() * 9 / 10);
}

TEST(SvgImportCorpusTest, EveryAdwaitaIconImportsWithFiniteLayers) {
    auto files = svg_files("/usr/share/icons/Adwaita");
    if (files.empty()) GTEST_SKIP() << "adwaita-icon-theme is not installed";
    EXPECT_EQ(import_all(files), files.size());
}

}  // namespace
}  // namespace brendosta::svg
