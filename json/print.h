#pragma once
// Printing value trees as JSON text, compact or pretty, objects in key order. Strings are escaped as the
// document writer escapes them; floats are the shortest round-trip text, plain from 1e-5 up to below
// 1e16 (with ".0" when integral), else with a signed exponent ("1e+16"); a float that is not finite
// prints as null. Printing walks without recursion and never fails.

#include <string>
#include <string_view>

#include "json/json_fwd.h"

namespace brendosta::json {

// No white space: "{"a":[1,2.5]}".
std::string json_to_compact_text(const Json& v);
// The same text at the end of `out`.
void append_json_compact(std::string& out, const Json& v);
// The same text, and where in it the value `mark` (held somewhere inside `v`) begins; npos when `v` doesn't
// hold it.
std::string json_to_compact_text(const Json& v, const Json& mark, std::size_t& mark_at);
// Each entry and element on a line of its own, indented by `indent` per level, ", " never: "," ends the
// line, a key is followed by ": "; empty containers print as "{}" and "[]".
std::string json_to_pretty_text(const Json& v, std::string_view indent);

// A text as a JSON string: quotes, backslashes, \b \t \n \f \r, and other bytes below 0x20 as \u00xx.
void append_json_string(std::string& out, std::string_view text);
// A 64-bit float in the form above.
void append_json_f64(std::string& out, double v);

}  // namespace brendosta::json
