// Building a template beside replaying the commands it issued: the toolkit between the builder and the
// engine should add nothing measurable.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/dispatcher.h"
#include "engine/new_file.h"
#include "engine/templates/templates.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

engine::TemplateSession fresh(const TemplateInfo& row) {
    return TemplateSession{session_with_document(new_file_document(row.name)), {}};
}

// The commands of one build, with the parameters as sent (ids are handed out in the same order, so a
// replay on a fresh session makes the same layers).
std::vector<JournalEntry> journal_of(const TemplateInfo& row) {
    TemplateSession t = fresh(row);
    if (!row.builder(t)) return {};
    return {t.session.journal.begin(), t.session.journal.end()};
}

void BM_BuildTemplate(benchmark::State& state) {
    const TemplateInfo& row = template_registry()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(row.id));
    for (auto _ : state) {
        TemplateSession t = fresh(row);
        auto r = row.builder(t);
        benchmark::DoNotOptimize(r);
    }
}

void BM_ReplayJournal(benchmark::State& state) {
    const TemplateInfo& row = template_registry()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(row.id));
    const std::vector<JournalEntry> journal = journal_of(row);
    for (auto _ : state) {
        TemplateSession t = fresh(row);
        for (const JournalEntry& e : journal) {
            auto r = execute_command(t.session, e.command, *e.params);
            benchmark::DoNotOptimize(r);
        }
    }
}

BENCHMARK(BM_BuildTemplate)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayJournal)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace
