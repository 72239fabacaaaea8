#pragma once
// Whether the desktop asks for fewer animations. The desktops keep that setting where only their own
// libraries reach it (GNOME's in GSettings, which the editor does not link), so the environment
// variable BRENDOSTA_REDUCE_MOTION stands for it: "1", "true", "yes" or "on" (any case) turn animations
// off, "0", "false", "no" or "off" keep them, and an unset or empty variable keeps them too.

#include <string>

#include <tl/expected.hpp>

#include "platform/app_data.h"

namespace brendosta::platform {

inline constexpr std::string_view kReduceMotionVariable = "BRENDOSTA_REDUCE_MOTION";

// The error names a value that is none of the above.
tl::expected<bool, std::string> system_reduce_motion(const EnvLookup& env = process_env());

}  // namespace brendosta::platform
