// The document text reader on 50 MB of generated document-like JSON (a node map of layers with names,
// transforms, paints, effects and flags), beside nlohmann's parse and simdjson's DOM parse of the same
// text. Our reader walks every token: each key, string, number and literal is read, as a record reader
// would read them.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "json/text_reader.h"
#include "json/writer.h"

#ifdef PELTO_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

using brendosta::json::JsonArray;
using brendosta::json::JsonObject;
using brendosta::json::JsonWriter;
using brendosta::json::TextReader;

// Three random bytes are written divided by 255, so the channels are fractions: a byte of 51 gives
// 0.2. Each draw has its own statement, which fixes the order in which random numbers are used.
void write_colour(JsonWriter& w, std::mt19937_64& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    JsonObject o = w.object();
    o.field("r", static_cast<float>(byte(rng)) / 255.0f, 0.0f);
    o.field("g", static_cast<float>(byte(rng)) / 255.0f, 0.0f);
    o.field("b", static_cast<float>(byte(rng)) / 255.0f, 0.0f);
    o.field("a", 1.0f, 1.0f);
    o.end();
}

// Writes one node with links computed from its id alone: node 17 gets parent 17 / 8 = 2 and
// children 136, 137 and 138. The links are plain numbers that nothing here resolves, so a child id
// may lie past the last node written.
void write_node(JsonWriter& w, std::uint64_t id, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> coord(-2000, 2000);
    std::uniform_real_distribution<double> size(1, 800);
    std::uniform_int_distribution<int> pick(0, 9);
    JsonObject o = w.object();
    o.field("id", id);
    o.field("parent", id / 8);
    o.key("children").list(std::vector<std::uint64_t>{id * 8, id * 8 + 1, id * 8 + 2});
    // About one name in ten carries quotes and a newline, which JSON has to escape, so the reader
    // meets strings with escapes among plain ones.
    o.field("name", pick(rng) == 0 ? std::string("Label \"quoted\"\n") + std::to_string(id)
                                   : "Rectangle " + std::to_string(id));
    o.field("type", pick(rng) < 5 ? "rectangle" : "frame");
    const std::vector<double> transform = {1, 0, 0, 1, coord(rng), coord(rng)};
    o.field("transform", transform, 0.0);
    o.field("width", size(rng), 0.0);
    o.field("height", size(rng), 0.0);
    o.field("opacity", 1.0f, 1.0f);
    o.field("visible", true);
    o.field("locked", pick(rng) == 0);
    {
        JsonArray fills = o.key("fills").array();
        JsonObject p = fills.element().object();
        p.field("type", "solid");
        write_colour(p.key("color"), rng);
        p.field("opacity", 1.0f, 1.0f);
        p.field("visible", true);
        p.field("blend", "normal");
        p.end();
        fills.end();
    }
    {
        JsonArray effects = o.key("effects").array();
        // About three nodes in ten get a shadow; the rest end the list without an element, so the
        // reader also meets empty arrays.
        if (pick(rng) < 3) {
            JsonObject e = effects.element().object();
            e.field("type", "dropShadow");
            write_colour(e.key("color"), rng);
            e.field("offset", std::vector<double>{0, 4}, 0.0);
            e.field("radius", 4.0, 4.0);
            e.field("spread", 0.0, 0.0);
            e.field("blend", "normal");
            e.field("show_behind", false);
            e.field("visible", true);
            e.end();
        }
        effects.end();
    }
    o.key("constraints").object().end();
    o.end();
}

// Built on the first call and kept in a function-local static. The benchmarks call this before
// their timed loops, which keeps the building out of the measurements.
const std::string& document_text() {
    static const std::string text = [] {
        std::string out;
        out.reserve(52 << 20);
        JsonWriter w(out);
        std::mt19937_64 rng(42);
        JsonObject doc = w.object();
        doc.field("name", "Generated");
        JsonObject nodes = doc.key("nodes").object();
        std::uint64_t id = 1;
        // The size is tested between nodes, so the text holds whole nodes and may run a little
        // over 50 MiB; the 52 MiB reserved above leave room for that and for the closing brackets.
        while (out.size() < (50u << 20)) {
            write_node(nodes.key_id(id), id, rng);
            ++id;
        }
        nodes.end();
        doc.end();
        return out;
    }();
    return text;
}

// Every token through the pull reader, without recursion; returns the number of scalars read.
std::uint64_t walk(TextReader& r) {
    struct Level {
        bool object;
        bool first;
    };
    std::vector<Level> stack;
    std::uint64_t scalars = 0;
    // Reads one value. A scalar is consumed whole, while a container is merely opened and pushed,
    // leaving its contents to the loop below. False means that the reader failed.
    auto value = [&]() -> bool {
        switch (r.peek()) {
            case TextReader::Next::Object:
                if (!r.begin_object()) return false;
                stack.push_back({true, true});
                return true;
            case TextReader::Next::Array:
                if (!r.begin_array()) return false;
                stack.push_back({false, true});
                return true;
            case TextReader::Next::String:
                ++scalars;
                return r.read_string().has_value();
            case TextReader::Next::Number:
                ++scalars;
                return r.read_number().has_value();
            default:
                ++scalars;
                return r.read_scalar().has_value();
        }
    };
    if (!value()) return 0;
    while (!stack.empty()) {
        // value() may push and so move the vector's storage. `top` is therefore not used after
        // that call and is taken afresh in the next round.
        Level& top = stack.back();
        if (top.object) {
            // Two things can be absent: an empty result is a failure, while a result that holds no
            // key marks the end of the object.
            auto key = r.next_key(top.first);
            if (!key) return 0;
            if (!*key) {
                // The reader's level and ours are closed together, so the stack stays as deep as
                // the nesting the reader has open.
                r.leave();
                stack.pop_back();
                continue;
            }
            if (!r.expect_colon()) return 0;
        } else {
            auto more = r.next_element(top.first);
            if (!more) return 0;
            if (!*more) {
                r.leave();
                stack.pop_back();
                continue;
            }
        }
        if (!value()) return 0;
    }
    // If finish() fails, the count is dropped for 0. A text without scalars, such as [], gives 0
    // as well, but the generated text has many, so the callers can take 0 as failure.
    return r.finish() ? scalars : 0;
}

void BM_PullReaderWalk(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        TextReader r(text);
        const std::uint64_t n = walk(r);
        if (n == 0) state.SkipWithError("the walk failed");
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PullReaderWalk)->Unit(benchmark::kMillisecond);

void BM_PullReaderSkip(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        TextReader r(text);
        if (!r.skip_value()) state.SkipWithError("the skip failed");
        benchmark::DoNotOptimize(r.position());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PullReaderSkip)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        // The tree is destroyed at the end of the iteration, so freeing it is timed along with the
        // parse. Malformed text would throw here.
        auto tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

#ifdef PELTO_HAVE_SIMDJSON
void BM_SimdjsonDomParse(benchmark::State& state) {
    const std::string& text = document_text();
    // simdjson may read past the end of its input and needs padding there, so the text is copied
    // once before timing. The parser also stays outside the loop, which lets it reuse its buffers.
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonDomParse)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
