#include "base/pmap.h"

#include <algorithm>
#include <cstring>

#include "base/sole_owner.h"

namespace brendosta::base::pmap_detail {
namespace {

Leaf* as_leaf(Node* n) {
    return static_cast<Leaf*>(n);
}
const Leaf* as_leaf(const Node* n) {
    return static_cast<const Leaf*>(n);
}
Branch* as_branch(Node* n) {
    return static_cast<Branch*>(n);
}
const Branch* as_branch(const Node* n) {
    return static_cast<const Branch*>(n);
}

int capacity(const Node* n) {
    return n->height == 0 ? Leaf::kCap : Branch::kCap;
}
int min_fill(const Node* n) {
    return n->height == 0 ? Leaf::kMinFill : Branch::kMinFill;
}
std::uint64_t low_key(const Node* n) {
    return n->height == 0 ? as_leaf(n)->keys[0] : as_branch(n)->keys[0];
}

void retain(const Node* n) {
    n->refs.fetch_add(1, std::memory_order_relaxed);
}

void release(Node* n);

// Fetches the line of a record's reference count. A shared_ptr is its pointer and then its control
// block's; the bytes are only read as a hint, and a prefetch of a wrong address is harmless.
void prefetch_count(const Slot& s) {
    static_assert(sizeof(Slot) == 2 * sizeof(void*));
    const void* words[2];
    std::memcpy(static_cast<void*>(words), static_cast<const void*>(&s), sizeof words);
    __builtin_prefetch(words[1], 1);
}

// The nodes and records a dropped tree node refers to are mostly still shared with newer trees, far
// apart in memory and cold when an old snapshot goes. Their counts drop with locked instructions,
// which wait for each miss in turn, so all their lines are asked for first.
void destroy(Node* n) {
    if (n->height == 0) {
        Leaf* l = as_leaf(n);
        for (int i = 0; i < l->count; ++i)
            prefetch_count(l->values[i]);
        delete l;
        return;
    }
    Branch* b = as_branch(n);
    for (int i = 0; i < b->count; ++i)
        __builtin_prefetch(b->children[i], 1);
    // Depth is the tree's height, which stays small.
    for (int i = 0; i < b->count; ++i)
        release(b->children[i]);
    delete b;
}

void release(Node* n) {
    if (n->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(n);
}

Node* clone(const Node* n) {
    if (n->height == 0) {
        const Leaf* src = as_leaf(n);
        Leaf* l = new Leaf;
        l->count = src->count;
        std::copy_n(src->keys, src->count, l->keys);
        std::copy_n(src->values, src->count, l->values);
        return l;
    }
    const Branch* src = as_branch(n);
    Branch* b = new Branch;
    b->height = src->height;
    b->count = src->count;
    std::copy_n(src->keys, src->count, b->keys);
    std::copy_n(src->children, src->count, b->children);
    for (int i = 0; i < b->count; ++i)
        retain(b->children[i]);
    return b;
}

// Makes the node in slot owned by its holder alone, copying it when anyone else shares it. The
// acquire load pairs with the release of the last other holder: its reads are over before we write.
Node* own(Node*& slot) {
    if (slot->refs.load(std::memory_order_acquire) == 1) return slot;
    Node* copy = clone(slot);
    release(slot);
    slot = copy;
    return copy;
}

// The entries of a leaf or the children of a branch, so the shifting code serves both.
Slot* items(Leaf* l) {
    return l->values;
}
Node** items(Branch* b) {
    return b->children;
}

template <class N, class Item>
void insert_at(N* n, int i, std::uint64_t key, Item&& item) {
    auto* it = items(n);
    std::move_backward(n->keys + i, n->keys + n->count, n->keys + n->count + 1);
    std::move_backward(it + i, it + n->count, it + n->count + 1);
    n->keys[i] = key;
    it[i] = std::forward<Item>(item);
    ++n->count;
}

template <class N>
void remove_at(N* n, int i) {
    auto* it = items(n);
    std::move(n->keys + i + 1, n->keys + n->count, n->keys + i);
    std::move(it + i + 1, it + n->count, it + i);
    --n->count;
    it[n->count] = {};
}

// Moves the upper half of a full node into a new right sibling.
template <class N>
N* split_half(N* left) {
    N* right = new N;
    right->height = left->height;
    const int keep = N::kCap / 2;
    std::move(left->keys + keep, left->keys + N::kCap, right->keys);
    std::move(items(left) + keep, items(left) + N::kCap, items(right));
    right->count = N::kCap - keep;
    left->count = keep;
    return right;
}

// Moves items between two neighbours so that the left one holds want.
template <class N>
void shift_between(N* left, N* right, int want) {
    if (left->count > want) {
        const int k = left->count - want;
        std::move_backward(right->keys, right->keys + right->count, right->keys + right->count + k);
        std::move_backward(items(right), items(right) + right->count, items(right) + right->count + k);
        std::move(left->keys + want, left->keys + left->count, right->keys);
        std::move(items(left) + want, items(left) + left->count, items(right));
        left->count = want;
        right->count += k;
    } else if (left->count < want) {
        const int k = want - left->count;
        std::move(right->keys, right->keys + k, left->keys + left->count);
        std::move(items(right), items(right) + k, items(left) + left->count);
        std::move(right->keys + k, right->keys + right->count, right->keys);
        std::move(items(right) + k, items(right) + right->count, items(right));
        left->count = want;
        right->count -= k;
    }
    // Moved-from records must not keep their objects alive.
    for (int i = right->count; i < N::kCap; ++i)
        items(right)[i] = {};
    for (int i = left->count; i < N::kCap; ++i)
        items(left)[i] = {};
}

struct Split {
    Node* right = nullptr;
    std::uint64_t key = 0;
};

// Inserts into the owned node n; a full node splits and hands back its new right half. `right_edge`: n
// holds the tree's largest keys. Ids are handed out in ascending order, so most inserts append there: a
// full node on that edge keeps all it has and starts a new right node with the new entry, which leaves
// the nodes behind full (half-full nodes would make the tree a third deeper, and every write copies a
// node per level).
Split insert_into(Node* n, std::uint64_t key, Slot& value, bool& added, bool right_edge) {
    if (n->height == 0) {
        Leaf* l = as_leaf(n);
        const int i = lower_index(l->keys, l->count, key);
        if (i < l->count && l->keys[i] == key) {
            l->values[i] = std::move(value);
            added = false;
            return {};
        }
        added = true;
        if (l->count < Leaf::kCap) {
            insert_at(l, i, key, std::move(value));
            return {};
        }
        if (right_edge && i == l->count) {
            Leaf* r = new Leaf;
            insert_at(r, 0, key, std::move(value));
            return {r, key};
        }
        Leaf* r = split_half(l);
        if (i <= l->count) {
            insert_at(l, i, key, std::move(value));
        } else {
            insert_at(r, i - l->count, key, std::move(value));
        }
        return {r, r->keys[0]};
    }
    Branch* b = as_branch(n);
    const int c = child_index(b, key);
    Node* child = own(b->children[c]);
    const bool last = c + 1 == b->count;
    const Split s = insert_into(child, key, value, added, right_edge && last);
    if (s.right == nullptr) return {};
    if (b->count < Branch::kCap) {
        insert_at(b, c + 1, s.key, s.right);
        return {};
    }
    if (right_edge && last) {
        Branch* r = new Branch;
        r->height = b->height;
        insert_at(r, 0, s.key, s.right);
        return {r, s.key};
    }
    Branch* r = split_half(b);
    if (c + 1 <= b->count) {
        insert_at(b, c + 1, s.key, s.right);
    } else {
        insert_at(r, c + 1 - b->count, s.key, s.right);
    }
    // keys[0] of the right half is the separator that came with its first child.
    return {r, r->keys[0]};
}

// Child c of the owned branch b fell below the minimum: merge it with a neighbour, or even the two out.
void rebalance(Branch* b, int c) {
    const int l = c > 0 ? c - 1 : c;
    const int r = l + 1;
    Node* left = own(b->children[l]);
    Node* right = own(b->children[r]);
    const int total = left->count + right->count;
    // A branch's keys[0] is stale; give the right one its true lower bound before its children move.
    if (right->height != 0) as_branch(right)->keys[0] = b->keys[r];
    if (total <= capacity(left)) {
        if (left->height == 0) {
            shift_between(as_leaf(left), as_leaf(right), total);
        } else {
            shift_between(as_branch(left), as_branch(right), total);
        }
        release(right);
        remove_at(b, r);
        return;
    }
    if (left->height == 0) {
        shift_between(as_leaf(left), as_leaf(right), total / 2);
    } else {
        shift_between(as_branch(left), as_branch(right), total / 2);
    }
    b->keys[r] = low_key(right);
}

// Removes key, which is present, from the owned node n; `right_edge`: n holds the tree's largest keys.
// A node on the right edge may run short (appends start them with one item): it is left so rather than
// evened out with its left neighbour, so that erasing a run of the largest keys, largest first, shifts
// nothing.
void erase_from(Node* n, std::uint64_t key, bool right_edge) {
    if (n->height == 0) {
        Leaf* l = as_leaf(n);
        remove_at(l, lower_index(l->keys, l->count, key));
        return;
    }
    Branch* b = as_branch(n);
    const int c = child_index(b, key);
    Node* child = own(b->children[c]);
    const bool last = right_edge && c + 1 == b->count;
    erase_from(child, key, last);
    if (child->count == 0) {
        // Only a node on the right edge, which may hold a single item, can run empty.
        release(child);
        remove_at(b, c);
    } else if (child->count < min_fill(child) && b->count > 1 && !last) {
        rebalance(b, c);
    }
}

std::size_t count_entries(const Node* n) {
    if (n->height == 0) return n->count;
    std::size_t total = 0;
    const Branch* b = as_branch(n);
    for (int i = 0; i < b->count; ++i)
        total += count_entries(b->children[i]);
    return total;
}

// Removes every key not below key from the owned node n, which holds the tree's largest keys; returns
// how many went. What is left of n ends the right edge and may run short, as after `erase_from`; the
// nodes that come to end it in its stead were inside and are full enough.
std::size_t cut_tail(Node* n, std::uint64_t key) {
    if (n->height == 0) {
        Leaf* l = as_leaf(n);
        const int keep = lower_index(l->keys, l->count, key);
        const std::size_t gone = static_cast<std::size_t>(l->count - keep);
        for (int i = keep; i < l->count; ++i)
            l->values[i] = {};
        l->count = static_cast<std::uint8_t>(keep);
        return gone;
    }
    Branch* b = as_branch(n);
    const int c = child_index(b, key);
    std::size_t gone = 0;
    for (int i = c + 1; i < b->count; ++i) {
        gone += count_entries(b->children[i]);
        release(b->children[i]);
        b->children[i] = nullptr;
    }
    b->count = static_cast<std::uint8_t>(c + 1);
    Node* child = own(b->children[c]);
    gone += cut_tail(child, key);
    if (child->count == 0) {
        release(child);
        b->children[c] = nullptr;
        b->count = static_cast<std::uint8_t>(c);
    }
    return gone;
}

// After an erase from the owned root top: an empty root goes, and a branch with one child gives way to
// the child, which may be a one-child node of the right edge in turn (and then shared with other maps).
void settle_root(Node*& root, Node* top) {
    if (top->count == 0) {
        release(top);
        root = nullptr;
        return;
    }
    while (root->height != 0 && root->count == 1) {
        Node* only = as_branch(root)->children[0];
        retain(only);
        release(root);
        root = only;
    }
}

// Nodes on the right edge (the last child of a node on it) may hold fewer than the minimum: appends
// start them with one item.
bool well_formed_node(const Node* n, bool is_root, bool right_edge, bool has_lo, std::uint64_t lo,
                      bool has_hi, std::uint64_t hi, std::size_t& entries) {
    if (n->refs.load(std::memory_order_relaxed) == 0) return false;
    if (n->count == 0 || n->count > capacity(n)) return false;
    if (!is_root && !right_edge && n->count < min_fill(n)) return false;
    const auto in_range = [&](std::uint64_t k) { return (!has_lo || k >= lo) && (!has_hi || k < hi); };
    if (n->height == 0) {
        const Leaf* l = as_leaf(n);
        for (int i = 0; i < l->count; ++i) {
            if (!in_range(l->keys[i]) || l->values[i] == nullptr) return false;
            if (i > 0 && l->keys[i - 1] >= l->keys[i]) return false;
        }
        for (int i = l->count; i < Leaf::kCap; ++i) {
            if (l->values[i] != nullptr) return false;
        }
        entries += l->count;
        return true;
    }
    const Branch* b = as_branch(n);
    if (is_root && b->count < 2) return false;
    for (int i = 1; i < b->count; ++i) {
        if (!in_range(b->keys[i])) return false;
        if (i > 1 && b->keys[i - 1] >= b->keys[i]) return false;
    }
    for (int i = 0; i < b->count; ++i) {
        const Node* child = b->children[i];
        if (child->height + 1 != b->height) return false;
        const bool child_has_lo = i > 0 || has_lo;
        const std::uint64_t child_lo = i > 0 ? b->keys[i] : lo;
        const bool child_has_hi = i + 1 < b->count || has_hi;
        const std::uint64_t child_hi = i + 1 < b->count ? b->keys[i + 1] : hi;
        if (!well_formed_node(child, false, right_edge && i + 1 == b->count, child_has_lo, child_lo,
                              child_has_hi, child_hi, entries)) {
            return false;
        }
    }
    return true;
}

// One side of the diff walk. Its unit is the largest subtree that starts at its position (the whole
// tree at first), or an entry once it stands in a leaf.
class DiffCursor {
  public:
    enum class Kind { End, Node, Entry };

    explicit DiffCursor(const Node* root) : pending_(root) {}

    Kind kind() const {
        if (pending_ != nullptr) return Kind::Node;
        if (depth_ == 0) return Kind::End;
        return top().node->height == 0 ? Kind::Entry : Kind::Node;
    }
    const Node* node() const {
        return pending_ != nullptr ? pending_ : as_branch(top().node)->children[top().index];
    }
    std::uint64_t key() const { return as_leaf(top().node)->keys[top().index]; }
    const void* value() const { return as_leaf(top().node)->values[top().index].get(); }

    void open() {
        const Node* n = node();
        pending_ = nullptr;
        frames_[depth_++] = {n, 0};
    }
    void skip() {
        if (pending_ != nullptr) {
            pending_ = nullptr;
            return;
        }
        while (depth_ > 0) {
            Frame& f = frames_[depth_ - 1];
            if (++f.index < f.node->count) return;
            --depth_;
        }
    }

  private:
    struct Frame {
        const Node* node;
        int index;
    };
    const Frame& top() const { return frames_[depth_ - 1]; }

    const Node* pending_;
    Frame frames_[kMaxDepth];  // the first `depth_` are set
    int depth_ = 0;
};

}  // namespace

bool sole_owner(const Slot& s) {
    return is_sole_owner(s);
}

Core::Core(const Core& other) noexcept : root_(other.root_), size_(other.size_), hint_(other.hint_) {
    if (root_ != nullptr) retain(root_);
}

Core& Core::operator=(const Core& other) noexcept {
    if (other.root_ != nullptr) retain(other.root_);
    if (root_ != nullptr) release(root_);
    root_ = other.root_;
    size_ = other.size_;
    hint_ = other.hint_;
    return *this;
}

Core& Core::operator=(Core&& other) noexcept {
    if (this != &other) {
        if (root_ != nullptr) release(root_);
        root_ = std::exchange(other.root_, nullptr);
        size_ = std::exchange(other.size_, 0);
        hint_ = std::exchange(other.hint_, nullptr);
    }
    return *this;
}

Core::~Core() {
    if (root_ != nullptr) release(root_);
}

void Core::clear() {
    if (root_ != nullptr) release(root_);
    root_ = nullptr;
    size_ = 0;
    hint_ = nullptr;
}

Slot* Core::owned_slot(std::uint64_t key) {
    if (find(key) == nullptr) return nullptr;
    Node* n = own(root_);
    while (n->height != 0) {
        Branch* b = as_branch(n);
        n = own(b->children[child_index(b, key)]);
    }
    Leaf* l = as_leaf(n);
    hint_ = l;
    return &l->values[lower_index(l->keys, l->count, key)];
}

bool Core::assign(std::uint64_t key, Slot value) {
    count_touched();
    hint_ = nullptr;
    if (root_ == nullptr) {
        Leaf* l = new Leaf;
        l->count = 1;
        l->keys[0] = key;
        l->values[0] = std::move(value);
        root_ = l;
        size_ = 1;
        return true;
    }
    Node* top = own(root_);
    bool added = false;
    const Split s = insert_into(top, key, value, added, true);
    if (s.right != nullptr) {
        Branch* b = new Branch;
        b->height = top->height + 1;
        b->count = 2;
        b->keys[0] = low_key(top);
        b->keys[1] = s.key;
        b->children[0] = top;
        b->children[1] = s.right;
        root_ = b;
    }
    if (added) ++size_;
    return added;
}

bool Core::erase(std::uint64_t key) {
    if (find(key) == nullptr) return false;
    hint_ = nullptr;
    Node* top = own(root_);
    erase_from(top, key, true);
    --size_;
    settle_root(root_, top);
    return true;
}

std::size_t Core::erase_tail(std::uint64_t key) {
    if (root_ == nullptr) return 0;
    hint_ = nullptr;
    Node* top = own(root_);
    const std::size_t gone = cut_tail(top, key);
    size_ -= gone;
    settle_root(root_, top);
    return gone;
}

namespace {

// Both trees in key order, opening whichever current node is taller; false when fn stopped the walk.
bool walk_diff(const Node* mine, const Node* theirs, void* context, DiffFn fn, std::size_t& opened) {
    using Kind = DiffCursor::Kind;
    DiffCursor a(mine);
    DiffCursor b(theirs);
    for (;;) {
        const Kind ka = a.kind();
        const Kind kb = b.kind();
        if (ka == Kind::End && kb == Kind::End) return true;
        if (ka == Kind::Node && kb == Kind::Node) {
            const Node* na = a.node();
            const Node* nb = b.node();
            if (na == nb) {
                // The same subtree at the same position: nothing in it differs.
                a.skip();
                b.skip();
            } else if (na->height >= nb->height) {
                a.open();
                ++opened;
            } else {
                b.open();
                ++opened;
            }
            continue;
        }
        if (ka == Kind::Node) {
            a.open();
            ++opened;
            continue;
        }
        if (kb == Kind::Node) {
            b.open();
            ++opened;
            continue;
        }
        if (kb == Kind::End || (ka == Kind::Entry && a.key() < b.key())) {
            if (!fn(context, a.key(), a.value(), nullptr)) return false;
            a.skip();
        } else if (ka == Kind::End || b.key() < a.key()) {
            if (!fn(context, b.key(), nullptr, b.value())) return false;
            b.skip();
        } else {
            if (a.value() != b.value() && !fn(context, a.key(), a.value(), b.value())) return false;
            a.skip();
            b.skip();
        }
    }
}

// Two subtrees over the same range of keys. Branches of one height cut at the same keys (the usual case:
// one tree is the other with a few paths copied) are compared child by child, skipping shared children
// without stepping through them, and leaves with the same keys entry by entry; any other pair goes
// through the general walk.
bool aligned_diff(const Node* mine, const Node* theirs, void* context, DiffFn fn, std::size_t& opened) {
    if (mine == theirs) return true;
    if (mine->height != 0 && mine->height == theirs->height) {
        const Branch* x = as_branch(mine);
        const Branch* y = as_branch(theirs);
        if (x->count == y->count && std::equal(x->keys + 1, x->keys + x->count, y->keys + 1)) {
            opened += 2;
            // Leaves that differ are read whole on both sides: the next pair is asked for while this one
            // is compared.
            auto prefetch_leaves = [&](int i) {
                if (x->height != 1 || i >= x->count || x->children[i] == y->children[i]) return;
                for (const Node* leaf : {x->children[i], y->children[i]}) {
                    const char* bytes = reinterpret_cast<const char*>(leaf);
                    for (std::size_t off = 0; off < sizeof(Leaf); off += 64)
                        __builtin_prefetch(bytes + off);
                }
            };
            prefetch_leaves(0);
            // Depth is the tree's height, which stays small.
            for (int i = 0; i < x->count; ++i) {
                prefetch_leaves(i + 1);
                if (x->children[i] != y->children[i] &&
                    !aligned_diff(x->children[i], y->children[i], context, fn, opened))
                    return false;
            }
            return true;
        }
    }
    if (mine->height == 0 && theirs->height == 0) {
        const Leaf* x = as_leaf(mine);
        const Leaf* y = as_leaf(theirs);
        if (x->count == y->count && std::equal(x->keys, x->keys + x->count, y->keys)) {
            opened += 2;
            for (int i = 0; i < x->count; ++i) {
                const void* a = x->values[i].get();
                const void* b = y->values[i].get();
                if (a != b && !fn(context, x->keys[i], a, b)) return false;
            }
            return true;
        }
    }
    return walk_diff(mine, theirs, context, fn, opened);
}

}  // namespace

std::size_t Core::diff(const Core& other, void* context, DiffFn fn) const {
    std::size_t opened = 0;
    if (root_ == other.root_) return opened;
    if (root_ != nullptr && other.root_ != nullptr)
        (void)aligned_diff(root_, other.root_, context, fn, opened);
    else
        (void)walk_diff(root_, other.root_, context, fn, opened);
    return opened;
}

int Core::height() const {
    return root_ != nullptr ? root_->height + 1 : 0;
}

bool Core::well_formed() const {
    if (root_ == nullptr) return size_ == 0;
    if (root_->height >= kMaxDepth) return false;
    std::size_t entries = 0;
    return well_formed_node(root_, true, true, false, 0, false, 0, entries) && entries == size_;
}

Builder::~Builder() {
    for (Leaf* l : leaves_)
        release(l);
}

void Builder::append(std::uint64_t key, Slot value) {
    if (sorted_ && !leaves_.empty()) {
        const Leaf* last = leaves_.back();
        if (key <= last->keys[last->count - 1]) {
            seal();
            sorted_ = false;
        }
    }
    if (!sorted_) {
        tree_.assign(key, std::move(value));
        return;
    }
    if (leaves_.empty() || leaves_.back()->count == Leaf::kCap) {
        std::unique_ptr<Leaf> fresh(new Leaf);
        leaves_.push_back(fresh.get());
        fresh.release();
    }
    Leaf* l = leaves_.back();
    l->keys[l->count] = key;
    l->values[l->count] = std::move(value);
    ++l->count;
    ++tree_.size_;
}

// Stacks the full leaves gathered so far into a tree, each level's nodes shared out evenly.
void Builder::seal() {
    if (leaves_.empty()) return;
    if (leaves_.size() >= 2 && leaves_.back()->count < Leaf::kMinFill) {
        Leaf* last = leaves_.back();
        Leaf* prev = leaves_[leaves_.size() - 2];
        shift_between(prev, last, (prev->count + last->count) / 2);
    }
    std::vector<Node*> level(leaves_.begin(), leaves_.end());
    leaves_.clear();
    std::uint8_t height = 0;
    while (level.size() > 1) {
        const std::size_t m = level.size();
        const std::size_t parents = (m + Branch::kCap - 1) / Branch::kCap;
        std::vector<Node*> up;
        up.reserve(parents);
        std::size_t at = 0;
        for (std::size_t p = 0; p < parents; ++p) {
            const std::size_t take = m / parents + (p < m % parents ? 1 : 0);
            Branch* b = new Branch;
            b->height = static_cast<std::uint8_t>(height + 1);
            b->count = static_cast<std::uint8_t>(take);
            for (std::size_t j = 0; j < take; ++j) {
                b->children[j] = level[at + j];
                b->keys[j] = low_key(level[at + j]);
            }
            at += take;
            up.push_back(b);
        }
        level.swap(up);
        ++height;
    }
    tree_.root_ = level[0];
}

Core Builder::finish() {
    if (sorted_) seal();
    sorted_ = true;
    return std::move(tree_);
}

void Cursor::descend_first(const Node* n) {
    for (;;) {
        frames_[depth_++] = {n, 0};
        if (n->height == 0) return;
        n = as_branch(n)->children[0];
    }
}

void Cursor::next_leaf() {
    --depth_;
    while (depth_ > 0) {
        Frame& f = frames_[depth_ - 1];
        if (++f.index < f.node->count) {
            descend_first(as_branch(f.node)->children[f.index]);
            return;
        }
        --depth_;
    }
}

void Cursor::seek_first(const Node* root) {
    depth_ = 0;
    if (root != nullptr) descend_first(root);
}

void Cursor::seek(const Node* root, std::uint64_t key) {
    depth_ = 0;
    if (root == nullptr) return;
    const Node* n = root;
    while (n->height != 0) {
        const Branch* b = as_branch(n);
        const int c = child_index(b, key);
        frames_[depth_++] = {n, c};
        n = b->children[c];
    }
    const Leaf* l = as_leaf(n);
    const int i = lower_index(l->keys, l->count, key);
    frames_[depth_++] = {n, i};
    if (i == l->count) next_leaf();
}

}  // namespace brendosta::base::pmap_detail

namespace brendosta::base {

using pmap_detail::Branch;
using pmap_detail::Leaf;
using pmap_detail::Node;

namespace {
// Above this many pending counts a step lets go of the rest at once: a whole tree handed over alone
// (an old document nothing shares any more) would otherwise stay alive for several steps.
constexpr std::size_t kMaxPending = 1024;
}  // namespace

StagedRelease::StagedRelease(StagedRelease&& other) noexcept
    : due_(std::move(other.due_)),
      next_(std::move(other.next_)),
      gone_(std::move(other.gone_)),
      slots_due_(std::move(other.slots_due_)),
      slots_next_(std::move(other.slots_next_)) {
    other.due_.clear();
    other.next_.clear();
    other.gone_.clear();
    other.slots_due_.clear();
    other.slots_next_.clear();
}

StagedRelease& StagedRelease::operator=(StagedRelease&& other) noexcept {
    if (this != &other) {
        finish();
        due_.swap(other.due_);
        next_.swap(other.next_);
        gone_.swap(other.gone_);
        slots_due_.swap(other.slots_due_);
        slots_next_.swap(other.slots_next_);
    }
    return *this;
}

void StagedRelease::add_tree(const Node* root) {
    if (root == nullptr) return;
    pmap_detail::retain(root);
    __builtin_prefetch(root, 1);
    next_.push_back(const_cast<Node*>(root));
}

void StagedRelease::step() {
    // Found unused a step ago: their lines are in cache now.
    for (Node* n : gone_) {
        if (n->height == 0) {
            Leaf* l = pmap_detail::as_leaf(n);
            for (int i = 0; i < l->count; ++i) {
                pmap_detail::prefetch_count(l->values[i]);
                slots_next_.push_back(std::move(l->values[i]));
            }
            delete l;
        } else {
            Branch* b = pmap_detail::as_branch(n);
            for (int i = 0; i < b->count; ++i)
                __builtin_prefetch(b->children[i], 1);
            next_.insert(next_.end(), b->children, b->children + b->count);
            delete b;
        }
    }
    gone_.clear();
    for (Node* n : due_) {
        if (n->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) continue;
        // Only its first line was asked for; the rest of it is read in the next step.
        const char* bytes = reinterpret_cast<const char*>(n);
        const std::size_t size = n->height == 0 ? sizeof(Leaf) : sizeof(Branch);
        for (std::size_t off = 64; off < size; off += 64)
            __builtin_prefetch(bytes + off, 1);
        gone_.push_back(n);
    }
    due_.clear();
    // Their counts were fetched when they were reached.
    slots_due_.clear();
    due_.swap(next_);
    slots_due_.swap(slots_next_);
    if (due_.size() + gone_.size() + slots_due_.size() > kMaxPending) finish();
}

void StagedRelease::finish() {
    for (Node* n : gone_)
        pmap_detail::destroy(n);
    for (Node* n : due_)
        pmap_detail::release(n);
    for (Node* n : next_)
        pmap_detail::release(n);
    due_.clear();
    next_.clear();
    gone_.clear();
    slots_due_.clear();
    slots_next_.clear();
}

}  // namespace brendosta::base
