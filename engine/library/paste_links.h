#pragma once
// Keeping library links alive when layers move between documents: instances of linked library copies,
// or of components the source file publishes, point at the target's own copies afterwards.

#include <optional>
#include <set>
#include <string>

#include "engine/errors.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {

// Brings the source's linked copies (those in `filter`, or all) into the target, reusing the target's
// copy of the same library component, and re-points the given layers. Source copy id -> target id.
EngineResult<model::IdMap> sync_library_components(model::Document& target, const model::Document& source,
                                                   const model::IdMap& layers,
                                                   const std::optional<std::set<model::NodeId>>& filter);

// The target layers `link_pasted_layers` re-pointed: those given a new `source`, and the instances given
// a new main.
struct PastedLinks {
    std::set<model::NodeId> sources;
    std::set<model::NodeId> mains;
};

// After a paste from another document (`pasted`: source id -> target id): the components the pasted
// instances need come from the target itself, its linked copies, or are imported.
EngineResult<PastedLinks> link_pasted_layers(model::Document& target, const model::Document& source,
                                             const std::optional<std::string>& source_path,
                                             const model::IdMap& pasted);

}  // namespace brendosta::engine
