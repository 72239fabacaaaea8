#pragma once
// The point a selection rotates about. By default the centre of the selection's box; a moved origin is
// kept in the first selected layer's own coordinates, so it moves with the layer, and belongs to the
// selection it was set for: another selection makes it automatic again.

#include <optional>
#include <span>
#include <string_view>

#include "engine/errors.h"
#include "engine/session.h"
#include "geom/geom.h"

namespace brendosta::engine {

// The centre of the box around the selected layers, in the orientation they share (the page's when their
// rotations differ); none when no selected layer exists.
std::optional<geom::Point> selection_box_center(const model::Document& doc, std::span<const NodeId> ids);

// Brings the tab's state up to date for its selection ("nothing is selected" as the command's refusal).
EngineResult<RotationOriginState*> rotation_origin_state(DocumentTab& tab, std::string_view command);
// The moved origin in page coordinates while it belongs to the current selection.
std::optional<geom::Point> custom_rotation_origin(const DocumentTab& tab);
// The point rotations use: the moved origin, else the centre of the selection's box.
std::optional<geom::Point> rotation_origin(const DocumentTab& tab);
// The point the canvas shows: only when shown for the current selection, outside text and vector editing.
std::optional<geom::Point> shown_rotation_origin(const DocumentTab& tab);
// Moves the origin to a page point, or back to automatic (also when the layer is scaled to nothing).
EngineResult<void> set_rotation_origin(Session& s, std::optional<geom::Point> point);
// Shows or hides the handle (toggles without `on`); the new value.
EngineResult<bool> show_rotation_origin(Session& s, std::optional<bool> on);

}  // namespace brendosta::engine
