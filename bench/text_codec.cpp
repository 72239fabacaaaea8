// Reading and writing text layers and variables as document JSON: 10,000 text bodies (a base style,
// three style runs, two paragraph entries and features) read from text, from buffered content (as a layer
// kind arrives from the node reader) and from a value tree, and written as compact text and as a value
// tree; 10,000 variables with two modes each read from text and written.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "json/buffered.h"
#include "json/record.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/text_codec.h"
#include "model/json/variable_codec.h"

namespace {

using namespace brendosta::model;
using namespace brendosta::model::json;

// Every benchmark makes its input before its timed loop, so only decoding or encoding, with the
// freeing of the result, is measured. The helpers that the write benchmarks time also prepare the
// input of the read ones, so the readers parse what this code's own writers produced. Runs that
// read or write JSON text directly report bytes, and the buffered and value tree runs report text
// bodies.
constexpr std::size_t kCount = 10000;

// The content depends only on the index, so each call returns equal data and the read and write
// benchmarks work on the same bodies.
std::vector<TextData> texts() {
    std::vector<TextData> out(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        auto& d = out[i];
        d.characters = "Heading " + std::to_string(i) + "\nA second paragraph with more words in it";
        d.style.font_family = "Roboto";
        // Sizes cycle through 14 to 18, so neighbouring bodies differ: body 7 gets 14 + 2 = 16.
        d.style.font_size = 14 + static_cast<double>(i % 5);
        d.style.line_height = LineHeightPercent{150};
        for (std::uint64_t r = 0; r < 3; ++r) {
            // The run starts as a copy of the base style, so that style must be filled in before
            // this loop. The bounds come out as 0 to 3, 4 to 7 and 8 to 11, leaving a gap of one
            // between runs; the shortest text has 50 characters, so all three fit.
            StyleRun run{r * 4, r * 4 + 3, d.style};
            run.style.font_style = r == 1 ? "Bold" : "Italic";
            run.style.letter_spacing = LetterSpacingPixels{0.5};
            // Gives 300, 400 and 500 for the three runs.
            run.style.variations["wght"] = 300 + 100 * static_cast<double>(r);
            d.runs.push_back(run);
        }
        // One entry for each of the two paragraphs made by the single line feed in the characters.
        d.paragraphs = {{ListStyle::bulleted, 0, 0}, {ListStyle::numbered, 1, 2}};
        d.features = {{"kern", true}, {"liga", false}};
        d.align_h = TextAlignH::center;
    }
    return out;
}

std::string text_of(const std::vector<TextData>& list) {
    std::string out;
    JsonWriter w(out);
    JsonArray a = w.array();
    for (const auto& d : list)
        serialize_text_data(a.element(), d);
    // The array must be closed before the string is returned, as the readers need complete JSON.
    a.end();
    return out;
}

Json tree_of(const std::vector<TextData>& list) {
    Json out = Json::array();
    for (const auto& d : list)
        out.push_back(text_data_to_value(d));
    return out;
}

void read_text(benchmark::State& state) {
    const std::string text = text_of(texts());
    for (auto _ : state) {
        // Parsing advances the reader, so each pass needs a new one to start again at the
        // beginning of the text.
        TextReader reader(text);
        auto list = ListCodec<TextDataCodec>::from_text(reader);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The node reader hands a text layer's kind over as buffered content captured from the text.
void read_buffered(benchmark::State& state) {
    const std::string text = text_of(texts());
    TextReader capture(text);
    // Captured once, outside the timed loop: the benchmark measures decoding from buffered content
    // and leaves out the cost of scanning the text.
    auto content = capture.read_content();
    if (!content) {
        state.SkipWithError(content.error().message.c_str());
        // Leaves before the loop, because a failed result has no content to dereference there.
        return;
    }
    for (auto _ : state) {
        auto list = ListCodec<TextDataCodec>::from_buffered(*content);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

void read_value(benchmark::State& state) {
    const Json tree = tree_of(texts());
    for (auto _ : state) {
        auto list = ListCodec<TextDataCodec>::from_value(tree);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

void write_text(benchmark::State& state) {
    const auto list = texts();
    // Kept outside the loop because each output string dies with its iteration. The input never
    // changes, so the last size times the iteration count is the total written.
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = text_of(list);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void write_value(benchmark::State& state) {
    const auto list = texts();
    for (auto _ : state) {
        Json tree = tree_of(list);
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

Variables variables() {
    Variables out;
    // The mode ids m:1 and m:2 are the keys under which each variable stores its values below, so
    // the two places must agree.
    out.collections.push_back({"VariableCollectionId:1", "Theme", {{"m:1", "Light"}, {"m:2", "Dark"}}, {}});
    for (std::size_t i = 0; i < kCount; ++i) {
        Variable v;
        v.id = "VariableID:" + std::to_string(i);
        v.name = "color/" + std::to_string(i);
        v.collection = "VariableCollectionId:1";
        v.values["m:1"] = ColorValue{Color{0.1f, 0.2f, 0.3f, 1}};
        // Even indices get an alias and odd ones a number, 5,000 of each. Both arms are wrapped in
        // VariableValue because the conditional operator needs one common type.
        v.values["m:2"] =
            i % 2 == 0 ? VariableValue(AliasValue{"VariableID:0"}) : VariableValue(NumberValue{4});
        v.scopes = std::vector<std::string>{"FRAME_FILL"};
        out.variables.push_back(std::move(v));
    }
    return out;
}

void read_variables_text(benchmark::State& state) {
    std::string text;
    JsonWriter w(text);
    serialize_variables(w, variables());
    for (auto _ : state) {
        TextReader reader(text);
        auto vars = VariablesCodec::from_text(reader);
        if (!vars) state.SkipWithError(vars.error().message.c_str());
        benchmark::DoNotOptimize(vars);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void write_variables_text(benchmark::State& state) {
    const auto vars = variables();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new string and writer for each pass, so that the size taken below is that of one
        // document.
        std::string out;
        JsonWriter w(out);
        serialize_variables(w, vars);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Milliseconds suit these runs, since one iteration handles the whole set of 10,000.
BENCHMARK(read_text)->Unit(benchmark::kMillisecond);
BENCHMARK(read_buffered)->Unit(benchmark::kMillisecond);
BENCHMARK(read_value)->Unit(benchmark::kMillisecond);
BENCHMARK(write_text)->Unit(benchmark::kMillisecond);
BENCHMARK(write_value)->Unit(benchmark::kMillisecond);
BENCHMARK(read_variables_text)->Unit(benchmark::kMillisecond);
BENCHMARK(write_variables_text)->Unit(benchmark::kMillisecond);

}  // namespace
