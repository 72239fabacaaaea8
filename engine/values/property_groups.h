#pragma once
// The override group of a layer property key: the unit in which edits of a layer inside an instance are
// recorded and in which bindings of one layer are replaced by another's.

#include <string_view>

namespace brendosta::engine {

// "size", "gap", "padding", "fills", "strokes", "effects", "grids", "name", "characters", "visible",
// "opacity", "textStyle", "alignment", "corners", "resizing", "exports", "interactions", or "other".
// Keys compare exactly; keys of four or more bytes beginning "font", "text", "line", "letter" or
// "paragraph" that no exact key names are "textStyle".
std::string_view property_group_of(std::string_view key);

}  // namespace brendosta::engine
