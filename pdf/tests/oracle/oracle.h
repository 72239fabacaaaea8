#pragma once
// Runs an installed PDF tool (qpdf, poppler-utils) over PDF bytes held in an anonymous memory file, so
// no file is written: the tool opens /dev/fd/N. Tests skip when the tool is not installed.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/tool_run.h"

namespace brendosta::pdf::testing {

using brendosta::testing::find_tool;
using brendosta::testing::ToolRun;

// "{pdf}" in the arguments stands for the file.
inline ToolRun run_tool(const std::string& program, std::vector<std::string> args, const std::string& bytes) {
    return brendosta::testing::run_tool(program, std::move(args), bytes, "{pdf}");
}

// A binary PPM (P6) as written by pdftoppm.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * width + x) * 3;
        return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                static_cast<unsigned char>(rgb[i + 2])};
    }
};

inline std::optional<Ppm> parse_ppm(const std::string& data) {
    std::size_t at = 0;
    auto token = [&]() -> std::string {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        const std::size_t s = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        return data.substr(s, at - s);
    };
    if (token() != "P6") return std::nullopt;
    Ppm p;
    p.width = std::atoi(token().c_str());
    p.height = std::atoi(token().c_str());
    token();  // max value
    ++at;
    if (p.width <= 0 || p.height <= 0 || data.size() < at + std::size_t(p.width) * p.height * 3)
        return std::nullopt;
    p.rgb = data.substr(at, std::size_t(p.width) * p.height * 3);
    return p;
}

#define PELTO_REQUIRE_TOOL(var, name)                            \
    const auto var = ::brendosta::pdf::testing::find_tool(name); \
    if (!var) GTEST_SKIP() << name << " is not installed"

}  // namespace brendosta::pdf::testing
