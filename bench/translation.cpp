// Interface text lookups: 10^6 `tr` calls on the German catalogue against glibc's dgettext on the same
// texts compiled to a .mo file (msgfmt from data/i18n/de.po) in the same run.

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/process_run.h"
#include "ui/i18n/interface_language.h"
#include "ui/i18n/lookup.h"

namespace {

using namespace brendosta;
namespace fs = std::filesystem;

// Both benchmarks cycle through the same list of German catalogue keys for this many lookups per
// iteration, so their times compare directly. The gettext side first compiles its catalogue and
// proves that a translation is found before timing starts.
constexpr int kLookups = 1'000'000;

std::vector<std::string> german_keys() {
    std::vector<std::string> keys;
    // The German entry is picked by position, so reordering the language table changes which keys
    // both benchmarks use. Plural entries are left out because both loops call the single-form
    // lookup.
    for (const ui::i18n::CatalogEntry& e : ui::i18n::language_table()[3].texts)
        if (!e.plural) keys.emplace_back(e.key);
    return keys;
}

void BM_TrGerman(benchmark::State& state) {
    ui::set_language("de", std::nullopt);
    const std::vector<std::string> keys = german_keys();
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i)
            benchmark::DoNotOptimize(ui::i18n::tr_or_key(keys[i % keys.size()]));
    state.counters["keys"] = static_cast<double>(keys.size());
    // The language outlives this function, so it is set back to English for whatever runs next.
    ui::set_language("en", std::nullopt);
}
BENCHMARK(BM_TrGerman)->Unit(benchmark::kMillisecond);

// The .mo file made from the same catalogue, under a folder of its own.
bool prepare_mo(fs::path& folder) {
    // The process id keeps runs at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("pelto-bench-mo-" + std::to_string(::getpid()));
    // gettext looks for language/LC_MESSAGES/domain.mo below the bound folder.
    fs::create_directories(folder / "de" / "LC_MESSAGES");
    const fs::path po = fs::path(PELTO_SOURCE_DIR) / "data" / "i18n" / "de.po";
    const auto run = bench::run_program(
        "msgfmt", {"-o", (folder / "de" / "LC_MESSAGES" / "pelto-bench.mo").string(), po.string()});
    return run.status == 0;
}

void BM_DgettextGerman(benchmark::State& state) {
    fs::path folder;
    if (!prepare_mo(folder)) return state.SkipWithError("msgfmt is not installed");
    ::setenv("LANGUAGE", "de", 1);
    // gettext ignores LANGUAGE in the plain C locale, which is where a program starts.
    std::setlocale(LC_ALL, "C.UTF-8");
    bindtextdomain("pelto-bench", folder.c_str());
    bind_textdomain_codeset("pelto-bench", "UTF-8");
    const std::vector<std::string> keys = german_keys();
    // dgettext returns the key itself when it finds no translation, so without this check the loop
    // could time failed lookups.
    if (std::string(dgettext("pelto-bench", "Cancel")) != "Abbrechen")
        return state.SkipWithError("dgettext found no German catalogue");
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i)
            benchmark::DoNotOptimize(dgettext("pelto-bench", keys[i % keys.size()].c_str()));
    state.counters["keys"] = static_cast<double>(keys.size());
    fs::remove_all(folder);
}
BENCHMARK(BM_DgettextGerman)->Unit(benchmark::kMillisecond);

}  // namespace
