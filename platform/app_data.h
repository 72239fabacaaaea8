#pragma once
// Where the editor keeps its per-user files: the configuration folder ($XDG_CONFIG_HOME/pelto, holding
// window.json, state.json and Plugins) and the state folder ($XDG_STATE_HOME/pelto, holding Recovery).
// An empty or relative XDG value is ignored, as the base-directory rules ask, so that nothing is ever
// written into the current folder; the fallbacks are $HOME/.config and $HOME/.local/state.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::platform {

// Reads one environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;
EnvLookup process_env();

// The paths are computed, never created.
std::optional<std::string> app_config_dir(const EnvLookup& env = process_env());
std::optional<std::string> app_state_dir(const EnvLookup& env = process_env());
// The data folder ($XDG_DATA_HOME/pelto, else $HOME/.local/share/pelto), holding the token key.
std::optional<std::string> app_data_dir(const EnvLookup& env = process_env());
// The user's desktop entries: $XDG_DATA_HOME/applications, else $HOME/.local/share/applications.
std::optional<std::string> user_applications_dir(const EnvLookup& env = process_env());
// $XDG_DATA_HOME, else $HOME/.local/share; $XDG_CONFIG_HOME, else $HOME/.config.
std::optional<std::string> user_data_home(const EnvLookup& env = process_env());
std::optional<std::string> user_config_home(const EnvLookup& env = process_env());

}  // namespace brendosta::platform
