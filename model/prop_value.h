#pragma once
// A free JSON value held by value (deep copies): an instance's property values, the value a set-variable
// action stores. Kept behind a pointer so that the JSON library stays out of the widely included model
// headers. Equality keeps 1 and 1.0 apart.

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace brendosta::model {

class PropValue {
  public:
    PropValue();  // null
    PropValue(const nlohmann::json& value);
    PropValue(nlohmann::json&& value);
    PropValue(const PropValue& other);
    PropValue(PropValue&& other) noexcept;
    PropValue& operator=(const PropValue& other);
    PropValue& operator=(PropValue&& other) noexcept;
    ~PropValue();

    const nlohmann::json& get() const;
    nlohmann::json& mut();
    bool operator==(const PropValue& other) const;

  private:
    std::unique_ptr<nlohmann::json> value_;
};

}  // namespace brendosta::model
