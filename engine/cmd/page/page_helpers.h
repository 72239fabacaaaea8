#pragma once
// What the page and guide commands share: the page a command names, keeping an openable page current,
// and the owner of a guide list.

#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/node.h"

namespace brendosta::engine {

struct Session;
struct DocumentTab;
using model::NodeId;

// `id` when it reads as an id and names one of the document's pages ("{} is not a page" otherwise);
// without one, the tab's current page.
EngineResult<NodeId> page_id_param(std::string_view command, const Session& s, const json::Json& params);

// Dividers are never shown: when the current page is gone or is a divider, the first page that is not
// becomes current (selection emptied, text editing ended, view fitted). Fails when every page is one.
EngineResult<void> ensure_open_page(std::string_view command, Session& s);

// `frame`, else `page`, else the current page; it must be a page or a top-level frame-like layer.
EngineResult<NodeId> guide_owner_param(std::string_view command, const Session& s, const json::Json& params);

// The guide list of a page or of a frame-like layer.
const std::vector<model::Guide>* guides_of(const model::Node& owner);
std::vector<model::Guide>* guides_of(model::Node& owner);

}  // namespace brendosta::engine
