#pragma once
// Small operations on the text of a layer that are not character-style range edits: a style name set as
// a whole, a decoration look scaled with its layer, list styles given to paragraphs, text style links
// re-pointed after styles were copied, and the look-ups that pick a new component property's layer and
// default.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "model/text.h"

namespace brendosta::engine {

using model::NodeId;

// The name alone decides weight and slant afterwards: the "wght", "ital" and "slnt" axes go.
void set_font_style_name(model::TextStyle& style, std::string_view name);
// Pixel thickness and offset scale with the layer; a look left at every default is dropped.
void scale_decoration_look(model::TextStyle& style, double factor);
// Every paragraph that characters start..end touch takes the list style; entries that end up all plain
// and alike collapse into the text's own `list`.
void set_paragraph_list_style(model::TextData& text, std::uint64_t start, std::uint64_t end,
                              model::ListStyle list);
// Style links the map holds are re-pointed; the others are removed, or kept with `keep_unmapped`.
void remap_text_style_ids(model::TextData& text, const std::map<std::string, std::string>& map,
                          bool keep_unmapped = false);

// The layer a new component property refers to: the given one, else the selected layer unless it is
// the receiving component or any component.
std::optional<NodeId> property_layer_choice(const model::Document& doc, std::optional<NodeId> given,
                                            std::optional<NodeId> selected, NodeId component);
// The first existing variant whose name gives the property exactly this value.
std::optional<NodeId> find_variant_with_value(const model::Document& doc, std::span<const NodeId> variants,
                                              std::string_view property, std::string_view value);
// A variant value survives only when it is not empty and holds neither ',' nor '='.
std::optional<std::string> variant_value_filter(std::optional<std::string> value);
// The given default, else the characters of the property's layer when that is a text layer.
std::optional<std::string> text_property_default(const model::Document& doc, std::optional<std::string> given,
                                                 std::optional<NodeId> layer);

}  // namespace brendosta::engine
