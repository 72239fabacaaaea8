// Validating a 4 MB widget description (256 layers, 2 MB of image data, the rest in keys the reader
// skips) beside nlohmann's parse of the same text. The target is at most 1.5 times the parse.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "plugin/validation.h"

namespace {

const std::string& description() {
    static const std::string text = [] {
        std::string s =
            R"({"state":{"count":3,"label":"Votes"},"root":{"layout":"vertical","gap":8,"padding":12,)"
            R"("fill":"#ffffff","name":"Card","children":[)";
        const std::string filler(1400, 'x');
        for (int i = 0; i < 255; ++i) {
            if (i) s += ',';
            if (i < 2) {
                s += R"({"type":"image","width":64,"height":64,"data":")" + std::string(1000000, 'A') +
                     R"("})";
            } else if (i % 2) {
                s += R"({"type":"text","text":"Item )" + std::to_string(i) +
                     R"( of the list","size":14,"color":"#333","bold":true,"note":{"skip":[")" + filler +
                     R"(",1,2.5,true,null]}})";
            } else {
                s += R"({"type":"rectangle","x":)" + std::to_string(i) +
                     R"(,"y":4.5,"width":120,"height":24,)"
                     R"("radius":4,"stroke":"#00000080","strokeWeight":1.5,"target":"row.)" +
                     std::to_string(i) + R"(","extra":")" + filler + R"("})";
            }
        }
        s += "]}}";
        // Padding to 4 MB: white space is part of the text the reader walks.
        if (s.size() < brendosta::plugin::kMaxWidgetBytes)
            s.append(brendosta::plugin::kMaxWidgetBytes - s.size(), ' ');
        return s;
    }();
    return text;
}

void validate(benchmark::State& state) {
    const std::string& text = description();
    for (auto _ : state) {
        auto w = brendosta::plugin::validate_widget_render(text);
        if (!w) state.SkipWithError(w.error().c_str());
        benchmark::DoNotOptimize(w);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

void nlohmann_parse(benchmark::State& state) {
    const std::string& text = description();
    for (auto _ : state) {
        auto v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

BENCHMARK(validate)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_parse)->Unit(benchmark::kMillisecond);

}  // namespace
