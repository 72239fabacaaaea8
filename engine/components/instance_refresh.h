#pragma once
// Rebuilding an instance from its main component: every main layer copied again under the ids of the
// instance layers that mirrored it, the recorded overrides carried over, component-property values
// applied, nested instances of other mains rebuilt, and the content of filled slots kept.

#include <cstddef>
#include <vector>

#include "layout/text_measure.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr int kMaxRebuildDepth = 16;
// New layers one synchronisation may make; more is refused as an error.
inline constexpr std::size_t kMaxNewLayersPerSync = 1'000'000;

// What the rebuilds of one synchronisation share.
struct InstanceBuild {
    const layout::TextMeasure* measure = nullptr;  // none: text keeps its size
    std::size_t new_layers = 0;
    bool over_budget = false;
};

// Rebuilds the instance; nothing for a missing layer, a layer that is no instance or a main that is
// missing or no component. Layers that end up as they were keep their shared records and leave the
// touched set.
void refresh_instance(model::Document& doc, NodeId instance, InstanceBuild& build);

}  // namespace brendosta::engine
