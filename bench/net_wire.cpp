// The wire's framing beside the change batches' codec it stands on: a 64 MiB Changes message decoded, and
// the Welcome of a 100,000-layer document encoded.
#include <benchmark/benchmark.h>

#include <string>

#include "collab-net/wire.h"
#include "collab/change_ops.h"
#include "json/value.h"

namespace {

using namespace brendosta;
using namespace brendosta::collab;

// About `bytes` of renames, a kilobyte each.
ChangeBatch renames(std::size_t bytes) {
    ChangeBatch batch;
    const std::string name(1000, 'n');
    // Each rename counts as 1010 bytes, the 1000 of its name and a rough 10 for the rest. For 64
    // MiB, 67,108,864 bytes, that gives 66,445 operations; for 0 the batch is empty.
    for (std::size_t i = 0; i * 1010 < bytes; ++i)
        batch.push_back(SetOp{(std::uint64_t{1} << 32) + i, NodeProp::name, Json(name)});
    return batch;
}

// Ids start at 2 because each operation also carries the id 1, so n = 100,000 uses 2 to 100,001
// and none collides with it.
ChangeBatch layers(std::size_t n) {
    ChangeBatch batch;
    for (std::size_t i = 0; i < n; ++i) {
        Json kind = Json::object();
        kind["type"] = "rectangle";
        CreateOp op{i + 2, kind, std::optional<NodeId>(1), std::string("a").append(std::to_string(i)), {}};
        op.props.emplace_back(NodeProp::name, Json("Layer " + std::to_string(i)));
        op.props.emplace_back(NodeProp::width, json::json_f64(100.5));
        batch.push_back(std::move(op));
    }
    return batch;
}

// Encoding happens before the loop. The throughput uses the encoded size, which is only near the
// 64 MiB asked for.
void BM_DecodeBatch64MiB(benchmark::State& state) {
    const std::string bytes = encode_batch(renames(64u << 20));
    for (auto _ : state) {
        auto batch = decode_batch(bytes);
        benchmark::DoNotOptimize(batch);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeBatch64MiB)->Unit(benchmark::kMillisecond);

// Decodes the same renames as BM_DecodeBatch64MiB, this time inside a client message, so the
// difference between the two is the cost of the framing.
void BM_DecodeClientChanges64MiB(benchmark::State& state) {
    const std::string frame =
        *collab_net::encode_client_message(collab_net::client::Changes{0, 1, renames(64u << 20)});
    for (auto _ : state) {
        auto m = collab_net::decode_client_message(frame, 128u << 20);
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(BM_DecodeClientChanges64MiB)->Unit(benchmark::kMillisecond);

// The baseline for the Welcome below: the same 100,000 layers encoded as a bare batch.
void BM_EncodeBatch100kLayers(benchmark::State& state) {
    const ChangeBatch batch = layers(100'000);
    for (auto _ : state) {
        auto bytes = encode_batch(batch);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeBatch100kLayers)->Unit(benchmark::kMillisecond);

void BM_EncodeWelcome100kLayers(benchmark::State& state) {
    // Built once outside the loop, so creating the layers is not timed, only encoding the message
    // and freeing its bytes.
    const collab_net::ServerMessage welcome = collab_net::server::Welcome{
        1, 2, 3, SnapshotCatchUp{layers(100'000)}, {}, {{1, "Host", "#ff0000"}}, {}};
    for (auto _ : state) {
        auto bytes = collab_net::encode_server_message(welcome);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeWelcome100kLayers)->Unit(benchmark::kMillisecond);

}  // namespace
