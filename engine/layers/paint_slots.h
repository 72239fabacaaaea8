#pragma once
// Paint-slot keys of variable bindings: "fills/0/color" names the colour of the first fill.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::engine {

enum class PaintList { fills, strokes, effects, layoutGrids };

struct PaintSlot {
    PaintList list = PaintList::fills;
    std::uint64_t index = 0;
    std::string property;
    bool operator==(const PaintSlot&) const = default;
};

// "fill", "fills", "stroke" and "strokes" name the colour of the list's first paint; "fills/3" and
// "strokes/3" the colour of that paint; otherwise list, index and property joined by slashes
// ("effects/1/radius", "fills/0/stops/1/color" with the property "stops/1/color"), the index in decimal with
// an optional leading '+'. Anything else: none.
std::optional<PaintSlot> parse_paint_slot(std::string_view key);

// The list's word in slot keys: "fills", "strokes", "effects", "layoutGrids".
std::string_view paint_list_word(PaintList list);

}  // namespace brendosta::engine
