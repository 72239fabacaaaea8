#pragma once
// The project's JSON value type, declared for headers that only name it. Its objects are `ObjectMap`s
// (keys in ascending byte order); include "json/json_type.h" to use it.

#include <nlohmann/json_fwd.hpp>

#include "json/object_map.h"

namespace brendosta::json {

using Json = nlohmann::basic_json<ObjectMap>;

}  // namespace brendosta::json
