#pragma once
// The object storage of the JSON value tree: a map from key to value, iterated in ascending key order,
// that keeps an object as one run of members with their key order beside it (one allocation instead of
// a node per member), and a large one as a tree once keys arrive out of order, so building any object
// stays O(n log n).
//
// Unlike a node-based map, inserting or erasing moves the members of a run: no reference, pointer or
// iterator to a member may be held across an insert into, or an erase from, the same object.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace brendosta::json {

template <class Key, class T, class Compare = std::less<>,
          class Alloc = std::allocator<std::pair<const Key, T>>>
class ObjectMap;

template <class Key, class T, class Compare, class Alloc>
class ObjectMap {
  public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using key_compare = Compare;
    using allocator_type = Alloc;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using pointer = value_type*;
    using const_pointer = const value_type*;

    // Above this many members an insert out of order turns the run into a tree; an erase away from the
    // end does above kEraseLimit (so that taking out most members of a middling object stays a run).
    static constexpr size_type kFlatLimit = 128;
    static constexpr size_type kEraseLimit = 256;

  private:
    using Tree = std::map<Key, T, Compare, Alloc>;
    using TreeIt = typename Tree::iterator;

  public:
    template <bool Const>
    class Iter {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = ObjectMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;

        Iter() = default;
        template <bool C = Const, std::enable_if_t<C, int> = 0>
        Iter(const Iter<false>& o) : data_(o.data_), order_(o.order_), rank_(o.rank_), t_(o.t_) {}

        reference operator*() const { return data_ != nullptr ? data_[order_ ? order_[rank_] : rank_] : *t_; }
        pointer operator->() const { return std::addressof(**this); }
        Iter& operator++() {
            if (data_ != nullptr) {
                ++rank_;
            } else {
                ++t_;
            }
            return *this;
        }
        Iter operator++(int) {
            Iter r = *this;
            ++*this;
            return r;
        }
        Iter& operator--() {
            if (data_ != nullptr) {
                --rank_;
            } else {
                --t_;
            }
            return *this;
        }
        Iter operator--(int) {
            Iter r = *this;
            --*this;
            return r;
        }
        template <bool C>
        bool operator==(const Iter<C>& o) const {
            return data_ == o.data_ && rank_ == o.rank_ && t_ == o.t_;
        }

      private:
        friend class ObjectMap;
        template <bool>
        friend class Iter;
        Iter(value_type* data, const std::uint32_t* order, size_type rank)
            : data_(data), order_(order), rank_(rank) {}
        explicit Iter(TreeIt t) : t_(t) {}
        value_type* data_ = nullptr;            // the run; null for a tree
        const std::uint32_t* order_ = nullptr;  // the run's key order, null when the run is in key order
        size_type rank_ = 0;                    // place in key order
        TreeIt t_{};
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ObjectMap() = default;
    explicit ObjectMap(const Compare&, const Alloc& = Alloc()) {}
    template <class InputIt>
    ObjectMap(InputIt first, InputIt last, const Compare& = Compare(), const Alloc& = Alloc()) {
        insert(first, last);
    }
    ObjectMap(std::initializer_list<value_type> init, const Compare& = Compare(), const Alloc& = Alloc()) {
        insert(init.begin(), init.end());
    }
    ObjectMap(const ObjectMap& o) { copy_from(o); }
    ObjectMap(ObjectMap&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)),
          size_(std::exchange(o.size_, 0)),
          cap_(std::exchange(o.cap_, 0)),
          in_order_(std::exchange(o.in_order_, true)),
          tree_(std::move(o.tree_)) {}
    ObjectMap& operator=(const ObjectMap& o) {
        if (this != &o) {
            ObjectMap copy(o);
            swap(copy);
        }
        return *this;
    }
    ObjectMap& operator=(ObjectMap&& o) noexcept {
        if (this != &o) {
            release();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
            cap_ = std::exchange(o.cap_, 0);
            in_order_ = std::exchange(o.in_order_, true);
            tree_ = std::move(o.tree_);
        }
        return *this;
    }
    ObjectMap& operator=(std::initializer_list<value_type> init) {
        ObjectMap m(init);
        swap(m);
        return *this;
    }
    ~ObjectMap() { release(); }

