#pragma once
// The top-level parameter names a command's description gives, and the keys a call passes that are
// none of them: reported to the caller (never refused, so callers that pass extra keys keep working).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"

namespace brendosta::engine {

struct Session;

// The names at the top level of a description like "{ids?, axis: columns|rows, path | data + name}":
// the word that begins each comma-separated part, and each alternative joined by `|` or `+` before a
// `:`. Empty when the description is not a `{…}` object.
std::vector<std::string> described_parameter_names(std::string_view description);
// Whether the description is an object description at all (so that an empty list means "none").
bool describes_parameter_object(std::string_view description);

// "{command} has no parameter `{key}` (it takes {names})" for each key of `params` that the command's
// description does not name, in the order of the keys.
std::vector<std::string> unknown_parameter_warnings(const Session& s, std::string_view id,
                                                    const json::Json& params);
// What a front end tells of one call: its own unknown keys and, for `command.batch`, each step's.
struct CallWarnings {
    std::vector<std::string> own;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> steps;  // by step index
};
CallWarnings call_parameter_warnings(const Session& s, std::string_view id, const json::Json& params);
// Puts them in the result's `warnings` array (made when absent): a batch's list of step results takes
// each step's in that step's result; a result of another shape takes them as "step {n}: …".
void add_warnings(json::Json& result, CallWarnings warnings);

}  // namespace brendosta::engine
