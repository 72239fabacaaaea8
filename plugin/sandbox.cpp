#include "plugin/sandbox.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "base/unicode.h"
#include "plugin/validation.h"
#include "plugin/wasm_exec.h"

namespace brendosta::plugin {

std::string PluginError::message() const {
    switch (kind) {
        case PluginErrorKind::InvalidModule:
            return "not a valid plugin module: " + text;
        case PluginErrorKind::OutOfFuel:
            return "the plugin ran out of its instruction budget (an endless loop?)";
        case PluginErrorKind::OutOfMemory:
            return "the plugin used more than its memory limit";
        case PluginErrorKind::Crashed:
            return "the plugin crashed: " + text;
        case PluginErrorKind::OverLimit:
            return "the plugin went over a limit: " + text;
        case PluginErrorKind::Failed:
            break;
    }
    return text;
}

namespace {

using wasm::ValType;

PluginError invalid(std::string text) {
    return {PluginErrorKind::InvalidModule, std::move(text)};
}
PluginError crashed(std::string text) {
    return {PluginErrorKind::Crashed, std::move(text)};
}
PluginError over_limit(std::string text) {
    return {PluginErrorKind::OverLimit, std::move(text)};
}
PluginError out_of_fuel() {
    return {PluginErrorKind::OutOfFuel, {}};
}

constexpr std::uint32_t kMaxI32 = 2147483647;
constexpr std::string_view kOutsideRun = "a host function was called outside brendosta_run";

struct HostSignature {
    std::string_view name;
    std::uint8_t params;
    bool result;
};
// By HostFn.
constexpr std::array<HostSignature, 13> kHostFns = {{
    {"call", 4, true},
    {"selection", 0, true},
    {"reply_len", 0, true},
    {"reply_read", 2, true},
    {"log", 2, false},
    {"notify", 2, false},
    {"set_output", 2, false},
    {"ui_show", 2, true},
    {"widget_render", 2, true},
    {"ui_close", 0, false},
    {"setting_get", 2, true},
    {"setting_set", 4, true},
    {"setting_delete", 2, false},
}};

std::optional<HostFn> host_fn(std::string_view name) {
    for (std::size_t i = 0; i < kHostFns.size(); ++i) {
        if (kHostFns[i].name == name) return static_cast<HostFn>(i);
    }
    return std::nullopt;
}

bool signature_fits(const wasm::FuncType& t, HostFn fn) {
    const HostSignature& s = kHostFns[static_cast<std::size_t>(fn)];
    if (t.params.size() != s.params || t.results.size() != (s.result ? 1u : 0u)) return false;
    for (ValType p : t.params)
        if (p != ValType::i32) return false;
    return t.results.empty() || t.results[0] == ValType::i32;
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Eight bytes at a time: the texts of a call are mostly a few words long. The last bytes are taken in
// overlapping words, not one by one (a byte loop for the tail costs more than the whole short text).
bool ascii_only(const std::uint8_t* p, std::size_t n) {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    if (i < n) {
        if (n >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + n - 8, 8);
            high |= word;
        } else if (n >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            high |= a | b;
        } else {
            high |= p[0] | p[n / 2] | p[n - 1];
        }
    }
    return (high & 0x8080808080808080ull) == 0;
}

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

tl::expected<wasm::Module, PluginError> load_plugin_module(std::span<const std::uint8_t> bytes,
                                                           std::uint64_t limit) {
    if (bytes.size() > limit)
        return tl::unexpected(invalid(fmt::format("larger than {} MB", limit / 1048576)));
    static constexpr std::uint8_t kMagic[4] = {0x00, 0x61, 0x73, 0x6D};
    if (bytes.size() < 4 || !std::equal(kMagic, kMagic + 4, bytes.begin()))
        return tl::unexpected(invalid("not a WebAssembly binary"));
    auto m = wasm::compile_module(bytes.data(), bytes.size());
    if (!m) return tl::unexpected(invalid(std::move(m.error())));
    for (const wasm::Import& i : m->imports) {
        const auto fn = i.module == "pelto" ? host_fn(i.name) : std::nullopt;
        if (!fn)
            return tl::unexpected(
                invalid(fmt::format("it imports `{}.{}`, which Pelto doesn't provide (plugins get no file "
                                    "system, network or clock)",
                                    i.module, i.name)));
        if (i.kind != wasm::ExternKind::func || !signature_fits(m->types[i.type], *fn))
            return tl::unexpected(
                invalid(fmt::format("`{}.{}` is imported with the wrong signature", i.module, i.name)));
    }
    const wasm::Export* memory = m->find_export("memory");
    if (!memory || memory->kind != wasm::ExternKind::memory)
        return tl::unexpected(invalid("it doesn't export its `memory`"));
    const wasm::Export* run = m->find_export("brendosta_run");
    const auto fits_run = [&] {
        if (!run || run->kind != wasm::ExternKind::func) return false;
        const wasm::FuncType& t = m->func_type(run->index);
        return t.params == std::vector<ValType>{ValType::i32} &&
               t.results == std::vector<ValType>{ValType::i32};
    };
    if (!fits_run())
        return tl::unexpected(
            invalid(fmt::format("it doesn't export `{}(input_len: i32) -> i32`", "brendosta_run")));
    return std::move(*m);
}

tl::expected<void, PluginError> check_plugin_module(std::span<const std::uint8_t> bytes,
                                                    const PluginLimits& limits) {
    auto m = load_plugin_module(bytes, limits.module_bytes);
    if (!m) return tl::unexpected(std::move(m.error()));
    // A memory that could never be set up is refused now, not at the first run.
    constexpr std::uint64_t kPage = 65536;
    if (!m->memories.empty() && m->memories.front().initial > limits.memory_bytes / kPage)
        return tl::unexpected(invalid(
            fmt::format("it starts with {} pages (64 KiB each) of memory, more than the limit of {} MiB",
                        m->memories.front().initial, limits.memory_bytes >> 20)));
    return {};
}

// The data of one instance: the reply, the current run's output and counters, the pending error, and the
// host of the run under way.
struct PluginInstance::State {
    PluginLimits limits;
    std::string reply;
    bool reply_held = false;  // the reply is the host's to print, when the module reads it
    RunOutput out;
    std::uint64_t log_bytes = 0;
    std::optional<PluginError> pending_error;
    PluginHost* host = nullptr;  // only while a run lasts
    bool sliced = false;         // the run under way may pause
    std::vector<HostFn> fn_of_import;
    // The last panel description shown and what it was read into: a panel shown again as it was (on
    // every event of most panels) is copied, not read and checked again.
    std::string shown_text;
    std::optional<Panel> shown_panel;

