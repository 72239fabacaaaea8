// Our render of imported W3C test files beside the reference PNGs installed with them. The share of files
// that match is a figure to watch, not a threshold: much of the suite exercises what the import leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>

#include "model/document.h"
#include "model/tree.h"
#include "render/codecs/image_decode.h"
#include "render/render.h"
#include "svg/import_layers.h"
#include "svg/tests/corpus_files.h"

namespace brendosta::svg {
namespace {

namespace fs = std::filesystem;

// A pixel matches when no channel, composited on white, is off by more than this.
constexpr int kChannelTolerance = 24;
// A file matches when at most this share of its pixels do not; three levels are reported.
constexpr double kPixelShares[] = {0.01, 0.02, 0.05};

int on_white(const std::uint8_t* px, int channel) {
    // Premultiplied: c + (255 - a).
    return std::min(255, px[channel] + 255 - px[3]);
}

// The share of pixels that differ past the tolerance; 1 for sizes that do not agree.
double mismatch(const render::Pixmap& a, const render::Pixmap& b) {
    if (a.width != b.width || a.height != b.height || !a.valid()) return 1;
    std::size_t bad = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) {
            const std::uint8_t* p = a.pixel(x, y);
            const std::uint8_t* q = b.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(on_white(p, c) - on_white(q, c)) > kChannelTolerance) {
                    ++bad;
                    break;
                }
        }
    return static_cast<double>(bad) / (static_cast<double>(a.width) * a.height);
}

TEST(SvgReferencePngTest, W3cFilesRenderedBesideTheirReferences) {
    const fs::path root = testing::kRsvgFixtures / "reftests/svg1.1";
    auto files = testing::svg_files(root);
    if (files.empty()) GTEST_SKIP() << "librsvg2-tests is not installed";
    std::size_t compared = 0, matched[3] = {0, 0, 0};
    for (const fs::path& f : files) {
        fs::path ref = f;
        ref.replace_filename(f.stem().string() + "-ref.png");
        std::error_code ec;
        if (!fs::is_regular_file(ref, ec)) continue;
        const std::string png = testing::read_file(ref);
        auto want = render::decode_full_image(
            std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), false);
        ASSERT_TRUE(want) << ref;
        model::Document doc = model::new_document("d");
        const model::NodeId page = model::add_page(doc, "Page 1");
        auto imported = import_svg(doc, testing::read_file(f), page, 0, 0, "Drawing");
        ASSERT_TRUE(imported) << f << ": " << imported.error();
        ++compared;
        auto frame = model::node_by_id(doc, imported->root_frame);
        if (!(frame->width > 0)) continue;
        const double scale = want->pixmap.width / frame->width;
        render::Pixmap got(want->pixmap.width, want->pixmap.height);
        ASSERT_TRUE(got.valid()) << f;
        const model::NodeId ids[] = {imported->root_frame};
        render::render_into_pixmap(doc, ids, render::RenderView{0, 0, scale, got.width, got.height}, got);
        double miss = mismatch(got, want->pixmap);
        if (std::getenv("PELTO_REF_DEBUG")) {
            std::size_t ink = 0, ref_ink = 0;
            for (std::size_t i = 3; i < got.data.size(); i += 4) {
                ink += got.data[i] != 0;
                ref_ink += want->pixmap.data[i] != 0;
            }
            std::cout << f.filename() << " " << miss << " ink " << ink << " ref " << ref_ink << " "
                      << got.width << "x" << got.height << " frame " << frame->width << "\n";
        }
        for (int i = 0; i < 3; ++i)
            matched[i] += miss <= kPixelShares[i];
    }
    ASSERT_GT(compared, 0u);
    for (int i = 0; i < 3; ++i) {
        const double share = static_cast<double>(matched[i]) / static_cast<double>(compared);
        std::cout << "reference PNGs within " << kPixelShares[i] * 100 << "% of pixels off: " << matched[i]
                  << " of " << compared << " (" << share * 100 << "%)\n";
        RecordProperty("matched_" + std::to_string(i), static_cast<int>(matched[i]));
    }
    RecordProperty("compared", static_cast<int>(compared));
}

}  // namespace
}  // namespace brendosta::svg

