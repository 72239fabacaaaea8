// Our executor against wabt's own interpreter, in process: every numeric operation on edge operands gives
// the same bits or the same trap.

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wabt/binary-reader.h>
#include <wabt/binary-writer.h>
#include <wabt/interp/binary-reader-interp.h>
#include <wabt/interp/interp.h>
#include <wabt/ir.h>
#include <wabt/stream.h>
#include <wabt/wast-lexer.h>
#include <wabt/wast-parser.h>

#include "plugin/wasm_exec.h"
#include "plugin/wasm_module.h"

namespace brendosta::plugin::wasm {
namespace {

using wabt::Opcode;
using wabt::Type;

// Builds small WebAssembly modules in memory, runs each in two engines, this project's and wabt's,
// and compares what comes back. One path encodes a single operation on constant operands by hand,
// passes it through `ours` and `theirs`, and compares two Outcome values. The other takes a whole
// module, a fixture or text from fused_forms_module parsed by wat, into compare_programs, which
// keeps one instance per engine for a series of calls, so memory left by one call is seen by the
// next. Both paths return how many comparisons ran, and the tests demand a minimum, so a run that
// compared nothing fails.
void leb_u(std::vector<std::uint8_t>& out, std::uint64_t v) {
    // A do loop, so that zero still gets its one byte 00. 300 becomes AC 02: the low seven bits 2C
    // with the continuation bit, then 2.
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    } while (v);
}
// Signed LEB128. A reader extends bit 0x40 of the last byte as the sign, so the value may end only
// when the rest is all sign and that bit agrees with it: -1 is the single byte 7F, but 64 needs C0
// 00, since a lone 40 would read back as -64.
void leb_s(std::vector<std::uint8_t>& out, std::int64_t v) {
    while (true) {
        const std::uint8_t b = v & 0x7F;
        // An arithmetic shift: a negative value settles at -1 and never reaches 0, hence the two
        // halves of the end test.
        v >>= 7;
        if ((v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40))) {
            out.push_back(b);
            return;
        }
        out.push_back(b | 0x80);
    }
}
// Meant for the four number types: whatever is not i64, f32 or f64 comes out as the byte of i32.
std::uint8_t type_byte(Type t) {
    switch (t) {
        case Type::I64:
            return 0x7E;
        case Type::F32:
            return 0x7D;
        case Type::F64:
            return 0x7C;
        default:
            return 0x7F;
    }
}
// Appends the const instruction of the type with its immediate. Integers go as signed LEB128,
// floats as raw bytes with the low byte first, so that a NaN or a negative zero keeps its exact
// bits. The 32-bit types use only the low half of `bits`.
void push_const(std::vector<std::uint8_t>& body, Type t, std::uint64_t bits) {
    switch (t) {
        case Type::I32:
            body.push_back(0x41);
            // Through int32_t first, so that 0xFFFFFFFF is written as -1, the one byte 7F. As a
            // positive 64-bit number it would be outside the range of an i32 immediate.
            leb_s(body, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
            break;
        case Type::I64:
            body.push_back(0x42);
            leb_s(body, static_cast<std::int64_t>(bits));
            break;
        case Type::F32:
            body.push_back(0x43);
            for (int i = 0; i < 4; ++i)
                body.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
            break;
        default:
            body.push_back(0x44);
            for (int i = 0; i < 8; ++i)
                body.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
            break;
    }
}

// (module (func (export "f") (result T) <consts> <op>))
std::vector<std::uint8_t> module_for(Opcode op, const std::vector<std::uint64_t>& operands) {
    std::vector<std::uint8_t> body = {0x00};  // no locals
    // Pushed in operand order, which leaves the right-hand operand on top of the stack.
    // GetParamType counts from 1.
    for (std::size_t i = 0; i < operands.size(); ++i)
        push_const(body, op.GetParamType(static_cast<int>(i) + 1), operands[i]);
    // The saturating truncations sit behind a prefix byte, and the code after the prefix is LEB128
    // rather than a plain byte.
    if (op.HasPrefix()) {
        body.push_back(op.GetPrefix());
        leb_u(body, op.GetCode());
    } else {
        body.push_back(static_cast<std::uint8_t>(op.GetCode()));
    }
    body.push_back(0x0B);
    // Magic number and version 1, then the sections in the ascending order the format requires:
    // types, functions, exports, code. The first three have a fixed length, so their sizes are
    // written out: the 5 of the type section counts 01 60 00 01 and the result type.
    std::vector<std::uint8_t> m = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
    m.insert(m.end(), {0x01, 0x05, 0x01, 0x60, 0x00, 0x01, type_byte(op.GetResultType())});
    m.insert(m.end(), {0x03, 0x02, 0x01, 0x00});
    m.insert(m.end(), {0x07, 0x05, 0x01, 0x01, 'f', 0x00, 0x00});
    m.push_back(0x0A);
    // Gathered apart from the module because each size comes before the bytes it measures. For
    // i32.add of 1 and 1 the body is 00 41 01 41 01 6A 0B, 7 bytes, so the section reads 0A 09 01
    // 07 and then the body.
    std::vector<std::uint8_t> code = {0x01};
    leb_u(code, body.size());
    code.insert(code.end(), body.begin(), body.end());
    leb_u(m, code.size());
    m.insert(m.end(), code.begin(), code.end());
    return m;
}

// What one engine made of a module. `bits` is the raw result, a 32-bit one in the low half, and
// stays 0 after a trap; `trap` is empty after a normal return.
struct Outcome {
    bool trapped = false;
    std::string trap;
    std::uint64_t bits = 0;
};

// A module refused before the call counts as a trap named "compile" or "instantiate", while
// `theirs` names its own refusal "read". The names differ on purpose of the comparison: two
// refusals do not pass as agreement.
Outcome ours(const std::vector<std::uint8_t>& bytes) {
    auto m = compile_module(bytes.data(), bytes.size());
    EXPECT_TRUE(m) << (m ? "" : m.error()) << " " << bytes.size();
    if (!m) return {true, "compile", 0};
    auto inst = Instance::create(*m, ExecLimits{}, nullptr, 1000000);
    EXPECT_TRUE(inst);
    if (!inst) return {true, "instantiate", 0};
    // With no imports the only function has index 0, and its operands are constants in the body,
    // so there are no arguments.
    const auto st = (*inst)->call(0, {});
    if (st != Instance::Status::returned) return {true, std::string(trap_text((*inst)->trap())), 0};
    // The whole 64-bit slot is kept, not cut to the width of the result: a 32-bit result must have
    // a zero upper half here to equal theirs.
    std::uint64_t v = (*inst)->results()[0];
    return {false, "", v};
}

// The same module in wabt, in a store of its own that lasts for this call only. `result` has to be
// the operation's result type, since it selects how the value is read; 32-bit results are widened
// with zeros.
Outcome theirs(const std::vector<std::uint8_t>& bytes, Type result) {
    namespace wi = wabt::interp;
    wabt::Features features;
    wabt::Errors errors;
    wi::ModuleDesc desc;
    // No log stream, no debug names, stop at the first error, and an error in a custom section is
    // not fatal.
    wabt::ReadBinaryOptions options(features, nullptr, false, true, false);
    if (wabt::Failed(wi::ReadBinaryInterp("diff", bytes.data(), bytes.size(), options, &errors, &desc)))
        return {true, "read", 0};
    wi::Store store(features);
    auto module = wi::Module::New(store, desc);
    wi::RefVec imports;
    wi::Trap::Ptr trap;
    auto instance = wi::Instance::Instantiate(store, module.ref(), imports, &trap);
    auto func = store.UnsafeGet<wi::Func>(instance->funcs()[0]);
    wi::Values results;
    if (wabt::Failed(func->Call(store, {}, results, &trap))) return {true, trap->message(), 0};
    switch (result) {
        case Type::I32:
            return {false, "", results[0].Get<std::uint32_t>()};
        case Type::I64:
            return {false, "", results[0].Get<std::uint64_t>()};
        case Type::F32:
            // Bits instead of a float: compared as floats, a NaN would not equal itself and 0.0
            // would equal -0.0.
            return {false, "", std::bit_cast<std::uint32_t>(results[0].Get<float>())};
        default:
            return {false, "", std::bit_cast<std::uint64_t>(results[0].Get<double>())};
    }
}

// Operands as raw bits, those of 32-bit types in the low half, as push_const expects them. The
// position in the list matters too, since compare_operations chooses its pairs by index.
std::vector<std::uint64_t> edges(Type t) {
    switch (t) {
        case Type::I32:
            // 0 as a divisor traps, and 0x80000000 divided by 0xFFFFFFFF, that is -1, is the
            // signed overflow. 33 is past the width, so as a shift count it has to act as 1; 65
            // does the same for i64.
            return {0, 1, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 33};
        case Type::I64:
            return {0, 1, ~0ull, 0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull, 65};
        case Type::F32: {
            std::vector<std::uint64_t> out;
            // Several of these sit at the limits of the conversions to integers: 2^31 and 2^32 are
            // the first floats too large for a signed and an unsigned i32, -2147483904 is the next
            // float below -2^31, and 9.3e18 lies just above 2^63.
            for (float f : {0.0f, -0.0f, 2.5f, -1.5f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min(), 2147483648.0f, 4294967296.0f,
                            -2147483904.0f, 9.3e18f})
                out.push_back(std::bit_cast<std::uint32_t>(f));
            return out;
        }
        default: {
            std::vector<std::uint64_t> out;
            // Doubles can carry a fraction at the 32-bit limits: 2147483647.9 and -2147483648.9
            // still truncate into the signed range, and 4294967295.5 into the unsigned one.
            // -9223372036854777856 is the next double below -2^63. When demoted, 3.4028235e38
            // rounds to the largest float and -1e300 becomes minus infinity.
            for (double f :
                 {0.0, -0.0, 2.5, -1.5, std::numeric_limits<double>::quiet_NaN(),
                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                  std::numeric_limits<double>::denorm_min(), 2147483647.9, -2147483648.9, 4294967295.5,
                  9223372036854775808.0, -9223372036854777856.0, 1.8446744073709552e19, 3.4028235e38, -1e300})
                out.push_back(std::bit_cast<std::uint64_t>(f));
            return out;
        }
    }
}

// Goes by position in wabt's Opcode enum, in two runs: the plain numeric operations and the
// saturating truncations. Memory and control operations stay out, as module_for supplies nothing
// but constants.
bool numeric(Opcode op) {
    const auto e = static_cast<Opcode::Enum>(op);
    return (e >= Opcode::I32Eqz && e <= Opcode::I64Extend32S) ||
           (e >= Opcode::I32TruncSatF32S && e <= Opcode::I64TruncSatF64U);
}

// Every numeric operation whose first operand is of type `first`; the number of cases compared.
std::size_t compare_operations(Type first) {
    std::size_t cases = 0;
    for (std::uint32_t e = 0; e < Opcode::Invalid; ++e) {
        const Opcode op(static_cast<Opcode::Enum>(e));
        // The first operand decides the test, so a conversion runs with its source type:
        // i32.trunc_f64_s belongs to the F64 test.
        if (!numeric(op) || op.GetParamType1() != first) continue;
        // The table lists the float unary operations with a second operand of their own type.
        const bool float_unary =
            (e >= Opcode::F32Abs && e <= Opcode::F32Sqrt) || (e >= Opcode::F64Abs && e <= Opcode::F64Sqrt);
        // An operation of one operand gets a single placeholder as its b value, so that the inner
        // loop runs once; the placeholder is not pushed.
        const int arity = op.GetParamType2() == Type::Void || float_unary ? 1 : 2;
        const auto a_values = edges(op.GetParamType1());
        const auto b_values = arity == 2 ? edges(op.GetParamType2()) : std::vector<std::uint64_t>{0};
        for (std::size_t i = 0; i < a_values.size(); ++i) {
            // Of the 36 pairs of six integer edges, 12 remain. Among them are indices 3 and 2, the
            // smallest value by -1, and 5 and 0, 33 by zero, so both traps of signed division are
            // reached. Reordering the edges changes which pairs are run.
            for (std::size_t j = 0; j < b_values.size(); ++j) {
                // Binary operations take a diagonal band of pairs: enough for every edge against every other
                // kind of edge, without the whole square.
                if (arity == 2 && (i + j) % 5 != 0 && i != j) continue;
                std::vector<std::uint64_t> operands = {a_values[i]};
                if (arity == 2) operands.push_back(b_values[j]);
                const auto bytes = module_for(op, operands);
                const Outcome a = ours(bytes);
                const Outcome b = theirs(bytes, op.GetResultType());
                ++cases;
                EXPECT_EQ(a.trapped, b.trapped)
                    << op.GetName() << " " << i << " " << j << " ours: " << a.trap << " theirs: " << b.trap;
                // The texts must match word for word here, without the mapping of trap_of_peer. If
                // only one side trapped, its 0 is set against the other's bits, after the check
                // above has already failed.
                if (a.trapped && b.trapped) {
                    EXPECT_EQ(a.trap, b.trap) << op.GetName() << " " << i << " " << j;
                } else {
                    EXPECT_EQ(a.bits, b.bits) << op.GetName() << " " << i << " " << j;
                }
            }
        }
    }
    return cases;
}

// Four cases of one test, so that they run side by side.
TEST(WasmDiff, I32OperationsMatchTheReferenceInterpreter) {
    // A floor, not the exact count: should the filter stop matching operations, the loop would
    // compare nothing and otherwise pass.
    EXPECT_GT(compare_operations(Type::I32), 100u);
}
TEST(WasmDiff, I64OperationsMatchTheReferenceInterpreter) {
    EXPECT_GT(compare_operations(Type::I64), 100u);
}
TEST(WasmDiff, F32OperationsMatchTheReferenceInterpreter) {
    EXPECT_GT(compare_operations(Type::F32), 100u);
}
TEST(WasmDiff, F64OperationsMatchTheReferenceInterpreter) {
    EXPECT_GT(compare_operations(Type::F64), 100u);
}

// The kind of a trap of wabt's interpreter, whose texts differ from ours.
Trap trap_of_peer(std::string_view message) {
    struct Text {
        std::string_view prefix;
        Trap trap;
    };
    static constexpr Text kTexts[] = {
        {"uninitialized table element", Trap::uninitialized_element},
        {"undefined table index", Trap::table_out_of_bounds},
        {"out of bounds table access", Trap::table_out_of_bounds},
        {"indirect call signature mismatch", Trap::indirect_call_mismatch},
        {"out of bounds memory access", Trap::memory_out_of_bounds},
        {"unreachable executed", Trap::unreachable},
        {"integer divide by zero", Trap::integer_divide_by_zero},
        {"integer overflow", Trap::integer_overflow},
        {"invalid conversion to integer", Trap::invalid_conversion},
        {"call stack exhausted", Trap::call_stack_exhausted},
    };
    // Only the start of the message is compared, so details after the fixed words do not matter. A
    // message shorter than a prefix simply does not match.
    for (const Text& t : kTexts) {
        if (message.substr(0, t.prefix.size()) == t.prefix) return t.trap;
    }
    // An unknown text maps to no trap, which fails the caller's comparison whenever our engine did
    // report one.
    return Trap::none;
}

// Each export of a program module, called on the same inputs by both engines: the same result or the same
// trap, the state (memory, globals, tables) carried from call to call alike. `host` serves our imports,
// `imports` makes theirs in their store; the number of calls compared.
template <typename MakeImports>
std::size_t compare_programs(const std::vector<std::uint8_t>& bytes, HostImports* host,
                             MakeImports imports_in) {
    namespace wi = wabt::interp;
    auto m = compile_module(bytes.data(), bytes.size());
    EXPECT_TRUE(m) << (m ? "" : m.error());
    if (!m) return 0;
    auto ours = Instance::create(*m, ExecLimits{}, host, 1u << 30);
    EXPECT_TRUE(ours);
    if (!ours) return 0;

    wabt::Features features;
    wabt::Errors errors;
    wi::ModuleDesc desc;
    wabt::ReadBinaryOptions options(features, nullptr, false, true, false);
    EXPECT_TRUE(wabt::Succeeded(
        wi::ReadBinaryInterp("programs", bytes.data(), bytes.size(), options, &errors, &desc)));
    wi::Store store(features);
    auto module = wi::Module::New(store, desc);
    // Called once the store exists, because the imports are made inside it. Their order in the
    // vector has to be the order in which the module declares its imports.
    const wi::RefVec imports = imports_in(store);
    wi::Trap::Ptr trap;
    auto theirs = wi::Instance::Instantiate(store, module.ref(), imports, &trap);
    EXPECT_TRUE(theirs);
    // Returning 0 on a failed setup also misses the caller's minimum.
    if (!theirs) return 0;

    std::size_t calls = 0;
    // The description and the instance list exports in the same order, so one index serves both of
    // theirs; ours is looked up by name.
    for (std::size_t e = 0; e < desc.exports.size(); ++e) {
        const std::string& name = desc.exports[e].type.name;
        const Export* ex = m->find_export(name);
        EXPECT_TRUE(ex) << name;
        if (!ex) return calls;
        // Every export has to be a function from one i32 to one i32: UnsafeGet does not check the
        // kind, and the first result is read as an i32 below.
        auto func = store.UnsafeGet<wi::Func>(theirs->exports()[e]);
        // Small values vary the low bits and the alignment. 70000 lies past a single 65536-byte
        // page, and 0x80000000 is both the smallest signed value and an address far out of range.
        // The order is part of the test, as each call sees the memory left by those before,
        // trapped ones included.
        for (std::uint32_t x : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 200u, 70000u, 0x80000000u}) {
            const std::uint64_t arg = x;
            const auto st = (*ours)->call(ex->index, std::span<const std::uint64_t>(&arg, 1));
            wi::Values results;
            wi::Trap::Ptr their_trap;
            const bool their_ok =
                wabt::Succeeded(func->Call(store, {wi::Value::Make(x)}, results, &their_trap));
            ++calls;
            // their_trap is set only when their call failed, hence the condition before its
            // message is read.
            EXPECT_EQ(st == Instance::Status::returned, their_ok)
                << name << "(" << x << ") ours: " << trap_text((*ours)->trap())
                << " theirs: " << (their_ok ? std::string("returned") : their_trap->message());
            // Values are compared only if both returned, trap kinds whenever theirs trapped. A
            // trap of ours alone is reported by the check above.
            if (their_ok && st == Instance::Status::returned) {
                EXPECT_EQ(static_cast<std::uint32_t>((*ours)->results()[0]), results[0].Get<std::uint32_t>())
                    << name << "(" << x << ")";
            } else if (!their_ok) {
                EXPECT_EQ((*ours)->trap(), trap_of_peer(their_trap->message()))
                    << name << "(" << x << ") " << their_trap->message();
            }
        }
    }
    return calls;
}

