#pragma once
// Edits of a text layer's data that are not character-style range edits: a style name set as a whole, a
// decoration look scaled with its layer, list styles given to paragraphs, text style links re-pointed
// after styles were copied.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "model/text.h"

namespace brendosta::engine {

// The name alone decides weight and slant afterwards: the "wght", "ital" and "slnt" axes go.
void set_font_style_name(model::TextStyle& style, std::string_view name);
// Pixel thickness and offset scale with the layer; a look left at every default is dropped.
void scale_decoration_look(model::TextStyle& style, double factor);
// Every paragraph that characters start..end touch takes the list style; entries that end up all plain
// and alike collapse into the text's own `list`.
void set_paragraph_list_style(model::TextData& text, std::uint64_t start, std::uint64_t end,
                              model::ListStyle list);
// Style links the map holds are re-pointed; the others are removed, or kept with `keep_unmapped`.
void remap_text_style_ids(model::TextData& text, const std::map<std::string, std::string>& map,
                          bool keep_unmapped = false);

}  // namespace brendosta::engine
