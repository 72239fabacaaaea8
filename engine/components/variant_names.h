#pragma once
// Variant names as the component commands read and write them: "A=1, B=2" as property -> value, a set's
// property order, a name made from values, and options listed for an error text.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

using VariantNameValues = std::map<std::string, std::string>;
// "A=1, B=2" as property -> value, both sides trimmed, pieces without "=" dropped, the last of a repeated
// property kept.
VariantNameValues variant_values_of_name(std::string_view name);
// The set's variant property names in the order their names give.
std::vector<std::string> variant_property_order(const model::Document& doc, NodeId set);
// The listed properties first, in their order, then the others by name.
std::string variant_name_from_values(const VariantNameValues& values, std::span<const std::string> order);
// ["S", "L"]: each option quoted, a quote or backslash inside escaped.
std::string bracketed_options(std::span<const std::string> options);

}  // namespace brendosta::engine
