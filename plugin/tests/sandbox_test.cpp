#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/print.h"
#include "plugin/sandbox.h"

namespace brendosta::plugin {
namespace {

std::vector<std::uint8_t> fixture(std::string_view name) {
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/" + std::string(name) + ".wasm", std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A host that answers every request and remembers what it was asked.
struct FakeHost : PluginHost {
    std::vector<std::string> seen;
    std::optional<std::string> setting;
    CallReply host_call(std::string_view id, std::string_view params) override {
        seen.push_back("call " + std::string(id) + " " + std::string(params));
        return {0, R"({"ok":true})"};
    }
    std::string host_selection() override {
        seen.push_back("selection");
        return "[1,2]";
    }
    void host_notify(std::string_view message) override { seen.push_back("notify " + std::string(message)); }
    void host_log(std::string_view line) override { seen.push_back("log " + std::string(line)); }
    std::optional<std::string> host_get_setting(std::string_view key) override {
        seen.push_back("get " + std::string(key));
        return setting;
    }
    tl::expected<void, std::string> host_put_setting(std::string_view key,
                                                     std::optional<std::string_view> value) override {
        seen.push_back("put " + std::string(key) +
                       (value ? " " + std::string(*value) : std::string(" none")));
        if (value) {
            setting = std::string(*value);
        } else {
            setting.reset();
        }
        return {};
    }
};

tl::expected<RunOutput, PluginError> run(std::string_view name, std::string_view input,
                                         const PluginLimits& limits = {}) {
    auto inst = link_host_calls(fixture(name), limits);
    if (!inst) return tl::unexpected(inst.error());
    FakeHost host;
    return run_plugin(**inst, input, host);
}

std::string failure(const tl::expected<RunOutput, PluginError>& r) {
    return r ? std::string("ok") : r.error().message();
}

TEST(SandboxLoad, RefusesWhatIsNoPlugin) {
    struct Case {
        const char* fixture;
        const char* message;
    };
    const Case cases[] = {
        {"env_import",
         "not a valid plugin module: it imports `env.x`, which Pelto doesn't provide (plugins get no file "
         "system, "
         "network or clock)"},
        {"wrong_sig", "not a valid plugin module: `pelto.log` is imported with the wrong signature"},
        {"no_memory", "not a valid plugin module: it doesn't export its `memory`"},
        {"no_param", "not a valid plugin module: it doesn't export `brendosta_run(input_len: i32) -> i32`"},
        {"bigmem",
         "not a valid plugin module: it starts with 1025 pages (64 KiB each) of memory, more than the limit "
         "of 64 MiB"},
        {"grow", "ok"},
        {"echo", "ok"},
        {"upper", "ok"},
    };
    for (const Case& c : cases) {
        auto r = check_plugin_module(fixture(c.fixture), {});
        EXPECT_EQ(r ? std::string("ok") : r.error().message(), c.message) << c.fixture;
    }
    auto three = check_plugin_module(std::vector<std::uint8_t>{0x00, 0x61, 0x73}, {});
    ASSERT_FALSE(three);
    EXPECT_EQ(three.error(), (PluginError{PluginErrorKind::InvalidModule, "not a WebAssembly binary"}));
}

TEST(SandboxLoad, VectorInstructionsAreRefusedWithTheReadersText) {
    auto r = check_plugin_module(fixture("simd"), {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, PluginErrorKind::InvalidModule);
    EXPECT_NE(r.error().text.find("opcode"), std::string::npos) << r.error().text;
}

TEST(SandboxLoad, SizeLimitIsSixteenMegabytes) {
    // A valid module grown to exactly 16 MiB by a custom section.
    std::vector<std::uint8_t> bytes = fixture("echo");
    const std::size_t want = 16u * 1024 * 1024;
    const std::size_t payload = want - bytes.size() - 1 - 5 - 2;  // id, 5-byte size, name length and name
    const std::size_t section = payload + 2;
    bytes.push_back(0);
    for (int i = 0; i < 5; ++i)
        bytes.push_back(static_cast<std::uint8_t>(((section >> (7 * i)) & 0x7F) | (i < 4 ? 0x80 : 0)));
    bytes.push_back(1);
    bytes.push_back('x');
    bytes.resize(want, 0);
    EXPECT_TRUE(check_plugin_module(bytes, {}));
    bytes.push_back(0);
    auto big = check_plugin_module(bytes, {});
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().message(), "not a valid plugin module: larger than 16 MB");
}

TEST(SandboxRun, FailuresEndInTheirError) {
    struct Case {
        const char* fixture;
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {"divzero", "", "the plugin crashed: integer divide by zero"},
        {"status", "msg", "nope"},
        {"status", "blank", "the plugin failed (status 3)"},
        {"status", "", "the plugin failed (status 3)"},
        {"status", "minus1", "the plugin failed (status -1)"},
        {"badutf8", "", "the plugin crashed: a string isn't valid UTF-8"},
        {"recurse", "a", "the plugin crashed: call stack exhausted"},
        {"recurse", "", "the plugin crashed: call stack exhausted"},
        {"bigmem", "", "the plugin used more than its memory limit"},
        {"grow", "", "ok"},
        {"start_import", "", "ok"},
        {"start_log", "", "not a valid plugin module: a host function was called outside brendosta_run"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(run(c.fixture, c.input)), c.message) << c.fixture << " " << c.input;
}

TEST(SandboxRun, EndlessLoopRunsOutOfFuel) {
    PluginLimits limits;
    limits.fuel = 5000000;  // the default budget takes too long under the sanitizers
    auto r = run("loop", "", limits);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, PluginErrorKind::OutOfFuel);
    EXPECT_EQ(r.error().message(), "the plugin ran out of its instruction budget (an endless loop?)");
}

TEST(SandboxRun, BulkInstructionsPayForEveryElement) {
    auto whole = run("bulk", "");
    ASSERT_TRUE(whole) << whole.error().message();
    EXPECT_GE(whole->fuel_used, 2u * 1048576u + 100000u);
    // What the three instructions touch is far past a budget that a few thousand plain ones fit in.
    PluginLimits limits;
    limits.fuel = 1000000;
    auto short_of = run("bulk", "", limits);
    ASSERT_FALSE(short_of);
    EXPECT_EQ(short_of.error().kind, PluginErrorKind::OutOfFuel);
}

// Fuel is charged per straight run of code: what a taken branch or an untaken `if` skips costs nothing.
TEST(SandboxRun, SkippedCodeTakesNoFuel) {
    auto left = run("skips", "");
    auto not_taken = run("skips", "1");
    auto whole = run("skips", "22");
    ASSERT_TRUE(left && not_taken && whole);
    EXPECT_LT(left->fuel_used, 20u);
    EXPECT_LT(not_taken->fuel_used, 20u);
    EXPECT_GT(whole->fuel_used, 160u);  // forty additions of four instructions
}

// A run in slices does what the same run in one piece does, pausing between slices: the same output,
// calls and fuel, and the same failure once the whole budget is spent (the bulk instructions, which
// cost more than a slice, draw on what the later slices hold).
TEST(SandboxRun, ARunInSlicesEndsAsTheWholeRunDoes) {
    struct Case {
        const char* module;
        const char* input;
        std::uint64_t fuel;
        std::uint64_t slice;
    };
    const Case cases[] = {{"upper", "Hello, plug-in", 1000000, 1000},
                          {"fib", "                    ", 50000000, 9999},
                          {"bulk", "", 1000000000, 1000},
                          {"bulk", "", 1000000, 1000},
                          {"loop", "", 300000, 7000},
                          {"host", "", 1000000, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << " on " << c.fuel << " in slices of " << c.slice);
        PluginLimits limits;
        limits.fuel = c.fuel;
        auto whole = run(c.module, c.input, limits);
        auto inst = link_host_calls(fixture(c.module), limits);
        ASSERT_TRUE(inst);
        FakeHost host;
        auto step = start_plugin_run(**inst, c.input, host, c.slice);
        std::uint64_t pauses = 0;
        while (step && !*step && pauses < c.fuel) {
            ++pauses;
            step = continue_plugin_run(**inst, host, c.slice);
        }
        ASSERT_EQ(whole.has_value(), step.has_value());
        if (!whole) {
            EXPECT_EQ(whole.error(), step.error());
            continue;
        }
        ASSERT_TRUE(*step);
        EXPECT_EQ(whole->output, (*step)->output);
        EXPECT_EQ(whole->calls, (*step)->calls);
        EXPECT_EQ(whole->fuel_used, (*step)->fuel_used);
    }
}

// A call costs the executor a frame made and let go: it is charged as much, so that a loop of calls spends
// the budget in no more time than plain instructions.
TEST(SandboxRun, CallsAreChargedAboveAPlainInstruction) {
    const auto used = [](std::string_view input) {
        auto r = run("call_fuel", input);
        EXPECT_TRUE(r) << r.error().message();
        return r ? r->fuel_used : 0;
    };
    // A `nop` costs nothing, and neither does the empty callee.
    const std::uint64_t plain = used("n");
    EXPECT_EQ(used("dd") - plain, 20u);
    EXPECT_EQ(used("iii") - plain, 1u + 25u);  // the table index and the call
}

// A run let go between slices leaves the instance ready for the next one.
TEST(SandboxRun, AnAbandonedRunLeavesTheInstanceUsable) {
    auto inst = link_host_calls(fixture("upper"), {});
    ASSERT_TRUE(inst);
    FakeHost host;
    auto step = start_plugin_run(**inst, "first", host, 1000);
    ASSERT_TRUE(step);
    ASSERT_FALSE(*step) << "the run fits in one slice";
    abandon_plugin_run(**inst);
    auto again = run_plugin(**inst, "hello", host);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(again->output, "HELLO");
}

TEST(SandboxRun, InputTooLargeIsRefusedBeforeTheModuleRuns) {
    auto inst = link_host_calls(fixture("echo"), {});
    ASSERT_TRUE(inst);
    FakeHost host;
    auto r = run_plugin(**inst, std::string(16777217, 'x'), host);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "the plugin went over a limit: the input is too large");
    auto ok = run_plugin(**inst, "hello", host);
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->output, "hello");
}

TEST(SandboxRun, HostCallLimits) {
    PluginLimits generous;
    generous.fuel = 2000000000;
    EXPECT_EQ(failure(run("calls", "", generous)),
              "the plugin went over a limit: more than 100000 host calls");
    PluginLimits poor;
    poor.fuel = 9999;
    EXPECT_EQ(failure(run("echo", "x", poor)),
              "the plugin ran out of its instruction budget (an endless loop?)");
}

TEST(SandboxRun, CProgramsRun) {
    auto upper = run("upper", "Hello, plug-in");
    ASSERT_TRUE(upper) << upper.error().message();
    EXPECT_EQ(upper->output, "HELLO, PLUG-IN");
    EXPECT_EQ(upper->calls, 3u);
    EXPECT_GT(upper->fuel_used, 30000u);
    auto fib = run("fib", std::string(20, ' '));
    ASSERT_TRUE(fib) << fib.error().message();
    EXPECT_EQ(fib->output, "6765");
}

TEST(SandboxRun, MemoryCarriesOverBetweenRunsOfOneInstance) {
    auto inst = link_host_calls(fixture("counter"), {});
    ASSERT_TRUE(inst);
    FakeHost host;
    EXPECT_TRUE(run_plugin(**inst, "", host));
    auto second = run_plugin(**inst, "", host);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(), "the plugin failed (status 1)");
}

