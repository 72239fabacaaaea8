#pragma once
// The engine's own clipboard, one per session and shared by every tab: copies of layer trees with the
// images they paint with and the document they came from. It is never the system's clipboard and never
// written to disk.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"

namespace brendosta::engine {

struct ClipboardItem {
    model::NodeId root = 0;
    // The root and its descendants, root first, in pre-order. The root's transform is its page transform.
    std::vector<model::Node> nodes;
};

struct Clipboard {
    std::vector<ClipboardItem> items;
    std::vector<model::StoredImage> images;  // by first use, each hash once
    std::optional<geom::Rect> bounds;        // page bounds of the copied roots; its minimum is the origin
    std::shared_ptr<const model::Document> source;
    std::uint64_t source_tab = 0;  // the document id of the tab copied from; 0 for none
    std::optional<std::string> source_path;
    std::set<model::NodeId> copied_components;  // roots that were main components, by edit.copy only
    // The top layers its pastes made, by the document id of the tab pasted into: a paste with one of
    // them selected goes beside it, not into it.
    std::set<std::pair<std::uint64_t, model::NodeId>> pasted;
};

}  // namespace brendosta::engine
