#pragma once
// What every setter of layer properties shares: the order in which the keys of a property object take
// effect, the catalogue text naming the known keys, the readers of the values that need more than a
// number or a flag, and the small layer operations the applier's keys call.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"
#include "model/node.h"

namespace brendosta::engine {

using model::NodeId;

// 0 for the sizes, 2 for "rotation", 3 for "x" and "y", 4 for "boundVariables", 1 for every other key.
std::uint8_t property_apply_stage(std::string_view key);

// The tail of the unknown-properties message, and the parameter text of node.set.
std::string_view known_properties_text();

// Frames, components, component sets and instances.
bool can_have_auto_layout(const model::Node& node);

// An enumeration given as text in lower camel case: trimmed, separators (space, '-', '_') dropped with the
// next character raised, the first character lowered, and everything lowered when the text has no
// lower-case letter. None for a value that is not a string.
std::optional<std::string> normalize_enum_text(const json::Json& v);
// The position of the normalised text among the names, or none.
template <std::size_t N>
std::optional<std::size_t> enum_index(const json::Json& v, const std::array<std::string_view, N>& names) {
    auto text = normalize_enum_text(v);
    if (!text) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == *text) return i;
    return std::nullopt;
}

// The number rule of property values: a JSON number or a numeric text (a trailing "px" or "%" allowed),
// finite; booleans are not numbers here.
std::optional<double> number_value(const json::Json& v);

// A string's text or a number's JSON text; none for every other value.
std::optional<std::string> value_text(const json::Json& v);
// CR LF, then CR, U+2028 and U+2029 become LF.
std::string normalize_line_breaks(std::string_view text);
// A number four times; an array's numbers (others skipped) when there are 1, 2 or 4 of them.
std::optional<std::array<double, 4>> four_sides_value(const json::Json& v);

// Uniform (no profile), a profile, or invalid (the outer none).
std::optional<std::optional<model::WidthProfile>> width_profile_value(const json::Json& v);
json::Json width_profile_to_value(const std::optional<model::WidthProfile>& profile);
json::Json width_point_to_value(const model::WidthPoint& point);

// A brush: null gives none (a plain stroke); a preset id gives that preset with the default settings; an
// object {preset, spacing?, sizeJitter? or size_jitter?, rotationJitter?, scatter?, seed?} is read member by
// member and clamped. The outer none: invalid.
std::optional<std::optional<model::Brush>> brush_property_value(const json::Json& v);
extern const std::string_view kBrushHint;

// fixed, hug ("auto", "hug contents") or fill ("stretch", "fill container"), ASCII case ignored.
std::optional<model::Sizing> sizing_from_text(const json::Json& v);

// One grid track: a number of pixels, "120px", "auto" or "hug", "fill", "2fr", or {sizing, value}.
std::optional<model::GridTrack> grid_track_property_value(const json::Json& v);

enum class FeatureState : std::uint8_t { off, on, unset };
EngineResult<std::vector<std::pair<std::string, FeatureState>>> font_features_value(std::string_view command,
                                                                                    const json::Json& v);
EngineResult<std::vector<std::pair<std::string, std::optional<double>>>> font_variations_value(
    std::string_view command, const json::Json& v);

// ---- Layer operations

// "{id} “{name}” ({TYPE})".
std::string layer_label(const model::Node& node);

// The layer's auto layout, created with the defaults when it has none; refused for layers that cannot
// have one, naming the key as written.
EngineResult<model::AutoLayout*> auto_layout_for_key(std::string_view command, std::string_view key,
                                                     model::Node& node);
model::AutoLayout& auto_layout_or_default(model::Node& node);
model::AutoLayout default_auto_layout();

EngineResult<void> set_layer_sizing(std::string_view command, model::Document& doc, NodeId id,
                                    model::Sizing sizing, bool horizontal);
EngineResult<void> resize_layer(model::Document& doc, NodeId id, double width, double height);
std::vector<std::pair<NodeId, geom::Affine>> section_children_transforms(const model::Document& doc,
                                                                         NodeId id);
EngineResult<void> restore_page_transforms(model::Document& doc,
                                           const std::vector<std::pair<NodeId, geom::Affine>>& transforms);
EngineResult<void> set_operand_operation(std::string_view command, model::Document& doc, NodeId id,
                                         const json::Json& value);

enum class PaintListKind : std::uint8_t { fills, strokes };
void replace_paint_list(model::Node& node, PaintListKind which, std::vector<model::Paint> paints);
void drop_auto_layout_bindings(model::Node& node);

}  // namespace brendosta::engine
