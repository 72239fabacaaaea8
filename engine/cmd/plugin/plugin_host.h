#pragma once
// The engine as a running plug-in reaches it: the commands it calls (with the rules of what a plug-in may
// run), the selection, notices, log lines and its own settings. Lives for one run, on the session's
// thread, with the module suspended whenever one of these runs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/cmd/plugin/session_frame.h"
#include "engine/session.h"
#include "json/value.h"
#include "plugin/manifest.h"
#include "plugin/sandbox.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxSettingKeyChars = 128;
inline constexpr std::size_t kMaxPluginSettingsBytes = 65536;
inline constexpr std::size_t kWidgetDataDepth = 64;

// What a plug-in's `call` costs beyond the fixed charge of every host call, so that the fuel bounds a
// run's time whatever it calls: each record of the document (a layer, a style, a variable, …) the
// command looked up, walked past or wrote, and each byte of its result, whether or not the module reads
// it. Set so that the default budget lasts no longer on a loop of slow commands than on a loop of
// instructions.
inline constexpr std::uint64_t kFuelPerRecordTouched = 60;
inline constexpr std::uint64_t kFuelPerResultByte = 3;

// A `pluginData` object with a key of the widget layers' own, anywhere within 64 levels of the value.
bool touches_widget_data(const json::Json& value);

// What of the call rules depends on the command alone (and the plug-in and the command table, which a
// run cannot change).
struct CallRules {
    std::string id;
    bool refused = false;
    std::string_view path_reason;  // set when the command's `path` is refused
    bool variable_import = false;
    bool permitted = true;
    bool edits_read_only = false;  // an editing command, and the plug-in may only read
    // None of the above refuses the command when it comes without parameters: such a call needs only
    // an open document.
    bool clear_without_params = false;
};
CallRules call_rules(const Session& s, const plugin::Manifest& manifest, std::string_view id);

// Why a plug-in may not run this command with these parameters before it runs, or none.
std::optional<std::string> plugin_call_refusal(const Session& s, const plugin::Manifest& manifest,
                                               std::string_view id, const json::Json& params);
std::optional<std::string> plugin_call_refusal(const Session& s, const plugin::Manifest& manifest,
                                               const CallRules& rules, const json::Json& params);

// The settings store of one plug-in; also what `plugin.remove` and the saved state use.
std::optional<std::string> get_plugin_setting(const Session& s, std::string_view plugin,
                                              std::string_view key);
tl::expected<void, std::string> put_plugin_setting(Session& s, std::string_view plugin, std::string_view key,
                                                   std::optional<std::string_view> value);

class EnginePluginHost final : public plugin::PluginHost {
  public:
    EnginePluginHost(Session& s, const plugin::Manifest& manifest) : s_(s), manifest_(manifest) {}
    CallReply host_call(std::string_view id, std::string_view params) override;
    int host_call_into(std::string_view id, std::string_view params, std::string& reply) override;
    int host_call_held(std::string_view id, std::string_view params, std::string& reply, bool& held) override;
    void print_held_reply(std::string& reply) override;
    std::string host_selection() override;
    void host_notify(std::string_view message) override;
    void host_log(std::string_view line) override;
    std::optional<std::string> host_get_setting(std::string_view key) override;
    tl::expected<void, std::string> host_put_setting(std::string_view key,
                                                     std::optional<std::string_view> value) override;
    std::uint64_t last_call_fuel() const override { return call_fuel_; }
    bool slice_over() override { return slice_end_ && std::chrono::steady_clock::now() >= *slice_end_; }
    // When the slice under way is to end; none while the run goes on in one piece.
    void set_slice_end(std::optional<std::chrono::steady_clock::time_point> end) { slice_end_ = end; }

  private:
    // The call itself, whose work host_call_held weighs.
    int charged_call(std::string_view id, std::string_view params, std::string& reply, bool& held);
    // Runs the call with its parameters, read into `owned` (handed over) or none (an empty object); a
    // success's result is kept in held_reply_.
    int run_call(std::string_view id, const json::Json& params, json::Json* owned, std::string& reply,
                 bool& held);

    Session& s_;
    const plugin::Manifest& manifest_;
    std::optional<CallRules> rules_;  // of the last command called
    SessionFrame::Room frame_room_;   // the captures of one call, reused by the next
    json::Json held_reply_;           // the result of the last call that succeeded
    std::uint64_t call_fuel_ = 0;     // what the last call's work costs
    std::optional<std::chrono::steady_clock::time_point> slice_end_;
};

}  // namespace brendosta::engine
