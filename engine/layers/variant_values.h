#pragma once
// Component names read as variant values, and the layer that a set of values names.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

using VariantValues = std::map<std::string, std::string, std::less<>>;

// A component name read as variant values: parts split at ",", each a property name, "=" and a value,
// both trimmed; parts without "=" are skipped and the first part naming a property wins.
VariantValues variant_name_assignments(std::string_view name);

// The first listed layer whose name reads as exactly these variant values (a missing layer has none).
std::optional<NodeId> layer_with_variant_values(const model::Document& doc, std::span<const NodeId> ids,
                                                const VariantValues& values);

}  // namespace brendosta::engine
