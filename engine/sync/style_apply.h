#pragma once
// Shared styles written into layers. A layer that uses a style holds its id in one of its StyleRefs and a
// copy of its value in the matching field; a style whose fields are bound to variables stands, on each
// layer, for its value resolved in that layer's modes. Writers compare before writing, so an unchanged
// layer stays shared and untouched. Styles are looked up in their lists by exact id.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "model/document.h"
#include "model/variables.h"

namespace brendosta::engine {

using model::NodeId;

// The style's value with every bound field replaced by its variable's value in `modes`; none when the
// style has no binding that resolves (the stored value then holds).
std::optional<model::StyleKind> resolve_style_value(const model::Variables& vars, const model::Style& style,
                                                    const model::ChosenModes& modes);
// The value the style stands for on the layer: resolved in the layer's modes, else the stored value.
model::StyleKind style_value_for_layer(const model::Document& doc, const model::Style& style, NodeId id);

// The variable type a field path takes in a style value, or none when the value has no such field.
std::optional<model::VariableType> style_field_type(const model::StyleKind& value, std::string_view path);
// The stored form of a path: paint paths written again from their parts ("fill" -> "fills/0/color").
std::string canonical_field_key(std::string_view path);
// Drops the bindings whose path the style's value does not have; true when any went.
bool prune_style_bindings(model::Style& style);

// The values styles stand for on layers, as `style_value_for_layer` gives them: the modes seen at each
// parent worked out once, and a bound style resolved once per distinct set of them. A layer with modes of
// its own, or an instance (which adds its main's), resolves its own. Valid while the document's styles,
// variables and modes stay as they were.
class LayerStyleValues {
  public:
    explicit LayerStyleValues(const model::Document& doc) : doc_(doc) {}
    // Valid until the next call.
    const model::StyleKind& value(const model::Style& style, const model::Node& n);

  private:
    const model::ChosenModes* modes_of_parent(NodeId parent);

    const model::Document& doc_;
    model::StyleKind own_;
    std::unordered_map<NodeId, const model::ChosenModes*> parents_;
    std::vector<std::unique_ptr<model::ChosenModes>> distinct_;
    std::map<std::pair<const model::Style*, const model::ChosenModes*>, model::StyleKind> resolved_;
};

// For every style with bindings: prunes them and stores the value resolved in the default modes when it
// differs.
void document_resource_scan(model::Document& doc);
// For the layers in scope that link styles: the style's value as it stands for the layer is written where
// the layer differs. A field the command itself changed is left alone (the link is then judged by
// detach_edited_styles).
void document_resource_copy(model::Document& doc, const model::Document& previous,
                            std::span<const NodeId> scope);

// Whether a style of the field word ("fillStyle", "strokeStyle", "effectStyle", "gridStyle", "textStyle")
// takes over the layer's binding of `key`.
bool binding_in_style_field(std::string_view field_word, const model::NodeKind& kind, std::string_view key);
// Moves a solid paint's transparency between the bound colour and the paint's opacity.
void adjust_bound_solid_paint(std::vector<model::Paint>& paints, std::string_view path, bool binding);

// With a style (id or name): the layer takes its value and refers to it, and loses its own bindings of
// the fields the style now controls. Without: the reference is cleared, the values stay.
// "no such style `{}`", NoSuchNode, "style doesn't fit `{}`".
EngineResult<void> apply_style_to_node(model::Document& doc, NodeId id, std::string_view field_word,
                                       std::optional<std::string_view> style_ref);
// Writes the styles again, in the order given, into every layer (and text range) that uses one: one walk
// over the layers for all of them.
void reapply_styles(model::Document& doc, std::span<const std::string> style_ids);
// Writes the style again into every layer (and text range) that uses it.
void reapply_style(model::Document& doc, std::string_view style_id);
// The same for the style at a position of the document's list.
void apply_style_to_layers(model::Document& doc, std::size_t style_index);

// The position of the first style whose id is exactly the text.
std::optional<std::size_t> style_position_by_id(const model::StyleList& styles, std::string_view id);

}  // namespace brendosta::engine
