#pragma once
// A WebAssembly module compiled into our own compact code, for the metered executor (wasm_exec.h).
// wabt's streaming reader parses the bytes and its validator checks every instruction as it comes; the
// code is built in the same pass, so no tree of the module is ever held. Internal code is 32-bit words:
// an operation, then its immediates; branch targets are resolved, label heights are those the validator
// keeps, and every basic block starts with a fuel charge for the instructions in it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::plugin::wasm {

enum class ValType : std::uint8_t { i32, i64, f32, f64, funcref, externref };

struct FuncType {
    std::vector<ValType> params;
    std::vector<ValType> results;
    bool operator==(const FuncType&) const = default;
};

enum class ExternKind : std::uint8_t { func, table, memory, global, tag };

struct Import {
    std::string module;
    std::string name;
    ExternKind kind = ExternKind::func;
    std::uint32_t type = 0;  // a function's type index
};

struct Export {
    std::string name;
    ExternKind kind = ExternKind::func;
    std::uint32_t index = 0;
};

struct Limits {
    std::uint64_t initial = 0;
    std::optional<std::uint64_t> max;
};

// A constant expression: a constant, an imported global's value, a null or a function reference.
struct InitExpr {
    enum class Kind : std::uint8_t { constant, global_get, ref_null, ref_func };
    Kind kind = Kind::constant;
    std::uint64_t value = 0;  // the bits of a constant; a global or function index
};

struct Global {
    ValType type = ValType::i32;
    bool mutable_ = false;
    InitExpr init;
};

struct Table {
    ValType elem = ValType::funcref;
    Limits limits;
};

enum class SegmentMode : std::uint8_t { active, passive, declared };

struct ElemSegment {
    SegmentMode mode = SegmentMode::active;
    std::uint32_t table = 0;
    InitExpr offset;
    std::vector<InitExpr> items;  // ref_null or ref_func
};

struct DataSegment {
    SegmentMode mode = SegmentMode::active;
    InitExpr offset;
    std::vector<std::uint8_t> bytes;
};

struct Function {
    std::uint32_t type = 0;
    std::uint32_t code = 0;        // offset of its first word in Module::code
    std::uint32_t locals = 0;      // declared locals beyond the parameters
    std::uint32_t max_height = 0;  // operand stack slots it needs beyond its locals
};

struct Module {
    std::vector<FuncType> types;
    std::vector<std::uint32_t> type_class;  // per type: the first index of an equal type
    std::vector<Import> imports;
    std::uint32_t imported_funcs = 0;
    std::vector<Function> funcs;            // defined functions, after the imported ones in index space
    std::vector<std::uint32_t> func_types;  // every function's type index, imported ones first
    std::vector<Table> tables;
    std::vector<Limits> memories;
    std::vector<Global> globals;
    std::vector<Export> exports;
    std::optional<std::uint32_t> start;
    std::vector<ElemSegment> elems;
    std::vector<DataSegment> datas;
    std::vector<std::uint32_t> code;

    const Export* find_export(std::string_view name) const;
    const FuncType& func_type(std::uint32_t func) const { return types[func_types[func]]; }
};

// Parses, validates and compiles; the error is the reader's or validator's own text.
tl::expected<Module, std::string> compile_module(const std::uint8_t* data, std::size_t size);

// The operations of internal code right after wabt's opcode numbering (numeric and memory operations keep
// wabt's Opcode::Enum values), so that one dense table dispatches them all.
enum Op : std::uint32_t {
    kOpFirst = 544,
    kFuel = kOpFirst,  // n: charge n
    kUnreachable,
    kBr,            // target, height, arity
    kBrIf,          // target, height, arity
    kBrUnless,      // target (an if's false edge)
    kBrTable,       // count, then count + 1 triples of target, height, arity
    kReturn,        // the function's result count
    kCall,          // function index
    kCallIndirect,  // type index, table index
    kCallHost,      // import index
    kDrop,
    kSelect,
    kLocalGet,  // index
    kLocalSet,
    kLocalTee,
    kGlobalGet,  // index
    kGlobalSet,
    kConst32,  // value
    kConst64,  // low word, high word
    kMemorySize,
    kMemoryGrow,
    kMemoryCopy,
    kMemoryFill,
    kMemoryInit,  // segment
    kDataDrop,    // segment
    kRefNull,
    kRefIsNull,
    kRefFunc,   // function index
    kTableGet,  // table
    kTableSet,
    kTableSize,
    kTableGrow,
    kTableFill,
    kTableCopy,  // destination table, source table
    kTableInit,  // segment, table
    kElemDrop,   // segment
    // Fused pairs and triples of one block.
    kLocalGetConst,  // local, value: local.get i32.const
    kLocalGet2,      // local, local
    kConst32x2,      // value, value: i32.const i32.const
    kCallHostDrop,   // import index: a call of an import with one result, and drop
    kBrIfEqz,        // target, height, arity: i32.eqz br_if
    kBrUnlessEqz,    // target: i32.eqz if
    // A loop's branch back when the loop is a test of a local j, a store at j, and j stepped by a local or
    // a constant (a strided fill): the rounds run in one go, each paying its two blocks as they would.
    kStrideLoop,  // the loop's start, height
    kFamilies,    // the first of the fused families below
};

