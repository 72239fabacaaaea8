#pragma once
// Ids to small values in open addressing with linear probing, for walks that remember an answer for
// about every layer they pass: a node-based map would cost an allocation per entry and a look-up that
// reads several blocks, where here the usual look-up reads one slot.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace brendosta::base {

template <class V>
class IdTable {
  public:
    // `first_size` slots (a power of two) on the first insert; the table grows `growth` times (a power
    // of two) before more than `fill_quarters` quarters of its slots are in use.
    IdTable(std::size_t first_size, unsigned fill_quarters, unsigned growth)
        : first_size_(first_size), fill_quarters_(fill_quarters), growth_(growth) {}

    const V* find(std::uint64_t id) const {
        if (id == kFree) return has_free_id_ ? &free_id_value_ : nullptr;
        if (entries_.empty()) return nullptr;
        for (std::size_t i = slot(id);; i = (i + 1) & mask_) {
            if (entries_[i].id == id) return &entries_[i].value;
            if (entries_[i].id == kFree) return nullptr;
        }
    }
    V* find(std::uint64_t id) { return const_cast<V*>(std::as_const(*this).find(id)); }

    // The value of `id`, `value` when the id is new; an id given again keeps its first value. The
    // reference holds until the next insert.
    V& insert(std::uint64_t id, V value) {
        if (id == kFree) {
            if (!has_free_id_) free_id_value_ = std::move(value);
            has_free_id_ = true;
            return free_id_value_;
        }
        while (4 * (count_ + 1) > fill_quarters_ * entries_.size())
            grow();
        std::size_t i = slot(id);
        for (; entries_[i].id != kFree; i = (i + 1) & mask_)
            if (entries_[i].id == id) return entries_[i].value;
        entries_[i] = {id, std::move(value)};
        ++count_;
        return entries_[i].value;
    }

  private:
    // Marks a free slot; an entry of this id is kept aside.
    static constexpr std::uint64_t kFree = ~std::uint64_t{0};
    struct Entry {
        std::uint64_t id = kFree;
        V value{};
    };

    std::size_t slot(std::uint64_t id) const {
        return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }
    void grow() {
        std::vector<Entry> old = std::move(entries_);
        const std::size_t size = old.empty() ? first_size_ : old.size() * growth_;
        entries_.assign(size, Entry{});
        mask_ = size - 1;
        count_ = 0;
        for (Entry& e : old)
            if (e.id != kFree) (void)insert(e.id, std::move(e.value));
    }

    std::vector<Entry> entries_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::size_t first_size_;
    std::size_t fill_quarters_;
    std::size_t growth_;
    bool has_free_id_ = false;
    V free_id_value_{};
};

}  // namespace brendosta::base
