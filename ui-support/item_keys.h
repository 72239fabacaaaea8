#pragma once
// Keys made every frame for many small things, without hashing text: the key of a kept shape from the
// numbers its look depends on, and the id of a row's item from the row's id and the item's index.

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "ui-support/widget_memory.h"

namespace brendosta::ui_support {

// A kept shape's key from a tag of the caller's and the numbers its look depends on: their bits mixed
// in a few multiplications, cheap enough for every swatch and marker of every frame. Equal inputs give
// equal keys; callers keep their tags apart.
inline std::uint64_t shape_key(std::uint64_t tag, std::initializer_list<float> values) {
    std::uint64_t key = tag;
    for (const float f : values) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        key = (key ^ bits) * 0x100000001B3ull;
        key ^= key >> 29;
    }
    return key;
}

// The items of a row or list: the list's id hashed once, each item's id its mix with the index. The
// mix is a bijection of list + index, so distinct indices of one list never share an id; never 0.
inline WidgetId indexed_id(WidgetId list, std::uint64_t index) {
    std::uint64_t z = list + (index + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z == 0 ? 1 : z;
}

}  // namespace brendosta::ui_support