    void reset_run() {
        out = RunOutput{};
        log_bytes = 0;
        pending_error.reset();
    }
    std::uint32_t set_reply(std::string bytes) {
        reply = std::move(bytes);
        reply_held = false;
        return limit_reply();
    }
    // The reply as text, printed now when the host held it.
    const std::string& reply_text() {
        if (reply_held) {
            reply_held = false;
            reply.clear();
            host->print_held_reply(reply);
            limit_reply();
        }
        return reply;
    }
    // The reply as it stands, held to the message size.
    std::uint32_t limit_reply() {
        if (reply.size() > limits.message_bytes)
            reply = fmt::format("the result is larger than {} bytes", limits.message_bytes);
        return static_cast<std::uint32_t>(std::min<std::size_t>(reply.size(), kMaxI32));
    }
};

class PluginInstance::Imports : public wasm::HostImports {
  public:
    explicit Imports(State& state) : s_(state) {}

    wasm::HostAction call(wasm::Instance& inst, std::uint32_t import, const std::uint64_t* args,
                          std::uint64_t& result) override {
        // The executor only calls the module's own imports, each of which was mapped when linking.
        const HostFn fn = s_.fn_of_import[import];
        auto arg = [&](int i) { return static_cast<std::uint32_t>(args[i]); };
        if (!charge_host_call(inst)) return wasm::HostAction::trap;
        // Nearly every host call is `call`: it goes first, past the switches.
        if (fn == HostFn::call && s_.host) {
            result = engine_call(inst, arg(0), arg(1), arg(2), arg(3));
            if (result > 1) return wasm::HostAction::trap;
            // The command's work is paid after it ran: one that cost more than is left ends the run.
            if (!inst.charge(s_.host->last_call_fuel())) return fail(out_of_fuel());
            // Calls of slow commands could hold a slice far past its time: once the caller's time is up,
            // the rest of the slice's fuel waits in the reserve and the module pauses at its next block.
            if (s_.sliced && s_.host->slice_over()) {
                inst.set_reserve(inst.reserve() + inst.fuel());
                inst.set_fuel(0);
            }
            return wasm::HostAction::done;
        }
        switch (fn) {
            case HostFn::reply_len:
                result = std::min<std::size_t>(s_.reply_text().size(), kMaxI32);
                return wasm::HostAction::done;
            case HostFn::reply_read: {
                const std::uint64_t n = std::min<std::uint64_t>(arg(1), s_.reply_text().size());
                if (!inst.charge(n)) return fail(out_of_fuel());
                if (!inst.has_memory()) return fail(invalid("no memory"));
                const auto mem = inst.memory();
                if (std::uint64_t{arg(0)} + n > mem.size())
                    return fail(crashed("out of bounds memory access"));
                std::copy_n(s_.reply.data(), n, mem.data() + arg(0));
                result = static_cast<std::uint32_t>(n);
                return wasm::HostAction::done;
            }
            case HostFn::set_output: {
                auto text = read_guest_string(inst, arg(0), arg(1));
                if (!text) return wasm::HostAction::trap;
                s_.out.output = std::move(*text);
                return wasm::HostAction::done;
            }
            case HostFn::ui_show: {
                auto text = read_guest_view(inst, arg(0), arg(1));
                if (!text) return wasm::HostAction::trap;
                if (s_.shown_panel && *text == s_.shown_text) {
                    s_.out.panel = {PanelState::Kind::Shown, *s_.shown_panel};
                    result = 0;
                    return wasm::HostAction::done;
                }
                auto panel = validate_panel(*text);
                if (!panel) {
                    s_.set_reply(std::move(panel.error()));
                    result = 1;
                } else {
                    s_.shown_text.assign(*text);
                    s_.shown_panel = *panel;
                    s_.out.panel = {PanelState::Kind::Shown, std::move(*panel)};
                    result = 0;
                }
                return wasm::HostAction::done;
            }
            case HostFn::widget_render: {
                auto text = read_guest_view(inst, arg(0), arg(1));
                if (!text) return wasm::HostAction::trap;
                auto widget = validate_widget_render(*text);
                if (!widget) {
                    s_.set_reply(std::move(widget.error()));
                    result = 1;
                } else {
                    s_.out.widget = std::move(*widget);
                    result = 0;
                }
                return wasm::HostAction::done;
            }
            case HostFn::ui_close:
                s_.out.panel = {PanelState::Kind::Closed, {}};
                return wasm::HostAction::done;
            default:
                break;
        }
        // The rest need the engine, which only a run can reach. Each is served here and now, before the
        // module goes on; the texts read stay in the module's memory, which nothing changes meanwhile.
        if (!s_.host) return fail(invalid(std::string(kOutsideRun)));
        PluginHost& host = *s_.host;
        switch (fn) {
            case HostFn::selection:
                result = s_.set_reply(host.host_selection());
                return wasm::HostAction::done;
            case HostFn::log: {
                const std::uint64_t len = arg(1);
                if (len > s_.limits.log_line_bytes)
                    return fail(over_limit(fmt::format("a {}-byte log line is too long (limit: {} bytes)",
                                                       len, s_.limits.log_line_bytes)));
                if (s_.out.logs.size() >= s_.limits.log_lines)
                    return fail(over_limit(fmt::format("more than {} log lines", s_.limits.log_lines)));
                if (s_.log_bytes + len > s_.limits.log_bytes)
                    return fail(over_limit(fmt::format("more than {} log bytes", s_.limits.log_bytes)));
                auto line = read_guest_view(inst, arg(0), arg(1));
                if (!line) return wasm::HostAction::trap;
                s_.log_bytes += len;
                host.host_log(*line);
                s_.out.logs.emplace_back(*line);
                return wasm::HostAction::done;
            }
            case HostFn::notify: {
                auto text = read_guest_view(inst, arg(0), arg(1));
                if (!text) return wasm::HostAction::trap;
                std::string kept;
                std::size_t taken = 0;
                std::size_t pos = 0;
                while (taken < 200) {
                    auto c = base::next_char(*text, pos);
                    if (!c) break;
                    if (is_control(*c)) continue;
                    base::append_utf8(kept, *c);
                    ++taken;
                }
                host.host_notify(kept);
                return wasm::HostAction::done;
            }
            case HostFn::setting_get: {
                auto key = read_guest_view(inst, arg(0), arg(1));
                if (!key) return wasm::HostAction::trap;
                if (auto v = host.host_get_setting(*key)) {
                    s_.set_reply(std::move(*v));
                    result = 0;
                } else {
                    s_.reply.clear();
                    s_.reply_held = false;
                    result = 1;
                }
                return wasm::HostAction::done;
            }
            case HostFn::setting_set: {
                auto key = read_guest_view(inst, arg(0), arg(1));
                if (!key) return wasm::HostAction::trap;
                auto value = read_guest_view(inst, arg(2), arg(3));
                if (!value) return wasm::HostAction::trap;
                auto stored = host.host_put_setting(*key, *value);
                if (stored) {
                    result = 0;
                } else {
                    s_.set_reply(std::move(stored.error()));
                    result = 1;
                }
                return wasm::HostAction::done;
            }
            case HostFn::setting_delete: {
                auto key = read_guest_view(inst, arg(0), arg(1));
                if (!key) return wasm::HostAction::trap;
                (void)host.host_put_setting(*key, std::nullopt);
                return wasm::HostAction::done;
            }
            default:
                break;
        }
        return fail(crashed("unknown host function"));
    }

