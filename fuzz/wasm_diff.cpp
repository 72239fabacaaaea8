// Straight-line numeric functions made from the input by a small grammar (constants and operations that fit
// the operand stack, every value left returned), run by our executor and by wabt's interpreter: the same
// results to the bit, or the same trap. Running out of fuel is allowed only in ours.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wabt/binary-reader.h>
#include <wabt/interp/binary-reader-interp.h>
#include <wabt/interp/interp.h>
#include <wabt/opcode.h>

#include "fuzz/fuzz_check.h"
#include "plugin/wasm_exec.h"
#include "plugin/wasm_module.h"

using namespace brendosta::plugin;
using wabt::Opcode;
using wabt::Type;

namespace {

// Checks one WebAssembly engine against another on a module generated from the input. The
// generator appends instructions to body and mirrors their effect on the operand types in stack,
// so the code is valid as it grows and the types left over become the function's results. The body
// is then wrapped in sections and handed to both engines as the same bytes. Each run is reduced to
// an Outcome, a trap text or the raw result bits, and the two are compared.
void leb_u(std::vector<std::uint8_t>& out, std::uint64_t v) {
    // The body runs before the test, so 0 still gives one byte. 300 gives 0xAC 0x02: the low seven
    // bits 0x2C with the continuation bit, then 2.
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    } while (v);
}
// Signed LEB128 ends once the rest is pure sign and bit 6 of the last group agrees with it. 64
// becomes 0xC0 0x00, because 0x40 alone would read back as -64; -1 is the single byte 0x7F.
void leb_s(std::vector<std::uint8_t>& out, std::int64_t v) {
    while (true) {
        const std::uint8_t b = v & 0x7F;
        // The shift keeps the sign, so a negative value settles at -1, which the end test looks
        // for.
        v >>= 7;
        if ((v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40))) {
            out.push_back(b);
            return;
        }
        out.push_back(b | 0x80);
    }
}
// Falls back to the code of i32, the one number type not named here.
std::uint8_t type_byte(Type t) {
    return t == Type::I64 ? 0x7E : t == Type::F32 ? 0x7D : t == Type::F64 ? 0x7C : 0x7F;
}

// arity is the number of operands taken off the stack, 1 or 2.
struct Operation {
    Opcode op;
    int arity;
};

// Built on first use and then shared by all inputs. Its order decides which input bytes select
// which operation, so a change to it gives saved inputs another meaning.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops = [] {
        std::vector<Operation> out;
        for (std::uint32_t e = 0; e < Opcode::Invalid; ++e) {
            const auto en = static_cast<Opcode::Enum>(e);
            // Two ranges of wabt's opcode enum: the plain numeric operations and the saturating
            // truncations. Memory, control and variable instructions stay out, so a body needs no
            // memory, locals or branches.
            const bool numeric = (en >= Opcode::I32Eqz && en <= Opcode::I64Extend32S) ||
                                 (en >= Opcode::I32TruncSatF32S && en <= Opcode::I64TruncSatF64U);
            if (!numeric) continue;
            const Opcode op(en);
            // Abs through sqrt take a single operand, so they are counted as unary whatever
            // GetParamType2 gives for them.
            const bool float_unary = (en >= Opcode::F32Abs && en <= Opcode::F32Sqrt) ||
                                     (en >= Opcode::F64Abs && en <= Opcode::F64Sqrt);
            out.push_back({op, op.GetParamType2() == Type::Void || float_unary ? 1 : 2});
        }
        return out;
    }();
    return ops;
}

