// The compact document writer beside nlohmann's dump and memcpy, on 1e5 paints and 1e5 effects in lists,
// and on 1e6 numbers. Our writer writes the model records themselves (write_paint, write_effect) and,
// for the same comparison as dump, the value tree dump is given (free_value); memcpy copies a text of the
// same size. Throughput is in bytes of each one's own output.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "json/json_type.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/effect_codec.h"
#include "model/json/paint_codec.h"

namespace {

using brendosta::json::Json;
using brendosta::json::JsonArray;
using brendosta::json::JsonObject;
using brendosta::json::JsonWriter;
namespace model = brendosta::model;
namespace mj = brendosta::model::json;

// `tree` is converted from the two vectors, so the record writers and the tree writers start from
// the same data.
struct Records {
    std::vector<model::Paint> paints;
    std::vector<model::Effect> effects;
    Json tree;
};

const Records& records() {
    static const Records r = [] {
        Records out;
        std::mt19937_64 rng(5);
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_real_distribution<double> unit(0, 1);
        auto colour = [&] {
            // Braces evaluate from left to right, which fixes the order of the three draws.
            return model::Color{byte(rng) / 255.0f, byte(rng) / 255.0f, byte(rng) / 255.0f, 1};
        };
        for (int i = 0; i < 100000; ++i) {
            // One paint in four is a gradient: 25,000 gradients and 75,000 solid paints.
            if (i % 4 == 0) {
                model::Gradient g = model::new_gradient(model::GradientKind::linear, colour());
                g.from = {unit(rng), unit(rng)};
                out.paints.push_back(model::Paint{g});
            } else {
                model::Paint p = model::paint_solid(colour());
                p.opacity = static_cast<float>(unit(rng));
                out.paints.push_back(p);
            }
            // The shadow is filled in every round, although a blur takes just its radius, so the
            // number of random draws does not depend on the kind of effect. With i % 3 that makes
            // 33,334 blurs and 66,666 shadows.
            model::Shadow s;
            s.color = colour();
            s.offset = {unit(rng) * 10, unit(rng) * 10};
            s.radius = unit(rng) * 20;
            if (i % 3 == 0) {
                model::Blur b;
                b.radius = s.radius;
                out.effects.push_back(model::Effect{model::LayerBlur{b}});
            } else {
                out.effects.push_back(model::Effect{model::DropShadow{s}});
            }
        }
        Json paints = Json::array();
        for (const auto& p : out.paints)
            paints.push_back(mj::paint_to_value(p));
        Json effects = Json::array();
        for (const auto& e : out.effects)
            effects.push_back(mj::effect_to_value(e));
        out.tree = Json::object();
        // Moved, since the two lists are large and not used again.
        out.tree["paints"] = std::move(paints);
        out.tree["effects"] = std::move(effects);
        return out;
    }();
    return r;
}

struct Numbers {
    std::vector<double> values;
    Json tree;
};

const Numbers& numbers() {
    static const Numbers n = [] {
        Numbers out;
        std::mt19937_64 rng(6);
        std::uniform_real_distribution<double> coord(-5000, 5000);
        // Odd entries are full doubles; even ones are rounded to float and widened again, and can
        // still need many digits when written as doubles: 0.1f widens to 0.10000000149011612.
        for (int i = 0; i < 1000000; ++i)
            out.values.push_back(i % 2 ? coord(rng) : static_cast<double>(static_cast<float>(coord(rng))));
        out.tree = Json::array();
        for (double v : out.values)
            out.tree.push_back(brendosta::json::json_f64(v));
        return out;
    }();
    return n;
}

// Appends one object with two lists to `out`. The list of paints is ended before the next key is
// asked for, because the writer puts out text in the order of the calls.
void write_records(std::string& out, const Records& r) {
    JsonWriter w(out);
    JsonObject o = w.object();
    JsonArray paints = o.key("paints").array();
    for (const auto& p : r.paints)
        mj::write_paint(paints.element(), p);
    paints.end();
    JsonArray effects = o.key("effects").array();
    for (const auto& e : r.effects)
        mj::write_effect(effects.element(), e);
    effects.end();
    o.end();
}

void write_numbers(std::string& out, const Numbers& n) {
    JsonWriter w(out);
    w.value(n.values, 0.0);
}

// The timed loop shared by the benchmarks. `out` lives across iterations and clear() keeps its
// capacity, so a writer that appends stops allocating once the string has grown. `bytes` comes
// from the last iteration, which stands for the rest because the input does not change.
template <class Write>
void run(benchmark::State& state, Write&& write) {
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        write(out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_RecordsOurWriter(benchmark::State& state) {
    const Records& r = records();
    run(state, [&](std::string& out) { write_records(out, r); });
}
void BM_RecordsOurWriterOfTree(benchmark::State& state) {
    const Records& r = records();
    run(state, [&](std::string& out) {
        JsonWriter w(out);
        w.free_value(r.tree);
    });
}
void BM_RecordsNlohmannDump(benchmark::State& state) {
    const Records& r = records();
    // dump() returns a new string that replaces the one in `out`, so its allocation is timed in
    // each iteration, unlike that of the appending writers.
    run(state, [&](std::string& out) { out = r.tree.dump(); });
}
void BM_RecordsMemcpy(benchmark::State& state) {
    std::string text;
    // The text to copy comes from our writer and is made before timing.
    write_records(text, records());
    run(state, [&](std::string& out) {
        // clear() has set the size to 0, so resize() first fills the whole length with zeros; the
        // figure covers that fill and the copy.
        out.resize(text.size());
        std::memcpy(out.data(), text.data(), text.size());
    });
}

void BM_NumbersOurWriter(benchmark::State& state) {
    const Numbers& n = numbers();
    run(state, [&](std::string& out) { write_numbers(out, n); });
}
void BM_NumbersOurWriterOfTree(benchmark::State& state) {
    const Numbers& n = numbers();
    run(state, [&](std::string& out) {
        // Here the numbers come as separate values of a tree, while write_numbers hands over the
        // whole vector in one call.
        JsonWriter w(out);
        w.free_value(n.tree);
    });
}
void BM_NumbersNlohmannDump(benchmark::State& state) {
    const Numbers& n = numbers();
    run(state, [&](std::string& out) { out = n.tree.dump(); });
}
void BM_NumbersMemcpy(benchmark::State& state) {
    std::string text;
    write_numbers(text, numbers());
    run(state, [&](std::string& out) {
        out.resize(text.size());
        std::memcpy(out.data(), text.data(), text.size());
    });
}

BENCHMARK(BM_RecordsOurWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsOurWriterOfTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsNlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersOurWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersOurWriterOfTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersNlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumbersMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
