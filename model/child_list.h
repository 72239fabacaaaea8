#pragma once
// A node's child ids: a sequence with the interface of a const std::vector<NodeId> plus the few writes
// the tree makes. The ids sit in chunks of at most kChunk shared between copies, under a spine shared
// in turn: copying a list costs one reference count, and a write copies the spine (one pointer per
// chunk) and the one chunk it touches, so an insert into a page of 1e5 layers stays in microseconds
// while the undo step before it keeps the old list.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace brendosta::model {

using NodeId = std::uint64_t;

class ChildList {
    using Chunk = std::vector<NodeId>;
    struct Spine {
        std::vector<std::shared_ptr<const Chunk>> chunks;  // none empty
        std::vector<std::size_t> ends;                     // ends[k]: ids in chunks 0..k
    };

  public:
    static constexpr std::size_t kChunk = 512;

    using value_type = NodeId;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const NodeId&;
    using const_reference = const NodeId&;
    using pointer = const NodeId*;
    using const_pointer = const NodeId*;

    class const_iterator {
      public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::random_access_iterator_tag;
        using value_type = NodeId;
        using difference_type = std::ptrdiff_t;
        using reference = const NodeId&;
        using pointer = const NodeId*;

        const_iterator() = default;
        reference operator*() const { return *cur_; }
        pointer operator->() const { return cur_; }
        reference operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++() {
            ++pos_;
            if (++cur_ == last_ && chunk_ + 1 < spine_->chunks.size()) load(chunk_ + 1, 0);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        const_iterator& operator--() {
            --pos_;
            if (cur_ == first_)
                load(chunk_ - 1, spine_->chunks[chunk_ - 1]->size() - 1);
            else
                --cur_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --*this;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            seek(static_cast<std::size_t>(static_cast<difference_type>(pos_) + n));
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.pos_) - static_cast<difference_type>(b.pos_);
        }
        bool operator==(const const_iterator& other) const { return pos_ == other.pos_; }
        std::strong_ordering operator<=>(const const_iterator& other) const { return pos_ <=> other.pos_; }

      private:
        friend class ChildList;
        const_iterator(const Spine* spine, std::size_t pos) : spine_(spine) { seek(pos); }
        void seek(std::size_t pos);
        void load(std::size_t chunk, std::size_t offset) {
            chunk_ = chunk;
            const Chunk& c = *spine_->chunks[chunk];
            first_ = c.data();
            last_ = c.data() + c.size();
            cur_ = first_ + offset;
        }

        const Spine* spine_ = nullptr;
        std::size_t chunk_ = 0;
        std::size_t pos_ = 0;
        // The current chunk's ids and the position in them.
        const NodeId* first_ = nullptr;
        const NodeId* last_ = nullptr;
        const NodeId* cur_ = nullptr;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reverse_iterator = const_reverse_iterator;

    ChildList() = default;
    ChildList(const std::vector<NodeId>& ids) { assign(ids.begin(), ids.end()); }  // NOLINT: converts
    ChildList(std::initializer_list<NodeId> ids) { assign(ids.begin(), ids.end()); }
    template <std::input_iterator It>
    ChildList(It first, It last) {
        assign(first, last);
    }

