#pragma once
// Instances following their mains after a change: what a user changed inside an instance is recorded as
// overrides, edits of main layers are replayed onto their copies (or the instances are rebuilt when an
// edit cannot be replayed), and instances whose main or property values changed are rebuilt. Driven by
// the touched set and the document's component index, never by a walk of the whole document.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/components/instance_refresh.h"
#include "model/document.h"

namespace brendosta::engine {

// Replay steps one synchronisation may take before it rebuilds instead.
inline constexpr std::size_t kMaxReplaySteps = 10'000'000;
inline constexpr int kMaxRefreshWaves = 64;

inline constexpr std::string_view kTooManyNewLayers =
    "this change would add more than 1000000 layers to instances";

// A copy a replay only repainted, with what the dev marks read of it.
struct RepaintedCopy {
    NodeId id = 0;
    std::optional<NodeId> parent;
    bool ready_for_dev = false;
};

// `present`: the touched ids that still exist, ascending; `touched`: every touched id, deleted ones too.
// Answers an error text when the change would make more new layers than one synchronisation may; the
// document is then to be dropped. With `repainted`, the copies a replay wrote only in their fills,
// opacity, effects, corners or stroke paints (no text, group or boolean operation, no bindings or style
// links, no auto layout under changed strokes) are appended there, ascending, instead of joining the
// touched set: nothing about them needs variables, styles, group fitting or auto layout.
std::optional<std::string> sync_instances(model::Document& doc, const model::Document& before,
                                          std::span<const NodeId> present, std::span<const NodeId> touched,
                                          const layout::TextMeasure* measure,
                                          std::vector<RepaintedCopy>* repainted = nullptr);

// The component index of the document's current nodes; in test builds it is compared with one built
// from scratch, and a difference aborts.
void refresh_and_check_component_index(model::Document& doc);

}  // namespace brendosta::engine
