#pragma once
// Decoded kiwi values: the dynamic tree the `.fig` codec reads into and writes from. A value is
// one of the wire's kinds; an object keeps its entries in decoded order, and a name may repeat.

#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brendosta::model::json {

// A field or variant name, interned: the process keeps one copy of each text, so two names are equal
// exactly when they point at the same copy, and a value's entry holds a pointer rather than a string.
// A schema's names are interned as it is read; values decoded against it borrow them. Interned texts
// live until the process ends; those from outside data are bounded by try_intern's limits.
namespace detail {
alignas(4) inline constexpr char kEmptyKiwiName[8] = {};  // the empty name: length 0, then a NUL

// Each thread remembers recent names in a table keyed by a cheap hash of the text, so a name built
// from a literal mostly costs a hash the compiler folds and one compare.
inline constexpr std::size_t kRecentKiwiNames = 4096;
inline thread_local const char* recent_kiwi_names[kRecentKiwiNames];

inline std::size_t kiwi_name_slot(std::string_view s) {
    const std::size_t n = s.size();
    std::uint64_t h = n * 0x9E3779B97F4A7C15ull;
    const char* d = s.data();
    if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, d, 8);
        std::memcpy(&b, d + n - 8, 8);
        h ^= a * 0xC2B2AE3D27D4EB4Full;
        h ^= (b ^ (b >> 29)) * 0x165667B19E3779F9ull;
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, d, 4);
        std::memcpy(&b, d + n - 4, 4);
        h ^= ((std::uint64_t{a} << 32) | b) * 0xC2B2AE3D27D4EB4Full;
    } else if (n > 0) {
        const auto a = static_cast<unsigned char>(d[0]), b = static_cast<unsigned char>(d[n / 2]),
                   c = static_cast<unsigned char>(d[n - 1]);
        h ^= ((std::uint64_t{a} << 16) | (std::uint64_t{b} << 8) | c) * 0xC2B2AE3D27D4EB4Full;
    }
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 40) & (kRecentKiwiNames - 1);
}

// The interned copy `p` (or null) holds the text.
inline bool same_kiwi_text(const char* p, std::string_view s) {
    if (p == nullptr) return false;
    std::uint32_t n;
    std::memcpy(&n, p - 4, 4);
    return n == s.size() && (n == 0 || std::memcmp(p, s.data(), n) == 0);
}

// The interned copy of the text, stored when new.
const char* intern_kiwi_name(std::string_view text);
}  // namespace detail

class KiwiName {
  public:
    KiwiName() : p_(detail::kEmptyKiwiName + 4) {}
    // NOLINTNEXTLINE: names are written as literals and views everywhere
    // Inlined so that a literal's hash and compare are folded where the name is made.
    [[gnu::always_inline]] KiwiName(std::string_view text) {
        const char* p = detail::recent_kiwi_names[detail::kiwi_name_slot(text)];
        p_ = detail::same_kiwi_text(p, text) ? p : detail::intern_kiwi_name(text);
    }
    [[gnu::always_inline]] KiwiName(const char* text) : KiwiName(std::string_view(text)) {}  // NOLINT
    KiwiName(const std::string& text) : KiwiName(std::string_view(text)) {}                  // NOLINT

    // The name of a text from outside data; none once the interned names pass kMaxKiwiNames names or
    // kMaxKiwiNameBytes bytes (the texts already interned are always found).
    static std::optional<KiwiName> try_intern(std::string_view text);
    // The name of the text when it is interned already; interns nothing.
    static std::optional<KiwiName> find(std::string_view text);

    std::string_view text() const { return {p_, size()}; }
    operator std::string_view() const { return text(); }  // NOLINT
    std::string str() const { return std::string(text()); }
    const char* data() const { return p_; }
    std::size_t size() const {
        std::uint32_t n;
        std::memcpy(&n, p_ - 4, 4);
        return n;
    }
    bool empty() const { return size() == 0; }
    // The same for equal names, different for different ones.
    std::uintptr_t id() const { return reinterpret_cast<std::uintptr_t>(p_); }

    friend bool operator==(KiwiName a, KiwiName b) { return a.p_ == b.p_; }
    friend bool operator==(KiwiName a, std::string_view b) { return a.text() == b; }
    friend bool operator==(KiwiName a, const char* b) { return a.text() == std::string_view(b); }
    friend bool operator==(KiwiName a, const std::string& b) { return a.text() == b; }

  private:
    explicit KiwiName(const char* p, int) : p_(p) {}
    const char* p_;  // the text, NUL-terminated, its length in the 4 bytes before it
};

inline constexpr std::size_t kMaxKiwiNames = 4000000;
inline constexpr std::size_t kMaxKiwiNameBytes = std::size_t{128} << 20;
// How many names are interned (for tests of the limits).
std::size_t kiwi_name_count();

struct KiwiValue;
struct KiwiField;
struct KiwiStr {
    std::string text;
    bool operator==(const KiwiStr&) const = default;
};
struct KiwiEnum {
    KiwiName name;  // the variant's name
    bool operator==(const KiwiEnum&) const = default;
};
struct KiwiBytes {
    std::vector<std::uint8_t> bytes;
    bool operator==(const KiwiBytes&) const = default;
};
// Lists take a memory resource, so a decoded message can hold all of its lists in one arena, freed at
// once; lists made without one use the heap, and a copy always does.
using KiwiArray = std::pmr::vector<KiwiValue>;
using KiwiObject = std::pmr::vector<KiwiField>;  // entries in decoded order; a name may repeat

struct KiwiValue {
    std::variant<bool, std::int64_t, std::uint64_t, float, KiwiStr, KiwiBytes, KiwiEnum, KiwiArray,
                 KiwiObject>
        v;
    // The first entry of the name in an Object; nothing for other kinds.
    const KiwiValue* get(KiwiName name) const;
    const KiwiValue* get(std::string_view name) const;
    const KiwiValue* get(const char* name) const { return get(std::string_view(name)); }
    const KiwiValue* get(const std::string& name) const { return get(std::string_view(name)); }
    bool operator==(const KiwiValue&) const;
};
struct KiwiField {
    KiwiName name;
    KiwiValue value;
    bool operator==(const KiwiField&) const = default;
};

// A value node stays within 48 bytes: a decoded message holds tens of millions of them.
static_assert(sizeof(KiwiField) <= 48);

// The diagnostic text: the kind with its content in parentheses, e.g. Uint(5), Str("a"), Float(3.5).
std::string kiwi_debug_text(const KiwiValue& v);

}  // namespace brendosta::model::json

template <>
struct std::hash<brendosta::model::json::KiwiName> {
    std::size_t operator()(brendosta::model::json::KiwiName n) const noexcept {
        return std::hash<std::uintptr_t>{}(n.id() >> 2);
    }
};
