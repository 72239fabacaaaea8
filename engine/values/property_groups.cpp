/*
 * Sorts layer property keys into named groups. A key is first sought in a fixed table of exact
 * names, then tested against a few text prefixes, and falls to "other" when neither fits. The
 * returned views point at string literals, so they stay valid for the whole run.
 */
#include "engine/values/property_groups.h"

#include <array>
#include <utility>

namespace brendosta::engine {
namespace {

// GroupKeys must stay an aggregate: brace-initialising the static table then extends the lifetime
// of the key arrays to that of the table. With a constructor the lists would point at arrays
// already gone.
struct GroupKeys {
    std::string_view group;
    std::initializer_list<std::string_view> keys;
};

// The row count is part of the type. A new row needs a higher count to compile; a count set too
// high leaves empty rows that match nothing.
const std::array<GroupKeys, 17>& group_table() {
    static const std::array<GroupKeys, 17> table = {{
        {"size", {"w", "h", "width", "height"}},
        {"gap", {"gap", "rowGap", "crossGap", "columnGap", "itemSpacing", "counterAxisSpacing"}},
        {"padding",
         {"padding", "paddingTop", "paddingRight", "paddingBottom", "paddingLeft", "paddingVertical",
          "paddingHorizontal"}},
        {"fills", {"fill", "fills"}},
        {"strokes",
         {"stroke", "strokes", "brush", "strokeBrush", "dashes", "startCap", "endCap", "strokeCap",
          "strokeJoin", "miterLimit", "miterAngle", "strokeAlign", "strokeSides", "strokeWeight",
          "widthProfile", "strokeTopWeight", "strokeRightWeight", "strokeBottomWeight", "strokeLeftWeight"}},
        {"effects", {"effects"}},
        {"grids", {"grids", "gridStyle", "layoutGrids"}},
        {"name", {"name"}},
        {"characters", {"text", "characters"}},
        {"visible", {"visible"}},
        {"opacity", {"opacity", "blend", "blendMode"}},
        {"textStyle",
         {"features", "fontFeatures", "openTypeFeatures", "variationSettings", "maxLines", "listStyle",
          "indentation", "listSpacing", "hangingList", "hangingPunctuation"}},
        {"alignment",
         {"mainAlign", "crossAlign", "contentAlign", "primaryAxisAlignItems", "counterAxisAlignItems",
          "counterAxisAlignContent"}},
        {"corners",
         {"cornerRadius", "topLeftRadius", "topRightRadius", "bottomLeftRadius", "bottomRightRadius",
          "cornerSmoothing"}},
        {"resizing",
         {"sizingH", "sizingV", "minWidth", "maxWidth", "minHeight", "maxHeight", "layoutSizingHorizontal",
          "layoutSizingVertical"}},
        {"exports", {"exports", "exportSettings"}},
        {"interactions", {"interactions"}},
    }};
    return table;
}

}  // namespace

std::string_view property_group_of(std::string_view key) {
    // The exact names must come first: "text" belongs to "characters", but the prefix test below
    // would make it "textStyle".
    for (const GroupKeys& row : group_table())
        for (std::string_view k : row.keys)
            if (k == key) return row.group;
    // Keys like "lineHeight" arrive here without a table row. Any key with such a beginning is
    // taken, so one that belongs to another group has to be listed in the table.
    if (key.size() >= 4) {
        for (std::string_view prefix : {"font", "text", "line", "letter", "paragraph"})
            if (key.starts_with(prefix)) return "textStyle";
    }
    return "other";
}

}  // namespace brendosta::engine
