// SVG writing measured beside its peer: 10,000 rounded rectangles at 80 % opacity to SVG text against
// `rsvg-convert -f svg` of the equivalent SVG file (time and output size, each a process of its own so
// start-up counts on both sides), and one whole-layer raster of 4096 × 1366 against render_page plus
// encode_png of the same area.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "model/document.h"
#include "model/tree.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "svg/export_svg.h"
#include "svg/svg_writer.h"

// Times the export of in-memory model documents to SVG markup or pixels and reports output size or
// image count as counters. Documents and the peer's input file are made before the timed loops, so
// building them is not measured. The rounded-rectangle pair draws one grid twice, from the model
// and from SVG text written by hand, and the whole-layer raster and its peer start from the same
// textured layer. The external program's output is counted through a pipe, which has to be drained
// before the child is waited for.
extern char** environ;

namespace {

using namespace brendosta;

constexpr int kRects = 10000;

// The grid has 100 columns at a pitch of 12: rectangle 250 lands at x = 50 * 12 = 600 and y = 2 *
// 12 = 24. The last one ends at 1188 + 10 = 1198, inside the 1200 square that peer_svg_file
// declares, so the two grids must change together.
struct RectDoc {
    model::Document doc = model::new_document("bench");
    model::NodeId page = model::add_page(doc, "Page 1");
    std::vector<model::NodeId> ids;
    RectDoc() {
        for (int i = 0; i < kRects; ++i) {
            auto id = model::add_new_node(doc, page, model::Rectangle{}, "r", (i % 100) * 12.0,
                                          (i / 100) * 12.0, 10, 10);
            model::Node* n = model::node_mut(doc, *id);
            n->corners.radii = {3, 3, 3, 3};
            // Channels 0.2, 0.4 and 0.8 times 255 give 51, 102 and 204, which is the #3366CC of
            // the peer file.
            model::Paint p = model::paint_solid({0.2f, 0.4f, 0.8f, 1});
            p.opacity = 0.8f;
            n->fills = {p};
            ids.push_back(*id);
        }
    }
};

const RectDoc& rect_doc() {
    static const RectDoc d;
    return d;
}

std::string peer_svg_file() {
    static const std::string path = [] {
        std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"1200\">";
        for (int i = 0; i < kRects; ++i)
            text += fmt::format(
                "<rect x=\"{}\" y=\"{}\" width=\"10\" height=\"10\" rx=\"3\" fill=\"#3366CC\" "
                "fill-opacity=\"0.8\"/>",
                (i % 100) * 12, (i / 100) * 12);
        text += "</svg>\n";
        // The process id in the name keeps two simultaneous runs from overwriting each other's
        // file.
        const std::string p =
            (std::filesystem::temp_directory_path() / fmt::format("pelto-bench-rects-{}.svg", ::getpid()))
                .string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a child opens the path.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }();
    return path;
}

// Runs the program with its standard output counted; the exit status, or -1.
int run_counting_output(std::vector<std::string> args, std::size_t& bytes) {
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // closing null pointer ends the list.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent has just closed its write end, because read reports end of file only when no
    // process holds that end open. Clearing the count before the check leaves 0 after a failed
    // start.
    bytes = 0;
    if (rc != 0) {
        ::close(out[0]);
        return -1;
    }
    char buf[65536];
    ssize_t n;
    // Draining comes before waitpid: a child with more output than the pipe holds blocks until
    // someone reads, and waiting for it first would never return.
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        bytes += std::size_t(n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, so callers can treat every
    // non-zero result as failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_SvgExportRoundedRects(benchmark::State& state) {
    const RectDoc& d = rect_doc();
    std::size_t size = 0;
    for (auto _ : state) {
        auto text = svg::export_svg(d.doc, d.ids, {});
        size = text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    state.counters["output_bytes"] = double(size);
}
BENCHMARK(BM_SvgExportRoundedRects)->Unit(benchmark::kMillisecond);

void BM_RsvgConvertRoundedRectsPeer(benchmark::State& state) {
    const std::string file = peer_svg_file();
    std::size_t size = 0;
    for (auto _ : state)
        if (run_counting_output({"rsvg-convert", "-f", "svg", file}, size) != 0) {
            state.SkipWithError("rsvg-convert is not installed");
            break;
        }
    state.counters["output_bytes"] = double(size);
}
// The peer works in another process, whose CPU time is not charged to this thread, so wall-clock
// time is what counts.
BENCHMARK(BM_RsvgConvertRoundedRectsPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TexturedDoc {
    model::Document doc = model::new_document("bench");
    model::NodeId page = model::add_page(doc, "Page 1");
    model::NodeId layer = 0;
    TexturedDoc() {
        layer = *model::add_new_node(doc, page, model::Rectangle{}, "r", 0, 0, 3000, 1000);
        model::Node* n = model::node_mut(doc, layer);
        n->fills = {model::paint_solid({0.9f, 0.3f, 0.1f, 1})};
        model::Texture t;
        t.radius = 0;
        n->effects = {model::Effect{t}};
    }
};

void BM_SvgWholeLayerRaster(benchmark::State& state) {
    const TexturedDoc d;
    const model::Node& n = *d.doc.nodes.find(d.layer);
    for (auto _ : state) {
        svg::SvgWriter w;
        w.document = &d.doc;
        w.export_ids = {d.layer};
        auto markup = svg::raster_layer_markup(w, n, {}, "");
        benchmark::DoNotOptimize(markup);
    }
}
BENCHMARK(BM_SvgWholeLayerRaster)->Unit(benchmark::kMillisecond);

void BM_RenderPageAndEncodePeer(benchmark::State& state) {
    const TexturedDoc d;
    // The scale is 8192 / 6000 = 1.3653, so the 3000 by 1000 layer covers 4096 by 1365.3 pixels,
    // and the height is rounded up to 1366.
    const render::RenderView view{0, 0, 8192.0 / 6000, 4096, 1366};
    for (auto _ : state) {
        render::Pixmap p = render::render_page(d.doc, d.page, view, {});
        auto png = render::encode_png(p);
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_RenderPageAndEncodePeer)->Unit(benchmark::kMillisecond);

// Layers stacked over one another and a plain ground, each 2500 × 875 with a drop shadow and a
// background blur: every backdrop draws all the layers beneath it again, until the export's backdrop
// work runs out. The argument is the number of blurred layers.
struct BlurredStackDoc {
    model::Document doc = model::new_document("bench");
    model::NodeId page = model::add_page(doc, "Page 1");
    std::vector<model::NodeId> ids;
    explicit BlurredStackDoc(int layers) {
        auto ground = model::add_new_node(doc, page, model::Rectangle{}, "ground", 0, 0, 3000, 1500);
        model::node_mut(doc, *ground)->fills = {model::paint_solid({0.9f, 0.9f, 0.3f, 1})};
        ids.push_back(*ground);
        for (int i = 0; i < layers; ++i) {
            auto id = model::add_new_node(doc, page, model::Rectangle{}, "r", 250, 250, 250, 250);
            model::Node* n = model::node_mut(doc, *id);
            // The 250 square is stretched to 250 * 10 = 2500 wide, and the slant adds 250 * 2.5 =
            // 625 to its height of 250, giving the 875 of the bounds.
            n->transform.a = 10;
            n->transform.b = 2.5;
            n->fills = {model::paint_solid({0.8f, 0.2f, 0.2f, 1})};
            n->effects = {model::Effect{model::DropShadow{}}, model::Effect{model::BackgroundBlur{}}};
            ids.push_back(*id);
        }
    }
};

void BM_SvgExportBlurredStack(benchmark::State& state) {
    const BlurredStackDoc d(int(state.range(0)));
    std::size_t images = 0;
    for (auto _ : state) {
        auto text = svg::export_svg(d.doc, d.ids, {});
        // Reset in each iteration, so the counter holds the images of one export and not a running
        // sum.
        images = 0;
        if (text)
            for (std::size_t at = text->find("<image "); at != std::string::npos;
                 at = text->find("<image ", at + 1))
                ++images;
        benchmark::DoNotOptimize(text);
    }
    state.counters["images"] = double(images);
}
BENCHMARK(BM_SvgExportBlurredStack)->Arg(2)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
