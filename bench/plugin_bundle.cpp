// Plug-in bundles: the download's digest beside OpenSSL's own SHA-256 of the same bytes, and a whole
// read of a 32 MiB bundle, alone and after its digest check, beside that digest (the reader copies each
// field once and checks no more).

#include <string>

#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include "plugin/bundle.h"

namespace {

using namespace brendosta::plugin;

const std::string& big_bundle() {
    static const std::string bytes = [] {
        PluginBundle b;
        b.manifest = R"({"id":"a.b","name":"A","version":"1.0.0","main":"m.wasm"})";
        b.module.assign(16u << 20, '\x01');
        for (int i = 0; i < 30; ++i)
            b.assets.push_back(
                BundleAsset{"asset" + std::to_string(i) + ".bin", std::string((512u << 10) - 64, 'a')});
        return write_plugin_bundle(b);
    }();
    return bytes;
}

void BM_Sha256LowerHex(benchmark::State& state) {
    const std::string& bytes = big_bundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(sha256_lower_hex(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256LowerHex)->Unit(benchmark::kMillisecond);

void BM_OpenSslSha256Peer(benchmark::State& state) {
    const std::string& bytes = big_bundle();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OpenSslSha256Peer)->Unit(benchmark::kMillisecond);

void BM_ReadBundle32MiB(benchmark::State& state) {
    const std::string& bytes = big_bundle();
    for (auto _ : state) {
        auto b = read_plugin_bundle(bytes, kMaxBundleBytes);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadBundle32MiB)->Unit(benchmark::kMillisecond);

// What an install does with a download: its digest checked against the listed one, then the read.
void BM_CheckAndReadBundle32MiB(benchmark::State& state) {
    const std::string& bytes = big_bundle();
    const std::string listed = sha256_lower_hex(bytes);
    for (auto _ : state) {
        if (sha256_lower_hex(bytes) != listed) state.SkipWithError("digest differs");
        auto b = read_plugin_bundle(bytes, kMaxBundleBytes);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CheckAndReadBundle32MiB)->Unit(benchmark::kMillisecond);

}  // namespace
