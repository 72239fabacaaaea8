/*
 * Turns the repeated root options into a shared, immutable access guard, has the engine run a body
 * under it, and prints a guard's roots as JSON, with a null guard standing for an unconfined run.
 */
#include "apps/brendosta-cli/confinement.h"

#include "engine/file_access.h"
#include "json/print.h"
#include "json/value.h"

namespace brendosta::cli {
namespace {

std::vector<std::string> all_values(const ParsedOptions& p, std::string_view name) {
    auto it = p.values.find(name);
    return it == p.values.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace

CliResult<SharedGuard> parse_automation_roots(const ParsedOptions& p) {
    std::vector<std::string> reads = all_values(p, "automation-read-root");
    std::vector<std::string> writes = all_values(p, "automation-write-root");
    // The guard is null only when both lists are empty. One kind of root alone already confines
    // the run, so a read root without a write root still builds a guard.
    if (reads.empty() && writes.empty()) return SharedGuard{};
    auto guard = engine::parse_automation_roots_args(reads, writes);
    if (!guard) return failed_error(std::move(guard.error()));
    return std::make_shared<const engine::AccessGuard>(std::move(*guard));
}

ExitResult with_access_guard(const SharedGuard& guard, const std::function<ExitResult()>& body) {
    return engine::with_access_guard(guard, body);
}

std::string automation_roots_text(const engine::AccessGuard& guard) {
    json::Json read = json::Json::array();
    for (const auto& r : guard.read_roots)
        read.push_back(engine::display_path(r));
    json::Json write = json::Json::array();
    for (const auto& w : guard.write_roots)
        write.push_back(engine::display_path(w));
    return json::json_to_compact_text(json::Json{{"read", std::move(read)}, {"write", std::move(write)}});
}

}  // namespace brendosta::cli
