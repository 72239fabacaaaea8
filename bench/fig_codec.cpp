// The kiwi codec and the .fig container beside their JSON and compression peers, on one tree of
// NodeChanges (argument: thousands of NodeChanges, each about 110 bytes encoded):
// decoding beside nlohmann::json::parse of the same tree as compact JSON, encoding beside our compact
// JSON writer, chunk inflation beside one-shot zstd and zlib, and the container writer beside zlib at
// level 6. The counters `value_bytes` and `entry_bytes` are the sizes of a decoded value node and of an
// object's entry (name and value).
//
// The Command benchmarks put the command-line tools beside our calls on a message of the size
// (1810k NodeChanges, 200 MB, held only as bytes): `zstd -dc` and `gzip -dc` beside chunk inflation, `gzip -6
// -c` beside the container writer, each a whole process reading a file and writing to a pipe we drain. All of
// these are timed in real time.

#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/process_run.h"
#include "format/fig/fig_file.h"
#include "format/fig/kiwi.h"
#include "json/writer.h"

using namespace brendosta;
using namespace brendosta::format::fig;
using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;

namespace {

// Parsed on the first call and kept for the rest of the run. The set-up of the encode and decode
// benchmarks calls it before their loops start, so the parse itself falls in no timed iteration.
const KiwiSchema& schema() {
    static const KiwiSchema s = *parse_schema_text(fig_schema_text());
    return s;
}

// Takes the entries by value and moves them into the variant, so nested brace lists can spell out
// an object in place.
KiwiValue obj(KiwiObject o) {
    return KiwiValue{std::move(o)};
}

// Builds one change from its index alone, so the same index gives the same value in both fixtures.
// Index 1234 gives localID 1234, parent localID 12, position "a234", name "Rectangle 1234", width
// 134 and a translation of (534, 34). A hundred changes in a row share one parent, since the
// parent is i / 100.
KiwiValue node_change(std::uint64_t i) {
    // The literals below are doubles, while the value type holds float. The cast is written out
    // because brace initialisation refuses a narrowing conversion.
    auto f = [](double v) { return KiwiValue{static_cast<float>(v)}; };
    KiwiArray paints;
    paints.push_back(obj({{"type", {KiwiEnum{"SOLID"}}},
                          {"color", obj({{"r", f(0.1)}, {"g", f(0.5)}, {"b", f(0.9)}, {"a", f(1)}})},
                          {"opacity", f(1)},
                          {"visible", {true}}}));
    return obj(
        {{"guid", obj({{"sessionID", {std::uint64_t{1}}}, {"localID", {i}}})},
         {"phase", {KiwiEnum{"CREATED"}}},
         {"parentIndex", obj({{"guid", obj({{"sessionID", {std::uint64_t{0}}}, {"localID", {i / 100}}})},
                              {"position", {KiwiStr{std::string("a").append(std::to_string(i % 1000))}}}})},
         {"type", {KiwiEnum{"RECTANGLE"}}},
         {"name", {KiwiStr{"Rectangle " + std::to_string(i)}}},
         {"visible", {true}},
         {"opacity", f(0.75)},
         {"size", obj({{"x", f(100.0 + i % 50)}, {"y", f(40.5)}})},
         {"transform", obj({{"m00", f(1)},
                            {"m01", f(0)},
                            {"m02", f(i % 700)},
                            {"m10", f(0)},
                            {"m11", f(1)},
                            {"m12", f(i % 300)}})},
         {"fillPaints", {std::move(paints)}},
         {"strokeWeight", f(1)},
         {"cornerRadius", f(4)}});
}

// One tree in each form the benchmarks read: the value tree, its kiwi encoding, its compact JSON,
// and the encoding compressed with zstd and with zlib. Both chunks are made from `bytes`, so
// inflating either must give `bytes` back.
struct Fixture {
    KiwiValue message;
    std::vector<std::uint8_t> bytes;
    std::string json_text;
    std::vector<std::uint8_t> zstd_chunk, deflate_chunk;
};

// Walks the value tree depth first and writes it as JSON. It serves both the set-up of the parse
// benchmark and the timed writer benchmark, so a change here alters the input of one and the work
// of the other.
void to_json(json::JsonWriter& w, const KiwiValue& v) {
    // std::visit needs a call that accepts each alternative of the variant, so a kind of value
    // added there needs its overload here.
    struct Visitor {
        json::JsonWriter& w;
        void operator()(bool b) const { w.value(b); }
        void operator()(std::int64_t i) const { w.value(i); }
        void operator()(std::uint64_t u) const { w.value(u); }
        void operator()(float f) const { w.value(f, 0.0f); }
        void operator()(const KiwiStr& s) const { w.value(std::string_view(s.text)); }
        // Passes the raw bytes to the writer as characters, with no text encoding such as base64.
        // The generated changes hold no byte arrays, so the fixtures do not reach this overload.
        void operator()(const KiwiBytes& b) const {
            w.value(std::string_view(reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size()));
        }
        // An enum goes out by its name, as a JSON string.
        void operator()(const KiwiEnum& e) const { w.value(std::string_view(e.name)); }
        void operator()(const KiwiArray& a) const {
            auto arr = w.array();
            for (const auto& e : a)
                to_json(arr.element(), e);
            arr.end();
        }
        void operator()(const KiwiObject& o) const {
            // This local hides the helper function obj() inside the overload.
            auto obj = w.object();
            for (const auto& e : o)
                to_json(obj.key(e.name), e.value);
            obj.end();
        }
    };
    std::visit(Visitor{w}, v.v);
}

// Returns the tree of `thousands` * 1000 changes, built on the first request for that size and
// reused by later ones. Callers fetch it before their timed loop, which keeps the build out of the
// results. The references stay valid while other sizes are added, because std::map does not move
// its elements. The cache has no lock, so it is for one thread at a time.
const Fixture& fixture(std::int64_t thousands) {
    static std::map<std::int64_t, Fixture> cache;
    // One lookup both finds an existing entry and, for a new size, places an empty one to be
    // filled below.
    auto [it, fresh] = cache.try_emplace(thousands);
    if (!fresh) return it->second;
    Fixture& fx = it->second;
    KiwiArray changes;
    // An argument of 50 gives 50,000 changes, with indices 0 to 49,999.
    const auto n = static_cast<std::uint64_t>(thousands) * 1000;
    changes.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i)
        changes.push_back(node_change(i));
    fx.message = obj({{"type", {KiwiEnum{"NODE_CHANGES"}}},
                      {"sessionID", {std::uint64_t{1}}},
                      {"nodeChanges", {std::move(changes)}}});
    // BM_KiwiDecode reads these bytes with the same schema and the same 110, and the two calls
    // have to agree.
    fx.bytes = *encode_kiwi_message(schema(), 110, fx.message);
    json::JsonWriter w(fx.json_text);
    to_json(w, fx.message);
    (void)w.finish();
    // Room for the worst case comes first, so the compressor cannot run out of space; the vector
    // is then cut to the length it returns.
    fx.zstd_chunk.resize(ZSTD_compressBound(fx.bytes.size()));
    fx.zstd_chunk.resize(
        ZSTD_compress(fx.zstd_chunk.data(), fx.zstd_chunk.size(), fx.bytes.data(), fx.bytes.size(), 3));
    // zlib uses this variable both ways: it goes in as the capacity of the buffer and comes out as
    // the compressed length, which the second resize needs. The result is a stream with zlib's own
    // header, not a gzip file.
    uLongf len = compressBound(fx.bytes.size());
    fx.deflate_chunk.resize(len);
    compress2(fx.deflate_chunk.data(), &len, fx.bytes.data(), fx.bytes.size(), 6);
    fx.deflate_chunk.resize(len);
    return fx;
}

