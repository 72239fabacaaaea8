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
