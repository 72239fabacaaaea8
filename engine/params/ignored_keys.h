#pragma once
// Record readers pass over keys they don't know, so a misspelt or foreign key in a command's record
// would be stored as a default without a word. This finds such a key by what the reader does with it.

#include <cstddef>
#include <optional>
#include <string>

#include "json/value.h"

namespace brendosta::engine {

// Records here have far fewer fields; past this many members an object is refused at the first one
// beyond it, so the check stays bounded.
inline constexpr std::size_t kMaxRecordMembers = 64;

// The first member of `object` that `read` passes over: with its value replaced by `true` and by a text
// that no field takes, the object still reads as the same record. None when every member counts, for a
// value that is no object, and when `object` does not read at all (its reader words that).
template <class Read>
std::optional<std::string> ignored_key(const json::Json& object, Read&& read) {
    if (!object.is_object()) return std::nullopt;
    const auto original = read(object);
    if (!original) return std::nullopt;
    std::size_t checked = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (++checked > kMaxRecordMembers) return it.key();
        bool same = true;
        for (const json::Json& stand_in : {json::Json(true), json::Json("\x01")}) {
            json::Json copy = object;
            copy[it.key()] = stand_in;
            const auto again = read(copy);
            if (!again || !(*again == *original)) {
                same = false;
                break;
            }
        }
        if (same) return it.key();
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
