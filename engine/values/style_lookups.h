#pragma once
// Shared styles looked up by id or name, which of them this file may change (library styles it may not),
// and style names as the style commands store them.

#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"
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

}  // namespace brendosta::engine
