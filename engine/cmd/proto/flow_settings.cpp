/*
 * Picks an unused default name for a new flow and words the error for a colour the chosen device
 * doesn't offer.
 */
#include "engine/cmd/proto/flow_settings.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::engine {

std::string next_flow_name(std::span<const model::Flow> flows) {
    // Gaps aren't filled: with "Flow 1" and "Flow 3" the count gives 3, which is taken, so the
    // result is "Flow 4". Each step up restarts the scan, since names may be in any order.
    std::size_t n = flows.size() + 1;
    for (bool again = true; again;) {
        again = false;
        const std::string name = fmt::format("Flow {}", n);
        for (const model::Flow& f : flows) {
            if (f.name == name) {
                ++n;
                again = true;
                break;
            }
        }
    }
    return fmt::format("Flow {}", n);
}

EngineError device_colour_error(std::span<const model::DeviceColor> colours, std::string_view command) {
    if (colours.empty()) return InvalidParams{std::string(command), "this device has no colours"};
    std::string names;
    // Lists the accepted names in the form "color: Black|White".
    for (const auto& c : colours)
        names += (names.empty() ? "" : "|") + c.name;
    return InvalidParams{std::string(command), fmt::format("color: {}", names)};
}

}  // namespace brendosta::engine