TEST(SandboxRun, EngineServedFunctionsSuspendAndResume) {
    auto inst = link_host_calls(fixture("host"), {});
    ASSERT_TRUE(inst) << inst.error().message();
    FakeHost host;
    auto r = run_plugin(**inst, "", host);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(host.seen,
              (std::vector<std::string>{"call node.get {}", "selection", "notify hithere", "log a line",
                                        "get k", "put k {\"v\":1}", "get k", "put k none"}));
    EXPECT_EQ(r->logs, (std::vector<std::string>{"a line"}));
    ASSERT_EQ(r->panel.kind, PanelState::Kind::Shown);
    EXPECT_EQ(r->panel.panel.title, "T");
    // The refused second panel left its reason as the reply, which became the output.
    EXPECT_EQ(r->output, "panel: two controls are called `a`");
    EXPECT_EQ(r->calls, 13u);

    auto closed = run_plugin(**inst, "close", host);
    ASSERT_TRUE(closed) << closed.error().message();
    EXPECT_EQ(closed->panel.kind, PanelState::Kind::Closed);
}

TEST(SandboxHostFunctions, LogLimits) {
    auto line = run("logs", "");
    ASSERT_TRUE(line) << line.error().message();
    EXPECT_EQ(line->logs.at(0).size(), 8192u);
    EXPECT_EQ(failure(run("logs", "1")),
              "the plugin went over a limit: a 8193-byte log line is too long (limit: 8192 bytes)");
    EXPECT_EQ(failure(run("logs", "22")), "the plugin went over a limit: more than 1000 log lines");
}