    allocator_type get_allocator() const { return Alloc(); }
    key_compare key_comp() const { return Compare(); }

    iterator begin() noexcept { return tree_ ? iterator(tree_->begin()) : at_rank(0); }
    iterator end() noexcept { return tree_ ? iterator(tree_->end()) : at_rank(size_); }
    const_iterator begin() const noexcept { return const_cast<ObjectMap*>(this)->begin(); }
    const_iterator end() const noexcept { return const_cast<ObjectMap*>(this)->end(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const noexcept { return rbegin(); }
    const_reverse_iterator crend() const noexcept { return rend(); }

    bool empty() const noexcept { return size() == 0; }
    size_type size() const noexcept { return tree_ ? tree_->size() : size_; }
    size_type max_size() const noexcept { return std::min<size_type>(UINT32_MAX, Tree().max_size()); }
    // Whether the members are held as one run (for tests and measurements).
    bool is_flat() const noexcept { return !tree_; }

    // Room for `n` members in the run, so that adding them allocates once.
    void reserve(size_type n) {
        if (!tree_ && n > cap_) grow_to(n);
    }

    void clear() noexcept { release(); }

    void swap(ObjectMap& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(cap_, o.cap_);
        std::swap(in_order_, o.in_order_);
        std::swap(tree_, o.tree_);
    }
    friend void swap(ObjectMap& a, ObjectMap& b) noexcept { a.swap(b); }

    // Look-ups take any key comparable through `Compare` (a string view, a C string).
    template <class K>
    iterator find(const K& key) {
        if (tree_) return iterator(tree_->find(key));
        const size_type r = lower(key);
        if (r != size_ && !comp()(key, key_at(r))) return at_rank(r);
        return end();
    }
    template <class K>
    const_iterator find(const K& key) const {
        return const_cast<ObjectMap*>(this)->find(key);
    }
    template <class K>
    size_type count(const K& key) const {
        return find(key) != end() ? 1 : 0;
    }
    template <class K>
    bool contains(const K& key) const {
        return find(key) != end();
    }
    template <class K>
    iterator lower_bound(const K& key) {
        if (tree_) return iterator(tree_->lower_bound(key));
        return at_rank(lower(key));
    }
    template <class K>
    const_iterator lower_bound(const K& key) const {
        return const_cast<ObjectMap*>(this)->lower_bound(key);
    }
    template <class K>
    iterator upper_bound(const K& key) {
        if (tree_) return iterator(tree_->upper_bound(key));
        size_type r = lower(key);
        if (r != size_ && !comp()(key, key_at(r))) ++r;
        return at_rank(r);
    }
    template <class K>
    const_iterator upper_bound(const K& key) const {
        return const_cast<ObjectMap*>(this)->upper_bound(key);
    }
    template <class K>
    std::pair<iterator, iterator> equal_range(const K& key) {
        return {lower_bound(key), upper_bound(key)};
    }
    template <class K>
    std::pair<const_iterator, const_iterator> equal_range(const K& key) const {
        return {lower_bound(key), upper_bound(key)};
    }

    template <class K>
    T& at(const K& key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("ObjectMap::at: no such key");
        return it->second;
    }
    template <class K>
    const T& at(const K& key) const {
        return const_cast<ObjectMap*>(this)->at(key);
    }

    T& operator[](const Key& key) { return try_emplace(key).first->second; }
    T& operator[](Key&& key) { return try_emplace(std::move(key)).first->second; }
    template <class K, class = typename Compare::is_transparent,
              std::enable_if_t<!std::is_convertible_v<K&&, const Key&>, int> = 0>
    T& operator[](K&& key) {
        return try_emplace(std::forward<K>(key)).first->second;
    }

    // The member at `key`, made from `args` when there is none (an existing one is left as it is).
    template <class K, class... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        if (tree_) {
            auto [it, added] = tree_emplace(std::forward<K>(key), std::forward<Args>(args)...);
            return {iterator(it), added};
        }
        // Members often come in ascending order: such a one goes last without a search.
        size_type r = size_;
        if (size_ != 0 && !comp()(key_at(size_ - 1), key)) {
            r = lower(key);
            if (!comp()(key, key_at(r))) return {at_rank(r), false};
            if (size_ >= kFlatLimit) {
                to_tree();
                auto [it, added] = tree_emplace(std::forward<K>(key), std::forward<Args>(args)...);
                return {iterator(it), added};
            }
        }
        add(r, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
            std::forward_as_tuple(std::forward<Args>(args)...));
        return {at_rank(r), true};
    }
    template <class K, class... Args>
    iterator try_emplace(const_iterator, K&& key, Args&&... args) {
        return try_emplace(std::forward<K>(key), std::forward<Args>(args)...).first;
    }

    template <class K, class V>
    std::pair<iterator, bool> emplace(K&& key, V&& value) {
        return try_emplace(std::forward<K>(key), std::forward<V>(value));
    }
    template <class K, class V>
    std::pair<iterator, bool> emplace(std::piecewise_construct_t, std::tuple<K> key, V&& value_args) {
        return std::apply(
            [&](auto&&... a) {
                return try_emplace(std::forward<K>(std::get<0>(key)), std::forward<decltype(a)>(a)...);
            },
            std::forward<V>(value_args));
    }
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        value_type v(std::forward<Args>(args)...);
        return try_emplace(std::move(const_cast<Key&>(v.first)), std::move(v.second));
    }
    template <class... Args>
    iterator emplace_hint(const_iterator, Args&&... args) {
        return emplace(std::forward<Args>(args)...).first;
    }

