/*
 * Compares a key with a fixed list of six names, by exact spelling, and answers true for any key
 * outside that list.
 */
#include "engine/components/instance_keys.h"

#include <algorithm>

#include "base/unicode.h"
#include "geom/path_ops.h"

namespace brendosta::engine {

bool not_instance_own_key(std::string_view key) {
    static constexpr std::string_view kOwn[] = {"props",    "exports",   "position",
                                                "resizing", "component", "interactions"};
    return std::find(std::begin(kOwn), std::end(kOwn), key) == std::end(kOwn);
}

}  // namespace brendosta::engine