TEST(SandboxHostFunctions, NotifyKeepsTwoHundredCharactersWithoutControls) {
    auto inst = link_host_calls(fixture("notify"), {});
    ASSERT_TRUE(inst);
    FakeHost host;
    ASSERT_TRUE(run_plugin(**inst, "", host));
    ASSERT_TRUE(run_plugin(**inst, "x", host));
    EXPECT_EQ(host.seen, (std::vector<std::string>{"notify " + std::string(200, 'b'), "notify "}));
}

TEST(SandboxHostFunctions, ReplyRead) {
    EXPECT_EQ(failure(run("reply_read", "ab")), "ok");
    EXPECT_EQ(failure(run("reply_read", "abc")), "the plugin crashed: out of bounds memory access");
}

// Answers `test.query` with a new text each time and refuses every other command; no settings.
struct ScriptHost : PluginHost {
    int queries = 0;
    CallReply host_call(std::string_view id, std::string_view) override {
        if (id != "test.query") return {1, "no " + std::string(id)};
        return {0, "{\"n\":" + std::to_string(++queries) + ",\"pad\":\"" + std::string(40, 'x') + "\"}"};
    }
    std::string host_selection() override { return "[7]"; }
    void host_notify(std::string_view) override {}
    void host_log(std::string_view) override {}
    std::optional<std::string> host_get_setting(std::string_view) override { return std::nullopt; }
    tl::expected<void, std::string> host_put_setting(std::string_view,
                                                     std::optional<std::string_view>) override {
        return {};
    }
};

