#pragma once
// The widget module: placing a widget a plug-in draws, clicking one of its targets, and listing them.

#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "model/document.h"

namespace brendosta::engine {

std::vector<CommandRecord> widget_commands();

// `widget.click` on a copy of a shown document in a session of its own (the prototype player): the
// calling session's documents, tabs and history stay as they are. Answers the redrawn copy.
EngineResult<model::Document> click_widget_detached(const Session& s, model::Document doc, NodeId widget,
                                                    std::string_view target);

}  // namespace brendosta::engine
