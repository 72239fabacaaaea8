/*
 * Thin calls into the JSON library that hand out references and views into the caller's tree
 * instead of copies, so a result is good only while that tree lives unchanged.
 */
#include "json/tree_access.h"

#include "json/value.h"

namespace brendosta::json {

bool json_is_null(const Json& v) {
    return v.is_null();
}
bool json_is_object(const Json& v) {
    return v.is_object();
}
bool json_is_array(const Json& v) {
    return v.is_array();
}
bool json_is_string(const Json& v) {
    return v.is_string();
}
std::size_t json_size(const Json& v) {
    return v.size();
}
const Json& json_at(const Json& array, std::size_t i) {
    return array[i];
}
std::string_view json_text(const Json& v) {
    // Binds to the stored string itself; a string fetched by value would die here and leave the
    // view dangling.
    return v.get_ref<const std::string&>();
}
std::string_view json_only_key(const Json& object) {
    return object.begin().key();
}
const Json& json_only_value(const Json& object) {
    return object.begin().value();
}

CodecResult<void> json_object_each(const Json& object, void* ctx,
                                   CodecResult<void> (*f)(void*, std::string_view, const Json&)) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto r = f(ctx, it.key(), it.value()); !r) return r;
    }
    return {};
}

}  // namespace brendosta::json