namespace brendosta::svg {
namespace {

// A subpath with at least two segments that does not end in a close.
bool has_open_subpath(const geom::Path& path) {
    std::size_t drawn = 0;
    for (const geom::PathEl& el : path.els) {
        if (std::holds_alternative<geom::MoveTo>(el)) {
            if (drawn >= 2) return true;
            drawn = 0;
        } else if (std::holds_alternative<geom::ClosePath>(el)) {
            drawn = 0;
        } else {
            ++drawn;
        }
    }
    return drawn >= 2;
}

struct TreeFacts {
    bool sourceless_filter = false;  // a filter the import drops that paints a picture of its own
    bool open_fill = false;          // a filled path with an open subpath
};

void scan(const Group& g, TreeFacts& facts, int depth) {
    if (depth > 200) return;
    if (!g.filters.empty() && !svg_filters_to_effects(g.filters, geom::Affine{}))
        for (const auto& f : g.filters)
            if (f && filter_ignores_source(*f)) facts.sourceless_filter = true;
    for (const Node& n : g.children) {
        if (const auto* p = std::get_if<PathNode>(&n.value); p && p->fill && has_open_subpath(p->data))
            facts.open_fill = true;
        if (const auto* sub = std::get_if<Group>(&n.value)) scan(*sub, facts, depth + 1);
    }
}

double opaque_black_share(const render::Pixmap& p) {
    std::size_t black = 0;
    for (std::size_t i = 0; i + 3 < p.data.size(); i += 4)
        black += p.data[i] < 16 && p.data[i + 1] < 16 && p.data[i + 2] < 16 && p.data[i + 3] > 240;
    return p.data.empty() ? 0 : static_cast<double>(black) / static_cast<double>(p.data.size() / 4);
}

// Where a filter paints a picture of its own, the layer is not drawn plain in its place (a black
// rectangle over the canvas, as a plain turbulence-filtered rectangle would be); a filled open path
// keeps its fill: every segment of an imported filled vector lies in a loop of its fill.
TEST(SvgReferencePngTest, W3cDroppedFiltersLeaveNoPlainLayerAndOpenPathsFill) {
    const fs::path root = testing::kRsvgFixtures / "reftests/svg1.1";
    auto files = testing::svg_files(root);
    if (files.empty()) GTEST_SKIP() << "librsvg2-tests is not installed";
    std::size_t sourceless = 0, open_fills = 0;
    for (const fs::path& f : files) {
        const std::string bytes = testing::read_file(f);
        auto tree = parse_svg_tree(bytes);
        if (!tree) continue;
        TreeFacts facts;
        scan(tree->root, facts, 0);
        if (!facts.sourceless_filter && !facts.open_fill) continue;
        model::Document doc = model::new_document("d");
        const model::NodeId page = model::add_page(doc, "Page 1");
        auto imported = import_svg(doc, bytes, page, 0, 0, "Drawing");
        ASSERT_TRUE(imported) << f;
        if (facts.open_fill) {
            ++open_fills;
            for (model::NodeId id : model::node_and_descendants(doc, imported->root_frame)) {
                auto n = model::node_by_id(doc, id);
                const auto* v = n ? std::get_if<model::Vector>(&n->kind) : nullptr;
                if (!v || n->fills.empty()) continue;
                std::vector<bool> in_loop(v->network.segments.size(), false);
                for (const auto& region : v->network.regions)
                    for (const auto& loop : region.loops)
                        for (std::uint64_t s : loop)
                            if (s < in_loop.size()) in_loop[s] = true;
                EXPECT_TRUE(std::all_of(in_loop.begin(), in_loop.end(), [](bool b) { return b; }))
                    << f << " layer " << n->name;
            }
        }
        if (!facts.sourceless_filter) continue;
        ++sourceless;
        fs::path ref = f;
        ref.replace_filename(f.stem().string() + "-ref.png");
        std::error_code ec;
        if (!fs::is_regular_file(ref, ec)) continue;
        const std::string png = testing::read_file(ref);
        auto want = render::decode_full_image(
            std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), false);
        ASSERT_TRUE(want) << ref;
        auto frame = model::node_by_id(doc, imported->root_frame);
        if (!(frame->width > 0)) continue;
        render::Pixmap got(want->pixmap.width, want->pixmap.height);
        ASSERT_TRUE(got.valid()) << f;
        const model::NodeId ids[] = {imported->root_frame};
        render::render_into_pixmap(
            doc, ids, render::RenderView{0, 0, want->pixmap.width / frame->width, got.width, got.height},
            got);
        EXPECT_LE(opaque_black_share(got), opaque_black_share(want->pixmap) + 0.2) << f;
    }
    std::cout << "W3C files with a filter painting its own picture: " << sourceless
              << "; with a filled open path: " << open_fills << "\n";
    EXPECT_GT(sourceless + open_fills, 0u);
}

}  // namespace
}  // namespace brendosta::svg
