// Module bytes from anywhere: the sandbox accepts or refuses them with a PluginError, and an accepted module
// runs on a budget of 100,000 fuel to a result or a PluginError. Any module that compiles at all also has
// each of its exported functions run by the bare executor, its imports refusing. Nothing may crash, hang
// or hold more than the sandbox's memory limit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "plugin/sandbox.h"
#include "plugin/wasm_exec.h"
#include "plugin/wasm_module.h"

using namespace brendosta::plugin;

namespace {

struct QuietHost : PluginHost {
    CallReply host_call(std::string_view, std::string_view) override { return {1, "refused"}; }
    std::string host_selection() override { return "[]"; }
    void host_notify(std::string_view) override {}
    void host_log(std::string_view) override {}
    std::optional<std::string> host_get_setting(std::string_view) override { return std::nullopt; }
    tl::expected<void, std::string> host_put_setting(std::string_view,
                                                     std::optional<std::string_view>) override {
        return tl::unexpected(std::string("refused"));
    }
};

struct RefusingImports : wasm::HostImports {
    wasm::HostAction call(wasm::Instance&, std::uint32_t, const std::uint64_t*, std::uint64_t&) override {
        return wasm::HostAction::trap;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    PluginLimits limits;
    limits.fuel = 100000;
    limits.memory_bytes = 8 * 1024 * 1024;
    if (auto inst = link_host_calls(bytes, limits)) {
        QuietHost host;
        auto out = run_plugin(**inst, "{}", host);
        if (!out) FUZZ_CHECK(!out.error().message().empty(), "a failed run says why");
    } else {
        FUZZ_CHECK(!inst.error().message().empty(), "a refused module says why");
    }

    auto m = wasm::compile_module(data, size);
    if (!m) return 0;
    RefusingImports imports;
    wasm::ExecLimits exec;
    exec.memory_bytes = 8 * 1024 * 1024;
    auto inst = wasm::Instance::create(*m, exec, &imports, 100000);
    if (!inst) return 0;
    for (const wasm::Export& e : m->exports) {
        if (e.kind != wasm::ExternKind::func || e.index < m->imported_funcs) continue;
        const std::vector<std::uint64_t> args(m->func_type(e.index).params.size(), 0);
        (*inst)->set_fuel(100000);
        const auto st = (*inst)->call(e.index, args);
        FUZZ_CHECK(st != wasm::Instance::Status::suspended, "refusing imports never suspend");
        if (st == wasm::Instance::Status::returned)
            FUZZ_CHECK((*inst)->results().size() == m->func_type(e.index).results.size(),
                       "a call returns its declared results");
    }
    return 0;
}
