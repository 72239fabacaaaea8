#include "plugin/wasm_exec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include <wabt/opcode.h>

namespace brendosta::plugin::wasm {

std::string_view trap_text(Trap trap) {
    switch (trap) {
        case Trap::unreachable:
            return "wasm `unreachable` instruction executed";
        case Trap::memory_out_of_bounds:
            return "out of bounds memory access";
        case Trap::table_out_of_bounds:
            return "undefined element: out of bounds table access";
        case Trap::uninitialized_element:
            return "uninitialized element 2";
        case Trap::integer_divide_by_zero:
            return "integer divide by zero";
        case Trap::integer_overflow:
            return "integer overflow";
        case Trap::invalid_conversion:
            return "invalid conversion to integer";
        case Trap::call_stack_exhausted:
            return "call stack exhausted";
        case Trap::indirect_call_mismatch:
            return "indirect call type mismatch";
        case Trap::out_of_fuel:
            return "all fuel consumed";
        case Trap::out_of_system_memory:
            return "out of system memory";
        case Trap::host:
            return "a host function failed";
        case Trap::none:
            break;
    }
    return "";
}

namespace {

constexpr std::uint64_t kPage = 65536;
// Slots beyond a function's own needs: a branch's copies and a host call's result.
constexpr std::size_t kSlack = 8;

using O = wabt::Opcode;

template <class T>
T fbits(std::uint64_t v) {
    if constexpr (sizeof(T) == 4) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(v));
    } else {
        return std::bit_cast<double>(v);
    }
}
inline std::uint64_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
inline std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

template <class T>
T fmin_wasm(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<T>::quiet_NaN();
    if (a == b) return std::signbit(a) ? a : b;  // -0 is the smaller zero
    return a < b ? a : b;
}
template <class T>
T fmax_wasm(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<T>::quiet_NaN();
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}
// Every NaN an arithmetic operation returns is the positive canonical one, whatever NaN went in or the
// processor made (its default NaN is negative): results stay the same on every machine.
template <class T>
T made_nan(T r, T, T) {
    return std::isnan(r) ? std::numeric_limits<T>::quiet_NaN() : r;
}
// Rounded to nearest; past the largest float only infinity, and a NaN canonical. (A cast of a double out of
// the float range is undefined in C++, though the processor rounds it right.)
float demote(double v) {
    constexpr double kMaxExact = 3.4028234663852886e38;    // FLT_MAX
    constexpr double kRoundsDown = 3.4028235677973366e38;  // halfway to the next power of two, excluded
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    if (v >= -kMaxExact && v <= kMaxExact) return static_cast<float>(v);
    if (v > 0)
        return v < kRoundsDown ? std::numeric_limits<float>::max() : std::numeric_limits<float>::infinity();
    return v > -kRoundsDown ? -std::numeric_limits<float>::max() : -std::numeric_limits<float>::infinity();
}
// A branch's or return's values to their place below: a value or two, never overlapping upwards.
inline void move_down(std::uint64_t* dst, const std::uint64_t* src, std::uint32_t n) {
    if (dst == src) return;
    for (std::uint32_t i = 0; i < n; ++i)
        dst[i] = src[i];
}
template <class T>
T nearest(T a) {
    return std::nearbyint(a);
}

// Whether `a` truncates into the integer type I: checked against the exact limits, which are powers of
// two and so exact in every float type.
template <class I, class F>
bool trunc_fits(F a) {
    const F t = std::trunc(a);
    const F hi = std::ldexp(F(1), std::numeric_limits<I>::digits);
    const F lo = std::is_signed_v<I> ? -hi : F(0);
    return t >= lo && t < hi;
}
template <class I, class F>
I trunc_sat(F a) {
    if (std::isnan(a)) return 0;
    if (trunc_fits<I>(a)) return static_cast<I>(a);
    return a < 0 ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
}

}  // namespace

Instance::Instance(const Module& module, const ExecLimits& limits, HostImports* host)
    : module_(module), limits_(limits), host_(host) {}

tl::expected<std::unique_ptr<Instance>, InstantiateError> Instance::create(const Module& module,
                                                                           const ExecLimits& limits,
                                                                           HostImports* host,
                                                                           std::uint64_t fuel) {
    std::unique_ptr<Instance> inst(new Instance(module, limits, host));
    inst->fuel_ = fuel;
    if (auto e = inst->initialise()) return tl::unexpected(*e);
    return inst;
}

std::uint64_t Instance::init_value(const InitExpr& e) const {
    switch (e.kind) {
        case InitExpr::Kind::constant:
            return e.value;
        case InitExpr::Kind::global_get:
            return e.value < globals_.size() ? globals_[e.value] : 0;
        case InitExpr::Kind::ref_null:
            return 0;
        case InitExpr::Kind::ref_func:
            return e.value + 1;
    }
    return 0;
}

