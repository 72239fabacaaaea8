#pragma once
// Which override group of an instance layer each NodeChange field belongs to: the export writes an
// instance layer's fields as overrides exactly for the groups the layer overrides, and the import marks
// exactly the groups whose fields an override carries.

#include <optional>
#include <string_view>

namespace brendosta::format::fig {

// The group of a NodeChange field, or none for fields that follow from other data (bindings, property
// references, outlines, layout results kept as derived data).
std::optional<std::string_view> fig_override_group(std::string_view field);

}  // namespace brendosta::format::fig
