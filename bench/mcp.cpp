// The MCP server's line handling: a 32 MiB `tools/call` line read into a value tree beside simdjson's
// DOM parse of the same line (taken in turns, so both see the machine in the same state, with the ratio
// as a counter); 10,000 pings through the line loop; and a 50 MB PDF handed back as Base64 JSON beside
// coreutils `base64 -w0` on the same bytes, both written to /dev/null (wall time: the peer is a process);
// the same PDF exported through an attached editor's answer in Base64; and export tool calls of a page of
// noisy images, as a PDF and as a PNG, headless, up to the reply line.

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "base/base64.h"
#include "bench/call_line.h"
#include "engine/session.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "mcp/headless.h"
#include "mcp/line_loop.h"
#include "mcp/reply_line.h"
#include "mcp/server.h"
#include "mcp/tool_helpers.h"
#include "mcp/tools.h"
#include "model/tree.h"
#include "render/codecs/image_encoders.h"

#ifdef PELTO_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

using brendosta::json::Json;
namespace mcp = brendosta::mcp;

// A batch of layer edits as an agent sends them, grown to just under the line limit.
const std::string& big_call_line() {
    static const std::string line = tools_call_line(SIZE_MAX, mcp::kMaxMessageBytes - 4096);
    return line;
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ToolsCallLineBesideSimdjson(benchmark::State& state) {
    const std::string& line = big_call_line();
#ifdef PELTO_HAVE_SIMDJSON
    const simdjson::padded_string padded(line);
    simdjson::dom::parser parser;
#endif
    double ours = 0, peer = 0, ours_cpu = 0, peer_cpu = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_cpu_seconds();
        auto tree = brendosta::json::json_value_from_text(line);
        if (!tree) state.SkipWithError("our reader failed");
        benchmark::DoNotOptimize(tree->size());
        auto t1 = std::chrono::steady_clock::now();
        const double c1 = thread_cpu_seconds();
#ifdef PELTO_HAVE_SIMDJSON
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc)) state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(doc);
#endif
        auto t2 = std::chrono::steady_clock::now();
        const double c2 = thread_cpu_seconds();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
        ours_cpu += c1 - c0;
        peer_cpu += c2 - c1;
    }
    const auto per_ms = [&](double seconds) {
        return seconds * 1e3 / static_cast<double>(state.iterations());
    };
    state.counters["ours_ms"] = per_ms(ours);
    state.counters["simdjson_ms"] = per_ms(peer);
    if (peer > 0) state.counters["ratio"] = ours / peer;
    // The same on the thread's CPU clock, which time spent waiting for a core on a loaded machine leaves out.
    state.counters["ours_cpu_ms"] = per_ms(ours_cpu);
    state.counters["simdjson_cpu_ms"] = per_ms(peer_cpu);
    if (peer_cpu > 0) state.counters["cpu_ratio"] = ours_cpu / peer_cpu;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ToolsCallLineBesideSimdjson)->Unit(benchmark::kMillisecond);

// A back end that is never asked: pings don't reach it.
struct NoBackend final : mcp::ControlBackend {
    mcp::Outcome<Json> call(std::string_view, const Json&) override { return Json::object(); }
    bool can_capture_window() const override { return false; }
    std::string describe() const override { return "none"; }
    mcp::Outcome<std::string> render_layers(std::span<const std::uint64_t>, double) override { return {}; }
    mcp::Outcome<std::string> capture_front_window() override { return {}; }
};

void BM_TenThousandPings(benchmark::State& state) {
    std::string input;
    for (int i = 0; i < 10000; ++i)
        input += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) + R"(,"method":"ping"})" + "\n";
    mcp::McpServer server(std::make_unique<NoBackend>());
    for (auto _ : state) {
        std::size_t pos = 0;
        std::size_t written = 0;
        mcp::LineChannel channel;
        channel.read_line = [&](std::size_t) -> mcp::Outcome<std::optional<std::string>> {
            if (pos >= input.size()) return std::optional<std::string>();
            const std::size_t lf = input.find('\n', pos);
            std::string line = input.substr(pos, lf + 1 - pos);
            pos = lf + 1;
            return std::optional<std::string>(std::move(line));
        };
        channel.write_line = [&](std::string_view reply) -> mcp::Outcome<void> {
            written += reply.size() + 1;
            return {};
        };
        if (!mcp::serve_lines(channel, mcp::server_handler(server))) state.SkipWithError("the loop failed");
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_TenThousandPings)->Unit(benchmark::kMillisecond);

const std::string& pdf_bytes() {
    static const std::string bytes = [] {
        std::mt19937_64 rng(3);
        std::string b(50'000'000, '\0');
        for (auto& c : b)
            c = static_cast<char>(rng());
        return b;
    }();
    return bytes;
}

// The client's end of a reply: /dev/null, written in pieces as the server writes a line, counting bytes.
struct NullClient {
    int fd = ::open("/dev/null", O_WRONLY);
    std::size_t written = 0;
    NullClient() = default;
    NullClient(const NullClient&) = delete;
    NullClient& operator=(const NullClient&) = delete;
    ~NullClient() { ::close(fd); }

