#pragma once
// Routines the style commands share: names and folders, the look-up of a style this file may change,
// and the two sources of a style value (a layer, or JSON).

#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// Longest style or variable name kept, in Unicode scalar values.
inline constexpr std::size_t kStyleNameLimit = 500;

// Pieces between `/` trimmed of white space, empty ones dropped, joined again and cut to the limit;
// none when nothing is left.
std::optional<std::string> normalize_style_name(std::string_view text);

bool is_library_style(const model::Document& doc, std::string_view style_id);

// The first style whose id or name is `ref`; none when there is none.
std::optional<std::size_t> style_index(const model::Document& doc, std::string_view ref);

// The position of the referenced style, refusing library styles.
EngineResult<std::size_t> editable_style_index(const model::Document& doc, std::string_view command,
                                               std::string_view ref);

// A style value taken from the layer by a property word ("fill", "paint", "color", "stroke", "effect",
// "grid", "text"); none for another word, or "text" on a layer that is not text.
std::optional<model::StyleKind> style_value_from_layer(std::string_view word, const model::Node& layer);

// A text style read from its document JSON form, without link and style id.
EngineResult<model::TextStyle> text_style_from_json(std::string_view command, const json::Json& v);

// A new value of the style's kind read from JSON: paints, a text style, effects or grids.
EngineResult<model::StyleKind> style_value_from_json(std::string_view command, std::size_t kind,
                                                     const json::Json& v);

}  // namespace brendosta::engine
