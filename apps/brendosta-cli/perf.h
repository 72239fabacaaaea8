#pragma once
// `perf`: synthetic documents of chosen sizes, engine operations timed on them in this process, and one
// Markdown table of timings per kind of document. Progress and failed commands go to the error stream,
// the tables to standard output.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "apps/brendosta-cli/console.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::cli {

// One line of a table: one value per column, NaN for none.
struct PerfRow {
    std::string label;
    std::vector<double> values;
};
using PerfTable = std::vector<PerfRow>;

// What one run shares between its suites: where failures are reported and whether one happened.
struct PerfRun {
    OutStream& err;
    // The commands the suites' sessions run; the process-wide table when null.
    const engine::CommandRegistry* registry = nullptr;
    bool measured_command_failed = false;
};

template <class T>
using PerfResult = tl::expected<T, std::string>;

// The first row of the label gets the value at column c; rows keep the order of their first value.
void record_perf_value(PerfTable& table, std::size_t c, std::string_view label, double value);
void print_perf_table(OutStream& out, const PerfTable& table, std::span<const std::string> headers);

// Runs one command and drops its result; a failure is reported as "{id}: {error}" and flagged.
void run_measured(PerfRun& run, engine::Session& s, std::string_view id, const json::Json& params);
// Milliseconds of one run_measured; with `undo_after`, one undo follows outside the measured time.
double time_command(PerfRun& run, engine::Session& s, std::string_view id, const json::Json& params,
                    bool undo_after);

// The monotonic clock in milliseconds between two readings, 0 when it went back.
inline double elapsed_ms(std::chrono::steady_clock::time_point start,
                         std::chrono::steady_clock::time_point end) {
    if (end < start) return 0;
    return std::chrono::duration<double, std::milli>(end - start).count();
}
// The mean of `runs` calls of the work, in milliseconds.
template <class F>
double mean_ms(std::size_t runs, F&& work) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < runs; ++i)
        work(i);
    return elapsed_ms(start, std::chrono::steady_clock::now()) / static_cast<double>(runs == 0 ? 1 : runs);
}

PerfResult<void> perf_layer_suite(PerfRun& run, PerfTable& table, std::size_t c, std::uint64_t n);
void perf_boolean_suite(PerfTable& table, std::size_t c);
// The synthetic design system with n instances on screens: main edits, instance operations, undo.
PerfResult<void> perf_component_suite(PerfRun& run, PerfTable& table, std::size_t c, std::uint64_t n);
// The first listed instance of a variant of the set from which the name path reaches a layer, with
// that layer.
std::optional<std::pair<model::NodeId, model::NodeId>> find_instance_of_set(
    const model::Document& doc, std::span<const model::NodeId> instances, model::NodeId set,
    std::span<const std::string_view> path);

// The whole benchmark: the layer suite for every layer count, the component suite for every instance
// count, then their tables (nothing on standard output when anything failed).
PerfResult<void> run_perf(Console& io, std::span<const std::uint64_t> layers,
                          std::span<const std::uint64_t> instances, bool system_fonts,
                          const engine::CommandRegistry* registry = nullptr);

// The first line of the output: the system and the kind of build.
std::string perf_header_line();

}  // namespace brendosta::cli
