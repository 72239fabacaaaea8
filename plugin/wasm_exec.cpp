/*
 * Instantiates a WebAssembly module that has already been translated into 32-bit code words, and
 * runs its functions by threaded dispatch with metered fuel. Instance::create builds the memory,
 * tables, globals and two explicit stacks, copies the active segments in and runs the start
 * function. call lays down an entry frame and enters run, which works on local copies of the
 * machine state and writes them back through save when it leaves. It leaves as returned, trapped,
 * paused at a block the fuel slice can't pay, or suspended by a host function; after the last two,
 * resume enters it again from the saved state. Values live in untyped 64-bit slots, and the small
 * helpers at the top fix how floats, integers and loaded values sit in one.
 */
#include "plugin/wasm_exec.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include <wabt/opcode.h>

namespace brendosta::plugin::wasm {

// The views point at string literals, so they stay valid for the whole run of the program.
// Trap::none, and a value outside the enum, give the empty text.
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

// 64-bit on purpose: the largest memory is 65536 pages, and 65536 * 65536 is 2^32, which would
// wrap to 0 in 32 bits.
constexpr std::uint64_t kPage = 65536;
// Slots beyond a function's own needs: a branch's copies and a host call's result.
constexpr std::size_t kSlack = 8;

using O = wabt::Opcode;

// Reads a slot as a float type by its bits, without converting the number. For a float the low 32
// bits count and the upper half of the slot is ignored.
template <class T>
T fbits(std::uint64_t v) {
    if constexpr (sizeof(T) == 4) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(v));
    } else {
        return std::bit_cast<double>(v);
    }
}
// Goes through uint32_t so that the upper half of the slot is zero: -1.0f becomes
// 0x00000000BF800000, not a sign-extended value.
inline std::uint64_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
inline std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Differs from std::min in two cases: a NaN on either side wins, and zeros of different sign are
// told apart although they compare equal. fmin_wasm(0.0, -0.0) finds a == b, sees no sign bit on a
// and returns b, which is -0.0.
template <class T>
T fmin_wasm(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<T>::quiet_NaN();
    if (a == b) return std::signbit(a) ? a : b;  // -0 is the smaller zero
    return a < b ? a : b;
}
// The mirror of fmin_wasm: of two equal zeros the positive one is returned, so for a = -0.0 and b
// = 0.0 the sign bit on a selects b.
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
    // Inside the float range the cast is defined and rounds by the current mode. Infinities and
    // values past FLT_MAX fall through to the two cases below.
    if (v >= -kMaxExact && v <= kMaxExact) return static_cast<float>(v);
    // Between FLT_MAX and the halfway point the nearest float is still FLT_MAX: 3.40282355e38
    // gives FLT_MAX, while 3.41e38 gives infinity. The halfway value itself goes to infinity, as a
    // tie rounds to the even neighbour; hence the strict comparison.
    if (v > 0)
        return v < kRoundsDown ? std::numeric_limits<float>::max() : std::numeric_limits<float>::infinity();
    return v > -kRoundsDown ? -std::numeric_limits<float>::max() : -std::numeric_limits<float>::infinity();
}
// A branch's or return's values to their place below: a value or two, never overlapping upwards.
inline void move_down(std::uint64_t* dst, const std::uint64_t* src, std::uint32_t n) {
    // Nothing to move when the values already lie at the label's height, which also covers a copy
    // onto itself.
    if (dst == src) return;
    // Ascending order matters because the ranges may overlap with dst below src. Moving slots 5
    // and 6 to 4 and 5 copies 5 to 4 first and then 6 to 5; the other way round slot 5 would be
    // overwritten before it was read.
    for (std::uint32_t i = 0; i < n; ++i)
        dst[i] = src[i];
}
template <class T>
T nearest(T a) {
    // Rounds by the current floating-point mode, which by default is to nearest with ties to even,
    // as wasm asks: 2.5 gives 2 and 3.5 gives 4. std::round would take ties away from zero.
    return std::nearbyint(a);
}

// Whether `a` truncates into the integer type I: checked against the exact limits, which are powers of
// two and so exact in every float type.
template <class I, class F>
bool trunc_fits(F a) {
    // The truncated value is tested, not `a` itself, so -0.9 fits an unsigned type (it truncates
    // to -0, which is >= 0) and -2147483648.9 fits int32_t. A NaN fails both comparisons and so
    // does not fit.
    const F t = std::trunc(a);
    // digits is 31 for int32_t and 32 for uint32_t, so the upper limit is 2^31 or 2^32 and is
    // excluded. Comparing with the type's maximum instead would go wrong in float, where
    // 2147483647 rounds up to 2147483648.
    const F hi = std::ldexp(F(1), std::numeric_limits<I>::digits);
    const F lo = std::is_signed_v<I> ? -hi : F(0);
    return t >= lo && t < hi;
}
template <class I, class F>
I trunc_sat(F a) {
    // Has to come first: a NaN doesn't fit and isn't below zero, so it would otherwise end up as
    // the type's maximum.
    if (std::isnan(a)) return 0;
    if (trunc_fits<I>(a)) return static_cast<I>(a);
    // For an unsigned type min() is 0, so a negative number saturates to 0; infinities go to the
    // end on their side.
    return a < 0 ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
}

// One definition of the i32 operations, shared by the plain handlers, the fused ones and the
// strided fill. B is a template argument, so the chain of tests is settled at compile time and a
// single return remains. Comparisons give 0 or 1.
template <Binary B>
inline std::uint32_t binary(std::uint32_t a, std::uint32_t b) {
    const auto sa = static_cast<std::int32_t>(a), sb = static_cast<std::int32_t>(b);
    if constexpr (B == kBinAdd) return a + b;
    if constexpr (B == kBinSub) return a - b;
    if constexpr (B == kBinMul) return a * b;
    if constexpr (B == kBinAnd) return a & b;
    if constexpr (B == kBinOr) return a | b;
    if constexpr (B == kBinXor) return a ^ b;
    // Wasm takes a shift count modulo 32, while C++ leaves a count of 32 or more undefined. With
    // the mask a shift by 33 is a shift by 1.
    if constexpr (B == kBinShl) return a << (b & 31);
    // Shifting the signed view copies the sign bit in: 0x80000000 shifted by 4 gives 0xF8000000,
    // where kBinShrU gives 0x08000000.
    if constexpr (B == kBinShrS) return static_cast<std::uint32_t>(sa >> (b & 31));
    if constexpr (B == kBinShrU) return a >> (b & 31);
    if constexpr (B == kBinEq) return a == b;
    if constexpr (B == kBinNe) return a != b;
    if constexpr (B == kBinLtS) return sa < sb;
    if constexpr (B == kBinLtU) return a < b;
    if constexpr (B == kBinGtS) return sa > sb;
    if constexpr (B == kBinGtU) return a > b;
    if constexpr (B == kBinLeS) return sa <= sb;
    if constexpr (B == kBinLeU) return a <= b;
    if constexpr (B == kBinGeS) return sa >= sb;
    if constexpr (B == kBinGeU) return a >= b;
}

