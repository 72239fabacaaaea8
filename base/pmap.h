#pragma once
// Persistent ordered map from a 64-bit key to a shared immutable record.
//
// A B+-tree of wide nodes with intrusive atomic reference counts. Copying a map shares the whole tree
// (O(1)); a write copies only the nodes on its path that another map still shares, and writes in place
// where the whole path is owned by this map alone. Records are held as std::shared_ptr<const T>;
// `mutate` hands out a private record, copying it when anyone else can still see it.
//
// Threads: any number of threads may read maps that share nodes (each its own copy, or one map that
// nobody writes); one thread writes a given map value at a time.
//
// The tree itself does not depend on T: it stores the records type-erased, and everything but the
// few record-typed steps lives in pmap.cpp.

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/work_meter.h"

namespace brendosta::base {

class StagedRelease;

namespace pmap_detail {

// Leaves are wider than branches: a write copies one leaf and every branch above it, so narrow
// branches keep the bytes an edit copies small while the leaves keep the entries dense.
inline constexpr int kLeafWidth = 16;
inline constexpr int kBranchWidth = 8;
inline constexpr int kMaxDepth = 16;  // levels of a tree, far above what memory can hold

using Slot = std::shared_ptr<const void>;

struct Node {
    mutable std::atomic<std::uint32_t> refs{1};
    std::uint8_t height = 0;  // 0 for a leaf
    std::uint8_t count = 0;
};

struct Leaf : Node {
    static constexpr int kCap = kLeafWidth;
    static constexpr int kMinFill = kCap / 2;
    std::uint64_t keys[kCap];  // ascending
    Slot values[kCap];
};

struct Branch : Node {
    static constexpr int kCap = kBranchWidth;
    static constexpr int kMinFill = kCap / 2;
    // keys[i] (i >= 1) is at most every key of child i and above every key of child i-1; keys[0] is
    // not kept up to date.
    std::uint64_t keys[kCap];
    Node* children[kCap];
};

// Index of the first of keys[0..count) that is not below key. A full count of the smaller keys: no
// branch to mispredict, and it vectorises; at this width it beats a binary search.
inline int lower_index(const std::uint64_t* keys, int count, std::uint64_t key) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += keys[i] < key ? 1 : 0;
    return n;
}

// The child of a branch whose range holds key.
inline int child_index(const Branch* b, std::uint64_t key) {
    int n = 0;
    for (int i = 1; i < b->count; ++i)
        n += b->keys[i] <= key ? 1 : 0;
    return n;
}

inline const Slot* find_slot(const Node* n, std::uint64_t key) {
    if (n == nullptr) return nullptr;
    while (n->height != 0) {
        const auto* b = static_cast<const Branch*>(n);
        n = b->children[child_index(b, key)];
    }
    const auto* leaf = static_cast<const Leaf*>(n);
    const int i = lower_index(leaf->keys, leaf->count, key);
    return i < leaf->count && leaf->keys[i] == key ? &leaf->values[i] : nullptr;
}

// True when s is the only owner of its record, so that the record may be written in place.
bool sole_owner(const Slot& s);

// Called for each key whose entry differs; returns false to stop the walk.
using DiffFn = bool (*)(void* context, std::uint64_t key, const void* mine, const void* theirs);

// The type-erased tree. Its value semantics are the map's: copies share nodes.
class Core {
  public:
    Core() = default;
    Core(const Core& other) noexcept;
    Core(Core&& other) noexcept
        : root_(std::exchange(other.root_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          hint_(std::exchange(other.hint_, nullptr)) {}
    Core& operator=(const Core& other) noexcept;
    Core& operator=(Core&& other) noexcept;
    ~Core();

    std::size_t size() const { return size_; }
    const Node* root() const { return root_; }
    const Slot* find(std::uint64_t key) const {
        count_touched();
        // Leaves hold disjoint runs of keys: one inside the hint's run can only be in the hint.
        if (const Leaf* h = hint_; h != nullptr && key >= h->keys[0] && key <= h->keys[h->count - 1]) {
            const int i = lower_index(h->keys, h->count, key);
            return h->keys[i] == key ? &h->values[i] : nullptr;
        }
        return find_slot(root_, key);
    }

    // The slot of key in a tree whose path to it this map owns alone; nullptr when key is absent
    // (and then nothing is copied). Its leaf becomes the look-up hint.
    Slot* owned_slot(std::uint64_t key);
    // True when key was new.
    bool assign(std::uint64_t key, Slot value);
    bool erase(std::uint64_t key);
    // Erases every key not below key; returns how many there were.
    std::size_t erase_tail(std::uint64_t key);
    void clear();

    // Walks both trees in key order, skipping subtrees they share; returns the number of tree nodes
    // it had to open.
    std::size_t diff(const Core& other, void* context, DiffFn fn) const;

    int height() const;
    // Checks the tree's shape, order and counts.
    bool well_formed() const;

  private:
    friend class Builder;
    Node* root_ = nullptr;
    std::size_t size_ = 0;
    // The leaf of the slot last handed out for writing, while it is part of this tree (other writes
    // drop it): an edit reads the record it wrote several times over, and a look-up there skips the
    // descent. Only writes set it, so readers on other threads never race on it.
    const Leaf* hint_ = nullptr;
};

// Builds a tree from entries given in ascending key order in O(n). An entry out of order is inserted
// the ordinary way (a repeated key replaces the earlier record).
class Builder {
  public:
    Builder() = default;
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    ~Builder();

    void append(std::uint64_t key, Slot value);
    Core finish();

  private:
    void seal();

    std::vector<Leaf*> leaves_;
    Core tree_;
    bool sorted_ = true;
};

// A position in a tree: the path from the root to a leaf entry. Only the first `depth_` frames are ever
// read, so they alone are set and copied: iterators are made and copied on every walk of a small set.
class Cursor {
  public:
    Cursor() = default;
    Cursor(const Cursor& other) noexcept : depth_(other.depth_) { copy_frames(other); }
    Cursor& operator=(const Cursor& other) noexcept {
        depth_ = other.depth_;
        copy_frames(other);
        return *this;
    }

    void seek_first(const Node* root);
    // The first entry whose key is not below key.
    void seek(const Node* root, std::uint64_t key);
    void advance() {
        count_touched();
        Frame& f = frames_[depth_ - 1];
        if (++f.index < f.node->count) return;
        next_leaf();
    }
    bool at_end() const { return depth_ == 0; }
    std::uint64_t key() const { return static_cast<const Leaf*>(top().node)->keys[top().index]; }
    const Slot& slot() const { return static_cast<const Leaf*>(top().node)->values[top().index]; }

    bool operator==(const Cursor& other) const {
        if (depth_ == 0 || other.depth_ == 0) return depth_ == other.depth_;
        return top().node == other.top().node && top().index == other.top().index;
    }

  private:
    struct Frame {
        const Node* node;
        int index;
    };
    const Frame& top() const { return frames_[depth_ - 1]; }
    void copy_frames(const Cursor& other) {
        for (int i = 0; i < depth_; ++i)
            frames_[i] = other.frames_[i];
    }
    void descend_first(const Node* n);
    void next_leaf();

    Frame frames_[kMaxDepth];
    int depth_ = 0;
};

}  // namespace pmap_detail

template <class T>
class PMap {
  public:
    using Record = std::shared_ptr<const T>;

