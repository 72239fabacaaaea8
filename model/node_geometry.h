#pragma once
// Page geometry of the layer tree: page transforms, geometry and render bounds, mask groups, group
// refitting, top-level frames and the document-wide reach and mask values.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/comments.h"
#include "model/document.h"
#include "model/node.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::model {

// Levels of children taken into a layer's render bounds; deeper layers count with their own box only.
inline constexpr std::size_t kMaxRenderDepth = 10001;

// How many layers one downward walk may look at. In a sound tree a walk meets each layer once (twice
// for the few walks that test a layer's subtree again), so this only ends walks over damaged data,
// where a child listed twice in each of n nested layers would be met 2^n times.
inline std::size_t walk_budget(const Document& doc) {
    return 2 * doc.nodes.size() + 2;
}

// The inverse with 1 / determinant and no check: a singular affine gives non-finite numbers.
geom::Affine inverse_unchecked(const geom::Affine& m);

// Identity for a missing node or a page.
geom::Affine node_transform_to_page(const Document& doc, NodeId id);
// Gives the node the transform that makes its page transform `m`.
DocResult<void> set_page_transform(Document& doc, NodeId id, const geom::Affine& m);
// The node's placement in the nearest ancestor that is not a group or boolean operation.
geom::Affine transform_in_container(const Document& doc, NodeId id);

// The page box of the node's own box; a page's is the union of its children's.
std::optional<geom::Rect> node_page_bounds(const Document& doc, NodeId id);
std::optional<geom::Rect> children_page_bounds(const Document& doc, NodeId id);
std::optional<geom::Rect> nodes_page_bounds(const Document& doc, std::span<const NodeId> ids);

// Everything the node paints, in page units: stroke, effects, children, masks and clipping. The node's
// own visibility is not looked at.
std::optional<geom::Rect> node_render_bounds(const Document& doc, NodeId id);

// Indexes [begin, end) of sibling records that draw together: a visible mask and the siblings above it
// up to the next mask.
struct IndexRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const IndexRange&) const = default;
};
// `records` may hold nullptr for a missing sibling.
std::vector<IndexRange> mask_groups(std::span<const Node* const> records, bool reverse);
// The mask groups of the node's children, reversed when its auto layout stacks the first child on top.
std::vector<IndexRange> child_mask_groups(const Document& doc, const Node& node);

// Refits a group or boolean operation to the boxes of its children; the children keep their page places.
DocResult<void> fit_group_to_children(Document& doc, NodeId id);

// The frame-like layers of a page (also inside sections), top to bottom, then left to right.
std::vector<NodeId> top_level_frames(const Document& doc, NodeId page);
bool in_top_level_frame(const Document& doc, NodeId id);
// The nearest ancestor that is frame-like or a section.
std::optional<NodeId> enclosing_frame(const Document& doc, NodeId id);
bool is_page_or_section(const Document& doc, NodeId id);
geom::Point comment_page_position(const Document& doc, const Comment& comment);

// Kept in the document until the next change through node_mut.
double max_effect_reach(const Document& doc);
bool document_has_masks(const Document& doc);

}  // namespace brendosta::model
