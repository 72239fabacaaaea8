#pragma once
// Readers of one element of the list parameters read element by element: the points of a width profile
// and the collection references of `variable.export`. The step-reference arrays of `command.batch` are
// resolved by the batch runner itself (resolve_step_refs).

#include <optional>
#include <span>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/stroke.h"
#include "model/variables.h"

namespace brendosta::engine {

// {"t", "width"} / {"t", "scale"} / {"t", "left", "right"}, or [t, width] / [t, left, right]; none when
// the element cannot be used.
std::optional<model::WidthPoint> width_point_from_value(const json::Json& value);
// Every element read in order, stopping at the first unusable one (none then), sorted by position.
std::optional<std::vector<model::WidthPoint>> width_points_from_array(const json::Json& array);

// The first collection, in document order, whose id or name is the text.
EngineResult<const model::Collection*> collection_from_reference(const model::Variables& variables,
                                                                 const json::Json& reference);
// Every reference in order; the first failing one ends the reading.
EngineResult<std::vector<const model::Collection*>> collections_from_references(
    const model::Variables& variables, const json::Json& array);

}  // namespace brendosta::engine