    class const_iterator {
      public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = std::pair<std::uint64_t, const T&>;
        using reference = value_type;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;

        std::uint64_t key() const { return cursor_.key(); }
        const T& value() const { return *static_cast<const T*>(cursor_.slot().get()); }
        Record record() const { return std::static_pointer_cast<const T>(cursor_.slot()); }
        value_type operator*() const { return {key(), value()}; }

        const_iterator& operator++() {
            cursor_.advance();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            cursor_.advance();
            return old;
        }
        bool operator==(const const_iterator& other) const { return cursor_ == other.cursor_; }

      private:
        friend class PMap;
        pmap_detail::Cursor cursor_;
    };
    using iterator = const_iterator;

    // Collects entries in ascending key order and builds the map in O(n).
    class Builder {
      public:
        void append(std::uint64_t key, Record record) {
            assert(record != nullptr);
            builder_.append(key, pmap_detail::Slot(std::move(record)));
        }
        PMap finish() { return PMap(builder_.finish()); }

      private:
        pmap_detail::Builder builder_;
    };

    PMap() = default;

    // Entries should come in ascending key order; any that do not are inserted one by one, a later
    // repeat of a key replacing the earlier record.
    static PMap from_sorted(std::vector<std::pair<std::uint64_t, Record>> entries) {
        Builder b;
        for (auto& [key, record] : entries)
            b.append(key, std::move(record));
        return b.finish();
    }

