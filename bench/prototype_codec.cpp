// Reading and writing prototype interactions as document JSON: 10,000 interactions in one array (each
// with a navigate or overlay action, every fourth with a conditional holding a set-variable action), read
// from text and from a value tree, and written as compact text and as a value tree.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/interaction_codec.h"

namespace {

using namespace brendosta::model;
using namespace brendosta::model::json;

// Sizes the generated list and scales the items processed, so the rates of the value benchmarks
// stay right when it changes.
constexpr std::size_t kCount = 10000;

// Everything derives from the index, so each call builds the same list. Index 4 gets AfterDelay 4,
// SmartAnimate, EaseOut, a delay of 400, Navigate to 5 with true, and a Conditional. Index 15 gets
// OnClick, Push, CustomBezier, a delay of 100 and an overlay for 16.
std::vector<Interaction> interactions() {
    std::vector<Interaction> out(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        auto& x = out[i];
        x.trigger = i % 3 == 0 ? Trigger{OnClick{}} : Trigger{AfterDelay{static_cast<std::uint32_t>(i)}};
        x.transition = i % 2 == 0 ? Transition{SmartAnimate{}} : Transition{Push{Direction::right}};
        x.easing = i % 5 == 0 ? Easing{CustomBezier{0.4, 0, 0.2, 1}} : Easing{EaseOut{}};
        x.delay_ms = static_cast<std::uint32_t>(i % 7) * 100;
        // Adding 1 keeps the id from being 0 at the first index. The overlay is used at odd
        // indices only.
        OpenOverlay overlay{i + 1};
        overlay.background = Color{0, 0, 0, 0.5f};
        x.actions.push_back(i % 2 == 0 ? Action{Navigate{i + 1, i % 4 == 0}} : Action{overlay});
        // Multiples of 4 are even, so the conditional always follows a Navigate, as a second
        // action.
        if (i % 4 == 0) {
            // Only the actions are filled in; the block is given no condition.
            ConditionalBlock otherwise;
            otherwise.actions.push_back(Action{
                SetVariable{"VariableID:1:" + std::to_string(i), PropValue(brendosta::json::Json(1.5)), {}}});
            x.actions.push_back(Action{Conditional{{otherwise}}});
        }
    }
    return out;
}

// Supplies the input of read_text and is itself the timed work of write_text, where growing the
// string from empty therefore counts.
std::string text_of(const std::vector<Interaction>& list) {
    std::string out;
    JsonWriter w(out);
    serialize_interaction_list(w, list);
    return out;
}

void read_text(benchmark::State& state) {
    const std::string text = text_of(interactions());
    for (auto _ : state) {
        // Each round starts a new reader at the beginning of the text, which was built before
        // timing began.
        TextReader reader(text);
        auto list = deserialize_interaction_list(reader);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void read_value(benchmark::State& state) {
    // The tree is built once, outside the loop, so only the conversion from values is timed,
    // without any text parsing.
    const Json tree = interaction_list_to_value(interactions());
    for (auto _ : state) {
        auto list = interaction_list_from_value(tree);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

void write_text(benchmark::State& state) {
    const auto list = interactions();
    // Declared outside the loop so the size is still there for the throughput below. The list
    // doesn't change, so the last round's size holds for each round.
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = text_of(list);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void write_value(benchmark::State& state) {
    const auto list = interactions();
    for (auto _ : state) {
        // The tree is also destroyed inside the loop, so freeing it is part of the time.
        Json tree = interaction_list_to_value(list);
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

BENCHMARK(read_text)->Name("interactions/read_text");
BENCHMARK(read_value)->Name("interactions/read_value");
BENCHMARK(write_text)->Name("interactions/write_text");
BENCHMARK(write_value)->Name("interactions/write_value");

}  // namespace
