#pragma once
// The layer properties an annotation can pin, their values as the dev-mode table shows them, the
// colours new annotation categories take, and the walk that finds annotated layers.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dev/inspect_reports.h"
#include "model/document.h"

namespace brendosta::engine {

struct PinnableProperty {
    std::string_view id;
    std::string_view label;
    std::string_view section;             // of the layer property table
    std::optional<std::string_view> row;  // none: the whole section
};

struct PinnedValue {
    std::string value;
    std::optional<std::string> token;
    std::optional<std::string> color;
    bool operator==(const PinnedValue&) const = default;
};

inline constexpr std::size_t kMaxAnnotationsPerLayer = 64;
inline constexpr std::size_t kMaxAnnotationCategories = 64;
inline constexpr std::size_t kMaxAnnotatedLayers = 2000;
inline constexpr std::size_t kMaxAnnotationWalkNodes = 200000;

// In table order: the order of lookups, of the "one of" lists and of the property menus.
std::span<const PinnableProperty> pinnable_properties();
// The table ids joined by ", ".
std::string pinnable_property_ids_text();
// Trimmed; the first row whose id, else whose label, equals the text in any ASCII letter case.
const PinnableProperty* find_pinnable_property(std::string_view text);
// The property's row (or its section's rows) in the table of a layer.
std::optional<PinnedValue> pinned_property_value(std::span<const InspectSection> sections,
                                                 const PinnableProperty& property);
// The property's row (or its section's rows) built alone, as in the whole table of the layer.
std::optional<PinnedValue> pinned_property_value(const model::Document& doc, const model::Node& layer,
                                                 const PinnableProperty& property);
// The annotation's properties still in the table, in order, with their values on the layer.
std::vector<std::pair<const PinnableProperty*, std::optional<PinnedValue>>> pinned_property_values(
    const model::Document& doc, model::NodeId layer, const model::Annotation& annotation);

// The colours new categories take, in order.
const std::array<model::Color, 8>& category_palette();

// Layers with annotations under the root (itself included), depth first in document order; at most 2000
// layers, after at most 200000 visited nodes.
std::vector<model::NodeId> collect_annotated_layers(const model::Document& doc, model::NodeId root);
// The same layers' records, valid while the document is not changed.
std::vector<const model::Node*> collect_annotated_nodes(const model::Document& doc, model::NodeId root);

}  // namespace brendosta::engine
