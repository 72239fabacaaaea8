#pragma once
// The SVG import's notes that carry a value, as patterns with named placeholders filled where the note is
// made: the interface matches a note against them to show it in the user's language, values put back.

#include <string_view>

#include "base/interface_text.h"

namespace brendosta::svg {

using base::interface_text;

inline constexpr std::string_view kNoteFilterDropped =
    interface_text("filter {filters} isn't a shadow or blur: the layer is drawn without it");
inline constexpr std::string_view kNoteFilterOwnPicture =
    interface_text("filter {filter} paints a picture of its own, not the layer: the layer was left out");
inline constexpr std::string_view kNoteNestedTooDeep =
    interface_text("layers nested more than {depth} deep were left out");
inline constexpr std::string_view kNoteTooManyLayers =
    interface_text("more than {count} layers: the rest was left out");
inline constexpr std::string_view kNoteOutsideFile =
    interface_text("\u201c{address}\u201d is outside the file and was not read; it was left out");

inline constexpr std::string_view kImportNotePatterns[] = {
    kNoteFilterDropped, kNoteFilterOwnPicture, kNoteNestedTooDeep, kNoteTooManyLayers, kNoteOutsideFile};

}  // namespace brendosta::svg
