// PDF export beside rsvg-convert (librsvg's PDF output), measured in one run: 10,000 filled rectangles
// (our writer alone, and the whole export), 10,000 rounded rectangles at alpha 0.8 and an 80-line text
// page (the whole export). Each pair reports its time; the sizes of both files are counters. rsvg-convert
// reads the equivalent SVG on its standard input and writes to a pipe, so nothing touches the disk.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "model/document.h"
#include "model/tree.h"
#include "pdf/pdf_export.h"
#include "pdf/writer/pdf_writer.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Builds one fixed scene per case and times turning it into PDF bytes by three routes:
// `run_export` drives the exporter over a ready document, the writer row issues page and path
// calls itself, and `run_peer` hands an SVG string to a child process through `rsvg_pdf`.
// Rectangle cases take their numbers from `rects`, which restarts its generator at a fixed seed,
// and text cases share `text_line`, so both sides of a pair describe the same input. Scenes are
// built before the timing loop, while starting the child, piping and waiting are part of the
// peer's time.
extern char** environ;

namespace {

using namespace brendosta;

// The 32-bit state wraps modulo 2^32 through unsigned arithmetic. A default-constructed generator
// starts from the same seed, so its sequence is repeatable.
struct Lcg {
    std::uint32_t seed = 12345;
    double next() {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit integer, so the quotient lies in [0, 1) and
        // never reaches 1. A float holds 24 significant bits, so the later narrowing of colours to
        // float is exact.
        return double(seed >> 8) / double(1u << 24);
    }
};

struct Rect {
    double x, y, w, h;
    float r, g, b;
};

// Coordinates on thousandths, as the peer's SVG writes them: both sides get the same numbers.
std::vector<Rect> rects(int count) {
    Lcg l;
    auto milli = [](double v) { return std::round(v * 1000) / 1000; };
    std::vector<Rect> out;
    for (int i = 0; i < count; ++i) {
        // The size is drawn first because the range of the position depends on it: x runs from 0
        // to 1920 - w, which keeps the rectangle on the page. Widths fall in 20 to 140 and heights
        // in 20 to 100.
        const double w = milli(20 + 120 * l.next()), h = milli(20 + 80 * l.next());
        // Initialisers in braces are evaluated left to right, so the draws go to x, y, r, g and b
        // in that order. As plain function arguments their order would be unspecified and the
        // scene could differ between compilers.
        out.push_back({milli(l.next() * (1920 - w)), milli(l.next() * (1080 - h)), w, h, float(l.next()),
                       float(l.next()), float(l.next())});
    }
    return out;
}

// `rounded` switches the corner radius of 8 and the opacity of 0.8 together, the two properties
// `rounded_doc` sets on its nodes. Colours are cut to whole bytes, not rounded: 0.5 gives
// int(127.5) = 127, as in the writer row.
std::string rects_svg(const std::vector<Rect>& rs, bool rounded) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1920\" height=\"1080\">\n";
    for (const Rect& r : rs)
        s += fmt::format(
            "<rect x=\"{:.3f}\" y=\"{:.3f}\" width=\"{:.3f}\" height=\"{:.3f}\"{} "
            "fill=\"rgb({},{},{})\"{}/>\n",
            r.x, r.y, r.w, r.h, rounded ? " rx=\"8\"" : "", int(r.r * 255), int(r.g * 255), int(r.b * 255),
            rounded ? " opacity=\"0.8\"" : "");
    return s + "</svg>\n";
}

// The text contains no `&` or `<`, so `text_svg` can put it between tags without escaping.
std::string text_line(int i) {
    return fmt::format("Line {} of the page: the quick brown fox jumps over the lazy dog, twice.", i + 1);
}

std::string text_svg() {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"1300\">\n";
    // SVG places text by its baseline, so line i sits at 16 + 16i, 12 below the top of the box the
    // document case gives it. The last baseline is 16 + 79 * 16 = 1280, within the height of 1300.
    for (int i = 0; i < 80; ++i)
        s += fmt::format("<text x=\"10\" y=\"{}\" font-family=\"Inter\" font-size=\"12\">{}</text>\n",
                         16 + i * 16, text_line(i));
    return s + "</svg>\n";
}

