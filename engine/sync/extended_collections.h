#pragma once
// Collections that extend another collection follow it: its modes, and for each of its variables one of
// their own that inherits the values and may override them per mode.

#include "model/document.h"

namespace brendosta::engine {

// Every extending collection brought in line with the collection it extends. A collection whose chain of
// `extends` comes back to itself has no parent (it would otherwise gain copies of its own variables on
// every run), and neither has one whose parent is missing: both become ordinary collections.
void sync_extended_collections(model::Document& doc);

}  // namespace brendosta::engine
