#pragma once
// The font side's view of the text layout cache: whenever the set of fonts changes, the cache must be
// emptied (after the database lock is released) and its generation must advance.

#include <cstdint>
#include <functional>

namespace brendosta::text {

// Empties the layout cache through the registered clearer and advances the generation.
void clear_layout_cache();
std::uint64_t layout_cache_generation();
// The layout cache registers how it is emptied; none registered only advances the generation.
void set_layout_cache_clearer(std::function<void()> clearer);

}  // namespace brendosta::text
