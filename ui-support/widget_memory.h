#pragma once
// What widgets remember between frames. The interface is laid out again every frame, so an edit buffer,
// an open section or a drag in progress lives here: typed values under 64-bit ids, one entry per
// (id, kind), so a text and a bool under one id never collide. Readers get copies. UI thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace brendosta::ui_support {

// Never 0 (a derivation that gives 0 becomes 1). The forms hash apart: a key text, a child of an id, a
// key with a second text, a key with a number, an id keyed by the interface language.
using WidgetId = std::uint64_t;
WidgetId key_id(std::string_view key);
WidgetId child_id(WidgetId parent, std::string_view text);
WidgetId keyed_pair(std::string_view key, std::string_view second);
WidgetId keyed_number(std::string_view key, std::uint64_t number);
// `language` none: no interface language is current.
WidgetId language_keyed(WidgetId id, std::optional<std::string_view> language);

class WidgetMemory {
  public:
    template <class T>
    std::optional<T> get(WidgetId id) const {
        auto it = entries_.find(Key{id, kind_of<T>()});
        if (it == entries_.end()) return std::nullopt;
        return *std::any_cast<T>(&it->second);
    }
    template <class T>
    void set(WidgetId id, T value) {
        entries_.insert_or_assign(Key{id, kind_of<T>()}, std::any(std::move(value)));
    }
    template <class T>
    void remove(WidgetId id) {
        entries_.erase(Key{id, kind_of<T>()});
    }
    // The stored value in place, for readers on a hot path; none when absent. Valid until the entry is
    // replaced or removed.
    template <class T>
    T* find(WidgetId id) {
        auto it = entries_.find(Key{id, kind_of<T>()});
        return it == entries_.end() ? nullptr : std::any_cast<T>(&it->second);
    }
    // The same, a default value stored first when absent: what a drawing keeps from frame to frame.
    template <class T>
    T& find_or_add(WidgetId id) {
        auto it = entries_.try_emplace(Key{id, kind_of<T>()}, std::in_place_type<T>).first;
        return *std::any_cast<T>(&it->second);
    }
    // Removes the entry and returns it: one-shot requests are acted on by exactly one frame.
    template <class T>
    std::optional<T> take(WidgetId id) {
        auto it = entries_.find(Key{id, kind_of<T>()});
        if (it == entries_.end()) return std::nullopt;
        T out = std::move(*std::any_cast<T>(&it->second));
        entries_.erase(it);
        return out;
    }
    // Absent counts as false; returns the value stored.
    bool toggle(WidgetId id) {
        const bool next = !get<bool>(id).value_or(false);
        set(id, next);
        return next;
    }
    // A shared object made on first use; every caller gets a reference to the same one.
    template <class T>
    std::shared_ptr<T> shared(WidgetId id) {
        if (auto held = get<std::shared_ptr<T>>(id)) return *held;
        auto made = std::make_shared<T>();
        set(id, made);
        return made;
    }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    // One address per stored type: the kind hashes and compares as a pointer, where a type_index hashes
    // and compares the type's name on every look-up.
    template <class T>
    struct KindTag {
        static constexpr char tag = 0;
    };
    template <class T>
    static const void* kind_of() {
        return &KindTag<T>::tag;
    }
    struct Key {
        WidgetId id;
        const void* kind;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>(
                k.id ^ (reinterpret_cast<std::uintptr_t>(k.kind) * 0x9E3779B97F4A7C15ull));
        }
    };
    std::unordered_map<Key, std::any, KeyHash> entries_;
};

}  // namespace brendosta::ui_support
