/*
 * Keeps one JSON value on the heap and gives it value semantics: copying duplicates the whole
 * value, and moving hands over the pointer and leaves the source empty.
 */
#include "model/prop_value.h"

#include <utility>

#include "json/value.h"

namespace brendosta::model {

PropValue::PropValue() : value_(std::make_unique<brendosta::json::Json>()) {}
PropValue::PropValue(const brendosta::json::Json& value)
    : value_(std::make_unique<brendosta::json::Json>(value)) {}
PropValue::PropValue(brendosta::json::Json&& value)
    : value_(std::make_unique<brendosta::json::Json>(std::move(value))) {}
// Copies through get(), so copying a moved-from object yields a null value instead of
// dereferencing an empty pointer.
PropValue::PropValue(const PropValue& other) : value_(std::make_unique<brendosta::json::Json>(other.get())) {}
PropValue::PropValue(PropValue&& other) noexcept : value_(std::move(other.value_)) {}
PropValue& PropValue::operator=(const PropValue& other) {
    if (this != &other) value_ = std::make_unique<brendosta::json::Json>(other.get());
    return *this;
}
PropValue& PropValue::operator=(PropValue&& other) noexcept {
    value_ = std::move(other.value_);
    return *this;
}
PropValue::~PropValue() = default;

const brendosta::json::Json& PropValue::get() const {
    // A moved-from value reads as null.
    static const brendosta::json::Json kNull;
    return value_ ? *value_ : kNull;
}
brendosta::json::Json& PropValue::mut() {
    // A moved-from object gets a fresh null here, so the reference can be written through.
    if (!value_) value_ = std::make_unique<brendosta::json::Json>();
    return *value_;
}
bool PropValue::operator==(const PropValue& other) const {
    return json::json_value_eq(get(), other.get());
}

}  // namespace brendosta::model
