#pragma once
// The metered executor of compiled modules: one instance (memory, globals, tables), explicit value and
// call stacks, fuel charged per basic block, and host imports that either answer at once or suspend the
// call, which resumes later with the answer. It never recurses natively per WebAssembly call, so no
// module can exhaust the host's stack; every way a module can fail ends in a Trap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "plugin/wasm_module.h"

namespace brendosta::plugin::wasm {

enum class Trap : std::uint8_t {
    none,
    unreachable,
    memory_out_of_bounds,
    table_out_of_bounds,
    uninitialized_element,
    integer_divide_by_zero,
    integer_overflow,
    invalid_conversion,
    call_stack_exhausted,
    indirect_call_mismatch,
    out_of_fuel,
    out_of_system_memory,
    host,  // a host import failed; its reason is the host's
};
// The trap's text as a plug-in's failure shows it.
std::string_view trap_text(Trap trap);

struct ExecLimits {
    std::uint64_t memory_bytes = 64 * 1024 * 1024;
    std::uint64_t table_elements = 100000;
    std::size_t tables = 4;
    std::size_t value_slots = 1024 * 1024 / 8;  // 1 MiB of 64-bit slots
    std::size_t frames = 10000;
};

class Instance;

enum class HostAction : std::uint8_t { done, suspend, trap };

// The imports of a module, by import index; `result` is written when the import has one.
class HostImports {
  public:
    virtual ~HostImports() = default;
    virtual HostAction call(Instance& instance, std::uint32_t import, const std::uint64_t* args,
                            std::uint64_t& result) = 0;
};

// Why an instance could not be made: a declared size past a limit, or a trap while segments were written
// or the start function ran.
struct InstantiateError {
    bool over_limit = false;
    Trap trap = Trap::none;
};

class Instance {
  public:
    // `paused`: the fuel ran out while a reserve is left; `resume` goes on once fuel is given.
    enum class Status : std::uint8_t { returned, suspended, trapped, paused };

    // The module must outlive the instance. The start function, if any, runs on `fuel`.
    static tl::expected<std::unique_ptr<Instance>, InstantiateError> create(const Module& module,
                                                                            const ExecLimits& limits,
                                                                            HostImports* host,
                                                                            std::uint64_t fuel);

    // Starts a call of a function with its arguments; a call must end (returned or trapped) before the
    // next starts.
    Status call(std::uint32_t func, std::span<const std::uint64_t> args);
    // Continues a suspended call with the import's result (ignored when it has none).
    Status resume(std::uint64_t result);
    // After `returned`: the function's results.
    std::span<const std::uint64_t> results() const { return results_; }
    Trap trap() const { return trap_; }

    std::uint64_t fuel() const { return fuel_; }
    void set_fuel(std::uint64_t fuel) { fuel_ = fuel; }
    // Fuel held back for later slices: while there is some, running out of fuel pauses the call instead
    // of trapping, and a single instruction or host call that costs more than is left draws on it.
    std::uint64_t reserve() const { return reserve_; }
    void set_reserve(std::uint64_t reserve) { reserve_ = reserve; }
    // Pays `cost` from the fuel and then the reserve; false, with nothing taken, when both hold less.
    bool charge(std::uint64_t cost) {
        if (fuel_ >= cost) {
            fuel_ -= cost;
            return true;
        }
        if (reserve_ < cost - fuel_) return false;
        reserve_ -= cost - fuel_;
        fuel_ = 0;
        return true;
    }
    bool has_memory() const { return has_memory_; }
    std::span<std::uint8_t> memory() { return memory_; }
    const Module& module() const { return module_; }

  private:
    Instance(const Module& module, const ExecLimits& limits, HostImports* host);

    struct Frame {
        const std::uint32_t* return_pc;  // null for the call from outside
        std::uint64_t* fp;
    };
    struct Table {
        std::vector<std::uint64_t> elems;  // a function index + 1; 0 is null
        std::optional<std::uint64_t> max;
    };

    std::optional<InstantiateError> initialise();
    std::uint64_t init_value(const InitExpr& e) const;
    Status run();
    // An imported function called straight from outside the code (the start function may be one).
    Status call_import(std::uint32_t func);
    bool grow_fits(std::uint32_t pages) const;
    std::uint32_t grow_memory(std::uint32_t pages);

    const Module& module_;
    ExecLimits limits_;
    HostImports* host_;
    std::vector<std::uint8_t> memory_;
    std::optional<std::uint64_t> memory_max_pages_;
    bool has_memory_ = false;
    std::vector<std::uint64_t> globals_;
    std::vector<Table> tables_;
    std::vector<bool> elem_dropped_;
    std::vector<bool> data_dropped_;
    std::vector<std::uint32_t> arity_;  // results of every function

    // What a call of each function needs, by function index (of an imported one only its parameters).
    struct Callee {
        std::uint32_t code;
        std::uint32_t params;
        std::uint32_t locals;
        std::uint64_t need;  // stack slots: parameters, locals, operands and slack
    };
    std::vector<Callee> callees_;

    std::vector<std::uint64_t> stack_;
    std::vector<Frame> frames_;  // sized once; `depth_` of them in use
    std::uint32_t depth_ = 0;
    std::uint32_t pc_ = 0;
    std::uint32_t sp_ = 0;
    std::uint32_t fp_ = 0;
    std::uint32_t pending_results_ = 0;  // of the suspended import
    std::uint64_t fuel_ = 0;
    std::uint64_t reserve_ = 0;
    Trap trap_ = Trap::none;
    std::vector<std::uint64_t> results_;
};

}  // namespace brendosta::plugin::wasm
