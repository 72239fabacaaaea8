#pragma once
// A `tools/call` line as an agent sends it: a batch of layer edits, `commands` of them or as many as fit
// in `max_bytes`, whichever comes first. The same seed gives the same line.

#include <cstddef>
#include <random>
#include <string>

inline std::string tools_call_line(std::size_t commands, std::size_t max_bytes) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coord(-2000, 2000);
    std::string out =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"batch","arguments":{"commands":[)";
    for (std::size_t i = 0; i < commands && out.size() < max_bytes; ++i) {
        if (i > 0) out += ',';
        out += R"({"command":"node.set","params":{"ids":[)" + std::to_string(rng() % 100000) +
               R"(],"props":{"name":"Card \"hero\" — )" + std::to_string(rng() % 1000) + R"(","x":)" +
               std::to_string(coord(rng)) + R"(,"y":)" + std::to_string(coord(rng)) +
               R"(,"fills":[{"type":"solid","color":"#3366FF"}],"visible":true,"opacity":0.5}}})";
    }
    out += "]}}}";
    return out;
}
