#pragma once
// Which container lies under a page point: the frame, section or component a tool creates or moves
// layers in, and the container that takes a layer dropped or placed there. Hidden and locked layers,
// skipped ids and the content of instances (outside their slots) are never found.

#include <optional>
#include <span>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr std::size_t kMaxContainerHitDepth = 128;

// The flag of a layer and its children: inside an instance's own content.
bool in_instance_content(const model::Document& doc, NodeId id, bool inherited);

// The deepest frame, section, component or component set under the point within the layer.
std::optional<NodeId> layer_at_point(const model::Document& doc, NodeId id, double x, double y,
                                     std::span<const NodeId> skip, std::size_t depth = 0,
                                     bool inside_instance = false);

// The container a drop at the point goes into within the layer: inside a stack, a frame without a
// stack of its own passes the drop to the stack (slot frames excepted).
std::optional<NodeId> drop_container_at(const model::Document& doc, NodeId id, double x, double y,
                                        std::span<const NodeId> skip, bool in_stack = false,
                                        bool inside_instance = false, std::size_t depth = 0);

// Callers' walk: the page's children from the top, the first found.
std::optional<NodeId> layer_at_point_on_page(const model::Document& doc, NodeId page, double x, double y,
                                             std::span<const NodeId> skip = {});
std::optional<NodeId> drop_container_on_page(const model::Document& doc, NodeId page, double x, double y,
                                             std::span<const NodeId> skip = {});

}  // namespace brendosta::engine
