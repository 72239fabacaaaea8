/*
 * Works out what a path such as "fills/2/color" becomes after its list is edited. The functions
 * parse the path through slot_of, which turns down paths of other lists, compute the new index and
 * rebuild the text with list_path. Two results must be kept apart: no value means the entry stays
 * as it is, while a PathRename with an empty `to` means the entry must go.
 */
#include "engine/values/path_renames.h"

#include <fmt/format.h>

#include "engine/sync/variable_apply.h"

namespace brendosta::engine {
namespace {

std::string list_path(PaintList list, std::uint64_t index, std::string_view rest) {
    return fmt::format("{}/{}/{}", paint_list_word(list), index, rest);
}

std::optional<PaintSlot> slot_of(std::string_view path, PaintList list) {
    auto slot = parse_paint_slot(path);
    if (!slot || slot->list != list) return std::nullopt;
    return slot;
}

}  // namespace

std::optional<PathRename> rename_path_after_remove(std::string_view path, PaintList list,
                                                   std::uint64_t removed) {
    auto slot = slot_of(path, list);
    // Entries before the gap keep their index. With 1 removed, 0 gives no rename, 1 is dropped and
    // 2 becomes 1; the subtraction below cannot wrap, since the index is then above `removed`.
    if (!slot || slot->index < removed) return std::nullopt;
    if (slot->index == removed) return PathRename{std::string(path), std::nullopt};
    return PathRename{std::string(path), list_path(list, slot->index - 1, slot->property)};
}

std::optional<PathRename> rename_path_after_move(std::string_view path, PaintList list, std::uint64_t from,
                                                 std::uint64_t to) {
    auto slot = slot_of(path, list);
    if (!slot) return std::nullopt;
    const std::uint64_t p = slot->index;
    std::uint64_t moved = 0;
    if (p == from) {
        moved = to;
    } else {
        // Take the entry out, then insert it at `to`, which is its final position. Moving 0 to 2
        // sends 1 to 0 and 2 to 1, while 3 drops to 2 and is pushed back to 3.
        const std::uint64_t without = from < p ? p - 1 : p;
        moved = without >= to ? without + 1 : without;
    }
    // Also covers a move with `from` equal to `to`, where every index comes out unchanged.
    if (moved == p) return std::nullopt;
    return PathRename{std::string(path), list_path(list, moved, slot->property)};
}

std::optional<PathRename> rename_stop_path_after_remove(std::string_view path, PaintList list,
                                                        std::uint64_t paint,
                                                        std::optional<std::uint64_t> removed_stop) {
    auto slot = slot_of(path, list);
    if (!slot || slot->index != paint) return std::nullopt;
    auto j = stop_color_index(slot->property);
    if (!j) return std::nullopt;
    if (!removed_stop || *j == *removed_stop) return PathRename{std::string(path), std::nullopt};
    if (*j < *removed_stop) return std::nullopt;
    // Only the stop number changes; the paint keeps its index. With stop 1 removed,
    // "fills/1/stops/3/color" becomes "fills/1/stops/2/color".
    return PathRename{std::string(path), list_path(list, paint, fmt::format("stops/{}/color", *j - 1))};
}

}  // namespace brendosta::engine
