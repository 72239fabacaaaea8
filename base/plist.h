#pragma once
// A persistent list of records that carry an id: O(1) copy, and appending, replacing, removing or
// looking up an entry by id in logarithmic time, sharing every untouched record with the copies.
//
// The entries sit in a persistent map under increasing order keys, so that iteration is list order;
// a second persistent map from the id's hash to the order keys of the entries with that hash finds
// the first entry of an id without walking the list. Ids may repeat: lookups give the first in list
// order, as a walk would.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/pmap.h"

namespace brendosta::base {

// IdOf: a type with `static const Id& id(const T&)`; Id is std::string or std::uint64_t.
template <class T, class IdOf>
class PList {
    using IdRef = decltype(IdOf::id(std::declval<const T&>()));
    using Id = std::remove_cvref_t<IdRef>;

  public:
    using value_type = T;
    using Record = std::shared_ptr<const T>;

    class const_iterator {
      public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using reference = const T&;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const T& operator*() const { return it_.value(); }
        const T* operator->() const { return &it_.value(); }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return it_ == other.it_; }

      private:
        friend class PList;
        explicit const_iterator(typename PMap<T>::const_iterator it) : it_(it) {}
        typename PMap<T>::const_iterator it_;
    };
    using iterator = const_iterator;

    PList() = default;
    PList(std::vector<T> items) { assign(std::move(items)); }  // NOLINT: a list converts from a vector
    PList(std::initializer_list<T> items) { assign(std::vector<T>(items)); }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }
    const T& front() const { return *begin(); }

    // The entry at a position, by walking that many entries: for tests and one-off look-ups, not loops.
    const T& nth(std::size_t i) const {
        auto it = items_.begin();
        for (; i > 0; --i)
            ++it;
        return it.value();
    }
    T* mutate_nth(std::size_t i) {
        auto it = items_.begin();
        for (; i > 0; --i)
            ++it;
        return items_.mutate(it.key());
    }

    // The first entry with the id, or nullptr.
    const T* find(const Id& id) const {
        const std::uint64_t* key = first_key(id);
        return key != nullptr ? items_.find(*key) : nullptr;
    }
    bool contains(const Id& id) const { return first_key(id) != nullptr; }

    // The first entry with the id made private for writing (nullptr when none). Its id must not be
    // changed through the pointer: use replace for that.
    T* mutate(const Id& id) {
        const std::uint64_t* key = first_key(id);
        return key != nullptr ? items_.mutate(*key) : nullptr;
    }

    void push_back(T item) {
        if (next_key_ > kLastKey) renumber();
        const std::uint64_t key = next_key_;
        next_key_ += kSpacing;
        index_add(IdOf::id(item), key);
        items_.insert_or_assign(key, std::make_shared<T>(std::move(item)));
    }

    // Replaces the first entry with the item's id where it stands; appends when there is none. True
    // when an entry was replaced.
    bool replace_or_append(T item) {
        if (const std::uint64_t* key = first_key(IdOf::id(item))) {
            items_.insert_or_assign(*key, std::make_shared<T>(std::move(item)));
            return true;
        }
        push_back(std::move(item));
        return false;
    }

    // Removes every entry with the id; the number removed.
    std::size_t erase(const Id& id) {
        const std::uint64_t h = hash_of(id);
        const std::vector<std::uint64_t>* bucket = index_.find(h);
        if (bucket == nullptr) return 0;
        std::vector<std::uint64_t> kept;
        std::size_t removed = 0;
        for (std::uint64_t key : *bucket) {
            if (IdOf::id(*items_.find(key)) == id) {
                items_.erase(key);
                ++removed;
            } else {
                kept.push_back(key);
            }
        }
        if (kept.empty()) {
            index_.erase(h);
        } else if (removed > 0) {
            index_.insert_or_assign(h, std::make_shared<std::vector<std::uint64_t>>(std::move(kept)));
        }
        return removed;
    }

    // Entries for which keep() is false are removed, in one pass over the list.
    template <class Keep>
    std::size_t erase_unless(Keep&& keep) {
        std::vector<T> kept;
        std::size_t removed = 0;
        for (const T& item : *this) {
            if (keep(item)) {
                kept.push_back(item);
            } else {
                ++removed;
            }
        }
        if (removed > 0) assign(std::move(kept));
        return removed;
    }

    // Calls fn on a private copy of every entry in list order; the copies for which it returns true
    // replace their entries (the ids must stay as they were).
    template <class Fn>
    void update_each(Fn&& fn) {
        std::vector<std::pair<std::uint64_t, T>> changed;
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            T copy = it.value();
            if (fn(copy)) changed.emplace_back(it.key(), std::move(copy));
        }
        for (auto& [key, item] : changed)
            items_.insert_or_assign(key, std::make_shared<T>(std::move(item)));
    }

    // Calls fn on every entry in list order; an entry for which it returns a value is replaced by it (the
    // id must stay as it was). Only the replaced entries are copied.
    template <class Fn>
    void update_where(Fn&& fn) {
        std::vector<std::pair<std::uint64_t, T>> changed;
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (std::optional<T> next = fn(it.value())) changed.emplace_back(it.key(), std::move(*next));
        }
        for (auto& [key, item] : changed)
            items_.insert_or_assign(key, std::make_shared<T>(std::move(item)));
    }

    void clear() {
        items_.clear();
        index_.clear();
        next_key_ = kFirstKey;
    }

    // Puts the entries in the order of `order`: each id takes the first entry with it not yet taken;
    // unknown ids and repeats beyond the entries with that id count for nothing; entries not named keep
    // their order at the end. No entry is lost or duplicated.
    void reorder(const std::vector<Id>& order) {
        std::vector<T> items = to_vector();
        std::map<Id, std::vector<std::size_t>> positions;
        for (std::size_t i = 0; i < items.size(); ++i)
            positions[IdOf::id(items[i])].push_back(i);
        std::map<Id, std::size_t> used;
        std::vector<bool> taken(items.size(), false);
        std::vector<T> out;
        out.reserve(items.size());
        for (const Id& id : order) {
            auto it = positions.find(id);
            if (it == positions.end()) continue;
            std::size_t& next = used[id];
            if (next >= it->second.size()) continue;
            const std::size_t i = it->second[next++];
            taken[i] = true;
            out.push_back(std::move(items[i]));
        }
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!taken[i]) out.push_back(std::move(items[i]));
        assign(std::move(out));
    }

    // The whole list replaced, in the given order.
    void assign(std::vector<T> items) {
        clear();
        typename PMap<T>::Builder b;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> hashes;  // (hash, key)
        hashes.reserve(items.size());
        for (T& item : items) {
            const std::uint64_t key = next_key_;
            next_key_ += kSpacing;
            hashes.emplace_back(hash_of(IdOf::id(item)), key);
            b.append(key, std::make_shared<T>(std::move(item)));
        }
        items_ = b.finish();
        std::sort(hashes.begin(), hashes.end());
        typename PMap<std::vector<std::uint64_t>>::Builder ib;
        for (std::size_t i = 0; i < hashes.size();) {
            auto bucket = std::make_shared<std::vector<std::uint64_t>>();
            const std::uint64_t h = hashes[i].first;
            for (; i < hashes.size() && hashes[i].first == h; ++i)
                bucket->push_back(hashes[i].second);
            ib.append(h, std::move(bucket));
        }
        index_ = ib.finish();
    }

    std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

    // The same shared entries (so surely equal).
    bool same_as(const PList& other) const { return items_.same_as(other.items_); }
    bool operator==(const PList& other) const {
        if (same_as(other)) return true;
        if (size() != other.size()) return false;
        for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b)
            if (!(*a == *b)) return false;
        return true;
    }

  private:
    static constexpr std::uint64_t kSpacing = std::uint64_t{1} << 20;
    static constexpr std::uint64_t kFirstKey = kSpacing;
    static constexpr std::uint64_t kLastKey = ~std::uint64_t{0} - kSpacing;

    static std::uint64_t hash_of(const Id& id) {
        if constexpr (std::is_same_v<Id, std::uint64_t>) {
            return id;
        } else {
            return siphash13(std::string_view(id));
        }
    }

    const std::uint64_t* first_key(const Id& id) const {
        const std::vector<std::uint64_t>* bucket = index_.find(hash_of(id));
        if (bucket == nullptr) return nullptr;
        for (const std::uint64_t& key : *bucket)  // ascending: the first match is first in the list
            if (IdOf::id(*items_.find(key)) == id) return &key;
        return nullptr;
    }

    void index_add(const Id& id, std::uint64_t key) {
        const std::uint64_t h = hash_of(id);
        auto bucket = std::make_shared<std::vector<std::uint64_t>>();
        if (const std::vector<std::uint64_t>* old = index_.find(h)) *bucket = *old;
        bucket->push_back(key);  // keys only grow, so the bucket stays ascending
        index_.insert_or_assign(h, std::move(bucket));
    }

    // Appends have used up the key space (after about 2^44 of them): number the list afresh.
    void renumber() { assign(to_vector()); }

    PMap<T> items_;
    PMap<std::vector<std::uint64_t>> index_;
    std::uint64_t next_key_ = kFirstKey;
};

// The id of a record with a member `id`.
struct IdMember {
    template <class T>
    static const auto& id(const T& item) {
        return item.id;
    }
};

}  // namespace brendosta::base
