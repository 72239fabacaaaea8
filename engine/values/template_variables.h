#pragma once
// A template's size constants as number variables.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/node.h"

namespace brendosta::engine {

struct NumberVariableDef {
    std::string name;
    std::string resolved_type;
    std::vector<brendosta::json::Json> values;  // one per mode
    bool operator==(const NumberVariableDef&) const = default;
};

std::vector<NumberVariableDef> template_number_variables(
    std::span<const std::pair<std::string_view, double>> table);

}  // namespace brendosta::engine
