#pragma once
// Small accessors of value trees for the reading templates, so that headers need only the tree's forward
// declaration.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/json_fwd.h"

#include "json/errors.h"

namespace brendosta::json {

bool json_is_null(const Json& v);
bool json_is_object(const Json& v);
bool json_is_array(const Json& v);
bool json_is_string(const Json& v);
// Elements of an array, entries of an object.
std::size_t json_size(const Json& v);
const Json& json_at(const Json& array, std::size_t i);
// The text of a string.
std::string_view json_text(const Json& v);
// The one entry of an object of size 1.
std::string_view json_only_key(const Json& object);
const Json& json_only_value(const Json& object);

// The description of a value in reading errors ("integer `5`", "map", ...).
std::string describe_json(const Json& v);

// Each entry of an object in key order, until `f` fails.
CodecResult<void> json_object_each(const Json& object, void* ctx,
                                   CodecResult<void> (*f)(void* ctx, std::string_view key,
                                                          const Json& value));
template <class F>
CodecResult<void> json_object_each(const Json& object, F&& f) {
    using Fn = std::remove_reference_t<F>;
    return json_object_each(object, &f, [](void* ctx, std::string_view key, const Json& value) {
        return (*static_cast<Fn*>(ctx))(key, value);
    });
}

}  // namespace brendosta::json
