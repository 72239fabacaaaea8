// Reading and writing layers as document JSON: 10,000 layers of mixed kinds in one array (frames with
// children, shapes with paints, vectors with a small network, texts, instances), read from text and from
// a value tree and written as compact text and as value trees; and one vector network of 20,000
// vertices read from buffered content, the path every network of a document takes.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "json/record.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/node_codec.h"
#include "model/json/vector_network_codec.h"
#include "model/paint.h"

namespace {

using namespace brendosta::model;
using namespace brendosta::model::json;

// The input is built once before each timed loop, so a benchmark measures one conversion only.
// layers() makes the records and text_of() turns them into one JSON array, which feeds both read
// benchmarks and is itself the work timed in write_text. The network benchmark goes its own way,
// from ring() through text to buffered content. Text runs report bytes and value-tree runs report
// layers, as a tree has no text length.
constexpr std::size_t kCount = 10000;

// Builds a closed ring with as many segments as vertices, and one region whose single loop lists
// every segment in order.
VectorNetwork ring(std::size_t n) {
    VectorNetwork net;
    for (std::size_t i = 0; i < n; ++i) {
        net.vertices.push_back(new_vertex({static_cast<double>(i) * 1.5, static_cast<double>(i % 7) * 0.25}));
        // The remainder closes the ring: with n = 6, segment 5 runs from vertex 5 back to vertex
        // 0.
        net.segments.push_back({i, (i + 1) % n, {0.5, -0.5}, {}});
    }
    SegmentLoop loop;
    for (std::size_t i = 0; i < n; ++i)
        loop.push_back(i);
    net.regions.push_back({{loop}, WindingRule::nonZero});
    return net;
}

std::vector<Node> layers() {
    std::vector<Node> out;
    out.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        NodeKind kind;
        // The remainder gives 2,000 layers of each kind, evenly mixed through the array.
        switch (i % 5) {
            case 0:
                kind = Frame{};
                break;
            case 1:
                kind = Rectangle{};
                break;
            case 2:
                kind = Vector{ring(6)};
                break;
            // The braces are needed: without them the jump to default would cross the
            // initialisation of t, which does not compile.
            case 3: {
                TextData t;
                t.characters = "Label " + std::to_string(i);
                t.style = default_text_style();
                kind = Text(t);
                break;
            }
            default: {
                Instance inst;
                inst.component = 1;
                kind = inst;
                break;
            }
        }
        // Ids start at 2 because 1 is used as the parent of every layer and as the instances'
        // component.
        Node n = new_node(i + 2, std::move(kind), "Layer " + std::to_string(i), 100.5, 40);
        n.parent = 1;
        n.transform =
            brendosta::geom::Affine::translate(static_cast<double>(i % 300), static_cast<double>(i / 300));
        if (i % 5 == 0) {
            // A frame lists the ids of the four layers after it: i = 5 has id 7 and children 8 to
            // 11.
            for (std::size_t c = 1; c < 5; ++c)
                n.children.push_back(i + 2 + c);
        }
        // 3 and 5 share no factor, so the changed opacity falls on all five kinds in turn.
        if (i % 3 == 0) n.opacity = 0.75f;
        out.push_back(std::move(n));
    }
    return out;
}

std::string text_of(const std::vector<Node>& nodes) {
    std::string out;
    JsonWriter w(out);
    JsonArray a = w.array();
    for (const auto& n : nodes)
        serialize_node(a.element(), n);
    // The array must be ended before out is returned, or the text would be incomplete.
    a.end();
    return out;
}

void read_text(benchmark::State& state) {
    const std::string text = text_of(layers());
    for (auto _ : state) {
        // A new reader each pass starts again at the beginning of the text.
        TextReader reader(text);
        auto list = ListCodec<NodeCodec>::from_text(reader);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void read_value(benchmark::State& state) {
    // Parsing happens here, outside the loop, so only the step from tree to nodes is timed.
    const Json tree = json_value_from_text(text_of(layers())).value();
    for (auto _ : state) {
        auto list = ListCodec<NodeCodec>::from_value(tree);
        if (!list) state.SkipWithError(list.error().message.c_str());
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

void write_text(benchmark::State& state) {
    const auto nodes = layers();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = text_of(nodes);
        // Every pass writes the same nodes, so the last size holds for all of them.
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void write_value(benchmark::State& state) {
    const auto nodes = layers();
    for (auto _ : state) {
        for (const auto& n : nodes) {
            // Each tree is destroyed before the next is made, so its release is timed too and only
            // one is alive at once.
            Json v = node_to_value(n);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}

void network_read_buffered(benchmark::State& state) {
    std::string text;
    JsonWriter w(text);
    serialize_vector_network(w, ring(20000));
    TextReader reader(text);
    // The text is buffered once and the same content is converted on every pass; the byte rate
    // still refers to the text's length.
    const BufferedValue content = reader.read_content().value();
    for (auto _ : state) {
        auto net = vector_network_from_buffered(content);
        if (!net) state.SkipWithError(net.error().message.c_str());
        benchmark::DoNotOptimize(net);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(read_text)->Name("node/read_text");
BENCHMARK(read_value)->Name("node/read_value");
BENCHMARK(write_text)->Name("node/write_text");
BENCHMARK(write_value)->Name("node/write_value");
BENCHMARK(network_read_buffered)->Name("vector_network/read_buffered");

}  // namespace
