#pragma once
// What the design panel shows for a selection, as plain values: which sections apply, the type
// header's label, the shared numbers of the position, shape, appearance and stroke rows, and the list
// a Fill, Stroke, Effects or Layout grid section lists. No drawing and no commands: the drawing files
// read these and act.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/node.h"
#include "ui/panels/properties/design_menus.h"
#include "ui/panels/variables_bind/variable_binding.h"

namespace brendosta::ui {

using model::NodeId;

// A value every found layer shares after rounding; none is "Mixed" (also when no layer is found).
template <class T>
using Shared = std::optional<T>;

// The found layers of the selection, in selection order (missing ids skipped).
std::vector<const model::Node*> found_layers(const model::Document& doc, std::span<const NodeId> ids);
// Every id found and every layer passing `test`; false for an empty selection.
template <class F>
bool every_found(const model::Document& doc, std::span<const NodeId> ids, F test) {
    if (ids.empty()) return false;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n || !test(*n)) return false;
    }
    return true;
}

bool is_container_kind(const model::Node& n);  // Frame, Component, ComponentSet, Instance

// ---- Section conditions

struct SectionFlags {
    bool vector_edit = false;    // a vector is being edited point by point
    bool vector_points = false;  // ... with selected vertices or segments
    bool scale_tool = false;
    bool arc = false;         // every selected layer is an ellipse
    bool polygon = false;     // every selected layer is a polygon or a star (and not all ellipses)
    bool containers = false;  // every selected layer is a container
    bool any_text = false;
    bool operator==(const SectionFlags&) const = default;
};
SectionFlags section_flags(const model::Document& doc, std::span<const NodeId> ids, bool vector_edit,
                           bool vector_points, bool scale_tool);

// The first selected layer that lies inside an instance (content placed in a slot does not count).
std::optional<NodeId> first_in_instance(const model::Document& doc, std::span<const NodeId> ids);

// ---- Type header

// The English key of the header's label ("Rectangle", "Rectangles", "Unions", "Mixed").
std::string type_label_key(const model::Document& doc, std::span<const NodeId> ids);
bool single_frame(const model::Document& doc, std::span<const NodeId> ids);
bool all_groups(const model::Document& doc, std::span<const NodeId> ids);
// The boolean operation the selection shares: a selected boolean group's, or that of every layer's
// parent group when all are direct children of boolean groups.
std::optional<model::BoolOp> common_boolean_op(const model::Document& doc, std::span<const NodeId> ids);
// The chevron's centre: 26 after the row's left plus the label's laid-out width.
float type_chevron_x(float left, float label_width);

// ---- Arc and polygon/star

struct ArcValues {
    Shared<double> start;  // degrees in [0, 360), two decimals
    Shared<double> sweep;  // percent of a turn, two decimals
    Shared<double> ratio;  // percent, two decimals
};
ArcValues arc_values(const model::Document& doc, std::span<const NodeId> ids);

struct PolygonValues {
    bool all_stars = false;
    Shared<double> count;
    Shared<double> ratio;  // percent with one decimal (stars only)
};
PolygonValues polygon_values(const model::Document& doc, std::span<const NodeId> ids);

// ---- Alignment, position, rotation and constraints

// Two or more topmost layers, or one whose parent is found and is not a page.
bool has_alignment_target(const model::Document& doc, std::span<const NodeId> ids);
Shared<double> shared_x(const model::Document& doc, std::span<const NodeId> ids);
Shared<double> shared_y(const model::Document& doc, std::span<const NodeId> ids);
// Degrees above −180 up to 180, two decimals.
double rotation_degrees(const geom::Affine& t);
Shared<double> shared_rotation(const model::Document& doc, std::span<const NodeId> ids);
// Every id found with a found parent that has auto layout.
bool absolute_toggle_shown(const model::Document& doc, std::span<const NodeId> ids);
bool all_absolute(const model::Document& doc, std::span<const NodeId> ids);
bool constraints_shown(const model::Document& doc, std::span<const NodeId> ids);
Shared<model::Constraints> shared_constraints(const model::Document& doc, std::span<const NodeId> ids);
// "LeftRight" → "Left & right", "TopBottom" → "Top & bottom", other names as they are.
std::string_view constraint_label(std::string_view variant_name);
std::string_view horizontal_constraint_name(model::HConstraint c);  // "Left", "LeftRight", …
std::string_view vertical_constraint_name(model::VConstraint c);