// The memory of a decoded tree: its value nodes (each array element and each object entry's value) and
// the bytes their lists, strings and names take, counted from the containers' capacities.
struct TreeSize {
    std::size_t nodes = 0;
    // Heap bytes only. The root counts as a node, but its own size is not added here, since no
    // list holds it.
    std::size_t bytes = 0;
};
// 15 characters is what libstdc++ keeps inside the string object itself, so such a string takes no
// heap. Beyond that the buffer is the capacity plus the terminator: a capacity of 30 counts as 31
// bytes.
std::size_t heap_of(const std::string& s) {
    return s.capacity() > 15 ? s.capacity() + 1 : 0;
}
// What a name holds on the heap: a string's own buffer; an interned name nothing.
template <class Name>
std::size_t name_heap(const Name& name) {
    // The branch not taken is discarded at compile time, so heap_of need not accept a name type
    // that is not std::string.
    if constexpr (std::is_same_v<Name, std::string>)
        return heap_of(name);
    else
        return 0;
}
// Adds one value and everything below it to `t`. The variant holds one alternative at a time, so
// at most one of the tests matches; booleans and numbers add a node and no bytes.
void measure_tree(const KiwiValue& v, TreeSize& t) {
    ++t.nodes;
    if (const auto* s = std::get_if<KiwiStr>(&v.v)) t.bytes += heap_of(s->text);
    if (const auto* b = std::get_if<KiwiBytes>(&v.v)) t.bytes += b->bytes.capacity();
    if (const auto* e = std::get_if<KiwiEnum>(&v.v)) {
        t.bytes += name_heap(e->name);
    }
    if (const auto* a = std::get_if<KiwiArray>(&v.v)) {
        // The parent counts the slots its elements sit in, and the recursion adds only what hangs
        // off each element, so nothing is counted twice. Capacity is used because spare slots take
        // memory too: 3 items in room for 4 add 4 slots but 3 nodes.
        t.bytes += a->capacity() * sizeof(KiwiValue);
        for (const auto& item : *a)
            measure_tree(item, t);
    }
    if (const auto* o = std::get_if<KiwiObject>(&v.v)) {
        // The size of an entry already covers the fixed part of its name and of its value; only
        // the name's own heap buffer is added in the loop.
        t.bytes += o->capacity() * sizeof(model::json::KiwiField);
        for (const auto& entry : *o) {
            t.bytes += name_heap(entry.name);
            measure_tree(entry.value, t);
        }
    }
}

