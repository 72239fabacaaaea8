/*
 * Turns the text key of an id-keyed map into a u64 by parsing it as a JSON number and handing the
 * result to U64Codec.
 */
#include "json/containers.h"

#include "json/value.h"

namespace brendosta::json {

CodecResult<std::uint64_t> id_from_key_text(std::string_view key) {
    constexpr std::string_view kNotNumber = "invalid value: expected key to be a number in quotes";
    // A key such as true is a scalar too, so the first character is tested before parsing.
    if (key.empty() || (key[0] != '-' && (key[0] < '0' || key[0] > '9')))
        return json_error_custom(std::string(kNotNumber));
    // The key must be one JSON number and nothing else.
    TextReader reader(key);
    auto number = reader.read_scalar();
    if (!number || reader.position() != key.size()) return json_error_custom(std::string(kNotNumber));
    return U64Codec::from_buffered(number->value);
}

}  // namespace brendosta::json