std::optional<InstantiateError> Instance::initialise() {
    const Module& m = module_;
    // Only functions can be provided to a module: an imported table, memory or global would shift the
    // index spaces the code refers to.
    if (m.imports.size() != m.imported_funcs) return InstantiateError{true, Trap::none};
    if (m.memories.size() > 1 || m.tables.size() > limits_.tables) return InstantiateError{true, Trap::none};
    if (!m.memories.empty()) {
        const Limits& l = m.memories[0];
        if (l.initial * kPage > limits_.memory_bytes) return InstantiateError{true, Trap::none};
        has_memory_ = true;
        memory_max_pages_ = l.max;
        try {
            memory_.assign(l.initial * kPage, 0);
        } catch (const std::bad_alloc&) {
            return InstantiateError{false, Trap::out_of_system_memory};
        }
    }
    for (const wasm::Table& t : m.tables) {
        if (t.limits.initial > limits_.table_elements) return InstantiateError{true, Trap::none};
        tables_.push_back({std::vector<std::uint64_t>(t.limits.initial, 0), t.limits.max});
    }
    for (const Global& g : m.globals)
        globals_.push_back(init_value(g.init));
    arity_.reserve(m.func_types.size());
    for (std::uint32_t t : m.func_types)
        arity_.push_back(static_cast<std::uint32_t>(m.types[t].results.size()));
    elem_dropped_.assign(m.elems.size(), false);
    data_dropped_.assign(m.datas.size(), false);
    stack_.assign(limits_.value_slots, 0);
    frames_.assign(limits_.frames + 1, Frame{});
    callees_.assign(m.func_types.size(), Callee{});
    for (std::uint32_t i = 0; i < m.imported_funcs; ++i)
        callees_[i].params = static_cast<std::uint32_t>(m.func_type(i).params.size());
    for (std::size_t i = 0; i < m.funcs.size(); ++i) {
        const Function& fn = m.funcs[i];
        const auto np = static_cast<std::uint32_t>(m.types[fn.type].params.size());
        callees_[m.imported_funcs + i] = {fn.code, np, fn.locals,
                                          std::uint64_t{np} + fn.locals + fn.max_height + kSlack};
    }

    // Active segments in order; the first that does not fit traps and leaves what came before.
    for (std::size_t i = 0; i < m.elems.size(); ++i) {
        const ElemSegment& s = m.elems[i];
        if (s.mode == SegmentMode::active) {
            const std::uint64_t at = static_cast<std::uint32_t>(init_value(s.offset));
            auto& elems = tables_.at(s.table).elems;
            if (at + s.items.size() > elems.size()) return InstantiateError{false, Trap::table_out_of_bounds};
            for (std::size_t k = 0; k < s.items.size(); ++k)
                elems[at + k] = init_value(s.items[k]);
        }
        if (s.mode != SegmentMode::passive) elem_dropped_[i] = true;
    }
    for (std::size_t i = 0; i < m.datas.size(); ++i) {
        const DataSegment& s = m.datas[i];
        if (s.mode != SegmentMode::active) continue;
        const std::uint64_t at = static_cast<std::uint32_t>(init_value(s.offset));
        if (at + s.bytes.size() > memory_.size()) return InstantiateError{false, Trap::memory_out_of_bounds};
        if (!s.bytes.empty()) std::memcpy(memory_.data() + at, s.bytes.data(), s.bytes.size());
        data_dropped_[i] = true;
    }
    if (m.start) {
        Status st = *m.start < m.imported_funcs ? call_import(*m.start) : call(*m.start, {});
        if (st == Status::suspended) {
            // The start function has no run to serve it.
            trap_ = Trap::host;
            st = Status::trapped;
        }
        if (st == Status::trapped) return InstantiateError{false, trap_};
    }
    return std::nullopt;
}

bool Instance::grow_fits(std::uint32_t pages) const {
    if (!has_memory_) return false;
    const std::uint64_t want = memory_.size() / kPage + pages;
    return want <= memory_max_pages_.value_or(65536) && want * kPage <= limits_.memory_bytes;
}

