#pragma once
// The three parameter failures with messages of their own: a colour text that does not parse (a codec
// error, made by the colour reader), a variables JSON text that does not parse, and a mode that the
// collection does not have (the engine's invalid-parameters errors).

#include <string_view>

#include "json/errors.h"
#include "json/params.h"
#include "model/json/colour_codec.h"

namespace brendosta::engine {

// "not a colour: {text}".
using model::json::not_a_colour_error;

// "variables: {parser error with its line and column}" for the running command.
json::InvalidParams variables_json_error(std::string_view command, const json::CodecError& parse_error);

// "no mode `{mode}`" for `variable.addMode`, the mode as asked for.
json::InvalidParams missing_mode_error(std::string_view mode);

}  // namespace brendosta::engine