// The rsvg-convert output for the SVG, or empty when the program is missing.
std::string rsvg_pdf(const std::string& svg) {
    // The search runs once per process, on the first call, and its result is kept even when it is
    // empty.
    static const std::string program = [] {
        for (const char* p : {"/usr/bin/rsvg-convert", "/usr/local/bin/rsvg-convert"})
            if (::access(p, X_OK) == 0) return std::string(p);
        return std::string();
    }();
    if (program.empty()) return {};
    // `in` carries the SVG to the child and `out` brings the PDF back. In both pairs index 0 is
    // the reading end and index 1 the writing end.
    int in[2], out[2];
    if (::pipe(in) != 0) return {};
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the parent's ends. With its own copy of `in[1]` open it would never
    // see end of file on its standard input.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The argument array wants mutable `char*`, so the strings are local copies that outlive the
    // spawn call.
    std::string prog = program, f = "-f", pdf = "pdf";
    char* argv[] = {prog.data(), f.data(), pdf.data(), nullptr};
    pid_t pid = 0;
    // The result is an error number, with 0 for success. `pid` has meaning only on success, so the
    // wait stays inside that branch.
    const int spawned = posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    // The parent closes its copies of the child's ends right after this. If `out[1]` stayed open
    // here, the read loop below would never reach end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    std::string result;
    if (spawned == 0) {
        // Writing has its own thread because a pipe holds only a limited amount. With one thread
        // the child could block on a full `out` while the parent blocks on a full `in`.
        std::thread feed([&] {
            for (std::size_t done = 0; done < svg.size();) {
                // A write may accept only part of the data, so `done` advances by what was taken
                // and the rest goes in the next round.
                const ssize_t n = ::write(in[1], svg.data() + done, svg.size() - done);
                if (n <= 0) break;
                done += std::size_t(n);
            }
            ::close(in[1]);
        });
        char buf[1 << 16];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0)
            result.append(buf, std::size_t(n));
        // The thread refers to `svg` and `in` on this stack frame, so it has to end before the
        // function returns. The wait then reaps the child, so repeated iterations leave no zombies
        // behind.
        feed.join();
        int status = 0;
        ::waitpid(pid, &status, 0);
    } else {
        ::close(in[1]);
    }
    ::close(out[0]);
    return result;
}

void run_peer(benchmark::State& state, const std::string& svg) {
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string pdf = rsvg_pdf(svg);
        if (pdf.empty()) {
            state.SkipWithError("rsvg-convert is not installed");
            return;
        }
        size = pdf.size();
    }
    state.counters["bytes"] = double(size);
}

void BM_WriterFilledRects10k(benchmark::State& state) {
    const auto rs = rects(10000);
    std::size_t size = 0;
    for (auto _ : state) {
        // A new writer for each pass, so the time covers the page start, every fill and path, and
        // the final serialisation.
        pdf::Writer w;
        w.start_page(1920, 1080, std::nullopt, std::nullopt);
        for (const Rect& r : rs) {
            pdf::Fill f;
            f.paint = pdf::Color{
                false, {std::uint8_t(r.r * 255), std::uint8_t(r.g * 255), std::uint8_t(r.b * 255), 0}};
            w.set_fill(f);
            pdf::Path p;
            // The far corner is summed in double and narrowed once, which avoids adding two
            // coordinates already rounded to float.
            const float x0 = float(r.x), y0 = float(r.y), x1 = float(r.x + r.w), y1 = float(r.y + r.h);
            p.segs = {{pdf::PathSeg::Op::move, {x0, y0}},
                      {pdf::PathSeg::Op::line, {x1, y0}},
                      {pdf::PathSeg::Op::line, {x1, y1}},
                      {pdf::PathSeg::Op::line, {x0, y1}},
                      {pdf::PathSeg::Op::close, {}}};
            w.draw_path(p);
        }
        w.finish_page();
        auto bytes = w.finish();
        // A failed `finish` appears as a byte counter of 0 instead of ending the row.
        size = bytes ? bytes->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_WriterFilledRects10k)->Unit(benchmark::kMillisecond);

void BM_RsvgFilledRects10k(benchmark::State& state) {
    run_peer(state, rects_svg(rects(10000), false));
}
BENCHMARK(BM_RsvgFilledRects10k)->Unit(benchmark::kMillisecond);

// The ids in `layers` belong to this `doc` and stand in creation order. `run_export` passes them
// on as the content of a single page.
struct BenchDoc {
    model::Document doc = model::new_document("bench");
    model::NodeId page = 0;
    std::vector<model::NodeId> layers;
};

BenchDoc rounded_doc() {
    BenchDoc d;
    d.page = model::add_page(d.doc, "Page");
    // A page-sized backdrop holds the page area at 1920 × 1080 as the SVG's.
    for (const Rect& r : rects(10000)) {
        const model::NodeId id =
            *model::add_new_node(d.doc, d.page, model::Rectangle{}, "r", r.x, r.y, r.w, r.h);
        model::Node* n = model::node_mut(d.doc, id);
        model::Paint p;
        p.kind = model::SolidPaint{{r.r, r.g, r.b, 1}};
        n->fills = {p};
        // Strokes are cleared so that only the fill is exported, as the SVG rectangles have no
        // stroke.
        n->strokes.clear();
        n->opacity = 0.8f;
        n->corners.radii = {8, 8, 8, 8};
        d.layers.push_back(id);
    }
    return d;
}

void run_export(benchmark::State& state, const BenchDoc& d) {
    const std::vector<std::vector<model::NodeId>> pages{d.layers};
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = pdf::export_pdf(d.doc, pages, {});
        if (!bytes) {
            state.SkipWithError(pdf::pdf_export_error_text(bytes.error()).c_str());
            return;
        }
        size = bytes->size();
    }
    state.counters["bytes"] = double(size);
}