// ---- Appearance

struct AppearanceValues {
    bool all_hidden = false;
    bool mask_row = false;
    Shared<model::MaskType> mask_type;
    Shared<double> opacity;  // whole percent
    bool radius = false;     // every layer has a radius kind
    bool four_corners = false;
    Shared<double> radius_value;  // uniform radius, two decimals
    Shared<std::array<double, 4>> radii;
    Shared<double> smoothing;  // whole percent
    Shared<model::BlendMode> blend;
};
AppearanceValues appearance_values(const model::Document& doc, std::span<const NodeId> ids);
// The English label of a blend mode ("Color dodge"), what `node.set` takes as "blend".
std::string_view blend_label(model::BlendMode mode);
// Whether the Blend mode row shows.
bool blend_row_shown(const Shared<model::BlendMode>& blend, bool blend_open);

// ---- Page properties

// The document's own variables (not imported from a team library).
std::size_t local_variable_count(const model::Document& doc);
// At least one style that was not imported from a team library.
bool has_local_styles(const model::Document& doc);

// ---- Variable modes

struct OfferedCollection {
    std::string name;
    ModeCollection entry;
    std::optional<std::string> library_key;  // none for a local collection
    std::string library_name;
};
// The collections the "Variable modes" section lists (variable_mode_rows): the document's own with at
// least two modes, then those of the loaded libraries.
std::vector<OfferedCollection> offered_collections(const model::Document& doc,
                                                   std::span<const LoadedLibrary> libraries = {});
// The selection's explicit choice in the local collection: none, one mode id, or mixed (a layer with a
// choice and one without differ).
CurrentMode explicit_mode(const model::Document& doc, std::span<const NodeId> ids, const ModeCollection& c);
// The name of the mode the first selected layer inherits (the collection's first mode when it inherits
// none); empty when that id is not among the modes.
std::string inherited_mode_name(const model::Document& doc, std::span<const NodeId> ids,
                                const ModeCollection& c);
// The library caption drawn before each row: a library's name where its run starts. A local collection
// ends the run, so the library's next collection gets its caption again.
std::vector<std::optional<std::string>> variable_mode_captions(std::span<const OfferedCollection> offered);
// What the mode field shows: the Auto text, "Mixed" or the chosen mode's name.
std::string mode_field_text(const ModeCollection& c, const CurrentMode& state, std::string_view auto_text);

// ---- Fill, stroke, effect and grid lists

// The first found layer's list when every other found layer's list is equal (the model's equality);
// none is mixed, also when no layer is found.
const std::vector<model::Paint>* common_paints(const model::Document& doc, std::span<const NodeId> ids,
                                               bool fills);
const std::vector<model::Effect>* common_effects(const model::Document& doc, std::span<const NodeId> ids);
const std::vector<model::LayoutGrid>* common_grids(const model::Document& doc, std::span<const NodeId> ids);
// "FF8000" for a solid colour (no "#", no alpha), the gradient's kind, "Image" or "Pattern" (English
// keys; the caller translates all but the hex digits).
std::string paint_label(const model::Paint& paint);

// "Grid (8)", "12 columns", "Auto rows": the text of a grid's row, translated.
std::string layout_grid_label(const model::LayoutGrid& g);

// The fill of a text layer's character range [start, end): the first overlapping span's own fills or
// the layer's; mixed when another overlapping span's differ. None without overlapping spans.
struct RangeFill {
    bool mixed = false;
    std::optional<std::vector<model::Paint>> paints;
};
RangeFill text_range_fill(const model::Document& doc, NodeId id, std::uint64_t start, std::uint64_t end);

struct StrokeValues {
    Shared<double> weight;
    Shared<model::StrokeAlign> align;
    bool individual_offered = false;
    Shared<std::array<double, 4>> sides;
};
StrokeValues stroke_values(const model::Document& doc, std::span<const NodeId> ids);

// Where a colour picker on item p of a list goes after the item at `from` moved to `to`.
std::size_t index_after_move(std::size_t p, std::size_t from, std::size_t to);

}  // namespace brendosta::ui