// The same answers, each success's text held back until the sandbox asks for it.
struct HoldingHost : ScriptHost {
    std::string held_text;
    int prints = 0;
    int host_call_held(std::string_view id, std::string_view params, std::string& reply,
                       bool& held) override {
        CallReply r = host_call(id, params);
        held = r.status == 0;
        if (held)
            held_text = std::move(r.reply);
        else
            reply = std::move(r.reply);
        return r.status;
    }
    void print_held_reply(std::string& reply) override {
        ++prints;
        reply += held_text;
    }
};

// A module reads of a held reply just what it reads of one written at once (after any other host
// function, in a later run, over the message limit), and a reply it never reads is never printed.
TEST(SandboxHostFunctions, HeldRepliesReadAsRepliesWrittenAtOnce) {
    const std::string q1 = R"({"n":1,"pad":")" + std::string(40, 'x') + "\"}";
    const std::string q2 = R"({"n":2,"pad":")" + std::string(40, 'x') + "\"}";
    const std::string q3 = R"({"n":3,"pad":")" + std::string(40, 'x') + "\"}";
    const std::string big = "the result is larger than 48 bytes";
    struct Case {
        std::vector<std::string> runs;  // on one instance, one after another
        std::uint64_t message_bytes;
        std::string last_output;
        int prints;
    };
    const std::uint64_t full = PluginLimits{}.message_bytes;
    const Case cases[] = {
        {{"cr"}, full, q1 + "|", 1},
        {{"cR"}, full, q1 + "|", 1},
        {{"crRr"}, full, q1 + "|" + q1 + "|" + q1 + "|", 1},
        {{"ccr"}, full, q2 + "|", 1},
        {{"c"}, full, "", 0},
        {{"cfr"}, full, "no test.fail|", 0},
        {{"crfR"}, full, q1 + "|no test.fail|", 1},
        {{"csR"}, full, "[7]|", 0},
        {{"cgr"}, full, "|", 0},
        {{"cgcr"}, full, q2 + "|", 1},
        {{"cr"}, 48, big + "|", 1},
        {{"cR"}, 48, big + "|", 1},
        {{"c", "rR"}, full, "rR|rR|", 0},
        {{"cc", "cr"}, full, q3 + "|", 1},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& r : c.runs)
            label += r + " ";
        PluginLimits limits;
        limits.message_bytes = c.message_bytes;
        auto written = link_host_calls(fixture("reply_script"), limits);
        auto holding = link_host_calls(fixture("reply_script"), limits);
        ASSERT_TRUE(written && holding);
        ScriptHost at_once;
        HoldingHost holder;
        std::string want, got;
        for (const std::string& script : c.runs) {
            auto a = run_plugin(**written, script, at_once);
            auto b = run_plugin(**holding, script, holder);
            ASSERT_TRUE(a && b) << label << failure(a) << " / " << failure(b);
            want = a->output;
            got = b->output;
            EXPECT_EQ(got, want) << label;
        }
        EXPECT_EQ(want, c.last_output) << label;
        EXPECT_EQ(holder.prints, c.prints) << label;
    }
}

