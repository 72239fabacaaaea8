/*
 * Maps a field name to the name of the override group it counts towards, through one constant
 * table sorted by field and searched by halves. Many fields share a group, so the mapping can't be
 * turned round to get a single field from a group. The lookup keeps no state between calls, and a
 * field without a row gives no group instead of an error.
 */
#include "format/fig/fig_override_fields.h"

#include <algorithm>
#include <iterator>

namespace brendosta::format::fig {

// Names match exactly and by case: "opacity" gives "opacity", while "Opacity" gives none. Some
// groups don't follow from the field's name: `blendMode` counts as "opacity", `textAutoResize` as
// "size" and `inheritFillStyleIDForStroke` as "strokes", not "fills". The `inherit...` names are
// not fields of the schema text in fig_schema.cpp, but a file that is read brings its own schema
// as chunk 0, so its fields can have names which that text lacks.
std::optional<std::string_view> fig_override_group(std::string_view field) {
    struct Row {
        std::string_view field, group;
    };
    // Sorted by field name.
    static constexpr Row kRows[] = {
        {"blendMode", "opacity"},
        {"borderBottomWeight", "strokes"},
        {"borderLeftWeight", "strokes"},
        {"borderRightWeight", "strokes"},
        {"borderStrokeWeightsIndependent", "strokes"},
        {"borderTopWeight", "strokes"},
        {"componentPropAssignments", "props"},
        {"cornerRadius", "corners"},
        {"cornerSmoothing", "corners"},
        {"dashPattern", "strokes"},
        {"effects", "effects"},
        {"exportSettings", "exports"},
        {"fillPaints", "fills"},
        {"fontName", "textStyle"},
        {"fontSize", "textStyle"},
        {"gridColumnGap", "gap"},
        {"gridRowGap", "gap"},
        {"hyperlink", "textStyle"},
        {"inheritEffectStyleID", "effects"},
        {"inheritFillStyleID", "fills"},
        {"inheritFillStyleIDForStroke", "strokes"},
        {"inheritGridStyleID", "grids"},
        {"inheritTextStyleID", "textStyle"},
        {"layoutGrids", "grids"},
        {"letterSpacing", "textStyle"},
        {"lineHeight", "textStyle"},
        {"maxLines", "textStyle"},
        {"maxSize", "resizing"},
        {"minSize", "resizing"},
        {"miterLimit", "strokes"},
        {"name", "name"},
        {"opacity", "opacity"},
        {"overriddenSymbolID", "component"},
        {"paragraphIndent", "textStyle"},
        {"paragraphSpacing", "textStyle"},
        {"prototypeInteractions", "interactions"},
        {"rectangleBottomLeftCornerRadius", "corners"},
        {"rectangleBottomRightCornerRadius", "corners"},
        {"rectangleCornerRadiiIndependent", "corners"},
        {"rectangleTopLeftCornerRadius", "corners"},
        {"rectangleTopRightCornerRadius", "corners"},
        {"size", "size"},
        {"stackChildAlignSelf", "resizing"},
        {"stackChildPrimaryGrow", "resizing"},
        {"stackCounterAlignContent", "alignment"},
        {"stackCounterAlignItems", "alignment"},
        {"stackCounterSizing", "resizing"},
        {"stackCounterSpacing", "gap"},
        {"stackHorizontalPadding", "padding"},
        {"stackPaddingBottom", "padding"},
        {"stackPaddingRight", "padding"},
        {"stackPrimaryAlignItems", "alignment"},
        {"stackPrimarySizing", "resizing"},
        {"stackSpacing", "gap"},
        {"stackVerticalPadding", "padding"},
        {"strokeAlign", "strokes"},
        {"strokeCap", "strokes"},
        {"strokeJoin", "strokes"},
        {"strokePaints", "strokes"},
        {"strokeWeight", "strokes"},
        {"styleIdForEffect", "effects"},
        {"styleIdForFill", "fills"},
        {"styleIdForGrid", "grids"},
        {"styleIdForStrokeFill", "strokes"},
        {"styleIdForText", "textStyle"},
        {"textAlignHorizontal", "textStyle"},
        {"textAlignVertical", "textStyle"},
        {"textAutoResize", "size"},
        {"textCase", "textStyle"},
        {"textData", "characters"},
        {"textDecoration", "textStyle"},
        {"textTruncation", "textStyle"},
        {"transform", "position"},
        {"variableWidthPoints", "strokes"},
        {"visible", "visible"},
    };
    // The search relies on the rows being in the order of string_view's `<`, which compares
    // character by character, puts upper case before lower case in ASCII and a prefix before the
    // longer name (`inheritFillStyleID` before `inheritFillStyleIDForStroke`). A new row put out
    // of order compiles all the same, but lookups of it or of its neighbours can then miss.
    const auto it = std::lower_bound(std::begin(kRows), std::end(kRows), field,
                                     [](const Row& r, std::string_view f) { return r.field < f; });
    // lower_bound gives the first row not less than the field, which need not be equal to it:
    // "stackMode" lands on `stackPaddingBottom`, and an empty name lands on the first row. A name
    // after `visible` gives the end, so that test must come first, before the row is read.
    if (it == std::end(kRows) || it->field != field) return std::nullopt;
    // The view points at a string literal, so it stays valid after the call and does not depend on
    // the memory behind `field`.
    return it->group;
}

}  // namespace brendosta::format::fig