// The number of bytes a load touches, used for its bounds check. Kinds not listed fall to 1, so a
// new wider load has to be added here as well as in load_at, or its check would cover too few
// bytes.
template <Load L>
constexpr std::uint64_t load_size() {
    if constexpr (L == kMemI64Load || L == kMemF64Load) return 8;
    if constexpr (L == kMemI32Load || L == kMemF32Load || L == kMemI64Load32S || L == kMemI64Load32U)
        return 4;
    if constexpr (L == kMemI32Load16S || L == kMemI32Load16U || L == kMemI64Load16S || L == kMemI64Load16U)
        return 2;
    return 1;
}
template <class T>
inline T read(const std::uint8_t* p) {
    // Copied rather than read through a cast pointer, since wasm addresses may be unaligned and a
    // cast would also break the aliasing rules.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// A loaded value as its slot holds it: i32 and f32 zero-extended, signed narrow loads sign-extended to
// their type's width.
template <Load L>
inline std::uint64_t load_at(const std::uint8_t* p) {
    // s32 sign-extends to 32 bits and clears the upper half; s64 fills the whole slot. The byte
    // 0xFF loaded as i32 signed gives 0x00000000FFFFFFFF, and as i64 signed 0xFFFFFFFFFFFFFFFF.
    auto s32 = [](std::int32_t v) { return std::uint64_t{static_cast<std::uint32_t>(v)}; };
    auto s64 = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
    if constexpr (L == kMemI64Load || L == kMemF64Load) return read<std::uint64_t>(p);
    if constexpr (L == kMemI32Load || L == kMemF32Load || L == kMemI64Load32U) return read<std::uint32_t>(p);
    if constexpr (L == kMemI32Load8S) return s32(read<std::int8_t>(p));
    if constexpr (L == kMemI32Load8U || L == kMemI64Load8U) return read<std::uint8_t>(p);
    if constexpr (L == kMemI32Load16S) return s32(read<std::int16_t>(p));
    if constexpr (L == kMemI32Load16U || L == kMemI64Load16U) return read<std::uint16_t>(p);
    if constexpr (L == kMemI64Load8S) return s64(read<std::int8_t>(p));
    if constexpr (L == kMemI64Load16S) return s64(read<std::int16_t>(p));
    if constexpr (L == kMemI64Load32S) return s64(read<std::int32_t>(p));
}
// The counterpart of load_size for stores. Besides the bounds check it selects the copy in
// store_at and the fill variant in kStoreSizeIndex, and kinds not listed count as one byte here
// too.
template <Store S>
constexpr std::uint64_t store_size() {
    if constexpr (S == kMemI64Store || S == kMemF64Store) return 8;
    if constexpr (S == kMemI32Store || S == kMemF32Store || S == kMemI64Store32) return 4;
    if constexpr (S == kMemI32Store16 || S == kMemI64Store16) return 2;
    return 1;
}
// The low bytes of the value, little-endian as memory is.
template <Store S>
inline void store_at(std::uint8_t* p, std::uint64_t v) {
    if constexpr (store_size<S>() == 8) {
        std::memcpy(p, &v, 8);
    } else if constexpr (store_size<S>() == 4) {
        const auto w = static_cast<std::uint32_t>(v);
        std::memcpy(p, &w, 4);
    } else if constexpr (store_size<S>() == 2) {
        const auto w = static_cast<std::uint16_t>(v);
        std::memcpy(p, &w, 2);
    } else {
        *p = static_cast<std::uint8_t>(v);
    }
}

// Rounds of a strided fill: while the test lets j on, the value stored at j and j stepped, at most
// `rounds` times (what the fuel pays for). Stops on the test, on a store past the end, or out of rounds.
enum class StrideStop : std::uint8_t { exit, out_of_bounds, rounds };
// The state of one strided fill, in registers' terms: the counter, the limit it is tested against,
// its increment, and the constant offset added to it to form the address. j is 32 bits wide and
// wraps as the wasm counter would; the address is formed in 64 bits and does not.
struct Stride {
    std::uint32_t j, bound, step, offset;
    std::uint64_t value;
};
using StrideRounds = StrideStop (*)(Stride&, std::uint8_t*, std::uint64_t, std::uint64_t&);
template <Binary C, unsigned Size>
StrideStop stride_rounds(Stride& s, std::uint8_t* mem, std::uint64_t mem_size, std::uint64_t& rounds) {
    // Held in locals because `mem` is a byte pointer, which may alias anything: with the fields
    // used directly, the compiler would have to reload them after each store.
    std::uint32_t j = s.j;
    const std::uint32_t bound = s.bound, step = s.step;
    const std::uint64_t offset = s.offset, value = s.value;
    StrideStop stop = StrideStop::rounds;
    std::uint64_t left = rounds;
    // Test, store and step run in the order of the loop they replace, so on an early stop j has
    // the value the plain operations would have left. A round cut short by the test or by the
    // bounds isn't subtracted from `left`: with 100 rounds allowed and 40 left, 60 were completed.
    for (; left > 0; --left) {
        if (binary<C>(j, bound)) {
            stop = StrideStop::exit;
            break;
        }
        const std::uint64_t ea = std::uint64_t{j} + offset;
        // Checked before anything is written, so a store reaching past the end leaves memory
        // untouched by that round. The sum of two 32-bit numbers and a size can't wrap in 64 bits.
        if (ea + Size > mem_size) {
            stop = StrideStop::out_of_bounds;
            break;
        }
        if constexpr (Size == 1) {
            mem[ea] = static_cast<std::uint8_t>(value);
        } else {
            std::memcpy(mem + ea, &value, Size);  // little-endian, as memory is
        }
        j += step;
    }
    rounds -= left;  // the rounds done whole
    s.j = j;
    return stop;
}
// One entry for each store width of 1, 2, 4 and 8 bytes, in the order size_index numbers them.
template <Binary C>
constexpr std::array<StrideRounds, 4> kStrideBySize = {stride_rounds<C, 1>, stride_rounds<C, 2>,
                                                       stride_rounds<C, 4>, stride_rounds<C, 8>};
// Expands to one row of four functions per comparison. The table is indexed by the operation minus
// kBinEq, so the list macro has to keep the order of the Binary enum, with the comparisons at its
// end.
#define PELTO_WASM_STRIDE(n) kStrideBySize<kBin##n>,
constexpr std::array<std::array<StrideRounds, 4>, kBinaryCount - kBinEq> kStrideRounds = {
    PELTO_WASM_I32_COMPARE(PELTO_WASM_STRIDE)};
#undef PELTO_WASM_STRIDE
// Turns a store's width into the column of kStrideBySize: 1, 2, 4 and 8 bytes become 0, 1, 2 and
// 3.
template <Store S>
constexpr unsigned size_index() {
    constexpr std::uint64_t n = store_size<S>();
    return n == 1 ? 0 : n == 2 ? 1 : n == 4 ? 2 : 3;
}
// One column number per store kind, in the list macro's order, which must match the Store enum
// because stride_loop looks a kind up by its value.
#define PELTO_WASM_SIZE(n) size_index<kMem##n>(),
constexpr std::array<unsigned, kStoreCount> kStoreSizeIndex = {PELTO_WASM_STORES(PELTO_WASM_SIZE)};
#undef PELTO_WASM_SIZE

// A strided fill's rounds, from the words of the loop's two blocks (see the compiler's stride_loop): its
// charge at 1, its test at 2, the second block's charge at 9, the store at 10 and the step at 14. Pays the
// rounds run, and the test's block when the test leaves the loop or the store's too when it traps. Out of
// line, so that the executor's registers stay its own.
[[gnu::noinline]] StrideStop stride_loop(const std::uint32_t* head, std::uint64_t* fp, std::uint8_t* mem,
                                         std::uint64_t mem_size, std::uint64_t& fuel) {
    const auto u32 = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };
    // Fused operations are numbered family by family, kBinaryCount codes to each. After kFamilies
    // is taken off, the remainder is therefore the comparison and the quotient the family, which
    // tells whether the bound is a local or a constant.
    const auto test = static_cast<std::uint32_t>((head[2] - kFamilies) % kBinaryCount);
    const bool bound_local = (head[2] - kFamilies) / kBinaryCount == kFamBrIfLL;
    // The codes from kStoreLL on take the stored value from a local; the ones counted from
    // kStoreLC carry it in the code word. This test relies on the kStoreLL range lying above the
    // other.
    const bool value_local = head[10] >= kStoreLL;
    const std::uint32_t store = head[10] - (value_local ? kStoreLL : kStoreLC);
    const bool step_local = head[14] == fused_op(kFamLLSet, kBinAdd);
    // The bound, step and stored value are read once, before the first round. The fill is thus
    // right only for a loop that changes none of them, which whoever emits kStrideLoop has to
    // ensure.
    Stride s{u32(fp[head[3]]), bound_local ? u32(fp[head[4]]) : head[4],
             step_local ? u32(fp[head[16]]) : head[16], head[13], value_local ? fp[head[12]] : head[12]};
    // A full round pays both blocks. With charges of 3 and 4 and 24 units of fuel, 24 / 7 allows 3
    // rounds; they cost 21 and leave 3, too few for another round.
    const std::uint64_t per_round = std::uint64_t{head[1]} + head[9];
    std::uint64_t rounds = fuel / per_round;
    const StrideStop stop = kStrideRounds[test - kBinEq][kStoreSizeIndex[store]](s, mem, mem_size, rounds);
    fuel -= rounds * per_round;
    // Written back before any exit is handled, so the code after the loop, a trap and a resumed
    // run all see the counter as the last completed round left it.
    fp[head[3]] = s.j;
    // A round that stops early has run its test block, and that block must be paid for. Fuel can't
    // go below zero here or in the next line: an early stop means a permitted round was left
    // unused, so at least per_round units remain.
    if (stop == StrideStop::exit) fuel -= head[1];
    if (stop == StrideStop::out_of_bounds) fuel -= per_round;
    return stop;
}

// Where each operation's code starts: the threaded dispatch jumps straight there, and every operation
// without one of its own goes to the shared switch.
struct Dispatch {
    void* at[kOpEnd];
};
// Points the whole table at `slow` first and then overrides the listed operations, so a code
// without a handler still has a valid target.
Dispatch make_dispatch(void* slow, std::initializer_list<std::pair<std::uint32_t, void*>> own) {
    Dispatch d;
    for (void*& p : d.at)
        p = slow;
    for (const auto& [op, label] : own)
        d.at[op] = label;
    return d;
}

}  // namespace

// `host` may be null: calls to imported functions then end in Trap::host. Nothing is allocated
// here; create goes on to initialise for that.
Instance::Instance(const Module& module, const ExecLimits& limits, HostImports* host)
    : module_(module), limits_(limits), host_(host) {}

tl::expected<std::unique_ptr<Instance>, InstantiateError> Instance::create(const Module& module,
                                                                           const ExecLimits& limits,
                                                                           HostImports* host,
                                                                           std::uint64_t fuel) {
    std::unique_ptr<Instance> inst(new Instance(module, limits, host));
    // Set before initialise because a start function runs there and is charged like other code.
    inst->fuel_ = fuel;
    // On failure the half-built instance is destroyed with the unique_ptr, including whatever
    // segments had been copied in.
    if (auto e = inst->initialise()) return tl::unexpected(*e);
    return inst;
}

// Evaluates a constant expression to a slot. References are stored as function index plus one, so
// that 0 can mean null: function 0 is held as 1. A global index that isn't filled in yet, or lies
// out of range, reads as 0.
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