    std::size_t size() const { return spine_ ? spine_->ends.back() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return spine_ ? const_iterator(spine_.get(), 0) : const_iterator(); }
    const_iterator end() const { return spine_ ? const_iterator(spine_.get(), size()) : const_iterator(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const NodeId& operator[](std::size_t i) const;
    // Like std::vector::at: std::out_of_range past the end.
    const NodeId& at(std::size_t i) const;
    const NodeId& front() const { return (*spine_->chunks.front())[0]; }
    const NodeId& back() const { return spine_->chunks.back()->back(); }

    std::vector<NodeId> to_vector() const { return std::vector<NodeId>(begin(), end()); }
    operator std::vector<NodeId>() const { return to_vector(); }  // NOLINT: reads as the vector it was

    template <std::input_iterator It>
    void assign(It first, It last);
    void assign(std::initializer_list<NodeId> ids) { assign(ids.begin(), ids.end()); }
    void clear() { spine_.reset(); }
    void reserve(std::size_t) {}
    void push_back(NodeId id) { insert_at(size(), id); }
    void pop_back() { erase_at(size() - 1); }
    const_iterator insert(const_iterator pos, NodeId id);
    template <std::input_iterator It>
    const_iterator insert(const_iterator pos, It first, It last);
    const_iterator erase(const_iterator pos);
    const_iterator erase(const_iterator first, const_iterator last);
    void set(std::size_t i, NodeId id);
    // Replaces each id with f(id).
    template <class F>
    void update_each(F&& f);
    // Removes the ids pred holds for; returns how many.
    template <class Pred>
    std::size_t erase_if(Pred&& pred);
    std::size_t erase_value(NodeId id) {
        return erase_if([id](NodeId c) { return c == id; });
    }

    bool operator==(const ChildList& other) const;
    friend bool operator==(const ChildList& list, const std::vector<NodeId>& ids) {
        return list.size() == ids.size() && std::equal(ids.begin(), ids.end(), list.begin());
    }

    // How many chunks hold the ids (for tests of the sharing).
    std::size_t chunk_count() const { return spine_ ? spine_->chunks.size() : 0; }

  private:
    void insert_at(std::size_t pos, NodeId id);
    void erase_at(std::size_t pos);
    // The chunk holding position pos (the last for the end).
    std::size_t chunk_of(std::size_t pos) const;
    Spine& own_spine();
    Chunk& own_chunk(Spine& spine, std::size_t k);
    void rebuild(std::vector<NodeId> ids) { assign(ids.begin(), ids.end()); }

    std::shared_ptr<const Spine> spine_;  // null when empty
};

template <std::input_iterator It>
void ChildList::assign(It first, It last) {
    auto spine = std::make_shared<Spine>();
    Chunk chunk;
    std::size_t total = 0;
    for (; first != last; ++first) {
        chunk.push_back(*first);
        if (chunk.size() == kChunk) {
            total += chunk.size();
            spine->chunks.push_back(std::make_shared<const Chunk>(std::move(chunk)));
            spine->ends.push_back(total);
            chunk = Chunk();
        }
    }
    if (!chunk.empty()) {
        total += chunk.size();
        spine->chunks.push_back(std::make_shared<const Chunk>(std::move(chunk)));
        spine->ends.push_back(total);
    }
    if (total == 0)
        spine_.reset();
    else
        spine_ = std::move(spine);
}

template <std::input_iterator It>
ChildList::const_iterator ChildList::insert(const_iterator pos, It first, It last) {
    const std::size_t at = pos.pos_;
    std::vector<NodeId> ids = to_vector();
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), first, last);
    rebuild(std::move(ids));
    return begin() + static_cast<std::ptrdiff_t>(at);
}

template <class F>
void ChildList::update_each(F&& f) {
    if (!spine_) return;
    Spine& s = own_spine();
    for (std::size_t k = 0; k < s.chunks.size(); ++k) {
        Chunk& c = own_chunk(s, k);
        for (NodeId& id : c)
            id = f(id);
    }
}

template <class Pred>
std::size_t ChildList::erase_if(Pred&& pred) {
    // pred sees each id once, in order (it may keep state). A few matches come out one by one, which
    // copies only their chunks; more rebuild the list.
    std::vector<std::size_t> hits;
    std::size_t pos = 0;
    for (NodeId id : *this) {
        if (pred(id)) hits.push_back(pos);
        ++pos;
    }
    if (hits.size() <= 8) {
        for (std::size_t i = hits.size(); i-- > 0;)
            erase_at(hits[i]);
        return hits.size();
    }
    std::vector<NodeId> kept;
    kept.reserve(size() - hits.size());
    std::size_t next = 0;
    pos = 0;
    for (NodeId id : *this) {
        if (next < hits.size() && hits[next] == pos)
            ++next;
        else
            kept.push_back(id);
        ++pos;
    }
    rebuild(std::move(kept));
    return hits.size();
}

// std::erase and std::erase_if for a child list.
inline std::size_t erase(ChildList& list, NodeId id) {
    return list.erase_value(id);
}
template <class Pred>
std::size_t erase_if(ChildList& list, Pred&& pred) {
    return list.erase_if(std::forward<Pred>(pred));
}

}  // namespace brendosta::model
