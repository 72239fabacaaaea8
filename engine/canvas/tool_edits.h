#pragma once
// One step of a canvas drag: the edit is recomputed from the document at the start of the gesture, never
// from the previous step, so a drag accumulates neither rounding nor intermediate states; the result is
// installed only when it differs from what the tab shows. The whole drag becomes one undo step when the
// gesture ends.

#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

// Changes the given document in place; the tool's own arguments travel in the closure.
using GestureEdit = std::function<EngineResult<json::Json>(model::Document& doc)>;

struct GestureServices {
    // Removes from the listed layers (as the gesture began) the variable bindings of the properties the
    // edit changed; an empty slot skips the step.
    std::function<void(model::Document&, std::span<const model::NodeRecord> before)> visit_node_parents;
};
const GestureServices& default_gesture_services();

// No tab: NoOpenDocument; no open gesture: "no gesture in progress"; a failing edit leaves the tab as
// it was.
EngineResult<json::Json> edit_with_undo(Session& s, const GestureEdit& edit,
                                        const GestureServices& services = default_gesture_services());

}  // namespace brendosta::engine