    std::pair<iterator, bool> insert(const value_type& v) { return try_emplace(v.first, v.second); }
    std::pair<iterator, bool> insert(value_type&& v) {
        return try_emplace(std::move(const_cast<Key&>(v.first)), std::move(v.second));
    }
    template <class P, std::enable_if_t<std::is_constructible_v<value_type, P&&>, int> = 0>
    std::pair<iterator, bool> insert(P&& v) {
        return emplace(std::forward<P>(v));
    }
    iterator insert(const_iterator, const value_type& v) { return insert(v).first; }
    iterator insert(const_iterator, value_type&& v) { return insert(std::move(v)).first; }
    template <class InputIt>
    void insert(InputIt first, InputIt last) {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<InputIt>::iterator_category>) {
            if (!tree_ && size_ == 0) reserve(static_cast<size_type>(std::distance(first, last)));
        }
        for (; first != last; ++first)
            emplace(*first);
    }
    void insert(std::initializer_list<value_type> init) { insert(init.begin(), init.end()); }

    template <class V>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
        auto r = try_emplace(key, std::forward<V>(value));
        if (!r.second) r.first->second = std::forward<V>(value);
        return r;
    }
    template <class V>
    std::pair<iterator, bool> insert_or_assign(Key&& key, V&& value) {
        auto r = try_emplace(std::move(key), std::forward<V>(value));
        if (!r.second) r.first->second = std::forward<V>(value);
        return r;
    }

    iterator erase(iterator pos) { return erase(const_iterator(pos)); }
    iterator erase(const_iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(const_iterator first, const_iterator last) {
        if (tree_) return iterator(tree_->erase(first.t_, last.t_));
        const size_type from = first.rank_;
        const size_type to = last.rank_;
        if (from == to) return at_rank(from);
        if (size_ > kEraseLimit && !(to == size_ && (in_order_ || from + 1 == to))) {
            to_tree();
            auto a = std::next(tree_->begin(), static_cast<difference_type>(from));
            auto b = std::next(a, static_cast<difference_type>(to - from));
            return iterator(tree_->erase(a, b));
        }
        for (size_type n = to - from; n > 0; --n)
            remove(from);
        return at_rank(from);
    }
    template <class K, std::enable_if_t<!std::is_convertible_v<const K&, const_iterator>, int> = 0>
    size_type erase(const K& key) {
        auto it = find(key);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }

    // Replaces the members with `n` pairs of (key, value) from `first` that are already in strictly
    // ascending key order; they are moved from. One allocation, no search.
    template <class It>
    void assign_sorted_unique(It first, size_type n) {
        release();
        if (n == 0) return;
        grow_to(n);
        for (size_type i = 0; i < n; ++i, ++first) {
            ::new (static_cast<void*>(data_ + i))
                value_type(std::move(first->first), std::move(first->second));
            ++size_;
        }
    }

    // Replaces the members with those `fill` makes, at most `n`: it is called once with `put(key, value)`,
    // which adds a member made from them; keys must come in strictly ascending order. One allocation of
    // room for `n`, no search.
    template <class Fill>
    void assign_sorted_unique_from(size_type n, Fill&& fill) {
        release();
        if (n == 0) return;
        grow_to(n);
        auto put = [this](auto&& key, auto&& value) {
            ::new (static_cast<void*>(data_ + size_))
                value_type(std::forward<decltype(key)>(key), std::forward<decltype(value)>(value));
            ++size_;
        };
        try {
            fill(put);
        } catch (...) {
            release();
            throw;
        }
    }

    friend bool operator==(const ObjectMap& a, const ObjectMap& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend auto operator<=>(const ObjectMap& a, const ObjectMap& b) {
        return std::lexicographical_compare_three_way(
            a.begin(), a.end(), b.begin(), b.end(),
            [](const value_type& x, const value_type& y) { return synth(x, y); });
    }

  private:
    static Compare comp() { return Compare(); }

    // As the standard containers order pairs: by <=> where there is one, else by <.
    static auto synth(const value_type& x, const value_type& y) {
        if constexpr (std::three_way_comparable<value_type>) {
            return x <=> y;
        } else {
            if (x < y) return std::weak_ordering::less;
            if (y < x) return std::weak_ordering::greater;
            return std::weak_ordering::equivalent;
        }
    }

    // The run holds the members in the order they were added, in one block with room for `cap_` of them
    // followed by the key order: `order()[r]` is the member at place `r` in key order, unless the run is
    // in key order already (`in_order_`), as when it was built or copied in order.
    std::uint32_t* order() const noexcept { return order_of(data_, cap_); }
    static std::uint32_t* order_of(value_type* data, size_type cap) noexcept {
        return reinterpret_cast<std::uint32_t*>(data + cap);
    }
    size_type member_at(size_type r) const noexcept { return in_order_ ? r : order()[r]; }
    const Key& key_at(size_type r) const noexcept { return data_[member_at(r)].first; }
    iterator at_rank(size_type r) noexcept { return iterator(data_, in_order_ ? nullptr : order(), r); }

    template <class K>
    size_type lower(const K& key) const {
        size_type lo = 0;
        size_type n = size_;
        while (n > 0) {
            const size_type half = n / 2;
            if (comp()(key_at(lo + half), key)) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return lo;
    }

    template <class K, class... Args>
    std::pair<TreeIt, bool> tree_emplace(K&& key, Args&&... args) {
        if constexpr (std::is_same_v<std::remove_cvref_t<K>, Key>) {
            return tree_->try_emplace(std::forward<K>(key), std::forward<Args>(args)...);
        } else {
            auto it = tree_->lower_bound(key);
            if (it != tree_->end() && !comp()(key, it->first)) return {it, false};
            return {
                tree_->emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                    std::forward_as_tuple(std::forward<Args>(args)...)),
                true};
        }
    }

    // Moves the member at `from` (left destroyed) into the raw slot `to`.
    static void relocate(value_type* to, value_type* from) noexcept {
        ::new (static_cast<void*>(to))
            value_type(std::move(const_cast<Key&>(from->first)), std::move(from->second));
        from->~value_type();
    }

    // Room for a member and its place in the key order (sizes taken where the value type is complete).
    static constexpr size_type slot() noexcept { return sizeof(value_type) + sizeof(std::uint32_t); }

    static value_type* allocate(size_type cap) {
        return static_cast<value_type*>(::operator new(slot() * cap));
    }
    // Unsized: clang does not declare the sized form unless asked to.
    static void deallocate(value_type* p, size_type) noexcept { ::operator delete(static_cast<void*>(p)); }

    void grow_to(size_type cap) {
        if (cap > UINT32_MAX) throw std::length_error("ObjectMap: too many members");
        value_type* fresh = allocate(cap);
        for (size_type i = 0; i < size_; ++i)
            relocate(fresh + i, data_ + i);
        if (!in_order_) std::copy(order(), order() + size_, order_of(fresh, cap));
        if (data_ != nullptr) deallocate(data_, cap_);
        data_ = fresh;
        cap_ = static_cast<std::uint32_t>(cap);
    }

    // Adds a member made from `args` that comes at place `r` in key order.
    template <class... Args>
    void add(size_type r, Args&&... args) {
        if (size_ == cap_) {
            if (size_ >= UINT32_MAX) throw std::length_error("ObjectMap: too many members");
            const size_type cap = std::min<size_type>(UINT32_MAX, cap_ < 2 ? 2 : size_type{cap_} * 2);
            value_type* fresh = allocate(cap);
            try {
                ::new (static_cast<void*>(fresh + size_)) value_type(std::forward<Args>(args)...);
            } catch (...) {
                deallocate(fresh, cap);
                throw;
            }
            for (size_type i = 0; i < size_; ++i)
                relocate(fresh + i, data_ + i);
            if (!in_order_) std::copy(order(), order() + size_, order_of(fresh, cap));
            if (data_ != nullptr) deallocate(data_, cap_);
            data_ = fresh;
            cap_ = static_cast<std::uint32_t>(cap);
        } else {
            ::new (static_cast<void*>(data_ + size_)) value_type(std::forward<Args>(args)...);
        }
        if (r != size_ && in_order_) {
            std::uint32_t* o = order();
            for (std::uint32_t i = 0; i < size_; ++i)
                o[i] = i;
            in_order_ = false;
        }
        if (!in_order_) {
            std::uint32_t* o = order();
            std::copy_backward(o + r, o + size_, o + size_ + 1);
            o[r] = size_;
        }
        ++size_;
    }

    // Takes out the member at place `r` in key order; the later members move down one.
    void remove(size_type r) noexcept {
        const size_type m = member_at(r);
        data_[m].~value_type();
        for (size_type i = m + 1; i < size_; ++i)
            relocate(data_ + i - 1, data_ + i);
        if (!in_order_) {
            std::uint32_t* o = order();
            std::copy(o + r + 1, o + size_, o + r);
            for (size_type i = 0; i + 1 < size_; ++i)
                if (o[i] > m) --o[i];
        }
        --size_;
    }

    void to_tree() {
        auto tree = std::make_unique<Tree>();
        for (size_type r = 0; r < size_; ++r) {
            value_type& m = data_[member_at(r)];
            tree->emplace_hint(tree->end(), std::move(const_cast<Key&>(m.first)), std::move(m.second));
        }
        release();
        tree_ = std::move(tree);
    }

    void copy_from(const ObjectMap& o) {
        // A copy is made in key order, so it is always a run in order, whatever the size.
        const size_type n = o.size();
        if (n == 0) return;
        grow_to(n);
        try {
            for (const auto& m : o) {
                ::new (static_cast<void*>(data_ + size_)) value_type(m);
                ++size_;
            }
        } catch (...) {
            release();
            throw;
        }
    }

    void release() noexcept {
        for (size_type i = 0; i < size_; ++i)
            data_[i].~value_type();
        if (data_ != nullptr) deallocate(data_, cap_);
        data_ = nullptr;
        size_ = 0;
        cap_ = 0;
        in_order_ = true;
        tree_.reset();
    }

    value_type* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;
    bool in_order_ = true;
    std::unique_ptr<Tree> tree_;
};

}  // namespace brendosta::json
