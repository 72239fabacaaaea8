#pragma once
// An environment of the given variables for the platform's look-ups.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_data.h"

namespace brendosta::platform::testing {

inline EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace brendosta::platform::testing
