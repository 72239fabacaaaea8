#pragma once
// Values kept out of line, for the large parts of a node that most nodes leave at their default or
// do not have: a node then carries a pointer instead of the whole value. Both boxes are plain values
// to their users (equality compares the values held), but copies share the value and a write copies
// it only while another box still holds it, so copying a node for one property write costs no deep
// copies of its boxed parts. Reference counts are atomic: boxes inside snapshots cross threads.
//
// A reference taken through a writing accessor is good only until the box is next copied: the copy
// shares what the reference writes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace brendosta::model {

namespace box_detail {

// A T with its holders' count in front: a box is then one pointer, half a std::shared_ptr, and the
// value one allocation without a control block.
template <class T>
struct Counted {
    template <class... Args>
    explicit Counted(Args&&... args) : value(std::forward<Args>(args)...) {}
    std::atomic<std::uint32_t> refs{1};
    T value;
};

// A shared pointer to a Counted<T>.
template <class T>
class Shared {
  public:
    Shared() = default;
    template <class... Args>
    static Shared make(Args&&... args) {
        Shared s;
        s.p_ = new Counted<T>(std::forward<Args>(args)...);
        return s;
    }
    Shared(const Shared& other) noexcept : p_(other.p_) {
        if (p_) p_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Shared(Shared&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Shared& operator=(const Shared& other) noexcept {
        Shared(other).swap(*this);
        return *this;
    }
    Shared& operator=(Shared&& other) noexcept {
        Shared(std::move(other)).swap(*this);
        return *this;
    }
    ~Shared() { release(); }

    void swap(Shared& other) noexcept { std::swap(p_, other.p_); }
    void reset() noexcept {
        release();
        p_ = nullptr;
    }
    T* get() const noexcept { return p_ ? &p_->value : nullptr; }
    T& operator*() const noexcept { return p_->value; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
    // No other holder. The last other holder may have let go on another thread just now: the acquire
    // pairs with its release, so its reads of the value happen before our writes.
    bool sole_owner() const noexcept { return p_->refs.load(std::memory_order_acquire) == 1; }

  private:
    void release() noexcept {
        if (p_ && p_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p_;
    }
    Counted<T>* p_ = nullptr;
};

// The value of p made private to its holder, copying it when shared.
template <class T>
T& owned(Shared<T>& p) {
    if (!p.sole_owner()) p = Shared<T>::make(std::as_const(*p.get()));
    return *p.get();
}

}  // namespace box_detail

// Always holds a T. An empty box reads as T{} and allocates on the first write, so nodes that keep
// the default pay only for the pointer. Reading through a const box never allocates or copies, which
// keeps shared records safe to read from any thread.
template <class T>
class Box {
  public:
    Box() = default;
    Box(T value) : value_(box_detail::Shared<T>::make(std::move(value))) {}
    Box(const Box& other) = default;
    Box(Box&& other) noexcept = default;
    Box& operator=(const Box& other) = default;
    Box& operator=(Box&& other) noexcept = default;
    Box& operator=(T value) {
        if (value_ && value_.sole_owner())
            *value_ = std::move(value);
        else
            value_ = box_detail::Shared<T>::make(std::move(value));
        return *this;
    }
    ~Box() = default;

    const T& operator*() const { return value_ ? *value_ : default_value(); }
    const T* operator->() const { return &**this; }
    operator const T&() const { return **this; }
    T& operator*() {
        if (!value_) value_ = box_detail::Shared<T>::make();
        return box_detail::owned(value_);
    }
    T* operator->() { return &**this; }
    // Back to the default, releasing the storage.
    void reset() { value_.reset(); }

    // By value even when both share it: a NaN inside is unequal to itself.
    bool operator==(const Box& other) const { return (!value_ && !other.value_) || **this == *other; }
    friend bool operator==(const Box& box, const T& value) { return *box == value; }

  private:
    static const T& default_value() {
        static const T kDefault{};
        return kDefault;
    }
    box_detail::Shared<T> value_;
};

// An optional T held out of line: the interface of std::optional (the parts nodes use) at the size
// of a pointer.
template <class T>
class OptionalBox {
  public:
    OptionalBox() = default;
    OptionalBox(std::nullopt_t) {}
    OptionalBox(T value) : value_(box_detail::Shared<T>::make(std::move(value))) {}
    OptionalBox(const std::optional<T>& value) {
        if (value) value_ = box_detail::Shared<T>::make(*value);
    }
    OptionalBox(const OptionalBox& other) = default;
    OptionalBox(OptionalBox&& other) noexcept = default;
    OptionalBox& operator=(const OptionalBox& other) = default;
    OptionalBox& operator=(OptionalBox&& other) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }
    OptionalBox& operator=(T value) {
        if (value_ && value_.sole_owner())
            *value_ = std::move(value);
        else
            value_ = box_detail::Shared<T>::make(std::move(value));
        return *this;
    }
    ~OptionalBox() = default;

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // Like std::optional, only for a box that holds a value.
    const T& operator*() const { return *value_; }
    T& operator*() { return box_detail::owned(value_); }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_ ? &box_detail::owned(value_) : nullptr; }
    template <class... Args>
    T& emplace(Args&&... args) {
        value_ = box_detail::Shared<T>::make(std::forward<Args>(args)...);
        return *value_;
    }
    void reset() { value_.reset(); }

    bool operator==(const OptionalBox& other) const {
        if (!value_ || !other.value_) return !value_ && !other.value_;
        return *value_ == *other.value_;
    }
    bool operator==(std::nullopt_t) const { return !value_; }

  private:
    box_detail::Shared<T> value_;
};

}  // namespace brendosta::model
