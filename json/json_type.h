#pragma once
// The project's JSON value type, whole.

#include <nlohmann/json.hpp>

#include "json/json_fwd.h"
