// Real SVG from the installed test packages through the whole import: every file that reads to a tree
// comes in without a crash, with layers whose numbers are finite. Skips when the packages are absent.
#include <gtest/gtest.h>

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

std::vector<fs::path> svg_files(const fs::path& root) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        auto ext = it->path().extension();
        if (it->is_regular_file(ec) && (ext == ".svg" || ext == ".svgz")) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool finite(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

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
