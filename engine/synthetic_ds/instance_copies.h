#pragma once
// Copies of instances already built. A synthetic builder places many instances that its steps bring
// to the same state (the same main, property values and edits); rebuilding each from its main costs far
// more than copying the first one built. A copy takes the ids the build would have taken, in the same
// order, so the document is the one the builds make.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/synthetic_ds/builders.h"

namespace brendosta::synthetic_ds {

class InstanceCopies {
  public:
    // Keeps the instance `root` under `key`, as its build left it: the build placed it at (x, y), began
    // with the id counter at `first` and took every id since, `edited` those it recorded as edited.
    // Nothing is kept when another layer holds one of those ids, a layer of the instance lies outside
    // them or points at one of them (but for parent and children), the instance left its place, or the
    // key is already kept.
    void keep(const model::Document& doc, const std::string& key, NodeId root, NodeId first, double x,
              double y, std::span<const NodeId> edited);
    bool has(const std::string& key) const { return kept_.contains(key); }

    // A copy of the instance kept under `key`, last under `parent` with its origin at (x, y): the same
    // layers, touched ids and id counter the build would leave; the copies of the edited ids are
    // appended to `edited`. None (nothing changed) when nothing is kept under the key, the ids the copy
    // needs are not all free, or the parent is missing or of another kind than the kept one's.
    std::optional<NodeId> place(model::Document& doc, const std::string& key, NodeId parent, double x,
                                double y, std::vector<NodeId>* edited);

  private:
    struct Kept {
        NodeId root = 0;
        NodeId first = 0;
        NodeId end = 0;  // one past the last id the build took
        std::size_t parent_kind = 0;
        std::vector<model::NodeRecord> layers;  // pre-order
        std::vector<NodeId> untouched;          // layers the build left out of the touched set
        std::vector<NodeId> gone;               // ids taken and touched whose layers were removed again
        std::vector<NodeId> edited{};
    };
    std::map<std::string, Kept> kept_;
};

}  // namespace brendosta::synthetic_ds
