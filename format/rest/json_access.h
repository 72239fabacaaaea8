#pragma once
// Reading members of REST JSON values: a missing member, or one of another type, reads as absent;
// numbers must be finite.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_type.h"

namespace brendosta::format::rest {

inline const brendosta::json::Json* member(const brendosta::json::Json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}
inline const std::string* text_of(const brendosta::json::Json& v, std::string_view key) {
    const brendosta::json::Json* m = member(v, key);
    return m && m->is_string() ? m->get_ptr<const std::string*>() : nullptr;
}
inline std::optional<double> number_of(const brendosta::json::Json& v, std::string_view key) {
    const brendosta::json::Json* m = member(v, key);
    if (!m || !m->is_number()) return std::nullopt;
    const double d = m->get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
inline std::optional<bool> bool_of(const brendosta::json::Json& v, std::string_view key) {
    const brendosta::json::Json* m = member(v, key);
    return m && m->is_boolean() ? std::optional<bool>(m->get<bool>()) : std::nullopt;
}
// The members of one object read in one pass, for code that asks one node for dozens of names (most of
// them absent): a scan of short, contiguous entries instead of a tree search per name. The same answers
// as the readers above; the value must outlive the table and stay unchanged.
class MemberTable {
  public:
    explicit MemberTable(const brendosta::json::Json& v) : source_(&v) {
        if (!v.is_object()) return;
        entries_.reserve(v.size());
        for (auto it = v.begin(); it != v.end(); ++it)
            entries_.push_back({head_of(it.key()), it.key().size(), it.key().data(), &*it});
    }
    // Keys come in ascending order and the heads, read as big-endian numbers, never decrease with them,
    // so the scan stops at the first larger head: most names asked for are absent.
    const brendosta::json::Json* get(std::string_view key) const {
        const std::uint64_t head = head_of(key);
        for (const Entry& e : entries_) {
            if (e.head > head) break;
            if (e.head == head && e.size == key.size() &&
                (key.size() <= 8 || std::string_view(e.key, e.size) == key))
                return e.value;
        }
        return nullptr;
    }
    const std::string* text(std::string_view key) const {
        const brendosta::json::Json* m = get(key);
        return m && m->is_string() ? m->get_ptr<const std::string*>() : nullptr;
    }
    std::optional<double> number(std::string_view key) const {
        const brendosta::json::Json* m = get(key);
        if (!m || !m->is_number()) return std::nullopt;
        const double d = m->get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    std::optional<bool> boolean(std::string_view key) const {
        const brendosta::json::Json* m = get(key);
        return m && m->is_boolean() ? std::optional<bool>(m->get<bool>()) : std::nullopt;
    }

    // The object the table was read from.
    const brendosta::json::Json& source() const { return *source_; }

  private:
    // The first eight bytes, zero-padded, the first byte highest: heads order as the keys' first bytes.
    static std::uint64_t head_of(std::string_view key) {
        std::uint64_t head = 0;
        if (!key.empty()) std::memcpy(&head, key.data(), std::min<std::size_t>(key.size(), 8));
        if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap64(head);
        return head;
    }
    struct Entry {
        std::uint64_t head;
        std::size_t size;
        const char* key;
        const brendosta::json::Json* value;
    };
    const brendosta::json::Json* source_;
    std::vector<Entry> entries_;
};

// The one-name readers over a table, so a reader written for a node reads a table alike.
inline const brendosta::json::Json* member(const MemberTable& t, std::string_view key) {
    return t.get(key);
}
inline const std::string* text_of(const MemberTable& t, std::string_view key) {
    return t.text(key);
}
inline std::optional<double> number_of(const MemberTable& t, std::string_view key) {
    return t.number(key);
}
inline std::optional<bool> bool_of(const MemberTable& t, std::string_view key) {
    return t.boolean(key);
}
inline const brendosta::json::Json& source_of(const brendosta::json::Json& v) {
    return v;
}
inline const brendosta::json::Json& source_of(const MemberTable& t) {
    return t.source();
}

inline bool is(const std::string* s, std::string_view v) {
    return s && *s == v;
}

}  // namespace brendosta::format::rest