  private:
    // One `call` of the engine: 0 done, 1 refused or failed, 2 the module is stopped (the error is pending).
    std::uint64_t engine_call(wasm::Instance& inst, std::uint32_t p0, std::uint32_t n0, std::uint32_t p1,
                              std::uint32_t n1) {
        // Nearly every call names its command and gives a short parameter text in plain ASCII: both are
        // judged in one pass, and only other texts take the full reading.
        std::optional<std::string_view> id, params;
        if (!read_ascii_pair(inst, p0, n0, p1, n1, id, params)) {
            id = read_guest_view(inst, p0, n0);
            if (!id) return 2;
            params = read_guest_view(inst, p1, n1);
            if (!params) return 2;
        }
        if (blank(*params)) params = "{}";
        bool held = false;
        const int status = s_.host->host_call_held(*id, *params, s_.reply, held);
        // A held reply is held to the message size when it is printed.
        s_.reply_held = held;
        if (!held) s_.limit_reply();
        return status == 0 ? 0u : 1u;
    }

    wasm::HostAction fail(PluginError e) {
        s_.pending_error = std::move(e);
        return wasm::HostAction::trap;
    }

    bool charge_host_call(wasm::Instance& inst) {
        if (!inst.charge(s_.limits.fuel_per_host_call)) {
            s_.pending_error = out_of_fuel();
            return false;
        }
        if (s_.out.calls < 0xFFFFFFFFu) ++s_.out.calls;
        if (s_.out.calls > s_.limits.host_calls) {
            s_.pending_error = over_limit(fmt::format("more than {} host calls", s_.limits.host_calls));
            return false;
        }
        return true;
    }

