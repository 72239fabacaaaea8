#pragma once
// A list kept in one ring of slots, oldest first: dropping the oldest (a full history's step, the
// journal's first entries) moves none of the others, and a long run of pushes and drops allocates nothing
// here once the ring has grown to the list's length.

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

namespace brendosta::engine {

// Only the slots in use hold a T: one that leaves the ring is destroyed at once, letting go of what it
// held, and a slot that takes one constructs it in place.
template <class T>
class StepRing {
    template <class Ring, class V>
    class Iter {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;
        Iter() = default;
        Iter(Ring* ring, std::size_t i) : ring_(ring), i_(i) {}
        V& operator*() const { return (*ring_)[i_]; }
        V* operator->() const { return &(*ring_)[i_]; }
        Iter& operator++() {
            ++i_;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++i_;
            return old;
        }
        Iter& operator--() {
            --i_;
            return *this;
        }
        Iter operator--(int) {
            Iter old = *this;
            --i_;
            return old;
        }
        bool operator==(const Iter& other) const { return i_ == other.i_; }

      private:
        Ring* ring_ = nullptr;
        std::size_t i_ = 0;
    };

  public:
    using value_type = T;
    using iterator = Iter<StepRing, T>;
    using const_iterator = Iter<const StepRing, const T>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    StepRing() = default;
    // A copy has the room of the original, so that it takes the same pushes without growing.
    StepRing(const StepRing& other) : slots_(allocate(other.capacity_)), capacity_(other.capacity_) {
        try {
            append_from(other);
        } catch (...) {
            clear();
            deallocate(slots_, capacity_);
            throw;
        }
    }
    StepRing(StepRing&& other) noexcept
        : slots_(std::exchange(other.slots_, nullptr)),
          capacity_(std::exchange(other.capacity_, 0)),
          head_(std::exchange(other.head_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    // Reuses the slots it has when they are enough.
    StepRing& operator=(const StepRing& other) {
        if (this == &other) return *this;
        clear();
        if (capacity_ < other.capacity_) {
            StepRing copy(other);
            swap(copy);
        } else {
            append_from(other);
        }
        return *this;
    }
    StepRing& operator=(StepRing&& other) noexcept {
        StepRing taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~StepRing() {
        clear();
        deallocate(slots_, capacity_);
    }
    void swap(StepRing& other) noexcept {
        std::swap(slots_, other.slots_);
        std::swap(capacity_, other.capacity_);
        std::swap(head_, other.head_);
        std::swap(size_, other.size_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Oldest first.
    T& operator[](std::size_t i) { return slots_[slot(i)]; }
    const T& operator[](std::size_t i) const { return slots_[slot(i)]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) {
            // Made before the move, as `args` may name a member of this ring.
            T made(std::forward<Args>(args)...);
            grow_to(capacity_ == 0 ? 8 : 2 * capacity_);
            return place(std::move(made));
        }
        return place(std::forward<Args>(args)...);
    }
    void pop_back() {
        std::destroy_at(&back());
        --size_;
    }
    void pop_front() {
        std::destroy_at(slots_ + head_);
        head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
        --size_;
    }
    // Keeps the slots for the entries to come.
    void clear() {
        while (size_ > 0)
            pop_back();
        head_ = 0;
    }
    // Room for `n` without growing.
    void reserve(std::size_t n) {
        if (n > capacity_) grow_to(n);
    }
    // Lets go of the slots not in use.
    void shrink_to_fit() {
        if (size_ == capacity_) return;
        if (size_ == 0) {
            deallocate(std::exchange(slots_, nullptr), capacity_);
            capacity_ = 0;
            head_ = 0;
            return;
        }
        grow_to(size_);
    }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  private:
    static T* allocate(std::size_t n) { return n == 0 ? nullptr : std::allocator<T>().allocate(n); }
    static void deallocate(T* p, std::size_t n) {
        if (p) std::allocator<T>().deallocate(p, n);
    }

    std::size_t slot(std::size_t i) const {
        const std::size_t at = head_ + i;
        return at < capacity_ ? at : at - capacity_;
    }
    template <class... Args>
    T& place(Args&&... args) {
        T* at = std::construct_at(slots_ + slot(size_), std::forward<Args>(args)...);
        ++size_;
        return *at;
    }
    // Into empty slots with room for it all.
    void append_from(const StepRing& other) {
        for (const T& v : other)
            place(v);
    }
    // Moves the entries, oldest first, into `n` new slots.
    void grow_to(std::size_t n) {
        T* next = allocate(n);
        for (std::size_t i = 0; i < size_; ++i) {
            T& from = (*this)[i];
            std::construct_at(next + i, std::move(from));
            std::destroy_at(&from);
        }
        deallocate(slots_, capacity_);
        slots_ = next;
        capacity_ = n;
        head_ = 0;
    }

    T* slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t head_ = 0;  // the slot of the oldest entry
    std::size_t size_ = 0;
};

}  // namespace brendosta::engine
