#pragma once
// Runs an installed SVG tool (xmllint, rsvg-convert) over SVG text held in an anonymous memory file, so
// no file is written: the tool opens /dev/fd/N. Tests skip when the tool is not installed.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/tool_run.h"

namespace brendosta::svg::testing {

using brendosta::testing::find_tool;
using brendosta::testing::ToolRun;

// "{svg}" in the arguments stands for the file.
inline ToolRun run_tool(const std::string& program, std::vector<std::string> args, const std::string& bytes) {
    return brendosta::testing::run_tool(program, std::move(args), bytes, "{svg}");
}

}  // namespace brendosta::svg::testing
