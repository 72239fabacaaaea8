#pragma once
// One layer property at a time: whether two layers differ in it, its JSON value as a change carries it,
// and writing it back from such a value. Equality is exact and structural: numbers by IEEE equality
// (NaN never equal, +0 equal to -0), no tolerance.

#include <cstddef>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "collab/change_ops.h"
#include "collab/errors.h"
#include "model/node.h"

namespace brendosta::collab {

// False for Parent, Position and codes past the last property.
bool node_prop_differs(NodeProp prop, const model::Node& a, const model::Node& b);
// Parent and Position are no fields of their own: "{} is not a field" with the member name.
CollabResult<Json> node_prop_value(NodeProp prop, const model::Node& node);
// Reads the value as the node field's JSON form; a failure is "{field}: {cause}". Kind is replaced
// without the page check that applying a Set makes.
tl::expected<void, std::string> set_node_prop_from_value(model::Node& node, NodeProp prop, const Json& value);

// The first `n` elements equal; callers compare the lengths first.
bool paint_lists_equal(const std::vector<model::Paint>& a, const std::vector<model::Paint>& b, std::size_t n);
bool text_lists_equal(const std::vector<std::string>& a, const std::vector<std::string>& b, std::size_t n);
bool stroke_props_equal(const model::StrokeProps& a, const model::StrokeProps& b);
bool brushes_equal(const model::Brush& a, const model::Brush& b);
bool auto_layouts_equal(const model::AutoLayout& a, const model::AutoLayout& b);
bool child_layouts_equal(const model::ChildLayout& a, const model::ChildLayout& b);
// Every field, fills included (the model's text_styles_equal looks at typography only).
bool text_styles_equal_all(const model::TextStyle& a, const model::TextStyle& b);

}  // namespace brendosta::collab
