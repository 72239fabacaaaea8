#pragma once
// Which layers name each variable and each style: the layers whose bindings hold a text (a variable's id
// or name), and those whose style links, text runs included, hold it (a style's id or name). A change of
// variables then reads only the layers that can show it instead of every layer.
//
// An index belongs to one node map. A snapshot derives its index from the one of an earlier snapshot (or
// of any map at all): only the records that differ between the two maps are read again, so every edit,
// deletion and undo is seen however the document got there. The indexes of the last few maps asked
// about are kept here rather than in the documents, and the one nearest the map asked about is derived.

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;
using model::NodeMap;

class BindingIndex {
  public:
    // The index of `nodes`; `base` may be null or belong to any map. None when more than `limit` records
    // differ from those of the base's map.
    static std::shared_ptr<const BindingIndex> derive(const std::shared_ptr<const BindingIndex>& base,
                                                      const NodeMap& nodes,
                                                      std::size_t limit = std::size_t(-1));

    // The layers with a binding that holds one of the texts, ascending, each once.
    std::vector<NodeId> bound_to(std::span<const std::string_view> refs) const;
    // The layers with a style link (or a text run's style) that holds one of the texts, ascending, each once.
    std::vector<NodeId> linking(std::span<const std::string_view> refs) const;

    const NodeMap& nodes() const { return nodes_; }

    using Lists = std::map<std::string, std::shared_ptr<const std::vector<NodeId>>, std::less<>>;

  private:
    NodeMap nodes_;
    Lists bound_;
    Lists linked_;
};

// The index of the map, derived from the kept index nearest to it (one that differs from it in at most
// an eighth of its records); none such, it is built from the records. Safe on any thread.
std::shared_ptr<const BindingIndex> binding_index(const NodeMap& nodes);

// Moves the index asked for last on to `nodes`, a later state of its map, while the caller still holds
// that earlier state: the kept index then never is the last holder of a map, whose records would go
// when the next change is looked up. Nothing when no index was asked for, or when it is already there.
void advance_binding_index(const NodeMap& nodes);

}  // namespace brendosta::engine