// The decoded tree is destroyed at the end of each iteration, so freeing it is part of the time,
// as it is for the parsed tree in BM_NlohmannParseSameTree.
void BM_KiwiDecode(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    TreeSize size;
    for (auto _ : state) {
        auto v = decode_kiwi_message(schema(), 110, fx.bytes, kMaxFigValueBudget);
        benchmark::DoNotOptimize(v);
        // A measured tree has at least its root, so a node count of 0 means that none has been
        // measured yet. The walk happens once per call, on the first successful decode, with the
        // clock stopped.
        if (size.nodes == 0 && v) {
            state.PauseTiming();
            measure_tree(*v, size);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
    state.counters["value_bytes"] = static_cast<double>(sizeof(KiwiValue));
    state.counters["entry_bytes"] = static_cast<double>(sizeof(model::json::KiwiField));
    // Everything the tree takes, per value node: the nodes themselves, their lists, strings and names.
    if (size.nodes > 0)
        state.counters["bytes_per_value_node"] =
            static_cast<double>(size.bytes) / static_cast<double>(size.nodes);
}

void BM_NlohmannParseSameTree(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    for (auto _ : state) {
        auto j = nlohmann::json::parse(fx.json_text);
        benchmark::DoNotOptimize(j);
    }
    // The rate is per byte of JSON text, while BM_KiwiDecode counts encoded bytes. The two inputs
    // differ in length, so compare the times, not the rates.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.json_text.size()));
}

void BM_KiwiEncode(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    for (auto _ : state) {
        auto b = encode_kiwi_message(schema(), 110, fx.message);
        benchmark::DoNotOptimize(b);
    }
}

void BM_CompactJsonWriterSameTree(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    for (auto _ : state) {
        // A fresh string each round, so growing the output is part of the time, as it is for the
        // encoder, which returns a new buffer per call.
        std::string out;
        json::JsonWriter w(out);
        to_json(w, fx.message);
        (void)w.finish();
        benchmark::DoNotOptimize(out);
    }
}

void BM_InflateZstdChunk(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(inflate_fig_chunk(fx.zstd_chunk));
    // The inflate benchmarks and their peers all count the inflated size, not the compressed one,
    // so their rates can be compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}

void BM_ZstdOneShot(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    // Allocated once, at the exact size. The peer therefore pays for no output memory in the loop,
    // whereas inflate_fig_chunk is handed only the chunk and has to provide the room itself.
    std::vector<std::uint8_t> out(fx.bytes.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ZSTD_decompress(out.data(), out.size(), fx.zstd_chunk.data(), fx.zstd_chunk.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}

// The same function as for the zstd chunk, with no argument to say which compression it is being
// given.
void BM_InflateZlibChunk(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(inflate_fig_chunk(fx.deflate_chunk));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}

void BM_ZlibUncompressOneShot(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    std::vector<std::uint8_t> out(fx.bytes.size());
    for (auto _ : state) {
        // Set again each round, because uncompress overwrites it with the length it produced.
        uLongf len = out.size();
        benchmark::DoNotOptimize(
            uncompress(out.data(), &len, fx.deflate_chunk.data(), fx.deflate_chunk.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}

void BM_WriteFigContainer(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    // Encoded before the loop, so that only the writing of the container is timed.
    const auto schema_bytes = encode_kiwi_schema(schema());
    for (auto _ : state)
        benchmark::DoNotOptimize(write_fig_container(schema_bytes, fx.bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}

void BM_ZlibLevel6(benchmark::State& state) {
    const auto& fx = fixture(state.range(0));
    std::vector<std::uint8_t> out(compressBound(fx.bytes.size()));
    for (auto _ : state) {
        // compress2 leaves the compressed length here, so the full capacity has to be restored
        // before the next round.
        uLongf len = out.size();
        benchmark::DoNotOptimize(compress2(out.data(), &len, fx.bytes.data(), fx.bytes.size(), 6));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}

// The message as bytes only, written change by change, and its chunks as files for the commands.
struct ChunkFixture {
    std::vector<std::uint8_t> bytes, zstd_chunk, deflate_chunk;
    std::filesystem::path dir, raw_file, zstd_file, gzip_file;
    // Runs when the static cache is destroyed at exit and removes the files. The error_code form
    // keeps a failed removal from throwing out of a destructor, and the test skips an entry whose
    // folder was never set. A copy of this struct would delete the folder under the original, so
    // the entries are built in place and handed out by reference.
    ~ChunkFixture() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a command opens it.
void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The gzip form of the bytes at level 6, as `gzip -6` makes it.
std::vector<std::uint8_t> gzip6(std::span<const std::uint8_t> bytes) {
    // The zeroed fields make zlib use its default allocator; deflateInit2 reads them, so they must
    // be set before it.
    z_stream z{};
    // 15 is the largest window, 32 KB, and adding 16 asks for a gzip header and trailer in place
    // of zlib's.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings of the stream, so it is asked for after the
    // initialisation. With that much room a single call with Z_FINISH can compress the whole
    // input.
    std::vector<std::uint8_t> out(deflateBound(&z, bytes.size()) + 64);
    z.next_in = const_cast<Bytef*>(bytes.data());
    // zlib counts the input in an unsigned int, so one call takes less than 4 GiB where that type
    // has 32 bits.
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Makes the same message as fixture() for a given size, but encodes each change as it is generated
// and then drops it, so the whole value tree is never in memory. Cached in the same way, with the
// files for the commands written alongside.
const ChunkFixture& chunk_fixture(std::int64_t thousands) {
    static std::map<std::int64_t, ChunkFixture> cache;
    auto [it, fresh] = cache.try_emplace(thousands);
    if (!fresh) return it->second;
    ChunkFixture& fx = it->second;
    KiwiMessageWriter w(schema(), 110);
    w.field("type", {KiwiEnum{"NODE_CHANGES"}});
    w.field("sessionID", {std::uint64_t{1}});
    // The items have to be written between begin_list and end_list, and the bytes are available
    // only from finish().
    w.begin_list("nodeChanges");
    const auto n = static_cast<std::uint64_t>(thousands) * 1000;
    for (std::uint64_t i = 0; i < n; ++i)
        w.item(node_change(i));
    w.end_list();
    fx.bytes = *w.finish();
    fx.zstd_chunk.resize(ZSTD_compressBound(fx.bytes.size()));
    fx.zstd_chunk.resize(
        ZSTD_compress(fx.zstd_chunk.data(), fx.zstd_chunk.size(), fx.bytes.data(), fx.bytes.size(), 3));
    uLongf len = compressBound(fx.bytes.size());
    fx.deflate_chunk.resize(len);
    compress2(fx.deflate_chunk.data(), &len, fx.bytes.data(), fx.bytes.size(), 6);
    fx.deflate_chunk.resize(len);
    // The process id keeps concurrent runs apart. The size is not part of the name, so a process
    // should ask for one size only, as the registrations below do with 1810.
    fx.dir = std::filesystem::temp_directory_path() / ("pelto-fig-codec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fx.dir);
    fx.raw_file = fx.dir / "message.bin";
    fx.zstd_file = fx.dir / "message.bin.zst";
    fx.gzip_file = fx.dir / "message.bin.gz";
    write_file(fx.raw_file, fx.bytes);
    write_file(fx.zstd_file, fx.zstd_chunk);
    // The gzip tool does not accept a bare zlib stream, so it gets a file of its own. Both forms
    // are deflate at level 6 and differ in their wrapper and checksum.
    write_file(fx.gzip_file, gzip6(fx.bytes));
    return fx;
}

// Runs the timed loop for one command line, a new process per iteration, and reports the output
// size of the last run. For the two decompressing commands that size should equal the message's,
// which shows that the whole of it came through.
void command(benchmark::State& state, const char* program, std::vector<std::string> args,
             const std::filesystem::path& input) {
    std::size_t out = 0;
    for (auto _ : state) {
        const auto r = bench::run_program(program, args, input.string());
        if (r.status != 0) state.SkipWithError("the command failed");
        out = r.output_bytes;
    }
    state.counters["output_bytes"] = static_cast<double>(out);
}

// The chunk is already in memory here, while the command beside it also pays for starting a
// process, reading the file and sending the output through a pipe.
void BM_InflateZstdChunkCommandSize(benchmark::State& state) {
    const auto& fx = chunk_fixture(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(inflate_fig_chunk(fx.zstd_chunk));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}
void BM_ZstdDecompressCommand(benchmark::State& state) {
    const auto& fx = chunk_fixture(state.range(0));
    command(state, "zstd", {"-dc"}, fx.zstd_file);
    // The loop ran inside command(), so the iteration count is final by now.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}
void BM_InflateZlibChunkCommandSize(benchmark::State& state) {
    const auto& fx = chunk_fixture(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(inflate_fig_chunk(fx.deflate_chunk));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}
void BM_GzipDecompressCommand(benchmark::State& state) {
    const auto& fx = chunk_fixture(state.range(0));
    command(state, "gzip", {"-dc"}, fx.gzip_file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}
// Passes the largest 64-bit value as a third argument, which BM_WriteFigContainer leaves out.
void BM_WriteFigContainerCommandSize(benchmark::State& state) {
    const auto& fx = chunk_fixture(state.range(0));
    const auto schema_bytes = encode_kiwi_schema(schema());
    for (auto _ : state)
        benchmark::DoNotOptimize(write_fig_container(schema_bytes, fx.bytes, ~std::uint64_t{0}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}
void BM_Gzip6Command(benchmark::State& state) {
    const auto& fx = chunk_fixture(state.range(0));
    // -c sends the result to standard output and leaves the input file in place for the next
    // iteration.
    command(state, "gzip", {"-6", "-c"}, fx.raw_file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fx.bytes.size()));
}

}  // namespace

// All ten take the same argument, so they share one fixture, built by whichever of them runs
// first.
BENCHMARK(BM_KiwiDecode)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParseSameTree)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KiwiEncode)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactJsonWriterSameTree)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZstdChunk)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZstdOneShot)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlibChunk)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompressOneShot)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFigContainer)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel6)->Arg(50)->Unit(benchmark::kMillisecond);

// 200 MB of message, beside the command-line tools.
BENCHMARK(BM_InflateZstdChunkCommandSize)->Arg(1810)->Unit(benchmark::kMillisecond)->UseRealTime();
// The work happens in a child process, whose CPU time the benchmark does not count by default, so
// only wall-clock time gives a fair figure and a sensible number of iterations.
BENCHMARK(BM_ZstdDecompressCommand)->Arg(1810)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InflateZlibChunkCommandSize)->Arg(1810)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GzipDecompressCommand)->Arg(1810)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFigContainerCommandSize)->Arg(1810)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gzip6Command)->Arg(1810)->Unit(benchmark::kMillisecond)->UseRealTime();