std::uint32_t Instance::grow_memory(std::uint32_t pages) {
    if (!grow_fits(pages)) return 0xFFFFFFFFu;
    const std::uint64_t old_pages = memory_.size() / kPage;
    const std::uint64_t want = old_pages + pages;
    try {
        memory_.resize(want * kPage, 0);
    } catch (const std::bad_alloc&) {
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(old_pages);
}

Instance::Status Instance::call(std::uint32_t func, std::span<const std::uint64_t> args) {
    trap_ = Trap::none;
    results_.clear();
    depth_ = 0;
    const std::uint32_t n = static_cast<std::uint32_t>(args.size());
    if (func < module_.imported_funcs || n + kSlack > stack_.size()) {
        trap_ = Trap::call_stack_exhausted;
        return Status::trapped;
    }
    std::copy(args.begin(), args.end(), stack_.begin());
    const Function& fn = module_.funcs[func - module_.imported_funcs];
    if (std::uint64_t{n} + fn.locals + fn.max_height + kSlack > stack_.size()) {
        trap_ = Trap::call_stack_exhausted;
        return Status::trapped;
    }
    std::fill(stack_.begin() + n, stack_.begin() + n + fn.locals, 0);
    frames_[depth_++] = {0xFFFFFFFFu, 0, func};
    fp_ = 0;
    sp_ = n + fn.locals;
    func_ = func;
    pc_ = fn.code;
    return run();
}

Instance::Status Instance::call_import(std::uint32_t func) {
    // Only the start function is called this way; it takes and gives nothing.
    trap_ = Trap::none;
    results_.clear();
    if (!host_) {
        trap_ = Trap::host;
        return Status::trapped;
    }
    std::uint64_t result = 0;
    switch (host_->call(*this, func, stack_.data(), result)) {
        case HostAction::done:
            return Status::returned;
        case HostAction::suspend:
            return Status::suspended;
        case HostAction::trap:
            break;
    }
    trap_ = Trap::host;
    return Status::trapped;
}

Instance::Status Instance::resume(std::uint64_t result) {
    if (pending_results_ > 0) stack_[sp_++] = result;
    pending_results_ = 0;
    return run();
}

Instance::Status Instance::run() {
    const Module& m = module_;
    const std::uint32_t* const code = m.code.data();
    const std::uint32_t* pc = code + pc_;
    std::uint64_t* const stack = stack_.data();
    std::uint64_t* const stack_end = stack + stack_.size();
    std::uint64_t* sp = stack + sp_;
    std::uint64_t* fp = stack + fp_;
    std::uint64_t fuel = fuel_;
    std::uint8_t* mem = memory_.data();
    std::uint64_t mem_size = memory_.size();
    std::uint32_t cur = func_;
    Frame* const frames = frames_.data();
    std::uint32_t depth = depth_;
    const std::size_t max_frames = limits_.frames;
    const Callee* const callees = callees_.data();
    Trap trap = Trap::none;

    auto save = [&] {
        pc_ = static_cast<std::uint32_t>(pc - code);
        sp_ = static_cast<std::uint32_t>(sp - stack);
        fp_ = static_cast<std::uint32_t>(fp - stack);
        func_ = cur;
        fuel_ = fuel;
        depth_ = depth;
    };

#define TRAP(kind)     \
    do {               \
        trap = (kind); \
        goto trapped;  \
    } while (0)
#define U32(x) static_cast<std::uint32_t>(x)
#define I32(x) static_cast<std::int32_t>(static_cast<std::uint32_t>(x))
#define I64(x) static_cast<std::int64_t>(x)
#define BIN32(expr)                          \
    {                                        \
        const std::uint32_t b = U32(sp[-1]); \
        const std::uint32_t a = U32(sp[-2]); \
        --sp;                                \
        sp[-1] = U32(expr);                  \
        break;                               \
    }
#define BIN64(expr)                                \
    {                                              \
        const std::uint64_t b = sp[-1];            \
        const std::uint64_t a = sp[-2];            \
        --sp;                                      \
        sp[-1] = static_cast<std::uint64_t>(expr); \
        break;                                     \
    }
#define UN32(expr)                           \
    {                                        \
        const std::uint32_t a = U32(sp[-1]); \
        sp[-1] = U32(expr);                  \
        break;                               \
    }
#define UN64(expr)                                 \
    {                                              \
        const std::uint64_t a = sp[-1];            \
        sp[-1] = static_cast<std::uint64_t>(expr); \
        break;                                     \
    }
#define FBIN(T, expr)                                        \
    {                                                        \
        const T b = fbits<T>(sp[-1]);                        \
        const T a = fbits<T>(sp[-2]);                        \
        --sp;                                                \
        sp[-1] = bits(made_nan(static_cast<T>(expr), a, b)); \
        break;                                               \
    }
#define FCMP(T, expr)                 \
    {                                 \
        const T b = fbits<T>(sp[-1]); \
        const T a = fbits<T>(sp[-2]); \
        --sp;                         \
        sp[-1] = (expr) ? 1u : 0u;    \
        break;                        \
    }
#define FUN(T, expr)                                         \
    {                                                        \
        const T a = fbits<T>(sp[-1]);                        \
        sp[-1] = bits(made_nan(static_cast<T>(expr), a, a)); \
        break;                                               \
    }
#define ADDR(n)                                                  \
    const std::uint64_t ea = std::uint64_t{U32(sp[-1])} + pc[0]; \
    ++pc;                                                        \
    if (ea + (n) > mem_size) TRAP(Trap::memory_out_of_bounds);
#define LOAD(T, n, conv)              \
    {                                 \
        ADDR(n);                      \
        T v;                          \
        std::memcpy(&v, mem + ea, n); \
        sp[-1] = conv;                \
        break;                        \
    }
#define STORE(T, n)                         \
    {                                       \
        const T v = static_cast<T>(sp[-1]); \
        --sp;                               \
        ADDR(n);                            \
        std::memcpy(mem + ea, &v, n);       \
        --sp;                               \
        break;                              \
    }
#define TRUNC(I, F, out)                                     \
    {                                                        \
        const F a = fbits<F>(sp[-1]);                        \
        if (std::isnan(a)) TRAP(Trap::invalid_conversion);   \
        if (!trunc_fits<I>(a)) TRAP(Trap::integer_overflow); \
        sp[-1] = out(static_cast<I>(a));                     \
        break;                                               \
    }
#define TRUNC_SAT(I, F, out)                          \
    {                                                 \
        sp[-1] = out(trunc_sat<I>(fbits<F>(sp[-1]))); \
        break;                                        \
    }
// An instruction that pays more than the slice holds takes the rest from the reserve.
#define CHARGE(cost)                                  \
    if (fuel < (cost)) {                              \
        const std::uint64_t need = (cost)-fuel;       \
        if (reserve_ < need) TRAP(Trap::out_of_fuel); \
        reserve_ -= need;                             \
        fuel = 0;                                     \
    } else {                                          \
        fuel -= (cost);                               \
    }
#define AS32(x) static_cast<std::uint64_t>(static_cast<std::uint32_t>(x))
#define AS64(x) static_cast<std::uint64_t>(x)

    for (;;) {
        std::uint32_t callee;
        bool keep_result;  // of a host call: false when a drop follows
        switch (*pc++) {
            case kFuel: {
                const std::uint32_t n = *pc++;
                if (fuel < n) [[unlikely]] {
                    if (reserve_ == 0) TRAP(Trap::out_of_fuel);
                    // The slice is spent: the block's check runs again when the caller goes on.
                    pc -= 2;
                    save();
                    return Status::paused;
                }
                fuel -= n;
                break;
            }
            case kUnreachable:
                TRAP(Trap::unreachable);
            case kBr: {
                const std::uint32_t target = pc[0], height = pc[1], arity = pc[2];
                std::uint64_t* dst = fp + height;
                move_down(dst, sp - arity, arity);
                sp = dst + arity;
                pc = code + target;
                break;
            }
            case kBrIf: {
                if (U32(*--sp) == 0) {
                    pc += 3;
                    break;
                }
                const std::uint32_t target = pc[0], height = pc[1], arity = pc[2];
                std::uint64_t* dst = fp + height;
                move_down(dst, sp - arity, arity);
                sp = dst + arity;
                pc = code + target;
                break;
            }
            case kBrUnless:
                if (U32(*--sp) == 0) {
                    pc = code + pc[0];
                } else {
                    ++pc;
                }
                break;
            case kBrTable: {
                const std::uint32_t n = pc[0];
                std::uint32_t i = U32(*--sp);
                if (i > n) i = n;
                const std::uint32_t* e = pc + 1 + 3 * i;
                const std::uint32_t target = e[0], height = e[1], arity = e[2];
                std::uint64_t* dst = fp + height;
                move_down(dst, sp - arity, arity);
                sp = dst + arity;
                pc = code + target;
                break;
            }
            case kReturn: {
                const std::uint32_t n = arity_[cur];
                move_down(fp, sp - n, n);
                sp = fp + n;
                const Frame f = frames[--depth];
                if (f.return_pc == 0xFFFFFFFFu) {
                    results_.assign(fp, sp);
                    save();
                    return Status::returned;
                }
                pc = code + f.return_pc;
                fp = stack + f.fp;
                cur = f.func;
                break;
            }
            case kCallIndirect: {
                const std::uint32_t type = pc[0], table = pc[1];
                pc += 2;
                const std::uint32_t i = U32(*--sp);
                const auto& elems = tables_[table].elems;
                if (i >= elems.size()) TRAP(Trap::table_out_of_bounds);
                if (elems[i] == 0) TRAP(Trap::uninitialized_element);
                callee = static_cast<std::uint32_t>(elems[i] - 1);
                if (m.type_class[m.func_types[callee]] != m.type_class[type])
                    TRAP(Trap::indirect_call_mismatch);
                if (callee < m.imported_funcs) {
                    keep_result = true;
                    goto host_call;
                }
                goto enter_call;
            }
            case kCall:
                callee = *pc++;
                goto enter_call;
            case kCallHost:
                callee = *pc++;
                keep_result = true;
                goto host_call;
            case kCallHostDrop:
                callee = *pc++;
                keep_result = false;
                goto host_call;
            case kDrop:
                --sp;
                break;
            case kSelect: {
                const std::uint32_t c = U32(sp[-1]);
                sp -= 2;
                if (c == 0) sp[-1] = sp[0];
                break;
            }
            case kLocalGet:
                *sp++ = fp[*pc++];
                break;
            case kLocalSet:
                fp[*pc++] = *--sp;
                break;
            case kLocalTee:
                fp[*pc++] = sp[-1];
                break;
            case kLocalGetConst:
                sp[0] = fp[pc[0]];
                sp[1] = pc[1];
                sp += 2;
                pc += 2;
                break;
            case kLocalGet2:
                sp[0] = fp[pc[0]];
                sp[1] = fp[pc[1]];
                sp += 2;
                pc += 2;
                break;
            case kLocalAddConst:
                *sp++ = U32(U32(fp[pc[0]]) + pc[1]);
                pc += 2;
                break;
            case kLocalSubConst:
                *sp++ = U32(U32(fp[pc[0]]) - pc[1]);
                pc += 2;
                break;
            case kAddConst:
                sp[-1] = U32(U32(sp[-1]) + *pc++);
                break;
            case kLocalAddConstSet:
                fp[pc[2]] = U32(U32(fp[pc[0]]) + pc[1]);
                pc += 3;
                break;
            case kLocalLtUConst:
                *sp++ = U32(fp[pc[0]]) < pc[1] ? 1u : 0u;
                pc += 2;
                break;
            case kLocalLtSConst:
                *sp++ = I32(fp[pc[0]]) < static_cast<std::int32_t>(pc[1]) ? 1u : 0u;
                pc += 2;
                break;
            case kGlobalGet:
                *sp++ = globals_[*pc++];
                break;
            case kGlobalSet:
                globals_[*pc++] = *--sp;
                break;
            case kConst32:
                *sp++ = *pc++;
                break;
            case kConst32x2:
                sp[0] = pc[0];
                sp[1] = pc[1];
                sp += 2;
                pc += 2;
                break;
            case kConst64:
                *sp++ = std::uint64_t{pc[0]} | (std::uint64_t{pc[1]} << 32);
                pc += 2;
                break;
            case kMemorySize:
                *sp++ = mem_size / kPage;
                break;
            case kMemoryGrow: {
                // A growth pays for the pages it makes; a refused one costs one unit and yields -1.
                const std::uint32_t pages = U32(sp[-1]);
                const bool fits = grow_fits(pages);
                const std::uint64_t cost = fits ? 1 + std::uint64_t{pages} : 1;
                CHARGE(cost);
                sp[-1] = fits ? grow_memory(pages) : 0xFFFFFFFFu;
                mem = memory_.data();
                mem_size = memory_.size();
                break;
            }
            // Bulk instructions pay one unit for every byte or element they touch (one that traps on its
            // bounds touches none): the budget bounds the time a run takes, and one of them can touch as
            // much as millions of plain instructions.
            case kMemoryCopy: {
                const std::uint64_t n = U32(sp[-1]), src = U32(sp[-2]), dst = U32(sp[-3]);
                sp -= 3;
                if (src + n > mem_size || dst + n > mem_size) TRAP(Trap::memory_out_of_bounds);
                const std::uint64_t cost = 1 + n;
                CHARGE(cost);
                if (n) std::memmove(mem + dst, mem + src, n);
                break;
            }
            case kMemoryFill: {
                const std::uint64_t n = U32(sp[-1]), dst = U32(sp[-3]);
                const auto v = static_cast<std::uint8_t>(sp[-2]);
                sp -= 3;
                if (dst + n > mem_size) TRAP(Trap::memory_out_of_bounds);
                const std::uint64_t cost = 1 + n;
                CHARGE(cost);
                if (n) std::memset(mem + dst, v, n);
                break;
            }
            case kMemoryInit: {
                const std::uint32_t seg = *pc++;
                const std::uint64_t n = U32(sp[-1]), src = U32(sp[-2]), dst = U32(sp[-3]);
                sp -= 3;
                // A segment index past the module's segments (a data count without its section) reads as
                // an empty, dropped segment.
                const std::size_t len =
                    seg >= data_dropped_.size() || data_dropped_[seg] ? 0 : m.datas[seg].bytes.size();
                if (src + n > len || dst + n > mem_size) TRAP(Trap::memory_out_of_bounds);
                const std::uint64_t cost = 1 + n;
                CHARGE(cost);
                if (n) std::memcpy(mem + dst, m.datas[seg].bytes.data() + src, n);
                break;
            }
            case kDataDrop:
                if (*pc < data_dropped_.size()) data_dropped_[*pc] = true;
                ++pc;
                break;
            case kRefNull:
                *sp++ = 0;
                break;
            case kRefIsNull:
                sp[-1] = sp[-1] == 0 ? 1u : 0u;
                break;
            case kRefFunc:
                *sp++ = std::uint64_t{*pc++} + 1;
                break;
            case kTableGet: {
                const auto& elems = tables_[*pc++].elems;
                const std::uint32_t i = U32(sp[-1]);
                if (i >= elems.size()) TRAP(Trap::table_out_of_bounds);
                sp[-1] = elems[i];
                break;
            }
            case kTableSet: {
                auto& elems = tables_[*pc++].elems;
                const std::uint32_t i = U32(sp[-2]);
                if (i >= elems.size()) TRAP(Trap::table_out_of_bounds);
                elems[i] = sp[-1];
                sp -= 2;
                break;
            }
            case kTableSize:
                *sp++ = tables_[*pc++].elems.size();
                break;
            case kTableGrow: {
                Table& t = tables_[*pc++];
                const std::uint64_t n = U32(sp[-1]);
                const std::uint64_t init = sp[-2];
                --sp;
                const std::uint64_t old = t.elems.size();
                const bool fits = old + n <= limits_.table_elements && old + n <= t.max.value_or(0xFFFFFFFFu);
                const std::uint64_t cost = fits ? 1 + n : 1;
                CHARGE(cost);
                if (!fits) {
                    sp[-1] = 0xFFFFFFFFu;
                } else {
                    t.elems.resize(old + n, init);
                    sp[-1] = old;
                }
                break;
            }
            case kTableFill: {
                auto& elems = tables_[*pc++].elems;
                const std::uint64_t n = U32(sp[-1]), v = sp[-2], i = U32(sp[-3]);
                sp -= 3;
                if (i + n > elems.size()) TRAP(Trap::table_out_of_bounds);
                const std::uint64_t cost = 1 + n;
                CHARGE(cost);
                std::fill(elems.begin() + i, elems.begin() + i + n, v);
                break;
            }
            case kTableCopy: {
                auto& dst_t = tables_[pc[0]].elems;
                const auto& src_t = tables_[pc[1]].elems;
                pc += 2;
                const std::uint64_t n = U32(sp[-1]), s = U32(sp[-2]), d = U32(sp[-3]);
                sp -= 3;
                if (s + n > src_t.size() || d + n > dst_t.size()) TRAP(Trap::table_out_of_bounds);
                const std::uint64_t cost = 1 + n;
                CHARGE(cost);
                std::memmove(dst_t.data() + d, src_t.data() + s, n * sizeof(std::uint64_t));
                break;
            }
            case kTableInit: {
                const std::uint32_t seg = pc[0];
                auto& elems = tables_[pc[1]].elems;
                pc += 2;
                const std::uint64_t n = U32(sp[-1]), s = U32(sp[-2]), d = U32(sp[-3]);
                sp -= 3;
                if (seg >= elem_dropped_.size()) TRAP(Trap::table_out_of_bounds);
                const auto& items = m.elems[seg].items;
                const std::size_t len = elem_dropped_[seg] ? 0 : items.size();
                if (s + n > len || d + n > elems.size()) TRAP(Trap::table_out_of_bounds);
                const std::uint64_t cost = 1 + n;
                CHARGE(cost);
                for (std::uint64_t k = 0; k < n; ++k)
                    elems[d + k] = init_value(items[s + k]);
                break;
            }
            case kElemDrop:
                if (*pc < elem_dropped_.size()) elem_dropped_[*pc] = true;
                ++pc;
                break;

            // --- Memory -------------------------------------------------------------------------------
            case O::I32Load:
                LOAD(std::uint32_t, 4, AS32(v))
            case O::I64Load:
                LOAD(std::uint64_t, 8, v)
            case O::F32Load:
                LOAD(std::uint32_t, 4, AS32(v))
            case O::F64Load:
                LOAD(std::uint64_t, 8, v)
            case O::I32Load8S:
                LOAD(std::int8_t, 1, AS32(static_cast<std::int32_t>(v)))
            case O::I32Load8U:
                LOAD(std::uint8_t, 1, AS32(v))
            case O::I32Load16S:
                LOAD(std::int16_t, 2, AS32(static_cast<std::int32_t>(v)))
            case O::I32Load16U:
                LOAD(std::uint16_t, 2, AS32(v))
            case O::I64Load8S:
                LOAD(std::int8_t, 1, AS64(static_cast<std::int64_t>(v)))
            case O::I64Load8U:
                LOAD(std::uint8_t, 1, AS64(v))
            case O::I64Load16S:
                LOAD(std::int16_t, 2, AS64(static_cast<std::int64_t>(v)))
            case O::I64Load16U:
                LOAD(std::uint16_t, 2, AS64(v))
            case O::I64Load32S:
                LOAD(std::int32_t, 4, AS64(static_cast<std::int64_t>(v)))
            case O::I64Load32U:
                LOAD(std::uint32_t, 4, AS64(v))
            case O::I32Store:
            case O::F32Store:
                STORE(std::uint32_t, 4)
            case O::I64Store:
            case O::F64Store:
                STORE(std::uint64_t, 8)
            case O::I32Store8:
            case O::I64Store8:
                STORE(std::uint8_t, 1)
            case O::I32Store16:
            case O::I64Store16:
                STORE(std::uint16_t, 2)
            case O::I64Store32:
                STORE(std::uint32_t, 4)

            // --- i32 ----------------------------------------------------------------------------------
            case O::I32Eqz:
                UN32(a == 0)
            case O::I32Eq:
                BIN32(a == b)
            case O::I32Ne:
                BIN32(a != b)
            case O::I32LtS:
                BIN32(I32(a) < I32(b))
            case O::I32LtU:
                BIN32(a < b)
            case O::I32GtS:
                BIN32(I32(a) > I32(b))
            case O::I32GtU:
                BIN32(a > b)
            case O::I32LeS:
                BIN32(I32(a) <= I32(b))
            case O::I32LeU:
                BIN32(a <= b)
            case O::I32GeS:
                BIN32(I32(a) >= I32(b))
            case O::I32GeU:
                BIN32(a >= b)
            case O::I32Clz:
                UN32(std::countl_zero(a))
            case O::I32Ctz:
                UN32(std::countr_zero(a))
            case O::I32Popcnt:
                UN32(std::popcount(a))
            case O::I32Add:
                BIN32(a + b)
            case O::I32Sub:
                BIN32(a - b)
            case O::I32Mul:
                BIN32(a * b)
            case O::I32DivS: {
                const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                if (a == 0x80000000u && b == 0xFFFFFFFFu) TRAP(Trap::integer_overflow);
                --sp;
                sp[-1] = U32(I32(a) / I32(b));
                break;
            }
            case O::I32DivU: {
                const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                --sp;
                sp[-1] = a / b;
                break;
            }
            case O::I32RemS: {
                const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                --sp;
                sp[-1] = b == 0xFFFFFFFFu ? 0u : U32(I32(a) % I32(b));
                break;
            }
            case O::I32RemU: {
                const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                --sp;
                sp[-1] = a % b;
                break;
            }
            case O::I32And:
                BIN32(a & b)
            case O::I32Or:
                BIN32(a | b)
            case O::I32Xor:
                BIN32(a ^ b)
            case O::I32Shl:
                BIN32(a << (b & 31))
            case O::I32ShrS:
                BIN32(I32(a) >> (b & 31))
            case O::I32ShrU:
                BIN32(a >> (b & 31))
            case O::I32Rotl:
                BIN32(std::rotl(a, static_cast<int>(b & 31)))
            case O::I32Rotr:
                BIN32(std::rotr(a, static_cast<int>(b & 31)))

            // --- i64 ----------------------------------------------------------------------------------
            case O::I64Eqz:
                UN64(a == 0 ? 1u : 0u)
            case O::I64Eq:
                BIN64(a == b)
            case O::I64Ne:
                BIN64(a != b)
            case O::I64LtS:
                BIN64(I64(a) < I64(b))
            case O::I64LtU:
                BIN64(a < b)
            case O::I64GtS:
                BIN64(I64(a) > I64(b))
            case O::I64GtU:
                BIN64(a > b)
            case O::I64LeS:
                BIN64(I64(a) <= I64(b))
            case O::I64LeU:
                BIN64(a <= b)
            case O::I64GeS:
                BIN64(I64(a) >= I64(b))
            case O::I64GeU:
                BIN64(a >= b)
            case O::I64Clz:
                UN64(std::countl_zero(a))
            case O::I64Ctz:
                UN64(std::countr_zero(a))
            case O::I64Popcnt:
                UN64(std::popcount(a))
            case O::I64Add:
                BIN64(a + b)
            case O::I64Sub:
                BIN64(a - b)
            case O::I64Mul:
                BIN64(a * b)
            case O::I64DivS: {
                const std::uint64_t b = sp[-1], a = sp[-2];
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                if (a == 0x8000000000000000ull && b == ~0ull) TRAP(Trap::integer_overflow);
                --sp;
                sp[-1] = static_cast<std::uint64_t>(I64(a) / I64(b));
                break;
            }
            case O::I64DivU: {
                const std::uint64_t b = sp[-1], a = sp[-2];
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                --sp;
                sp[-1] = a / b;
                break;
            }
            case O::I64RemS: {
                const std::uint64_t b = sp[-1], a = sp[-2];
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                --sp;
                sp[-1] = b == ~0ull ? 0u : static_cast<std::uint64_t>(I64(a) % I64(b));
                break;
            }
            case O::I64RemU: {
                const std::uint64_t b = sp[-1], a = sp[-2];
                if (b == 0) TRAP(Trap::integer_divide_by_zero);
                --sp;
                sp[-1] = a % b;
                break;
            }
            case O::I64And:
                BIN64(a & b)
            case O::I64Or:
                BIN64(a | b)
            case O::I64Xor:
                BIN64(a ^ b)
            case O::I64Shl:
                BIN64(a << (b & 63))
            case O::I64ShrS:
                BIN64(I64(a) >> (b & 63))
            case O::I64ShrU:
                BIN64(a >> (b & 63))
            case O::I64Rotl:
                BIN64(std::rotl(a, static_cast<int>(b & 63)))
            case O::I64Rotr:
                BIN64(std::rotr(a, static_cast<int>(b & 63)))

            // --- f32 and f64 --------------------------------------------------------------------------
            case O::F32Eq:
                FCMP(float, a == b)
            case O::F32Ne:
                FCMP(float, a != b)
            case O::F32Lt:
                FCMP(float, a < b)
            case O::F32Gt:
                FCMP(float, a > b)
            case O::F32Le:
                FCMP(float, a <= b)
            case O::F32Ge:
                FCMP(float, a >= b)
            case O::F64Eq:
                FCMP(double, a == b)
            case O::F64Ne:
                FCMP(double, a != b)
            case O::F64Lt:
                FCMP(double, a < b)
            case O::F64Gt:
                FCMP(double, a > b)
            case O::F64Le:
                FCMP(double, a <= b)
            case O::F64Ge:
                FCMP(double, a >= b)
            case O::F32Abs:
                sp[-1] = U32(sp[-1]) & 0x7FFFFFFFu;
                break;
            case O::F32Neg:
                sp[-1] = U32(sp[-1]) ^ 0x80000000u;
                break;
            case O::F32Copysign: {
                const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
                --sp;
                sp[-1] = (a & 0x7FFFFFFFu) | (b & 0x80000000u);
                break;
            }
            case O::F64Abs:
                sp[-1] &= 0x7FFFFFFFFFFFFFFFull;
                break;
            case O::F64Neg:
                sp[-1] ^= 0x8000000000000000ull;
                break;
            case O::F64Copysign: {
                const std::uint64_t b = sp[-1], a = sp[-2];
                --sp;
                sp[-1] = (a & 0x7FFFFFFFFFFFFFFFull) | (b & 0x8000000000000000ull);
                break;
            }
            case O::F32Ceil:
                FUN(float, std::ceil(a))
            case O::F32Floor:
                FUN(float, std::floor(a))
            case O::F32Trunc:
                FUN(float, std::trunc(a))
            case O::F32Nearest:
                FUN(float, nearest(a))
            case O::F32Sqrt:
                FUN(float, std::sqrt(a))
            case O::F32Add:
                FBIN(float, a + b)
            case O::F32Sub:
                FBIN(float, a - b)
            case O::F32Mul:
                FBIN(float, a* b)
            case O::F32Div:
                FBIN(float, a / b)
            case O::F32Min:
                FBIN(float, fmin_wasm(a, b))
            case O::F32Max:
                FBIN(float, fmax_wasm(a, b))
            case O::F64Ceil:
                FUN(double, std::ceil(a))
            case O::F64Floor:
                FUN(double, std::floor(a))
            case O::F64Trunc:
                FUN(double, std::trunc(a))
            case O::F64Nearest:
                FUN(double, nearest(a))
            case O::F64Sqrt:
                FUN(double, std::sqrt(a))
            case O::F64Add:
                FBIN(double, a + b)
            case O::F64Sub:
                FBIN(double, a - b)
            case O::F64Mul:
                FBIN(double, a* b)
            case O::F64Div:
                FBIN(double, a / b)
            case O::F64Min:
                FBIN(double, fmin_wasm(a, b))
            case O::F64Max:
                FBIN(double, fmax_wasm(a, b))

            // --- Conversions --------------------------------------------------------------------------
            case O::I32WrapI64:
                sp[-1] = U32(sp[-1]);
                break;
            case O::I64ExtendI32S:
                sp[-1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(I32(sp[-1])));
                break;
            case O::I64ExtendI32U:
                sp[-1] = U32(sp[-1]);
                break;
            case O::I32Extend8S:
                sp[-1] = U32(static_cast<std::int32_t>(static_cast<std::int8_t>(sp[-1])));
                break;
            case O::I32Extend16S:
                sp[-1] = U32(static_cast<std::int32_t>(static_cast<std::int16_t>(sp[-1])));
                break;
            case O::I64Extend8S:
                sp[-1] =
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(sp[-1])));
                break;
            case O::I64Extend16S:
                sp[-1] =
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(sp[-1])));
                break;
            case O::I64Extend32S:
                sp[-1] =
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(sp[-1])));
                break;
            case O::I32TruncF32S:
                TRUNC(std::int32_t, float, AS32)
            case O::I32TruncF32U:
                TRUNC(std::uint32_t, float, AS32)
            case O::I32TruncF64S:
                TRUNC(std::int32_t, double, AS32)
            case O::I32TruncF64U:
                TRUNC(std::uint32_t, double, AS32)
            case O::I64TruncF32S:
                TRUNC(std::int64_t, float, AS64)
            case O::I64TruncF32U:
                TRUNC(std::uint64_t, float, AS64)
            case O::I64TruncF64S:
                TRUNC(std::int64_t, double, AS64)
            case O::I64TruncF64U:
                TRUNC(std::uint64_t, double, AS64)
            case O::I32TruncSatF32S:
                TRUNC_SAT(std::int32_t, float, AS32)
            case O::I32TruncSatF32U:
                TRUNC_SAT(std::uint32_t, float, AS32)
            case O::I32TruncSatF64S:
                TRUNC_SAT(std::int32_t, double, AS32)
            case O::I32TruncSatF64U:
                TRUNC_SAT(std::uint32_t, double, AS32)
            case O::I64TruncSatF32S:
                TRUNC_SAT(std::int64_t, float, AS64)
            case O::I64TruncSatF32U:
                TRUNC_SAT(std::uint64_t, float, AS64)
            case O::I64TruncSatF64S:
                TRUNC_SAT(std::int64_t, double, AS64)
            case O::I64TruncSatF64U:
                TRUNC_SAT(std::uint64_t, double, AS64)
            case O::F32ConvertI32S:
                sp[-1] = bits(static_cast<float>(I32(sp[-1])));
                break;
            case O::F32ConvertI32U:
                sp[-1] = bits(static_cast<float>(U32(sp[-1])));
                break;
            case O::F32ConvertI64S:
                sp[-1] = bits(static_cast<float>(I64(sp[-1])));
                break;
            case O::F32ConvertI64U:
                sp[-1] = bits(static_cast<float>(sp[-1]));
                break;
            case O::F64ConvertI32S:
                sp[-1] = bits(static_cast<double>(I32(sp[-1])));
                break;
            case O::F64ConvertI32U:
                sp[-1] = bits(static_cast<double>(U32(sp[-1])));
                break;
            case O::F64ConvertI64S:
                sp[-1] = bits(static_cast<double>(I64(sp[-1])));
                break;
            case O::F64ConvertI64U:
                sp[-1] = bits(static_cast<double>(sp[-1]));
                break;
            case O::F32DemoteF64:
                sp[-1] = bits(demote(fbits<double>(sp[-1])));
                break;
            case O::F64PromoteF32:
                sp[-1] = bits(static_cast<double>(fbits<float>(sp[-1])));
                break;
            case O::I32ReinterpretF32:
            case O::F32ReinterpretI32:
                sp[-1] = U32(sp[-1]);
                break;
            case O::I64ReinterpretF64:
            case O::F64ReinterpretI64:
                break;

            default:
                // The compiler emits nothing else; a word out of place is a fault of ours, not the module's.
                TRAP(Trap::unreachable);
        }
        continue;

    enter_call : {
        const Callee& fn = callees[callee];
        std::uint64_t* nfp = sp - fn.params;
        // Both stacks are explicit: a deep recursion ends here, never in the host's own stack.
        if (depth >= max_frames || static_cast<std::uint64_t>(stack_end - nfp) < fn.need)
            TRAP(Trap::call_stack_exhausted);
        frames[depth++] = {static_cast<std::uint32_t>(pc - code), static_cast<std::uint32_t>(fp - stack),
                           cur};
        for (std::uint32_t i = 0; i < fn.locals; ++i)
            sp[i] = 0;
        fp = nfp;
        sp = nfp + fn.params + fn.locals;
        cur = callee;
        pc = code + fn.code;
        continue;
    }
    host_call : {
        sp -= callees[callee].params;
        std::uint64_t result = 0;
        if (!host_) TRAP(Trap::host);
        // The host reads and charges the fuel; the rest of the state is saved only when the call stops.
        fuel_ = fuel;
        const HostAction a = host_->call(*this, callee, sp, result);
        fuel = fuel_;
        if (a == HostAction::trap) TRAP(Trap::host);
        if (a == HostAction::suspend) {
            save();
            pending_results_ = keep_result ? arity_[callee] : 0;
            return Status::suspended;
        }
        if (keep_result && arity_[callee] != 0) *sp++ = result;
        mem = memory_.data();
        mem_size = memory_.size();
        continue;
    }
    }

trapped:
    save();
    trap_ = trap;
    return Status::trapped;

#undef TRAP
#undef U32
#undef I32
#undef I64
#undef BIN32
#undef BIN64
#undef UN32
#undef UN64
#undef FBIN
#undef FCMP
#undef FUN
#undef ADDR
#undef LOAD
#undef STORE
#undef TRUNC
#undef TRUNC_SAT
#undef AS32
#undef CHARGE
#undef AS64
}

}  // namespace brendosta::plugin::wasm
