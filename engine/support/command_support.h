#pragma once
// Small functions that several command modules call: the dev-status and "auto" words, decoration-look
// updates and the style a text keeps when its family changes, the texts by which property comparison
// tells text layers apart, image look-up by content hash, names for new slot and variant properties,
// the paint behind a paint target, caret moves by arrow key, outlines for layer picking, and style
// look-up by id. They change only what the caller hands them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layers/paint_targets.h"
#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"
#include "model/text.h"
#include "text/text_layout.h"

namespace brendosta::engine {

using model::NodeId;

// ---- Words

// "none", "readyForDev", "completed" in any ASCII letter case; none for any other text.
std::optional<model::DevStatus> parse_dev_status(std::string_view text);
// The four letters of "auto" in any ASCII letter case.
bool is_auto_word(std::string_view text);

// ---- Text styles

enum class DecorationMetric : std::uint8_t { thickness, offset };
// Replaces one metric (none: automatic; a number: pixels); a style without a look starts from the
// default one, and a look that ends up all default is dropped.
void set_decoration_metric(model::TextStyle& style, DecorationMetric which, std::optional<double> value);
// Replaces the colour (none: "auto", the text's own colour), with the same rules.
void set_decoration_color(model::TextStyle& style, std::optional<model::Color> color);

// The family is set; the style name is kept when the family has no styles or offers it, else the
// family's style whose weight is nearest the current weight (the first on equal distance).
void apply_font_family(model::TextStyle& style, std::string_view family, std::span<const std::string> styles);
// The weight the style asks for ("wght" when set and finite, else its name's weight) in decimal.
std::string weight_text(const model::TextStyle& style);

enum class TextCompareProp : std::uint8_t {
    fontFamily,
    fontStyle,
    fontWeight,
    fontSize,
    lineHeight,
    letterSpacing
};
// The property over the base style and every styled range, joined with ","; none for other layers.
std::optional<std::string> text_compare_text(const model::Node& layer, TextCompareProp prop);

// ---- Images by content hash

inline constexpr std::uint64_t kMaxImageFileBytes = 268435456;
// From the images folder beside a file: the hash (1..128 of A-Z a-z 0-9 - _) alone, then with ".png",
// ".jpg", ".jpeg", ".gif" and ".webp", each read through the automation guard. Never fails.
std::optional<std::string> image_by_hash_name(const std::optional<std::string>& folder,
                                              std::string_view hash);
// From a recovery copy's folder: the hash must be hexadecimal digits. Never fails.
std::optional<std::string> image_by_hash_hex(std::string_view folder, std::string_view hash);

// ---- Component properties

// A free property name for a slot made from a layer, on the component (or, for a variant, on its set).
std::string slot_property_name(const model::Document& doc, std::string_view layer_name, NodeId component);

inline constexpr std::string_view kNewVariantPropertyName = "Property 1";
inline constexpr std::string_view kNewVariantPropertyValue = "Default";
// The text before the first '=' or '/', trimmed.
std::string variant_property_name(std::string_view part);
// The property names of a variant's name "A=1, B=2".
std::vector<std::string> variant_name_properties(std::string_view variant_name);
// A component set's default variant: the child component with the smallest sum of its two position
// coordinates, then the smaller y, then the smaller x; ties keep the earlier child.
std::optional<NodeId> default_variant(const model::Document& doc, NodeId set);
// A set stands for its default variant, a component for itself, anything else for none.
std::optional<NodeId> component_of_layer(const model::Document& doc, NodeId id);
// White space trimmed at both ends.
std::string trimmed_property_name(std::string_view name);

// ---- Paints, carets, outlines, styles

std::optional<model::Paint> paint_of_target(const model::Document& doc, const PaintTarget& target);

// "Right" one place visually right, any other key one place left; the caret stays when the line has no
// visual neighbour.
unsigned caret_move_by_arrow(const text::TextLayout& layout, unsigned caret, std::string_view key);

// Whether the candidate is one of the excluded layers or an ancestor of one.
bool excluded_from_pick(std::span<const NodeId> excluded, const model::Document& doc, NodeId candidate);
// The outline of a boolean operation's result in its own space: its visible operands' outlines (nested
// operations' results, at most kMaxBooleanNesting deep) combined by its operation; none when no operand
// gives one.
inline constexpr std::size_t kMaxBooleanNesting = 64;
std::optional<geom::Path> boolean_result_outline(const model::Document& doc, NodeId id);
// The candidate's outline in its own space unless excluded (the result's outline for a boolean
// operation); none when it has none.
std::optional<geom::Path> layer_outline_unless_excluded(std::span<const NodeId> excluded,
                                                        const model::Document& doc, NodeId candidate);

// The position of the first style whose id is exactly the text.
std::optional<std::size_t> style_position_by_id(const model::StyleList& styles, std::string_view id);

}  // namespace brendosta::engine
