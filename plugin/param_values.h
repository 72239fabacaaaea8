#pragma once
// The values that command parameters and panel controls take: a given value turned into its kind or
// refused, the value when none is given, a command run's parameter object and a new panel's values. A
// number produced here is always a float (written 5.0).

#include <map>
#include <string>

#include <tl/expected.hpp>

#include "json/json_fwd.h"

#include "json/json_type.h"
#include "plugin/manifest.h"

namespace brendosta::plugin {

// The value of `param` for `given`, or the message naming the parameter.
tl::expected<Json, std::string> coerce_param_value(const Param& param, const Json& given);
// The value when nothing is given: the coerced default, else the kind's own.
Json initial_param_value(const Param& param);
// The object a command run hands to the plug-in: the given keys, each declared parameter's value coerced
// or initial. `params` null is an empty object; anything but an object is refused.
tl::expected<Json, std::string> resolve_command_params(const PluginCommand& command, const Json& params);
// The values of a newly shown panel's controls (buttons and notes have none), keyed by name: a default
// wins, then a previous value that still fits, then the initial value.
std::map<std::string, Json, std::less<>> panel_control_values(
    const std::vector<Param>& controls, const std::map<std::string, Json, std::less<>>& previous);
// `values = panel_control_values(controls, values)`, each value replaced in its place when the controls
// name exactly the values' keys, one each (a panel shown again as it was, on every event).
void refresh_control_values(const std::vector<Param>& controls,
                            std::map<std::string, Json, std::less<>>& values);

}  // namespace brendosta::plugin
