#pragma once
// The sandbox every plug-in runs in: it checks a module before it is accepted, prepares an instance of it
// under its limits, runs `brendosta_run` on an input, serves the module's thirteen `pelto` host functions
// (those that need the engine through PluginHost, while the module waits) and hands back what the run
// produced or why it failed. It knows nothing of documents or sessions. An endless loop, a memory grab or
// a deep recursion ends the run with a PluginError; nothing a module does can stop the program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "plugin/wasm_exec.h"
#include "plugin/wasm_module.h"
#include "plugin/widget_render.h"

namespace brendosta::plugin {

struct PluginLimits {
    std::uint64_t fuel = 1000000000;
    std::uint64_t fuel_per_host_call = 10000;
    std::uint64_t memory_bytes = 64ull * 1024 * 1024;
    std::uint64_t module_bytes = 16ull * 1024 * 1024;
    std::uint64_t message_bytes = 16ull * 1024 * 1024;
    std::uint64_t log_lines = 1000;
    std::uint64_t log_line_bytes = 8192;
    std::uint64_t log_bytes = 1024 * 1024;
    std::uint32_t host_calls = 100000;
};

enum class PluginErrorKind : std::uint8_t {
    InvalidModule,
    OutOfFuel,
    OutOfMemory,
    Crashed,
    OverLimit,
    Failed
};

struct PluginError {
    PluginErrorKind kind = PluginErrorKind::Failed;
    std::string text;  // the payload of InvalidModule, Crashed, OverLimit and Failed

    // "not a valid plugin module: {}", "the plugin ran out of its instruction budget (an endless loop?)", ...
    std::string message() const;
    bool operator==(const PluginError&) const = default;
};

struct PanelState {
    enum class Kind : std::uint8_t { Untouched, Closed, Shown };
    Kind kind = Kind::Untouched;
    Panel panel;  // when Shown
};

struct RunOutput {
    std::optional<WidgetRender> widget;
    std::string output;
    std::vector<std::string> logs;
    PanelState panel;
    std::uint64_t fuel_used = 0;
    std::uint32_t calls = 0;
};

// The engine as a running module reaches it, called from inside the host function while the module
// waits; each request is served before the module goes on.
class PluginHost {
  public:
    struct CallReply {
        int status = 0;  // 0 done, 1 refused or failed
        std::string reply;
    };
    virtual ~PluginHost() = default;
    virtual CallReply host_call(std::string_view id, std::string_view params) = 0;
    // The same call with its reply written over `reply`, whose room a host may reuse from call to call;
    // returns the status.
    virtual int host_call_into(std::string_view id, std::string_view params, std::string& reply) {
        CallReply r = host_call(id, params);
        reply = std::move(r.reply);
        return r.status;
    }
    // The same call, where a host may keep what a successful call gave and print it only when the
    // module reads the reply (many modules never read most replies): it then leaves `reply` as it is,
    // sets `held`, and prints the reply on print_held_reply, which is asked before its next call or never.
    virtual int host_call_held(std::string_view id, std::string_view params, std::string& reply, bool& held) {
        held = false;
        return host_call_into(id, params, reply);
    }
    // Appends the reply of the last call that set `held`.
    virtual void print_held_reply(std::string& reply) { (void)reply; }
    // The fuel the work of the last `call` costs beyond the fixed charge of every host call: the engine
    // knows what the command touched, the sandbox only that it was called.
    virtual std::uint64_t last_call_fuel() const { return 0; }
    virtual std::string host_selection() = 0;
    virtual void host_notify(std::string_view message) = 0;
    virtual void host_log(std::string_view line) = 0;
    virtual std::optional<std::string> host_get_setting(std::string_view key) = 0;
    // No value removes the setting; a refusal's text goes back to the module.
    virtual tl::expected<void, std::string> host_put_setting(std::string_view key,
                                                             std::optional<std::string_view> value) = 0;
    // Asked after each `call` of a run in slices: true when the caller's time for this slice is up, so
    // that the run pauses at the module's next block.
    virtual bool slice_over() { return false; }
};

class PluginInstance;

// Size, header, parse and validation, imports, the exports `memory` and `brendosta_run`.
tl::expected<wasm::Module, PluginError> load_plugin_module(std::span<const std::uint8_t> bytes,
                                                           std::uint64_t limit);
// As a plug-in import checks a module: compiled and checked, nothing instantiated.
tl::expected<void, PluginError> check_plugin_module(std::span<const std::uint8_t> bytes,
                                                    const PluginLimits& limits);
// A fresh instance of the module, its start function run.
tl::expected<std::unique_ptr<PluginInstance>, PluginError> link_host_calls(
    std::span<const std::uint8_t> bytes, const PluginLimits& limits);
// One run of `brendosta_run`; the instance may run again afterwards (its memory carries over).
tl::expected<RunOutput, PluginError> run_plugin(PluginInstance& instance, std::string_view input,
                                                PluginHost& host);
// The same run in slices of at most `slice` units of fuel, out of the budget the limits give, so that a
// caller can do other work (draw a frame) between them: nothing while the module has more to do, the
// output once it returned. A run that is not to go on is let go with abandon_plugin_run.
tl::expected<std::optional<RunOutput>, PluginError> start_plugin_run(PluginInstance& instance,
                                                                     std::string_view input, PluginHost& host,
                                                                     std::uint64_t slice);
tl::expected<std::optional<RunOutput>, PluginError> continue_plugin_run(PluginInstance& instance,
                                                                        PluginHost& host,
                                                                        std::uint64_t slice);
void abandon_plugin_run(PluginInstance& instance);

// The host functions of module `pelto`, in the order of the interface.
enum class HostFn : std::uint8_t {
    call,
    selection,
    reply_len,
    reply_read,
    log,
    notify,
    set_output,
    ui_show,
    widget_render,
    ui_close,
    setting_get,
    setting_set,
    setting_delete,
};

class PluginInstance {
  public:
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;
    ~PluginInstance();

  private:
    friend tl::expected<std::unique_ptr<PluginInstance>, PluginError> link_host_calls(
        std::span<const std::uint8_t>, const PluginLimits&);
    friend tl::expected<std::optional<RunOutput>, PluginError> start_plugin_run(PluginInstance&,
                                                                                std::string_view, PluginHost&,
                                                                                std::uint64_t);
    friend tl::expected<std::optional<RunOutput>, PluginError> continue_plugin_run(PluginInstance&,
                                                                                   PluginHost&,
                                                                                   std::uint64_t);
    friend void abandon_plugin_run(PluginInstance&);
    friend tl::expected<RunOutput, PluginError> run_plugin(PluginInstance&, std::string_view, PluginHost&);
    PluginInstance() = default;

    struct State;
    class Imports;
    std::unique_ptr<wasm::Module> module_;
    std::unique_ptr<State> state_;
    std::unique_ptr<Imports> imports_;
    std::unique_ptr<wasm::Instance> instance_;
    std::uint32_t run_ = 0;  // the function index of brendosta_run
};

}  // namespace brendosta::plugin
