#pragma once
// The layers an edit changed, as the synchronisation gathers them between its steps: ascending ids in one
// array. The touched set hands its ids over in ascending order too, so taking them up is an append or one
// merge, where a tree of ids would allocate for each.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

class ChangeSet {
  public:
    using const_iterator = std::vector<model::NodeId>::const_iterator;
    using iterator = const_iterator;
    using value_type = model::NodeId;

    ChangeSet() = default;
    // Any order, repeats allowed.
    ChangeSet(std::initializer_list<model::NodeId> ids) : ids_(ids) {
        std::sort(ids_.begin(), ids_.end());
        ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    }

    const_iterator begin() const { return ids_.begin(); }
    const_iterator end() const { return ids_.end(); }
    std::size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    bool operator==(const ChangeSet& other) const { return ids_ == other.ids_; }
    bool contains(model::NodeId id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }

    // Ids in ascending order, repeats allowed, some perhaps held already; `count` of them when known.
    template <class It>
    void insert_ascending(It first, It last, std::size_t count = 0) {
        if (first == last) return;
        if (ids_.empty() || *first > ids_.back()) {
            // The common case: ids new to this edit, above all held.
            for (; first != last; ++first)
                if (ids_.empty() || *first != ids_.back()) ids_.push_back(*first);
            return;
        }
        merged_.clear();
        merged_.reserve(ids_.size() + count);
        std::set_union(ids_.begin(), ids_.end(), first, last, std::back_inserter(merged_));
        merged_.erase(std::unique(merged_.begin(), merged_.end()), merged_.end());
        ids_.swap(merged_);
    }

    // The document's touched ids taken up, the set left empty.
    void fold(model::Document& doc) {
        if (doc.touched.empty()) return;
        if (ids_.empty() || *doc.touched.begin() > ids_.back()) {
            ids_.reserve(ids_.size() + doc.touched.size());
            for (model::NodeId id : doc.touched)
                ids_.push_back(id);
        } else if (ids_.size() >= kLookFrom && doc.touched.size() < ids_.size()) {
            // Later steps mostly rewrite layers the edit changed already: each id is looked for from
            // where the last one was found, and only those not held are merged. A few held ids merge
            // for less.
            std::vector<model::NodeId> more;
            auto at = ids_.cbegin();
            for (model::NodeId id : doc.touched) {
                at = find_from(at, id);
                if (at == ids_.cend() || *at != id) more.push_back(id);
            }
            insert_ascending(more.begin(), more.end(), more.size());
        } else {
            const std::vector<model::NodeId> more = doc.touched.to_vector();
            insert_ascending(more.begin(), more.end(), more.size());
        }
        doc.touched.clear();
    }

  private:
    static constexpr std::size_t kLookFrom = 64;

    // The first held id not below `id`, from `at` on: steps out doubling, then halves back.
    const_iterator find_from(const_iterator at, model::NodeId id) const {
        std::size_t step = 1;
        for (;;) {
            if (at == ids_.cend() || *at >= id) return at;
            const auto left = static_cast<std::size_t>(ids_.cend() - at);
            if (step >= left) return std::lower_bound(at + 1, ids_.cend(), id);
            if (at[static_cast<std::ptrdiff_t>(step)] >= id)
                return std::lower_bound(at + 1, at + static_cast<std::ptrdiff_t>(step) + 1, id);
            at += static_cast<std::ptrdiff_t>(step);
            step *= 2;
        }
    }

    std::vector<model::NodeId> ids_;
    std::vector<model::NodeId> merged_;
};

}  // namespace brendosta::engine
