/*
 * Cuts a slot key at its first two slashes into list, index and property, and turns a list back
 * into its word. The word table and the switch in paint_list_word hold the same words, so a new
 * list has to be added to both.
 */
#include "engine/layers/paint_slots.h"

#include <array>
#include <utility>

#include "base/number_text.h"

namespace brendosta::engine {

namespace {

constexpr std::array<std::pair<std::string_view, PaintList>, 4> kLists = {{
    {"fills", PaintList::fills},
    {"strokes", PaintList::strokes},
    {"effects", PaintList::effects},
    {"layoutGrids", PaintList::layoutGrids},
}};

std::optional<PaintList> list_named(std::string_view name) {
    for (const auto& [text, list] : kLists) {
        if (text == name) return list;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PaintSlot> parse_paint_slot(std::string_view key) {
    if (key == "fill" || key == "fills") return PaintSlot{PaintList::fills, 0, "color"};
    if (key == "stroke" || key == "strokes") return PaintSlot{PaintList::strokes, 0, "color"};
    const auto first = key.find('/');
    if (first == std::string_view::npos) return std::nullopt;
    // Table names match exactly, so the singular works only as a bare key: "fill" parses, "fill/0"
    // does not.
    const auto list = list_named(key.substr(0, first));
    if (!list) return std::nullopt;
    const std::string_view rest = key.substr(first + 1);
    const auto second = rest.find('/');
    // When there is no second slash, `second` is npos and substr takes the whole rest, so
    // "fills/3" and "fills/3/opacity" both read 3.
    const auto index = base::parse_u64(rest.substr(0, second));
    if (!index) return std::nullopt;
    if (second == std::string_view::npos) {
        // A bare index names the paint's colour; effects and grids have no such shorthand.
        if (*list != PaintList::fills && *list != PaintList::strokes) return std::nullopt;
        return PaintSlot{*list, *index, "color"};
    }
    const std::string_view property = rest.substr(second + 1);
    // Refuses a trailing slash, as in "fills/0/".
    if (property.empty()) return std::nullopt;
    return PaintSlot{*list, *index, std::string(property)};
}

std::string_view paint_list_word(PaintList list) {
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

}  // namespace brendosta::engine
