#pragma once
// Renumbering of property paths ("fills/2/color", "effects/0/radius", "fills/1/stops/3/color") when an
// entry of a layer's paint, effect or grid list, or a stop of a gradient, moves or goes away. The caller
// renames or drops its path-keyed entries (bound variables, override records) by the results.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/layers/paint_slots.h"

namespace brendosta::engine {

// The old path and its new form; none when the entry it named is gone.
struct PathRename {
    std::string from;
    std::optional<std::string> to;
    bool operator==(const PathRename&) const = default;
};

// None when the path is not a list path of `list` or keeps its index.
std::optional<PathRename> rename_path_after_remove(std::string_view path, PaintList list,
                                                   std::uint64_t removed);
std::optional<PathRename> rename_path_after_move(std::string_view path, PaintList list, std::uint64_t from,
                                                 std::uint64_t to);
// Stop paths of the paint: the removed stop's paths go (all of them with no stop given), later stops
// move down by one.
std::optional<PathRename> rename_stop_path_after_remove(std::string_view path, PaintList list,
                                                        std::uint64_t paint,
                                                        std::optional<std::uint64_t> removed_stop);

}  // namespace brendosta::engine