// The input of the call_texts fixture: where its call finds the command id and the parameters.
std::string call_texts(std::uint32_t id, std::uint32_t id_len, std::uint32_t params,
                       std::uint32_t params_len) {
    std::string bytes;
    for (std::uint32_t v : {id, id_len, params, params_len})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    return bytes;
}

struct CallOutcome {
    std::string result;  // "ok", or the run's error
    std::vector<std::string> seen;
    std::uint64_t fuel_used = 0;
};

CallOutcome call_with(const std::string& input, const PluginLimits& limits = {}) {
    auto inst = link_host_calls(fixture("call_texts"), limits);
    if (!inst) return {.result = inst.error().message()};
    FakeHost host;
    auto r = run_plugin(**inst, input, host);
    return {failure(r), host.seen, r ? r->fuel_used : 0};
}

// The texts of a call are read alike whether they are plain ASCII (read in one pass) or not: the same
// checks in the same order, the same fuel.
// What a host says a call's work costs is taken from the run's fuel, on top of the fixed charge: a loop of
// costly commands runs out after as many calls as the budget pays for.
TEST(SandboxHostFunctions, TheWorkOfACallIsChargedAsTheHostWeighsIt) {
    struct CountingHost : ScriptHost {
        std::uint64_t work = 0;
        int calls = 0;
        CallReply host_call(std::string_view, std::string_view) override {
            ++calls;
            return {0, "{}"};
        }
        std::uint64_t last_call_fuel() const override { return work; }
    };
    struct Case {
        std::uint64_t work;
        int least, most;  // calls made before the fuel ran out
    };
    // Each call also costs its 12 bytes of texts and a few instructions of the loop.
    const Case cases[] = {{0, 95, 99}, {90000, 9, 10}, {2000000, 1, 1}};
    PluginLimits limits;
    limits.fuel = 1000000;
    for (const Case& c : cases) {
        auto inst = link_host_calls(fixture("count_loop"), limits);
        ASSERT_TRUE(inst);
        CountingHost host;
        host.work = c.work;
        auto r = run_plugin(**inst, "{}", host);
        ASSERT_FALSE(r) << c.work;
        EXPECT_EQ(r.error().kind, PluginErrorKind::OutOfFuel) << c.work;
        EXPECT_GE(host.calls, c.least) << c.work;
        EXPECT_LE(host.calls, c.most) << c.work;
    }
}

