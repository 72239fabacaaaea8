#pragma once
// Equality of layers and of the records the layer comparison visits directly, in the order that finds a
// difference soonest: fixed-size fields first, then texts, then lists (each by length first). The result
// is the records' own `operator==`: floats by value (a NaN equals nothing, -0 equals +0), texts by bytes,
// lists and maps in order, JSON values by kind (1 and 1.0 differ). Nothing is skipped because storage is
// shared, and nothing is allocated.

#include "model/node.h"

namespace brendosta::model {

bool node_eq(const Node& a, const Node& b);
bool node_kind_eq(const NodeKind& a, const NodeKind& b);
bool stroke_props_eq(const StrokeProps& a, const StrokeProps& b);
bool brush_eq(const Brush& a, const Brush& b);
bool text_data_eq(const TextData& a, const TextData& b);
bool text_style_eq(const TextStyle& a, const TextStyle& b);

}  // namespace brendosta::model
