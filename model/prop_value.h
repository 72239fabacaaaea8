#pragma once
// A free JSON value held by value (deep copies): an instance's property values, the value a set-variable
// action stores. Kept behind a pointer so that the JSON library stays out of the widely included model
// headers. Equality keeps 1 and 1.0 apart.

#include <memory>

#include "json/json_fwd.h"

namespace brendosta::model {

class PropValue {
  public:
    PropValue();  // null
    PropValue(const brendosta::json::Json& value);
    PropValue(brendosta::json::Json&& value);
    PropValue(const PropValue& other);
    PropValue(PropValue&& other) noexcept;
    PropValue& operator=(const PropValue& other);
    PropValue& operator=(PropValue&& other) noexcept;
    ~PropValue();

    const brendosta::json::Json& get() const;
    brendosta::json::Json& mut();
    bool operator==(const PropValue& other) const;

  private:
    std::unique_ptr<brendosta::json::Json> value_;
};

}  // namespace brendosta::model
