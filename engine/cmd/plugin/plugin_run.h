#pragma once
// One run of a plug-in against the open documents: the module prepared under its limits, run with the
// host interface, and everything it changed folded into one undo step per changed tab, or every tab put
// back when it failed. Also the run report and the panels a run shows or closes.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"
#include "plugin/manifest.h"
#include "plugin/sandbox.h"

namespace brendosta::engine {

inline constexpr std::uint64_t kMinPluginFuel = 1000;

struct RunFailure {
    EngineError error;
    bool keep_panel = false;  // the plug-in reported the failure itself
};

// While the module runs, the thread's file guard admits no path at all: nothing a plug-in calls reads or
// writes a file, whichever command it is.
tl::expected<plugin::RunOutput, RunFailure> plugin_run_path(Session& s, const plugin::Manifest& manifest,
                                                            std::string_view label,
                                                            plugin::PluginInstance& instance,
                                                            std::string_view input);

// The manifest's name, and the command's label without trailing dots and ellipses when it has several.
std::string plugin_undo_label(const plugin::Manifest& manifest, const plugin::PluginCommand& command);
// `fuel` raised to 1000 and cut to the default budget; the default when not given.
std::uint64_t plugin_fuel(std::optional<double> fuel);

// A control of an open panel used, with its value.
struct RunEvent {
    std::string_view control;
    const json::Json& value;
};
// The input of a run as compact JSON text: `api`, `command`, the `event` when given, `params`,
// `selection` (the active tab's) and the panel's `values` when given.
std::string plugin_run_input(const Session& s, std::uint32_t api, std::string_view command,
                             const RunEvent* event, const json::Json& params,
                             const std::map<std::string, json::Json, std::less<>>* values);

json::Json panel_json(const OpenPanel& panel);
json::Json plugin_run_result_json(const Session& s, std::string_view plugin, std::string_view command,
                                  const plugin::RunOutput& out);
// The output text as one JSON value, else the text itself.
json::Json plugin_output_value(std::string_view output);

// `plugin.run` and `plugins.runLast`; their errors name `plugin.run`.
CommandResult run_installed_plugin(Session& s, std::string_view id, std::optional<std::string> command,
                                   const json::Json& params, std::optional<double> fuel);
CommandResult plugin_event(Session& s, const json::Json& params);

// A `plugin.run` that goes on between the interface's frames, so that the window keeps drawing while a
// long run works. It holds the frame that puts the session back: dropping it before it finished rolls the
// run back, so a cancelled run leaves nothing behind. Nothing else may change the session meanwhile.
struct PluginRunInProgress;
// What of each frame a long run takes, and how long the command runs it before it hands it over.
inline constexpr std::chrono::milliseconds kPluginSliceEachFrame{10};
inline constexpr std::chrono::milliseconds kPluginRunHandover{100};
using StartedPluginRun = std::variant<CommandResult, std::shared_ptr<PluginRunInProgress>>;
// As run_installed_plugin; a module still running after `first` is handed back to go on in
// continue_plugin_run.
StartedPluginRun start_installed_plugin(Session& s, std::string_view id, std::optional<std::string> command,
                                        const json::Json& params, std::optional<double> fuel,
                                        std::chrono::steady_clock::duration first);
// Runs the module for about `budget` more: the command's result once it ended, nothing while it goes on.
std::optional<CommandResult> continue_plugin_run(Session& s, PluginRunInProgress& run,
                                                 std::chrono::steady_clock::duration budget);
// The plug-in's name, as the notice shows it, and when the run began.
const std::string& plugin_run_name(const PluginRunInProgress& run);
std::chrono::steady_clock::time_point plugin_run_started(const PluginRunInProgress& run);
// One frame's share of the session's run (the interface steps it before the background jobs, which wait
// meanwhile): when it ends, its result joins the finished commands under
// `plugin.run`. True while it goes on.
bool step_plugin_run(Session& s, std::chrono::steady_clock::duration budget);
// Ends the session's run where it stands and puts back everything it changed.
void cancel_plugin_run(Session& s);

}  // namespace brendosta::engine