// The same 10,000 filled rectangles as the writer's row, through the whole export.
BenchDoc filled_doc() {
    BenchDoc d;
    d.page = model::add_page(d.doc, "Page");
    for (const Rect& r : rects(10000)) {
        const model::NodeId id =
            *model::add_new_node(d.doc, d.page, model::Rectangle{}, "r", r.x, r.y, r.w, r.h);
        model::Node* n = model::node_mut(d.doc, id);
        model::Paint p;
        p.kind = model::SolidPaint{{r.r, r.g, r.b, 1}};
        n->fills = {p};
        n->strokes.clear();
        d.layers.push_back(id);
    }
    return d;
}

void BM_ExportFilledRects10k(benchmark::State& state) {
    // The benchmark library may enter this function several times while it settles on an iteration
    // count. The static keeps the 10,000 insertions from being repeated.
    static const BenchDoc d = filled_doc();
    run_export(state, d);
}
BENCHMARK(BM_ExportFilledRects10k)->Unit(benchmark::kMillisecond);

void BM_ExportRoundedRects10k(benchmark::State& state) {
    static const BenchDoc d = rounded_doc();
    run_export(state, d);
}
BENCHMARK(BM_ExportRoundedRects10k)->Unit(benchmark::kMillisecond);

void BM_RsvgRoundedRects10k(benchmark::State& state) {
    run_peer(state, rects_svg(rects(10000), true));
}
BENCHMARK(BM_RsvgRoundedRects10k)->Unit(benchmark::kMillisecond);

void BM_ExportTextPage80Lines(benchmark::State& state) {
    static const BenchDoc d = [] {
        BenchDoc b;
        b.page = model::add_page(b.doc, "Page");
        for (int i = 0; i < 80; ++i) {
            model::TextData t;
            t.characters = text_line(i);
            t.style.font_size = 12;
            const model::NodeId id =
                *model::add_new_node(b.doc, b.page, model::Text{t}, "t", 10, 4 + i * 16, 580, 16);
            model::Node* n = model::node_mut(b.doc, id);
            // Black is set explicitly to match the SVG, whose text has no fill attribute and so
            // takes the default black.
            n->fills = {model::Paint{model::SolidPaint{{0, 0, 0, 1}}}};
            n->strokes.clear();
            b.layers.push_back(id);
        }
        return b;
    }();
    run_export(state, d);
}
BENCHMARK(BM_ExportTextPage80Lines)->Unit(benchmark::kMillisecond);

void BM_RsvgTextPage80Lines(benchmark::State& state) {
    run_peer(state, text_svg());
}
BENCHMARK(BM_RsvgTextPage80Lines)->Unit(benchmark::kMillisecond);

}  // namespace
