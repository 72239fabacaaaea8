/*
 * Runs the layer and component suites at each requested size and prints their timings as Markdown
 * tables. The suites time engine commands through time_command and mean_ms and hand each value to
 * record_perf_value, which files it under a row label and the column of the current size. One
 * PerfRun goes through all suites, so a command that fails anywhere sets a flag that is read once
 * at the end. The tables are built in memory and reach standard output only after the last suite,
 * while progress and errors go to the error stream as they happen.
 */
#include "apps/brendosta-cli/perf.h"

#include <cmath>

#include <fmt/format.h>

#include "apps/brendosta-cli/fixtures.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "text/font_queries.h"

namespace brendosta::cli {
namespace {

constexpr std::size_t kCellWidth = 10;

// Characters as Unicode scalar values: every byte that does not continue a UTF-8 sequence.
std::size_t scalar_count(std::string_view text) {
    std::size_t n = 0;
    // The ellipsis, bytes E2 80 A6, counts once: the last two bytes match 10xxxxxx and are
    // skipped.
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

void pad_right(std::string& line, std::string_view text, std::size_t width) {
    line += text;
    // Text wider than the column is kept whole, since the loop then adds nothing.
    for (std::size_t k = scalar_count(text); k < width; ++k)
        line += ' ';
}

void pad_left(std::string& line, std::string_view text, std::size_t width) {
    for (std::size_t k = scalar_count(text); k < width; ++k)
        line += ' ';
    line += text;
}

std::string cell_text(double v) {
    return std::isfinite(v) ? fmt::format("{:.2f}", v) : std::string("-");
}

}  // namespace

void record_perf_value(PerfTable& table, std::size_t c, std::string_view label, double value) {
    PerfRow* row = nullptr;
    for (PerfRow& r : table)
        if (r.label == label) {
            row = &r;
            break;
        }
    if (!row) row = &table.emplace_back(PerfRow{std::string(label), {}});
    // Columns skipped so far are filled with NaN, which cell_text prints as "-": a label first
    // seen at c = 2 gets NaN, NaN, value.
    if (row->values.size() < c + 1) row->values.resize(c + 1, std::nan(""));
    row->values[c] = value;
}

void print_perf_table(OutStream& out, const PerfTable& table, std::span<const std::string> headers) {
    std::size_t w = table.empty() ? kCellWidth : 0;
    for (const PerfRow& r : table)
        w = std::max(w, scalar_count(r.label));
    std::string text = "| ";
    pad_right(text, "operation", w);
    text += " |";
    for (const std::string& h : headers) {
        text += ' ';
        pad_left(text, h, kCellWidth);
        text += " |";
    }
    text += "\n|";
    // The two extra dashes stand for the spaces around a label. The eleven dashes and colon of a
    // value column likewise match its ten characters and two spaces, and the colon aligns the
    // column to the right.
    text.append(w + 2, '-');
    text += '|';
    for (std::size_t k = 0; k < headers.size(); ++k)
        text += "-----------:|";
    text += '\n';
    for (const PerfRow& r : table) {
        text += "| ";
        pad_right(text, r.label, w);
        text += " |";
        for (double v : r.values) {
            text += ' ';
            pad_left(text, cell_text(v), kCellWidth);
            text += " |";
        }
        text += '\n';
    }
    out.write(text);
}

void run_measured(PerfRun& run, engine::Session& s, std::string_view id, const json::Json& params) {
    auto r = engine::execute_command(s, id, params);
    if (r) return;
    run.err.write(fmt::format("{}: {}\n", id, r.error().text()));
    run.measured_command_failed = true;
}

double time_command(PerfRun& run, engine::Session& s, std::string_view id, const json::Json& params,
                    bool undo_after) {
    const auto start = std::chrono::steady_clock::now();
    run_measured(run, s, id, params);
    // The clock is read before the undo, so the result covers the command alone, plus the error
    // line if it failed.
    const double ms = elapsed_ms(start, std::chrono::steady_clock::now());
    if (undo_after) (void)engine::session_undo(s);
    return ms;
}

std::string perf_header_line() {
#ifdef NDEBUG
    constexpr std::string_view kBuild = "release build";
#else
    constexpr std::string_view kBuild = "debug build";
#endif
    return fmt::format("brendosta perf ({} {}); ms unless noted; mean of several runs)", "linux", kBuild);
}

PerfResult<void> run_perf(Console& io, std::span<const std::uint64_t> layers,
                          std::span<const std::uint64_t> instances, bool system_fonts,
                          const engine::CommandRegistry* registry) {
    // No measurement pays for the scan of installed fonts.
    if (system_fonts) text::global_font_store().ensure_system_fonts_indexed();
    PerfRun run{io.err, registry};
    PerfTable layer_table;
    for (std::size_t c = 0; c < layers.size(); ++c) {
        io.err.write(fmt::format("measuring {} layers\u2026\n", layers[c]));
        // Flushed so that the line shows before the suite starts its long work.
        io.err.flush();
        if (auto r = perf_layer_suite(run, layer_table, c, layers[c]); !r) return r;
    }
    PerfTable component_table;
    for (std::size_t c = 0; c < instances.size(); ++c) {
        io.err.write(fmt::format("measuring components with {} instances\u2026\n", instances[c]));
        io.err.flush();
        if (auto r = perf_component_suite(run, component_table, c, instances[c]); !r) return r;
    }
    // Checked after both loops, so one failing command does not stop the others from running and
    // being reported.
    if (run.measured_command_failed) return tl::unexpected(std::string("a measured command failed"));
    io.out.write(perf_header_line() + "\n");
    print_perf_table(io.out, layer_table, size_labels(layers, SizeKind::layers));
    if (!instances.empty()) {
        io.out.write("\n");
        print_perf_table(io.out, component_table, size_labels(instances, SizeKind::instances));
    }
    return {};
}

}  // namespace brendosta::cli
