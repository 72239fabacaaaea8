#pragma once
// A back end that records every call and answers from a script, and PNG headers of a chosen size.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mcp/backend.h"

namespace brendosta::mcp::testing {

// The signature and an IHDR chunk: enough for the size to be read.
inline std::string png_header(std::uint32_t w, std::uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<char>((v >> shift) & 0xff));
    return b;
}

struct FakeBackend final : ControlBackend {
    using Answer = std::function<Outcome<Json>(std::string_view method, const Json& params)>;
    std::vector<std::pair<std::string, Json>> calls;
    Answer answer = [](std::string_view, const Json&) -> Outcome<Json> { return Json::object(); };
    bool windows = false;
    std::vector<std::pair<std::vector<std::uint64_t>, double>> renders;
    std::function<Outcome<std::string>(std::span<const std::uint64_t>, double)> render =
        [](std::span<const std::uint64_t>, double) -> Outcome<std::string> { return png_header(10, 10); };

    Outcome<Json> call(std::string_view method, const Json& params) override {
        calls.emplace_back(std::string(method), params);
        return answer(method, params);
    }
    bool can_capture_window() const override { return windows; }
    std::string describe() const override { return "fake"; }
    Outcome<std::string> render_layers(std::span<const std::uint64_t> ids, double scale) override {
        renders.emplace_back(std::vector<std::uint64_t>(ids.begin(), ids.end()), scale);
        return render(ids, scale);
    }
    Outcome<std::string> capture_front_window() override { return png_header(300, 200); }

    // The engine commands sent through "engine.execute", in order.
    std::vector<std::string> engine_commands() const {
        std::vector<std::string> out;
        for (const auto& [m, p] : calls)
            if (m == "engine.execute") out.push_back(p["command"].get<std::string>());
        return out;
    }
};

}  // namespace brendosta::mcp::testing