// The i32 operations that fuse with where their operands come from and where the result goes, each
// named as in wabt's opcodes (I32Add, ...); the comparisons also fuse with the branch that follows.
// clang-format off
#define PELTO_WASM_I32_BINARY(X) \
    X(Add) X(Sub) X(Mul) X(And) X(Or) X(Xor) X(Shl) X(ShrS) X(ShrU) \
    X(Eq) X(Ne) X(LtS) X(LtU) X(GtS) X(GtU) X(LeS) X(LeU) X(GeS) X(GeU)
#define PELTO_WASM_I32_COMPARE(X) X(Eq) X(Ne) X(LtS) X(LtU) X(GtS) X(GtU) X(LeS) X(LeU) X(GeS) X(GeU)
// Loads whose address is a local, and stores whose address is a local and value a local or a constant.
#define PELTO_WASM_LOADS(X) \
    X(I32Load) X(I64Load) X(F32Load) X(F64Load) X(I32Load8S) X(I32Load8U) X(I32Load16S) X(I32Load16U) \
    X(I64Load8S) X(I64Load8U) X(I64Load16S) X(I64Load16U) X(I64Load32S) X(I64Load32U)
#define PELTO_WASM_STORES(X) \
    X(I32Store) X(I64Store) X(F32Store) X(F64Store) X(I32Store8) X(I32Store16) X(I64Store8) X(I64Store16) \
    X(I64Store32)
// clang-format on

#define PELTO_WASM_INDEX(n) kBin##n,
enum Binary : std::uint32_t { PELTO_WASM_I32_BINARY(PELTO_WASM_INDEX) kBinaryCount };
#undef PELTO_WASM_INDEX
#define PELTO_WASM_INDEX(n) kMem##n,
enum Load : std::uint32_t { PELTO_WASM_LOADS(PELTO_WASM_INDEX) kLoadCount };
enum Store : std::uint32_t { PELTO_WASM_STORES(PELTO_WASM_INDEX) kStoreCount };
#undef PELTO_WASM_INDEX

// Where a fused binary operation takes its operands (L a local, C a constant, S the stack) and what it
// does with the result: pushes it, sets a local, or branches on it (br_if, or an if's false edge).
enum Family : std::uint32_t {
    kFamLL,          // a, b
    kFamLC,          // a, value
    kFamSC,          // value
    kFamLLSet,       // a, b, local
    kFamLCSet,       // a, value, local
    kFamBrIf,        // target, height, arity
    kFamBrIfLL,      // a, b, target, height, arity
    kFamBrIfLC,      // a, value, target, height, arity
    kFamBrUnless,    // target
    kFamBrUnlessLL,  // a, b, target
    kFamBrUnlessLC,  // a, value, target
    // A loop's branch back when the loop starts with a br_if on a comparison of locals (or of a local and
    // a constant): the loop's charge and that test in one, the test's words read where they stand.
    kFamBackLL,  // the loop's start, height
    kFamBackLC,  // the loop's start, height
    kFamSet,     // local
    kFamSL,      // b: the stack's top and a local
    kFamSLSet,   // b, local
    kFamSCSet,   // value, local
    kFamLS,      // a: a local and the stack's top (the local.get before the top's load moved here)
    kFamLSSet,   // a, local
    // A step of a local by a constant, then a br_if on a comparison of locals (or of a local and a
    // constant): a loop's counter and its test at the bottom.
    kFamStepBrIfLL,  // step's local, value, destination; a, b, target, height, arity
    kFamStepBrIfLC,  // step's local, value, destination; a, value, target, height, arity
    kFamilyCount
};
constexpr std::uint32_t fused_op(Family f, Binary b) {
    return kFamilies + std::uint32_t{f} * kBinaryCount + std::uint32_t{b};
}
constexpr std::uint32_t kLoadLocal = kFamilies + std::uint32_t{kFamilyCount} * kBinaryCount;  // local, offset
constexpr std::uint32_t kLoadLocalEqz = kLoadLocal + kLoadCount;  // local, offset: and i32.eqz
constexpr std::uint32_t kStoreLC = kLoadLocalEqz + kLoadCount;    // address local, value, offset
constexpr std::uint32_t kStoreLL = kStoreLC + kStoreCount;        // address local, local, offset
constexpr std::uint32_t kOpEnd = kStoreLL + kStoreCount;

}  // namespace brendosta::plugin::wasm
