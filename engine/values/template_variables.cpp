/*
 * Turns each pair of a name and a number into a number variable with one value, keeping the
 * table's order and any duplicates.
 */
#include "engine/values/template_variables.h"

#include "json/value.h"

namespace brendosta::engine {

std::vector<NumberVariableDef> template_number_variables(
    std::span<const std::pair<std::string_view, double>> table) {
    std::vector<NumberVariableDef> out;
    out.reserve(table.size());
    for (const auto& [name, number] : table)
        out.push_back(NumberVariableDef{std::string(name), "number", {json::json_f64(number)}});
    return out;
}

}  // namespace brendosta::engine
