#pragma once
// A layer's prototype interactions. Copies share one list until one of them writes (copies of a
// document share their layers' lists), and a shared list is never written, so it can keep what reading
// it found: a hash of each of its first interactions, and a list it is known to start with. Giving
// instances their main's interactions asks both of every instance each time; kept, they are answered
// from the list's first cache line instead of the interactions themselves.
//
// Reads never allocate or copy, so shared records stay safe to read from any thread (the kept
// readings are atomic). The length is kept beside the pointer: walks that ask only whether a layer has
// interactions read no more of it than of the layer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "model/prototype.h"

namespace brendosta::model {

// Equal interactions hash alike: only exact fields (kinds, ids, texts, whole numbers) are mixed in, so
// numeric equality of the float fields cannot split equal values.
std::uint64_t interaction_hash(const Interaction& interaction);

class InteractionList {
  public:
    using value_type = Interaction;
    using const_iterator = std::vector<Interaction>::const_iterator;
    using iterator = const_iterator;
    using size_type = std::size_t;

    // Interactions past this many are hashed each time they are asked for.
    static constexpr std::size_t kKeptHashes = 6;

    InteractionList() = default;
    InteractionList(std::vector<Interaction> items);
    InteractionList(std::initializer_list<Interaction> items)
        : InteractionList(std::vector<Interaction>(items)) {}
    InteractionList(const InteractionList&) = default;
    InteractionList& operator=(const InteractionList&) = default;
    // A list moved from is empty, its length too.
    InteractionList(InteractionList&& other) noexcept
        : rep_(std::move(other.rep_)), size_(std::exchange(other.size_, 0)) {}
    InteractionList& operator=(InteractionList&& other) noexcept {
        rep_ = std::move(other.rep_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    const std::vector<Interaction>& items() const { return rep_ ? rep_->items : empty_items(); }
    operator const std::vector<Interaction>&() const { return items(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const Interaction& operator[](std::size_t i) const { return items()[i]; }
    const Interaction& front() const { return items().front(); }
    const Interaction& back() const { return items().back(); }

    // Calls f with the list made private to this holder (copied when shared), then drops what was kept
    // of it.
    template <class F>
    void edit(F&& f) {
        f(own());
        settle();
    }
    void push_back(Interaction interaction) {
        edit([&](std::vector<Interaction>& items) { items.push_back(std::move(interaction)); });
    }
    void clear() {
        rep_.reset();
        size_ = 0;
    }
    // Asks the CPU for what `starts_with` and `hash_at` read, ahead of a walk reaching it.
    void prefetch() const { __builtin_prefetch(rep_.get()); }

    // `interaction_hash` of the i-th interaction, 32 bits of it. A kept hash is read here; the first
    // reading of one, and those past the kept ones, hash out of line.
    std::uint32_t hash_at(std::size_t i) const {
        if (i < kKeptHashes)
            if (const std::uint32_t h = rep_->hashes[i].load(std::memory_order_relaxed); h != 0) return h;
        return hash_unkept(i);
    }
    // Whether the first prefix.size() interactions equal prefix's. A list shared with prefix, or once
    // found to start with it, is answered here without reading the interactions; the rest compare out
    // of line.
    bool starts_with(const InteractionList& prefix) const {
        const Rep* p = prefix.rep_.get();
        const Rep* r = rep_.get();
        if (p == nullptr || r == p) return true;
        if (size_ < prefix.size_) return false;  // an empty list too: a list with a Rep is never empty
        if (r->starts_with.load(std::memory_order_relaxed) == p->serial) return true;
        return compare_start(*p);
    }
    // Both hold the one shared list.
    bool same_as(const InteractionList& other) const { return rep_ == other.rep_; }

    // By value even when both share it: a NaN inside is unequal to itself.
    friend bool operator==(const InteractionList& a, const InteractionList& b) {
        return a.items() == b.items();
    }
    friend bool operator==(const InteractionList& a, const std::vector<Interaction>& b) {
        return a.items() == b;
    }

  private:
    // One cache line of its own for what the refresh of instances reads; the items follow elsewhere.
    struct alignas(64) Rep {
        explicit Rep(std::vector<Interaction> v);
        // Another list's serial once this one is found to start with it; 0 while none is.
        mutable std::atomic<std::uint64_t> starts_with{0};
        // Never reused, and new on every write: what `starts_with` keeps cannot name a changed list.
        std::uint64_t serial = 0;
        std::vector<Interaction> items;
        mutable std::atomic<std::uint32_t> hashes[kKeptHashes]{};  // 0 while not yet read
    };
    static_assert(sizeof(Rep) == 64);

    static const std::vector<Interaction>& empty_items();
    std::vector<Interaction>& own();
    void settle();
    std::uint32_t hash_unkept(std::size_t i) const;
    // By value, keeping what it found; r is known non-null and at least as long as p.
    bool compare_start(const Rep& p) const;

    std::shared_ptr<Rep> rep_;  // null for the empty list
    std::size_t size_ = 0;
};

}  // namespace brendosta::model
