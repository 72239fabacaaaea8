#pragma once
// A list of undo steps kept in one ring of slots: a full history drops its oldest step and takes the
// next one in the slot it leaves, so a long run of edits allocates nothing here once the ring has
// grown to the history's length.

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace brendosta::engine {

// T must be default-constructible; a dropped step's slot is reset to T{}, which lets go of what it held.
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

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Oldest first.
    T& operator[](std::size_t i) { return slots_[slot(i)]; }
    const T& operator[](std::size_t i) const { return slots_[slot(i)]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(T value) {
        if (size_ == slots_.size()) grow();
        slots_[slot(size_)] = std::move(value);
        ++size_;
    }
    void pop_back() {
        slots_[slot(size_ - 1)] = T{};
        --size_;
    }
    void pop_front() {
        slots_[head_] = T{};
        head_ = head_ + 1 == slots_.size() ? 0 : head_ + 1;
        --size_;
    }
    // Keeps the slots for the steps to come.
    void clear() {
        while (size_ > 0)
            pop_back();
        head_ = 0;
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
    std::size_t slot(std::size_t i) const {
        const std::size_t at = head_ + i;
        return at < slots_.size() ? at : at - slots_.size();
    }
    void grow() {
        std::vector<T> next(slots_.empty() ? 8 : 2 * slots_.size());
        for (std::size_t i = 0; i < size_; ++i)
            next[i] = std::move((*this)[i]);
        slots_ = std::move(next);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;  // the slot of the oldest step
    std::size_t size_ = 0;
};

}  // namespace brendosta::engine
