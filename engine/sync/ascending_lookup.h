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
    // The usual next id, a few entries on, is found here; the rest (a first id, a step back, a far id) out
    // of line, so that the callers' loops keep this part inlined.
    const model::Node* find(model::NodeId id) {
        if (!started_ || id < last_) return find_afresh(id);
        last_ = id;
        if (!at_end_ && key_ < id) {
            // A few steps cost less than a look-up from the root. Keys are distinct, so an id at most
            // kSteps above the current key is at most kSteps entries on; a farther one is looked up alone,
            // and the steps resume from there once the ids come close together again.
            if (id - key_ > kSteps) return find_far(id);
            for (model::NodeId step = 0; step < kSteps && !at_end_ && key_ < id; ++step)
                next();
            if (!at_end_ && key_ < id) seek(id);
        }
        // The cursor stands at the first key not below an id asked at or before this one: any key
        // between them would have stopped it.
        if (at_end_ || key_ != id) return nullptr;
        return &it_.value();
    }

    // After a write of the map: the next look-up seeks afresh.
    void restart() { started_ = false; }

  private:
    static constexpr model::NodeId kSteps = 16;

    // Before the cursor is placed, or for an id below the last one.
    [[gnu::noinline]] const model::Node* find_afresh(model::NodeId id) {
        if (id < last_) return map_.find(id);
        const bool first = !asked_;
        asked_ = true;
        last_ = id;
        // A lone id costs one plain look-up: the cursor is placed at the second id asked.
        if (first) return map_.find(id);
        started_ = true;
        end_ = map_.end();
        seek(id);
        return at_end_ || key_ != id ? nullptr : &it_.value();
    }
    // An id more than kSteps above the cursor's key; `last_` is already it.
    [[gnu::noinline]] const model::Node* find_far(model::NodeId id) {
        if (++far_ < kFarBeforeSeek) return map_.find(id);
        far_ = 0;
        seek(id);
        return at_end_ || key_ != id ? nullptr : &it_.value();
    }
    // The cursor's key is kept beside it: the steps compare it several times per id.
    void seek(model::NodeId id) {
        it_ = map_.lower_bound(id);
        at_end_ = it_ == end_;
        if (!at_end_) key_ = it_.key();
    }
    void next() {
        ++it_;
        at_end_ = it_ == end_;
        if (!at_end_) key_ = it_.key();
    }

    const model::NodeMap& map_;
    model::NodeMap::const_iterator it_;
    model::NodeMap::const_iterator end_;
    model::NodeId key_ = 0;
    bool at_end_ = true;
    model::NodeId last_ = 0;
    bool asked_ = false;
    bool started_ = false;
    // Far ids met in a row: after a few the cursor moves up to them, in case a dense run follows.
    static constexpr int kFarBeforeSeek = 8;
    int far_ = 0;
};

}  // namespace brendosta::engine