    mcp::Outcome<void> write_all(std::string_view piece) {
        written += piece.size();
        while (!piece.empty()) {
            const ssize_t n = ::write(fd, piece.data(), piece.size());
            if (n <= 0) return mcp::failure("write failed");
            piece.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }
    bool write(const mcp::ReplyLine& line) {
        auto part = [this](std::string_view piece) { return write_all(piece); };
        auto last = [this](std::string_view piece) -> mcp::Outcome<void> {
            if (auto w = write_all(piece); !w) return w;
            return write_all("\n");
        };
        return static_cast<bool>(mcp::write_reply_line(line, part, last));
    }
};

void BM_PdfAsBase64Json(benchmark::State& state) {
    static const auto bytes = std::make_shared<const std::string>(pdf_bytes());
    NullClient client;
    for (auto _ : state) {
        // What the export tool answers for a PDF without a path, up to the line written to the client
        // (here /dev/null, as for coreutils below).
        mcp::EncodedPart part;
        const Json answer = mcp::tool_result_to_json(mcp::encoded_file_result(bytes, "pdf", nullptr), &part);
        part.pointer.insert(0, "/result");
        const mcp::ReplyLine line = mcp::reply_line(mcp::result_reply(Json(1), answer), part);
        if (!client.write(line)) state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}
BENCHMARK(BM_PdfAsBase64Json)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoreutilsBase64(benchmark::State& state) {
    const std::string& bytes = pdf_bytes();
    const std::string path = "/tmp/pelto-bench-pdf.bin";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        const int rc = std::system(("base64 -w0 " + path + " > /dev/null").c_str());
        if (rc != 0) state.SkipWithError("base64 failed");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CoreutilsBase64)->Unit(benchmark::kMillisecond)->UseRealTime();

// An editor's answer to the export: the same PDF as Base64 text, made anew for each call as reading
// the reply line makes it.
struct Base64Answering final : mcp::ControlBackend {
    std::string base64 = brendosta::base::base64_encode(pdf_bytes());
    mcp::Outcome<Json> call(std::string_view, const Json&) override {
        Json answer = Json::object();
        answer["data"] = base64;
        answer["format"] = "pdf";
        return answer;
    }
    bool can_capture_window() const override { return false; }
    std::string describe() const override { return "attached"; }
    mcp::Outcome<std::string> render_layers(std::span<const std::uint64_t>, double) override { return {}; }
    mcp::Outcome<std::string> capture_front_window() override { return {}; }
};

void BM_AttachedPdfExport(benchmark::State& state) {
    mcp::McpServer server(std::make_unique<Base64Answering>());
    const std::string line =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"export","arguments":{"format":"pdf"}}})";
    NullClient client;
    for (auto _ : state) {
        auto reply = server.serve_reply(line);
        if (!reply || !client.write(*reply)) state.SkipWithError("no reply");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf_bytes().size()));
}
BENCHMARK(BM_AttachedPdfExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// 24 JPEG images of noise, 1000 x 750 each, in a grid of 6 by 4: the PDF of the page carries them as
// they are (about 20 MB); the PNG of the first six is 3000 x 1500 pixels of noise (about 13 MB).
struct NoisyImages {
    std::unique_ptr<mcp::HeadlessBackend> backend;
    std::vector<brendosta::model::NodeId> ids;
};

NoisyImages noisy_images() {
    using namespace brendosta;
    model::Document doc = model::new_document("Untitled");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    std::mt19937 rng(11);
    NoisyImages out;
    for (int i = 0; i < 24; ++i) {
        std::vector<std::uint8_t> px(std::size_t{1000} * 750 * 3);
        for (auto& b : px)
            b = static_cast<std::uint8_t>(rng());
        auto jpg = render::encode_jpeg_rgb(px, 1000, 750, 95, std::nullopt);
        const std::string hash = "noise-" + std::to_string(i);
        doc.images.push_back({hash, std::make_shared<const model::ImageBytes>(std::move(*jpg)), 1000, 750});
        const model::NodeId id = *model::add_new_node(doc, page, model::Rectangle{}, "img", (i % 6) * 1000.0,
                                                      (i / 6) * 750.0, 1000, 750);
        model::ImagePaint paint;
        paint.image = hash;
        model::node_mut(doc, id)->fills = {model::Paint{paint}};
        out.ids.push_back(id);
    }
    out.backend = std::make_unique<mcp::HeadlessBackend>(engine::session_with_document(std::move(doc)));
    return out;
}

void BM_ExportToolCall(benchmark::State& state) {
    const std::string format = state.range(0) == 0 ? "pdf" : "png";
    state.SetLabel(format);
    NoisyImages images = noisy_images();
    Json arguments{{"format", format}};
    if (format == "png")
        arguments["ids"] = std::vector<brendosta::model::NodeId>(images.ids.begin(), images.ids.begin() + 6);
    mcp::McpServer server(std::move(images.backend));
    const std::string line =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"export","arguments":)" +
        brendosta::json::json_to_compact_text(arguments) + "}}";
    NullClient client;
    for (auto _ : state) {
        client.written = 0;
        auto reply = server.serve_reply(line);
        if (!reply || !client.write(*reply)) state.SkipWithError("no reply");
    }
    state.counters["line_MB"] = static_cast<double>(client.written) / 1e6;
}
BENCHMARK(BM_ExportToolCall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
