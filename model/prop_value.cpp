#include "model/prop_value.h"

#include <utility>

#include "json/value.h"

namespace brendosta::model {

PropValue::PropValue() : value_(std::make_unique<nlohmann::json>()) {}
PropValue::PropValue(const nlohmann::json& value) : value_(std::make_unique<nlohmann::json>(value)) {}
PropValue::PropValue(nlohmann::json&& value) : value_(std::make_unique<nlohmann::json>(std::move(value))) {}
PropValue::PropValue(const PropValue& other) : value_(std::make_unique<nlohmann::json>(other.get())) {}
PropValue::PropValue(PropValue&& other) noexcept : value_(std::move(other.value_)) {}
PropValue& PropValue::operator=(const PropValue& other) {
    if (this != &other) value_ = std::make_unique<nlohmann::json>(other.get());
    return *this;
}
PropValue& PropValue::operator=(PropValue&& other) noexcept {
    value_ = std::move(other.value_);
    return *this;
}
PropValue::~PropValue() = default;

const nlohmann::json& PropValue::get() const {
    // A moved-from value reads as null.
    static const nlohmann::json kNull;
    return value_ ? *value_ : kNull;
}
nlohmann::json& PropValue::mut() {
    if (!value_) value_ = std::make_unique<nlohmann::json>();
    return *value_;
}
bool PropValue::operator==(const PropValue& other) const {
    return json::json_value_eq(get(), other.get());
}

}  // namespace brendosta::model
