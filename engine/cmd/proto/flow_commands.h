#pragma once
// A page's flows and prototype settings, the requests that start a presentation or a preview, and the
// resize the presentation player gives a frame on a responsive screen.

#include <vector>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxFlowNameChars = 200;
inline constexpr std::size_t kMaxFlowDescriptionChars = 2000;

std::vector<CommandRecord> flow_commands();

// The top-level frame that holds the layer (sections looked through), the layer itself when it is one.
std::optional<model::NodeId> top_level_frame_of(const model::Document& doc, model::NodeId id);

// Resizes a frame, component, component set or instance to the screen (each side clamped to 1..100000)
// and brings the document up to date, so constraints and auto layout inside respond.
void fit_frame_to_screen(model::Document& doc, model::NodeId id, double width, double height);

}  // namespace brendosta::engine
