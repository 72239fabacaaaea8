// The typography lists' hot paths beside plain loops doing the least the same answer needs: the variable
// picker's filter over 10,000 variables (all six steps) against ICU lower-casing and `find`; the font
// picker's family filter over 5,000 families against the same; and the section's styles and font row
// values for 1,000 text layers of 10 runs against a loop reading the runs' styles.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/unicode.h"
#include "model/document.h"
#include "model/tree.h"
#include "ui/panels/font_picker/font_picker_model.h"
#include "ui/panels/typography/typography_values.h"
#include "ui/panels/variables_bind/variable_binding.h"

namespace brendosta {
namespace {

model::Document variables_document(std::size_t count) {
    model::Document doc;
    model::add_page(doc, "Page 1");
    doc.variables.collections.push_back(
        {"VariableCollectionId:1", "Tokens", {{"VariableCollectionId:1/1", "A"}}, {}});
    for (std::size_t i = 0; i < count; ++i) {
        model::Variable v;
        v.id = "VariableID:" + std::to_string(i + 1);
        v.name = "Space/Group " + std::to_string(i % 97) + "/Size " + std::to_string(i);
        v.collection = "VariableCollectionId:1";
        v.resolved_type = i % 3 == 0 ? model::VariableType::color : model::VariableType::number;
        v.values["VariableCollectionId:1/1"] = model::NumberValue{static_cast<double>(i)};
        doc.variables.variables.push_back(v);
    }
    return doc;
}

void BM_PickerFilter_1e4(benchmark::State& state) {
    const model::Document doc = variables_document(10000);
    ui::VariablePickerRequest request{ui::VariableAliasTarget{"VariableID:2", "VariableCollectionId:1/1"},
                                      ui::VariableTypeFilter::number,
                                      {}};
    const ui::PickerFilter filter = ui::picker_filter_for(request, doc, "size 1");
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::variable_picker_groups(doc, {}, filter));
}
BENCHMARK(BM_PickerFilter_1e4)->Unit(benchmark::kMillisecond);

void BM_PickerFilter_PlainLowerFind_1e4(benchmark::State& state) {
    const model::Document doc = variables_document(10000);
    for (auto _ : state) {
        std::size_t n = 0;
        for (const model::Variable& v : doc.variables.variables)
            n += base::to_lower(v.name).find("size 1") != std::string::npos;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PickerFilter_PlainLowerFind_1e4)->Unit(benchmark::kMillisecond);

std::vector<std::string> families(std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back((i % 7 ? "Sans Family " : "Robotic Serif ") + std::to_string(i));
    return out;
}

void BM_FontRows_5000(benchmark::State& state) {
    const std::vector<std::string> all = families(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::font_rows(all, ui::font_query(" ROBO "), {}));
}
BENCHMARK(BM_FontRows_5000)->Unit(benchmark::kMicrosecond);

void BM_FontRows_PlainLowerFind_5000(benchmark::State& state) {
    const std::vector<std::string> all = families(5000);
    for (auto _ : state) {
        std::vector<std::string> out;
        for (const std::string& f : all)
            if (base::to_lower(f).find("robo") != std::string::npos) out.push_back(f);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FontRows_PlainLowerFind_5000)->Unit(benchmark::kMicrosecond);

std::pair<model::Document, std::vector<model::NodeId>> text_document(std::size_t layers) {
    model::Document doc;
    const model::NodeId page = model::add_page(doc, "Page 1");
    std::vector<model::NodeId> ids;
    for (std::size_t i = 0; i < layers; ++i) {
        model::TextData d;
        d.characters = std::string(100, 'a');
        for (std::uint64_t r = 0; r < 10; ++r) {
            model::TextStyle s = d.style;
            s.font_size = 10 + static_cast<double>(r);
            d.runs.push_back({r * 10, r * 10 + 10, s});
        }
        const auto id = model::add_new_node(doc, page, model::Text{d}, "T", 0, 0, 100, 20);
        if (id) ids.push_back(*id);
    }
    return {std::move(doc), std::move(ids)};
}

// As the panel reads it frame after frame: the span keys made on the first frame are remembered.
void BM_SectionModel_1000x10(benchmark::State& state) {
    const auto [doc, ids] = text_document(1000);
    ui::SpanKeyCache keys;
    for (auto _ : state) {
        const ui::TextLayers layers = ui::text_layers(doc, ids);
        const ui::TypographySectionModel m = ui::typography_section_model(layers, std::nullopt, &keys);
        if (!m.fonts.style_id()) benchmark::DoNotOptimize(m.fonts.values());
        benchmark::DoNotOptimize(m.values);
    }
}
BENCHMARK(BM_SectionModel_1000x10)->Unit(benchmark::kMillisecond);

// The first frame of a selection, or every frame of a scrub that changes all the layers: the records
// are new to the cache, so the spans are read from their styles.
void BM_SectionModel_FirstFrame_1000x10(benchmark::State& state) {
    const auto [doc, ids] = text_document(1000);
    for (auto _ : state) {
        ui::SpanKeyCache keys;
        const ui::TextLayers layers = ui::text_layers(doc, ids);
        const ui::TypographySectionModel m = ui::typography_section_model(layers, std::nullopt, &keys);
        if (!m.fonts.style_id()) benchmark::DoNotOptimize(m.fonts.values());
        benchmark::DoNotOptimize(m.values);
    }
}
BENCHMARK(BM_SectionModel_FirstFrame_1000x10)->Unit(benchmark::kMillisecond);

// The second frame of a selection: the same records again, so every layer's keys are made.
void BM_SectionModel_KeysMade_1000x10(benchmark::State& state) {
    const auto [doc, ids] = text_document(1000);
    for (auto _ : state) {
        ui::SpanKeyCache keys;
        const ui::TextLayers layers = ui::text_layers(doc, ids);
        benchmark::DoNotOptimize(ui::typography_section_model(layers, std::nullopt, &keys));
        const ui::TypographySectionModel m = ui::typography_section_model(layers, std::nullopt, &keys);
        if (!m.fonts.style_id()) benchmark::DoNotOptimize(m.fonts.values());
        benchmark::DoNotOptimize(m.values);
    }
}
BENCHMARK(BM_SectionModel_KeysMade_1000x10)->Unit(benchmark::kMillisecond);

void BM_SectionModel_NoKeys_1000x10(benchmark::State& state) {
    const auto [doc, ids] = text_document(1000);
    for (auto _ : state) {
        const ui::TextLayers layers = ui::text_layers(doc, ids);
        const ui::TypographySectionModel m = ui::typography_section_model(layers, std::nullopt);
        if (!m.fonts.style_id()) benchmark::DoNotOptimize(m.fonts.values());
        benchmark::DoNotOptimize(m.values);
    }
}
BENCHMARK(BM_SectionModel_NoKeys_1000x10)->Unit(benchmark::kMillisecond);

// A loop over every run of the text layers, adding up what `per_run` reads of each.
template <class PerRun>
void sum_over_runs(benchmark::State& state, PerRun per_run) {
    const auto [doc, ids] = text_document(1000);
    for (auto _ : state) {
        double sum = 0;
        for (model::NodeId id : ids) {
            const model::Node* n = doc.nodes.find(id);
            const auto* t = n ? std::get_if<model::Text>(&n->kind) : nullptr;
            if (!t) continue;
            for (const model::StyleRun& r : (*t)->runs)
                sum += per_run(r);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_SectionModel_PlainRunLoop_1000x10(benchmark::State& state) {
    sum_over_runs(state, [](const model::StyleRun& r) { return r.style.font_size; });
}
BENCHMARK(BM_SectionModel_PlainRunLoop_1000x10)->Unit(benchmark::kMillisecond);

// For scale, not a goal: the same loop also touching what the rows show of each run (its bounds, family,
// style, size and spacings), which in a 368-byte run spans two cache lines where the size alone is one.
void BM_SectionModel_PlainShownFieldsLoop_1000x10(benchmark::State& state) {
    sum_over_runs(state, [](const model::StyleRun& r) {
        return r.style.font_size +
               static_cast<double>(r.start + r.style.font_family.size() + r.style.font_style.size() +
                                   r.style.line_height.index() + r.style.letter_spacing.index());
    });
}
BENCHMARK(BM_SectionModel_PlainShownFieldsLoop_1000x10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brendosta
