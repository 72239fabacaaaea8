/*
 * Turns a WebAssembly binary into a Module in one pass. compile_module hands the bytes to
 * wabt::ReadBinary, which calls the Compiler back in the order of the binary; a callback has the
 * shared validator check its item, then records a declaration or appends 32-bit words to the one
 * code vector of all functions. Plain instructions go through op, which adds to the block's fuel
 * charge and tries to fuse neighbours. Control instructions keep a stack of open labels, begin
 * newly charged blocks and fill in forward jumps once their target is known. The first error
 * recorded becomes the result instead of the module.
 */
#include "plugin/wasm_module.h"

#include <algorithm>
#include <utility>

#include <wabt/binary-reader-nop.h>
#include <wabt/binary-reader.h>
#include <wabt/error.h>
#include <wabt/feature.h>
#include <wabt/shared-validator.h>

namespace brendosta::plugin::wasm {

// Plain operations are stored under wabt's own numbers and ours from kOpFirst up, in the same code
// words. If the two ranges overlapped, one word could mean two operations.
static_assert(static_cast<std::uint32_t>(wabt::Opcode::Invalid) < std::uint32_t{kOpFirst},
              "our operations follow wabt's opcodes");

// A linear search that returns the first match, or null when no export has the name. The pointer
// leads into the module's own vector, so it holds only while that vector is left unchanged.
const Export* Module::find_export(std::string_view name) const {
    for (const Export& e : exports) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

namespace {

using wabt::Index;
using wabt::Result;

// A type not listed falls through to i32. Callers therefore let the validator refuse a type before
// they convert it; in the other order a type that is switched off would be recorded as i32.
ValType val_type(wabt::Type t) {
    switch (t) {
        case wabt::Type::I64:
            return ValType::i64;
        case wabt::Type::F32:
            return ValType::f32;
        case wabt::Type::F64:
            return ValType::f64;
        case wabt::Type::FuncRef:
            return ValType::funcref;
        case wabt::Type::ExternRef:
            return ValType::externref;
        default:
            return ValType::i32;
    }
}

ExternKind extern_kind(wabt::ExternalKind k) {
    switch (k) {
        case wabt::ExternalKind::Table:
            return ExternKind::table;
        case wabt::ExternalKind::Memory:
            return ExternKind::memory;
        case wabt::ExternalKind::Global:
            return ExternKind::global;
        case wabt::ExternalKind::Tag:
            return ExternKind::tag;
        default:
            return ExternKind::func;
    }
}

// wabt's max has a meaning only when has_max is set, so without it out.max keeps its default.
Limits limits_of(const wabt::Limits& l) {
    Limits out;
    out.initial = l.initial;
    if (l.has_max) out.max = l.max;
    return out;
}

// The second flag has two meanings: beside the passive bit it marks a declared segment, without it
// an explicit table or memory index. So flags 0 and 2 are active, 1 is passive and 3 is declared,
// which is why the passive bit has to be tested first.
SegmentMode segment_mode(std::uint8_t flags) {
    if (!(flags & wabt::SegPassive)) return SegmentMode::active;
    return (flags & wabt::SegExplicitIndex) ? SegmentMode::declared : SegmentMode::passive;
}

// The way back from segment_mode, so the validator judges the very mode that the module records.
wabt::SegmentKind segment_kind(SegmentMode m) {
    switch (m) {
        case SegmentMode::passive:
            return wabt::SegmentKind::Passive;
        case SegmentMode::declared:
            return wabt::SegmentKind::Declared;
        default:
            return wabt::SegmentKind::Active;
    }
}

// The validator and the binary reader both take their features from here and so agree on what is
// allowed. The code below leans on some of the switches: with multi-memory off, memory operations
// carry no memory index; with memory64 off, an offset fits one word; with extended constants off,
// an initialiser is a single instruction, which one InitExpr can hold.
wabt::Features plugin_features() {
    wabt::Features f;
    f.enable_mutable_globals();
    f.enable_sign_extension();
    f.enable_sat_float_to_int();
    f.enable_multi_value();
    f.enable_bulk_memory();
    f.enable_reference_types();
    f.disable_simd();
    f.disable_threads();
    f.disable_exceptions();
    f.disable_tail_call();
    f.disable_memory64();
    f.disable_multi_memory();
    f.disable_gc();
    f.disable_function_references();
    f.disable_extended_const();
    f.disable_relaxed_simd();
    return f;
}

// The macro pastes each name of the list into both enums, so wabt's I32Add gives kBinAdd. Only i32
// operations are found this way; an i64 or float operation gives nullopt and stays unfused.
std::optional<Binary> binary_of(std::uint32_t o) {
    switch (o) {
#define PELTO_WASM_CASE(n)                                 \
    case static_cast<std::uint32_t>(wabt::Opcode::I32##n): \
        return kBin##n;
        PELTO_WASM_I32_BINARY(PELTO_WASM_CASE)
#undef PELTO_WASM_CASE
        default:
            return std::nullopt;
    }
}
// The result is a position in the list of loads, not an opcode. fuse adds it to the first number
// of a range, as in kLoadLocal + *load, to get the fused operation; store_of works alike for the
// two store ranges.
std::optional<Load> load_of(std::uint32_t o) {
    switch (o) {
#define PELTO_WASM_CASE(n)                            \
    case static_cast<std::uint32_t>(wabt::Opcode::n): \
        return kMem##n;
        PELTO_WASM_LOADS(PELTO_WASM_CASE)
#undef PELTO_WASM_CASE
        default:
            return std::nullopt;
    }
}
std::optional<Store> store_of(std::uint32_t o) {
    switch (o) {
#define PELTO_WASM_CASE(n)                            \
    case static_cast<std::uint32_t>(wabt::Opcode::n): \
        return kMem##n;
        PELTO_WASM_STORES(PELTO_WASM_CASE)
#undef PELTO_WASM_CASE
        default:
            return std::nullopt;
    }
}
// The family and operation of a fused binary operation.
std::optional<std::pair<Family, Binary>> family_of(std::uint32_t o) {
    // Fused numbers are laid out as kFamilies + family * kBinaryCount + operation, so an offset of
    // 2 * kBinaryCount + 3 splits into family 2 and operation 3. Numbers from kLoadLocal up belong
    // to the fused loads and what follows them, and must not be divided this way.
    if (o < kFamilies || o >= kLoadLocal) return std::nullopt;
    return std::pair{static_cast<Family>((o - kFamilies) / kBinaryCount),
                     static_cast<Binary>((o - kFamilies) % kBinaryCount)};
}
// The family that also sets a local with the result of one that pushes it.
constexpr Family set_family(Family f) {
    // kFamilyCount stands for "no such family"; fuse tests for it before it builds an opcode from
    // the answer.
    switch (f) {
        case kFamLL:
            return kFamLLSet;
        case kFamLC:
            return kFamLCSet;
        case kFamSL:
            return kFamSLSet;
        case kFamSC:
            return kFamSCSet;
        case kFamLS:
            return kFamLSSet;
        default:
            return kFamilyCount;
    }
}
// The comparisons come last in the list of binary operations.
constexpr bool is_compare(Binary b) {
    // This holds only while kBinEq is the first comparison and no arithmetic operation is listed
    // after it. A new operation put in the wrong place would be fused into a branch as if it were
    // a test.
    return b >= kBinEq;
}

// Returns from the calling method on failure, so it fits only methods that return Result. The
// do-while makes it one statement, which the loops and ifs without braces below depend on.
#define CHECK_OK(expr)                                \
    do {                                              \
        if (wabt::Failed(expr)) return Result::Error; \
    } while (0)

// Callbacks ask the validator before they act on an operand, since the validator is what bounds
// the indices, types and branch depths used afterwards. Its type stack also supplies the stack
// heights that are written into branches and into max_height_.
class Compiler : public wabt::BinaryReaderNop {
  public:
    // The validator keeps a pointer to errors_, which is declared before it and therefore outlives
    // it.
    explicit Compiler(Module& m) : m_(m), validator_(&errors_, wabt::ValidateOptions(plugin_features())) {}

    std::string first_error() const {
        // Validator messages and those of fail land in the same list in the order they arise, so
        // the front one names the earliest cause. The fixed text covers a failed read that left no
        // message.
        return errors_.empty() ? std::string("the module could not be read") : errors_.front().message;
    }

    bool OnError(const wabt::Error& e) override {
        errors_.push_back(e);
        // True tells wabt that the error has been handled; otherwise it would print the message to
        // stderr itself.
        return true;
    }

    Result EndModule() override { return validator_.EndModule(); }

    // --- Types, imports, declarations --------------------------------------------------------------

    Result OnFuncType(Index index, Index np, wabt::Type* params, Index nr, wabt::Type* results) override {
        CHECK_OK(validator_.OnFuncType(loc(), np, params, nr, results, index));
        FuncType t;
        for (Index i = 0; i < np; ++i)
            t.params.push_back(val_type(params[i]));
        for (Index i = 0; i < nr; ++i)
            t.results.push_back(val_type(results[i]));
        // A type's class is the index of the first type equal to it, or its own index when it is
        // new. Types (i32)->i32, ()->() and again (i32)->i32 get the classes 0, 1, 0, so comparing
        // two classes compares the signatures. Duplicates are still stored, because the binary
        // refers to types by position.
        std::uint32_t cls = static_cast<std::uint32_t>(m_.types.size());
        for (std::size_t i = 0; i < m_.types.size(); ++i) {
            if (m_.types[i] == t) {
                cls = static_cast<std::uint32_t>(i);
                break;
            }
        }
        m_.types.push_back(std::move(t));
        m_.type_class.push_back(cls);
        return Result::Ok;
    }
    Result OnStructType(Index, Index, wabt::TypeMut*) override { return unsupported("struct types"); }
    Result OnArrayType(Index, wabt::TypeMut) override { return unsupported("array types"); }

    Result OnImportFunc(Index, std::string_view module, std::string_view name, Index, Index sig) override {
        CHECK_OK(validator_.OnFunction(loc(), wabt::Var(sig, loc())));
        // Imported functions come first in the function index space. func_types covers imported
        // and own functions alike, while funcs holds only the module's own, so an index must have
        // imported_funcs subtracted before it is used on funcs.
        m_.imports.push_back({std::string(module), std::string(name), ExternKind::func, sig});
        m_.func_types.push_back(sig);
        ++m_.imported_funcs;
        return Result::Ok;
    }
    Result OnImportTable(Index, std::string_view module, std::string_view name, Index, wabt::Type elem,
                         const wabt::Limits* limits) override {
        CHECK_OK(validator_.OnTable(loc(), elem, *limits));
        m_.imports.push_back({std::string(module), std::string(name), ExternKind::table, 0});
        return Result::Ok;
    }
    Result OnImportMemory(Index, std::string_view module, std::string_view name, Index,
                          const wabt::Limits* limits) override {
        CHECK_OK(validator_.OnMemory(loc(), *limits));
        m_.imports.push_back({std::string(module), std::string(name), ExternKind::memory, 0});
        return Result::Ok;
    }
    Result OnImportGlobal(Index, std::string_view module, std::string_view name, Index, wabt::Type type,
                          bool mutable_) override {
        CHECK_OK(validator_.OnGlobalImport(loc(), type, mutable_));
        m_.imports.push_back({std::string(module), std::string(name), ExternKind::global, 0});
        return Result::Ok;
    }
    Result OnImportTag(Index, std::string_view, std::string_view, Index, Index) override {
        return unsupported("tags");
    }

    Result OnFunction(Index, Index sig) override {
        CHECK_OK(validator_.OnFunction(loc(), wabt::Var(sig, loc())));
        // The zeros are filled in when the body is read: the code position by BeginFunctionBody,
        // the locals by OnLocalDecl and the greatest height by EndFunctionBody.
        m_.funcs.push_back({sig, 0, 0, 0});
        m_.func_types.push_back(sig);
        return Result::Ok;
    }
    Result OnTable(Index, wabt::Type elem, const wabt::Limits* limits) override {
        CHECK_OK(validator_.OnTable(loc(), elem, *limits));
        m_.tables.push_back({val_type(elem), limits_of(*limits)});
        return Result::Ok;
    }
    Result OnMemory(Index, const wabt::Limits* limits) override {
        CHECK_OK(validator_.OnMemory(loc(), *limits));
        m_.memories.push_back(limits_of(*limits));
        return Result::Ok;
    }
    Result BeginGlobal(Index, wabt::Type type, bool mutable_) override {
        CHECK_OK(validator_.OnGlobal(loc(), type, mutable_));
        m_.globals.push_back({val_type(type), mutable_, {}});
        return Result::Ok;
    }
    Result BeginGlobalInitExpr(Index) override {
        // While init_ is set, the constant callbacks write their value there instead of emitting
        // code. It points into the vector's last element, so no global may be added before
        // end_init clears it.
        init_ = &m_.globals.back().init;
        return validator_.BeginInitExpr(loc(), wabt_type(m_.globals.back().type));
    }
    Result EndGlobalInitExpr(Index) override { return end_init(); }

    Result OnExport(Index, wabt::ExternalKind kind, Index item, std::string_view name) override {
        CHECK_OK(validator_.OnExport(loc(), kind, wabt::Var(item, loc()), name));
        m_.exports.push_back({std::string(name), extern_kind(kind), item});
        return Result::Ok;
    }
    Result OnStartFunction(Index func) override {
        CHECK_OK(validator_.OnStart(loc(), wabt::Var(func, loc())));
        m_.start = func;
        return Result::Ok;
    }

    // --- Segments ------------------------------------------------------------------------------------

    Result BeginElemSegment(Index, Index table, std::uint8_t flags) override {
        // The segment is stored before its offset and items are read, because the callbacks that
        // follow find it as m_.elems.back(). Data segments are handled in the same way.
        ElemSegment s;
        s.mode = segment_mode(flags);
        s.table = table;
        m_.elems.push_back(std::move(s));
        return validator_.OnElemSegment(loc(), wabt::Var(table, loc()), segment_kind(m_.elems.back().mode));
    }
    Result BeginElemSegmentInitExpr(Index) override {
        init_ = &m_.elems.back().offset;
        return validator_.BeginInitExpr(loc(), wabt::Type::I32);
    }
    Result EndElemSegmentInitExpr(Index) override { return end_init(); }
    Result OnElemSegmentElemType(Index, wabt::Type elem) override {
        return validator_.OnElemSegmentElemType(loc(), elem);
    }
    Result OnElemSegmentElemExpr_RefNull(Index, wabt::Type type) override {
        CHECK_OK(validator_.OnElemSegmentElemExpr_RefNull(loc(), type));
        m_.elems.back().items.push_back({InitExpr::Kind::ref_null, 0});
        return Result::Ok;
    }
    Result OnElemSegmentElemExpr_RefFunc(Index, Index func) override {
        CHECK_OK(validator_.OnElemSegmentElemExpr_RefFunc(loc(), wabt::Var(func, loc())));
        m_.elems.back().items.push_back({InitExpr::Kind::ref_func, func});
        return Result::Ok;
    }
    Result OnDataCount(Index count) override {
        // The data section comes after the code, so this count is what lets memory.init and
        // data.drop be checked while the bodies are being read.
        validator_.OnDataCount(count);
        return Result::Ok;
    }
    Result BeginDataSegment(Index, Index memory, std::uint8_t flags) override {
        DataSegment s;
        s.mode = segment_mode(flags);
        m_.datas.push_back(std::move(s));
        return validator_.OnDataSegment(loc(), wabt::Var(memory, loc()), segment_kind(m_.datas.back().mode));
    }
    Result BeginDataSegmentInitExpr(Index) override {
        init_ = &m_.datas.back().offset;
        return validator_.BeginInitExpr(loc(), wabt::Type::I32);
    }
    Result EndDataSegmentInitExpr(Index) override { return end_init(); }
    Result OnDataSegmentData(Index, const void* data, wabt::Address size) override {
        const auto* p = static_cast<const std::uint8_t*>(data);
        // The bytes are copied, so the module does not depend on the input buffer once it has been
        // compiled.
        m_.datas.back().bytes.assign(p, p + size);
        return Result::Ok;
    }

    // --- Function bodies -----------------------------------------------------------------------------

    Result BeginFunctionBody(Index index, wabt::Offset size) override {
        CHECK_OK(validator_.BeginFunctionBody(loc(), index));
        // The reader's offset now stands at the start of the body, so adding the size gives the
        // offset just past its last byte. OnEndExpr compares with it to tell the function's own
        // end from a block's.
        body_end_ = (state ? state->offset : 0) + size;
        // With 3 imported functions, index 5 is funcs[2]. The pointer stays valid through the
        // body, as functions are added only by the declarations that come before the code.
        func_ = &m_.funcs.at(index - m_.imported_funcs);
        // The entry point is taken before begin_block, so a call lands on the first fuel charge
        // and pays for the first block.
        func_->code = static_cast<std::uint32_t>(m_.code.size());
        params_ = static_cast<std::uint32_t>(m_.func_type(index).params.size());
        results_ = static_cast<std::uint32_t>(m_.func_type(index).results.size());
        max_height_ = 0;
        ctrl_.clear();
        ctrl_.push_back({false, 0, {}, std::nullopt});  // the function's own label
        begin_block();
        return Result::Ok;
    }
    Result OnLocalDecl(Index, Index count, wabt::Type type) override {
        CHECK_OK(validator_.OnLocalDecl(loc(), count, type));
        // Added up in 64 bits, because a single declaration may count up to 2^32 - 1 locals and
        // the sum could wrap. Parameters are not included: 40000 and then 10000 locals pass, 40000
        // and then 10001 fail.
        const std::uint64_t total = std::uint64_t{func_->locals} + count;
        if (total > 50000) return fail("too many locals");
        func_->locals = static_cast<std::uint32_t>(total);
        return Result::Ok;
    }
    Result EndFunctionBody(Index) override {
        CHECK_OK(validator_.EndFunctionBody(loc()));
        // Counted in operands above the locals, without the parameters and locals themselves.
        func_->max_height = max_height_;
        func_ = nullptr;
        return Result::Ok;
    }

    // The validator's call is an argument, so it has already run when numeric looks at its result
    // and emits.
    Result OnUnaryExpr(wabt::Opcode op) override { return numeric(validator_.OnUnary(loc(), op), op); }
    Result OnBinaryExpr(wabt::Opcode op) override { return numeric(validator_.OnBinary(loc(), op), op); }
    Result OnCompareExpr(wabt::Opcode op) override { return numeric(validator_.OnCompare(loc(), op), op); }
    Result OnConvertExpr(wabt::Opcode op) override { return numeric(validator_.OnConvert(loc(), op), op); }
    Result OnTernaryExpr(wabt::Opcode) override { return unsupported("vector instructions"); }

    Result OnI32ConstExpr(std::uint32_t v) override {
        CHECK_OK(validator_.OnConst(loc(), wabt::Type::I32));
        // The same callback serves bodies and initialisers. The init_ test has to come before op,
        // which refuses anything met inside an initialiser.
        if (init_) return set_init(InitExpr::Kind::constant, v);
        return op({kConst32, v});
    }
    Result OnI64ConstExpr(std::uint64_t v) override {
        CHECK_OK(validator_.OnConst(loc(), wabt::Type::I64));
        if (init_) return set_init(InitExpr::Kind::constant, v);
        // The low word goes first: 0x100000002 becomes the words 2 and 1.
        return op({kConst64, static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)});
    }
    Result OnF32ConstExpr(std::uint32_t bits) override {
        CHECK_OK(validator_.OnConst(loc(), wabt::Type::F32));
        if (init_) return set_init(InitExpr::Kind::constant, bits);
        // Floats are stored as their raw bits, so NaN payloads survive, and an f32 constant can
        // share the operation of an i32 one. It may also fuse with a local.get before it, as only
        // bits are pushed.
        return op({kConst32, bits});
    }
    Result OnF64ConstExpr(std::uint64_t bits) override {
        CHECK_OK(validator_.OnConst(loc(), wabt::Type::F64));
        if (init_) return set_init(InitExpr::Kind::constant, bits);
        return op({kConst64, static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)});
    }
    Result OnRefNullExpr(wabt::Type type) override {
        CHECK_OK(validator_.OnRefNull(loc(), type));
        if (init_) return set_init(InitExpr::Kind::ref_null, 0);
        return op({kRefNull});
    }
    Result OnRefFuncExpr(Index func) override {
        CHECK_OK(validator_.OnRefFunc(loc(), wabt::Var(func, loc())));
        if (init_) return set_init(InitExpr::Kind::ref_func, func);
        return op({kRefFunc, func});
    }
    Result OnGlobalGetExpr(Index g) override {
        CHECK_OK(validator_.OnGlobalGet(loc(), wabt::Var(g, loc())));
        if (init_) return set_init(InitExpr::Kind::global_get, g);
        return op({kGlobalGet, g});
    }
    Result OnGlobalSetExpr(Index g) override {
        CHECK_OK(validator_.OnGlobalSet(loc(), wabt::Var(g, loc())));
        return op({kGlobalSet, g});
    }
    Result OnLocalGetExpr(Index i) override {
        CHECK_OK(validator_.OnLocalGet(loc(), wabt::Var(i, loc())));
        return op({kLocalGet, i});
    }
    Result OnLocalSetExpr(Index i) override {
        CHECK_OK(validator_.OnLocalSet(loc(), wabt::Var(i, loc())));
        return op({kLocalSet, i});
    }
    Result OnLocalTeeExpr(Index i) override {
        CHECK_OK(validator_.OnLocalTee(loc(), wabt::Var(i, loc())));
        return op({kLocalTee, i});
    }
    // A nop emits nothing and costs no fuel. It leaves last_ alone too, so the operations on
    // either side of it can still fuse.
    Result OnNopExpr() override { return validator_.OnNop(loc()); }
    Result OnDropExpr() override {
        CHECK_OK(validator_.OnDrop(loc()));
        return op({kDrop});
    }
    Result OnSelectExpr(Index count, wabt::Type* types) override {
        CHECK_OK(validator_.OnSelect(loc(), count, types));
        // The typed and the untyped form share one operation: the types matter to the validator
        // only and are not emitted.
        return op({kSelect});
    }
    Result OnUnreachableExpr() override {
        CHECK_OK(validator_.OnUnreachable(loc()));
        return op({kUnreachable});
    }

    Result OnLoadExpr(wabt::Opcode o, Index mem, wabt::Address align_log2, wabt::Address offset) override {
        // The alignment is checked here and then dropped, so the executor never sees it.
        CHECK_OK(validator_.OnLoad(loc(), o, wabt::Var(mem, loc()), alignment(align_log2)));
        return memory_op(o, offset);
    }
    Result OnStoreExpr(wabt::Opcode o, Index mem, wabt::Address align_log2, wabt::Address offset) override {
        CHECK_OK(validator_.OnStore(loc(), o, wabt::Var(mem, loc()), alignment(align_log2)));
        return memory_op(o, offset);
    }
    Result OnMemorySizeExpr(Index mem) override {
        CHECK_OK(validator_.OnMemorySize(loc(), wabt::Var(mem, loc())));
        return op({kMemorySize});
    }
    Result OnMemoryGrowExpr(Index mem) override {
        CHECK_OK(validator_.OnMemoryGrow(loc(), wabt::Var(mem, loc())));
        return op({kMemoryGrow});
    }
    Result OnMemoryCopyExpr(Index src, Index dst) override {
        CHECK_OK(validator_.OnMemoryCopy(loc(), wabt::Var(src, loc()), wabt::Var(dst, loc())));
        return op({kMemoryCopy});
    }
    Result OnMemoryFillExpr(Index mem) override {
        CHECK_OK(validator_.OnMemoryFill(loc(), wabt::Var(mem, loc())));
        return op({kMemoryFill});
    }
    Result OnMemoryInitExpr(Index seg, Index mem) override {
        CHECK_OK(validator_.OnMemoryInit(loc(), wabt::Var(seg, loc()), wabt::Var(mem, loc())));
        return op({kMemoryInit, seg});
    }
    Result OnDataDropExpr(Index seg) override {
        CHECK_OK(validator_.OnDataDrop(loc(), wabt::Var(seg, loc())));
        return op({kDataDrop, seg});
    }
    Result OnRefIsNullExpr() override {
        CHECK_OK(validator_.OnRefIsNull(loc()));
        return op({kRefIsNull});
    }
    Result OnTableGetExpr(Index t) override {
        CHECK_OK(validator_.OnTableGet(loc(), wabt::Var(t, loc())));
        return op({kTableGet, t});
    }
    Result OnTableSetExpr(Index t) override {
        CHECK_OK(validator_.OnTableSet(loc(), wabt::Var(t, loc())));
        return op({kTableSet, t});
    }
    Result OnTableSizeExpr(Index t) override {
        CHECK_OK(validator_.OnTableSize(loc(), wabt::Var(t, loc())));
        return op({kTableSize, t});
    }
    Result OnTableGrowExpr(Index t) override {
        CHECK_OK(validator_.OnTableGrow(loc(), wabt::Var(t, loc())));
        return op({kTableGrow, t});
    }
    Result OnTableFillExpr(Index t) override {
        CHECK_OK(validator_.OnTableFill(loc(), wabt::Var(t, loc())));
        return op({kTableFill, t});
    }
    Result OnTableCopyExpr(Index dst, Index src) override {
        CHECK_OK(validator_.OnTableCopy(loc(), wabt::Var(dst, loc()), wabt::Var(src, loc())));
        return op({kTableCopy, dst, src});
    }
    Result OnTableInitExpr(Index seg, Index t) override {
        CHECK_OK(validator_.OnTableInit(loc(), wabt::Var(seg, loc()), wabt::Var(t, loc())));
        return op({kTableInit, seg, t});
    }
    Result OnElemDropExpr(Index seg) override {
        CHECK_OK(validator_.OnElemDrop(loc(), wabt::Var(seg, loc())));
        return op({kElemDrop, seg});
    }

    // A call of the module's own function costs the executor a frame made and let go, some fifteen plain
    // instructions' worth; an indirect one also a table look-up and a type check. Charged at that weight,
    // a loop of calls spends the default budget in no more time than plain instructions do. A host
    // call's fuel is the sandbox's to take.
    static constexpr std::uint32_t kCallFuel = 20;
    static constexpr std::uint32_t kCallIndirectFuel = 25;

    Result OnCallExpr(Index func) override {
        CHECK_OK(validator_.OnCall(loc(), wabt::Var(func, loc())));
        // Whether a call leaves the module is settled now, by the index alone. A host call adds
        // one unit to the block here.
        if (func < m_.imported_funcs) return op({kCallHost, func});
        // The call does not end its block, so whatever follows it in the block is paid before the
        // callee runs. A block of local.get, call and drop is charged 1 + 20 + 1 = 22.
        return op({kCall, func}, kCallFuel);
    }
    Result OnCallIndirectExpr(Index sig, Index table) override {
        CHECK_OK(validator_.OnCallIndirect(loc(), wabt::Var(sig, loc()), wabt::Var(table, loc())));
        return op({kCallIndirect, sig, table}, kCallIndirectFuel);
    }
    Result OnCallRefExpr() override { return unsupported("call_ref"); }
    Result OnReturnCallExpr(Index) override { return unsupported("tail calls"); }
    Result OnReturnCallIndirectExpr(Index, Index) override { return unsupported("tail calls"); }

    // --- Control -----------------------------------------------------------------------------------

    Result OnBlockExpr(wabt::Type sig) override {
        if (init_ || !func_) return fail("not a constant instruction");
        CHECK_OK(validator_.OnBlock(loc(), sig));
        // Nothing is emitted, since no branch goes to the start of a block; its label is its end.
        // The call also clears last_, so no pair is fused across the start.
        count();
        ctrl_.push_back({false, 0, {}, std::nullopt});
        return Result::Ok;
    }
    Result OnLoopExpr(wabt::Type sig) override {
        if (init_ || !func_) return fail("not a constant instruction");
        CHECK_OK(validator_.OnLoop(loc(), sig));
        // The loop instruction itself is charged to the block before it, so it is paid once on
        // entry and not again in each round.
        count();
        begin_block();
        // The loop's label is its fuel charge: every round pays again.
        ctrl_.push_back({true, fuel_at_ - 1, {}, std::nullopt});
        return Result::Ok;
    }
    Result OnIfExpr(wabt::Type sig) override {
        if (init_ || !func_) return fail("not a constant instruction");
        CHECK_OK(validator_.OnIf(loc(), sig));
        // Read before count, which clears last_. last_at_ is left alone by count and still points
        // at the comparison to be rewritten.
        const std::uint32_t prev = last_;
        count();
        // The comparison is turned into the branch in place and its operands stay where they are:
        // a less-than on locals 0 and 1 keeps its words 0 and 1, and the jump target follows them.
        // Without a fusible test the condition is popped by kBrUnless.
        if (const std::uint32_t f = fused_branch(prev, true); f != kOpEnd) {
            m_.code[last_at_] = f;
        } else {
            emit(kBrUnless);
        }
        // The false edge has only this one target word. It needs no height or value count, because
        // the operands already lie where the other arm expects them.
        const auto patch = static_cast<std::uint32_t>(m_.code.size());
        emit(0);
        ctrl_.push_back({false, 0, {}, patch});
        begin_block();  // the true arm pays only when it runs
        return Result::Ok;
    }
    Result OnElseExpr() override {
        if (init_ || !func_) return fail("not a constant instruction");
        CHECK_OK(validator_.OnElse(loc()));
        Ctrl& c = ctrl_.back();
        // The true arm jumps over the false one.
        emit(kBr);
        c.patches.push_back(static_cast<std::uint32_t>(m_.code.size()));
        emit(0);
        wabt::SharedValidator::Label* label = nullptr;
        // The four words have the layout that branch writes: operation, target, height of the
        // label, number of values. The target is filled in when the if ends.
        CHECK_OK(validator_.GetLabel(0, &label));
        emit(locals_total() + static_cast<std::uint32_t>(label->type_stack_limit));
        emit(static_cast<std::uint32_t>(label->result_types.size()));
        // The false edge lands on the charge that begin_block is about to emit, so the false arm
        // pays for itself. With else_patch cleared, OnEndExpr will not redirect that edge to the
        // end.
        m_.code[*c.else_patch] = static_cast<std::uint32_t>(m_.code.size());
        c.else_patch.reset();
        begin_block();
        return Result::Ok;
    }
    Result OnEndExpr() override {
        if (init_) return Result::Ok;  // the end of a constant expression
        if (!func_) return fail("an end outside a function");
        // The function's own end is the body's last byte, and EndFunctionBody checks it; any other end
        // closes a block.
        const bool last = state && state->offset == body_end_;
        if (!last) CHECK_OK(validator_.OnEnd(loc()));
        // The entry at the bottom is the function's own label; an inner end that would remove it
        // has no block to close.
        if (ctrl_.empty() || (!last && ctrl_.size() == 1)) return fail("unbalanced end");
        Ctrl c = std::move(ctrl_.back());
        ctrl_.pop_back();
        if (last) {
            // The function's end: a branch to its label returns. A block left empty at the very end
            // charges nothing, so the return takes its place.
            if (m_.code.size() == fuel_at_ + 1 && m_.code[fuel_at_] == 0) m_.code.resize(fuel_at_ - 1);
            const auto here = static_cast<std::uint32_t>(m_.code.size());
            for (std::uint32_t p : c.patches)
                m_.code[p] = here;
            emit(kReturn);
            emit(results_);
            return Result::Ok;
        }
        // Code after an end can be reached by falling through as well as by a jump, so it gets a
        // charge of its own that both ways pay.
        begin_block();
        const std::uint32_t here = fuel_at_ - 1;
        // An if without an else still has its false edge open, and it goes to the end.
        if (c.else_patch) m_.code[*c.else_patch] = here;
        // A branch to a loop goes to its start, which was known when the branch was emitted, so a
        // loop collects no patches.
        if (!c.loop) {
            for (std::uint32_t p : c.patches)
                m_.code[p] = here;
        }
        return Result::Ok;
    }
    Result OnBrExpr(Index depth) override {
        if (init_ || !func_) return fail("not a constant instruction");
        CHECK_OK(validator_.OnBr(loc(), wabt::Var(depth, loc())));
        count();
        // back_edge only answers when the label is a loop that takes no values, so this form can
        // leave out the value count and carry just the loop's start and the stack height.
        if (const std::uint32_t back = back_edge(depth); back != kOpEnd) {
            wabt::SharedValidator::Label* label = nullptr;
            CHECK_OK(validator_.GetLabel(depth, &label));
            // stride_loop measures the code from the loop's start to its present end, so it has to
            // be asked before the first word of the back edge is appended. That holds here because
            // the argument is worked out before emit runs.
            emit(stride_loop(ctrl_[ctrl_.size() - 1 - depth].start) ? std::uint32_t{kStrideLoop} : back);
            emit(ctrl_[ctrl_.size() - 1 - depth].start);
            emit(locals_total() + static_cast<std::uint32_t>(label->type_stack_limit));
        } else {
            emit(kBr);
            CHECK_OK(branch(depth));
        }
        begin_block();  // what follows up to the next end is never reached
        return Result::Ok;
    }
    Result OnBrIfExpr(Index depth) override {
        if (init_ || !func_) return fail("not a constant instruction");
        CHECK_OK(validator_.OnBrIf(loc(), wabt::Var(depth, loc())));
        // Saved for the same reason as in OnIfExpr: count clears last_.
        const std::uint32_t prev = last_;
        count();
        if (const std::uint32_t f = fused_branch(prev, false); f != kOpEnd) {
            m_.code[last_at_] = f;
            const auto fam = family_of(f);
            // A step such as i = i + 1 is four words (operation, source, constant, destination),
            // and the address check makes sure that the test starts right behind it. begin_block
            // clears before_, so a step from another block cannot match.
            if (fam && (fam->first == kFamBrIfLL || fam->first == kFamBrIfLC) &&
                before_ == fused_op(kFamLCSet, kBinAdd) && before_at_ + 4 == last_at_) {
                // The step just before joins the test: its words, then the test's.
                m_.code[before_at_] =
                    fused_op(fam->first == kFamBrIfLL ? kFamStepBrIfLL : kFamStepBrIfLC, fam->second);
                // With the step at 10 and the test at 14, words 11 to 13 stay, the test's two
                // operands move from 15 and 16 to 14 and 15, and the spare last word goes. That
                // leaves one operation with five operands, followed by the three words from
                // branch.
                m_.code[last_at_] = m_.code[last_at_ + 1];
                m_.code[last_at_ + 1] = m_.code[last_at_ + 2];
                m_.code.pop_back();
            }
        } else {
            emit(kBrIf);
        }
        CHECK_OK(branch(depth));
        begin_block();  // a taken branch leaves the rest of the block unpaid
        return Result::Ok;
    }
    Result OnBrTableExpr(Index n, Index* depths, Index default_depth) override {
        if (init_ || !func_) return fail("not a constant instruction");
        CHECK_OK(validator_.BeginBrTable(loc()));
        // Targets are checked before anything is emitted, so branch below meets only depths the
        // validator has accepted.
        for (Index i = 0; i < n; ++i)
            CHECK_OK(validator_.OnBrTableTarget(loc(), wabt::Var(depths[i], loc())));
        CHECK_OK(validator_.OnBrTableTarget(loc(), wabt::Var(default_depth, loc())));
        CHECK_OK(validator_.EndBrTable(loc()));
        count();
        // The operation and n are followed by n + 1 entries of three words each, the default last.
        // Entries of equal size let the one for index i be found at 3 * i without a search.
        emit(kBrTable);
        emit(n);
        for (Index i = 0; i < n; ++i)
            CHECK_OK(branch(depths[i]));
        CHECK_OK(branch(default_depth));
        begin_block();
        return Result::Ok;
    }
    Result OnReturnExpr() override {
        CHECK_OK(validator_.OnReturn(loc()));
        // The number of results is written into the code, as it is for the return at the
        // function's end.
        return op({kReturn, results_});
    }

    // Everything of the features that are off.
    Result OnAtomicLoadExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override { return threads(); }
    Result OnAtomicStoreExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override { return threads(); }
    Result OnAtomicRmwExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override { return threads(); }
    Result OnAtomicRmwCmpxchgExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override {
        return threads();
    }
    Result OnAtomicWaitExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override { return threads(); }
    Result OnAtomicFenceExpr(std::uint32_t) override { return threads(); }
    Result OnAtomicNotifyExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override {
        return threads();
    }
    Result OnTryExpr(wabt::Type) override { return unsupported("exceptions"); }
    Result OnThrowExpr(Index) override { return unsupported("exceptions"); }
    Result OnRethrowExpr(Index) override { return unsupported("exceptions"); }
    Result OnCatchExpr(Index) override { return unsupported("exceptions"); }
    Result OnCatchAllExpr() override { return unsupported("exceptions"); }
    Result OnDelegateExpr(Index) override { return unsupported("exceptions"); }
    Result OnV128ConstExpr(::v128) override { return unsupported("vector instructions"); }
    Result OnSimdLaneOpExpr(wabt::Opcode, std::uint64_t) override {
        return unsupported("vector instructions");
    }
    Result OnSimdShuffleOpExpr(wabt::Opcode, ::v128) override { return unsupported("vector instructions"); }
    Result OnSimdLoadLaneExpr(wabt::Opcode, Index, wabt::Address, wabt::Address, std::uint64_t) override {
        return unsupported("vector instructions");
    }
    Result OnSimdStoreLaneExpr(wabt::Opcode, Index, wabt::Address, wabt::Address, std::uint64_t) override {
        return unsupported("vector instructions");
    }
    Result OnLoadSplatExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override {
        return unsupported("vector instructions");
    }
    Result OnLoadZeroExpr(wabt::Opcode, Index, wabt::Address, wabt::Address) override {
        return unsupported("vector instructions");
    }

  private:
    // One entry for each open label, innermost last, in step with the validator's own stack; depth
    // d is ctrl_[ctrl_.size() - 1 - d]. An entry is pushed only after the validator has accepted
    // its block.
    struct Ctrl {
        bool loop = false;
        std::uint32_t start = 0;                  // a loop's target
        std::vector<std::uint32_t> patches;       // forward branches to this label's end
        std::optional<std::uint32_t> else_patch;  // an if's false edge, until its else or end
    };

    static wabt::Address alignment(wabt::Address log2) {
        // The exponent comes straight from the binary, and shifting by the full width or more
        // would be undefined. From 32 up the answer is all ones, which is not a power of two, so
        // the validator refuses it.
        return log2 < 32 ? wabt::Address{1} << log2 : ~wabt::Address{0};
    }

    // The reader sets state when it starts; before that the offset is given as 0.
    wabt::Location loc() const { return wabt::Location(state ? state->offset : 0); }

    static wabt::Type wabt_type(ValType t) {
        switch (t) {
            case ValType::i64:
                return wabt::Type::I64;
            case ValType::f32:
                return wabt::Type::F32;
            case ValType::f64:
                return wabt::Type::F64;
            case ValType::funcref:
                return wabt::Type::FuncRef;
            case ValType::externref:
                return wabt::Type::ExternRef;
            default:
                return wabt::Type::I32;
        }
    }

    Result fail(std::string message) {
        errors_.emplace_back(wabt::ErrorLevel::Error, loc(), std::move(message));
        return Result::Error;
    }
    Result unsupported(std::string_view what) { return fail(std::string(what) + " are not supported"); }
    Result threads() { return unsupported("atomic instructions"); }

    // Complete only when all the local declarations of the body have been read, which the binary
    // format puts before its first instruction.
    std::uint32_t locals_total() const { return params_ + func_->locals; }

    void emit(std::uint32_t w) { m_.code.push_back(w); }
    // One instruction more in the current block's charge (`units` of fuel); the stack height it leaves
    // noted.
    void count(std::uint32_t units = 1) {
        last_ = kOpEnd;  // nothing to fuse with across a control instruction
        // The charge word was emitted as 0 at the start of the block and grows in place, so the
        // executor takes the whole block's fuel at its head.
        m_.code[fuel_at_] += units;
        // Called after validation, so the validator's stack already shows the effect of the
        // instruction. Fusing does not lower this height, which makes it an upper bound for the
        // fused code.
        max_height_ =
            std::max<std::uint32_t>(max_height_, static_cast<std::uint32_t>(validator_.type_stack_size()));
    }
    // Clears both remembered operations, because a jump may land here and must not arrive in the
    // middle of a fused one. The address other code jumps to is that of the kFuel word, fuel_at_ -
    // 1, and not that of the charge.
    void begin_block() {
        last_ = kOpEnd;
        before_ = kOpEnd;
        emit(kFuel);
        fuel_at_ = static_cast<std::uint32_t>(m_.code.size());
        emit(0);
    }
    Result op(std::initializer_list<std::uint32_t> words, std::uint32_t units = 1) {
        // Outside a body there is no charge word to add to, so anything but the constants handled
        // earlier is refused before count can touch the code.
        if (init_ || !func_) return fail("not a constant instruction");
        const std::uint32_t prev = last_, prev_at = last_at_;
        // Counted before fusing, so fuel does not depend on which operations happen to merge.
        // count clears last_, which is why prev was saved first.
        count(units);
        if (fuse(prev, words)) return Result::Ok;
        // Only an unfused operation moves the window on. When fuse succeeds, the merged operation
        // keeps its place and the one before it stays in before_.
        before_ = prev;
        before_at_ = prev_at;
        last_ = *words.begin();
        last_at_ = static_cast<std::uint32_t>(m_.code.size());
        for (std::uint32_t w : words)
            emit(w);
        return Result::Ok;
    }
    // The commonest pairs and triples of one block become one operation (fuel still counts each
    // instruction): local.get local.get, i32.const i32.const (a call's arguments), local.get i32.const;
    // an i32 operation on those or on a constant, and a local.set of its result; a load from a local's
    // address and a store to one; a drop after a host call's one result. Every branch target starts a
    // block, so nothing jumps between the parts.
    bool fuse(std::uint32_t prev, std::initializer_list<std::uint32_t> words) {
        // last_at_ is the position of the previous operation, and its operands run to the end of
        // the code. Merging therefore means changing the word at `at` and appending the new
        // operands.
        const std::uint32_t o = *words.begin();
        const std::uint32_t at = last_at_;
        const auto bin = binary_of(o);
        const auto load = load_of(o);
        const auto store = store_of(o);
        const auto fam = family_of(prev);
        std::uint32_t fused = kOpEnd;
        if (prev == kLocalGet && o == kConst32) {
            // local.get 3 and i32.const 7 become the words kLocalGetConst, 3, 7. An i32.add after
            // them only changes the first word, and a local.set 3 then appends one more 3, so four
            // instructions end as one operation of four words.
            fused = kLocalGetConst;
        } else if (prev == kLocalGet && o == kLocalGet) {
            fused = kLocalGet2;
        } else if (prev == kConst32 && o == kConst32) {
            fused = kConst32x2;
        } else if (bin && prev == kLocalGet2) {
            fused = fused_op(kFamLL, *bin);
        } else if (bin && prev == kLocalGetConst) {
            fused = fused_op(kFamLC, *bin);
        } else if (bin && prev == kConst32) {
            fused = fused_op(kFamSC, *bin);
        } else if (bin && prev == kLocalGet) {
            fused = fused_op(kFamSL, *bin);
        } else if (o == kLocalSet && binary_of(prev)) {
            // The operands are still on the stack in this case, so the merged operation has a
            // single word after it, the local to set.
            fused = fused_op(kFamSet, *binary_of(prev));
        } else if (o == kLocalSet && fam && set_family(fam->first) != kFamilyCount) {
            fused = fused_op(set_family(fam->first), fam->second);
        } else if (o == static_cast<std::uint32_t>(wabt::Opcode::I32Eqz) && prev >= kLoadLocal &&
                   prev < kLoadLocal + kLoadCount) {
            // The same position in the list of loads is kept while moving to the range whose loads
            // also compare with zero.
            fused = kLoadLocalEqz + (prev - kLoadLocal);
        } else if (bin && prev >= kLoadLocal && prev < kLoadLocalEqz + kLoadCount && before_ == kLocalGet &&
                   before_at_ + 2 == at) {
            // local.get, a load at a local, (i32.eqz,) the operation: the local is read by the operation,
            // which nothing between writes.
            const std::uint32_t local = m_.code[before_at_ + 1];
            // Takes the two words of the local.get out by sliding the load down over them. From
            // [kLocalGet, x][load, a, offset] the code becomes [load, a, offset][operation, x],
            // where x is the left operand and the loaded value the right one.
            std::copy(m_.code.begin() + at, m_.code.end(), m_.code.begin() + before_at_);
            m_.code.resize(m_.code.size() - 2);
            // The load is now at before_at_, where the local.get was, so only the operation's name
            // changes here and not its position.
            before_ = prev;
            last_ = fused_op(kFamLS, *bin);
            last_at_ = static_cast<std::uint32_t>(m_.code.size());
            emit(last_);
            emit(local);
            return true;
        } else if (load && prev == kLocalGet) {
            fused = kLoadLocal + *load;
        } else if (load && prev == kLocalGet2) {
            // The first local stays pushed; the second is the address.
            const std::uint32_t address = m_.code[at + 2];
            // The pair [kLocalGet2, x, a] followed by a load is split again into [kLocalGet,
            // x][load, a, offset]. This leaves before_ and last_ just as the case above needs them
            // if an i32 operation comes next.
            m_.code[at] = kLocalGet;
            m_.code[at + 2] = kLoadLocal + *load;
            emit(address);
            emit(*(words.begin() + 1));
            before_ = kLocalGet;
            before_at_ = at;
            last_ = kLoadLocal + *load;
            last_at_ = at + 2;
            return true;
        } else if (store && prev == kLocalGetConst) {
            // The words are the operation, the address local, the value (a constant here, a local
            // in the next case) and the offset. stride_loop relies on this order.
            fused = kStoreLC + *store;
        } else if (store && prev == kLocalGet2) {
            fused = kStoreLL + *store;
        } else if (prev == kCallHost && o == kDrop && m_.func_type(m_.code[at + 1]).results.size() == 1) {
            // The result count matters: after a host call without results the drop would remove an
            // older value, so it must stay an operation of its own.
            fused = kCallHostDrop;
        }
        if (fused == kOpEnd) return false;
        m_.code[at] = fused;
        for (auto w = words.begin() + 1; w != words.end(); ++w)
            emit(*w);
        // The merged operation becomes the new last one, so a third or fourth instruction can join
        // it in turn.
        last_ = fused;
        return true;
    }
    // A branch back to a loop that carries no values and starts with a fused test of locals: the back
    // edge runs the loop's charge and the test itself.
    std::uint32_t back_edge(Index depth) {
        wabt::SharedValidator::Label* label = nullptr;
        if (depth >= ctrl_.size() || wabt::Failed(validator_.GetLabel(depth, &label))) return kOpEnd;
        const Ctrl& c = ctrl_[ctrl_.size() - 1 - depth];
        // Values carried to the loop would have to be moved down the stack, which this form does
        // not do. The size test makes sure that there is an operation after the two words of the
        // charge.
        if (!c.loop || !label->br_types().empty() || c.start + 2 >= m_.code.size()) return kOpEnd;
        const auto fam = family_of(m_.code[c.start + 2]);
        // start + 2 is the first operation of the loop. If it is anything but a fused test of
        // locals that branches, kOpEnd sends the caller back to the plain branch.
        if (m_.code[c.start] != kFuel || !fam) return kOpEnd;
        if (fam->first == kFamBrIfLL) return fused_op(kFamBackLL, fam->second);
        if (fam->first == kFamBrIfLC) return fused_op(kFamBackLC, fam->second);
        return kOpEnd;
    }
    // Whether the loop at `start` is, word for word, a test of a local j against a local or a constant, a
    // block storing at j, and j stepped by a local or a constant, with nothing else changing j, the bound,
    // the step or the value stored.
    bool stride_loop(std::uint32_t start) const {
        const std::uint32_t* w = m_.code.data() + start;
        // The 18 words are charge (0-1), test with its two operands and three branch words (2-7),
        // charge (8-9), store with address, value and offset (10-13), and step with source, amount
        // and destination (14-17). An exact size means nothing else can stand in the loop.
        if (m_.code.size() != start + 18 || w[8] != kFuel) return false;
        const auto test = family_of(w[2]);
        if (!test || (test->first != kFamBrIfLL && test->first != kFamBrIfLC)) return false;
        const bool store_lc = w[10] >= kStoreLC && w[10] < kStoreLC + kStoreCount;
        const bool store_ll = w[10] >= kStoreLL && w[10] < kStoreLL + kStoreCount;
        const bool step_ll = w[14] == fused_op(kFamLLSet, kBinAdd);
        const bool step_lc = w[14] == fused_op(kFamLCSet, kBinAdd);
        // The test's left operand is taken as j; the checks below then demand that the store's
        // address and both the source and the destination of the step are the same local.
        const std::uint32_t j = w[3];
        if (!(store_lc || store_ll) || !(step_ll || step_lc)) return false;
        if (w[11] != j || w[15] != j || w[17] != j) return false;
        // Since j is the only local written in the loop, a bound, a stored value or a step that is
        // another local keeps its value through all the rounds. Each of the three is ruled out
        // when it is j itself; constants need no such check.
        if (test->first == kFamBrIfLL && w[4] == j) return false;
        if (store_ll && w[12] == j) return false;
        return !(step_ll && w[16] == j);
    }
    // The branch a br_if (or an if's false edge) fuses into with the comparison just before it.
    static std::uint32_t fused_branch(std::uint32_t prev, bool unless) {
        // The "unless" form branches when the test fails, as an if does to skip its true arm;
        // br_if takes the other form.
        if (prev == static_cast<std::uint32_t>(wabt::Opcode::I32Eqz)) return unless ? kBrUnlessEqz : kBrIfEqz;
        if (const auto b = binary_of(prev); b && is_compare(*b))
            return fused_op(unless ? kFamBrUnless : kFamBrIf, *b);
        const auto fam = family_of(prev);
        // A sum or another non-comparison may also be a condition, but it has no branch form and
        // is left to the plain branch, as are comparisons with an operand on the stack in the
        // fused families.
        if (!fam || !is_compare(fam->second)) return kOpEnd;
        if (fam->first == kFamLL) return fused_op(unless ? kFamBrUnlessLL : kFamBrIfLL, fam->second);
        if (fam->first == kFamLC) return fused_op(unless ? kFamBrUnlessLC : kFamBrIfLC, fam->second);
        return kOpEnd;
    }
    Result numeric(Result checked, wabt::Opcode o) {
        CHECK_OK(checked);
        return op({static_cast<std::uint32_t>(static_cast<wabt::Opcode::Enum>(o))});
    }
    Result memory_op(wabt::Opcode o, wabt::Address offset) {
        // The offset is stored in one 32-bit word and would otherwise be cut short: 0x100000004
        // would turn into 4.
        if (offset > 0xFFFFFFFFu) return fail("a memory offset past 4 GiB");
        return op({static_cast<std::uint32_t>(static_cast<wabt::Opcode::Enum>(o)),
                   static_cast<std::uint32_t>(offset)});
    }
    // A branch's target, the height of its label (from the frame) and the values it carries.
    Result branch(Index depth) {
        wabt::SharedValidator::Label* label = nullptr;
        CHECK_OK(validator_.GetLabel(depth, &label));
        if (depth >= ctrl_.size()) return fail("branch depth out of range");
        Ctrl& c = ctrl_[ctrl_.size() - 1 - depth];
        if (c.loop) {
            // A loop's start is known already, while other labels end further on, so their target
            // is emitted as 0 and its position remembered for OnEndExpr.
            emit(c.start);
        } else {
            c.patches.push_back(static_cast<std::uint32_t>(m_.code.size()));
            emit(0);
        }
        // With 2 parameters, 3 locals and a label opened above 1 operand, the height is 6: the
        // carried values are to end up from slot 6 of the frame. br_types gives a loop's
        // parameters but another block's results.
        emit(locals_total() + static_cast<std::uint32_t>(label->type_stack_limit));
        emit(static_cast<std::uint32_t>(label->br_types().size()));
        return Result::Ok;
    }
    Result set_init(InitExpr::Kind kind, std::uint64_t value) {
        *init_ = {kind, value};
        return Result::Ok;
    }
    Result end_init() {
        // Cleared before the validator's verdict, so init_ never stays pointing at a finished
        // initialiser.
        init_ = nullptr;
        return validator_.EndInitExpr();
    }

    Module& m_;
    wabt::Errors errors_;
    wabt::SharedValidator validator_;
    // Set only while a constant expression is read, as func_ is only while a body is read. op uses
    // the two to decide whether code may be emitted at all.
    InitExpr* init_ = nullptr;
    Function* func_ = nullptr;
    std::uint32_t params_ = 0;
    std::uint32_t results_ = 0;
    std::uint32_t max_height_ = 0;
    // Positions are kept as indices into the code and not as pointers, because the vector moves as
    // it grows.
    std::uint32_t fuel_at_ = 0;
    std::uint32_t last_ = kOpEnd;  // the block's last operation, while it may fuse with the next
    std::uint32_t last_at_ = 0;
    std::uint32_t before_ = kOpEnd;  // the operation before the last, while the last may fuse
    std::uint32_t before_at_ = 0;
    wabt::Offset body_end_ = 0;
    std::vector<Ctrl> ctrl_;
};

}  // namespace

tl::expected<Module, std::string> compile_module(const std::uint8_t* data, std::size_t size) {
    // Declared before the compiler, which holds a reference to it and fills it during the read.
    Module m;
    Compiler compiler(m);
    // Custom sections are read as the core rules say: a malformed one refuses the module.
    wabt::ReadBinaryOptions options(plugin_features(), nullptr, false, true, true);
    const Result r = wabt::ReadBinary(data, size, &compiler, options);
    // The partly filled module is dropped on failure, so a caller gets either a whole module or a
    // message.
    if (wabt::Failed(r)) return tl::unexpected(compiler.first_error());
    return m;
}

}  // namespace brendosta::plugin::wasm
