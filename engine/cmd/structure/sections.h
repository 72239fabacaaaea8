#pragma once
// Hiding the contents of sections, and the hand-off of frames and sections to developers: resolving
// changes since a layer was marked ready for dev, and the focus view that shows one marked layer at a
// time.

#include <vector>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

// A section anywhere, or a frame, component or component set directly on a page or in a section.
bool is_dev_target(const model::Document& doc, model::NodeId id);

// The dev targets marked ready for dev, page by page in tree order (at most 500).
std::vector<model::NodeId> ready_for_dev_layers(const model::Document& doc);

std::vector<CommandRecord> section_commands();

}  // namespace brendosta::engine
