#include "platform/reduce_motion.h"

#include <array>

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::platform {

tl::expected<bool, std::string> system_reduce_motion(const EnvLookup& env) {
    const std::optional<std::string> value = env(kReduceMotionVariable);
    if (!value || value->empty()) return false;
    const std::string lowered = base::to_lower(*value);
    static constexpr std::array<std::string_view, 4> kOn = {"1", "true", "yes", "on"};
    static constexpr std::array<std::string_view, 4> kOff = {"0", "false", "no", "off"};
    for (std::string_view v : kOn)
        if (lowered == v) return true;
    for (std::string_view v : kOff)
        if (lowered == v) return false;
    return tl::unexpected(fmt::format("{} is neither on nor off: \"{}\"", kReduceMotionVariable, *value));
}

}  // namespace brendosta::platform
