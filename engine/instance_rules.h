#pragma once
// What an edit may not do inside an instance: its structure and its layout come from the main
// component. The lookups here tell which instance a layer belongs to, stopping at the slots whose
// content the user replaced (that content is the user's own).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Source links followed to find the binding of a copied slot frame.
inline constexpr int kMaxSlotSourceHops = 16;

// The layer, then its ancestors nearest first, ending before the first ancestor whose overrides hold
// "slot" (a filled slot). Missing ancestors are listed.
std::vector<NodeId> instance_scope_chain(const model::Document& doc, NodeId id);
// The first instance of the scope chain, the layer itself included.
std::optional<NodeId> enclosing_instance_or_self(const model::Document& doc, NodeId id);
// The first instance of the scope chain after the layer itself.
std::optional<NodeId> instance_around(const model::Document& doc, NodeId id);

// The slot property a frame is bound to, found through at most 16 source links: (name, definition).
std::optional<std::pair<std::string, model::PropSlot>> slot_property_of(const model::Document& doc,
                                                                        NodeId id);
// The nearest slot frame among the layer and its ancestors; an instance on the way ends the search.
std::optional<NodeId> enclosing_slot_frame(const model::Document& doc, NodeId id);

// Layers added to, removed from or reordered inside an instance: the refusal text, else none. Layers in
// the exempt subtrees (in either document) are not judged.
std::optional<std::string> structure_change_in_instance(const model::Document& before,
                                                        const model::Document& after,
                                                        std::span<const NodeId> exempt = {});
// The layer lies in one of the subtrees, in the document before or after.
bool in_exempt_subtree(const model::Document& before, const model::Document& after, NodeId id,
                       std::span<const NodeId> exempt);
// The name of the locked layout property the layer changed inside an instance while its main layer
// kept it ("A layer's position" and the like), else none.
std::optional<std::string_view> locked_instance_change(const model::Document& before,
                                                       const model::Document& after, NodeId id);

// The first refusal of the two rules above for the layers `after` touched (a structure change before a
// locked property), as the command's refusal text, else none. Layers in the exempt subtrees are not
// judged. Both rules judge only layers inside an instance in `before`: when its component index is
// current and lists no instance, no layer is looked at.
std::optional<std::string> instance_rule_refusal(const model::Document& before, const model::Document& after,
                                                 std::span<const NodeId> exempt);

enum class LayoutChange { size, position };
// Whether the layer's size or position changed because of layout rather than an edit of its own: an
// ancestor was resized, an auto-sized text grew, or an auto-layout parent placed it. `a` is the
// document the layer is looked up in.
bool change_explained_by_layout(const model::Document& a, const model::Document& b, NodeId id,
                                LayoutChange key);

// The layer belongs to an instance and not to the content of one of its slots.
bool locked_by_instance(const model::Document& doc, NodeId id);

}  // namespace brendosta::engine