// The order of the steps matters: memory and tables must exist before the segments are copied in,
// globals before the offsets that may read them, and the stacks and callee table before the start
// function runs. An error carries true and no trap when the module is refused for its shape or
// limits, and false with a trap when something failed while setting it up.
std::optional<InstantiateError> Instance::initialise() {
    const Module& m = module_;
    // Only functions can be provided to a module: an imported table, memory or global would shift the
    // index spaces the code refers to.
    if (m.imports.size() != m.imported_funcs) return InstantiateError{true, Trap::none};
    if (m.memories.size() > 1 || m.tables.size() > limits_.tables) return InstantiateError{true, Trap::none};
    if (!m.memories.empty()) {
        const Limits& l = m.memories[0];
        // Compared with the limit before anything is allocated, so an oversized module costs no
        // memory.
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
        // Filled with 0, the null reference; calling through such an entry traps as uninitialized.
        tables_.push_back({std::vector<std::uint64_t>(t.limits.initial, 0), t.limits.max});
    }
    for (const Global& g : m.globals)
        globals_.push_back(init_value(g.init));
    // Result counts indexed over imported and own functions together, as callee numbers are.
    // host_call uses them to decide whether a result is pushed.
    arity_.reserve(m.func_types.size());
    for (std::uint32_t t : m.func_types)
        arity_.push_back(static_cast<std::uint32_t>(m.types[t].results.size()));
    elem_dropped_.assign(m.elems.size(), false);
    data_dropped_.assign(m.datas.size(), false);
    // Both stacks get their full size here. run and the saved frames hold raw pointers into them,
    // so resizing either while a call is active or suspended would leave those pointers dangling.
    stack_.assign(limits_.value_slots, 0);
    // call writes its entry frame without checking the limit; the extra element keeps that write
    // inside the vector even if the limit is 0.
    frames_.assign(limits_.frames + 1, Frame{});
    callees_.assign(m.func_types.size(), Callee{});
    // Imported functions come first in the index space. They need just their parameter count,
    // which host_call uses to pop the arguments.
    for (std::uint32_t i = 0; i < m.imported_funcs; ++i)
        callees_[i].params = static_cast<std::uint32_t>(m.func_type(i).params.size());
    for (std::size_t i = 0; i < m.funcs.size(); ++i) {
        const Function& fn = m.funcs[i];
        const auto np = static_cast<std::uint32_t>(m.types[fn.type].params.size());
        // The last member is the number of slots a call may need from its first argument on, so
        // entering a function takes a single comparison. With 2 parameters, 3 locals and a height
        // of 5 it is 2 + 3 + 5 + 8 = 18.
        callees_[m.imported_funcs + i] = {fn.code, np, fn.locals,
                                          std::uint64_t{np} + fn.locals + fn.max_height + kSlack};
    }

    // Active segments in order; the first that does not fit traps and leaves what came before.
    for (std::size_t i = 0; i < m.elems.size(); ++i) {
        const ElemSegment& s = m.elems[i];
        if (s.mode == SegmentMode::active) {
            // Cut to 32 bits and then widened, so that adding the segment's length can't wrap. An
            // offset of 8 with 3 items in a table of 10 gives 11 > 10 and traps before any item is
            // written.
            const std::uint64_t at = static_cast<std::uint32_t>(init_value(s.offset));
            auto& elems = tables_.at(s.table).elems;
            if (at + s.items.size() > elems.size()) return InstantiateError{false, Trap::table_out_of_bounds};
            for (std::size_t k = 0; k < s.items.size(); ++k)
                elems[at + k] = init_value(s.items[k]);
        }
        // Active segments count as dropped once copied, and declared ones from the beginning, so a
        // later table.init sees them as empty. Passive ones stay available.
        if (s.mode != SegmentMode::passive) elem_dropped_[i] = true;
    }
    for (std::size_t i = 0; i < m.datas.size(); ++i) {
        const DataSegment& s = m.datas[i];
        if (s.mode != SegmentMode::active) continue;
        const std::uint64_t at = static_cast<std::uint32_t>(init_value(s.offset));
        // A module without memory has size 0 here, so an empty segment at offset 0 passes and a
        // longer one traps.
        if (at + s.bytes.size() > memory_.size()) return InstantiateError{false, Trap::memory_out_of_bounds};
        // The guard keeps memcpy from being handed a null pointer, which an empty vector's data()
        // may be.
        if (!s.bytes.empty()) std::memcpy(memory_.data() + at, s.bytes.data(), s.bytes.size());
        data_dropped_[i] = true;
    }
    if (m.start) {
        // An imported start function has no code of its own to run, so it goes straight to the
        // host.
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

// Tells whether growing is allowed, without doing it, so that run can price the instruction first.
// Both the module's own maximum (65536 pages if it has none) and the program's byte limit must
// hold. With 1 page, a maximum of 2 and a request for 2, want is 3 and the answer is no. The sum
// is 64-bit, so a huge request can't wrap round to a small one.
bool Instance::grow_fits(std::uint32_t pages) const {
    if (!has_memory_) return false;
    const std::uint64_t want = memory_.size() / kPage + pages;
    return want <= memory_max_pages_.value_or(65536) && want * kPage <= limits_.memory_bytes;
}

// Returns the size before the growth, in pages, or 0xFFFFFFFF (wasm's -1) when it is refused or
// can't be allocated; memory is unchanged then. The resize may move the bytes, so pointers into
// memory must be fetched again afterwards. New pages are zero.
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

// Starts a fresh run of one of the module's own functions, discarding the results, trap and frames
// of the run before. `args` must hold exactly as many values as the function has parameters: the
// locals are laid out right after them, and no check is made here.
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
    // The same sum as Callee::need, tested here because the entry function doesn't pass through
    // enter_call.
    if (std::uint64_t{n} + fn.locals + fn.max_height + kSlack > stack_.size()) {
        trap_ = Trap::call_stack_exhausted;
        return Status::trapped;
    }
    // Wasm locals start at zero, and the stack still holds values from earlier runs.
    std::fill(stack_.begin() + n, stack_.begin() + n + fn.locals, 0);
    // The null return address marks the bottom of the call stack: op_return ends the run when it
    // pops this frame. The frame pointer stored with it isn't used.
    frames_[depth_++] = {nullptr, stack_.data()};
    fp_ = 0;
    sp_ = n + fn.locals;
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
    // The host gets the start of the value stack as its arguments, though there are none, and what
    // it puts in `result` is discarded.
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

// Goes on after a pause or a suspension. After a host call that yields a value, `result` is pushed
// where the call would have put it; after a pause nothing is pending and the argument is ignored.
// Clearing the count matters, since the next resume may follow a pause and must not push a second
// value.
Instance::Status Instance::resume(std::uint64_t result) {
    if (pending_results_ > 0) stack_[sp_++] = result;
    pending_results_ = 0;
    return run();
}

// The interpreter loop. pc, sp, fp, fuel, the memory pointer and its size are kept in locals for
// speed, so the members are out of date while it runs. Code that leaves must call save, and code
// that may move the memory must reload `mem` and `mem_size`. sp points one past the top value; fp
// points at the current function's first parameter.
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
    Frame* const frames = frames_.data();
    Frame* frame = frames + depth_;  // the next free one
    // The entry frame counts towards the limit, so nesting stops at limits_.frames functions in
    // total.
    Frame* const frames_end = frames + limits_.frames;
    const Callee* const callees = callees_.data();
    Trap trap = Trap::none;

    // Positions are saved as indexes relative to code and stack, which run turns back into
    // pointers on entry. The captures are by reference, so it stores the values at the moment of
    // the call.
    auto save = [&] {
        pc_ = static_cast<std::uint32_t>(pc - code);
        sp_ = static_cast<std::uint32_t>(sp - stack);
        fp_ = static_cast<std::uint32_t>(fp - stack);
        fuel_ = fuel;
        depth_ = static_cast<std::uint32_t>(frame - frames);
    };

#define TRAP(kind)     \
    do {               \
        trap = (kind); \
        goto trapped;  \
    } while (0)
// The upper half of a slot is dropped when an i32 is read, and the assignment back to a slot
// zero-extends the result.
#define U32(x) static_cast<std::uint32_t>(x)
#define I32(x) static_cast<std::int32_t>(static_cast<std::uint32_t>(x))
#define I64(x) static_cast<std::int64_t>(x)
// The right operand is on top. The result takes the place of the left one, so the stack shrinks by
// one; the expression sees the operands as `a` and `b`.
#define BIN32(expr)                          \
    {                                        \
        const std::uint32_t b = U32(sp[-1]); \
        const std::uint32_t a = U32(sp[-2]); \
        --sp;                                \
        sp[-1] = U32(expr);                  \
        NEXT;                                \
    }
#define BIN64(expr)                                \
    {                                              \
        const std::uint64_t b = sp[-1];            \
        const std::uint64_t a = sp[-2];            \
        --sp;                                      \
        sp[-1] = static_cast<std::uint64_t>(expr); \
        NEXT;                                      \
    }
#define UN32(expr)                           \
    {                                        \
        const std::uint32_t a = U32(sp[-1]); \
        sp[-1] = U32(expr);                  \
        NEXT;                                \
    }
#define UN64(expr)                                 \
    {                                              \
        const std::uint64_t a = sp[-1];            \
        sp[-1] = static_cast<std::uint64_t>(expr); \
        NEXT;                                      \
    }
// The result passes through made_nan, so the NaNs of these operations don't depend on the
// processor.
#define FBIN(T, expr)                                        \
    {                                                        \
        const T b = fbits<T>(sp[-1]);                        \
        const T a = fbits<T>(sp[-2]);                        \
        --sp;                                                \
        sp[-1] = bits(made_nan(static_cast<T>(expr), a, b)); \
        NEXT;                                                \
    }
// Yields an i32 of 0 or 1. With a NaN operand the comparisons give 0, except for `!=`, which gives
// 1.
#define FCMP(T, expr)                 \
    {                                 \
        const T b = fbits<T>(sp[-1]); \
        const T a = fbits<T>(sp[-2]); \
        --sp;                         \
        sp[-1] = (expr) ? 1u : 0u;    \
        NEXT;                         \
    }
#define FUN(T, expr)                                         \
    {                                                        \
        const T a = fbits<T>(sp[-1]);                        \
        sp[-1] = bits(made_nan(static_cast<T>(expr), a, a)); \
        NEXT;                                                \
    }
// NaN is tested first because trunc_fits rejects it too, and it would then be reported as an
// overflow. For int32_t, 2147483647.5 passes and gives 2147483647, while 2147483648.0 traps.
#define TRUNC(I, F, out)                                     \
    {                                                        \
        const F a = fbits<F>(sp[-1]);                        \
        if (std::isnan(a)) TRAP(Trap::invalid_conversion);   \
        if (!trunc_fits<I>(a)) TRAP(Trap::integer_overflow); \
        sp[-1] = out(static_cast<I>(a));                     \
        NEXT;                                                \
    }
#define TRUNC_SAT(I, F, out)                          \
    {                                                 \
        sp[-1] = out(trunc_sat<I>(fbits<F>(sp[-1]))); \
        NEXT;                                         \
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
// A signed result goes through uint32_t first, so -1 is stored as 0x00000000FFFFFFFF and keeps to
// the rule that an i32 slot has a zero upper half.
#define AS32(x) static_cast<std::uint64_t>(static_cast<std::uint32_t>(x))
#define AS64(x) static_cast<std::uint64_t>(x)

    // Declared ahead of the labels because the call handlers set it and then jump to the shared
    // code at enter_call or host_call.
    std::uint32_t callee = 0;
    bool keep_result = true;  // of a host call: false when a drop follows

    // Every operation jumps to the next from its own code, so that each predicts its own successor (a
    // word that is no operation goes to `slow`).
#define NEXT goto* dispatch.at[*pc++]
#define OWN(op, label) {static_cast<std::uint32_t>(op), &&label},
#define OWN_BINARY(n)                                \
    OWN(O::I32##n, op_##n)                           \
    OWN(fused_op(kFamLL, kBin##n), op_ll_##n)        \
    OWN(fused_op(kFamLC, kBin##n), op_lc_##n)        \
    OWN(fused_op(kFamSC, kBin##n), op_sc_##n)        \
    OWN(fused_op(kFamLLSet, kBin##n), op_ll_set_##n) \
    OWN(fused_op(kFamLCSet, kBin##n), op_lc_set_##n) \
    OWN(fused_op(kFamSet, kBin##n), op_set_##n)      \
    OWN(fused_op(kFamSL, kBin##n), op_sl_##n)        \
    OWN(fused_op(kFamSLSet, kBin##n), op_sl_set_##n) \
    OWN(fused_op(kFamSCSet, kBin##n), op_sc_set_##n) \
    OWN(fused_op(kFamLS, kBin##n), op_ls_##n)        \
    OWN(fused_op(kFamLSSet, kBin##n), op_ls_set_##n)
// Besides the plain fused branches there are two loop forms. The step form adds a constant to a
// local, stores it and compares in one go; its branch triple follows five operand words. The back
// form stands at a loop's end and does the work of the loop's head from there: it pays the head's
// charge, runs its test and goes on at head + 8, or leaves through the triple at head + 5. If the
// fuel doesn't suffice it puts pc on the head, so the run resumes with the head's ordinary
// operations.
#define OWN_COMPARE(n)                                           \
    OWN(fused_op(kFamBrIf, kBin##n), op_br_if_##n)               \
    OWN(fused_op(kFamBrIfLL, kBin##n), op_br_if_ll_##n)          \
    OWN(fused_op(kFamBrIfLC, kBin##n), op_br_if_lc_##n)          \
    OWN(fused_op(kFamBrUnless, kBin##n), op_br_unless_##n)       \
    OWN(fused_op(kFamBrUnlessLL, kBin##n), op_br_unless_ll_##n)  \
    OWN(fused_op(kFamBrUnlessLC, kBin##n), op_br_unless_lc_##n)  \
    OWN(fused_op(kFamBackLL, kBin##n), op_back_ll_##n)           \
    OWN(fused_op(kFamBackLC, kBin##n), op_back_lc_##n)           \
    OWN(fused_op(kFamStepBrIfLL, kBin##n), op_step_br_if_ll_##n) \
    OWN(fused_op(kFamStepBrIfLC, kBin##n), op_step_br_if_lc_##n)
// Three forms of a load: the address from the stack, from a local, or from a local with the loaded
// value compared to zero. The last one tests the low 32 bits, so it suits loads that yield an i32.
#define OWN_LOAD(n) \
    OWN(O::n, op_##n) OWN(kLoadLocal + kMem##n, op_local_##n) OWN(kLoadLocalEqz + kMem##n, op_local_eqz_##n)
// Three forms of a store: both operands from the stack, or the address from a local with the value
// a constant or another local. A constant takes one code word, so it is zero-extended to 64 bits.
// The checks come before the write, so a store that traps changes nothing.
#define OWN_STORE(n) OWN(O::n, op_##n) OWN(kStoreLC + kMem##n, op_lc_##n) OWN(kStoreLL + kMem##n, op_ll_##n)
    // clang-format off
    static const Dispatch dispatch = make_dispatch(&&slow, {
        OWN(kFuel, op_fuel)
        OWN(kBr, op_br)
        OWN(kBrIf, op_br_if)
        OWN(kBrUnless, op_br_unless)
        OWN(kBrTable, op_br_table)
        OWN(kReturn, op_return)
        OWN(kCall, op_call)
        OWN(kCallHost, op_call_host)
        OWN(kCallHostDrop, op_call_host_drop)
        OWN(kDrop, op_drop)
        OWN(kSelect, op_select)
        OWN(kLocalGet, op_local_get)
        OWN(kLocalSet, op_local_set)
        OWN(kLocalTee, op_local_tee)
        OWN(kLocalGetConst, op_local_get_const)
        OWN(kLocalGet2, op_local_get2)
        OWN(kGlobalGet, op_global_get)
        OWN(kGlobalSet, op_global_set)
        OWN(kConst32, op_const32)
        OWN(kConst32x2, op_const32x2)
        OWN(kConst64, op_const64)
        OWN(O::I32Eqz, op_eqz)
        OWN(kBrIfEqz, op_br_if_eqz)
        OWN(kBrUnlessEqz, op_br_unless_eqz)
        OWN(kStrideLoop, op_stride_loop)
        OWN(kCallIndirect, op_CallIndirect)
        OWN(kUnreachable, op_Unreachable)
        OWN(kMemorySize, op_MemorySize)
        OWN(kMemoryGrow, op_MemoryGrow)
        OWN(kMemoryCopy, op_MemoryCopy)
        OWN(kMemoryFill, op_MemoryFill)
        OWN(kMemoryInit, op_MemoryInit)
        OWN(kDataDrop, op_DataDrop)
        OWN(kRefNull, op_RefNull)
        OWN(kRefIsNull, op_RefIsNull)
        OWN(kRefFunc, op_RefFunc)
        OWN(kTableGet, op_TableGet)
        OWN(kTableSet, op_TableSet)
        OWN(kTableSize, op_TableSize)
        OWN(kTableGrow, op_TableGrow)
        OWN(kTableFill, op_TableFill)
        OWN(kTableCopy, op_TableCopy)
        OWN(kTableInit, op_TableInit)
        OWN(kElemDrop, op_ElemDrop)
        OWN(O::I32Clz, op_I32Clz)
        OWN(O::I32Ctz, op_I32Ctz)
        OWN(O::I32Popcnt, op_I32Popcnt)
        OWN(O::I32DivS, op_I32DivS)
        OWN(O::I32DivU, op_I32DivU)
        OWN(O::I32RemS, op_I32RemS)
        OWN(O::I32RemU, op_I32RemU)
        OWN(O::I32Rotl, op_I32Rotl)
        OWN(O::I32Rotr, op_I32Rotr)
        OWN(O::I64Eqz, op_I64Eqz)
        OWN(O::I64Eq, op_I64Eq)
        OWN(O::I64Ne, op_I64Ne)
        OWN(O::I64LtS, op_I64LtS)
        OWN(O::I64LtU, op_I64LtU)
        OWN(O::I64GtS, op_I64GtS)
        OWN(O::I64GtU, op_I64GtU)
        OWN(O::I64LeS, op_I64LeS)
        OWN(O::I64LeU, op_I64LeU)
        OWN(O::I64GeS, op_I64GeS)
        OWN(O::I64GeU, op_I64GeU)
        OWN(O::I64Clz, op_I64Clz)
        OWN(O::I64Ctz, op_I64Ctz)
        OWN(O::I64Popcnt, op_I64Popcnt)
        OWN(O::I64Add, op_I64Add)
        OWN(O::I64Sub, op_I64Sub)
        OWN(O::I64Mul, op_I64Mul)
        OWN(O::I64DivS, op_I64DivS)
        OWN(O::I64DivU, op_I64DivU)
        OWN(O::I64RemS, op_I64RemS)
        OWN(O::I64RemU, op_I64RemU)
        OWN(O::I64And, op_I64And)
        OWN(O::I64Or, op_I64Or)
        OWN(O::I64Xor, op_I64Xor)
        OWN(O::I64Shl, op_I64Shl)
        OWN(O::I64ShrS, op_I64ShrS)
        OWN(O::I64ShrU, op_I64ShrU)
        OWN(O::I64Rotl, op_I64Rotl)
        OWN(O::I64Rotr, op_I64Rotr)
        OWN(O::F32Eq, op_F32Eq)
        OWN(O::F32Ne, op_F32Ne)
        OWN(O::F32Lt, op_F32Lt)
        OWN(O::F32Gt, op_F32Gt)
        OWN(O::F32Le, op_F32Le)
        OWN(O::F32Ge, op_F32Ge)
        OWN(O::F64Eq, op_F64Eq)
        OWN(O::F64Ne, op_F64Ne)
        OWN(O::F64Lt, op_F64Lt)
        OWN(O::F64Gt, op_F64Gt)
        OWN(O::F64Le, op_F64Le)
        OWN(O::F64Ge, op_F64Ge)
        OWN(O::F32Abs, op_F32Abs)
        OWN(O::F32Neg, op_F32Neg)
        OWN(O::F32Copysign, op_F32Copysign)
        OWN(O::F64Abs, op_F64Abs)
        OWN(O::F64Neg, op_F64Neg)
        OWN(O::F64Copysign, op_F64Copysign)
        OWN(O::F32Ceil, op_F32Ceil)
        OWN(O::F32Floor, op_F32Floor)
        OWN(O::F32Trunc, op_F32Trunc)
        OWN(O::F32Nearest, op_F32Nearest)
        OWN(O::F32Sqrt, op_F32Sqrt)
        OWN(O::F32Add, op_F32Add)
        OWN(O::F32Sub, op_F32Sub)
        OWN(O::F32Mul, op_F32Mul)
        OWN(O::F32Div, op_F32Div)
        OWN(O::F32Min, op_F32Min)
        OWN(O::F32Max, op_F32Max)
        OWN(O::F64Ceil, op_F64Ceil)
        OWN(O::F64Floor, op_F64Floor)
        OWN(O::F64Trunc, op_F64Trunc)
        OWN(O::F64Nearest, op_F64Nearest)
        OWN(O::F64Sqrt, op_F64Sqrt)
        OWN(O::F64Add, op_F64Add)
        OWN(O::F64Sub, op_F64Sub)
        OWN(O::F64Mul, op_F64Mul)
        OWN(O::F64Div, op_F64Div)
        OWN(O::F64Min, op_F64Min)
        OWN(O::F64Max, op_F64Max)
        OWN(O::I32WrapI64, op_I32WrapI64)
        OWN(O::I64ExtendI32S, op_I64ExtendI32S)
        OWN(O::I64ExtendI32U, op_I64ExtendI32U)
        OWN(O::I32Extend8S, op_I32Extend8S)
        OWN(O::I32Extend16S, op_I32Extend16S)
        OWN(O::I64Extend8S, op_I64Extend8S)
        OWN(O::I64Extend16S, op_I64Extend16S)
        OWN(O::I64Extend32S, op_I64Extend32S)
        OWN(O::I32TruncF32S, op_I32TruncF32S)
        OWN(O::I32TruncF32U, op_I32TruncF32U)
        OWN(O::I32TruncF64S, op_I32TruncF64S)
        OWN(O::I32TruncF64U, op_I32TruncF64U)
        OWN(O::I64TruncF32S, op_I64TruncF32S)
        OWN(O::I64TruncF32U, op_I64TruncF32U)
        OWN(O::I64TruncF64S, op_I64TruncF64S)
        OWN(O::I64TruncF64U, op_I64TruncF64U)
        OWN(O::I32TruncSatF32S, op_I32TruncSatF32S)
        OWN(O::I32TruncSatF32U, op_I32TruncSatF32U)
        OWN(O::I32TruncSatF64S, op_I32TruncSatF64S)
        OWN(O::I32TruncSatF64U, op_I32TruncSatF64U)
        OWN(O::I64TruncSatF32S, op_I64TruncSatF32S)
        OWN(O::I64TruncSatF32U, op_I64TruncSatF32U)
        OWN(O::I64TruncSatF64S, op_I64TruncSatF64S)
        OWN(O::I64TruncSatF64U, op_I64TruncSatF64U)
        OWN(O::F32ConvertI32S, op_F32ConvertI32S)
        OWN(O::F32ConvertI32U, op_F32ConvertI32U)
        OWN(O::F32ConvertI64S, op_F32ConvertI64S)
        OWN(O::F32ConvertI64U, op_F32ConvertI64U)
        OWN(O::F64ConvertI32S, op_F64ConvertI32S)
        OWN(O::F64ConvertI32U, op_F64ConvertI32U)
        OWN(O::F64ConvertI64S, op_F64ConvertI64S)
        OWN(O::F64ConvertI64U, op_F64ConvertI64U)
        OWN(O::F32DemoteF64, op_F32DemoteF64)
        OWN(O::F64PromoteF32, op_F64PromoteF32)
        OWN(O::I32ReinterpretF32, op_I32ReinterpretF32)
        OWN(O::F32ReinterpretI32, op_I32ReinterpretF32)
        OWN(O::I64ReinterpretF64, op_I64ReinterpretF64)
        OWN(O::F64ReinterpretI64, op_I64ReinterpretF64)
        PELTO_WASM_I32_BINARY(OWN_BINARY)
        PELTO_WASM_I32_COMPARE(OWN_COMPARE)
        PELTO_WASM_LOADS(OWN_LOAD)
        PELTO_WASM_STORES(OWN_STORE)
    });
    // clang-format on
#undef OWN
#undef OWN_BINARY
#undef OWN_COMPARE
#undef OWN_LOAD
#undef OWN_STORE

// A branch target or a fall into the next block: the block's fuel is paid on the way in.
#define ENTER_BLOCK                        \
    {                                      \
        if (*pc == kFuel) {                \
            const std::uint32_t n = pc[1]; \
            if (fuel < n) [[unlikely]]     \
                goto fuel_short;           \
            fuel -= n;                     \
            pc += 2;                       \
        }                                  \
        NEXT;                              \
    }
// A taken branch at `e`: its target, the label's height and the values it carries.
#define BRANCH(e)                          \
    {                                      \
        const std::uint32_t* br = (e);     \
        std::uint64_t* dst = fp + br[1];   \
        move_down(dst, sp - br[2], br[2]); \
        sp = dst + br[2];                  \
        pc = code + br[0];                 \
        ENTER_BLOCK;                       \
    }
// `ea` is the 32-bit address plus the 32-bit offset, added in 64 bits. Address 0xFFFFFFFF with
// offset 1 thus gives 0x100000000 and fails the check; a 32-bit sum would wrap to 0 and pass.
#define ADDR_CHECK(n) \
    if (ea + (n) > mem_size) TRAP(Trap::memory_out_of_bounds);

    // Enters the code at the saved pc. After a pause that is the unpaid kFuel word, so op_fuel
    // tries the charge again before anything of the block runs.
    NEXT;

// --- Calls through tables, memory and table instructions, the numeric operations -----------
op_CallIndirect : {
    const std::uint32_t type = pc[0], table = pc[1];
    pc += 2;
    const std::uint32_t i = U32(*--sp);
    const auto& elems = tables_[table].elems;
    // The order of the checks decides which trap is reported: index out of range, then empty
    // entry, then wrong signature. The entry has to be known non-null before one is subtracted to
    // get the function index.
    if (i >= elems.size()) TRAP(Trap::table_out_of_bounds);
    if (elems[i] == 0) TRAP(Trap::uninitialized_element);
    callee = static_cast<std::uint32_t>(elems[i] - 1);
    // Classes are compared rather than type indexes, so two types with different indexes but the
    // same class may call each other.
    if (m.type_class[m.func_types[callee]] != m.type_class[type]) TRAP(Trap::indirect_call_mismatch);
    if (callee < m.imported_funcs) {
        keep_result = true;
        goto host_call;
    }
    goto enter_call;
}
op_Unreachable:
    TRAP(Trap::unreachable);
op_MemorySize:
    *sp++ = mem_size / kPage;
    NEXT;
op_MemoryGrow : {
    // A growth pays for the pages it makes; a refused one costs one unit and yields -1.
    const std::uint32_t pages = U32(sp[-1]);
    // Asked before charging, because the price depends on the answer. The payment comes before the
    // growth itself, so a run that can't pay traps with its memory unchanged.
    const bool fits = grow_fits(pages);
    const std::uint64_t cost = fits ? 1 + std::uint64_t{pages} : 1;
    // If the slice holds 10 units, the reserve 100 and the cost is 65, the missing 55 come from
    // the reserve: 45 remain there and the slice is 0. The instruction completes, and the next
    // block that has a charge pauses the run.
    CHARGE(cost);
    sp[-1] = fits ? grow_memory(pages) : 0xFFFFFFFFu;
    // Growing may have moved the bytes, so both locals are refreshed even when the growth was
    // refused.
    mem = memory_.data();
    mem_size = memory_.size();
    NEXT;
}
    // Bulk instructions pay one unit for every byte or element they touch (one that traps on its
    // bounds touches none): the budget bounds the time a run takes, and one of them can touch as
    // much as millions of plain instructions.
op_MemoryCopy : {
    const std::uint64_t n = U32(sp[-1]), src = U32(sp[-2]), dst = U32(sp[-3]);
    sp -= 3;
    // The operands are 32-bit values held in 64 bits, so the sums are exact. A length of 0 still
    // needs both addresses within bounds: src equal to mem_size passes, one more traps.
    if (src + n > mem_size || dst + n > mem_size) TRAP(Trap::memory_out_of_bounds);
    const std::uint64_t cost = 1 + n;
    CHARGE(cost);
    // The source and destination may overlap, which memmove allows and memcpy does not. With n of
    // 0 the call is skipped, since `mem` may be null for an empty memory.
    if (n) std::memmove(mem + dst, mem + src, n);
    NEXT;
}
op_MemoryFill : {
    const std::uint64_t n = U32(sp[-1]), dst = U32(sp[-3]);
    // Only the low byte of the i32 is used, so a fill with 0x1FF writes 0xFF.
    const auto v = static_cast<std::uint8_t>(sp[-2]);
    sp -= 3;
    if (dst + n > mem_size) TRAP(Trap::memory_out_of_bounds);
    const std::uint64_t cost = 1 + n;
    CHARGE(cost);
    if (n) std::memset(mem + dst, v, n);
    NEXT;
}
op_MemoryInit : {
    const std::uint32_t seg = *pc++;
    const std::uint64_t n = U32(sp[-1]), src = U32(sp[-2]), dst = U32(sp[-3]);
    sp -= 3;
    // A segment index past the module's segments (a data count without its section) reads as
    // an empty, dropped segment.
    const std::size_t len = seg >= data_dropped_.size() || data_dropped_[seg] ? 0 : m.datas[seg].bytes.size();
    // A dropped segment has length 0: copying 0 bytes from offset 0 is still allowed, and a longer
    // copy traps.
    if (src + n > len || dst + n > mem_size) TRAP(Trap::memory_out_of_bounds);
    const std::uint64_t cost = 1 + n;
    CHARGE(cost);
    if (n) std::memcpy(mem + dst, m.datas[seg].bytes.data() + src, n);
    NEXT;
}
op_DataDrop:
    // Marks the segment instead of freeing its bytes, which belong to the module and not to this
    // instance. Dropping it twice does no harm.
    if (*pc < data_dropped_.size()) data_dropped_[*pc] = true;
    ++pc;
    NEXT;
op_RefNull:
    *sp++ = 0;
    NEXT;
op_RefIsNull:
    // References are index plus one, so null is the sole reference equal to 0.
    sp[-1] = sp[-1] == 0 ? 1u : 0u;
    NEXT;
op_RefFunc:
    *sp++ = std::uint64_t{*pc++} + 1;
    NEXT;
op_TableGet : {
    const auto& elems = tables_[*pc++].elems;
    const std::uint32_t i = U32(sp[-1]);
    if (i >= elems.size()) TRAP(Trap::table_out_of_bounds);
    sp[-1] = elems[i];
    NEXT;
}
op_TableSet : {
    auto& elems = tables_[*pc++].elems;
    const std::uint32_t i = U32(sp[-2]);
    if (i >= elems.size()) TRAP(Trap::table_out_of_bounds);
    elems[i] = sp[-1];
    sp -= 2;
    NEXT;
}
op_TableSize:
    *sp++ = tables_[*pc++].elems.size();
    NEXT;
op_TableGrow : {
    Table& t = tables_[*pc++];
    const std::uint64_t n = U32(sp[-1]);
    const std::uint64_t init = sp[-2];
    --sp;
    const std::uint64_t old = t.elems.size();
    // Both the program's limit on elements and the table's own maximum must hold; the sum is
    // 64-bit, so it can't wrap. The price follows the same rule as for memory: one unit, plus one
    // per new element if the growth is allowed.
    const bool fits = old + n <= limits_.table_elements && old + n <= t.max.value_or(0xFFFFFFFFu);
    const std::uint64_t cost = fits ? 1 + n : 1;
    CHARGE(cost);
    if (!fits) {
        sp[-1] = 0xFFFFFFFFu;
    } else {
        t.elems.resize(old + n, init);
        // The old size takes the slot of the initial value, since the length has already been
        // popped.
        sp[-1] = old;
    }
    NEXT;
}
op_TableFill : {
    auto& elems = tables_[*pc++].elems;
    const std::uint64_t n = U32(sp[-1]), v = sp[-2], i = U32(sp[-3]);
    sp -= 3;
    if (i + n > elems.size()) TRAP(Trap::table_out_of_bounds);
    const std::uint64_t cost = 1 + n;
    CHARGE(cost);
    std::fill(elems.begin() + i, elems.begin() + i + n, v);
    NEXT;
}
op_TableCopy : {
    auto& dst_t = tables_[pc[0]].elems;
    const auto& src_t = tables_[pc[1]].elems;
    pc += 2;
    const std::uint64_t n = U32(sp[-1]), s = U32(sp[-2]), d = U32(sp[-3]);
    sp -= 3;
    if (s + n > src_t.size() || d + n > dst_t.size()) TRAP(Trap::table_out_of_bounds);
    const std::uint64_t cost = 1 + n;
    CHARGE(cost);
    // Both operands may name the same table with overlapping ranges, so memmove is needed. Its
    // length is in bytes, eight to an element.
    std::memmove(dst_t.data() + d, src_t.data() + s, n * sizeof(std::uint64_t));
    NEXT;
}
op_TableInit : {
    const std::uint32_t seg = pc[0];
    auto& elems = tables_[pc[1]].elems;
    pc += 2;
    const std::uint64_t n = U32(sp[-1]), s = U32(sp[-2]), d = U32(sp[-3]);
    sp -= 3;
    // Tested before the segment is looked up, as m.elems would be read out of range otherwise.
    // Unlike in op_MemoryInit, such an index traps even for a length of 0.
    if (seg >= elem_dropped_.size()) TRAP(Trap::table_out_of_bounds);
    const auto& items = m.elems[seg].items;
    const std::size_t len = elem_dropped_[seg] ? 0 : items.size();
    if (s + n > len || d + n > elems.size()) TRAP(Trap::table_out_of_bounds);
    const std::uint64_t cost = 1 + n;
    CHARGE(cost);
    for (std::uint64_t k = 0; k < n; ++k)
        elems[d + k] = init_value(items[s + k]);
    NEXT;
}
op_ElemDrop:
    if (*pc < elem_dropped_.size()) elem_dropped_[*pc] = true;
    ++pc;
    NEXT;

    // --- i32 ----------------------------------------------------------------------------------
op_I32Clz:
    UN32(std::countl_zero(a))
op_I32Ctz:
    UN32(std::countr_zero(a))
op_I32Popcnt:
    UN32(std::popcount(a))
op_I32DivS : {
    const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    // -2^31 / -1 would be 2^31, which an i32 can't hold. Wasm asks for a trap, and in C++ the
    // division would be undefined.
    if (a == 0x80000000u && b == 0xFFFFFFFFu) TRAP(Trap::integer_overflow);
    --sp;
    sp[-1] = U32(I32(a) / I32(b));
    NEXT;
}
op_I32DivU : {
    const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    --sp;
    sp[-1] = a / b;
    NEXT;
}
op_I32RemS : {
    const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    --sp;
    // A remainder by -1 is mathematically 0, also for -2^31, and wasm defines it so. It must not
    // reach the C++ operator, where -2^31 % -1 is undefined and can fault in the processor.
    sp[-1] = b == 0xFFFFFFFFu ? 0u : U32(I32(a) % I32(b));
    NEXT;
}
op_I32RemU : {
    const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    --sp;
    sp[-1] = a % b;
    NEXT;
}
op_I32Rotl:
    BIN32(std::rotl(a, static_cast<int>(b & 31)))
op_I32Rotr:
    BIN32(std::rotr(a, static_cast<int>(b & 31)))

    // --- i64 ----------------------------------------------------------------------------------
op_I64Eqz:
    UN64(a == 0 ? 1u : 0u)
op_I64Eq:
    BIN64(a == b)
op_I64Ne:
    BIN64(a != b)
op_I64LtS:
    BIN64(I64(a) < I64(b))
op_I64LtU:
    BIN64(a < b)
op_I64GtS:
    BIN64(I64(a) > I64(b))
op_I64GtU:
    BIN64(a > b)
op_I64LeS:
    BIN64(I64(a) <= I64(b))
op_I64LeU:
    BIN64(a <= b)
op_I64GeS:
    BIN64(I64(a) >= I64(b))
op_I64GeU:
    BIN64(a >= b)
op_I64Clz:
    UN64(std::countl_zero(a))
op_I64Ctz:
    UN64(std::countr_zero(a))
op_I64Popcnt:
    UN64(std::popcount(a))
op_I64Add:
    BIN64(a + b)
op_I64Sub:
    BIN64(a - b)
op_I64Mul:
    BIN64(a * b)
op_I64DivS : {
    const std::uint64_t b = sp[-1], a = sp[-2];
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    // The 64-bit case of the overflow in op_I32DivS: -2^63 / -1 has no i64 result.
    if (a == 0x8000000000000000ull && b == ~0ull) TRAP(Trap::integer_overflow);
    --sp;
    sp[-1] = static_cast<std::uint64_t>(I64(a) / I64(b));
    NEXT;
}
op_I64DivU : {
    const std::uint64_t b = sp[-1], a = sp[-2];
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    --sp;
    sp[-1] = a / b;
    NEXT;
}
op_I64RemS : {
    const std::uint64_t b = sp[-1], a = sp[-2];
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    --sp;
    // Answered without dividing, for the same reason as in op_I32RemS.
    sp[-1] = b == ~0ull ? 0u : static_cast<std::uint64_t>(I64(a) % I64(b));
    NEXT;
}
op_I64RemU : {
    const std::uint64_t b = sp[-1], a = sp[-2];
    if (b == 0) TRAP(Trap::integer_divide_by_zero);
    --sp;
    sp[-1] = a % b;
    NEXT;
}
op_I64And:
    BIN64(a & b)
op_I64Or:
    BIN64(a | b)
op_I64Xor:
    BIN64(a ^ b)
op_I64Shl:
    BIN64(a << (b & 63))
op_I64ShrS:
    BIN64(I64(a) >> (b & 63))
op_I64ShrU:
    BIN64(a >> (b & 63))
op_I64Rotl:
    BIN64(std::rotl(a, static_cast<int>(b & 63)))
op_I64Rotr:
    BIN64(std::rotr(a, static_cast<int>(b & 63)))

    // --- f32 and f64 --------------------------------------------------------------------------
op_F32Eq:
    FCMP(float, a == b)
op_F32Ne:
    FCMP(float, a != b)
op_F32Lt:
    FCMP(float, a < b)
op_F32Gt:
    FCMP(float, a > b)
op_F32Le:
    FCMP(float, a <= b)
op_F32Ge:
    FCMP(float, a >= b)
op_F64Eq:
    FCMP(double, a == b)
op_F64Ne:
    FCMP(double, a != b)
op_F64Lt:
    FCMP(double, a < b)
op_F64Gt:
    FCMP(double, a > b)
op_F64Le:
    FCMP(double, a <= b)
op_F64Ge:
    FCMP(double, a >= b)
op_F32Abs:
    // Abs, neg and copysign work on the sign bit alone and do not go through made_nan: wasm
    // defines them on the bits, so a NaN keeps its payload.
    sp[-1] = U32(sp[-1]) & 0x7FFFFFFFu;
    NEXT;
op_F32Neg:
    sp[-1] = U32(sp[-1]) ^ 0x80000000u;
    NEXT;
op_F32Copysign : {
    const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);
    --sp;
    sp[-1] = (a & 0x7FFFFFFFu) | (b & 0x80000000u);
    NEXT;
}
op_F64Abs:
    sp[-1] &= 0x7FFFFFFFFFFFFFFFull;
    NEXT;
op_F64Neg:
    sp[-1] ^= 0x8000000000000000ull;
    NEXT;
op_F64Copysign : {
    const std::uint64_t b = sp[-1], a = sp[-2];
    --sp;
    sp[-1] = (a & 0x7FFFFFFFFFFFFFFFull) | (b & 0x8000000000000000ull);
    NEXT;
}
op_F32Ceil:
    FUN(float, std::ceil(a))
op_F32Floor:
    FUN(float, std::floor(a))
op_F32Trunc:
    FUN(float, std::trunc(a))
op_F32Nearest:
    FUN(float, nearest(a))
op_F32Sqrt:
    FUN(float, std::sqrt(a))
op_F32Add:
    FBIN(float, a + b)
op_F32Sub:
    FBIN(float, a - b)
op_F32Mul:
    FBIN(float, a* b)
op_F32Div:
    FBIN(float, a / b)
op_F32Min:
    FBIN(float, fmin_wasm(a, b))
op_F32Max:
    FBIN(float, fmax_wasm(a, b))
op_F64Ceil:
    FUN(double, std::ceil(a))
op_F64Floor:
    FUN(double, std::floor(a))
op_F64Trunc:
    FUN(double, std::trunc(a))
op_F64Nearest:
    FUN(double, nearest(a))
op_F64Sqrt:
    FUN(double, std::sqrt(a))
op_F64Add:
    FBIN(double, a + b)
op_F64Sub:
    FBIN(double, a - b)
op_F64Mul:
    FBIN(double, a* b)
op_F64Div:
    FBIN(double, a / b)
op_F64Min:
    FBIN(double, fmin_wasm(a, b))
op_F64Max:
    FBIN(double, fmax_wasm(a, b))

    // --- Conversions --------------------------------------------------------------------------
op_I32WrapI64:
    sp[-1] = U32(sp[-1]);
    NEXT;
op_I64ExtendI32S:
    // Goes through int32_t so that bit 31 is copied upwards: 0x80000000 becomes
    // 0xFFFFFFFF80000000. The unsigned form below just clears the upper half.
    sp[-1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(I32(sp[-1])));
    NEXT;
op_I64ExtendI32U:
    sp[-1] = U32(sp[-1]);
    NEXT;
op_I32Extend8S:
    // Bit 7 of the low byte becomes the sign and the higher bits of the operand are ignored:
    // 0x1280 gives 0xFFFFFF80.
    sp[-1] = U32(static_cast<std::int32_t>(static_cast<std::int8_t>(sp[-1])));
    NEXT;
op_I32Extend16S:
    sp[-1] = U32(static_cast<std::int32_t>(static_cast<std::int16_t>(sp[-1])));
    NEXT;
op_I64Extend8S:
    sp[-1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(sp[-1])));
    NEXT;
op_I64Extend16S:
    sp[-1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(sp[-1])));
    NEXT;
op_I64Extend32S:
    sp[-1] = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(sp[-1])));
    NEXT;
op_I32TruncF32S:
    TRUNC(std::int32_t, float, AS32)
op_I32TruncF32U:
    TRUNC(std::uint32_t, float, AS32)
op_I32TruncF64S:
    TRUNC(std::int32_t, double, AS32)
op_I32TruncF64U:
    TRUNC(std::uint32_t, double, AS32)
op_I64TruncF32S:
    TRUNC(std::int64_t, float, AS64)
op_I64TruncF32U:
    TRUNC(std::uint64_t, float, AS64)
op_I64TruncF64S:
    TRUNC(std::int64_t, double, AS64)
op_I64TruncF64U:
    TRUNC(std::uint64_t, double, AS64)
op_I32TruncSatF32S:
    TRUNC_SAT(std::int32_t, float, AS32)
op_I32TruncSatF32U:
    TRUNC_SAT(std::uint32_t, float, AS32)
op_I32TruncSatF64S:
    TRUNC_SAT(std::int32_t, double, AS32)
op_I32TruncSatF64U:
    TRUNC_SAT(std::uint32_t, double, AS32)
op_I64TruncSatF32S:
    TRUNC_SAT(std::int64_t, float, AS64)
op_I64TruncSatF32U:
    TRUNC_SAT(std::uint64_t, float, AS64)
op_I64TruncSatF64S:
    TRUNC_SAT(std::int64_t, double, AS64)
op_I64TruncSatF64U:
    TRUNC_SAT(std::uint64_t, double, AS64)
op_F32ConvertI32S:
    sp[-1] = bits(static_cast<float>(I32(sp[-1])));
    NEXT;
op_F32ConvertI32U:
    sp[-1] = bits(static_cast<float>(U32(sp[-1])));
    NEXT;
op_F32ConvertI64S:
    sp[-1] = bits(static_cast<float>(I64(sp[-1])));
    NEXT;
op_F32ConvertI64U:
    sp[-1] = bits(static_cast<float>(sp[-1]));
    NEXT;
op_F64ConvertI32S:
    sp[-1] = bits(static_cast<double>(I32(sp[-1])));
    NEXT;
op_F64ConvertI32U:
    sp[-1] = bits(static_cast<double>(U32(sp[-1])));
    NEXT;
op_F64ConvertI64S:
    sp[-1] = bits(static_cast<double>(I64(sp[-1])));
    NEXT;
op_F64ConvertI64U:
    sp[-1] = bits(static_cast<double>(sp[-1]));
    NEXT;
op_F32DemoteF64:
    sp[-1] = bits(demote(fbits<double>(sp[-1])));
    NEXT;
op_F64PromoteF32:
    sp[-1] = bits(static_cast<double>(fbits<float>(sp[-1])));
    NEXT;
op_I32ReinterpretF32:
    // Serves both directions between i32 and f32, because a slot holds the raw bits in either
    // case; the 64-bit pair shares the empty handler below in the same way.
    sp[-1] = U32(sp[-1]);
    NEXT;
op_I64ReinterpretF64:
    NEXT;

slow:
    // The compiler emits nothing else; a word out of place is a fault of ours, not the module's.
    TRAP(Trap::unreachable);

    // --- Blocks, branches, calls, locals, constants and the fused operations ------------------------
op_fuel : {
    const std::uint32_t n = pc[0];
    if (fuel < n) [[unlikely]] {
        // Steps back onto the kFuel word itself, so the saved pc makes the charge run again on
        // resume.
        --pc;
        goto fuel_short;
    }
    fuel -= n;
    ++pc;
    NEXT;
}
op_br:
    // A branch operand is three words: the target's index in the code, the height of the stack
    // there counted from fp, and the number of values carried. With a height of 4 and 1 value, the
    // top slot moves to fp[4] and sp becomes fp + 5.
    BRANCH(pc)
op_br_if:
    if (U32(*--sp) != 0) BRANCH(pc)
    pc += 3;
    ENTER_BLOCK
op_br_if_eqz:
    if (U32(*--sp) == 0) BRANCH(pc)
    pc += 3;
    ENTER_BLOCK
op_br_unless:
    // These carry a bare target word instead of a triple: sp is left as it is, so they suit jumps
    // where no values have to be moved. When not taken, the code goes on one word further, not
    // three.
    pc = U32(*--sp) == 0 ? code + pc[0] : pc + 1;
    ENTER_BLOCK
op_br_unless_eqz:
    pc = U32(*--sp) != 0 ? code + pc[0] : pc + 1;
    ENTER_BLOCK
op_br_table : {
    const std::uint32_t n = pc[0];
    std::uint32_t i = U32(*--sp);
    // n is the number of the default entry, which follows the n listed ones, so an index beyond
    // the list is cut to it. With n = 2 and an index of 7, i becomes 2 and the triple at pc + 7 is
    // used.
    if (i > n) i = n;
    BRANCH(pc + 1 + 3 * i)
}
op_return : {
    // Moves the results down to fp, where the callee's first argument was. That is just where the
    // caller expects the result of a call to appear, so it needs no further copy.
    const std::uint32_t n = *pc;
    if (n == 1) {
        fp[0] = sp[-1];
        sp = fp + 1;
    } else {
        move_down(fp, sp - n, n);
        sp = fp + n;
    }
    const Frame f = *--frame;
    // The entry frame was reached, so the run is over: the results are copied out of the stack,
    // and save leaves sp just behind them and the depth at 0.
    if (!f.return_pc) {
        results_.assign(fp, sp);
        save();
        return Status::returned;
    }
    pc = f.return_pc;
    fp = f.fp;
    // A call can be followed by a charge of its own; it is paid here on the way back into the
    // caller.
    ENTER_BLOCK
}
op_call:
    callee = *pc++;
    goto enter_call;
op_call_host:
    callee = *pc++;
    keep_result = true;
    goto host_call;
op_call_host_drop:
    callee = *pc++;
    keep_result = false;
    goto host_call;
op_drop:
    --sp;
    NEXT;
op_select : {
    const std::uint32_t c = U32(sp[-1]);
    sp -= 2;
    // After sp drops by two, the first operand is at sp[-1] and stays the result for a non-zero
    // condition. The second lies at sp[0], just above the top but not yet overwritten.
    if (c == 0) sp[-1] = sp[0];
    NEXT;
}
op_local_get:
    *sp++ = fp[*pc++];
    NEXT;
op_local_set:
    fp[*pc++] = *--sp;
    NEXT;
op_local_tee:
    fp[*pc++] = sp[-1];
    NEXT;
op_local_get_const:
    sp[0] = fp[pc[0]];
    sp[1] = pc[1];
    sp += 2;
    pc += 2;
    NEXT;
op_local_get2:
    sp[0] = fp[pc[0]];
    sp[1] = fp[pc[1]];
    sp += 2;
    pc += 2;
    NEXT;
op_global_get:
    *sp++ = globals_[*pc++];
    NEXT;
op_global_set:
    globals_[*pc++] = *--sp;
    NEXT;
op_const32:
    *sp++ = *pc++;
    NEXT;
op_const32x2:
    sp[0] = pc[0];
    sp[1] = pc[1];
    sp += 2;
    pc += 2;
    NEXT;
op_const64:
    *sp++ = std::uint64_t{pc[0]} | (std::uint64_t{pc[1]} << 32);
    // The constant is stored as two words, the low one first.
    pc += 2;
    NEXT;
op_eqz:
    sp[-1] = U32(sp[-1]) == 0 ? 1u : 0u;
    NEXT;

op_stride_loop : {
    const std::uint32_t* head = code + pc[0];
    // Cuts the stack to the height of the loop's start, as the backward branch this replaces would
    // have done, so the branch or the plain round that follows finds the expected layout.
    sp = fp + pc[1];
    const StrideStop stop = stride_loop(head, fp, mem, mem_size, fuel);
    // The words at head + 5 are the branch triple of the loop's own test, so the loop is left
    // exactly as if that test had branched.
    if (stop == StrideStop::exit) BRANCH(head + 5)
    if (stop == StrideStop::out_of_bounds) {
        // Places pc at the store that failed, which is what save then records for the trap.
        pc = head + 10;
        TRAP(Trap::memory_out_of_bounds);
    }
    // Short of a round's fuel: the round runs operation by operation, to pause at the block it can't pay.
    pc = head;
    ENTER_BLOCK
}

// The letters in the labels name the operands from left to right: s is the stack, l a local, c a
// constant in the code. With `set` the result goes to a local instead of the stack. The order
// counts for subtraction, shifts and comparisons: sl computes stack - local, ls computes local -
// stack. Operand words come first in the code and the destination local last, so pc moves on by
// the number of words the form uses.
#define HANDLE_BINARY(n)                                                         \
    op_##n : {                                                                   \
        const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);                    \
        --sp;                                                                    \
        sp[-1] = binary<kBin##n>(a, b);                                          \
        NEXT;                                                                    \
    }                                                                            \
    op_ll_##n : * sp++ = binary<kBin##n>(U32(fp[pc[0]]), U32(fp[pc[1]]));        \
    pc += 2;                                                                     \
    NEXT;                                                                        \
    op_lc_##n : * sp++ = binary<kBin##n>(U32(fp[pc[0]]), pc[1]);                 \
    pc += 2;                                                                     \
    NEXT;                                                                        \
    op_sc_##n : sp[-1] = binary<kBin##n>(U32(sp[-1]), pc[0]);                    \
    ++pc;                                                                        \
    NEXT;                                                                        \
    op_ll_set_##n : fp[pc[2]] = binary<kBin##n>(U32(fp[pc[0]]), U32(fp[pc[1]])); \
    pc += 3;                                                                     \
    NEXT;                                                                        \
    op_lc_set_##n : fp[pc[2]] = binary<kBin##n>(U32(fp[pc[0]]), pc[1]);          \
    pc += 3;                                                                     \
    NEXT;                                                                        \
    op_set_##n : fp[pc[0]] = binary<kBin##n>(U32(sp[-2]), U32(sp[-1]));          \
    sp -= 2;                                                                     \
    ++pc;                                                                        \
    NEXT;                                                                        \
    op_sl_##n : sp[-1] = binary<kBin##n>(U32(sp[-1]), U32(fp[pc[0]]));           \
    ++pc;                                                                        \
    NEXT;                                                                        \
    op_sl_set_##n : fp[pc[1]] = binary<kBin##n>(U32(sp[-1]), U32(fp[pc[0]]));    \
    --sp;                                                                        \
    pc += 2;                                                                     \
    NEXT;                                                                        \
    op_sc_set_##n : fp[pc[1]] = binary<kBin##n>(U32(sp[-1]), pc[0]);             \
    --sp;                                                                        \
    pc += 2;                                                                     \
    NEXT;                                                                        \
    op_ls_##n : sp[-1] = binary<kBin##n>(U32(fp[pc[0]]), U32(sp[-1]));           \
    ++pc;                                                                        \
    NEXT;                                                                        \
    op_ls_set_##n : fp[pc[1]] = binary<kBin##n>(U32(fp[pc[0]]), U32(sp[-1]));    \
    --sp;                                                                        \
    pc += 2;                                                                     \
    NEXT;
    PELTO_WASM_I32_BINARY(HANDLE_BINARY)
#undef HANDLE_BINARY

#define HANDLE_COMPARE(n)                                                                               \
    op_br_if_##n : {                                                                                    \
        const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);                                           \
        sp -= 2;                                                                                        \
        if (binary<kBin##n>(a, b)) BRANCH(pc)                                                           \
        pc += 3;                                                                                        \
        ENTER_BLOCK                                                                                     \
    }                                                                                                   \
    op_br_if_ll_##n : {                                                                                 \
        const bool taken = binary<kBin##n>(U32(fp[pc[0]]), U32(fp[pc[1]]));                             \
        pc += 2;                                                                                        \
        if (taken) BRANCH(pc)                                                                           \
        pc += 3;                                                                                        \
        ENTER_BLOCK                                                                                     \
    }                                                                                                   \
    op_br_if_lc_##n : {                                                                                 \
        const bool taken = binary<kBin##n>(U32(fp[pc[0]]), pc[1]);                                      \
        pc += 2;                                                                                        \
        if (taken) BRANCH(pc)                                                                           \
        pc += 3;                                                                                        \
        ENTER_BLOCK                                                                                     \
    }                                                                                                   \
    op_br_unless_##n : {                                                                                \
        const std::uint32_t b = U32(sp[-1]), a = U32(sp[-2]);                                           \
        sp -= 2;                                                                                        \
        pc = binary<kBin##n>(a, b) ? pc + 1 : code + pc[0];                                             \
        ENTER_BLOCK                                                                                     \
    }                                                                                                   \
    op_br_unless_ll_##n : pc = binary<kBin##n>(U32(fp[pc[0]]), U32(fp[pc[1]])) ? pc + 3 : code + pc[2]; \
    ENTER_BLOCK                                                                                         \
    op_br_unless_lc_##n : pc = binary<kBin##n>(U32(fp[pc[0]]), pc[1]) ? pc + 3 : code + pc[2];          \
    ENTER_BLOCK                                                                                         \
    op_step_br_if_ll_##n : {                                                                            \
        const std::uint32_t v = U32(fp[pc[0]]) + pc[1];                                                 \
        fp[pc[2]] = v;                                                                                  \
        const std::uint32_t a = pc[3] == pc[2] ? v : U32(fp[pc[3]]);                                    \
        const std::uint32_t b = pc[4] == pc[2] ? v : U32(fp[pc[4]]);                                    \
        pc += 5;                                                                                        \
        if (binary<kBin##n>(a, b)) BRANCH(pc)                                                           \
        pc += 3;                                                                                        \
        ENTER_BLOCK                                                                                     \
    }                                                                                                   \
    op_step_br_if_lc_##n : {                                                                            \
        const std::uint32_t v = U32(fp[pc[0]]) + pc[1];                                                 \
        fp[pc[2]] = v;                                                                                  \
        const std::uint32_t a = pc[3] == pc[2] ? v : U32(fp[pc[3]]);                                    \
        const bool taken = binary<kBin##n>(a, pc[4]);                                                   \
        pc += 5;                                                                                        \
        if (taken) BRANCH(pc)                                                                           \
        pc += 3;                                                                                        \
        ENTER_BLOCK                                                                                     \
    }                                                                                                   \
    op_back_ll_##n : {                                                                                  \
        sp = fp + pc[1];                                                                                \
        const std::uint32_t* head = code + pc[0];                                                       \
        if (fuel < head[1]) [[unlikely]] {                                                              \
            pc = head;                                                                                  \
            goto fuel_short;                                                                            \
        }                                                                                               \
        fuel -= head[1];                                                                                \
        if (binary<kBin##n>(U32(fp[head[3]]), U32(fp[head[4]]))) BRANCH(head + 5)                       \
        pc = head + 8;                                                                                  \
        ENTER_BLOCK                                                                                     \
    }                                                                                                   \
    op_back_lc_##n : {                                                                                  \
        sp = fp + pc[1];                                                                                \
        const std::uint32_t* head = code + pc[0];                                                       \
        if (fuel < head[1]) [[unlikely]] {                                                              \
            pc = head;                                                                                  \
            goto fuel_short;                                                                            \
        }                                                                                               \
        fuel -= head[1];                                                                                \
        if (binary<kBin##n>(U32(fp[head[3]]), head[4])) BRANCH(head + 5)                                \
        pc = head + 8;                                                                                  \
        ENTER_BLOCK                                                                                     \
    }
    PELTO_WASM_I32_COMPARE(HANDLE_COMPARE)
#undef HANDLE_COMPARE

#define HANDLE_LOAD(n)                                                  \
    op_##n : {                                                          \
        const std::uint64_t ea = std::uint64_t{U32(sp[-1])} + pc[0];    \
        ++pc;                                                           \
        ADDR_CHECK(load_size<kMem##n>())                                \
        sp[-1] = load_at<kMem##n>(mem + ea);                            \
        NEXT;                                                           \
    }                                                                   \
    op_local_##n : {                                                    \
        const std::uint64_t ea = std::uint64_t{U32(fp[pc[0]])} + pc[1]; \
        pc += 2;                                                        \
        ADDR_CHECK(load_size<kMem##n>())                                \
        *sp++ = load_at<kMem##n>(mem + ea);                             \
        NEXT;                                                           \
    }                                                                   \
    op_local_eqz_##n : {                                                \
        const std::uint64_t ea = std::uint64_t{U32(fp[pc[0]])} + pc[1]; \
        pc += 2;                                                        \
        ADDR_CHECK(load_size<kMem##n>())                                \
        *sp++ = U32(load_at<kMem##n>(mem + ea)) == 0 ? 1u : 0u;         \
        NEXT;                                                           \
    }
    PELTO_WASM_LOADS(HANDLE_LOAD)
#undef HANDLE_LOAD

#define HANDLE_STORE(n)                                                 \
    op_##n : {                                                          \
        const std::uint64_t ea = std::uint64_t{U32(sp[-2])} + pc[0];    \
        ++pc;                                                           \
        ADDR_CHECK(store_size<kMem##n>())                               \
        store_at<kMem##n>(mem + ea, sp[-1]);                            \
        sp -= 2;                                                        \
        NEXT;                                                           \
    }                                                                   \
    op_lc_##n : {                                                       \
        const std::uint64_t ea = std::uint64_t{U32(fp[pc[0]])} + pc[2]; \
        ADDR_CHECK(store_size<kMem##n>())                               \
        store_at<kMem##n>(mem + ea, pc[1]);                             \
        pc += 3;                                                        \
        NEXT;                                                           \
    }                                                                   \
    op_ll_##n : {                                                       \
        const std::uint64_t ea = std::uint64_t{U32(fp[pc[0]])} + pc[2]; \
        ADDR_CHECK(store_size<kMem##n>())                               \
        store_at<kMem##n>(mem + ea, fp[pc[1]]);                         \
        pc += 3;                                                        \
        NEXT;                                                           \
    }
    PELTO_WASM_STORES(HANDLE_STORE)
#undef HANDLE_STORE

enter_call : {
    const Callee& fn = callees[callee];
    // The arguments the caller pushed become the callee's first locals in place, without a copy;
    // the new frame starts at the first of them.
    std::uint64_t* nfp = sp - fn.params;
    // Both stacks are explicit: a deep recursion ends here, never in the host's own stack.
    if (frame >= frames_end || static_cast<std::uint64_t>(stack_end - nfp) < fn.need)
        TRAP(Trap::call_stack_exhausted);
    *frame++ = {pc, fp};
    // The declared locals lie right behind the arguments, starting at the old top of the stack,
    // and wasm requires them to start at zero.
    for (std::uint32_t i = 0; i < fn.locals; ++i)
        sp[i] = 0;
    fp = nfp;
    sp = nfp + fn.params + fn.locals;
    // The first block's charge is paid on entry, so even a function that just calls itself uses up
    // fuel, if its code starts with one.
    pc = code + fn.code;
    ENTER_BLOCK
}
host_call : {
    // The arguments are popped before the call but their slots remain intact, and the host reads
    // them from there.
    sp -= callees[callee].params;
    std::uint64_t result = 0;
    if (!host_) TRAP(Trap::host);
    // The host reads and charges the fuel; the rest of the state is saved only when the call stops.
    fuel_ = fuel;
    const HostAction a = host_->call(*this, callee, sp, result);
    // Taken over again because the host may have charged for its work through fuel_.
    fuel = fuel_;
    if (a == HostAction::trap) TRAP(Trap::host);
    if (a == HostAction::suspend) {
        save();
        // Remembers whether resume has to push the host's answer. The state was saved with the
        // arguments popped and pc behind the call, so the run goes on as if the call had just
        // returned.
        pending_results_ = keep_result ? arity_[callee] : 0;
        return Status::suspended;
    }
    // At most one result is handed over. A call with a drop fused into it skips the push, so the
    // stack stays as the drop would have left it.
    if (keep_result && arity_[callee] != 0) *sp++ = result;
    // The host has access to the instance and may have grown its memory, so the pointer and size
    // can't be kept across the call.
    mem = memory_.data();
    mem_size = memory_.size();
    NEXT;
}

fuel_short:
    // The slice is spent (`pc` at the block's charge, which runs again when the caller goes on), or the
    // whole budget.
    if (reserve_ == 0) TRAP(Trap::out_of_fuel);
    // Nothing of the unpaid block has run yet, so the saved state is a clean point between blocks
    // and resume needs no repair.
    save();
    return Status::paused;

trapped:
    // Saved on a trap as well, so that the fuel left and the position reached can be read from the
    // members afterwards.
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
#undef NEXT
#undef ENTER_BLOCK
#undef BRANCH
#undef ADDR_CHECK
#undef TRUNC
#undef TRUNC_SAT
#undef AS32
#undef CHARGE
#undef AS64
}

}  // namespace brendosta::plugin::wasm
