// The core rules the sandbox relies on: what a module must be to be taken (custom sections included),
// and what traps when it runs. Modules are written as text and built with wat2wasm at test time (with
// its own checks off, so that invalid ones can be written), or given as bytes.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/wasm_exec.h"
#include "plugin/wasm_module.h"

namespace brendosta::plugin::wasm {
namespace {

namespace fs = std::filesystem;

// The binary of a module text, or none when wat2wasm is missing or the text does not parse.
std::optional<std::vector<std::uint8_t>> built(const std::string& wat) {
    // Together with the process id in the directory name, this keeps two calls in one process, and
    // two test processes running at once, out of each other's directory.
    static int counter = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("pelto-wasm-rules-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the shell command below reads it.
    std::ofstream(dir / "m.wat") << wat;
    const std::string command = "wat2wasm --no-check --enable-all '" + (dir / "m.wat").string() + "' -o '" +
                                (dir / "m.wasm").string() + "' 2>/dev/null";
    // Stays empty unless wat2wasm exits with 0; the tests take an empty result as a reason to
    // skip, not to fail.
    std::optional<std::vector<std::uint8_t>> out;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(dir / "m.wasm", std::ios::binary);
        // istreambuf_iterator hands over raw bytes, where istream_iterator would drop those that
        // look like white space.
        out.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    // The module is in memory by now, so a failed removal goes into `ec` and is ignored instead of
    // being thrown into the test.
    fs::remove_all(dir, ec);
    return out;
}

const std::vector<std::uint8_t> kHeader = {0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00};

// Puts hand-written section bytes after the module header. Nothing is computed here: the caller
// writes the section's id and size itself, which is what lets a row state a size or a name length
// that doesn't match its bytes.
std::vector<std::uint8_t> with_section(std::vector<std::uint8_t> section) {
    std::vector<std::uint8_t> m = kHeader;
    m.insert(m.end(), section.begin(), section.end());
    return m;
}

TEST(WasmRules, CustomSectionsAreReadAsTheCoreRulesSay) {
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        bool taken;
    };
    // Each row's bytes are the section id 0, the section's size, the name's length, then the name
    // and the payload. In the first row, size 4 covers the length byte and three letters. In the
    // fourth, size 2 leaves room for one letter while the name claims 5. In the fifth, size 6
    // itself runs past the module, which has only two bytes left.
    const Case cases[] = {
        {"a well-formed custom section", with_section({0x00, 0x04, 0x03, 'a', 'b', 'c'}), true},
        {"a custom section with its payload", with_section({0x00, 0x05, 0x01, 'a', 1, 2, 3}), true},
        {"an empty custom section: no name at all", with_section({0x00, 0x00}), false},
        {"a name length past the section's end", with_section({0x00, 0x02, 0x05, 'a'}), false},
        {"a name length past the module's end", with_section({0x00, 0x06, 0x05, 'a'}), false},
        {"a name that isn't UTF-8", with_section({0x00, 0x03, 0x02, 0xff, 0xfe}), false},
        {"a truncated UTF-8 sequence", with_section({0x00, 0x02, 0x01, 0xc3}), false},
    };
    for (const Case& c : cases) {
        auto m = compile_module(c.bytes.data(), c.bytes.size());
        // Only whether the module is taken is compared, so the wording of a refusal can change
        // without touching this table.
        EXPECT_EQ(static_cast<bool>(m), c.taken) << c.what;
    }
}

// Each text is well formed, so it gets through wat2wasm without checks and the refusal has to come
// from compile_module. The first row is the control: it shows that a valid module passes along the
// same path.
TEST(WasmRules, ValidationRules) {
    struct Case {
        std::string what;
        std::string wat;
        bool valid;
    };
    // Some rows sit right at a limit. `br 0` in a bare function leaves the function body, so `br
    // 1` has no target; an i32 load is 4 bytes wide, so an alignment of 8 is too much; 65537 pages
    // is one over the limit. In the last row the `if` promises an i32, which its empty `else`
    // doesn't leave.
    const Case cases[] = {
        {"a plain function", "(module (func (result i32) (i32.const 1)))", true},
        {"a result of the wrong type", "(module (func (result i32) (i64.const 1)))", false},
        {"a value missing from the stack", "(module (func (result i32) (i32.add (i32.const 1))))", false},
        {"a branch past every block", "(module (func (br 1)))", false},
        {"a local that doesn't exist", "(module (func (local.set 3 (i32.const 0))))", false},
        {"a call of a function that doesn't exist", "(module (func (call 7)))", false},
        {"a store without a memory", "(module (func (i32.store (i32.const 0) (i32.const 0))))", false},
        {"an alignment past the access's width",
         "(module (memory 1) (func (drop (i32.load align=8 (i32.const 0)))))", false},
        {"a start function with parameters", "(module (func $s (param i32)) (start $s))", false},
        {"two exports of one name", "(module (func $a) (export \"x\" (func $a)) (export \"x\" (func $a)))",
         false},
        {"a write to an immutable global",
         "(module (global i32 (i32.const 0)) (func (global.set 0 (i32.const 1))))", false},
        {"a memory over 65536 pages", "(module (memory 65537))", false},
        {"a data segment's offset of the wrong type", "(module (memory 1) (data (i64.const 0) \"a\"))",
         false},
        {"an else without its if's type",
         "(module (func (result i32) (if (result i32) (i32.const 1) (then (i32.const 1)) (else))))", false},
    };
    for (const Case& c : cases) {
        auto bytes = built(c.wat);
        // GTEST_SKIP returns from the whole test, so without the tool it stops at the first row
        // instead of failing each of them.
        if (!bytes) GTEST_SKIP() << "wat2wasm isn't there";
        auto m = compile_module(bytes->data(), bytes->size());
        // The error is read only when there is no module, since an accepted one has no error to
        // print.
        EXPECT_EQ(static_cast<bool>(m), c.valid) << c.what << (m ? "" : ": " + m.error());
    }
}

// Puts each body into one fixed module, runs it in a new instance and compares how it ended. Rows
// with Trap::none sit beside trapping ones to pin the exact edge, so a check that is too strict
// fails here as well as one that is too lax.
TEST(WasmRules, TrapRules) {
    struct Case {
        std::string what;
        std::string body;  // of an exported function `f` of type [] -> [i32], in a module with one page
        Trap trap;
    };
    // One page is 65536 bytes: a 4-byte load at 65533 would end at 65537, and so would a fill of 2
    // at 65535, while a fill of 0 at 65536 ends exactly at the limit and passes. Offset 4294967295
    // plus address 1 is 2^32, which would wrap to address 0 if added in 32 bits. -2147483648 / -1
    // is 2147483648, one more than an i32 holds, yet its remainder is 0. A dropped segment counts
    // as empty, so copying one byte from it is out of bounds.
    const Case cases[] = {
        {"unreachable", "(unreachable)", Trap::unreachable},
        {"a load past the memory", "(i32.load (i32.const 65533))", Trap::memory_out_of_bounds},
        {"a store at the very end", "(i32.store (i32.const 65536) (i32.const 0)) (i32.const 0)",
         Trap::memory_out_of_bounds},
        {"an offset that wraps past 4 GiB", "(i32.load offset=4294967295 (i32.const 1))",
         Trap::memory_out_of_bounds},
        {"a division by zero", "(i32.div_u (i32.const 1) (i32.const 0))", Trap::integer_divide_by_zero},
        {"a remainder by zero", "(i32.rem_s (i32.const 1) (i32.const 0))", Trap::integer_divide_by_zero},
        {"the one signed division that overflows", "(i32.div_s (i32.const -2147483648) (i32.const -1))",
         Trap::integer_overflow},
        {"a remainder of that division is 0", "(i32.rem_s (i32.const -2147483648) (i32.const -1))",
         Trap::none},
        {"a float out of range", "(i32.trunc_f32_s (f32.const 3e9))", Trap::integer_overflow},
        {"a NaN made an integer", "(i32.trunc_f64_u (f64.const nan))", Trap::invalid_conversion},
        {"a saturating conversion never traps", "(i32.trunc_sat_f64_u (f64.const nan))", Trap::none},
        {"an indirect call past the table", "(call_indirect (type $t) (i32.const 9))",
         Trap::table_out_of_bounds},
        {"an indirect call of an empty slot", "(call_indirect (type $t) (i32.const 1))",
         Trap::uninitialized_element},
        {"an indirect call of the wrong type", "(call_indirect (type $t) (i32.const 2))",
         Trap::indirect_call_mismatch},
        {"an indirect call of the right type", "(call_indirect (type $t) (i32.const 0))", Trap::none},
        {"endless recursion", "(call $deep)", Trap::call_stack_exhausted},
        {"a fill past the memory",
         "(memory.fill (i32.const 65535) (i32.const 0) (i32.const 2)) (i32.const 0)",
         Trap::memory_out_of_bounds},
        {"a fill of nothing at the very end",
         "(memory.fill (i32.const 65536) (i32.const 0) (i32.const 0)) (i32.const 0)", Trap::none},
        {"a dropped segment used again",
         "(data.drop 0) (memory.init 0 (i32.const 0) (i32.const 0) (i32.const 1)) (i32.const 0)",
         Trap::memory_out_of_bounds},
    };
    for (const Case& c : cases) {
        // The table has three slots for the indirect calls: 0 holds $one, which has type $t; 1
        // stays empty; 2 holds $two, which takes a parameter and so doesn't match $t. The data
        // segment has no offset, so it is copied only by memory.init. Moving a slot or growing the
        // table changes what the call_indirect rows test.
        const std::string wat =
            "(module (type $t (func (result i32))) (memory 1) (data \"ab\")"
            " (table 3 funcref) (elem (i32.const 0) $one) (elem (i32.const 2) $two)"
            " (func $one (result i32) (i32.const 1))"
            " (func $two (param i32) (result i32) (local.get 0))"
            " (func $deep (result i32) (call $deep))"
            " (func (export \"f\") (result i32) " +
            c.body + "))";
        auto bytes = built(wat);
        if (!bytes) GTEST_SKIP() << "wat2wasm isn't there";
        auto m = compile_module(bytes->data(), bytes->size());
        // The bodies are all valid, so a refusal here is a failure of its own, and the module is
        // dereferenced right after.
        ASSERT_TRUE(m) << c.what << ": " << m.error();
        // The fuel is large so that endless recursion ends by exhausting the call stack and not by
        // running out of fuel.
        auto inst = Instance::create(*m, ExecLimits{}, nullptr, 100000000);
        ASSERT_TRUE(inst) << c.what;
        const auto status = (*inst)->call(m->find_export("f")->index, {});
        // Only the status is compared for these rows, not the value that `f` returns.
        if (c.trap == Trap::none) {
            EXPECT_EQ(status, Instance::Status::returned) << c.what << ": " << trap_text((*inst)->trap());
        } else {
            ASSERT_EQ(status, Instance::Status::trapped) << c.what;
            EXPECT_EQ((*inst)->trap(), c.trap) << c.what << ": " << trap_text((*inst)->trap());
        }
    }
}

// Fuel is paid per run of straight code, on the way into each block, whatever the operations fuse into:
// a run that pauses whenever its slice is spent pays what the whole run pays, ends with the same result,
// and the whole run's fuel less one unit runs out.
TEST(WasmRules, ARunPausedAtAnyBlockPaysWhatTheWholeRunPays) {
    // Three shapes of control flow: recursion, loops that test at the top and a loop that tests at
    // the bottom with an `if` inside. The second loop of top_tested goes on from the first one's
    // $i in steps of 3 until it is over 40, so an argument of 7 gives 43. bottom_tested adds 1 for
    // each zero byte and 2 for each even index, so 30 gives 30 + 15 * 2 = 60.
    const std::string wat = R"((module (memory 1)
  (func $fib (param $n i32) (result i32)
    (if (result i32) (i32.lt_u (local.get $n) (i32.const 2))
      (then (local.get $n))
      (else (i32.add (call $fib (i32.sub (local.get $n) (i32.const 1)))
                     (call $fib (i32.sub (local.get $n) (i32.const 2)))))))
  (func (export "fib") (param $n i32) (result i32) (call $fib (local.get $n)))
  (func (export "top_tested") (param $n i32) (result i32) (local $i i32)
    (block $done
      (loop $l
        (br_if $done (i32.ge_u (local.get $i) (local.get $n)))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br $l)))
    (block $done
      (loop $l
        (br_if $done (i32.gt_s (local.get $i) (i32.const 40)))
        (i32.store8 (local.get $i) (local.get $n))
        (local.set $i (i32.add (local.get $i) (i32.const 3)))
        (br $l)))
    (local.get $i))
  (func (export "bottom_tested") (param $n i32) (result i32) (local $i i32) (local $s i32)
    (loop $l
      (local.set $s (i32.add (local.get $s) (i32.eqz (i32.load8_u (local.get $i)))))
      (if (i32.eqz (i32.and (local.get $i) (i32.const 1)))
        (then (local.set $s (i32.add (local.get $s) (i32.const 2)))))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (local.get $n))))
    (local.get $s)))
)";
    auto bytes = built(wat);
    if (!bytes) GTEST_SKIP() << "wat2wasm isn't there";
    auto m = compile_module(bytes->data(), bytes->size());
    ASSERT_TRUE(m) << m.error();
    struct Case {
        const char* func;
        std::uint64_t arg;
    };
    // The small arguments take the short ways through: fib(0) doesn't recurse, top_tested(0)
    // leaves its first loop at once and bottom_tested(1) goes round once.
    for (const Case& c : {Case{"fib", 0}, Case{"fib", 9}, Case{"top_tested", 0}, Case{"top_tested", 7},
                          Case{"bottom_tested", 1}, Case{"bottom_tested", 30}}) {
        SCOPED_TRACE(testing::Message() << c.func << "(" << c.arg << ")");
        const std::uint32_t f = m->find_export(c.func)->index;
        const std::uint64_t budget = 1000000;
        // The reference run, never paused; its fuel and result are what the sliced runs are held
        // against.
        auto whole = Instance::create(*m, ExecLimits{}, nullptr, budget);
        ASSERT_TRUE(whole);
        ASSERT_EQ((*whole)->call(f, std::span(&c.arg, 1)), Instance::Status::returned);
        const std::uint64_t used = budget - (*whole)->fuel();
        const std::uint64_t result = (*whole)->results()[0];

        // Slices no smaller than the dearest block (fib's two calls), so that every slice moves the run on.
        for (std::uint64_t slice : {60u, 61u, 67u, 97u}) {
            // A new instance for each slice size, so that memory written by an earlier run can't
            // change the result. Its reserve is set below, unlike that of `short_of`, and it
            // pauses where that one traps.
            auto sliced = Instance::create(*m, ExecLimits{}, nullptr, slice);
            ASSERT_TRUE(sliced);
            (*sliced)->set_reserve(1);
            std::uint64_t paid = 0;
            auto st = (*sliced)->call(f, std::span(&c.arg, 1));
            // The bound on `paid` ends the loop if the run pays more than it should without
            // finishing; the status check after the loop then fails.
            while (st == Instance::Status::paused && paid <= used) {
                // A slice that spent nothing would leave `paid` where it was, and the loop would
                // never end.
                ASSERT_LT((*sliced)->fuel(), slice) << "a slice that moved nothing";
                // Must come before the refill, which overwrites what was left. The remainder isn't
                // carried over: with 60 given and 7 left, 53 is paid and the next slice starts at
                // 60 again.
                paid += slice - (*sliced)->fuel();
                (*sliced)->set_fuel(slice);
                st = (*sliced)->resume(0);
            }
            ASSERT_EQ(st, Instance::Status::returned) << "in slices of " << slice;
            // The slice in which the run returned never reached the sum inside the loop.
            paid += slice - (*sliced)->fuel();
            EXPECT_EQ(paid, used) << "in slices of " << slice;
            EXPECT_EQ((*sliced)->results()[0], result) << "in slices of " << slice;
        }

        // Shows that `used` is exactly what the run needs: with one unit less it can't finish.
        auto short_of = Instance::create(*m, ExecLimits{}, nullptr, used - 1);
        ASSERT_TRUE(short_of);
        ASSERT_EQ((*short_of)->call(f, std::span(&c.arg, 1)), Instance::Status::trapped);
        EXPECT_EQ((*short_of)->trap(), Trap::out_of_fuel);
    }
}

// The start function is itself an import, so the module has no code of its own and the call has to
// go straight to the host.
TEST(WasmRules, AnImportedStartFunctionIsCalled) {
    auto bytes = built("(module (import \"pelto\" \"ui_close\" (func $c)) (start $c))");
    if (!bytes) GTEST_SKIP() << "wat2wasm isn't there";
    auto m = compile_module(bytes->data(), bytes->size());
    ASSERT_TRUE(m) << m.error();
    struct Counting : HostImports {
        int calls = 0;
        HostAction call(Instance&, std::uint32_t, const std::uint64_t*, std::uint64_t&) override {
            ++calls;
            return HostAction::done;
        }
    } host;
    // No call is made on the instance, so the one call counted comes from create running the start
    // function.
    auto inst = Instance::create(*m, ExecLimits{}, &host, 1000);
    EXPECT_TRUE(inst);
    EXPECT_EQ(host.calls, 1);
}

}  // namespace
}  // namespace brendosta::plugin::wasm
