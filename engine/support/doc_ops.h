#pragma once
// Small operations on documents and layers that command handlers share: the document of a new file,
// layer copies, per-character text styles, id lists compared as sets, the owner of a component
// property, and transform inverses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"
#include "model/text.h"

namespace brendosta::engine {

using model::NodeId;

// The document of a new file: empty but for one page "Page 1", which is current. (model::new_document
// gives the page-less record this starts from.)
model::Document new_file_document(std::string name);
model::Document new_file_document(std::string_view name);

// Every field copied, the id included; shared members stay shared.
model::Node copy_node(const model::Node& node);

// One style per position of [start, end): the first run holding it, else the base style.
std::vector<model::TextStyle> char_styles_in_range(const model::TextData& text, std::uint64_t start,
                                                   std::uint64_t end);

// Equal as sets: order and repeats ignored.
bool same_id_set(const std::vector<NodeId>& a, const std::vector<NodeId>& b);

// Where a component property of a layer lives: its component set, its component, or nowhere.
enum class PropertyOwnerKind : std::uint8_t { none, component, set };
struct PropertyOwner {
    PropertyOwnerKind kind = PropertyOwnerKind::none;
    NodeId id = 0;
    bool operator==(const PropertyOwner&) const = default;
};
// The nearest component among the layer and its ancestors, or none.
std::optional<NodeId> enclosing_component_or_self(const model::Document& doc, NodeId id);
PropertyOwner property_owner(const model::Document& doc, NodeId id);
// The components that carry the owner's properties: the component itself, or the set's variants.
std::vector<NodeId> property_targets(PropertyOwnerKind kind, NodeId id, const model::Document& doc);

// The inverse through the 2x2 determinant; a singular transform gives non-finite numbers.
geom::Affine invert_transform(const geom::Affine& m);

}  // namespace brendosta::engine