    // The text in the module's memory, valid until the module runs again.
    std::optional<std::string_view> read_guest_view(wasm::Instance& inst, std::uint32_t ptr,
                                                    std::uint32_t len) {
        if (len > s_.limits.message_bytes) {
            s_.pending_error = over_limit(fmt::format("a {}-byte string is too long", len));
            return std::nullopt;
        }
        if (!inst.charge(len)) {
            s_.pending_error = out_of_fuel();
            return std::nullopt;
        }
        if (!inst.has_memory()) {
            s_.pending_error = invalid("no memory");
            return std::nullopt;
        }
        const auto mem = inst.memory();
        if (std::uint64_t{ptr} + len > mem.size()) {
            s_.pending_error = crashed("out of bounds memory access");
            return std::nullopt;
        }
        const std::string_view text(reinterpret_cast<const char*>(mem.data()) + ptr, len);
        if (!base::is_valid_utf8(text)) {
            s_.pending_error = crashed("a string isn't valid UTF-8");
            return std::nullopt;
        }
        return text;
    }
    // Both texts of a call as views when each is in bounds, within the limits and fuel, and all ASCII;
    // charged as two reads would be. False leaves the fuel as it was, for the reads that report why.
    bool read_ascii_pair(wasm::Instance& inst, std::uint32_t p0, std::uint32_t n0, std::uint32_t p1,
                         std::uint32_t n1, std::optional<std::string_view>& t0,
                         std::optional<std::string_view>& t1) {
        constexpr std::uint32_t kShort = 256;
        if (n0 > kShort || n1 > kShort || n0 > s_.limits.message_bytes || n1 > s_.limits.message_bytes ||
            !inst.has_memory())
            return false;
        const std::uint64_t cost = std::uint64_t{n0} + n1;
        if (inst.fuel() + inst.reserve() < cost) return false;
        const auto mem = inst.memory();
        if (std::uint64_t{p0} + n0 > mem.size() || std::uint64_t{p1} + n1 > mem.size()) return false;
        const auto* a = mem.data() + p0;
        const auto* b = mem.data() + p1;
        if (!ascii_only(a, n0) || !ascii_only(b, n1)) return false;
        (void)inst.charge(cost);
        t0 = std::string_view(reinterpret_cast<const char*>(a), n0);
        t1 = std::string_view(reinterpret_cast<const char*>(b), n1);
        return true;
    }
    std::optional<std::string> read_guest_string(wasm::Instance& inst, std::uint32_t ptr, std::uint32_t len) {
        auto text = read_guest_view(inst, ptr, len);
        if (!text) return std::nullopt;
        return std::string(*text);
    }

