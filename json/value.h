#pragma once
// The JSON value tree (Json: objects keyed in ascending byte order, unsigned, signed and float
// numbers kept apart). Build numbers through these helpers so that one value always has one kind, and
// compare with json_value_eq, which keeps 1 and 1.0 apart.

#include <cstdint>
#include <string>

#include "json/json_type.h"

namespace brendosta::json {

// A non-negative integer is unsigned, a negative one signed.
Json json_int(std::int64_t v);
Json json_uint(std::uint64_t v);
// A float that is not finite becomes null; a 32-bit float is widened exactly.
Json json_f64(double v);
Json json_f32(float v);

// Equality of value trees: same kind, numbers of the same kind and value (floats by floating-point
// equality, so NaN never equals and 0.0 equals -0.0; a non-negative integer in the signed kind counts as
// unsigned), arrays pairwise, objects by equal key sets and values. Walks without recursion, so a deep
// tree from a peer cannot exhaust the stack.
bool json_value_eq(const Json& a, const Json& b);

// The description of a value in reading errors ("integer `5`", "map", ...).
std::string describe_json(const Json& v);

}  // namespace brendosta::json
