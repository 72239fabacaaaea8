#pragma once
// What one layer record covers in its own space: the outline of each kind, how far its stroke reaches
// beyond the box, and how far its effects grow what it paints. Nothing here looks at the tree.

#include <optional>

#include "geom/geom.h"
#include "model/node.h"

namespace brendosta::model {

// Frame, Component, ComponentSet, Instance.
bool is_frame_like(const NodeKind& kind);
// The frame-like kinds and Section.
bool is_frame_like_or_section(const NodeKind& kind);
// Kinds whose stroke needs no miter or spread allowance: Frame, Section, Rectangle, Ellipse, Component,
// ComponentSet, Instance.
bool is_box_kind(const NodeKind& kind);
// Group and BooleanOp: composed through, never a container of their own space.
bool is_group_like(const NodeKind& kind);

// Some stroke paint is visible and the weight is above 0.
bool has_visible_stroke(const Node& node);

// How far the stroke (and, for text, glyph overflow) reaches beyond the box, in the node's own units.
double stroke_outset(const Node& node);

// `rect` (page units) grown by each visible effect of the node; every effect grows the rectangle given,
// not the running result.
geom::Rect grow_by_effects(const Node& node, const geom::Rect& rect);

// How far anything the node paints may reach beyond its box, in its own units.
double node_paint_outset(const Node& node);

// The outline of the node's own geometry in its own space; none for pages, groups and boolean operations.
std::optional<geom::Path> node_shape_path(const Node& node);

// As node_shape_path, except that a vector gives the path of its whole network (open segments too).
std::optional<geom::Path> node_outline_path(const Node& node);

}  // namespace brendosta::model