    State& s_;
};

PluginInstance::~PluginInstance() = default;

namespace {

// A trap the executor reports, as a plug-in's failure.
PluginError classify_trap(wasm::Trap trap, std::optional<PluginError>& pending) {
    if (pending) {
        PluginError e = std::move(*pending);
        pending.reset();
        return e;
    }
    if (trap == wasm::Trap::out_of_fuel) return out_of_fuel();
    return crashed(std::string(wasm::trap_text(trap)));
}

}  // namespace

tl::expected<std::unique_ptr<PluginInstance>, PluginError> link_host_calls(
    std::span<const std::uint8_t> bytes, const PluginLimits& limits) {
    auto m = load_plugin_module(bytes, limits.module_bytes);
    if (!m) return tl::unexpected(std::move(m.error()));
    std::unique_ptr<PluginInstance> p(new PluginInstance());
    p->module_ = std::make_unique<wasm::Module>(std::move(*m));
    p->state_ = std::make_unique<PluginInstance::State>();
    p->state_->limits = limits;
    for (const wasm::Import& i : p->module_->imports)
        p->state_->fn_of_import.push_back(*host_fn(i.name));
    p->imports_ = std::make_unique<PluginInstance::Imports>(*p->state_);
    wasm::ExecLimits exec;
    exec.memory_bytes = limits.memory_bytes;
    auto inst = wasm::Instance::create(*p->module_, exec, p->imports_.get(), limits.fuel);
    if (!inst) {
        if (inst.error().over_limit) return tl::unexpected(PluginError{PluginErrorKind::OutOfMemory, {}});
        PluginError e = classify_trap(inst.error().trap, p->state_->pending_error);
        if (inst.error().trap == wasm::Trap::host && e.kind == PluginErrorKind::Crashed)
            e = invalid(std::string(kOutsideRun));
        return tl::unexpected(std::move(e));
    }
    p->instance_ = std::move(*inst);
    p->run_ = p->module_->find_export("brendosta_run")->index;
    return p;
}

namespace {

// Where a call of `brendosta_run` stands: still going (paused between slices), or ended with its output
// or failure.
// (A template so that it may take the instance's private state.)
template <class State>
tl::expected<std::optional<RunOutput>, PluginError> run_outcome(State& s, wasm::Instance& inst,
                                                                wasm::Instance::Status status) {
    if (status == wasm::Instance::Status::paused) return std::optional<RunOutput>();
    const std::uint64_t left = inst.fuel() + inst.reserve();
    inst.set_reserve(0);
    // Host functions are served as they are called: none leaves the module suspended.
    if (status == wasm::Instance::Status::suspended)
        return tl::unexpected(crashed("a host function stopped without a request"));
    if (status == wasm::Instance::Status::trapped)
        return tl::unexpected(classify_trap(inst.trap(), s.pending_error));

    s.out.fuel_used = s.limits.fuel > left ? s.limits.fuel - left : 0;
    RunOutput out = std::move(s.out);
    s.out = RunOutput{};
    const auto code = static_cast<std::int32_t>(static_cast<std::uint32_t>(inst.results()[0]));
    if (code == 0) return out;
    if (!base::trim_white_space(out.output).empty())
        return tl::unexpected(PluginError{PluginErrorKind::Failed, std::move(out.output)});
    return tl::unexpected(
        PluginError{PluginErrorKind::Failed, fmt::format("the plugin failed (status {})", code)});
}

struct HostFor {
    PluginHost*& host;
    HostFor(PluginHost*& h, PluginHost& to) : host(h) { host = &to; }
    ~HostFor() { host = nullptr; }
};

}  // namespace

tl::expected<std::optional<RunOutput>, PluginError> start_plugin_run(PluginInstance& p,
                                                                     std::string_view input, PluginHost& host,
                                                                     std::uint64_t slice) {
    PluginInstance::State& s = *p.state_;
    if (input.size() > kMaxI32 || input.size() > s.limits.message_bytes)
        return tl::unexpected(over_limit("the input is too large"));
    // A reply the last run left held is never printed: this run starts from its input.
    s.reply.assign(input);
    s.reply_held = false;
    s.reset_run();
    const std::uint64_t first = std::min(std::max<std::uint64_t>(slice, 1), s.limits.fuel);
    p.instance_->set_fuel(first);
    p.instance_->set_reserve(s.limits.fuel - first);
    s.sliced = first < s.limits.fuel;
    HostFor serving(s.host, host);
    const std::uint64_t arg = input.size();
    return run_outcome(s, *p.instance_, p.instance_->call(p.run_, std::span<const std::uint64_t>(&arg, 1)));
}

tl::expected<std::optional<RunOutput>, PluginError> continue_plugin_run(PluginInstance& p, PluginHost& host,
                                                                        std::uint64_t slice) {
    wasm::Instance& inst = *p.instance_;
    // Paused with fuel left over means the next block asked more than the slice had: it gets it all.
    const std::uint64_t more = std::min(std::max<std::uint64_t>(slice, 1), inst.reserve());
    inst.set_fuel(inst.fuel() + more);
    inst.set_reserve(inst.reserve() - more);
    HostFor serving(p.state_->host, host);
    return run_outcome(*p.state_, inst, inst.resume(0));
}

void abandon_plugin_run(PluginInstance& p) {
    p.instance_->set_reserve(0);
    p.state_->out = RunOutput{};
    p.state_->pending_error.reset();
}

tl::expected<RunOutput, PluginError> run_plugin(PluginInstance& p, std::string_view input, PluginHost& host) {
    auto out = start_plugin_run(p, input, host, p.state_->limits.fuel);
    if (!out) return tl::unexpected(std::move(out.error()));
    // With the whole budget in one slice the run cannot pause.
    if (!*out) return tl::unexpected(crashed("the run paused without a reserve"));
    return std::move(**out);
}

}  // namespace brendosta::plugin
