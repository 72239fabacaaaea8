#pragma once
// Values kept out of line, for the large parts of a node that most nodes leave at their default or
// do not have: a node then carries a pointer instead of the whole value. Both boxes are plain values
// to their users (equality compares the values held), but copies share the value and a write copies
// it only while another box still holds it, so copying a node for one property write costs no deep
// copies of its boxed parts. Reference counts are atomic: boxes inside snapshots cross threads.
//
// A reference taken through a writing accessor is good only until the box is next copied: the copy
// shares what the reference writes.

#include <memory>
#include <optional>
#include <utility>

#include "base/sole_owner.h"

namespace brendosta::model {

namespace box_detail {

// The value of p made private to its holder, copying it when shared.
template <class T>
T& owned(std::shared_ptr<T>& p) {
    if (!base::is_sole_owner(p)) p = std::make_shared<T>(std::as_const(*p));
    return *p;
}

}  // namespace box_detail

// Always holds a T. An empty box reads as T{} and allocates on the first write, so nodes that keep
// the default pay only for the pointer. Reading through a const box never allocates or copies, which
// keeps shared records safe to read from any thread.
template <class T>
class Box {
  public:
    Box() = default;
    Box(T value) : value_(std::make_shared<T>(std::move(value))) {}
    Box(const Box& other) = default;
    Box(Box&& other) noexcept = default;
    Box& operator=(const Box& other) = default;
    Box& operator=(Box&& other) noexcept = default;
    Box& operator=(T value) {
        if (value_ && base::is_sole_owner(value_))
            *value_ = std::move(value);
        else
            value_ = std::make_shared<T>(std::move(value));
        return *this;
    }
    ~Box() = default;

    const T& operator*() const { return value_ ? *value_ : default_value(); }
    const T* operator->() const { return &**this; }
    operator const T&() const { return **this; }
    T& operator*() {
        if (!value_) value_ = std::make_shared<T>();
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
    std::shared_ptr<T> value_;
};

// An optional T held out of line: the interface of std::optional (the parts nodes use) at the size
// of a pointer.
template <class T>
class OptionalBox {
  public:
    OptionalBox() = default;
    OptionalBox(std::nullopt_t) {}
    OptionalBox(T value) : value_(std::make_shared<T>(std::move(value))) {}
    OptionalBox(const std::optional<T>& value) : value_(value ? std::make_shared<T>(*value) : nullptr) {}
    OptionalBox(const OptionalBox& other) = default;
    OptionalBox(OptionalBox&& other) noexcept = default;
    OptionalBox& operator=(const OptionalBox& other) = default;
    OptionalBox& operator=(OptionalBox&& other) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }
    OptionalBox& operator=(T value) {
        if (value_ && base::is_sole_owner(value_))
            *value_ = std::move(value);
        else
            value_ = std::make_shared<T>(std::move(value));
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
        value_ = std::make_shared<T>(std::forward<Args>(args)...);
        return *value_;
    }
    void reset() { value_.reset(); }

    bool operator==(const OptionalBox& other) const {
        if (!value_ || !other.value_) return !value_ && !other.value_;
        return *value_ == *other.value_;
    }
    bool operator==(std::nullopt_t) const { return !value_; }

  private:
    std::shared_ptr<T> value_;
};

}  // namespace brendosta::model