TEST(SandboxHostFunctions, CallTextsReadAlikeWhateverTheirBytes) {
    const std::string ascii = call_texts(64, 8, 96, 10);      // {"a":"xx"}
    const std::string accented = call_texts(64, 8, 128, 10);  // {"a":"é"}, as many bytes
    const CallOutcome plain = call_with(ascii);
    const CallOutcome wide = call_with(accented);
    ASSERT_EQ(plain.result, "ok");
    ASSERT_EQ(wide.result, "ok");
    EXPECT_EQ(plain.seen, (std::vector<std::string>{"call node.get {\"a\":\"xx\"}"}));
    EXPECT_EQ(wide.seen, (std::vector<std::string>{"call node.get {\"a\":\"\u00e9\"}"}));
    EXPECT_EQ(plain.fuel_used, wide.fuel_used);

    // With exactly the fuel a run takes it ends; with one unit less it runs out.
    for (const std::string& input : {ascii, accented}) {
        PluginLimits exact;
        exact.fuel = plain.fuel_used;
        EXPECT_EQ(call_with(input, exact).result, "ok");
        PluginLimits short_by_one;
        short_by_one.fuel = plain.fuel_used - 1;
        EXPECT_EQ(call_with(input, short_by_one).result,
                  "the plugin ran out of its instruction budget (an endless loop?)");
    }

    struct Case {
        std::string input;
        std::uint64_t message_bytes;
        std::string want;
        std::vector<std::string> seen;
    };
    const std::string too_long = "the plugin went over a limit: a 20-byte string is too long";
    const std::string named = call_texts(64, 8, 224, 20);  // {"name":"abcdefghi"}
    const Case cases[] = {
        {named, 20, "ok", {"call node.get {\"name\":\"abcdefghi\"}"}},
        {named, 19, too_long, {}},
        {call_texts(224, 20, 96, 10), 19, too_long, {}},
        {call_texts(64, 8, 160, 1), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        // A byte no text may hold (a stray second byte of é, or 0xff after zeros) wherever it falls in a
        // text's eight-, four-, two- and one-byte pieces.
        {call_texts(64, 8, 135, 1), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 135, 2), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 135, 4), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 135, 8), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 154, 7), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 155, 6), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 149, 12), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 158, 3), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 134, 2), 1u << 24, "ok", {"call node.get \u00e9"}},
        {call_texts(160, 1, 96, 10), 1u << 24, "the plugin crashed: a string isn't valid UTF-8", {}},
        {call_texts(64, 8, 65530, 10), 1u << 24, "the plugin crashed: out of bounds memory access", {}},
        {call_texts(65535, 8, 96, 10), 1u << 24, "the plugin crashed: out of bounds memory access", {}},
        {call_texts(64, 8, 192, 4), 1u << 24, "ok", {"call node.get {}"}},
        {call_texts(64, 0, 96, 0), 1u << 24, "ok", {"call  {}"}},
    };
    for (const Case& c : cases) {
        PluginLimits limits;
        limits.message_bytes = c.message_bytes;
        const CallOutcome got = call_with(c.input, limits);
        EXPECT_EQ(got.result, c.want) << c.want;
        EXPECT_EQ(got.seen, c.seen) << c.want;
    }
}

// One instance shown a run of descriptions, repeats among them, reads each as a fresh instance does.
TEST(SandboxHostFunctions, PanelShownAgainReadsAsAFreshOne) {
    const std::string a = R"({"title":"T","controls":[{"name":"a"}]})";
    const std::string b = R"({"title":"U","controls":[{"name":"a"}]})";  // as long as `a`
    const std::string full =
        R"({"title":"F","controls":[{"name":"n","type":"number","default":2,"min":0,"max":9},)"
        R"({"name":"c","type":"select","options":["x","y"]},{"name":"go","type":"button","label":"Go"}]})";
    const std::string twice = R"({"title":"T","controls":[{"name":"a"},{"name":"a"}]})";
    const std::string sequence[] = {a, a, b, a, twice, a, twice, full, full, "", a};
    auto outcome = [](const tl::expected<RunOutput, PluginError>& r) {
        if (!r) return r.error().message();
        return std::to_string(int(r->panel.kind)) + " " +
               json::json_to_compact_text(panel_to_json(r->panel.panel)) + " " + r->output + " " +
               std::to_string(r->fuel_used);
    };
    ASSERT_TRUE(outcome(run("panel_echo", full)).starts_with("2 {\"controls\":[{\"default\":2"))
        << outcome(run("panel_echo", full));
    ASSERT_TRUE(
        outcome(run("panel_echo", twice)).starts_with("0 {\"controls\":[],\"title\":\"\"} panel: two"))
        << outcome(run("panel_echo", twice));
    auto inst = link_host_calls(fixture("panel_echo"), {});
    ASSERT_TRUE(inst) << inst.error().message();
    FakeHost host;
    for (const std::string& text : sequence)
        EXPECT_EQ(outcome(run_plugin(**inst, text, host)), outcome(run("panel_echo", text))) << text;
}

}  // namespace
}  // namespace brendosta::plugin