    std::size_t size() const { return core_.size(); }
    bool empty() const { return core_.size() == 0; }
    bool contains(std::uint64_t key) const { return core_.find(key) != nullptr; }

    // The record of key, or nullptr.
    const T* find(std::uint64_t key) const {
        const pmap_detail::Slot* s = core_.find(key);
        return s != nullptr ? static_cast<const T*>(s->get()) : nullptr;
    }
    // The shared record of key, or an empty pointer.
    Record get(std::uint64_t key) const {
        const pmap_detail::Slot* s = core_.find(key);
        return s != nullptr ? std::static_pointer_cast<const T>(*s) : Record();
    }

    // Stores record under key, replacing any earlier one; true when the key was new. Records must not
    // be null, and must be non-const objects (std::make_shared<T>, not std::make_shared<const T>),
    // since `mutate` writes a record in place once this map alone holds it.
    bool insert_or_assign(std::uint64_t key, Record record) {
        assert(record != nullptr);
        return core_.assign(key, pmap_detail::Slot(std::move(record)));
    }
    bool erase(std::uint64_t key) { return core_.erase(key); }
    // Erases every key not below key, the right edge cut once rather than key by key; returns how many
    // there were.
    std::size_t erase_tail(std::uint64_t key) { return core_.erase_tail(key); }
    void clear() { core_.clear(); }

    // The record of key made private to this map for writing: the tree nodes on its path and the
    // record itself are copied when anyone else shares them. nullptr when key is absent (nothing is
    // copied then). Write through the pointer only until the map is next changed or copied: a copy
    // shares the record again.
    T* mutate(std::uint64_t key) {
        pmap_detail::Slot* s = core_.owned_slot(key);
        if (s == nullptr) return nullptr;
        if (!pmap_detail::sole_owner(*s)) *s = std::make_shared<T>(*static_cast<const T*>(s->get()));
        return const_cast<T*>(static_cast<const T*>(s->get()));
    }

    // Asks the cache for the root node ahead of a use that will write its count (a hint only).
    void prefetch_root() const {
        if (core_.root() != nullptr) __builtin_prefetch(core_.root(), 1);
    }

    // True when both maps are the same shared tree (so surely equal).
    bool same_as(const PMap& other) const { return core_.root() == other.core_.root(); }

    const_iterator begin() const {
        const_iterator it;
        it.cursor_.seek_first(core_.root());
        return it;
    }
    const_iterator end() const { return const_iterator(); }
    // The first entry whose key is not below key.
    const_iterator lower_bound(std::uint64_t key) const {
        const_iterator it;
        it.cursor_.seek(core_.root(), key);
        return it;
    }

    // Calls fn(key, mine, theirs) in ascending key order for every key that only one of the maps holds
    // (the other pointer is nullptr) or whose records are different objects. Subtrees the two maps
    // share are skipped whole, so the cost follows the number of changes, not the size. fn may return
    // false to stop. Returns the number of tree nodes the walk opened.
    template <class Fn>
    std::size_t diff(const PMap& other, Fn&& fn) const {
        using F = std::remove_reference_t<Fn>;
        pmap_detail::DiffFn thunk = [](void* context, std::uint64_t key, const void* mine,
                                       const void* theirs) -> bool {
            F& f = *static_cast<F*>(context);
            const T* a = static_cast<const T*>(mine);
            const T* b = static_cast<const T*>(theirs);
            if constexpr (std::is_void_v<std::invoke_result_t<F&, std::uint64_t, const T*, const T*>>) {
                f(key, a, b);
                return true;
            } else {
                return static_cast<bool>(f(key, a, b));
            }
        };
        return core_.diff(other.core_, const_cast<void*>(static_cast<const void*>(std::addressof(fn))),
                          thunk);
    }

