#include "engine/values/path_renames.h"

#include <fmt/format.h>

namespace brendosta::engine {
namespace {

std::string_view list_name(PaintList list) {
    switch (list) {
        case PaintList::fills:
            return "fills";
        case PaintList::strokes:
            return "strokes";
        case PaintList::effects:
            return "effects";
        case PaintList::layoutGrids:
            return "layoutGrids";
    }
    return "fills";
}

std::string list_path(PaintList list, std::uint64_t index, std::string_view rest) {
    return fmt::format("{}/{}/{}", list_name(list), index, rest);
}

std::optional<PaintSlot> slot_of(std::string_view path, PaintList list) {
    auto slot = parse_paint_slot(path);
    if (!slot || slot->list != list) return std::nullopt;
    return slot;
}

// j of "stops/<j>/color", digits only.
std::optional<std::uint64_t> stop_index(std::string_view rest) {
    constexpr std::string_view kPrefix = "stops/";
    constexpr std::string_view kSuffix = "/color";
    if (rest.size() <= kPrefix.size() + kSuffix.size() || !rest.starts_with(kPrefix) ||
        !rest.ends_with(kSuffix))
        return std::nullopt;
    std::string_view digits = rest.substr(kPrefix.size(), rest.size() - kPrefix.size() - kSuffix.size());
    std::uint64_t j = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(ch - '0');
        if (j > (UINT64_MAX - d) / 10) return std::nullopt;
        j = j * 10 + d;
    }
    return j;
}

}  // namespace

std::optional<PathRename> rename_path_after_remove(std::string_view path, PaintList list,
                                                   std::uint64_t removed) {
    auto slot = slot_of(path, list);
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
        const std::uint64_t without = from < p ? p - 1 : p;
        moved = without >= to ? without + 1 : without;
    }
    if (moved == p) return std::nullopt;
    return PathRename{std::string(path), list_path(list, moved, slot->property)};
}

std::optional<PathRename> rename_stop_path_after_remove(std::string_view path, PaintList list,
                                                        std::uint64_t paint,
                                                        std::optional<std::uint64_t> removed_stop) {
    auto slot = slot_of(path, list);
    if (!slot || slot->index != paint) return std::nullopt;
    auto j = stop_index(slot->property);
    if (!j) return std::nullopt;
    if (!removed_stop || *j == *removed_stop) return PathRename{std::string(path), std::nullopt};
    if (*j < *removed_stop) return std::nullopt;
    return PathRename{std::string(path), list_path(list, paint, fmt::format("stops/{}/color", *j - 1))};
}

}  // namespace brendosta::engine
