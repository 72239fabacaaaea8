#pragma once
// Records looked up for ids in ascending order, as the synchronisation's loops over changed layers ask
// for them. Ids that follow each other closely are found by stepping forward through the map, which reads
// its leaves in order instead of descending from the root for each id; a far jump seeks. Good only while
// nobody writes the map, or until `restart` after a write.

#include <cstddef>

#include "model/document.h"

namespace brendosta::engine {

class AscendingLookup {
  public:
    explicit AscendingLookup(const model::NodeMap& map) : map_(map) {}

    // The record of `id`; null when there is none. An id below the one asked before is looked up alone.
    const model::Node* find(model::NodeId id) {
        if (id < last_) return map_.find(id);
        const bool first = !asked_;
        asked_ = true;
        last_ = id;
        // A lone id costs one plain look-up: the cursor is placed at the second id asked.
        if (first) return map_.find(id);
        if (!started_) {
            started_ = true;
            it_ = map_.lower_bound(id);
            end_ = map_.end();
        }
        // A few steps cost less than a look-up from the root. Keys are distinct, so an id at most kSteps
        // above the current key is at most kSteps entries on; a farther one is looked up alone, and the
        // steps resume from there once the ids come close together again.
        constexpr model::NodeId kSteps = 16;
        if (it_ != end_ && it_.key() < id && id - it_.key() > kSteps) {
            if (++far_ < kFarBeforeSeek) return map_.find(id);
            far_ = 0;
            it_ = map_.lower_bound(id);
        }
        for (model::NodeId step = 0; step < kSteps && it_ != end_ && it_.key() < id; ++step)
            ++it_;
        if (it_ != end_ && it_.key() < id) it_ = map_.lower_bound(id);
        if (it_ == end_ || it_.key() != id) return nullptr;
        return &it_.value();
    }

    // After a write of the map: the next look-up seeks afresh.
    void restart() { started_ = false; }

  private:
    const model::NodeMap& map_;
    model::NodeMap::const_iterator it_;
    model::NodeMap::const_iterator end_;
    model::NodeId last_ = 0;
    bool asked_ = false;
    bool started_ = false;
    // Far ids met in a row: after a few the cursor moves up to them, in case a dense run follows.
    static constexpr int kFarBeforeSeek = 8;
    int far_ = 0;
};

}  // namespace brendosta::engine
