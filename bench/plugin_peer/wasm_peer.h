#pragma once
// The plug-in benchmarks' peer, wabt's own interpreter in process, and WebAssembly text turned into
// binaries by wabt's text parser. Both live in a library of their own: wabt's interpreter headers are
// C++17 that g++ refuses as C++20.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace plugin_bench {

std::vector<std::uint8_t> wat_to_wasm(std::string_view text);

// A module instantiated in wabt's interpreter, its export `name` (taking and giving an i32) ready.
class Peer {
  public:
    Peer(const std::vector<std::uint8_t>& bytes, std::string_view name);
    ~Peer();
    std::uint32_t call(std::uint32_t arg);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// wabt's load of a module as wasm-interp does it (read, validated, compiled into its own code).
bool peer_load(const std::vector<std::uint8_t>& bytes);

}  // namespace plugin_bench