    // Same keys with equal records; shared parts are not compared.
    bool operator==(const PMap& other) const requires requires(const T& a) { a == a; }
    {
        if (same_as(other)) return true;
        if (size() != other.size()) return false;
        bool equal = true;
        diff(other, [&](std::uint64_t, const T* a, const T* b) {
            equal = a != nullptr && b != nullptr && *a == *b;
            return equal;
        });
        return equal;
    }

    // Levels of the tree (0 when empty); for tests and benchmarks.
    int height() const { return core_.height(); }
    bool well_formed() const { return core_.well_formed(); }

  private:
    friend class StagedRelease;
    explicit PMap(pmap_detail::Core core) : core_(std::move(core)) {}

    pmap_detail::Core core_;
};

// Finds records with one cursor along the map: keys asked for mostly in ascending runs step to the next
// entry, which costs far less than a look-up from the root. A key behind the cursor, or more than a few
// entries ahead, is looked up.
template <class T>
class PMapWalk {
  public:
    explicit PMapWalk(const PMap<T>& map) : map_(map), at_(map.end()) {}

    const T* find(std::uint64_t key) {
        if (at_ == map_.end() || at_.key() > key) return seek(key);
        for (int step = 0; at_.key() < key; ++step) {
            if (step == kSteps) return seek(key);
            if (++at_ == map_.end()) return nullptr;
        }
        return at_.key() == key ? &at_.value() : nullptr;
    }

  private:
    static constexpr int kSteps = 4;
    const T* seek(std::uint64_t key) {
        at_ = map_.lower_bound(key);
        return at_ != map_.end() && at_.key() == key ? &at_.value() : nullptr;
    }
    const PMap<T>& map_;
    typename PMap<T>::const_iterator at_;
};

// Lets go of trees a level per two `step`s. An old snapshot's tree is cold, and dropping it at once waits
// for one miss per level in turn (each node's children are only known once it is read); here the nodes a
// step reaches are fetched ahead and counted down in the next step, when they are in cache, and a node
// that goes is read whole (its children, its records) a step after that, once all its lines are there.
// What the maps handed over hold stays alive until enough steps have run (or the object goes, which lets
// go of the rest at once); past a bound per step the rest goes at once too. One thread uses an object.
class StagedRelease {
  public:
    StagedRelease() = default;
    // A copy starts with nothing pending: what is pending stays the original's to release.
    StagedRelease(const StagedRelease&) {}
    StagedRelease& operator=(const StagedRelease&) { return *this; }
    StagedRelease(StagedRelease&& other) noexcept;
    StagedRelease& operator=(StagedRelease&& other) noexcept;
    ~StagedRelease() { finish(); }

    // Takes a reference on the map's tree, released over the steps to come.
    template <class T>
    void add(const PMap<T>& map) {
        add_tree(map.core_.root());
    }
    // Takes apart the nodes the last step found unused, counts down what the last step reached (or
    // what was added since) and fetches what lies below.
    void step();
    // Releases everything pending now.
    void finish();
    bool empty() const {
        return due_.empty() && next_.empty() && gone_.empty() && slots_due_.empty() && slots_next_.empty();
    }

  private:
    void add_tree(const pmap_detail::Node* root);

    // Nodes whose count drops in this step and in the next.
    std::vector<pmap_detail::Node*> due_, next_;
    // Nodes nobody holds any more, fetched whole: the next step takes them apart.
    std::vector<pmap_detail::Node*> gone_;
    std::vector<pmap_detail::Slot> slots_due_, slots_next_;
};

}  // namespace brendosta::base