// bits has one 64-bit entry per result and stays empty after a trap. Comparing bits rather than
// numbers tells -0 from 0 and lets equal NaNs match.
struct Outcome {
    bool trapped = false;
    std::string trap;
    std::vector<std::uint64_t> bits;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    // Past the end it gives zeros, so a constant cut short by the input is still complete.
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    std::vector<Type> stack;
    // The leading zero says that the function declares no locals.
    std::vector<std::uint8_t> body = {0x00};
    for (int step = 0; step < 64 && at < size; ++step) {
        const std::uint8_t b = next();
        // An empty stack forces a constant, since no operation would find an operand. The low two
        // bits choose the type: 0x02 makes an f32.
        if (b < 0x50 || stack.empty()) {
            static const Type kTypes[] = {Type::I32, Type::I64, Type::F32, Type::F64};
            const Type t = kTypes[b & 3];
            // Eight bytes are used whatever the type, lowest first; the 32-bit types keep the low
            // four.
            std::uint64_t v = 0;
            for (int i = 0; i < 8; ++i)
                v |= std::uint64_t{next()} << (8 * i);
            if (t == Type::I32) {
                body.push_back(0x41);
                // Going through int32 extends the sign: 0xFFFFFFFF is written as -1, as the signed
                // encoding of an i32 requires.
                leb_s(body, static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
            } else if (t == Type::I64) {
                body.push_back(0x42);
                leb_s(body, static_cast<std::int64_t>(v));
            } else {
                // Floats go in as raw bits, lowest byte first, so a NaN reaches both engines with
                // its payload intact.
                body.push_back(t == Type::F32 ? 0x43 : 0x44);
                for (int i = 0; i < (t == Type::F32 ? 4 : 8); ++i)
                    body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
            // The cap bounds the number of results. A constant over it must be dropped in the body
            // too, or stack would no longer match what the code leaves.
            if (stack.size() < 16) {
                stack.push_back(t);
            } else {
                body.push_back(0x1A);  // drop what does not fit
            }
            continue;
        }
        const auto& ops = operations();
        const Operation& o = ops[(std::size_t{b} * 256 + next()) % ops.size()];
        // An operation that does not fit is skipped with its bytes used up. This size test has to
        // precede the type tests, which index from the top of the stack.
        if (stack.size() < static_cast<std::size_t>(o.arity)) continue;
        if (o.arity == 2 &&
            (stack[stack.size() - 2] != o.op.GetParamType1() || stack.back() != o.op.GetParamType2()))
            continue;
        if (o.arity == 1 && stack.back() != o.op.GetParamType1()) continue;
        stack.resize(stack.size() - o.arity);
        stack.push_back(o.op.GetResultType());
        // The saturating truncations are a prefix byte followed by a LEB128 code; the others are
        // one byte.
        if (o.op.HasPrefix()) {
            body.push_back(o.op.GetPrefix());
            leb_u(body, o.op.GetCode());
        } else {
            body.push_back(static_cast<std::uint8_t>(o.op.GetCode()));
        }
    }
    body.push_back(0x0B);

    std::vector<std::uint8_t> m = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
    // One function type without parameters; its results are the types left on the stack, bottom
    // first.
    std::vector<std::uint8_t> type = {0x01, 0x60, 0x00};
    leb_u(type, stack.size());
    for (Type t : stack)
        type.push_back(type_byte(t));
    // Each section is its id, its byte length and its contents, so the contents are built apart to
    // know their length first.
    m.push_back(0x01);
    leb_u(m, type.size());
    m.insert(m.end(), type.begin(), type.end());
    // The function section: two bytes long, one function, of type 0.
    m.insert(m.end(), {0x03, 0x02, 0x01, 0x00});
    // One body, preceded by its own length inside the section.
    std::vector<std::uint8_t> code = {0x01};
    leb_u(code, body.size());
    code.insert(code.end(), body.begin(), body.end());
    m.push_back(0x0A);
    leb_u(m, code.size());
    m.insert(m.end(), code.begin(), code.end());

    // The made module, for a look with the usual tools.
    if (const char* dump = std::getenv("WASM_DIFF_DUMP")) {
        // Written before either engine runs, so the module is there even if one of them crashes.
        if (std::FILE* f = std::fopen(dump, "wb")) {
            std::fwrite(m.data(), 1, m.size(), f);
            std::fclose(f);
        }
    }
    Outcome ours;
    {
        auto module = wasm::compile_module(m.data(), m.size());
        FUZZ_CHECK(module.has_value(), "a made module compiles");
        auto inst = wasm::Instance::create(*module, wasm::ExecLimits{}, nullptr, 1000000);
        FUZZ_CHECK(inst.has_value(), "a made module instantiates");
        if ((*inst)->call(0, {}) == wasm::Instance::Status::returned) {
            ours.bits.assign((*inst)->results().begin(), (*inst)->results().end());
        } else {
            ours.trapped = true;
            ours.trap = std::string(wasm::trap_text((*inst)->trap()));
        }
    }
    // Leaves before the reference runs, as wabt has no such budget and the trap would count as a
    // difference.
    if (ours.trapped && ours.trap == wasm::trap_text(wasm::Trap::out_of_fuel)) return 0;

    Outcome theirs;
    {
        namespace wi = wabt::interp;
        wabt::Features features;
        wabt::Errors errors;
        wi::ModuleDesc desc;
        wabt::ReadBinaryOptions options(features, nullptr, false, true, false);
        FUZZ_CHECK(wabt::Succeeded(wi::ReadBinaryInterp("diff", m.data(), m.size(), options, &errors, &desc)),
                   "the reference reads a made module");
        wi::Store store(features);
        auto module = wi::Module::New(store, desc);
        wi::RefVec imports;
        wi::Trap::Ptr trap;
        auto instance = wi::Instance::Instantiate(store, module.ref(), imports, &trap);
        auto func = store.UnsafeGet<wi::Func>(instance->funcs()[0]);
        wi::Values results;
        if (wabt::Failed(func->Call(store, {}, results, &trap))) {
            theirs.trapped = true;
            theirs.trap = trap->message();
        } else {
            // The types on the generator's stack tell how to read each result; 32-bit values are
            // widened with zeros.
            for (std::size_t i = 0; i < stack.size(); ++i) {
                switch (stack[i]) {
                    case Type::I32:
                        theirs.bits.push_back(results[i].Get<std::uint32_t>());
                        break;
                    case Type::I64:
                        theirs.bits.push_back(results[i].Get<std::uint64_t>());
                        break;
                    case Type::F32:
                        theirs.bits.push_back(std::bit_cast<std::uint32_t>(results[i].Get<float>()));
                        break;
                    default:
                        theirs.bits.push_back(std::bit_cast<std::uint64_t>(results[i].Get<double>()));
                        break;
                }
            }
        }
    }
    FUZZ_CHECK(ours.trapped == theirs.trapped, "both engines trap, or neither");
    if (ours.trapped) {
        // Compared as text, so trap_text has to word a trap exactly as wabt does.
        FUZZ_CHECK(ours.trap == theirs.trap, "both engines trap for the same reason");
    } else {
        // Prints each differing result first, because the check after it names no values.
        for (std::size_t i = 0; i < ours.bits.size(); ++i) {
            if (ours.bits[i] != theirs.bits[i]) {
                std::fprintf(stderr, "result %zu: ours %llx, theirs %llx\n", i,
                             static_cast<unsigned long long>(ours.bits[i]),
                             static_cast<unsigned long long>(theirs.bits[i]));
            }
        }
        FUZZ_CHECK(ours.bits == theirs.bits, "both engines give the same bits");
    }
    return 0;
}