// A file that cannot be opened gives an empty vector rather than an error here, so the failure
// shows up later, in the caller.
std::vector<std::uint8_t> fixture(const std::string& file) {
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns module text into binary with wabt's parser and writer. A parse error fails the expectation
// with its first message and gives an empty vector, which the caller has to check.
std::vector<std::uint8_t> wat(const std::string& text) {
    wabt::Errors errors;
    wabt::Features features;
    auto lexer = wabt::WastLexer::CreateBufferLexer("fused.wat", text.data(), text.size(), &errors);
    std::unique_ptr<wabt::Module> module;
    wabt::WastParseOptions parse_options(features);
    EXPECT_TRUE(wabt::Succeeded(wabt::ParseWatModule(lexer.get(), &module, &errors, &parse_options)))
        << (errors.empty() ? std::string() : errors[0].message);
    if (!module) return {};
    wabt::MemoryStream stream;
    EXPECT_TRUE(wabt::Succeeded(wabt::WriteBinaryModule(&stream, module.get(), wabt::WriteBinaryOptions())));
    return stream.output_buffer().data;
}

// Replaces every occurrence, resuming after the inserted text, so that a `to` which contains
// `from` is not expanded again. `from` must not be empty, or the search would match at each step
// and the loop would not end.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each i32 operation with its operands from locals, constants and the stack and its result pushed or set,
// and each comparison also as the test of a br_if, an if and a loop's first instruction: the shapes that
// run as one fused operation, in functions both engines run.
std::string fused_forms_module() {
    // Each result is folded in as three times $r plus $s, so a wrong value or a swapped order
    // shows in the end. With i32.add and x = 1, $b is 4, $r and $s are both 5, and the first fold
    // gives 20. The later mask 0x8000000f keeps addresses within 0 to 15 but lets the top bit
    // through, so input 0x80000000 traps at the first load, after the store at 16 has been made.
    const std::string binary = R"(
  (func (export "OP") (param $x i32) (result i32) (local $b i32) (local $r i32) (local $s i32)
    (local.set $b (i32.sub (i32.mul (local.get $x) (i32.const 7)) (i32.const 3)))
    (local.set $r (i32.add (OP (local.get $x) (local.get $b)) (local.get $r)))
    (local.set $s (OP (local.get $x) (local.get $b)))
    (local.set $r (i32.add (i32.mul (local.get $r) (i32.const 3)) (local.get $s)))
    (local.set $r (i32.add (OP (local.get $x) (i32.const 0x80000000)) (local.get $r)))
    (local.set $s (i32.add (local.get $s) (OP (local.get $x) (i32.const 31))))
    (local.set $r (i32.add (i32.mul (local.get $r) (i32.const 3)) (local.get $s)))
    (local.set $s (OP (local.get $x) (i32.const -1)))
    (local.set $r (i32.xor (local.get $r) (OP (i32.mul (local.get $x) (i32.const 3)) (local.get $b))))
    (local.set $r (i32.add (i32.mul (local.get $r) (i32.const 3)) (local.get $s)))
    (local.set $s (OP (i32.mul (local.get $x) (i32.const 3)) (local.get $b)))
    (local.set $r (i32.add (i32.mul (local.get $r) (i32.const 3)) (local.get $s)))
    (local.set $s (OP (i32.mul (local.get $x) (local.get $b)) (i32.const 1)))
    (local.set $r (i32.add (i32.mul (local.get $r) (i32.const 3)) (local.get $s)))
    (local.set $s (OP (i32.mul (local.get $x) (i32.const 5)) (i32.add (local.get $b) (i32.const 1))))
    (local.set $r (i32.add (local.get $r) (OP (i32.mul (local.get $x) (i32.const 5)) (i32.add (local.get $b) (i32.const 1)))))
    (i32.store offset=16 (i32.const 0) (i32.mul (local.get $x) (i32.const 0x9e3779b1)))
    (local.set $x (i32.and (local.get $x) (i32.const 0x8000000f)))
    (local.set $s (OP (local.get $b) (i32.load8_u offset=16 (local.get $x))))
    (local.set $r (i32.add (i32.mul (local.get $r) (i32.const 3)) (local.get $s)))
    (local.set $s (OP (local.get $b) (i32.eqz (i32.load16_s offset=16 (local.get $x)))))
    (local.set $r (i32.add (i32.mul (local.get $r) (i32.const 3)) (local.get $s)))
    (local.set $r (i32.xor (OP (local.get $r) (i32.load offset=15 (local.get $x))) (local.get $s)))
    (i32.add (local.get $r) (local.get $s)))
)";
    // Each test adds its own power of two, so $r tells which branches were taken: for eq and x =
    // 1, $b is 4 and the sum is 1 + 2 + 4 + 32 = 39. These stay below 128, the factor of the first
    // loop's count. Every loop has a second bound (40, 30000, 60000, 40) that ends it even if the
    // operation under test never does.
    const std::string compare = R"(
  (func (export "br_OP") (param $x i32) (result i32) (local $b i32) (local $r i32) (local $i i32)
    (local.set $b (i32.sub (i32.mul (local.get $x) (i32.const 7)) (i32.const 3)))
    (block $t (br_if $t (OP (i32.mul (local.get $x) (i32.const 3)) (i32.add (local.get $b) (i32.const 1))))
      (local.set $r (i32.add (local.get $r) (i32.const 1))))
    (block $t (br_if $t (OP (local.get $x) (local.get $b))) (local.set $r (i32.add (local.get $r) (i32.const 2))))
    (block $t (br_if $t (OP (local.get $x) (i32.const 5))) (local.set $r (i32.add (local.get $r) (i32.const 4))))
    (if (OP (i32.mul (local.get $x) (i32.const 3)) (i32.add (local.get $b) (i32.const 1)))
      (then (local.set $r (i32.add (local.get $r) (i32.const 8)))))
    (if (OP (local.get $x) (local.get $b))
      (then (local.set $r (i32.add (local.get $r) (i32.const 16))))
      (else (local.set $r (i32.add (local.get $r) (i32.const 32)))))
    (if (OP (local.get $x) (i32.const 200)) (then (local.set $r (i32.add (local.get $r) (i32.const 64)))))
    (local.set $b (i32.and (local.get $x) (i32.const 15)))
    (block $done
      (loop $l
        (br_if $done (OP (local.get $i) (local.get $b)))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br_if $done (i32.ge_u (local.get $i) (i32.const 40)))
        (br $l)))
    (local.set $r (i32.add (local.get $r) (i32.mul (local.get $i) (i32.const 128))))
    (local.set $i (local.get $x))
    (block $done
      (loop $l
        (br_if $done (i32.gt_u (local.get $r) (i32.const 30000)))
        (local.set $r (i32.add (local.get $r) (i32.const 100)))
        (local.set $i (i32.add (local.get $i) (i32.const 3)))
        (br_if $l (OP (local.get $i) (local.get $b)))))
    (block $done
      (loop $l
        (br_if $done (i32.gt_u (local.get $r) (i32.const 60000)))
        (local.set $r (i32.add (local.get $r) (i32.const 99)))
        (local.set $i (i32.add (local.get $i) (i32.const -7)))
        (br_if $l (OP (local.get $i) (i32.const 50)))))
    (local.set $r (i32.add (local.get $r) (i32.mul (local.get $i) (i32.const 64))))
    (local.set $i (i32.const -3))
    (block $done
      (loop $l
        (br_if $done (OP (local.get $i) (i32.const 4)))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br_if $done (i32.ge_s (local.get $i) (i32.const 40)))
        (br $l)))
    (i32.add (local.get $r) (i32.mul (local.get $i) (i32.const 8192))))
)";
    // Loops that fill memory at a stepping local (run in one go), their bound and step a local or a
    // constant, the value stored a constant or a local of each width; then a sum of what they wrote. The
    // second function's loop runs past the memory's end unless its test stops it first.
    const std::string fill = R"(
  (func (export "fill_OP") (param $x i32) (result i32) (local $j i32) (local $n i32) (local $s i32)
    (local $w i64) (local $h i32)
    (local.set $j (i32.and (local.get $x) (i32.const 0x8000fff0)))
    (local.set $n (i32.add (local.get $j) (i32.const 300)))
    (local.set $s (i32.add (i32.and (local.get $x) (i32.const 7)) (i32.const 1)))
    (local.set $w (i64.mul (i64.extend_i32_u (local.get $x)) (i64.const 0x9e3779b97f4a7c15)))
    (block $done
      (loop $l
        (br_if $done (OP (local.get $j) (local.get $n)))
        (i32.store8 offset=1 (local.get $j) (i32.const 0x1ff))
        (local.set $j (i32.add (local.get $j) (local.get $s)))
        (br $l)))
    (block $done
      (loop $l
        (br_if $done (OP (local.get $j) (i32.const 900)))
        (i32.store16 offset=3 (local.get $j) (local.get $x))
        (local.set $j (i32.add (local.get $j) (i32.const 5)))
        (br $l)))
    (local.set $n (i32.add (local.get $j) (i32.const 200)))
    (block $done
      (loop $l
        (br_if $done (OP (local.get $j) (local.get $n)))
        (i64.store (local.get $j) (local.get $w))
        (local.set $j (i32.add (local.get $j) (i32.const 9)))
        (br $l)))
    (local.set $n (i32.const 0))
    (block $done
      (loop $l
        (br_if $done (i32.ge_u (local.get $n) (i32.const 6000)))
        (local.set $h (i32.add (i32.mul (local.get $h) (i32.const 31)) (i32.load (local.get $n))))
        (local.set $n (i32.add (local.get $n) (i32.const 4)))
        (br $l)))
    (i32.add (local.get $h) (local.get $j)))
  (func (export "fill_end_OP") (param $x i32) (result i32) (local $j i32)
    (local.set $j (i32.sub (i32.const 65500) (i32.and (local.get $x) (i32.const 3))))
    (block $done
      (loop $l
        (br_if $done (OP (local.get $j) (i32.const 0x10000)))
        (i32.store (local.get $j) (i32.const 0x01020304))
        (local.set $j (i32.add (local.get $j) (i32.const 3)))
        (br $l)))
    (i32.add (local.get $j) (i32.load (i32.const 65532))))
)";
    // Loads at a local's address and at one computed, their values as an i32; the largest input traps past
    // the memory's end.
    const auto load = [](const std::string& op, const std::string& pre, const std::string& post) {
        // The stored bytes, FF at address 8 up to 88 at 15, all have their top bit set, so a sign
        // extension differs from a zero extension. For i32.load8_u and x = 5 the first load reads
        // address 8, 255, and the second address 10, 221, giving 476. The first address is masked
        // to 15 and stays in range; the second keeps the top bit and can trap.
        return "(func (export \"" + op + "\") (param $x i32) (result i32) (local $r i32)\n" +
               "  (i64.store (i32.const 8) (i64.const 0x8899aabbccddeeff))\n" + "  (local.set $r " + pre +
               "(" + op + " offset=3 (i32.and (local.get $x) (i32.const 15)))" + post + ")\n" +
               "  (local.set $x (i32.and (local.get $x) (i32.const 0x8000000f)))\n" +
               "  (i32.add (local.get $r) " + pre + "(" + op + " offset=5 (local.get $x))" + post + "))\n";
    };
    // One page of 65536 bytes, shared by all the functions, so what one writes is there for the
    // next.
    std::string text = "(module (memory 1)";
    // None of these operators traps by itself, so in this template a trap can come only from the
    // loads.
    for (const char* op : {"add", "sub", "mul", "and", "or", "xor", "shl", "shr_s", "shr_u", "eq", "ne",
                           "lt_s", "lt_u", "gt_s", "gt_u", "le_s", "le_u", "ge_s", "ge_u"})
        text += replaced(binary, "OP", std::string("i32.") + op);
    // The export name is replaced first, giving br_eq; the second pass then turns the remaining
    // placeholders into i32.eq.
    for (const char* op : {"eq", "ne", "lt_s", "lt_u", "gt_s", "gt_u", "le_s", "le_u", "ge_s", "ge_u"})
        text += replaced(replaced(compare, "br_OP", std::string("br_") + op), "OP", std::string("i32.") + op);
    // A fill that traps must leave the same bytes behind as storing one at a time. Under eq with x
    // = 200 the second loop starts at 492, steps by 5 past 900 without hitting it, and stores on
    // until it traps. In fill_end with x = 0 under ge_u, 65530 is the last 4-byte store that fits;
    // the next, at 65533, would end at 65537.
    for (const char* op : {"eq", "ne", "lt_s", "lt_u", "gt_s", "gt_u", "le_s", "le_u", "ge_s", "ge_u"})
        text += replaced(replaced(fill, "_OP", std::string("_") + op), "OP", std::string("i32.") + op);
    for (const char* op : {"i32.load", "i32.load8_s", "i32.load8_u", "i32.load16_s", "i32.load16_u"})
        text += load(op, "", "");
    // `pre` and `post` wrap the load so that the function still returns an i32; the parentheses
    // opened in one have to be closed in the other.
    for (const char* op : {"i64.load", "i64.load8_s", "i64.load8_u", "i64.load16_s", "i64.load16_u",
                           "i64.load32_s", "i64.load32_u"})
        text += load(op, "(i32.wrap_i64 ", ")");
    text += load("f32.load", "(i32.reinterpret_f32 ", ")");
    text += load("f64.load", "(i32.wrap_i64 (i64.reinterpret_f64 ", "))");
    // Stores at a local's address of a constant and of a local, the constant first and then the local first,
    // so that each traps in its turn past the end.
    const std::string stores = R"(
  (func (export "NAME") (param $x i32) (result i32) (local $w i64) (local $f f32) (local $d f64)
    (local.set $w (i64.load offset=1 (i32.and (local.get $x) (i32.const 0x8000000f))))
    (local.set $f (f32.reinterpret_i32 (i32.wrap_i64 (local.get $w))))
    (local.set $d (f64.reinterpret_i64 (local.get $w)))
    FIRST
    SECOND
    (i32.store16 offset=2 (local.get $x) (i32.const 0x12345))
    (i32.store offset=4 (local.get $x) (local.get $x))
    (f32.store offset=8 (local.get $x) (local.get $f))
    (f64.store offset=12 (local.get $x) (local.get $d))
    (i64.store8 offset=20 (local.get $x) (local.get $w))
    (i64.store16 offset=21 (local.get $x) (local.get $w))
    (i64.store32 offset=23 (local.get $x) (local.get $w))
    (i32.wrap_i64 (i64.add (i64.load8_s (local.get $x))
      (i64.add (i64.load offset=4 (local.get $x)) (i64.load offset=16 (local.get $x))))))
)";
    const std::string by_constant = "(i32.store8 (local.get $x) (i32.const 0x1ff))";
    const std::string by_local = "(i64.store offset=1 (local.get $x) (local.get $w))";
    // Input 70000 is what reaches the store in first place: masked with 0x8000000f it is 0, so the
    // opening load succeeds, and then the store at 70000 traps. 0x80000000 traps at that load
    // already. Swapping the two stores gives each its turn to be the one that traps.
    text += replaced(replaced(replaced(stores, "NAME", "stores"), "FIRST", by_constant), "SECOND", by_local);
    text +=
        replaced(replaced(replaced(stores, "NAME", "stores_wide"), "FIRST", by_local), "SECOND", by_constant);
    // eqz takes one operand and does not fit the templates above. Inputs 0, 1, 2 and 3 give 2, 3,
    // 0 and 1, so each of the two tests is seen both taken and not taken.
    text += R"(
  (func (export "eqz") (param $x i32) (result i32) (local $r i32)
    (block $t (br_if $t (i32.eqz (i32.and (local.get $x) (i32.const 1)))) (local.set $r (i32.const 1)))
    (if (i32.eqz (i32.and (local.get $x) (i32.const 2))) (then (local.set $r (i32.add (local.get $r) (i32.const 2)))))
    (local.get $r))
)";
    return text + ")";
}

