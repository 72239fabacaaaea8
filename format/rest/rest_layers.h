#pragma once
// The REST-form mappers the import core walks pages and layers with: one layer object becomes one
// layer (kind, placement, common properties, paints, strokes, text, vector geometry) and its children.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_type.h"

#include "format/rest/import_core.h"

namespace brendosta::format::rest {

// The page-space transforms a layer hands its children: its own, and that of the nearest ancestor
// that is not a group or boolean operation (children of those are placed against it).
struct ParentFrames {
    geom::Affine parent;
    geom::Affine reference;
};

void map_rest_page(RestImportState& state, const brendosta::json::Json& page);
// Puts the staged plain layers into the document (its node map and changed ids), as inserting each
// in turn would; every step that reads or writes the document's layers other than a plain layer's own
// comes after it.
void put_staged_layers_in(RestImportState& state);
// A page's prototype settings from `prototypeDevice` and `prototypeBackgrounds`; none when it has
// neither (the page keeps its own).
std::optional<model::PrototypeSettings> read_rest_prototype_settings(const brendosta::json::Json& page);
// The device named after a screen size: "None" without one, else a phone, a tablet or "Desktop".
std::string device_preset_for_size(const std::optional<geom::Vec2>& size);
// Layers whose corners can be rounded (frames, sections, rectangles, polygons, stars, vectors, components,
// component sets, instances).
bool rest_kind_has_corners(const model::NodeKind& kind);
// `parent_mode`: the parent's auto-layout mode, none without auto layout.
void map_rest_node(RestImportState& state, const brendosta::json::Json& node, model::NodeId parent,
                   const ParentFrames& frames, std::optional<model::LayoutMode> parent_mode, int depth,
                   bool single_root);

std::optional<model::AutoLayout> read_rest_auto_layout(const brendosta::json::Json& node);
model::ChildLayout read_rest_layout_sizing(const brendosta::json::Json& node,
                                           std::optional<model::LayoutMode> own,
                                           std::optional<model::LayoutMode> parent);

// Puts back the kind, paints and stroke our own export replaced by a filled outline, kept in the node's
// `outlinedStroke`; false when there is none or it does not read as a shape's record.
bool restore_outlined_stroke(model::Node& layer, const brendosta::json::Json& node);

// The paints of the array under `key`; none when the key is absent or not an array.
std::optional<std::vector<model::Paint>> read_rest_paints(RestImportState& state,
                                                          const brendosta::json::Json& object,
                                                          std::string_view key);
// The effects of the first 256 elements of `effects`; empty when there are none.
std::vector<model::Effect> read_rest_effects(RestImportState& state, const brendosta::json::Json& node);
std::vector<model::LayoutGrid> read_rest_layout_grids(const brendosta::json::Json& node);
std::vector<model::ExportSetting> read_rest_export_settings(const brendosta::json::Json& node);
// A REST colour object {r, g, b, a} with channels 0..1.
model::Color rest_color(const brendosta::json::Json& v);
// The same, none unless `r`, `g` and `b` are finite numbers (a missing alpha is 1).
std::optional<model::Color> read_rest_color(const brendosta::json::Json& v);
// The text body of a TEXT layer (characters, base style, style runs).
// A text style's `textDecoration` and `textCase`, and a text's alignment and auto resize (each when
// given), as the import reads their REST-form texts; texts it does not know leave the value.
void apply_rest_decoration(std::string_view decoration, model::TextStyle& style);
void apply_rest_text_case(std::string_view text_case, model::TextStyle& style);
// `textDecorationSkipInk`: the decoration look that holds it, none when that look is the default.
void apply_rest_skip_ink(bool skip, model::TextStyle& style);
void apply_rest_text_layout(const std::string_view* align_h, const std::string_view* align_v,
                            const std::string_view* auto_resize, model::TextData& text);
std::optional<model::TextData> map_rest_text(RestImportState& state, const brendosta::json::Json& node);
// The part of map_rest_text after the style and the lines: the style runs, the skip-ink rule, the runs'
// normal form and a `.fig` text path, read of the object's members.
void finish_rest_text(RestImportState& state, const brendosta::json::Json& node, model::TextData& text);

// Collections and variables of a local-variables JSON (`meta`, or the value itself) into the document.
void map_rest_variables(RestImportState& state, const brendosta::json::Json& value);
// The id of a variable alias {type: VARIABLE_ALIAS, id}, none for anything else or an empty id.
std::optional<std::string> read_rest_alias_id(const brendosta::json::Json& v);
// A value of the type (a colour object, number, text or boolean), or an alias of any type.
std::optional<model::VariableValue> read_rest_variable_value(model::VariableType type,
                                                             const brendosta::json::Json& v);
// A layer's `boundVariables` (its own, its paints', its text style's) and explicit modes.
void map_rest_bound_variables(RestImportState& state, model::Node& layer, const brendosta::json::Json& node);
std::map<std::string, std::string> read_explicit_variable_modes(RestImportState& state,
                                                                const brendosta::json::Json& node);

// The interactions of a layer's `interactions` (or its older single link), once every layer is in.
std::vector<model::Interaction> map_rest_interactions(RestImportState& state,
                                                      const brendosta::json::Json& node);
model::Easing read_rest_easing(const std::string* name, const brendosta::json::Json* easing);
std::optional<std::string> key_name_from_code(double code);

// The finishing pass, once every layer is in: instances linked to their main components, slot layers
// to their properties, overrides and source links recorded, property names shortened, interactions
// read, and the notes about images without data and unused styles.
void map_rest_components(RestImportState& state);

// The override group a field name of the foreign tool belongs to ("strokeWeight" -> "strokes"), or none.
std::optional<std::string_view> override_group_of_field(std::string_view field);
// Whether a text names one of the document's override groups.
bool is_override_group_name(std::string_view group);

// Links the layers of `.fig` instance expansions to the layers of their main components they copy,
// noting the links that do not resolve.
void link_fig_sources(RestImportState& state);

// The REST id of the main-side layer an expanded layer copies: its outermost instance dropped
// ("I1:2;3:4" -> "3:4", "I1:2;3:4;5:6" -> "I3:4;5:6"); none for an id of another shape.
std::optional<std::string> mirrored_rest_id(std::string_view id);

}  // namespace brendosta::format::rest
