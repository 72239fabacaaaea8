#pragma once
// The links of instance layers to their main: making an instance, re-linking one whose layers already
// exist (pasted, duplicated, restored), the layer-path index used to match layers by name, and the
// bookkeeping that moves or drops `source`, `overrides` and `prop_refs` when layers change owner.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "layout/text_measure.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr std::size_t kMaxLayerPaths = 1'000'000;

// Path ("Card/Button#1/Label") -> layer id of the layers below the root. In instance mode a layer is named
// by its source layer and slot boundaries are not entered.
std::map<std::string, NodeId> layer_path_map(const model::Document& doc, NodeId root, bool instance_mode);

// Whether `used` is the component or lies in what the component shows: an instance of it anywhere in the
// component's subtree, or in the subtrees of the mains those instances show, and so on.
bool component_uses(const model::Document& doc, NodeId component, NodeId used);
// An instance of `main` placed under `parent` would make a main show itself.
bool instance_would_cycle(const model::Document& doc, NodeId main, NodeId parent);

// A new instance of the main component under the parent at (x, y), filled from the main.
EngineResult<NodeId> create_instance(model::Document& doc, NodeId main, NodeId parent, double x, double y,
                                     std::optional<std::size_t> index = {},
                                     const layout::TextMeasure* measure = nullptr);

// Decides again which main layer each layer of the instance copies and which groups it overrides.
void relink_instance(model::Document& doc, NodeId instance);

// The layers below the root owned by `owner` (none: outside any instance) become plain layers: no
// `prop_refs`, and no `source` and `overrides` unless they are instances, which are answered.
std::vector<NodeId> release_instance_layers(model::Document& doc, NodeId root, std::optional<NodeId> owner);

// Mode 0: every recorded group but size and position, overrides copied; 1: all but position, overrides
// copied; 2: only size and position, overrides kept.
void reapply_overrides(const model::Node& old_record, model::Node& new_record, int mode);

// Before a swap only text layers keep their overrides; "slot" stays everywhere, "size" on the instance.
void drop_overrides_for_swap(model::Document& doc, NodeId instance);

// The old record with the groups dropped in which its source and the main layer differ, when the two
// lie in different variants of one set; none when nothing would change.
std::optional<model::Node> carry_variant_overrides(const model::Document& doc, NodeId main_layer,
                                                   const model::Node& old_record);

}  // namespace brendosta::engine