TEST(WasmDiff, FusedOperationsMatchTheReferenceInterpreter) {
    const auto bytes = wat(fused_forms_module());
    // Stops here if the text did not parse; wat has already reported why.
    ASSERT_FALSE(bytes.empty());
    // The module has 66 exports, each called with 10 inputs, so 660 calls are expected; trapped
    // calls count as well.
    EXPECT_GT(compare_programs(bytes, nullptr, [](wabt::interp::Store&) { return wabt::interp::RefVec{}; }),
              300u);
}

TEST(WasmDiff, ProgramsMatchTheReferenceInterpreter) {
    EXPECT_GT(compare_programs(fixture("programs.wasm"), nullptr,
                               [](wabt::interp::Store&) { return wabt::interp::RefVec{}; }),
              100u);
}

// The imports of host_programs.wat alike for both engines: `twice` answers twice its argument, `note` adds
// its argument to a sum.
class TwiceAndNote final : public HostImports {
  public:
    // Import 0 is `twice` and any other index is `note`, matching the order of the vector given to
    // wabt in the test below. For `note` the result is left untouched.
    HostAction call(Instance&, std::uint32_t import, const std::uint64_t* args,
                    std::uint64_t& result) override {
        const auto x = static_cast<std::uint32_t>(args[0]);
        if (import == 0)
            result = x * 2u;
        else
            sum += x;
        return HostAction::done;
    }
    // Wraps modulo 2^32, as their_sum does, so the two stay comparable however many large inputs
    // are added.
    std::uint32_t sum = 0;
};

