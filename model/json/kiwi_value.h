#pragma once
// Decoded kiwi values: the dynamic tree the `.fig` codec reads into and writes from. A value is
// one of the wire's kinds; an object keeps its entries in decoded order, and a name may repeat.

#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <optional>
#include <stdexcept>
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

namespace detail {
// The block a list or text keeps its items in: the memory it came from and its counts, then the items.
struct KiwiBlock {
    std::pmr::memory_resource* res;
    std::uint32_t size;
    std::uint32_t cap;
};
static_assert(sizeof(KiwiBlock) == 16);
}  // namespace detail

// A list held by one pointer, so a value stays within 16 bytes: a decoded message holds millions of
// them. Its items, counts and memory resource live in one block; a list made with a resource grows in
// it (a decoded message keeps all of its lists in one arena, freed at once), one made without uses the
// heap, and a copy always does. Moving hands the block over, resource and all.
template <class T>
class KiwiList {
  public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    KiwiList() = default;
    // Empty, with room for `room` items in `res`.
    explicit KiwiList(std::pmr::memory_resource* res, std::size_t room = 0) {
        if (res != nullptr || room > 0) h_ = make(resource_or_heap(res), room);
    }
    explicit KiwiList(std::size_t n, std::pmr::memory_resource* res = nullptr) {
        if (n == 0 && res == nullptr) return;
        h_ = make(resource_or_heap(res), n);
        for (std::size_t i = 0; i < n; ++i)
            new (items() + i) T();
        h_->size = static_cast<std::uint32_t>(n);
    }
    KiwiList(std::size_t n, const T& v, std::pmr::memory_resource* res = nullptr) {
        if (n == 0 && res == nullptr) return;
        h_ = make(resource_or_heap(res), n);
        for (; h_->size < n; ++h_->size)
            new (items() + h_->size) T(v);
    }
    template <std::input_iterator It>
    KiwiList(It first, It last, std::pmr::memory_resource* res = nullptr) {
        // A move iterator is only an input iterator, but its distance is known all the same.
        if constexpr (std::forward_iterator<It> || std::sized_sentinel_for<It, It>) {
            const auto n = static_cast<std::size_t>(std::distance(first, last));
            if (n == 0 && res == nullptr) return;
            h_ = make(resource_or_heap(res), n);
            for (; first != last; ++first)
                new (items() + h_->size++) T(*first);
        } else {
            if (res != nullptr) h_ = make(res, 0);
            for (; first != last; ++first)
                push_back(*first);
        }
    }
    KiwiList(std::initializer_list<T> il) : KiwiList(il.begin(), il.end()) {}
    KiwiList(const std::vector<T>& v) : KiwiList(v.begin(), v.end()) {}  // NOLINT: as the vector it was
    KiwiList(const KiwiList& o) : KiwiList(o.begin(), o.end()) {}
    KiwiList(KiwiList&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    KiwiList& operator=(const KiwiList& o) {
        if (this != &o) {
            KiwiList copy(o.begin(), o.end(), h_ != nullptr ? h_->res : nullptr);
            swap(copy);
        }
        return *this;
    }
    KiwiList& operator=(KiwiList&& o) noexcept {
        if (this != &o) {
            release();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    KiwiList& operator=(std::initializer_list<T> il) { return *this = KiwiList(il); }
    ~KiwiList() { release(); }
    void swap(KiwiList& o) noexcept { std::swap(h_, o.h_); }

    // The memory the list grows in.
    std::pmr::polymorphic_allocator<T> get_allocator() const {
        return {h_ != nullptr ? h_->res : std::pmr::get_default_resource()};
    }
    std::size_t size() const { return h_ != nullptr ? h_->size : 0; }
    std::size_t capacity() const { return h_ != nullptr ? h_->cap : 0; }
    bool empty() const { return size() == 0; }
    T* data() { return h_ != nullptr ? items() : nullptr; }
    const T* data() const { return h_ != nullptr ? items() : nullptr; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T* cbegin() const { return begin(); }
    const T* cend() const { return end(); }
    std::reverse_iterator<T*> rbegin() { return std::reverse_iterator<T*>(end()); }
    std::reverse_iterator<T*> rend() { return std::reverse_iterator<T*>(begin()); }
    std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
    std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
    T& operator[](std::size_t i) { return items()[i]; }
    const T& operator[](std::size_t i) const { return items()[i]; }
    T& at(std::size_t i) {
        if (i >= size()) throw std::out_of_range("KiwiList::at");
        return items()[i];
    }
    const T& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("KiwiList::at");
        return items()[i];
    }
    T& front() { return items()[0]; }
    const T& front() const { return items()[0]; }
    T& back() { return items()[size() - 1]; }
    const T& back() const { return items()[size() - 1]; }

    void reserve(std::size_t n) {
        if (n > capacity()) regrow(n);
    }
    template <class... A>
    T& emplace_back(A&&... args) {
        if (size() == capacity()) {
            T item(std::forward<A>(args)...);  // an argument may be one of the items
            regrow(std::max<std::size_t>(4, capacity() * 2));
            new (items() + h_->size) T(std::move(item));
        } else {
            new (items() + h_->size) T(std::forward<A>(args)...);
        }
        return items()[h_->size++];
    }
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    void pop_back() { items()[--h_->size].~T(); }
    void clear() {
        if (h_ == nullptr) return;
        std::destroy_n(items(), h_->size);
        h_->size = 0;
    }
    void resize(std::size_t n) {
        while (size() > n)
            pop_back();
        reserve(n);
        while (size() < n)
            emplace_back();
    }
    void resize(std::size_t n, const T& v) {
        while (size() > n)
            pop_back();
        reserve(n);
        while (size() < n)
            emplace_back(v);
    }
    template <std::input_iterator It>
    void assign(It first, It last) {
        clear();
        if constexpr (std::forward_iterator<It> || std::sized_sentinel_for<It, It>)
            reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            emplace_back(*first);
    }
    T* insert(const T* pos, T v) {
        const auto at = static_cast<std::size_t>(pos - begin());
        emplace_back(std::move(v));
        std::rotate(begin() + at, end() - 1, end());
        return begin() + at;
    }
    template <std::input_iterator It>
    T* insert(const T* pos, It first, It last) {
        const auto at = static_cast<std::size_t>(pos - begin());
        const std::size_t old = size();
        for (; first != last; ++first)
            emplace_back(*first);
        std::rotate(begin() + at, begin() + old, end());
        return begin() + at;
    }
    T* erase(const T* pos) { return erase(pos, pos + 1); }
    T* erase(const T* first, const T* last) {
        const auto at = static_cast<std::size_t>(first - begin());
        const auto n = static_cast<std::size_t>(last - first);
        if (n == 0) return begin() + at;
        std::move(begin() + at + n, end(), begin() + at);
        for (std::size_t i = 0; i < n; ++i)
            pop_back();
        return begin() + at;
    }

    friend bool operator==(const KiwiList& a, const KiwiList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    static constexpr std::size_t kAlign = std::max(alignof(detail::KiwiBlock), alignof(T));
    static std::pmr::memory_resource* resource_or_heap(std::pmr::memory_resource* res) {
        return res != nullptr ? res : std::pmr::get_default_resource();
    }
    static std::size_t bytes_for(std::size_t cap) { return sizeof(detail::KiwiBlock) + cap * sizeof(T); }
    static detail::KiwiBlock* make(std::pmr::memory_resource* res, std::size_t cap) {
        if (cap > UINT32_MAX) throw std::length_error("KiwiList: too many items");
        auto* h = static_cast<detail::KiwiBlock*>(res->allocate(bytes_for(cap), kAlign));
        h->res = res;
        h->size = 0;
        h->cap = static_cast<std::uint32_t>(cap);
        return h;
    }
    T* items() const { return reinterpret_cast<T*>(h_ + 1); }
    void regrow(std::size_t cap) {
        detail::KiwiBlock* h = make(h_ != nullptr ? h_->res : std::pmr::get_default_resource(), cap);
        if (h_ != nullptr) {
            T* to = reinterpret_cast<T*>(h + 1);
            for (std::uint32_t i = 0; i < h_->size; ++i)
                new (to + i) T(std::move(items()[i]));
            h->size = h_->size;
            release();
        }
        h_ = h;
    }
    void release() {
        if (h_ == nullptr) return;
        std::destroy_n(items(), h_->size);
        h_->res->deallocate(h_, bytes_for(h_->cap), kAlign);
        h_ = nullptr;
    }
    detail::KiwiBlock* h_ = nullptr;
};

// A text held by one pointer: its memory resource and length, then the bytes and a NUL. Made with a
// resource it lives there; otherwise, and when copied, on the heap.
class KiwiText {
  public:
    KiwiText() = default;
    KiwiText(std::string_view s, std::pmr::memory_resource* res) { set(s, res); }
    KiwiText(std::string_view s) { set(s, nullptr); }               // NOLINT: written as texts
    KiwiText(const std::string& s) { set(s, nullptr); }             // NOLINT
    KiwiText(const char* s) { set(std::string_view(s), nullptr); }  // NOLINT
    KiwiText(const KiwiText& o) { set(o.view(), nullptr); }
    KiwiText(KiwiText&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    KiwiText& operator=(const KiwiText& o) {
        if (this != &o) {
            KiwiText copy(o.view(), h_ != nullptr ? h_->res : nullptr);
            std::swap(h_, copy.h_);
        }
        return *this;
    }
    KiwiText& operator=(KiwiText&& o) noexcept {
        if (this != &o) {
            release();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    KiwiText& operator=(std::string_view s) { return *this = KiwiText(s, h_ != nullptr ? h_->res : nullptr); }
    KiwiText& operator=(const std::string& s) { return *this = std::string_view(s); }
    KiwiText& operator=(const char* s) { return *this = std::string_view(s); }
    ~KiwiText() { release(); }

    const char* data() const { return h_ != nullptr ? chars() : ""; }
    const char* c_str() const { return data(); }
    std::size_t size() const { return h_ != nullptr ? h_->size : 0; }
    std::size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char operator[](std::size_t i) const { return data()[i]; }
    std::string_view view() const { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT
    operator std::string() const { return str(); }        // NOLINT

    friend bool operator==(const KiwiText& a, const KiwiText& b) { return a.view() == b.view(); }
    friend bool operator==(const KiwiText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const KiwiText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const KiwiText& a, const char* b) { return a.view() == std::string_view(b); }
    friend auto operator<=>(const KiwiText& a, const KiwiText& b) { return a.view() <=> b.view(); }
    friend std::string operator+(const std::string& a, const KiwiText& b) {
        return a + std::string(b.view());
    }
    friend std::string operator+(const KiwiText& a, const std::string& b) {
        return std::string(a.view()) + b;
    }
    friend std::string operator+(const char* a, const KiwiText& b) { return a + std::string(b.view()); }
    friend std::string operator+(const KiwiText& a, const char* b) { return std::string(a.view()) + b; }

  private:
    static std::size_t bytes_for(std::size_t n) { return sizeof(detail::KiwiBlock) + n + 1; }
    char* chars() const { return reinterpret_cast<char*>(h_ + 1); }
    void set(std::string_view s, std::pmr::memory_resource* res) {
        if (s.empty()) return;
        if (s.size() >= UINT32_MAX) throw std::length_error("KiwiText: too long");
        if (res == nullptr) res = std::pmr::get_default_resource();
        h_ = static_cast<detail::KiwiBlock*>(res->allocate(bytes_for(s.size()), alignof(detail::KiwiBlock)));
        h_->res = res;
        h_->size = static_cast<std::uint32_t>(s.size());
        h_->cap = h_->size;
        std::memcpy(chars(), s.data(), s.size());
        chars()[s.size()] = '\0';
    }
    void release() {
        if (h_ == nullptr) return;
        h_->res->deallocate(h_, bytes_for(h_->size), alignof(detail::KiwiBlock));
        h_ = nullptr;
    }
    detail::KiwiBlock* h_ = nullptr;
};

struct KiwiValue;
struct KiwiField;
struct KiwiStr {
    KiwiText text;
    bool operator==(const KiwiStr&) const = default;
};
struct KiwiEnum {
    KiwiName name;  // the variant's name
    bool operator==(const KiwiEnum&) const = default;
};
struct KiwiBytes {
    KiwiList<std::uint8_t> bytes;
    bool operator==(const KiwiBytes&) const = default;
};
using KiwiArray = KiwiList<KiwiValue>;
using KiwiObject = KiwiList<KiwiField>;  // entries in decoded order; a name may repeat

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

// A value stays within 16 bytes and an entry within 24: a decoded message holds millions of them.
static_assert(sizeof(KiwiValue) == 16);
static_assert(sizeof(KiwiField) == 24);

// The diagnostic text: the kind with its content in parentheses, e.g. Uint(5), Str("a"), Float(3.5).
std::string kiwi_debug_text(const KiwiValue& v);

}  // namespace brendosta::model::json

template <>
struct std::hash<brendosta::model::json::KiwiName> {
    std::size_t operator()(brendosta::model::json::KiwiName n) const noexcept {
        return std::hash<std::uintptr_t>{}(n.id() >> 2);
    }
};
