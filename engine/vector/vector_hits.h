#pragma once
// What lies under the pointer among the edited layers' vertices, handles and segments, the edited layer
// drawn in page coordinates, the selected points as one box on the page, and moving points by a
// transform given in page space.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/reports/report_json.h"
#include "engine/session.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// The handles the canvas shows: non-zero tangents of selected segments and of plainly selected vertices.
std::vector<model::HandleRef> visible_handles(const model::VectorNetwork& network,
                                              const VectorEditState& state);
std::optional<VectorHit> hit_test_layer(const model::Document& doc, const VectorEditState& state,
                                        geom::Point page, double radius);
std::optional<std::pair<NodeId, VectorHit>> hit_test_edited_layers(const model::Document& doc,
                                                                   const VectorEditState& state,
                                                                   geom::Point page, double radius);
std::optional<VectorEditReport> vector_edit_overlay(const model::Document& doc, const VectorEditState& state);
// min ≤ p < max on both axes.
std::vector<std::uint64_t> vertices_in_page_rect(const model::Document& doc, NodeId layer,
                                                 const geom::Rect& rect);
std::vector<std::uint64_t> vertices_in_page_polygon(const model::Document& doc, NodeId layer,
                                                    std::span<const geom::Point> polygon);

// The selected points' box on the page, in the layer's own axes.
struct SelectionBox {
    std::vector<std::uint64_t> vertices;
    geom::Vec2 x_axis;
    geom::Vec2 y_axis;
    geom::Point origin;
    double width = 0;
    double height = 0;
    std::array<geom::Point, 4> corners() const;
};
std::optional<SelectionBox> selected_vertices_bounds(const model::Document& doc,
                                                     const VectorEditState& state);
std::optional<SelectionBox> transformable_selection_bounds(const model::Document& doc,
                                                           const VectorEditState& state);
// "select points" for the command when nothing is selected.
EngineResult<std::pair<VectorEditState, SelectionBox>> require_selected_points(const Session& s,
                                                                               std::string_view command);
// The page-space transform expressed in the layer's space and applied to the vertices; then a rebase.
EngineResult<void> transform_selected_points(model::Document& doc, NodeId layer,
                                             std::span<const std::uint64_t> vertices,
                                             const geom::Affine& page_transform);
// The closed area of the layer's network under the page point that the paint bucket would fill or
// unfill, outlined in page space; none off every closed area or for a layer that is no vector layer.
std::optional<geom::Path> fillable_area_on_page(const model::Document& doc, NodeId layer, geom::Point page);
// The filled region a press selects, none over the outline or without a visible fill.
std::optional<std::uint64_t> fill_region_at_point(const model::Document& doc, const VectorEditState& state,
                                                  geom::Point page, double zoom);

}  // namespace brendosta::engine