// Host calls whose result is kept, dropped, or absent with a drop taking the value below.
TEST(WasmDiff, HostCallsMatchTheReferenceInterpreter) {
    namespace wi = wabt::interp;
    TwiceAndNote host;
    // Captured by reference in the `note` callback, so it has to outlive compare_programs, during
    // which the calls are made.
    std::uint32_t their_sum = 0;
    const std::size_t calls = compare_programs(fixture("host_programs.wasm"), &host, [&](wi::Store& store) {
        auto twice =
            wi::HostFunc::New(store, wi::FuncType({Type::I32}, {Type::I32}),
                              [](wi::Thread&, const wi::Values& params, wi::Values& results, wi::Trap::Ptr*) {
                                  results.resize(1);
                                  results[0] = wi::Value::Make(params[0].Get<std::uint32_t>() * 2u);
                                  return wabt::Result::Ok;
                              });
        auto note =
            wi::HostFunc::New(store, wi::FuncType({Type::I32}, {}),
                              [&](wi::Thread&, const wi::Values& params, wi::Values&, wi::Trap::Ptr*) {
                                  their_sum += params[0].Get<std::uint32_t>();
                                  return wabt::Result::Ok;
                              });
        // Same order as the indices in TwiceAndNote::call: `twice` first, then `note`.
        return wi::RefVec{twice.ref(), note.ref()};
    });
    EXPECT_GT(calls, 20u);
    // `note` returns nothing, so a lost, repeated or wrong call to it might not show in any
    // result; the sums reveal it. The check that follows rules out agreement at zero because
    // `note` was never reached.
    EXPECT_EQ(host.sum, their_sum);
    EXPECT_GT(host.sum, 0u);
}

}  // namespace
}  // namespace brendosta::plugin::wasm
